#include "database/db_helper.h"
#include "database/schema.h"
#include "database/upgrade_chain.h"
#include "formats/iso_date.h"
#include "models/user.h"
#include "test_case.h"
#include "test_registry.h"
#include "upgrade_fixture.h"

#include <QFile>
#include <QSettings>
#include <QTest>

namespace {

const QString kPinKey = QStringLiteral("user_pin");
const QString kMigratedKey = QStringLiteral("migrated_from_old_pin");

// The preference as the single-PIN versions left it; a null value: never set.
void setOldPin(const QVariant &pin)
{
    QSettings settings;
    settings.clear();
    if (!pin.isNull())
        settings.setValue(kPinKey, pin.toString());
    settings.sync();
}

std::optional<Row> adminUser(Database &db)
{
    return db.queryOne(QStringLiteral("SELECT * FROM users WHERE username = 'admin'"));
}

} // namespace

class TstLegacyPinMigration : public zt::TestCase {
    Q_OBJECT

private:
    QString tempFile(const QString &name) const { return home().path() + u'/' + name; }

private slots:
    void oldPinBecomesAdminUser_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("extraSql");
        QTest::addColumn<QVariant>("pin");
        QTest::addColumn<bool>("migrates");
        QTest::newRow("v12, no users") << "schema_v12.sql" << QStringList {} << QVariant(QStringLiteral("4821"))
                                       << true;
        QTest::newRow("v1, users table not there yet")
            << "schema_v1.sql" << QStringList {} << QVariant(QStringLiteral("007")) << true;
        QTest::newRow("empty PIN") << "schema_v12.sql" << QStringList {} << QVariant(QString()) << false;
        QTest::newRow("no PIN") << "schema_v12.sql" << QStringList {} << QVariant() << false;
        QTest::newRow("users already there")
            << "schema_v12.sql"
            << QStringList { QStringLiteral("INSERT INTO users (username, full_name, pin, role, created_at) VALUES "
                                            "('rina', 'Rina', '1111', 'zorvo', '2022-01-01T08:00:00.000')") }
            << QVariant(QStringLiteral("4821")) << false;
        QTest::newRow("file from 14 on") << "schema_v18.sql" << QStringList { QStringLiteral("DELETE FROM users") }
                                         << QVariant(QStringLiteral("4821")) << false;
    }

    void oldPinBecomesAdminUser()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, extraSql);
        QFETCH(QVariant, pin);
        QFETCH(bool, migrates);
        const QString path = tempFile(QStringLiteral("pin.db"));
        const QString error = ut::loadFixture(fixture, path, extraSql);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        setOldPin(pin);
        qint64 usersBefore = 0;
        {
            auto raw = SqliteDatabase::open(path);
            if (raw->tableExists(QStringLiteral("users")))
                usersBefore = raw->scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toLongLong();
        }

        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        auto db = DBHelper::openFile(path);
        QCOMPARE(db->userVersion(), schema::kVersion);
        QSettings settings;
        if (!migrates) {
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toLongLong(), usersBefore);
            QCOMPARE(settings.contains(kPinKey), !pin.isNull());
            QCOMPARE(settings.value(kPinKey), pin.isNull() ? QVariant() : pin);
            QVERIFY(!settings.contains(kMigratedKey));
            return;
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toLongLong(), 1);
        const auto admin = adminUser(*db);
        QVERIFY(admin);
        QCOMPARE(admin->value(QStringLiteral("full_name")).toString(), QStringLiteral("admin"));
        QCOMPARE(admin->value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
        QCOMPARE(admin->value(QStringLiteral("is_active")).toLongLong(), 1);
        QVERIFY(admin->value(QStringLiteral("phone")).isNull());
        QVERIFY(admin->value(QStringLiteral("last_login")).isNull());
        QVERIFY(IsoDate::parse(admin->value(QStringLiteral("created_at")).toString()) >= started);
        // Stored hashed, never as typed; the old PIN still signs in.
        const QString stored = admin->value(QStringLiteral("pin")).toString();
        QVERIFY(User::isHashed(stored));
        QVERIFY(!stored.contains(pin.toString()));
        QVERIFY(User::checkPin(pin.toString(), stored));
        QVERIFY(!User::checkPin(QStringLiteral("9999"), stored));

        QVERIFY(!settings.contains(kPinKey));
        QCOMPARE(settings.value(kMigratedKey).toBool(), true);
    }

    void failedUpgradeKeepsOldPinAndRunsAgain()
    {
        // An index named like a table that step 20 creates: that unguarded
        // step fails after the PIN has been moved into `users`.
        const QString path = tempFile(QStringLiteral("blocked.db"));
        const QString error = ut::loadFixture(
            QStringLiteral("schema_v12.sql"), path, { QStringLiteral("CREATE INDEX retur ON produk(nama)") });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        setOldPin(QStringLiteral("4821"));
        const QString before = ut::fileDump(path);

        QVERIFY_THROWS_EXCEPTION(DbError, DBHelper::openFile(path));
        QCOMPARE(ut::fileVersion(path), 12);
        QCOMPARE(ut::fileDump(path), before);
        QSettings settings;
        QCOMPARE(settings.value(kPinKey).toString(), QStringLiteral("4821"));
        QVERIFY(!settings.contains(kMigratedKey));

        // Once the obstacle is gone the whole chain runs again, migration included.
        SqliteDatabase::open(path)->exec(QStringLiteral("DROP INDEX retur"));
        auto db = DBHelper::openFile(path);
        QCOMPARE(db->userVersion(), schema::kVersion);
        const auto admin = adminUser(*db);
        QVERIFY(admin);
        QVERIFY(User::checkPin(QStringLiteral("4821"), admin->value(QStringLiteral("pin")).toString()));
        settings.sync();
        QVERIFY(!settings.contains(kPinKey));
        QVERIFY(settings.value(kMigratedKey).toBool());
    }

    void everyInjectedFailureLeavesOldFileOrFinishedOne_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("version");
        QTest::addColumn<QVariant>("pin");
        // Steps 2 to 6 have no guard; no PIN here, which keeps the sweep quick.
        QTest::newRow("v1") << "schema_v1.sql" << 1 << QVariant();
        // The migration, then step 20 without guard.
        QTest::newRow("v12 with PIN") << "schema_v12.sql" << 12 << QVariant(QStringLiteral("4821"));
    }

    // Fails each statement of the open in turn. A failure either ends the open
    // with the file, its rows and the old PIN exactly as they were, or is
    // absorbed by a guard and the file opens at the current version; either way the
    // shop keeps a way in: the old PIN, or the admin user made from it.
    void everyInjectedFailureLeavesOldFileOrFinishedOne()
    {
        QFETCH(QString, fixture);
        QFETCH(int, version);
        QFETCH(QVariant, pin);
        const QString original = tempFile(QStringLiteral("original.db"));
        const QString error = ut::loadFixture(fixture, original);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString before = ut::fileDump(original);

        // The statements of the open's transaction: the version read and the
        // turn to the write-ahead log, then the chain with its begin, version
        // stamp and commit. A few more reach into the repair that follows.
        qint64 inTransaction = 2;
        {
            const QString probe = tempFile(QStringLiteral("probe.db"));
            QVERIFY(QFile::copy(original, probe));
            setOldPin(pin);
            auto db = SqliteDatabase::open(probe);
            const qint64 start = db->statementCount();
            UpgradeChain::AfterCommit afterCommit;
            Transaction t(*db, true);
            UpgradeChain(*db, afterCommit).run(version, schema::kVersion);
            db->setUserVersion(schema::kVersion);
            t.commit();
            inTransaction += db->statementCount() - start;
        }
        QVERIFY(inTransaction > 50);
        const qint64 total = inTransaction + 3;

        int refused = 0;
        int absorbed = 0;
        for (qint64 n = 1; n <= total; ++n) {
            const QString path = tempFile(QStringLiteral("f%1.db").arg(n));
            QVERIFY(QFile::copy(original, path));
            setOldPin(pin);
            bool opened = false;
            bool adminThere = false;
            try {
                auto db = DBHelper::openFile(path, [n](SqliteDatabase &d) {
                    // Speed only: a rollback does not depend on syncing to disk.
                    d.exec(QStringLiteral("PRAGMA synchronous = OFF"));
                    d.failStatementForTests(int(n));
                });
                opened = true;
                QCOMPARE(db->userVersion(), schema::kVersion);
                adminThere = adminUser(*db).has_value();
            } catch (const DbError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("Kegagalan uji")), qPrintable(e.message()));
            }
            if (n > inTransaction)
                QVERIFY2(opened, "a failure after the commit failed the open");
            QSettings settings;
            QVERIFY(!adminThere || !pin.isNull());
            QCOMPARE(settings.value(kPinKey), adminThere ? QVariant() : pin);
            QCOMPARE(settings.contains(kMigratedKey), adminThere);
            if (opened) {
                ++absorbed;
            } else {
                ++refused;
                QCOMPARE(ut::fileVersion(path), version);
                QVERIFY2(ut::fileDump(path) == before, qPrintable(QString::number(n)));
            }
            QFile::remove(path);
        }
        // Both kinds occur.
        QVERIFY(refused > 0);
        QVERIFY(absorbed > 0);
    }
};

ZORVO_TEST(TstLegacyPinMigration)
#include "tst_legacy_pin_migration.moc"
