// The dashboard in the window as the shop owner uses it: a split sale shown
// under the cash types that took it, and an expense recorded through the
// dashboard's "Biaya" page in the figures once the owner comes back.
#include "menu_fixture.h"
#include "screens/cash/biaya_page.h"
#include "screens/home/home_page.h"
#include "screenshot_ui.h"
#include "services/analytics_service.h"
#include "test_case.h"
#include "test_registry.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QSettings>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

QString S(const char *t)
{
    return QString::fromUtf8(t);
}

// A missing label gives "(tidak ada)" instead of a null dereference, so the comparison that uses
// the result fails with readable text.
QString text(const QObject *root, const QString &name)
{
    auto *l = zt::ui::find<QLabel>(root, name);
    return l ? l->text() : QStringLiteral("(tidak ada)");
}

// Returns the id of the new row, which the split payments need as their id_penjualan. The amount
// paid is set equal to the total. "Split" as the cash type goes with rows in penjualan_pembayaran
// that hold the real cash types.
qint64 sale(Database &db, const char *faktur, double total, const char *kas, double kembalian = 0)
{
    return db.insert(S("penjualan"),
        { { S("no_faktur"), S(faktur) }, { S("tanggal"), IsoDate::now() }, { S("status"), S("completed") },
            { S("total"), total }, { S("bayar"), total }, { S("kembalian"), kembalian }, { S("is_hutang"), 0 },
            { S("jenis_kas"), S(kas) } });
}

// The cash types of the popup, "Kas Rp 12.000 | Transfer BCA Rp 2.500".
QString popupRows(HomePage *page, const QString &screenshot)
{
    zt::ui::click(zt::ui::need(page, "homeSaldoKas"));
    // The outcome of the wait is ignored: a popup that has not come up after 2000 ms gives "(tanpa
    // popup)" below, which then shows in the failed comparison.
    zt::ui::waitUntil([] { return zt::ui::topLevel<QDialog>(S("homeKasPopup")) != nullptr; }, 2000);
    QDialog *popup = zt::ui::topLevel<QDialog>(S("homeKasPopup"));
    if (!popup)
        return QStringLiteral("(tanpa popup)");
    QStringList rows;
    for (const QLabel *l : popup->findChildren<QLabel *>()) {
        // The prefix is 14 characters long, so mid(14) leaves the cash type: homeKasAmount_Kas
        // with the text "Rp 12.000" becomes "Kas Rp 12.000".
        if (l->objectName().startsWith(QLatin1String("homeKasAmount_")))
            rows << l->objectName().mid(14) + u' ' + l->text();
    }
    // Sorted so that the joined text does not depend on the order in which findChildren meets the
    // labels.
    rows.sort();
    zt::saveScreenshot(popup, screenshot);
    // Closed and settled before returning, since the popup is looked up by name among the
    // top-level dialogs and the next call must find its own.
    zt::ui::click(zt::ui::need(popup, "homeKasPopupClose"));
    ShellSession::settle();
    return rows.join(QStringLiteral(" | "));
}

} // namespace

class TstDashboardRoundTrip : public zt::TestCase {
    Q_OBJECT

private slots:
    // A failed check leaves the test at once, perhaps with the popup still open, so dialogs are
    // closed before the base class cleans up.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void splitSaleAndExpenseThroughTheWindow()
    {
        // The consent question answered: nothing over the dashboard.
        QSettings().setValue(S("analytics_has_prompted"), true);
        QSettings().setValue(S("analytics_consent"), false);
        AnalyticsService::instance().init();
        MenuSession s(S("admin"));
        Database &db = DBHelper::database();
        db.insert(S("jenis_kas"), { { S("nama"), S("Transfer BCA") }, { S("is_default"), 0 }, { S("is_active"), 1 } });
        sale(db, "INV-1", 7000, "Kas");
        // 7,500 paid Kas 5,000 + Transfer BCA 2,500.
        const qint64 split = sale(db, "INV-2", 7500, "Split");
        // With these rows Kas has 7,000 + 5,000 = 12,000 and Transfer BCA 2,500, together the
        // 14,500 of the dashboard.
        for (auto [kas, nominal] : { std::pair { "Kas", 5000.0 }, { "Transfer BCA", 2500.0 } })
            db.insert(S("penjualan_pembayaran"),
                { { S("id_penjualan"), split }, { S("jenis_kas"), S(kas) }, { S("nominal"), nominal } });

        s.nav()->shell()->select(8);
        ShellSession::settle();
        auto *home = s.app.findChild<HomePage *>();
        QVERIFY(home);
        QVERIFY(home->isVisible());
        QCOMPARE(text(home, S("homeSaldoKasAmount")), S("Rp 14.500"));
        QCOMPARE(popupRows(home, S("home_kas_popup_split")), S("Kas Rp 12.000 | Transfer BCA Rp 2.500"));

        // 10,000 from Kas through the dashboard's "Biaya" page, then back.
        zt::ui::tap(zt::ui::need(home, "homeQuickBiaya"));
        auto *biaya = qobject_cast<BiayaPage *>(s.app.currentScreen());
        QVERIFY(biaya);
        zt::ui::type(biaya, "biayaKategori", S("Es batu"));
        zt::ui::type(biaya, "biayaNominal", S("10.000"));
        auto *kas = zt::ui::need<QComboBox>(biaya, "biayaJenisKas");
        // findText gives -1 for a cash type that is not in the list, which would clear the
        // selection.
        kas->setCurrentIndex(kas->findText(S("Kas")));
        zt::ui::tap(zt::ui::need(biaya, "biayaSimpan"));
        // The dot in the typed "10.000" separates thousands, so the stored amount must be 10000
        // and not 10.
        QCOMPARE(db.scalar(S("SELECT COUNT(*) FROM biaya WHERE jenis_kas = 'Kas' AND nominal = 10000")).toInt(), 1);
        zt::ui::tap(zt::ui::need(biaya, "biayaBack"));
        // The pointer was fetched before the expense page opened, so the same dashboard object has
        // to come back.
        QVERIFY(zt::ui::waitUntil([&] { return home->isVisible(); }));

        // No "Muat Ulang" pressed: the figures are those of now.
        QCOMPARE(text(home, S("homeSaldoKasAmount")), S("Rp 4.500"));
        // The expense comes off Kas alone, 12,000 - 10,000 = 2,000; the total falls from 14,500 to
        // 4,500.
        QCOMPARE(popupRows(home, S("home_kas_popup_after_expense")), S("Kas Rp 2.000 | Transfer BCA Rp 2.500"));
        zt::saveScreenshot(&s.app, QStringLiteral("home_after_expense"));
    }
};

ZORVO_TEST(TstDashboardRoundTrip)
#include "tst_dashboard_round_trip.moc"
