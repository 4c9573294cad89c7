/*
 * Follows text that a user typed through the program's sources and lists where it becomes a number
 * outside the shared field rules. A Scanner parses the sources into functions, classes and
 * includes, then reads each function with a table of the variables that carry typed text or a text
 * parameter. What one function shows about others (it converts a parameter, returns typed text or
 * fills a member with it) is kept in the Scanner, and functions that name something newly learnt
 * are read again. After the rounds end, findings are checked against the allowed list, stripped of
 * repeats and sorted. Everything works on patterns and offsets into whole files, not on a syntax
 * tree.
 */
#include "typed_fields_scan.h"

#include "typed_fields_code.h"
#include "typed_fields_inputs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace TypedFieldsScan {

QString Finding::text() const
{
    // The statement and the reason go into one arg() call, which fills both places at once. With
    // two calls, a "%4" inside the quoted statement would be taken for the place of the reason.
    return QStringLiteral("%1:%2: %3  [%4]").arg(file).arg(line).arg(statement.left(200), why);
}

namespace {

using namespace TypedFieldsCode;

// The shared field rules themselves: they are the one place that turns typed
// text into a number, and they build the number inputs.
bool sharedRule(const QString &path)
{
    // Each prefix ends in a dot, so it covers the .h and the .cpp of that name but not a file
    // whose name merely begins the same way.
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

QString stemOf(const QString &path)
{
    // "app/x/foo.cpp" and "app/x/foo.h" both give "app/x/foo"; equal stems are how a source and
    // its header are taken for one unit.
    return path.left(path.lastIndexOf(u'.'));
}

// Names Qt's own classes give their members: a call of one of these on an
// object of unknown class is never taken for the program's function.
bool qtMemberName(const QString &name)
{
    static const QSet<QString> names { QStringLiteral("text"), QStringLiteral("setText"),
        QStringLiteral("setPlainText"), QStringLiteral("value"), QStringLiteral("setValue"), QStringLiteral("data"),
        QStringLiteral("setData"), QStringLiteral("insert"), QStringLiteral("append"), QStringLiteral("prepend"),
        QStringLiteral("contains"), QStringLiteral("arg"), QStringLiteral("number"), QStringLiteral("setProperty"),
        QStringLiteral("property"), QStringLiteral("addItem"), QStringLiteral("setItemText"),
        QStringLiteral("setToolTip"), QStringLiteral("setPlaceholderText"), QStringLiteral("setTitle"),
        QStringLiteral("setWindowTitle"), QStringLiteral("find"), QStringLiteral("indexOf"), QStringLiteral("replace"),
        QStringLiteral("remove"), QStringLiteral("startsWith"), QStringLiteral("endsWith"),
        QStringLiteral("setCurrentText"), QStringLiteral("fromString"), QStringLiteral("toString"),
        QStringLiteral("parse"), QStringLiteral("read"), QStringLiteral("write"), QStringLiteral("open"),
        QStringLiteral("setObjectName"), QStringLiteral("setStyleSheet"), QStringLiteral("addAction"),
        QStringLiteral("setLabelText"), QStringLiteral("displayText"), QStringLiteral("currentText"),
        QStringLiteral("toPlainText"), QStringLiteral("textValue") };
    return names.contains(name);
}

// Qt's, the standard library's and the shared rules' own functions.
bool foreignQualifier(const QString &q)
{
    return q == QLatin1String("std") || q == QLatin1String("TypedNumber") || q == QLatin1String("Rupiah")
        || q == QLatin1String("NumberFields") || qtType(q);
}

// Words that can stand before a bracket without being a call of a program function. callName()
// matches "if (" and "return (" too, so its users need this to tell them apart.
bool isKeyword(const QString &name)
{
    static const QSet<QString> words { QStringLiteral("if"), QStringLiteral("for"), QStringLiteral("while"),
        QStringLiteral("switch"), QStringLiteral("return"), QStringLiteral("sizeof"), QStringLiteral("catch"),
        QStringLiteral("decltype"), QStringLiteral("static_cast"), QStringLiteral("const_cast"),
        QStringLiteral("reinterpret_cast"), QStringLiteral("qobject_cast"), QStringLiteral("alignof"),
        QStringLiteral("noexcept"), QStringLiteral("operator") };
    return words.contains(name);
}

// Three shapes count as typed text: a widget's text getter, a QInputDialog text prompt, and data()
// turned into a string. For data() the role must be absent, EditRole or DisplayRole, so
// "index.data(Qt::UserRole).toString()" is not taken.
const QRegularExpression &typedSource()
{
    static const QRegularExpression re(QStringLiteral(
        R"re((->|\.)\s*(text|displayText|currentText|toPlainText|textValue|selectedText)\s*\(|\bQInputDialog\s*::\s*(getText|getMultiLineText|getItem)\s*\(|(->|\.)\s*data\s*\(\s*((Qt\s*::\s*)?(EditRole|DisplayRole))?\s*\)\s*\.\s*toString\s*\()re"));
    return re;
}

// `data()` of a cell as the user edited it: its edit or display role.
const QRegularExpression &editedCellData()
{
    // The pattern is tied to the end of the piece, because it is tried on what stands before a
    // conversion: for "index.data(Qt::EditRole).toInt()" that is "index.data(Qt::EditRole)".
    static const QRegularExpression re(
        QStringLiteral(R"re((->|\.)\s*data\s*\(\s*((Qt\s*::\s*)?(EditRole|DisplayRole))?\s*\)\s*$)re"));
    return re;
}

// A match runs from the dot to the opening bracket. scanScope() uses both ends: the chain being
// converted stops at the dot, and the arguments begin after the bracket.
const QRegularExpression &conversion()
{
    static const QRegularExpression re(QStringLiteral(
        R"re(\.\s*(toDouble|toFloat|toInt|toUInt|toLong|toULong|toLongLong|toULongLong|toShort|toUShort|digitValue|value\s*<\s*(?:double|float|int|uint|long|qint64|quint64|qlonglong|qulonglong|qreal|short)\s*>)\s*\()re"));
    return re;
}

// A value that names one of these three is treated as already read by the shared rules, so typed
// text does not spread through it.
const QRegularExpression &sharedReaderCall()
{
    static const QRegularExpression re(QStringLiteral(R"re(\b(TypedNumber|NumberFields|Rupiah)::)re"));
    return re;
}

// Matches every name before a bracket, so keywords and constructed variables come out too. Each
// user looks the name up among the known functions, or in a list of words, before acting on it.
const QRegularExpression &callName()
{
    static const QRegularExpression re(QStringLiteral(R"re((?<![\w])([A-Za-z_]\w*)\s*\()re"));
    return re;
}

// What a piece of code carries: typed text, and which text parameters of
// the function it comes from.
struct Taint {
    // typed is a plain fact, while params is a condition: the value is typed text if a caller
    // passes typed text at one of those positions. A value may carry both.
    bool typed = false;
    QSet<int> params;
    QString origin; // the typed text it came from, for the list of allowed fields
    bool any() const { return typed || !params.isEmpty(); }
    void add(const Taint &o)
    {
        // The first origin stays when more typed text joins in, since one text is enough to name
        // the field. It has to be copied before typed is updated, or the test would no longer tell
        // the first time from later ones.
        if (o.typed && !typed)
            origin = o.origin;
        typed = typed || o.typed;
        params.unite(o.params);
    }
    void setTyped(const QString &from)
    {
        if (!typed)
            origin = from;
        typed = true;
    }
};

// A function of the program: what it is, which of its text parameters it
// turns into a number (and where), and whether it returns typed text.
struct Callee {
    QString file;
    QString className;
    QString ns;
    QString name;
    bool member = false;
    bool fileLocal = false;
    // A call fits when its argument count lies between required and total: f(a, b = 0) has 1 and
    // 2, so f(x) and f(x, y) both fit.
    int required = 0;
    int total = 0;
    // An empty table means the function is not known to convert a parameter; report() fills it.
    QHash<int, QString> where; // parameter position -> "file:line"
    bool returnsTyped = false;
};

// How a call names its function: obj.name( / obj->name(, Scope::name( or
// plain name(.
struct CallSite {
    enum Kind { Member, Qualified, Plain } kind = Plain;
    QString qualifier; // Qualified: the scope; Member: the object, empty for a call's result
};

// Reads backwards from the name. For "m_view->hargaText(" it steps over the arrow and returns
// Member with the qualifier "m_view"; with nothing of the kind in front, the call stays Plain.
CallSite callSiteAt(const QString &code, qsizetype nameStart)
{
    CallSite c;
    qsizetype b = nameStart;
    while (b > 0 && code[b - 1].isSpace())
        --b;
    const bool dot = b > 0 && code[b - 1] == u'.';
    // The b > 1 tests keep the look at the second character back inside the text.
    const bool arrow = b > 1 && code[b - 1] == u'>' && code[b - 2] == u'-';
    // The word before the ".", "->" or "::" names the object or the class.
    qsizetype e = -1;
    if (dot || arrow) {
        c.kind = CallSite::Member;
        e = b - (dot ? 1 : 2);
    } else if (b > 1 && code[b - 1] == u':' && code[b - 2] == u':') {
        c.kind = CallSite::Qualified;
        e = b - 2;
    }
    if (e >= 0) {
        while (e > 0 && code[e - 1].isSpace())
            --e;
        qsizetype q = e;
        while (q > 0 && identChar(code[q - 1]))
            --q;
        // Only one word is taken. In "view()->name(" a bracket stands before the arrow, so the
        // qualifier is empty and matches() has to go by the name and the argument count.
        c.qualifier = code.mid(q, e - q);
    }
    return c;
}

// The constructor gathers all that can be known of each file without following values; run() then
// adds what it learns about functions and members. Those facts stay in the object and only grow,
// which is what lets the rounds come to rest, so each scan uses a new Scanner.
class Scanner {
public:
    explicit Scanner(const QList<Source> &sources)
    {
        // A scan of a copy with a few files changed parses only those again.
        static QHash<QString, FileScan> parsed;
        QSet<QString> paths;
        for (const Source &s : sources)
            paths.insert(s.path);
        m_files.reserve(sources.size());
        for (const Source &s : sources) {
            // A parsed file is used again only if its text is the same as before. The table
            // outlives the Scanner and has no lock, so scans must run one after another.
            auto it = parsed.find(s.path);
            if (it == parsed.end() || it->raw != s.text)
                it = parsed.insert(s.path, FileScan(s.path, s.text));
            // A copy goes into m_files, so the changes made to scopes further down do not reach
            // the stored parse. They depend on the whole set of sources, which may differ in the
            // next scan.
            m_files.append(*it);
        }
        for (const FileScan &f : std::as_const(m_files)) {
            m_types.add(f);
            QSet<QString> &included = m_includes[f.path];
            const QString dir = f.path.left(f.path.lastIndexOf(u'/') + 1);
            for (const QString &inc : f.includes) {
                // Tried in this order, and the first path among the sources wins.
                // "users/staff_kind.h" included from app/screens/ is tried as
                // app/screens/users/staff_kind.h, then app/users/staff_kind.h, then
                // host/users/staff_kind.h. Headers outside the sources, such as Qt's, leave no
                // entry.
                const QStringList candidates { QDir::cleanPath(dir + inc), QStringLiteral("app/") + inc,
                    QStringLiteral("host/") + inc };
                for (const QString &candidate : candidates) {
                    if (paths.contains(candidate)) {
                        included.insert(candidate);
                        break;
                    }
                }
            }
        }
        // Name::f(…) defined outside its namespace: Name is no class.
        for (FileScan &f : m_files) {
            // This needs the classes of every file in m_types, so it cannot join the loop above: a
            // class declared in a file that comes later would be taken for a namespace.
            for (Scope &s : f.scopes) {
                if (s.member && !s.className.isEmpty() && !m_types.contains(s.className)) {
                    s.member = false;
                    s.ns = s.className;
                    s.className.clear();
                }
            }
        }
    }

    // Returns the findings that no allowed entry covers, ordered by file and line. Both outer
    // lists below are indexed by file and then by scope, in the order of m_files and its scopes.
    QList<Finding> run(const QList<Allowed> &allowed)
    {
        // What flows between functions (readers, getters, members that hold
        // typed text) is found to a fixed point. After the first round a
        // function is read again only when it names something that changed.
        QList<QList<QList<Pending>>> byScope(m_files.size());
        QList<QList<QSet<QString>>> words(m_files.size());
        for (int i = 0; i < m_files.size(); ++i) {
            byScope[i].resize(m_files[i].scopes.size());
            for (const Scope &s : std::as_const(m_files[i].scopes))
                words[i].append(wordsOf(QStringView(m_files[i].code).mid(s.body.begin, s.body.end - s.body.begin)));
        }
        QSet<QString> changed;
        // Each round can carry a fact one call further. If a() calls b(), b() calls c() and they
        // are read in that order, the first round learns that c() converts its parameter, the
        // second b(), and the third reports a(). The limit bounds the work; reaching it keeps what
        // was found so far.
        for (int round = 0; round < 12; ++round) {
            m_changedNames.clear();
            for (int i = 0; i < m_files.size(); ++i) {
                const FileScan &f = m_files[i];
                for (int k = 0; k < f.scopes.size(); ++k) {
                    // A function whose body names nothing that changed would give the same result,
                    // so its findings from the earlier round stand.
                    if (round > 0 && !words[i][k].intersects(changed))
                        continue;
                    m_findings.clear();
                    scanScope(f, f.scopes[k]);
                    // The new list replaces the old one whole, so a function read several times
                    // does not leave its findings several times.
                    byScope[i][k] = m_findings;
                }
                // These checks do not depend on what the rounds learn, so once per file is enough.
                if (round == 0) {
                    m_findings.clear();
                    scanFile(f);
                }
            }
            changed = m_changedNames;
            if (changed.isEmpty())
                break;
        }
        // From here m_findings serves as the list of everything: for each file its functions'
        // findings, then those of scanFile().
        m_findings.clear();
        for (int i = 0; i < m_files.size(); ++i) {
            for (const QList<Pending> &p : std::as_const(byScope[i]))
                m_findings.append(p);
            m_findings.append(m_fileFindings.value(m_files[i].path));
        }
        QList<Finding> kept;
        QSet<QString> seen;
        for (const Pending &p : std::as_const(m_findings)) {
            const bool ok = std::any_of(allowed.cbegin(), allowed.cend(), [&](const Allowed &a) {
                if (a.file != p.finding.file)
                    return false;
                // The name must stand as a whole word in the converted expression or in its
                // origin, in the same file. An entry "qty" covers "qty->text()" but not
                // "m_qty->text()", since the underscore belongs to the word.
                const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(a.name)));
                return word.match(p.expression).hasMatch() || word.match(p.origin).hasMatch();
            });
            // Two conversions in one statement have the same file, line and reason and are listed
            // once. An allowed one is not entered in seen, so it does not hide another on the same
            // line that is not allowed.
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
    // The two extra texts exist only to be compared with the allowed names and are dropped when
    // the finding is kept.
    struct Pending {
        Finding finding;
        QString expression; // what is converted, or the call it is handed to
        QString origin; // the typed text
    };

    using Vars = QHash<QString, Taint>;

    static QSet<QString> wordsOf(QStringView code)
    {
        QSet<QString> words;
        for (qsizetype i = 0; i < code.size();) {
            if (!identChar(code[i])) {
                ++i;
                continue;
            }
            qsizetype e = i;
            while (e < code.size() && identChar(code[e]))
                ++e;
            // A run that starts with a digit is a number and is skipped whole, so "0x1F" does not
            // leave "x1F" behind as a word.
            if (!code[i].isDigit())
                words.insert(code.mid(i, e - i).toString());
            i = e;
        }
        return words;
    }

    // ---- functions of the program -------------------------------------------

    Callee &calleeOf(const FileScan &f, const Scope &s)
    {
        // Overloads are told apart by file, class and parameter counts. The result refers into the
        // list for this name, and a later call that appends to that list may move it, so it must
        // not be held across another calleeOf().
        QList<Callee> &named = m_callees[s.name];
        for (Callee &c : named) {
            if (c.file == f.path && c.className == s.className && c.total == s.params.size()
                && c.required == s.required)
                return c;
        }
        Callee c;
        c.file = f.path;
        c.className = s.className;
        c.ns = s.ns;
        c.name = s.name;
        c.member = s.member;
        c.fileLocal = s.fileLocal;
        c.required = s.required;
        c.total = int(s.params.size());
        named.append(c);
        return named.last();
    }

    // Whether the header of `file` is included where `caller` is written.
    bool visible(const QString &caller, const QString &file) const
    {
        // For a function in "foo.cpp" the header asked for is "foo.h". It counts if the caller's
        // file includes it, or if the caller's own header does; includes are not followed any
        // deeper.
        const QString header = file.endsWith(QLatin1String(".h")) ? file : stemOf(file) + QStringLiteral(".h");
        return m_includes.value(caller).contains(header)
            || m_includes.value(stemOf(caller) + QStringLiteral(".h")).contains(header);
    }

    // Whether the call whose name starts at `at` may be one of `c`.
    bool matches(const Callee &c, const FileScan &f, const Scope &s, qsizetype at, int argc) const
    {
        // The argument count is the cheapest test and holds for every kind of call, so it comes
        // before any types are looked up.
        if (argc < c.required || argc > c.total)
            return false;
        const CallSite site = callSiteAt(f.code, at);
        switch (site.kind) {
        case CallSite::Qualified:
            if (foreignQualifier(site.qualifier))
                return false;
            // The qualifier may be the function's class, its namespace, or a class related to it,
            // through which an inherited member can be named.
            return site.qualifier == c.className || site.qualifier == c.ns
                || (c.member && m_types.related(site.qualifier, c.className));
        case CallSite::Member: {
            if (!c.member)
                return false;
            const QString type = site.qualifier.isEmpty() ? QString() : m_types.typeOf(f, s, site.qualifier, at);
            // With no known type the call is accepted on its name and argument count, except for
            // names that Qt's classes use too; those would tie ordinary Qt calls to program
            // functions.
            if (type.isEmpty())
                return !qtMemberName(c.name); // by its signature alone
            // A type that starts with a small letter, such as auto or int, is not taken for a
            // class of the program.
            if (qtType(type) || !type[0].isUpper())
                return false;
            return m_types.related(type, c.className);
        }
        case CallSite::Plain:
            // Inside a class a plain name may mean a member, but only where Types::derivesFrom
            // accepts the caller's class against the function's class.
            if (c.member)
                return !s.className.isEmpty() && m_types.derivesFrom(s.className, c.className);
            // A source and its header see each other's functions, file-local ones included. From
            // any other file a file-local function is out of reach, and the rest need their header
            // included.
            if (stemOf(f.path) == stemOf(c.file))
                return true;
            return !c.fileLocal && visible(f.path, c.file);
        }
        return false;
    }

    int argCount(const FileScan &f, qsizetype open, qsizetype limit) const
    {
        // closing() gives the position after the bracket, so one less is the bracket itself and
        // ends the range. In "f(a, b)" the bracket opens at 1 and closing() gives 7, so the range
        // is 2 to 6, "a, b", with two arguments. The same sum recurs below.
        return int(splitArgs(f.code, { open + 1, closing(f.code, open, limit) - 1 }).size());
    }

    // ---- what a piece of code carries ------------------------------------------

    // Variables named in a piece of code (not members of something else).
    static Taint taintOfNames(QStringView code, const Vars &vars)
    {
        // In "form.harga + qty" this looks up form and qty; harga belongs to form and is left to
        // carried().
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
            // A name after ".", "->" or "::" is a member of something else, even if a local
            // variable has the same name.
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

    // Fields holding typed text (`form.harga`, `this->m_qty`) and calls of
    // functions that return it (`m_view->hargaText()`), in a piece of code
    // that starts at `from` in the file.
    Taint carried(const FileScan &f, const Scope &s, qsizetype from, const QString &piece) const
    {
        Taint t;
        if (!m_typedMemberNames.isEmpty()) {
            static const QRegularExpression access(
                QStringLiteral(R"re((?<![\w])([A-Za-z_]\w*)\s*(?:\.|->)\s*([A-Za-z_]\w*)\b)re"));
            qsizetype at = 0;
            for (QRegularExpressionMatch m = access.match(piece, at); m.hasMatch(); m = access.match(piece, at)) {
                // The search goes on from the field, not from behind it, so "a.b.c" is tried as
                // a.b and then as b.c.
                at = m.capturedStart(2);
                const QString field = m.captured(2);
                const auto owners = m_typedMemberNames.constFind(field);
                if (owners == m_typedMemberNames.constEnd())
                    continue;
                qsizetype e = m.capturedEnd();
                while (e < piece.size() && piece[e].isSpace())
                    ++e;
                // A name followed by a bracket is a function, which the second half deals with
                // through matches().
                if (e < piece.size() && piece[e] == u'(')
                    continue; // a call
                const QString type = m_types.typeOf(f, s, m.captured(1), from + m.capturedStart(1));
                if (type.isEmpty())
                    continue;
                // The same field name may hold typed text in several classes, so the object's
                // class must fit one of them. Otherwise every struct with a field of that name
                // would count.
                for (const QString &owner : *owners) {
                    if (m_types.derivesFrom(type, owner)) {
                        t.setTyped(m.captured(1) + u'.' + field);
                        break;
                    }
                }
            }
        }
        if (!m_getterNames.isEmpty()) {
            for (auto it = callName().globalMatch(piece); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString name = m.captured(1);
                if (!m_getterNames.contains(name))
                    continue;
                const qsizetype at = from + m.capturedStart(1);
                // The arguments are counted in the file's code, not in the piece, because flowOf()
                // hands over a piece whose call arguments are blanked. That works as blanking
                // keeps every offset.
                const int argc = argCount(f, from + m.capturedEnd() - 1, s.body.end);
                for (const Callee &c : m_callees.value(name)) {
                    if (c.returnsTyped && matches(c, f, s, at, argc)) {
                        t.setTyped(name + QStringLiteral("()"));
                        break;
                    }
                }
            }
        }
        return t;
    }

    // Everything a piece of code names, call arguments too.
    Taint taintOf(const FileScan &f, const Scope &s, Range r, const Vars &vars) const
    {
        // Unlike flowOf(), this looks inside the arguments of every call, so typed text put into a
        // string by "arg(edit->text())" counts. spread() uses it where the variable is declared as
        // text.
        const QString piece = f.code.mid(r.begin, r.end - r.begin);
        Taint t = taintOfNames(piece, vars);
        if (typedSource().match(piece).hasMatch())
            t.setTyped(f.rawOf(r));
        t.add(carried(f, s, r.begin, piece));
        return t;
    }

    // What a piece of code hands on as its value: the arguments of a call
    // are the call's business (a key, a table name, a search text), except
    // for the constructors and helpers that only carry text through.
    Taint flowOf(const FileScan &f, const Scope &s, Range r, const Vars &vars) const
    {
        // The arguments of these names are kept. "QString(edit->text())" still carries typed text,
        // whereas "lookup(edit->text())" becomes "lookup(" and ")" with only spaces between. data
        // is listed because typedSource() needs to see the role inside its brackets.
        static const QSet<QString> carry { QStringLiteral("QString"), QStringLiteral("QStringView"),
            QStringLiteral("QVariant"), QStringLiteral("QLatin1String"), QStringLiteral("QByteArray"),
            QStringLiteral("fromUtf8"), QStringLiteral("fromLatin1"), QStringLiteral("fromLocal8Bit"),
            QStringLiteral("move"), QStringLiteral("as_const"), QStringLiteral("qAsConst"), QStringLiteral("data") };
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
                // A bracket with no name before it only groups, and what it holds is part of the
                // value. The loop then goes on inside it, so calls within it are still blanked by
                // the same rule.
                if (name.isEmpty() || carry.contains(name) || isKeyword(name))
                    continue;
            }
            // The contents are overwritten with spaces, not cut out, so that a position in spine
            // plus r.begin is still the position in the file, as carried() needs.
            const qsizetype close = closing(spine, i, spine.size()) - 1;
            for (qsizetype k = i + 1; k < close; ++k)
                spine[k] = u' ';
            i = close;
        }
        Taint t = taintOfNames(spine, vars);
        if (typedSource().match(spine).hasMatch())
            t.setTyped(f.rawOf(r));
        t.add(carried(f, s, r.begin, spine));
        return t;
    }

    // The start of the chain a ".toX(" at `dot` is called on.
    static qsizetype chainStart(const FileScan &f, const Scope &s, qsizetype dot)
    {
        // For "form->qty().trimmed().toInt()" with dot before toInt, it steps over the brackets to
        // trimmed, over the dot and the brackets to qty, over the arrow to form, and returns the
        // start of form.
        const QString &code = f.code;
        qsizetype p = dot;
        for (;;) {
            qsizetype q = p;
            while (q > s.body.begin && code[q - 1].isSpace())
                --q;
            // The walk does not leave the function body, however the chain begins.
            if (q <= s.body.begin)
                break;
            if (code[q - 1] == u')' || code[q - 1] == u']') {
                p = opening(code, q - 1, s.body.begin); // a call's or a subscript's brackets: go on to its name
                continue;
            }
            // Anything else, such as a quote or an operator, ends the chain. After a string
            // literal p is still dot, so the caller gets an empty range.
            if (!identChar(code[q - 1]))
                break;
            while (q > s.body.begin && identChar(code[q - 1]))
                --q;
            // p is set before looking for a joining sign, so the word "return" in front of a chain
            // does not become part of it.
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
        return p;
    }

    bool callsReader(const FileScan &f, const Scope &s, Range r) const
    {
        // Looks for a call of a function already known to convert a parameter. Such a value counts
        // as a number, so typed text is not followed through it.
        const QString value = f.code.mid(r.begin, r.end - r.begin);
        for (auto it = callName().globalMatch(value); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const auto callees = m_callees.constFind(m.captured(1));
            if (callees == m_callees.constEnd())
                continue;
            const qsizetype at = r.begin + m.capturedStart(1);
            const int argc = argCount(f, r.begin + m.capturedEnd() - 1, s.body.end);
            for (const Callee &c : *callees) {
                if (!c.where.isEmpty() && matches(c, f, s, at, argc))
                    return true;
            }
        }
        return false;
    }

    void addTypedMember(const QString &owner, const QString &member, const QString &origin)
    {
        if (owner.isEmpty() || member.isEmpty())
            return;
        const QString key = owner + QStringLiteral("::") + member;
        // A member already known is not marked as changed again. Otherwise each round would cause
        // another one and the rounds would not come to rest.
        if (m_typedMembers.contains(key))
            return;
        m_typedMembers.insert(key, origin);
        // The same fact under the bare member name, so that carried() can look a field up before
        // it knows the object's class. Both tables must be filled together.
        m_typedMemberNames[member].append(owner);
        m_changedNames.insert(member);
    }

    // ---- one function --------------------------------------------------------

    void scanScope(const FileScan &f, const Scope &s)
    {
        // The steps build on each other: variables get their first marks, assignments spread them,
        // members and return values are recorded, and only then are conversions and calls judged.
        // A check placed before the spreading would see only the first marks.
        const QString &code = f.code;
        const QString body = code.mid(s.body.begin, s.body.end - s.body.begin);
        Vars vars;
        // Parameters of the shared rules and of the formats are not marked, so those functions are
        // not learnt as readers and calls of them are not reported through that path.
        const bool inferReaders = !sharedRule(f.path) && !formatsFile(f.path);
        for (int i = 0; i < s.params.size(); ++i) {
            // The position is stored, not the name, since a call can be compared with it only
            // through the order of its arguments.
            if (s.params[i].text && !s.params[i].name.isEmpty() && inferReaders)
                vars[s.params[i].name].params.insert(i);
        }
        // The value handed to a setData() of the model kind comes from an editor, so it counts as
        // typed without looking at any caller.
        if (!s.valueParam.isEmpty())
            vars[s.valueParam].setTyped(s.valueParam);
        // The members of the class that other functions gave typed text.
        if (!s.className.isEmpty()) {
            for (auto it = m_typedMembers.cbegin(); it != m_typedMembers.cend(); ++it) {
                const qsizetype colons = it.key().indexOf(QLatin1String("::"));
                const QString owner = it.key().left(colons);
                const QString member = it.key().mid(colons + 2);
                // A name that is already in the table, such as a parameter, hides the member of
                // the same name.
                if (m_types.derivesFrom(s.className, owner) && !vars.contains(member))
                    vars[member].setTyped(member);
            }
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
            // Kept for the last check of this function, where the slot is a named function and
            // there is no lambda to mark.
            textConnects.append(r);
            static const QRegularExpression lambdaParam(
                QStringLiteral(R"re(\[[^\]]*\]\s*\(\s*(?:const\s+)?QString\s*&?\s*(\w+)\s*\))re"));
            // In "connect(edit, &QLineEdit::textChanged, this, [this](const QString &t) {...})"
            // this marks t. The search starts behind the signal, and as a lambda's body belongs to
            // the function around it, the mark goes into the same table.
            const QRegularExpressionMatch l = lambdaParam.match(call, sig.capturedEnd());
            if (l.hasMatch())
                vars[l.captured(1)].setTyped(f.rawOf({ r.begin + sig.capturedStart(), r.begin + sig.capturedEnd() }));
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
        // Tried on the text in front of a variable's name, hence the tie to the end. A variable
        // declared as a number cannot hold the text itself.
        static const QRegularExpression numeric(QStringLiteral(
            R"re(\b(bool|int|double|float|qint64|qint32|qint16|quint64|quint32|quint16|qreal|qlonglong|qulonglong|long|short|unsigned|qsizetype|size_t|int64_t|uint64_t|int32_t)\s*[&*]?\s*$)re"));
        static const QRegularExpression textDeclared(
            QStringLiteral(R"re(\b(QString|QStringView|QByteArray|QVariant|std::string)\s*[&*]?\s*$)re"));
        // A value that has been converted is a number, and the conversion is judged where it
        // stands. Without this stop the resulting variable would go on as typed text and each
        // later use could be reported again.
        auto alreadyANumber = [&](Range rhs) {
            const QString value = code.mid(rhs.begin, rhs.end - rhs.begin);
            return conversion().match(value).hasMatch() || sharedReaderCall().match(value).hasMatch()
                || callsReader(f, s, rhs);
        };
        auto spread = [&](const QString &name, Range rhs, bool &grew, bool text) {
            if (alreadyANumber(rhs))
                return;
            const Taint t = text ? taintOf(f, s, rhs, vars) : flowOf(f, s, rhs, vars);
            if (!t.any())
                return;
            // The reference is taken after the taint is worked out, because vars[name] may add an
            // entry and the reading should work on the table as it was.
            Taint &v = vars[name];
            const Taint before = v;
            v.add(t);
            // Only the mark and the parameters count as growth. Both can only increase, so the
            // rounds come to an end.
            if (v.typed != before.typed || v.params != before.params)
                grew = true;
        };
        // The value ends at a semicolon, at a comma outside brackets, or at a bracket that was
        // opened before it. In "a = f(x, y), b = z" the comma inside f() is passed over and the
        // one after it ends the value.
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
        // Statements are read from top to bottom, but a loop can carry a value back up. With "a =
        // b; b = edit->text();" the first pass marks b, the second a, and the third finds nothing
        // new.
        for (int round = 0; round < 6; ++round) {
            bool grew = false;
            for (auto it = assign.globalMatch(body); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                // What stands between the start of the statement and the name shows the declared
                // type, if there is one: numbers are skipped, and text types have the whole value
                // searched.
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
                // The type is the start of the match, so Q or s means a text type. What begins
                // with auto is read by flowOf(), which leaves out call arguments.
                spread(m.captured(1), { open + 1, closing(code, open, s.body.end) - 1 }, grew,
                    m.captured(0).startsWith(u'Q') || m.captured(0).startsWith(u's'));
            }
            for (auto it = appendTo.globalMatch(body); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const qsizetype open = s.body.begin + m.capturedEnd() - 1;
                // A list that takes in typed text carries it as a whole, so what is later read
                // from it counts too.
                spread(m.captured(1), { open + 1, closing(code, open, s.body.end) - 1 }, grew, false);
            }
            for (auto it = rangeFor.globalMatch(body); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const qsizetype open = s.body.begin + m.capturedEnd() - 1;
                const qsizetype close = closing(code, open, s.body.end) - 1;
                int depth = 0;
                // Looks for the single colon outside brackets that parts the variable from the
                // range. A double colon is a scope, and a semicolon first means an ordinary loop,
                // which has no range.
                for (qsizetype i = open + 1; i < close; ++i) {
                    const QChar c = code[i];
                    if (c == u'(' || c == u'[' || c == u'<')
                        ++depth;
                    else if (c == u')' || c == u']' || c == u'>')
                        --depth;
                    else if (c == u';')
                        break;
                    else if (c == u':' && depth == 0 && code[i + 1] != u':' && code[i - 1] != u':') {
                        QString declared = code.mid(open + 1, i - open - 1).trimmed();
                        if (declared.endsWith(u']')) {
                            // A structured binding: each name carries what the range does.
                            const qsizetype b = declared.lastIndexOf(u'[');
                            // For "auto &[name, qty]" this cuts out "name, qty" and marks both
                            // names.
                            for (const QString &n : declared.mid(b + 1, declared.size() - b - 2).split(u','))
                                spread(n.trimmed(), { i + 1, close }, grew, false);
                        } else {
                            spread(lastIdentifier(declared), { i + 1, close }, grew, false);
                        }
                        break;
                    }
                }
            }
            if (!grew)
                break;
        }
        // Runs after the spreading has settled, so members filled through a chain of local
        // variables are seen too.
        if (inferReaders)
            recordMembers(f, s, body, vars);

        // A function that returns typed text hands it to its callers (what a
        // lambda inside it returns is the lambda's).
        if (!s.name.isEmpty()) {
            // Matches from the bracket closing the captures, past parameters, mutable and a return
            // type, up to the opening brace of the body.
            static const QRegularExpression lambda(QStringLiteral(
                R"re(\]\s*(?:\((?:[^()]|\([^()]*\))*\))?\s*(?:mutable\s*)?(?:->\s*[\w:<>&*\s]+?)?\s*\{)re"));
            QList<Range> lambdas;
            for (auto it = lambda.globalMatch(body); it.hasNext();) {
                const qsizetype brace = s.body.begin + it.next().capturedEnd() - 1;
                lambdas.append({ brace, closing(code, brace, s.body.end) });
            }
            static const QRegularExpression ret(QStringLiteral(R"re(\breturn\b)re"));
            for (auto it = ret.globalMatch(body); it.hasNext();) {
                const qsizetype at = s.body.begin + it.next().capturedEnd();
                if (std::any_of(
                        lambdas.cbegin(), lambdas.cend(), [at](const Range &l) { return at > l.begin && at < l.end; }))
                    continue;
                const Range stmt = f.statementAt(at);
                const Range value { at, stmt.end };
                // A bare "return;" leaves nothing to read, and a converted value is not typed text
                // any more.
                if (value.end <= value.begin || alreadyANumber(value))
                    continue;
                // Only typed text makes a getter. Handing back a parameter says nothing about
                // typed text by itself, so params is not looked at here.
                if (flowOf(f, s, value, vars).typed && inferReaders) {
                    Callee &c = calleeOf(f, s);
                    // The name is marked as changed only the first time, so that callers are read
                    // again once and not in every round.
                    if (!c.returnsTyped) {
                        c.returnsTyped = true;
                        m_getterNames.insert(s.name);
                        m_changedNames.insert(s.name);
                    }
                    break;
                }
            }
        }

        // Conversions of typed text, or of a text parameter.
        for (auto it = conversion().globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype dot = s.body.begin + m.capturedStart();
            const qsizetype open = s.body.begin + m.capturedEnd() - 1;
            const qsizetype close = closing(code, open, s.body.end);
            const Range args { open + 1, close - 1 };
            const Range stmt = f.statementAt(dot);
            static const QRegularExpression checkState(
                QStringLiteral(R"re(\bQt::(Checked|Unchecked|PartiallyChecked|CheckState)\b)re"));
            if (checkState.match(code.mid(stmt.begin, stmt.end - stmt.begin)).hasMatch())
                continue; // a check box's state, not a typed number
            const qsizetype p = chainStart(f, s, dot);
            Taint t = flowOf(f, s, { p, dot }, vars);
            t.add(flowOf(f, s, args, vars));
            // typedSource() asks for toString() after data(), so a cell's value converted directly
            // needs this test of its own.
            if (editedCellData().match(code.mid(p, dot - p)).hasMatch())
                t.setTyped(f.rawOf({ p, dot }));
            report(f, s, dot, t, QStringLiteral("typed text converted to a number by its own rule"),
                f.rawOf({ p, close }));
        }
        // The rupiah parser is for stored and program-written text.
        static const QRegularExpression rupiahParse(QStringLiteral(R"re(\bRupiah::parse(Whole)?\s*\()re"));
        // In screens and widgets each call of the parser is reported, whatever its argument
        // carries, because text there is taken to be typed. Elsewhere the argument must be shown
        // to carry typed text.
        const bool screenOrWidget
            = f.path.startsWith(QLatin1String("app/screens/")) || f.path.startsWith(QLatin1String("app/widgets/"));
        for (auto it = rupiahParse.globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype at = s.body.begin + m.capturedStart();
            const qsizetype open = s.body.begin + m.capturedEnd() - 1;
            const qsizetype close = closing(code, open, s.body.end);
            Taint t = flowOf(f, s, { open + 1, close - 1 }, vars);
            if (screenOrWidget && !sharedRule(f.path))
                t.setTyped(f.rawOf({ at, close }));
            report(f, s, at, t, QStringLiteral("Rupiah::parse on typed text"), f.rawOf({ at, close }));
        }
        // Typed text handed to a reader of the program.
        for (auto it = callName().globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(1);
            if (!m_callees.contains(name) || isKeyword(name))
                continue;
            const qsizetype at = s.body.begin + m.capturedStart(1);
            const qsizetype open = s.body.begin + m.capturedEnd() - 1;
            const qsizetype close = closing(code, open, s.body.end);
            const QList<Range> args = splitArgs(code, { open + 1, close - 1 });
            const QList<Callee> callees = m_callees.value(name); // report() may add callees
            for (const Callee &c : callees) {
                // A function may be listed only because it returns typed text; without a
                // converting parameter there is nothing to check here.
                if (c.where.isEmpty() || !matches(c, f, s, at, int(args.size())))
                    continue;
                for (auto w = c.where.cbegin(); w != c.where.cend(); ++w) {
                    // The converting parameter has a default and this call leaves it out, so no
                    // text is handed to it.
                    if (w.key() >= args.size())
                        continue;
                    // If the argument carries one of this function's own parameters, report()
                    // makes this function a reader as well. That is how a chain of calls is
                    // climbed one round at a time.
                    const Taint t = flowOf(f, s, args[w.key()], vars);
                    report(f, s, at, t, QStringLiteral("typed text read as a number by %1 at %2").arg(name, w.value()),
                        f.rawOf({ at, close }));
                }
            }
        }
        // A text signal connected to a reader's slot.
        static const QRegularExpression slot(QStringLiteral(R"re(&\s*(\w+)\s*::\s*(\w+)\b)re"));
        // The connection shows no arguments, so the taint is made up here from the connect call
        // itself. The class or namespace in front of the slot must be the function's own; related
        // classes are not tried.
        for (const Range &r : std::as_const(textConnects)) {
            for (auto it = slot.globalMatch(code.mid(r.begin, r.end - r.begin)); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                for (const Callee &c : m_callees.value(m.captured(2))) {
                    if (c.where.isEmpty() || foreignQualifier(m.captured(1))
                        || !(m.captured(1) == c.className || m.captured(1) == c.ns))
                        continue;
                    Taint t;
                    t.setTyped(f.rawOf(r));
                    report(f, s, r.begin + m.capturedStart(), t,
                        QStringLiteral("typed text read as a number by %1 at %2")
                            .arg(m.captured(2), c.where.cbegin().value()),
                        f.rawOf(r));
                }
            }
        }
    }

    // Typed text given to a member of the class, to a field of a struct
    // (`form.harga = …`, `Texts { a->text(), … }`): every function that
    // reads that member or field reads typed text.
    void recordMembers(const FileScan &f, const Scope &s, const QString &body, const Vars &vars)
    {
        const QString &code = f.code;
        if (!s.className.isEmpty()) {
            for (auto it = vars.cbegin(); it != vars.cend(); ++it) {
                if (!it->typed)
                    continue;
                // The member is filed under the class that declares it, so a member inherited from
                // a base is found from its other derived classes too. A local variable of the same
                // name is left out.
                const QString owner = m_types.ownerOf(s.className, it.key());
                if (!owner.isEmpty() && !m_types.isLocal(f, s, it.key()))
                    addTypedMember(owner, it.key(), it->origin);
            }
        }
        static const QRegularExpression fieldAssign(QStringLiteral(
            R"re((?<![\w.:>])([A-Za-z_]\w*)\s*(?:\.|->)\s*([A-Za-z_]\w*)\s*(?:\[[^\]\n]*\])?\s*(\+=|=)(?!=))re"));
        for (auto it = fieldAssign.globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype from = s.body.begin + m.capturedEnd();
            const Range stmt = f.statementAt(from);
            // Only text known to be typed is recorded. A field filled from a parameter is passed
            // over until its text is known to be typed.
            if (!flowOf(f, s, { from, stmt.end }, vars).typed)
                continue;
            const QString type = m_types.typeOf(f, s, m.captured(1), s.body.begin + m.capturedStart(1));
            if (!type.isEmpty() && !qtType(type))
                addTypedMember(m_types.ownerOf(type, m.captured(2)), m.captured(2), f.rawOf({ from, stmt.end }));
        }
        // Covers "Texts {...}", "Texts t {...}" and "Texts t = {...}", with or without a
        // namespace. Other words before a brace match too and are dropped below because no class
        // of that name is known.
        static const QRegularExpression braced(
            QStringLiteral(R"re((?<![\w.:>])(?:[A-Za-z_]\w*\s*::\s*)*([A-Z]\w*)\s*(?:[A-Za-z_]\w*\s*)?(?:=\s*)?\{)re"));
        for (auto it = braced.globalMatch(body); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const ClassInfo *info = m_types.info(m.captured(1));
            if (!info || info->members.isEmpty())
                continue;
            const qsizetype open = s.body.begin + m.capturedEnd() - 1;
            const QList<Range> parts = splitArgs(code, { open + 1, closing(code, open, s.body.end) - 1 });
            for (int i = 0; i < parts.size(); ++i) {
                Range part = parts[i];
                // Values go to members in declaration order: in "Texts { a->text(), b }" the first
                // value goes to members[0]. Values beyond the last member get an empty name and
                // are passed over.
                QString field = i < info->members.size() ? info->members[i] : QString();
                static const QRegularExpression designated(QStringLiteral(R"re(^\s*\.\s*([A-Za-z_]\w*)\s*=)re"));
                const QRegularExpressionMatch d = designated.match(code.mid(part.begin, part.end - part.begin));
                if (d.hasMatch()) {
                    field = d.captured(1);
                    // With ".harga = x" the name decides instead of the position, and the range
                    // moves past the equals sign so that only x is read.
                    part.begin += d.capturedEnd();
                }
                if (!field.isEmpty() && flowOf(f, s, part, vars).typed)
                    addTypedMember(m_types.ownerOf(m.captured(1), field), field, f.rawOf(part));
            }
        }
    }

    // One taint can have two results: a parameter in it makes this function a reader for its
    // callers, and typed text in it makes a finding here. Both may happen in one call.
    void report(
        const FileScan &f, const Scope &s, qsizetype at, const Taint &t, const QString &why, const QString &expression)
    {
        if (!t.params.isEmpty() && !s.name.isEmpty() && !sharedRule(f.path) && !formatsFile(f.path)) {
            Callee &c = calleeOf(f, s);
            for (int p : t.params) {
                // The first place that converts the parameter is kept. A further one changes
                // nothing for the callers, so it does not cause another round.
                if (!c.where.contains(p)) {
                    c.where.insert(p, f.path + u':' + QString::number(f.lineOf(at)));
                    m_changedNames.insert(s.name);
                }
            }
        }
        if (!t.typed || sharedRule(f.path))
            return;
        // The finding gets the line where the statement begins, while the place stored for readers
        // above is the line of the conversion itself; in a long statement the two can differ.
        const Range stmt = f.statementAt(at);
        m_findings.append({ { f.path, f.lineOf(stmt.begin), f.rawOf(stmt), why }, expression, t.origin });
    }

    // ---- what needs no flow ----------------------------------------------------

    void scanFile(const FileScan &f)
    {
        QList<Pending> found;
        for (const TypedFieldsInputs::Hit &hit : TypedFieldsInputs::numberInputs(f, sharedRule(f.path))) {
            const Range stmt = f.statementAt(hit.at);
            // There is no typed text to name, so the origin stays empty and an allowed name can
            // match only within the statement.
            found.append({ { f.path, f.lineOf(stmt.begin), f.rawOf(stmt), hit.why }, f.rawOf(stmt), QString() });
        }
        m_fileFindings.insert(f.path, found);
    }

    // In the order of the sources. run() keeps its lists by the same positions and refers to these
    // files and scopes, so the list must not change while it runs.
    QList<FileScan> m_files;
    Types m_types; // every file's classes
    QHash<QString, QSet<QString>> m_includes; // file -> the program's files it includes
    QHash<QString, QList<Callee>> m_callees; // by name
    QSet<QString> m_getterNames; // names of the functions that return typed text
    QHash<QString, QString> m_typedMembers; // "Class::member" -> the typed text it was given
    QHash<QString, QStringList> m_typedMemberNames; // member -> the classes it holds typed text in
    QList<Pending> m_findings; // of the function or file being read
    QHash<QString, QList<Pending>> m_fileFindings;
    QSet<QString> m_changedNames; // what this round found new: readers, getters, members
};

} // namespace

// Paths must be relative to the program's root with forward slashes, since the rules for formats,
// widgets and screens compare them with prefixes such as "app/formats/".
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
            // A file that cannot be opened is left out without a message, so it also gives no
            // findings.
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                sources.append({ dir.relativeFilePath(f.fileName()), QString::fromUtf8(f.readAll()) });
        }
    }
    // Directory order is not fixed between systems, and the scan keeps the first origin and the
    // first place it meets, so sorting keeps its wording the same from run to run.
    std::sort(sources.begin(), sources.end(), [](const Source &a, const Source &b) { return a.path < b.path; });
    return sources;
}

} // namespace TypedFieldsScan
