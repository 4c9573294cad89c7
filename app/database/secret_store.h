#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

// The protected per-user store for secrets (the server password, tokens).
// Secrets never go to the preference store: when no protected store is
// available, reading and writing fail with a clear message instead.
// Every failure throws DbError.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // nullopt when nothing is stored under the key.
    virtual std::optional<QString> read(const QString &key) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    // Removing a key that holds nothing is not an error.
    virtual void remove(const QString &key) = 0;

    // The store in use: the system keychain unless another one was installed.
    static SecretStore &instance();
    // Tests install an in-memory store; nullptr goes back to the keychain.
    static void install(std::unique_ptr<SecretStore> store);
};

// The platform's keychain (Windows credential store, macOS keychain, the
// Secret Service on Linux) through QtKeychain.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Zorvo Offline Pro"), int timeoutMs = 15000);

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    // The message of a failed job: `what` ("Kata sandi tidak dapat dibaca: "),
    // then why in plain words and what to do. `keychainError` is the
    // QKeychain::Error; `answered` is false when the job timed out.
    static QString failureText(const QString &what, int keychainError, bool answered, int timeoutMs);

private:
    QString m_service;
    int m_timeoutMs;
};

// Keeps secrets in memory for the life of the object (tests).
class MemorySecretStore final : public SecretStore {
public:
    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

private:
    QHash<QString, QString> m_values;
};
