/*
 * Checks the accounting service's ledger, trial balance, profit and loss and balance sheet against
 * vouchers whose results can be worked out by hand. Journal seeds the chart of accounts, writes
 * vouchers through the repository and holds the service that reads them back from the same
 * database. shopMonth supplies a common set of vouchers and several tests post more on top of it,
 * so an expected figure depends on what was posted earlier in the same test. The statement tests
 * run once per engine row, while the index test works on a SQLite file of its own.
 */
#include "accounting_fixture.h"
#include "database/db_helper.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/row_values.h"

#include <QTemporaryDir>
#include <QTest>

using namespace books;

namespace {

// One line of a voucher. The account is given by its code and post looks up the id, so the codes
// used must be in the seeded chart.
struct Line {
    const char *code;
    double debit;
    double kredit;
};

// A hand-made journal on the seeded chart.
class Journal {
public:
    explicit Journal(Database &db)
        : m_db(db)
        , m_repo(akuntansiFor(db))
        , service(*m_repo, sourceOf(db))
    {
        DBHelper::insertDefaultCoa(db);
    }
    // Writes the lines as given and does not itself check that debits equal credits, so a test can
    // post a one-sided voucher such as { "1-1003", 0.99, 0 }. The voucher's totals are summed from
    // its lines.
    void post(const char *date, std::initializer_list<Line> lines)
    {
        JurnalModel v;
        // Numbers follow the order of the calls and start at JRN-MNL-1 in each Journal, which lets
        // ledgerOrder name the vouchers it expects.
        v.noJurnal = S("JRN-MNL-") + QString::number(++m_n);
        v.tanggal = S(date);
        // The same for every voucher, so the time of writing cannot decide the order of ledger
        // lines.
        v.createdAt = S("2026-01-01T00:00:00.000");
        QList<JurnalDetailModel> details;
        for (const Line &l : lines) {
            JurnalDetailModel d;
            d.idCoa = coaId(m_db, l.code);
            d.kodeAkun = S(l.code);
            d.namaAkun = S(l.code);
            d.debit = l.debit;
            d.kredit = l.kredit;
            details << d;
            v.totalDebit += l.debit;
            v.totalKredit += l.kredit;
        }
        m_repo->insertJurnal(v, details);
    }
    BaseAkuntansiRepository &repo() { return *m_repo; }

private:
    Database &m_db;
    // Must stay declared before service, which is built from *m_repo: members are built in
    // declaration order and destroyed in reverse.
    std::unique_ptr<BaseAkuntansiRepository> m_repo;
    int m_n = 0;

public:
    AccountingService service;
};

// Capital in, stock bought, two sales, a salary, a withdrawal of savings
// above the deposits, and a drawing by the owner.
void shopMonth(Journal &j)
{
    // Cash (1-1001) after each voucher that moves it: 1000000, 700000, 850000, 780000, 760000,
    // 750000. The first voucher is dated the day before February and the last the day after, so a
    // February period leaves out one at each end.
    j.post("2026-01-31", { { "1-1001", 1000000, 0 }, { "3-1001", 0, 1000000 } });
    j.post("2026-02-01", { { "1-1004", 300000, 0 }, { "1-1001", 0, 300000 } });
    // A sale for 150000 of goods that cost 90000, with revenue and cost in one voucher. Stock goes
    // from 300000 to 210000.
    j.post("2026-02-01",
        { { "1-1001", 150000, 0 }, { "4-1001", 0, 150000 }, { "5-1001", 90000, 0 }, { "1-1004", 0, 90000 } });
    j.post("2026-02-15", { { "1-1002", 50000, 0 }, { "4-1004", 0, 50000 } });
    j.post("2026-02-28", { { "6-1001", 70000, 0 }, { "1-1001", 0, 70000 } });
    j.post("2026-02-28", { { "2-1004", 20000, 0 }, { "1-1001", 0, 20000 } });
    j.post("2026-03-01", { { "3-1002", 10000, 0 }, { "1-1001", 0, 10000 } });
}

// An account that is not listed gives NaN, which matches no expected amount. A result of 0 would
// hide the difference between a missing row and a zero one.
double nominalOf(const QList<AccountingService::SectionRow> &rows, const char *code)
{
    for (const auto &r : rows) {
        if (r.coa.kodeAkun == QLatin1String(code))
            return r.nominal;
    }
    return qQNaN();
}

} // namespace

class TstStatements : public zt::TestCase {
    Q_OBJECT

private slots:
    void ledger_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Opening balance before the start day, running balance in the normal
    // direction, both end days inside the period.
    void ledger()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Journal j(*db);
        shopMonth(j);

        // The opening is the voucher of 31 January, and 1000000 + 150000 - 390000 = 760000. The
        // credits are 300000 on the start day and 70000 and 20000 on the end day, so leaving out
        // either end day would change the total.
        const AccountingService::BukuBesar kas
            = j.service.getBukuBesar(coaId(*db, "1-1001"), S("2026-02-01"), S("2026-02-28"));
        QCOMPARE(kas.saldoAwal, 1000000.0);
        QCOMPARE(kas.totalDebit, 150000.0);
        QCOMPARE(kas.totalKredit, 390000.0);
        QCOMPARE(kas.saldoAkhir, 760000.0);
        QList<double> running;
        for (qsizetype i = 0; i < kas.mutasi.rowCount(); ++i)
            running << kas.mutasi.value(i, S("saldo_berjalan")).toDouble();
        QCOMPARE(running, QList<double>({ 700000, 850000, 780000, 760000 }));

        // Credit-normal: a credit raises it; written in lower case still counts.
        const AccountingService::BukuBesar sales
            = j.service.getBukuBesar(coaId(*db, "4-1001"), S("2026-02-01"), S("2026-02-01"));
        QCOMPARE(sales.saldoAkhir, 150000.0);
        // Only the chart row changes here, no voucher. The same credit of 150000 now lowers the
        // account, so the sign is decided when the ledger is read.
        db->exec(S("UPDATE coa SET saldo_normal = 'debit' WHERE kode_akun = '4-1001'"));
        QCOMPARE(j.service.getBukuBesar(coaId(*db, "4-1001"), S("2026-02-01"), S("2026-02-01")).saldoAkhir, -150000.0);

        const AccountingService::BukuBesar empty
            = j.service.getBukuBesar(coaId(*db, "1-1001"), S("2026-05-01"), S("2026-05-31"));
        QVERIFY(empty.mutasi.isEmpty());
        QCOMPARE(empty.saldoAkhir, empty.saldoAwal);
        // All of shopMonth lies before May: 760000 less the drawing of 10000.
        QCOMPARE(empty.saldoAwal, 750000.0);

        QVERIFY_THROWS_EXCEPTION(DbError, j.service.getBukuBesar(999999, S("2026-01-01"), S("2026-12-31")));
        // The macro above checks only the exception's type and this block checks its text. The
        // block relies on that macro, because without a throw it would pass in silence.
        try {
            j.service.getBukuBesar(999999, S("2026-01-01"), S("2026-12-31"));
        } catch (const DbError &e) {
            QCOMPARE(e.message(), S("Akun tidak ditemukan"));
        }
    }

    void ledgerOrder_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Lines come by journal date, then voucher, then line, whatever order
    // the vouchers were written in; the running balance follows that order.
    void ledgerOrder()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Journal j(*db);
        j.post("2026-03-10", { { "1-1001", 100, 0 }, { "3-1001", 0, 100 } }); // JRN-MNL-1
        j.post("2026-03-05", { { "1-1001", 50, 0 }, { "1-1001", 0, 20 }, { "3-1001", 0, 30 } }); // 2
        j.post("2026-03-05", { { "1-1001", 10, 0 }, { "3-1001", 0, 10 } }); // 3
        j.post("2026-03-01", { { "3-1001", 5, 0 }, { "1-1001", 0, 5 } }); // 4
        j.post("2026-02-28", { { "1-1001", 1000, 0 }, { "3-1001", 0, 1000 } }); // 5: the opening

        const AccountingService::BukuBesar kas
            = j.service.getBukuBesar(coaId(*db, "1-1001"), S("2026-03-01"), S("2026-03-31"));
        QCOMPARE(kas.saldoAwal, 1000.0);
        QStringList order;
        QList<double> running;
        for (qsizetype i = 0; i < kas.mutasi.rowCount(); ++i) {
            order << kas.mutasi.value(i, S("no_jurnal")).toString();
            running << kas.mutasi.value(i, S("saldo_berjalan")).toDouble();
        }
        QCOMPARE(
            order, QStringList({ S("JRN-MNL-4"), S("JRN-MNL-2"), S("JRN-MNL-2"), S("JRN-MNL-3"), S("JRN-MNL-1") }));
        // 1000 - 5, then + 50, - 20, + 10 and + 100. Voucher 2 appears twice because it has two
        // cash lines, which stay in the order they were posted.
        QCOMPARE(running, QList<double>({ 995, 1045, 1025, 1035, 1135 }));
        QCOMPARE(kas.saldoAkhir, 1135.0);
        // The repository's own list agrees.
        QStringList listed;
        // This call takes the end of the period before the start, the reverse of getBukuBesar.
        // Both are strings, so a swap would still compile.
        for (const Row &r : j.repo().getBukuBesarMutasi(coaId(*db, "1-1001"), S("2026-03-31"), S("2026-03-01")))
            listed << r.value(S("no_jurnal")).toString();
        QCOMPARE(listed, order);
    }

    // A file made before the ledger's covering index gets it when opened,
    // and loses the narrower index it replaces.
    void openingReplacesTheOldAccountIndex()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(S("lama.db"));
        auto index = [](Database &db, const char *name) {
            return db.queryOne(S("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?"), { S(name) })
                .has_value();
        };
        try {
            auto db = DBHelper::openFile(path);
            // Puts the file back into its earlier state by hand. DROP INDEX has no IF EXISTS, so
            // this step also fails if the first opening did not create the index.
            db->batch({ S("DROP INDEX idx_jurnal_detail_akun"),
                S("CREATE INDEX idx_jurnal_detail_coa ON jurnal_detail(id_coa, debit, kredit)") });
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        auto db = DBHelper::openFile(path);
        QVERIFY(index(*db, "idx_jurnal_detail_akun"));
        QVERIFY(!index(*db, "idx_jurnal_detail_coa"));
    }

    void trialBalance_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void trialBalance()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Journal j(*db);
        shopMonth(j);
        // Net zero: listed with both columns 0.
        j.post("2026-02-20", { { "1-1003", 5000, 0 }, { "1-1002", 0, 5000 } });
        j.post("2026-02-21", { { "1-1002", 5000, 0 }, { "1-1003", 0, 5000 } });

        const AccountingService::NeracaSaldo tb = j.service.getNeracaSaldo(S("2026-02-28"));
        // The hash gives lookup by code but keeps no order, so the order of the rows is collected
        // in a list beside it.
        QHash<QString, QPair<double, double>> cols;
        QStringList order;
        for (const auto &r : tb.accounts) {
            cols.insert(r.coa.kodeAkun, { r.debit, r.kredit });
            order << r.coa.kodeAkun;
        }
        QCOMPARE(order,
            QStringList({ S("1-1001"), S("1-1002"), S("1-1003"), S("1-1004"), S("2-1004"), S("3-1001"), S("4-1001"),
                S("4-1004"), S("5-1001"), S("6-1001") }));
        QCOMPARE(cols.value(S("1-1001")), qMakePair(760000.0, 0.0));
        QCOMPARE(cols.value(S("1-1003")), qMakePair(0.0, 0.0));
        // A liability with more debit than credit shows on the debit side.
        QCOMPARE(cols.value(S("2-1004")), qMakePair(20000.0, 0.0));
        QCOMPARE(cols.value(S("4-1001")), qMakePair(0.0, 150000.0));
        // Both come to 1200000: debits 760000 + 50000 + 210000 + 20000 + 90000 + 70000, credits
        // 1000000 + 150000 + 50000.
        QCOMPARE(tb.totalDebit, tb.totalKredit);
        QVERIFY(tb.isBalanced);
        // The drawing of 1 March is after the date.
        QVERIFY(!cols.contains(S("3-1002")));

        // An overdrawn cash account is listed on the credit side; a one-sided
        // line of 0.99 still balances, 1.00 does not.
        j.post("2026-04-01", { { "1-1002", 0, 100000 }, { "3-1001", 100000, 0 } });
        j.post("2026-04-02", { { "1-1003", 0.99, 0 } });
        const AccountingService::NeracaSaldo april = j.service.getNeracaSaldo(S("2026-04-02"));
        // The 50000 from shopMonth less 100000 gives -50000, which is shown as a positive amount
        // in the credit column.
        for (const auto &r : april.accounts) {
            if (r.coa.kodeAkun == QLatin1String("1-1002"))
                QCOMPARE(qMakePair(r.debit, r.kredit), qMakePair(0.0, 50000.0));
        }
        QVERIFY(april.isBalanced);
        // Brings the one-sided debits to 0.99 + 0.01 = 1.00, the point where the tolerance ends.
        j.post("2026-04-03", { { "1-1003", 0.01, 0 } });
        const AccountingService::NeracaSaldo off = j.service.getNeracaSaldo(S("2026-04-03"));
        QVERIFY(!off.isBalanced);
        QCOMPARE(off.selisih, 1.0);
    }

    void profitAndLossAndBalanceSheet_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void profitAndLossAndBalanceSheet()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Journal j(*db);
        shopMonth(j);
        // Too small to list.
        j.post("2026-02-10", { { "4-1003", 0, 0.001 }, { "1-1001", 0.001, 0 } });

        // Revenue of 150000 + 50000 less 90000 cost of goods is 110000, and less the salary of
        // 70000 is 40000. The 0.001 on 4-1003 is left out, which keeps the list at two rows.
        const AccountingService::LabaRugi pl = j.service.getLaporanLabaRugi(S("2026-02-01"), S("2026-02-28"));
        QCOMPARE(pl.pendapatanList.size(), 2);
        QCOMPARE(pl.pendapatanList.at(0).coa.kodeAkun, S("4-1001"));
        QCOMPARE(pl.pendapatanList.at(1).coa.kodeAkun, S("4-1004"));
        QCOMPARE(pl.totalPendapatan, 200000.0);
        QCOMPARE(pl.totalHpp, 90000.0);
        QCOMPARE(pl.labaKotor, 110000.0);
        QCOMPARE(nominalOf(pl.bebanList, "6-1001"), 70000.0);
        QCOMPARE(pl.labaBersih, 40000.0);

        // Only the three types, case and all.
        db->exec(S("UPDATE coa SET tipe = 'pendapatan' WHERE kode_akun = '4-1004'"));
        QCOMPARE(j.service.getLaporanLabaRugi(S("2026-02-01"), S("2026-02-28")).totalPendapatan, 150000.0);
        // Put back before the balance sheet is read, because the earnings of 40000 expected there
        // include this account's 50000.
        db->exec(S("UPDATE coa SET tipe = 'PENDAPATAN' WHERE kode_akun = '4-1004'"));

        const AccountingService::Neraca bs = j.service.getLaporanNeraca(S("2026-03-01"));
        // Comes to 1010000.001: cash 750000.001, stock 210000 and 50000 on 1-1002. The other side
        // is -20000 + 1000000 - 10000 + 40000 = 1010000, which leaves the 0.001 checked below.
        QCOMPARE(bs.totalAset, 1000000.0 - 300000 + 150000 - 70000 - 20000 - 10000 + 0.001 + 300000 - 90000 + 50000);
        QCOMPARE(nominalOf(bs.liabilitasList, "2-1004"), -20000.0);
        QCOMPARE(nominalOf(bs.ekuitasList, "3-1002"), -10000.0);
        QCOMPARE(bs.ekuitasList.last().coa.namaAkun, S("Laba Periode Berjalan"));
        // The earnings row is computed and is no account of the chart, so it carries no id.
        QVERIFY(!bs.ekuitasList.last().coa.id);
        // The 0.001 of 4-1003 is below what the earnings list.
        QCOMPARE(bs.ekuitasList.last().nominal, 40000.0);
        QVERIFY(bs.isBalanced);
        QVERIFY(qAbs(bs.selisih - 0.001) < 1e-9);

        // Revenue before 2000 is in the assets but not in the earnings.
        j.post("1999-12-31", { { "1-1001", 5000, 0 }, { "4-1003", 0, 5000 } });
        // Cash rises by 5000 while the earnings stay as they were, so the gap grows from 0.001 to
        // 5000.001.
        const AccountingService::Neraca old = j.service.getLaporanNeraca(S("2026-03-01"));
        QVERIFY(!old.isBalanced);
        QVERIFY2(qAbs(old.selisih - 5000.001) < 1e-6, qPrintable(QString::number(old.selisih, 'f', 6)));

        const AccountingService::Neraca none = j.service.getLaporanNeraca(S("1990-01-01"));
        // Before the first voucher the equity list lacks even the earnings row, and a sheet with
        // nothing on it counts as balanced.
        QVERIFY(none.asetList.isEmpty() && none.ekuitasList.isEmpty());
        QVERIFY(none.isBalanced);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file.
ZORVO_TEST(TstStatements)
#include "tst_statements.moc"
