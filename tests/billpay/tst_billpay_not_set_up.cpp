#include "billpay_fixture.h"
#include "screens/billpay/ppob_pages.h"
#include "screenshot_ui.h"
#include "services/maker_services.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>

namespace ui = zt::ui;

// A build without the bill-payment service's address: the page says so at
// once, offers no sign-in, and nothing is sent anywhere.
class TstBillpayNotSetUp : public zt::TestCase {
    Q_OBJECT

private slots:
    void pageSaysTheServiceIsNotSetUp()
    {
        PpobStub stub; // listening, but named nowhere
        billpay::PpobApiService api;
        QWidget window;
        window.resize(900, 700);
        window.show();
        auto *page = new PpobMenuPage(&window, &api);
        page->resize(900, 700);
        page->show();
        QLabel *text = ui::need<QLabel>(page, "ppobMenuNotSetUpText");
        QVERIFY(ui::waitUntil([text] { return text->isVisible(); }));
        QCOMPARE(text->text(), MakerServices::notSetUpText(MakerServices::Service::BillPay));
        auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("ppobAuthTabs"));
        QVERIFY(!tabs || !tabs->isVisible());
        QVERIFY(!ui::need(page, "ppobMenuHistory")->isVisible());
        QVERIFY(!ui::need(page, "ppobMenuLogout")->isVisible());
        zt::saveScreenshot(page, QStringLiteral("ppob_not_set_up"));
        QTest::qWait(50);
        QVERIFY(stub.requests().isEmpty());

        // A call made anyway answers with the same words, without sending.
        Completion c;
        api.verifyToken(page, c.sink());
        QVERIFY(c.wait());
        QCOMPARE(c.message(), MakerServices::notSetUpText(MakerServices::Service::BillPay));
        QVERIFY(stub.requests().isEmpty());
    }
};

ZORVO_TEST(TstBillpayNotSetUp)
#include "tst_billpay_not_set_up.moc"
