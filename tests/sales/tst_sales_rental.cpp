/*
 * Takes rental contracts through listing, extension, return and the rental product list, on SQLite
 * and MySQL. Most tests store a contract with storeContract, which saves it as an ordinary sale
 * marked as an active rental and hands back the ids of the sale and its product. They then extend
 * or return it and read the sale, its lines, stock, serials, savings and payments to see what
 * moved. Where a request is refused, or a return is repeated, a digest of the database taken
 * beforehand must still match afterwards.
 */
#include "engines.h"
#include "sales_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"

#include <QTest>

using namespace sales;

namespace {

// The sale id of a stored contract and the id of the product rented out in it.
struct Contract {
    qint64 id = 0;
    qint64 tenda = 0;
};

// Each call adds its own product with 10 in stock and a serial T1, so contracts in one test do not
// draw on each other's stock. With tracked set, the rental takes 2 and leaves 8. A null
// plannedReturn makes a contract without an agreed return time.
Contract storeContract(Database &db, BaseTransaksiRepository &repo, double total, double bayar,
    const QVariant &plannedReturn, bool tracked = true, const QString &noHp = QStringLiteral("0811"))
{
    Contract c;
    c.tenda = addProduct(db, QStringLiteral("Tenda"), 10, tracked);
    addSerial(db, c.tenda, QStringLiteral("T1"));
    SaleToSave rent;
    rent.header = saleHeader(QStringLiteral("0811/budi/00001"), total, bayar);
    rent.header.insert(QStringLiteral("nama"), QStringLiteral("Budi"));
    rent.header.insert(QStringLiteral("no_hp"), noHp);
    rent.header.insert(QStringLiteral("is_transaksi_sewa"), 1);
    rent.header.insert(QStringLiteral("status_sewa"), QStringLiteral("aktif"));
    rent.header.insert(QStringLiteral("waktu_kembali_rencana"), plannedReturn);
    // An existing note, so that the return test can see it kept and added to.
    rent.header.insert(QStringLiteral("catatan_nota"), QStringLiteral("lama"));
    // 2 x 100 is the total of 200 that the callers pass in.
    Row line = saleLine(c.tenda, QStringLiteral("Tenda"), 2, 100, QStringLiteral("T1"));
    line.insert(QStringLiteral("is_sewa"), 1);
    // Quantity and duration together produce the listing text "2 Unit x 3 Hari".
    line.insert(QStringLiteral("durasi_sewa"), 3.0);
    line.insert(QStringLiteral("satuan_durasi"), QStringLiteral("Hari"));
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
    // Five contracts cover the sorting cases: overdue, two with the same planned return, one
    // without any, and one already returned.
    void listingOrderFilterAndSummary()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const QString minuteAgo = IsoDate::toText(QDateTime::currentDateTime().addSecs(-60));
        // Computed once so that two contracts share exactly the same planned return and the order
        // between them rests on the tie-break.
        const QString tomorrow = IsoDate::toText(QDateTime::currentDateTime().addDays(1));
        const Contract late = storeContract(*db, *repo, 200, 200, minuteAgo);
        const Contract future = storeContract(*db, *repo, 200, 200, tomorrow);
        const Contract open = storeContract(*db, *repo, 200, 200, QVariant());
        const Contract sameReturn = storeContract(*db, *repo, 200, 200, tomorrow);
        // Same planned return as the overdue contract; being returned is what keeps it out of the
        // overdue list and moves it to the end.
        const Contract done = storeContract(*db, *repo, 200, 200, minuteAgo);
        PengembalianSewaInput back;
        back.idPenjualan = done.id;
        repo->prosesPengembalianSewa(back);

        const Rows overdue = repo->getDaftarSewa(QStringLiteral("overdue"));
        QCOMPARE(overdue.size(), 1);
        QCOMPARE(overdue.first().value(QStringLiteral("id")).toLongLong(), late.id);

        const Rows all = repo->getDaftarSewa(QStringLiteral("semua"));
        QList<qint64> ids;
        for (const Row &r : all)
            ids << r.value(QStringLiteral("id")).toLongLong();
        // The contract without a planned return comes first, then the earliest planned return. Of
        // the two due tomorrow the one stored later leads, and the returned contract is last
        // although its time has passed.
        QCOMPARE(ids, (QList<qint64> { open.id, late.id, sameReturn.id, future.id, done.id }));
        QCOMPARE(
            all.first().value(QStringLiteral("items_summary")).toString(), QStringLiteral("Tenda (2 Unit x 3 Hari)"));
        QCOMPARE(all.first().value(QStringLiteral("sewa_items")).toList().size(), 1);
        QCOMPARE(repo->getDaftarSewa(QStringLiteral("selesai")).size(), 1);
        // Five contracts less the returned one; the overdue contract still counts as active.
        QCOMPARE(repo->countActiveSewa(), 4);

        // The same midnight as start and end covers the whole of today. The contracts are found by
        // when they were made, not by their planned return: the next check asks for tomorrow, when
        // two are due back, and expects none.
        const QDate today = QDate::currentDate();
        QCOMPARE(
            repo->getDaftarSewa(QStringLiteral("semua"), QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(0, 0)))
                .size(),
            5);
        QCOMPARE(repo->getDaftarSewa(QStringLiteral("semua"), QDateTime(today.addDays(1), QTime(0, 0)),
                         QDateTime(today.addDays(2), QTime(0, 0)))
                     .size(),
            0);
    }

    // The extension costs 100 and the customer has 50 in savings. The rows vary the payment around
    // the point where rounding to whole rupiah decides whether a debt remains.
    void extension_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("savings");
        QTest::addColumn<int>("hutang");
        QTest::addColumn<double>("savingsLeft");
        QTest::addColumn<double>("stored"); // bayar in whole rupiah
        for (const char *e : { "sqlite", "mysql" }) {
            const QString en = QString::fromLatin1(e);
            // 60 in cash and 40 from savings pay the full 100 and leave 50 - 40 = 10 in savings.
            QTest::addRow("%s cash and savings", e) << en << 60.0 << 40.0 << 0 << 10.0 << 100.0;
            QTest::addRow("%s within a dime", e) << en << 99.95 << 0.0 << 0 << 50.0 << 100.0;
            // 99.5 is stored as 100, so nothing is owed.
            QTest::addRow("%s half a rupiah short rounds up", e) << en << 99.5 << 0.0 << 0 << 50.0 << 100.0;
            // 99.4999 is stored as 99, which leaves 1 of the 100 owed and marks the sale as a
            // debt.
            QTest::addRow("%s just under half short", e) << en << 99.4999 << 0.0 << 1 << 50.0 << 99.0;
            QTest::addRow("%s short", e) << en << 99.0 << 0.0 << 1 << 50.0 << 99.0;
        }
    }
    // An extension is stored as a sale of its own, linked to the contract by its note and invoice
    // number, while the contract itself gets the new return time.
    void extension()
    {
        QFETCH(QString, engine);
        QFETCH(double, cash);
        QFETCH(double, savings);
        QFETCH(int, hutang);
        QFETCH(double, savingsLeft);
        QFETCH(double, stored);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        // The phone number equals the contract's default one, which ties these savings to the
        // customer renting.
        db->insert(QStringLiteral("konsumen"),
            { { QStringLiteral("nama"), QStringLiteral("Budi") }, { QStringLiteral("no_hp"), QStringLiteral("0811") },
                { QStringLiteral("saldo_tabungan"), 50.0 } });
        const Contract c = storeContract(*db, *repo, 200, 200, QStringLiteral("2026-01-10T10:00:00.000"));
        PerpanjangSewaInput in;
        in.idPenjualan = c.id;
        // Three days after the planned return, while tambahanDurasi below says 4. The line price
        // shows which of the two is used.
        in.waktuKembaliBaru = QDateTime(QDate(2026, 1, 13), QTime(10, 0));
        in.biayaPerpanjangan = 100;
        in.tambahanDurasi = 4;
        in.satuanDurasi = QStringLiteral("Hari");
        in.bayarTunai = cash;
        in.bayarTabungan = savings;
        in.jenisKas = QStringLiteral("Kas");
        const Row result = repo->perpanjangSewa(in);
        const qint64 extId = result.value(QStringLiteral("id_penjualan")).toLongLong();
        const Row ext = *repo->getPenjualanById(extId);
        QCOMPARE(ext.value(QStringLiteral("total")).toDouble(), 100.0);
        QCOMPARE(ext.value(QStringLiteral("bayar")).toDouble(), stored);
        QCOMPARE(ext.value(QStringLiteral("is_hutang")).toLongLong(), hutang);
        // A status of its own keeps the extension from being taken for a second contract with
        // goods outside.
        QCOMPARE(ext.value(QStringLiteral("status_sewa")).toString(), QStringLiteral("perpanjangan"));
        // The extension starts where the old agreement ended, at the contract's former planned
        // return.
        QCOMPARE(ext.value(QStringLiteral("waktu_ambil_sewa")).toString(), QStringLiteral("2026-01-10T10:00:00.000"));
        QCOMPARE(ext.value(QStringLiteral("catatan_nota")).toString(),
            QStringLiteral("Perpanjang Kontrak #0811/budi/00001"));
        QVERIFY(result.value(QStringLiteral("no_faktur")).toString().startsWith(QStringLiteral("EXT-%1-").arg(c.id)));
        // The digits after the second dash are not predictable here, so the test checks just that
        // there are as many characters as in "123456".
        QCOMPARE(result.value(QStringLiteral("no_faktur")).toString().size(),
            QString(QStringLiteral("EXT-%1-123456").arg(c.id)).size());
        // The contract's own planned return has moved to the new time.
        QCOMPARE(repo->getPenjualanById(c.id)->value(QStringLiteral("waktu_kembali_rencana")).toString(),
            QStringLiteral("2026-01-13T10:00:00.000"));
        const Rows lines = repo->getPenjualanDetail(extId);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(QStringLiteral("nama_produk")).toString(), QStringLiteral("Tenda (Perpanjang)"));
        // The fee of 100 divided by the 4 units of added duration. The three days between the two
        // dates would give about 33.
        QCOMPARE(lines.first().value(QStringLiteral("harga")).toDouble(), 25.0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT saldo_tabungan FROM konsumen")).toDouble(), savingsLeft);
        // Paying from savings leaves one movement tied to the extension sale; a cash-only
        // extension leaves none.
        QCOMPARE(count(*db, QStringLiteral("tabungan_mutasi"),
                     QStringLiteral("jenis = 'PAKAI_BELANJA' AND id_penjualan = ?"), { extId }),
            savings > 0 ? 1 : 0);
        // The remaining balance is reported when savings were used and is null otherwise, so a
        // caller can tell "not used" from a balance of zero.
        if (savings > 0)
            QCOMPARE(result.value(QStringLiteral("sisa_saldo_tabungan")).toDouble(), savingsLeft);
        else
            QVERIFY(result.value(QStringLiteral("sisa_saldo_tabungan")).isNull());
        QCOMPARE(repo->countActiveSewa(), 1); // the extension sale is never "aktif"
    }

    void extensionFailures_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Two refusals, an unknown contract and too little in savings, and neither may leave a trace
    // in the database.
    void extensionFailures()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        db->insert(QStringLiteral("konsumen"),
            { { QStringLiteral("nama"), QStringLiteral("Budi") }, { QStringLiteral("no_hp"), QStringLiteral("0811") },
                { QStringLiteral("saldo_tabungan"), 10.0 } });
        const Contract c = storeContract(*db, *repo, 200, 200, QStringLiteral("2026-01-10T10:00:00.000"));
        // Taken after the setup, so any later difference comes from the refused extensions.
        const QByteArray before = digest(*db);
        PerpanjangSewaInput in;
        // An id that no contract in this test has.
        in.idPenjualan = c.id + 99;
        in.waktuKembaliBaru = QDateTime::currentDateTime();
        in.biayaPerpanjangan = 100;
        try {
            repo->perpanjangSewa(in);
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("Kontrak sewa tidak ditemukan"));
        }
        in.idPenjualan = c.id;
        // Asks for 40 from a balance of 10. The contract now exists, so this request gets past the
        // first check and fails on the savings.
        in.bayarTabungan = 40;
        try {
            repo->perpanjangSewa(in);
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("Saldo tabungan pelanggan tidak mencukupi"));
        }
        QCOMPARE(digest(*db), before);
    }

    void returnWorkedExample_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Follows one return with every amount filled in: 200 rent with 170 paid, the remaining 30
    // paid now, a fine of 50 and an extra cost of 20.
    void returnWorkedExample()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const Contract c = storeContract(*db, *repo, 200, 170, QStringLiteral("2026-01-10T10:00:00.000"));
        // 10 in stock less the 2 rented out; the serial counts as sold while the goods are away.
        QCOMPARE(stockOf(*db, c.tenda), 8.0);
        QCOMPARE(count(*db, QStringLiteral("produk_imei"), QStringLiteral("status = 'sold'")), 1);
        PengembalianSewaInput in;
        in.idPenjualan = c.id;
        // Pays off the rent alone. The fine and the extra cost are not part of this amount.
        in.bayar = 30;
        in.denda = 50;
        in.biayaTambahan = 20;
        // A label of nothing but spaces counts as empty, so the line must get the default name
        // checked further down.
        in.labelBiayaTambahan = QStringLiteral("  ");
        in.jenisKas = QStringLiteral("Kas");
        // The spaces at both ends must be gone when the note is added to the contract.
        in.catatan = QStringLiteral(" lecet ");
        in.userId = 3;
        repo->prosesPengembalianSewa(in);
        const Row s = *repo->getPenjualanById(c.id);
        // 200 + 50 + 20 = 270.
        QCOMPARE(s.value(QStringLiteral("total")).toDouble(), 270.0);
        // 170 + 30 + 50 + 20 = 270. The fine and the extra count as paid in the same step, so no
        // debt remains.
        QCOMPARE(s.value(QStringLiteral("bayar")).toDouble(), 270.0);
        QCOMPARE(s.value(QStringLiteral("is_hutang")).toLongLong(), 0);
        QCOMPARE(s.value(QStringLiteral("status_sewa")).toString(), QStringLiteral("selesai"));
        QCOMPARE(s.value(QStringLiteral("denda_sewa")).toDouble(), 50.0);
        // The old note stays in front and the return note follows it.
        QCOMPARE(s.value(QStringLiteral("catatan_nota")).toString(), QStringLiteral("lama | [Kembali: lecet]"));
        QVERIFY(!s.value(QStringLiteral("waktu_kembali_aktual")).isNull());
        // The fine and the extra cost each become a sale line with product id 0, as no product
        // stands behind them.
        QCOMPARE(count(*db, QStringLiteral("penjualan_detail"), QStringLiteral("id_penjualan = ? AND id_produk = 0"),
                     { c.id }),
            2);
        QCOMPARE(
            count(*db, QStringLiteral("penjualan_detail"), QStringLiteral("nama_produk = 'Biaya Tambahan / Utilitas'")),
            1);
        // The rest of the rent, and the fine with the extra carried by the contract.
        QCOMPARE(count(*db, QStringLiteral("pembayaran_hutang")), 2);
        QCOMPARE(
            count(*db, QStringLiteral("pembayaran_hutang"), QStringLiteral("id_penjualan_bayar = id_penjualan")), 1);
        QCOMPARE(stockOf(*db, c.tenda), 10.0);
        // The goods come back through an IN movement that names the return as its reason and the
        // user who took it.
        const Row in2 = *db->queryOne(QStringLiteral("SELECT * FROM inventory WHERE jenis = 'IN'"));
        QCOMPARE(in2.value(QStringLiteral("referensi")).toString(), QStringLiteral("Pengembalian Sewa"));
        QCOMPARE(in2.value(QStringLiteral("id_user")).toLongLong(), 3);
        QCOMPARE(
            count(*db, QStringLiteral("produk_imei"), QStringLiteral("status = 'available' AND id_penjualan IS NULL")),
            1);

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
    // Serial numbers are handled apart from stock: a product without stock tracking still has to
    // get its serial back.
    void returnOfUntrackedProductFreesSerials()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        const Contract c = storeContract(*db, *repo, 200, 200, QVariant(), false);
        PengembalianSewaInput in;
        in.idPenjualan = c.id;
        repo->prosesPengembalianSewa(in);
        // Neither the rental nor the return wrote a stock movement, so the quantity stays at 10
        // throughout.
        QCOMPARE(count(*db, QStringLiteral("inventory")), 0);
        QCOMPARE(stockOf(*db, c.tenda), 10.0);
        QCOMPARE(count(*db, QStringLiteral("produk_imei"), QStringLiteral("status = 'available'")), 1);
    }

    // The rest of the rent was taken as an instalment on the receivables
    // page while the return sheet stood open: the sheet's payment of that
    // rest is refused and the contract stays as it was.
    void returnPaysNoMoreThanIsOwed_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The refusal must come before anything is written, and the same return must go through once
    // the payment is corrected.
    void returnPaysNoMoreThanIsOwed()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        seedCashTypes(*db);
        auto repo = repoFor(engine, *db);
        const Contract c = storeContract(*db, *repo, 200, 170, QStringLiteral("2026-01-10T10:00:00.000"));
        // Pays the open 30 (200 - 170) through another repository object on the same connection,
        // so the contract owes nothing when the return arrives.
        repoFor(engine, *db)->bayarCicilan(c.id, QStringLiteral("Kas"), 30);
        // Includes the instalment, which must survive the refusal.
        const QByteArray before = digest(*db);
        PengembalianSewaInput in;
        in.idPenjualan = c.id;
        in.bayar = 30; // what the sheet read as still owed
        in.denda = 10;
        in.jenisKas = QStringLiteral("Kas");
        try {
            repo->prosesPengembalianSewa(in);
            QFAIL("the rest of the rent was paid twice");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("sudah lunas")), qPrintable(e.message()));
        }
        // The fine of 10 must not have been booked either, although it was not what caused the
        // refusal.
        QVERIFY2(digest(*db) == before, "a refused return changed the tables");
        // The contract is still running, so its 2 units are still out.
        QCOMPARE(stockOf(*db, c.tenda), 8.0);
        // Taken again with nothing left to pay, it closes the contract.
        in.bayar = 0;
        repo->prosesPengembalianSewa(in);
        const Row s = *repo->getPenjualanById(c.id);
        QCOMPARE(s.value(QStringLiteral("status_sewa")).toString(), QStringLiteral("selesai"));
        // 170 + 30 from the instalment + 10 for the fine, which the input still carries, equals
        // the total of 200 + 10.
        QCOMPARE(s.value(QStringLiteral("bayar")).toDouble(), 210.0);
        QCOMPARE(s.value(QStringLiteral("total")).toDouble(), 210.0);
        QCOMPARE(stockOf(*db, c.tenda), 10.0);
    }

    void rentalProducts_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Lists just the products marked for rent, sorted by name.
    void rentalProducts()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = repoFor(engine, *db);
        // Added before "Alat Pesta" so that insertion order and name order differ.
        const qint64 a = addProduct(*db, QStringLiteral("Zebra Kostum"), 1, true);
        const qint64 b = addProduct(*db, QStringLiteral("Alat Pesta"), 1, true);
        // Stays unmarked and must be missing from the list.
        addProduct(*db, QStringLiteral("Kopi"), 1, true);
        db->exec(QStringLiteral("UPDATE produk SET is_sewa = 1, denda_per_satuan = 5000 WHERE id IN (?, ?)"), { a, b });
        const Rows list = repo->getUnitSewaMasterList();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().value(QStringLiteral("nama")).toString(), QStringLiteral("Alat Pesta"));
        QCOMPARE(list.first().value(QStringLiteral("denda_per_satuan")).toDouble(), 5000.0);
    }
};

// The .moc include below supplies the meta-object code for the Q_OBJECT class above and has to
// follow its declaration.
ZORVO_TEST(TstSalesRental)
#include "tst_sales_rental.moc"
