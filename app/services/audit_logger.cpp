/*
 * Passes audit rows from the rest of the program to one replaceable writer function kept for the
 * whole process. init() installs it, and log() reads the user and session from AuthService at the
 * moment of the call, so a sign-in must set them before logging and a sign-out must log before
 * clearing them. Failures end in a debug line and do not reach the caller.
 */
#include "audit_logger.h"

#include "services/auth_service.h"

#include <QDebug>
#include <exception>

namespace {

AuditLogger::Writer &writer()
{
    // Built at the first call and empty until init(); calling an empty std::function would throw,
    // hence the test in log().
    static AuditLogger::Writer w;
    return w;
}

} // namespace

void AuditLogger::init(Writer w, const QString &repositoryName)
{
    writer() = std::move(w);
    qDebug().noquote() << QStringLiteral("✅ AuditLogger initialized with ") + repositoryName;
}

bool AuditLogger::isInitialized()
{
    return bool(writer());
}

void AuditLogger::resetForTests()
{
    writer() = nullptr;
}

void AuditLogger::log(const QString &actionType, const QString &description, const QString &module)
{
    try {
        if (!writer()) {
            qDebug().noquote() << QStringLiteral("⚠️ AuditLogger: Repository not initialized!");
            return;
        }
        const auto &user = AuthService::currentUser();
        if (!user) {
            qDebug().noquote() << QStringLiteral("⚠️ No user, skipping audit log (backward compat)");
            return;
        }
        const auto &session = AuthService::currentSession();
        // Without a session the row is still written, with a null session_id.
        const QVariantMap row {
            { QStringLiteral("user_id"), user->id },
            { QStringLiteral("session_id"), session ? QVariant(session->id) : QVariant() },
            { QStringLiteral("action_type"), actionType },
            { QStringLiteral("module"), module },
            { QStringLiteral("description"), description },
            { QStringLiteral("old_value"), QVariant() },
            { QStringLiteral("new_value"), QVariant() },
        };
        writer()(row);
        qDebug().noquote() << QStringLiteral("📝 Logged: ") + module + u'.' + actionType + QStringLiteral(" - ")
                + description;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("❌ Audit log error: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("❌ Audit log error: unknown");
    }
}
