/*
 * Switches a running admin session to the client role and checks that writes are refused with the
 * exact message and leave the counted tables as they were. One test calls the repositories and
 * StokKoreksi directly through refusalOf(); the other opens a screen, fills it where needed, taps
 * its save button and reads the toast. Both take their cases from a data table, seed two products,
 * set the role and compare a total taken before the write with one taken after it. The role is a
 * global setting, so cleanup() puts it back.
 */
#include "../shell/menu_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "database/db_error.h"
#include "models/setoran_konsinyasi_request.h"
#include "models/tabungan_request.h"
#include "repositories/base/base_biaya_repository.h"
#include "repositories/base/base_konsinyasi_repository.h"
#include "repositories/base/base_konsumen_repository.h"
#include "repositories/base/base_pembelian_repository.h"
#include "repositories/base/base_retur_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "services/app_registry.h"
#include "settings/device_settings_service.h"
#include "stock/stok_koreksi.h"
#include "widgets/awesome_toast.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// One file serves both roles here: the tests change only the role setting and never the database
// behind it.
Database &clientFile()
{
    return DatabaseProvider::instance().database();
}

// Gives an empty text when no toast is up, so a missing message fails the comparison instead of
// dereferencing null.
QString shownMessage(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

// Picks the first product the picker `name` finds for `query`.
void pickProduct(QWidget *page, const QString &name, const QString &query)
{
    // The picker's parts share its name as a prefix: konversiAsal has the field konversiAsalCari
    // and the list konversiAsalList. The pause after typing lets the list fill before its first
    // row is clicked.
    zt::ui::type(zt::ui::need<QLineEdit>(page, name + QStringLiteral("Cari")), query);
    ShellSession::settle();
    auto *list = zt::ui::need<QListView>(page, name + QStringLiteral("List"));
    // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates.
    // With no match, index(0, 0) is invalid and its rectangle empty, so the query must find a
    // seeded product.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ShellSession::settle();
}

// A row of everything a write of these screens leaves behind.
qint64 writtenRows()
{
    // Row counts and stock are added into one number, in which the two seeded products make up 6
    // (3 + 3). Taking 1 from one product and adding 10 to the other would move it by 9, so a
    // stored conversion shows even without a new row. COALESCE is needed because SUM over no
    // products is NULL, which would turn the whole total into NULL.
    return clientFile()
        .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM pembelian) + (SELECT COUNT(*) FROM inventory) + "
                               "(SELECT COUNT(*) FROM retur) + (SELECT COALESCE(SUM(current_stock), 0) FROM produk)"))
        .toLongLong();
}

// Every table a refused write could leave a row in.
qint64 everyRow()
{
    qint64 n = 0;
    // Table names cannot be bound as SQL parameters, so they are joined into the text; they come
    // only from this fixed list. A new table that a refused write could touch has to be added
    // here.
    for (const char *t : { "biaya", "pembelian", "pembelian_detail", "inventory", "retur", "retur_detail",
             "tabungan_mutasi", "konsinyasi_setoran", "penjualan", "pembayaran_hutang", "kunci_tulis" })
        n += clientFile().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)).toLongLong();
    return n;
}

// What the store answers when `write` is called on this PC's file.
QString refusalOf(const QString &write)
{
    // Needs a live session, since the registry is dereferenced at once. The inputs below are kept
    // minimal, often without lines, so the expected message also shows that the role is checked
    // ahead of whatever else the write verifies.
    AppRegistry &r = *AppRegistry::current();
    // The key depends on the write alone, so the call as client and the later one as master carry
    // the same key, for example k-expense.
    const QString key = QStringLiteral("k-") + write;
    try {
        if (write == QLatin1String("expense")) {
            r.get<BaseBiayaRepository>().insertBiaya({ { QStringLiteral("nominal"), 5000 } }, key);
        } else if (write == QLatin1String("purchase") || write == QLatin1String("consignment receipt")) {
            // A consignment receipt goes through the same call as a purchase; only jenis_transaksi
            // in the header tells them apart, and the refusal has to name the right one.
            Row header { { QStringLiteral("no_faktur"), QStringLiteral("PB-1") } };
            if (write != QLatin1String("purchase"))
                header.insert(QStringLiteral("jenis_transaksi"), QStringLiteral("konsinyasi"));
            r.get<BasePembelianRepository>().simpanPembelian(header, {}, nullptr, key);
        } else if (write == QLatin1String("consignment return")) {
            r.get<BasePembelianRepository>().simpanReturKonsinyasi({}, QStringLiteral("RK"), key);
        } else if (write == QLatin1String("consignment payout")) {
            SetoranKonsinyasiRequest q;
            q.idPemasok = 1;
            q.totalSetoran = 5000;
            q.writeKey = key;
            r.get<BaseKonsinyasiRepository>().setorKonsinyasi(q);
        } else if (write == QLatin1String("sales return") || write == QLatin1String("purchase return")) {
            // Both returns share one call as well, and jenis (JUAL or BELI) picks the name used in
            // the refusal.
            const Row header { { QStringLiteral("jenis"),
                                   write == QLatin1String("sales return") ? QStringLiteral("JUAL")
                                                                          : QStringLiteral("BELI") },
                { QStringLiteral("no_retur"), QStringLiteral("RT-1") } };
            r.get<BaseReturRepository>().insertReturTransaction({}, header, std::nullopt, key);
        } else if (write == QLatin1String("savings deposit")) {
            SetorTabunganRequest q;
            q.idKonsumen = 1;
            q.nominal = 5000;
            q.writeKey = key;
            r.get<BaseKonsumenRepository>().setorTabungan(q);
        } else if (write == QLatin1String("savings withdrawal")) {
            TarikTabunganRequest q;
            q.idKonsumen = 1;
            q.nominal = 5000;
            q.writeKey = key;
            r.get<BaseKonsumenRepository>().tarikTabungan(q);
        } else if (write == QLatin1String("rental extension")) {
            // The rental calls get no write key, and the test inserts no sale for the id they
            // name: as client the refusal has to come before that matters.
            PerpanjangSewaInput q;
            q.idPenjualan = 1;
            q.waktuKembaliBaru = QDateTime::currentDateTime().addDays(1);
            r.get<BaseTransaksiRepository>().perpanjangSewa(q);
        } else if (write == QLatin1String("rental return")) {
            PengembalianSewaInput q;
            q.idPenjualan = 1;
            r.get<BaseTransaksiRepository>().prosesPengembalianSewa(q);
        } else if (write == QLatin1String("stock conversion")) {
            StokKoreksi(localDatabaseSource()).konversi(1, 1, 2, 10, QDateTime::currentDateTime(), key);
        } else if (write == QLatin1String("stock count")) {
            // 3 is the seeded stock and 8 the counted one, the same count the screen test types.
            StokKoreksi(localDatabaseSource()).penyesuaian(1, 3, 8, {}, QDateTime::currentDateTime(), key);
        } else {
            // Returned as text so that a misspelt row in the data table fails the comparison
            // instead of looking like an accepted write.
            return QStringLiteral("unknown write ") + write;
        }
    } catch (const DbError &e) {
        // Only a DbError counts as a refusal; another exception type leaves this function and is
        // not mistaken for one.
        return e.message();
    }
    return {};
}

} // namespace

// Stock and money a push does not carry cannot be written on a LAN client:
// its screens say where to record it, and nothing is stored.
class TstLanClientWrites : public zt::TestCase {
    Q_OBJECT

private slots:
    // A failed QCOMPARE returns from the test at once, so the role is reset here and not only at
    // the end of a test; otherwise the next test would start as a client. This slot hides the base
    // class's own, which therefore has to be called explicitly.
    void cleanup()
    {
        ShellSession::closeDialogs();
        DeviceSettingsService::instance().setDeviceRole(DeviceRole::master);
        zt::TestCase::cleanup();
    }

    // The rule is the write's own: called without any page (a page that
    // forgot to ask, a controller of another screen), the store refuses it
    // and leaves no row.
    void theStoreRefusesTheWriteItself_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("what");
        // The first text selects the branch in refusalOf() and names the row, the second is the
        // start of the expected message. A new write needs both a row here and a branch there.
        const QList<std::pair<const char *, const char *>> rows {
            { "expense", "Pengeluaran (biaya)" },
            { "purchase", "Pembelian" },
            { "consignment receipt", "Penerimaan konsinyasi" },
            { "consignment return", "Retur konsinyasi" },
            { "consignment payout", "Setoran konsinyasi" },
            { "sales return", "Retur penjualan" },
            { "purchase return", "Retur pembelian" },
            { "savings deposit", "Setoran tabungan" },
            { "savings withdrawal", "Penarikan tabungan" },
            { "rental extension", "Perpanjangan sewa" },
            { "rental return", "Pengembalian sewa" },
            { "stock conversion", "Konversi stok" },
            { "stock count", "Penyesuaian stok (opname)" },
        };
        for (const auto &[write, what] : rows)
            QTest::newRow(write) << QString::fromLatin1(write) << QString::fromLatin1(what);
    }

    void theStoreRefusesTheWriteItself()
    {
        QFETCH(QString, write);
        QFETCH(QString, what);
        MenuSession s(QStringLiteral("admin"));
        for (const char *name : { "Rokok Slop", "Rokok Bungkus" })
            clientFile().insert(QStringLiteral("produk"),
                { { QStringLiteral("nama"), QString::fromLatin1(name) }, { QStringLiteral("use_stock"), 1 },
                    { QStringLiteral("current_stock"), 3.0 }, { QStringLiteral("harga_modal"), 1000.0 } });
        DeviceSettingsService::instance().setDeviceRole(DeviceRole::client);
        // Counted after the seeding and the role change, so a difference can only come from the
        // refused call.
        const qint64 before = everyRow();
        QCOMPARE(refusalOf(write),
            what
                + QStringLiteral(" tidak dapat dicatat di perangkat Client Multi Zorvo karena tidak ikut terkirim ke "
                                 "Master. Catat di perangkat Master."));
        QCOMPARE(everyRow(), before);
        // The master's own file takes the same call to its own checks.
        DeviceSettingsService::instance().setDeviceRole(DeviceRole::master);
        // Only the client message is ruled out: as master the same thin input may still be stored
        // or fail for a reason of its own.
        QVERIFY(!refusalOf(write).contains(QLatin1String("Client Multi Zorvo")));
    }

    void aClientLeavesTheWriteToTheMaster_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("fill"); // the conversion and count screens save only what is typed
        QTest::newRow("purchase") << QStringLiteral("PembelianPage") << QStringLiteral("pembelianSimpan")
                                  << QStringLiteral("Pembelian") << false;
        QTest::newRow("purchase return") << QStringLiteral("ReturBeliPage") << QStringLiteral("returBeliProses")
                                         << QStringLiteral("Retur pembelian") << false;
        QTest::newRow("consignment receipt")
            << QStringLiteral("KonsinyasiTerimaPage") << QStringLiteral("konsinyasiSimpan")
            << QStringLiteral("Penerimaan konsinyasi") << false;
        QTest::newRow("stock conversion") << QStringLiteral("KonversiPage") << QStringLiteral("konversiSimpan")
                                          << QStringLiteral("Konversi stok") << true;
        QTest::newRow("stock count") << QStringLiteral("PenyesuaianStokPage") << QStringLiteral("penyesuaianSimpan")
                                     << QStringLiteral("Penyesuaian stok (opname)") << true;
    }

    void aClientLeavesTheWriteToTheMaster()
    {
        QFETCH(QString, screen);
        QFETCH(QString, button);
        QFETCH(QString, what);
        QFETCH(bool, fill);
        MenuSession s(QStringLiteral("admin"));
        for (const char *name : { "Rokok Slop", "Rokok Bungkus" })
            clientFile().insert(QStringLiteral("produk"),
                { { QStringLiteral("nama"), QString::fromLatin1(name) }, { QStringLiteral("use_stock"), 1 },
                    { QStringLiteral("current_stock"), 3.0 }, { QStringLiteral("harga_modal"), 1000.0 } });
        // Set before the screen is created, so a page that reads the role while being built
        // already sees a client.
        DeviceSettingsService::instance().setDeviceRole(DeviceRole::client);
        s.app.push(ScreenCatalog::create(screen));
        ShellSession::settle();
        QWidget *page = s.app.currentScreen();
        QVERIFY(page);
        // The conversion needs two different products, a quantity and a content; the count needs
        // one product and the counted stock. The branch below takes every other row with `fill`
        // set to be the count screen, so another such screen needs its own branch.
        if (screen == QLatin1String("KonversiPage")) {
            pickProduct(page, QStringLiteral("konversiAsal"), QStringLiteral("slop"));
            pickProduct(page, QStringLiteral("konversiTujuan"), QStringLiteral("bungkus"));
            zt::ui::type(page, "konversiQty", QStringLiteral("1"));
            zt::ui::type(page, "konversiIsi", QStringLiteral("10"));
        } else if (fill) {
            pickProduct(page, QStringLiteral("penyesuaianProduk"), QStringLiteral("bungkus"));
            zt::ui::type(page, "penyesuaianFisik", QStringLiteral("8"));
        }
        const qint64 before = writtenRows();
        auto *save = zt::ui::need<QPushButton>(page, button);
        // The button has to stay enabled on a client: a disabled one would swallow the tap and the
        // user would never read where to record the write.
        QVERIFY(save->isEnabled());
        zt::ui::tap(save);
        ShellSession::settle();
        QCOMPARE(shownMessage(&s.app),
            what
                + QStringLiteral(" tidak dapat dicatat di perangkat Client Multi Zorvo karena tidak ikut terkirim ke "
                                 "Master. Catat di perangkat Master."));
        // The user stays on the same page after the refusal, which the pointer taken before the
        // tap proves.
        QCOMPARE(s.app.currentScreen(), page);
        QCOMPARE(writtenRows(), before);
    }
};

ZORVO_TEST(TstLanClientWrites)
#include "tst_lan_client_writes.moc"
