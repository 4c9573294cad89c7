#include "branch_upload.h"

#include "branches/cloud_branch_sync_service.h"
#include "branches/gzip_codec.h"
#include "database/db_error.h"
#include "database/sqlite_database.h"
#include "database/work_folder.h"
#include "export/export_job.h"

#include <QFile>
#include <QTemporaryDir>

// Beside the upload it serves.
void CloudBranchSyncService::writeCleanSnapshot(Database &db, const QString &target)
{
    SqliteDatabase::removeFile(target);
    // VACUUM INTO reads one committed state of the whole file.
    db.exec(QStringLiteral("VACUUM INTO ?"), QVariantList { target });
    std::unique_ptr<SqliteDatabase> copy = SqliteDatabase::open(target);
    // Freed pages are zeroed, so no PIN survives in the file's slack.
    copy->exec(QStringLiteral("PRAGMA secure_delete = ON"));
    const Rows tables = copy->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    QStringList present;
    for (const Row &t : tables)
        present << t.value(QStringLiteral("name")).toString();
    for (const QString &table : tablesLeftOut()) {
        if (present.contains(table))
            copy->exec(QStringLiteral("DELETE FROM \"%1\"").arg(table));
    }
    // No second VACUUM: it would rebuild the whole file again (more than
    // twice the copy's time) to drop the few zeroed pages these tables held.
}

namespace BranchUpload {

Sizes write(const OwnConnection::Connect &connect, const QString &uploadPath, ExportProgress &progress)
{
    // The copy's share of the bar; compressing it takes the rest.
    constexpr qint64 copied = 400;
    constexpr qint64 whole = 1000;
    Sizes sizes;
    try {
        // A copy of the shop's data: it goes with the job, and a killed job's
        // is removed at the next start.
        const std::unique_ptr<QTemporaryDir> dir = WorkFolder::make(QStringLiteral("kirim-cabang"));
        const QString snapshot = dir->filePath(QStringLiteral("snapshot.db"));
        progress.step(0, whole);
        {
            // Opened, used and closed on this thread. VACUUM INTO reads one
            // committed state, what the log holds included: the till goes on
            // writing meanwhile.
            std::unique_ptr<Database> db = connect();
            // Known as work on the shop's file, so a restore waits for it.
            const OwnConnection::Use use(*db);
            try {
                CloudBranchSyncService::writeCleanSnapshot(*db, snapshot);
            } catch (const DbError &e) {
                // The engine's text says little to a shop owner (a full disk
                // reads "disk I/O error").
                throw DbError(QStringLiteral("Salinan database tidak dapat dibuat di folder sementara: ") + e.message(),
                    e.nativeCode());
            }
        }
        progress.step(copied, whole);
        QFile in(snapshot);
        if (!in.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("File database tidak dapat dibaca: ") + in.errorString());
        sizes.raw = in.size();
        QFile out(uploadPath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw DbError(QStringLiteral("File unggahan tidak dapat ditulis: ") + out.errorString());
        sizes.compressed = GzipCodec::compress(in, out, 6, [&](qint64 read) {
            progress.step(copied + (sizes.raw > 0 ? read * (whole - copied) / sizes.raw : 0), whole);
        });
        if (!out.flush())
            throw DbError(QStringLiteral("File unggahan tidak dapat ditulis: ") + out.errorString());
    } catch (...) {
        QFile::remove(uploadPath);
        throw;
    }
    return sizes;
}

} // namespace BranchUpload
