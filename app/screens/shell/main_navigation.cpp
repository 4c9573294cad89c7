/*
 * Hosts the desktop shell and decides whether to show the migration notice. The first show event
 * schedules checkMigrationNotice, which reads two stored flags and, if the notice is due, opens it
 * one event-loop turn later. The answer is stored in QSettings, so it outlasts the program run.
 */
#include "main_navigation.h"

#include "database/db_helper.h"
#include "helpers/theme_provider.h"
#include "screens/shell/desktop_main_shell.h"
#include "screens/shell/shell_dialog.h"
#include "services/permission_service.h"
#include "widgets/live_theme.h"

#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const kNoticeShownKey = "migration_notification_shown";

} // namespace

MainNavigation::MainNavigation(const AppConfig &config, QWidget *parent)
    : QWidget(parent)
    , m_config(config)
    , m_shell(new DesktopMainShell(config, this))
{
    setObjectName(QStringLiteral("MainNavigation"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    // The connection ends with this screen.
    connect(PermissionService::onPermissionChanged(), &PermissionService::permissionChanged, this, [this] {
        // A change that arrives while the screen is hidden does not refresh the badge.
        if (isVisible())
            m_shell->refreshUserBadge();
    });
}

void MainNavigation::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_noticeChecked)
        return;
    // Set before the timer starts, so showing the screen again does not repeat the check.
    m_noticeChecked = true;
    QTimer::singleShot(0, this, &MainNavigation::checkMigrationNotice);
}

void MainNavigation::checkMigrationNotice()
{
    const QSettings settings;
    const bool migrated = settings.value(DBHelper::kMigratedFromOldPinKey, false).toBool();
    const bool shown = settings.value(QLatin1String(kNoticeShownKey), false).toBool();
    // The notice needs a migrated shop, no earlier confirmation and a visible screen.
    if (!migrated || shown || !isVisible())
        return;
    // After the next frame has been drawn.
    QTimer::singleShot(0, this, [this] {
        // Tested again, since the screen may have been hidden in between.
        if (isVisible())
            showMigrationNotice();
    });
}

void MainNavigation::showMigrationNotice()
{
    // m_notice becomes null when the dialog is destroyed, so this blocks only a second one beside
    // it.
    if (m_notice)
        return;
    auto *dialog = new ShellDialog(QStringLiteral("Sistem Login Baru"),
        QStringLiteral("Kini zorvo offline menerapkan login user, anda bisa logout lewat Menu >> Logout, kemudian "
                       "login ulang dengan username admin, dan password sesuai PIN anda"),
        this);
    dialog->setObjectName(QStringLiteral("migrationNoticeDialog"));
    dialog->setIcon(QStringLiteral("info"), LiveTheme::primary());
    dialog->setDismissible(false);
    // The flag is stored from the button's callback, not on opening; a notice left unanswered is
    // due again at the next start.
    dialog->addButton(QStringLiteral("Mengerti"), QStringLiteral("migrationNoticeOk"),
        [] { QSettings().setValue(QLatin1String(kNoticeShownKey), true); });
    m_notice = dialog;
    dialog->showOpen();
}
