/*
 * Runs sales through a save and then an undo, by return or by delete, and compares what is left in
 * the drawer, the debt, the savings, the stock, the cost price and the journal with figures worked
 * out by hand. Each test takes the engine name from its data row, opens that database, seeds the
 * cash types, saves through the sales repository, undoes, and reads the result back through the
 * small helpers at the top. Those readers mostly add up every stored row or take the newest one,
 * so a test counts on a database holding nothing but its own rows. Journal figures exist only
 * after a sync, which therefore comes before they are read.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "accounting/accounting_service.h"
#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "repositories/base/cash_account.h"
#include "repositories/base/ledgers.h"
#include "repositories/base/money.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"

#include <QTest>
#include <algorithm>
#include <cmath>

using namespace sales;

namespace {

// Picks the repository by engine name; any name other than "mysql" gets the SQLite one, so a
// misspelt engine would quietly test SQLite.
std::unique_ptr<BaseReturRepository> returnsFor(const QString &engine, Database &db)
{
    // The lambda holds a reference to the caller's database, not a copy, so the database must
    // outlive the repository built from it.
    DatabaseSource source = [&db]() -> Database & { return db; };
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlReturRepository>(source);
    return std::make_unique<SqliteReturRepository>(source);
}

// What every stored row put into "Kas", as the shift close and the dashboard
// read it.
double kasNet(Database &db)
{
    // The period is wide enough to take in every row a test stores, whether dated by the clock or
    // by hand, so the balance never depends on the day the test runs.
    const auto moves = CashAccount::movements(
        db, CashFilter::period(PeriodBounds::of(QStringLiteral("2000-01-01"), QStringLiteral("2999-12-31"))));
    for (const auto &[kas, net] : CashAccount::balances(moves)) {
        if (kas == QLatin1String("Kas"))
            return net;
    }
    // A missing "Kas" entry counts as an empty drawer, so a fully refunded sale compares equal to
    // 0 whether or not the balances still list the type.
    return 0;
}

// What every stored row put into each cash type: "Kas 6667, QRIS 13333",
// leaving out what nets to nothing.
QString netPerType(Database &db)
{
    // Same wide period as in kasNet, but all cash types are kept, so money that left or entered
    // the wrong type shows up in the text.
    const auto moves = CashAccount::movements(
        db, CashFilter::period(PeriodBounds::of(QStringLiteral("2000-01-01"), QStringLiteral("2999-12-31"))));
    QStringList out;
    for (const auto &[kas, net] : CashAccount::balances(moves)) {
        // Amounts are summed as doubles. Anything under half a rupiah would print as 0 and is
        // taken as settled, so a sale returned whole gives an empty string.
        if (std::abs(net) >= 0.5)
            out << kas + u' ' + QString::number(net, 'f', 0);
    }
    // Sorting makes the text independent of the order the balances come in. Expected strings must
    // therefore list the types alphabetically: "Kas 6667, QRIS 13333".
    out.sort();
    return out.join(QStringLiteral(", "));
}

// What the books hold on the drawer and on the non-cash account.
QString cashBooks(Database &db)
{
    // Debit minus credit per account, always both accounts and in this order, so an account at
    // zero still appears as "1-1001 0". It reads only journal rows, so booksBalanceAfterSync has
    // to run first.
    QStringList out;
    for (const char *code : { "1-1001", "1-1002" })
        out << QString::fromLatin1(code) + u' '
                + QString::number(rowval::textform::real(db.scalar(
                                      QStringLiteral("SELECT COALESCE(SUM(debit), 0) - COALESCE(SUM(kredit), 0) "
                                                     "FROM jurnal_detail WHERE kode_akun = ?"),
                                      { QString::fromLatin1(code) })),
                    'f', 0);
    return out.join(QStringLiteral(", "));
}

// What is still owed is worked out from the stored total and paid amount. A missing sale gives -1,
// which no test expects, so a lost row cannot pass for a paid one.
double owedOn(Database &db, qint64 idPenjualan)
{
    const auto s = db.queryOne(QStringLiteral("SELECT total, bayar FROM penjualan WHERE id = ?"), { idPenjualan });
    return s ? Money::owed(rowval::numberOr(s->value(QStringLiteral("total")), 0),
               rowval::numberOr(s->value(QStringLiteral("bayar")), 0))
             : -1;
}

// Reads the balance kept on the customer row; -1 stands for a missing customer, so it cannot be
// mistaken for empty savings.
double savingsOf(Database &db, qint64 idKonsumen)
{
    const auto k = db.queryOne(QStringLiteral("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { idKonsumen });
    return k ? rowval::numberOr(k->value(QStringLiteral("saldo_tabungan")), 0) : -1;
}

// The opening savings are written straight into the balance, without a ledger move. The phone
// number is the one the tests put into a sale's no_hp.
qint64 addCustomer(Database &db, double savings)
{
    return db.insert(QStringLiteral("konsumen"),
        { { QStringLiteral("nama"), QStringLiteral("Dewi") }, { QStringLiteral("no_hp"), QStringLiteral("0812") },
            { QStringLiteral("saldo_tabungan"), savings } });
}

// Price and subtotal are 0 on purpose: the sale returns are still expected to refund 10.000 a
// unit, so the amount has to come from the stored sale and not from this line. A purchase return
// fills both in itself.
Row returnLine(qint64 idProduk, double qty)
{
    return { { QStringLiteral("id_produk"), idProduk }, { QStringLiteral("nama_produk"), QStringLiteral("Kopi") },
        { QStringLiteral("qty"), qty }, { QStringLiteral("harga_satuan"), 0.0 }, { QStringLiteral("subtotal"), 0.0 } };
}

// Describes a return of a sale with Kas as the chosen cash type. The return number is fixed, so a
// test that stores several returns gives each further one its own number.
Row returnHeader(const QString &noFaktur)
{
    return { { QStringLiteral("jenis"), QStringLiteral("JUAL") },
        { QStringLiteral("no_retur"), QStringLiteral("RJ/20261217/090000") },
        { QStringLiteral("no_faktur_asal"), noFaktur }, { QStringLiteral("tanggal"), IsoDate::now() },
        { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } };
}

// Gives the total of the newest return only, so it has to be read after each return when a test
// makes several. With no return stored it gives -1.
double refundOf(Database &db)
{
    const auto r = db.queryOne(QStringLiteral("SELECT total_nominal FROM retur ORDER BY id DESC LIMIT 1"));
    return r ? rowval::numberOr(r->value(QStringLiteral("total_nominal")), 0) : -1;
}

// Posts the stored rows to the books and says whether they balance.
bool booksBalanceAfterSync(const QString &engine, Database &db)
{
    DatabaseSource source = [&db]() -> Database & { return db; };
    std::unique_ptr<BaseAkuntansiRepository> akuntansi;
    if (engine == QLatin1String("mysql"))
        akuntansi = std::make_unique<MysqlAkuntansiRepository>(source);
    else
        akuntansi = std::make_unique<SqliteAkuntansiRepository>(source);
    // The service gets the repository by reference. The repository is declared before it and so is
    // destroyed after it.
    AccountingService journal(*akuntansi, source);
    // The sync has to come before the trial balance, which otherwise would not include the rows
    // the test has just stored. The end date lies far ahead so that all of them count.
    journal.syncTransactionsToJournal();
    return journal.getNeracaSaldo(QStringLiteral("2099-12-31")).isBalanced;
}

} // namespace

// An undo gives back what the sale took, no more and by the parts that took
// it: a return first lowers what is still owed and puts what was paid from
// savings back into savings; a delete owes again the old debt the sale paid,
// and leaves alone money other shifts have counted.
class TstSaleUndo : public zt::TestCase {
    Q_OBJECT

private slots:
    void returnGivesBackOnlyWhatWasPaid_data()
    {
        // Values are streamed into a row by position, so the columns, the order of the stream and
        // the types fetched in the test must change together. Qt stops on a type that differs from
        // its column.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("bayar"); // of 2 x 10.000
        QTest::addColumn<double>("fromSavings"); // part of bayar
        QTest::addColumn<double>("qtyBack");
        QTest::addColumn<double>("kasAfter"); // the drawer after sale and return
        QTest::addColumn<double>("owedAfter");
        QTest::addColumn<double>("savingsAfter"); // of 20.000 before the sale
        // The double fields turn literals such as 20000 into the type the columns declare;
        // streamed directly they would be ints and not fit.
        struct Case {
            const char *name;
            double bayar, fromSavings, qty, kas, owed, savings;
        };
        // In "credit paid 15000 one returned", 5.000 of the 20.000 is owed. The 10.000 coming back
        // first clears that 5.000, and only the other 5.000 leaves the drawer, which goes from
        // 15.000 to 10.000. With nothing paid and one unit returned, all 10.000 goes off the debt
        // and no cash moves.
        const Case cases[] = {
            { "cash sale returned whole", 20000, 0, 2, 0, 0, 20000 },
            { "credit unpaid returned whole", 0, 0, 2, 0, 0, 20000 },
            { "credit paid 5000 returned whole", 5000, 0, 2, 0, 0, 20000 },
            { "credit unpaid one returned", 0, 0, 1, 0, 10000, 20000 },
            { "credit paid 15000 one returned", 15000, 0, 1, 10000, 0, 20000 },
            { "paid from savings returned whole", 20000, 20000, 2, 0, 0, 20000 },
            { "half savings half cash returned whole", 20000, 10000, 2, 0, 0, 20000 },
        };
        for (const Case &c : cases) {
            // Every case runs once per engine, and the engine name is added to the row name so
            // that a failure tells which database it came from.
            for (const char *engine : { "sqlite", "mysql" })
                QTest::newRow(QByteArray(QByteArray(c.name) + ' ' + engine).constData())
                    << QString::fromLatin1(engine) << c.bayar << c.fromSavings << c.qty << c.kas << c.owed << c.savings;
        }
    }
    void returnGivesBackOnlyWhatWasPaid()
    {
        QFETCH(QString, engine);
        QFETCH(double, bayar);
        QFETCH(double, fromSavings);
        QFETCH(double, qtyBack);
        QFETCH(double, kasAfter);
        QFETCH(double, owedAfter);
        QFETCH(double, savingsAfter);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 10, true);
        // The 20.000 covers the largest amount a case takes from savings, so the debit below is
        // never short of money.
        const qint64 dewi = addCustomer(*db, 20000);
        SaleToSave s;
        s.header = saleHeader(QStringLiteral("0812/dewi/00001"), 20000, bayar);
        s.header.insert(QStringLiteral("no_hp"), QStringLiteral("0812"));
        // This amount is a part of bayar, not an addition to it: with 20.000 paid and 10.000 of it
        // from savings, only 10.000 reaches the drawer.
        s.header.insert(QStringLiteral("bayar_tabungan"), fromSavings);
        s.lines = { saleLine(kopi, QStringLiteral("Kopi"), 2, 10000) };
        const qint64 sale = repo->simpanPenjualanLengkap(s).id;
        // Saving the sale records the savings part in the header, while the customer's balance is
        // lowered here. It has to follow the save because the move carries the new sale's id, and
        // the return must later put the same amount back.
        if (fromSavings > 0) {
            SavingsLedger::Move m;
            m.idKonsumen = dewi;
            m.nominal = fromSavings;
            m.jenis = QStringLiteral("PAKAI_BELANJA");
            m.jenisKas = QStringLiteral("Kas");
            m.idPenjualan = sale;
            SavingsLedger::debit(*db, m, QStringLiteral("Saldo tidak cukup"));
        }

        returnsFor(engine, *db)
            ->insertReturTransaction({ returnLine(kopi, qtyBack) }, returnHeader(QStringLiteral("0812/dewi/00001")));

        // The stored refund is the full worth of the goods even when no cash leaves. An unpaid
        // sale returned whole stores 20.000 here, all of it taken off the debt, while the drawer
        // stays at 0.
        QCOMPARE(refundOf(*db), 10000 * qtyBack);
        QCOMPARE(kasNet(*db), kasAfter);
        QCOMPARE(owedOn(*db, sale), owedAfter);
        QCOMPARE(savingsOf(*db, dewi), savingsAfter);
        // Ten in stock less the two sold leaves 8, to which the returned units are added.
        QCOMPARE(stockOf(*db, kopi), 8 + qtyBack);
    }

    // A split sale's refund goes back to the cash types that paid it, in
    // proportion to what each kept of the sale, whatever type the return
    // page had chosen; the shift's account and the books agree.
    void splitRefundComesBackByItsParts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("paid"); // of 3 x 10.000: "Kas 10000, QRIS 20000"; "" a plain Kas sale
        QTest::addColumn<double>("kembalian");
        QTest::addColumn<double>("qtyBack");
        QTest::addColumn<double>("fromSavings"); // besides the parts
        QTest::addColumn<QString>("handed"); // where the refund left
        QTest::addColumn<QString>("left"); // every cash type after sale and return
        QTest::addColumn<QString>("books");
        struct Case {
            const char *name, *paid;
            double kembalian, qty, savings;
            const char *handed, *left, *books;
        };
        // With one of three returned, 10.000 is shared by 10.000 to 20.000: QRIS gives 6.667 and
        // Kas 3.333. What stays is 13.333 and 6.667, and the two journal accounts must show the
        // same. The handed text is not sorted, so it also fixes the order of the shares, with Kas
        // last in every split case.
        const Case cases[] = {
            { "split returned whole", "Kas 10000, QRIS 20000", 0, 3, 0, "QRIS 20000, Kas 10000", "",
                "1-1001 0, 1-1002 0" },
            { "split, one of three returned", "Kas 10000, QRIS 20000", 0, 1, 0, "QRIS 6667, Kas 3333",
                "Kas 6667, QRIS 13333", "1-1001 6667, 1-1002 13333" },
            // The change left the Kas part: Kas kept 15.000, QRIS 15.000.
            { "split with change returned whole", "Kas 20000, QRIS 15000", 5000, 3, 0, "QRIS 15000, Kas 15000", "",
                "1-1001 0, 1-1002 0" },
            // 10.000 from savings goes back there; the cash by the parts.
            { "split partly from savings returned whole", "Kas 10000, QRIS 10000", 0, 3, 10000, "QRIS 10000, Kas 10000",
                "", "1-1001 0, 1-1002 0" },
            { "cash sale returned whole", "", 0, 3, 0, "Kas 30000", "", "1-1001 0, 1-1002 0" },
        };
        for (const Case &c : cases) {
            for (const char *engine : { "sqlite", "mysql" })
                QTest::newRow(QByteArray(QByteArray(c.name) + ' ' + engine).constData())
                    << QString::fromLatin1(engine) << QString::fromLatin1(c.paid) << c.kembalian << c.qty << c.savings
                    << QString::fromLatin1(c.handed) << QString::fromLatin1(c.left) << QString::fromLatin1(c.books);
        }
    }
    void splitRefundComesBackByItsParts()
    {
        QFETCH(QString, engine);
        QFETCH(QString, paid);
        QFETCH(double, kembalian);
        QFETCH(double, qtyBack);
        QFETCH(double, fromSavings);
        QFETCH(QString, handed);
        QFETCH(QString, left);
        QFETCH(QString, books);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 10, true);
        SaleToSave s;
        const QString faktur = QStringLiteral("0812/dewi/00001");
        s.lines = { saleLine(kopi, QStringLiteral("Kopi"), 3, 10000) };
        // An empty text stands for a sale without split rows, which checks that an ordinary cash
        // sale still comes back as a single Kas share.
        if (paid.isEmpty()) {
            s.header = saleHeader(faktur, 30000, 30000);
        } else {
            // The paid amount is what the shop kept, after change. In the change case the parts
            // add up to 35.000 and 5.000 goes back, which leaves the 30.000 given here.
            s.header = saleHeader(faktur, 30000, 30000, QStringLiteral("Split"));
            s.header.insert(QStringLiteral("kembalian"), kembalian);
            for (const QString &part : paid.split(QStringLiteral(", "))) {
                // Splitting at the space works because these cash types are single words; a name
                // with a space in it would put part of the name where the amount belongs.
                const QStringList p = part.split(u' ');
                s.splitPayments.append(
                    { { QStringLiteral("jenis_kas"), p[0] }, { QStringLiteral("nominal"), p[1].toDouble() } });
            }
        }
        // These two values go in after the branch, because each branch replaces the whole header
        // and would drop anything inserted earlier.
        s.header.insert(QStringLiteral("no_hp"), QStringLiteral("0812"));
        s.header.insert(QStringLiteral("bayar_tabungan"), fromSavings);
        // The customer starts with exactly what the sale takes, so the debit empties the savings
        // and the return must bring them back to this same figure.
        const qint64 dewi = addCustomer(*db, fromSavings);
        const qint64 sale = repo->simpanPenjualanLengkap(s).id;
        if (fromSavings > 0) {
            SavingsLedger::Move m;
            m.idKonsumen = dewi;
            m.nominal = fromSavings;
            m.jenis = QStringLiteral("PAKAI_BELANJA");
            m.jenisKas = QStringLiteral("Split");
            m.idPenjualan = sale;
            SavingsLedger::debit(*db, m, QStringLiteral("Saldo tidak cukup"));
        }

        // The page had Kas chosen.
        const RefundSplit split
            = returnsFor(engine, *db)->insertReturTransaction({ returnLine(kopi, qtyBack) }, returnHeader(faktur));
        // The shares are written down in the order the return reports them, so the comparison
        // checks their order as well as their amounts.
        QStringList said;
        for (const auto &[kas, nominal] : split.cash)
            said << kas + u' ' + QString::number(nominal, 'f', 0);
        QCOMPARE(said.join(QStringLiteral(", ")), handed);
        // None of these sales leaves anything owed, so no part of the refund may be booked against
        // a debt.
        QCOMPARE(split.debt, 0.0);
        QCOMPARE(split.savings, fromSavings);
        QCOMPARE(savingsOf(*db, dewi), fromSavings);
        QCOMPARE(refundOf(*db), 10000 * qtyBack);
        QCOMPARE(netPerType(*db), left);

        // This call also does the posting that cashBooks depends on. Swapping the two would
        // compare the expected figures with a journal that lacks these rows.
        QVERIFY(booksBalanceAfterSync(engine, *db));
        QCOMPARE(cashBooks(*db), books);
    }

    // A split sale's cash comes back from what each cash type still holds of
    // it: its part at the till, the instalments paid into it later, less what
    // earlier returns handed out. No type ever gives back more than it took,
    // and the shares add up to the refund to the rupiah.
    void splitRefundFollowsWhatEachTypeHolds_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("paid"); // the parts at the till: "QRIS 15000, Kas 5000"
        QTest::addColumn<QString>("later"); // instalments afterwards: "Kas 80000"
        QTest::addColumn<QString>("backs"); // the quantity of each return in turn: "1|1"
        QTest::addColumn<QString>("handed"); // where each return's cash left, " | " between returns
        QTest::addColumn<QString>("left"); // every cash type after each return, " | " between returns
        struct Case {
            const char *name;
            double price, qty;
            const char *paid, *later, *backs, *handed, *left;
        };
        // In the two-part return each half is 50.000, and QRIS holds 15.000 of 100.000, so it
        // gives 7.500 each time. In the last case the shares of Rp 2 out of 19.000 are 0,53, 0,53,
        // 0,53 and 0,42. Rounded alone they would make 3; rounding the running total 0,53, 1,05,
        // 1,58, 2 gives 1, 0, 1, 0, which is what the row expects.
        const Case cases[] = {
            // QRIS took 15.000 and nothing more: it gives back 15.000.
            { "instalment after a split down payment", 100000, 1, "QRIS 15000, Kas 5000", "Kas 80000", "1",
                "QRIS 15000, Kas 85000", "" },
            { "instalment, returned in two", 50000, 2, "QRIS 15000, Kas 5000", "Kas 80000", "1|1",
                "QRIS 7500, Kas 42500 | QRIS 7500, Kas 42500", "Kas 42500, QRIS 7500 | " },
            // 40.000 still owed: the first return lowers the debt by it, the
            // 10.000 of cash by what each type holds (QRIS 15.000, Kas 45.000).
            { "debt first, then a second return", 25000, 4, "QRIS 15000, Kas 5000", "Kas 40000", "2|2",
                "QRIS 2500, Kas 7500 | QRIS 12500, Kas 37500", "Kas 37500, QRIS 12500 | " },
            // Rp 2 over four parts: each of the first three rounds up alone.
            { "four parts, tiny refund", 2, 9500, "QRIS 5000, Transfer 5000, OVO 5000, Kas 4000", "", "1",
                "QRIS 1, OVO 1", "Kas 4000, OVO 4999, QRIS 4999, Transfer 5000" },
        };
        for (const Case &c : cases) {
            for (const char *engine : { "sqlite", "mysql" })
                QTest::newRow(QByteArray(QByteArray(c.name) + ' ' + engine).constData())
                    << QString::fromLatin1(engine) << c.price << c.qty << QString::fromLatin1(c.paid)
                    << QString::fromLatin1(c.later) << QString::fromLatin1(c.backs) << QString::fromLatin1(c.handed)
                    << QString::fromLatin1(c.left);
        }
    }
    void splitRefundFollowsWhatEachTypeHolds()
    {
        QFETCH(QString, engine);
        QFETCH(double, price);
        QFETCH(double, qty);
        QFETCH(QString, paid);
        QFETCH(QString, later);
        QFETCH(QString, backs);
        QFETCH(QString, handed);
        QFETCH(QString, left);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        // The four-part case pays with these two types, so they are added next to the seeded ones
        // before the sale is saved.
        for (const char *type : { "Transfer", "OVO" })
            db->insert(QStringLiteral("jenis_kas"),
                { { QStringLiteral("nama"), QString::fromLatin1(type) }, { QStringLiteral("is_default"), 0 },
                    { QStringLiteral("is_active"), 1 } });
        auto repo = repoFor(engine, *db);
        // The stock equals the quantity sold, because the tiny-refund case sells 9.500 units and a
        // fixed stock of 10 would not cover it.
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), qty, true);
        // Turns "QRIS 15000, Kas 5000" into pairs of name and amount. Skipping empty parts matters
        // for a case without instalments: an empty text must give no pairs, as a lone empty part
        // has no second field to read.
        const auto amounts = [](const QString &list) {
            QList<std::pair<QString, double>> out;
            for (const QString &part : list.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
                const QStringList p = part.split(u' ');
                out.append({ p[0], p[1].toDouble() });
            }
            return out;
        };
        SaleToSave s;
        const QString faktur = QStringLiteral("0812/dewi/00001");
        // Only the parts at the till count as paid when the sale is saved. In the first case that
        // is 20.000 of 100.000, which leaves exactly the 80.000 the later instalment pays.
        double bayar = 0;
        for (const auto &[kas, nominal] : amounts(paid)) {
            s.splitPayments.append({ { QStringLiteral("jenis_kas"), kas }, { QStringLiteral("nominal"), nominal } });
            bayar += nominal;
        }
        s.header = saleHeader(faktur, price * qty, bayar, QStringLiteral("Split"));
        s.lines = { saleLine(kopi, QStringLiteral("Kopi"), qty, price) };
        const qint64 sale = repo->simpanPenjualanLengkap(s).id;
        for (const auto &[kas, nominal] : amounts(later))
            repo->bayarCicilan(sale, kas, nominal);
        // What each cash type took of the sale, before any return.
        const auto took = CashAccount::balances(CashAccount::movements(
            *db, CashFilter::period(PeriodBounds::of(QStringLiteral("2000-01-01"), QStringLiteral("2999-12-31")))));

        const QStringList quantities = backs.split(u'|');
        const QStringList handedEach = handed.split(QStringLiteral(" | "));
        // The pieces pair up with the returns by index. A text ending in the separator has an
        // empty last piece, which means nothing is left in any cash type after the last return.
        const QStringList leftEach = left.split(QStringLiteral(" | "));
        auto returns = returnsFor(engine, *db);
        for (qsizetype i = 0; i < quantities.size(); ++i) {
            Row header = returnHeader(faktur);
            // The loop index becomes the last digit of the return number, which keeps the numbers
            // apart for up to ten returns.
            header.insert(
                QStringLiteral("no_retur"), QString(QStringLiteral("RJ/20261217/09000") + QString::number(i)));
            const RefundSplit split
                = returns->insertReturTransaction({ returnLine(kopi, quantities[i].toDouble()) }, header);
            QStringList said;
            double sum = 0;
            for (const auto &[kas, nominal] : split.cash) {
                said << kas + u' ' + QString::number(nominal, 'f', 0);
                // Each share must be a whole rupiah by itself. A pair such as 6666,67 and 3333,33
                // would add up correctly and still be impossible to hand out.
                QCOMPARE(nominal, std::round(nominal));
                sum += nominal;
            }
            QCOMPARE(said.join(QStringLiteral(", ")), handedEach.value(i));
            // Debt, savings and cash together must make the stored refund. In the debt case the
            // first return gives 40.000 + 0 + 10.000 = 50.000.
            QCOMPARE(split.debt + split.savings + sum, refundOf(*db));
            QCOMPARE(netPerType(*db), leftEach.value(i));
            // No cash type is below zero, nor above what it took.
            const auto now = CashAccount::balances(CashAccount::movements(
                *db, CashFilter::period(PeriodBounds::of(QStringLiteral("2000-01-01"), QStringLiteral("2999-12-31")))));
            for (const auto &[kas, net] : now) {
                // Looks the type up among those that took money. One that is not there fails the
                // check below, so a refund may not bring in a cash type the sale never used.
                const auto before
                    = std::find_if(took.begin(), took.end(), [&](const auto &t) { return t.first == kas; });
                // Half a rupiah of slack absorbs rounding in the sums of doubles; the shares
                // themselves were checked to be whole.
                QVERIFY2(net > -0.5, qPrintable(kas));
                QVERIFY2(before != took.end() && net < before->second + 0.5, qPrintable(kas));
            }
        }
        // Holds for every case: the sale was either paid in full by its instalments or had its
        // debt cleared by the first return.
        QCOMPARE(owedOn(*db, sale), 0.0);
    }

    // A second return of the same sale takes only what is left of the debt
    // and of the savings paid.
    void secondReturnTakesWhatIsLeft_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void secondReturnTakesWhatIsLeft()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 10, true);
        const qint64 dewi = addCustomer(*db, 30000);
        // 3 x 10.000: 15.000 from savings, 5.000 in cash, 10.000 owed.
        SaleToSave s;
        // The 20.000 paid includes the savings part, so it is 15.000 from savings plus 5.000 in
        // cash, and 10.000 stays owed.
        s.header = saleHeader(QStringLiteral("0812/dewi/00001"), 30000, 20000);
        s.header.insert(QStringLiteral("bayar_tabungan"), 15000.0);
        s.lines = { saleLine(kopi, QStringLiteral("Kopi"), 3, 10000) };
        const qint64 sale = repo->simpanPenjualanLengkap(s).id;
        SavingsLedger::Move m;
        m.idKonsumen = dewi;
        m.nominal = 15000;
        m.jenis = QStringLiteral("PAKAI_BELANJA");
        m.jenisKas = QStringLiteral("Kas");
        m.idPenjualan = sale;
        // Leaves the customer with 15.000 of the 30.000, the starting point for the two rises
        // checked below.
        SavingsLedger::debit(*db, m, QStringLiteral("Saldo tidak cukup"));
        auto returns = returnsFor(engine, *db);
        const QString faktur = QStringLiteral("0812/dewi/00001");

        returns->insertReturTransaction({ returnLine(kopi, 2) }, returnHeader(faktur));
        // 20.000: 10.000 off the debt, 10.000 back to savings.
        QCOMPARE(owedOn(*db, sale), 0.0);
        QCOMPARE(savingsOf(*db, dewi), 25000.0);
        // Cash is the last to go back: the 5.000 stays in the drawer as long as 5.000 of the
        // savings part has not been returned.
        QCOMPARE(kasNet(*db), 5000.0);

        // The second return needs its own number, since returnHeader gives the same one every
        // time.
        Row second = returnHeader(faktur);
        second.insert(QStringLiteral("no_retur"), QStringLiteral("RJ/20261217/090500"));
        returns->insertReturTransaction({ returnLine(kopi, 1) }, second);
        // 10.000: the 5.000 of savings left, then the 5.000 of cash.
        QCOMPARE(savingsOf(*db, dewi), 30000.0);
        QCOMPARE(kasNet(*db), 0.0);
        QCOMPARE(owedOn(*db, sale), 0.0);
    }

    void returnRefundsTaxAndServiceCharge_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("layanan");
        QTest::addColumn<double>("pajak");
        QTest::addColumn<double>("qtyBack");
        QTest::addColumn<double>("refund");
        struct Case {
            const char *name;
            double qty, price, layanan, pajak, back, refund;
        };
        // A refund covers the unit's share of everything charged, not just its price. One of two
        // taxed units gives (20.000 + 2.000) / 2 = 11.000, and the cafe row gives 28.000 + 1.400 +
        // 2.940 = 32.340.
        const Case cases[] = {
            { "tax 10 percent whole", 2, 10000, 0, 2000, 2, 22000 },
            { "tax 10 percent one of two", 2, 10000, 0, 2000, 1, 11000 },
            { "cafe service and tax", 1, 28000, 1400, 2940, 1, 32340 },
            { "no tax", 2, 10000, 0, 0, 1, 10000 },
        };
        for (const Case &c : cases) {
            for (const char *engine : { "sqlite", "mysql" })
                QTest::newRow(QByteArray(QByteArray(c.name) + ' ' + engine).constData())
                    << QString::fromLatin1(engine) << c.qty << c.price << c.layanan << c.pajak << c.back << c.refund;
        }
    }
    void returnRefundsTaxAndServiceCharge()
    {
        QFETCH(QString, engine);
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, layanan);
        QFETCH(double, pajak);
        QFETCH(double, qtyBack);
        QFETCH(double, refund);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 10, true);
        // The total is built from the same parts that go into the header, so the refund can be
        // compared with it without a rounding difference between them.
        const double total = qty * price + layanan + pajak;
        SaleToSave s;
        s.header = saleHeader(QStringLiteral("0811/budi/00001"), total, total);
        s.header.insert(QStringLiteral("subtotal"), qty * price);
        s.header.insert(QStringLiteral("pajak_nominal"), pajak);
        s.header.insert(QStringLiteral("biaya_layanan"), layanan);
        s.lines = { saleLine(kopi, QStringLiteral("Kopi"), qty, price) };
        repo->simpanPenjualanLengkap(s);
        auto returns = returnsFor(engine, *db);
        // What the page offers for the units is what the store refunds.
        const auto sale = returns->cariFakturPenjualan(QStringLiteral("0811/budi/00001"));
        // Stops the test when the invoice is not found, because the lines below dereference the
        // result.
        QVERIFY(sale);
        Rows lines = returns->getDetailFakturPenjualan(sale->value(QStringLiteral("id")).toLongLong());
        Rows wanted { returnLine(kopi, qtyBack) };
        // Asked before the return is stored, while no unit of the sale has come back yet, so the
        // offer is for a first return.
        QCOMPARE(SaleRefund::lay(*sale, lines, wanted, true), refund);

        // The offered amount is handed over as a third argument here, which the other tests leave
        // out; the refund stored must equal it.
        returns->insertReturTransaction(
            { returnLine(kopi, qtyBack) }, returnHeader(QStringLiteral("0811/budi/00001")), refund);
        QCOMPARE(refundOf(*db), refund);
        // The sale was paid in full, so the drawer keeps exactly what was not refunded: 22.000 -
        // 11.000 = 11.000 for one of two taxed units.
        QCOMPARE(kasNet(*db), total - refund);
    }

    // A cash type named "Non Tunai" is no drawer: change leaves the shop's
    // drawer, and its money is posted to the non-cash account.
    void aTypeNamedNonTunaiIsNoDrawer_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("paid"); // "Kas 50000, Non Tunai 30000"; one part: a plain sale of that type
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("books");
        struct Case {
            const char *name, *paid;
            double total;
            const char *left, *books;
        };
        // The parts add up to 80.000 for a sale of 75.000, so 5.000 of change leaves Kas and
        // 45.000 stays there. The second row turns the parts round to show that the result does
        // not hang on which part comes last.
        const Case cases[] = {
            { "split with change", "Kas 50000, Non Tunai 30000", 75000, "Kas 45000, Non Tunai 30000",
                "1-1001 45000, 1-1002 30000" },
            { "change part last", "Non Tunai 30000, Kas 50000", 75000, "Kas 45000, Non Tunai 30000",
                "1-1001 45000, 1-1002 30000" },
            { "plain non-cash sale", "Non Tunai 30000", 30000, "Non Tunai 30000", "1-1001 0, 1-1002 30000" },
        };
        for (const Case &c : cases) {
            for (const char *engine : { "sqlite", "mysql" })
                QTest::newRow(QByteArray(QByteArray(c.name) + ' ' + engine).constData())
                    << QString::fromLatin1(engine) << QString::fromLatin1(c.paid) << c.total
                    << QString::fromLatin1(c.left) << QString::fromLatin1(c.books);
        }
    }
    void aTypeNamedNonTunaiIsNoDrawer()
    {
        QFETCH(QString, engine);
        QFETCH(QString, paid);
        QFETCH(double, total);
        QFETCH(QString, left);
        QFETCH(QString, books);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        db->insert(QStringLiteral("jenis_kas"),
            { { QStringLiteral("nama"), QStringLiteral("Non Tunai") }, { QStringLiteral("is_default"), 0 },
                { QStringLiteral("is_active"), 1 } });
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 10, true);
        SaleToSave s;
        const QString faktur = QStringLiteral("0812/dewi/00002");
        // A single unit priced at the whole total keeps the goods out of the way, so only the
        // payment differs between the rows.
        s.lines = { saleLine(kopi, QStringLiteral("Kopi"), 1, total) };
        const QStringList parts = paid.split(QStringLiteral(", "));
        // One part means the type stands in the header itself and no split rows are stored, which
        // is the other way such a type can reach the books.
        if (parts.size() == 1) {
            s.header = saleHeader(faktur, total, total, QStringLiteral("Non Tunai"));
        } else {
            s.header = saleHeader(faktur, total, total, QStringLiteral("Split"));
            double handed = 0;
            for (const QString &part : parts) {
                // The name has a space of its own, so the cut is made at the last one: "Non Tunai
                // 30000" gives "Non Tunai" and 30000.
                const qsizetype space = part.lastIndexOf(u' ');
                s.splitPayments.append({ { QStringLiteral("jenis_kas"), part.left(space) },
                    { QStringLiteral("nominal"), part.mid(space + 1).toDouble() } });
                handed += part.mid(space + 1).toDouble();
            }
            // The change is what was handed over beyond the total, here 80.000 - 75.000 = 5.000.
            s.header.insert(QStringLiteral("kembalian"), handed - total);
        }
        repo->simpanPenjualanLengkap(s);
        QCOMPARE(netPerType(*db), left);

        QVERIFY(booksBalanceAfterSync(engine, *db));
        QCOMPARE(cashBooks(*db), books);
    }

    // 7 x 9.999, invoice discount 1.001, service 3.450 and tax 7.969 each
    // rounded on their own, stored total 80.410 (its parts add up to 80.411):
    // seven one-unit returns give back the 80.410 charged and the 7.969 of
    // tax, no rupiah more and none owed; the drawer and the tax owed end at 0.
    void refundsOfASaleNeverPassItsStoredTotal_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void refundsOfASaleNeverPassItsStoredTotal()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 10, true);
        const QString faktur = QStringLiteral("0811/budi/00007");
        SaleToSave s;
        // The total is given as its own figure and not added up from the parts, since the
        // one-rupiah gap between them is what this test needs: 69.993 - 1.001 + 3.450 + 7.969 =
        // 80.411.
        s.header = saleHeader(faktur, 80410, 80410);
        s.header.insert(QStringLiteral("subtotal"), 69993.0);
        s.header.insert(QStringLiteral("diskon_nominal"), 1001.0);
        s.header.insert(QStringLiteral("biaya_layanan"), 3450.0);
        s.header.insert(QStringLiteral("pajak_nominal"), 7969.0);
        s.lines = { saleLine(kopi, QStringLiteral("Kopi"), 7, 9999) };
        repo->simpanPenjualanLengkap(s);
        auto returns = returnsFor(engine, *db);
        double taxBack = 0;
        double refunded = 0;
        // 80.410 does not divide evenly by seven: seven times 11.487 is 80.409, so the returns
        // cannot all be the same whole amount. Some return has to make up the last rupiah for the
        // sum to come out right.
        for (int i = 0; i < 7; ++i) {
            Row header = returnHeader(faktur);
            header.insert(
                QStringLiteral("no_retur"), QString(QStringLiteral("RJ/20261217/09000") + QString::number(i)));
            returns->insertReturTransaction({ returnLine(kopi, 1) }, header);
            const double refund = refundOf(*db);
            // The tax share depends on what was refunded before this return, so the running sum is
            // raised only afterwards. The tax has the same remainder problem: 7.969 / 7 is
            // 1.138,43, and seven times 1.138 would give back just 7.966.
            taxBack += SaleRefund::taxShare(refund, 7969, 80410, refunded);
            refunded += refund;
        }
        QCOMPARE(refunded, 80410.0);
        QCOMPARE(taxBack, 7969.0);
        QCOMPARE(kasNet(*db), 0.0);

        QVERIFY(booksBalanceAfterSync(engine, *db));
        // Credit minus debit, the opposite sign of cashBooks, which suits an account for tax owed.
        // For the drawer the sign makes no difference, as both are expected at 0.
        const auto net = [&db](const char *code) {
            return rowval::textform::real(
                db->scalar(QStringLiteral("SELECT COALESCE(SUM(kredit), 0) - "
                                          "COALESCE(SUM(debit), 0) FROM jurnal_detail WHERE kode_akun = ?"),
                    { QString::fromLatin1(code) }));
        };
        QCOMPARE(net("1-1001"), 0.0);
        QCOMPARE(net("2-1003"), 0.0);
    }

    void deleteOwesTheOldDebtAgain_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void deleteOwesTheOldDebtAgain()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 10, true);
        SaleToSave old;
        // Nothing is paid on this sale, so all 20.000 becomes the old debt that the second sale
        // settles.
        old.header = saleHeader(QStringLiteral("0812/dewi/00001"), 20000, 0);
        old.header.insert(QStringLiteral("no_hp"), QStringLiteral("0812"));
        old.lines = { saleLine(kopi, QStringLiteral("Kopi"), 2, 10000) };
        const qint64 oldSale = repo->simpanPenjualanLengkap(old).id;
        SaleToSave s;
        s.header = saleHeader(QStringLiteral("0812/dewi/00002"), 10000, 10000);
        s.header.insert(QStringLiteral("no_hp"), QStringLiteral("0812"));
        s.lines = { saleLine(kopi, QStringLiteral("Kopi"), 1, 10000) };
        // The old debt is named by phone number and amount, with no sale id, so both sales carry
        // the same no_hp.
        s.hutangLamaNoHp = QStringLiteral("0812");
        s.hutangLamaJumlah = 20000;
        const qint64 sale = repo->simpanPenjualanLengkap(s).id;
        // Makes sure the old debt really was paid. Without this, the 20.000 expected after the
        // delete would also be found if the payment had never touched the old sale.
        QCOMPARE(owedOn(*db, oldSale), 0.0);
        // The drawer took 10.000 for the new goods and 20.000 for the old debt; the delete has to
        // take out both.
        QCOMPARE(kasNet(*db), 30000.0);

        // An empty text means that nothing stands in the way of the delete.
        QCOMPARE(repo->deleteRefusal(sale), QString());
        QVERIFY(repo->deletePenjualan(sale));
        QCOMPARE(owedOn(*db, oldSale), 20000.0);
        QCOMPARE(kasNet(*db), 0.0);
        // The payment row goes together with the sale that brought it; left behind, it would still
        // record a payment on a debt that is owed again.
        QCOMPARE(count(*db, QStringLiteral("pembayaran_hutang")), 0);
        // Ten less two less one is 7, and only the deleted sale's unit comes back. The old sale
        // keeps its two.
        QCOMPARE(stockOf(*db, kopi), 8.0);
    }

    void deleteRefusedForMoneyAnotherShiftCounted_data()
    {
        // The refusal column holds a fragment of the message, not all of it, and an empty one
        // means the delete must succeed. The instalment text stops before the amount.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("refusal");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = QString::fromLatin1(engine);
            QTest::newRow(qPrintable(QStringLiteral("instalment ") + e))
                << e << QStringLiteral("instalment") << QStringLiteral("sudah ada pembayaran hutang atasnya sebesar");
            QTest::newRow(qPrintable(QStringLiteral("closed shift ") + e))
                << e << QStringLiteral("closed") << QStringLiteral("shift kasir yang menerimanya sudah ditutup");
            QTest::newRow(qPrintable(QStringLiteral("open shift ") + e)) << e << QStringLiteral("open") << QString();
        }
    }
    void deleteRefusedForMoneyAnotherShiftCounted()
    {
        QFETCH(QString, engine);
        QFETCH(QString, held);
        QFETCH(QString, refusal);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 10, true);
        const qint64 user = addUser(*db);
        // The shift is closed only in the "closed" row. In the "instalment" row it is open, so the
        // refusal there has to come from the payment alone.
        const qint64 shift = db->insert(QStringLiteral("kas_sesi"),
            { { QStringLiteral("user_id"), user }, { QStringLiteral("waktu_buka"), IsoDate::now() },
                { QStringLiteral("status"),
                    held == QLatin1String("closed") ? QStringLiteral("CLOSED") : QStringLiteral("OPEN") },
                { QStringLiteral("created_at"), IsoDate::now() } });
        SaleToSave s;
        // The instalment row starts unpaid, because the 5.000 paid below needs a debt to go
        // against; the other two rows are paid in full at the till.
        s.header
            = saleHeader(QStringLiteral("0812/dewi/00001"), 20000, held == QLatin1String("instalment") ? 0 : 20000);
        // Ties the sale's money to the shift above, whose status decides between the closed and
        // the open row.
        s.header.insert(QStringLiteral("session_id"), shift);
        s.lines = { saleLine(kopi, QStringLiteral("Kopi"), 2, 10000) };
        const qint64 sale = repo->simpanPenjualanLengkap(s).id;
        if (held == QLatin1String("instalment"))
            DebtLedger::pay(*db, sale, 5000, QStringLiteral("Kas"), IsoDate::now(), DebtLedger::Rule::Instalment);
        // Read after the instalment, so it holds 5.000 in that row and 20.000 in the others. A
        // refused delete must leave it as it is.
        const double kasBefore = kasNet(*db);

        const QString said = repo->deleteRefusal(sale);
        if (refusal.isEmpty()) {
            QCOMPARE(said, QString());
            QVERIFY(repo->deletePenjualan(sale));
            QCOMPARE(count(*db, QStringLiteral("penjualan")), 0);
            // The open-shift row ends here: what follows is about a refused delete and would fail
            // for a sale that is gone.
            return;
        }
        QVERIFY2(said.contains(refusal), qPrintable(said));
        // Stays empty when nothing is thrown, and then differs from the refusal text, so a delete
        // that goes through without an error fails the comparison.
        QString thrown;
        try {
            // The delete is called in spite of the refusal, to show that it makes the same check
            // itself and does not count on the caller having asked first.
            repo->deletePenjualan(sale);
        } catch (const DbError &e) {
            thrown = e.message();
        }
        QCOMPARE(thrown, said);
        // A refused delete must change nothing: the sale is still there, the drawer is as before,
        // and the two units sold stay out of stock.
        QCOMPARE(count(*db, QStringLiteral("penjualan")), 1);
        QCOMPARE(kasNet(*db), kasBefore);
        QCOMPARE(stockOf(*db, kopi), 8.0);
    }

    // Buy 10 at 5.000, sell 10, buy 10 at 8.000: the 10 that come back left
    // at 5.000, so 20 are worth 130.000 (6.500 each).
    void goodsComingBackEnterTheAverageAtTheirCost_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("undo");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = QString::fromLatin1(engine);
            QTest::newRow(qPrintable(QStringLiteral("delete ") + e)) << e << QStringLiteral("delete");
            QTest::newRow(qPrintable(QStringLiteral("return ") + e)) << e << QStringLiteral("return");
        }
    }
    void goodsComingBackEnterTheAverageAtTheirCost()
    {
        QFETCH(QString, engine);
        QFETCH(QString, undo);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        // Starts with no stock and no cost, so the average is formed by the two receipts and the
        // undo alone.
        const qint64 kopi = addProduct(*db, QStringLiteral("Kopi"), 0, true, 0);
        StockLedger::receive(*db, kopi, 10, 5000);
        SaleToSave s;
        s.header = saleHeader(QStringLiteral("0811/budi/00001"), 100000, 100000);
        s.lines = { saleLine(kopi, QStringLiteral("Kopi"), 10, 10000) };
        // The cost at the time of sale is stored on the line. By the time the goods come back the
        // product's own cost has moved to 8.000, so the 5.000 can no longer be read from there.
        s.lines[0].insert(QStringLiteral("harga_modal"), 5000.0);
        const qint64 sale = repo->simpanPenjualanLengkap(s).id;
        // Received after the sale has emptied the stock, so the average is 8.000 at this point.
        // Received before it, the average would already be 6.500 and the test could not tell a
        // right undo from a wrong one.
        StockLedger::receive(*db, kopi, 10, 8000);
        QCOMPARE(stockOf(*db, kopi), 10.0);

        if (undo == QLatin1String("delete"))
            QVERIFY(repo->deletePenjualan(sale));
        else
            returnsFor(engine, *db)
                ->insertReturTransaction({ returnLine(kopi, 10) }, returnHeader(QStringLiteral("0811/budi/00001")));

        QCOMPARE(stockOf(*db, kopi), 20.0);
        const auto p = db->queryOne(QStringLiteral("SELECT harga_modal FROM produk WHERE id = ?"), { kopi });
        QVERIFY(p);
        // (10 x 8.000 + 10 x 5.000) / 20 = 6.500. Goods taken back at the current cost would leave
        // it at 8.000.
        QCOMPARE(rowval::numberOr(p->value(QStringLiteral("harga_modal")), 0), 6500.0);
    }

    // Goods sent back to their supplier bring money back only when they were
    // paid for: consigned goods go back through the consignment return.
    void purchaseReturnOfConsignedGoodsRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("consigned");
        for (const char *engine : { "sqlite", "mysql" }) {
            const QString e = QString::fromLatin1(engine);
            QTest::newRow(qPrintable(QStringLiteral("consigned ") + e)) << e << true;
            QTest::newRow(qPrintable(QStringLiteral("bought ") + e)) << e << false;
        }
    }
    void purchaseReturnOfConsignedGoodsRefused()
    {
        QFETCH(QString, engine);
        QFETCH(bool, consigned);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        const qint64 titip = addProduct(*db, QStringLiteral("Kopi"), 10, true, 7000);
        // The flag is the only thing that differs between the two rows, so the refusal can be put
        // down to it alone.
        db->exec(QStringLiteral("UPDATE produk SET is_konsinyasi = ? WHERE id = ?"), { consigned ? 1 : 0, titip });
        // The empty invoice number passed here does not last: the value is replaced by a null
        // below, as this return names no invoice it came from.
        Row h = returnHeader(QVariant().toString());
        h.insert(QStringLiteral("jenis"), QStringLiteral("BELI"));
        h.insert(QStringLiteral("no_faktur_asal"), QVariant());
        // A purchase return brings its own amounts: 10 x 7.000 = 70.000 stands in the header and
        // again on the line, in place of the zeros from returnLine.
        h.insert(QStringLiteral("total_nominal"), 70000.0);
        Row l = returnLine(titip, 10);
        l.insert(QStringLiteral("harga_satuan"), 7000.0);
        l.insert(QStringLiteral("subtotal"), 70000.0);
        // Stays empty when the return is accepted, which lets the bought row check that no error
        // came up.
        QString refused;
        try {
            returnsFor(engine, *db)->insertReturTransaction({ l }, h);
        } catch (const DbError &e) {
            refused = e.message();
        }
        if (consigned) {
            QVERIFY2(refused.contains(QStringLiteral("Retur Konsinyasi")), qPrintable(refused));
            // The refusal has to leave no trace: no return row, all ten units still in stock and
            // no money in the drawer.
            QCOMPARE(count(*db, QStringLiteral("retur")), 0);
            QCOMPARE(stockOf(*db, titip), 10.0);
            QCOMPARE(kasNet(*db), 0.0);
        } else {
            QCOMPARE(refused, QString());
            QCOMPARE(stockOf(*db, titip), 0.0);
            // The money moves the other way from a sale's return: goods go out to the supplier and
            // their 70.000 comes into the drawer.
            QCOMPARE(kasNet(*db), 70000.0);
        }
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the .moc include below has to stay after the
// class definition.
ZORVO_TEST(TstSaleUndo)
#include "tst_sale_undo.moc"
