/*
 * Checks the sales-return controller and the repository behind it: what may come back from an
 * invoice, and what a return does to stock, serials, commission, debt and the books. The usual
 * path is cariFaktur to load a sale, plus, minus or setImeis to choose units, items for the
 * refund, and proses to store it. What a controller loaded is only a snapshot, so several tests
 * let the database change underneath it and expect the store to refuse. Refusals are followed by
 * queries showing that no return was stored, and the storing cases run on both engines.
 */
#include "../shell/shell_fixture.h"
#include "engines.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "accounting/accounting_service.h"
#include "database/database_provider.h"
#include "database/db_error.h"
#include "formats/iso_date.h"
#include "repositories/base/base_retur_repository.h"
#include "repositories/base/cash_account.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/mysql/mysql_konsinyasi_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_konsinyasi_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"
#include "services/permission_service.h"
#include "stock/retur_jual_controller.h"

#include <QTest>

using zt_shell::ShellSession;

namespace {

// "mysql" is the one name treated specially; with another name the SQLite repository is used. The
// tests keep the database in a local declared earlier, so it outlives the repository.
std::unique_ptr<BaseReturRepository> returRepoReturJual(const QString &engine, Database &db)
{
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlReturRepository>(ct::sourceOf(db));
    return std::make_unique<SqliteReturRepository>(ct::sourceOf(db));
}

// A completed sale INV-1: two discounted units of Kopi (18.000 for both) and
// three phones sold with their serial numbers; a held bill HOLD-1.
struct Shop {
    // The ids given out by the database, kept for the queries that read stock back after a return.
    qint64 kopi = 0;
    qint64 hp = 0;
    qint64 sale = 0;

    explicit Shop(Database &db)
    {
        kopi = ct::addProduk(
            db, { { QStringLiteral("nama"), QStringLiteral("Kopi") }, { QStringLiteral("current_stock"), 5.0 } });
        hp = ct::addProduk(
            db, { { QStringLiteral("nama"), QStringLiteral("HP") }, { QStringLiteral("current_stock"), 0.0 } });
        // No invoice number or status is passed for this sale; the fixture supplies them, and the
        // tests find it as INV-1. Kopi is 2 × 10000 less 10 percent = 18000, so one unit is worth
        // 9000 in a refund, not 10000. With the phones at 3000000 the sale totals 3018000.
        sale = ct::addSale(db, { { QStringLiteral("total"), 3018000.0 } },
            { { { QStringLiteral("id_produk"), kopi }, { QStringLiteral("nama_produk"), QStringLiteral("Kopi") },
                  { QStringLiteral("harga"), 10000.0 }, { QStringLiteral("jumlah"), 2.0 },
                  { QStringLiteral("diskon"), 10.0 }, { QStringLiteral("subtotal"), 18000.0 } },
                { { QStringLiteral("id_produk"), hp }, { QStringLiteral("nama_produk"), QStringLiteral("HP") },
                    { QStringLiteral("harga"), 1000000.0 }, { QStringLiteral("jumlah"), 3.0 },
                    { QStringLiteral("subtotal"), 3000000.0 },
                    { QStringLiteral("serial_number"), QStringLiteral("SN1,SN2,SN3") } } });
        // The serials stand in two places, as a comma-separated text on the sale line and as rows
        // here marked sold and tied to the sale. A return has to set the row free again.
        for (const char *sn : { "SN1", "SN2", "SN3" })
            db.insert(QStringLiteral("produk_imei"),
                { { QStringLiteral("id_produk"), hp }, { QStringLiteral("imei"), QString::fromLatin1(sn) },
                    { QStringLiteral("status"), QStringLiteral("sold") }, { QStringLiteral("id_penjualan"), sale },
                    { QStringLiteral("created_at"), IsoDate::now() } });
        // Its number is a full, exact one, so it is the pending status alone that keeps cariFaktur
        // from finding it.
        ct::addSale(db,
            { { QStringLiteral("no_faktur"), QStringLiteral("HOLD-1") },
                { QStringLiteral("status"), QStringLiteral("pending") } },
            { { { QStringLiteral("id_produk"), kopi }, { QStringLiteral("nama_produk"), QStringLiteral("Kopi") },
                { QStringLiteral("jumlah"), 1.0 }, { QStringLiteral("subtotal"), 10000.0 } } });
    }
};

// Returns a double for counts as well, to match the type of the expected values; an empty sum that
// is NULL reads as 0.
double numReturJual(Database &db, const char *sql, const QVariantList &argsReturJual = {})
{
    return db.scalar(QString::fromLatin1(sql), argsReturJual).toDouble();
}

// Becomes the return number RJ/20261201/101500. Tests that store more than one return either add
// seconds to it or expect a suffix.
const QDateTime kAtReturJual(QDate(2026, 12, 1), QTime(10, 15, 0));

// The lines of INV-1, in the order the sale holds them.
constexpr int kKopiLine = 0;
// These positions are what plus, minus, returQty and the other line methods take; they are not
// product ids.
constexpr int kHpLine = 1;

} // namespace

class TstReturJual : public zt::TestCase {
    Q_OBJECT

    std::unique_ptr<ShellSession> m_shell; // the sign-in the permission checks read

private slots:
    void cleanup()
    {
        // Taken down before the base class cleans up, since init builds it after the base class is
        // ready.
        m_shell.reset();
        zt::TestCase::cleanup();
    }

    void init()
    {
        zt::TestCase::init();
        m_shell = std::make_unique<ShellSession>();
        QVERIFY(ShellSession::signIn(QStringLiteral("admin1"), QStringLiteral("admin"), QStringLiteral("Admin")));
    }

    void lookupTakesOnlyACompletedSaleByItsExactNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Spaces around the number are dropped, after which the whole number has to match: "INV"
        // does not find INV-1. Only spaces leaves nothing to look for, which has its own message.
        QTest::newRow("trimmed") << QStringLiteral("  INV-1 ") << QString();
        QTest::newRow("partial") << QStringLiteral("INV") << QStringLiteral("Faktur tidak ditemukan");
        QTest::newRow("held bill") << QStringLiteral("HOLD-1") << QStringLiteral("Faktur tidak ditemukan");
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("Masukkan nomor faktur");
    }
    void lookupTakesOnlyACompletedSaleByItsExactNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        auto db = ZT_OPEN_ENGINE(QStringLiteral("sqlite"));
        Shop shop(*db);
        auto repo = returRepoReturJual(QStringLiteral("sqlite"), *db);
        ReturJualController c(*repo);
        QCOMPARE(c.cariFaktur(typed), message);
        // A refused look-up leaves no sale and no lines in the controller; a good one loads both
        // lines of INV-1.
        QCOMPARE(c.penjualan().has_value(), message.isEmpty());
        QCOMPARE(c.detailItems().size(), message.isEmpty() ? 2 : 0);
    }

    void returnStoresStockSerialsAndRefund_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void returnStoresStockSerialsAndRefund()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Shop shop(*db);
        auto repo = returRepoReturJual(engine, *db);
        ReturJualController c(*repo);
        c.loadKasList();
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-1")), QString());

        // Counting stops at what was sold.
        QVERIFY(c.plus(kKopiLine).isEmpty());
        QVERIFY(c.plus(kKopiLine).isEmpty());
        // The third call has no effect, because two were sold.
        c.plus(kKopiLine);
        QCOMPARE(c.returQty(kKopiLine), 2.0);

        // Serial numbers: the dialog's choice sets the count; unknown and
        // repeated numbers are dropped; minus drops the last one.
        QCOMPARE(c.plus(kHpLine), ct::texts({ "SN1", "SN2", "SN3" }));
        QCOMPARE(c.returQty(kHpLine), 0.0);
        // SN2 is given twice and SN9 was not sold on this line, so SN2 and SN1 remain, in the
        // order chosen. That order matters for minus, which then drops SN1 and keeps SN2.
        c.setImeis(kHpLine, ct::texts({ "SN2", "SN1", "SN2", "SN9" }));
        QCOMPARE(c.selectedImeis(kHpLine), ct::texts({ "SN2", "SN1" }));
        QCOMPARE(c.returQty(kHpLine), 2.0);
        c.minus(kHpLine);
        QCOMPARE(c.selectedImeis(kHpLine), ct::texts({ "SN2" }));
        QCOMPARE(c.returQty(kHpLine), 1.0);

        double total = 0;
        const Rows items = c.items(&total);
        QCOMPARE(items.size(), 2);
        // The unit price is taken from the discounted line total: 18000 / 2 = 9000.
        QCOMPARE(items[0].value(QStringLiteral("harga_satuan")).toDouble(), 9000.0);
        // Two Kopi at 9000 and one phone at 1000000, in all 1018000, which is also the
        // total_nominal looked for below.
        QCOMPARE(total, 18000.0 + 1000000.0);
        c.proses(kAtReturJual);

        QCOMPARE(numReturJual(*db,
                     "SELECT COUNT(*) FROM retur WHERE jenis = 'JUAL' AND no_retur = 'RJ/20261201/101500' "
                     "AND no_faktur_asal = 'INV-1' AND total_nominal = 1018000 AND jenis_kas = 'Kas' "
                     "AND keterangan = 'Retur dari faktur INV-1'"),
            1.0);
        QCOMPARE(numReturJual(*db, "SELECT COUNT(*) FROM retur_detail WHERE imei_list = 'SN2' AND qty = 1"), 1.0);
        // Kopi goes from 5 to 7 and the phone from 0 to 1. There is one IN row for each line
        // returned, not one for each unit.
        QCOMPARE(numReturJual(*db, "SELECT current_stock FROM produk WHERE id = ?", { shop.kopi }), 7.0);
        QCOMPARE(numReturJual(*db, "SELECT current_stock FROM produk WHERE id = ?", { shop.hp }), 1.0);
        QCOMPARE(
            numReturJual(*db, "SELECT COUNT(*) FROM inventory WHERE jenis = 'IN' AND referensi = 'RETUR_JUAL'"), 2.0);
        // Only SN2 came back: it is available again and no longer tied to the sale, while SN1 and
        // SN3 stay sold.
        QCOMPARE(
            numReturJual(*db, "SELECT COUNT(*) FROM produk_imei WHERE status = 'available' AND id_penjualan IS NULL"),
            1.0);

        // The next return against the invoice offers what is left, and the
        // same second gets a number of its own.
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-1")), QString());
        // Both Kopi are back, so nothing is left to choose and plus leaves the count at 0.
        QCOMPARE(c.returnable(kKopiLine), 0.0);
        QVERIFY(c.plus(kKopiLine).isEmpty());
        QCOMPARE(c.returQty(kKopiLine), 0.0);
        QCOMPARE(c.returnable(kHpLine), 2.0);
        // SN2 is no longer on offer, since it has already been returned.
        QCOMPARE(c.plus(kHpLine), ct::texts({ "SN1", "SN3" }));
        c.setImeis(kHpLine, ct::texts({ "SN3" }));
        c.proses(kAtReturJual);
        // The second return at the same second is told apart by "-2" at the end of its number.
        QCOMPARE(numReturJual(*db, "SELECT COUNT(*) FROM retur WHERE no_retur = 'RJ/20261201/101500-2'"), 1.0);
    }

    // The commission of the units that come back goes with them: the
    // worker's on each line, the salesman's on what is left of the sale.
    // Beras 2 × 65.000 (worker 6.500) and Gula 42.000; salesman 3 % of
    // 172.000.
    void returnTakesBackCommission_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<int>>("returns"); // Beras per return
        QTest::addColumn<double>("worker");
        QTest::addColumn<double>("salesman");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QByteArray e(engine);
            // One of the two Beras comes back: the worker keeps half of 6500, which is 3250, and
            // the sale is left at 172000 − 65000 = 107000, of which 3 percent is 3210.
            QTest::newRow(QByteArray(e + " one").constData())
                << QString::fromLatin1(engine) << QList<int> { 1 } << 3250.0 << 3210.0;
            // Both Beras come back: nothing is left for the worker, and the salesman keeps 3
            // percent of the 42000 for Gula, 1260.
            QTest::newRow(QByteArray(e + " both").constData())
                << QString::fromLatin1(engine) << QList<int> { 2 } << 0.0 << 1260.0;
            // Two returns of one unit must end exactly where one return of two does, so the second
            // has to start from the commission the first left behind.
            QTest::newRow(QByteArray(e + " one then one").constData())
                << QString::fromLatin1(engine) << QList<int> { 1, 1 } << 0.0 << 1260.0;
        }
    }
    void returnTakesBackCommission()
    {
        QFETCH(QString, engine);
        QFETCH(QList<int>, returns);
        QFETCH(double, worker);
        QFETCH(double, salesman);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 beras = ct::addProduk(
            *db, { { QStringLiteral("nama"), QStringLiteral("Beras") }, { QStringLiteral("current_stock"), 5.0 } });
        const qint64 gula = ct::addProduk(
            *db, { { QStringLiteral("nama"), QStringLiteral("Gula") }, { QStringLiteral("current_stock"), 5.0 } });
        // The commission is stored as amounts: 5160 on the sale is 3 percent of 172000, and 6500
        // on the Beras line covers both units. Gula has no worker, so its line carries no
        // commission to take back.
        const qint64 sale = ct::addSale(*db,
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-K") }, { QStringLiteral("total"), 172000.0 },
                { QStringLiteral("subtotal"), 172000.0 }, { QStringLiteral("bayar"), 172000.0 },
                { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("id_salesman"), 1 },
                { QStringLiteral("komisi_salesman_nominal"), 5160.0 } },
            { { { QStringLiteral("id_produk"), beras }, { QStringLiteral("nama_produk"), QStringLiteral("Beras") },
                  { QStringLiteral("harga"), 65000.0 }, { QStringLiteral("jumlah"), 2.0 },
                  { QStringLiteral("subtotal"), 130000.0 }, { QStringLiteral("id_pekerja"), 1 },
                  { QStringLiteral("komisi_nominal"), 6500.0 } },
                { { QStringLiteral("id_produk"), gula }, { QStringLiteral("nama_produk"), QStringLiteral("Gula") },
                    { QStringLiteral("harga"), 42000.0 }, { QStringLiteral("jumlah"), 1.0 },
                    { QStringLiteral("subtotal"), 42000.0 } } });
        auto repo = returRepoReturJual(engine, *db);
        ReturJualController c(*repo);
        c.loadKasList();
        int n = 0;
        for (const int units : returns) {
            // The invoice is read again before each return, so the second one is offered what the
            // first left.
            QCOMPARE(c.cariFaktur(QStringLiteral("INV-K")), QString());
            for (int i = 0; i < units; ++i)
                c.plus(0);
            // Moves the time on by a second for each return, so the numbers differ without a
            // suffix.
            c.proses(kAtReturJual.addSecs(++n));
        }
        QCOMPARE(
            numReturJual(*db, "SELECT komisi_nominal FROM penjualan_detail WHERE id_penjualan = ? AND id_produk = ?",
                { sale, beras }),
            worker);
        QCOMPARE(numReturJual(*db, "SELECT komisi_salesman_nominal FROM penjualan WHERE id = ?", { sale }), salesman);
    }

    // A return on a credit sale not yet paid lowers the debt and moves no
    // money: no payment in, no refund out, in the cash account or the books.
    void returnOnUnpaidCreditSaleMovesNoMoney_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void returnOnUnpaidCreditSaleMovesNoMoney()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 gula = ct::addProduk(
            *db, { { QStringLiteral("nama"), QStringLiteral("Gula") }, { QStringLiteral("current_stock"), 5.0 } });
        // A credit sale with nothing paid so far: bayar is 0 and is_hutang is 1, so the whole
        // 16000 is owed.
        const qint64 sale = ct::addSale(*db,
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-H") }, { QStringLiteral("total"), 16000.0 },
                { QStringLiteral("subtotal"), 16000.0 }, { QStringLiteral("bayar"), 0.0 },
                { QStringLiteral("is_hutang"), 1 }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                { QStringLiteral("no_hp"), QStringLiteral("0811") } },
            { { { QStringLiteral("id_produk"), gula }, { QStringLiteral("nama_produk"), QStringLiteral("Gula") },
                { QStringLiteral("harga"), 16000.0 }, { QStringLiteral("jumlah"), 1.0 },
                { QStringLiteral("subtotal"), 16000.0 } } });
        auto repo = returRepoReturJual(engine, *db);
        ReturJualController c(*repo);
        c.loadKasList();
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-H")), QString());
        c.plus(0);
        const RefundSplit split = c.proses(kAtReturJual);
        // proses reports how the refund was divided. Here all of it goes against the debt, since
        // nothing had been paid that could be handed back.
        QCOMPARE(split.debt, 16000.0);
        // The debt is closed on the sale itself: bayar rises to the full 16000 and is_hutang is
        // cleared. No one paid that amount, so it must not show up as money received in the checks
        // that follow.
        QCOMPARE(numReturJual(*db, "SELECT bayar FROM penjualan WHERE id = ?", { sale }), 16000.0);
        QCOMPARE(numReturJual(*db, "SELECT is_hutang FROM penjualan WHERE id = ?", { sale }), 0.0);

        // The cash account of the day: nothing came in or went out.
        const QList<CashMovement> moves = CashAccount::movements(
            *db, CashFilter::period(PeriodBounds::of(QStringLiteral("2026-12-01"), QStringLiteral("2026-12-01"))));
        double in = 0;
        double out = 0;
        for (const CashMovement &m : moves) {
            in += m.masuk;
            out += m.keluar;
        }
        // Both sums are checked, because a payment in and a refund out of the same size would
        // cancel each other in a balance and go unnoticed.
        QCOMPARE(in, 0.0);
        QCOMPARE(out, 0.0);

        const DatabaseSource source = ct::sourceOf(*db);
        // Declared before the service that is given it by reference, so it is destroyed after it.
        std::unique_ptr<BaseAkuntansiRepository> akuntansi;
        if (engine == QLatin1String("mysql"))
            akuntansi = std::make_unique<MysqlAkuntansiRepository>(source);
        else
            akuntansi = std::make_unique<SqliteAkuntansiRepository>(source);
        AccountingService books(*akuntansi, source);
        // The journal is filled from the stored transactions by this call, so it has to come
        // before the queries on jurnal_detail.
        books.syncTransactionsToJournal();
        // The two accounts must have no journal line at all, not just lines that cancel out.
        QCOMPARE(numReturJual(*db, "SELECT COUNT(*) FROM jurnal_detail WHERE kode_akun IN ('1-1001', '1-1002')"), 0.0);
        // For 1-1003 lines are allowed, as long as debit and credit come out even. COALESCE turns
        // the sum over no rows, which is NULL, into 0.
        QCOMPARE(numReturJual(*db,
                     "SELECT COALESCE(SUM(debit), 0) - COALESCE(SUM(kredit), 0) FROM jurnal_detail WHERE kode_akun = "
                     "'1-1003'"),
            0.0);
        // The end date lies far ahead so that it takes in the entries made here, whatever date
        // they carry.
        QVERIFY(books.getNeracaSaldo(QStringLiteral("2099-12-31")).isBalanced);
    }

    void refusalsAndFailuresStoreNothing_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void refusalsAndFailuresStoreNothing()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Shop shop(*db);
        auto repo = returRepoReturJual(engine, *db);
        ReturJualController c(*repo);
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-1")), QString());
        // With a sale loaded but no unit counted, proses throws instead of storing an empty
        // return.
        QVERIFY_THROWS_EXCEPTION(std::exception, c.proses(kAtReturJual)); // nothing chosen
        c.plus(kKopiLine);

        // A failure after the header and lines were written rolls them back.
        db->exec(QStringLiteral("ALTER TABLE inventory RENAME TO inventory_off"));
        QVERIFY_THROWS_EXCEPTION(std::exception, c.proses(kAtReturJual));
        db->exec(QStringLiteral("ALTER TABLE inventory_off RENAME TO inventory"));
        QCOMPARE(numReturJual(*db, "SELECT COUNT(*) FROM retur"), 0.0);
        QCOMPARE(numReturJual(*db, "SELECT COUNT(*) FROM retur_detail"), 0.0);
        // Still 5, as seeded: the unit chosen has not been added to the stock.
        QCOMPARE(numReturJual(*db, "SELECT current_stock FROM produk WHERE id = ?", { shop.kopi }), 5.0);

        // The permission is asked again at the save.
        QVERIFY(
            ShellSession::signIn(QStringLiteral("kasir1"), PermissionService::kCashierRole, QStringLiteral("Kasir")));
        // Takes away each permission the cashier role lists; without clearing the cache afterwards
        // the check could still answer from the old grants.
        QMap<qint64, bool> grants;
        for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
            grants.insert(p.id, false);
        PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
        PermissionService::clearCache();
        // The check the page can ask beforehand and the one inside proses must agree; the
        // controller here was filled while the admin was still signed in.
        QVERIFY(!ReturJualController::mayCreate());
        QVERIFY_THROWS_EXCEPTION(std::exception, c.proses(kAtReturJual));
        QCOMPARE(numReturJual(*db, "SELECT COUNT(*) FROM retur"), 0.0);
    }

    // Two pages on one invoice (or one page left standing from before a
    // return): the later save is checked against what is stored by then.
    void aStalePageCannotTakeBackMoreThanWasSold_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void aStalePageCannotTakeBackMoreThanWasSold()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Shop shop(*db);
        auto repo = returRepoReturJual(engine, *db);
        // Two controllers share one repository but hold separate snapshots of INV-1, both taken
        // before anything is returned, so each believes two Kopi can come back.
        ReturJualController first(*repo);
        ReturJualController stale(*repo);
        QCOMPARE(first.cariFaktur(QStringLiteral("INV-1")), QString());
        QCOMPARE(stale.cariFaktur(QStringLiteral("INV-1")), QString());
        stale.plus(kKopiLine);
        stale.plus(kKopiLine);

        first.plus(kKopiLine);
        first.proses(kAtReturJual);
        // The page that saved reads the invoice again: one unit is back, one
        // is left, nothing is chosen.
        QCOMPARE(first.detailItems().at(kKopiLine).value(QStringLiteral("qty_retur")).toDouble(), 1.0);
        QCOMPARE(first.returnable(kKopiLine), 1.0);
        QCOMPARE(first.returQty(kKopiLine), 0.0);
        QVERIFY_THROWS_EXCEPTION(std::exception, first.proses(kAtReturJual));

        // Two more from the page that still offers both: refused, nothing
        // of it stored, the stock unchanged.
        try {
            // Two are asked for and one is left. The snapshot still allows it, so the refusal has
            // to come from what the database holds at the save.
            stale.proses(kAtReturJual.addSecs(5));
            QFAIL("a return of more than is left was stored");
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e),
                QStringLiteral("Jumlah retur Kopi melebihi sisa yang bisa diretur (sisa 1). Cari ulang faktur untuk "
                               "melihat sisanya."));
        }
        // Only the first page's return is there: one header, one unit, and the stock at 5 + 1 = 6.
        QCOMPARE(numReturJual(*db, "SELECT COUNT(*) FROM retur"), 1.0);
        QCOMPARE(numReturJual(*db, "SELECT SUM(qty) FROM retur_detail"), 1.0);
        QCOMPARE(numReturJual(*db, "SELECT current_stock FROM produk WHERE id = ?", { shop.kopi }), 6.0);

        // Looked up again, the last unit goes back with the refund shown.
        QCOMPARE(stale.cariFaktur(QStringLiteral("INV-1")), QString());
        stale.plus(kKopiLine);
        QCOMPARE(stale.returQty(kKopiLine), 1.0);
        double shown = 0;
        stale.items(&shown);
        stale.proses(kAtReturJual.addSecs(5));
        // The number carries 10:15:05 without a suffix: the refused attempt used the same second
        // but stored nothing, so the number was still free. The amount stored equals the one items
        // showed.
        QCOMPARE(numReturJual(*db, "SELECT total_nominal FROM retur WHERE no_retur = 'RJ/20261201/101505'"), shown);
        // Two returns of 9000 add up to the 18000 paid for the line, so splitting the return
        // neither loses nor gains anything.
        QCOMPARE(numReturJual(*db, "SELECT SUM(total_nominal) FROM retur"), 18000.0);
        QCOMPARE(numReturJual(*db, "SELECT current_stock FROM produk WHERE id = ?", { shop.kopi }), 7.0);
    }

    // A rented camera comes back through the rental return only: the sales
    // return refuses the contract, before and after that return, at the
    // look-up and in the store (a page that read it earlier), and says why.
    void aRentalContractIsNotReturnedAsASale_data()
    {
        QTest::addColumn<QString>("engine");
        // Decides whether the camera is already back when the sales return is tried; the wording
        // of the refusal depends on it.
        QTest::addColumn<bool>("returned"); // at the rental desk first
        QTest::addColumn<QString>("error");
        for (const char *e : { "sqlite", "mysql" }) {
            QTest::addRow("%s still rented", e)
                << QString::fromLatin1(e) << false
                << QStringLiteral("Faktur SEWA-1 adalah kontrak sewa. Unit sewa kembali lewat Pengembalian Sewa, bukan "
                                  "retur penjualan.");
            QTest::addRow("%s returned at the rental desk", e)
                << QString::fromLatin1(e) << true
                << QStringLiteral("Faktur SEWA-1 adalah kontrak sewa yang unitnya sudah kembali lewat Pengembalian "
                                  "Sewa. Kontrak sewa tidak dapat diretur.");
        }
    }
    void aRentalContractIsNotReturnedAsASale()
    {
        QFETCH(QString, engine);
        QFETCH(bool, returned);
        QFETCH(QString, error);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 kamera = ct::addProduk(
            *db, { { QStringLiteral("nama"), QStringLiteral("Kamera") }, { QStringLiteral("current_stock"), 4.0 } });
        // The sale is marked as a rental and its line as well, with the rental still "aktif". It
        // is otherwise a paid sale with one unit.
        const qint64 contract = ct::addSale(*db,
            { { QStringLiteral("no_faktur"), QStringLiteral("SEWA-1") }, { QStringLiteral("total"), 50000.0 },
                { QStringLiteral("bayar"), 50000.0 }, { QStringLiteral("is_transaksi_sewa"), 1 },
                { QStringLiteral("status_sewa"), QStringLiteral("aktif") } },
            { { { QStringLiteral("id_produk"), kamera }, { QStringLiteral("nama_produk"), QStringLiteral("Kamera") },
                { QStringLiteral("harga"), 50000.0 }, { QStringLiteral("jumlah"), 1.0 },
                { QStringLiteral("subtotal"), 50000.0 }, { QStringLiteral("is_sewa"), 1 } } });
        auto repo = returRepoReturJual(engine, *db);
        // A page that read the invoice and chose the camera before it was refused.
        const Rows items { { { QStringLiteral("id_produk"), kamera },
            { QStringLiteral("nama_produk"), QStringLiteral("Kamera") }, { QStringLiteral("qty"), 1.0 },
            { QStringLiteral("harga_satuan"), 50000.0 }, { QStringLiteral("subtotal"), 50000.0 } } };
        if (returned) {
            PengembalianSewaInput back;
            back.idPenjualan = contract;
            back.jenisKas = QStringLiteral("Kas");
            // The rental return is done through the store, so the stock goes up by one and the
            // contract is closed as it would be at the desk.
            stock_test::reposFor(engine, *db).transaksi->prosesPengembalianSewa(back);
        }
        // 4 as seeded, or 5 once the camera is back. The same figure is expected before and after
        // the refused sales return.
        const double stock = returned ? 5.0 : 4.0;
        QCOMPARE(numReturJual(*db, "SELECT current_stock FROM produk WHERE id = ?", { kamera }), stock);

        ReturJualController c(*repo);
        QCOMPARE(c.cariFaktur(QStringLiteral("SEWA-1")), error);
        // The refused contract must not stay loaded, or a later plus could work on it.
        QVERIFY(!c.penjualan());
        QVERIFY(c.detailItems().isEmpty());
        const Row header { { QStringLiteral("jenis"), QStringLiteral("JUAL") },
            { QStringLiteral("no_retur"), QStringLiteral("RJ-S") },
            { QStringLiteral("no_faktur_asal"), QStringLiteral("SEWA-1") },
            { QStringLiteral("tanggal"), IsoDate::now() }, { QStringLiteral("total_nominal"), 50000.0 },
            { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } };
        try {
            // The last argument is the refund that was confirmed; it matches the lines and the
            // header, so a wrong amount cannot be the reason for the refusal.
            repo->insertReturTransaction(items, header, 50000.0);
            QFAIL("a rental contract was refunded as a sale");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), error);
        }
        QCOMPARE(numReturJual(*db, "SELECT COUNT(*) FROM retur"), 0.0);
        QCOMPARE(numReturJual(*db, "SELECT COUNT(*) FROM retur_detail"), 0.0);
        QCOMPARE(numReturJual(*db, "SELECT current_stock FROM produk WHERE id = ?", { kamera }), stock);
        // The store has to close its transaction when it refuses; otherwise later work on this
        // connection would run inside it.
        QCOMPARE(db->transactionDepth(), 0);
    }

    // A consigned unit the supplier was paid for cannot come back: the
    // payout would stand and the unit would be owed again at its next sale.
    // A page that chose it before the payout meets the same refusal; the
    // shop's own goods of the invoice still come back.
    void aConsignedUnitPaidOutIsNotTakenBack_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void aConsignedUnitPaidOutIsNotTakenBack()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 pemasok = stock_test::addPemasok(*db, QStringLiteral("Bu Sari"));
        // Consigned goods belong to a supplier and have a cost of 3000 each, which is what is owed
        // to that supplier for a unit sold.
        const qint64 kue = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Kue Lapis") }, { QStringLiteral("is_konsinyasi"), 1 },
                { QStringLiteral("id_pemasok"), pemasok }, { QStringLiteral("harga_modal"), 3000.0 },
                { QStringLiteral("current_stock"), 0.0 } });
        const qint64 teh = ct::addProduk(
            *db, { { QStringLiteral("nama"), QStringLiteral("Teh") }, { QStringLiteral("current_stock"), 0.0 } });
        ct::addSale(*db,
            { { QStringLiteral("no_faktur"), QStringLiteral("INV-K") }, { QStringLiteral("total"), 17000.0 } },
            { { { QStringLiteral("id_produk"), kue }, { QStringLiteral("nama_produk"), QStringLiteral("Kue Lapis") },
                  { QStringLiteral("harga"), 5000.0 }, { QStringLiteral("jumlah"), 2.0 },
                  { QStringLiteral("subtotal"), 10000.0 }, { QStringLiteral("is_konsinyasi"), 1 } },
                { { QStringLiteral("id_produk"), teh }, { QStringLiteral("nama_produk"), QStringLiteral("Teh") },
                    { QStringLiteral("harga"), 7000.0 }, { QStringLiteral("jumlah"), 1.0 },
                    { QStringLiteral("subtotal"), 7000.0 } } });
        auto repo = returRepoReturJual(engine, *db);
        auto konsinyasi
            = ct::repository<BaseKonsinyasiRepository, SqliteKonsinyasiRepository, MysqlKonsinyasiRepository>(
                engine, *db);
        // Chooses a unit while the supplier is still unpaid, so its snapshot knows nothing of the
        // payout below.
        ReturJualController stale(*repo);
        QCOMPARE(stale.cariFaktur(QStringLiteral("INV-K")), QString());
        stale.plus(0);

        // The two units are paid out to the supplier.
        SetoranKonsinyasiRequest payout;
        payout.idPemasok = pemasok;
        // Lists the sold consigned lines not yet paid out. The payout names sale lines, not units,
        // so the two Kue Lapis make one entry.
        const RowTable owed = konsinyasi->getBarangKonsinyasiLaku(pemasok);
        for (qsizetype row = 0; row < owed.rowCount(); ++row)
            payout.idPenjualanDetails << owed.value(row, QStringLiteral("id_penjualan_detail")).toLongLong();
        QCOMPARE(payout.idPenjualanDetails.size(), 1);
        // Two units at a cost of 3000.
        payout.totalSetoran = 6000;
        konsinyasi->setorKonsinyasi(payout);

        const QString refused
            = QStringLiteral("Retur tidak dapat diproses karena barang titipan Kue Lapis di faktur ini "
                             "sudah disetor (dibayar) ke pemasok.");
        ReturJualController fresh(*repo);
        // The look-up still succeeds after the payout, because the invoice has another line that
        // may come back; the refusal waits until the consigned line is saved.
        QCOMPARE(fresh.cariFaktur(QStringLiteral("INV-K")), QString());
        fresh.plus(0);
        // Both pages must get the same text, whether the unit was chosen before or after the
        // payout.
        for (ReturJualController *c : { &stale, &fresh }) {
            try {
                c->proses(kAtReturJual);
                QFAIL("a paid-out consigned unit was taken back");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), refused);
            }
        }
        QCOMPARE(numReturJual(*db, "SELECT COUNT(*) FROM retur"), 0.0);
        QCOMPARE(numReturJual(*db, "SELECT current_stock FROM produk WHERE id = ?", { kue }), 0.0);
        // The refused returns must not put the line back among those owed, or the supplier would
        // be paid for it twice.
        QCOMPARE(konsinyasi->getBarangKonsinyasiLaku(pemasok).rowCount(), qsizetype(0));

        // The shop's own tea of the same invoice comes back.
        ReturJualController tea(*repo);
        QCOMPARE(tea.cariFaktur(QStringLiteral("INV-K")), QString());
        tea.plus(1);
        tea.proses(kAtReturJual);
        QCOMPARE(numReturJual(*db, "SELECT current_stock FROM produk WHERE id = ?", { teh }), 1.0);
        QCOMPARE(numReturJual(*db, "SELECT total_nominal FROM retur"), 7000.0);
    }

    // The refund confirmed is the one stored: a total that no longer holds
    // is refused rather than stored as another amount.
    void aRefundOtherThanTheOneConfirmedIsRefused_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void aRefundOtherThanTheOneConfirmedIsRefused()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Shop shop(*db);
        auto repo = returRepoReturJual(engine, *db);
        ReturJualController c(*repo);
        QCOMPARE(c.cariFaktur(QStringLiteral("INV-1")), QString());
        c.plus(kKopiLine);
        double total = 0;
        // The lines and their total come from the controller, but the store is called directly so
        // that another confirmed amount can be passed.
        const Rows items = c.items(&total);
        const Row header { { QStringLiteral("jenis"), QStringLiteral("JUAL") },
            { QStringLiteral("no_retur"), QStringLiteral("RJ-X") },
            { QStringLiteral("no_faktur_asal"), QStringLiteral("INV-1") },
            { QStringLiteral("tanggal"), IsoDate::now() }, { QStringLiteral("total_nominal"), total },
            { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } };
        // The lines come to 9000 and 10000 is given as confirmed. The header still says 9000, so
        // the last argument is what makes the store refuse.
        QVERIFY_THROWS_EXCEPTION(DbError, repo->insertReturTransaction(items, header, total + 1000));
        QCOMPARE(numReturJual(*db, "SELECT COUNT(*) FROM retur"), 0.0);
        QCOMPARE(numReturJual(*db, "SELECT current_stock FROM produk WHERE id = ?", { shop.kopi }), 5.0);
        // The same lines and the same number go through with the right amount, which also shows
        // that the refused call left nothing stored under RJ-X.
        repo->insertReturTransaction(items, header, total);
        QCOMPARE(numReturJual(*db, "SELECT total_nominal FROM retur"), 9000.0);
    }
};

// Makes the class known to the test runner; its meta-object code is included right after it.
ZORVO_TEST(TstReturJual)
#include "tst_retur_jual.moc"
