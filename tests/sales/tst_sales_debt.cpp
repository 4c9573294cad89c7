#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTest>

using namespace sales;
using namespace Qt::StringLiterals;

namespace {

qint64 creditSale(
    BaseTransaksiRepository &repo, const QString &noHp, const QString &tanggal, double total, double bayar)
{
    Row header = saleHeader(noHp + u"/budi/"_s + tanggal.right(5), total, bayar);
    header.insert(u"no_hp"_s, noHp);
    header.insert(u"nama"_s, u"Budi"_s);
    header.insert(u"tanggal"_s, tanggal);
    header.insert(u"is_hutang"_s, 1);
    Rows none;
    return repo.simpanPenjualan(header, none);
}

} // namespace

class TstSalesDebt : public zt::TestCase {
    Q_OBJECT

private slots:
    void heldBillKeepsSerialsAndCancelPutsStockBack_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void heldBillKeepsSerialsAndCancelPutsStockBack()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 hp = addProduct(*db, u"HP"_s, 5, true, 900);
        const qint64 jasa = addProduct(*db, u"Jasa"_s, 0, false);
        addSerial(*db, hp, u"S1"_s);
        SaleToSave bill;
        bill.header = saleHeader(u"0811/budi/00001"_s, 30, 0);
        bill.header.insert(u"status"_s, u"pending"_s);
        bill.lines = { saleLine(hp, u"HP"_s, 2, 10, u"S1"_s), saleLine(jasa, u"Jasa"_s, 1, 10) };
        const SavedSale saved = repo->simpanOpenBillLengkap(bill);
        QCOMPARE(stockOf(*db, hp), 3.0);
        QCOMPARE(count(*db, u"produk_imei"_s, u"status = 'available'"_s), 1);
        QCOMPARE(repo->getOpenBills().size(), 1);

        repo->batalOpenBill(saved.id);
        QCOMPARE(stockOf(*db, hp), 5.0);
        QCOMPARE(count(*db, u"penjualan"_s), 0);
        QCOMPARE(count(*db, u"penjualan_detail"_s), 0);
        QCOMPARE(count(*db, u"produk_imei"_s, u"status = 'available'"_s), 1);
        const Rows back = db->query(u"SELECT * FROM inventory WHERE jenis = 'IN'"_s);
        QCOMPARE(back.size(), 1); // the untracked service line gets none
        QCOMPARE(back.first().value(u"referensi"_s).toString(), u"Batal Open Bill"_s);
        QCOMPARE(back.first().value(u"no_faktur"_s).toString(), u"OpenBill-Cancel"_s);
        QCOMPARE(back.first().value(u"keterangan"_s).toString(), u"Batal Open Bill #%1"_s.arg(saved.id));
        QCOMPARE(back.first().value(u"harga_modal"_s).toDouble(), 900.0);
        QCOMPARE(back.first().value(u"qty"_s).toDouble(), 2.0);
    }

    void cancellingFreesSerialsTheBillHeld_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void cancellingFreesSerialsTheBillHeld()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 hp = addProduct(*db, u"HP"_s, 5, true);
        addSerial(*db, hp, u"S1"_s);
        // A bill held by an older version, which did mark its serials sold.
        Row header = saleHeader(u"A/b/00001"_s, 10, 0);
        header.insert(u"status"_s, u"pending"_s);
        Rows lines { saleLine(hp, u"HP"_s, 1, 10, u"S1"_s) };
        const qint64 id = repo->simpanPenjualan(header, lines);
        QCOMPARE(count(*db, u"produk_imei"_s, u"status = 'sold'"_s), 1);
        repo->batalOpenBill(id);
        QCOMPARE(
            count(*db, u"produk_imei"_s, u"status = 'available' AND id_penjualan IS NULL AND sold_at IS NULL"_s), 1);
    }

    void reloadedSaleGivesBackItsSavingsAndParts_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void reloadedSaleGivesBackItsSavingsAndParts()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 kopi = addProduct(*db, u"Kopi"_s, 10, true);
        const qint64 budi = db->insert(
            u"konsumen"_s, { { u"nama"_s, u"Budi"_s }, { u"no_hp"_s, u"0811"_s }, { u"saldo_tabungan"_s, 5000.0 } });
        SaleToSave sale;
        sale.header = saleHeader(u"0811/budi/00001"_s, 20000, 20000, u"Split"_s);
        sale.lines = { saleLine(kopi, u"Kopi"_s, 2, 10000) };
        sale.splitPayments = { { { u"jenis_kas"_s, u"Kas"_s }, { u"nominal"_s, 15000.0 } } };
        const qint64 old = repo->simpanPenjualanLengkap(sale).id;
        db->insert(u"tabungan_mutasi"_s,
            { { u"id_konsumen"_s, budi }, { u"tanggal"_s, u"2026-01-01"_s }, { u"jenis"_s, u"PAKAI_BELANJA"_s },
                { u"nominal"_s, 5000.0 }, { u"saldo_sebelum"_s, 10000.0 }, { u"saldo_sesudah"_s, 5000.0 },
                { u"id_penjualan"_s, old } });
        SaleToSave again;
        again.header = saleHeader(u"0811/budi/00002"_s, 10000, 10000);
        again.lines = { saleLine(kopi, u"Kopi"_s, 1, 10000) };
        again.replacesOpenBill = old;
        repo->simpanPenjualanLengkap(again);
        QCOMPARE(count(*db, u"penjualan"_s), 1);
        QCOMPARE(count(*db, u"penjualan_pembayaran"_s), 0);
        QCOMPARE(count(*db, u"tabungan_mutasi"_s), 0);
        QCOMPARE(db->scalar(u"SELECT saldo_tabungan FROM konsumen"_s).toDouble(), 10000.0);
        QCOMPARE(stockOf(*db, kopi), 9.0);
    }

    void heldBillsNewestFirst_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void heldBillsNewestFirst()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        for (const QString &t :
            { u"2026-01-01T10:00:00.000"_s, u"2026-01-03T10:00:00.000"_s, u"2026-01-02T10:00:00.000"_s }) {
            Row h = saleHeader(u"A/b/"_s + t.mid(8, 2), 1, 0);
            h.insert(u"status"_s, u"pending"_s);
            h.insert(u"tanggal"_s, t);
            Rows none;
            repo->simpanOpenBill(h, none);
        }
        Row done = saleHeader(u"A/c/00001"_s, 1, 1);
        Rows none;
        repo->simpanPenjualan(done, none);
        const Rows bills = repo->getOpenBills();
        QCOMPARE(bills.size(), 3);
        QCOMPARE(bills.first().value(u"tanggal"_s).toString(), u"2026-01-03T10:00:00.000"_s);
    }

    void instalment_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("bayar");
        QTest::addColumn<double>("kembalian");
        QTest::addColumn<int>("hutang");
        for (const char *e : { "sqlite", "mysql" }) {
            QTest::addRow("%s part", e) << QString::fromLatin1(e) << 30.0 << 70.0 << 0.0 << 1;
            QTest::addRow("%s exact", e) << QString::fromLatin1(e) << 60.0 << 100.0 << 0.0 << 0;
            QTest::addRow("%s above total", e) << QString::fromLatin1(e) << 75.0 << 115.0 << 15.0 << 0;
        }
    }
    void instalment()
    {
        QFETCH(QString, engine);
        QFETCH(double, amount);
        QFETCH(double, bayar);
        QFETCH(double, kembalian);
        QFETCH(int, hutang);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 id = creditSale(*repo, u"0811"_s, u"2026-01-01T10:00:00.000"_s, 100, 40);
        repo->bayarCicilan(id, u"Tunai"_s, amount);
        const Row s = *repo->getPenjualanById(id);
        QCOMPARE(s.value(u"bayar"_s).toDouble(), bayar);
        QCOMPARE(s.value(u"kembalian"_s).toDouble(), kembalian);
        QCOMPARE(s.value(u"is_hutang"_s).toLongLong(), hutang);
        const Row pay = *db->queryOne(u"SELECT * FROM pembayaran_hutang"_s);
        QCOMPARE(pay.value(u"jumlah"_s).toDouble(), amount);
        // "Tunai" is no cash type of this shop: booked under the default.
        QCOMPARE(pay.value(u"jenis_kas"_s).toString(), u"Kas"_s);
    }

    void instalmentUnderChosenCashTypeAndUnknownSale_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void instalmentUnderChosenCashTypeAndUnknownSale()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        repo->bayarCicilan(999, u"QRIS"_s, 10);
        QCOMPARE(db->scalar(u"SELECT jenis_kas FROM pembayaran_hutang"_s).toString(), u"QRIS"_s);
        QCOMPARE(count(*db, u"penjualan"_s), 0);
    }

    void oldDebtOldestFirst_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void oldDebtOldestFirst()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const qint64 newer = creditSale(*repo, u"0811"_s, u"2026-02-01T10:00:00.000"_s, 100, 0);
        const qint64 older = creditSale(*repo, u"0811"_s, u"2026-01-01T10:00:00.000"_s, 100, 0);
        creditSale(*repo, u"0822"_s, u"2026-01-01T09:00:00.000"_s, 100, 0);
        QCOMPARE(repo->getHutangByNoHp(u"0811"_s).first().value(u"id"_s).toLongLong(), older);

        repo->bayarHutangLama(u"0811"_s, u"QRIS"_s, 150);
        const Row o = *repo->getPenjualanById(older);
        const Row n = *repo->getPenjualanById(newer);
        QCOMPARE(o.value(u"bayar"_s).toDouble(), 100.0);
        QCOMPARE(o.value(u"is_hutang"_s).toLongLong(), 0);
        QCOMPARE(n.value(u"bayar"_s).toDouble(), 50.0);
        QCOMPARE(n.value(u"is_hutang"_s).toLongLong(), 1);
        QCOMPARE(count(*db, u"pembayaran_hutang"_s, u"jenis_kas = 'QRIS'"_s), 2);
        const Rows open = repo->getHutangByNoHp(u"0811"_s);
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().value(u"id"_s).toLongLong(), newer);
    }

    void oldDebtRefusesMoreThanOwed_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("noHp");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("refused");
        for (const char *e : { "sqlite", "mysql" }) {
            QTest::addRow("%s more than owed", e) << QString::fromLatin1(e) << u"0811"_s << 201.0 << true;
            QTest::addRow("%s nothing owed", e) << QString::fromLatin1(e) << u"0899"_s << 10.0 << true;
            QTest::addRow("%s zero", e) << QString::fromLatin1(e) << u"0811"_s << 0.0 << false;
            QTest::addRow("%s nothing owed, zero", e) << QString::fromLatin1(e) << u"0899"_s << 0.0 << false;
        }
    }
    void oldDebtRefusesMoreThanOwed()
    {
        QFETCH(QString, engine);
        QFETCH(QString, noHp);
        QFETCH(double, amount);
        QFETCH(bool, refused);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        creditSale(*repo, u"0811"_s, u"2026-01-01T10:00:00.000"_s, 100, 0);
        creditSale(*repo, u"0811"_s, u"2026-01-02T10:00:00.000"_s, 100, 0);
        const QByteArray before = digest(*db);
        if (refused)
            QVERIFY_THROWS_EXCEPTION(DbError, repo->bayarHutangLama(noHp, u"Kas"_s, amount));
        else
            repo->bayarHutangLama(noHp, u"Kas"_s, amount);
        QCOMPARE(digest(*db), before);
    }

    void oldDebtPaidWithSaleIsPartOfIt_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void oldDebtPaidWithSaleIsPartOfIt()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        creditSale(*repo, u"0811"_s, u"2026-01-01T10:00:00.000"_s, 100, 0);
        const QByteArray before = digest(*db);
        SaleToSave sale;
        sale.header = saleHeader(u"0811/budi/00009"_s, 10, 10);
        sale.hutangLamaNoHp = u"0811"_s;
        sale.hutangLamaJumlah = 500; // refused: the sale is not stored either
        QVERIFY_THROWS_EXCEPTION(DbError, repo->simpanPenjualanLengkap(sale));
        QCOMPARE(digest(*db), before);
        sale.hutangLamaJumlah = 100;
        repo->simpanPenjualanLengkap(sale);
        QVERIFY(repo->getHutangByNoHp(u"0811"_s).isEmpty());
    }
};

ZORVO_TEST(TstSalesDebt)
#include "tst_sales_debt.moc"
