#pragma once

#include <QTest>

#include "database/db_helper.h"
#include "formats/iso_date.h"
#include "platform/platform_plugins.h"
#include "platform/plugin_interfaces.h"
#include "repositories/base/base_auth_repository.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "test_case.h"
#include "ui_driver_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QWidget>

#include <memory>

namespace zt_settings {

// A host window carrying the toasts, with the registry of the local engine,
// the permission catalogue and (for a non-empty role) a signed-in user.
class Session {
public:
    explicit Session(const QString &role = QStringLiteral("admin"))
        : registry(std::make_unique<AppRegistry>(QStringLiteral("sqlite")))
    {
        PermissionService::initializeDefaultPermissions();
        PermissionService::clearCache();
        if (!role.isEmpty())
            signIn(QStringLiteral("user_") + role, role);
        host.resize(1100, 760);
        AwesomeHelper::setToastHost(&host);
        host.show();
        zt::ui::settle();
    }

    ~Session()
    {
        closeDialogs();
        PlatformPlugins::install(nullptr);
        AuthService::resetForTests();
        PermissionService::clearCache();
        registry.reset();
        zt::ui::settle();
    }

    static void signIn(const QString &username, const QString &role, const QString &pin = QStringLiteral("4321"))
    {
        AuthService::authRepo().insertUser({ { QStringLiteral("username"), username },
            { QStringLiteral("full_name"), QString(QStringLiteral("Pengguna ") + role) },
            { QStringLiteral("role"), role }, { QStringLiteral("pin"), pin }, { QStringLiteral("is_active"), 1 },
            { QStringLiteral("created_at"), IsoDate::now() } });
        AuthService::loginWithUsernameAndPIN(username, pin);
        zt::ui::settle();
    }

    // Places a screen in the host window and lets its first-frame work run.
    template<class T> T *show(T *screen)
    {
        screen->setParent(&host);
        screen->setGeometry(host.rect());
        screen->show();
        zt::ui::settle();
        return screen;
    }

    QString toast() const
    {
        AwesomeToast *t = AwesomeHelper::currentToast(const_cast<QWidget *>(&host));
        return t ? t->message() : QString();
    }

    // What the page said once the work it runs off the window's thread
    // (backup, restore) ended.
    QString toastWhenDone() const
    {
        (void)QTest::qWaitFor(
            [this] { return !zt::ui::topLevel<QDialog>(QStringLiteral("exportProgressDialog")) && !toast().isEmpty(); },
            30000);
        return toast();
    }

    static void closeDialogs()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->reject();
        }
        zt::ui::settle();
    }

    std::unique_ptr<AppRegistry> registry;
    QWidget host;
};

// The cases of a class whose operations are for administrators and owners
// alone: each runs signed in as an administrator, who can be signed out.
class AdminCase : public zt::TestCase {
    Q_OBJECT

protected slots:
    void init()
    {
        zt::TestCase::init();
        m_admin = std::make_unique<Session>();
    }
    void cleanup()
    {
        m_admin.reset();
        zt::TestCase::cleanup();
    }

protected:
    void signOutAdmin() { m_admin.reset(); }

private:
    std::unique_ptr<Session> m_admin;
};

// The platform's file dialogs, answering what the test set.
class FakeFiles : public FileSaverPlugin {
public:
    void chooseSavePath(const Request &request, PluginCallback done) override
    {
        lastSuggested = request.suggestedName;
        lastDirectory = request.directory;
        done(answer);
    }
    PluginReply answer = PluginReply::cancelled();
    QString lastSuggested;
    QString lastDirectory;
};

class FakeSelector : public FileSelectorPlugin {
public:
    void chooseFiles(const Request &request, PluginCallback done) override
    {
        lastDirectory = request.directory;
        lastExtensions = request.extensions;
        done(answer);
    }
    PluginReply answer = PluginReply::cancelled();
    QString lastDirectory;
    QStringList lastExtensions;
};

struct FakePlugins {
    FakePlugins()
    {
        auto s = std::make_unique<FakeFiles>();
        auto f = std::make_unique<FakeSelector>();
        saver = s.get();
        selector = f.get();
        registry.add(std::move(s));
        registry.add(std::move(f));
        PlatformPlugins::install(&registry);
    }
    ~FakePlugins() { PlatformPlugins::install(nullptr); }
    PluginRegistry registry;
    FakeFiles *saver = nullptr;
    FakeSelector *selector = nullptr;
};

// Makes the preference file unreadable and unwritable while it lives: a
// folder stands where the file goes.
class BlockedPreferences {
public:
    BlockedPreferences()
        : m_path(QSettings().fileName())
    {
        QFile::remove(m_path);
        QDir().mkpath(m_path);
    }
    ~BlockedPreferences() { QDir(m_path).removeRecursively(); }
    BlockedPreferences(const BlockedPreferences &) = delete;
    BlockedPreferences &operator=(const BlockedPreferences &) = delete;

private:
    QString m_path;
};

// The answer dialog shown now (QuestionDialog and the others), or null.
inline QDialog *dialog(const QString &name)
{
    return zt::ui::topLevel<QDialog>(name);
}

// The dialog a page opens after work off the window's thread (a file
// checked first), waited for.
inline QDialog *dialogWhenDone(const QString &name)
{
    (void)QTest::qWaitFor([&] { return zt::ui::topLevel<QDialog>(name) != nullptr; }, 30000);
    return zt::ui::topLevel<QDialog>(name);
}

} // namespace zt_settings
