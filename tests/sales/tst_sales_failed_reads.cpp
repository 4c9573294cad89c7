#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

using namespace sales;

// A read that fails says so: a count of 0 would tell the cashier that no
// rental is out.
class TstSalesFailedReads : public zt::TestCase {
    Q_OBJECT

private slots:
    void activeRentalCountReportsTheFailure_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void activeRentalCountReportsTheFailure()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        QCOMPARE(repo->countActiveSewa(), 0);
        db->exec(QStringLiteral("ALTER TABLE penjualan DROP COLUMN status_sewa"));
        QVERIFY_THROWS_EXCEPTION(DbError, repo->countActiveSewa());
    }
};

ZORVO_TEST(TstSalesFailedReads)
#include "tst_sales_failed_reads.moc"
