/*
 * Checks the texts DeviceSettingsService keeps in QSettings under device_kup and device_role, and
 * that the sales repository puts the device code on a new sale. The tests write or read the raw
 * keys and compare them with what the getters return, so both the stored form and its reading are
 * fixed. The service is one shared instance over shared preferences, so the rows named absent
 * count on no value being left from an earlier test.
 */
#include "database/db_helper.h"
#include "formats/iso_date.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"
#include "settings/device_settings_service.h"
#include "test_case.h"
#include "test_registry.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTest>

// The device code and the LAN role in the preferences.
class TstDeviceSettings : public zt::TestCase {
    Q_OBJECT

private slots:
    void aCodeIsMadeOnceAndKept_data()
    {
        QTest::addColumn<bool>("storeEmpty");
        QTest::newRow("absent") << false;
        QTest::newRow("stored empty") << true;
    }
    // An empty stored code counts as no code: in both rows the first getKup() makes one, such as
    // C-0427, and writes it to the preferences at once, which is why the second call returns the
    // same text.
    void aCodeIsMadeOnceAndKept()
    {
        QFETCH(bool, storeEmpty);
        if (storeEmpty)
            QSettings().setValue(QStringLiteral("device_kup"), QString());
        DeviceSettingsService &s = DeviceSettingsService::instance();
        const QString first = s.getKup();
        QVERIFY2(QRegularExpression(QStringLiteral("^C-\\d{4}$")).match(first).hasMatch(), qPrintable(first));
        // C-9999 fits the pattern above, so it takes a check of its own to keep it from being
        // handed out.
        QVERIFY(first != QLatin1String("C-9999"));
        QCOMPARE(QSettings().value(QStringLiteral("device_kup")).toString(), first);
        QCOMPARE(s.getKup(), first);
    }

    void setKupStoresUpperCaseAsGiven_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("lower case") << QStringLiteral("m-01") << QStringLiteral("M-01");
        // Only the case changes and nothing is trimmed, so the outer blanks are part of the code.
        QTest::newRow("blanks stay") << QStringLiteral(" c 02 ") << QStringLiteral(" C 02 ");
    }
    void setKupStoresUpperCaseAsGiven()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        DeviceSettingsService::instance().setKup(given);
        QCOMPARE(DeviceSettingsService::instance().getKup(), stored);
    }

    void onlyTheExactClientTextIsClient_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("role");
        QTest::newRow("absent") << QVariant() << int(DeviceRole::master);
        QTest::newRow("client") << QVariant(QStringLiteral("client")) << int(DeviceRole::client);
        QTest::newRow("Client") << QVariant(QStringLiteral("Client")) << int(DeviceRole::master);
        QTest::newRow("CLIENT") << QVariant(QStringLiteral("CLIENT")) << int(DeviceRole::master);
        QTest::newRow("other") << QVariant(QStringLiteral("x")) << int(DeviceRole::master);
    }
    void onlyTheExactClientTextIsClient()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, role);
        // The absent row holds an invalid QVariant, which leaves the key unwritten. Writing it
        // anyway would test a stored null instead of a missing key.
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("device_role"), stored);
        QCOMPARE(int(DeviceSettingsService::instance().getDeviceRole()), role);
    }

    void theRoleIsStoredAsText()
    {
        DeviceSettingsService &s = DeviceSettingsService::instance();
        s.setDeviceRole(DeviceRole::client);
        QCOMPARE(QSettings().value(QStringLiteral("device_role")).toString(), QStringLiteral("client"));
        QCOMPARE(s.getDeviceRole(), DeviceRole::client);
        s.setDeviceRole(DeviceRole::master);
        QCOMPARE(QSettings().value(QStringLiteral("device_role")).toString(), QStringLiteral("master"));
        // The display text differs from the stored one (DeviceRole.client against client), so
        // neither can take the place of the other.
        QCOMPARE(deviceRoleText(DeviceRole::client), QStringLiteral("DeviceRole.client"));
        QCOMPARE(deviceRoleText(DeviceRole::master), QStringLiteral("DeviceRole.master"));
    }

    void theTillsSalesCarryTheDeviceCode()
    {
        DeviceSettingsService::instance().setKup(QStringLiteral("k-07"));
        SqliteTransaksiRepository sales;
        Row header { { QStringLiteral("no_faktur"), QStringLiteral("A/1") },
            { QStringLiteral("tanggal"), IsoDate::now() }, { QStringLiteral("total"), 1000.0 } };
        Rows lines;
        const qint64 own = sales.simpanPenjualan(header, lines);
        // Unlike the first header, this one has the kup_source key, with a null value. The
        // presence of the key decides: a given null is kept, and only a header without the key
        // gets K-07.
        Row received { { QStringLiteral("no_faktur"), QStringLiteral("A/2") },
            { QStringLiteral("tanggal"), IsoDate::now() }, { QStringLiteral("total"), 1000.0 },
            { QStringLiteral("kup_source"), QVariant() } };
        const qint64 keptNull = sales.simpanPenjualan(received, lines);
        Database &db = DBHelper::database();
        QCOMPARE(db.scalar(QStringLiteral("SELECT kup_source FROM penjualan WHERE id = ?"), { own }).toString(),
            QStringLiteral("K-07"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT is_synced FROM penjualan WHERE id = ?"), { own }).toInt(), 0);
        QVERIFY(db.scalar(QStringLiteral("SELECT kup_source FROM penjualan WHERE id = ?"), { keptNull }).isNull());
    }
};

ZORVO_TEST(TstDeviceSettings)
#include "tst_device_settings.moc"
