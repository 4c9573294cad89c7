// A shop begun at an older version holds what those versions' steps made:
// a backup of it, as it was or as this version upgraded it, holds nothing the
// restore takes for someone else's.
#include "database/db_helper.h"
#include "database/sqlite_database.h"
#include "settings/backup_restore.h"
#include "test_case.h"
#include "test_registry.h"
#include "upgrade_fixture.h"

#include <QTest>

class TstUpgradedBackup : public zt::TestCase {
    Q_OBJECT

private slots:
    void anOlderShopsOwnIndexesAreNotForeign_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("upgraded");
        QTest::newRow("v1 upgraded") << "schema_v1.sql" << true;
        QTest::newRow("v18 as it was") << "schema_v18.sql" << false;
        QTest::newRow("v18 upgraded") << "schema_v18.sql" << true;
        QTest::newRow("v40 upgraded") << "schema_v40.sql" << true;
    }
    void anOlderShopsOwnIndexesAreNotForeign()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, upgraded);
        const QString path = home().path() + QStringLiteral("/lama.db");
        const QString error = ut::loadFixture(fixture, path);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        if (upgraded)
            DBHelper::openFile(path).reset();
        {
            auto db = SqliteDatabase::openReadOnly(path);
            QVERIFY(ut::hasIndex(*db, QStringLiteral("idx_poin_in_jenis")));
        }
        QCOMPARE(BackupRestore::foreignObjects(path), QStringList());
    }
};

ZORVO_TEST(TstUpgradedBackup)
#include "tst_upgraded_backup.moc"
