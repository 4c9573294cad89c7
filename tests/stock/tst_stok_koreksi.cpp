#include "../shell/shell_fixture.h"
#include "engines.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_error.h"
#include "services/permission_service.h"
#include "stock/stok_koreksi.h"

#include <QTest>

using zt_shell::ShellSession;

namespace {

double num(Database &db, const char *sql, const QVariantList &args = {})
{
    return db.scalar(QString::fromLatin1(sql), args).toDouble();
}

const QDateTime kAt(QDate(2026, 12, 3), QTime(8, 30, 0));

} // namespace

class TstStokKoreksi : public zt::TestCase {
    Q_OBJECT

    std::unique_ptr<ShellSession> m_shell;

private slots:
    void init()
    {
        zt::TestCase::init();
        m_shell = std::make_unique<ShellSession>();
        QVERIFY(ShellSession::signIn(QStringLiteral("admin1"), QStringLiteral("admin"), QStringLiteral("Admin")));
    }
    void cleanup()
    {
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
        QCOMPARE(k.konversi(slop, 2, bungkus, 10, kAt), QStringLiteral("KS/20261203/083000"));
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { slop }), 1.0);
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { bungkus }), 24.0);
        QCOMPARE(num(*db, "SELECT qty FROM inventory WHERE referensi = 'Konversi Stok' AND jenis = 'OUT'"), 2.0);
        QCOMPARE(num(*db,
                     "SELECT harga_modal FROM inventory WHERE referensi = 'Konversi Stok' AND jenis = 'IN' "
                     "AND qty = 20 AND no_referensi = 'KS/20261203/083000'"),
            20000.0);

        // Counted 21 packs where 24 are recorded: three go out.
        k.penyesuaian(bungkus, 21, QStringLiteral("Hitung ulang"), kAt);
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { bungkus }), 21.0);
        QCOMPARE(num(*db, "SELECT qty FROM inventory WHERE referensi = 'Penyesuaian Stok' AND jenis = 'OUT'"), 3.0);
        k.penyesuaian(slop, 4, QString(), kAt);
        QCOMPARE(num(*db, "SELECT qty FROM inventory WHERE referensi = 'Penyesuaian Stok' AND jenis = 'IN'"), 3.0);
        QCOMPARE(num(*db, "SELECT current_stock FROM produk WHERE id = ?", { slop }), 4.0);
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("isi");
        QTest::addColumn<QString>("message");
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
                k.penyesuaian(slop, qty, QString(), kAt);
            else
                k.konversi(slop, qty, kind == 1 ? slop : pack, isi, kAt);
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
        QVERIFY(ShellSession::signIn(QStringLiteral("kasir1"), PermissionService::kCashierRole, QStringLiteral("K")));
        QMap<qint64, bool> grants;
        for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
            grants.insert(p.id, false);
        PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
        PermissionService::clearCache();
        StokKoreksi k(ct::sourceOf(*db));
        QVERIFY_THROWS_EXCEPTION(DbError, k.penyesuaian(slop, 1, QString(), kAt));
        QCOMPARE(num(*db, "SELECT COUNT(*) FROM inventory"), 0.0);
    }
};

ZORVO_TEST(TstStokKoreksi)
#include "tst_stok_koreksi.moc"
