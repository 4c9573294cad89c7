/*
 * Checks that state set by one test case is gone when the next starts. The first case leaves a
 * setting, a file, a secret and two initialised services; the second expects none of them. It
 * proves this only when run after the first, in declaration order.
 */
#include "test_case.h"
#include "test_registry.h"

#include "database/secret_store.h"
#include "helpers/faktur_helper.h"
#include "services/analytics_service.h"
#include "services/audit_logger.h"
#include "services/auth_service.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {

QString leftFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("sisa.txt"));
}

} // namespace

// The per-case base without an init() or cleanup() of the class's own: the
// second case must not see what the first one left. The cases run in order.
class TstTestCase : public zt::TestCase {
    Q_OBJECT

private slots:
    void firstCaseLeavesThingsBehind()
    {
        QSettings().setValue(QStringLiteral("zt_sisa"), 1);
        QVERIFY(QDir().mkpath(QFileInfo(leftFile()).path()));
        QFile f(leftFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        SecretStore::instance().write(QStringLiteral("zt_rahasia"), QStringLiteral("x"));
        AuditLogger::init([](const QVariantMap &) {}, QStringLiteral("TestAuditRepository"));
        AnalyticsService::instance().init();
        // Confirms that both services really were up, since otherwise the matching checks in the
        // next case would pass without any reset.
        QVERIFY(AuditLogger::isInitialized());
        QVERIFY(AnalyticsService::instance().initialized());
    }

    void nextCaseStartsClean()
    {
        QVERIFY(!QSettings().contains(QStringLiteral("zt_sisa")));
        QVERIFY(!QFile::exists(leftFile()));
        // A missing secret reads as std::nullopt, which differs from a stored empty string.
        QCOMPARE(SecretStore::instance().read(QStringLiteral("zt_rahasia")), std::nullopt);
        QVERIFY(!AuditLogger::isInitialized());
        QVERIFY(!AnalyticsService::instance().initialized());
        QVERIFY(!AuthService::currentUser());
        QVERIFY_THROWS_EXCEPTION(DbError, FakturHelper::repo());
    }
};

ZORVO_TEST(TstTestCase)
#include "tst_test_case.moc"
