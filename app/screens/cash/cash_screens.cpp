/*
 * Makes the cash pages available by name and decides which shift screen a caller gets.
 * openCashShift() looks up the user's active shift: without one it hands over to
 * showBukaKasDialog(), otherwise it pushes a TutupKasPage. The outcome travels back through
 * `done`, taken from the dialog's result in the first case and from a flag read when the page is
 * destroyed in the second.
 */
#include "cash_screens.h"

#include "biaya_page.h"
#include "buka_kas_dialog.h"
#include "jenis_kas_page.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "tutup_kas_page.h"
#include "widgets/app_navigator.h"
#include "widgets/screen_guard.h"

#include <QPointer>

void registerCashScreens()
{
    ScreenCatalog::registerScreen(
        QStringLiteral("JenisKasPage"), [](QWidget *parent) { return new JenisKasPage(parent); });
    ScreenCatalog::registerScreen(QStringLiteral("BiayaPage"), [](QWidget *parent) { return new BiayaPage(parent); });
}

void showBukaKasDialog(QWidget *from, std::function<void(bool)> done)
{
    auto *dialog = new BukaKasDialog(from ? from->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes after accepting and after rejecting alike, so one handler covers both. `done`
    // is captured by value because this function has returned long before the dialog closes.
    QObject::connect(dialog, &QDialog::finished, dialog, [done](int result) {
        if (done)
            done(result == QDialog::Accepted);
    });
    dialog->open();
}

void openCashShift(QWidget *from, std::function<void(bool)> done)
{
    ScreenGuard::run(
        from,
        [from, done] {
            // Nobody signed in looks up user 0, who never has a shift.
            const std::optional<User> &user = AuthService::currentUser();
            const std::optional<KasSesi> active
                = AppRegistry::current()->get<BaseKasSesiRepository>().getActiveSession(user ? user->id : 0);
            if (!active) {
                showBukaKasDialog(from, done);
                return;
            }
            AppNavigator *nav = AppNavigator::of(from);
            if (!nav)
                return;
            auto *page = new TutupKasPage(*active);
            // Closed once the page reported the shift stored; left otherwise.
            auto closed = std::make_shared<bool>(false);
            QObject::connect(page, &TutupKasPage::sessionClosed, page, [closed] { *closed = true; });
            // destroyed is emitted from the QObject destructor, when the TutupKasPage part is
            // already gone. The handler therefore reads the shared flag and not the page; both
            // lambdas hold the same bool, which outlives this call.
            QObject::connect(page, &QObject::destroyed, page, [closed, done] {
                if (done)
                    done(*closed);
            });
            nav->push(page);
        },
        QStringLiteral("Gagal memuat data: "));
}
