#include "typed_fields_scan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace TypedFieldsScan {

QString Finding::text() const
{
    return QStringLiteral("%1:%2: %3  [%4]").arg(file).arg(line).arg(statement.left(200), why);
}

namespace {

// The shared field rules themselves: they are the one place that turns typed
// text into a number, and they build the number validators.
bool sharedRule(const QString &path)
{
    static const QStringList prefixes { QStringLiteral("app/formats/typed_number."),
        QStringLiteral("app/widgets/currency_input_formatter."), QStringLiteral("app/widgets/number_fields.") };
    return std::any_of(prefixes.cbegin(), prefixes.cend(), [&](const QString &p) { return path.startsWith(p); });
}

// The formats read program-written text (stored rupiah, ISO dates); a call of
// Rupiah::parse has its own rule below, so they are not taken as readers of
// their text parameters.
bool formatsFile(const QString &path)
{
    return path.startsWith(QLatin1String("app/formats/"));
}

bool identChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The source with comments, preprocessor lines and the contents of string
// and character literals blanked (newlines kept), so offsets and lines stay.
QString masked(const QString &raw)
{
    QString out = raw;
    const qsizetype n = raw.size();
    qsizetype i = 0;
    bool lineStart = true;
    auto blank = [&](qsizetype from, qsizetype to) {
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
            while (e < n && !(raw[e] == u'\n' && (e == 0 || raw[e - 1] != u'\\')))
                ++e;
            blank(i, e);
            i = e;
            continue;
        }
        if (!c.isSpace())
            lineStart = false;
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
            e = e < 0 ? n : e + 2;
            blank(i, e);
            i = e;
            continue;
        }
        if (c == u'"' && i > 0 && raw[i - 1] == u'R') {
            const qsizetype open = raw.indexOf(u'(', i);
            if (open > 0) {
                const QString close = u')' + raw.mid(i + 1, open - i - 1) + u'"';
                qsizetype e = raw.indexOf(close, open);
                e = e < 0 ? n : e + close.size();
                blank(i + 1, e - 1);
                i = e;
                continue;
            }
        }
        if (c == u'"' || (c == u'\'' && !(i > 0 && raw[i - 1].isDigit()))) {
            qsizetype e = i + 1;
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

// The position just after the bracket that closes the one at `open`.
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

// The position of the bracket that opens the one closing at `close`.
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

struct Range {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The comma-separated parts of a bracket's contents, at its own depth.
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
    if (inside.end > start && !code.mid(start, inside.end - start).trimmed().isEmpty())
        parts.append({ start, inside.end });
    return parts;
}

// One function body (lambdas inside it belong to it), or a lambda given a
// name, with its text parameters by position (empty for other kinds).
struct Scope {
    Range body;
    QString name;
    QString className; // Class::name(…), or the class that holds an inline member
    bool member = false;
    QStringList textParams;
    QString valueParam; // setData(const QModelIndex &, const QVariant &value, …)
};

bool textType(const QString &param)
{
    static const QRegularExpression re(QStringLiteral(
        R"re(\b(QString|QStringView|QByteArray|QByteArrayView|QVariant|QLatin1String|QAnyStringView|QChar)\b|std::string|\bchar\s*\*)re"));
    return re.match(param).hasMatch();
}

QString lastIdentifier(const QString &s)
{
    static const QRegularExpression re(QStringLiteral(R"re(([A-Za-z_]\w*)\s*(\[[^\]]*\])?\s*$)re"));
    const QRegularExpressionMatch m = re.match(s);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList textParamsOf(const QString &code, Range inside)
{
    QStringList names;
    for (const Range &r : splitArgs(code, inside)) {
        QString p = code.mid(r.begin, r.end - r.begin);
        const qsizetype eq = p.indexOf(u'=');
        if (eq >= 0)
            p = p.left(eq);
        names << (textType(p) ? lastIdentifier(p) : QString());
    }
    return names;
}

// The outermost code blocks of a file: function bodies and initializers,
// whatever namespaces and classes hold them.
QList<Scope> scopesOf(const QString &code)
{
    static const QRegularExpression container(
        QStringLiteral(R"re(\b(namespace|class|struct|union|enum)\b[^()]*$|\bextern\s*"\s*\w*\s*"\s*$)re"));
    static const QRegularExpression className(
        QStringLiteral(R"re(\b(?:class|struct|union)\s+(?:[A-Z_][A-Z0-9_]*\s+)*([A-Za-z_]\w*))re"));
    static const QRegularExpression macro(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
    QList<Scope> scopes;
    QStringList classes; // the containers open here; "" for a namespace
    qsizetype headStart = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'}' && !classes.isEmpty())
            classes.removeLast();
        if (c == u';' || c == u'}') {
            headStart = i + 1;
            continue;
        }
        if (c != u'{')
            continue;
        const QString head = code.mid(headStart, i - headStart);
        const QRegularExpressionMatch held = container.match(head);
        if (held.hasMatch()) {
            classes << (held.captured(1) == QLatin1String("namespace") || held.captured(1).isEmpty()
                    ? QString()
                    : className.match(head).captured(1));
            headStart = i + 1;
            continue;
        }
        Scope s;
        s.body = { i + 1, closing(code, i, code.size()) - 1 };
        if (!classes.isEmpty() && !classes.constLast().isEmpty()) {
            s.member = true;
            s.className = classes.constLast();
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
            const qsizetype end = closing(head, k, head.size());
            s.name = name;
            static const QRegularExpression qualified(
                QStringLiteral(R"re(([A-Za-z_]\w*)\s*::\s*~?[A-Za-z_]\w*\s*$)re"));
            const QRegularExpressionMatch q = qualified.match(head.left(k));
            if (q.hasMatch()) {
                s.member = true;
                s.className = q.captured(1);
            }
            if (head.left(k).trimmed().endsWith(u']')) {
                static const QRegularExpression named(QStringLiteral(R"re(([A-Za-z_]\w*)\s*=\s*\[[^\]]*\]\s*$)re"));
                s.name = named.match(head.left(k)).captured(1);
                s.member = false;
            }
            s.textParams = textParamsOf(head, { k + 1, end - 1 });
            break;
        }
        if (s.name == QLatin1String("setData")) {
            static const QRegularExpression value(QStringLiteral(
                R"re(^\s*setData\s*\(\s*const\s+QModelIndex\s*&\s*\w*\s*,\s*const\s+QVariant\s*&\s*(\w+))re"));
            const qsizetype at = head.lastIndexOf(QLatin1String("setData"));
            s.valueParam = value.match(head.mid(at)).captured(1);
        }
        scopes.append(s);
        // Named lambdas inside the body read their own parameters.
        static const QRegularExpression lambda(QStringLiteral(R"re(\b([A-Za-z_]\w*)\s*=\s*\[[^\]]*\]\s*\()re"));
        auto it = lambda.globalMatch(code.mid(s.body.begin, s.body.end - s.body.begin));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype open = s.body.begin + m.capturedEnd() - 1;
            const qsizetype close = closing(code, open, s.body.end);
            const qsizetype brace = code.indexOf(u'{', close);
            if (brace < 0 || brace >= s.body.end)
                continue;
            Scope l;
            l.name = m.captured(1);
            l.textParams = textParamsOf(code, { open + 1, close - 1 });
            l.body = { brace + 1, closing(code, brace, s.body.end) - 1 };
            scopes.append(l);
        }
        i = s.body.end;
        headStart = i + 1;
    }
    return scopes;
}

// What a piece of code carries: typed text, and which text parameters of
// the function it comes from.
struct Taint {
    bool typed = false;
    QSet<int> params;
    QString origin; // the typed text it came from, for the list of allowed fields
    bool any() const { return typed || !params.isEmpty(); }
    void add(const Taint &o)
    {
        if (o.typed && !typed)
            origin = o.origin;
        typed = typed || o.typed;
        params.unite(o.params);
    }
};

// A function of the program that turns one of its text parameters into a
// number, and where.
struct Reader {
    QString file;
    QString className;
    bool member = false;
    QHash<int, QString> where; // parameter position → "file:line"
};

QString stemOf(const QString &path)
{
    return path.left(path.lastIndexOf(u'.'));
}

// How a call names its function: obj.name( / obj->name(, Scope::name( or
// plain name(.
struct CallSite {
    enum Kind { Member, Qualified, Plain } kind = Plain;
    QString qualifier;
    QString file;
};

// Whether a call may be one of this reader: members by their class or an
// object, free functions by their namespace, and either plainly within the
// file pair that holds them.
bool mayCall(const Reader &r, const CallSite &c)
{
    switch (c.kind) {
    case CallSite::Member:
        return r.member;
    case CallSite::Qualified:
        return r.member ? c.qualifier == r.className : true;
    case CallSite::Plain:
        return stemOf(c.file) == stemOf(r.file);
    }
    return false;
}

CallSite callSiteAt(const QString &code, const QString &file, qsizetype nameStart)
{
    CallSite c;
    c.file = file;
    qsizetype b = nameStart;
    while (b > 0 && code[b - 1].isSpace())
        --b;
    if (b > 0 && code[b - 1] == u'.')
        c.kind = CallSite::Member;
    else if (b > 1 && code[b - 1] == u'>' && code[b - 2] == u'-')
        c.kind = CallSite::Member;
    else if (b > 1 && code[b - 1] == u':' && code[b - 2] == u':') {
        c.kind = CallSite::Qualified;
        qsizetype e = b - 2;
        while (e > 0 && code[e - 1].isSpace())
            --e;
        qsizetype q = e;
        while (q > 0 && identChar(code[q - 1]))
            --q;
        c.qualifier = code.mid(q, e - q);
    }
    return c;
}

// Qt's, the standard library's and the shared rules' own functions.
bool foreignQualifier(const QString &q)
{
    return q == QLatin1String("std") || q == QLatin1String("TypedNumber") || q == QLatin1String("Rupiah")
        || q == QLatin1String("NumberFields") || (q.size() > 1 && q[0] == u'Q' && q[1].isUpper());
}

const QRegularExpression &typedSource()
{
    static const QRegularExpression re(QStringLiteral(
        R"re((->|\.)\s*(text|displayText|currentText|toPlainText|textValue|selectedText)\s*\(|\bdata\s*\((?:[^()]|\([^()]*\))*\)\s*\.\s*toString\s*\()re"));
    return re;
}

const QRegularExpression &conversion()
{
    static const QRegularExpression re(QStringLiteral(
        R"re(\.\s*(toDouble|toFloat|toInt|toUInt|toLong|toULong|toLongLong|toULongLong|toShort|toUShort|digitValue|value\s*<\s*(?:double|float|int|uint|long|qint64|quint64|qlonglong|qulonglong|qreal|short)\s*>)\s*\()re"));
    return re;
}

const QRegularExpression &sharedReaderCall()
{
    static const QRegularExpression re(QStringLiteral(R"re(\b(TypedNumber|NumberFields|Rupiah)::)re"));
    return re;
}

bool isKeyword(const QString &name)
{
    static const QSet<QString> words { QStringLiteral("if"), QStringLiteral("for"), QStringLiteral("while"),
        QStringLiteral("switch"), QStringLiteral("return"), QStringLiteral("sizeof"), QStringLiteral("catch"),
        QStringLiteral("decltype"), QStringLiteral("static_cast"), QStringLiteral("const_cast"),
        QStringLiteral("reinterpret_cast"), QStringLiteral("qobject_cast"), QStringLiteral("alignof"),
        QStringLiteral("noexcept"), QStringLiteral("operator") };
    return words.contains(name);
}

class FileScan {
public:
    FileScan(const Source &s)
        : path(s.path)
        , raw(s.text)
        , code(masked(s.text))
        , scopes(scopesOf(code))
    {
        qsizetype at = 0;
        lineStarts << 0;
        while ((at = raw.indexOf(u'\n', at)) >= 0)
            lineStarts << ++at;
    }

    int lineOf(qsizetype pos) const
    {
        return int(std::upper_bound(lineStarts.cbegin(), lineStarts.cend(), pos) - lineStarts.cbegin());
    }

    // The statement around a position: from the last ";", "{" or "}" before
    // it to the next ";" (or brace) after it.
    Range statementAt(qsizetype pos) const
    {
        qsizetype b = pos;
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

    QString rawOf(Range r) const { return raw.mid(r.begin, r.end - r.begin).simplified(); }

    QString path;
    QString raw;
    QString code;
    QList<Scope> scopes;
    QList<qsizetype> lineStarts;
};

class Scanner {
public:
    explicit Scanner(const QList<Source> &sources)
    {
        for (const Source &s : sources)
            m_files.append(FileScan(s));
    }

    QList<Finding> run(const QList<Allowed> &allowed)
    {
        // Readers of text parameters are found to a fixed point: one that
        // hands its text on to another reader is a reader too.
        for (int round = 0; round < 8; ++round) {
            m_findings.clear();
            m_changed = false;
            for (const FileScan &f : std::as_const(m_files)) {
                for (const Scope &s : f.scopes)
                    scanScope(f, s);
                if (round == 0)
                    scanFile(f);
                else
                    m_findings.append(m_fileFindings.value(f.path));
            }
            if (!m_changed)
                break;
        }
        QList<Finding> kept;
        QSet<QString> seen;
        for (const Pending &p : std::as_const(m_findings)) {
            const bool ok = std::any_of(allowed.cbegin(), allowed.cend(), [&](const Allowed &a) {
                if (a.file != p.finding.file)
                    return false;
                const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(a.name)));
                return p.function == a.name || word.match(p.finding.statement).hasMatch()
                    || word.match(p.origin).hasMatch();
            });
            const QString key = p.finding.file + u':' + QString::number(p.finding.line) + p.finding.why;
            if (!ok && !seen.contains(key)) {
                seen.insert(key);
                kept.append(p.finding);
            }
        }
        std::sort(kept.begin(), kept.end(),
            [](const Finding &a, const Finding &b) { return a.file != b.file ? a.file < b.file : a.line < b.line; });
        return kept;
    }

private:
    struct Pending {
        Finding finding;
        QString function;
        QString origin;
    };

    using Vars = QHash<QString, Taint>;

    // Variables named in a piece of code (not members of something else).
    static Taint taintOfNames(QStringView code, const Vars &vars)
    {
        Taint t;
        for (qsizetype i = 0; i < code.size();) {
            if (!identChar(code[i]) || (i > 0 && identChar(code[i - 1]))) {
                ++i;
                continue;
            }
            qsizetype e = i;
            while (e < code.size() && identChar(code[e]))
                ++e;
            qsizetype b = i - 1;
            while (b >= 0 && code[b] == u' ')
                --b;
            const bool member = b >= 0
                && (code[b] == u'.' || (code[b] == u'>' && b > 0 && code[b - 1] == u'-')
                    || (code[b] == u':' && b > 0 && code[b - 1] == u':'));
            if (!member) {
                const auto it = vars.constFind(code.mid(i, e - i).toString());
                if (it != vars.constEnd())
                    t.add(*it);
            }
            i = e;
        }
        return t;
    }

    // Everything a piece of code names, call arguments too.
    static Taint taintOf(const FileScan &f, Range r, const Vars &vars)
    {
        const QString piece = f.code.mid(r.begin, r.end - r.begin);
        Taint t = taintOfNames(piece, vars);
        if (typedSource().match(piece).hasMatch()) {
            t.typed = true;
            t.origin = f.rawOf(r);
        }
        return t;
    }

    // What a piece of code hands on as its value: the arguments of a call
    // are the call's business (a key, a table name, a search text), except
    // for the constructors and helpers that only carry text through.
    static Taint flowOf(const FileScan &f, Range r, const Vars &vars)
    {
        static const QSet<QString> carry { QStringLiteral("QString"), QStringLiteral("QStringView"),
            QStringLiteral("QVariant"), QStringLiteral("QLatin1String"), QStringLiteral("QByteArray"),
            QStringLiteral("fromUtf8"), QStringLiteral("fromLatin1"), QStringLiteral("fromLocal8Bit"),
            QStringLiteral("move"), QStringLiteral("as_const"), QStringLiteral("qAsConst") };
        QString spine = f.code.mid(r.begin, r.end - r.begin);
        for (qsizetype i = 0; i < spine.size(); ++i) {
            const QChar c = spine[i];
            if (c != u'(' && c != u'[' && c != u'{')
                continue;
            if (c == u'(') {
                qsizetype e = i;
                while (e > 0 && spine[e - 1].isSpace())
                    --e;
                qsizetype b = e;
                while (b > 0 && identChar(spine[b - 1]))
                    --b;
                const QString name = spine.mid(b, e - b);
                if (name.isEmpty() || carry.contains(name) || isKeyword(name))
                    continue;
            }
            const qsizetype close = closing(spine, i, spine.size()) - 1;
            for (qsizetype k = i + 1; k < close; ++k)
                spine[k] = u' ';
            i = close;
        }
        Taint t = taintOfNames(spine, vars);
        if (typedSource().match(spine).hasMatch()) {
            t.typed = true;
            t.origin = f.rawOf(r);
        }
        return t;
    }

    // What is converted at a ".toX(" found at `dot`: what the chain before
    // it carries, and the call's own arguments (QLocale().toDouble(text)).
    static Taint convertedAt(const FileScan &f, const Scope &s, qsizetype dot, Range args, const Vars &vars)
    {
        const QString &code = f.code;
        qsizetype p = dot;
        for (;;) {
            qsizetype q = p;
            while (q > s.body.begin && code[q - 1].isSpace())
                --q;
            if (q <= s.body.begin)
                break;
            if (code[q - 1] == u')' || code[q - 1] == u']') {
                p = opening(code, q - 1, s.body.begin); // a call's or a subscript's brackets: go on to its name
                continue;
            }
            if (!identChar(code[q - 1]))
                break;
            while (q > s.body.begin && identChar(code[q - 1]))
                --q;
            p = q;
            while (q > s.body.begin && code[q - 1].isSpace())
                --q;
            if (q > s.body.begin && code[q - 1] == u'.')
                p = q - 1;
            else if (q > s.body.begin + 1 && code.mid(q - 2, 2) == QLatin1String("->"))
                p = q - 2;
            else if (q > s.body.begin + 1 && code.mid(q - 2, 2) == QLatin1String("::"))
                p = q - 2;
            else
                break;
        }
        Taint t = flowOf(f, { p, dot }, vars);
        t.add(flowOf(f, args, vars));
        return t;
    }

    void scanScope(const FileScan &f, const Scope &s)
    {
        const QString &code = f.code;
        const QString body = code.mid(s.body.begin, s.body.end - s.body.begin);
        Vars vars;
        const bool inferReaders = !sharedRule(f.path) && !formatsFile(f.path);
        for (int i = 0; i < s.textParams.size(); ++i) {
            if (!s.textParams[i].isEmpty() && inferReaders)
                vars[s.textParams[i]].params.insert(i);
        }
        if (!s.valueParam.isEmpty()) {
            Taint &v = vars[s.valueParam];
            v.typed = true;
            v.origin = s.valueParam;
        }
        QList<Range> textConnects;
        static const QRegularExpression connectCall(QStringLiteral(R"re(\bconnect\s*\()re"));
        static const QRegularExpression textSignal(QStringLiteral(
            R"re(&\s*\w+\s*::\s*(textChanged|textEdited|currentTextChanged|textActivated|textHighlighted)\b)re"));
        for (auto it = connectCall.globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype open = s.body.begin + m.capturedEnd() - 1;
            const Range r { open, closing(code, open, s.body.end) };
            const QString call = code.mid(r.begin, r.end - r.begin);
            const QRegularExpressionMatch sig = textSignal.match(call);
            if (!sig.hasMatch())
                continue;
            textConnects.append(r);
            static const QRegularExpression lambdaParam(
                QStringLiteral(R"re(\[[^\]]*\]\s*\(\s*(?:const\s+)?QString\s*&?\s*(\w+)\s*\))re"));
            const QRegularExpressionMatch l = lambdaParam.match(call, sig.capturedEnd());
            if (l.hasMatch()) {
                Taint &v = vars[l.captured(1)];
                v.typed = true;
                v.origin = f.rawOf({ r.begin + sig.capturedStart(), r.begin + sig.capturedEnd() });
            }
        }

        // Assignments, declarations, range-for loops and appends spread
        // what they are given to the variable, until nothing changes.
        static const QRegularExpression assign(
            QStringLiteral(R"re((?<![\w.:>])([A-Za-z_]\w*)\s*(?:\[[^\]\n]*\])?\s*(\+=|=)(?!=))re"));
        static const QRegularExpression construct(QStringLiteral(
            R"re(\b(?:QString|QStringView|QByteArray|QVariant|QLatin1String|auto|std::string)\s*[&*]?\s*([A-Za-z_]\w*)\s*([({]))re"));
        static const QRegularExpression rangeFor(QStringLiteral(R"re(\bfor\s*\()re"));
        static const QRegularExpression appendTo(
            QStringLiteral(R"re((?<![\w.:>])([A-Za-z_]\w*)\s*(?:\.|->)\s*(append|prepend|push_back)\s*\()re"));
        static const QRegularExpression numeric(QStringLiteral(
            R"re(\b(bool|int|double|float|qint64|qint32|qint16|quint64|quint32|quint16|qreal|qlonglong|qulonglong|long|short|unsigned|qsizetype|size_t|int64_t|uint64_t|int32_t)\s*[&*]?\s*$)re"));
        static const QRegularExpression textDeclared(
            QStringLiteral(R"re(\b(QString|QStringView|QByteArray|QVariant|std::string)\s*[&*]?\s*$)re"));
        auto spread = [&](const QString &name, Range rhs, bool &grew, bool text) {
            const QString value = code.mid(rhs.begin, rhs.end - rhs.begin);
            if (conversion().match(value).hasMatch() || sharedReaderCall().match(value).hasMatch()
                || callsReader(value))
                return; // already a number
            const Taint t = text ? taintOf(f, rhs, vars) : flowOf(f, rhs, vars);
            if (!t.any())
                return;
            Taint &v = vars[name];
            const Taint before = v;
            v.add(t);
            if (v.typed != before.typed || v.params != before.params)
                grew = true;
        };
        auto rhsEnd = [&](qsizetype from) {
            int depth = 0;
            for (qsizetype i = from; i < s.body.end; ++i) {
                const QChar c = code[i];
                if (c == u'(' || c == u'[' || c == u'{')
                    ++depth;
                else if (c == u')' || c == u']' || c == u'}') {
                    if (--depth < 0)
                        return i;
                } else if (c == u';' || (c == u',' && depth == 0))
                    return i;
            }
            return s.body.end;
        };
        for (int round = 0; round < 6; ++round) {
            bool grew = false;
            for (auto it = assign.globalMatch(body); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const Range stmt = f.statementAt(s.body.begin + m.capturedStart(1));
                const QString before = code.mid(stmt.begin, s.body.begin + m.capturedStart(1) - stmt.begin);
                if (numeric.match(before).hasMatch())
                    continue;
                const qsizetype from = s.body.begin + m.capturedEnd();
                spread(m.captured(1), { from, rhsEnd(from) }, grew, textDeclared.match(before).hasMatch());
            }
            for (auto it = construct.globalMatch(body); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const qsizetype open = s.body.begin + m.capturedStart(2);
                spread(m.captured(1), { open + 1, closing(code, open, s.body.end) - 1 }, grew,
                    m.captured(0).startsWith(u'Q') || m.captured(0).startsWith(u's'));
            }
            for (auto it = appendTo.globalMatch(body); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const qsizetype open = s.body.begin + m.capturedEnd() - 1;
                spread(m.captured(1), { open + 1, closing(code, open, s.body.end) - 1 }, grew, false);
            }
            for (auto it = rangeFor.globalMatch(body); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const qsizetype open = s.body.begin + m.capturedEnd() - 1;
                const qsizetype close = closing(code, open, s.body.end) - 1;
                int depth = 0;
                for (qsizetype i = open + 1; i < close; ++i) {
                    const QChar c = code[i];
                    if (c == u'(' || c == u'[' || c == u'<')
                        ++depth;
                    else if (c == u')' || c == u']' || c == u'>')
                        --depth;
                    else if (c == u';')
                        break;
                    else if (c == u':' && depth == 0 && code[i + 1] != u':' && code[i - 1] != u':') {
                        spread(lastIdentifier(code.mid(open + 1, i - open - 1)), { i + 1, close }, grew, false);
                        break;
                    }
                }
            }
            if (!grew)
                break;
        }

        // Conversions of typed text, or of a text parameter.
        for (auto it = conversion().globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype dot = s.body.begin + m.capturedStart();
            const qsizetype open = s.body.begin + m.capturedEnd() - 1;
            const Range args { open + 1, closing(code, open, s.body.end) - 1 };
            const Range stmt = f.statementAt(dot);
            static const QRegularExpression checkState(
                QStringLiteral(R"re(\bQt::(Checked|Unchecked|PartiallyChecked|CheckState)\b)re"));
            if (checkState.match(code.mid(stmt.begin, stmt.end - stmt.begin)).hasMatch())
                continue; // a check box's state, not a typed number
            const Taint t = convertedAt(f, s, dot, args, vars);
            report(f, s, dot, t, QStringLiteral("typed text converted to a number by its own rule"));
        }
        // The rupiah parser is for stored and program-written text.
        static const QRegularExpression rupiahParse(QStringLiteral(R"re(\bRupiah::parse(Whole)?\s*\()re"));
        const bool screenOrWidget
            = f.path.startsWith(QLatin1String("app/screens/")) || f.path.startsWith(QLatin1String("app/widgets/"));
        for (auto it = rupiahParse.globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype at = s.body.begin + m.capturedStart();
            const qsizetype open = s.body.begin + m.capturedEnd() - 1;
            Taint t = flowOf(f, { open + 1, closing(code, open, s.body.end) - 1 }, vars);
            if (screenOrWidget && !sharedRule(f.path))
                t.typed = true;
            report(f, s, at, t, QStringLiteral("Rupiah::parse on typed text"));
        }
        // Typed text handed to a reader of the program.
        static const QRegularExpression call(QStringLiteral(R"re((?<![\w])([A-Za-z_]\w*)\s*\()re"));
        for (auto it = call.globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(1);
            if (!m_readers.contains(name) || isKeyword(name))
                continue;
            const qsizetype at = s.body.begin + m.capturedStart(1);
            const CallSite site = callSiteAt(code, f.path, at);
            if (site.kind == CallSite::Qualified && foreignQualifier(site.qualifier))
                continue;
            const qsizetype open = s.body.begin + m.capturedEnd() - 1;
            const QList<Range> args = splitArgs(code, { open + 1, closing(code, open, s.body.end) - 1 });
            const QList<Reader> readers = m_readers.value(name); // report() may add readers
            for (const Reader &reader : readers) {
                if (!mayCall(reader, site))
                    continue;
                for (auto w = reader.where.cbegin(); w != reader.where.cend(); ++w) {
                    if (w.key() >= args.size())
                        continue;
                    const Taint t = flowOf(f, args[w.key()], vars);
                    report(f, s, at, t, QStringLiteral("typed text read as a number by %1 at %2").arg(name, w.value()));
                }
            }
        }
        // A text signal connected to a reader's slot.
        static const QRegularExpression slot(QStringLiteral(R"re(&\s*(\w+)\s*::\s*(\w+)\b)re"));
        for (const Range &r : std::as_const(textConnects)) {
            for (auto it = slot.globalMatch(code.mid(r.begin, r.end - r.begin)); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const CallSite site { CallSite::Qualified, m.captured(1), f.path };
                for (const Reader &reader : m_readers.value(m.captured(2))) {
                    if (reader.where.isEmpty() || !mayCall(reader, site))
                        continue;
                    Taint t;
                    t.typed = true;
                    t.origin = f.rawOf(r);
                    report(f, s, r.begin + m.capturedStart(), t,
                        QStringLiteral("typed text read as a number by %1 at %2")
                            .arg(m.captured(2), reader.where.cbegin().value()));
                }
            }
        }
    }

    bool callsReader(const QString &value) const
    {
        static const QRegularExpression call(QStringLiteral(R"re((?<![\w])([A-Za-z_]\w*)\s*\()re"));
        for (auto it = call.globalMatch(value); it.hasNext();) {
            if (m_readers.contains(it.next().captured(1)))
                return true;
        }
        return false;
    }

    void report(const FileScan &f, const Scope &s, qsizetype at, const Taint &t, const QString &why)
    {
        if (!t.params.isEmpty() && !s.name.isEmpty() && !sharedRule(f.path) && !formatsFile(f.path)) {
            QList<Reader> &named = m_readers[s.name];
            auto found = std::find_if(named.begin(), named.end(),
                [&](const Reader &r) { return r.file == f.path && r.className == s.className; });
            if (found == named.end()) {
                named.append({ f.path, s.className, s.member, {} });
                found = named.end() - 1;
            }
            Reader &r = *found;
            for (int p : t.params) {
                if (!r.where.contains(p)) {
                    r.where.insert(p, f.path + u':' + QString::number(f.lineOf(at)));
                    m_changed = true;
                }
            }
        }
        if (!t.typed || sharedRule(f.path))
            return;
        const Range stmt = f.statementAt(at);
        m_findings.append({ { f.path, f.lineOf(stmt.begin), f.rawOf(stmt), why }, s.name, t.origin });
    }

    // What needs no flow: the C and C++ string-to-number readers, and
    // number validators.
    void scanFile(const FileScan &f)
    {
        QList<Pending> found;
        auto add = [&](qsizetype at, const QString &why) {
            const Range stmt = f.statementAt(at);
            QString function;
            for (const Scope &s : f.scopes) {
                if (at >= s.body.begin && at < s.body.end) {
                    function = s.name;
                    break;
                }
            }
            found.append({ { f.path, f.lineOf(stmt.begin), f.rawOf(stmt), why }, function, QString() });
        };
        static const QRegularExpression cReader(QStringLiteral(
            R"re((?<![\w.>])(?:std\s*::\s*)?(stoi|stol|stoll|stoul|stoull|stof|stod|stold|strtol|strtoll|strtoul|strtoull|strtof|strtod|strtold|strtoimax|strtoumax|atoi|atol|atoll|atof|sscanf|from_chars)\s*\()re"));
        for (auto it = cReader.globalMatch(f.code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            add(m.capturedStart(), m.captured(1) + QStringLiteral(" reads a number by its own rule"));
        }
        if (!sharedRule(f.path)) {
            static const QRegularExpression numberValidator(
                QStringLiteral(R"re(\b(QIntValidator|QDoubleValidator)\b)re"));
            for (auto it = numberValidator.globalMatch(f.code); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                add(m.capturedStart(), m.captured(1) + QStringLiteral(" made outside the shared field widgets"));
            }
            static const QRegularExpression patternValidator(
                QStringLiteral(R"re(\b(QRegularExpressionValidator|QRegExpValidator)\b\s*(>|\(|\{|\w))re"));
            static const QRegularExpression digits(QStringLiteral(R"re(0-9|\\d|\[[0-9.,]+\])re"));
            for (auto it = patternValidator.globalMatch(f.code); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const Range stmt = f.statementAt(m.capturedStart());
                QString pattern = f.raw.mid(stmt.begin, stmt.end - stmt.begin);
                // A pattern kept in a variable: the statements that set it.
                static const QRegularExpression word(QStringLiteral(R"re(\b[A-Za-z_]\w*\b)re"));
                for (const Scope &s : f.scopes) {
                    if (m.capturedStart() < s.body.begin || m.capturedStart() >= s.body.end)
                        continue;
                    const QString statement = f.code.mid(stmt.begin, stmt.end - stmt.begin);
                    for (auto w = word.globalMatch(statement); w.hasNext();) {
                        const QString name = w.next().captured();
                        const QRegularExpression set(
                            QStringLiteral(R"re(\b%1\s*(=|\()(?!=))re").arg(QRegularExpression::escape(name)));
                        const QString body = f.code.mid(s.body.begin, s.body.end - s.body.begin);
                        for (auto a = set.globalMatch(body); a.hasNext();) {
                            const Range r = f.statementAt(s.body.begin + a.next().capturedStart());
                            pattern += f.raw.mid(r.begin, r.end - r.begin);
                        }
                    }
                    break;
                }
                if (digits.match(pattern).hasMatch())
                    add(m.capturedStart(),
                        m.captured(1) + QStringLiteral(" with a digit pattern made outside the shared field widgets"));
            }
        }
        m_fileFindings.insert(f.path, found);
        m_findings.append(found);
    }

    QList<FileScan> m_files;
    QHash<QString, QList<Reader>> m_readers; // by name
    QList<Pending> m_findings;
    QHash<QString, QList<Pending>> m_fileFindings;
    bool m_changed = false;
};

} // namespace

QList<Finding> scan(const QList<Source> &sources, const QList<Allowed> &allowed)
{
    Scanner scanner(sources);
    return scanner.run(allowed);
}

QList<Source> programSources(const QString &root)
{
    QList<Source> sources;
    const QDir dir(root);
    for (const QString &top : { QStringLiteral("app"), QStringLiteral("host") }) {
        QDirIterator it(dir.absoluteFilePath(top), { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                sources.append({ dir.relativeFilePath(f.fileName()), QString::fromUtf8(f.readAll()) });
        }
    }
    std::sort(sources.begin(), sources.end(), [](const Source &a, const Source &b) { return a.path < b.path; });
    return sources;
}

} // namespace TypedFieldsScan
