/*
 * Runs DataClearing::clear against filled databases and judges the result mainly by row counts per
 * table, taken before and after the call. The cases cover who may clear, which tables end empty,
 * that a failure part way undoes the earlier steps, and that absent optional tables do no harm.
 * The first three are data driven and run once per engine, sqlite and mysql; the last uses sqlite
 * alone. In each case the order matters: open the engine, fill the tables, prepare or count, then
 * clear and compare.
 */
#include "data_fixture.h"
#include "engines.h"
#include "settings/data_clearing.h"
#include "settings_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

using namespace zt_settings;

namespace {

// Decodes the literals as UTF-8 into a list, so that the expected table names can be written as
// plain strings.
QStringList zt_names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromUtf8(n);
    return out;
}

// Tables that must end with no rows whichever value withProducts has. The checks treat a table
// missing from this list as one that keeps its rows, so a newly cleared table has to be added
// here. The order carries no meaning, as the list is only searched.
const QStringList kEmptied
    = zt_names({ "penjualan_detail", "penjualan_pembayaran", "penjualan_edit_kas", "pembayaran_hutang", "penjualan",
        "pembelian_detail", "pembelian", "retur_detail", "retur_pembayaran", "retur", "inventory", "biaya", "poin_in",
        "poin_out", "konsinyasi_setoran_detail", "konsinyasi_setoran", "kas_sesi_pembayaran", "kas_sesi" });

} // namespace

// Each case runs signed in as an administrator (AdminCase).
class TstDataClearing : public zt_settings::AdminCase {
    Q_OBJECT

private slots:
    // Called directly, past every page, the clearing refuses anyone else
    // and leaves every row in place.
    void refusedForACashier_data()
    {
        // The engine column is added first because each row below streams its engine name first;
        // values must follow the order of the columns.
        zt::addEngineColumn();
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("everyGrant");
        for (const char *engine : { "sqlite", "mysql" }) {
            QTest::addRow("%s seeded cashier", engine)
                << QString::fromLatin1(engine) << QString(PermissionService::kCashierRole) << false;
            QTest::addRow("%s cashier with every grant", engine)
                << QString::fromLatin1(engine) << QString(PermissionService::kCashierRole) << true;
            // An empty role stands for no sign-in at all.
            QTest::addRow("%s nobody signed in", engine) << QString::fromLatin1(engine) << QString() << false;
        }
    }
    void refusedForACashier()
    {
        QFETCH(QString, engine);
        QFETCH(QString, role);
        QFETCH(bool, everyGrant);
        // AdminCase starts the case signed in as an administrator, so that sign-in has to end
        // before the session for the tested role begins.
        signOutAdmin();
        zt_settings::Session cashier(role);
        // Turns on every permission listed for the role. The refusal below must still come, which
        // shows that grants alone do not open the clearing.
        if (everyGrant) {
            QMap<qint64, bool> grants;
            for (const PermissionItem &p : PermissionService::getRolePermissions(role))
                grants.insert(p.id, true);
            PermissionService::bulkUpdateRolePermissions(role, grants);
        }
        auto db = ZT_OPEN_ENGINE(engine);
        fillEveryTable(*db);
        const QMap<QString, qint64> before = rowCounts(*db);
        // The permission query and the call itself are checked separately: permitted() must say
        // no, and clear() must also refuse when called regardless of that answer.
        QVERIFY(!DataClearing::permitted());
        for (bool withProducts : { false, true }) {
            // Only DbError with the refusal text counts as a pass. Any other exception type leaves
            // the test function and fails it, and a normal return reaches QFAIL.
            try {
                DataClearing::clear(*db, withProducts);
                QFAIL("the clearing ran for a cashier");
            } catch (const DbError &e) {
                QCOMPARE(errorText(e), DataClearing::kRefusal);
            }
        }
        // Compared once after both attempts, so a row lost by either of them shows up here.
        QCOMPARE(rowCounts(*db), before);
    }

    void clearsExactlyTheNamedTables_data()
    {
        zt::addEngineColumn();
        QTest::addColumn<bool>("withProducts");
        for (const char *engine : { "sqlite", "mysql" }) {
            QTest::addRow("%s transactions", engine) << QString::fromLatin1(engine) << false;
            QTest::addRow("%s with products", engine) << QString::fromLatin1(engine) << true;
        }
    }

    void clearsExactlyTheNamedTables()
    {
        QFETCH(QString, engine);
        QFETCH(bool, withProducts);
        auto db = ZT_OPEN_ENGINE(engine);
        fillEveryTable(*db);
        // Gives every product a stock other than zero, so that the later check for zero proves the
        // clearing reset it.
        db->exec(QStringLiteral("UPDATE produk SET current_stock = 12"));
        // Marks the units as sold and ties them to sale 1000, so that the return to available with
        // no sale is a real change.
        db->exec(QStringLiteral("UPDATE produk_imei SET status = 'sold', id_penjualan = 1000"));
        const double saldo
            = db->scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = 1000")).toDouble();
        // Taken after the updates, which change values but add or remove no rows.
        const QMap<QString, qint64> before = rowCounts(*db);

        DataClearing::clear(*db, withProducts);

        const QMap<QString, qint64> after = rowCounts(*db);
        // Works on a copy, since kEmptied is shared by the rows of this test and must stay the
        // list for transactions only.
        QStringList emptied = kEmptied;
        if (withProducts)
            emptied << QStringLiteral("produk_imei") << QStringLiteral("produk");
        // Walks every counted table, not just the cleared ones, so deleting too much fails as
        // surely as deleting too little. A listed table that held 3 rows must now hold 0; an
        // unlisted one that held 3 must still hold 3.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // With products this table is neither left alone nor left empty: it ends with one
            // seeded row, so neither expected count fits and it is checked on its own below.
            if (it.key() == QLatin1String("kategori_produk") && withProducts)
                continue;
            const qint64 expected = emptied.contains(it.key()) ? 0 : it.value();
            QVERIFY2(after.value(it.key()) == expected,
                qPrintable(
                    QStringLiteral("%1: %2 rows, expected %3").arg(it.key()).arg(after.value(it.key())).arg(expected)));
        }
        if (withProducts) {
            // Category 1 is back with the name a new database is seeded with.
            const Rows cats = db->query(QStringLiteral("SELECT id, nama FROM kategori_produk"));
            QCOMPARE(cats.size(), 1);
            QCOMPARE(cats[0].value(QStringLiteral("id")).toLongLong(), 1);
            QCOMPARE(cats[0].value(QStringLiteral("nama")).toString(), QStringLiteral("Non Kategori"));
        } else {
            // Products stay when only transactions are cleared, but their stock must drop from the
            // 12 set above to 0.
            QCOMPARE(
                db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk WHERE current_stock <> 0")).toLongLong(), 0);
            // The loop above has already required the produk_imei rows to survive; here one of
            // them is read to see that its link to the deleted sale is gone.
            const Row imei = *db->queryOne(QStringLiteral("SELECT status, sold_at, id_penjualan FROM produk_imei"));
            QCOMPARE(imei.value(QStringLiteral("status")).toString(), QStringLiteral("available"));
            QVERIFY(imei.value(QStringLiteral("id_penjualan")).isNull());
            QVERIFY(imei.value(QStringLiteral("sold_at")).isNull());
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = 1000")).toDouble(), saldo);
    }

    // A failure at any required step leaves every table as it was.
    void aFailingStepChangesNothing_data()
    {
        // failAt is the number of the statement that is made to fail: 1 stops the clearing at its
        // first delete, 8 after several steps have already run.
        zt::addEngineColumn();
        QTest::addColumn<int>("failAt");
        for (const char *engine : { "sqlite", "mysql" }) {
            QTest::addRow("%s first delete", engine) << QString::fromLatin1(engine) << 1;
            QTest::addRow("%s late step", engine) << QString::fromLatin1(engine) << 8;
        }
    }

    void aFailingStepChangesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(int, failAt);
        auto db = ZT_OPEN_ENGINE(engine);
        fillEveryTable(*db);
        const QMap<QString, qint64> before = rowCounts(*db);
        // Armed only after the fill and the count, so that the failure strikes inside clear() and
        // not in the preparation.
        db->failStatementForTests(failAt);
        // Clears with products, the wider of the two modes. With failAt at 8, unchanged counts are
        // possible only if the earlier deletes were rolled back.
        QVERIFY_THROWS_EXCEPTION(std::exception, DataClearing::clear(*db, true));
        // Zero switches the forced failure off again before rowCounts sends its own statements.
        db->failStatementForTests(0);
        QCOMPARE(rowCounts(*db), before);
    }

    // Drops three of the tables named in kEmptied after the fill. An exception from clear() would
    // fail the test by itself; the two counts then show that the tables still present were emptied
    // and not skipped along with the absent ones.
    void missingOptionalTablesAreSkipped()
    {
        auto db = ZT_OPEN_ENGINE(QStringLiteral("sqlite"));
        fillEveryTable(*db);
        db->exec(QStringLiteral("DROP TABLE poin_in"));
        db->exec(QStringLiteral("DROP TABLE kas_sesi_pembayaran"));
        db->exec(QStringLiteral("DROP TABLE kas_sesi"));
        DataClearing::clear(*db, false);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM penjualan")).toLongLong(), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM biaya")).toLongLong(), 0);
    }
};

// The Q_OBJECT class is declared in a .cpp file, so the moc output has to be included below, after
// the class definition.
ZORVO_TEST(TstDataClearing)
#include "tst_data_clearing.moc"
