#include "backup_restore.h"

#include "database/db_error.h"
#include "database/db_helper.h"
#include "database/schema.h"
#include "database/sqlite_database.h"
#include "services/permission_service.h"
#include "settings/store_profile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace {

std::function<void()> &restartAction()
{
    static std::function<void()> action;
    return action;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("File tidak dapat dibaca: ") + f.errorString());
    return f.readAll();
}

void writeAtomically(const QString &target, const QByteArray &bytes)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("File tidak dapat ditulis: ") + out.errorString());
    if (out.write(bytes) != bytes.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        throw DbError(QStringLiteral("File tidak dapat ditulis: ") + reason);
    }
    if (!out.commit())
        throw DbError(QStringLiteral("File tidak dapat disimpan: ") + out.errorString());
}

} // namespace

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
    QTemporaryDir dir;
    if (!dir.isValid())
        throw DbError(QStringLiteral("Folder sementara tidak dapat dibuat: ") + dir.errorString());
    const QString snapshot = dir.filePath(QStringLiteral("snapshot.db"));
    // VACUUM INTO reads one committed state of the whole file: a write of
    // another connection is either in the copy entirely or not at all.
    db.exec(QStringLiteral("VACUUM INTO ?"), QVariantList { snapshot });
    writeAtomically(target, readAll(snapshot));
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
        if (!check.open()) {
            problem = QStringLiteral("File database tidak dapat dibuka: ") + check.lastError().text();
        } else {
            QSqlQuery q(check);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()) {
                problem = QStringLiteral("File database rusak: ") + q.lastError().text();
            } else if (q.value(0).toString() != QLatin1String("ok")) {
                problem = QStringLiteral("File database rusak: ") + q.value(0).toString();
            } else if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
                problem = QStringLiteral("Versi file database tidak dapat dibaca.");
            } else if (q.value(0).toInt() > maxRestoreVersion()) {
                problem = QStringLiteral("File database berasal dari versi aplikasi yang lebih baru (versi %1).")
                              .arg(q.value(0).toInt());
            }
            q.finish();
        }
        check.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!problem.isEmpty())
        throw DbError(problem);
}

QString BackupRestore::restoreFrom(const QString &path)
{
    if (!mayRestore())
        throw DbError(kRestoreRefusal);
    checkRestoreFile(path);
    const QByteArray bytes = readAll(path);
    const QString target = DBHelper::databasePath();
    // Nothing may write between the copy and the restart: the connection
    // goes first, and with it any journal of its own.
    DBHelper::close();
    QString kept;
    if (QFileInfo::exists(target)) {
        kept = target + QStringLiteral(".before-restore-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        if (!QFile::copy(target, kept))
            throw DbError(QStringLiteral("Salinan database lama tidak dapat dibuat."));
    }
    // A journal left beside the old file would be played into the new one.
    for (const char *suffix : { "-journal", "-wal", "-shm" })
        QFile::remove(target + QString::fromLatin1(suffix));
    // Written beside the target and renamed over it: after a crash the file is
    // either the old one or the new one, never a mix.
    writeAtomically(target, bytes);
    return kept;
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
