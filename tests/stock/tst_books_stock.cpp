// One account of the stock: after purchases with line discounts, the first
// count of a product, a count short, a carton broken into packs, goods given
// back below their cost, a gift and a sale brought to nothing by its
// discount, the books' stock account holds what the stock report says the
// shelves are worth.
#include "../shell/shell_fixture.h"
#include "engines.h"
#include "stock_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "accounting/accounting_service.h"
#include "database/db_helper.h"
#include "database/row_values.h"
#include "formats/iso_date.h"
#include "helpers/faktur_helper.h"
#include "reports/report_data.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"
#include "repositories/sqlite/sqlite_retur_repository.h"
#include "stock/pembelian_controller.h"
#include "stock/stok_koreksi.h"

#include <QTest>

using stock_test::reposFor;
using zt_shell::ShellSession;

namespace {

QString S(const char *t)
{
    return QString::fromUtf8(t);
}

double real(const QVariant &v)
{
    return rowval::textform::real(v);
}

double accountBalance(Database &db, const char *code)
{
    return real(
        db.scalar(S("SELECT COALESCE(SUM(debit), 0) - COALESCE(SUM(kredit), 0) FROM jurnal_detail WHERE kode_akun = ?"),
            { S(code) }));
}

// The stock report's total, as its page adds it up.
double stockReportValue(BaseLaporanRepository &laporan)
{
    const RowTable rows = laporan.getStockBalance();
    double sum = 0;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        sum += ReportData::saldoValue(rows, r);
    return sum;
}

QVariantMap produkIn(PembelianController &c, const QString &nama)
{
    for (qsizetype r = 0; r < c.semuaProduk().rowCount(); ++r) {
        if (c.semuaProduk().value(r, S("nama")).toString() == nama)
            return c.semuaProduk().row(r);
    }
    return {};
}

Row saleLine(qint64 id, const char *nama, double jumlah, double harga, double modalShown)
{
    return { { S("id_produk"), id }, { S("nama_produk"), S(nama) }, { S("harga"), harga }, { S("jumlah"), jumlah },
        { S("diskon"), 0.0 }, { S("subtotal"), harga * jumlah }, { S("is_digital"), 0 },
        { S("harga_modal"), modalShown } };
}

Row saleHeader(const char *faktur, double subtotal, double diskon)
{
    const double total = subtotal - diskon;
    return { { S("no_faktur"), S(faktur) }, { S("tanggal"), IsoDate::now() }, { S("subtotal"), subtotal },
        { S("diskon_nominal"), diskon }, { S("total"), total }, { S("bayar"), total }, { S("kembalian"), 0.0 },
        { S("is_hutang"), 0 }, { S("jenis_kas"), S("Kas") }, { S("status"), S("completed") } };
}

} // namespace

class TstBooksStock : public zt::TestCase {
    Q_OBJECT

    std::unique_ptr<ShellSession> m_shell;

private slots:
    void init()
    {
        zt::TestCase::init();
        m_shell = std::make_unique<ShellSession>();
        QVERIFY(ShellSession::signIn(S("admin1"), S("admin"), S("Admin")));
    }
    void cleanup()
    {
        m_shell.reset();
        FakturHelper::setRepo(nullptr);
        zt::TestCase::cleanup();
    }

    void booksHoldWhatTheStockReportSays_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void booksHoldWhatTheStockReportSays()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        DBHelper::insertDefaultCoa(*db);
        auto repos = reposFor(engine, *db);
        const bool server = engine == QLatin1String("mysql");
        const qint64 sabun
            = ct::addProduk(*db, { { S("nama"), S("Sabun") }, { S("current_stock"), 0.0 }, { S("harga_modal"), 0.0 } });
        const qint64 dus = ct::addProduk(
            *db, { { S("nama"), S("Kopi Dus") }, { S("current_stock"), 0.0 }, { S("harga_modal"), 0.0 } });
        const qint64 renceng = ct::addProduk(
            *db, { { S("nama"), S("Kopi Renceng") }, { S("current_stock"), 0.0 }, { S("harga_modal"), 0.0 } });
        const qint64 roti = ct::addProduk(
            *db, { { S("nama"), S("Roti") }, { S("current_stock"), 0.0 }, { S("harga_modal"), 2000.0 } });

        // The café's first count of its bread is its opening stock.
        StokKoreksi koreksi(ct::sourceOf(*db));
        koreksi.penyesuaian(roti, 0, 10, S("Stok awal"), QDateTime(QDate(2026, 12, 1), QTime(7, 0)));

        // 10 soaps at 5.000 less 5.000 off the line: each cost 4.500.
        PembelianController beli(repos.pembelian);
        beli.initIfNeeded();
        beli.tambahProdukKeKeranjang(produkIn(beli, S("Sabun")), 5000, 10, QString(), 5000, {});
        beli.tambahProdukKeKeranjang(produkIn(beli, S("Kopi Dus")), 100000, 2, QString(), 10000, {});
        QVERIFY(beli.simpanPembelian().ok);
        QCOMPARE(real(db->scalar(S("SELECT harga_modal FROM produk WHERE id = ?"), { sabun })), 4500.0);
        QCOMPARE(real(db->scalar(S("SELECT harga_modal FROM produk WHERE id = ?"), { dus })), 95000.0);

        // One soap is missing at the count; a carton is broken into packs.
        koreksi.penyesuaian(sabun, 10, 9, S("Hilang"), QDateTime(QDate(2026, 12, 2), QTime(7, 0)));
        koreksi.konversi(dus, 1, renceng, 10, QDateTime(QDate(2026, 12, 2), QTime(8, 0)));

        // Two soaps go back to the supplier, who refunds 4.000 each.
        const auto retur = server
            ? std::unique_ptr<BaseReturRepository>(std::make_unique<MysqlReturRepository>(ct::sourceOf(*db)))
            : std::make_unique<SqliteReturRepository>(ct::sourceOf(*db));
        retur->insertReturTransaction(
            { { { S("id_produk"), sabun }, { S("nama_produk"), S("Sabun") }, { S("qty"), 2.0 },
                { S("harga_satuan"), 4000.0 }, { S("subtotal"), 8000.0 } } },
            { { S("jenis"), S("BELI") }, { S("no_retur"), S("RB/1") }, { S("no_faktur_asal"), S("-") },
                { S("tanggal"), IsoDate::now() }, { S("total_nominal"), 8000.0 }, { S("jenis_kas"), S("Kas") } });

        // A soap sold with a loaf as the promotion's gift, which the till
        // hands over at no cost; and a pack given away by a full discount.
        SaleToSave sale;
        sale.header = saleHeader("INV-G1", 6000, 0);
        sale.lines = { saleLine(sabun, "Sabun", 1, 6000, 4500), saleLine(roti, "Roti", 1, 0, 0) };
        repos.transaksi->simpanPenjualanLengkap(sale);
        SaleToSave free;
        free.header = saleHeader("INV-G2", 12000, 12000);
        free.lines = { saleLine(renceng, "Kopi Renceng", 1, 12000, 9500) };
        const qint64 freeId = repos.transaksi->simpanPenjualanLengkap(free).id;

        // The gift left at its cost, and the line says so.
        QCOMPARE(real(db->scalar(S("SELECT harga_modal FROM penjualan_detail WHERE nama_produk = 'Roti'"))), 2000.0);

        auto akuntansi = server
            ? std::unique_ptr<BaseAkuntansiRepository>(std::make_unique<MysqlAkuntansiRepository>(ct::sourceOf(*db)))
            : std::make_unique<SqliteAkuntansiRepository>(ct::sourceOf(*db));
        AccountingService books(*akuntansi, ct::sourceOf(*db));
        books.syncTransactionsToJournal();

        auto laporan = server
            ? std::unique_ptr<BaseLaporanRepository>(std::make_unique<MysqlLaporanRepository>(ct::sourceOf(*db)))
            : std::make_unique<SqliteLaporanRepository>(ct::sourceOf(*db));
        // 10 loaves at 2.000 less the gift; 6 soaps at 4.500; a carton at
        // 95.000; 9 packs at 9.500.
        const double shelves = 9 * 2000.0 + 6 * 4500.0 + 95000.0 + 9 * 9500.0;
        QCOMPARE(stockReportValue(*laporan), shelves);
        QCOMPARE(accountBalance(*db, "1-1004"), shelves);
        // The opening stock is the owner's capital, the missing soap and the
        // refund below cost a loss on the stock, the gift and the free pack
        // a cost of what was sold.
        QCOMPARE(accountBalance(*db, "3-1001"), -20000.0);
        QCOMPARE(accountBalance(*db, "6-1006"), 4500.0 + 2 * 500.0);
        QCOMPARE(accountBalance(*db, "5-1001"), 4500.0 + 2000.0 + 9500.0);
        QCOMPARE(real(db->scalar(S("SELECT COUNT(*) FROM jurnal WHERE tipe_referensi = 'PENJUALAN' AND "
                                   "id_referensi = ?"),
                     { freeId })),
            1.0);
        // The books balance, and a second run writes nothing.
        QCOMPARE(real(db->scalar(S("SELECT SUM(debit) - SUM(kredit) FROM jurnal_detail"))), 0.0);
        QCOMPARE(books.syncTransactionsToJournal().total(), 0);
    }
};

ZORVO_TEST(TstBooksStock)
#include "tst_books_stock.moc"
