#include "backup_restore.h"

#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/schema.h"
#include "database/sqlite_database.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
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
#include <QTemporaryDir>
#include <QUuid>

namespace {

std::function<void()> &restartAction()
{
    static std::function<void()> action;
    return action;
}

// Copies `source` to `target` in blocks, all at once for a reader of
// `target`: memory stays the same whatever the file's size.
void copyAtomically(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("File tidak dapat dibaca: ") + in.errorString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("File tidak dapat ditulis: ") + out.errorString());
    QByteArray block;
    while (!in.atEnd()) {
        block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            const QString reason = in.errorString();
            out.cancelWriting();
            throw DbError(QStringLiteral("File tidak dapat dibaca: ") + reason);
        }
        if (out.write(block) != block.size()) {
            const QString reason = out.errorString();
            out.cancelWriting();
            throw DbError(QStringLiteral("File tidak dapat ditulis: ") + reason);
        }
    }
    if (!out.commit())
        throw DbError(QStringLiteral("File tidak dapat disimpan: ") + out.errorString());
}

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

} // namespace

QString BackupRestore::suggestedFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool BackupRestore::isLiveDatabaseFile(const QString &path)
{
    const QString chosen = comparablePath(path);
    const QString live = comparablePath(DBHelper::databasePath());
    for (const char *suffix : { "", "-journal", "-wal", "-shm" }) {
        if (chosen == live + QString::fromLatin1(suffix))
            return true;
    }
    return false;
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

void BackupRestore::writeSnapshot(SqliteDatabase &db, const QString &target)
{
    if (!mayBackup())
        throw DbError(kBackupRefusal);
    // Renamed over the open file, the copy would leave the till writing to a
    // file that is gone.
    if (isLiveDatabaseFile(target))
        throw DbError(kLiveFileTarget);
    const ShopPreferences::Entries prefs = ShopPreferences::current();
    QTemporaryDir dir;
    if (!dir.isValid())
        throw DbError(QStringLiteral("Folder sementara tidak dapat dibuat: ") + dir.errorString());
    const QString snapshot = dir.filePath(QStringLiteral("snapshot.db"));
    // VACUUM INTO reads one committed state of the whole file: a write of
    // another connection is either in the copy entirely or not at all.
    db.exec(QStringLiteral("VACUUM INTO ?"), QVariantList { snapshot });
    ShopPreferences::writeInto(snapshot, prefs);
    copyAtomically(snapshot, target);
}

void BackupRestore::checkRestoreFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("File tidak dapat dibaca: ") + f.errorString());
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        throw DbError(QStringLiteral("File yang dipilih bukan file database (.db) yang valid."));
    f.close();

    const QString name = QStringLiteral("restore_check_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString problem;
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        check.setDatabaseName(path);
        check.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // SQLite's own words go to the console; the user reads why in Indonesian.
        auto damaged = [&](const QString &detail) {
            qWarning().noquote() << QStringLiteral("Restore: file ditolak (") + path + QStringLiteral("): ") + detail;
            problem = kDamaged;
        };
        if (!check.open()) {
            damaged(check.lastError().text());
        } else {
            QSqlQuery q(check);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
                damaged(q.lastError().text());
            } else if (q.value(0).toString() != QLatin1String("ok")) {
                damaged(q.value(0).toString());
            } else if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
                damaged(q.lastError().text());
            } else {
                const int version = q.value(0).toInt();
                if (version > maxRestoreVersion()) {
                    problem = QStringLiteral("File database berasal dari versi aplikasi yang lebih baru (versi %1).")
                                  .arg(version);
                } else if (version < 1) {
                    problem = kNotABackup;
                } else if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
                    damaged(q.lastError().text());
                } else {
                    QStringList tables;
                    while (q.next())
                        tables << q.value(0).toString();
                    for (const char *table : kBackupShopTables) {
                        if (!tables.contains(QString::fromLatin1(table)))
                            problem = kNotABackup;
                    }
                    // A virtual table needs a module to be dropped at all;
                    // no file of this program holds one.
                    if (problem.isEmpty()
                        && q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND sql "
                                                 "LIKE 'CREATE VIRTUAL%' LIMIT 1"))
                        && q.next())
                        problem = QStringLiteral("File backup ditolak: berisi tabel virtual \"%1\" yang bukan "
                                                 "bagian database Zorvo Offline Pro.")
                                      .arg(q.value(0).toString().left(40));
                }
            }
            q.finish();
        }
        check.close();
    }
    QSqlDatabase::removeDatabase(name);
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
    return found;
}

BackupRestore::Outcome BackupRestore::restoreFrom(const QString &path, bool withPreferences)
{
    if (!mayRestore())
        throw DbError(kRestoreRefusal);
    checkRestoreFile(path);
    // The preferences' table is taken out of a copy: the live file never
    // holds it, so a later backup cannot carry stale preferences.
    QTemporaryDir work;
    if (!work.isValid())
        throw DbError(QStringLiteral("Folder sementara tidak dapat dibuat: ") + work.errorString());
    const QString staged = work.filePath(QStringLiteral("restore.db"));
    copyAtomically(path, staged);
    Outcome outcome;
    // Only this program's own schema goes live: a trigger of someone else's
    // would change every sale the till stores from then on.
    outcome.removed = foreignObjects(staged);
    if (!outcome.removed.isEmpty()) {
        std::unique_ptr<SqliteDatabase> copy = SqliteDatabase::open(staged);
        for (const QString &object : std::as_const(outcome.removed)) {
            const qsizetype blank = object.indexOf(u' ');
            const QString type = object.left(blank);
            copy->exec(QStringLiteral("DROP %1 IF EXISTS ")
                           .arg(type == QLatin1String("tabel") ? QStringLiteral("TABLE") : type.toUpper())
                + quotedName(object.mid(blank + 1)));
        }
    }
    const std::optional<ShopPreferences::Entries> prefs = ShopPreferences::takeFrom(staged, true);
    const QString target = DBHelper::databasePath();
    // Nothing may write between the copy and the restart: the connection
    // goes first, and with it any journal of its own.
    DBHelper::close();
    if (QFileInfo::exists(target)) {
        // Named so that the restore dialog lists it: the way back.
        outcome.keptPath = keptFileName(target);
        if (!QFile::copy(target, outcome.keptPath))
            throw DbError(QStringLiteral("Salinan database lama tidak dapat dibuat."));
    }
    // A journal left beside the old file would be played into the new one.
    for (const char *suffix : { "-journal", "-wal", "-shm" })
        QFile::remove(target + QString::fromLatin1(suffix));
    // Written beside the target and renamed over it: after a crash the file is
    // either the old one or the new one, never a mix.
    copyAtomically(staged, target);
    // The restored file's users sign in with their own PINs.
    AuthService::forgetSignedInUser();
    if (prefs && withPreferences) {
        try {
            outcome.preferencesLeft = ShopPreferences::apply(*prefs);
            outcome.preferencesRestored = true;
        } catch (const std::exception &e) {
            outcome.preferencesProblem = errorText(e);
        }
    }
    return outcome;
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
    QProcess::startDetached(QCoreApplication::applicationFilePath(), args);
    QCoreApplication::exit(0);
}

void BackupRestore::setRestartAction(std::function<void()> action)
{
    restartAction() = std::move(action);
}
