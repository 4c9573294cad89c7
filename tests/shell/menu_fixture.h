/*
 * Brings up the whole application on its menu page and offers short ways to find, read and tap the
 * menu's entries. The constructor does the work in a fixed order: window, permissions, sign-in,
 * main screen, menu. The helpers look widgets up afresh at each call, by object name, so they keep
 * working when the page is rebuilt.
 */
#pragma once

#include "my_app.h"
#include "screens/shell/desktop_main_shell.h"
#include "screens/shell/main_navigation.h"
#include "screens/shell/menu_page.h"
#include "screens/shell/placeholder_page.h"
#include "screens/shell/screen_catalog.h"
#include "shell_fixture.h"
#include "widgets/awesome_helper.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace zt_shell {

// The application with a signed-in user (or nobody, for an empty role) on
// the shell's "Semua Menu".
class MenuSession {
public:
    // The session is made without a registry because the application brings its own; that also
    // skips its permission set-up, which is therefore called here before the sign-in.
    explicit MenuSession(const QString &role = QStringLiteral("admin"))
        : session(false)
    {
        app.resize(1280, 720);
        app.show();
        ShellSession::preparePermissions();
        if (!role.isEmpty())
            signedIn = ShellSession::signIn(QStringLiteral("user_") + role, role, QStringLiteral("Pengguna ") + role);
        app.pushReplacementNamed(QStringLiteral("/main"));
        ShellSession::settle();
        nav()->shell()->select(9);
        ShellSession::settle();
    }

    MainNavigation *nav() const { return qobject_cast<MainNavigation *>(app.homeScreen()); }
    // Null while another destination is selected. The helpers below use the result unchecked, so
    // the menu must be showing when they are called.
    MenuPage *page() const { return qobject_cast<MenuPage *>(nav()->shell()->contentScreen()); }
    QPushButton *item(const QString &key) const
    {
        return page()->findChild<QPushButton *>(QStringLiteral("menuItem_") + key);
    }
    QString subtitle(const QString &key) const
    {
        auto *label = item(key)->findChild<QLabel *>(QStringLiteral("menuItemSubtitle"));
        return label ? label->text() : QString();
    }
    bool enabled(const QString &key) const { return item(key)->property("menuEnabled").toBool(); }
    QStringList shownTitles() const
    {
        QStringList titles;
        for (auto *b : page()->findChildren<QPushButton *>()) {
            // isHidden() is true for entries hidden themselves, as by a filter, and not for those
            // whose window is merely not shown.
            if (!b->objectName().startsWith(QLatin1String("menuItem_")) || b->isHidden())
                continue;
            // A grid tile may cut its title; its tooltip keeps it whole.
            auto *title = b->findChild<QLabel *>(QStringLiteral("menuItemTitle"));
            titles << (title->toolTip().isEmpty() ? title->text() : title->toolTip());
        }
        return titles;
    }
    QString toast() const
    {
        AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(page()));
        return t ? t->message() : QString();
    }
    // The class name of the pushed screen at the top (a built one or a
    // placeholder), or empty text.
    QString topScreen() const
    {
        if (auto *p = qobject_cast<PlaceholderPage *>(app.currentScreen()))
            return p->screenName();
        return ScreenCatalog::classNameOf(app.currentScreen());
    }
    void tap(const QString &key) { zt::ui::tap(item(key)); }

    // Declared before the application, so it is destroyed after it and its clean-up of the static
    // services runs last.
    ShellSession session;
    MyApp app { AppConfig {} };
    bool signedIn = false;
};

} // namespace zt_shell
