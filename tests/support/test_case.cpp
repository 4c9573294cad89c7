#include "test_case.h"

#include "database/db_error.h"
#include "database/mysql_helper.h"
#include "database/secret_store.h"
#include "helpers/faktur_helper.h"
#include "platform/platform_plugins.h"
#include "services/analytics_service.h"
#include "services/audit_logger.h"
#include "services/auth_service.h"
#include "services/permission_service.h"

#include <QtDebug>

namespace zt {
namespace {

void (*&uiReset())()
{
    static void (*reset)() = nullptr;
    return reset;
}

} // namespace

TestCase::TestCase() = default;
TestCase::~TestCase() = default;

void TestCase::setUiReset(void (*reset)())
{
    uiReset() = reset;
}

void TestCase::resetHolders()
{
    try {
        MySQLHelper::closePool();
    } catch (const DbError &e) {
        // A case that failed inside a unit of work; the next one must not inherit its pool.
        qWarning().noquote() << "server pool not closed:" << e.message();
    }
    AuthService::resetForTests();
    AuditLogger::resetForTests();
    PermissionService::clearCache();
    FakturHelper::setRepo(nullptr);
    PlatformPlugins::install(nullptr);
    AnalyticsService::instance().resetForTests();
    if (uiReset())
        uiReset()();
}

void TestCase::init()
{
    m_home = std::make_unique<TempHome>();
    resetHolders();
    // Never the real keychain from a test.
    SecretStore::install(std::make_unique<MemorySecretStore>());
}

void TestCase::cleanup()
{
    resetHolders();
    SecretStore::install(nullptr);
    m_home.reset();
}

} // namespace zt
