#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

// The only writer of the activity log. It is handed the write of the audit
// repository of the chosen engine (its logActivity, which adds created_at);
// until then, and with nobody signed in, log() writes nothing.
class AuditLogger {
public:
    using Writer = std::function<void(const QVariantMap &row)>;

    AuditLogger() = delete;

    // Replaces any earlier writer; `repositoryName` is only printed.
    static void init(Writer writer, const QString &repositoryName);
    // Writes one `user_activities` row for the signed-in user; never throws.
    static void log(const QString &actionType, const QString &description, const QString &module);

    static bool isInitialized();
    // Tests only: back to the state before init.
    static void resetForTests();
};
