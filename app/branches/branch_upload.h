#pragma once

#include "database/own_connection.h"

#include <QString>

class ExportProgress;

// The file a branch sends to its head office: a clean snapshot of the shop's
// database (CloudBranchSyncService::writeCleanSnapshot), gzip-compressed. A
// shop of a few years makes a file of hundreds of megabytes, so it is made
// off the window's thread, in blocks of constant memory.
namespace BranchUpload {

struct Sizes {
    qint64 raw = 0; // the clean snapshot
    qint64 compressed = 0; // what is sent
};

// Opens its own connection through `connect` on the calling thread, copies
// the database aside and compresses the copy into `uploadPath`, telling
// `progress` how far it got (thousandths). Throws DbError (or ExportCancelled
// from `progress`); nothing is left at `uploadPath` then.
Sizes write(const OwnConnection::Connect &connect, const QString &uploadPath, ExportProgress &progress);

} // namespace BranchUpload
