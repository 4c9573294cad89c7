/*
 * Checks when usage reports leave the program and what they carry, by letting the analytics
 * service talk to a loopback server and reading the requests it kept. The first class goes through
 * the home page: the consent question, its two answers and the switch. The second calls the
 * service directly for failed reports, events without consent and the rule for service addresses.
 * Both reset the service before a test, as it is one instance for the whole process. The server's
 * address has to be stored before the step that is expected to send.
 */
#include "home_fixture.h"
#include "screenshot_ui.h"
#include "services/analytics_service.h"
#include "test_case.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using zt_home::LoopbackService;
using zt_home::Session;

namespace {

// Walks the bytes and tracks the nesting depth; a string at depth 1 with a colon right after its
// closing quote is a key. For {"a":{"b":1},"c":"d"} it returns a and c: b sits at depth 2, and d
// is followed by a brace.
QStringList keysInOrder(const QByteArray &json)
{
    // Keys of the top object as written, not as QJsonObject sorts them.
    QStringList keys;
    int depth = 0;
    for (int i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            int end = i + 1;
            // A backslash skips two bytes, so an escaped quote does not end the string.
            while (end < json.size() && json.at(end) != '"')
                end += json.at(end) == '\\' ? 2 : 1;
            if (depth == 1 && json.mid(end + 1, 1) == ":")
                keys << QString::fromUtf8(json.mid(i + 1, end - i - 1));
            // Jumps to the closing quote, so braces and brackets inside a string never change the
            // depth.
            i = end;
        }
    }
    return keys;
}

// Text that is not valid JSON, or has no "actions" array, gives an empty list, so a comparison
// with expected names fails instead of crashing.
QStringList actionNames(const QByteArray &json)
{
    QStringList names;
    for (const QJsonValue &a : QJsonDocument::fromJson(json).object().value(QStringLiteral("actions")).toArray())
        names << a.toObject().value(QStringLiteral("name")).toString();
    return names;
}

} // namespace

class TstHomeConsent : public zt::TestCase {
    Q_OBJECT

private slots:
    void init()
    {
        // This slot hides the one of the base class, which therefore has to be called by hand.
        zt::TestCase::init();
        AnalyticsService::instance().resetForTests();
    }

    void agreeingStoresBothKeysAndSendsExactlyOneReport()
    {
        LoopbackService service;
        Session s;
        Session::setPref(AnalyticsService::kBaseUrlKey, service.baseUrl());
        // Two shop details with known values, looked for again in the body of the report.
        Session::setPref(QStringLiteral("toko_nama"), QStringLiteral("Toko Maju"));
        Session::setPref(QStringLiteral("toko_hp"), QStringLiteral("08123"));
        AnalyticsService::instance().init(); // consent off: nothing sent
        HomePage *page = s.open();
        QDialog *d = Session::dialog("homeConsentDialog");
        QVERIFY(d);
        zt::saveScreenshot(d, QStringLiteral("home_consent_dialog"));
        zt::ui::click(zt::ui::need(d, "homeConsentAllow"));
        // Waiting keeps the event loop turning, which both the sending service and the server in
        // this thread need.
        QVERIFY(zt::ui::waitUntil([&] { return service.requests.size() == 1; }));
        QCOMPARE(s.toast(), QStringLiteral("Terima kasih! Dukungan pengembangan aplikasi diaktifkan."));
        QVERIFY(zt::ui::need<QCheckBox>(page, "homeAnalyticsSwitch")->isChecked());
        QCOMPARE(zt::ui::need<QLabel>(page, "homeAnalyticsBadge")->text(), QStringLiteral("Aktif"));
        QSettings prefs;
        QCOMPARE(prefs.value(QStringLiteral("analytics_consent")).toBool(), true);
        QCOMPARE(prefs.value(QStringLiteral("analytics_has_prompted")).toBool(), true);

        const zt_home::Request &r = service.requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/analitik/track_analytics.php"));
        QCOMPARE(r.headers.value("content-type"), QByteArray("application/json"));
        QVERIFY(r.headers.contains("x-analytics-key"));
        QCOMPARE(keysInOrder(r.body),
            (QStringList { u"uuid"_s, u"app_version"_s, u"os_version"_s, u"device_brand"_s, u"toko_nama"_s,
                u"toko_alamat"_s, u"toko_hp"_s, u"actions"_s, u"screens"_s }));
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(body.value(QStringLiteral("uuid")).toString(), AnalyticsService::instance().uuid());
        QCOMPARE(body.value(QStringLiteral("toko_nama")).toString(), QStringLiteral("Toko Maju"));
        QCOMPARE(body.value(QStringLiteral("toko_hp")).toString(), QStringLiteral("08123"));
        // The opt-in event stands alone: init() ran while consent was still off, so no
        // "app_opened" came before it.
        QCOMPARE(actionNames(r.body), QStringList { QStringLiteral("opt_in_analytics") });
        QVERIFY(body.value(QStringLiteral("screens")).toArray().isEmpty());
        // Leaves time for an unwanted second report to arrive; the count was already 1 before the
        // wait.
        QTest::qWait(200);
        QCOMPARE(service.requests.size(), 1);

        // Answered: the next opening asks no more.
        s.open();
        // The question may come up a little after the page does, so its absence is checked only
        // after a pause.
        QTest::qWait(50);
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("homeConsentDialog")));
    }

    void decliningStoresBothKeysAndSendsNothing()
    {
        LoopbackService service;
        Session s;
        Session::setPref(AnalyticsService::kBaseUrlKey, service.baseUrl());
        AnalyticsService::instance().init();
        HomePage *page = s.open();
        QDialog *d = Session::dialog("homeConsentDialog");
        QVERIFY(d);
        // Esc does not dismiss the question.
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(d->isVisible());
        zt::ui::click(zt::ui::need(d, "homeConsentLater"));
        zt::ui::settle();
        QSettings prefs;
        QCOMPARE(prefs.value(QStringLiteral("analytics_consent")).toBool(), false);
        QCOMPARE(prefs.value(QStringLiteral("analytics_has_prompted")).toBool(), true);
        QVERIFY(!zt::ui::need<QCheckBox>(page, "homeAnalyticsSwitch")->isChecked());
        // A sale event after the refusal must not reach the server, which gets 200 ms to show
        // otherwise.
        AnalyticsService::instance().trackEvent(QStringLiteral("transaksi_sukses"));
        QTest::qWait(200);
        QVERIFY(service.requests.isEmpty());
        s.open();
        QTest::qWait(50);
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("homeConsentDialog")));
    }

    void switchTurnsConsentOnAndOff()
    {
        LoopbackService service;
        Session s;
        // Answers the question beforehand, so no dialog covers the switch; the service is started
        // again below, once the server's address is stored.
        zt_home::consentAnswered(false);
        Session::setPref(AnalyticsService::kBaseUrlKey, service.baseUrl());
        AnalyticsService::instance().init();
        HomePage *page = s.open();
        auto *sw = zt::ui::need<QCheckBox>(page, "homeAnalyticsSwitch");
        auto *badge = zt::ui::need<QLabel>(page, "homeAnalyticsBadge");
        QCOMPARE(badge->text(), QStringLiteral("Nonaktif"));
        zt::ui::click(sw);
        QCOMPARE(badge->text(), QStringLiteral("Aktif"));
        QCOMPARE(s.toast(), QStringLiteral("Terima kasih! Dukungan pengembangan aplikasi diaktifkan."));
        QVERIFY(zt::ui::waitUntil([&] { return service.requests.size() == 1; }));
        zt::ui::click(sw);
        QCOMPARE(badge->text(), QStringLiteral("Nonaktif"));
        QCOMPARE(s.toast(), QStringLiteral("Dukungan analitik dinonaktifkan."));
        QVERIFY(!AnalyticsService::instance().consent());
        QTest::qWait(200);
        QCOMPARE(service.requests.size(), 1); // turning off tells nobody
    }
};

class TstAnalyticsSend : public zt::TestCase {
    Q_OBJECT

private slots:
    void init()
    {
        zt::TestCase::init();
        AnalyticsService::instance().resetForTests();
    }

    void failedReportIsLostAndTheNextCarriesOnlyItsEvent()
    {
        LoopbackService service;
        service.status = 500;
        // Comes before consentAnswered(true), which already starts the service with consent on; a
        // report sent by that start has to find the loopback server.
        Session::setPref(AnalyticsService::kBaseUrlKey, service.baseUrl());
        zt_home::consentAnswered(true);
        AnalyticsService &a = AnalyticsService::instance();
        a.init(); // consent on: "app_opened"
        QVERIFY(zt::ui::waitUntil([&] { return service.requests.size() == 1; }));
        QCOMPARE(actionNames(service.requests.at(0).body), QStringList { QStringLiteral("app_opened") });
        // The 500 has gone out by now: the server adds to its requests and writes the reply in the
        // same handler. Only the next report gets 201.
        service.status = 201;
        a.trackEvent(QStringLiteral("transaksi_sukses"));
        QVERIFY(zt::ui::waitUntil([&] { return service.requests.size() == 2; }));
        // Without "app_opened" here, the report answered with 500 was neither repeated nor merged
        // into this one.
        QCOMPARE(actionNames(service.requests.at(1).body), QStringList { QStringLiteral("transaksi_sukses") });
        QVERIFY(a.actions().isEmpty());
    }

    void eventsWithoutConsentAreNeverSent()
    {
        LoopbackService service;
        Session::setPref(AnalyticsService::kBaseUrlKey, service.baseUrl());
        AnalyticsService &a = AnalyticsService::instance();
        a.init();
        // Tracked while consent is off, so it has to be dropped and not queued until consent
        // comes.
        a.trackEvent(QStringLiteral("transaksi_sukses"));
        a.setConsent(true);
        QVERIFY(zt::ui::waitUntil([&] { return service.requests.size() == 1; }));
        // The earlier sale is not carried along.
        QCOMPARE(actionNames(service.requests.at(0).body), QStringList { QStringLiteral("opt_in_analytics") });
    }

    void serviceAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << u"https://analitik.example.id/x"_s << true;
        QTest::newRow("loopback http") << u"http://127.0.0.1:8080/x"_s << true;
        QTest::newRow("localhost http") << u"http://localhost/x"_s << true;
        QTest::newRow("loopback v6") << u"http://[::1]:9000/x"_s << true;
        QTest::newRow("plain http elsewhere") << u"http://analitik.example.id/x"_s << false;
        QTest::newRow("other scheme") << u"ftp://analitik.example.id/x"_s << false;
        QTest::newRow("no host") << u"https:///x"_s << false;
    }

    // Only judges the address; nothing is contacted, so neither a server nor a Session is needed.
    void serviceAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(AnalyticsService::addressAllowed(QUrl(url)), allowed);
    }
};

// The classes with Q_OBJECT are declared in a .cpp, so the .moc has to be included after them;
// without it their meta-object code is missing at link time.
ZORVO_TEST(TstHomeConsent)
ZORVO_TEST(TstAnalyticsSend)

#include "tst_home_consent.moc"
