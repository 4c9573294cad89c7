#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class Database;

// The shop's LAN sync between one master and its clients: the shared texts,
// limits and checks of both sides.
namespace lan {

inline constexpr quint16 kDefaultPort = 8080;

// Limits of what one request or reply may carry.
inline constexpr qsizetype kMaxPushBody = 32 * 1024 * 1024;
inline constexpr qsizetype kMaxMasterDataReply = 64 * 1024 * 1024;
inline constexpr qsizetype kMaxPushReply = 64 * 1024;
inline constexpr int kMaxJsonDepth = 8;
inline constexpr int kMaxEntries = 20000;
inline constexpr int kMaxLinesPerEntry = 1000;
inline constexpr int kMaxPaymentsPerEntry = 100;

inline const QString kTokenHeader = QStringLiteral("X-Sync-Token");
// The pulling device's code: the pull then also brings what became of the
// sales it pushed ("pushed_sales": held bills still held there, and the debt
// and rental state of its credit sales and rentals on the master).
inline const QString kDeviceHeader = QStringLiteral("X-Sync-Device");
inline const QString kPushedSalesMember = QStringLiteral("pushed_sales");
// A client that sends this header with "columns" gets each master table as
// {"columns":[...],"rows":[[...],...]}: the names once, each row an array of
// its cells in their order. Without it (an earlier client), and from an
// earlier master, each table is an array of row objects; the client reads
// either form.
inline const QString kFormHeader = QStringLiteral("X-Sync-Form");
inline const QByteArray kColumnsForm = QByteArrayLiteral("columns");
inline const QString kWrongPin = QStringLiteral(
    "PIN / Token Keamanan Server Master tidak cocok. Silakan scan ulang QR Code pada perangkat Master.");

// With the server engine every PC of the shop works on one database: there
// is nothing to sync over the LAN, and the master does not start.
inline const QString kSharedDatabaseText = QStringLiteral(
    "Database MySQL sedang dipakai: semua PC sudah memakai satu database yang sama, sehingga sinkronisasi LAN "
    "(Master/Client) tidak diperlukan dan Server Master tidak dijalankan.");
bool sharesOneDatabase();

// Money a client's till may not take because no push carries it to the
// master (expenses, sale returns, savings deposits and withdrawals): the
// message that says to record it on the master, or empty where it may be
// taken (a master, or every PC on the server database). `what` names it:
// "Pengeluaran (biaya)". The rule is the store's (DeviceWrites), which the
// write itself applies too.
QString clientRefusal(const QString &what);

// The six master tables in pull order, and whether each is filtered on `is_active`.
struct MasterTable {
    QString name;
    bool activeOnly;
};
const QList<MasterTable> &masterTables();

// The `penjualan` columns a master keeps from a received sale header.
const QStringList &headerWhitelist();

// A new session PIN: six symbols of "ABCDEFGHJKLMNPQRSTUVWXYZ23456789" from the
// system's secure random source.
QString makeSessionPin();

// The token check: trimmed and upper-cased, same length, compared in constant time.
bool tokenMatches(const QString &pin, const QString &token);

// The sender's code as the master stores it: upper case, A-Z 0-9 "_" "-" only,
// "CLIENT" when nothing is left.
QString cleanClientKup(const QJsonValue &value);

// The invoice number stored for a received sale: the code, "-" and the trimmed
// number, unless it already starts with the code.
QString prefixedFaktur(const QString &code, const QVariant &noFaktur);

// Loopback, RFC 1918, 100.64.0.0/10, link-local and fc00::/7 peers.
bool isAllowedPeer(const QHostAddress &address);

// RFC 1918 IPv4 addresses: the only ones put into a pairing text.
bool isPrivateIpv4(const QHostAddress &address);

// Deepest nesting of arrays and objects in JSON text; stops counting above `limit`.
int jsonDepth(const QByteArray &json, int limit);

// Rows from the network as they may be written to a local table: only keys
// that are columns of that table, each value of a kind its column can hold.
// Unknown keys are collected for one log line; a value of the wrong kind
// throws DbError. Reads each table's columns once.
class RowChecker {
public:
    explicit RowChecker(Database &db)
        : m_db(&db)
    {
    }
    // Reads the columns of these tables now and leaves the database alone
    // from then on, so that the checker may work on another thread; any
    // other table then has no columns.
    void keepOnly(const QStringList &tables);
    QVariantMap row(const QString &table, const QJsonObject &received);
    // The same check for a run of rows stored together: the row's values
    // go to the end of `values` in the order of `names`, which the first row
    // of the run sets (empty: it is the first). A row whose kept keys are
    // other ones adds nothing and returns false.
    bool appendRow(const QString &table, const QJsonObject &received, QStringList &names, QVariantList &values);
    // The column form of a table: `received` names the cells of each of
    // its rows once. The kept ones go to `names` in their order (the others
    // are dropped once); a name that is not a text or comes twice throws
    // DbError.
    void startColumns(const QString &table, const QJsonArray &received, QStringList &names);
    // One row of that table in the column form, its cells in the order
    // `received` named: the kept ones, checked as appendRow checks them, go
    // to the end of `values`. A row of another length throws DbError.
    void appendCells(const QJsonArray &row, QVariantList &values);
    // How a received value is taken into a column.
    enum class Kind { Integer, Real, Other };
    // The column form's table as startColumns read it: each kept column's
    // place in a row, name and kind, and how many cells a row has.
    struct Kept {
        qsizetype at;
        QString name;
        Kind kind;
    };
    const QList<Kept> &kept() const { return m_kept; }
    qsizetype width() const { return m_width; }
    // One cell of the kept column `k` (of kept()), checked as appendCells
    // checks it.
    QVariant keptCell(qsizetype k, const QJsonValue &v) const
    {
        return cell(m_kept.at(k).kind, v, m_runTable, m_kept.at(k).name);
    }
    bool hasColumn(const QString &table, const QString &column);
    // Notes a key that no local column takes.
    void drop(const QString &key);
    // Logs the dropped keys once, with names cut to short, printable text.
    void logDropped(const QString &where) const;
    const QStringList &dropped() const { return m_dropped; }

private:
    const QHash<QString, Kind> &columns(const QString &table);
    static QVariant cell(Kind kind, const QJsonValue &v, const QString &table, const QString &name);

    Database *m_db;
    QHash<QString, QHash<QString, Kind>> m_columns;
    // The column form's table (a dropped column is not in m_kept).
    QString m_runTable;
    QList<Kept> m_kept;
    qsizetype m_width = 0;
    QStringList m_dropped;
};

// The reply body {"status": ..., "message": ...} with its members in this order.
QByteArray statusBody(const QString &status, const QString &message);

// The push reply also says how many entries, from the first on, the master
// holds ("stored"): all on success, the part stored before a failure
// otherwise. A client marks that many sent and sends the rest again.
inline const QString kStoredMember = QStringLiteral("stored");
// Of the entries held, how many the push brought ("new") and how many the
// master had already ("already_held"); older masters name neither.
inline const QString kNewMember = QStringLiteral("new");
inline const QString kAlreadyHeldMember = QStringLiteral("already_held");
// What became of the push's `debt_payments`: ids "applied", "held" (there
// already) and "refused" ({id, reason}); older masters do not answer it.
inline const QString kDebtPaymentsMember = QStringLiteral("debt_payments");
// The key the master gives a device on its first push ("device_key"); the
// device sends it back with every push, so that only it acts under its code.
inline const QString kDeviceKeyMember = QStringLiteral("device_key");
// The codes this device pushed under before, each with the key the master
// gave it under that code ({kup, device_key}): its debt payments on sales it
// pushed under an earlier code still reach them.
inline const QString kEarlierDevicesMember = QStringLiteral("earlier_devices");
inline constexpr int kMaxEarlierDevices = 16;
// Entries the master's limits refused ({index, no_faktur, reason}; `index`
// in the received array): the client keeps them unsent and names them; the
// rest of the push is stored and counted in "stored" all the same.
inline const QString kRefusedMember = QStringLiteral("refused");
// Products that sales of the push, taken already on the device, took past the
// master's stock ({produk, stok}: the stock they are left with), at most
// kMaxNamedInReply of them.
inline const QString kPastStockMember = QStringLiteral("past_stock");
inline constexpr int kMaxNamedInReply = 50;
// Customers made on the client ({nama, no_hp}); the answer says how many of
// them were new on the master. An earlier master answers nothing of them, and
// the client sends them again.
inline const QString kCustomersMember = QStringLiteral("customers");
// `extra` members follow the three fixed ones.
QByteArray pushReplyBody(const QString &status, const QString &message, int stored, const QJsonObject &extra = {});

} // namespace lan
