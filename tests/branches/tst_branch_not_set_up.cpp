#include "../shell/menu_fixture.h"
#include "branches/cloud_branch_sync_service.h"
#include "database/db_error.h"
#include "database/secret_store.h"
#include "screens/branches/kirim_data_pusat_page.h"
#include "screens/branches/pantau_cabang_page.h"
#include "screenshot_ui.h"
#include "services/maker_services.h"
#include "sync_stub.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"
#include "widgets/awesome_helper.h"

#include <QLabel>
#include <QTest>
#include <memory>

namespace {

// Every use fails loudly: the pages must not reach the keychain at all
// when there is no service to talk to.
class UntouchableStore final : public SecretStore {
public:
    std::optional<QString> read(const QString &) override { throw DbError(QStringLiteral("keychain dibaca")); }
    void write(const QString &, const QString &) override { throw DbError(QStringLiteral("keychain ditulis")); }
    void remove(const QString &) override { throw DbError(QStringLiteral("keychain dihapus")); }
};

} // namespace

// A build without the branch cloud sync service's address: the branch's page
// says so before anything else, and the head office's page cannot pull.
class TstBranchNotSetUp : public zt::TestCase {
    Q_OBJECT

private slots:
    void branchPageSaysTheServiceIsNotSetUp()
    {
        SecretStore::install(std::make_unique<UntouchableStore>());
        SyncStub stub; // listening, but named nowhere
        QWidget window;
        window.resize(1000, 700);
        window.show();
        auto *page = new KirimDataPusatPage(&window);
        page->resize(1000, 700);
        page->show();
        QLabel *text = zt::ui::need<QLabel>(page, "kirimDataNotSetUpText");
        QVERIFY(zt::ui::waitUntil([text] { return text->isVisible(); }));
        QCOMPARE(text->text(), MakerServices::notSetUpText(MakerServices::Service::CloudSync));
        // No pairing form, no push button, no toast of a failed keychain read.
        QVERIFY(!zt::ui::need(page, "kirimDataStack")->isVisible());
        QVERIFY(!AwesomeHelper::currentToast(AwesomeHelper::toastHost(page)));
        zt::saveScreenshot(&window, QStringLiteral("branches_kirim_not_set_up"));
        QTest::qWait(50);
        QVERIFY(stub.requests().isEmpty());
    }

    // Opened from the all-menu, as the head office would.
    void headOfficePageSaysSoAndOffersNoCloudPull()
    {
        SyncStub stub;
        zt_shell::MenuSession s;
        QVERIFY(s.signedIn);
        s.tap(QStringLiteral("pantau_cabang"));
        auto *page = qobject_cast<PantauCabangPage *>(s.app.currentScreen());
        QVERIFY(page);
        QVERIFY(zt::ui::waitUntil([page] { return zt::ui::need(page, "pantauCloudNotSetUp")->isVisible(); }));
        QVERIFY(!zt::ui::need(page, "pantauPullAll")->isVisible());
        zt::saveScreenshot(&s.app, QStringLiteral("branches_pantau_not_set_up"));
        QVERIFY(stub.requests().isEmpty());
    }
};

ZORVO_TEST(TstBranchNotSetUp)
#include "tst_branch_not_set_up.moc"
