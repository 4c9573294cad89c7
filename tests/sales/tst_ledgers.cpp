/*
 * Checks the stock and savings ledgers by calling them directly on the engine a data row names.
 * Each test seeds a product or a customer with a known balance, calls the ledger, then reads both
 * the balance column and the history table (inventory or tabungan_mutasi), because the two must
 * change together or not at all. The data functions supply the engine, and where cases differ also
 * the expected end balance, so one test body serves sqlite and mysql. The sale ids given to the
 * savings ledger are plain numbers here: no sale is stored.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "repositories/base/ledgers.h"

#include "database/write_key.h"

#include <QTest>

using namespace sales;

namespace {

double saldoOf(Database &db, qint64 id)
{
    return db.scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { id }).toDouble();
}

// Returns the new row's id, which the tests pass to savingsMove() as the customer whose balance
// moves.
qint64 addCustomerLedgers(Database &db, double saldo)
{
    return db.insert(QStringLiteral("konsumen"),
        { { QStringLiteral("nama"), QStringLiteral("Rina") }, { QStringLiteral("no_hp"), QStringLiteral("0855") },
            { QStringLiteral("saldo_tabungan"), saldo } });
}

// Builds a move for debit() and credit() alike: nominal is positive and jenis is the same for
// both, so the direction comes from the method called. Without idPenjualan the move carries no
// sale id, the key by which reverseSale() is asked to undo.
SavingsLedger::Move savingsMove(qint64 idKonsumen, double nominal, const QVariant &idPenjualan = {})
{
    SavingsLedger::Move m;
    m.idKonsumen = idKonsumen;
    m.nominal = nominal;
    m.jenis = QStringLiteral("PAKAI_BELANJA");
    m.jenisKas = QStringLiteral("Tabungan");
    m.idPenjualan = idPenjualan;
    return m;
}

} // namespace

// The ledger writers on their own: what they store, what they refuse, and
// that they join the caller's transaction.
class TstLedgers : public zt::TestCase {
    Q_OBJECT

private slots:
    void stockMoveFollowsItsKind_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("jenis");
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<double>("after");
        for (const char *e : { "sqlite", "mysql" }) {
            const QString en = QString::fromLatin1(e);
            QTest::addRow("%s in", e) << en << QStringLiteral("IN") << QVariant(10.0) << 12.5;
            QTest::addRow("%s out", e) << en << QStringLiteral("OUT") << QVariant(10.0) << 7.5;
            // A stock may go negative: 1 - 2.5 is stored as -1.5, neither refused nor cut off at
            // 0.
            QTest::addRow("%s out below zero", e) << en << QStringLiteral("OUT") << QVariant(1.0) << -1.5;
            // The empty QVariant is bound as NULL and has to count as 0, giving 0 + 2.5 = 2.5. A
            // plain SQL addition to NULL would leave NULL.
            QTest::addRow("%s in on an empty stock", e) << en << QStringLiteral("IN") << QVariant() << 2.5;
        }
    }
    void stockMoveFollowsItsKind()
    {
        QFETCH(QString, engine);
        QFETCH(QString, jenis);
        QFETCH(QVariant, start);
        QFETCH(double, after);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 id = addProduct(*db, QStringLiteral("Kopi"), 0, true);
        // Set by its own UPDATE because start may be NULL, which the number passed to addProduct()
        // cannot express.
        db->exec(QStringLiteral("UPDATE produk SET current_stock = ? WHERE id = ?"), { start, id });
        const Row movement { { QStringLiteral("id_produk"), id },
            { QStringLiteral("nama_produk"), QStringLiteral("Kopi") }, { QStringLiteral("jenis"), jenis },
            { QStringLiteral("qty"), 2.5 }, { QStringLiteral("harga_modal"), 900.0 },
            { QStringLiteral("referensi"), QStringLiteral("Uji") },
            { QStringLiteral("no_faktur"), QStringLiteral("X/1") },
            { QStringLiteral("timestamp"), QStringLiteral("2026-12-15T08:00:00.000") } };
        {
            // A caller that fails after the move takes the row and the stock back.
            Transaction t(*db);
            // The transaction leaves its scope without a commit and so rolls back. Had the move
            // committed on its own, the two checks below would find its row and the changed stock.
            StockLedger::move(*db, movement);
        }
        QCOMPARE(count(*db, QStringLiteral("inventory")), qint64(0));
        QCOMPARE(db->scalar(QStringLiteral("SELECT current_stock FROM produk WHERE id = ?"), { id }), start);

        const qint64 row = StockLedger::move(*db, movement);
        QCOMPARE(stockOf(*db, id), after);
        const Row stored = *db->queryOne(QStringLiteral("SELECT * FROM inventory WHERE id = ?"), { row });
        // Walks the keys of the movement, so columns the table fills itself, such as id, are left
        // out. Comparing as text keeps the check free of the number types each driver returns.
        for (auto it = movement.cbegin(); it != movement.cend(); ++it)
            QCOMPARE(stored.value(it.key()).toString(), it.value().toString());
    }

    void savingsDebitRefusesBeyondTheBalance_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("nominal");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<double>("after");
        for (const char *e : { "sqlite", "mysql" }) {
            const QString en = QString::fromLatin1(e);
            QTest::addRow("%s within", e) << en << 400.0 << false << 600.0;
            QTest::addRow("%s all of it", e) << en << 1000.0 << false << 0.0;
            QTest::addRow("%s a rupiah over", e) << en << 1001.0 << true << 1000.0;
            // Amounts are whole rupiah: a fraction below one half is no more money.
            QTest::addRow("%s 0.4999 over rounds to all of it", e) << en << 1000.4999 << false << 0.0;
            // Rounding comes before the comparison: 1000.5 becomes 1001, which exceeds the 1000
            // held.
            QTest::addRow("%s half over rounds up, beyond it", e) << en << 1000.5 << true << 1000.0;
        }
    }
    void savingsDebitRefusesBeyondTheBalance()
    {
        QFETCH(QString, engine);
        QFETCH(double, nominal);
        QFETCH(bool, refused);
        QFETCH(double, after);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 id = addCustomerLedgers(*db, 1000);
        const QString message = QStringLiteral("Saldo tabungan tidak mencukupi");
        if (refused) {
            try {
                SavingsLedger::debit(*db, savingsMove(id, nominal), message);
                QFAIL("no error");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), message);
            }
            // A refused debit leaves no history row; the balance check after the branches shows
            // that the money stayed too.
            QCOMPARE(count(*db, QStringLiteral("tabungan_mutasi")), qint64(0));
        } else {
            const SavingsLedger::Balance b = SavingsLedger::debit(*db, savingsMove(id, nominal), message);
            QCOMPARE(b.before, 1000.0);
            QCOMPARE(b.after, after);
            QCOMPARE(count(*db, QStringLiteral("tabungan_mutasi"), QStringLiteral("saldo_sesudah = ?"), { after }),
                qint64(1));
        }
        QCOMPARE(saldoOf(*db, id), after);
        // No customer has this id, so the credit has to fail instead of writing history for
        // nobody.
        QVERIFY_THROWS_EXCEPTION(DbError, SavingsLedger::credit(*db, savingsMove(id + 99, 10)));
    }

    // What a deleted sale took comes back on top of what happened since, by
    // a reversing row beside the sale's own; savings it put in that were
    // spent meanwhile cannot be taken back, and the undo is refused.
    void savingsReversalIsRelative_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void savingsReversalIsRelative()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        const qint64 id = addCustomerLedgers(*db, 1000);
        SavingsLedger::debit(*db, savingsMove(id, 300, 7), QStringLiteral("kurang"));
        SavingsLedger::credit(*db, savingsMove(id, 50, 8));
        SavingsLedger::reverseSale(*db, 7, QStringLiteral("hapus penjualan"));
        QCOMPARE(saldoOf(*db, id), 1050.0);
        QCOMPARE(count(*db, QStringLiteral("tabungan_mutasi")), qint64(3));
        // The running balance is 1000 - 300 = 700, then 700 + 50 = 750, then 750 + 300 = 1050.
        // Putting back the balance from before sale 7 would give 1000 and lose the later 50.
        QCOMPARE(count(*db, QStringLiteral("tabungan_mutasi"),
                     QStringLiteral("id_penjualan = 7 AND nominal = 300 AND saldo_sebelum = 750 AND saldo_sesudah = "
                                    "1050 AND catatan LIKE '%(hapus penjualan)'")),
            qint64(1));

        SavingsLedger::credit(*db, savingsMove(id, 500, 9));
        // Stands for savings spent meanwhile. It bypasses the ledger and adds no history row, so
        // only 100 is left of the 500 that sale 9 put in.
        db->exec(QStringLiteral("UPDATE konsumen SET saldo_tabungan = 100 WHERE id = ?"), { id });
        // Reports the reason as text without throwing, so a caller can ask first; reverseSale()
        // below enforces the same rule with an exception.
        QVERIFY(!SavingsLedger::reversalRefusal(*db, 9).isEmpty());
        QVERIFY_THROWS_EXCEPTION(LimitRefused, SavingsLedger::reverseSale(*db, 9, QStringLiteral("edit penjualan")));
        QCOMPARE(saldoOf(*db, id), 100.0);
        // Three earlier rows plus the credit of 500: the refused reversal added none.
        QCOMPARE(count(*db, QStringLiteral("tabungan_mutasi")), qint64(4));
    }
};

ZORVO_TEST(TstLedgers)
#include "tst_ledgers.moc"
