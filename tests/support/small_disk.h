#pragma once

#include <QDir>
#include <QProcess>
#include <QString>

namespace zt {

// A file system of its own on a folder (a tmpfs of the given size), for a
// full disk or a write-protected stick; gone with the object. Needs the right
// to mount (the suite runs as root): `mounted()` says whether it could.
class SmallDisk {
public:
    SmallDisk(const QString &folder, qint64 bytes)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = run({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
            QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), folder });
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_folder });
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    // As a write-protected stick: everything still reads, nothing writes.
    bool protect() { return run({ QStringLiteral("-o"), QStringLiteral("remount,ro"), m_folder }); }
    bool unprotect() { return run({ QStringLiteral("-o"), QStringLiteral("remount,rw"), m_folder }); }

private:
    static bool run(const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("mount"), args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString m_folder;
    bool m_mounted = false;
};

} // namespace zt

// A case that needs its own file system: skipped where mounting is not
// allowed, but failed under CI, which runs as root and must run it.
#define ZT_REQUIRE_MOUNTED(disk)                                                                                       \
    do {                                                                                                               \
        if (!(disk).mounted()) {                                                                                       \
            if (qEnvironmentVariableIsSet("CI"))                                                                       \
                QFAIL("a small file system could not be mounted (the suite runs as root)");                            \
            QSKIP("mounting a small file system is not allowed here");                                                 \
        }                                                                                                              \
    } while (false)
