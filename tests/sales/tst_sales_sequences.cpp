/*
 * Plays a random but repeatable run of till operations on each engine and checks after every step
 * that no invoice number is stored twice. Small lambdas build a sale, pick a stored one and choose
 * a number, all sharing the database, the generator and a list of numbers held back. At the end
 * the stock is compared with the lines still stored, which covers the selling, replacing,
 * cancelling and deleting done on the way.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "helpers/faktur_helper.h"

#include <QRandomGenerator>
#include <QTest>

using namespace sales;

namespace {

// Name and phone number go together into generateFaktur, so each customer stands for one invoice
// prefix.
struct Customer {
    QString nama;
    QString noHp;
};

// The main loop draws an index with bounded(3), which must match the number of entries here. So
// few customers make the same prefixes come up again and again.
const Customer kCustomers[] = { { QStringLiteral("guest"), QStringLiteral("00000") },
    { QStringLiteral("Budi"), QStringLiteral("0811") }, { QStringLiteral("Sari Dewi"), QStringLiteral("0812-777") } };

} // namespace

class TstSalesSequences : public zt::TestCase {
    Q_OBJECT

private slots:
    void randomTillWorkNeverRepeatsANumber_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void randomTillWorkNeverRepeatsANumber()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        FakturHelper::setRepo(repo.get());
        // Enough for the whole run: 160 steps of at most 3 each take 480.
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 1000, true);
        const qint64 jasa = addProduct(*db, QStringLiteral("Jasa"), 0, false);
        // The fixed seed repeats the same sequence, so a reported step can be reached again.
        // Adding or moving a draw changes everything after it.
        QRandomGenerator random(43);
        // Numbers handed out but not stored yet, as a till holds them while
        // the cashier takes the money.
        QList<QPair<Customer, QString>> waiting;

        auto makeSale = [&](const Customer &c, const QString &number, bool pending) {
            SaleToSave s;
            s.header = saleHeader(number, 20000, pending ? 0 : 20000);
            s.header.insert(QStringLiteral("nama"), c.nama);
            s.header.insert(QStringLiteral("no_hp"), c.noHp);
            if (pending)
                s.header.insert(QStringLiteral("status"), QStringLiteral("pending"));
            s.lines = { saleLine(kopi, QStringLiteral("Kopi"), 1 + random.bounded(3), 5000),
                saleLine(jasa, QStringLiteral("Jasa"), 1, 5000) };
            return s;
        };
        // Sorting by id gives the random index the same meaning on each run. With no match it
        // returns nothing, as at() needs a valid index.
        auto pick = [&](const QString &status) -> std::optional<qint64> {
            const Rows rows
                = db->query(QStringLiteral("SELECT id FROM penjualan WHERE status = ? ORDER BY id"), { status });
            if (rows.isEmpty())
                return std::nullopt;
            return rows.at(random.bounded(int(rows.size()))).value(QStringLiteral("id")).toLongLong();
        };
        auto numberFor = [&](const Customer &c) {
            // Now and then the number comes from before another document was stored.
            if (!waiting.isEmpty() && random.bounded(3) == 0)
                return waiting.takeAt(random.bounded(int(waiting.size()))).second;
            const QString n = FakturHelper::generateFaktur(c.nama, c.noHp);
            // One number in four is both returned for use now and kept for later. When it comes
            // back it may already be stored, which forces the save to renumber.
            if (random.bounded(4) == 0)
                waiting.append({ c, n });
            return n;
        };

        for (int step = 0; step < 160; ++step) {
            const Customer &c = kCustomers[random.bounded(3)];
            // Mostly selling and holding, as at a real till.
            static const int kWeights[] = { 0, 0, 0, 0, 1, 1, 1, 2, 3, 4, 5 };
            // Of the 11 entries four sell and three hold; finishing, cancelling, reloading and
            // deleting have one each. Operations that need a stored document do nothing when none
            // fits.
            const int op = kWeights[random.bounded(int(std::size(kWeights)))];
            if (op == 0) { // sell
                SaleToSave s = makeSale(c, numberFor(c), false);
                repo->simpanPenjualanLengkap(s);
            } else if (op == 1) { // hold
                SaleToSave s = makeSale(c, numberFor(c), true);
                repo->simpanOpenBillLengkap(s);
            } else if (op == 2) { // finish a held bill
                if (const auto bill = pick(QStringLiteral("pending"))) {
                    SaleToSave s = makeSale(c, numberFor(c), false);
                    s.replacesOpenBill = *bill;
                    repo->simpanPenjualanLengkap(s);
                }
            } else if (op == 3) { // cancel a held bill
                if (const auto bill = pick(QStringLiteral("pending")))
                    repo->batalOpenBill(*bill);
            } else if (op == 4) { // reload a finished sale and store it again
                if (const auto done = pick(QStringLiteral("completed"))) {
                    SaleToSave s = makeSale(c, numberFor(c), false);
                    // The field that names a held bill also takes the id of a completed sale, so
                    // the new document replaces the old one under a number from numberFor.
                    s.replacesOpenBill = *done;
                    repo->simpanPenjualanLengkap(s);
                }
            } else { // delete
                if (const auto done = pick(QStringLiteral("completed")))
                    repo->deletePenjualan(*done);
            }
            const Rows dup = db->query(QStringLiteral(
                "SELECT no_faktur, COUNT(*) AS n FROM penjualan GROUP BY no_faktur HAVING COUNT(*) > 1"));
            // The conditional keeps first() away from an empty result, so the message can be built
            // when there is no duplicate.
            QVERIFY2(dup.isEmpty(),
                qPrintable(
                    QStringLiteral("step %1: %2 stored twice")
                        .arg(step)
                        .arg(dup.isEmpty() ? QString() : dup.first().value(QStringLiteral("no_faktur")).toString())));
        }
        // Stock follows what is stored: every stored document took its coffee out once.
        const double sold
            = db->scalar(QStringLiteral("SELECT COALESCE(SUM(jumlah), 0) FROM penjualan_detail WHERE id_produk = ?"),
                    { kopi })
                  .toDouble();
        // Holds only if replaced, cancelled and deleted documents gave their coffee back.
        QCOMPARE(stockOf(*db, kopi), 1000.0 - sold);
        // Guards against a run that stored almost nothing, where the checks above would pass
        // without proving much.
        QVERIFY(count(*db, QStringLiteral("penjualan")) > 20);
    }
};

ZORVO_TEST(TstSalesSequences)
#include "tst_sales_sequences.moc"
