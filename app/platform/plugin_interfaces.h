#pragma once

#include "plugin.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QUrl>

// The plug-in interfaces, in the order the host registers them. Each one has a
// real implementation where the platform offers the facility and one that
// fails or answers nothing where it does not. Asynchronous calls answer
// through their callback, so nothing here opens a nested event loop.

// Base for an interface: its registrar name is a compile-time constant.
template<const char *Name> class NamedPlugin : public Plugin {
public:
    static constexpr const char *kRegistrarName = Name;
    QString registrarName() const override { return QString::fromLatin1(Name); }
};

namespace plugin_names {
inline constexpr char cloudFirestore[] = "cloud_firestore";
inline constexpr char fileSaver[] = "file_saver";
inline constexpr char fileSelector[] = "file_selector";
inline constexpr char firebaseAuth[] = "firebase_auth";
inline constexpr char firebaseCore[] = "firebase_core";
inline constexpr char geolocation[] = "geolocation";
inline constexpr char permissions[] = "permissions";
inline constexpr char printing[] = "printing";
inline constexpr char share[] = "share";
inline constexpr char sqlite[] = "sqlite";
inline constexpr char urlLauncher[] = "url_launcher";
} // namespace plugin_names

// The cloud document store. Nothing of the application reaches it.
class CloudFirestorePlugin : public NamedPlugin<plugin_names::cloudFirestore> {
public:
    virtual bool isAvailable() const = 0;
};

// The save-as dialog: answers the chosen path, or Cancelled.
class FileSaverPlugin : public NamedPlugin<plugin_names::fileSaver> {
public:
    struct Request {
        QString title;
        QString suggestedName;
        QStringList extensions; // without the dot: "png", "xlsx"
        QString directory; // where the dialog starts; empty: the platform's choice
    };
    virtual void chooseSavePath(const Request &request, PluginCallback done) = 0;
};

// The open dialog: answers the chosen paths, or Cancelled.
class FileSelectorPlugin : public NamedPlugin<plugin_names::fileSelector> {
public:
    struct Request {
        QString title;
        QStringList extensions;
        bool multiple = false;
        QString directory; // where the dialog starts; empty: the platform's choice
    };
    virtual void chooseFiles(const Request &request, PluginCallback done) = 0;
};

// The account link: answers the account's user id.
class FirebaseAuthPlugin : public NamedPlugin<plugin_names::firebaseAuth> {
public:
    virtual void signInWithGoogle(const QString &idToken, const QString &accessToken, PluginCallback done) = 0;
};

class FirebaseCorePlugin : public NamedPlugin<plugin_names::firebaseCore> {
public:
    virtual void initializeApp(PluginCallback done) = 0;
};

// Answers latitude and longitude as two texts.
class GeolocationPlugin : public NamedPlugin<plugin_names::geolocation> {
public:
    virtual void currentPosition(PluginCallback done) = 0;
};

class PermissionsPlugin : public NamedPlugin<plugin_names::permissions> {
public:
    enum class Permission { Bluetooth, BluetoothScan, BluetoothConnect, Location, Camera, Storage };
    enum class Status { Granted, Denied, Unavailable };
    using Answer = QMap<Permission, Status>;

    virtual void request(const QList<Permission> &permissions, std::function<void(const Answer &)> done) = 0;
};

// The system print dialog with its preview, for a finished PDF document.
// Done when it was sent to a printer, Cancelled when the dialog was closed.
class PrintingPlugin : public NamedPlugin<plugin_names::printing> {
public:
    virtual void layoutPdf(const QByteArray &pdf, const QString &jobName, PluginCallback done) = 0;
};

// The share sheet.
class SharePlugin : public NamedPlugin<plugin_names::share> {
public:
    virtual void shareFiles(const QStringList &paths, const QString &text, PluginCallback done) = 0;
    virtual void shareText(const QString &text, PluginCallback done) = 0;
};

// The SQLite library the local database runs on.
class SqlitePlugin : public NamedPlugin<plugin_names::sqlite> {
public:
    virtual bool isDriverAvailable() const = 0;
    virtual QString driverName() const = 0;
};

// Opens a link in the browser or the service's own program (WhatsApp links too).
class UrlLauncherPlugin : public NamedPlugin<plugin_names::urlLauncher> {
public:
    virtual bool canLaunch(const QUrl &url) const = 0;
    virtual bool launch(const QUrl &url) = 0;
};
