/*
 * Runs a set of patterns over one file's blanked code and turns each match into a Hit with its
 * offset and reason, without following any values between functions. The C and C++ number readers
 * are looked for in every file, while the widget checks run only when sharedWidget is false. Where
 * the verdict depends on what a string says, as for digit patterns and input masks, the match
 * leads back to the raw text of its statement and of the statements that set its variables. That
 * step relies on the blanked and the raw text having the same offsets.
 */
#include "typed_fields_inputs.h"

#include <QRegularExpression>

namespace TypedFieldsInputs {

using namespace TypedFieldsCode;

QList<Hit> numberInputs(const FileScan &f, bool sharedWidget)
{
    QList<Hit> found;
    // Offsets are whole-file positions in f.code, so the caller can pass them straight to
    // statementAt() and lineOf(). Hits come out grouped by check, not sorted by position.
    auto add = [&](qsizetype at, const QString &why) { found.append({ at, why }); };
    // The text a statement gives, with what the statements that set its
    // variables in the same function give.
    auto givenText = [&](qsizetype at) {
        // The raw text is cut out because the patterns and masks looked for stand inside string
        // literals, which f.code has blanked. Outside any function only the statement itself is
        // given.
        const Range stmt = f.statementAt(at);
        QString text = f.raw.mid(stmt.begin, stmt.end - stmt.begin);
        // Takes plain variable names only: in "v->setInputMask(mask)" it finds v and mask, but not
        // setInputMask, which follows "->" and stands before a bracket.
        static const QRegularExpression variable(QStringLiteral(R"re((?<![\w.>:])([A-Za-z_]\w*)\b(?!\s*[(:]))re"));
        if (const Scope *s = f.scopeAt(at)) {
            const QString statement = f.code.mid(stmt.begin, stmt.end - stmt.begin);
            const QString body = f.code.mid(s->body.begin, s->body.end - s->body.begin);
            for (auto w = variable.globalMatch(statement); w.hasNext();) {
                const QString name = w.next().captured(1);
                // Finds "mask = ...", "mask(...)" and "mask{...}" but not "mask == ...". Only the
                // names in the first statement are looked up, so a variable set from a second
                // variable is not followed further.
                const QRegularExpression set(
                    QStringLiteral(R"re((?<![\w.>:])%1\s*(=|\(|\{)(?!=))re").arg(QRegularExpression::escape(name)));
                for (auto a = set.globalMatch(body); a.hasNext();) {
                    const Range r = f.statementAt(s->body.begin + a.next().capturedStart());
                    text += f.raw.mid(r.begin, r.end - r.begin);
                }
            }
        }
        return text;
    };
    // A name after "." or "->" is left alone, so a member called atoi does not count. With "std::"
    // in front, the hit starts at "std".
    static const QRegularExpression cReader(QStringLiteral(
        R"re((?<![\w.>])(?:std\s*::\s*)?(stoi|stol|stoll|stoul|stoull|stof|stod|stold|strtol|strtoll|strtoul|strtoull|strtof|strtod|strtold|strtoimax|strtoumax|atoi|atol|atoll|atof|sscanf|from_chars)\s*\()re"));
    for (auto it = cReader.globalMatch(f.code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        add(m.capturedStart(), m.captured(1) + QStringLiteral(" reads a number by its own rule"));
    }
    if (!sharedWidget) {
        const QString outside = QStringLiteral(" made outside the shared field widgets");
        static const QRegularExpression numberValidator(QStringLiteral(R"re(\b(QIntValidator|QDoubleValidator)\b)re"));
        for (auto it = numberValidator.globalMatch(f.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            add(m.capturedStart(), m.captured(1) + outside);
        }
        // The stretch before the colon may not cross ";", "{" or a bracket, so a forward
        // declaration cannot be joined to the base list of a later class.
        static const QRegularExpression ownValidator(QStringLiteral(
            R"re(\b(?:class|struct)\s+\w+[^;{()]*:\s*(?:public\s+|protected\s+|private\s+)?(QValidator)\b)re"));
        for (auto it = ownValidator.globalMatch(f.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            add(m.capturedStart(1), QStringLiteral("a QValidator of its own") + outside);
        }
        // The type must be followed by ">", a bracket or a name, as in a template argument, a
        // construction or a declaration. A pointer declaration alone does not match.
        static const QRegularExpression patternValidator(
            QStringLiteral(R"re(\b(QRegularExpressionValidator|QRegExpValidator)\b\s*(>|\(|\{|\w))re"));
        // Matches source text such as [0-9], \d or a bracket that lists digits, like [0123.,].
        static const QRegularExpression digits(QStringLiteral(R"re(0-9|\\d|\[[0-9.,]+\])re"));
        for (auto it = patternValidator.globalMatch(f.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (digits.match(givenText(m.capturedStart())).hasMatch())
                add(m.capturedStart(), m.captured(1) + QStringLiteral(" with a digit pattern") + outside);
        }
        // Four shapes, each with its own group: "new QSpinBox", a variable, a class derived from a
        // spin box, and a template call such as std::make_unique<QSpinBox>(.
        static const QRegularExpression spinBox(QStringLiteral(
            R"re(\bnew\s+(QSpinBox|QDoubleSpinBox)\b|\b(QSpinBox|QDoubleSpinBox)\s+[A-Za-z_]\w*\s*[({;]|\b(?:class|struct)\s+\w+[^;{()]*:\s*(?:public\s+|protected\s+|private\s+)?(QSpinBox|QDoubleSpinBox|QAbstractSpinBox)\b|<\s*(QSpinBox|QDoubleSpinBox)\s*>\s*\()re"));
        for (auto it = spinBox.globalMatch(f.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QString which;
            // Groups of the shapes that did not match are empty, so the first filled one names the
            // class.
            for (int g = 1; g <= 4 && which.isEmpty(); ++g)
                which = m.captured(g);
            add(m.capturedStart(), which + outside);
        }
        static const QRegularExpression inputMask(QStringLiteral(R"re(\bsetInputMask\s*\()re"));
        static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
        // These are the characters that stand for a digit in a Qt input mask, as in "99/99/9999".
        static const QRegularExpression maskDigit(QStringLiteral(R"re([90Dd#])re"));
        for (auto it = inputMask.globalMatch(f.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString given = givenText(m.capturedStart());
            for (auto l = literal.globalMatch(given); l.hasNext();) {
                if (maskDigit.match(l.next().captured(1)).hasMatch()) {
                    add(m.capturedStart(), QStringLiteral("an input mask of digits") + outside);
                    // One literal is enough; going on would add the same call again.
                    break;
                }
            }
        }
        // IntInput and DoubleInput are the dialog's input modes, so a dialog set up by hand is
        // found as well as the static prompts.
        static const QRegularExpression numberPrompt(
            QStringLiteral(R"re(\bQInputDialog\s*::\s*(getInt|getDouble|IntInput|DoubleInput)\b)re"));
        for (auto it = numberPrompt.globalMatch(f.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            add(m.capturedStart(), QStringLiteral("QInputDialog::") + m.captured(1) + outside);
        }
    }
    return found;
}

} // namespace TypedFieldsInputs
