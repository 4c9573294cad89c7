/*
 * Tests the payout to a supplier for consignment goods that were sold and not returned. The
 * repository lists the lines still owed, KonsinyasiSetoranModel ticks and totals them, and
 * setorKonsinyasi stores the payout, marks its lines as settled and books an expense. Since time
 * passes between reading and paying, several tests change the data in between and expect a refusal
 * or a smaller amount. The engine-driven tests call the repository directly; the page tests drive
 * the same steps through a MenuSession. Nearly all the expected amounts follow from the sales that
 * seed writes.
 */
#include "../shell/menu_fixture.h"
#include "engines.h"
#include "screenshot_ui.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "formats/iso_date.h"
#include "repositories/mysql/mysql_konsinyasi_repository.h"
#include "repositories/sqlite/sqlite_konsinyasi_repository.h"
#include "screens/stock/konsinyasi_setoran_page.h"
#include "settings/device_settings_service.h"
#include "stock/konsinyasi_setoran_model.h"
#include "widgets/awesome_toast.h"

#include <QListView>
#include <QPointer>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// The ids that seed hands back for later queries and returns.
struct Shop {
    qint64 pemasok = 0;
    qint64 kue = 0;
};

// A supplier with one consignment product, and its sales: two completed
// (one partly returned), one held bill, one fully returned.
Shop seed(Database &db)
{
    Shop s;
    s.pemasok = stock_test::addPemasok(db, QStringLiteral("Bu Sari"), QStringLiteral("0811"));
    // The supplier is owed harga_modal, 3.000 a unit, not the selling price of 5.000 used in the
    // sales below.
    s.kue = ct::addProduk(db,
        { { QStringLiteral("nama"), QStringLiteral("Kue Lapis") }, { QStringLiteral("is_konsinyasi"), 1 },
            { QStringLiteral("id_pemasok"), s.pemasok }, { QStringLiteral("harga_modal"), 3000.0 } });
    auto sale = [&](const char *faktur, const char *status, double qty) {
        ct::addSale(db,
            { { QStringLiteral("no_faktur"), QString::fromLatin1(faktur) },
                { QStringLiteral("status"), QString::fromLatin1(status) } },
            { { { QStringLiteral("id_produk"), s.kue }, { QStringLiteral("nama_produk"), QStringLiteral("Kue Lapis") },
                { QStringLiteral("harga"), 5000.0 }, { QStringLiteral("jumlah"), qty },
                { QStringLiteral("subtotal"), 5000.0 * qty }, { QStringLiteral("is_konsinyasi"), 1 } } });
    };
    // A return points to its sale by invoice number, not by row id. The header goes in first
    // because the detail row needs its id.
    auto retur = [&](const char *faktur, double qty) {
        const qint64 id = db.insert(QStringLiteral("retur"),
            { { QStringLiteral("jenis"), QStringLiteral("JUAL") },
                { QStringLiteral("no_retur"), QString(QStringLiteral("RJ-") + QString::fromLatin1(faktur)) },
                { QStringLiteral("no_faktur_asal"), QString::fromLatin1(faktur) },
                { QStringLiteral("tanggal"), IsoDate::now() } });
        db.insert(QStringLiteral("retur_detail"),
            { { QStringLiteral("id_retur"), id }, { QStringLiteral("id_produk"), s.kue },
                { QStringLiteral("qty"), qty } });
    };
    // F1 keeps 3 - 1 = 2 units and F2 keeps 2, so each owes 6.000 and the supplier 12.000 in all.
    // F3 is not completed and F4 keeps 1 - 1 = 0, so neither adds anything.
    sale("F1", "completed", 3);
    retur("F1", 1);
    sale("F2", "completed", 2);
    sale("F3", "pending", 4);
    sale("F4", "completed", 1);
    retur("F4", 1);
    return s;
}

// The caller owns the repository it gets. A second call on the same database gives another one,
// which the "paid" case uses to stand for another page.
std::unique_ptr<BaseKonsinyasiRepository> konsinyasiOn(const QString &engine, Database &db)
{
    return ct::repository<BaseKonsinyasiRepository, SqliteKonsinyasiRepository, MysqlKonsinyasiRepository>(engine, db);
}

// The payout as the page asks it after reading what the supplier is owed.
SetoranKonsinyasiRequest requestAsShown(BaseKonsinyasiRepository &repo, qint64 pemasok)
{
    // No line is toggled here, and the model starts with every line ticked, so the request asks
    // for all that is owed. The total is the one computed at reading time and goes out of date if
    // the sales change later.
    KonsinyasiSetoranModel m;
    m.setLines(repo.getBarangKonsinyasiLaku(pemasok));
    SetoranKonsinyasiRequest r;
    r.idPemasok = pemasok;
    r.idPenjualanDetails = m.selectedIds();
    r.totalSetoran = m.total();
    return r;
}

// A customer's return of `qty` units of the product from sale F2.
void returnFromF2(Database &db, qint64 product, double qty)
{
    // Written straight to the tables, past any check a return page would make. RJ-F2 does not
    // clash with the numbers from seed, which are RJ-F1 and RJ-F4.
    const qint64 id = db.insert(QStringLiteral("retur"),
        { { QStringLiteral("jenis"), QStringLiteral("JUAL") }, { QStringLiteral("no_retur"), QStringLiteral("RJ-F2") },
            { QStringLiteral("no_faktur_asal"), QStringLiteral("F2") },
            { QStringLiteral("tanggal"), IsoDate::now() } });
    db.insert(QStringLiteral("retur_detail"),
        { { QStringLiteral("id_retur"), id }, { QStringLiteral("id_produk"), product },
            { QStringLiteral("qty"), qty } });
}

QString toastOn(QWidget *w)
{
    // With no toast showing this gives an empty string, so a text check fails with a message
    // instead of a crash.
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

} // namespace

class TstKonsinyasiSetoran : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // There is no FakturHelper repository to unregister here, because these tests take only
        // addPemasok from the stock fixture.
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void onlyWhatSoldAndWasKeptIsOwed_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void onlyWhatSoldAndWasKeptIsOwed()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsinyasiOn(engine, *db);
        const Shop s = seed(*db);
        KonsinyasiSetoranModel m;
        m.setLines(repo->getBarangKonsinyasiLaku(s.pemasok));
        // F1 less its return, F2 whole; the held bill and the fully returned F4 owe nothing.
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.index(0, 0).data(KonsinyasiSetoranModel::InvoiceRole).toString(), QStringLiteral("Inv: F1"));
        // F1 sold 3 and took 1 back, so the line shows 2.0 at the supplier's price of 3.000.
        QCOMPARE(
            m.index(0, 0).data(KonsinyasiSetoranModel::DetailRole).toString(), QStringLiteral("2.0 laku x Rp 3.000"));
        QCOMPARE(m.total(), 12000.0);
        // Row 1 is F2: unticking it takes 6.000 off the total, and the second toggle ticks it
        // again so that the payout below covers both lines.
        m.toggle(1);
        QCOMPARE(m.total(), 6000.0);
        m.toggle(1);

        SetoranKonsinyasiRequest r;
        r.idPemasok = s.pemasok;
        r.idPenjualanDetails = m.selectedIds();
        r.totalSetoran = m.total();
        r.jenisKas = QStringLiteral("Kas");
        const QStringList tables { QStringLiteral("konsinyasi_setoran"), QStringLiteral("konsinyasi_setoran_detail"),
            QStringLiteral("penjualan_detail"), QStringLiteral("biaya") };
        // The tables listed are those a payout touches: its header, its details, the sale lines it
        // settles and the expense.
        const QString error = ct::faultAtEveryStatement(*db, tables, [&] { repo->setorKonsinyasi(r); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Once paid, the lines must leave the list, or the next payout would offer them again.
        QVERIFY(repo->getBarangKonsinyasiLaku(s.pemasok).isEmpty());
        QCOMPARE(
            db->scalar(QStringLiteral("SELECT nominal FROM biaya WHERE kategori = 'Setoran Konsinyasi'")).toDouble(),
            12000.0);
    }

    // The payout page open twice, or the list read before a sale changed:
    // a line no longer owed is never paid, and nothing of the payout is kept.
    void aLineNoLongerOwedIsNotPaid_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        // The engines are spelled out instead of taken from addEngineRows because each is combined
        // with three changes, giving six rows.
        for (const char *e : { "sqlite", "mysql" }) {
            const QString engine = QString::fromLatin1(e);
            QTest::addRow("%s paid on another page", e)
                << engine << QStringLiteral("paid")
                << QStringLiteral("Setoran tidak disimpan: Kue Lapis (Inv: F1), Kue Lapis (Inv: F2) sudah disetor ke "
                                  "pemasok. Muat ulang tagihan lalu setor sisanya.");
            // Only this fragment is compared for a deleted sale, so the test does not fix how the
            // message names the line. The other two cases expect the complete message.
            QTest::addRow("%s sale deleted since", e)
                << engine << QStringLiteral("deleted") << QStringLiteral(" tidak lagi terjual (dihapus atau diretur)");
            // Only F2 is named, but F1, which is still owed, is not paid either: one bad line
            // refuses the whole request.
            QTest::addRow("%s returned whole since", e)
                << engine << QStringLiteral("returned")
                << QStringLiteral("Setoran tidak disimpan: Kue Lapis (Inv: F2) tidak lagi terjual (dihapus atau "
                                  "diretur). Muat ulang tagihan lalu setor sisanya.");
        }
    }
    void aLineNoLongerOwedIsNotPaid()
    {
        QFETCH(QString, engine);
        QFETCH(QString, change);
        QFETCH(QString, error);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsinyasiOn(engine, *db);
        const Shop s = seed(*db);
        // What the page read when it opened.
        const SetoranKonsinyasiRequest r = requestAsShown(*repo, s.pemasok);
        QCOMPARE(r.totalSetoran, 12000.0);
        if (change == QLatin1String("paid")) {
            // Pays the very same request through a second repository, as another open page would.
            konsinyasiOn(engine, *db)->setorKonsinyasi(r);
        } else if (change == QLatin1String("deleted")) {
            // The id is read first because both deletes need it, and the sale lines go before the
            // sale they refer to.
            const QVariant f2 = db->scalar(QStringLiteral("SELECT id FROM penjualan WHERE no_faktur = 'F2'"));
            db->exec(QStringLiteral("DELETE FROM penjualan_detail WHERE id_penjualan = ?"), { f2 });
            db->exec(QStringLiteral("DELETE FROM penjualan WHERE id = ?"), { f2 });
        } else {
            // Two units are all that F2 sold, so nothing of that line is owed any more.
            returnFromF2(*db, s.kue, 2.0);
        }
        const QStringList tables { QStringLiteral("konsinyasi_setoran"), QStringLiteral("konsinyasi_setoran_detail"),
            QStringLiteral("penjualan_detail"), QStringLiteral("biaya") };
        // Taken after the change, so in the "paid" case it already contains the first payout. The
        // comparison below then measures only what the refused call did.
        const ct::Snapshot before = ct::snapshot(*db, tables);
        try {
            repo->setorKonsinyasi(r);
            // Reached only if the payout goes through; a refusal arrives as a DbError with the
            // text for the user.
            QFAIL("a line no longer owed was paid out");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
        QVERIFY(ct::snapshot(*db, tables) == before);
        // The refusal must also end its transaction. One left open would take in the writes that
        // follow on this connection.
        QCOMPARE(db->transactionDepth(), 0);
        // In the "paid" case the single expense is the first payout's; in the others nothing was
        // ever paid.
        QCOMPARE(
            ct::number(*db, QStringLiteral("SELECT COUNT(*) FROM biaya")), change == QLatin1String("paid") ? 1.0 : 0.0);
    }

    // The page lists 12.000 owed; a customer returns one unit of F2 (its line
    // is unpaid, so the return is allowed); the payout then pays 9.000, as
    // payout and expense, never the 12.000 the page read.
    void aPayoutPaysWhatTheLinesStillOwe_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void aPayoutPaysWhatTheLinesStillOwe()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = konsinyasiOn(engine, *db);
        const Shop s = seed(*db);
        const SetoranKonsinyasiRequest r = requestAsShown(*repo, s.pemasok);
        QCOMPARE(r.totalSetoran, 12000.0);
        // One unit less on F2 lowers the debt by 3.000, from 12.000 to 9.000, while r still
        // carries the old total.
        returnFromF2(*db, s.kue, 1.0);
        double paid = 0;
        // The optional second argument returns the amount really paid, which may be lower than
        // r.totalSetoran.
        const qint64 payout = repo->setorKonsinyasi(r, &paid);
        QCOMPARE(paid, 9000.0);
        QCOMPARE(
            ct::number(*db, QStringLiteral("SELECT total_setoran FROM konsinyasi_setoran WHERE id = ?"), { payout }),
            9000.0);
        // Summing every expense also shows that no other amount was booked beside the 9.000.
        QCOMPARE(ct::number(*db, QStringLiteral("SELECT SUM(nominal) FROM biaya")), 9000.0);
    }

    // Two payout pages read the same lines; the second to pay is refused
    // and stays open with what it shows.
    void theSecondPageIsRefused()
    {
        MenuSession s(QStringLiteral("admin"));
        Database &db = DatabaseProvider::instance().database();
        seed(db);
        s.app.push(ScreenCatalog::create(QStringLiteral("KonsinyasiSetoranPage")));
        ShellSession::settle();
        // The QPointer turns null if the page is deleted, so the checks further down can tell a
        // closed page from one that stayed without touching freed memory.
        QPointer<KonsinyasiSetoranPage> stale = qobject_cast<KonsinyasiSetoranPage *>(s.app.currentScreen());
        QVERIFY(stale);
        // Both pages have to be open before either one pays, so that each has read the same two
        // unpaid lines.
        s.app.push(ScreenCatalog::create(QStringLiteral("KonsinyasiSetoranPage")));
        ShellSession::settle();
        auto *first = qobject_cast<KonsinyasiSetoranPage *>(s.app.currentScreen());
        QVERIFY(first && first != stale);
        zt::ui::click(zt::ui::need<QPushButton>(first, "setoranBayar"));
        ShellSession::settle();
        // The payout closes the first page and uncovers the one below it.
        QCOMPARE(s.app.currentScreen(), stale.data());
        // Coming back to the front does not reload this page. It still offers the 12.000 that has
        // just been paid, which is what makes the next click a second payout of the same lines.
        QCOMPARE(zt::ui::need<QLabel>(stale, "setoranTotal")->text(), QStringLiteral("Rp 12.000"));
        zt::ui::click(zt::ui::need<QPushButton>(stale, "setoranBayar"));
        ShellSession::settle();
        // stale is tested first because a null pointer here means that the page was closed.
        QVERIFY2(stale && s.app.currentScreen() == stale, "the second payout was stored and closed its page");
        // The page puts its own prefix before the repository's message; only the beginning is
        // compared, up to the first line named.
        QVERIFY2(toastOn(&s.app).startsWith(QStringLiteral("Gagal memproses setoran: Setoran tidak disimpan: Kue Lapis "
                                                           "(Inv: F1)")),
            qPrintable(toastOn(&s.app)));
        zt::saveScreenshot(&s.app, QStringLiteral("consignment_settlement_refused"));
        // One expense of 12.000 and two detail rows, for F1 and F2, are exactly the first page's
        // payout.
        QCOMPARE(ct::number(db, QStringLiteral("SELECT COUNT(*) FROM biaya")), 1.0);
        QCOMPARE(ct::number(db, QStringLiteral("SELECT SUM(nominal) FROM biaya")), 12000.0);
        QCOMPARE(ct::number(db, QStringLiteral("SELECT COUNT(*) FROM konsinyasi_setoran_detail")), 2.0);
    }

    void pageTicksEveryLineAndPays()
    {
        MenuSession s(QStringLiteral("admin"));
        const Shop shop = seed(DatabaseProvider::instance().database());
        (void)shop;
        s.app.push(ScreenCatalog::create(QStringLiteral("KonsinyasiSetoranPage")));
        ShellSession::settle();
        auto *page = qobject_cast<KonsinyasiSetoranPage *>(s.app.currentScreen());
        QVERIFY(page);
        auto *list = zt::ui::need<QListView>(page, "setoranList");
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(zt::ui::need<QLabel>(page, "setoranTotal")->text(), QStringLiteral("Rp 12.000"));
        auto *pay = zt::ui::need<QPushButton>(page, "setoranBayar");
        QVERIFY(pay->isEnabled());
        zt::saveScreenshot(&s.app, QStringLiteral("consignment_settlement"));
        // Every line starts ticked, so one click on each row unticks both.
        for (int row : { 0, 1 })
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
        ShellSession::settle();
        QCOMPARE(zt::ui::need<QLabel>(page, "setoranTotal")->text(), QStringLiteral("Rp 0"));
        // With nothing ticked there is nothing to pay, and the button is disabled.
        QVERIFY(!pay->isEnabled());
        // Ticks F2 again, so the payout covers 2 x 3.000 = 6.000 and leaves F1 owed.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        ShellSession::settle();
        QVERIFY(pay->isEnabled());
        // The spaces around the note are there to be removed: the expense text below ends in
        // "(minggu 1)".
        zt::ui::type(page, "setoranCatatan", QStringLiteral("  minggu 1  "));
        zt::ui::click(pay);
        ShellSession::settle();
        QVERIFY(s.app.currentScreen() != page);
        // The toast is looked up from the application window, since the page that caused it is no
        // longer the current screen.
        QCOMPARE(toastOn(&s.app), QStringLiteral("Setoran konsinyasi Rp 6.000 berhasil!"));
        QCOMPARE(DatabaseProvider::instance()
                     .database()
                     .scalar(QStringLiteral("SELECT deskripsi FROM biaya WHERE kategori = 'Setoran Konsinyasi'"))
                     .toString(),
            QStringLiteral("Setoran Konsinyasi - Bu Sari (minggu 1)"));
    }

    // On a LAN client's own file the payout, an expense no push carries, is
    // refused with where to record it.
    void aClientLeavesThePayoutToTheMaster()
    {
        MenuSession s(QStringLiteral("admin"));
        seed(DatabaseProvider::instance().database());
        // The role is set before the page is created, so it applies during the page's whole life.
        DeviceSettingsService::instance().setDeviceRole(DeviceRole::client);
        s.app.push(ScreenCatalog::create(QStringLiteral("KonsinyasiSetoranPage")));
        ShellSession::settle();
        auto *page = qobject_cast<KonsinyasiSetoranPage *>(s.app.currentScreen());
        QVERIFY(page);
        // The button can still be pressed on a client. The refusal comes on the click, the page
        // stays open and no expense is written.
        zt::ui::click(zt::ui::need<QPushButton>(page, "setoranBayar"));
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), page);
        QCOMPARE(toastOn(&s.app),
            QStringLiteral("Setoran konsinyasi tidak dapat dicatat di perangkat Client Multi Zorvo karena tidak ikut "
                           "terkirim ke Master. Catat di perangkat Master."));
        QCOMPARE(
            DatabaseProvider::instance().database().scalar(QStringLiteral("SELECT COUNT(*) FROM biaya")).toLongLong(),
            0);
        // The settings service is one shared instance that outlives this test, so the role is put
        // back for the tests that follow.
        DeviceSettingsService::instance().setDeviceRole(DeviceRole::master);
    }
};

ZORVO_TEST(TstKonsinyasiSetoran)
#include "tst_konsinyasi_setoran.moc"
