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
using namespace Qt::StringLiterals;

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
    w.hp = addProduct(db, u"HP"_s, 10, true, 1000000);
    w.kopi = addProduct(db, u"Kopi"_s, 50, true, 3000);
    w.jasa = addProduct(db, u"Jasa"_s, 0, false);
    for (const char *imei : { "S1", "S2", "S3", "S4" })
        addSerial(db, w.hp, QString::fromLatin1(imei));
    w.user = addUser(db);
    db.insert(u"konsumen"_s, { { u"nama"_s, u"Budi"_s }, { u"no_hp"_s, u"0811"_s }, { u"saldo_tabungan"_s, 50000.0 } });

    SaleToSave bill;
    bill.header = saleHeader(u"0811/budi/00001"_s, 20000, 0);
    bill.header.insert(u"status"_s, u"pending"_s);
    bill.header.insert(u"nama"_s, u"Budi"_s);
    bill.header.insert(u"no_hp"_s, u"0811"_s);
    bill.lines = { saleLine(w.kopi, u"Kopi"_s, 2, 10000), saleLine(w.hp, u"HP"_s, 1, 0, u"S3"_s) };
    w.openBill = repo.simpanOpenBillLengkap(bill).id;

    SaleToSave credit;
    credit.header = saleHeader(u"0811/budi/00002"_s, 100000, 40000);
    credit.header.insert(u"nama"_s, u"Budi"_s);
    credit.header.insert(u"no_hp"_s, u"0811"_s);
    credit.header.insert(u"tanggal"_s, u"2026-01-05T10:00:00.000"_s);
    credit.lines = { saleLine(w.kopi, u"Kopi"_s, 10, 10000) };
    w.creditSale = repo.simpanPenjualanLengkap(credit).id;

    SaleToSave paid;
    paid.header = saleHeader(u"0811/budi/00003"_s, 2000000, 2000000, u"Split"_s);
    paid.lines = { saleLine(w.hp, u"HP"_s, 1, 2000000, u"S1"_s), saleLine(w.jasa, u"Jasa"_s, 1, 0) };
    paid.splitPayments = { { { u"jenis_kas"_s, u"Kas"_s }, { u"nominal"_s, 1500000.0 } },
        { { u"jenis_kas"_s, u"QRIS"_s }, { u"nominal"_s, 500000.0 } } };
    w.paidSale = repo.simpanPenjualanLengkap(paid).id;
    db.insert(u"tabungan_mutasi"_s,
        { { u"id_konsumen"_s, 1 }, { u"tanggal"_s, IsoDate::now() }, { u"jenis"_s, u"KEMBALIAN"_s },
            { u"nominal"_s, 5000.0 }, { u"saldo_sebelum"_s, 45000.0 }, { u"saldo_sesudah"_s, 50000.0 },
            { u"id_penjualan"_s, w.paidSale }, { u"jenis_kas"_s, u"Kas"_s } });

    SaleToSave rent;
    rent.header = saleHeader(u"0811/budi/00004"_s, 200000, 170000);
    rent.header.insert(u"nama"_s, u"Budi"_s);
    rent.header.insert(u"no_hp"_s, u"0811"_s);
    rent.header.insert(u"is_transaksi_sewa"_s, 1);
    rent.header.insert(u"status_sewa"_s, u"aktif"_s);
    rent.header.insert(u"waktu_kembali_rencana"_s, u"2026-01-10T10:00:00.000"_s);
    Row line = saleLine(w.hp, u"HP"_s, 1, 200000, u"S2"_s);
    line.insert(u"is_sewa"_s, 1);
    rent.lines = { line };
    w.rental = repo.simpanPenjualanLengkap(rent).id;

    KasSesi s;
    s.userId = w.user;
    s.waktuBuka = IsoDate::now();
    s.createdAt = s.waktuBuka;
    KasSesiPembayaran kas;
    kas.jenisKas = u"Kas"_s;
    kas.saldoAwal = 100000;
    KasSesiPembayaran qris;
    qris.jenisKas = u"QRIS"_s;
    w.shift = shifts.openSession(s, { kas, qris });
    return w;
}

using Operation = std::function<void(BaseTransaksiRepository &, BaseKasSesiRepository &, const World &)>;

SaleToSave newSale(const World &w, std::optional<qint64> replaces)
{
    SaleToSave sale;
    sale.header = saleHeader(u"0811/budi/00001"_s, 2050000, 2050000, u"Split"_s);
    sale.header.insert(u"nama"_s, u"Budi"_s);
    sale.header.insert(u"no_hp"_s, u"0811"_s);
    sale.lines = { saleLine(w.hp, u"HP"_s, 1, 2000000, u"S4"_s), saleLine(w.kopi, u"Kopi"_s, 5, 10000),
        saleLine(w.jasa, u"Jasa"_s, 1, 0) };
    sale.splitPayments = { { { u"jenis_kas"_s, u"Kas"_s }, { u"nominal"_s, 2000000.0 } },
        { { u"jenis_kas"_s, u"QRIS"_s }, { u"nominal"_s, 50000.0 } } };
    sale.replacesOpenBill = replaces;
    sale.tambahKonsumen = true;
    sale.hutangLamaNoHp = u"0811"_s;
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
                    s.header.insert(u"status"_s, u"pending"_s);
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
                    repo.reduceStockFromSale(w.paidSale, u"X"_s, newSale(w, {}).lines);
                } },
            { "cancel held bill", [](auto &repo, auto &, const World &w) { repo.batalOpenBill(w.openBill); } },
            { "instalment",
                [](auto &repo, auto &, const World &w) { repo.bayarCicilan(w.creditSale, u"QRIS"_s, 10000); } },
            { "old debt", [](auto &repo, auto &, const World &) { repo.bayarHutangLama(u"0811"_s, u"Kas"_s, 90000); } },
            { "delete sale", [](auto &repo, auto &, const World &w) { QVERIFY(repo.deletePenjualan(w.paidSale)); } },
            { "delete rental", [](auto &repo, auto &, const World &w) { QVERIFY(repo.deletePenjualan(w.rental)); } },
            { "rental extension",
                [](auto &repo, auto &, const World &w) {
                    PerpanjangSewaInput in;
                    in.idPenjualan = w.rental;
                    in.waktuKembaliBaru = QDateTime::currentDateTime().addDays(3);
                    in.biayaPerpanjangan = 60000;
                    in.tambahanDurasi = 3;
                    in.satuanDurasi = u"Hari"_s;
                    in.biayaTambahan = 5000;
                    in.bayarTunai = 35000;
                    in.bayarTabungan = 30000;
                    in.jenisKas = u"Kas"_s;
                    repo.perpanjangSewa(in);
                } },
            { "rental return",
                [](auto &repo, auto &, const World &w) {
                    PengembalianSewaInput in;
                    in.idPenjualan = w.rental;
                    in.bayar = 30000;
                    in.denda = 50000;
                    in.biayaTambahan = 20000;
                    in.jenisKas = u"Kas"_s;
                    in.catatan = u"lecet"_s;
                    repo.prosesPengembalianSewa(in);
                } },
            { "stock repair", [](auto &repo, auto &, const World &) { QVERIFY(repo.syncMissingStock() > 0); } },
            { "default cash type",
                [](auto &repo, auto &, const World &) {
                    for (const Row &k : repo.getJenisKasList(false)) {
                        if (k.value(u"nama"_s) == u"QRIS"_s)
                            repo.setDefaultJenisKasById(k.value(u"id"_s).toLongLong());
                    }
                } },
            { "open shift",
                [](auto &, auto &shifts, const World &w) {
                    KasSesi s;
                    s.userId = w.user;
                    s.waktuBuka = IsoDate::now();
                    s.createdAt = s.waktuBuka;
                    KasSesiPembayaran a;
                    a.jenisKas = u"Kas"_s;
                    KasSesiPembayaran b;
                    b.jenisKas = u"QRIS"_s;
                    shifts.openSession(s, { a, b });
                } },
            { "close shift",
                [](auto &, auto &shifts, const World &w) {
                    KasSesiPembayaran a;
                    a.jenisKas = u"Kas"_s;
                    a.saldoAkhirAktual = 5;
                    KasSesiPembayaran b;
                    b.jenisKas = u"QRIS"_s;
                    b.saldoAkhirAktual = 7;
                    shifts.closeSession(w.shift, { a, b }, u"tutup"_s, IsoDate::now());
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
            db->exec(u"DELETE FROM inventory"_s); // sales stored without their movements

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
