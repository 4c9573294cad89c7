#pragma once

#include "database/database_source.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QUrl>
#include <algorithm>

// The LAN client: pulls the master's master data into this device and pushes
// this device's unsent sales to the master. Made afresh for each press; it
// waits for the master on the UI thread. Failures throw DbError with an
// Indonesian message.
class SyncClientService {
public:
    // `address`: an IPv4 address or a host name; anything else is refused
    // when a call is made. The PIN is trimmed and upper-cased.
    SyncClientService(
        const QString &address, const QString &pin, DatabaseSource db = localDatabaseSource(), quint16 port = 8080);

    // Replaces the six master tables with the master's rows in one unit of
    // work, or changes nothing. Refused while unsent sales exist.
    void pullMasterData();
    // Sends the unsent sales and marks them sent after the master's success;
    // returns how many were sent (0 without asking the master).
    int pushTransactions();

    // How many sales wait to be pushed.
    int unsentCount();
    // Sales per push request (tests use small parts).
    void setBatchSize(int size) { m_batchSize = std::max(1, size); }
    static constexpr int kDefaultBatchSize = 500;

    QString token() const { return m_token; }
    // Whether `address` is an IPv4 address or a host name.
    static bool isValidAddress(const QString &address);

    // Waits of the two calls, in milliseconds.
    static constexpr int kPullTimeoutMs = 10000;
    static constexpr int kPushTimeoutMs = 15000;

private:
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    QUrl url(const QString &path) const;
    Answer send(const QString &path, const QByteArray *postBody, int timeoutMs, qsizetype maxReply);
    // The master's answer to one push request: how many entries, from the
    // first on, it holds now, and its refusal (empty on success).
    struct PartAnswer {
        int stored = 0;
        QString failure;
    };
    // One push request; throws when the master gives no answer to read.
    PartAnswer sendPart(const QString &kup, const QJsonArray &entries, const QStringList &openBills);

    QString m_address;
    QString m_token;
    DatabaseSource m_db;
    quint16 m_port;
    int m_batchSize = kDefaultBatchSize;
};
