/*
 * Stands in for platform facilities that do not exist here, giving each caller an ordinary failure
 * to handle. The plugin methods ignore their arguments apart from the callback and the permission
 * list. Those that report an error hand a fixed Indonesian message to failLater, while permissions
 * build an answer instead. No state is kept between calls.
 */
#include "unavailable_plugins.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Callers expect the answer after the call returns, as with a real facility.
void failLater(PluginCallback done, const QString &error)
{
    // An empty callback has nobody to tell, and calling an empty function object from the timer
    // would throw.
    if (!done)
        return;
    // The zero timer fires from the event loop, so a caller can finish its own setup first. Using
    // the application as context drops the call once the application is gone.
    QTimer::singleShot(
        0, QCoreApplication::instance(), [done = std::move(done), error] { done(PluginReply::failed(error)); });
}

} // namespace

void UnavailableFirebaseAuth::signInWithGoogle(const QString &, const QString &, PluginCallback done)
{
    failLater(std::move(done), QStringLiteral("Login Google tidak tersedia di perangkat ini"));
}

void UnavailableFirebaseCore::initializeApp(PluginCallback done)
{
    failLater(std::move(done), QStringLiteral("Firebase tidak tersedia di perangkat ini"));
}

void UnavailableGeolocation::currentPosition(PluginCallback done)
{
    failLater(std::move(done), QStringLiteral("Lokasi tidak tersedia di perangkat ini"));
}

void UnavailablePermissions::request(const QList<Permission> &permissions, std::function<void(const Answer &)> done)
{
    if (!done)
        return;
    Answer answer;
    // An empty list still gets its answer, with no entries in it.
    for (Permission p : permissions)
        answer.insert(p, Status::Unavailable);
    QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done), answer] { done(answer); });
}

void UnavailableShare::shareFiles(const QStringList &, const QString &, PluginCallback done)
{
    failLater(std::move(done), QStringLiteral("Fitur berbagi tidak tersedia di perangkat ini"));
}

void UnavailableShare::shareText(const QString &, PluginCallback done)
{
    failLater(std::move(done), QStringLiteral("Fitur berbagi tidak tersedia di perangkat ini"));
}
