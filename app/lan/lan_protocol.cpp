/*
 * Gives both ends of the LAN sync one set of rules for peers, PINs, sender codes, invoice numbers
 * and row values, and builds the JSON replies by hand. A pushed or pulled row goes through
 * RowChecker, which looks up the kinds of a table's columns once, drops keys the local table lacks
 * and converts each remaining cell or throws DbError. Rows come either as objects (row, appendRow)
 * or as arrays of cells, and for the arrays startColumns must run before appendCells, since it
 * sets the table, the kept places and the row width. The dropped names gather in the checker until
 * logDropped writes them.
 */
#include "lan_protocol.h"

#include "database/database.h"
#include "database/database_source.h"
#include "database/db_error.h"
#include "database/schema.h"
#include "repositories/base/device_writes.h"
#include "services/app_registry.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <cmath>

namespace lan {

// A running registry answers for the engine in use; without one, the stored engine setting
// decides.
bool sharesOneDatabase()
{
    const AppRegistry *registry = AppRegistry::current();
    return registry ? registry->isMysql() : AppRegistry::storedEngine() == QLatin1String("mysql");
}

// On a shared database the answer is empty at once, and the local database source is not asked.
QString clientRefusal(const QString &what)
{
    // The store's rule, asked of this PC's own file before a form is filled;
    // the write refuses the same way when it is reached.
    if (sharesOneDatabase())
        return {};
    return DeviceWrites::clientRefusal(localDatabaseSource()(), what);
}

const QList<MasterTable> &masterTables()
{
    static const QList<MasterTable> tables {
        { QStringLiteral("produk"), true },
        { QStringLiteral("kategori_produk"), true },
        { QStringLiteral("konsumen"), false },
        { QStringLiteral("pekerja"), true },
        { QStringLiteral("salesman"), true },
        { QStringLiteral("jenis_kas"), true },
    };
    return tables;
}

// readEntry copies only these header columns, so a client cannot choose the master's row id or set
// `kup_source` and `is_synced`, which readEntry fills in itself. A column added here is taken from
// every client's push.
const QStringList &headerWhitelist()
{
    static const QStringList columns {
        QStringLiteral("no_faktur"),
        QStringLiteral("tanggal"),
        QStringLiteral("total"),
        QStringLiteral("bayar"),
        QStringLiteral("kembalian"),
        QStringLiteral("nama"),
        QStringLiteral("no_hp"),
        QStringLiteral("is_hutang"),
        QStringLiteral("catatan_nota"),
        QStringLiteral("jenis_kas"),
        QStringLiteral("status"),
        QStringLiteral("session_id"),
        QStringLiteral("id_salesman"),
        QStringLiteral("komisi_salesman_nominal"),
        QStringLiteral("subtotal"),
        QStringLiteral("diskon_nominal"),
        QStringLiteral("pajak_nominal"),
        QStringLiteral("biaya_layanan"),
        QStringLiteral("is_transaksi_sewa"),
        QStringLiteral("waktu_ambil_sewa"),
        QStringLiteral("waktu_kembali_rencana"),
        QStringLiteral("waktu_kembali_aktual"),
        QStringLiteral("jenis_jaminan"),
        QStringLiteral("detail_jaminan"),
        QStringLiteral("status_sewa"),
        QStringLiteral("denda_sewa"),
    };
    return columns;
}

QString makeSessionPin()
{
    // I, O, 0 and 1 are left out, which leaves 24 letters and 8 digits. The count has to stay 32,
    // because the mask below picks an index from 0 to 31.
    static const char symbols[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString pin;
    for (int i = 0; i < 6; ++i) // 32 symbols: the low five bits are unbiased
        pin.append(QLatin1Char(symbols[QRandomGenerator::system()->generate() & 31u]));
    return pin;
}

// An empty PIN matches nothing, not even an empty token. The loop gathers the differences of all
// characters instead of stopping at the first, so the time taken does not tell how many leading
// symbols were right. The early return on size gives away only the length.
bool tokenMatches(const QString &pin, const QString &token)
{
    if (pin.isEmpty())
        return false;
    const QString given = token.trimmed().toUpper();
    if (given.isEmpty() || given.size() != pin.size())
        return false;
    ushort diff = 0;
    for (qsizetype i = 0; i < pin.size(); ++i)
        diff |= ushort(pin.at(i).unicode() ^ given.at(i).unicode());
    return diff == 0;
}

// A missing or null code becomes "CLIENT", and a number is taken as its text. Characters outside
// the allowed set are removed, not replaced: "kasir 2" becomes "KASIR2", so two different
// spellings can end as the same code.
QString cleanClientKup(const QJsonValue &value)
{
    QString text;
    if (value.isUndefined() || value.isNull())
        text = QStringLiteral("CLIENT");
    else if (value.isString())
        text = value.toString();
    else
        text = value.toVariant().toString();
    QString out;
    for (const QChar c : text.trimmed().toUpper()) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-')
            out.append(c);
    }
    return out.isEmpty() ? QStringLiteral("CLIENT") : out;
}

// With the code "KASIR2", "17" becomes "KASIR2-17", and "KASIR2-17" stays as it is, so a second
// pass adds no second prefix. A null number gives "KASIR2-".
QString prefixedFaktur(const QString &code, const QVariant &noFaktur)
{
    const QString number = noFaktur.isNull() ? QString() : noFaktur.toString().trimmed();
    if (number.startsWith(code))
        return noFaktur.toString();
    return code + u'-' + number;
}

namespace {

bool inV4(quint32 ip, quint32 net, int bits)
{
    const quint32 mask = bits == 0 ? 0 : ~quint32(0) << (32 - bits);
    return (ip & mask) == (net & mask);
}

quint32 v4(const char *text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

// An IPv4-mapped IPv6 peer is judged by its IPv4 address.
QHostAddress plain(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 ip = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(ip) : address;
}

} // namespace

bool isPrivateIpv4(const QHostAddress &address)
{
    const QHostAddress a = plain(address);
    if (a.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const quint32 ip = a.toIPv4Address();
    return inV4(ip, v4("10.0.0.0"), 8) || inV4(ip, v4("172.16.0.0"), 12) || inV4(ip, v4("192.168.0.0"), 16);
}

bool isAllowedPeer(const QHostAddress &address)
{
    const QHostAddress a = plain(address);
    if (a.isNull())
        return false;
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 ip = a.toIPv4Address();
        return inV4(ip, v4("127.0.0.0"), 8) || isPrivateIpv4(a) || inV4(ip, v4("100.64.0.0"), 10)
            || inV4(ip, v4("169.254.0.0"), 16);
    }
    if (a.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    if (a.isLoopback())
        return true;
    const Q_IPV6ADDR ip = a.toIPv6Address();
    // The second byte counts with its top two bits only, so fe80 to febf pass and fec0 does not.
    const bool linkLocal = ip[0] == 0xFE && (ip[1] & 0xC0) == 0x80; // fe80::/10
    const bool uniqueLocal = (ip[0] & 0xFE) == 0xFC; // fc00::/7
    return linkLocal || uniqueLocal;
}

// Counts brackets in the raw bytes without parsing, so that readPush can turn down deep nesting
// before the JSON parser sees it. It does not check that brackets pair up; that is left to the
// parser. For {"a":[1]} it returns 2, and above the limit it returns limit + 1 at once.
int jsonDepth(const QByteArray &json, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        // Brackets inside a string are text and must not count. The `escaped` flag skips the
        // character after a backslash, so an escaped quote does not end the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

namespace {

// Takes JSON numbers, booleans (as 1 or 0) and numbers written as text; all else throws with table
// and column named. " 12 " is taken as 12, while an empty text is refused.
QVariant numberValue(const QJsonValue &v, bool integer, const QString &table, const QString &name)
{
    const auto refuse = [&](const char *what) { return DbError(QLatin1String(what) + table + u'.' + name); };
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    double n = 0;
    if (v.isDouble()) {
        n = v.toDouble();
    } else if (v.isString()) {
        // The sender's SQLite may hold a number as text.
        bool ok = false;
        n = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw refuse("Nilai bukan angka pada kolom ");
    } else {
        throw refuse("Nilai bukan angka pada kolom ");
    }
    // Text such as "nan" or "inf" converts without an error, so it has to be caught here.
    if (!std::isfinite(n))
        throw refuse("Nilai bukan angka pada kolom ");
    if (!integer)
        return n;
    // The limit lies just below 2^53, up to which a double holds each whole number exactly, so the
    // cast to qint64 neither rounds nor overflows. 12.0 passes as 12; 12.5 is refused.
    if (n != std::floor(n) || std::abs(n) >= 9.0e15)
        throw refuse("Nilai bukan bilangan bulat pada kolom ");
    return qint64(n);
}

} // namespace

// Fills the cache on the first call for a table; names come from the database, kinds from the
// schema description. A table without columns is cached as empty, so all its keys are dropped. The
// reference points into m_columns: do not hold it across a call that may add another table.
const QHash<QString, RowChecker::Kind> &RowChecker::columns(const QString &table)
{
    auto it = m_columns.find(table);
    if (it == m_columns.end()) {
        const QStringList names = m_db ? m_db->columnsOf(table) : QStringList();
        const schema::Table *described = schema::table(table);
        QHash<QString, Kind> kinds;
        for (const QString &name : names) {
            const schema::Column *column = described ? described->column(name) : nullptr;
            if (name == QLatin1String("id") || (column && column->type == schema::ColumnType::Integer))
                kinds.insert(name, Kind::Integer);
            else if (column && column->type == schema::ColumnType::Real)
                kinds.insert(name, Kind::Real);
            else
                kinds.insert(name, Kind::Other);
        }
        it = m_columns.insert(table, kinds);
    }
    return *it;
}

void RowChecker::keepOnly(const QStringList &tables)
{
    for (const QString &table : tables)
        columns(table);
    // With no database left, columns() gives an empty set for a table not read above.
    m_db = nullptr;
}

bool RowChecker::hasColumn(const QString &table, const QString &column)
{
    return columns(table).contains(column);
}

void RowChecker::drop(const QString &key)
{
    // The list stops at 100 names, so a sender with endless unknown keys cannot make it grow.
    if (!m_dropped.contains(key) && m_dropped.size() < 100)
        m_dropped.append(key);
}

QVariant RowChecker::cell(Kind kind, const QJsonValue &v, const QString &table, const QString &name)
{
    if (v.isArray() || v.isObject())
        throw DbError(QStringLiteral("Nilai tidak sah pada kolom ") + table + u'.' + name);
    // Null goes through for each kind of column; whether the column may be null is not checked
    // here.
    if (v.isNull() || v.isUndefined())
        return QVariant();
    if (kind == Kind::Integer)
        return numberValue(v, true, table, name);
    if (kind == Kind::Real)
        return numberValue(v, false, table, name);
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    // A number in a text column is kept as the sender stored it.
    const double n = v.toDouble();
    // Only a number can reach this point. 12.0 is stored as the integer 12, so its text is "12";
    // 12.5 stays a double.
    return n == std::floor(n) && std::abs(n) < 9.0e15 ? QVariant(qint64(n)) : QVariant(n);
}

QVariantMap RowChecker::row(const QString &table, const QJsonObject &received)
{
    const QHash<QString, Kind> &local = columns(table);
    QVariantMap out;
    for (auto it = received.begin(); it != received.end(); ++it) {
        const QString name = it.key();
        const auto kind = local.constFind(name);
        if (kind == local.cend()) {
            drop(name);
            continue;
        }
        // Keys come in order: each goes in at the end of the map.
        out.insert(out.cend(), name, cell(*kind, it.value(), table, name));
    }
    return out;
}

// The object's keys come in sorted order, so rows with the same kept keys line up with `names` one
// by one.
bool RowChecker::appendRow(const QString &table, const QJsonObject &received, QStringList &names, QVariantList &values)
{
    const QHash<QString, Kind> &local = columns(table);
    const bool first = names.isEmpty();
    const qsizetype before = values.size();
    qsizetype k = 0;
    for (auto it = received.begin(); it != received.end(); ++it) {
        const QString name = it.key();
        const auto kind = local.constFind(name);
        if (kind == local.cend()) {
            drop(name);
            continue;
        }
        if (first) {
            names.append(name);
        } else if (k >= names.size() || names.at(k) != name) {
            // Takes back the cells this row has already added, so `values` holds whole rows only
            // and the caller can start a new run with this row.
            values.resize(before);
            return false;
        }
        ++k;
        values.append(cell(*kind, it.value(), table, name));
    }
    // Catches a row that ends early: with the names id and nama, a row with only id stops at k = 1
    // and is taken back.
    if (k != names.size()) {
        values.resize(before);
        return false;
    }
    return true;
}

void RowChecker::startColumns(const QString &table, const QJsonArray &received, QStringList &names)
{
    const QHash<QString, Kind> &local = columns(table);
    m_runTable = table;
    m_kept.clear();
    // The width counts the dropped columns too, because their cells still come in each row. For
    // id, x, nama with x unknown, the width is 3 and the kept places are 0 and 2.
    m_width = received.size();
    names.clear();
    for (qsizetype i = 0; i < received.size(); ++i) {
        const QJsonValue v = received.at(i);
        const QString name = v.toString();
        if (!v.isString() || names.contains(name))
            throw DbError(QStringLiteral("Kolom ") + table + QStringLiteral(" dari Master tidak sah."));
        const auto kind = local.constFind(name);
        if (kind == local.cend()) {
            drop(name);
            continue;
        }
        names.append(name);
        m_kept.append({ i, name, *kind });
    }
}

void RowChecker::appendCells(const QJsonArray &row, QVariantList &values)
{
    // A shorter or longer row would put cells under the wrong columns, so it is refused before a
    // cell is read.
    if (row.size() != m_width)
        throw DbError(QStringLiteral("Baris ") + m_runTable + QStringLiteral(" dari Master tidak sah."));
    for (const Kept &k : std::as_const(m_kept))
        values.append(cell(k.kind, row.at(k.at), m_runTable, k.name));
}

void RowChecker::logDropped(const QString &where) const
{
    if (m_dropped.isEmpty())
        return;
    QStringList shown;
    // The names come from the other side: at most 20 are shown, each cut to 40 characters, with
    // unprintable ones turned into "?" so that they cannot break the log line.
    for (const QString &name : m_dropped.mid(0, 20)) {
        QString clean;
        for (const QChar c : name.left(40))
            clean.append(c.isPrint() ? c : u'?');
        shown.append(clean);
    }
    qInfo().noquote() << QStringLiteral("LAN sync: kolom tidak dikenal dibuang dari ") + where + QStringLiteral(": ")
            + shown.join(QStringLiteral(", ")) + (m_dropped.size() > shown.size() ? QStringLiteral(" …") : QString());
}

QByteArray statusBody(const QString &status, const QString &message)
{
    // Qt escapes the text as the only element of an array, and the two brackets are then cut off.
    // The body is put together by hand because QJsonObject sorts its keys and would write
    // "message" before "status".
    const auto quoted = [](const QString &text) {
        const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    };
    return QByteArrayLiteral("{\"status\":") + quoted(status) + QByteArrayLiteral(",\"message\":") + quoted(message)
        + '}';
}

QByteArray pushReplyBody(const QString &status, const QString &message, int stored, const QJsonObject &extra)
{
    QByteArray body = statusBody(status, message);
    // Takes off the closing brace to add members, and the return puts it back. `extra` loses its
    // own braces the same way; an empty one is skipped, as it would leave a comma with nothing
    // after it.
    body.chop(1);
    body += ",\"" + kStoredMember.toLatin1() + "\":" + QByteArray::number(stored);
    if (!extra.isEmpty()) {
        QByteArray rest = QJsonDocument(extra).toJson(QJsonDocument::Compact);
        body += ',' + rest.mid(1, rest.size() - 2);
    }
    return body + '}';
}

} // namespace lan
