#pragma once

#include "screens/shell/shell_dialog.h"
#include "widgets/app_navigator.h"

#include <QPointer>
#include <QWidget>

class DesktopMainShell;

// The one screen after sign-in: the desktop shell, refreshed on every change
// of permissions, and the one-time notice for shops that came from the
// single-PIN version.
class MainNavigation : public QWidget {
    Q_OBJECT

public:
    explicit MainNavigation(const AppConfig &config, QWidget *parent = nullptr);

    DesktopMainShell *shell() const { return m_shell; }
    // The migration notice while it is open.
    ShellDialog *migrationNotice() const { return m_notice; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void checkMigrationNotice();
    void showMigrationNotice();

    AppConfig m_config;
    DesktopMainShell *m_shell;
    QPointer<ShellDialog> m_notice;
    bool m_noticeChecked = false;
};
