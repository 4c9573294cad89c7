#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

const QByteArray kRaise = QByteArrayLiteral("tampilkan\n");

} // namespace

SingleInstance::SingleInstance(const QString &shopFolder, QObject *parent)
    : QObject(parent)
    , m_folder(QDir::cleanPath(QFileInfo(shopFolder).absoluteFilePath()))
{
    // One name per shop folder (and user): two users of one PC each have their own.
    const QByteArray key = QCryptographicHash::hash(m_folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    m_serverName = QStringLiteral("zorvo-offline-") + QString::fromLatin1(key);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::alreadyOpenText()
{
    return QStringLiteral("Zorvo Offline Pro sudah terbuka di komputer ini. Jendela yang sudah terbuka ditampilkan; "
                          "pakai jendela itu.");
}

bool SingleInstance::claim(int waitMs)
{
    if (!QDir().mkpath(m_folder))
        return true;
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral(".zorvo-program.lock")));
    // A lock left by a program that was killed names a process that is gone:
    // QLockFile takes it over.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(waitMs)) {
        if (m_lock->error() != QLockFile::LockFailedError)
            return true;
        QLocalSocket first;
        first.connectToServer(m_serverName);
        if (first.waitForConnected(2000)) {
            first.write(kRaise);
            first.waitForBytesWritten(2000);
            first.disconnectFromServer();
        }
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A server name left by a program that was killed.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName))
        return true;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kRaise.trimmed()))
                    emit raiseRequested();
            });
        }
    });
    return true;
}
