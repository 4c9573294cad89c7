#include "secret_store.h"

#include "database/db_error.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

std::unique_ptr<SecretStore> &installed()
{
    static std::unique_ptr<SecretStore> store;
    return store;
}

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Keychain jobs answer asynchronously; callers of the store work step by
// step on the UI thread, so the wait happens here, bounded by a time-out.
// A job that outlives the wait deletes itself when it finally ends.
JobOutcome runJob(QKeychain::Job *job, int timeoutMs)
{
    auto outcome = std::make_shared<JobOutcome>();
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job *j) {
        outcome->finished = true;
        outcome->error = j->error();
        outcome->errorString = j->errorString();
        if (auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(j))
            outcome->text = reader->textData();
        loop.quit();
    });
    job->setAutoDelete(true);
    job->start();
    if (!outcome->finished) {
        timer.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return *outcome;
}

[[noreturn]] void fail(const QString &what, const JobOutcome &o, int timeoutMs)
{
    if (!o.finished)
        throw DbError(what
            + QStringLiteral("penyimpanan kata sandi yang aman tidak menjawab dalam %1 detik.").arg(timeoutMs / 1000));
    QString reason;
    switch (o.error) {
    case QKeychain::NoBackendAvailable:
        reason = QStringLiteral("penyimpanan kata sandi yang aman (keychain) tidak tersedia di komputer ini");
        break;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        reason = QStringLiteral("akses ke penyimpanan kata sandi yang aman ditolak");
        break;
    default:
        reason = QStringLiteral("penyimpanan kata sandi yang aman (keychain) tidak dapat dipakai");
        break;
    }
    if (!o.errorString.isEmpty())
        reason += QStringLiteral(" (") + o.errorString + u')';
    throw DbError(what + reason + u'.');
}

} // namespace

SecretStore &SecretStore::instance()
{
    std::unique_ptr<SecretStore> &store = installed();
    if (!store)
        store = std::make_unique<KeychainSecretStore>();
    return *store;
}

void SecretStore::install(std::unique_ptr<SecretStore> store)
{
    installed() = std::move(store);
}

KeychainSecretStore::KeychainSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service))
    , m_timeoutMs(timeoutMs)
{
}

std::optional<QString> KeychainSecretStore::read(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome o = runJob(job, m_timeoutMs);
    if (o.finished && o.error == QKeychain::NoError)
        return o.text;
    if (o.finished && o.error == QKeychain::EntryNotFound)
        return std::nullopt;
    fail(QStringLiteral("Kata sandi tidak dapat dibaca: "), o, m_timeoutMs);
}

void KeychainSecretStore::write(const QString &key, const QString &value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome o = runJob(job, m_timeoutMs);
    if (!o.finished || o.error != QKeychain::NoError)
        fail(QStringLiteral("Kata sandi tidak dapat disimpan: "), o, m_timeoutMs);
}

void KeychainSecretStore::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobOutcome o = runJob(job, m_timeoutMs);
    if (o.finished && (o.error == QKeychain::NoError || o.error == QKeychain::EntryNotFound))
        return;
    fail(QStringLiteral("Kata sandi tidak dapat dihapus: "), o, m_timeoutMs);
}

std::optional<QString> MemorySecretStore::read(const QString &key)
{
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void MemorySecretStore::write(const QString &key, const QString &value)
{
    m_values.insert(key, value);
}

void MemorySecretStore::remove(const QString &key)
{
    m_values.remove(key);
}
