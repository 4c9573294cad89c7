/*
 * Tests how the analytics service starts, keeps its identifier, honours consent, reports events
 * and builds the store profile. The usual path is to write preferences, call init(), which reads
 * them, and then look at the getters or at the actions unpacked from the JSON reports. Preferences
 * must be in place before init(), since a repeated call does not read them again. The service is a
 * single shared instance, so a test that needs a second start calls resetForTests() in between.
 */
#include "broken_preferences.h"
#include "services/analytics_service.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

namespace {

// The action records of the reports sent while it lives.
struct SentReports {
    // The sink holds this object's address, so the object must stay where it is while installed. A
    // body that is not valid JSON yields an empty array and adds nothing.
    SentReports()
    {
        AnalyticsService::setReportSinkForTests([this](const QByteArray &body) {
            for (const QJsonValue &a :
                QJsonDocument::fromJson(body).object().value(QStringLiteral("actions")).toArray())
                actions << a.toObject().toVariantMap();
        });
    }
    // Replaces the lambda before the list it writes to is gone.
    ~SentReports() { AnalyticsService::setReportSinkForTests({}); }
    QList<QVariantMap> actions;
};

// Lower-case UUID of version 4: the third group starts with 4, and the fourth must start with a,
// which is narrower than the variant digits the standard permits.
const QRegularExpression kUuidForm(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-a[0-9a-f]{3}-[0-9a-f]{12}$"));

} // namespace

class TstAnalyticsService : public zt::TestCase {
    Q_OBJECT

private:
    AnalyticsService &service() { return AnalyticsService::instance(); }

private slots:
    // Starts with nothing stored, so init() has to create the identifier and write it to the
    // preferences itself.
    void firstStartMakesAndKeepsAnIdentifier()
    {
        QVERIFY(!service().initialized());
        QCOMPARE(service().appVersion(), QStringLiteral("unknown"));
        service().init();
        QVERIFY(service().initialized());
        QVERIFY(!service().consent());
        QVERIFY(!service().hasPrompted());
        QVERIFY2(kUuidForm.match(service().uuid()).hasMatch(), qPrintable(service().uuid()));
        QCOMPARE(QSettings().value(QStringLiteral("analytics_uuid")).toString(), service().uuid());
        QCOMPARE(service().deviceBrand(), QStringLiteral("PC"));
        QVERIFY(!service().osVersion().isEmpty());
        QVERIFY(service().actions().isEmpty());

        // A later start reads the same identifier back.
        const QString first = service().uuid();
        // Drops what the service holds in memory; an identifier that had not been stored would
        // come back different.
        service().resetForTests();
        service().init();
        QCOMPARE(service().uuid(), first);
    }

    void identifiersAreFreshAndWellFormed()
    {
        const QString a = AnalyticsService::generateUuid();
        const QString b = AnalyticsService::generateUuid();
        QCOMPARE(a.size(), 36);
        QVERIFY(kUuidForm.match(a).hasMatch());
        QVERIFY(kUuidForm.match(b).hasMatch());
        QVERIFY(a != b);
    }

    void storedFlagsAndOpeningEvent_data()
    {
        // QVariant columns allow a third state besides true and false: an invalid value means the
        // key is not written.
        QTest::addColumn<QVariant>("consent");
        QTest::addColumn<QVariant>("prompted");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("opened"); // "app_opened" recorded
        QTest::newRow("nothing stored") << QVariant() << QVariant() << QString() << false;
        QTest::newRow("asked, declined") << QVariant(false) << QVariant(true) << QStringLiteral("x-1") << false;
        QTest::newRow("consented") << QVariant(true) << QVariant(true) << QStringLiteral("x-2") << true;
        QTest::newRow("empty identifier is replaced") << QVariant(true) << QVariant(true) << QStringLiteral("") << true;
    }

    void storedFlagsAndOpeningEvent()
    {
        QFETCH(QVariant, consent);
        QFETCH(QVariant, prompted);
        QFETCH(QString, uuid);
        QFETCH(bool, opened);
        // Installed before init(), because the opening event is sent during that call and would
        // otherwise be missed.
        SentReports sent;
        {
            // The block ends the QSettings object, whose destructor writes pending changes, before
            // the service reads them.
            QSettings s;
            if (consent.isValid())
                s.setValue(QStringLiteral("analytics_consent"), consent);
            if (prompted.isValid())
                s.setValue(QStringLiteral("analytics_has_prompted"), prompted);
            // Tests for null, not empty: a null string leaves the key out, while an empty one that
            // is not null gets stored.
            if (!uuid.isNull())
                s.setValue(QStringLiteral("analytics_uuid"), uuid);
        }
        service().init();
        // An invalid variant converts to false, so absent flags are expected to read as "no
        // consent" and "not asked".
        QCOMPARE(service().consent(), consent.toBool());
        QCOMPARE(service().hasPrompted(), prompted.toBool());
        // Absent and empty identifiers both lead to a generated one, which can only be checked by
        // its form.
        if (uuid.isEmpty())
            QVERIFY(kUuidForm.match(service().uuid()).hasMatch());
        else
            QCOMPARE(service().uuid(), uuid);
        const QList<QVariantMap> actions = sent.actions;
        if (opened) {
            QCOMPARE(actions.size(), 1);
            QCOMPARE(actions.first().value(QStringLiteral("name")).toString(), QStringLiteral("app_opened"));
            QCOMPARE(actions.first().value(QStringLiteral("count")).toInt(), 1);
        } else {
            QVERIFY(actions.isEmpty());
        }
    }

    void initRunsOncePerProcess()
    {
        service().init();
        const QString uuid = service().uuid();
        // Changed behind the running service: the second init() must keep the old consent and
        // identifier, and must not record an opening event.
        QSettings().setValue(QStringLiteral("analytics_consent"), true);
        QSettings().setValue(QStringLiteral("analytics_uuid"), QStringLiteral("lain"));
        service().init();
        QVERIFY(!service().consent());
        QCOMPARE(service().uuid(), uuid);
        QVERIFY(service().actions().isEmpty());
    }

    void eventsAreKeptOnlyWithConsent()
    {
        SentReports sent;
        service().init();
        service().trackEvent(QStringLiteral("transaksi_sukses"));
        // Without consent neither the start nor the tracked event may produce a report.
        QVERIFY(sent.actions.isEmpty());
        service().resetForTests();
        // The sink is set again after the reset and adds to the same list, which is still empty at
        // this point.
        AnalyticsService::setReportSinkForTests([&sent](const QByteArray &body) {
            for (const QJsonValue &a :
                QJsonDocument::fromJson(body).object().value(QStringLiteral("actions")).toArray())
                sent.actions << a.toObject().toVariantMap();
        });
        QSettings().setValue(QStringLiteral("analytics_consent"), true);
        service().init();
        service().trackEvent(QStringLiteral("transaksi_sukses"));
        // Two actions: "app_opened" from init(), then the tracked event, which is therefore the
        // last.
        QCOMPARE(sent.actions.size(), 2);
        QCOMPARE(sent.actions.last().value(QStringLiteral("name")).toString(), QStringLiteral("transaksi_sukses"));
    }

    // The address is joined with ", " from street, kecamatan, kabupaten and provinsi, in that
    // order. Each row shows one rule for its parts or for the phone number.
    void storeProfile_data()
    {
        QTest::addColumn<QVariantMap>("prefs");
        QTest::addColumn<QString>("nama");
        QTest::addColumn<QString>("alamat");
        QTest::addColumn<QString>("hp");
        const auto k = [](const char *s) { return QString::fromLatin1(s); };
        QTest::newRow("nothing stored") << QVariantMap {} << QString() << QString() << QString();
        // Address parts are trimmed and get a label, so "Cilandak" becomes "Kec. Cilandak", while
        // the name keeps its outer blanks.
        QTest::newRow("labels added") << QVariantMap { { k("toko_nama"), k(" Toko Maju ") },
            { k("toko_alamat"), k(" Jl. Melati 3 ") }, { k("toko_kecamatan"), k("Cilandak") },
            { k("toko_kabupaten"), k("Jakarta Selatan") }, { k("toko_provinsi"), k("DKI Jakarta") },
            { k("toko_hp"), k("0812") } }
                                      << k(" Toko Maju ")
                                      << k("Jl. Melati 3, Kec. Cilandak, Kab/Kota Jakarta Selatan, Prov. DKI Jakarta")
                                      << k("0812");
        // Existing labels are recognised in any of these spellings, short or long and regardless
        // of case, and are not doubled.
        QTest::newRow("labels already there")
            << QVariantMap { { k("toko_kecamatan"), k("KECAMATAN Cibinong") }, { k("toko_kabupaten"), k("Kab. Bogor") },
                   { k("toko_provinsi"), k("provinsi Jawa Barat") } }
            << QString() << k("KECAMATAN Cibinong, Kab. Bogor, provinsi Jawa Barat") << QString();
        // "Kota" already counts as a label, so "Kab/Kota" is not put in front.
        QTest::newRow("city kept") << QVariantMap { { k("toko_kabupaten"), k("Kota Bandung") } } << QString()
                                   << k("Kota Bandung") << QString();
        // A street of blanks trims to nothing and takes its separator with it: the result has no
        // leading comma.
        QTest::newRow("blank parts left out")
            << QVariantMap { { k("toko_alamat"), k("   ") }, { k("toko_provinsi"), k("Bali") } } << QString()
            << k("Prov. Bali") << QString();
        QTest::newRow("phone falls back")
            << QVariantMap { { k("toko_telp"), k("021-555") } } << QString() << QString() << k("021-555");
        // The fallback depends on toko_hp being absent. A stored empty value is kept, and
        // toko_telp is not consulted.
        QTest::newRow("empty phone wins") << QVariantMap { { k("toko_hp"), k("") }, { k("toko_telp"), k("021-555") } }
                                          << QString() << QString() << QString();
    }

    void storeProfile()
    {
        QFETCH(QVariantMap, prefs);
        QFETCH(QString, nama);
        QFETCH(QString, alamat);
        QFETCH(QString, hp);
        {
            QSettings s;
            for (auto it = prefs.cbegin(); it != prefs.cend(); ++it)
                s.setValue(it.key(), it.value());
        }
        service().init();
        QCOMPARE(service().tokoNama(), nama);
        QCOMPARE(service().tokoAlamat(), alamat);
        QCOMPARE(service().tokoHp(), hp);
    }

    void unreadablePreferencesReachTheCaller()
    {
        // Must exist before init() and live until the end of the test; its destructor removes the
        // folder that blocks the preference file.
        BrokenPreferences broken;
        // Without the folder in place the exception check below would prove nothing.
        QVERIFY(broken.ok());
        QVERIFY_THROWS_EXCEPTION(AnalyticsError, service().init());
        // A start that failed must not count as done.
        QVERIFY(!service().initialized());
    }
};

ZORVO_TEST(TstAnalyticsService)
#include "tst_analytics_service.moc"
