#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"

#include <QTest>
#include <functional>

using namespace sales;

namespace {

// A shop with something of everything a multi-row write touches.
struct World {
    qint64 hp = 0, kopi = 0, jasa = 0, user = 0;
    qint64 openBill = 0, creditSale = 0, paidSale = 0, rental = 0, shift = 0;
};

World seedWorld(Database &db, BaseTransaksiRepository &repo, BaseKasSesiRepository &shifts)
{
    World w;
    seedCashTypes(db);
    w.hp = addProduct(db, QStringLiteral("HP"), 10, true, 1000000);
    w.kopi = addProduct(db, QStringLiteral("Kopi"), 50, true, 3000);
    w.jasa = addProduct(db, QStringLiteral("Jasa"), 0, false);
    for (const char *imei : { "S1", "S2", "S3", "S4" })
        addSerial(db, w.hp, QString::fromLatin1(imei));
    w.user = addUser(db);
    db.insert(QStringLiteral("konsumen"),
        { { QStringLiteral("nama"), QStringLiteral("Budi") }, { QStringLiteral("no_hp"), QStringLiteral("0811") },
            { QStringLiteral("saldo_tabungan"), 50000.0 } });

    SaleToSave bill;
    bill.header = saleHeader(QStringLiteral("0811/budi/00001"), 20000, 0);
    bill.header.insert(QStringLiteral("status"), QStringLiteral("pending"));
    bill.header.insert(QStringLiteral("nama"), QStringLiteral("Budi"));
    bill.header.insert(QStringLiteral("no_hp"), QStringLiteral("0811"));
    bill.lines = { saleLine(w.kopi, QStringLiteral("Kopi"), 2, 10000),
        saleLine(w.hp, QStringLiteral("HP"), 1, 0, QStringLiteral("S3")) };
    w.openBill = repo.simpanOpenBillLengkap(bill).id;

    SaleToSave credit;
    credit.header = saleHeader(QStringLiteral("0811/budi/00002"), 100000, 40000);
    credit.header.insert(QStringLiteral("nama"), QStringLiteral("Budi"));
    credit.header.insert(QStringLiteral("no_hp"), QStringLiteral("0811"));
    credit.header.insert(QStringLiteral("tanggal"), QStringLiteral("2026-01-05T10:00:00.000"));
    credit.lines = { saleLine(w.kopi, QStringLiteral("Kopi"), 10, 10000) };
    w.creditSale = repo.simpanPenjualanLengkap(credit).id;

    SaleToSave paid;
    paid.header = saleHeader(QStringLiteral("0811/budi/00003"), 2000000, 2000000, QStringLiteral("Split"));
    paid.lines = { saleLine(w.hp, QStringLiteral("HP"), 1, 2000000, QStringLiteral("S1")),
        saleLine(w.jasa, QStringLiteral("Jasa"), 1, 0) };
    paid.splitPayments
        = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("nominal"), 1500000.0 } },
              { { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") }, { QStringLiteral("nominal"), 500000.0 } } };
    w.paidSale = repo.simpanPenjualanLengkap(paid).id;
    db.insert(QStringLiteral("tabungan_mutasi"),
        { { QStringLiteral("id_konsumen"), 1 }, { QStringLiteral("tanggal"), IsoDate::now() },
            { QStringLiteral("jenis"), QStringLiteral("KEMBALIAN") }, { QStringLiteral("nominal"), 5000.0 },
            { QStringLiteral("saldo_sebelum"), 45000.0 }, { QStringLiteral("saldo_sesudah"), 50000.0 },
            { QStringLiteral("id_penjualan"), w.paidSale }, { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });

    SaleToSave rent;
    rent.header = saleHeader(QStringLiteral("0811/budi/00004"), 200000, 170000);
    rent.header.insert(QStringLiteral("nama"), QStringLiteral("Budi"));
    rent.header.insert(QStringLiteral("no_hp"), QStringLiteral("0811"));
    rent.header.insert(QStringLiteral("is_transaksi_sewa"), 1);
    rent.header.insert(QStringLiteral("status_sewa"), QStringLiteral("aktif"));
    rent.header.insert(QStringLiteral("waktu_kembali_rencana"), QStringLiteral("2026-01-10T10:00:00.000"));
    Row line = saleLine(w.hp, QStringLiteral("HP"), 1, 200000, QStringLiteral("S2"));
    line.insert(QStringLiteral("is_sewa"), 1);
    rent.lines = { line };
    w.rental = repo.simpanPenjualanLengkap(rent).id;

    KasSesi s;
    s.userId = w.user;
    s.waktuBuka = IsoDate::now();
    s.createdAt = s.waktuBuka;
    KasSesiPembayaran kas;
    kas.jenisKas = QStringLiteral("Kas");
    kas.saldoAwal = 100000;
    KasSesiPembayaran qris;
    qris.jenisKas = QStringLiteral("QRIS");
    w.shift = shifts.openSession(s, { kas, qris });
    return w;
}

using Operation = std::function<void(BaseTransaksiRepository &, BaseKasSesiRepository &, const World &)>;

SaleToSave newSale(const World &w, std::optional<qint64> replaces)
{
    SaleToSave sale;
    sale.header = saleHeader(QStringLiteral("0811/budi/00001"), 2050000, 2050000, QStringLiteral("Split"));
    sale.header.insert(QStringLiteral("nama"), QStringLiteral("Budi"));
    sale.header.insert(QStringLiteral("no_hp"), QStringLiteral("0811"));
    sale.lines = { saleLine(w.hp, QStringLiteral("HP"), 1, 2000000, QStringLiteral("S4")),
        saleLine(w.kopi, QStringLiteral("Kopi"), 5, 10000), saleLine(w.jasa, QStringLiteral("Jasa"), 1, 0) };
    sale.splitPayments
        = { { { QStringLiteral("jenis_kas"), QStringLiteral("Kas") }, { QStringLiteral("nominal"), 2000000.0 } },
              { { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") }, { QStringLiteral("nominal"), 50000.0 } } };
    sale.replacesOpenBill = replaces;
    sale.tambahKonsumen = true;
    sale.hutangLamaNoHp = QStringLiteral("0811");
    sale.hutangLamaJumlah = 30000;
    return sale;
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class TstSalesFaults : public zt::TestCase {
    Q_OBJECT

private slots:
    void everyStatementFailureLeavesTablesAsBefore_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<Operation>("operation");
        const QList<QPair<const char *, Operation>> ops {
            { "whole sale finishing a held bill",
                [](auto &repo, auto &, const World &w) {
                    SaleToSave s = newSale(w, w.openBill);
                    repo.simpanPenjualanLengkap(s);
                } },
            { "held bill stored again",
                [](auto &repo, auto &, const World &w) {
                    SaleToSave s = newSale(w, w.openBill);
                    s.header.insert(QStringLiteral("status"), QStringLiteral("pending"));
                    s.splitPayments.clear();
                    repo.simpanOpenBillLengkap(s);
                } },
            { "sale header and lines",
                [](auto &repo, auto &, const World &w) {
                    SaleToSave s = newSale(w, std::nullopt);
                    repo.simpanPenjualan(s.header, s.lines);
                } },
            { "split parts",
                [](auto &repo, auto &, const World &w) {
                    repo.simpanSplitPayment(w.paidSale, newSale(w, {}).splitPayments);
                } },
            { "stock-out",
                [](auto &repo, auto &, const World &w) {
                    repo.reduceStockFromSale(w.paidSale, QStringLiteral("X"), newSale(w, {}).lines);
                } },
            { "cancel held bill", [](auto &repo, auto &, const World &w) { repo.batalOpenBill(w.openBill); } },
            { "instalment",
                [](auto &repo, auto &, const World &w) {
                    repo.bayarCicilan(w.creditSale, QStringLiteral("QRIS"), 10000);
                } },
            { "old debt",
                [](auto &repo, auto &, const World &) {
                    repo.bayarHutangLama(QStringLiteral("0811"), QStringLiteral("Kas"), 90000);
                } },
            { "delete sale", [](auto &repo, auto &, const World &w) { QVERIFY(repo.deletePenjualan(w.paidSale)); } },
            { "delete rental", [](auto &repo, auto &, const World &w) { QVERIFY(repo.deletePenjualan(w.rental)); } },
            { "rental extension",
                [](auto &repo, auto &, const World &w) {
                    PerpanjangSewaInput in;
                    in.idPenjualan = w.rental;
                    in.waktuKembaliBaru = QDateTime::currentDateTime().addDays(3);
                    in.biayaPerpanjangan = 60000;
                    in.tambahanDurasi = 3;
                    in.satuanDurasi = QStringLiteral("Hari");
                    in.biayaTambahan = 5000;
                    in.bayarTunai = 35000;
                    in.bayarTabungan = 30000;
                    in.jenisKas = QStringLiteral("Kas");
                    repo.perpanjangSewa(in);
                } },
            { "rental return",
                [](auto &repo, auto &, const World &w) {
                    PengembalianSewaInput in;
                    in.idPenjualan = w.rental;
                    in.bayar = 30000;
                    in.denda = 50000;
                    in.biayaTambahan = 20000;
                    in.jenisKas = QStringLiteral("Kas");
                    in.catatan = QStringLiteral("lecet");
                    repo.prosesPengembalianSewa(in);
                } },
            { "stock repair", [](auto &repo, auto &, const World &) { QVERIFY(repo.syncMissingStock() > 0); } },
            { "default cash type",
                [](auto &repo, auto &, const World &) {
                    for (const Row &k : repo.getJenisKasList(false)) {
                        if (k.value(QStringLiteral("nama")) == QStringLiteral("QRIS"))
                            repo.setDefaultJenisKasById(k.value(QStringLiteral("id")).toLongLong());
                    }
                } },
            { "open shift",
                [](auto &, auto &shifts, const World &w) {
                    KasSesi s;
                    s.userId = w.user;
                    s.waktuBuka = IsoDate::now();
                    s.createdAt = s.waktuBuka;
                    KasSesiPembayaran a;
                    a.jenisKas = QStringLiteral("Kas");
                    KasSesiPembayaran b;
                    b.jenisKas = QStringLiteral("QRIS");
                    shifts.openSession(s, { a, b });
                } },
            { "close shift",
                [](auto &, auto &shifts, const World &w) {
                    KasSesiPembayaran a;
                    a.jenisKas = QStringLiteral("Kas");
                    a.saldoAkhirAktual = 5;
                    KasSesiPembayaran b;
                    b.jenisKas = QStringLiteral("QRIS");
                    b.saldoAkhirAktual = 7;
                    shifts.closeSession(w.shift, { a, b }, QStringLiteral("tutup"), IsoDate::now());
                } },
        };
        for (const char *e : { "sqlite", "mysql" }) {
            for (const auto &op : ops)
                QTest::addRow("%s %s", e, op.first) << QString::fromLatin1(e) << op.second;
        }
    }
    void everyStatementFailureLeavesTablesAsBefore()
    {
        QFETCH(QString, engine);
        QFETCH(Operation, operation);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        DatabaseSource source = [&]() -> Database & { return *db; };
        std::unique_ptr<BaseKasSesiRepository> shifts;
        if (engine == QLatin1String("mysql"))
            shifts = std::make_unique<MysqlKasSesiRepository>(source);
        else
            shifts = std::make_unique<SqliteKasSesiRepository>(KasSesiDao(source));
        const World w = seedWorld(*db, *repo, *shifts);
        if (QTest::currentDataTag() == QByteArray(engine.toLatin1() + " stock repair"))
            db->exec(QStringLiteral("DELETE FROM inventory")); // sales stored without their movements

        const QByteArray before = digest(*db);
        int n = 1;
        for (;; ++n) {
            QVERIFY2(n < 500, "the operation never completed");
            db->failStatementForTests(n);
            bool failed = false;
            try {
                operation(*repo, *shifts, w);
            } catch (const DbError &) {
                failed = true;
            }
            db->failStatementForTests(0);
            QCOMPARE(db->transactionDepth(), 0);
            if (!failed)
                break;
            QVERIFY2(
                digest(*db) == before, qPrintable(QStringLiteral("changed after a failure at statement %1").arg(n)));
        }
        // It did fail at every statement before the last, and then did its work.
        QVERIFY(n > 2);
        QVERIFY(digest(*db) != before);
    }
};

ZORVO_TEST(TstSalesFaults)
#include "tst_sales_faults.moc"
