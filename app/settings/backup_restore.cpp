#include "backup_restore.h"

#include "accounting/posting_job.h"
#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/own_connection.h"
#include "database/schema.h"
#include "database/sqlite_database.h"
#include "database/work_folder.h"
#include "export/export_job.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "services/read_job.h"
#include "settings/shop_preferences.h"
#include "settings/store_profile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <filesystem>

namespace {

std::function<void()> &restartAction()
{
    static std::function<void()> action;
    return action;
}

// Copies `source` to `target` in blocks, all at once for a reader of
// `target`: memory stays the same whatever the file's size. `step` hears the
// bytes copied; it may throw to stop, and nothing is written then.
// Why `target` could not be written: a full disk or stick by its name (the
// system's own text for it is often "Unknown error"), a write-protected one
// as such.
DbError writeFailure(const QString &verb, const QString &target, const QFileDevice &out, qint64 stillToWrite)
{
    const QString folder = QFileInfo(target).absolutePath();
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReadOnly())
        return DbError(QStringLiteral("Folder tujuan tidak dapat ditulis (terkunci atau hanya-baca): ")
            + QDir::toNativeSeparators(folder));
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < qMax<qint64>(stillToWrite, 1))
        return DbError(QStringLiteral("Ruang disk tidak cukup di %1 (perlu %2 MB lagi). Kosongkan ruang atau pilih "
                                      "tempat lain, lalu ulangi.")
                           .arg(QDir::toNativeSeparators(storage.rootPath()))
                           .arg(qMax<qint64>(1, (stillToWrite + (1 << 20) - 1) >> 20)));
    return DbError(verb + out.errorString());
}

void copyAtomically(const QString &source, const QString &target, const std::function<void(qint64, qint64)> &step = {})
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("File tidak dapat dibaca: ") + in.errorString());
    QSaveFile out(target);
    const qint64 size = in.size();
    if (!out.open(QIODevice::WriteOnly))
        throw writeFailure(QStringLiteral("File tidak dapat ditulis: "), target, out, size);
    qint64 done = 0;
    QByteArray block;
    try {
        while (!in.atEnd()) {
            block = in.read(1 << 20);
            if (block.isEmpty() && in.error() != QFileDevice::NoError)
                throw DbError(QStringLiteral("File tidak dapat dibaca: ") + in.errorString());
            if (out.write(block) != block.size())
                throw writeFailure(QStringLiteral("File tidak dapat ditulis: "), target, out, size - done);
            done += block.size();
            if (step)
                step(done, size);
        }
    } catch (...) {
        out.cancelWriting();
        throw;
    }
    if (!out.commit())
        throw writeFailure(QStringLiteral("File tidak dapat disimpan: "), target, out, 0);
}

// The journal or log SQLite keeps beside a file it writes ("-journal",
// "-wal"; never "-shm", which it makes again).
QStringList carriedCompanions(const QString &path)
{
    QStringList found;
    for (const QString &suffix : { QStringLiteral("-wal"), QStringLiteral("-journal") }) {
        if (QFileInfo(path + suffix).isFile())
            found << suffix;
    }
    return found;
}

// A chosen file as SQLite reads it whole. A file with a log or journal beside
// it (a backup on a write-protected stick whose log has no shared memory
// beside it, a journal left by a crash) is copied into `work` with it and
// opened there, where SQLite plays the log in or rolls the journal back, then
// settled into one file; any other file is read where it is. Returns the
// path to read.
// `work` is made when a copy is needed.
QString readableForm(
    const QString &path, std::unique_ptr<QTemporaryDir> &work, const std::function<void(qint64, qint64)> &step = {})
{
    const QStringList companions = carriedCompanions(path);
    if (companions.isEmpty())
        return path;
    if (!work)
        work = WorkFolder::make(QStringLiteral("periksa"));
    const QString copy = work->filePath(QStringLiteral("pilihan.db"));
    copyAtomically(path, copy, step);
    for (const QString &suffix : companions)
        copyAtomically(path + suffix, copy + suffix);
    try {
        SqliteDatabase::open(copy)->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    } catch (const DbError &e) {
        // Not a database, or damaged: the check that follows says which.
        qWarning().noquote() << QStringLiteral("Restore: file pilihan tidak terbuka (") + path + QStringLiteral("): ")
                + e.message();
        return copy;
    }
    SqliteDatabase::settleIntoOneFile(copy);
    return copy;
}

// Tells `progress` of one part of a longer job: the part's own done/total
// placed between `from` and `to` thousandths of the whole.
std::function<void(qint64, qint64)> part(ExportProgress &progress, int from, int to)
{
    return [&progress, from, to](qint64 done, qint64 total) {
        const double share = total > 0 ? double(done) / double(total) : 1.0;
        progress.step(from + qint64(share * (to - from)), 1000);
    };
}

// Progress told on, but never a stop: a step that must not end halfway.
class Unstoppable : public ExportProgress {
public:
    explicit Unstoppable(ExportProgress &inner)
        : m_inner(inner)
    {
    }
    void step(qint64 done, qint64 total) override
    {
        try {
            m_inner.step(done, total);
        } catch (const ExportCancelled &) {
        }
    }

private:
    ExportProgress &m_inner;
};

// Progress nobody watches: a backup or restore done at once.
class Unwatched : public ExportProgress {
public:
    void step(qint64, qint64) override { }
};

QString quotedName(QString name)
{
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The tables every shop file has held since its first version.
const char *const kBackupShopTables[] = { "produk", "penjualan", "penjualan_detail" };

QString comparablePath(const QString &path)
{
    const QFileInfo info(path);
    // The folder may be reached by another name (a link); the file itself
    // need not exist (a journal file).
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString full = QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
#ifdef Q_OS_WIN
    return QDir::cleanPath(full).toLower();
#else
    return QDir::cleanPath(full);
#endif
}

QString keptFileName(const QString &live)
{
    const QFileInfo info(live);
    const QString stem = info.completeBaseName() + QStringLiteral("-sebelum-restore-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString candidate = info.dir().filePath(stem + QStringLiteral(".db"));
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = info.dir().filePath(stem + u'_' + QString::number(n) + QStringLiteral(".db"));
    return candidate;
}

// How much room a copy of `file` as SQLite holds it needs: the file and its log.
qint64 roomForCopy(const QString &file)
{
    return QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size() + (1 << 20);
}

DbError noRoomForKeptFile(const QString &folder, qint64 needed)
{
    const QStorageInfo storage(folder);
    return DbError(QStringLiteral("Ruang disk tidak cukup untuk menyimpan database lama sebelum restore (perlu %1 MB, "
                                  "tersedia %2 MB). Database lama tidak diubah: kosongkan ruang disk, lalu ulangi "
                                  "restore.")
                       .arg(qMax<qint64>(1, needed >> 20))
                       .arg(qMax<qint64>(0, storage.bytesAvailable()) >> 20));
}

// Keeps the shop's closed file, every commit of it, as `kept`, and checks
// the kept file before anything may replace the shop's: the log settled into
// the file and a second link to those bytes where the disk allows it (nothing
// copied), else an online copy that reads the log (a disk too full to settle
// it). A file SQLite cannot read at all (the damage a restore mends) is kept
// byte for byte with its log. Throws DbError (the shop's file as it was,
// nothing kept) when the way back cannot be made whole.
void keepWayBack(const QString &file, const QString &kept, const std::function<void(qint64, qint64)> &step)
{
    const QString folder = QFileInfo(kept).absolutePath();
    const auto dropKept = [&kept] { SqliteDatabase::removeFile(kept); };
    // Another program on the file: its busy refusal reaches the caller as it is.
    const bool settled = SqliteDatabase::settleIntoOneFile(file);
    bool readable = true;
    try {
        if (settled) {
            std::error_code error;
            std::filesystem::create_hard_link(
                QFileInfo(file).filesystemAbsoluteFilePath(), QFileInfo(kept).filesystemAbsoluteFilePath(), error);
            if (error)
                copyAtomically(file, kept, step);
        } else {
            const qint64 needed = roomForCopy(file);
            const QStorageInfo storage(folder);
            if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed)
                throw noRoomForKeptFile(folder, needed);
            try {
                SqliteDatabase::copyOnline(file, kept, step);
            } catch (const DbError &e) {
                if (!SqliteDatabase::isDamage(e))
                    throw;
                qWarning().noquote() << QStringLiteral("Restore: file lama tidak terbaca sebagai database: ") + file;
                readable = false;
                copyAtomically(file, kept, step);
                if (QFileInfo(file + QStringLiteral("-wal")).isFile())
                    copyAtomically(file + QStringLiteral("-wal"), kept + QStringLiteral("-wal"));
            }
        }
        if (readable) {
            // Whole before the shop's file goes: every page of it read back.
            const QString verdict
                = SqliteDatabase::openReadOnly(kept)->scalar(QStringLiteral("PRAGMA quick_check")).toString();
            if (verdict != QLatin1String("ok"))
                throw DbError(QStringLiteral("Salinan database lama tidak utuh (") + verdict.left(80)
                    + QStringLiteral("). Database lama tidak diubah."));
        }
    } catch (const DbError &e) {
        dropKept();
        if (e.message() == storageFullText() || e.message().contains(storageFullText()))
            throw noRoomForKeptFile(folder, roomForCopy(file));
        throw;
    } catch (...) {
        dropKept();
        throw;
    }
}

} // namespace

QString BackupRestore::suggestedFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool BackupRestore::isLiveDatabaseFile(const QString &path)
{
    const QString chosen = comparablePath(path);
    const QString live = comparablePath(DBHelper::databasePath());
    if (chosen == live)
        return true;
    const QStringList &suffixes = SqliteDatabase::companionSuffixes();
    return std::any_of(
        suffixes.cbegin(), suffixes.cend(), [&](const QString &suffix) { return chosen == live + suffix; });
}

int BackupRestore::maxRestoreVersion()
{
    return schema::kVersion;
}

QString BackupRestore::suggestedBaseName(qint64 msSinceEpoch)
{
    const StoreProfile profile = StoreProfile::read();
    QString word = profile.nama.value_or(QStringLiteral("Zorvo"));
    for (QChar &c : word) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (!ok)
            c = u'_';
    }
    return QStringLiteral("Backup_") + word + u'_' + QString::number(msSinceEpoch);
}

bool BackupRestore::mayBackup()
{
    return PermissionService::hasPermission(QStringLiteral("settings"), QStringLiteral("backup"));
}

bool BackupRestore::mayRestore()
{
    return PermissionService::hasPermission(QStringLiteral("settings"), QStringLiteral("restore"));
}

BackupRestore::Work BackupRestore::snapshotWork(SqliteDatabase &db, const QString &target)
{
    if (!mayBackup())
        throw DbError(kBackupRefusal);
    // Renamed over the open file, the copy would leave the till writing to a
    // file that is gone.
    if (isLiveDatabaseFile(target))
        throw DbError(kLiveFileTarget);
    return [source = db.path(), target, prefs = ShopPreferences::current()](ExportProgress &progress) {
        // It holds the shop's data, the users' PIN hashes included: it goes
        // with the job, and a killed job's is removed at the next start.
        const std::unique_ptr<QTemporaryDir> dir = WorkFolder::make(QStringLiteral("backup"));
        const QString snapshot = dir->filePath(QStringLiteral("snapshot.db"));
        // The online copy is one committed state of the whole file: a write
        // of the till is either in the copy entirely or not at all.
        SqliteDatabase::copyOnline(source, snapshot, part(progress, 0, 600));
        ShopPreferences::writeInto(snapshot, prefs);
        copyAtomically(snapshot, target, part(progress, 600, 1000));
    };
}

void BackupRestore::writeSnapshot(SqliteDatabase &db, const QString &target)
{
    Unwatched progress;
    snapshotWork(db, target)(progress);
}

void BackupRestore::checkRestoreFile(const QString &path)
{
    if (isLiveDatabaseFile(path))
        throw DbError(kLiveFileSource);
    std::unique_ptr<QTemporaryDir> work;
    checkReadableFile(readableForm(path, work));
}

QStringList BackupRestore::inspectRestoreFile(const QString &path)
{
    if (isLiveDatabaseFile(path))
        throw DbError(kLiveFileSource);
    std::unique_ptr<QTemporaryDir> work;
    const QString readable = readableForm(path, work);
    checkReadableFile(readable);
    return foreignObjects(readable);
}

void BackupRestore::checkReadableFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("File tidak dapat dibaca: ") + f.errorString());
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        throw DbError(QStringLiteral("File yang dipilih bukan file database (.db) yang valid."));
    f.close();

    QString problem;
    // SQLite's own words go to the console; the user reads why in Indonesian.
    auto damaged = [&](const QString &detail) {
        qWarning().noquote() << QStringLiteral("Restore: file ditolak (") + path + QStringLiteral("): ") + detail;
        problem = kDamaged;
    };
    try {
        // Read-only as every chosen file: nothing is created beside it.
        std::unique_ptr<SqliteDatabase> check = SqliteDatabase::openReadOnly(path);
        const QString verdict = check->scalar(QStringLiteral("PRAGMA quick_check")).toString();
        const int version = check->userVersion();
        if (verdict != QLatin1String("ok")) {
            damaged(verdict);
        } else if (version > maxRestoreVersion()) {
            problem
                = QStringLiteral("File database berasal dari versi aplikasi yang lebih baru (versi %1).").arg(version);
        } else if (version < 1) {
            problem = kNotABackup;
        } else {
            QStringList tables;
            for (const Row &r : check->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
                tables << r.value(QStringLiteral("name")).toString();
            for (const char *table : kBackupShopTables) {
                if (!tables.contains(QString::fromLatin1(table)))
                    problem = kNotABackup;
            }
            // A virtual table needs a module to be dropped at all; no file
            // of this program holds one.
            const QVariant virtualTable = check->scalar(QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL%' LIMIT 1"));
            if (problem.isEmpty() && virtualTable.isValid() && !virtualTable.isNull())
                problem = QStringLiteral("File backup ditolak: berisi tabel virtual \"%1\" yang bukan bagian database "
                                         "Zorvo Offline Pro.")
                              .arg(virtualTable.toString().left(40));
        }
    } catch (const DbError &e) {
        damaged(e.message());
    }
    if (!problem.isEmpty())
        throw DbError(problem);
}

QStringList BackupRestore::foreignObjects(const QString &path)
{
    QStringList found;
    std::unique_ptr<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
    const Rows rows = db->query(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', "
                                               "'view', 'table') ORDER BY CASE type WHEN 'trigger' THEN 0 WHEN "
                                               "'view' THEN 1 ELSE 2 END, name"));
    for (const Row &r : rows) {
        const QString type = r.value(QStringLiteral("type")).toString();
        const QString name = r.value(QStringLiteral("name")).toString();
        if (type == QLatin1String("table")
            && (schema::table(name) || name == ShopPreferences::kTable || name.startsWith(QLatin1String("sqlite_"))))
            continue;
        found << (type == QLatin1String("table") ? QStringLiteral("tabel") : type) + u' ' + name;
    }
    // An index changes what may be stored (a UNIQUE one refuses every sale of
    // two lines): only the schema's own, as the schema makes them, are kept.
    // A unique key's own index (sqlite_autoindex_…) comes with its table.
    for (const Row &r : db->query(QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' "
                                                 "AND name NOT LIKE 'sqlite_autoindex_%' ORDER BY name"))) {
        const QString name = r.value(QStringLiteral("name")).toString();
        if (!isOwnIndex(*db, r.value(QStringLiteral("tbl_name")).toString(), name))
            found << QStringLiteral("index ") + name;
    }
    return found;
}

bool BackupRestore::isOwnIndex(SqliteDatabase &db, const QString &table, const QString &name)
{
    // The create and upgrade steps' own, older versions' included.
    const schema::Index *own = schema::ownIndex(table, name);
    if (!own)
        return false;
    // The file keeps the statement that made it (without IF NOT EXISTS): the
    // schema's own reads exactly as the schema makes it, not unique, not partial.
    const auto simplified = [](const QString &sql) { return sql.simplified().remove(u' ').toLower(); };
    const QString stored
        = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), { name })
              .toString();
    return simplified(stored)
        == simplified(
            QStringLiteral("CREATE INDEX ") + name + QStringLiteral(" ON ") + table + u'(' + own->column + u')');
}

BackupRestore::Restore::Restore(const QString &path, bool withPreferences)
    : m_path(path)
    , m_withPreferences(withPreferences)
{
    if (!mayRestore())
        throw DbError(kRestoreRefusal);
}

BackupRestore::Restore::~Restore() = default;

void BackupRestore::Restore::stage(ExportProgress &progress)
{
    progress.step(0, 1000);
    if (isLiveDatabaseFile(m_path))
        throw DbError(kLiveFileSource);
    // Staged beside the shop's file, so that it is put in place by a rename
    // on the same disk rather than copied again. The preferences' table is
    // taken out of this copy: the live file never holds it, so a later
    // backup cannot carry stale preferences.
    m_work = WorkFolder::make(QStringLiteral("restore"));
    m_staged = m_work->filePath(QStringLiteral("restore.db"));
    // What SQLite reads of the chosen file, its log or journal played in,
    // as one whole file of its own.
    const QString readable = readableForm(m_path, m_work, part(progress, 100, 450));
    if (readable == m_path) {
        copyAtomically(m_path, m_staged, part(progress, 100, 450));
    } else {
        std::error_code error;
        std::filesystem::rename(
            QFileInfo(readable).filesystemAbsoluteFilePath(), QFileInfo(m_staged).filesystemAbsoluteFilePath(), error);
        if (error)
            throw DbError(
                QStringLiteral("File sementara tidak dapat disiapkan: ") + QString::fromStdString(error.message()));
    }
    checkReadableFile(m_staged);
    progress.step(450, 1000);
    // Only this program's own schema goes live: a trigger of someone else's
    // would change every sale the till stores from then on.
    m_outcome.removed = foreignObjects(m_staged);
    if (!m_outcome.removed.isEmpty()) {
        std::unique_ptr<SqliteDatabase> copy = SqliteDatabase::open(m_staged);
        for (const QString &object : std::as_const(m_outcome.removed)) {
            const qsizetype blank = object.indexOf(u' ');
            const QString type = object.left(blank);
            copy->exec(QStringLiteral("DROP %1 IF EXISTS ")
                           .arg(type == QLatin1String("tabel") ? QStringLiteral("TABLE") : type.toUpper())
                + quotedName(object.mid(blank + 1)));
        }
    }
    m_prefs = ShopPreferences::takeFrom(m_staged, true);
    progress.step(500, 1000);
}

void BackupRestore::Restore::closeLive()
{
    // A report, the ledger, the books' posting or a branch upload's copy
    // reads or writes the file on a connection of its own: the file is not
    // replaced under it.
    if (ReadJob::anyRunning() || PostingJob::anyRunning() || OwnConnection::anyInUse())
        throw DbError(QStringLiteral(
            "Laporan, jurnal atau data kiriman ke pusat sedang diproses. Tunggu sampai selesai, lalu ulangi restore."));
    m_target = DBHelper::databasePath();
    // Closed at once: what its log holds is written into the file by
    // putInPlace, off the window's thread. Nothing (a LAN push, a timer's
    // read) opens the file again until the restart.
    if (SqliteDatabase *live = DBHelper::openHandle())
        live->leaveLogOnClose();
    DBHelper::holdClosed(true);
}

void BackupRestore::Restore::reopenLive()
{
    DBHelper::holdClosed(false);
}

void BackupRestore::Restore::putInPlace(ExportProgress &watcher)
{
    Unstoppable progress(watcher);
    const QString &target = m_target;
    if (QFileInfo::exists(target)) {
        // Named so that the restore dialog lists it: the way back, whole and
        // checked before the shop's file is replaced.
        m_outcome.keptPath = keptFileName(target);
        try {
            keepWayBack(target, m_outcome.keptPath, part(progress, 500, 750));
        } catch (const DbError &) {
            m_outcome.keptPath.clear();
            throw;
        }
    }
    // A journal or log left beside the old file would be played into the new one.
    for (const QString &suffix : SqliteDatabase::companionSuffixes())
        QFile::remove(target + suffix);
    // Renamed over the target: after a crash the file is either the old one
    // or the new one, never a mix.
    std::error_code error;
    std::filesystem::rename(
        QFileInfo(m_staged).filesystemAbsoluteFilePath(), QFileInfo(target).filesystemAbsoluteFilePath(), error);
    if (error) {
        // Nothing was replaced: the file kept as the way back is no way
        // back, and a copy of it took the room the till may need.
        if (!m_outcome.keptPath.isEmpty()) {
            QFile::remove(m_outcome.keptPath);
            m_outcome.keptPath.clear();
        }
        throw DbError(QStringLiteral("File database tidak dapat diganti: ") + QString::fromStdString(error.message()));
    }
    progress.step(1000, 1000);
}

BackupRestore::Outcome BackupRestore::Restore::finish()
{
    // The restored file is in place: it may be opened as the shop's again.
    DBHelper::holdClosed(false);
    // The restored file's users sign in with their own PINs.
    AuthService::forgetSignedInUser();
    if (m_prefs && m_withPreferences) {
        try {
            m_outcome.preferencesLeft = ShopPreferences::apply(*m_prefs);
            m_outcome.preferencesRestored = true;
        } catch (const std::exception &e) {
            m_outcome.preferencesProblem = errorText(e);
        }
    }
    return m_outcome;
}

BackupRestore::Outcome BackupRestore::restoreFrom(const QString &path, bool withPreferences)
{
    Restore restore(path, withPreferences);
    Unwatched progress;
    restore.stage(progress);
    restore.closeLive();
    try {
        restore.putInPlace(progress);
    } catch (...) {
        restore.reopenLive();
        throw;
    }
    return restore.finish();
}

void BackupRestore::restartProgram()
{
    if (restartAction()) {
        restartAction()();
        return;
    }
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    QProcess next;
    next.setProgram(QCoreApplication::applicationFilePath());
    next.setArguments(args);
    // The new program waits for this one to let the shop's file go, rather
    // than taking it for a second start.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZORVO_RESTARTED_FROM"), QString::number(QCoreApplication::applicationPid()));
    next.setProcessEnvironment(env);
    next.startDetached();
    QCoreApplication::exit(0);
}

void BackupRestore::setRestartAction(std::function<void()> action)
{
    restartAction() = std::move(action);
}
