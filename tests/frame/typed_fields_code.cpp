/*
 * Reads C++ source as text, with bracket counting and regular expressions instead of a compiler,
 * and works out which class a name stands for at a given position. masked() blanks comments,
 * preprocessor lines and literal contents without moving a character, so one offset is valid in
 * both the raw and the masked text. The FileScan constructor hands the masked text to Walker,
 * which records classes with their members and a scope for each function body or named lambda.
 * Types merges the classes of the files added to it, so files must be added before their classes
 * can be looked up. typeOf() then searches local declarations, parameters and class members, in
 * that order. Ranges include their begin and exclude their end.
 */
#include "typed_fields_code.h"

#include <QRegularExpression>

#include <algorithm>

namespace TypedFieldsCode {

bool identChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Characters are replaced one for one and newlines are kept, so length, offsets and line numbers
// stay those of the raw text. For example f("a;b") becomes f("   "), and the semicolon no longer
// looks like the end of a statement. The quotes themselves stay.
QString masked(const QString &raw)
{
    QString out = raw;
    const qsizetype n = raw.size();
    qsizetype i = 0;
    // True until the first non-space character of a line, because a # starts a directive only
    // there.
    bool lineStart = true;
    auto blank = [&](qsizetype from, qsizetype to) {
        // The bound on n is needed: an escape at the very end of the text can push the caller's
        // end position past the last character.
        for (qsizetype k = from; k < to && k < n; ++k) {
            if (out[k] != u'\n')
                out[k] = u' ';
        }
    };
    while (i < n) {
        const QChar c = raw[i];
        if (c == u'\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (lineStart && c == u'#') {
            qsizetype e = i;
            // A newline after a backslash continues the directive, so a macro spread over several
            // lines is blanked as a whole and its braces never reach the bracket counting.
            while (e < n && !(raw[e] == u'\n' && (e == 0 || raw[e - 1] != u'\\')))
                ++e;
            blank(i, e);
            i = e;
            continue;
        }
        if (!c.isSpace())
            lineStart = false;
        // Comments are tested before quotes, so an apostrophe in a comment opens no literal.
        // Literals are in turn skipped in one step below, so // inside a string starts no comment.
        if (c == u'/' && i + 1 < n && raw[i + 1] == u'/') {
            qsizetype e = raw.indexOf(u'\n', i);
            if (e < 0)
                e = n;
            blank(i, e);
            i = e;
            continue;
        }
        if (c == u'/' && i + 1 < n && raw[i + 1] == u'*') {
            qsizetype e = raw.indexOf(QLatin1String("*/"), i + 2);
            // A comment that is never closed runs to the end of the text.
            e = e < 0 ? n : e + 2;
            blank(i, e);
            i = e;
            continue;
        }
        if (c == u'"' && i > 0 && raw[i - 1] == u'R') {
            const qsizetype open = raw.indexOf(u'(', i);
            if (open > 0) {
                // The closing mark repeats the delimiter between the quote and the bracket: for
                // R"re(x)re" it is )re". Quotes and brackets inside the raw string therefore do
                // not end it early.
                const QString close = u')' + raw.mid(i + 1, open - i - 1) + u'"';
                qsizetype e = raw.indexOf(close, open);
                e = e < 0 ? n : e + close.size();
                blank(i + 1, e - 1);
                i = e;
                continue;
            }
        }
        // An apostrophe right after a digit is a digit separator, as in 1'000, and must not open a
        // character literal.
        if (c == u'"' || (c == u'\'' && !(i > 0 && raw[i - 1].isDigit()))) {
            qsizetype e = i + 1;
            // A newline ends the search too, so an unpaired quote costs one line and not the rest
            // of the file. A backslash skips the character after it, which keeps an escaped quote
            // from closing the literal.
            while (e < n && raw[e] != c && raw[e] != u'\n') {
                if (raw[e] == u'\\')
                    ++e;
                ++e;
            }
            blank(i + 1, e);
            i = e + 1;
            continue;
        }
        ++i;
    }
    return out;
}

// Returns the position just after the bracket that closes the one at open: for (a[1]) from 0 it
// gives 6. Callers subtract one to leave the bracket itself out. The three bracket kinds share one
// counter, so open must stand on an opening bracket and the text is expected to be balanced; if
// nothing closes it, the result is limit.
qsizetype closing(const QString &code, qsizetype open, qsizetype limit)
{
    int depth = 0;
    for (qsizetype i = open; i < limit; ++i) {
        const QChar c = code[i];
        if (c == u'(' || c == u'[' || c == u'{')
            ++depth;
        else if (c == u')' || c == u']' || c == u'}') {
            if (--depth == 0)
                return i + 1;
        }
    }
    return limit;
}

// Searches backwards and returns the position of the opening bracket itself, not the one after it:
// for (a[1]) from 5 it gives 0. floor is inclusive and is also the result when no partner is
// found.
qsizetype opening(const QString &code, qsizetype close, qsizetype floor)
{
    int depth = 0;
    for (qsizetype i = close; i >= floor; --i) {
        const QChar c = code[i];
        if (c == u')' || c == u']' || c == u'}')
            ++depth;
        else if (c == u'(' || c == u'[' || c == u'{') {
            if (--depth == 0)
                return i;
        }
    }
    return floor;
}

// Splits at commas outside brackets. Angle brackets count as well, so QMap<QString, int> a, int b
// gives two parts, not three. The > of an arrow is left out of the count.
QList<Range> splitArgs(const QString &code, Range inside)
{
    QList<Range> parts;
    int depth = 0;
    qsizetype start = inside.begin;
    for (qsizetype i = inside.begin; i < inside.end; ++i) {
        const QChar c = code[i];
        if (c == u'(' || c == u'[' || c == u'{' || c == u'<')
            ++depth;
        else if (c == u')' || c == u']' || c == u'}' || (c == u'>' && i > 0 && code[i - 1] != u'-'))
            --depth;
        else if (c == u',' && depth <= 0) {
            parts.append({ start, i });
            start = i + 1;
        }
    }
    // A blank tail adds no part, so an empty argument list gives an empty result. An empty part
    // between two commas is kept, and callers have to skip it.
    if (inside.end > start && !code.mid(start, inside.end - start).trimmed().isEmpty())
        parts.append({ start, inside.end });
    return parts;
}

QString lastIdentifier(const QString &s)
{
    // The name must end the text, apart from an array suffix: int buf[8] gives buf, while const
    // QString & gives an empty string.
    static const QRegularExpression re(QStringLiteral(R"re(([A-Za-z_]\w*)\s*(\[[^\]]*\])?\s*$)re"));
    const QRegularExpressionMatch m = re.match(s);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Reduces a written type to the bare class name used as key in the class tables: const
// QPointer<ui::Panel> & becomes Panel. Smart pointers and the like are replaced by what they hold,
// while another template keeps its own name, so QList<Panel> becomes QList.
QString baseType(const QString &type)
{
    static const QRegularExpression wrapper(QStringLiteral(
        R"re(\b(?:QPointer|QScopedPointer|QSharedPointer|std\s*::\s*unique_ptr|std\s*::\s*shared_ptr|std\s*::\s*optional|std\s*::\s*reference_wrapper)\s*<)re"));
    static const QRegularExpression qualifiers(
        QStringLiteral(R"re(\b(const|static|mutable|inline|constexpr|volatile|typename|struct|class)\b)re"));
    QString t = type;
    // Repeats for nested wrappers, as in std::optional<QPointer<Panel>>, which takes two rounds.
    // Each round shortens the text, so the loop ends.
    for (QRegularExpressionMatch m = wrapper.match(t); m.hasMatch(); m = wrapper.match(t)) {
        const qsizetype open = m.capturedEnd() - 1;
        qsizetype close = open;
        int depth = 0;
        for (qsizetype i = open; i < t.size(); ++i) {
            if (t[i] == u'<')
                ++depth;
            else if (t[i] == u'>' && --depth == 0) {
                close = i;
                break;
            }
        }
        // If no closing angle bracket was found, close still equals open and the length is -1,
        // which QString::mid takes as everything up to the end.
        t = t.mid(open + 1, close - open - 1);
    }
    const qsizetype angle = t.indexOf(u'<');
    if (angle >= 0)
        t = t.left(angle);
    t.replace(qualifiers, QString());
    t.remove(u'*');
    t.remove(u'&');
    t = t.trimmed();
    // Class names are recorded without their namespace, so the qualification has to go for lookups
    // to match.
    const qsizetype colons = t.lastIndexOf(QLatin1String("::"));
    if (colons >= 0)
        t = t.mid(colons + 2).trimmed();
    return t;
}

bool qtType(const QString &name)
{
    // The second letter must be upper case: QLabel passes, Quantity does not. The size test comes
    // first so that name[1] exists.
    return name.size() > 1 && name[0] == u'Q' && name[1].isUpper();
}

bool textType(const QString &declaration)
{
    // The word boundaries keep QStringList out although it starts with QString. A plain char is
    // not text here, only a char pointer is.
    static const QRegularExpression re(QStringLiteral(
        R"re(\b(QString|QStringView|QByteArray|QByteArrayView|QVariant|QLatin1String|QAnyStringView|QChar)\b|std::string|\bchar\s*\*)re"));
    return re.match(declaration).hasMatch();
}

namespace {

// A container head: "namespace x", "class X : public Y", "extern "C"".
const QRegularExpression &containerHead()
{
    // Round brackets after the keyword rule a match out, so a function that returns struct Foo is
    // not taken for a struct. The extern branch allows blanks between the quotes because masked()
    // has already replaced the C.
    static const QRegularExpression re(
        QStringLiteral(R"re(\b(namespace|class|struct|union|enum)\b[^()]*$|\bextern\s*"\s*\w*\s*"\s*$)re"));
    return re;
}

// "template <class T> struct Foo final : Base" -> "Foo".
QString containerName(const QString &head)
{
    static const QRegularExpression name(
        QStringLiteral(R"re(\b(?:class|struct|union)\s+(?:[A-Z_][A-Z0-9_]*\s+)*([A-Za-z_]\w*))re"));
    // The last match wins, since a template parameter is also introduced by class. Upper-case
    // words before the name, such as an export macro, are skipped.
    QString found;
    for (auto it = name.globalMatch(head); it.hasNext();)
        found = it.next().captured(1);
    return found;
}

QStringList basesOf(const QString &head, const QString &name)
{
    const qsizetype at = head.lastIndexOf(name);
    if (at < 0)
        return {};
    const QString rest = head.mid(at + name.size());
    qsizetype colon = -1;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        // Only a lone colon opens the base list; either half of a :: is passed over.
        if (rest[i] == u':' && (i + 1 >= rest.size() || rest[i + 1] != u':') && (i == 0 || rest[i - 1] != u':')) {
            colon = i;
            break;
        }
    }
    if (colon < 0)
        return {};
    static const QRegularExpression access(QStringLiteral(R"re(\b(public|protected|private|virtual)\b)re"));
    QStringList bases;
    const QString list = rest.mid(colon + 1);
    for (const Range &r : splitArgs(list, { 0, list.size() })) {
        QString b = list.mid(r.begin, r.end - r.begin);
        b.replace(access, QString());
        // Reducing each base the same way as other types turns public ns::Base<T> into Base, so it
        // can be looked up in the class table.
        b = baseType(b);
        if (!b.isEmpty())
            bases << b;
    }
    return bases;
}

// Macros (Q_OBJECT, Q_PROPERTY(…)) and access specifiers before a member.
QString stripLead(QString t)
{
    static const QRegularExpression macro(QStringLiteral(R"re(^\s*[A-Z][A-Z0-9_]*\b\s*)re"));
    static const QRegularExpression access(
        QStringLiteral(R"re(^\s*(public|protected|private|signals|Q_SIGNALS)\s*(slots|Q_SLOTS)?\s*:(?!:))re"));
    // Specifiers and macros can stack up, so stripping repeats until neither matches: public:
    // Q_OBJECT Q_PROPERTY(int x READ x) int m ends as int m.
    for (;;) {
        t = t.trimmed();
        if (const QRegularExpressionMatch a = access.match(t); a.hasMatch()) {
            t = t.mid(a.capturedEnd());
            continue;
        }
        const QRegularExpressionMatch m = macro.match(t);
        // A single capital letter is left in place, because in T value it is the type and not a
        // macro.
        if (!m.hasMatch() || m.captured().trimmed().size() < 2)
            return t;
        qsizetype e = m.capturedEnd();
        if (e < t.size() && t[e] == u'(')
            e = closing(t, e, t.size());
        t = t.mid(e);
    }
}

// The first character `c` outside brackets (and template brackets).
qsizetype topLevel(const QString &s, QChar c)
{
    int depth = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar x = s[i];
        // The character is tested before the depth changes, so an opening bracket can itself be
        // searched for.
        if (depth == 0 && x == c) {
            // An equals sign that belongs to ==, !=, <= or >= is no initialiser. For == the first
            // sign is ruled out by the one after it and the second by the one before it.
            if (c == u'='
                && ((i + 1 < s.size() && s[i + 1] == u'=') || (i > 0 && QStringLiteral("=!<>").contains(s[i - 1]))))
                continue;
            return i;
        }
        if (x == u'(' || x == u'[' || x == u'{' || x == u'<')
            ++depth;
        else if ((x == u')' || x == u']' || x == u'}' || x == u'>') && depth > 0)
            --depth;
    }
    return -1;
}

void addMembers(const QString &statement, ClassInfo &info)
{
    static const QRegularExpression skip(QStringLiteral(
        R"re(^(using|friend|typedef|static_assert|template|enum|class|struct|union|namespace|return|~|operator)\b)re"));
    QString t = stripLead(statement);
    if (t.isEmpty() || skip.match(t).hasMatch())
        return;
    // The initialiser goes before the function test below. Otherwise the call in int n = f(1)
    // would make the member look like a function.
    const qsizetype eq = topLevel(t, u'=');
    if (eq >= 0)
        t = t.left(eq);
    if (topLevel(t, u'(') >= 0)
        return; // a function
    const QList<Range> parts = splitArgs(t, { 0, t.size() });
    QString firstType;
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = t.mid(parts[i].begin, parts[i].end - parts[i].begin).trimmed();
        const QString name = lastIdentifier(part);
        if (name.isEmpty())
            continue;
        QString type = part.left(part.lastIndexOf(name)).trimmed();
        if (i == 0)
            firstType = type;
        else
            type = firstType + u' ' + type;
        if (baseType(type).isEmpty())
            continue;
        info.members << name;
        info.memberType.insert(name, type);
    }
}

// Visits only the statements directly in the class body by jumping over each braced block. Members
// of a nested class are recorded when Walker enters that class, not here.
void readMembers(const QString &code, Range body, ClassInfo &info)
{
    qsizetype start = body.begin;
    for (qsizetype i = body.begin; i < body.end; ++i) {
        const QChar c = code[i];
        if (c == u'{') {
            const qsizetype close = closing(code, i, body.end);
            // Macros are stripped first, because the round bracket of a Q_PROPERTY before a member
            // would otherwise make the statement look like a function.
            const QString head = stripLead(code.mid(start, i - start));
            if (containerHead().match(head).hasMatch() || topLevel(head, u'(') >= 0) {
                start = close; // a nested class or a member function's body
            }
            i = close - 1; // else a braced initializer: the statement goes on
            continue;
        }
        if (c == u';') {
            addMembers(code.mid(start, i - start), info);
            start = i + 1;
        }
    }
}

// Sets required to the number of parameters a call must supply: (const QString &text, int n = 0,
// ...) lists three but requires one. A list that is just void counts as empty.
QList<Param> paramsOf(const QString &code, Range inside, int &required)
{
    QList<Param> params;
    required = 0;
    for (const Range &r : splitArgs(code, inside)) {
        QString p = code.mid(r.begin, r.end - r.begin).trimmed();
        const qsizetype eq = topLevel(p, u'=');
        const bool optional = eq >= 0;
        if (optional)
            p = p.left(eq).trimmed();
        if (p == QLatin1String("void") || p.isEmpty())
            continue;
        Param param;
        param.text = textType(p);
        param.name = lastIdentifier(p);
        param.type = p.left(p.lastIndexOf(param.name)).trimmed();
        // When nothing but const is left in front of the last word, that word was the type and the
        // parameter has no name.
        if (param.type.isEmpty() || param.type == QLatin1String("const")) {
            param.type = p; // unnamed
            param.name.clear();
        }
        if (!optional && p != QLatin1String("..."))
            ++required;
        params << param;
    }
    return params;
}

// One enclosing block while Walker descends. An empty name on a namespace marks it as anonymous,
// and Other stands for blocks such as extern "C", which add nothing to a scope.
struct Container {
    enum Kind { Namespace, Class, Other } kind = Other;
    QString name;
};

// Keeps references to the masked text and to the FileScan it fills, so it must not outlive either.
// FileScan's constructor uses it as a temporary.
class Walker {
public:
    Walker(const QString &code, FileScan &file)
        : code(code)
        , file(file)
    {
    }

    // The text between the last ; or } and a brace is the head that tells what the brace opens.
    // Containers are entered by recursion; other blocks are handed to addScope() and their inner
    // braces are not walked.
    void walk(Range range)
    {
        qsizetype headStart = range.begin;
        for (qsizetype i = range.begin; i < range.end; ++i) {
            const QChar c = code[i];
            if (c == u';' || c == u'}') {
                headStart = i + 1;
                continue;
            }
            if (c != u'{')
                continue;
            const QString head = code.mid(headStart, i - headStart);
            const qsizetype close = closing(code, i, range.end);
            const QRegularExpressionMatch held = containerHead().match(head);
            if (held.hasMatch()) {
                Container box;
                const QString kind = held.captured(1);
                if (kind == QLatin1String("namespace")) {
                    box.kind = Container::Namespace;
                    static const QRegularExpression name(QStringLiteral(R"re(\bnamespace\s+([\w:]+))re"));
                    box.name = name.match(head).captured(1);
                    const qsizetype colons = box.name.lastIndexOf(QLatin1String("::"));
                    if (colons >= 0)
                        box.name = box.name.mid(colons + 2);
                } else if (kind == QLatin1String("class") || kind == QLatin1String("struct")
                    || kind == QLatin1String("union")) {
                    box.kind = Container::Class;
                    box.name = containerName(head);
                    // The entry is created on first use and reused after that, so classes with the
                    // same unqualified name in one file are merged.
                    ClassInfo &info = file.classes[box.name];
                    info.bases << basesOf(head, box.name);
                    readMembers(code, { i + 1, close - 1 }, info);
                }
                // An enum body holds enumerators, not functions, so it is not entered. For enum
                // class the head pattern matches enum first, so those are skipped too.
                if (kind != QLatin1String("enum")) {
                    stack << box;
                    walk({ i + 1, close - 1 });
                    stack.removeLast();
                }
            } else {
                addScope(head, { i + 1, close - 1 });
            }
            // Continues behind the whole block, with the loop's own increment stepping past the
            // closing brace.
            i = close - 1;
            headStart = close;
        }
    }

private:
    void addScope(const QString &head, Range body)
    {
        static const QRegularExpression macro(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
        Scope s;
        s.body = body;
        // Goes from the innermost container outwards, so the nearest named class and namespace
        // win. For f in class Box, inside an anonymous namespace inside ns, this gives class Box,
        // namespace ns and fileLocal.
        for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
            if (it->kind == Container::Class && s.className.isEmpty() && !it->name.isEmpty()) {
                s.member = true;
                s.className = it->name;
            }
            if (it->kind == Container::Namespace && it->name.isEmpty())
                s.fileLocal = true;
            if (it->kind == Container::Namespace && s.ns.isEmpty() && !it->name.isEmpty())
                s.ns = it->name;
        }
        // The function's name and parameters: the first bracket after a name
        // that is not a macro (Q_PROPERTY(…) and the like).
        for (qsizetype k = 0; k < head.size(); ++k) {
            if (head[k] != u'(')
                continue;
            const QString name = lastIdentifier(head.left(k));
            if (!name.isEmpty() && macro.match(name).hasMatch()) {
                k = closing(head, k, head.size()) - 1;
                continue;
            }
            // Only this bracket is read before the loop ends, so in Box::Box(int n) : m_n(n) the
            // initialiser list changes neither the name nor the parameters.
            const qsizetype end = closing(head, k, head.size());
            s.name = name;
            static const QRegularExpression qualified(
                QStringLiteral(R"re(([A-Za-z_]\w*)\s*::\s*~?[A-Za-z_]\w*\s*$)re"));
            const QRegularExpressionMatch q = qualified.match(head.left(k));
            // A definition outside its class names it: void Panel::read(int n) yields the name
            // read and the class Panel, overriding what the containers suggested.
            if (q.hasMatch()) {
                s.member = true;
                s.className = q.captured(1);
            }
            // A ] right before the bracket means a lambda, as in auto pick = [](int n). Its name
            // is then taken from the left of the equals sign.
            if (head.left(k).trimmed().endsWith(u']')) {
                static const QRegularExpression named(QStringLiteral(R"re(([A-Za-z_]\w*)\s*=\s*\[[^\]]*\]\s*$)re"));
                s.name = named.match(head.left(k)).captured(1);
                s.member = false;
                s.lambda = true;
                s.fileLocal = true;
            }
            s.params = paramsOf(head, { k + 1, end - 1 }, s.required);
            break;
        }
        if (s.name == QLatin1String("setData")) {
            static const QRegularExpression value(QStringLiteral(
                R"re(^\s*setData\s*\(\s*const\s+QModelIndex\s*&\s*\w*\s*,\s*const\s+QVariant\s*&\s*(\w+))re"));
            const qsizetype at = head.lastIndexOf(QLatin1String("setData"));
            // Holds the name of the second parameter, and stays empty unless the arguments start
            // with a const QModelIndex & and a const QVariant &.
            s.valueParam = value.match(head.mid(at)).captured(1);
        }
        file.scopes.append(s);
        // Named lambdas inside the body read their own parameters.
        static const QRegularExpression lambda(QStringLiteral(R"re(\b([A-Za-z_]\w*)\s*=\s*\[[^\]]*\]\s*\()re"));
        auto it = lambda.globalMatch(code.mid(body.begin, body.end - body.begin));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // The match ends on the opening bracket and is relative to the body, hence the added
            // begin and the minus one.
            const qsizetype open = body.begin + m.capturedEnd() - 1;
            const qsizetype close = closing(code, open, body.end);
            // Searching on from the closing bracket passes over mutable or a return type before
            // the lambda's brace.
            const qsizetype brace = code.indexOf(u'{', close);
            if (brace < 0 || brace >= body.end)
                continue;
            Scope l;
            l.name = m.captured(1);
            l.lambda = true;
            l.fileLocal = true;
            l.className = s.className; // `this` and the members of the function around it
            l.params = paramsOf(code, { open + 1, close - 1 }, l.required);
            l.body = { brace + 1, closing(code, brace, body.end) - 1 };
            file.scopes.append(l);
        }
    }

    const QString &code;
    FileScan &file;
    // The containers open around the current position, outermost first. walk() pushes before it
    // recurses and pops afterwards, so both must stay paired.
    QList<Container> stack;
};

// Words that stand before a name without declaring it.
bool notAType(const QString &word)
{
    static const QSet<QString> words { QStringLiteral("return"), QStringLiteral("new"), QStringLiteral("delete"),
        QStringLiteral("else"), QStringLiteral("case"), QStringLiteral("throw"), QStringLiteral("goto"),
        QStringLiteral("co_return"), QStringLiteral("co_yield"), QStringLiteral("typename"), QStringLiteral("using"),
        QStringLiteral("emit"), QStringLiteral("Q_EMIT"), QStringLiteral("operator"), QStringLiteral("sizeof"),
        QStringLiteral("not"), QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("if"),
        QStringLiteral("while"), QStringLiteral("for"), QStringLiteral("switch"), QStringLiteral("do"),
        QStringLiteral("const"), QStringLiteral("static"), QStringLiteral("namespace"), QStringLiteral("class"),
        QStringLiteral("struct"), QStringLiteral("public"), QStringLiteral("private"), QStringLiteral("protected") };
    return words.contains(word);
}

} // namespace

// The walk needs the masked text, so it runs once code is set. The include search uses raw
// instead, because masked() has blanked the directive lines; only quoted includes match.
FileScan::FileScan(const QString &p, const QString &text)
    : path(p)
    , raw(text)
    , code(masked(text))
{
    Walker(code, *this).walk({ 0, code.size() });
    static const QRegularExpression include(
        QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"), QRegularExpression::MultilineOption);
    for (auto it = include.globalMatch(raw); it.hasNext();)
        includes << it.next().captured(1);
    qsizetype at = 0;
    lineStarts << 0;
    while ((at = raw.indexOf(u'\n', at)) >= 0)
        lineStarts << ++at;
}

int FileScan::lineOf(qsizetype pos) const
{
    return int(std::upper_bound(lineStarts.cbegin(), lineStarts.cend(), pos) - lineStarts.cbegin());
}

Range FileScan::statementAt(qsizetype pos) const
{
    qsizetype b = pos;
    // Backwards, a semicolon or brace stops the search at any depth. Forwards, braces inside round
    // or square brackets are passed over, so from the start of f({1, 2}); the range reaches the
    // semicolon, which is left out.
    while (b > 0 && code[b - 1] != u';' && code[b - 1] != u'{' && code[b - 1] != u'}')
        --b;
    qsizetype e = pos;
    int depth = 0;
    while (e < code.size()) {
        const QChar c = code[e];
        if (c == u'(' || c == u'[')
            ++depth;
        else if ((c == u')' || c == u']') && depth > 0)
            --depth;
        else if (c == u';' || (depth == 0 && (c == u'{' || c == u'}')))
            break;
        ++e;
    }
    while (b < e && code[b].isSpace())
        ++b;
    return { b, e };
}

QString FileScan::rawOf(Range r) const
{
    // Reads raw, so string contents blanked in code appear again, and joins a statement spread
    // over several lines into one.
    return raw.mid(r.begin, r.end - r.begin).simplified();
}

// The smallest body around pos wins, so a position in a named lambda gets the lambda's scope and
// not that of the function around it. Outside all bodies the result is null. The pointer refers
// into scopes and is valid only while that list is unchanged.
const Scope *FileScan::scopeAt(qsizetype pos) const
{
    const Scope *best = nullptr;
    for (const Scope &s : scopes) {
        if (pos >= s.body.begin && pos < s.body.end
            && (!best || s.body.end - s.body.begin < best->body.end - best->body.begin))
            best = &s;
    }
    return best;
}

void Types::add(const FileScan &f)
{
    for (auto it = f.classes.cbegin(); it != f.classes.cend(); ++it) {
        ClassInfo &info = m_classes[it.key()];
        for (const QString &b : it->bases) {
            // Names carry no namespace, so a class Foo derived from ui::Foo would appear as its
            // own base. Such an entry is dropped here.
            if (!info.bases.contains(b) && b != it.key())
                info.bases << b;
        }
        for (const QString &m : it->members) {
            // The check must come before the insert; otherwise each name would already be known
            // and never join the list. For a name seen before, the later type replaces the earlier
            // one.
            if (!info.memberType.contains(m))
                info.members << m;
            info.memberType.insert(m, it->memberType.value(m));
        }
    }
}

bool Types::contains(const QString &cls) const
{
    return m_classes.contains(cls);
}

// Null for an unknown class. The pointer refers into the table, so do not hold it across a later
// add().
const ClassInfo *Types::info(const QString &cls) const
{
    const auto it = m_classes.constFind(cls);
    return it == m_classes.constEnd() ? nullptr : &*it;
}

// A class counts as derived from itself, even if it is not in the table. The depth limit ends the
// recursion when merged names form a cycle of bases.
bool Types::derivesFrom(const QString &cls, const QString &base, int depth) const
{
    if (cls == base)
        return true;
    if (depth > 8)
        return false;
    const auto it = m_classes.constFind(cls);
    if (it == m_classes.constEnd())
        return false;
    for (const QString &b : it->bases) {
        if (derivesFrom(b, base, depth + 1))
            return true;
    }
    return false;
}

// A call on an object of class `a` may reach a member of `b`: the same
// class, a base, or a class derived from it (through an interface).
bool Types::related(const QString &a, const QString &b) const
{
    return derivesFrom(a, b) || derivesFrom(b, a);
}

// The class that declares `member` for an object of class `cls`.
QString Types::ownerOf(const QString &cls, const QString &member, int depth) const
{
    const auto it = m_classes.constFind(cls);
    if (it == m_classes.constEnd() || depth > 8)
        return {};
    // The class itself is asked before its bases, so a member it declares hides an inherited one
    // of the same name.
    if (it->memberType.contains(member))
        return cls;
    for (const QString &b : it->bases) {
        const QString owner = ownerOf(b, member, depth + 1);
        if (!owner.isEmpty())
            return owner;
    }
    return {};
}

// Gives the type as it was declared, with pointers and qualifiers, so callers pass it through
// baseType() to get a class name.
QString Types::memberTypeOf(const QString &cls, const QString &member) const
{
    const QString owner = ownerOf(cls, member);
    return owner.isEmpty() ? QString() : m_classes.value(owner).memberType.value(member);
}

// The last declaration of `name` in the scope before `pos`: its type,
// and the position after the name.
bool Types::localDeclaration(
    const FileScan &f, const Scope &s, const QString &name, qsizetype pos, QString *type, qsizetype *after) const
{
    // Each name needs its own pattern, so the compiled ones are cached. An empty pattern marks an
    // entry that was just created.
    QRegularExpression &re = m_declarations[name];
    if (re.pattern().isEmpty()) {
        // Expects a type, optional pointer, reference or const marks, and then the name followed
        // by a character that can come after a declared name. The colon among them covers
        // range-based for loops. Escaping keeps the name literal.
        re.setPattern(QStringLiteral(
            R"re((?<![\w.>:])((?:[A-Za-z_]\w*\s*::\s*)*[A-Za-z_]\w*(?:\s*<[^;{}()]*>)?)((?:\s*(?:const\b)?\s*[*&]{1,2})?\s*(?:const\s+)?)\s*\b%1\b(?=\s*[=;{(\[,):]))re")
                          .arg(QRegularExpression::escape(name)));
    }
    bool found = false;
    // Only text before pos is searched, so a declaration further down does not count yet.
    const QString body = f.code.mid(s.body.begin, std::min(pos, s.body.end) - s.body.begin);
    // Runs through all matches, so the last one before pos sets the results, as a closer
    // declaration would hide an earlier one. If nothing matches, type and after are left
    // untouched.
    for (auto it = re.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString t = m.captured(1).trimmed();
        if (notAType(t) || t.isEmpty() || t[0].isDigit())
            continue;
        found = true;
        if (type)
            *type = t + m.captured(2);
        if (after)
            *after = s.body.begin + m.capturedEnd();
    }
    return found;
}

bool Types::isLocal(const FileScan &f, const Scope &s, const QString &name) const
{
    for (const Param &p : s.params) {
        if (p.name == name)
            return true;
    }
    // Passing the end of the body finds a declaration anywhere in the scope, unlike typeOf(),
    // which stops at the position asked about.
    return localDeclaration(f, s, name, s.body.end, nullptr, nullptr);
}

// The class of the object `name` names at `pos`, or empty.
QString Types::typeOf(const FileScan &f, const Scope &s, const QString &name, qsizetype pos, int depth) const
{
    if (name == QLatin1String("this"))
        return s.className;
    QString declared;
    qsizetype after = 0;
    // This order follows C++ name hiding: a local hides a parameter, which hides a member. Asking
    // the class first would give a local the type of a member with the same name.
    if (localDeclaration(f, s, name, pos, &declared, &after)) {
        const QString t = baseType(declared);
        if (t != QLatin1String("auto"))
            return t;
        return autoType(f, s, after, depth);
    }
    for (const Param &p : s.params) {
        if (p.name == name)
            return baseType(p.type);
    }
    if (!s.className.isEmpty())
        return baseType(memberTypeOf(s.className, name));
    return {};
}

// The class an `auto` declaration is given.
QString Types::autoType(const FileScan &f, const Scope &s, qsizetype after, int depth) const
{
    qsizetype i = after;
    while (i < s.body.end && f.code[i].isSpace())
        ++i;
    // Without an equals sign there is no expression to read, as for the variable of a range-based
    // for, and the type stays unknown.
    if (i >= s.body.end || f.code[i] != u'=')
        return {};
    const Range stmt = f.statementAt(i);
    const QString rhs = f.code.mid(i + 1, stmt.end - i - 1);
    // Three forms name the class directly: new Panel, a cast or factory such as
    // qobject_cast<ui::Panel *>, and a capitalised name followed by a bracket, as in
    // Panel(parent). Each has its own capture group, and the first filled one is used.
    static const QRegularExpression made(QStringLiteral(
        R"re(^\s*(?:new\s+([\w:]+)|(?:[\w:]*\b(?:qobject_cast|static_cast|dynamic_cast|findChild|make_unique|make_shared|get))\s*<\s*(?:const\s+)?([\w:]+)|([A-Z]\w*)\s*[({]))re"));
    const QRegularExpressionMatch m = made.match(rhs);
    if (m.hasMatch()) {
        for (int g = 1; g <= 3; ++g) {
            if (!m.captured(g).isEmpty())
                return baseType(m.captured(g));
        }
    }
    // Also finds a get<Panel> in the middle of an expression, which the pattern above misses
    // because it is tied to the start.
    static const QRegularExpression get(QStringLiteral(R"re(\bget\s*<\s*(?:const\s+)?([\w:]+))re"));
    const QRegularExpressionMatch g = get.match(rhs);
    if (g.hasMatch())
        return baseType(g.captured(1));
    static const QRegularExpression plain(QStringLiteral(R"re(^\s*[*&]?\s*([A-Za-z_]\w*)\s*$)re"));
    const QRegularExpressionMatch p = plain.match(rhs);
    // For auto *b = a the question moves on to a, looked up before the equals sign so that b's own
    // declaration is not matched. The depth limit bounds chains of such copies.
    if (p.hasMatch() && depth < 4)
        return typeOf(f, s, p.captured(1), i, depth + 1);
    return {};
}

} // namespace TypedFieldsCode
