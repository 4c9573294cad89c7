#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"

#include <QTest>

using namespace sales;
using namespace Qt::StringLiterals;

namespace {

struct Contract {
    qint64 id = 0;
    qint64 tenda = 0;
};

Contract storeContract(Database &db, BaseTransaksiRepository &repo, double total, double bayar,
    const QVariant &plannedReturn, bool tracked = true, const QString &noHp = u"0811"_s)
{
    Contract c;
    c.tenda = addProduct(db, u"Tenda"_s, 10, tracked);
    addSerial(db, c.tenda, u"T1"_s);
    SaleToSave rent;
    rent.header = saleHeader(u"0811/budi/00001"_s, total, bayar);
    rent.header.insert(u"nama"_s, u"Budi"_s);
    rent.header.insert(u"no_hp"_s, noHp);
    rent.header.insert(u"is_transaksi_sewa"_s, 1);
    rent.header.insert(u"status_sewa"_s, u"aktif"_s);
    rent.header.insert(u"waktu_kembali_rencana"_s, plannedReturn);
    rent.header.insert(u"catatan_nota"_s, u"lama"_s);
    Row line = saleLine(c.tenda, u"Tenda"_s, 2, 100, u"T1"_s);
    line.insert(u"is_sewa"_s, 1);
    line.insert(u"durasi_sewa"_s, 3.0);
    line.insert(u"satuan_durasi"_s, u"Hari"_s);
    rent.lines = { line };
    c.id = repo.simpanPenjualanLengkap(rent).id;
    return c;
}

} // namespace

class TstSalesRental : public zt::TestCase {
    Q_OBJECT

private slots:
    void listingOrderFilterAndSummary_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void listingOrderFilterAndSummary()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const QString minuteAgo = IsoDate::toText(QDateTime::currentDateTime().addSecs(-60));
        const QString tomorrow = IsoDate::toText(QDateTime::currentDateTime().addDays(1));
        const Contract late = storeContract(*db, *repo, 200, 200, minuteAgo);
        const Contract future = storeContract(*db, *repo, 200, 200, tomorrow);
        const Contract open = storeContract(*db, *repo, 200, 200, QVariant());
        const Contract sameReturn = storeContract(*db, *repo, 200, 200, tomorrow);
        const Contract done = storeContract(*db, *repo, 200, 200, minuteAgo);
        PengembalianSewaInput back;
        back.idPenjualan = done.id;
        repo->prosesPengembalianSewa(back);

        const Rows overdue = repo->getDaftarSewa(u"overdue"_s);
        QCOMPARE(overdue.size(), 1);
        QCOMPARE(overdue.first().value(u"id"_s).toLongLong(), late.id);

        const Rows all = repo->getDaftarSewa(u"semua"_s);
        QList<qint64> ids;
        for (const Row &r : all)
            ids << r.value(u"id"_s).toLongLong();
        QCOMPARE(ids, (QList<qint64> { open.id, late.id, sameReturn.id, future.id, done.id }));
        QCOMPARE(all.first().value(u"items_summary"_s).toString(), u"Tenda (2 Unit x 3 Hari)"_s);
        QCOMPARE(all.first().value(u"sewa_items"_s).toList().size(), 1);
        QCOMPARE(repo->getDaftarSewa(u"selesai"_s).size(), 1);
        QCOMPARE(repo->countActiveSewa(), 4);

        const QDate today = QDate::currentDate();
        QCOMPARE(
            repo->getDaftarSewa(u"semua"_s, QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(0, 0))).size(), 5);
        QCOMPARE(repo->getDaftarSewa(
                         u"semua"_s, QDateTime(today.addDays(1), QTime(0, 0)), QDateTime(today.addDays(2), QTime(0, 0)))
                     .size(),
            0);
    }

    void extension_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("savings");
        QTest::addColumn<int>("hutang");
        QTest::addColumn<double>("savingsLeft");
        for (const char *e : { "sqlite", "mysql" }) {
            const QString en = QString::fromLatin1(e);
            QTest::addRow("%s cash and savings", e) << en << 60.0 << 40.0 << 0 << 10.0;
            QTest::addRow("%s within a dime", e) << en << 99.95 << 0.0 << 0 << 50.0;
            QTest::addRow("%s short", e) << en << 99.0 << 0.0 << 1 << 50.0;
        }
    }
    void extension()
    {
        QFETCH(QString, engine);
        QFETCH(double, cash);
        QFETCH(double, savings);
        QFETCH(int, hutang);
        QFETCH(double, savingsLeft);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        db->insert(
            u"konsumen"_s, { { u"nama"_s, u"Budi"_s }, { u"no_hp"_s, u"0811"_s }, { u"saldo_tabungan"_s, 50.0 } });
        const Contract c = storeContract(*db, *repo, 200, 200, u"2026-01-10T10:00:00.000"_s);
        PerpanjangSewaInput in;
        in.idPenjualan = c.id;
        in.waktuKembaliBaru = QDateTime(QDate(2026, 1, 13), QTime(10, 0));
        in.biayaPerpanjangan = 100;
        in.tambahanDurasi = 4;
        in.satuanDurasi = u"Hari"_s;
        in.bayarTunai = cash;
        in.bayarTabungan = savings;
        in.jenisKas = u"Kas"_s;
        const Row result = repo->perpanjangSewa(in);
        const qint64 extId = result.value(u"id_penjualan"_s).toLongLong();
        const Row ext = *repo->getPenjualanById(extId);
        QCOMPARE(ext.value(u"total"_s).toDouble(), 100.0);
        QCOMPARE(ext.value(u"bayar"_s).toDouble(), cash + savings);
        QCOMPARE(ext.value(u"is_hutang"_s).toLongLong(), hutang);
        QCOMPARE(ext.value(u"status_sewa"_s).toString(), u"perpanjangan"_s);
        QCOMPARE(ext.value(u"waktu_ambil_sewa"_s).toString(), u"2026-01-10T10:00:00.000"_s);
        QCOMPARE(ext.value(u"catatan_nota"_s).toString(), u"Perpanjang Kontrak #0811/budi/00001"_s);
        QVERIFY(result.value(u"no_faktur"_s).toString().startsWith(u"EXT-%1-"_s.arg(c.id)));
        QCOMPARE(result.value(u"no_faktur"_s).toString().size(), QString(u"EXT-%1-123456"_s.arg(c.id)).size());
        QCOMPARE(
            repo->getPenjualanById(c.id)->value(u"waktu_kembali_rencana"_s).toString(), u"2026-01-13T10:00:00.000"_s);
        const Rows lines = repo->getPenjualanDetail(extId);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(u"nama_produk"_s).toString(), u"Tenda (Perpanjang)"_s);
        QCOMPARE(lines.first().value(u"harga"_s).toDouble(), 25.0);
        QCOMPARE(db->scalar(u"SELECT saldo_tabungan FROM konsumen"_s).toDouble(), savingsLeft);
        QCOMPARE(count(*db, u"tabungan_mutasi"_s, u"jenis = 'PAKAI_BELANJA' AND id_penjualan = ?"_s, { extId }),
            savings > 0 ? 1 : 0);
        if (savings > 0)
            QCOMPARE(result.value(u"sisa_saldo_tabungan"_s).toDouble(), savingsLeft);
        else
            QVERIFY(result.value(u"sisa_saldo_tabungan"_s).isNull());
        QCOMPARE(repo->countActiveSewa(), 1); // the extension sale is never "aktif"
    }

    void extensionFailures_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void extensionFailures()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        db->insert(
            u"konsumen"_s, { { u"nama"_s, u"Budi"_s }, { u"no_hp"_s, u"0811"_s }, { u"saldo_tabungan"_s, 10.0 } });
        const Contract c = storeContract(*db, *repo, 200, 200, u"2026-01-10T10:00:00.000"_s);
        const QByteArray before = digest(*db);
        PerpanjangSewaInput in;
        in.idPenjualan = c.id + 99;
        in.waktuKembaliBaru = QDateTime::currentDateTime();
        in.biayaPerpanjangan = 100;
        try {
            repo->perpanjangSewa(in);
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), u"Kontrak sewa tidak ditemukan"_s);
        }
        in.idPenjualan = c.id;
        in.bayarTabungan = 40;
        try {
            repo->perpanjangSewa(in);
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), u"Saldo tabungan pelanggan tidak mencukupi"_s);
        }
        QCOMPARE(digest(*db), before);
    }

    void returnWorkedExample_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void returnWorkedExample()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const Contract c = storeContract(*db, *repo, 200, 170, u"2026-01-10T10:00:00.000"_s);
        QCOMPARE(stockOf(*db, c.tenda), 8.0);
        QCOMPARE(count(*db, u"produk_imei"_s, u"status = 'sold'"_s), 1);
        PengembalianSewaInput in;
        in.idPenjualan = c.id;
        in.bayar = 30;
        in.denda = 50;
        in.biayaTambahan = 20;
        in.labelBiayaTambahan = u"  "_s;
        in.jenisKas = u"Kas"_s;
        in.catatan = u" lecet "_s;
        in.userId = 3;
        repo->prosesPengembalianSewa(in);
        const Row s = *repo->getPenjualanById(c.id);
        QCOMPARE(s.value(u"total"_s).toDouble(), 270.0);
        QCOMPARE(s.value(u"bayar"_s).toDouble(), 270.0);
        QCOMPARE(s.value(u"is_hutang"_s).toLongLong(), 0);
        QCOMPARE(s.value(u"status_sewa"_s).toString(), u"selesai"_s);
        QCOMPARE(s.value(u"denda_sewa"_s).toDouble(), 50.0);
        QCOMPARE(s.value(u"catatan_nota"_s).toString(), u"lama | [Kembali: lecet]"_s);
        QVERIFY(!s.value(u"waktu_kembali_aktual"_s).isNull());
        QCOMPARE(count(*db, u"penjualan_detail"_s, u"id_penjualan = ? AND id_produk = 0"_s, { c.id }), 2);
        QCOMPARE(count(*db, u"penjualan_detail"_s, u"nama_produk = 'Biaya Tambahan / Utilitas'"_s), 1);
        QCOMPARE(count(*db, u"pembayaran_hutang"_s), 1);
        QCOMPARE(stockOf(*db, c.tenda), 10.0);
        const Row in2 = *db->queryOne(u"SELECT * FROM inventory WHERE jenis = 'IN'"_s);
        QCOMPARE(in2.value(u"referensi"_s).toString(), u"Pengembalian Sewa"_s);
        QCOMPARE(in2.value(u"id_user"_s).toLongLong(), 3);
        QCOMPARE(count(*db, u"produk_imei"_s, u"status = 'available' AND id_penjualan IS NULL"_s), 1);

        // A second return changes nothing.
        const QByteArray after = digest(*db);
        repo->prosesPengembalianSewa(in);
        QCOMPARE(digest(*db), after);
    }

    void returnOfUntrackedProductFreesSerials_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void returnOfUntrackedProductFreesSerials()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const Contract c = storeContract(*db, *repo, 200, 200, QVariant(), false);
        PengembalianSewaInput in;
        in.idPenjualan = c.id;
        repo->prosesPengembalianSewa(in);
        QCOMPARE(count(*db, u"inventory"_s), 0);
        QCOMPARE(stockOf(*db, c.tenda), 10.0);
        QCOMPARE(count(*db, u"produk_imei"_s, u"status = 'available'"_s), 1);
    }

    void rentalProducts_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void rentalProducts()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const qint64 a = addProduct(*db, u"Zebra Kostum"_s, 1, true);
        const qint64 b = addProduct(*db, u"Alat Pesta"_s, 1, true);
        addProduct(*db, u"Kopi"_s, 1, true);
        db->exec(u"UPDATE produk SET is_sewa = 1, denda_per_satuan = 5000 WHERE id IN (?, ?)"_s, { a, b });
        const Rows list = repo->getUnitSewaMasterList();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().value(u"nama"_s).toString(), u"Alat Pesta"_s);
        QCOMPARE(list.first().value(u"denda_per_satuan"_s).toDouble(), 5000.0);
    }
};

ZORVO_TEST(TstSalesRental)
#include "tst_sales_rental.moc"
