// The head office's download of a branch's snapshot into a branch copy.
#include "cloud_branch_sync_service.h"

#include "branches/branch_copies.h"
#include "branches/cloud_sync_parts.h"
#include "branches/gzip_codec.h"
#include "database/db_error.h"
#include "database/sqlite_database.h"
#include "helpers/branch_db_helper.h"
#include "repositories/base/base_cabang_repository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QUrlQuery>

namespace cbs = cloud_sync_parts;

// Three steps run in a chain: the branch's cloud id is read, the head office is registered if need
// be, and download() fetches and installs the snapshot. The later steps run from callbacks, so
// `repo` and `cabang` are captured by value and outlive the caller's own variables. `cabang` is
// therefore the row as it was when the pull began.
void CloudBranchSyncService::pullBranchSnapshot(
    std::shared_ptr<BaseCabangRepository> repo, const Row &cabang, QObject *context, Done done)
{
    const cbs::Guarded finish = cbs::guarded(context, std::move(done));
    const QString cloudId = cbs::text(cabang.value(QStringLiteral("cloud_branch_id")));
    if (cloudId.isEmpty()) {
        cbs::later(this, finish, SyncResult::refused(QStringLiteral("Cabang ini belum tertaut ke Cloud Sync")));
        return;
    }
    // The download must wait for this: it sends the head office's id and token as headers. A
    // failed registration goes to the caller unchanged and nothing is downloaded.
    ensureHqRegistered(nullptr, [this, finish, cloudId, repo, cabang](const SyncResult &registered) {
        if (!registered.ok) {
            finish(registered);
            return;
        }
        download(cloudId, repo, cabang, finish);
    });
}

namespace {

QString documentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        throw DbError(QStringLiteral("Folder Dokumen tidak ditemukan"));
    QDir().mkpath(docs);
    return docs;
}

// One text for a gzip body that does not inflate, a file without the SQLite header and a failed
// quick_check.
const QString kNotSqlite = QStringLiteral("File snapshot yang diunduh bukan database SQLite valid");

// A copy is accepted only when SQLite itself finds it sound.
SyncResult checkQuick(const QString &path)
{
    try {
        std::unique_ptr<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
        const Rows rows = db->query(QStringLiteral("PRAGMA quick_check"));
        // quick_check answers with a single row "ok" for a sound file and with rows of problems
        // otherwise. The size is tested first, so first() is not called on an empty result.
        if (rows.size() != 1 || rows.first().first().toString() != QLatin1String("ok"))
            return SyncResult::refused(kNotSqlite);
    } catch (const std::exception &) {
        // Whatever is thrown while opening or checking counts as a broken file, so the caller has
        // one kind of answer to handle and no exception leaves the reply's handler.
        return SyncResult::refused(kNotSqlite);
    }
    return SyncResult::success();
}

} // namespace

// The body is streamed to a temporary file, inflated if it is gzip, checked as a database, renamed
// to a copy's name, compared with the other branches, and only then written into the branch's row.
// Until that last step the row goes on naming the old copy, so each earlier exit leaves the branch
// with the copy it had. Temporary files remove themselves when their last shared_ptr goes.
void CloudBranchSyncService::download(const QString &cloudId, std::shared_ptr<BaseCabangRepository> repo,
    const Row &cabang, std::function<void(const SyncResult &)> done)
{
    QUrl url = origin();
    if (!url.isValid()) {
        done(SyncResult::failed(originRefusal()));
        return;
    }
    url.setPath(cbs::kPathPrefix + QStringLiteral("pull_snapshot.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("branch_id"), cloudId);
    url.setQuery(query);

    // The body goes straight to a file beside the copies (the final rename
    // stays on one disk); it is removed unless it becomes a copy.
    std::shared_ptr<QTemporaryFile> received;
    std::optional<QString> token;
    // What can throw here is done before the request is made, so a failure has no running reply to
    // stop.
    try {
        token = cbs::readToken(kHqToken);
        received = std::make_shared<QTemporaryFile>(
            QDir(documentsFolder()).filePath(QStringLiteral(".unduhan_cabang_XXXXXX.part")));
        if (!received->open())
            throw DbError(QStringLiteral("File sementara tidak dapat dibuat: ") + received->errorString());
    } catch (const DbError &e) {
        done(SyncResult::failed(e.message()));
        return;
    }
    QNetworkRequest request = cbs::requestFor(url);
    request.setRawHeader("X-HQ-Id", cbs::pref(kHqId).toUtf8());
    request.setRawHeader("X-HQ-Token", token.value_or(QString()).toUtf8());
    QNetworkReply *reply = m_nam->get(request);
    const qint64 cap = m_limits.maxSnapshotBytes;
    // These flags are set by the readyRead handler and read by the closing one. They keep the real
    // reason for an abort, which would otherwise look like a network error.
    auto overflow = std::make_shared<bool>(false);
    auto writeFailed = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, received, cap, overflow, writeFailed] {
        const QByteArray chunk = reply->readAll();
        // The chunk has been read already and is dropped here, so nothing more is written after
        // the first failure.
        if (*overflow || *writeFailed)
            return;
        // Tested before writing, so the file never grows past the cap: with a cap of 100 MB and 99
        // MB held, a 2 MB chunk stops the download, while a 1 MB chunk just fits.
        if (received->size() + chunk.size() > cap) {
            *overflow = true;
            reply->abort();
            return;
        }
        // A short write, as on a full disk, would leave a hole in the snapshot, so it ends the
        // download.
        if (received->write(chunk) != chunk.size()) {
            *writeFailed = true;
            reply->abort();
        }
    });
    watch(reply, m_limits.pullMs,
        [received, overflow, writeFailed, cap, reserve = m_limits.freeSpaceReserve, repo, cabang, done](
            QNetworkReply *r, const QString &clientError) {
            // Bytes that arrived after the last readyRead are still in the reply; they fall under
            // the same cap and write test as the chunks before them.
            const QByteArray rest = r->readAll();
            if (!*overflow && !*writeFailed && !rest.isEmpty()) {
                if (received->size() + rest.size() > cap)
                    *overflow = true;
                else if (received->write(rest) != rest.size())
                    *writeFailed = true;
            }
            const QString tooBig
                = QStringLiteral("Ukuran snapshot cabang melebihi batas (%1 MB)").arg(cap / (1024 * 1024));
            // The two flags come before clientError: both abort the reply, and the user should
            // read the cause and not the aborted connection.
            if (*overflow) {
                done(SyncResult::refused(tooBig));
                return;
            }
            if (*writeFailed) {
                done(SyncResult::failed(
                    QStringLiteral("File snapshot tidak dapat ditulis: ") + received->errorString()));
                return;
            }
            if (!clientError.isEmpty()) {
                done(SyncResult::failed(clientError));
                return;
            }
            const int status = cbs::httpStatus(r);
            if (status != 200) {
                // The body of an error reply was streamed into the same file, so the server's
                // message is read back from its start, at most 1 MiB of it.
                received->seek(0);
                const QJsonDocument doc = QJsonDocument::fromJson(received->read(1024 * 1024));
                const QJsonValue message
                    = doc.isObject() ? doc.object().value(QStringLiteral("message")) : QJsonValue();
                // A body that is no JSON object gives a null value and an object without "message"
                // an undefined one; both fall through to the text with the status code.
                if (!message.isUndefined() && !message.isNull())
                    done(SyncResult::refused(cbs::text(message.toVariant())));
                else
                    done(SyncResult::refused(QStringLiteral("Gagal mengunduh snapshot cabang (%1)").arg(status)));
                return;
            }
            // When the branch last sent its snapshot, by the server's account; empty if the header
            // is missing, and the row then gets the local time instead.
            const QString lastPushHeader = QString::fromUtf8(r->rawHeader("x-last-push-at"));

            // Inflate a gzip body into a second file, never beyond the cap.
            std::shared_ptr<QTemporaryFile> database = received;
            received->flush();
            received->seek(0);
            // The body's first bytes decide, not a header. peek() leaves the position at 0, and a
            // body that is not gzip skips this block and is used as received.
            if (GzipCodec::looksGzip(received->peek(2))) {
                // First inflated without writing: only a database of the size
                // its own header states, and that fits the disk, is written.
                const GzipCodec::Measured measured = GzipCodec::measure(*received, cap, 100,
                    [cap](const QByteArray &head) { return BranchCopies::declaredSize(head, cap); });
                // The limit was the size stated in the database's own header, or the cap if it
                // states none. With a cap of 500 MB, a header stating 40 MB and content running
                // past that gets the second text; a stated size of 500 MB or more gets the first.
                if (measured.result == GzipCodec::InflateResult::TooLarge) {
                    received->close();
                    received->remove();
                    done(SyncResult::refused(BranchCopies::declaredSize(measured.head, cap) >= cap
                            ? tooBig
                            : QStringLiteral("Isi snapshot cabang lebih besar dari ukuran database di dalamnya; "
                                             "snapshot ditolak.")));
                    return;
                }
                if (measured.result != GzipCodec::InflateResult::Ok) {
                    received->close();
                    received->remove();
                    done(SyncResult::refused(kNotSqlite));
                    return;
                }
                const QString folder = QFileInfo(received->fileName()).absolutePath();
                const qint64 free = QStorageInfo(folder).bytesAvailable();
                // bytesAvailable() is -1 when the size is unknown, and the test is then skipped.
                // The compressed file still takes up its room at this point, so the sum covers
                // just the inflated file and the reserve: 300 MB plus a reserve of 200 MB is
                // refused with 450 MB free.
                if (free >= 0 && measured.size + reserve > free) {
                    received->close();
                    received->remove();
                    done(SyncResult::refused(QStringLiteral(
                        "Ruang penyimpanan tidak cukup untuk salinan cabang (perlu %1 MB, tersedia %2 MB).")
                                                 .arg((measured.size + reserve) / (1024 * 1024))
                                                 .arg(free / (1024 * 1024))));
                    return;
                }
                // Measuring has read through the stream, so the second pass must start again at
                // the beginning.
                received->seek(0);
                auto inflated = std::make_shared<QTemporaryFile>(
                    QDir(folder).filePath(QStringLiteral(".unduhan_cabang_XXXXXX.part")));
                if (!inflated->open()) {
                    done(SyncResult::failed(
                        QStringLiteral("File sementara tidak dapat dibuat: ") + inflated->errorString()));
                    return;
                }
                // The limit is now the measured size and no longer the cap, so no more is written
                // than the free space was checked for.
                const GzipCodec::InflateResult result = GzipCodec::inflate(*received, *inflated, measured.size);
                // The compressed file goes before the result is looked at, so none of the exits
                // below has to remove it.
                received->close();
                received->remove();
                if (result == GzipCodec::InflateResult::TooLarge) {
                    done(SyncResult::refused(tooBig));
                    return;
                }
                if (result == GzipCodec::InflateResult::WriteFailed) {
                    done(SyncResult::failed(
                        QStringLiteral("File snapshot tidak dapat ditulis: ") + inflated->errorString()));
                    return;
                }
                if (result != GzipCodec::InflateResult::Ok) {
                    done(SyncResult::refused(kNotSqlite));
                    return;
                }
                // From here on both kinds of body take the same path through `database`.
                database = inflated;
            }
            database->flush();
            database->seek(0);
            const QByteArray head = database->read(16);
            // The header is these 15 characters and a zero byte, hence 16 bytes to read but 15 to
            // compare.
            if (head.size() < 16 || !head.startsWith("SQLite format 3")) {
                done(SyncResult::refused(kNotSqlite));
                return;
            }
            // SQLite opens the file by its name, so this handle is closed first. The name stays
            // valid, and the file is still removed automatically on a refusal.
            database->close();
            const SyncResult checked = checkQuick(database->fileName());
            if (!checked.ok) {
                done(checked);
                return;
            }
            try {
                BranchCopies::checkPlainTables(database->fileName());
            } catch (const DbError &e) {
                done(SyncResult::refused(e.message()));
                return;
            }

            // Accepted: the open copy goes first, so nothing holds a file
            // that is about to be replaced.
            BranchDbHelper::closeDb();
            const qint64 id = cabang.value(QStringLiteral("id")).toLongLong();
            QString name;
            QString target;
            try {
                // Each name already taken moves on by one millisecond: for branch 7 at 5000,
                // cabang_7_5000.db is tried first, then cabang_7_5001.db.
                qint64 ms = QDateTime::currentMSecsSinceEpoch();
                do {
                    name = QStringLiteral("cabang_%1_%2.db").arg(id).arg(ms++);
                    target = BranchDbHelper::copyPath(name);
                } while (QFileInfo::exists(target));
            } catch (const DbError &e) {
                done(SyncResult::failed(e.message()));
                return;
            }
            if (!database->rename(target)) {
                done(SyncResult::failed(
                    QStringLiteral("File salinan cabang tidak dapat disimpan: ") + database->errorString()));
                return;
            }
            // Only after the rename: the object follows the file to its new name and would delete
            // the finished copy when destroyed. From here a refusal has to remove `target` itself.
            database->setAutoRemove(false);

            // The same checks as a copy imported from a file: a copy of a shop
            // another branch holds would count its sales twice, and one from a
            // newer version cannot be read wholly (there is nobody to ask here).
            {
                BranchCopies::ImportCheck check;
                try {
                    Rows others;
                    for (const Row &row : repo->getAllCabang()) {
                        // The branch's own row is left out, or a fresh snapshot of the same shop
                        // would clash with the copy it replaces.
                        if (row.value(QStringLiteral("id")).toLongLong() != id)
                            others.append(row);
                    }
                    check = BranchCopies::checkImport(cabang, others, name);
                } catch (const std::exception &e) {
                    // A copy whose facts cannot be read is refused too, so it never reaches the
                    // branch's row.
                    check.refusal = BranchCopies::readFailureText(errorText(e));
                }
                // Other warnings do not stop a download; only a newer schema is raised to a
                // refusal.
                if (check.refusal.isEmpty() && check.newerSchema)
                    check.refusal = check.warnings.first();
                if (!check.refusal.isEmpty()) {
                    QFile::remove(target);
                    done(SyncResult::refused(check.refusal));
                    return;
                }
            }

            const QString now = dateText(QDateTime::currentDateTime());
            try {
                // The switch to the new copy. The old file is deleted only after this has
                // succeeded, so the row does not name a file that is gone.
                repo->updateCabang(id,
                    { { QStringLiteral("db_filepath"), name }, { QStringLiteral("terakhir_import"), now },
                        { QStringLiteral("last_cloud_sync"), lastPushHeader.isEmpty() ? now : lastPushHeader } });
            } catch (const std::exception &e) {
                // The new file stays, named by no row; the old copy is kept.
                done(SyncResult::failed(errorText(e)));
                return;
            }
            const QString old = cbs::text(cabang.value(QStringLiteral("db_filepath")));
            // Only a name of the copies' own form is ever deleted.
            if (!old.isEmpty() && old != name && BranchDbHelper::isCopyFileName(old)) {
                // A failed delete is passed over: the row already names the new copy, and the pull
                // has succeeded.
                try {
                    SqliteDatabase::removeFile(BranchDbHelper::copyPath(old));
                } catch (const DbError &) {
                }
            }
            done(SyncResult::success(name));
        });
}
