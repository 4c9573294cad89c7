/*
 * Runs repository writes on MySQL through a proxy that drops the answer to a COMMIT, then checks
 * both what the caller is told and what the server holds. Both tests use two connections: a direct
 * one for setup and for reading the stored truth, and one through the proxy for the write under
 * test. The write is wrapped in a closure, so calling it again repeats the same request. The cut
 * is armed only after the setup is done, so the COMMIT it hits is the one being tested.
 */
#include "commit_proxy.h"
#include "engines.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/mysql_database.h"
#include "database/write_key.h"
#include "formats/iso_date.h"
#include "formats/text_key.h"
#include "models/kas_sesi.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_pembelian_repository.h"
#include "repositories/mysql/mysql_retur_repository.h"

#include <QTest>
#include <functional>

namespace {

// Returns qint64 so that QCOMPARE sees the same type on both sides. A null result converts to 0,
// so it reads as no rows.
qint64 lcCount(Database &db, const QString &sql, const QVariantList &args = {})
{
    return db.scalar(sql, args).toLongLong();
}

} // namespace

// Writes outside the till whose COMMIT answer is lost on the way back from
// the server: each finds out on reconnection whether it is stored, says so in
// Indonesian, and a second press with the same key stores nothing twice.
class TstMysqlLostCommit : public zt::TestCase {
    Q_OBJECT

private slots:
    // A unit of work without a key of its own cannot be looked up: it is
    // said to be not known, never "not stored" while the server has it.
    void withoutKeyTheOutcomeIsNotKnown()
    {
        const QString engine = key("mysql");
        auto direct = ZT_OPEN_ENGINE(engine);
        // The cast is unchecked and relies on the engine named above being the MySQL one. The
        // proxy gets the real server's settings, and the handle under test is then opened with the
        // proxy's own.
        zt::CommitProxy proxy(static_cast<MysqlDatabase &>(*direct).settings());
        auto db = MysqlDatabase::open(proxy.settings());
        proxy.armCommitCut();
        const QString told = zt::outcomeOf(
            [&] { db->transaction([&] { db->exec(key("INSERT INTO kategori_produk (nama) VALUES ('Teh')")); }); });
        // Proves that the fault took place; without it the checks could be met by some other
        // failure.
        QCOMPARE(proxy.commitsCut(), 1);
        QVERIFY2(told.contains(key("belum pasti tersimpan")), qPrintable(told));
        QVERIFY2(!told.contains(key("Lost connection")), qPrintable(told));
        // Read over the direct connection: the row is there although the caller got no
        // confirmation, which is why "not stored" would be false.
        QCOMPARE(lcCount(*direct, key("SELECT COUNT(*) FROM kategori_produk WHERE nama = 'Teh'")), qint64(1));
        // A depth left above zero would make later calls on this handle look like part of a unit
        // of work that has already ended.
        QCOMPARE(db->transactionDepth(), 0);
        // The handle goes on on a new connection.
        QCOMPARE(lcCount(*db, key("SELECT COUNT(*) FROM kategori_produk WHERE nama = 'Teh'")), qint64(1));
    }

    void secondPressStoresNothingTwice_data()
    {
        // Gives six rows, three writes with the server back or gone. The column names must match
        // the QFETCH names in the test.
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("serverGone"); // no new connection right after the cut
        for (const char *write : { "purchase", "sales return", "shift close" }) {
            QTest::addRow("%s, server back", write) << key(write) << false;
            QTest::addRow("%s, server gone", write) << key(write) << true;
        }
    }
    void secondPressStoresNothingTwice()
    {
        QFETCH(QString, write);
        QFETCH(bool, serverGone);
        const QString engine = key("mysql");
        auto direct = ZT_OPEN_ENGINE(engine);
        zt::CommitProxy proxy(static_cast<MysqlDatabase &>(*direct).settings());
        auto db = MysqlDatabase::open(proxy.settings());
        Database *raw = db.get();
        // The repositories reach the database through this raw pointer, so db must outlive them;
        // it is declared first and therefore destroyed last.
        const DatabaseSource source = [raw]() -> Database & { return *raw; };
        const qint64 kopi = direct->insert(key("produk"),
            { { key("nama"), key("Kopi") }, { key("use_stock"), 1 }, { key("current_stock"), 10.0 },
                { key("harga_modal"), 1000.0 }, { key("harga_jual"), 2000.0 } });
        const QString now = IsoDate::now();

        std::function<void()> press;
        QString table;
        double stockAfter = 10;
        MysqlPembelianRepository pembelian(source);
        MysqlReturRepository retur(source);
        MysqlKasSesiRepository shifts(source);
        // Made once, outside the closures, so both presses carry the same key. A key made inside
        // press would turn the second press into a new write.
        const QString writeKey = WriteKey::make();
        if (write == QLatin1String("purchase")) {
            StokMasukLine line;
            line.idProduk = kopi;
            line.qty = 5;
            line.hargaModal = 1000;
            line.detail = { { key("id_produk"), kopi }, { key("nama_produk"), key("Kopi") }, { key("qty"), 5.0 },
                { key("harga_modal_per_unit"), 1000.0 }, { key("subtotal"), 5000.0 } };
            line.movement = { { key("id_produk"), kopi }, { key("nama_produk"), key("Kopi") },
                { key("jenis"), key("IN") }, { key("qty"), 5.0 }, { key("harga_modal"), 1000.0 },
                { key("referensi"), key("Pembelian") }, { key("no_faktur"), key("PB-1") },
                { key("no_referensi"), key("PB-1") }, { key("timestamp"), now } };
            // line is copied because it belongs to this branch and press runs after the branch has
            // ended; what is captured by reference lives as long as the test function.
            press = [&, line] {
                pembelian.simpanPembelian({ { key("no_faktur"), key("PB-1") }, { key("tanggal"), now },
                                              { key("created_at"), now }, { key("total"), 5000.0 } },
                    { line }, nullptr, writeKey);
            };
            table = key("pembelian");
            // Opening stock 10 plus 5 bought. A purchase stored twice would give 20.
            stockAfter = 15;
        } else if (write == QLatin1String("sales return")) {
            // Inserted as bare rows, so selling 3 does not lower the stock of 10; taking 1 back
            // then makes it 11.
            const qint64 sale = direct->insert(key("penjualan"),
                { { key("no_faktur"), key("INV-1") }, { key("tanggal"), now }, { key("total"), 6000.0 },
                    { key("bayar"), 6000.0 }, { key("status"), key("completed") }, { key("jenis_kas"), key("Kas") } });
            direct->insert(key("penjualan_detail"),
                { { key("id_penjualan"), sale }, { key("id_produk"), kopi }, { key("nama_produk"), key("Kopi") },
                    { key("jumlah"), 3.0 }, { key("harga"), 2000.0 }, { key("subtotal"), 6000.0 } });
            const Row header { { key("jenis"), key("JUAL") }, { key("no_retur"), key("RJ/1") },
                { key("no_faktur_asal"), key("INV-1") }, { key("tanggal"), now }, { key("total_nominal"), 2000.0 },
                { key("jenis_kas"), key("Kas") } };
            const Row line { { key("id_produk"), kopi }, { key("nama_produk"), key("Kopi") }, { key("qty"), 1.0 },
                { key("harga_satuan"), 2000.0 }, { key("subtotal"), 2000.0 }, { key("alasan"), key("rusak") } };
            press = [&, header, line] { retur.insertReturTransaction({ line }, header, std::nullopt, writeKey); };
            table = key("retur");
            stockAfter = 11;
        } else {
            KasSesi s;
            s.userId = direct->insert(key("users"),
                { { key("username"), key("kasir") }, { key("full_name"), key("Kasir") }, { key("role"), key("owner") },
                    { key("pin"), key("1234") }, { key("is_active"), 1 }, { key("created_at"), now } });
            s.waktuBuka = now;
            s.createdAt = now;
            // Goes through the proxy too, but before the cut is armed, so opening the shift is not
            // disturbed.
            const qint64 shift = shifts.openSession(s, {});
            KasSesiPembayaran counted;
            counted.jenisKas = key("Kas");
            counted.saldoAkhirAktual = 50000;
            // No write key is passed here, and the closing time is taken anew on each press.
            press = [&, shift, counted] { shifts.closeSession(shift, { counted }, key("tutup"), IsoDate::now()); };
            // Holds one row for the single counted payment. The session's own row exists since
            // opening, so counting that table would prove nothing.
            table = key("kas_sesi_pembayaran");
        }

        proxy.armCommitCut();
        // Refusing concerns new connections: the open one must still carry the COMMIT, as the
        // commitsCut check demands.
        proxy.setRefusing(serverGone);
        bool already = false;
        const QString first = zt::outcomeOf(press, &already);
        QVERIFY2(proxy.commitsCut() == 1, qPrintable(first));
        QVERIFY(!already);
        // With the server gone the outcome cannot be looked up, so it is reported as uncertain.
        // With the server back the lookup finds the write and the press ends without an error.
        if (serverGone)
            QVERIFY2(first.contains(key("belum pasti tersimpan")), qPrintable(first));
        else
            QVERIFY2(first.isEmpty(), qPrintable(first)); // stored, and said so
        QVERIFY2(!first.contains(key("Lost connection")), qPrintable(first));

        proxy.setRefusing(false);
        const QString second = zt::outcomeOf(press, &already);
        QVERIFY2(already, qPrintable(second));
        // Two wordings are accepted because a repeated shift close may be reported as already
        // closed.
        QVERIFY2(second.contains(key("sudah tersimpan")) || second.contains(key("sudah ditutup")), qPrintable(second));

        QCOMPARE(lcCount(*direct, key("SELECT COUNT(*) FROM ") + table), qint64(1));
        QCOMPARE(direct->scalar(key("SELECT current_stock FROM produk WHERE id = ?"), { kopi }).toDouble(), stockAfter);
        // A stock still at 10 marks the shift close, which moves no goods; the purchase and the
        // return each leave one movement.
        QCOMPARE(lcCount(*direct, key("SELECT COUNT(*) FROM inventory")), qint64(stockAfter == 10 ? 0 : 1));
    }
};

// The moc file is included last because the Q_OBJECT class is defined in this .cpp and must be
// known before its generated code.
ZORVO_TEST(TstMysqlLostCommit)
#include "tst_mysql_lost_commit.moc"
