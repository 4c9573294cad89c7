/*
 * Runs money through a till and checks that independent readers of the same database reach the
 * same amount per cash type. A test opens an engine, builds a Till on it and an AcctReaders over
 * the same database, writes through the controller, the services, the repositories or plain
 * inserts, then compares short texts such as "Kas 46000, QRIS 45000". Where a shift is read it has
 * to be opened first, because its opening time is kept and handed back to the reader. The books
 * are synced from the stored rows just before they are read. Most amounts are small enough to add
 * up by hand from the steps in the test.
 */
#include "checkout_fixture.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "accounting/accounting_service.h"
#include "database/db_error.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "repositories/base/base_konsumen_repository.h"
#include "repositories/base/shift_stamp.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/mysql/mysql_biaya_repository.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/mysql/mysql_pembelian_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_biaya_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"
#include "repositories/sqlite/sqlite_pembelian_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"
#include "services/auth_service.h"

#include <QTest>

using namespace till;

namespace {

// Rounds to whole rupiah without grouping, so 39975.0 gives "39975". Comparing such texts keeps
// tiny floating-point differences from failing a test, and the same plain digits also serve as
// typed input for the old debt field.
QString acctRupiah(double v)
{
    return QString::number(v, 'f', 0);
}

// "Kas 60000, QRIS 15000" in name order, zero types left out.
QString acctPerType(const QVariantMap &map)
{
    // QVariantMap walks its keys in sorted order, which makes the text the same however the map
    // was filled. The size is tested without its sign, so a negative balance still shows up, while
    // a rounding remainder below 0.001 counts as zero. A map with nothing left gives an empty
    // text.
    QStringList out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (std::abs(rowval::textform::real(it.value())) > 0.001)
            out << it.key() + u' ' + acctRupiah(rowval::textform::real(it.value()));
    }
    return out.join(QStringLiteral(", "));
}

// The books' drawer and non-cash account.
QString acctCashAccounts(Database &db)
{
    // Debit less credit is the balance of an account that holds money. COALESCE turns the NULL sum
    // of an account without entries into 0, so unlike the text per cash type this one names both
    // accounts even at zero: "1-1001 60000, 1-1002 0".
    QStringList out;
    for (const char *code : { "1-1001", "1-1002" })
        out << key(code) + u' '
                + acctRupiah(
                    rowval::textform::real(db.scalar(key("SELECT COALESCE(SUM(debit), 0) - COALESCE(SUM(kredit), 0) "
                                                         "FROM jurnal_detail WHERE kode_akun = ?"),
                        { key(code) })));
    return out.join(QStringLiteral(", "));
}

// The repositories of one engine over the till's database.
struct AcctReaders {
    // The source hands out the caller's database by reference, so the database must outlive this
    // object. The tests get that by declaring the Till first and the readers after it, since
    // locals are destroyed in reverse order.
    AcctReaders(Database &d, const QString &engine)
        : source([&d]() -> Database & { return d; })
    {
        if (engine == QLatin1String("mysql")) {
            akuntansi = std::make_unique<MysqlAkuntansiRepository>(source);
            laporan = std::make_unique<MysqlLaporanRepository>(source);
            biaya = std::make_unique<MysqlBiayaRepository>(source);
            shifts = std::make_unique<MysqlKasSesiRepository>(source);
            retur = std::make_unique<MysqlReturRepository>(source);
            pembelian = std::make_unique<MysqlPembelianRepository>(source);
        } else {
            akuntansi = std::make_unique<SqliteAkuntansiRepository>(source);
            laporan = std::make_unique<SqliteLaporanRepository>(source);
            biaya = std::make_unique<SqliteBiayaRepository>(source);
            shifts = std::make_unique<SqliteKasSesiRepository>(KasSesiDao(source));
            retur = std::make_unique<SqliteReturRepository>(source);
            pembelian = std::make_unique<SqlitePembelianRepository>(source);
        }
    }
    // Opens a shift of the signed-in user, a minute back, with no float.
    qint64 openShift()
    {
        // The shift belongs to the signed-in user and starts 60 seconds before now, so rows dated
        // while the test runs fall after its opening, even a sale made just before this call. The
        // same text is kept in opened, because expected() has to pass it on.
        KasSesi s;
        s.userId = AuthService::currentUser().value().id;
        s.waktuBuka = IsoDate::toText(QDateTime::currentDateTime().addSecs(-60));
        s.createdAt = s.waktuBuka;
        opened = s.waktuBuka;
        return shifts->openSession(s, {});
    }
    // Needs openShift() first: the opening time is an argument of its own beside the shift id, and
    // it is empty until a shift was opened here.
    QString expected(qint64 shift) { return acctPerType(shifts->calculateExpectedBalances(shift, opened)); }
    // Rebuilds the balance from the single transactions the shift lists: money in less money out,
    // added up per cash type. It is compared with expected(), which asks for finished totals, so a
    // row that one of them counts and the other leaves out shows up as a difference.
    QString listed(qint64 shift)
    {
        QVariantMap sum;
        for (const QVariantMap &m : shifts->getSessionTransactions(shift)) {
            const QString kas = m.value(key("jenis_kas")).toString();
            sum[kas]
                = sum.value(kas, 0.0).toDouble() + m.value(key("masuk")).toDouble() - m.value(key("keluar")).toDouble();
        }
        return acctPerType(sum);
    }
    // Takes the day's cash per type. It is not given a shift, so it can differ from the two
    // readers above when another till sold on the same day.
    QString dashboard() { return acctPerType(laporan->getRingkasanDashboard().value(key("kasHariIni")).toMap()); }
    // The sync has to run before the read, because the accounts are summed from journal entries
    // and the sync is what posts the stored rows there. Call it after the last write a test wants
    // to see in the books, with the database the readers were built on.
    QString books(Database &d)
    {
        AccountingService(*akuntansi, source).syncTransactionsToJournal();
        return acctCashAccounts(d);
    }

    // Declared ahead of the repositories made from it, so it is destroyed after them.
    DatabaseSource source;
    std::unique_ptr<BaseAkuntansiRepository> akuntansi;
    std::unique_ptr<BaseLaporanRepository> laporan;
    std::unique_ptr<BaseBiayaRepository> biaya;
    std::unique_ptr<BaseKasSesiRepository> shifts;
    std::unique_ptr<BaseReturRepository> retur;
    std::unique_ptr<BasePembelianRepository> pembelian;
    QString opened;
};

// Writes an unpaid credit sale straight into the table, past the till. With bayar at 0 the whole
// total is owed and no cash came in, so it brings no money into a balance by itself. The id
// returned is what an instalment is booked against.
qint64 acctOldCredit(Database &d, const char *faktur, double total, const char *noHp)
{
    return d.insert(key("penjualan"),
        { { key("no_faktur"), key(faktur) }, { key("tanggal"), key("2026-01-01T10:00:00.000") },
            { key("total"), total }, { key("bayar"), 0.0 }, { key("is_hutang"), 1 }, { key("no_hp"), key(noHp) },
            { key("nama"), key("Dewi") }, { key("status"), key("completed") }, { key("jenis_kas"), key("Kas") } });
}

// Adds up what a phone number still owes over its credit sales. One sale can be left out by id, so
// a test can look at the old debt alone after a new sale; the default of 0 stands for leaving none
// out.
double acctOwed(Database &d, const char *noHp, qint64 except = 0)
{
    return rowval::textform::real(d.scalar(key("SELECT SUM(total - bayar) FROM penjualan WHERE is_hutang = 1 AND "
                                               "no_hp = ? AND id <> ?"),
        { key(noHp), except }));
}

// For tests that cross the engines with cases of their own; a test whose rows differ by engine
// alone takes them from the shared helpers in zt.
QList<QString> acctEngines()
{
    return { key("sqlite"), key("mysql") };
}

} // namespace

// One account of the shop's money: the shift, the dashboard, the books and
// the turnover per cash type read what each stored row did to each cash
// type the same way.
class TstTillOneAccount : public zt::TestCase {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also when one failed. Without
    // it the switch set in drawerMoneyNeedsAnOpenShift would stay on, and the tests after it would
    // be refused for want of a shift.
    void cleanup() { ShiftStamp::setShiftsOn({}); }

    // The money handed over pays the sale first, then the old debt as far
    // as it reaches: the drawer expects what was handed over, and what is not
    // reached stays owed.
    void oldDebtPaidShortStaysOwed_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("cups"); // of 10,000
        QTest::addColumn<double>("oldDebt");
        QTest::addColumn<QString>("handed");
        QTest::addColumn<double>("debtPaid");
        QTest::addColumn<bool>("toldShort");
        // debtPaid is the smaller of the old debt and what is left after the sale. In the second
        // row 120,000 less 10 cups at 10,000 leaves 20,000 of the 50,000 debt paid and 30,000
        // owed; in the third 40,000 would be left, but the debt takes just 20,000. toldShort is
        // true where some of the debt remains.
        const struct {
            const char *name;
            int cups;
            double oldDebt;
            const char *handed;
            double debtPaid;
            bool toldShort;
        } cases[] = {
            { "10,000 + 20,000 debt, 20,000 handed", 1, 20000, "20.000", 10000, true },
            { "100,000 + 50,000 debt, 120,000 handed", 10, 50000, "120.000", 20000, true },
            { "10,000 + 20,000 debt, 50,000 handed", 1, 20000, "50.000", 20000, false },
            { "10,000 + 20,000 debt, 10,000 handed", 1, 20000, "10.000", 0, true },
        };
        for (const QString &engine : acctEngines()) {
            for (const auto &c : cases)
                QTest::addRow("%s: %s", qPrintable(engine), c.name)
                    << engine << c.cups << c.oldDebt << key(c.handed) << c.debtPaid << c.toldShort;
        }
    }
    void oldDebtPaidShortStaysOwed()
    {
        QFETCH(QString, engine);
        QFETCH(int, cups);
        QFETCH(double, oldDebt);
        QFETCH(QString, handed);
        QFETCH(double, debtPaid);
        QFETCH(bool, toldShort);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        AcctReaders b(d, engine);
        const qint64 kopi = t.addProduct(key("Kopi"), 100, 10000);
        t.addCustomer(key("Dewi"), key("0812555"));
        // Stored before the sale, so the new sale gets the highest id and MAX(id) below finds it.
        acctOldCredit(d, "LAMA/1", oldDebt, "0812555");
        const qint64 shift = b.openShift();
        t.start();
        PenjualanController::TambahArgs a;
        a.jumlah = cups;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
        t.c->setNoHp(key("0812555"));
        t.c->setBayarHutangLamaAktif(true);
        // The full old debt is asked for in each row, even where the money handed over cannot
        // reach it. How much is really paid must come out of the amount in the next line.
        t.c->setBayarHutangLamaText(acctRupiah(oldDebt));
        t.c->setBayarText(handed);
        // A refused sale explains itself in the notices, so they are joined into the failure
        // message.
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        const qint64 sale = d.scalar(key("SELECT MAX(id) FROM penjualan")).toLongLong();
        // Debt payments carry the id of the sale they were made with, which ties the sum to this
        // one visit. In the fourth row nothing is left for the debt, so the sum has to read as 0
        // there, also when no payment row exists and SUM gives NULL.
        const double paid = rowval::textform::real(
            d.scalar(key("SELECT SUM(jumlah) FROM pembayaran_hutang WHERE id_penjualan_bayar = ?"), { sale }));
        QCOMPARE(acctRupiah(paid), acctRupiah(debtPaid));
        // The new sale is left out, so this looks at the old credit alone: 20,000 less the 10,000
        // paid leaves 10,000 in the first row.
        QCOMPARE(acctRupiah(acctOwed(d, "0812555", sale)), acctRupiah(oldDebt - debtPaid));
        // What the drawer expects is what she handed over, less change.
        const double took = std::min(QString(handed).remove(u'.').toDouble(), cups * 10000.0 + oldDebt);
        // The amount is capped at sale plus debt, as the rest goes back as change: 50,000 handed
        // against 10,000 + 20,000 leaves 30,000, while 20,000 against the same 30,000 stays in
        // whole.
        QCOMPARE(b.expected(shift), key("Kas ") + acctRupiah(took));
        QCOMPARE(b.listed(shift), key("Kas ") + acctRupiah(took));
        // constLast() needs a list with something in it, and a sale that was paid in full need not
        // leave a notice.
        const QString last = t.noticeTexts().isEmpty() ? QString() : t.noticeTexts().constLast();
        // Checked both ways: a shortfall must be named with its exact amount, such as the 30,000
        // of the second row, and a debt paid in full must not be reported with a remainder of
        // zero.
        QCOMPARE(last.contains(key("sisa hutang lama Rp ") + Rupiah::number(oldDebt - debtPaid)), toldShort);
    }

    // Savings over the counter in one shift: a deposit and a withdrawal in
    // cash, a sale paid partly from savings, change kept as savings. The
    // drawer took 60,000 and every reader says so.
    void savingsMoveTheDrawerAlike_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void savingsMoveTheDrawerAlike()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        AcctReaders b(d, engine);
        const qint64 kopi = t.addProduct(key("Kopi"), 100, 10000);
        const qint64 dewi = t.addCustomer(key("Dewi"), key("0812555"));
        // Opened before the deposit and the withdrawal, so they belong to this shift like the
        // sales that follow.
        const qint64 shift = b.openShift();
        SetorTabunganRequest in;
        in.idKonsumen = dewi;
        in.nominal = 50000;
        in.jenisKas = key("Kas");
        t.konsumen->setorTabungan(in);
        TarikTabunganRequest out;
        out.idKonsumen = dewi;
        out.nominal = 10000;
        out.jenisKas = key("Kas");
        // The drawer now stands at 50,000 - 10,000 = 40,000, and so do the savings, which leaves
        // enough for the 15,000 spent in the next sale.
        t.konsumen->tarikTabungan(out);
        t.start();
        PenjualanController::TambahArgs a;
        a.jumlah = 2;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
        t.c->setNoHp(key("0812555"));
        t.c->setPakaiTabungan(true);
        // Two cups cost 20,000: 15,000 from savings and 5,000 in cash. The savings part was
        // already counted in the drawer when it was deposited, so this sale adds just 5,000 and
        // the drawer reaches 45,000.
        t.c->setNominalTabunganText(key("15.000"));
        t.c->setBayarText(key("5.000"));
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        // The arguments are shared by both sales, so the count has to go back from 2 to 1.
        a.jumlah = 1;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
        t.c->setNoHp(key("0812555"));
        t.c->setKembalianKeTabungan(true);
        // The cup costs 10,000 and the 5,000 of change goes to savings instead of leaving the
        // drawer. The full 15,000 stays in, which brings the drawer to 60,000.
        t.c->setBayarText(key("15.000"));
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));

        QCOMPARE(b.expected(shift), key("Kas 60000"));
        QCOMPARE(b.listed(shift), key("Kas 60000"));
        QCOMPARE(b.dashboard(), key("Kas 60000"));
        const QVariantMap detail = b.laporan->getKasDetail(key("Kas"));
        // The same 60,000 split by origin. Savings brought 50,000 - 10,000 + 5,000 of kept change
        // = 45,000, and the sales brought 5,000 + 10,000 = 15,000. Kept change thus counts as a
        // deposit, not as sales money.
        QCOMPARE(acctRupiah(detail.value(key("tabungan")).toDouble()), key("45000"));
        QCOMPARE(acctRupiah(detail.value(key("penjualan")).toDouble()), key("15000"));
        QCOMPARE(b.books(d), key("1-1001 60000, 1-1002 0"));
    }

    // With QRIS the default cash type, old debt paid inside a split is
    // stored and posted by the parts that paid it.
    void oldDebtInASplitFollowsItsParts_data()
    {
        QTest::addColumn<QString>("engine");
        // When filled, the test overwrites the cash type of the saved payment with this name
        // before reading, so that both forms of the row have to give the same balances.
        QTest::addColumn<QString>("storedUnder"); // empty: as the till stores it now
        for (const QString &engine : acctEngines()) {
            QTest::addRow("%s: as stored now", qPrintable(engine)) << engine << QString();
            // Older versions stored it under the default cash type.
            QTest::addRow("%s: stored under the default type", qPrintable(engine)) << engine << key("QRIS");
        }
    }
    void oldDebtInASplitFollowsItsParts()
    {
        QFETCH(QString, engine);
        QFETCH(QString, storedUnder);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        AcctReaders b(d, engine);
        // QRIS becomes the default although it takes no part in the payment. If a reader fell back
        // to the default type for the debt payment, the money would appear under QRIS and the
        // texts below would not match.
        d.exec(key("UPDATE jenis_kas SET is_default = CASE WHEN nama = 'QRIS' THEN 1 ELSE 0 END"));
        // A further non-cash type lets the debt be paid by something that is neither the drawer
        // nor the default.
        d.insert(
            key("jenis_kas"), { { key("nama"), key("Transfer") }, { key("is_default"), 0 }, { key("is_active"), 1 } });
        const qint64 kopi = t.addProduct(key("Kopi"), 100, 10000);
        t.addCustomer(key("Dewi"), key("0812555"));
        acctOldCredit(d, "LAMA/1", 20000, "0812555");
        const qint64 shift = b.openShift();
        t.start();
        PenjualanController::TambahArgs a;
        a.jumlah = 1;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
        t.c->setNoHp(key("0812555"));
        t.c->setBayarHutangLamaAktif(true);
        t.c->setBayarHutangLamaText(key("20.000"));
        // The parts add up to the 10,000 cup plus the 20,000 debt, so there is no change and both
        // the sale and the debt are covered.
        t.c->setSplitPayment(true, { splitPart("Kas", 10000), splitPart("Transfer", 20000) });
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        // The payment row names no single type. Its money has to be traced through the parts of
        // the sale it was made with.
        QCOMPARE(d.scalar(key("SELECT jenis_kas FROM pembayaran_hutang")).toString(), key("Split"));
        // Runs after the sale and before the first reader, because the rewritten row must be what
        // the readers see. Without a name the row stays as the till wrote it.
        if (!storedUnder.isEmpty())
            d.exec(key("UPDATE pembayaran_hutang SET jenis_kas = ?"), { storedUnder });
        QCOMPARE(b.expected(shift), key("Kas 10000, Transfer 20000"));
        QCOMPARE(b.listed(shift), key("Kas 10000, Transfer 20000"));
        QCOMPARE(b.dashboard(), key("Kas 10000, Transfer 20000"));
        // The books know just two accounts here: Kas goes to 1-1001, and Transfer goes to 1-1002,
        // the account QRIS money is posted to in the other tests.
        QCOMPARE(b.books(d), key("1-1001 10000, 1-1002 20000"));
        QCOMPARE(acctRupiah(acctOwed(d, "0812555")), key("0"));
    }

    // The shop's drawer has a name of its own: the change of a split and a
    // purchase paid in cash leave it, never a "Kas" the shop does not have,
    // and the books post it to the cash account.
    void changeLeavesTheShopsOwnDrawer_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("drawer");
        for (const QString &engine : acctEngines()) {
            for (const char *drawer : { "Kas Toko", "Laci" })
                QTest::addRow("%s: %s", qPrintable(engine), drawer) << engine << key(drawer);
        }
    }
    void changeLeavesTheShopsOwnDrawer()
    {
        QFETCH(QString, engine);
        QFETCH(QString, drawer);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        AcctReaders b(d, engine);
        // Renamed rather than added, so the database has no type called "Kas" left and an amount
        // booked under that fixed name would stand out in the comparison.
        d.exec(key("UPDATE jenis_kas SET nama = ? WHERE nama = 'Kas'"), { drawer });
        const qint64 roti = t.addProduct(key("Roti"), 100, 60000);
        const qint64 shift = b.openShift();
        t.start();
        PenjualanController::TambahArgs a;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(roti), a));
        // The parts come to 70,000 for a 60,000 product, so 10,000 goes back as change. It must
        // come out of the drawer's 50,000, not out of QRIS, which leaves 40,000 and 20,000.
        t.c->setSplitPayment(true, { splitPart(qPrintable(drawer), 50000), splitPart("QRIS", 20000) });
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        QCOMPARE(rowval::textform::real(d.scalar(key("SELECT kembalian FROM penjualan"))), 10000.0);
        // The purchase names no cash type, so the readers themselves must take its 5,000 from the
        // shop's drawer. It carries the signed-in user, as the shift counts what its own user's
        // till did.
        d.insert(key("pembelian"),
            { { key("no_faktur"), key("PB-1") }, { key("tanggal"), IsoDate::now() },
                { key("created_at"), IsoDate::now() }, { key("created_by"), AuthService::currentUser().value().id },
                { key("total"), 5000.0 }, { key("jenis_transaksi"), key("tunai") },
                { key("supplier"), key("Toko Tepung") } });

        // The drawer holds 50,000 - 10,000 - 5,000 = 35,000. Putting it first works because "Kas
        // Toko" and "Laci" both sort before "QRIS"; a drawer name that sorts later would need the
        // two parts swapped.
        const QString want = drawer + key(" 35000, QRIS 20000");
        QCOMPARE(b.expected(shift), want);
        QCOMPARE(b.listed(shift), want);
        QCOMPARE(b.dashboard(), want);
        QCOMPARE(b.books(d), key("1-1001 35000, 1-1002 20000"));
    }

    // A split sale is turnover of the types that took it.
    void turnoverPerCashTypeCountsSplitParts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("omzet");
        QTest::addColumn<qint64>("trx");
        for (const QString &engine : acctEngines()) {
            // The count is written as qint64(1) because Qt Test checks each value against the type
            // of its column, and a plain 1 is an int.
            QTest::addRow("%s: QRIS", qPrintable(engine))
                << engine << QStringList { key("QRIS") } << key("52000") << qint64(1);
            // 10,000 in cash alone, the split's 8,000 cash part less the 0
            // change, and the 21,975 handed over beside 30,000 from savings.
            QTest::addRow("%s: Kas", qPrintable(engine))
                << engine << QStringList { key("Kas") } << key("39975") << qint64(3);
            // Both parts of one sale make its whole total, counted once.
            QTest::addRow("%s: Kas and QRIS", qPrintable(engine))
                << engine << QStringList { key("Kas"), key("QRIS") } << key("91975") << qint64(3);
        }
    }
    void turnoverPerCashTypeCountsSplitParts()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, types);
        QFETCH(QString, omzet);
        QFETCH(qint64, trx);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        AcctReaders b(d, engine);
        const qint64 kopi = t.addProduct(key("Kopi"), 100, 10000);
        const qint64 roti = t.addProduct(key("Roti"), 100, 60000);
        const qint64 kue = t.addProduct(key("Kue"), 100, 51975);
        const qint64 rina = t.addCustomer(key("Rina"), key("0812777"));
        SetorTabunganRequest in;
        in.idKonsumen = rina;
        in.nominal = 30000;
        in.jenisKas = key("Kas");
        // The deposit is money in the drawer but not turnover. If it were counted, the Kas row
        // would give 69,975 instead of 39,975.
        t.konsumen->setorTabungan(in);
        t.start();
        PenjualanController::TambahArgs a;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
        t.c->setBayarText(key("10.000"));
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        QVERIFY(t.c->tambahAtauEditProduk(t.product(roti), a));
        t.c->setSplitPayment(true, { splitPart("Kas", 8000), splitPart("QRIS", 52000) });
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        // Savings came into no cash type: the shift counts only the 21,975.
        t.c->setSplitPayment(false, {});
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kue), a));
        t.c->setNoHp(key("0812777"));
        t.c->setPakaiTabungan(true);
        // The product costs 51,975, of which 30,000 comes from savings and 21,975 in cash. Asking
        // for Kas and QRIS together therefore gives 10,000 + 60,000 + 21,975 = 91,975, not the
        // 121,975 of the three full prices.
        t.c->setNominalTabunganText(key("30.000"));
        t.c->setBayarText(key("21.975"));
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        const RowTable rows = b.laporan->getLaporanOmzetByKas(QDate::currentDate().toString(Qt::ISODate), types);
        QCOMPARE(acctRupiah(rowval::textform::real(rows.value(0, key("omzet")))), omzet);
        QCOMPARE(rowval::textform::integer(rows.value(0, key("trx"))), trx);
    }

    // With shifts on for this device and no shift open, money the shift
    // counts is refused with the sale's own text; with a shift open it is
    // taken and stamped with it.
    void drawerMoneyNeedsAnOpenShift_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        for (const QString &engine : acctEngines()) {
            for (const char *kind : { "biaya", "setor", "tarik", "retur", "pembelian" })
                QTest::addRow("%s: %s", qPrintable(engine), kind) << engine << key(kind);
        }
    }
    void drawerMoneyNeedsAnOpenShift()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        AcctReaders b(d, engine);
        const qint64 kopi = t.addProduct(key("Kopi"), 100, 10000);
        // The 30,000 of savings gives the withdrawal of 5,000 something to draw on, so it is the
        // missing shift that stops it.
        const qint64 dewi = t.addCustomer(key("Dewi"), key("0812555"), 30000);
        t.start();
        PenjualanController::TambahArgs a;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
        t.c->setBayarText(key("10.000"));
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        // The return needs an earlier sale to refer to. That sale has to be saved before shifts
        // are switched on, or it would be refused itself.
        const QString faktur = d.scalar(key("SELECT no_faktur FROM penjualan")).toString();
        ShiftStamp::setShiftsOn([] { return true; });

        // One writer for both attempts, so the refused and the accepted write carry the same
        // values and differ just in whether a shift is open. The last branch is the return.
        const auto write = [&] {
            if (kind == QLatin1String("biaya")) {
                b.biaya->insertBiaya({ { key("tanggal"), QDate::currentDate().toString(Qt::ISODate) },
                    { key("kategori"), key("Operasional") }, { key("deskripsi"), key("Es batu") },
                    { key("nominal"), 5000 }, { key("jenis_kas"), key("Kas") } });
            } else if (kind == QLatin1String("setor")) {
                SetorTabunganRequest r;
                r.idKonsumen = dewi;
                r.nominal = 5000;
                r.jenisKas = key("Kas");
                t.konsumen->setorTabungan(r);
            } else if (kind == QLatin1String("tarik")) {
                TarikTabunganRequest r;
                r.idKonsumen = dewi;
                r.nominal = 5000;
                r.jenisKas = key("Kas");
                t.konsumen->tarikTabungan(r);
            } else if (kind == QLatin1String("pembelian")) {
                const Row header { { key("no_faktur"), key("PB-1") }, { key("tanggal"), IsoDate::now() },
                    { key("created_at"), IsoDate::now() }, { key("total"), 5000.0 },
                    { key("jenis_transaksi"), key("tunai") }, { key("supplier"), key("Toko Tepung") } };
                // A purchase line holds the figures for stock and cost together with two ready
                // rows, one for the purchase detail and one for the stock movement. The header
                // gives no cash type.
                StokMasukLine line;
                line.idProduk = kopi;
                line.qty = 1;
                line.hargaModal = 5000;
                line.detail = { { key("id_produk"), kopi }, { key("nama_produk"), key("Kopi") }, { key("qty"), 1.0 },
                    { key("harga_modal_per_unit"), 5000.0 }, { key("subtotal"), 5000.0 } };
                line.movement = { { key("id_produk"), kopi }, { key("nama_produk"), key("Kopi") },
                    { key("jenis"), key("IN") }, { key("qty"), 1.0 }, { key("harga_modal"), 5000.0 },
                    { key("referensi"), key("Pembelian") }, { key("no_faktur"), key("PB-1") },
                    { key("no_referensi"), key("PB-1") }, { key("timestamp"), IsoDate::now() } };
                b.pembelian->simpanPembelian(header, { line });
            } else {
                const Row line { { key("id_produk"), kopi }, { key("nama_produk"), key("Kopi") }, { key("qty"), 1.0 },
                    { key("harga_satuan"), 10000.0 }, { key("subtotal"), 10000.0 } };
                const Row header { { key("no_retur"), key("RJ-1") }, { key("no_faktur_asal"), faktur },
                    { key("jenis"), key("JUAL") }, { key("tanggal"), IsoDate::now() },
                    { key("total_nominal"), 10000.0 }, { key("jenis_kas"), key("Kas") } };
                b.retur->insertReturTransaction({ line }, header);
            }
        };
        // Taken after the setup and right before the refused write, so an equal digest afterwards
        // shows that the refusal left nothing half written.
        const auto digest = t.digest();
        try {
            write();
            // Reached when the write went through without a shift. A refusal has to arrive as a
            // DbError carrying the exact text below.
            QFAIL("diterima tanpa sesi kas");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), key("Gagal! Sesi zorvo belum dibuka. Harap buka kas di Beranda."));
        }
        QCOMPARE(t.digest(), digest);
        const qint64 shift = b.openShift();
        write();
        if (kind == QLatin1String("pembelian")) {
            // One row, although the write was tried twice: the refused attempt stored no purchase.
            QCOMPARE(d.scalar(key("SELECT COUNT(*) FROM pembelian")).toLongLong(), 1);
            QCOMPARE(d.scalar(key("SELECT session_id FROM pembelian")).toLongLong(), shift);
            // The shift opens a minute back, so the 10,000 sale made before openShift() counts as
            // well: 10,000 - 5,000 = 5,000.
            QCOMPARE(b.expected(shift), key("Kas 5000"));
            return;
        }
        // A deposit and a withdrawal are both savings movements, so they share the last table.
        const char *table = kind == QLatin1String("biaya") ? "biaya"
            : kind == QLatin1String("retur")               ? "retur"
                                                           : "tabungan_mutasi";
        // MAX passes over rows without a shift, such as those written during the setup. As one
        // shift exists here, its id can come from the second write alone.
        QCOMPARE(d.scalar(QStringLiteral("SELECT MAX(session_id) FROM %1").arg(key(table))).toLongLong(), shift);
    }

    // Two tills on one server: the owner works with shifts, the cashier
    // sells, takes an instalment, pays an expense and refunds a return on a
    // device with shifts off. The owner's shift counts only what her own till
    // took; older rows without a user still count by time.
    void aShiftCountsOnlyItsOwnTill()
    {
        const QString engine = key("mysql");
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        AcctReaders b(d, key("mysql"));
        // Kept so that the stamps can be switched back to the owner after the cashier's part.
        const qint64 owner = AuthService::currentUser().value().id;
        const qint64 kopi = t.addProduct(key("Kopi"), 100, 10000);
        const qint64 shift = b.openShift();
        t.start();
        PenjualanController::TambahArgs a;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
        t.c->setBayarText(key("10.000"));
        QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|')));
        // The till stores who sold it.
        QCOMPARE(d.scalar(key("SELECT created_by FROM penjualan")).toLongLong(), owner);
        QCOMPARE(d.scalar(key("SELECT MAX(id_user) FROM inventory")).toLongLong(), owner);

        // The cashier's device, signed in as another user, no shift.
        const qint64 cashier = d.insert(key("users"),
            { { key("username"), key("kasir2") }, { key("full_name"), key("Kasir Dua") }, { key("role"), key("kasir") },
                { key("pin"), key("4321") }, { key("is_active"), 1 }, { key("created_at"), IsoDate::now() } });
        // Changes whose id is stamped on new rows. This stands in for a second device on the same
        // server; the owner's shift stays open meanwhile and must not pick these rows up.
        ShiftStamp::setSignedInUser([cashier] { return std::optional<qint64>(cashier); });
        for (const char *faktur : { "B/1", "B/2" }) {
            SaleToSave sale;
            sale.header = { { key("no_faktur"), key(faktur) }, { key("tanggal"), IsoDate::now() },
                { key("total"), 7250.0 }, { key("bayar"), 7250.0 }, { key("kembalian"), 0.0 },
                { key("nama"), key("Umum") }, { key("no_hp"), key("00000") }, { key("jenis_kas"), key("Kas") },
                { key("status"), key("completed") }, { key("is_hutang"), 0 } };
            // Saved through the transaction service with a ready header, as the controller belongs
            // to the owner's till. The two sales bring the cashier 14,500.
            t.transaksi->simpanPenjualanLengkap(sale);
        }
        const qint64 owed = acctOldCredit(d, "B/HUTANG", 5000, "0812777");
        // The credit sale itself brought no cash, so the 1,500 paid now is the part that counts.
        // With the expense of 2,000 and the refund of 1,000 the cashier's drawer nets 14,500 +
        // 1,500 - 2,000 - 1,000 = 13,000.
        t.transaksi->bayarCicilan(owed, key("Kas"), 1500);
        b.biaya->insertBiaya(
            { { key("tanggal"), QDate::currentDate().toString(Qt::ISODate) }, { key("kategori"), key("Operasional") },
                { key("deskripsi"), key("Gas") }, { key("nominal"), 2000 }, { key("jenis_kas"), key("Kas") } });
        b.retur->insertReturTransaction(
            { { { key("id_produk"), kopi }, { key("nama_produk"), key("Kopi") }, { key("qty"), 1.0 },
                { key("harga_satuan"), 1000.0 }, { key("subtotal"), 1000.0 } } },
            { { key("no_retur"), key("RJ-B") }, { key("no_faktur_asal"), key("B/1") }, { key("jenis"), key("JUAL") },
                { key("tanggal"), IsoDate::now() }, { key("total_nominal"), 1000.0 },
                { key("jenis_kas"), key("Kas") } });
        // The owner is put back before the shift is read and before the next tests run.
        ShiftStamp::setSignedInUser([owner] { return std::optional<qint64>(owner); });
        QCOMPARE(d.scalar(key("SELECT COUNT(*) FROM penjualan WHERE created_by = ?"), { cashier }).toLongLong(), 2);
        // Each of these tables holds just the cashier's row at this point, so the highest user id
        // is his. The check has to stay ahead of the older rows inserted next.
        for (const char *table : { "pembayaran_hutang", "biaya", "retur" })
            QCOMPARE(d.scalar(QStringLiteral("SELECT MAX(created_by) FROM %1").arg(key(table))).toLongLong(), cashier);
        // Rows of an older version: no user, no shift.
        d.insert(key("penjualan"),
            { { key("no_faktur"), key("OLD/1") }, { key("tanggal"), IsoDate::now() }, { key("total"), 3000.0 },
                { key("bayar"), 3000.0 }, { key("status"), key("completed") }, { key("jenis_kas"), key("Kas") } });
        d.insert(key("biaya"),
            { { key("tanggal"), IsoDate::now() }, { key("kategori"), key("Operasional") },
                { key("deskripsi"), key("Lama") }, { key("nominal"), 500 }, { key("jenis_kas"), key("Kas") } });
        // 10,000 from the owner's sale plus 3,000 - 500 from the older rows, whose dates fall
        // within the shift. The cashier's 13,000 is left out, and it is exactly what the dashboard
        // has on top: 12,500 + 13,000 = 25,500.
        QCOMPARE(b.expected(shift), key("Kas 12500"));
        QCOMPARE(b.listed(shift), key("Kas 12500"));
        // The day's dashboard counts both tills: 10,000 + 14,500 + 3,000
        // sold, 1,500 paid on a debt, 2,500 of expenses, 1,000 refunded.
        QCOMPARE(b.dashboard(), key("Kas 25500"));
    }

    // A mixed day: sales in cash, split, from savings and with old debt,
    // deposits, withdrawals, an expense and a return. The shift, the
    // dashboard and the books agree per cash type.
    void aMixedDayAgreesEverywhere_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void aMixedDayAgreesEverywhere()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        AcctReaders b(d, engine);
        const qint64 kopi = t.addProduct(key("Kopi"), 100, 10000);
        const qint64 dewi = t.addCustomer(key("Dewi"), key("0812555"));
        // This debt is dated outside the shift and has the lowest sale id, which matters for the
        // invoice looked up near the end.
        acctOldCredit(d, "LAMA/1", 20000, "0812555");
        const qint64 shift = b.openShift();
        t.start();
        PenjualanController::TambahArgs a;
        const auto save = [&] { QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|'))); };
        // Cash 10,000.
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
        t.c->setBayarText(key("10.000"));
        save();
        // Split 30,000: Kas 20,000 + QRIS 15,000, 5,000 change from the drawer.
        a.jumlah = 3;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
        // 35,000 for three cups at 10,000. The change comes out of the Kas part, which keeps
        // 15,000, while QRIS keeps its 15,000 in full.
        t.c->setSplitPayment(true, { splitPart("Kas", 20000), splitPart("QRIS", 15000) });
        save();
        // Deposit 40,000, then 10,000 paid 5,000 cash + 5,000 savings.
        SetorTabunganRequest in;
        in.idKonsumen = dewi;
        in.nominal = 40000;
        in.jenisKas = key("Kas");
        t.konsumen->setorTabungan(in);
        a.jumlah = 1;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
        t.c->setNoHp(key("0812555"));
        t.c->setPakaiTabungan(true);
        // The drawer gains just the 5,000 in cash, as the savings part came in with the deposit.
        // The savings fall to 35,000.
        t.c->setNominalTabunganText(key("5.000"));
        t.c->setBayarText(key("5.000"));
        save();
        // 10,000 with the old 20,000 debt, paid by QRIS 30,000.
        QVERIFY(t.c->tambahAtauEditProduk(t.product(kopi), a));
        t.c->setNoHp(key("0812555"));
        // One cash type pays for the cup and the old debt together, so the debt payment must
        // follow it: 10,000 + 20,000 = 30,000, all under QRIS.
        t.c->setJenisKas(key("QRIS"));
        t.c->setBayarHutangLamaAktif(true);
        t.c->setBayarHutangLamaText(key("20.000"));
        t.c->setBayarText(key("30.000"));
        save();
        // Withdrawal 10,000, expense 4,000, a return of one cup 10,000.
        TarikTabunganRequest out;
        out.idKonsumen = dewi;
        out.nominal = 10000;
        out.jenisKas = key("Kas");
        // The savings still hold 35,000, so the 10,000 is covered.
        t.konsumen->tarikTabungan(out);
        b.biaya->insertBiaya(
            { { key("tanggal"), QDate::currentDate().toString(Qt::ISODate) }, { key("kategori"), key("Operasional") },
                { key("deskripsi"), key("Es batu") }, { key("nominal"), 4000 }, { key("jenis_kas"), key("Kas") } });
        // Finds the invoice of the first cash sale for the return. The date limit is needed
        // because the old credit has a lower id, and MIN(id) alone would pick it.
        const QString first = d.scalar(key("SELECT no_faktur FROM penjualan WHERE id = (SELECT MIN(id) FROM "
                                           "penjualan WHERE tanggal >= ?)"),
                                   { b.opened })
                                  .toString();
        b.retur->insertReturTransaction(
            { { { key("id_produk"), kopi }, { key("nama_produk"), key("Kopi") }, { key("qty"), 1.0 },
                { key("harga_satuan"), 10000.0 }, { key("subtotal"), 10000.0 } } },
            { { key("no_retur"), key("RJ-1") }, { key("no_faktur_asal"), first }, { key("jenis"), key("JUAL") },
                { key("tanggal"), IsoDate::now() }, { key("total_nominal"), 10000.0 },
                { key("jenis_kas"), key("Kas") } });

        // Kas: 10 + 20 - 5 + 40 + 5 - 10 - 4 - 10 = 46; QRIS: 15 + 30 = 45.
        const QString want = key("Kas 46000, QRIS 45000");
        // The old debt was paid within the shift, so its 20,000 counts here although the credit
        // sale itself is older.
        QCOMPARE(b.expected(shift), want);
        QCOMPARE(b.listed(shift), want);
        QCOMPARE(b.dashboard(), want);
        // The books reach the same amounts by posting each stored row, with QRIS under 1-1002.
        QCOMPARE(b.books(d), key("1-1001 46000, 1-1002 45000"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included below it.
ZORVO_TEST(TstTillOneAccount)
#include "tst_till_one_account.moc"
