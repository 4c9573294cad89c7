#pragma once

#include "branches/cloud_branch_sync_service.h"
#include "sync_stub.h"

#include <QString>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace bt {

// Runs one operation of the service and waits for its single completion.
SyncResult await(const std::function<void(CloudBranchSyncService::Done)> &start, int timeoutMs = 10000);

// A small branch database: `sales` completed sales of `amount` each on the
// given ISO day, plus one pending sale, `produk` products and `konsumen`
// customers. Returns its bytes.
QByteArray branchDatabase(const QString &dir, int sales, double amount,
    const QString &day = QStringLiteral("2025-03-10"), int produk = 2, int konsumen = 1);

QByteArray gzip(const QByteArray &bytes);
QByteArray gunzip(const QByteArray &bytes);

// Points the service at the stand-in and makes this device a registered
// head office (id "HQ-1", token "hq-secret").
void useStub(const SyncStub &stub);
void registerHeadOffice();
void pairBranch(const QString &id = QStringLiteral("BR-7"), const QString &token = QStringLiteral("br-secret"));

QStringList documents();

// While it lives, the temporary folder (TMPDIR) is "tmp" below `home`, a
// folder of the case's own, so leftovers can be seen.
class OwnTempFolder {
public:
    explicit OwnTempFolder(const QString &home);
    ~OwnTempFolder();
    OwnTempFolder(const OwnTempFolder &) = delete;
    OwnTempFolder &operator=(const OwnTempFolder &) = delete;

private:
    QByteArray m_old;
};

// While it lives, no file of this process grows past `bytes`: a disk that
// fills up, which an administrator's rights do not get past. A write beyond
// fails (EFBIG) rather than stopping the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old {};
    void (*m_handler)(int) = nullptr;
};

} // namespace bt
