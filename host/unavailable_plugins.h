#pragma once

#include "platform/plugin_interfaces.h"

// The facilities this platform lacks: each call fails (or answers that nothing
// is available), and always through its callback, never synchronously.

class UnavailableFirestore : public CloudFirestorePlugin {
public:
    bool isAvailable() const override { return false; }
};

class UnavailableFirebaseAuth : public FirebaseAuthPlugin {
public:
    void signInWithGoogle(const QString &idToken, const QString &accessToken, PluginCallback done) override;
};

class UnavailableFirebaseCore : public FirebaseCorePlugin {
public:
    void initializeApp(PluginCallback done) override;
};

class UnavailableGeolocation : public GeolocationPlugin {
public:
    void currentPosition(PluginCallback done) override;
};

class UnavailablePermissions : public PermissionsPlugin {
public:
    void request(const QList<Permission> &permissions, std::function<void(const Answer &)> done) override;
};

class UnavailableShare : public SharePlugin {
public:
    void shareFiles(const QStringList &paths, const QString &text, PluginCallback done) override;
    void shareText(const QString &text, PluginCallback done) override;
};
