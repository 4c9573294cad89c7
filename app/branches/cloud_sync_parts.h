#pragma once

#include "branches/cloud_branch_sync_service.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QString>
#include <optional>

class QNetworkReply;

// What the head office's calls, the snapshot download and the branch's calls
// of CloudBranchSyncService share: the service's path, the reading of its
// replies, the tokens and preferences, and the guarded completion.
namespace cloud_sync_parts {

inline const QString kPathPrefix = QStringLiteral("/api/sync/");

// A reply's value as text; a whole number the JSON made a double reads without
// a fraction.
QString text(const QVariant &value);

// A token of the secret store; one an older build kept in the preferences
// moves there first. Throws DbError.
std::optional<QString> readToken(const QString &key);

QString pref(const QString &key);

// The shop's name in its profile, trimmed; empty when none is set.
QString storeName();

// The common reading of every JSON reply.
SyncResult decodeJsonResponse(int status, const QByteArray &body);

int httpStatus(QNetworkReply *reply);

QNetworkRequest requestFor(const QUrl &url);

// A completion dropped once its context object is gone.
struct Guarded {
    QPointer<QObject> guard;
    bool hadContext;
    CloudBranchSyncService::Done done;

    void operator()(const SyncResult &r) const
    {
        if (hadContext && !guard)
            return;
        done(r);
    }
};

Guarded guarded(QObject *context, CloudBranchSyncService::Done done);

// Completes with `result` at the next turn of the event loop, never inside the call.
void later(QObject *owner, const Guarded &done, const SyncResult &result);

} // namespace cloud_sync_parts
