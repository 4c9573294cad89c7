#include "test_case.h"
#include "test_registry.h"

#include "database/db_error.h"
#include "database/secret_store.h"

#include <QSettings>
#include <QTest>

class TstSecretStore : public zt::TestCase {
    Q_OBJECT

private:
    // Nothing a store does may reach the preference file.
    static void verifyPreferencesEmpty()
    {
        QSettings prefs;
        prefs.sync();
        QVERIFY2(prefs.allKeys().isEmpty(), qPrintable(prefs.allKeys().join(u',')));
    }

private slots:
    void memoryStoreKeepsAndForgets()
    {
        MemorySecretStore store;
        QCOMPARE(store.read(QStringLiteral("mysql_password")), std::nullopt);
        store.write(QStringLiteral("mysql_password"), QString());
        QCOMPARE(store.read(QStringLiteral("mysql_password")), std::optional<QString>(QString()));
        store.write(QStringLiteral("mysql_password"), QStringLiteral("rahasia'\"`"));
        QCOMPARE(store.read(QStringLiteral("mysql_password")), std::optional<QString>(QStringLiteral("rahasia'\"`")));
        store.remove(QStringLiteral("mysql_password"));
        store.remove(QStringLiteral("mysql_password"));
        QCOMPARE(store.read(QStringLiteral("mysql_password")), std::nullopt);
        verifyPreferencesEmpty();
    }

    // With a keychain the secret round-trips; without one (a headless
    // machine) every call says so, and nothing falls back to the preferences.
    void keychainKeepsSecretOrSaysWhy()
    {
        const QString service = QStringLiteral("Zorvo Offline Pro test %1").arg(QCoreApplication::applicationPid());
        KeychainSecretStore store(service, 5000);
        const QString key = QStringLiteral("mysql_password");
        bool written = false;
        try {
            store.write(key, QStringLiteral("rahasia"));
            written = true;
        } catch (const DbError &e) {
            QVERIFY2(
                e.message().startsWith(QStringLiteral("Kata sandi tidak dapat disimpan: ")), qPrintable(e.message()));
        }
        if (written) {
            QCOMPARE(store.read(key), std::optional<QString>(QStringLiteral("rahasia")));
            store.remove(key);
            QCOMPARE(store.read(key), std::nullopt);
        } else {
            try {
                store.read(key);
                QFAIL("a read succeeded where the write had failed");
            } catch (const DbError &e) {
                QVERIFY2(
                    e.message().startsWith(QStringLiteral("Kata sandi tidak dapat dibaca: ")), qPrintable(e.message()));
                qDebug().noquote() << e.message();
            }
        }
        verifyPreferencesEmpty();
    }
};

ZORVO_TEST(TstSecretStore)
#include "tst_secret_store.moc"
