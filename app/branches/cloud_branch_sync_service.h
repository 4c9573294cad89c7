#pragma once

#include "database/database.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

namespace BranchUpload {
struct Sizes;
}
class BaseCabangRepository;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// How an operation of the branch sync ended. `error` is the text the pages
// show after their prefix: the service's own refusals read "Exception: " and
// the message, a failure of the HTTP client or the disk its own description.
struct SyncResult {
    bool ok = false;
    QVariant value;
    QString error;

    static SyncResult success(const QVariant &value = {}) { return { true, value, {} }; }
    static SyncResult refused(const QString &message) { return { false, {}, QStringLiteral("Exception: ") + message }; }
    static SyncResult failed(const QString &description) { return { false, {}, description }; }
};

// The one client of the maker's branch sync web service. A head office
// registers, makes branch slots and pairing codes, reads its branches'
// snapshot states and downloads snapshots into branch copies; a branch pairs
// with a code and uploads a cleaned snapshot of its local database.
//
// It keeps nothing in memory: each operation reads the preferences (ids) and
// the secret store (tokens) when it runs. Every operation completes once,
// asynchronously; the callback is dropped when its context object is gone.
class CloudBranchSyncService : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const SyncResult &)>;

    struct Limits {
        int jsonMs = 20000;
        int pullMs = 60000; // the whole download
        int pushMs = 90000; // sending the upload and the start of its reply
        // A snapshot bigger than this, as received or once inflated, is refused.
        qint64 maxSnapshotBytes = qint64(2) * 1024 * 1024 * 1024;
        // Room left on the disk after an inflated snapshot, for the shop's
        // own database; a snapshot that would leave less is refused.
        qint64 freeSpaceReserve = qint64(64) * 1024 * 1024;
    };

    explicit CloudBranchSyncService(QObject *parent = nullptr);
    ~CloudBranchSyncService() override;

    // The program's one instance, made on first use.
    static CloudBranchSyncService &instance();

    void setLimits(const Limits &limits) { m_limits = limits; }
    Limits limits() const { return m_limits; }

    // Preference keys.
    static inline const QString kHqId = QStringLiteral("cloud_sync_hq_id");
    static inline const QString kHqToken = QStringLiteral("cloud_sync_hq_token");
    static inline const QString kHqStoreName = QStringLiteral("cloud_sync_hq_store_name");
    static inline const QString kBranchId = QStringLiteral("cloud_sync_branch_id");
    static inline const QString kBranchToken = QStringLiteral("cloud_sync_branch_token");
    static inline const QString kBranchName = QStringLiteral("cloud_sync_branch_name");
    static inline const QString kBranchHqName = QStringLiteral("cloud_sync_branch_hq_name");
    static inline const QString kBranchLastPush = QStringLiteral("cloud_sync_branch_last_push");
    static inline const QString kBranchAutoPush = QStringLiteral("cloud_sync_branch_auto_push");
    // Overrides the build's address of the service (MakerServices).
    static inline const QString kBaseUrl = QStringLiteral("cloud_sync_base_url");

    // Whether this build (or the override) names the service at all.
    static bool isSetUp();
    // The origin in use, or an invalid URL when none is set or the configured
    // one is not https (plain http is allowed only on loopback) or not a bare
    // origin.
    static QUrl origin();
    // Why a call went nowhere: not set up in this build, or an unusable address.
    static QString originRefusal();

    // The two roles: both id and token hold text. The tokens live in the
    // secret store; a token an older build left in the preferences moves
    // there on the first read. False when the secret store cannot be read.
    static bool isHeadOffice();
    static bool isBranch();

    // "dd MMM yyyy, HH:mm" in local time with Indonesian month abbreviations.
    static QString dateText(const QDateTime &local);
    // The QR payload of a pairing code, built here when the service gives none.
    static QString pairPayload(const QString &code);

    // Head office.
    void ensureHqRegistered(QObject *context, Done done); // map: hq_id, hq_token, store_name
    void createBranchSlot(const QString &branchName, QObject *context, Done done); // the reply object
    void regeneratePairingCode(const QString &cloudBranchId, QObject *context, Done done); // the reply object
    void fetchBranchStatuses(QObject *context, Done done); // map: cloud id -> status map
    // The new copy's bare file name. The row is written through `repo`.
    void pullBranchSnapshot(std::shared_ptr<BaseCabangRepository> repo, const Row &cabang, QObject *context, Done done);

    // Branch.
    void pairBranchWithInput(const QString &input, QObject *context, Done done); // the reply object
    // is_paired, branch_id, branch_name, hq_name, last_push_at, auto_push.
    // Throws DbError when the secret store cannot be read.
    static QVariantMap getBranchPairingInfo();
    // size_bytes, raw_size_bytes, last_push_at, server_time. The file is
    // made off the window's thread; `progress` hears how far (thousandths),
    // on the window's thread, until it is being sent.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    void pushCurrentDatabase(QObject *context, Done done, Progress progress = {});
    // Forgets the pairing on this device; the switch stays. Throws DbError.
    static void unpairBranchLocal();
    static void setAutoPush(bool on);

    // The tables a head office never receives: the branch's users with their
    // PINs, their sessions and the activity log.
    static QStringList tablesLeftOut();
    // A consistent copy of `db` at `target` without the rows of tablesLeftOut(),
    // their freed pages wiped. Throws DbError.
    static void writeCleanSnapshot(Database &db, const QString &target);

private:
    void postJson(const QString &path, const QList<QPair<QString, QString>> &members, bool asHq, QObject *context,
        std::function<void(const SyncResult &)> decoded);
    void getJson(const QString &path, const QString &queryName, const QString &queryValue, QObject *context,
        std::function<void(const SyncResult &)> decoded);
    // Limits the reply to `timeoutMs` and hands it on once finished; returns
    // the timer, which a caller may stop early.
    QTimer *watch(QNetworkReply *reply, int timeoutMs, std::function<void(QNetworkReply *, const QString &)> finished);
    // Sends the upload made at `uploadPath`, then removes it.
    void send(const QUrl &url, const QString &branchId, const QString &token, const QString &uploadName,
        const QString &uploadPath, const BranchUpload::Sizes &sizes, const Done &finish);
    void download(const QString &cloudId, std::shared_ptr<BaseCabangRepository> repo, const Row &cabang,
        std::function<void(const SyncResult &)> done);

    QNetworkAccessManager *m_nam;
    Limits m_limits;
};
