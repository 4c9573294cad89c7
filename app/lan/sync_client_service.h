#pragma once

#include "database/database_source.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <optional>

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
    // How many instalments and old-debt payments taken here wait to be
    // pushed (those on sales the master holds; the others go with their sale).
    int unsentPaymentCount();

    // What the last pushTransactions() brought about.
    struct PushSummary {
        int customersSent = 0; // customers made here, sent to the master
        int sent = 0; // sales the master holds now
        int newOnMaster = 0; // of those, stored by this push
        int alreadyOnMaster = 0; // of those, held by the master before
        bool countsKnown = true; // false: a master of an earlier version
        int paymentsApplied = 0;
        int paymentsAlreadyOnMaster = 0;
        // Payments the master did not take, with its reason; they stay
        // unsent and go again with the next push.
        QStringList paymentsRefused;
        // Payments waited, but the master does not take them (an earlier
        // version); nothing was marked sent.
        int paymentsNotTaken = 0;
        // Payments the master took beyond what the sale still owed there
        // (paid there meanwhile): that part is kept on the master as the
        // customer's savings, to be given back ("Rp 20.000 dari INV/1 …").
        QStringList paymentsKept;
        // Sales the master refused, by their number here with its reason
        // ("INV/1: …"); they stay unsent, and what followed them went.
        QStringList salesRefused;
        // Products the sent sales took past the master's stock, with the
        // stock left there ("Lensa: -1"); the sales are stored all the same.
        QStringList pastStock;
    };
    const PushSummary &lastPush() const { return m_summary; }
    // Sales per push request (tests use small parts).
    void setBatchSize(int size) { m_batchSize = std::max(1, size); }
    // Told after each part of a push: the sales the master took so far, of all to send.
    void setPushProgress(std::function<void(int sent, int total)> progress) { m_pushProgress = std::move(progress); }
    static constexpr int kDefaultBatchSize = 500;
    // Whether the pull asks for the master data in the column form (an
    // earlier client's request when not: the tests and the benchmark).
    void setAskColumnForm(bool ask) { m_askColumns = ask; }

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
        int newCount = -1; // -1: not said
        int heldCount = -1;
        QJsonObject debt; // the master's answer on the payments; empty: none
        bool newDeviceKey = false; // the master gave this device its key now
        QList<QPair<int, QString>> refused; // entries of the part refused, with the reason
        QStringList pastStock;
    };
    // One push request; throws when the master gives no answer to read.
    // The customers made here go with the first that succeeds.
    PartAnswer sendPart(const QString &kup, const QJsonArray &entries, const QStringList &openBills,
        const QJsonArray *debtPayments = nullptr);
    // The customers made on this device that the master has not been sent:
    // read for the push, and marked once the master answered it.
    void readNewCustomers();
    QJsonArray m_customers;
    QVariant m_lastCustomer;
    // Sends the payments that wait and marks those the master holds.
    void pushDebtPayments(const QString &kup, const QStringList &openBills);

    QString m_address;
    QString m_token;
    DatabaseSource m_db;
    quint16 m_port;
    int m_batchSize = kDefaultBatchSize;
    std::function<void(int, int)> m_pushProgress;
    bool m_askColumns = true;
    PushSummary m_summary;
    // The key the master gave this device, as read for this push.
    std::optional<QString> m_deviceKey;
};
