/*
 * Rings up split-payment sales through the till's controller on SQLite and MySQL and checks where
 * the money lands against figures worked out by hand. The data method names each case and its
 * expected texts; the test method turns the name into a cart and payment parts, saves, writes the
 * journal, then compares voucher lines, account totals and dashboard. The helpers flatten amounts
 * into short strings, so a failed comparison shows all the accounts or cash types together. Order
 * matters: the journal is synced before the books are read, and the expense comes after every
 * check that does not expect it.
 */
#include "checkout_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "accounting/accounting_service.h"
#include "database/row_values.h"
#include "formats/text_key.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/mysql/mysql_biaya_repository.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_biaya_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"

#include <QTest>

using namespace till;

namespace {

// Drops decimals and adds no thousands separator, so 12000.0 becomes "12000" and a tiny
// floating-point remainder cannot fail a comparison.
QString rupiah(double v)
{
    return QString::number(v, 'f', 0);
}

// The day's cash per cash type as the dashboard has it: "Kas 12000, QRIS 2500".
QString splitPerType(const QVariantMap &map)
{
    QStringList out;
    // The map iterates in key order, so expected texts list cash types by name, whatever order
    // they were paid in. A type present with 0 is listed too.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out << it.key() + u' ' + rupiah(rowval::textform::real(it.value()));
    return out.join(QStringLiteral(", "));
}

// What the books hold on the drawer and on the non-cash account.
QString cashAccounts(Database &db)
{
    QStringList out;
    // COALESCE turns an account without lines into 0, so both codes appear even when one was not
    // used, as in "1-1002 0" for two cash parts. With no cash part, 1-1001 is 7000 debit less 5000
    // credit, which gives 2000.
    for (const char *code : { "1-1001", "1-1002" })
        out << key(code) + u' '
                + rupiah(
                    rowval::textform::real(db.scalar(key("SELECT COALESCE(SUM(debit), 0) - COALESCE(SUM(kredit), 0) "
                                                         "FROM jurnal_detail WHERE kode_akun = ?"),
                        { key(code) })));
    return out.join(QStringLiteral(", "));
}

// The cash lines of the sale's voucher, in order: "D 1-1001 5000".
QStringList cashLines(Database &db, qint64 sale)
{
    QStringList out;
    // The voucher is found by its number, "JRN-PJ-" plus the sale's id. Lines on other accounts
    // are left out, and a sale without a voucher gives an empty list.
    for (const Row &r : db.query(key("SELECT d.kode_akun, d.debit, d.kredit FROM jurnal_detail d JOIN jurnal j "
                                     "ON j.id = d.id_jurnal WHERE j.no_jurnal = ? AND d.kode_akun IN "
                                     "('1-1001', '1-1002') ORDER BY d.id"),
             { QString(key("JRN-PJ-") + QString::number(sale)) })) {
        const double debit = rowval::textform::real(r.value(key("debit")));
        const double kredit = rowval::textform::real(r.value(key("kredit")));
        // A line without a debit is read as a credit: change out of the drawer with no cash part
        // to absorb it shows as "K 1-1001 5000".
        out << (debit > 0 ? key("D ") : key("K ")) + r.value(key("kode_akun")).toString() + u' '
                + rupiah(debit > 0 ? debit : kredit);
    }
    return out;
}

} // namespace

// A split payment at the till, read back from the books and from the
// dashboard: each part under its own cash type, the change handed back off
// the drawer, and no "Split" anywhere. Each case sells a plain 7,000 in cash
// first, and a 10,000 expense from Kas follows.
class TstTillSplitBooks : public zt::TestCase {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the test method through the _data suffix, and QFETCH looks the
    // columns up by these names and types, so both methods must change together.
    void splitPartsKeepTheirCashTypes_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("saleLines"); // the split sale's cash lines
        QTest::addColumn<QString>("books"); // every voucher's cash
        QTest::addColumn<QString>("dashboard"); // before the expense
        QTest::addColumn<QString>("afterExpense");
        const struct {
            const char *kind;
            QStringList saleLines;
            // The books and the dashboard group money differently. For two cash parts the books
            // put all of it on 1-1001 (7000 + 35000 - 5000 = 37000), while the dashboard keeps Kas
            // 12000 and Tunai 25000 apart; the sum is the same.
            const char *books, *dashboard, *afterExpense;
        } cases[] = {
            // 7,500 paid Kas 5,000 + Transfer BCA 2,500.
            { "as handed over", { key("D 1-1001 5000"), key("D 1-1002 2500") }, "1-1001 12000, 1-1002 2500",
                "Kas 12000, Transfer BCA 2500", "Kas 2000, Transfer BCA 2500" },
            // 30,000 paid Transfer BCA 10,000 + Kas 25,000: 5,000 back from the drawer.
            { "change from the cash part", { key("D 1-1001 20000"), key("D 1-1002 10000") },
                "1-1001 27000, 1-1002 10000", "Kas 27000, Transfer BCA 10000", "Kas 17000, Transfer BCA 10000" },
            // 30,000 paid Kas 10,000 + Tunai 25,000: both are cash on the books;
            // the change leaves the shop's drawer (Kas), whatever the last part.
            { "two cash parts", { key("D 1-1001 30000") }, "1-1001 37000, 1-1002 0", "Kas 12000, Tunai 25000",
                "Kas 2000, Tunai 25000" },
            // 30,000 paid Transfer BCA 35,000: the drawer hands the change out.
            { "no cash part", { key("D 1-1002 35000"), key("K 1-1001 5000") }, "1-1001 2000, 1-1002 35000",
                "Kas 2000, Transfer BCA 35000", "Kas -8000, Transfer BCA 35000" },
            // 10,000 and an old debt of 20,000 paid Kas 20,000 + QRIS 10,000.
            { "old debt paid along", { key("D 1-1002 10000") }, "1-1001 27000, 1-1002 10000", "Kas 27000, QRIS 10000",
                "Kas 17000, QRIS 10000" },
            // 30,000 paid Kas 20,000 + QRIS 15,000, the 5,000 change kept as savings.
            { "change into savings", { key("D 1-1001 15000"), key("D 1-1002 15000") }, "1-1001 27000, 1-1002 15000",
                "Kas 27000, QRIS 15000", "Kas 17000, QRIS 15000" },
        };
        for (const char *engine : { "sqlite", "mysql" }) {
            // The kind is both the row's label and the key the test method branches on, so a
            // renamed or new kind needs its branch there as well.
            for (const auto &c : cases)
                QTest::addRow("%s: %s", engine, c.kind) << key(engine) << key(c.kind) << c.saleLines << key(c.books)
                                                        << key(c.dashboard) << key(c.afterExpense);
        }
    }
    void splitPartsKeepTheirCashTypes()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        QFETCH(QStringList, saleLines);
        QFETCH(QString, books);
        QFETCH(QString, dashboard);
        QFETCH(QString, afterExpense);
        auto handle = ZT_OPEN_ENGINE(engine);
        Till t(std::move(handle), engine);
        Database &d = *t.db;
        for (const char *nama : { "Transfer BCA", "Tunai" })
            d.insert(
                key("jenis_kas"), { { key("nama"), key(nama) }, { key("is_default"), 0 }, { key("is_active"), 1 } });
        const qint64 roti = t.addProduct(key("Roti"), 100, 7000);
        // The cups set the split sale's total: 3 make 7,500, 4 make 10,000 and 12 make 30,000. The
        // expected figures rest on these prices.
        const qint64 kopi = t.addProduct(key("Kopi"), 100, 2500);
        // This phone number ties the customer to the old credit sale below and to the cases that
        // pay the debt or keep change as savings.
        t.addCustomer(key("Bu Rina"), key("0812777"));
        // A credit sale of 20,000 from an earlier month.
        d.insert(key("penjualan"),
            { { key("no_faktur"), key("LAMA/1") }, { key("tanggal"), key("2026-01-01T10:00:00.000") },
                { key("total"), 20000.0 }, { key("bayar"), 0.0 }, { key("is_hutang"), 1 },
                { key("no_hp"), key("0812777") }, { key("nama"), key("Bu Rina") }, { key("status"), key("completed") },
                { key("jenis_kas"), key("Kas") } });
        t.start();
        const auto sell = [&](qint64 produk, int count) {
            PenjualanController::TambahArgs a;
            a.jumlah = count;
            QVERIFY(t.c->tambahAtauEditProduk(t.product(produk), a));
        };
        // When the till refuses the sale, its own notices become the failure message.
        const auto save = [&] { QVERIFY2(t.c->simpanTransaksi(false), qPrintable(t.noticeTexts().join(u'|'))); };
        sell(roti, 1);
        // The dot groups thousands: this is exactly 7,000, so the first sale leaves no change.
        t.c->setBayarText(key("7.000"));
        save();

        Rows parts;
        if (kind == QLatin1String("as handed over")) {
            sell(kopi, 3);
            parts = { splitPart("Kas", 5000), splitPart("Transfer BCA", 2500) };
        } else if (kind == QLatin1String("old debt paid along")) {
            sell(kopi, 4);
            t.c->setNoHp(key("0812777"));
            t.c->setBayarHutangLamaAktif(true);
            t.c->setBayarHutangLamaText(key("20.000"));
            // The parts add up to 10,000 for the cart plus 20,000 of debt, so there is no change.
            // The sale's own voucher is expected to hold just the QRIS 10,000; the Kas 20,000
            // still counts in the account total, 7000 + 20000 = 27000.
            parts = { splitPart("Kas", 20000), splitPart("QRIS", 10000) };
        } else {
            sell(kopi, 12);
            if (kind == QLatin1String("change from the cash part"))
                parts = { splitPart("Transfer BCA", 10000), splitPart("Kas", 25000) };
            else if (kind == QLatin1String("two cash parts"))
                parts = { splitPart("Kas", 10000), splitPart("Tunai", 25000) };
            else if (kind == QLatin1String("no cash part"))
                parts = { splitPart("Transfer BCA", 35000) };
            else {
                // The 5,000 change stays in the drawer as this customer's savings, so Kas ends at
                // 7000 + 20000 = 27000. The sale's voucher shows 15000 on 1-1001, and the account
                // total includes the other 5000.
                t.c->setNoHp(key("0812777"));
                t.c->setKembalianKeTabungan(true);
                parts = { splitPart("Kas", 20000), splitPart("QRIS", 15000) };
            }
        }
        t.c->setSplitPayment(true, parts);
        save();
        // The split sale is the last row inserted, after the old credit sale and the plain one, so
        // the highest id is its own. The sale row itself carries "Split"; the checks below show
        // that the reports resolve it into the parts.
        const qint64 split = d.scalar(key("SELECT MAX(id) FROM penjualan")).toLongLong();
        QCOMPARE(d.scalar(key("SELECT jenis_kas FROM penjualan WHERE id = ?"), { split }).toString(), key("Split"));

        const DatabaseSource source = [&d]() -> Database & { return d; };
        std::unique_ptr<BaseAkuntansiRepository> akuntansi;
        std::unique_ptr<BaseLaporanRepository> laporan;
        std::unique_ptr<BaseBiayaRepository> biaya;
        if (engine == QLatin1String("mysql")) {
            akuntansi = std::make_unique<MysqlAkuntansiRepository>(source);
            laporan = std::make_unique<MysqlLaporanRepository>(source);
            biaya = std::make_unique<MysqlBiayaRepository>(source);
        } else {
            akuntansi = std::make_unique<SqliteAkuntansiRepository>(source);
            laporan = std::make_unique<SqliteLaporanRepository>(source);
            biaya = std::make_unique<SqliteBiayaRepository>(source);
        }
        AccountingService journal(*akuntansi, source);
        journal.syncTransactionsToJournal();
        // Order counts here: when the drawer has a debit it comes first, even where the transfer
        // was handed over before the cash.
        QCOMPARE(cashLines(d, split), saleLines);
        QCOMPARE(cashAccounts(d), books);
        // Every voucher balances, and none names "Split".
        QCOMPARE(rowval::textform::integer(d.scalar(key("SELECT COUNT(*) FROM jurnal j WHERE ABS(j.total_debit - "
                                                        "j.total_kredit) > 0.001 OR ABS(j.total_debit - (SELECT "
                                                        "SUM(x.debit) FROM jurnal_detail x WHERE x.id_jurnal = j.id)) "
                                                        "> 0.001"))),
            qint64(0));
        // The far-off date brings every voucher written so far into the balance.
        QVERIFY(journal.getNeracaSaldo(key("2099-12-31")).isBalanced);
        // A second run writes nothing more.
        QCOMPARE(journal.syncTransactionsToJournal().total(), 0);
        QCOMPARE(cashAccounts(d), books);

        // Read before the expense is added, so the map holds the takings of the two sales alone.
        const QVariantMap kas = laporan->getRingkasanDashboard().value(key("kasHariIni")).toMap();
        QCOMPARE(splitPerType(kas), dashboard);
        // Each cash type's detail adds up to its figure.
        for (auto it = kas.cbegin(); it != kas.cend(); ++it) {
            const QVariantMap detail = laporan->getKasDetail(it.key());
            // Sales, debt payments and purchase returns bring money in; expenses and sales returns
            // take it out.
            const double saldo = detail.value(key("penjualan")).toDouble() + detail.value(key("bayarHutang")).toDouble()
                + detail.value(key("returBeli")).toDouble() - detail.value(key("biaya")).toDouble()
                - detail.value(key("returJual")).toDouble();
            QCOMPARE(rupiah(saldo), rupiah(it.value().toDouble()));
        }
        // Dated today so that it falls into the day's cash. It takes 10000 off Kas in each case
        // and nothing off the other types, and Kas may go below zero: 2000 becomes -8000 when
        // there was no cash part.
        biaya->insertBiaya(
            { { key("tanggal"), QDate::currentDate().toString(Qt::ISODate) }, { key("kategori"), key("Operasional") },
                { key("deskripsi"), key("Es batu") }, { key("nominal"), 10000 }, { key("jenis_kas"), key("Kas") } });
        QCOMPARE(splitPerType(laporan->getRingkasanDashboard().value(key("kasHariIni")).toMap()), afterExpense);
    }
};

ZORVO_TEST(TstTillSplitBooks)
#include "tst_till_split_books.moc"
