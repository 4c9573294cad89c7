#pragma once

#include "branches/cloud_branch_sync_service.h"
#include "sync_stub.h"

#include <QString>
#include <functional>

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

} // namespace bt
