/*
 * Builds a working till for the checkout tests: repositories for one engine, a signed-in user, two
 * cash types and a controller whose signals are recorded in lists. The constructor also sets
 * process-wide state in FakturHelper, AuthService and PermissionService, which the destructor
 * takes back, so only one Till should be alive at a time. A test normally adds products and
 * preferences, calls start(), drives the controller, and then reads the recorded signals or
 * queries the database through the helpers.
 */
#include "checkout_fixture.h"

#include "formats/iso_date.h"
#include "helpers/faktur_helper.h"
#include "repositories/mysql/mysql_auth_repository.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_konsumen_repository.h"
#include "repositories/mysql/mysql_pengaturan_toko_repository.h"
#include "repositories/mysql/mysql_salesman_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_auth_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_konsumen_repository.h"
#include "repositories/sqlite/sqlite_pengaturan_toko_repository.h"
#include "repositories/sqlite/sqlite_salesman_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "settings/shop_wide_preferences.h"

#include <QCryptographicHash>
#include <QSettings>

namespace till {

// Goes to the application's default QSettings and outlasts the Till, whose destructor does not
// undo it. Set values before start() if the controller is to begin with them.
void setPref(const QString &key, const QVariant &value)
{
    QSettings().setValue(key, value);
}

// The order matters: repositories first, then the global services that use them, then the user and
// the sign-in, and the controller last. The controller is not started here, so a test can still
// change preferences and rows.
Till::Till(zt::EngineHandle database, const QString &engineName, const QString &role)
    : engine(engineName)
    , db(std::move(database))
{
    Database *raw = db.get();
    // The repositories reach the database through this callable, which holds a plain pointer and
    // owns nothing. db is declared before them in the struct and so is destroyed after them.
    DatabaseSource source = [raw]() -> Database & { return *raw; };
    if (engine == QLatin1String("mysql")) {
        transaksi = std::make_shared<MysqlTransaksiRepository>(source);
        konsumen = std::make_shared<MysqlKonsumenRepository>(source);
        kasSesi = std::make_shared<MysqlKasSesiRepository>(source);
        salesman = std::make_shared<MysqlSalesmanRepository>(source);
        auth = std::make_shared<MysqlAuthRepository>(source);
        pengaturan = std::make_shared<MysqlPengaturanTokoRepository>(source);
    } else {
        // Only the SQLite version takes this second callable; it returns the same fixed text on
        // every call.
        transaksi = std::make_shared<SqliteTransaksiRepository>(source, [] { return QStringLiteral("C-0042"); });
        konsumen = std::make_shared<SqliteKonsumenRepository>(source);
        kasSesi = std::make_shared<SqliteKasSesiRepository>(KasSesiDao(source));
        salesman = std::make_shared<SqliteSalesmanRepository>(source);
        auth = std::make_shared<SqliteAuthRepository>(source);
        pengaturan = std::make_shared<SqlitePengaturanTokoRepository>(source);
    }
    // Passes a bare pointer while transaksi keeps the ownership, hence the reset to nullptr in the
    // destructor.
    FakturHelper::setRepo(transaksi.get());
    AuthService::setAuthRepo(auth);
    // The cache is shared by the process and could still hold answers from an earlier Till with
    // another role.
    PermissionService::clearCache();
    // A fresh SQLite file already contains a "Kas" row. Emptying the table first gives both
    // engines the same two cash types.
    db->exec(QStringLiteral("DELETE FROM jenis_kas"));
    db->insert(QStringLiteral("jenis_kas"),
        { { QStringLiteral("nama"), QStringLiteral("Kas") }, { QStringLiteral("is_default"), 1 },
            { QStringLiteral("is_active"), 1 } });
    db->insert(QStringLiteral("jenis_kas"),
        { { QStringLiteral("nama"), QStringLiteral("QRIS") }, { QStringLiteral("is_default"), 0 },
            { QStringLiteral("is_active"), 1 } });
    // Must precede the login below, which uses the same name and PIN and goes through the
    // repository set in AuthService above.
    auth->insertUser({ { QStringLiteral("username"), QStringLiteral("kasir") },
        { QStringLiteral("full_name"), QStringLiteral("Kasir") }, { QStringLiteral("role"), role },
        { QStringLiteral("pin"), QStringLiteral("1234") }, { QStringLiteral("is_active"), 1 },
        { QStringLiteral("created_at"), IsoDate::now() } });
    AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("1234"));

    c = std::make_unique<PenjualanController>(kasSesi, konsumen, salesman, transaksi, shopSettings());
    c->setReceiptPrinter(&printer);
    // Connected before start(), so signals sent during start-up are recorded too. The lambdas
    // capture this, which holds because a Till can be neither copied nor moved.
    QObject::connect(
        c.get(), &PenjualanController::notice, [this](PenjualanController::Notice kind, const QString &text) {
            notices.append({ kind, text });
        });
    QObject::connect(c.get(), &PenjualanController::shiftRefused, [this] { ++shiftRefusals; });
    QObject::connect(c.get(), &PenjualanController::dialogRequested, [this](const QString &title, const QString &text) {
        dialogs.append({ title, text });
    });
    QObject::connect(
        c.get(), &PenjualanController::tambahProdukPopupRequested, [this](const Row &p) { popups.append(p); });
    QObject::connect(
        c.get(), &PenjualanController::ppobDialogRequested, [this](const Row &p) { ppobDialogs.append(p); });
}

// The controller goes first, while its repositories, printer and global services still exist. The
// global pointer is cleared before the members are destroyed, otherwise it would dangle.
Till::~Till()
{
    c.reset();
    FakturHelper::setRepo(nullptr);
    AuthService::resetForTests();
    PermissionService::clearCache();
}

// The callable keeps the settings repository alive by sharing it, but not the database underneath,
// so it must not be called once the Till is gone.
PenjualanController::ShopSettingsRefresh Till::shopSettings() const
{
    return [p = pengaturan] { ShopWidePreferences::refresh(*p); };
}

// The result shares this till's database, repositories and printer, so receipts from both end up
// in the same job list. It has to be destroyed before the Till. Popups and refused shifts are not
// recorded for it.
std::unique_ptr<Till::Other> Till::anotherTill()
{
    auto other = std::make_unique<Other>();
    other->c = std::make_unique<PenjualanController>(kasSesi, konsumen, salesman, transaksi, shopSettings());
    other->c->setReceiptPrinter(&printer);
    // Points at the heap object, whose address stays the same when the unique_ptr is returned to
    // the caller.
    Other *o = other.get();
    QObject::connect(o->c.get(), &PenjualanController::notice,
        [o](PenjualanController::Notice, const QString &text) { o->notices.append(text); });
    QObject::connect(o->c.get(), &PenjualanController::dialogRequested, [o](const QString &title, const QString &text) {
        o->dialogs.append({ title, text });
    });
    o->c->initIfNeeded();
    return other;
}

void Till::start()
{
    c->initIfNeeded();
}

// The cost price is set to half the selling price, e.g. 5000 for the default 10000.
qint64 Till::addProduct(const QString &nama, double stock, double harga, bool useStock, const QVariantMap &extra)
{
    QVariantMap row { { QStringLiteral("nama"), nama }, { QStringLiteral("harga_jual"), harga },
        { QStringLiteral("harga_modal"), harga / 2 }, { QStringLiteral("use_stock"), useStock ? 1 : 0 },
        { QStringLiteral("current_stock"), stock }, { QStringLiteral("kategori_id"), 1 },
        { QStringLiteral("satuan_id"), 1 } };
    // Applied last, so an entry in extra replaces the default of the same name as well as adding
    // new columns.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        row.insert(it.key(), it.value());
    return db->insert(QStringLiteral("produk"), row);
}

// Writes the savings balance straight into the customer row, without a matching row in
// tabungan_mutasi.
qint64 Till::addCustomer(const QString &nama, const QString &noHp, double saldo, int level)
{
    return db->insert(QStringLiteral("konsumen"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("no_hp"), noHp },
            { QStringLiteral("saldo_tabungan"), saldo }, { QStringLiteral("level_harga"), level },
            { QStringLiteral("created_at"), IsoDate::now() } });
}

double Till::stockOf(qint64 idProduk) const
{
    return db->scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { idProduk }).toDouble();
}

// The table and condition become part of the SQL text; values belong in args, one for each ? in
// where. An empty where counts the whole table.
qint64 Till::count(const QString &table, const QString &where, const QVariantList &args) const
{
    return db
        ->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table
                + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
            args)
        .toLongLong();
}

// An unknown id gives an empty row, not an error.
Row Till::product(qint64 id) const
{
    return transaksi->getProdukById(id).value_or(Row {});
}

// Equal digests before and after an action mean that none of these tables changed. A further table
// written by a sale has to be added to the list, and needs an id column.
QByteArray Till::digest() const
{
    static const QStringList tables { QStringLiteral("penjualan"), QStringLiteral("penjualan_detail"),
        QStringLiteral("penjualan_pembayaran"), QStringLiteral("inventory"), QStringLiteral("produk"),
        QStringLiteral("produk_imei"), QStringLiteral("konsumen"), QStringLiteral("tabungan_mutasi"),
        QStringLiteral("pembayaran_hutang") };
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &t : tables) {
        // The fixed order keeps the hash independent of the order in which the engine happens to
        // return rows.
        for (const Row &r : db->query(QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" ORDER BY id"))) {
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                hash.addData(QString(it.key() + u'=' + it.value().toString() + u';').toUtf8());
        }
        // Hashed after the table's rows, so it marks where one table ends and the next begins,
        // even when a table is empty.
        hash.addData(t.toUtf8());
    }
    return hash.result().toHex();
}

// Drops the kind of each notice and keeps the order in which they arrived.
QStringList Till::noticeTexts() const
{
    QStringList texts;
    for (const auto &n : notices)
        texts.append(n.second);
    return texts;
}

Row splitPart(const char *kas, double nominal)
{
    return { { QStringLiteral("jenis_kas"), QString::fromUtf8(kas) }, { QStringLiteral("nominal"), nominal } };
}

} // namespace till
