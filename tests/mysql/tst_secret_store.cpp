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

    // What the shop owner reads: no helper program's or bus's own error text,
    // and what to do next.
    static void verifyPlainWords(const QString &message)
    {
        for (const char *raw : { "dbus", "D-Bus", "Failed to execute", "child process", "org.freedesktop" })
            QVERIFY2(!message.contains(QLatin1String(raw), Qt::CaseInsensitive), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral(", lalu ")), qPrintable(message));
    }

private slots:
    // Every way a keychain job can fail reads as plain words with advice.
    void failureTextsAreForShopOwners_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no answer") << 0 << false << "tidak menjawab dalam 15 detik";
        // QKeychain::Error: NoBackendAvailable, AccessDenied, OtherError.
        QTest::newRow("no backend") << 5 << true << "tidak dapat dihubungi";
        QTest::newRow("access denied") << 4 << true << "ditolak";
        QTest::newRow("no session bus") << 7 << true << "tidak dapat dihubungi";
    }

    void failureTextsAreForShopOwners()
    {
        QFETCH(int, error);
        QFETCH(bool, answered);
        QFETCH(QString, reason);
        const QString text = KeychainSecretStore::failureText(
            QStringLiteral("Kata sandi tidak dapat dibaca: "), error, answered, 15000);
        QVERIFY2(text.startsWith(QStringLiteral("Kata sandi tidak dapat dibaca: ")), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        verifyPlainWords(text);
    }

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
                verifyPlainWords(e.message());
                qDebug().noquote() << e.message();
            }
        }
        verifyPreferencesEmpty();
    }
};

ZORVO_TEST(TstSecretStore)
#include "tst_secret_store.moc"
