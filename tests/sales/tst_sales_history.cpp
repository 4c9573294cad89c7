#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"

#include <QTest>

using namespace sales;
using namespace Qt::StringLiterals;

namespace {

qint64 storeSale(BaseTransaksiRepository &repo, const QString &noFaktur, const QString &tanggal, const QString &nama,
    const QString &noHp, const QString &kas = u"Kas"_s)
{
    Row h = saleHeader(noFaktur, 10, 10, kas);
    h.insert(u"tanggal"_s, tanggal);
    h.insert(u"nama"_s, nama);
    h.insert(u"no_hp"_s, noHp);
    Rows none;
    return repo.simpanPenjualan(h, none);
}

QStringList numbers(const Rows &rows)
{
    QStringList list;
    for (const Row &r : rows)
        list << r.value(u"no_faktur"_s).toString();
    return list;
}

void seedHistory(BaseTransaksiRepository &repo)
{
    storeSale(repo, u"00000/guest/00012"_s, u"2026-02-28T23:59:59.999"_s, u"guest"_s, u"00000"_s);
    storeSale(repo, u"10001/budi/00001"_s, u"2026-03-01T00:00:00.000"_s, u"budi santoso"_s, u"0812100012"_s, u"QRIS"_s);
    storeSale(repo, u"00000/guest/00013"_s, u"2026-03-03T23:59:59.999"_s, u"guest"_s, u"00000"_s);
    storeSale(repo, u"00000/guest/00014"_s, u"2026-03-04T00:00:00.000"_s, u"guest"_s, u"00000"_s);
    storeSale(repo, u"77777/sari/00012"_s, u"2026-03-02T12:00:00.000"_s, u"Sari"_s, u"0877"_s, u"QRIS"_s);
}

} // namespace

class TstSalesHistory : public zt::TestCase {
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QDateTime>("awal");
        QTest::addColumn<QDateTime>("akhir");
        QTest::addColumn<QStringList>("kas");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("expectedMysql");
        const QDateTime none;
        const QDateTime mar1(QDate(2026, 3, 1), QTime(0, 0));
        const QDateTime mar3(QDate(2026, 3, 3), QTime(0, 0));
        const QStringList all { u"00000/guest/00014"_s, u"00000/guest/00013"_s, u"77777/sari/00012"_s,
            u"10001/budi/00001"_s, u"00000/guest/00012"_s };
        for (const char *e : { "sqlite", "mysql" }) {
            const QString en = QString::fromLatin1(e);
            QTest::addRow("%s everything, newest first", e)
                << en << QString() << none << none << QStringList() << all << all;
            QTest::addRow("%s five digits: the sequence", e)
                << en << u" 00012 "_s << none << none << QStringList()
                << QStringList { u"77777/sari/00012"_s, u"00000/guest/00012"_s }
                << QStringList { u"77777/sari/00012"_s, u"00000/guest/00012"_s };
            QTest::addRow("%s four digits: number or phone", e)
                << en << u"0001"_s << none << none << QStringList() << all << all;
            QTest::addRow("%s digits of a phone number only", e)
                << en << u"2100"_s << none << none << QStringList() << QStringList { u"10001/budi/00001"_s }
                << QStringList();
            QTest::addRow("%s phone number", e) << en << u"0877"_s << none << none << QStringList()
                                                << QStringList { u"77777/sari/00012"_s } << QStringList();
            QTest::addRow("%s name in capitals", e)
                << en << u"BUDI"_s << none << none << QStringList() << QStringList { u"10001/budi/00001"_s }
                << QStringList { u"10001/budi/00001"_s };
            QTest::addRow("%s wildcard is literal", e)
                << en << u"gu%t"_s << none << none << QStringList() << QStringList() << QStringList();
            QTest::addRow("%s period 1 to 3 March, half open", e)
                << en << QString() << mar1 << mar3 << QStringList()
                << QStringList { u"00000/guest/00013"_s, u"77777/sari/00012"_s, u"10001/budi/00001"_s }
                << QStringList { u"00000/guest/00013"_s, u"77777/sari/00012"_s, u"10001/budi/00001"_s };
            QTest::addRow("%s only a start: no period", e)
                << en << QString() << mar1 << none << QStringList() << all << all;
            QTest::addRow("%s cash types", e) << en << QString() << none << none << QStringList { u"QRIS"_s }
                                              << QStringList { u"77777/sari/00012"_s, u"10001/budi/00001"_s }
                                              << QStringList { u"77777/sari/00012"_s, u"10001/budi/00001"_s };
        }
    }
    void search()
    {
        QFETCH(QString, engine);
        QFETCH(QString, keyword);
        QFETCH(QDateTime, awal);
        QFETCH(QDateTime, akhir);
        QFETCH(QStringList, kas);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, expectedMysql);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        seedHistory(*repo);
        const Rows rows = repo->getRiwayatPenjualan(keyword, { awal, akhir, kas });
        QCOMPARE(numbers(rows), engine == QLatin1String("mysql") ? expectedMysql : expected);
    }

    void adjacentPeriodsNeverShareASale_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void adjacentPeriodsNeverShareASale()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        seedHistory(*repo);
        const QDateTime d1(QDate(2026, 3, 1), QTime(0, 0));
        const QDateTime d3(QDate(2026, 3, 3), QTime(0, 0));
        const QDateTime d4(QDate(2026, 3, 4), QTime(0, 0));
        const QStringList first = numbers(repo->getRiwayatPenjualan({}, { d1, d3, {} }));
        const QStringList second = numbers(repo->getRiwayatPenjualan({}, { d4, d4, {} }));
        QCOMPARE(second, QStringList { u"00000/guest/00014"_s });
        for (const QString &n : second)
            QVERIFY(!first.contains(n));
    }

    void saleAndLines_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void saleAndLines()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 kg = db->insert(u"satuan_produk"_s, { { u"nama"_s, u"KGX"_s } });
        const qint64 beras = addProduct(*db, u"Beras"_s, 10, false);
        db->exec(u"UPDATE produk SET satuan_id = ?, barcode = '899' WHERE id = ?"_s, { kg, beras });
        const qint64 pekerja = db->insert(u"pekerja"_s, { { u"nama"_s, u"Andi"_s } });
        const qint64 salesman = db->insert(u"salesman"_s, { { u"nama"_s, u"Rina"_s } });
        Row h = saleHeader(u"A/b/00001"_s, 10, 10);
        h.insert(u"id_salesman"_s, salesman);
        Rows lines { saleLine(beras, u"Beras"_s, 1, 10), saleLine(beras, u"Beras"_s, 1, 10),
            saleLine(beras, u"Beras"_s, 1, 10), saleLine(999, u"Hilang"_s, 1, 10) };
        lines[0].insert(u"satuan"_s, u"PCS"_s);
        lines[0].insert(u"id_pekerja"_s, pekerja);
        lines[1].insert(u"satuan"_s, u"BUNGKUS"_s);
        lines[3].insert(u"satuan"_s, QVariant());
        const qint64 id = repo->simpanPenjualan(h, lines);
        QCOMPARE(repo->getPenjualanById(id)->value(u"nama_salesman"_s).toString(), u"Rina"_s);
        QVERIFY(!repo->getPenjualanById(id + 50));
        const Rows d = repo->getPenjualanDetail(id);
        QCOMPARE(d.size(), 4);
        QCOMPARE(d[0].value(u"satuan"_s).toString(), u"KGX"_s);
        QCOMPARE(d[0].value(u"nama_pekerja"_s).toString(), u"Andi"_s);
        QCOMPARE(d[0].value(u"barcode"_s).toString(), u"899"_s);
        QCOMPARE(d[1].value(u"satuan"_s).toString(), u"BUNGKUS"_s);
        QCOMPARE(d[2].value(u"satuan"_s).toString(), u"KGX"_s); // the column default "PCS" gives way to the unit
        QCOMPARE(d[3].value(u"satuan"_s).toString(), u"PCS"_s);
        QVERIFY(!d[0].contains(u"satuan_master"_s));
    }

    void deletingASalePutsEverythingBack_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void deletingASalePutsEverythingBack()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 hp = addProduct(*db, u"HP"_s, 5, true, 700);
        const qint64 jasa = addProduct(*db, u"Jasa"_s, 0, false);
        addSerial(*db, hp, u"S1"_s);
        const qint64 budi = db->insert(
            u"konsumen"_s, { { u"nama"_s, u"Budi"_s }, { u"no_hp"_s, u"0811"_s }, { u"saldo_tabungan"_s, 20000.0 } });
        SaleToSave sale;
        sale.header = saleHeader(u"0811/budi/00001"_s, 30, 30, u"Split"_s);
        sale.lines = { saleLine(hp, u"HP"_s, 2, 10, u"S1"_s), saleLine(jasa, u"Jasa"_s, 1, 10) };
        sale.splitPayments = { { { u"jenis_kas"_s, u"Kas"_s }, { u"nominal"_s, 30.0 } } };
        const SavedSale saved = repo->simpanPenjualanLengkap(sale);
        // Savings spent on the sale (15,000) and change put into savings (5,000).
        db->insert(u"tabungan_mutasi"_s,
            { { u"id_konsumen"_s, budi }, { u"tanggal"_s, IsoDate::now() }, { u"jenis"_s, u"PAKAI_BELANJA"_s },
                { u"nominal"_s, 15000.0 }, { u"saldo_sebelum"_s, 30000.0 }, { u"saldo_sesudah"_s, 15000.0 },
                { u"id_penjualan"_s, saved.id } });
        db->insert(u"tabungan_mutasi"_s,
            { { u"id_konsumen"_s, budi }, { u"tanggal"_s, IsoDate::now() }, { u"jenis"_s, u"KEMBALIAN"_s },
                { u"nominal"_s, 5000.0 }, { u"saldo_sebelum"_s, 15000.0 }, { u"saldo_sesudah"_s, 20000.0 },
                { u"id_penjualan"_s, saved.id } });
        repo->bayarCicilan(saved.id, u"Kas"_s, 1);
        QCOMPARE(stockOf(*db, hp), 3.0);

        QVERIFY(repo->deletePenjualan(saved.id));
        QCOMPARE(stockOf(*db, hp), 5.0);
        QCOMPARE(stockOf(*db, jasa), 0.0);
        const Row in = *db->queryOne(u"SELECT * FROM inventory WHERE jenis = 'IN'"_s);
        QCOMPARE(in.value(u"qty"_s).toDouble(), 2.0);
        QCOMPARE(in.value(u"harga_modal"_s).toDouble(), 700.0);
        QCOMPARE(in.value(u"no_faktur"_s).toString(), saved.noFaktur);
        QCOMPARE(count(*db, u"produk_imei"_s, u"status = 'available' AND id_penjualan IS NULL"_s), 1);
        QCOMPARE(db->scalar(u"SELECT saldo_tabungan FROM konsumen WHERE id = ?"_s, { budi }).toDouble(), 30000.0);
        for (const char *t :
            { "penjualan", "penjualan_detail", "penjualan_pembayaran", "pembayaran_hutang", "tabungan_mutasi" })
            QCOMPARE(count(*db, QString::fromLatin1(t)), 0);
        // Gone is gone: a second delete changes nothing and is no error.
        const QByteArray after = digest(*db);
        QVERIFY(repo->deletePenjualan(saved.id));
        QCOMPARE(digest(*db), after);
    }

    void deletingAnActiveRentalPutsItsGoodsBack_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void deletingAnActiveRentalPutsItsGoodsBack()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 tenda = addProduct(*db, u"Tenda"_s, 4, true);
        addSerial(*db, tenda, u"T9"_s);
        SaleToSave rent;
        rent.header = saleHeader(u"A/b/00001"_s, 10, 10);
        rent.header.insert(u"is_transaksi_sewa"_s, 1);
        rent.header.insert(u"status_sewa"_s, u"aktif"_s);
        Row line = saleLine(tenda, u"Tenda"_s, 3, 5, u"T9"_s);
        line.insert(u"is_sewa"_s, 1);
        rent.lines = { line };
        const qint64 id = repo->simpanPenjualanLengkap(rent).id;
        QCOMPARE(stockOf(*db, tenda), 1.0);
        QVERIFY(repo->deletePenjualan(id));
        QCOMPARE(stockOf(*db, tenda), 4.0);
        QCOMPARE(count(*db, u"produk_imei"_s, u"status = 'available'"_s), 1);
        QCOMPARE(repo->countActiveSewa(), 0);
    }

    void deletingAReturnedRentalPutsNothingBackTwice_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void deletingAReturnedRentalPutsNothingBackTwice()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 tenda = addProduct(*db, u"Tenda"_s, 4, true);
        SaleToSave rent;
        rent.header = saleHeader(u"A/b/00001"_s, 10, 10);
        rent.header.insert(u"is_transaksi_sewa"_s, 1);
        rent.header.insert(u"status_sewa"_s, u"aktif"_s);
        Row line = saleLine(tenda, u"Tenda"_s, 2, 5);
        line.insert(u"is_sewa"_s, 1);
        rent.lines = { line };
        const qint64 id = repo->simpanPenjualanLengkap(rent).id;
        QCOMPARE(stockOf(*db, tenda), 2.0);
        PengembalianSewaInput back;
        back.idPenjualan = id;
        repo->prosesPengembalianSewa(back);
        QCOMPARE(stockOf(*db, tenda), 4.0);
        QVERIFY(repo->deletePenjualan(id));
        QCOMPARE(stockOf(*db, tenda), 4.0);
    }
};

ZORVO_TEST(TstSalesHistory)
#include "tst_sales_history.moc"
