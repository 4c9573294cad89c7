/*
 * Checks how amounts and quantities are rounded, refused and judged as paid, first on the Money
 * functions alone and then through the repository's save and payment methods. The repository tests
 * seed the cash types and a product, run a save or payment, and read the stored columns back;
 * refusals are checked by comparing a digest of the database taken before and after. Rounding
 * comes before the debt decision, so a payment half a rupiah short is stored as full, although
 * Money::settled() on the raw values calls it unpaid.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/base/money.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace sales;

namespace {

// Ties a sale to its customer: storeCreditSale() writes it into the header, and bayarHutangLama()
// and getHutangByNoHp() look up debts by the same number.
const QString kHp = QStringLiteral("0811");

// A credit sale of 10.000 with nothing paid yet, for a registered customer.
qint64 storeCreditSale(SqlTransaksiRepository &repo, qint64 produk, const QString &faktur, double total = 10000)
{
    // One line of one unit at the full total keeps header and line in agreement, so the save is
    // not about rounding or mismatched sums. With bayar at 0, a later payment is the whole of what
    // the sale shows as paid.
    SaleToSave sale;
    sale.header = saleHeader(faktur, total, 0);
    sale.header.insert(QStringLiteral("no_hp"), kHp);
    sale.header.insert(QStringLiteral("is_hutang"), 1);
    sale.lines = { saleLine(produk, QStringLiteral("Kopi"), 1, total) };
    return repo.simpanPenjualanLengkap(sale).id;
}

// The result is dereferenced directly, so id must belong to a stored sale.
Row saleRow(Database &db, qint64 id)
{
    return *db.queryOne(
        QStringLiteral("SELECT total, bayar, kembalian, is_hutang FROM penjualan WHERE id = ?"), { id });
}

} // namespace

// Amounts of sales, payments and debts are stored in whole rupiah, a bad value
// never reaches the tables, and one rule says when a debt is paid.
class TstMoneyRule : public zt::TestCase {
    Q_OBJECT

private slots:
    void wholeRupiahAndTheTolerance_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("whole");
        QTest::newRow("x.5 up") << 10000.5 << 10001.0;
        // Halves move away from zero on both sides, so -10000.5 gives -10001; rounding by floor(x
        // + 0.5) would give -10000.
        QTest::newRow("-x.5 away from zero") << -10000.5 << -10001.0;
        QTest::newRow("0.4999 down") << 0.4999 << 0.0;
        QTest::newRow("x.4999 down") << 2500.4999 << 2500.0;
        QTest::newRow("whole stays") << 7000.0 << 7000.0;
    }
    void wholeRupiahAndTheTolerance()
    {
        QFETCH(double, value);
        QFETCH(double, whole);
        QCOMPARE(Money::whole(value), whole);
        // Short by less than half a rupiah is paid; by half or more it is owed.
        QVERIFY(Money::settled(10000, 9999.5001));
        // The edge itself counts as unpaid: 10000 - 9999.5 is exactly 0.5, and the shortfall has
        // to be below that.
        QVERIFY(!Money::settled(10000, 9999.5));
        // The debt is itself given in whole rupiah: a shortfall of 0.4 is 0, one of 0.5 is 1. This
        // agrees with settled(), so a sale is not called unpaid while owing nothing.
        QCOMPARE(Money::owed(10000, 9999.6), 0.0);
        QCOMPARE(Money::owed(10000, 9999.5), 1.0);
    }

    // Each amount goes through a sale save, an instalment and an old-debt
    // payment: stored whole, or refused with its reason and nothing written.
    void amountsAtTheBoundary_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("error"); // part of the message; empty: stored
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        struct Case {
            const char *name;
            double amount;
            double stored;
            const char *error;
        };
        // In the refused cases stored is only a filler, since the test returns before reading it.
        // 2500.5 becomes 2501, while -2500.5 is refused for its sign, not rounded; 5e12 lies above
        // the stated maximum of 1e12.
        const Case cases[] = {
            { "x.5", 2500.5, 2501, "" },
            { "-x.5", -2500.5, 0, "tidak boleh negatif" },
            { "0.4999 over a whole", 2500.4999, 2500, "" },
            { "NaN", nan, 0, "bukan angka yang benar" },
            { "infinity", inf, 0, "bukan angka yang benar" },
            { "negative", -100, 0, "tidak boleh negatif" },
            { "huge", 5e12, 0, "terlalu besar (maksimal Rp 1.000.000.000.000)" },
        };
        // Crosses 2 engines, 3 paths and 7 cases into 42 rows, so the three ways of taking money
        // are held to the same limits and messages.
        for (const char *e : { "sqlite", "mysql" })
            for (const char *path : { "sale", "cicilan", "hutangLama" })
                for (const Case &c : cases)
                    QTest::addRow("%s %s %s", e, path, c.name) << QString::fromLatin1(e) << QString::fromLatin1(path)
                                                               << c.amount << c.stored << QString::fromLatin1(c.error);
    }
    void amountsAtTheBoundary()
    {
        QFETCH(QString, engine);
        QFETCH(QString, path);
        QFETCH(double, amount);
        QFETCH(double, stored);
        QFETCH(QString, error);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 100, true);
        const qint64 debt = storeCreditSale(*repo, kopi, QStringLiteral("00000/guest/00001"));
        // Taken after the credit sale is stored, so a refusal is measured against a database that
        // already holds a debt it could have altered.
        const QByteArray before = digest(*db);

        // Only the sale path replaces this with a new id; both payment paths act on the debt
        // stored above.
        qint64 id = debt;
        try {
            if (path == QLatin1String("sale")) {
                SaleToSave sale;
                // The same amount serves as total, bayar, line price and split payment, so that a
                // column stored without rounding shows up in the checks below.
                sale.header = saleHeader(QStringLiteral("00000/guest/00002"), amount, amount);
                sale.lines = { saleLine(kopi, QStringLiteral("Kopi"), 1, amount) };
                sale.splitPayments = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") },
                    { QStringLiteral("nominal"), amount } } };
                id = repo->simpanPenjualanLengkap(sale).id;
            } else if (path == QLatin1String("cicilan")) {
                repo->bayarCicilan(debt, QStringLiteral("Kas"), amount);
            } else {
                repo->bayarHutangLama(kHp, QStringLiteral("Kas"), amount);
            }
            // Reached only when nothing was thrown, so a row that expects an error fails here.
            QVERIFY2(error.isEmpty(), "stored a value that must be refused");
        } catch (const DbError &e) {
            // The other way round: a row that expects storage fails here and shows the message it
            // got.
            QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
            QVERIFY2(digest(*db) == before, "a refused amount changed the tables");
            // The refusal must also close its transaction, or later writes on this connection
            // would join one that nobody commits.
            QCOMPARE(db->transactionDepth(), 0);
            return;
        }
        if (path == QLatin1String("sale")) {
            const Row header = saleRow(*db, id);
            QCOMPARE(header.value(QStringLiteral("total")).toDouble(), stored);
            QCOMPARE(header.value(QStringLiteral("bayar")).toDouble(), stored);
            const Row line = *db->queryOne(
                QStringLiteral("SELECT harga, subtotal FROM penjualan_detail WHERE id_penjualan = ?"), { id });
            QCOMPARE(line.value(QStringLiteral("harga")).toDouble(), stored);
            QCOMPARE(line.value(QStringLiteral("subtotal")).toDouble(), stored);
            QCOMPARE(
                db->scalar(QStringLiteral("SELECT nominal FROM penjualan_pembayaran WHERE id_penjualan = ?"), { id })
                    .toDouble(),
                stored);
        } else {
            // The amounts stored here, 2500 and 2501, are less than the debt of 10000 and it is
            // the only open one, so either path writes a single payment row against it.
            QCOMPARE(db->scalar(QStringLiteral("SELECT jumlah FROM pembayaran_hutang WHERE id_penjualan = ?"), { debt })
                         .toDouble(),
                stored);
            // The sale began with nothing paid, so bayar equals this one payment; it has to be the
            // rounded amount, in step with jumlah.
            QCOMPARE(saleRow(*db, debt).value(QStringLiteral("bayar")).toDouble(), stored);
        }
    }

    void quantitiesAreChecked_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("jumlah");
        QTest::addColumn<QString>("error");
        for (const char *e : { "sqlite", "mysql" }) {
            const QString en = QString::fromLatin1(e);
            // Unlike money, quantities keep their fraction: 1.25 sold from 100 leaves 98.75, not
            // 99.
            QTest::addRow("%s fraction kept", e) << en << 1.25 << QString();
            QTest::addRow("%s NaN", e) << en << std::numeric_limits<double>::quiet_NaN()
                                       << QStringLiteral("Jumlah tidak valid");
            QTest::addRow("%s negative", e) << en << -2.0 << QStringLiteral("Jumlah tidak boleh negatif");
            QTest::addRow("%s absurd", e)
                << en << 2e9 << QStringLiteral("Jumlah terlalu besar (maksimal 1.000.000.000)");
        }
    }
    void quantitiesAreChecked()
    {
        QFETCH(QString, engine);
        QFETCH(double, jumlah);
        QFETCH(QString, error);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 100, true);
        const QByteArray before = digest(*db);
        SaleToSave sale;
        sale.header = saleHeader(QStringLiteral("00000/guest/00001"), 1000, 1000);
        sale.lines = { saleLine(kopi, QStringLiteral("Kopi"), jumlah, 800) };
        // Fixes the subtotal at the header's 1000, so that the amounts stay valid for all rows and
        // only jumlah can cause a refusal. For the kept fraction it is also the true product, 1.25
        // * 800.
        sale.lines[0].insert(QStringLiteral("subtotal"), 1000.0);
        try {
            repo->simpanPenjualanLengkap(sale);
            QVERIFY2(error.isEmpty(), "a bad quantity was stored");
            QCOMPARE(stockOf(*db, kopi), 100 - jumlah);
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith(error) && !error.isEmpty(), qPrintable(e.message()));
            QVERIFY2(digest(*db) == before, "a refused quantity changed the tables");
        }
    }

    // A sale whose fractions round to a full payment is no debt of "Rp 0".
    void fractionalTotalIsNoZeroDebt_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void fractionalTotalIsNoZeroDebt()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 100, true);
        SaleToSave sale;
        // The total rounds to 10000, which bayar covers in full. The raw values differ by 0.4, so
        // the outcome depends on whole rupiah being used.
        sale.header = saleHeader(QStringLiteral("00000/guest/00001"), 10000.4, 10000);
        sale.header.insert(QStringLiteral("no_hp"), kHp);
        sale.header.insert(QStringLiteral("is_hutang"), 1);
        sale.lines = { saleLine(kopi, QStringLiteral("Kopi"), 2, 5000.2) };
        const qint64 id = repo->simpanPenjualanLengkap(sale).id;
        const Row header = saleRow(*db, id);
        QCOMPARE(header.value(QStringLiteral("total")).toDouble(), 10000.0);
        // The caller asked for a debt with is_hutang = 1, yet 0 is stored: the flag is decided
        // from the rounded amounts, not copied from the header.
        QCOMPARE(header.value(QStringLiteral("is_hutang")).toLongLong(), qint64(0));
        QCOMPARE(repo->getHutangByNoHp(kHp).size(), qsizetype(0));

        // One rupiah short after rounding stays a debt of that rupiah.
        SaleToSave shortSale;
        shortSale.header = saleHeader(QStringLiteral("00000/guest/00002"), 10000.5, 10000);
        shortSale.header.insert(QStringLiteral("no_hp"), kHp);
        shortSale.header.insert(QStringLiteral("is_hutang"), 1);
        shortSale.lines = { saleLine(kopi, QStringLiteral("Kopi"), 1, 10000.5) };
        const qint64 owing = repo->simpanPenjualanLengkap(shortSale).id;
        const Rows open = repo->getHutangByNoHp(kHp);
        // The list holds the second sale alone; the first, saved with the same request for a debt,
        // does not appear.
        QCOMPARE(open.size(), qsizetype(1));
        QCOMPARE(open.first().value(QStringLiteral("id")).toLongLong(), owing);
        QCOMPARE(open.first().value(QStringLiteral("total")).toDouble(), 10001.0);

        // A row stored with fractions by an older version is read by the same rule.
        db->exec(QStringLiteral("UPDATE penjualan SET total = 10000.3, is_hutang = 1 WHERE id = ?"), { id });
        // The row now has is_hutang = 1 but is short by only 0.3, so it counts as paid and the
        // list keeps its one entry. Filtering on the flag alone would give 2.
        QCOMPARE(repo->getHutangByNoHp(kHp).size(), qsizetype(1));
    }

    // Paid in full at half a rupiah short, owed just below it: instalments and
    // old-debt payments decide alike.
    void paidInFullAtTheEdge_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("paid");
        // Serves twice: as the is_hutang flag expected on the sale and as the number of debts then
        // listed for the customer.
        QTest::addColumn<int>("hutang");
        QTest::addColumn<double>("bayar");
        for (const char *e : { "sqlite", "mysql" })
            for (const char *path : { "cicilan", "hutangLama" }) {
                const QString en = QString::fromLatin1(e);
                const QString p = QString::fromLatin1(path);
                QTest::addRow("%s %s exact", e, path) << en << p << 10000.0 << 0 << 10000.0;
                // The payment is rounded before it is compared: 9999.5 becomes 10000 and clears
                // the debt. Comparing the raw payment would leave it open, because settled()
                // refuses a gap of exactly 0.5.
                QTest::addRow("%s %s half short", e, path) << en << p << 9999.5 << 0 << 10000.0;
                // 9999.4999 becomes 9999, so one whole rupiah stays owed.
                QTest::addRow("%s %s just under half short", e, path) << en << p << 9999.4999 << 1 << 9999.0;
                QTest::addRow("%s %s a rupiah short", e, path) << en << p << 9999.0 << 1 << 9999.0;
            }
    }
    void paidInFullAtTheEdge()
    {
        QFETCH(QString, engine);
        QFETCH(QString, path);
        QFETCH(double, paid);
        QFETCH(int, hutang);
        QFETCH(double, bayar);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 100, true);
        const qint64 id = storeCreditSale(*repo, kopi, QStringLiteral("00000/guest/00001"));
        // An instalment names its sale by id, an old-debt payment only the customer; with one open
        // sale both reach the same row, and their results can be compared.
        if (path == QLatin1String("cicilan"))
            repo->bayarCicilan(id, QStringLiteral("Kas"), paid);
        else
            repo->bayarHutangLama(kHp, QStringLiteral("Kas"), paid);
        const Row sale = saleRow(*db, id);
        QCOMPARE(sale.value(QStringLiteral("is_hutang")).toLongLong(), qint64(hutang));
        QCOMPARE(sale.value(QStringLiteral("bayar")).toDouble(), bayar);
        // The list of debts has to agree with the stored flag, as the two are read in different
        // ways.
        QCOMPARE(int(repo->getHutangByNoHp(kHp).size()), hutang);
    }
};

ZORVO_TEST(TstMoneyRule)
#include "tst_money_rule.moc"
