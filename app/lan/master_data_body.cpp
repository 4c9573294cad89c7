#include "master_data_body.h"

#include "database/sqlite_database.h"
#include "lan_protocol.h"
#include "pulled_body.h"
#include "repositories/base/row_batch.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sqlite3.h>

namespace lan {
namespace {

// A text as a JSON string from its UTF-8 bytes.
void appendJsonText(QByteArray &out, const char *text, qsizetype size)
{
    out += '"';
    const char *run = text;
    const char *const end = text + size;
    // Runs of plain characters go in whole; only the few that JSON escapes
    // are looked at one by one.
    for (const char *p = run; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00" + QByteArray::number(c, 16).rightJustified(2, '0');
        }
    }
    out.append(run, end - run);
    out += '"';
}

// The JSON library writes a whole number up to 2^53 as its digits
// ("100000", never "1e+05").
bool wholeJsonNumber(double d)
{
    return d == std::floor(d) && std::abs(d) <= 9007199254740992.0;
}

} // namespace

// One cell as JSON, as QJsonValue::fromVariant would give it, written
// straight into the body.
void appendJson(QByteArray &out, const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        out += "null";
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::Double: {
        // As the JSON library writes a number; it has no text for the
        // non-finite ones.
        const double d = v.toDouble();
        if (wholeJsonNumber(d))
            out += QByteArray::number(qint64(d));
        else if (std::isfinite(d))
            out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        else
            out += "null";
        return;
    }
    case QMetaType::QString: {
        const QByteArray utf8 = v.toString().toUtf8();
        appendJsonText(out, utf8.constData(), utf8.size());
        return;
    }
    default: {
        // Rarer kinds (a real number, bytes) as the JSON library writes them.
        const QByteArray one = QJsonDocument(QJsonArray { QJsonValue::fromVariant(v) }).toJson(QJsonDocument::Compact);
        out += one.mid(1, one.size() - 2);
    }
    }
}

namespace {

// What goes before each cell of a row and around the row: the quoted name
// in the object form, nothing in the column form.
struct RowShape {
    QList<QByteArray> names;
    char open = '{';
    char close = '}';
};

RowShape shapeOf(const QStringList &columns, RowForm form)
{
    RowShape shape;
    if (form == RowForm::Columns) {
        shape.open = '[';
        shape.close = ']';
    }
    for (const QString &column : columns) {
        QByteArray name;
        if (form == RowForm::Objects) {
            appendJson(name, column);
            name += ':';
        }
        shape.names.append(name);
    }
    return shape;
}

// The column form's head of a table, up to its first row.
void appendColumnsHead(QByteArray &out, const QStringList &columns)
{
    out += "{\"columns\":[";
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (c > 0)
            out += ',';
        appendJson(out, columns.at(c));
    }
    out += "],\"rows\":[";
}

} // namespace

// Rows of one table as JSON objects or cell arrays, cell by cell, after
// those already in `out` (`rowsBefore` of them): no JSON tree of every row
// is held beside the text.
void appendRows(QByteArray &out, const RowTable &table, qsizetype &rowsBefore, RowForm form)
{
    const RowShape shape = shapeOf(table.columns(), form);
    for (qsizetype r = 0; r < table.rowCount(); ++r, ++rowsBefore) {
        if (rowsBefore > 0)
            out += ',';
        out += shape.open;
        for (int c = 0; c < shape.names.size(); ++c) {
            if (c > 0)
                out += ',';
            out += shape.names.at(c);
            appendJson(out, table.cell(r, c));
        }
        out += shape.close;
    }
}

namespace {

constexpr int kRowsPerRead = 2000;

QString chunkSql(const MasterTable &t)
{
    return QStringLiteral("SELECT * FROM ") + t.name + QStringLiteral(" WHERE ")
        + (t.activeOnly ? QStringLiteral("is_active = 1 AND ") : QString())
        + QStringLiteral("id > ? ORDER BY id LIMIT ") + QString::number(kRowsPerRead);
}

// The body grown in large steps and written through a pointer: a pull's
// body is some fifty megabytes of small pieces, each of which would
// otherwise check the array's room and sharing on its own.
class BodyWriter {
public:
    explicit BodyWriter(QByteArray &body)
        : m_body(body)
        , m_size(body.size())
    {
    }
    ~BodyWriter() { m_body.resize(m_size); }
    BodyWriter(const BodyWriter &) = delete;
    BodyWriter &operator=(const BodyWriter &) = delete;

    void put(char c)
    {
        *room(1) = c;
        ++m_size;
    }
    void put(const char *bytes, qsizetype size)
    {
        std::memcpy(room(size), bytes, size_t(size));
        m_size += size;
    }
    void put(const QByteArray &bytes) { put(bytes.constData(), bytes.size()); }
    void integer(qint64 n)
    {
        char *const at = room(24);
        m_size += std::to_chars(at, at + 24, n).ptr - at;
    }
    // As appendJson writes a real.
    void real(double d)
    {
        if (wholeJsonNumber(d)) {
            integer(qint64(d));
            return;
        }
        appendJson(body(), d);
        m_size = m_body.size();
    }
    // UTF-8 text as a JSON string.
    void text(const char *bytes, qsizetype size)
    {
        const bool plain = std::all_of(bytes, bytes + size, [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return c >= 0x20 && c != '"' && c != '\\';
        });
        if (!plain) {
            appendJsonText(body(), bytes, size);
            m_size = m_body.size();
            return;
        }
        char *const at = room(size + 2);
        at[0] = '"';
        std::memcpy(at + 1, bytes, size_t(size));
        at[size + 1] = '"';
        m_size += size + 2;
    }
    // The array as far as written, for the appenders of a rarer cell.
    QByteArray &body()
    {
        m_body.resize(m_size);
        return m_body;
    }
    void synced() { m_size = m_body.size(); }

private:
    char *room(qsizetype more)
    {
        if (m_size + more > m_body.size())
            m_body.resize(std::max(m_body.size() * 2, m_size + more + (qsizetype(1) << 20)));
        return m_body.data() + m_size;
    }

    QByteArray &m_body;
    qsizetype m_size;
};

// One table through the handle's rows: the cells as the driver would give
// them (an integer, a real, a text, bytes or null), written as appendJson
// writes those, without a value or a table in between.
void appendTable(sqlite3 *h, QByteArray &body, const MasterTable &t, const MasterReadHook &afterRead, RowForm form)
{
    const QByteArray sql = chunkSql(t).toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> st(raw, &sqlite3_finalize);
    const int columns = sqlite3_column_count(raw);
    QStringList columnNames;
    for (int c = 0; c < columns; ++c)
        columnNames.append(QString::fromUtf8(sqlite3_column_name(raw, c)));
    const int idColumn = int(columnNames.indexOf(QStringLiteral("id")));
    if (idColumn < 0)
        throw DbError(QStringLiteral("Tabel ") + t.name + QStringLiteral(" tanpa kolom id"));
    const RowShape shape = shapeOf(columnNames, form);
    if (form == RowForm::Columns)
        appendColumnsHead(body, columnNames);
    BodyWriter out(body);
    qint64 after = std::numeric_limits<qint64>::min();
    bool firstRow = true;
    while (true) {
        sqlite3_bind_int64(raw, 1, after);
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            if (!firstRow)
                out.put(',');
            firstRow = false;
            out.put(shape.open);
            for (int c = 0; c < columns; ++c) {
                if (c > 0)
                    out.put(',');
                out.put(shape.names.at(c));
                switch (sqlite3_column_type(raw, c)) {
                case SQLITE_NULL:
                    out.put("null", 4);
                    break;
                case SQLITE_INTEGER:
                    out.integer(sqlite3_column_int64(raw, c));
                    break;
                case SQLITE_FLOAT:
                    out.real(sqlite3_column_double(raw, c));
                    break;
                case SQLITE_TEXT: {
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(raw, c));
                    const qsizetype size = sqlite3_column_bytes(raw, c);
                    const bool ascii
                        = std::all_of(text, text + size, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
                    if (ascii) {
                        out.text(text, size);
                    } else {
                        // As the driver reads a text: through UTF-16.
                        const void *wide = sqlite3_column_text16(raw, c);
                        appendJson(
                            out.body(), QString(static_cast<const QChar *>(wide), sqlite3_column_bytes16(raw, c) / 2));
                        out.synced();
                    }
                    break;
                }
                default: {
                    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(raw, c));
                    appendJson(out.body(), QByteArray(bytes, sqlite3_column_bytes(raw, c)));
                    out.synced();
                }
                }
            }
            out.put(shape.close);
            after = sqlite3_column_int64(raw, idColumn);
            ++rows;
        }
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
        sqlite3_reset(raw);
        if (afterRead)
            afterRead(t.name);
        if (rows < kRowsPerRead)
            break;
    }
    if (form == RowForm::Columns)
        out.put("]}", 2);
}

// Checked rows, `columns` wide, one after another in `values`: on the
// shop's file one prepared INSERT stepped row by row (the pull's hot path,
// a hundred thousand products); on another engine a few dozen rows a
// statement.
void insertValues(Database &db, const QString &table, const QStringList &columns, const QVariantList &values)
{
    sqlite3 *h = SqliteDatabase::handleOf(db);
    if (!h) {
        RowBatch::insertValues(db, table, columns, values);
        return;
    }
    const qsizetype width = columns.size();
    if (values.size() % width != 0)
        throw DbError(QStringLiteral("Jumlah nilai tidak sesuai kolom tabel ") + table);
    Row shape;
    for (const QString &c : columns)
        shape.insert(c, QVariant());
    Database::checkColumns(table, shape);
    QString marks = QStringLiteral("?");
    for (qsizetype c = 1; c < width; ++c)
        marks += QStringLiteral(", ?");
    const QByteArray sql = (QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
        + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks + u')')
                               .toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> st(raw, &sqlite3_finalize);
    for (qsizetype first = 0; first < values.size(); first += width) {
        for (int c = 0; c < int(width); ++c) {
            const int rc = bindAsDriver(raw, c + 1, values.at(first + c));
            if (rc != SQLITE_OK)
                throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
        }
        if (sqlite3_step(raw) != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
        sqlite3_reset(raw);
    }
}

// One pulled table in either form the master sends: an array of row
// objects, or {"columns":[...],"rows":[[...],...]}. A slice at a time, each
// row's checked values one after another (no map per row).
} // namespace

void storePulledTable(Database &db, RowChecker &checker, const QString &table, const QJsonValue &member)
{
    const auto refused
        = [&] { return DbError(QStringLiteral("Baris ") + table + QStringLiteral(" dari Master tidak sah.")); };
    if (!member.isArray() && !member.isObject())
        throw DbError(QStringLiteral("Data ") + table + QStringLiteral(" dari Master tidak ada."));
    constexpr qsizetype kSlice = 500;
    QStringList names;
    QVariantList values;
    qsizetype inSlice = 0;
    const auto store = [&] {
        if (names.isEmpty()) {
            for (qsizetype r = 0; r < inSlice; ++r)
                db.insert(table, {});
        } else {
            insertValues(db, table, names, values);
        }
        values.clear();
        inSlice = 0;
    };
    if (member.isObject()) {
        const QJsonObject form = member.toObject();
        const QJsonValue columns = form.value(QStringLiteral("columns"));
        const QJsonValue rows = form.value(QStringLiteral("rows"));
        if (!columns.isArray() || !rows.isArray())
            throw DbError(QStringLiteral("Data ") + table + QStringLiteral(" dari Master tidak sah."));
        checker.startColumns(table, columns.toArray(), names);
        for (const QJsonValue &row : rows.toArray()) {
            if (!row.isArray())
                throw refused();
            checker.appendCells(row.toArray(), values);
            if (++inSlice == kSlice)
                store();
        }
        store();
        return;
    }
    for (const QJsonValue &row : member.toArray()) {
        if (!row.isObject())
            throw refused();
        const QJsonObject object = row.toObject();
        if (!checker.appendRow(table, object, names, values)) {
            // Another set of columns starts a run of its own.
            store();
            names.clear();
            checker.appendRow(table, object, names, values);
        }
        // A row without one column kept here goes on its own.
        if (++inSlice == kSlice || names.isEmpty()) {
            store();
            names.clear();
        }
    }
    store();
}

namespace {

// One reading of the master data. Each table is read a few thousand rows a
// statement: a reader holds the file's shared lock for its statement only,
// and the till's save waits for no more than that.
QByteArray readMasterData(Database &db, const MasterReadHook &afterRead, RowForm form)
{
    sqlite3 *h = SqliteDatabase::handleOf(db);
    QByteArray body;
    body.reserve(1 << 20);
    body += '{';
    bool first = true;
    for (const MasterTable &t : masterTables()) {
        if (!first)
            body += ',';
        first = false;
        body += '"' + t.name.toLatin1() + QByteArrayLiteral("\":");
        if (h) {
            if (form == RowForm::Objects)
                body += '[';
            appendTable(h, body, t, afterRead, form);
            if (form == RowForm::Objects)
                body += ']';
        } else {
            if (form == RowForm::Objects)
                body += '[';
            else
                appendColumnsHead(body, db.columnsOf(t.name));
            const QString sql = chunkSql(t);
            qsizetype rows = 0;
            qint64 after = std::numeric_limits<qint64>::min();
            while (true) {
                const RowTable chunk = db.queryTable(sql, { after });
                appendRows(body, chunk, rows, form);
                if (afterRead)
                    afterRead(t.name);
                if (chunk.rowCount() < kRowsPerRead)
                    break;
                after
                    = chunk.cell(chunk.rowCount() - 1, int(chunk.columns().indexOf(QStringLiteral("id")))).toLongLong();
            }
            body += form == RowForm::Objects ? "]" : "]}";
        }
    }
    body += '}';
    return body;
}

} // namespace

// The master data a client pulls, on a read-only connection of its own to
// the shop's file, off the window's thread: the master's till keeps selling.
// The file keeps its rollback journal, where one read transaction around the
// whole reading would hold back the till's saves until it ends; so the till
// may commit between two statements, and a body that mixes rows from before
// and after (two customers' numbers swapped, one number twice) would fail
// the client's whole pull. PRAGMA data_version moves with every commit of
// another connection: a reading that saw one is done again. A file with a
// write-ahead log keeps one state for a read transaction without holding
// the till back, so there one reading inside it is enough.
QByteArray masterDataBody(Database &db, const MasterReadHook &afterRead, RowForm form)
{
    if (db.scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive)
        == 0) {
        db.exec(QStringLiteral("BEGIN"));
        struct End {
            Database &db;
            ~End()
            {
                try {
                    db.exec(QStringLiteral("COMMIT"));
                } catch (const DbError &e) {
                    qWarning().noquote() << QStringLiteral("LAN sync: baca master data tidak ditutup: ") + e.message();
                }
            }
        } end { db };
        return readMasterData(db, afterRead, form);
    }
    constexpr int kReadings = 3;
    const QString version = QStringLiteral("PRAGMA data_version");
    for (int reading = 1;; ++reading) {
        const qint64 before = db.scalar(version).toLongLong();
        QByteArray body = readMasterData(db, afterRead, form);
        if (db.scalar(version).toLongLong() == before)
            return body;
        // A till that saves through every reading still gets its client the
        // last body read: holding the till for it is worse, and a pull that
        // fails on a torn body is simply pulled again.
        if (reading == kReadings) {
            qWarning().noquote() << QStringLiteral(
                "LAN sync: master data berubah selama dibaca; dikirim apa adanya setelah %1 kali baca")
                                        .arg(kReadings);
            return body;
        }
    }
}

} // namespace lan
