/*
 * Hands callers one process-wide store for secrets, backed by the system keychain until another is
 * installed. A keychain call builds a job, lets runJob wait for it, then sorts the outcome into a
 * value, an accepted absence or a thrown DbError. The wait runs a nested event loop, so timers and
 * other events can be handled before a call returns. The in-memory store answers at once from a
 * hash.
 */
#include "secret_store.h"

#include "database/db_error.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

// Built on the first call, so no other static object can reach it too early; returned by reference
// because instance() fills the slot and install() replaces what it owns.
std::unique_ptr<SecretStore> &installed()
{
    static std::unique_ptr<SecretStore> store;
    return store;
}

struct JobOutcome {
    // Stays false after a time-out, while error still reads NoError, so this has to be tested
    // before error means anything.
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
    // The loop is the connection's context: once it is destroyed the link is gone, and a job
    // ending after the time-out cannot touch the dead loop.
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
    // A job that ended inside start() has already called quit(), which does nothing to a loop not
    // yet running; entering exec() then would wait out the whole time-out.
    if (!outcome->finished) {
        timer.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return *outcome;
}

[[noreturn]] void fail(const QString &what, const JobOutcome &o, int timeoutMs)
{
    // The keychain's own text (a D-Bus or helper-program error) is for the
    // console; the shop owner reads what happened and what to do.
    if (!o.errorString.isEmpty())
        qWarning().noquote() << QStringLiteral("SecretStore: ") + o.errorString;
    throw DbError(KeychainSecretStore::failureText(what, int(o.error), o.finished, timeoutMs));
}

} // namespace

SecretStore &SecretStore::instance()
{
    // A slot emptied by install(nullptr) is refilled here with a fresh keychain store. The
    // reference returned is good only until the next install(), which destroys the store behind
    // it.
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
    // A stored empty text still comes back as a value; only a key the keychain does not know gives
    // nullopt.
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

QString KeychainSecretStore::failureText(const QString &what, int keychainError, bool answered, int timeoutMs)
{
    // Comes first, because a timed-out job carries NoError and would otherwise get the default
    // text. Seconds are cut to whole ones: 15000 ms reads as 15, and so does 15500.
    if (!answered)
        return what
            + QStringLiteral("penyimpanan kata sandi yang aman tidak menjawab dalam %1 detik. Tutup jendela lain yang "
                             "meminta kata sandi keychain, lalu coba lagi.")
                  .arg(timeoutMs / 1000);
    switch (keychainError) {
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return what
            + QStringLiteral("akses ke penyimpanan kata sandi yang aman ditolak. Izinkan Zorvo Offline Pro saat "
                             "keychain meminta, lalu coba lagi.");
    default:
        // No backend, no session bus, a helper program that cannot start: to
        // the user these are all "the keychain cannot be reached".
        return what
            + QStringLiteral("penyimpanan kata sandi yang aman (keychain) di komputer ini tidak dapat dihubungi. "
                             "Masuk ke komputer lewat layar login desktop biasa agar keychain aktif (di Linux: "
                             "GNOME Keyring atau KWallet), lalu buka lagi halaman ini.");
    }
}

std::optional<QString> MemorySecretStore::read(const QString &key)
{
    // A lookup by iterator tells a missing key from one that holds an empty text.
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
