/*
 * Exercises StokKoreksi directly against a database: konversi() turns a quantity of one product
 * into another, penyesuaian() sets a product's stock to a counted figure. The tests read produk
 * and inventory afterwards to check stock, cost, document numbers and ledger rows, and for refused
 * calls that nothing was written. A signed-in user is needed throughout, so init() opens a shell
 * session and signs one in before each test. Times come from one fixed instant, which makes the
 * document numbers predictable.
 */
#include "../shell/shell_fixture.h"
#include "engines.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_error.h"
#include "database/write_key.h"
#include "repositories/base/ledgers.h"
#include "services/permission_service.h"
#include "stock/stok_koreksi.h"

#include <QTest>

using zt_shell::ShellSession;

namespace {

// Counts and quantities alike come back as double, so the expected values are written as 0.0 or
// 5.0 for QCOMPARE, which wants both sides of one type.
double num(Database &db, const char *sql, const QVariantList &args = {})
{
    return db.scalar(QString::fromLatin1(sql), args).toDouble();
}

// Gives the document numbers their middle and last part: 3 December 2026 at 08:30:00 becomes
// 20261203/083000. Tests add milliseconds to stay within that second and a second to leave it.
const QDateTime kAt(QDate(2026, 12, 3), QTime(8, 30, 0));

} // namespace

// m_shell lives from init() to cleanup(), so every data row starts with a new session signed in as
// an admin. The calls under test go to the database opened by the test itself, handed over through
// ct::sourceOf().
class TstStokKoreksi : public zt::TestCase {
    Q_OBJECT

    std::unique_ptr<ShellSession> m_shell;

private slots:
    void init()
    {
        zt::TestCase::init();
        m_shell = std::make_unique<ShellSession>();
        // A failure here keeps the test function from running, so a missing sign-in is not
        // mistaken for a refused correction.
        QVERIFY(ShellSession::signIn(QStringLiteral("admin1"), QStringLiteral("admin"), QStringLiteral("Admin")));
    }
    void cleanup()
    {
        // The reverse of init(): the session goes before the base class cleans up what it was
        // built on.
        m_shell.reset();
        zt::TestCase::cleanup();
    }

    void conversionAndAdjustmentWriteTheirRows_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void conversionAndAdjustmentWriteTheirRows()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 slop = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Rokok Slop") }, { QStringLiteral("current_stock"), 3.0 },
                { QStringLiteral("harga_modal"), 200000.0 } });
        const qint64 bungkus = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Rokok Bungkus") }, { QStringLiteral("current_stock"), 4.0 } });
        StokKoreksi k(ct::sourceOf(*db));
        // Two slops of 10 packs each: slop goes from 3 to 1, packs from 4 to 4 + 20 = 24.
        QCOMPARE(k.konversi(slop, 2, bungkus, 10, kAt), QStringLiteral("KS/20261203/083000"));
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { slop }), 1.0);
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { bungkus }), 24.0);
        QCOMPARE(num(*db, "SELECT qty FROM inventory WHERE referensi = 'Konversi Stok' AND jenis = 'OUT'"), 2.0);
        // One slop at 200000 spread over its 10 packs gives 20000 each. The document number and
        // the quantity of 20 are part of the condition, so this also checks that the incoming row
        // carries them.
        QCOMPARE(num(*db,
                     "SELECT harga_modal FROM inventory WHERE referensi = 'Konversi Stok' AND jenis = 'IN' "
                     "AND qty = 20 AND no_referensi = 'KS/20261203/083000'"),
            20000.0);

        // Counted 21 packs where 24 are recorded: three go out.
        QCOMPARE(
            k.penyesuaian(bungkus, 24, 21, QStringLiteral("Hitung ulang"), kAt), QStringLiteral("ADJ/20261203/083000"));
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { bungkus }), 21.0);
        QCOMPARE(num(*db, "SELECT qty FROM inventory WHERE referensi = 'Penyesuaian Stok' AND jenis = 'OUT'"), 3.0);
        // A second count and a second conversion in the same second are
        // documents of their own.
        QCOMPARE(k.penyesuaian(slop, 1, 4, QString(), kAt.addMSecs(400)), QStringLiteral("ADJ/20261203/083000-2"));
        // Conversions and adjustments are numbered apart: the two ADJ documents of this second do
        // not push this one to -3 or further.
        QCOMPARE(k.konversi(slop, 1, bungkus, 10, kAt.addMSecs(700)), QStringLiteral("KS/20261203/083000-2"));
        QCOMPARE(k.konversi(slop, 1, bungkus, 10, kAt.addSecs(1)), QStringLiteral("KS/20261203/083001"));
        // Three conversions and two adjustments so far. Both rows of a conversion share one
        // number, so the eight rows give five.
        QCOMPARE(num(*db, "SELECT COUNT(DISTINCT no_referensi) FROM inventory"), 5.0);
        // The content may be a fraction: 20 packs at 0.1 slop each make 2 slops. The second 083001
        // is already in use, so this document gets -2, and its OUT and IN rows make up the 2
        // counted next.
        k.konversi(bungkus, 20, slop, 0.1, kAt.addSecs(1));
        QCOMPARE(num(*db, "SELECT COUNT(*) FROM inventory WHERE no_referensi = 'KS/20261203/083001-2'"), 2.0);
        QCOMPARE(num(*db, "SELECT qty FROM inventory WHERE referensi = 'Penyesuaian Stok' AND jenis = 'IN'"), 3.0);
        // Slop through the whole test: 3 - 2 + 3 - 1 - 1 + 2 = 4.
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { slop }), 4.0);
    }

    // 2 cartons at 120.000, one broken into 40 packs: the packs carry the
    // carton's 120.000 into their average, so the stock is still worth 240.000.
    void conversionMovesTheCartonsCostIntoThePacks_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("packsBefore");
        QTest::addColumn<double>("packCostBefore");
        QTest::addColumn<double>("packCostAfter");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = QString::fromLatin1(engine);
            // The carton's 120000 over 40 packs gives 3000 each.
            QTest::newRow(qPrintable(QStringLiteral("no packs yet ") + e)) << e << 0.0 << 0.0 << 3000.0;
            // 10 packs worth 25000 and the 120000 moved in make 145000, over 50 packs 2900 each.
            QTest::newRow(qPrintable(QStringLiteral("10 packs at 2500 ") + e)) << e << 10.0 << 2500.0 << 2900.0;
        }
    }
    void conversionMovesTheCartonsCostIntoThePacks()
    {
        QFETCH(QString, engine);
        QFETCH(double, packsBefore);
        QFETCH(double, packCostBefore);
        QFETCH(double, packCostAfter);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 karton = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Mie Karton") }, { QStringLiteral("current_stock"), 2.0 },
                { QStringLiteral("harga_modal"), 120000.0 } });
        const qint64 bungkus = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Mie Bungkus") },
                { QStringLiteral("current_stock"), packsBefore }, { QStringLiteral("harga_modal"), packCostBefore } });
        StokKoreksi k(ct::sourceOf(*db));
        k.konversi(karton, 1, bungkus, 40, kAt);
        QCOMPARE(num(*db, "SELECT harga_modal FROM produk WHERE id = ?", { bungkus }), packCostAfter);
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { bungkus }), packsBefore + 40);
        // The carton left behind keeps its own cost: 1 x 120000.
        QCOMPARE(num(*db, "SELECT current_stock * harga_modal FROM produk WHERE id = ?", { karton }), 120000.0);
        // Summed over both products the value may not change: with 10 packs at 2500 it is 265000
        // before, and 120000 + 50 x 2900 afterwards.
        QCOMPARE(
            num(*db, "SELECT SUM(current_stock * harga_modal) FROM produk"), 240000.0 + packsBefore * packCostBefore);
    }

    // The owner counted 4 eggs against the recorded 4; a till then sold one
    // (or a purchase came in) before "Simpan Penyesuaian". The count is
    // refused saying by how much the stock moved, and the sale stays.
    void aCountRefusesWhenTheStockMovedSinceItWasMade_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("jenis");
        QTest::addColumn<double>("moved");
        QTest::addColumn<QString>("message");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = QString::fromLatin1(engine);
            QTest::newRow(qPrintable(QStringLiteral("a sale landed ") + e))
                << e << QStringLiteral("OUT") << 1.0
                << QStringLiteral("Stok Telur 1kg berubah sejak dihitung: tadi 4, sekarang 3 (berkurang 1). "
                                  "Penyesuaian tidak disimpan: hitung ulang dengan stok yang baru.");
            // 4 and 2.5 make 6.5, which the message writes with a decimal comma. The two rows
            // differ in direction and quantity; the ledger entry is otherwise the same.
            QTest::newRow(qPrintable(QStringLiteral("goods came in ") + e))
                << e << QStringLiteral("IN") << 2.5
                << QStringLiteral("Stok Telur 1kg berubah sejak dihitung: tadi 4, sekarang 6,5 (bertambah 2,5). "
                                  "Penyesuaian tidak disimpan: hitung ulang dengan stok yang baru.");
        }
    }
    void aCountRefusesWhenTheStockMovedSinceItWasMade()
    {
        QFETCH(QString, engine);
        QFETCH(QString, jenis);
        QFETCH(double, moved);
        QFETCH(QString, message);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 telur = ct::addProduk(*db,
            { { QStringLiteral("nama"), QStringLiteral("Telur 1kg") }, { QStringLiteral("current_stock"), 4.0 },
                { QStringLiteral("harga_modal"), 25000.0 } });
        // The movement goes through StockLedger and is committed before StokKoreksi is called, as
        // if another till had stored it. An exception here is turned into a failure that shows its
        // message, so it cannot pass for the refusal expected below.
        try {
            Transaction t(*db);
            StockLedger::move(*db,
                { { QStringLiteral("id_produk"), telur },
                    { QStringLiteral("nama_produk"), QStringLiteral("Telur 1kg") }, { QStringLiteral("jenis"), jenis },
                    { QStringLiteral("qty"), moved }, { QStringLiteral("harga_modal"), 25000.0 },
                    { QStringLiteral("no_faktur"), QStringLiteral("INV/1") },
                    { QStringLiteral("referensi"), QStringLiteral("Penjualan") },
                    { QStringLiteral("timestamp"), QStringLiteral("2026-12-03T08:29:00.000") } });
            t.commit();
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        const double now = 4.0 + (jenis == QLatin1String("IN") ? moved : -moved);
        StokKoreksi k(ct::sourceOf(*db));
        try {
            // Count and remembered stock are both 4, which on unmoved stock is refused as an
            // unchanged count. The message expected here therefore also fixes the order of the
            // checks: moved stock is reported first.
            k.penyesuaian(telur, 4, 4, QString(), kAt, WriteKey::make());
            QFAIL("not refused");
        } catch (const DbError &e) {
            // The exception is caught by reference, so its real type is kept. The pointer form of
            // dynamic_cast gives null for another type, and the check then fails with that error's
            // message.
            QVERIFY2(dynamic_cast<const LimitRefused *>(&e), qPrintable(e.message()));
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { telur }), now);
        QCOMPARE(num(*db, "SELECT COUNT(*) FROM inventory WHERE referensi = 'Penyesuaian Stok'"), 0.0);
        // The write key passed in must not stay behind either, since the count it belonged to was
        // refused.
        QCOMPARE(num(*db, "SELECT COUNT(*) FROM kunci_tulis"), 0.0);
        // Counted again against what is recorded now, it is stored.
        k.penyesuaian(telur, now, 2, QString(), kAt);
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { telur }), 2.0);
    }

    void refusalsWriteNothing_data()
    {
        // 0 converts slop into pack, 1 converts slop into itself, 2 counts slop. For a count, qty
        // is the counted stock and isi is not used.
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("isi");
        QTest::addColumn<QString>("message");
        // Slop starts at 3. In each row just one value breaks a rule, so the message shows which
        // check refused it.
        QTest::newRow("more than in stock") << 0 << 4.0 << 10.0 << "Stok Slop tidak cukup (tersedia 3).";
        QTest::newRow("zero quantity") << 0 << 0.0 << 10.0 << "Jumlah yang dikonversi harus lebih dari 0.";
        QTest::newRow("zero content") << 0 << 1.0 << 0.0 << "Isi per satuan harus lebih dari 0.";
        QTest::newRow("same product") << 1 << 1.0 << 10.0 << "Produk asal dan tujuan harus berbeda.";
        QTest::newRow("unchanged count") << 2 << 3.0 << 0.0
                                         << "Stok fisik sama dengan stok sistem, tidak ada yang dikoreksi.";
        QTest::newRow("negative count") << 2 << -1.0 << 0.0 << "Stok fisik tidak boleh negatif.";
    }
    void refusalsWriteNothing()
    {
        QFETCH(int, kind);
        QFETCH(double, qty);
        QFETCH(double, isi);
        QFETCH(QString, message);
        auto db = ZT_OPEN_ENGINE(QStringLiteral("sqlite"));
        const qint64 slop = ct::addProduk(
            *db, { { QStringLiteral("nama"), QStringLiteral("Slop") }, { QStringLiteral("current_stock"), 3.0 } });
        const qint64 pack = ct::addProduk(*db, { { QStringLiteral("nama"), QStringLiteral("Pack") } });
        StokKoreksi k(ct::sourceOf(*db));
        try {
            if (kind == 2)
                k.penyesuaian(slop, 3, qty, QString(), kAt);
            else
                k.konversi(slop, qty, kind == 1 ? slop : pack, isi, kAt);
            // Reached when the call returned without throwing. QFAIL records the failure and
            // returns, so it does not end up in the catch below.
            QFAIL("not refused");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(num(*db, "SELECT COUNT(*) FROM inventory"), 0.0);
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { slop }), 3.0);
    }

    void withoutThePermissionNothingIsWritten()
    {
        auto db = ZT_OPEN_ENGINE(QStringLiteral("sqlite"));
        const qint64 slop = ct::addProduk(
            *db, { { QStringLiteral("nama"), QStringLiteral("Slop") }, { QStringLiteral("current_stock"), 3.0 } });
        // Takes the place of the admin signed in by init().
        QVERIFY(ShellSession::signIn(QStringLiteral("kasir1"), PermissionService::kCashierRole, QStringLiteral("K")));
        QMap<qint64, bool> grants;
        for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
            grants.insert(p.id, false);
        // Every permission of the role is set to false, then the cache is cleared so that the
        // check reads the new grants and not earlier ones.
        PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
        PermissionService::clearCache();
        StokKoreksi k(ct::sourceOf(*db));
        // Counting 1 against a recorded 3 is a valid correction in itself, which leaves the
        // missing permission as the reason for the throw.
        QVERIFY_THROWS_EXCEPTION(DbError, k.penyesuaian(slop, 3, 1, QString(), kAt));
        QCOMPARE(num(*db, "SELECT COUNT(*) FROM inventory"), 0.0);
    }
};

ZORVO_TEST(TstStokKoreksi)
#include "tst_stok_koreksi.moc"
