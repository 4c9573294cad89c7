/*
 * Gives each job a temporary folder or file path inside one hidden folder beside the database,
 * with this process's number in the name. At a later start, removeLeftovers reads that number back
 * and deletes what belongs to no running process. Names therefore follow one form,
 * purpose-number-rest, which make, newFile and removeLeftovers must keep in step.
 */
#include "work_folder.h"

#include "database/db_error.h"
#include "database/db_helper.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const QString kFolderName = QStringLiteral(".zorvo-kerja");

// Whether a process of this number runs on this machine.
bool processRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
#ifdef Q_OS_UNIX
    // Signal 0 is not delivered; it only tests for the process. EPERM means it exists but belongs
    // to another user, so it counts as running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#elif defined(Q_OS_WIN)
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return false;
    DWORD code = 0;
    const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return alive;
#else
    // With no way to ask, every numbered entry counts as in use and is kept.
    return true;
#endif
}

} // namespace

namespace WorkFolder {

QString root()
{
    return QDir(QFileInfo(DBHelper::databasePath()).absolutePath()).filePath(kFolderName);
}

std::unique_ptr<QTemporaryDir> make(const QString &purpose)
{
    const QString folder = root();
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Folder kerja tidak dapat dibuat: ") + folder);
    // The process's number in the name tells a later start whose it was.
    auto dir = std::make_unique<QTemporaryDir>(QDir(folder).filePath(
        purpose + u'-' + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")));
    if (!dir->isValid())
        throw DbError(QStringLiteral("Folder sementara tidak dapat dibuat: ") + dir->errorString());
    return dir;
}

QString newFile(const QString &purpose, const QString &suffix)
{
    // Keeps two names apart when they are made within the same millisecond.
    static QAtomicInt counter;
    const QString folder = root();
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Folder kerja tidak dapat dibuat: ") + folder);
    return QDir(folder).filePath(purpose + u'-' + QString::number(QCoreApplication::applicationPid()) + u'-'
        + QString::number(QDateTime::currentMSecsSinceEpoch()) + u'_' + QString::number(counter.fetchAndAddRelaxed(1))
        + suffix);
}

bool removeLeftovers()
{
    QDir folder(root());
    if (!folder.exists())
        return false;
    bool removed = false;
    for (const QFileInfo &entry :
        folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Counted from the end, since a purpose may hold dashes: "kirim-cabang-4321-1700_0.db.gz"
        // gives four parts, and the last but one is 4321. A suffix must hold no dash. An entry
        // without a readable number is removed as well.
        const QStringList parts = entry.fileName().split(u'-');
        bool ok = false;
        const qint64 pid = parts.size() >= 3 ? parts.at(parts.size() - 2).toLongLong(&ok) : 0;
        if (ok && processRuns(pid))
            continue;
        const bool gone = entry.isDir() ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath());
        removed = removed || gone;
    }
    return removed;
}

} // namespace WorkFolder
