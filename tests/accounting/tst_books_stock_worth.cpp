// The books' stock account holds what the stock report says the shelves are
// worth when a sale line takes nothing from the shelves (a product that keeps
// no stock, a bill-payment voucher) and when the product editor changes what
// a stocked product is worth (a rental unit's count and cost, stock keeping
// switched on or off).
#include "accounting_fixture.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/db_helper.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "helpers/faktur_helper.h"
#include "models/produk_form.h"
#include "reports/report_data.h"
#include "reports/report_data_finance.h"
#include "repositories/base/ledgers.h"
#include "repositories/base/stock_corrections.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/mysql/mysql_produk_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/mysql/mysql_transaksi_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"
#include "repositories/sqlite/sqlite_produk_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"
#include "repositories/sqlite/sqlite_transaksi_repository.h"

#include <QTest>

using namespace books;

namespace {

bool onServer(Database &db)
{
    return db.engine() == QLatin1String("mysql");
}

double figureOf(const QVariant &v)
{
    return rowval::textform::real(v);
}

double accountOf(Database &db, const char *code)
{
    return figureOf(
        db.scalar(S("SELECT COALESCE(SUM(debit), 0) - COALESCE(SUM(kredit), 0) FROM jurnal_detail WHERE kode_akun = ?"),
            { S(code) }));
}

std::unique_ptr<BaseLaporanRepository> laporanOf(Database &db)
{
    if (onServer(db))
        return std::make_unique<MysqlLaporanRepository>(sourceOf(db));
    return std::make_unique<SqliteLaporanRepository>(sourceOf(db));
}

std::unique_ptr<BaseProdukRepository> produkFor(Database &db)
{
    if (onServer(db))
        return std::make_unique<MysqlProdukRepository>(sourceOf(db));
    return std::make_unique<SqliteProdukRepository>(sourceOf(db));
}

// The stock report's total, as its page adds it up.
double stockReportValue(Database &db)
{
    const RowTable rows = laporanOf(db)->getStockBalance();
    double sum = 0;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        sum += ReportData::saldoValue(rows, r);
    return sum;
}

// What the balance sheet shows for the stock account.
double stockOnBalanceSheet(AccountingService &books)
{
    for (const AccountingService::SectionRow &row : books.getLaporanNeraca(S("2099-12-31")).asetList) {
        if (row.coa.kodeAkun == QLatin1String("1-1004"))
            return row.nominal;
    }
    return 0;
}

Row saleLine(const QVariant &id, const char *nama, double jumlah, double harga, double modal, int digital = 0)
{
    return { { S("id_produk"), id }, { S("nama_produk"), S(nama) }, { S("harga"), harga }, { S("jumlah"), jumlah },
        { S("diskon"), 0.0 }, { S("subtotal"), harga * jumlah }, { S("is_digital"), digital },
        { S("harga_modal"), modal } };
}

// A shop whose products are written through the product repository, and
// its books.
struct EditorShop {
    zt::EngineHandle db;
    std::unique_ptr<BaseProdukRepository> produk;
    std::unique_ptr<BaseAkuntansiRepository> repo;
    AccountingService books;

    explicit EditorShop(zt::EngineHandle handle)
        : db(std::move(handle))
        , produk((DBHelper::insertDefaultCoa(*db), produkFor(*db)))
        , repo(akuntansiFor(*db))
        , books(*repo, sourceOf(*db))
    {
    }
};

Row storedProduct(Database &db, qint64 id)
{
    return db.queryOne(S("SELECT * FROM produk WHERE id = ?"), { id }).value_or(Row {});
}

} // namespace

class TstBooksStockWorth : public zt::TestCase {
    Q_OBJECT

    std::unique_ptr<BaseTransaksiRepository> m_transaksi;

private slots:
    void cleanup()
    {
        FakturHelper::setRepo(nullptr);
        m_transaksi.reset();
        zt::TestCase::cleanup();
    }

    // A café day: coffee kept in stock, ice that keeps no stock but carries
    // a cost, and a phone top-up paid from the bill-payment deposit. Only the
    // coffee leaves the stock account; the top-up's cost leaves the deposit;
    // the ice costs nothing, in the books as in the profit report, also when
    // it comes back.
    void linesThatTakeNoStock_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void linesThatTakeNoStock()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        DBHelper::insertDefaultCoa(*db);
        const qint64 kopi = db->insert(S("produk"),
            { { S("nama"), S("Kopi") }, { S("harga_jual"), 15000.0 }, { S("harga_modal"), 4000.0 },
                { S("use_stock"), 1 }, { S("current_stock"), 0.0 } });
        const qint64 es = db->insert(S("produk"),
            { { S("nama"), S("Es Batu") }, { S("harga_jual"), 3000.0 }, { S("harga_modal"), 1000.0 },
                { S("use_stock"), 0 } });
        // The morning's count: 20 cups' worth of coffee at 4.000.
        StockLedger::move(*db,
            { { S("id_produk"), kopi }, { S("nama_produk"), S("Kopi") }, { S("jenis"), S("IN") }, { S("qty"), 20.0 },
                { S("harga_modal"), 4000.0 }, { S("no_faktur"), S("ADJ/1") },
                { S("referensi"), StockCorrections::kReferensiPenyesuaian }, { S("no_referensi"), S("ADJ/1") },
                { S("timestamp"), IsoDate::now() } });

        if (onServer(*db))
            m_transaksi = std::make_unique<MysqlTransaksiRepository>(sourceOf(*db));
        else
            m_transaksi = std::make_unique<SqliteTransaksiRepository>(sourceOf(*db), [] { return S("C-0001"); });
        FakturHelper::setRepo(m_transaksi.get());
        SaleToSave sale;
        sale.header = { { S("no_faktur"), S("INV-C1") }, { S("tanggal"), IsoDate::now() }, { S("subtotal"), 45000.0 },
            { S("diskon_nominal"), 0.0 }, { S("total"), 45000.0 }, { S("bayar"), 45000.0 }, { S("kembalian"), 0.0 },
            { S("is_hutang"), 0 }, { S("jenis_kas"), S("Kas") }, { S("status"), S("completed") } };
        sale.lines = { saleLine(kopi, "Kopi", 2, 15000, 4000), saleLine(es, "Es Batu", 1, 3000, 1000),
            saleLine(qint64(-501), "Pulsa 10.000", 1, 12000, 10000, 1) };
        const qint64 saleId = m_transaksi->simpanPenjualanLengkap(sale).id;

        auto repo = akuntansiFor(*db);
        AccountingService books(*repo, sourceOf(*db));
        books.syncTransactionsToJournal();
        QCOMPARE(stockReportValue(*db), 18 * 4000.0);
        QCOMPARE(accountOf(*db, "1-1004"), 18 * 4000.0);
        QCOMPARE(accountOf(*db, "1-1005"), -10000.0);
        QCOMPARE(accountOf(*db, "5-1001"), 2 * 4000.0 + 10000);
        const QString voucher = S("JRN-PJ-") + QString::number(saleId);
        QVERIFY(linesOf(*db, voucher).contains(S("K 1-1004 8000")));
        QCOMPARE(db->scalar(S("SELECT d.catatan FROM jurnal_detail d JOIN jurnal j ON j.id = d.id_jurnal WHERE "
                              "j.no_jurnal = ? AND d.kode_akun = '1-1005'"),
                       { voucher })
                     .toString(),
            S("Pemakaian Saldo PPOB Faktur INV-C1"));

        // A cup and the ice come back: the cup returns to the shelves at
        // its cost, the ice puts nothing into stock.
        const auto returns = onServer(*db)
            ? std::unique_ptr<BaseReturRepository>(std::make_unique<MysqlReturRepository>(sourceOf(*db)))
            : std::make_unique<SqliteReturRepository>(sourceOf(*db));
        returns->insertReturTransaction(
            { { { S("id_produk"), kopi }, { S("nama_produk"), S("Kopi") }, { S("qty"), 1.0 },
                  { S("harga_satuan"), 15000.0 }, { S("subtotal"), 15000.0 } },
                { { S("id_produk"), es }, { S("nama_produk"), S("Es Batu") }, { S("qty"), 1.0 },
                    { S("harga_satuan"), 3000.0 }, { S("subtotal"), 3000.0 } } },
            { { S("jenis"), S("JUAL") }, { S("no_retur"), S("RJ/C1") }, { S("no_faktur_asal"), S("INV-C1") },
                { S("tanggal"), IsoDate::now() }, { S("total_nominal"), 18000.0 }, { S("jenis_kas"), S("Kas") } });
        books.syncTransactionsToJournal();
        QCOMPARE(stockReportValue(*db), 19 * 4000.0);
        QCOMPARE(accountOf(*db, "1-1004"), 19 * 4000.0);
        QCOMPARE(accountOf(*db, "5-1001"), 4000.0 + 10000);

        // The profit report's cost is the books' cost of sales.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        auto laporan = laporanOf(*db);
        const RowTable rows = laporan->getProfitReport(today, today);
        const ReportData::ProfitDeductions less
            = ReportData::profitDeductions(laporan->getProfitDeductions(today, today));
        double cost = 0;
        QStringList units;
        for (qsizetype r = 0; r < rows.rowCount(); ++r) {
            const double unit = figureOf(rows.value(r, S("harga_modal_satuan")));
            cost += figureOf(rows.value(r, S("qty"))) * unit;
            units << rows.value(r, S("nama_produk")).toString() + u' ' + QString::number(unit, 'f', 0);
        }
        QCOMPARE(units, (QStringList { S("Kopi 4000"), S("Es Batu 0"), S("Pulsa 10.000 10000") }));
        QCOMPARE(cost - less.returModal, accountOf(*db, "5-1001"));
        const ReportData::FakturReport report = ReportData::groupProfit(rows, less);
        const AccountingService::LabaRugi pl = books.getLaporanLabaRugi(today, today);
        QCOMPARE(pl.totalHpp, accountOf(*db, "5-1001"));
        QCOMPARE(pl.labaKotor, report.profit);
        QVERIFY(books.getNeracaSaldo(S("2099-12-31")).isBalanced);
        QCOMPARE(books.syncTransactionsToJournal().total(), 0);
    }

    // A rental unit made with 3 units at 500.000, then its count and its
    // cost edited in the product editor: after each posting run the books
    // hold what the stock report counts, the first units as opening stock.
    void rentalUnitEditedInTheEditor_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void rentalUnitEditedInTheEditor()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        EditorShop shop(std::move(handle));
        const zt::EngineHandle &db = shop.db;
        const auto &produk = shop.produk;
        AccountingService &books = shop.books;

        ProdukForm form;
        form.sewa = true;
        form.nama = S("Tenda Dome");
        form.barcode = S("TND-1");
        form.hargaJual = S("100.000");
        form.hargaModal = S("500.000");
        form.jumlahUnit = S("3");
        const qint64 id = produk->insertProduk(form.toRow(std::nullopt));
        books.syncTransactionsToJournal();
        QCOMPARE(stockReportValue(*db), 1500000.0);
        QCOMPARE(accountOf(*db, "1-1004"), 1500000.0);
        QCOMPARE(accountOf(*db, "3-1001"), -1500000.0);

        struct Edit {
            const char *units;
            const char *cost;
            double worth;
        };
        // More units; a new cost; fewer units at another cost; saved unchanged.
        for (const Edit &e : { Edit { "5", "500.000", 2500000 }, Edit { "5", "600.000", 3000000 },
                 Edit { "2", "450.000", 900000 }, Edit { "2", "450.000", 900000 } }) {
            const Row stored = storedProduct(*db, id);
            ProdukForm edit = ProdukForm::fromRow(stored, true);
            edit.jumlahUnit = S(e.units);
            edit.hargaModal = S(e.cost);
            produk->updateProduk(id, edit.toRow(stored));
            books.syncTransactionsToJournal();
            QCOMPARE(stockReportValue(*db), e.worth);
            QCOMPARE(accountOf(*db, "1-1004"), e.worth);
            QCOMPARE(stockOnBalanceSheet(books), e.worth);
        }
        // The opening stock stays the owner's capital; the rest was a change
        // of the stock's worth. The stock card adds up to the count.
        QCOMPARE(accountOf(*db, "3-1001"), -1500000.0);
        QCOMPARE(accountOf(*db, "6-1006"), 1500000.0 - 900000);
        QCOMPARE(figureOf(db->scalar(S("SELECT SUM(CASE WHEN jenis = 'IN' THEN qty ELSE -qty END) FROM inventory WHERE "
                                       "id_produk = ?"),
                     { id })),
            2.0);
        QVERIFY(books.getNeracaSaldo(S("2099-12-31")).isBalanced);
        QCOMPARE(books.syncTransactionsToJournal().total(), 0);
    }

    // A product with units on file that did not keep stock starts keeping
    // it: its units enter the books; stopping takes them out again. A cost
    // kept by purchases stays read-only in the editor.
    void stockKeepingSwitched_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void stockKeepingSwitched()
    {
        QFETCH(QString, engine);
        auto handle = ZT_OPEN_ENGINE(engine);
        EditorShop shop(std::move(handle));
        const zt::EngineHandle &db = shop.db;
        const auto &produk = shop.produk;
        AccountingService &books = shop.books;
        const qint64 id = db->insert(S("produk"),
            { { S("nama"), S("Gula") }, { S("barcode"), S("GL-1") }, { S("harga_jual"), 15000.0 },
                { S("harga_modal"), 12000.0 }, { S("use_stock"), 0 }, { S("current_stock"), 7.0 } });

        for (const auto &[keep, worth] : { std::pair { true, 84000.0 }, std::pair { false, 0.0 } }) {
            const Row stored = storedProduct(*db, id);
            ProdukForm edit = ProdukForm::fromRow(stored, false);
            edit.useStock = keep;
            edit.hargaModal = S("99.000"); // the read-only field: not taken
            produk->updateProduk(id, edit.toRow(stored));
            QCOMPARE(figureOf(db->scalar(S("SELECT harga_modal FROM produk WHERE id = ?"), { id })), 12000.0);
            QCOMPARE(figureOf(db->scalar(S("SELECT current_stock FROM produk WHERE id = ?"), { id })), 7.0);
            books.syncTransactionsToJournal();
            QCOMPARE(stockReportValue(*db), worth);
            QCOMPARE(accountOf(*db, "1-1004"), worth);
        }
        QCOMPARE(accountOf(*db, "3-1001"), -84000.0);
        QCOMPARE(accountOf(*db, "6-1006"), 84000.0);
    }
};

ZORVO_TEST(TstBooksStockWorth)
#include "tst_books_stock_worth.moc"
