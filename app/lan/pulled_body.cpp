#include "pulled_body.h"

#include "database/database.h"
#include "database/db_error.h"
#include "database/sqlite_database.h"
#include "lan_protocol.h"
#include "master_data_body.h"
#include "repositories/base/row_batch.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <vector>

namespace lan {

int bindAsDriver(sqlite3_stmt *statement, int place, const QVariant &v)
{
    if (v.isNull())
        return sqlite3_bind_null(statement, place);
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, place, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, place, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob(statement, place, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QString text = v.toString();
        return sqlite3_bind_text16(statement, place, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

namespace {

// Whether the bytes are UTF-8 as the JSON library takes it: no overlong
// form, no surrogate, nothing past U+10FFFF.
bool pulledUtf8(const unsigned char *s, const unsigned char *end)
{
    while (s < end) {
        const unsigned c = *s;
        if (c < 0x80) {
            ++s;
            continue;
        }
        int more = 0;
        unsigned point = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            point = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            point = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        if (end - s <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((s[i] & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (s[i] & 0x3F);
        }
        if ((more == 2 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF)))
            || (more == 3 && (point < 0x10000 || point > 0x10FFFF)))
            return false;
        s += more + 1;
    }
    return true;
}

bool pulledDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The body's text read value by value, refusing what the JSON library
// refuses. What is rare in a master's body (a text with escapes, a number
// written other than plainly) is read by the library itself, so that it
// comes out as it always did.
class PulledText {
public:
    explicit PulledText(const QByteArray &body)
        : m_begin(body.constData())
        , m_p(m_begin)
        , m_end(m_begin + body.size())
    {
        // The library passes over a byte order mark.
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
    }

    [[noreturn]] void fail() const
    {
        throw DbError(
            QStringLiteral("Data dari Master tidak sah: JSON rusak pada byte ") + QString::number(m_p - m_begin));
    }
    char peek()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
        return m_p < m_end ? *m_p : '\0';
    }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_p;
        return true;
    }
    void expect(char c)
    {
        if (!take(c))
            fail();
    }
    // Steps into an array or object that lies `depth` deep.
    void open(char c, int depth)
    {
        if (depth > kMaxJsonDepth)
            fail();
        expect(c);
    }
    const char *at() const { return m_p; }
    bool atEnd() { return peek() == '\0' && m_p == m_end; }

    // A text's bytes between its quotes.
    struct Text {
        const char *data;
        qsizetype size;
        bool escaped;
    };
    Text string()
    {
        expect('"');
        const char *const from = m_p;
        bool escaped = false;
        bool wide = false;
        while (true) {
            if (m_p >= m_end)
                fail();
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"')
                break;
            if (c == '\\') {
                // Checked here as JSON allows them, also in a text that is
                // never decoded (a column the client drops): a body Qt's
                // reader refuses is refused whole.
                escaped = true;
                if (m_end - m_p < 2 || !std::strchr("\"\\/bfnrtu", m_p[1]) || m_p[1] == '\0')
                    fail();
                if (m_p[1] == 'u') {
                    if (m_end - m_p < 6)
                        fail();
                    for (int i = 2; i < 6; ++i) {
                        if (!std::isxdigit(static_cast<unsigned char>(m_p[i])))
                            fail();
                    }
                    m_p += 6;
                    continue;
                }
                m_p += 2;
                continue;
            }
            wide |= c >= 0x80;
            ++m_p;
        }
        const Text text { from, m_p - from, escaped };
        if (wide
            && !pulledUtf8(reinterpret_cast<const unsigned char *>(from), reinterpret_cast<const unsigned char *>(m_p)))
            fail();
        ++m_p;
        return text;
    }
    QString decoded(const Text &text) const
    {
        if (!text.escaped)
            return QString::fromUtf8(text.data, text.size);
        return library(text.data - 1, text.data + text.size + 1).toString();
    }
    double number()
    {
        const char *const from = m_p;
        while (m_p < m_end
            && (pulledDigit(*m_p) || *m_p == '-' || *m_p == '+' || *m_p == '.' || *m_p == 'e' || *m_p == 'E'))
            ++m_p;
        // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
        const char *q = from;
        bool plain = true;
        bool whole = true;
        const auto digits = [&] {
            const char *start = q;
            while (q < m_p && pulledDigit(*q))
                ++q;
            return q > start;
        };
        if (q < m_p && *q == '-')
            ++q;
        if (q < m_p && *q == '0')
            ++q;
        else
            plain = digits();
        if (plain && q < m_p && *q == '.') {
            whole = false;
            ++q;
            plain = digits();
        }
        if (plain && q < m_p && (*q == 'e' || *q == 'E')) {
            whole = false;
            ++q;
            if (q < m_p && (*q == '+' || *q == '-'))
                ++q;
            plain = digits();
        }
        if (plain && q == m_p) {
            // A text that the grammar above took whole: Qt's own reading,
            // as the library's.
            const QByteArrayView token(from, m_p - from);
            bool ok = false;
            if (whole) {
                const qint64 n = token.toLongLong(&ok);
                if (ok)
                    return double(n);
            }
            const double d = token.toDouble(&ok);
            if (ok)
                return d;
        }
        if (m_p == from)
            fail();
        return library(from, m_p).toDouble();
    }
    void word(const char *w)
    {
        const auto size = qsizetype(std::strlen(w));
        if (m_end - m_p < size || std::memcmp(m_p, w, size_t(size)) != 0)
            fail();
        m_p += size;
    }
    // Passes over one value inside a container that lies `depth` deep.
    void skip(int depth)
    {
        const char c = peek();
        switch (c) {
        case '"':
            string();
            return;
        case '{':
            open('{', depth + 1);
            if (take('}'))
                return;
            do {
                string();
                expect(':');
                skip(depth + 1);
            } while (take(','));
            expect('}');
            return;
        case '[':
            open('[', depth + 1);
            if (take(']'))
                return;
            do
                skip(depth + 1);
            while (take(','));
            expect(']');
            return;
        case 't':
            word("true");
            return;
        case 'f':
            word("false");
            return;
        case 'n':
            word("null");
            return;
        default:
            if (c != '-' && !pulledDigit(c))
                fail();
            number();
        }
    }
    // The value written from `from` to `to`, as the library reads it.
    QJsonValue library(const char *from, const char *to) const
    {
        if (*from == '[' || *from == '{') {
            // Read where it lies: an earlier master's table is most of the body.
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(from, to - from), &error);
            if (error.error != QJsonParseError::NoError)
                fail();
            return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        }
        QByteArray json;
        json.reserve(to - from + 2);
        json += '[';
        json.append(from, to - from);
        json += ']';
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
            fail();
        return doc.array().at(0);
    }

private:
    const char *m_begin;
    const char *m_p;
    const char *m_end;
};

// The checked rows of one table into its local one, cell by cell: on the
// shop's file each straight into one prepared INSERT (a text as the
// body's own bytes), on another engine a few hundred rows a statement.
class PulledRows {
public:
    PulledRows(Database &db, const QString &table, const QStringList &names)
        : m_db(db)
        , m_table(table)
        , m_names(names)
        , m_handle(SqliteDatabase::handleOf(db))
    {
        if (!m_handle || names.isEmpty())
            return;
        Row shape;
        for (const QString &c : names)
            shape.insert(c, QVariant());
        Database::checkColumns(table, shape);
        QString marks = QStringLiteral("?");
        for (qsizetype c = 1; c < names.size(); ++c)
            marks += QStringLiteral(", ?");
        const QByteArray sql = (QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
            + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks + u')')
                                   .toUtf8();
        if (sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK)
            failed();
    }
    ~PulledRows() { sqlite3_finalize(m_statement); }
    PulledRows(const PulledRows &) = delete;
    PulledRows &operator=(const PulledRows &) = delete;

    void null(int k)
    {
        if (m_statement)
            checked(sqlite3_bind_null(m_statement, k + 1));
        else
            m_values.append(QVariant());
    }
    void integer(int k, qint64 n)
    {
        if (m_statement)
            checked(sqlite3_bind_int64(m_statement, k + 1, n));
        else
            m_values.append(n);
    }
    void real(int k, double n)
    {
        if (m_statement)
            checked(sqlite3_bind_double(m_statement, k + 1, n));
        else
            m_values.append(n);
    }
    // UTF-8 bytes that stay where they are until the row is stored.
    void text(int k, const char *data, qsizetype size)
    {
        if (m_statement)
            checked(sqlite3_bind_text(m_statement, k + 1, data, int(size), SQLITE_STATIC));
        else
            m_values.append(QString::fromUtf8(data, size));
    }
    void value(int k, const QVariant &v)
    {
        if (m_statement)
            checked(bindAsDriver(m_statement, k + 1, v));
        else
            m_values.append(v);
    }
    void endRow()
    {
        if (m_names.isEmpty()) {
            m_db.insert(m_table, {});
        } else if (m_statement) {
            if (sqlite3_step(m_statement) != SQLITE_DONE)
                failed();
            sqlite3_reset(m_statement);
        } else if (m_values.size() >= kSlice * m_names.size()) {
            finish();
        }
    }
    void finish()
    {
        if (!m_statement && !m_values.isEmpty())
            RowBatch::insertValues(m_db, m_table, m_names, m_values);
        m_values.clear();
    }

private:
    static constexpr qsizetype kSlice = 500;
    void checked(int rc)
    {
        if (rc != SQLITE_OK)
            failed();
    }
    [[noreturn]] void failed() { throw DbError(QString::fromUtf8(sqlite3_errmsg(m_handle))); }

    Database &m_db;
    QString m_table;
    QStringList m_names;
    sqlite3 *m_handle;
    sqlite3_stmt *m_statement = nullptr;
    QVariantList m_values;
};

DbError refusedRow(const QString &table)
{
    return DbError(QStringLiteral("Baris ") + table + QStringLiteral(" dari Master tidak sah."));
}

// One cell of a kept column, checked as RowChecker checks it: the plain
// kinds here, the rest (a text in a number column, true or false, a list)
// through the checker itself.
void storePulledCell(PulledText &text, RowChecker &checker, PulledRows &rows, int k)
{
    using Kind = RowChecker::Kind;
    const Kind kind = checker.kept().at(k).kind;
    switch (text.peek()) {
    case 'n':
        text.word("null");
        rows.null(k);
        return;
    case '"': {
        const PulledText::Text t = text.string();
        if (kind == Kind::Other && !t.escaped)
            rows.text(k, t.data, t.size);
        else
            rows.value(k, checker.keptCell(k, QJsonValue(text.decoded(t))));
        return;
    }
    case 't':
        text.word("true");
        rows.value(k, checker.keptCell(k, QJsonValue(true)));
        return;
    case 'f':
        text.word("false");
        rows.value(k, checker.keptCell(k, QJsonValue(false)));
        return;
    case '[':
    case '{':
        text.skip(4);
        rows.value(k, checker.keptCell(k, QJsonValue(QJsonArray())));
        return;
    default:
        break;
    }
    const double n = text.number();
    const bool whole = n == std::floor(n) && std::abs(n) < 9.0e15;
    if (kind == Kind::Real && std::isfinite(n))
        rows.real(k, n);
    else if (kind == Kind::Other)
        whole ? rows.integer(k, qint64(n)) : rows.real(k, n);
    else if (kind == Kind::Integer && whole)
        rows.integer(k, qint64(n));
    else
        rows.value(k, checker.keptCell(k, QJsonValue(n)));
}

// The rows of a table in the column form, its columns read: [[cells],...].
void storePulledRows(
    PulledText &text, RowChecker &checker, Database &db, const QString &table, const QStringList &names)
{
    const qsizetype width = checker.width();
    std::vector<int> slot(size_t(width), -1);
    for (qsizetype k = 0; k < checker.kept().size(); ++k)
        slot[size_t(checker.kept().at(k).at)] = int(k);
    PulledRows rows(db, table, names);
    text.open('[', 3);
    if (!text.take(']')) {
        do {
            if (text.peek() != '[')
                throw refusedRow(table);
            text.open('[', 4);
            qsizetype cells = 0;
            if (!text.take(']')) {
                do {
                    if (cells >= width)
                        throw refusedRow(table);
                    if (const int k = slot[size_t(cells)]; k >= 0)
                        storePulledCell(text, checker, rows, k);
                    else
                        text.skip(4);
                    ++cells;
                } while (text.take(','));
                text.expect(']');
            }
            if (cells != width)
                throw refusedRow(table);
            rows.endRow();
        } while (text.take(','));
        text.expect(']');
    }
    rows.finish();
}

// One master table's member, in either form. The column form as a master
// writes it ("columns", then "rows", once each) is stored as it is read;
// anything else through the JSON library, as before.
void storePulledMember(PulledText &text, RowChecker &checker, Database &db, const QString &table)
{
    const char first = text.peek();
    const char *const from = text.at();
    if (first != '{') {
        text.skip(1);
        storePulledTable(db, checker, table, first == '[' ? text.library(from, text.at()) : QJsonValue());
        return;
    }
    text.open('{', 2);
    bool haveColumns = false;
    bool stored = false;
    bool irregular = false;
    QStringList names;
    if (!text.take('}')) {
        do {
            const QString key = text.decoded(text.string());
            text.expect(':');
            const bool isColumns = key == QLatin1String("columns");
            const bool isRows = key == QLatin1String("rows");
            if (isColumns && !haveColumns && text.peek() == '[') {
                const char *const list = text.at();
                text.skip(2);
                checker.startColumns(table, text.library(list, text.at()).toArray(), names);
                haveColumns = true;
            } else if (isRows && haveColumns && !stored && !irregular && text.peek() == '[') {
                storePulledRows(text, checker, db, table, names);
                stored = true;
            } else {
                irregular |= isColumns || isRows;
                text.skip(2);
            }
        } while (text.take(','));
        text.expect('}');
    }
    if (stored && !irregular)
        return;
    db.remove(table);
    storePulledTable(db, checker, table, text.library(from, text.at()));
}

const MasterTable *masterTableNamed(const QString &name)
{
    for (const MasterTable &t : masterTables()) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

// A table's own indexes on the shop's file: dropped while its rows go in
// (a hundred thousand products, each entered into four indexes in no order
// of theirs), made again from their own statements once they are in.
QStringList dropPulledIndexes(Database &db, const QString &table)
{
    const RowTable indexes = db.queryTable(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"),
        { table });
    QStringList made;
    for (qsizetype r = 0; r < indexes.rowCount(); ++r) {
        db.exec(QStringLiteral("DROP INDEX \"") + indexes.cell(r, 0).toString().replace(u'"', QStringLiteral("\"\""))
            + u'"');
        made.append(indexes.cell(r, 1).toString());
    }
    return made;
}

// A page cache that holds what the pull writes and the sorting of its
// indexes (the connection's own 2 MB would spill both to the log halfway),
// given back when the pull is stored or refused.
class PulledCache {
public:
    explicit PulledCache(Database &db)
        : m_db(db)
        , m_pages(db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong())
    {
        db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    }
    ~PulledCache()
    {
        try {
            m_db.exec(QStringLiteral("PRAGMA cache_size = ") + QString::number(m_pages));
        } catch (const DbError &e) {
            qWarning().noquote() << QStringLiteral("LAN sync: ukuran cache tidak dikembalikan: ") + e.message();
        }
    }
    PulledCache(const PulledCache &) = delete;
    PulledCache &operator=(const PulledCache &) = delete;

private:
    Database &m_db;
    qint64 m_pages;
};

} // namespace

QJsonObject storePulledBody(Database &db, RowChecker &checker, const QByteArray &body)
{
    PulledText text(body);
    QStringList indexes;
    std::optional<PulledCache> cache;
    if (SqliteDatabase::handleOf(db)) {
        cache.emplace(db);
        for (const MasterTable &t : masterTables())
            indexes += dropPulledIndexes(db, t.name);
    }
    QJsonObject rest;
    QSet<QString> seen;
    if (text.peek() != '{')
        text.fail();
    text.open('{', 1);
    if (!text.take('}')) {
        do {
            const QString key = text.decoded(text.string());
            text.expect(':');
            if (const MasterTable *t = masterTableNamed(key)) {
                // The library keeps the last of a name given twice.
                if (seen.contains(key))
                    db.remove(key);
                seen.insert(key);
                storePulledMember(text, checker, db, t->name);
            } else {
                text.peek();
                const char *const from = text.at();
                text.skip(1);
                rest.insert(key, text.library(from, text.at()));
            }
        } while (text.take(','));
        text.expect('}');
    }
    if (!text.atEnd())
        text.fail();
    for (const MasterTable &t : masterTables()) {
        if (!seen.contains(t.name))
            throw DbError(QStringLiteral("Data ") + t.name + QStringLiteral(" dari Master tidak ada."));
    }
    for (const QString &sql : std::as_const(indexes))
        db.exec(sql);
    return rest;
}

} // namespace lan
