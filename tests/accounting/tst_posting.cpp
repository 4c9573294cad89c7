/*
 * Posts a seeded shop's sales, purchases, expenses, payments and savings to the journal and checks
 * the vouchers that come out: number, date, text, lines and balance. Most tests take a
 * BooksPosting from openPosting, call syncTransactionsToJournal and read the journal back through
 * linesOf, journalDump or plain SQL. Because a run may be repeated, interrupted or followed by a
 * delete, several tests dump the whole journal before and after and compare the two. Failures are
 * forced from inside the database, by a statement set to fail, an index or a trigger, and must
 * leave no partial voucher behind.
 */
#include "accounting_fixture.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/row_values.h"
#include "repositories/mysql/mysql_biaya_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_biaya_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include <QTest>

using namespace books;

namespace {

// Members are destroyed in reverse order, so the service goes before the repository it was built
// from, and both go before the database. Keep db first and service after repo.
struct BooksPosting {
    zt::EngineHandle db;
    std::unique_ptr<BaseAkuntansiRepository> repo;
    std::unique_ptr<AccountingService> service;
    Shop shop;
};

BooksPosting openPosting(zt::EngineHandle db)
{
    // The repository and the service are held by pointer, so they stay at the same address when b
    // is returned, and the reference made from *b.repo stays good. The handle has to be moved into
    // b first, as the steps after it work on *b.db.
    BooksPosting b;
    b.db = std::move(db);
    b.repo = akuntansiFor(*b.db);
    b.service = std::make_unique<AccountingService>(*b.repo, sourceOf(*b.db));
    b.shop = seedShop(*b.db);
    return b;
}

// Builds a voucher number from its prefix and the id of the source row: no("JRN-BY-", 2) gives
// "JRN-BY-2".
QString no(const char *prefix, qint64 id)
{
    return S(prefix) + QString::number(id);
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and _data at its end, or
// once if there is none. Tests that fetch an engine run on both databases; the others open SQLite
// directly.
class TstPosting : public zt::TestCase {
    Q_OBJECT

private slots:
    void runPostsEachSourceRowOnce_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void runPostsEachSourceRowOnce()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        BooksPosting b = openPosting(std::move(handle));
        Database &db = *b.db;

        const AccountingService::SyncResult r = b.service->syncTransactionsToJournal();
        // The four are the cash, credit, savings and rental sales. The open bill and the sale that
        // is all fine are left out, as checked further down.
        QCOMPARE(r.penjualan, 4);
        QCOMPARE(r.pembelian, 3);
        QCOMPARE(r.biaya, 6); // not the mirror of the payout, not the unreadable date
        QCOMPARE(r.hutang, 1);
        QCOMPARE(r.konsinyasi, 1);
        QCOMPARE(r.tabungan, 3);
        // 4 + 3 + 6 + 1 + 1 + 3 = 18. Fine vouchers are written by the same run but are not in
        // this total; failedFineIsWrittenByNextRun sees one written by a run whose total is 0.
        QCOMPARE(r.total(), 18);

        // Every voucher balances, by its header and by its lines.
        for (const Row &v : db.query(S("SELECT j.no_jurnal, j.total_debit, j.total_kredit, SUM(d.debit) AS d, "
                                       "SUM(d.kredit) AS k FROM jurnal j JOIN jurnal_detail d ON d.id_jurnal = j.id "
                                       "GROUP BY j.id, j.no_jurnal, j.total_debit, j.total_kredit"))) {
            const QString n = v.value(S("no_jurnal")).toString();
            // The sums of the lines are compared with a small tolerance because they are added up
            // as doubles. The inner join passes over a header that has no lines at all;
            // abortedRunRerunMatchesCleanRun looks for those.
            QVERIFY2(qAbs(rowval::textform::real(v.value(S("d"))) - rowval::textform::real(v.value(S("k")))) < 1e-6,
                qPrintable(n));
            QCOMPARE(rowval::textform::real(v.value(S("total_debit"))), rowval::textform::real(v.value(S("d"))));
            QCOMPARE(rowval::textform::real(v.value(S("total_kredit"))), rowval::textform::real(v.value(S("k"))));
        }
        // No line fell back on some other account.
        QCOMPARE(rowval::textform::integer(db.scalar(S("SELECT COUNT(*) FROM jurnal_detail d JOIN coa c ON "
                                                       "c.id = d.id_coa WHERE c.kode_akun <> d.kode_akun"))),
            qint64(0));
        const AccountingService::NeracaSaldo tb = b.service->getNeracaSaldo(S("2026-12-31"));
        QVERIFY(tb.isBalanced);
        // QCOMPARE allows doubles a relative difference, which shrinks to nothing against 0.0, so
        // the difference has to be exactly zero here.
        QCOMPARE(tb.selisih, 0.0);
        QVERIFY(b.service->getLaporanNeraca(S("2026-12-31")).isBalanced);

        // The open bill, the fine-only sale and the bad date are not posted.
        QVERIFY(!b.repo->isReferensiJurnalExists(S("PENJUALAN"), b.shop.openBill));
        // Only the sale voucher is absent. The fine of this sale still gets its own JRN-DS- and
        // JRN-DK- vouchers, which voucherLines checks.
        QVERIFY(!b.repo->isReferensiJurnalExists(S("PENJUALAN"), b.shop.fineOnlySale));
        QVERIFY(!b.repo->isReferensiJurnalExists(S("BIAYA"), b.shop.expenseBadDate));
        QVERIFY(!b.repo->isReferensiJurnalExists(S("BIAYA"), b.shop.mirrorExpense));

        // The total alone would not show a second fine voucher, since fines are not counted in it,
        // so the whole journal is compared as well.
        const QStringList before = journalDump(db);
        const AccountingService::SyncResult again = b.service->syncTransactionsToJournal();
        QCOMPARE(again.total(), 0);
        QCOMPARE(journalDump(db), before);

        // The open bill completed later, under its old id, is still posted.
        db.exec(S("UPDATE penjualan SET status = 'completed', bayar = 80000 WHERE id = ?"), { b.shop.openBill });
        // The run has to find this sale by its missing voucher. Looking only at ids above the last
        // one posted would pass it over, because later sales are already in the journal.
        QCOMPARE(b.service->syncTransactionsToJournal().penjualan, 1);
        QCOMPARE(
            linesOf(db, no("JRN-PJ-", b.shop.openBill)), QStringList({ S("D 1-1001 80000"), S("K 4-1001 80000") }));
    }

    // The worked cases, one voucher each.
    void voucherLines_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("voucher"); // prefix; the source id comes from the fixture
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("lines");
        for (const char *engine : { "sqlite", "mysql" }) {
            // Names the row, for example "sqlite/cash sale", and fills the engine column. It
            // returns the row so that the caller can stream the rest, which must follow the order
            // of the addColumn calls above: voucher, source, date, description, lines.
            auto row = [engine](const char *name) -> QTestData & {
                return QTest::addRow("%s/%s", engine, name) << S(engine);
            };
            row("cash sale") << S("JRN-PJ-") << S("cashSale") << S("2026-03-05") << S("Penjualan Nota INV-A")
                             << QStringList { S("D 1-1001 100000"), S("K 4-1001 100000"), S("D 5-1001 60000"),
                                    S("K 1-1004 60000") };
            // 30000 was paid at once and 70000 stays owed on 1-1003. The payment in the next row
            // has a voucher of its own and does not alter this one; it brings the debt down to
            // 50000.
            row("credit sale paid later")
                << S("JRN-PJ-") << S("creditSale") << S("2026-03-05") << S("Penjualan Nota INV-B")
                << QStringList { S("D 1-1001 30000"), S("D 1-1003 70000"), S("K 4-1001 100000") };
            row("later payment, Tunai is cash")
                << S("JRN-HT-") << S("creditPayment") << S("2026-03-09") << S("Pelunasan Piutang Penjualan #2")
                << QStringList { S("D 1-1001 20000"), S("K 1-1003 20000") };
            // The 40000 taken from savings is a debit on 2-1004, the account that a savings
            // deposit credits, so it lowers what the shop owes the customer. With 60000 on 1-1002
            // it makes up the 100000 of revenue.
            row("paid from savings") << S("JRN-PJ-") << S("savingsSale") << S("2026-03-05") << S("Penjualan Nota INV-C")
                                     << QStringList { S("D 1-1002 60000"), S("D 2-1004 40000"), S("K 4-1001 100000") };
            row("rental, fine taken off")
                << S("JRN-PJ-") << S("rentalSale") << S("2026-03-05") << S("Kontrak Sewa / Penjualan Nota INV-D")
                << QStringList { S("D 1-1001 100000"), S("K 4-1004 100000") };
            // The fine is kept out of the rental's own voucher and goes through 1-1003: 50000 is
            // debited on the day of the rental and credited on the day of the return, so the two
            // vouchers together leave nothing owed.
            row("rental fine, earned with the rental")
                << S("JRN-DS-") << S("rentalSale") << S("2026-03-05") << S("Denda Pengembalian Sewa Faktur INV-D")
                << QStringList { S("D 1-1003 50000"), S("K 4-1004 50000") };
            row("rental fine, its money at the return")
                << S("JRN-DK-") << S("rentalSale") << S("2026-03-07") << S("Penerimaan Denda Sewa Faktur INV-D")
                << QStringList { S("D 1-1001 50000"), S("K 1-1003 50000") };
            // This sale has no JRN-PJ- voucher, so its two fine vouchers are all that the journal
            // holds for it. Its money goes to 1-1002, unlike the fine above.
            row("fine as large as the total")
                << S("JRN-DS-") << S("fineOnlySale") << S("2026-03-05") << S("Denda Pengembalian Sewa Faktur INV-F")
                << QStringList { S("D 1-1003 30000"), S("K 4-1004 30000") };
            row("fine as large as the total, its money")
                << S("JRN-DK-") << S("fineOnlySale") << S("2026-03-10") << S("Penerimaan Denda Sewa Faktur INV-F")
                << QStringList { S("D 1-1002 30000"), S("K 1-1003 30000") };
            // A source written as a number is the id of the seeded row itself; voucherLines turns
            // it into part of the voucher number.
            row("cash purchase") << S("JRN-PB-") << S("1") << S("2026-03-04") << S("Pembelian Stok PB-1")
                                 << QStringList { S("D 1-1004 200000"), S("K 1-1001 200000") };
            row("credit purchase") << S("JRN-PB-") << S("2") << S("2026-03-04") << S("Pembelian Stok PB-2")
                                   << QStringList { S("D 1-1004 120000"), S("K 2-1001 120000") };
            // Goods on consignment are credited to 2-1002, not to 2-1001 like a purchase on
            // credit. The consignment payout further down debits the same account, 90000 - 75000,
            // and leaves 15000 owed.
            row("consignment receipt") << S("JRN-PB-") << S("3") << S("2026-03-04") << S("Pembelian Stok PB-3")
                                       << QStringList { S("D 1-1004 90000"), S("K 2-1002 90000") };
            // Each entry holds the expense id, the account it must be booked on and the category,
            // which is also the row's name. The ids are those of the seeded expenses, so a change
            // to their order in the fixture breaks these rows.
            const char *expenses[][3]
                = { { "1", "6-1001", "Gaji Karyawan" }, { "2", "6-1002", "Air Galon" }, { "3", "6-1003", "Sewa Ruko" },
                      { "4", "6-1004", "Bensin" }, { "5", "6-1005", "ATK" }, { "6", "6-1009", "Sumbangan" } };
            for (const auto &e : expenses) {
                row(e[2]) << S("JRN-BY-") << S(e[0]) << S("2026-03-06") << S("Biaya ") + S(e[2]) + S(" (bulan Maret)")
                          << QStringList { S("D ") + S(e[1]) + S(" 10000"), S("K 1-1001 10000") };
            }
            row("consignment payout") << S("JRN-KS-") << S("payout") << S("2026-03-11")
                                      << S("Setoran Konsinyasi Bu Sari")
                                      << QStringList { S("D 2-1002 75000"), S("K 1-1002 75000") };
            row("savings deposit") << S("JRN-TB-") << S("1") << S("2026-03-08")
                                   << S("Setoran Tabungan Pelanggan: awal bulan")
                                   << QStringList { S("D 1-1001 50000"), S("K 2-1004 50000") };
            row("savings withdrawal") << S("JRN-TB-") << S("2") << S("2026-03-08") << S("Penarikan Tabungan Pelanggan")
                                      << QStringList { S("D 2-1004 10000"), S("K 1-1001 10000") };
            // The change stays in the drawer and is owed to the customer from then on, so cash and
            // 2-1004 both rise by 5000, just as with a deposit.
            row("change into savings") << S("JRN-TB-") << S("3") << S("2026-03-08")
                                       << S("Kembalian Masuk Tabungan Pelanggan")
                                       << QStringList { S("D 1-1001 5000"), S("K 2-1004 5000") };
        }
    }
    void voucherLines()
    {
        QFETCH(QString, engine);
        QFETCH(QString, voucher);
        QFETCH(QString, source);
        QFETCH(QString, date);
        QFETCH(QString, description);
        QFETCH(QStringList, lines);
        auto handle = ZT_OPEN_ENGINE(engine);
        BooksPosting b = openPosting(std::move(handle));
        b.service->syncTransactionsToJournal();
        const QHash<QString, qint64> ids { { S("cashSale"), b.shop.cashSale }, { S("creditSale"), b.shop.creditSale },
            { S("creditPayment"), b.shop.creditPayment }, { S("savingsSale"), b.shop.savingsSale },
            { S("rentalSale"), b.shop.rentalSale }, { S("fineOnlySale"), b.shop.fineOnlySale },
            { S("payout"), b.shop.payout } };
        // A name such as "creditSale" is looked up in ids; a text that is not found there is read
        // as a number, so "3" becomes id 3. A misspelt name turns into 0, and the check below then
        // fails on a voucher number ending in 0.
        const QString number = voucher + QString::number(ids.value(source, source.toLongLong()));
        const std::optional<Row> v
            = b.db->queryOne(S("SELECT tanggal, keterangan FROM jurnal WHERE no_jurnal = ?"), { number });
        // A failed check returns from the test, so v is not read when the voucher is missing. The
        // message names the number that was looked for.
        QVERIFY2(v, qPrintable(number));
        QCOMPARE(v->value(S("tanggal")).toString(), date);
        QCOMPARE(v->value(S("keterangan")).toString(), description);
        QCOMPARE(linesOf(*b.db, number), lines);
    }

    // A run that fails after some batches and is run again ends with the
    // books of a run that never failed.
    void abortedRunRerunMatchesCleanRun_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void abortedRunRerunMatchesCleanRun()
    {
        QFETCH(QString, engine);
        QStringList expected;
        {
            // The reference database is needed only inside this block. What outlives it is the
            // dump, plain text that can be compared with the journal of another database seeded
            // the same way.
            auto handle = ZT_OPEN_ENGINE(engine);
            BooksPosting reference = openPosting(std::move(handle));
            reference.service->syncTransactionsToJournal();
            expected = journalDump(*reference.db);
        }
        bool completed = false;
        // Each round starts from a fresh database and fails a later statement: 3, 16, 29 and so
        // on. The last value let through is 393; at 406 the test gives up.
        for (int n = 3; !completed; n += 13) {
            QVERIFY2(n < 400, "the run never completed");
            auto handle = ZT_OPEN_ENGINE(engine);
            BooksPosting b = openPosting(std::move(handle));
            // Small batches let some be committed before the failure, so the second run meets a
            // journal that is partly written, not just an empty one.
            b.service->setBatchSize(4);
            Database &db = *b.db;
            // Taken before the failure is armed, so that the difference below counts the
            // statements of the run and not those of the seeding.
            const qint64 start = db.statementCount();
            db.failStatementForTests(n);
            // An exception is allowed but not required, because the last round gets through
            // without one.
            try {
                b.service->syncTransactionsToJournal();
            } catch (const DbError &) {
            }
            // Disarmed before anything else runs; otherwise a failure not yet reached could hit
            // the queries of the checks or the second run.
            db.failStatementForTests(0);
            // Fewer than n statements means that the run ended before the one set to fail. A run
            // of 100 statements, for example, is still cut at n = 94 and ends the loop at n = 107.
            // The count has to be read before the queries below add to it.
            completed = db.statementCount() - start < n;
            QCOMPARE(db.transactionDepth(), 0);
            // Whole vouchers only: nothing half-written stays.
            QCOMPARE(rowval::textform::integer(
                         db.scalar(S("SELECT COUNT(*) FROM jurnal j WHERE NOT EXISTS (SELECT 1 FROM jurnal_detail d "
                                     "WHERE d.id_jurnal = j.id)"))),
                qint64(0));
            // Also run after the round that got through, where it must add nothing.
            b.service->syncTransactionsToJournal();
            QCOMPARE(journalDump(db), expected);
        }
    }

    // A line refused after the first lines of its voucher were written leaves
    // nothing of its batch, and the next run writes what a clean one does.
    void lineRefusedInsideVoucherLeavesNothingOfItsBatch()
    {
        QStringList expected;
        {
            auto handle = ZT_OPEN_ENGINE(S("sqlite"));
            BooksPosting reference = openPosting(std::move(handle));
            reference.service->syncTransactionsToJournal();
            expected = journalDump(*reference.db);
        }
        auto handle = ZT_OPEN_ENGINE(S("sqlite"));
        BooksPosting b = openPosting(std::move(handle));
        Database &db = *b.db;
        // The credit sale's voucher fails at its revenue line, after its
        // cash and receivable lines.
        db.exec(S("CREATE UNIQUE INDEX one_revenue_line ON jurnal_detail (kode_akun) WHERE kode_akun = '4-1001'"));
        QVERIFY_THROWS_EXCEPTION(DbError, b.service->syncTransactionsToJournal());
        QCOMPARE(db.transactionDepth(), 0);
        // The cash sale's voucher was complete, yet it must go too: it shares the batch with the
        // refused one, and a batch is kept or dropped as a whole.
        QCOMPARE(rowval::textform::integer(db.scalar(S("SELECT COUNT(*) FROM jurnal_detail"))), qint64(0));
        QCOMPARE(rowval::textform::integer(db.scalar(S("SELECT COUNT(*) FROM jurnal"))), qint64(0));
        // With the index still in place, the second run would be refused at the same line.
        db.exec(S("DROP INDEX one_revenue_line"));
        b.service->syncTransactionsToJournal();
        QCOMPARE(journalDump(db), expected);
    }

    // A seeded account that has gone is put back before the run books on it,
    // never a line on account id 1.
    void missingAccountIsRestoredNotReplaced()
    {
        auto handle = ZT_OPEN_ENGINE(S("sqlite"));
        BooksPosting b = openPosting(std::move(handle));
        Database &db = *b.db;
        db.exec(S("DELETE FROM coa WHERE kode_akun = '6-1002'"));
        b.service->syncTransactionsToJournal();
        // Looked up after the run, because the restored account is a new row and need not have the
        // id of the deleted one.
        const qint64 id = coaId(db, "6-1002");
        QVERIFY(id > 0);
        // JRN-BY-2 is the expense booked on 6-1002. Its credit line is on the cash account, so
        // debit > 0 picks the line that needs the restored account.
        const std::optional<Row> line
            = db.queryOne(S("SELECT d.id_coa, d.nama_akun FROM jurnal_detail d JOIN jurnal j ON j.id = d.id_jurnal "
                            "WHERE j.no_jurnal = 'JRN-BY-2' AND d.debit > 0"));
        QVERIFY(line);
        QCOMPARE(rowval::textform::integer(line->value(S("id_coa"))), id);
        QCOMPARE(line->value(S("nama_akun")).toString(), S("Beban Listrik, Air & Internet"));
    }

    // Tunai and Kas mean the cash account 1-1001, also in capitals or combined; the other types
    // here, Split among them, put the whole fine on 1-1002.
    void fineVoucher_data()
    {
        QTest::addColumn<QString>("jenisKas");
        QTest::addColumn<QString>("account");
        QTest::newRow("Tunai") << S("Tunai") << S("1-1001");
        QTest::newRow("Kas Tunai") << S("Kas Tunai") << S("1-1001");
        QTest::newRow("KAS") << S("KAS") << S("1-1001");
        QTest::newRow("QRIS") << S("QRIS") << S("1-1002");
        QTest::newRow("Transfer BCA") << S("Transfer BCA") << S("1-1002");
        QTest::newRow("Split") << S("Split") << S("1-1002");
    }
    // The return writes the fine once, only for a sale already in the
    // books: earned on the rental's date, its money on the return's cash
    // type and day.
    void fineVoucher()
    {
        QFETCH(QString, jenisKas);
        QFETCH(QString, account);
        auto handle = ZT_OPEN_ENGINE(S("sqlite"));
        BooksPosting b = openPosting(std::move(handle));
        Database &db = *b.db;
        // This sale has no fine of its own, so the posting run writes none for it, and the fine
        // vouchers found below come from the direct calls.
        const qint64 sale = b.shop.cashSale;
        const QString number = no("JRN-DS-", sale);
        b.service->recordReturnSewaJournal(sale, jenisKas, S("-"), 25000, S("2026-04-02T08:30:00.000"));
        QVERIFY2(!b.repo->isReferensiJurnalExists(S("DENDA_SEWA"), sale), "written before the sale was posted");

        b.service->syncTransactionsToJournal();
        // A fine of 0 must leave no voucher. The real fine comes right after it and has to be
        // written as the first one, not passed over as a repeat.
        b.service->recordReturnSewaJournal(sale, jenisKas, S("-"), 0, S("2026-04-02T08:30:00.000"));
        QVERIFY(!b.repo->isReferensiJurnalExists(S("DENDA_SEWA"), sale));
        b.service->recordReturnSewaJournal(sale, jenisKas, S("-"), 25000, S("2026-04-02T08:30:00.000"));
        b.service->recordReturnSewaJournal(sale, jenisKas, S("-"), 25000, S("2026-04-02T08:30:00.000"));
        // The count is 1 although the fine makes two vouchers, because the one for its money is
        // filed under another reference type.
        QCOMPARE(
            rowval::textform::integer(db.scalar(
                S("SELECT COUNT(*) FROM jurnal WHERE tipe_referensi = 'DENDA_SEWA' AND id_referensi = ?"), { sale })),
            qint64(1));
        const std::optional<Row> v
            = db.queryOne(S("SELECT tanggal, keterangan FROM jurnal WHERE no_jurnal = ?"), { number });
        QVERIFY(v);
        // Earned with the rental (the profit report counts it there), owed
        // until the return, when its money came in on its own cash type.
        QCOMPARE(v->value(S("tanggal")).toString(), S("2026-03-05"));
        // The dash is the third argument of the calls above, which goes into the text as the
        // invoice number.
        QCOMPARE(v->value(S("keterangan")).toString(), S("Denda Pengembalian Sewa Faktur -"));
        QCOMPARE(linesOf(db, number), QStringList({ S("D 1-1003 25000"), S("K 4-1004 25000") }));
        const QString paid = no("JRN-DK-", sale);
        QCOMPARE(db.scalar(S("SELECT tanggal FROM jurnal WHERE no_jurnal = ?"), { paid }).toString(), S("2026-04-02"));
        // The debit follows the cash type of the return, while the credit clears the 25000 that
        // the first voucher put on 1-1003.
        QCOMPARE(linesOf(db, paid), QStringList({ S("D ") + account + S(" 25000"), S("K 1-1003 25000") }));
    }

    // The journal date of a stored date text: the calendar day as written,
    // a zone honoured, and a text that is no date skipped, never today.
    void journalDateOfStoredText_data()
    {
        QTest::addColumn<QString>("tanggal");
        QTest::addColumn<QString>("date"); // empty: not posted
        QTest::newRow("date") << S("2026-03-05") << S("2026-03-05");
        QTest::newRow("T minutes") << S("2026-03-05T14:22") << S("2026-03-05");
        QTest::newRow("space seconds") << S("2026-03-05 14:22:10") << S("2026-03-05");
        QTest::newRow("millis") << S("2026-03-05T23:59:59.999") << S("2026-03-05");
        // One moment before midnight with more digits than milliseconds: the date must not be
        // rounded up to 6 March.
        QTest::newRow("long fraction") << S("2026-03-05T23:59:59.123456") << S("2026-03-05");
        QTest::newRow("padded") << S(" 2026-03-05T08:00:00 ") << S("2026-03-05");
        QTest::newRow("leap day") << S("2028-02-29") << S("2028-02-29");
        QTest::newRow("no leap day") << S("2026-02-29") << QString();
        // ISO 8601 knows 24:00 as the end of a day, which could be read as 6 March. Here the row
        // is not posted at all.
        QTest::newRow("hour 24") << S("2026-03-05T24:00") << QString();
        QTest::newRow("minute 60") << S("2026-03-05T10:60") << QString();
        QTest::newRow("half a time") << S("2026-03-05T10") << QString();
        QTest::newRow("slashes") << S("05/03/2026") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("words") << S("kemarin") << QString();
    }
    void journalDateOfStoredText()
    {
        QFETCH(QString, tanggal);
        QFETCH(QString, date);
        auto handle = ZT_OPEN_ENGINE(S("sqlite"));
        Database &db = *handle;
        // No shop is seeded, so the expense inserted below is the only row to post and the count
        // is exactly 0 or 1.
        auto repo = akuntansiFor(db);
        AccountingService service(*repo, sourceOf(db));
        const qint64 id = db.insert(S("biaya"),
            { { S("tanggal"), tanggal }, { S("kategori"), S("Listrik") }, { S("deskripsi"), S("bulan ini") },
                { S("nominal"), 1000 }, { S("jenis_kas"), S("Kas") } });
        QCOMPARE(service.syncTransactionsToJournal().biaya, date.isEmpty() ? 0 : 1);
        // For a text that is no date there is no such voucher, and the result of the query must
        // turn into an empty text, equal to the empty date of the row.
        QCOMPARE(
            db.scalar(S("SELECT tanggal FROM jurnal WHERE no_jurnal = ?"), { no("JRN-BY-", id) }).toString(), date);
    }

    // A fine whose write failed is written by the next run.
    void failedFineIsWrittenByNextRun()
    {
        auto handle = ZT_OPEN_ENGINE(S("sqlite"));
        BooksPosting b = openPosting(std::move(handle));
        Database &db = *b.db;
        // Refuses only the header of a fine voucher, so the sales of the same run can still be
        // written.
        db.exec(S("CREATE TRIGGER no_fines BEFORE INSERT ON jurnal WHEN NEW.tipe_referensi = 'DENDA_SEWA' "
                  "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END"));
        // A fine that cannot be written neither stops the run with an exception nor takes the
        // sales back.
        QCOMPARE(b.service->syncTransactionsToJournal().penjualan, 4);
        QVERIFY(!b.repo->isReferensiJurnalExists(S("DENDA_SEWA"), b.shop.rentalSale));
        db.exec(S("DROP TRIGGER no_fines"));
        // The sales are already posted and fines are not counted, so the total is 0 even though
        // this run writes the missing fines.
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 0);
        QVERIFY(b.repo->isReferensiJurnalExists(S("DENDA_SEWA"), b.shop.rentalSale));
        QVERIFY(b.repo->isReferensiJurnalExists(S("DENDA_SEWA"), b.shop.fineOnlySale));
    }

    void deleteWritesReversingVoucher_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // A deleted sale or expense leaves the books as if it had never been
    // posted, and a delete that fails leaves both the row and its books.
    void deleteWritesReversingVoucher()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        BooksPosting b = openPosting(std::move(handle));
        Database &db = *b.db;
        std::unique_ptr<BaseTransaksiRepository> sales;
        std::unique_ptr<BaseBiayaRepository> expenses;
        if (engine == QLatin1String("mysql")) {
            sales = std::make_unique<MysqlTransaksiRepository>(sourceOf(db));
            expenses = std::make_unique<MysqlBiayaRepository>(sourceOf(db));
        } else {
            sales = std::make_unique<SqliteTransaksiRepository>(sourceOf(db));
            expenses = std::make_unique<SqliteBiayaRepository>(sourceOf(db));
        }
        b.service->syncTransactionsToJournal();
        // Debit minus credit, so an account that grows on the credit side, such as revenue on
        // 4-1001, comes out negative. Taking back a sale of 100000 therefore raises its balance by
        // 100000.
        auto balanceOf = [&](const char *code) {
            return rowval::textform::real(db.scalar(
                S("SELECT COALESCE(SUM(debit), 0) - COALESCE(SUM(kredit), 0) FROM jurnal_detail WHERE kode_akun = ?"),
                { S(code) }));
        };
        const double revenue = balanceOf("4-1001");
        const double receivable = balanceOf("1-1003");
        const double utilities = balanceOf("6-1002");

        // A credit sale with an instalment on it stays, and so do its books:
        // the shift that took the instalment counted it.
        const QStringList before = journalDump(db);
        QVERIFY_THROWS_EXCEPTION(DbError, sales->deletePenjualan(b.shop.creditSale));
        QVERIFY(db.queryOne(S("SELECT id FROM penjualan WHERE id = ?"), { b.shop.creditSale }));
        QCOMPARE(journalDump(db), before);

        const double cash = balanceOf("1-1001");
        sales->deletePenjualan(b.shop.cashSale);
        QVERIFY(!db.queryOne(S("SELECT id FROM penjualan WHERE id = ?"), { b.shop.cashSale }));
        // The sale is taken back whole.
        QCOMPARE(balanceOf("4-1001"), revenue + 100000);
        QCOMPARE(balanceOf("1-1001"), cash - 100000);
        // The deleted sale was paid in full, so undoing it must not touch what other customers
        // owe.
        QCOMPARE(balanceOf("1-1003"), receivable);
        QVERIFY(!linesOf(db, S("JRN-RV-PJ-") + QString::number(b.shop.cashSale)).isEmpty());

        // Expense 2 is the 10000 booked on 6-1002, so that balance falls by the same amount.
        expenses->deleteBiaya(2);
        QCOMPARE(balanceOf("6-1002"), utilities - 10000);
        // The date lies far ahead so that the reversing vouchers fall inside the balance whatever
        // day they are dated.
        QVERIFY(b.service->getNeracaSaldo(S("2099-12-31")).isBalanced);
        QVERIFY(b.service->getLaporanNeraca(S("2099-12-31")).isBalanced);
        // The reversals must not make the run see anything as unposted, or the deleted amounts
        // would come back.
        QCOMPARE(b.service->syncTransactionsToJournal().total(), 0);
    }

    void failedDeleteKeepsRowAndBooks()
    {
        auto handle = ZT_OPEN_ENGINE(S("sqlite"));
        BooksPosting b = openPosting(std::move(handle));
        Database &db = *b.db;
        // SQLite only, because RAISE in a trigger is its own syntax.
        SqliteTransaksiRepository sales(sourceOf(db));
        b.service->syncTransactionsToJournal();
        const QStringList before = journalDump(db);
        // The last statement of the delete (the sale row itself) fails.
        db.exec(S("CREATE TRIGGER keep_sale BEFORE DELETE ON penjualan BEGIN SELECT RAISE(ABORT, 'terkunci'); END"));
        // When the trigger fires, the earlier statements of the delete have already run. They have
        // to be rolled back with it, or the books would lose a sale that is still on file.
        QVERIFY_THROWS_EXCEPTION(DbError, sales.deletePenjualan(b.shop.cashSale));
        QVERIFY(db.queryOne(S("SELECT id FROM penjualan WHERE id = ?"), { b.shop.cashSale }));
        QCOMPARE(journalDump(db), before);
    }
};

// The class has Q_OBJECT and is defined in this .cpp, so the moc output has to be included at the
// end, after the class is complete.
ZORVO_TEST(TstPosting)
#include "tst_posting.moc"
