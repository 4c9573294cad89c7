/*
 * Runs the real home page against a SQLite registry and, where usage reports matter, a small HTTP
 * server on the loopback address. Session sets up process-wide state in its constructor
 * (permissions, a signed-in admin, link opener, toast host) and puts it back in its destructor. A
 * test stores its rows and preferences first and calls open() afterwards, since the page is built
 * anew from them. LoopbackService turns what arrives into Request records; it lives in the test's
 * own thread, so it answers only while the event loop runs.
 */
#pragma once

#include "database/db_helper.h"
#include "formats/iso_date.h"
#include "home/home_clock.h"
#include "home/home_links.h"
#include "platform/platform_plugins.h"
#include "platform/plugin_interfaces.h"
#include "repositories/base/base_auth_repository.h"
#include "screens/home/home_page.h"
#include "services/analytics_service.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "ui_driver_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"

#include <QApplication>
#include <QDialog>
#include <QHostAddress>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>

#include <memory>

namespace zt_home {

// A host window carrying the toasts, with the registry of the local engine
// and a signed-in admin "Pengguna admin". Links open nowhere: each one asked
// for is kept in `opened`.
class Session {
public:
    Session()
        : registry(std::make_unique<AppRegistry>(QStringLiteral("sqlite")))
    {
        PermissionService::initializeDefaultPermissions();
        PermissionService::clearCache();
        AuthService::authRepo().insertUser({ { QStringLiteral("username"), QStringLiteral("admin1") },
            { QStringLiteral("full_name"), QStringLiteral("Pengguna admin") },
            { QStringLiteral("role"), QStringLiteral("admin") }, { QStringLiteral("pin"), QStringLiteral("4321") },
            { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } });
        AuthService::loginWithUsernameAndPIN(QStringLiteral("admin1"), QStringLiteral("4321"));
        // The callback holds this Session's address, so the destructor has to clear it. Its result
        // comes from linksOpen, which lets a test play a failed opening.
        HomeLinks::setOpenerForTests([this](const QUrl &url) {
            opened << url;
            return linksOpen;
        });
        host.resize(1100, 860);
        AwesomeHelper::setToastHost(&host);
        host.show();
        zt::ui::settle();
    }

    ~Session()
    {
        // Dialogs and page go while the registry and the host still exist; the process-wide hooks
        // are cleared before the registry is released.
        closeDialogs();
        delete page;
        HomeLinks::setOpenerForTests({});
        HomeClock::setForTests({});
        PlatformPlugins::install(nullptr);
        AuthService::resetForTests();
        PermissionService::clearCache();
        registry.reset();
        zt::ui::settle();
    }

    Database &db() { return DBHelper::database(); }

    HomePage *open()
    {
        // Pointers got from an earlier open() dangle from here on.
        delete page;
        page = new HomePage(&host);
        page->setGeometry(host.rect());
        page->show();
        zt::ui::settle();
        return page;
    }

    QString toast() const
    {
        AwesomeToast *t = AwesomeHelper::currentToast(const_cast<QWidget *>(&host));
        return t ? t->message() : QString();
    }

    template<class T = QDialog> static T *dialog(const char *name)
    {
        // Waits up to two seconds; the result is null if the dialog never came up, so callers
        // check it before use.
        zt::ui::waitUntil([name] { return zt::ui::topLevel<T>(QString::fromLatin1(name)) != nullptr; }, 2000);
        return zt::ui::topLevel<T>(QString::fromLatin1(name));
    }

    static void closeDialogs()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) {
                d->hide();
                // Deferred, because deleting at once could also destroy a child dialog still
                // waiting in the list being walked.
                d->deleteLater();
            }
        }
        zt::ui::settle();
    }

    static void setPref(const QString &key, const QVariant &value)
    {
        QSettings s;
        s.setValue(key, value);
        s.sync();
    }

    std::unique_ptr<AppRegistry> registry;
    QWidget host;
    // Turns null if the page is destroyed elsewhere, so the deletes in open() and the destructor
    // cannot hit it twice.
    QPointer<HomePage> page;
    QList<QUrl> opened;
    bool linksOpen = true;
};

// Marks the consent question answered, so the dashboard opens without it,
// and starts the usage reports as the program's start does.
inline void consentAnswered(bool consent = false)
{
    Session::setPref(QStringLiteral("analytics_has_prompted"), true);
    Session::setPref(QStringLiteral("analytics_consent"), consent);
    AnalyticsService::instance().init();
}

// One HTTP request as the loopback stand-in received it.
struct Request {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// The maker's service on 127.0.0.1: keeps each request, answers `status`.
class LoopbackService : public QObject {
public:
    LoopbackService()
    {
        // No port is given, so the system picks a free one, which baseUrl() reports.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                serve(socket);
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    int status = 200;
    QList<Request> requests;

private:
    void serve(QTcpSocket *socket)
    {
        // Shared by the calls for this one socket, since a request may arrive in several pieces.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const int end = int(buffer->indexOf("\r\n\r\n"));
            if (end < 0)
                return;
            Request r;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = first.value(0);
            r.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                // Only the first colon splits, so "Host: localhost:5000" keeps its port; trimming
                // drops the carriage return left by the split at line feeds.
                const int colon = int(lines[i].indexOf(':'));
                if (colon > 0)
                    r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const int length = r.headers.value("content-length").toInt();
            // The 4 is the blank-line mark: with end at 100 and a length of 20, the body is whole
            // at 124 bytes. Without a content-length the length is 0 and the body empty.
            if (buffer->size() - end - 4 < length)
                return;
            r.body = buffer->mid(end + 4, length);
            requests << r;
            // The status is read only now, so a test can change it between requests.
            socket->write(
                "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer server;
};

} // namespace zt_home
