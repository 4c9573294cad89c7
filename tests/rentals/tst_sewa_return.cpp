/*
 * Checks the return of a rental from the reckoning of lateness to the stored rows, the shift and
 * the books. SewaReturn::plan() works out the open rent and a suggested fine from a contract row
 * and a time, and confirm() then stores what the cashier decided through the repository and
 * reports the charge to a journal. The first tests call the calculations on rows made in memory,
 * and the later ones run against a database, mostly once per engine. Their shared rule is that
 * money taken at the return counts exactly once, in the cash type chosen there.
 */
#include "engines.h"
#include "rentals_write_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "accounting/accounting_service.h"
#include "formats/iso_date.h"
#include "rentals/sewa_return.h"
#include "repositories/mysql/mysql_akuntansi_repository.h"
#include "repositories/mysql/mysql_kas_sesi_repository.h"
#include "repositories/mysql/mysql_laporan_repository.h"
#include "repositories/sqlite/sqlite_akuntansi_repository.h"
#include "repositories/sqlite/sqlite_kas_sesi_repository.h"
#include "repositories/sqlite/sqlite_laporan_repository.h"

#include <QTest>

using rw::k;

namespace {

// is_sewa is a QVariant so that a case can give it in another form or switch it off. A null unit
// is stored as a null value under its key, and the fee is then expected to be counted by the day.
Row rentalLineSewaReturn(double rate, double qty, const QVariant &unit, QVariant isSewaSewaReturn = 1)
{
    return { { k("nama_produk"), k("Unit") }, { k("denda_per_satuan"), rate }, { k("jumlah"), qty },
        { k("satuan_durasi"), unit }, { k("is_sewa"), isSewaSewaReturn } };
}

// Total and payment are equal, so nothing of the rent is open and a case depends on the due time
// and the lines alone.
Row contractDue(const QVariant &due, const Rows &lines)
{
    QVariantList list;
    for (const Row &l : lines)
        list << l;
    return { { k("id"), 7 }, { k("no_faktur"), k("INV-7") }, { k("total"), 100000.0 }, { k("bayar"), 100000.0 },
        { k("waktu_kembali_rencana"), due }, { k("detail_items"), list } };
}

// The two repositories are built differently: the MySQL one takes the source directly, the SQLite
// one takes a KasSesiDao made from it. Any engine name other than mysql ends up with SQLite.
std::unique_ptr<BaseKasSesiRepository> shiftsOf(const QString &engine, const DatabaseSource &source)
{
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlKasSesiRepository>(source);
    return std::make_unique<SqliteKasSesiRepository>(KasSesiDao(source));
}

// A cashier's shift opened two minutes before `now`.
struct OpenShift {
    qint64 user = 0;
    qint64 id = 0;
    // Kept as the stored text because calculateExpectedBalances() is given the opening time again
    // together with the shift's id.
    QString opened;
};
OpenShift openCashierShift(
    Database &db, BaseKasSesiRepository &shifts, const QDateTime &now, const QList<KasSesiPembayaran> &floats = {})
{
    OpenShift o;
    // The tests date the sale 60 seconds and the due time 30 seconds before now, so an opening 120
    // seconds back puts rental, due time and return inside the same shift.
    o.opened = IsoDate::toText(now.addSecs(-120));
    // The user comes first, since the session row needs the id that this insert returns.
    o.user = db.insert(k("users"),
        { { k("username"), k("kasir") }, { k("full_name"), k("Kasir") }, { k("pin"), k("x") },
            { k("role"), k("kasir") }, { k("created_at"), o.opened } });
    KasSesi s;
    s.userId = o.user;
    s.waktuBuka = o.opened;
    s.createdAt = o.opened;
    o.id = shifts.openSession(s, floats);
    return o;
}

} // namespace

class TstSewaReturn : public zt::TestCase {
    Q_OBJECT

private slots:
    // The fee adds up rate x quantity x late units over the rental lines, with started units
    // charged in full. An hourly line rounds minutes up to hours: 61 minutes are 2 hours. Other
    // lines count days from whole hours, so 24 h 59 min is still one day and 25 h is two. Once
    // late, at least one unit is charged, even for 20 seconds. A missing or unreadable due time
    // counts as on time.
    void latenessAndFee_data()
    {
        QTest::addColumn<QVariant>("due");
        QTest::addColumn<QString>("openedAt");
        QTest::addColumn<Rows>("lines");
        QTest::addColumn<double>("fee");
        QTest::addColumn<QString>("info");

        const Rows daily2 { rentalLineSewaReturn(10000, 2, k("Hari")) };
        const QString onTime = QString::fromLatin1(SewaReturn::kTepatWaktu);
        QTest::newRow("no due time") << QVariant() << "2026-12-03T12:00:00" << daily2 << 0.0 << onTime;
        QTest::newRow("unreadable due time")
            << QVariant(k("besok")) << "2026-12-03T12:00:00" << daily2 << 0.0 << onTime;
        QTest::newRow("before due") << QVariant(k("2026-12-03T12:00:00")) << "2026-12-03T11:00:00" << daily2 << 0.0
                                    << onTime;
        QTest::newRow("exactly due") << QVariant(k("2026-12-03T12:00:00")) << "2026-12-03T12:00:00" << daily2 << 0.0
                                     << onTime;
        QTest::newRow("daily 30 min late, clamped to one day")
            << QVariant(k("2026-12-03T12:00:00")) << "2026-12-03T12:30:00" << daily2 << 20000.0
            << "Terlambat 0 Jam 30 Menit";
        QTest::newRow("under a minute still charges a unit")
            << QVariant(k("2026-12-03T12:00:00")) << "2026-12-03T12:00:20" << daily2 << 20000.0
            << "Terlambat 0 Jam 0 Menit";
        QTest::newRow("hourly 61 min late: two hours")
            << QVariant(k("2026-12-03T12:00:00")) << "2026-12-03T13:01:00"
            << Rows { rentalLineSewaReturn(5000, 1, k("Jam")) } << 10000.0 << "Terlambat 1 Jam 1 Menit";
        // 49 whole hours are more than two days, so three are charged: 3 x 1000. The text rounds
        // the other way, giving full days and the hours left over: 2 Hari 1 Jam, without the 10
        // minutes.
        QTest::newRow("daily 49 h 10 min late: three days")
            << QVariant(k("2026-12-03T12:00:00")) << "2026-12-05T13:10:00"
            << Rows { rentalLineSewaReturn(1000, 1, k("Hari")) } << 3000.0 << "Terlambat 2 Hari 1 Jam";
        QTest::newRow("25 h late is two days")
            << QVariant(k("2026-12-03T12:00:00")) << "2026-12-04T13:00:00"
            << Rows { rentalLineSewaReturn(1000, 1, k("Malam")) } << 2000.0 << "Terlambat 1 Hari 1 Jam";
        QTest::newRow("24 h 59 min late is one day")
            << QVariant(k("2026-12-03T12:00:00")) << "2026-12-04T12:59:00"
            << Rows { rentalLineSewaReturn(1000, 1, QVariant()) } << 1000.0 << "Terlambat 1 Hari 0 Jam";
        // Two and a half hours late: the daily line costs one day, 1000, and "per jam" is
        // recognised as hourly, so it costs 500 x 2 x 3 started hours = 3000, together 4000. The
        // line without a rate, the one with rate 0 and the one that is not a rental add nothing,
        // however high its rate is.
        QTest::newRow("each line its own unit; no rate and non-rental add nothing")
            << QVariant(k("2026-12-03T12:00:00")) << "2026-12-03T14:30:00"
            << Rows { rentalLineSewaReturn(1000, 1, k("Hari")), rentalLineSewaReturn(500, 2, k("per jam")),
                   rentalLineSewaReturn(0, 5, k("Jam")), rentalLineSewaReturn(99999, 1, k("Jam"), 0),
                   { { k("is_sewa"), 1 }, { k("satuan_durasi"), k("Hari") } } }
            << 1000.0 + 500 * 2 * 3 << "Terlambat 2 Jam 30 Menit";
        // All values are strings here and the due time has a space in place of the T. Both forms
        // must give the same result as typed values: 7500 x 2 x 1 day = 15000.
        QTest::newRow("rates and quantities as server text")
            << QVariant(k("2026-12-03 12:00:00")) << "2026-12-03T12:30:00"
            << Rows { { { k("is_sewa"), k("1") }, { k("denda_per_satuan"), k("7500") }, { k("jumlah"), k("2") },
                   { k("satuan_durasi"), k("Hari") } } }
            << 15000.0 << "Terlambat 0 Jam 30 Menit";
    }
    void latenessAndFee()
    {
        QFETCH(QVariant, due);
        QFETCH(QString, openedAt);
        QFETCH(Rows, lines);
        QFETCH(double, fee);
        QFETCH(QString, info);
        const SewaReturn::Plan p
            = SewaReturn::plan(contractDue(due, lines), QDateTime::fromString(openedAt, Qt::ISODate));
        QCOMPARE(p.dendaRekomendasi, fee);
        QCOMPARE(p.infoKeterlambatan, info);
    }

    // The number of late units stops at 9999. 100000 hours exceed that on an hourly line, while on
    // any other line they are 4166.67 days, rounded up to 4167 and below the limit. Bulan is
    // counted in days here too, not in months.
    void unitsLateAreClamped()
    {
        SewaReturn::Lateness l;
        l.late = true;
        l.minutes = 100000 * 60;
        l.hours = 100000;
        QCOMPARE(SewaReturn::unitsLate(l, k("Jam")), 9999);
        QCOMPARE(SewaReturn::unitsLate(l, k("Bulan")), 4167);
    }

    // The open rent is total minus payment and never below 0, so an overpayment is not reported as
    // a negative debt. A gap of 5 cents counts as paid, while 50 is still owed. Missing values
    // read as 0, and amounts given as text are converted.
    void outstanding_data()
    {
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QVariant>("bayar");
        QTest::addColumn<double>("sisa");
        QTest::newRow("50 short") << QVariant(100000.0) << QVariant(99950.0) << 50.0;
        QTest::newRow("5 cents short") << QVariant(100000.0) << QVariant(99999.95) << 0.0;
        QTest::newRow("overpaid") << QVariant(100000.0) << QVariant(120000.0) << 0.0;
        QTest::newRow("missing") << QVariant() << QVariant() << 0.0;
        QTest::newRow("server text") << QVariant(k("300000")) << QVariant(k("100000")) << 200000.0;
    }
    void outstanding()
    {
        QFETCH(QVariant, total);
        QFETCH(QVariant, bayar);
        QFETCH(double, sisa);
        QCOMPARE(SewaReturn::outstanding({ { k("total"), total }, { k("bayar"), bayar } }), sisa);
    }

    // Typed amounts follow the Indonesian notation, where the dot groups thousands. Text that
    // cannot be read and negative input both become 0, so a typed amount can never lower what is
    // collected.
    void readAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("thousands dot") << "15.000" << 15000.0;
        // "," starts the fraction, which is dropped, never joined to the amount.
        QTest::newRow("comma starts the fraction") << "1,500" << 1.0;
        QTest::newRow("fraction dropped") << "150.000,00" << 150000.0;
        QTest::newRow("negative") << "-3" << 0.0;
        QTest::newRow("unreadable") << "abc" << 0.0;
    }
    void readAmount()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(SewaReturn::readAmount(text), value);
    }

    void confirmStoresTheReturn_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // Follows one late return through all the tables it touches. The contract has a total of
    // 300000 with 100000 paid, and the return collects the open 200000, a fine of 50000 and an
    // extra charge of 15000. The total and the payment must therefore both end at 365000, with no
    // debt left.
    void confirmStoresTheReturn()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = rw::transaksi(engine, *db);
        const rw::Contract c = rw::addContract(*db);
        rw::RecordingJournal journal;
        const QDateTime now = rw::at("2026-12-04T10:30:00.000");
        const SewaReturn::Plan p = SewaReturn::plan(repo->getDaftarSewa(k("semua")).first(), now);
        QCOMPARE(p.sisaKurangBayar, 200000.0);
        // Kamera: 2 units × 25.000 × 2 started days; the tent has no rate.
        QCOMPARE(p.dendaRekomendasi, 100000.0);

        // The extra charge of 15000 comes before the fine of 50000 in the argument list, and both
        // are plain numbers, so a swap would compile unnoticed. The fine is the cashier's own
        // figure and replaces the suggested 100000. The blanks around the note and the charge's
        // name are there to be trimmed.
        SewaReturn::confirm(
            *repo, journal, p, k("  lensa baret  "), k("BCA"), k(" Biaya Listrik "), 15000, 50000, 4, now);

        const Row sale = rw::saleRow(*db, c.id);
        QCOMPARE(sale.value(k("total")).toDouble(), 365000.0);
        QCOMPARE(sale.value(k("subtotal")).toDouble(), 365000.0);
        QCOMPARE(sale.value(k("bayar")).toDouble(), 365000.0);
        QCOMPARE(sale.value(k("is_hutang")).toInt(), 0);
        QCOMPARE(sale.value(k("status_sewa")).toString(), k("selesai"));
        QCOMPARE(sale.value(k("waktu_kembali_aktual")).toString(), k("2026-12-04T10:30:00.000"));
        QCOMPARE(sale.value(k("denda_sewa")).toDouble(), 50000.0);
        // The return note is appended to the contract's own note and does not replace it.
        QCOMPARE(sale.value(k("catatan_nota")).toString(), k("DP dulu | [Kembali: lensa baret]"));
        QCOMPARE(sale.value(k("jenis_kas")).toString(), k("Kas")); // the sale keeps its own

        // Stock back for the tracked camera only, its serials free again.
        const Rows moves = db->query(k("SELECT * FROM inventory"));
        QCOMPARE(moves.size(), 1);
        const Row &mv = moves.first();
        QCOMPARE(mv.value(k("id_produk")).toLongLong(), c.kamera);
        QCOMPARE(mv.value(k("jenis")).toString(), k("IN"));
        QCOMPARE(mv.value(k("qty")).toDouble(), 2.0);
        QCOMPARE(mv.value(k("harga_modal")).toDouble(), 5000.0);
        QCOMPARE(mv.value(k("referensi")).toString(), k("Pengembalian Sewa"));
        QCOMPARE(mv.value(k("no_faktur")).toString(), k("INV-SEWA-1"));
        QCOMPARE(mv.value(k("no_referensi")).toString(), k("INV-SEWA-1"));
        QCOMPARE(mv.value(k("keterangan")).toString(), k("Barang Sewa Kembali #INV-SEWA-1"));
        QCOMPARE(mv.value(k("id_transaksi")).toLongLong(), c.id);
        QCOMPARE(mv.value(k("id_user")).toLongLong(), 4);
        QCOMPARE(mv.value(k("timestamp")).toString(), k("2026-12-04T10:30:00.000"));
        QCOMPARE(ct::number(*db, k("SELECT current_stock FROM produk WHERE id = ?"), { c.kamera }), 5.0);
        QCOMPARE(ct::number(*db, k("SELECT current_stock FROM produk WHERE id = ?"), { c.tenda }), 0.0);
        // A serial counts as free only if its status is available and both its sale and its sale
        // date are cleared. Two such rows match the two cameras returned.
        QCOMPARE(db->scalar(k("SELECT COUNT(*) FROM produk_imei WHERE status = 'available' AND id_penjualan IS NULL "
                              "AND sold_at IS NULL"))
                     .toInt(),
            2);

        // The fine and the extra charge become contract lines of their own. They belong to no
        // product, so they are found by id_produk 0, and they are marked as rental lines. Ordering
        // by id puts the fine first, as it is inserted before the extra charge.
        const Rows added = db->query(
            k("SELECT * FROM penjualan_detail WHERE id_penjualan = ? AND id_produk = 0 AND is_sewa = 1 ORDER BY id"),
            { c.id });
        QCOMPARE(added.size(), 2);
        QCOMPARE(added[0].value(k("nama_produk")).toString(), k("Denda Keterlambatan / Tambahan Sewa"));
        QCOMPARE(added[0].value(k("subtotal")).toDouble(), 50000.0);
        QCOMPARE(added[1].value(k("nama_produk")).toString(), k("Biaya Listrik"));
        QCOMPARE(added[1].value(k("harga")).toDouble(), 15000.0);
        for (const Row &line : added) {
            QCOMPARE(line.value(k("catatan")).toString(), k("lensa baret"));
            QCOMPARE(line.value(k("satuan")).toString(), k("PAKET"));
            QCOMPARE(line.value(k("satuan_durasi")).toString(), k("Paket"));
            QCOMPARE(line.value(k("jumlah")).toDouble(), 1.0);
        }

        // What was taken at the counter is money of the return's day in the
        // chosen cash type: the rest of the rent paying the debt, the fine and
        // the extra charge carried by the contract itself.
        const Rows paid = db->query(k("SELECT * FROM pembayaran_hutang ORDER BY id"));
        QCOMPARE(paid.size(), 2);
        QCOMPARE(paid[0].value(k("jumlah")).toDouble(), 200000.0);
        // The two payments differ in id_penjualan_bayar: it is null for the rest of the rent,
        // which settles an existing debt, and points back to the contract for the charge of 50000
        // + 15000 that the return itself added.
        QVERIFY(paid[0].value(k("id_penjualan_bayar")).isNull());
        QCOMPARE(paid[1].value(k("jumlah")).toDouble(), 65000.0);
        QCOMPARE(paid[1].value(k("id_penjualan_bayar")).toLongLong(), c.id);
        for (const Row &r : paid) {
            QCOMPARE(r.value(k("id_penjualan")).toLongLong(), c.id);
            QCOMPARE(r.value(k("jenis_kas")).toString(), k("BCA"));
            QCOMPARE(r.value(k("tanggal")).toString(), k("2026-12-04T10:30:00.000"));
        }

        QCOMPARE(journal.returns.size(), 1);
        QCOMPARE(journal.returns[0].id, c.id);
        // The journal is told only about the new charge of 65000. The 200000 of open rent were
        // already part of the contract's total and are left out of this amount.
        QCOMPARE(journal.returns[0].amount, 65000.0);
        QCOMPARE(journal.returns[0].jenisKas, k("BCA"));
        QCOMPARE(journal.returns[0].noFaktur, k("INV-SEWA-1"));

        // A second confirmation of the same sheet stores nothing more.
        const ct::Snapshot before = ct::snapshot(*db, rw::kWriteTables);
        // The old plan is used again with another note and a later time, so any second write would
        // show in the snapshot. The contract is already finished in the database, and that state
        // must decide, not the one remembered in the plan.
        SewaReturn::confirm(*repo, journal, p, k("lagi"), k("BCA"), QString(), 15000, 50000, 4, now.addSecs(60));
        QCOMPARE(ct::snapshot(*db, rw::kWriteTables), before);
    }

    void blankNoteAndNothingToCollect_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The contract is fully paid and has no status, note or invoice number, and the return adds no
    // charge. No payment row and no charge line may appear: the three lines counted are the
    // contract's own. The journal is still called once, with amount 0.
    void blankNoteAndNothingToCollect()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = rw::transaksi(engine, *db);
        const rw::Contract c = rw::addContract(*db,
            { { k("bayar"), 300000.0 }, { k("is_hutang"), 0 }, { k("catatan_nota"), QVariant() },
                { k("status_sewa"), QVariant() }, { k("no_faktur"), QVariant() } });
        rw::RecordingJournal journal;
        const SewaReturn::Plan p = SewaReturn::plan(*repo->getPenjualanById(c.id), rw::at("2026-12-02T10:00:00.000"));
        QCOMPARE(p.sisaKurangBayar, 0.0);
        // A product deleted since does not stop the return.
        db->exec(k("DELETE FROM produk WHERE id = ?"), { c.kamera });
        SewaReturn::confirm(*repo, journal, p, k("   "), k("Kas"), k(""), 0, 0, 1, rw::at("2026-12-02T10:00:00.000"));
        const Row sale = rw::saleRow(*db, c.id);
        QCOMPARE(sale.value(k("status_sewa")).toString(), k("selesai")); // NULL counted as active
        // Null and empty text are both accepted, because all that matters is that a note of blanks
        // adds no [Kembali: ...] part.
        QVERIFY(sale.value(k("catatan_nota")).isNull() || sale.value(k("catatan_nota")).toString().isEmpty());
        QCOMPARE(sale.value(k("total")).toDouble(), 300000.0);
        QCOMPARE(db->scalar(k("SELECT COUNT(*) FROM pembayaran_hutang")).toInt(), 0);
        QCOMPARE(db->scalar(k("SELECT COUNT(*) FROM penjualan_detail WHERE id_penjualan = ?"), { c.id }).toInt(), 3);
        QCOMPARE(db->scalar(k("SELECT COUNT(*) FROM inventory")).toInt(), 0);
        QCOMPARE(journal.returns.size(), 1);
        QCOMPARE(journal.returns[0].amount, 0.0);
    }

    void failureAtEveryStatementStoresNothing_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The return must be stored as a whole or not at all. The helper makes the statements of
    // prosesPengembalianSewa() fail and reports as text when the tables in kWriteTables end up
    // half written. The repository is called directly, without confirm(), so the journal plays no
    // part.
    void failureAtEveryStatementStoresNothing()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = rw::transaksi(engine, *db);
        const rw::Contract c = rw::addContract(*db);
        PengembalianSewaInput in;
        in.idPenjualan = c.id;
        in.bayar = 200000;
        in.denda = 30000;
        in.biayaTambahan = 5000;
        in.jenisKas = k("BCA");
        in.catatan = k("ok");
        in.userId = 1;
        int statements = 0;
        const QString error = ct::faultAtEveryStatement(
            *db, rw::kWriteTables, [&] { repo->prosesPengembalianSewa(in); }, &statements);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Guards against an empty success: if hardly any statement had been counted, the check
        // above would prove nothing.
        QVERIFY(statements > 5);
        // The contract must be finished in the end, so the attempts that failed have not blocked a
        // later one that goes through.
        QCOMPARE(rw::saleRow(*db, c.id).value(k("status_sewa")).toString(), k("selesai"));
    }

    // Each case spoils one amount and leaves the others at 0, so each of the three has to be
    // checked for itself. NaN has its own case because every comparison with it is false, and a
    // test for "less than 0" alone would let it pass.
    void negativeAmountsAreRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("bayar");
        QTest::addColumn<double>("denda");
        QTest::addColumn<double>("extra");
        for (const char *e : { "sqlite", "mysql" }) {
            const QString engine = QString::fromLatin1(e);
            QTest::addRow("%s payment", e) << engine << -1.0 << 0.0 << 0.0;
            QTest::addRow("%s fine", e) << engine << 0.0 << -5000.0 << 0.0;
            QTest::addRow("%s extra", e) << engine << 0.0 << 0.0 << -0.6;
            QTest::addRow("%s not a number", e) << engine << 0.0 << qQNaN() << 0.0;
        }
    }
    void negativeAmountsAreRefused()
    {
        QFETCH(QString, engine);
        QFETCH(double, bayar);
        QFETCH(double, denda);
        QFETCH(double, extra);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = rw::transaksi(engine, *db);
        const rw::Contract c = rw::addContract(*db);
        const ct::Snapshot before = ct::snapshot(*db, rw::kWriteTables);
        PengembalianSewaInput in;
        in.idPenjualan = c.id;
        in.bayar = bayar;
        in.denda = denda;
        in.biayaTambahan = extra;
        // The repository itself refuses with a DbError, whatever the screen has checked before.
        // The snapshot taken earlier shows that the refusal comes without leaving anything
        // written.
        QVERIFY_THROWS_EXCEPTION(DbError, repo->prosesPengembalianSewa(in));
        QCOMPARE(ct::snapshot(*db, rw::kWriteTables), before);
    }

    void shiftCountsTheReturnOnce_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    // The same money is looked at from three sides: the expected balances of the shift, its list
    // of transactions and the day's figures on the dashboard. The down payment of 100000 stays in
    // Kas and the return's 200000 + 50000 + 15000 = 265000 goes to BCA. Counting the charge both
    // as part of the sale and as a payment would push one of these figures too high.
    void shiftCountsTheReturnOnce()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = rw::transaksi(engine, *db);
        const std::unique_ptr<BaseKasSesiRepository> shifts = shiftsOf(engine, ct::sourceOf(*db));
        // The real clock is used here and not a fixed date, because the dashboard only adds up
        // today's cash.
        const QDateTime now = QDateTime::currentDateTime();
        KasSesiPembayaran kas;
        kas.jenisKas = k("Kas");
        const OpenShift open = openCashierShift(*db, *shifts, now, { kas });
        const qint64 shift = open.id;
        const qint64 user = open.user;
        const QString buka = open.opened;
        // Rented and returned within the same shift: the down payment at the
        // till, the rest with the fine and the extra charge at the return.
        const rw::Contract c = rw::addContract(*db,
            { { k("tanggal"), IsoDate::toText(now.addSecs(-60)) }, { k("session_id"), shift },
                { k("waktu_kembali_rencana"), IsoDate::toText(now.addSecs(-30)) } });
        rw::RecordingJournal journal;
        const SewaReturn::Plan p = SewaReturn::plan(*repo->getPenjualanById(c.id), now);
        SewaReturn::confirm(*repo, journal, p, QString(), k("BCA"), QString(), 15000, 50000, user, QDateTime());

        const QVariantMap expected = shifts->calculateExpectedBalances(shift, buka);
        QCOMPARE(expected.value(k("Kas")).toDouble(), 100000.0);
        QCOMPARE(expected.value(k("BCA")).toDouble(), 265000.0);
        double in = 0;
        for (const QVariantMap &m : shifts->getSessionTransactions(shift))
            in += m.value(k("masuk")).toDouble();
        // The sum over all cash types, 100000 + 265000, must equal the contract's new total, so no
        // amount is listed twice or missing.
        QCOMPARE(in, 365000.0);

        // The day's cash on the dashboard the same way.
        std::unique_ptr<BaseLaporanRepository> laporan;
        if (engine == QLatin1String("mysql"))
            laporan = std::make_unique<MysqlLaporanRepository>(ct::sourceOf(*db));
        else
            laporan = std::make_unique<SqliteLaporanRepository>(ct::sourceOf(*db));
        const QVariantMap perKas = laporan->getRingkasanDashboard().value(k("kasHariIni")).toMap();
        QCOMPARE(perKas.value(k("Kas")).toDouble(), 100000.0);
        QCOMPARE(perKas.value(k("BCA")).toDouble(), 265000.0);
        QCOMPARE(laporan->getKasDetail(k("Kas")).value(k("penjualan")).toDouble(), 100000.0);
        // The whole 265000 is filed under payments of debt, the charge included, while the sale's
        // own figure stays at the down payment.
        QCOMPARE(laporan->getKasDetail(k("BCA")).value(k("bayarHutang")).toDouble(), 265000.0);
    }

    void booksSeeTheReturnOnce_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("saleBooksFirst");
        for (const char *e : { "sqlite", "mysql" }) {
            QTest::addRow("%s sale booked before the return", e) << QString::fromLatin1(e) << true;
            QTest::addRow("%s sale booked after the return", e) << QString::fromLatin1(e) << false;
        }
    }
    // The charge can reach the books in two ways: through the journal entry made at the return,
    // and through the contract's total, which has grown from 300000 to 365000. Whether the sale is
    // posted before or after the return, the posting must not add the 65000 a second time.
    void booksSeeTheReturnOnce()
    {
        QFETCH(QString, engine);
        QFETCH(bool, saleBooksFirst);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = rw::transaksi(engine, *db);
        std::unique_ptr<BaseAkuntansiRepository> akun;
        if (engine == QLatin1String("mysql"))
            akun = std::make_unique<MysqlAkuntansiRepository>(ct::sourceOf(*db));
        else
            akun = std::make_unique<SqliteAkuntansiRepository>(ct::sourceOf(*db));
        AccountingService books(*akun, ct::sourceOf(*db));
        const QDateTime now = QDateTime::currentDateTime();
        const rw::Contract c = rw::addContract(*db, { { k("tanggal"), IsoDate::toText(now.addSecs(-60)) } });
        if (saleBooksFirst)
            books.syncTransactionsToJournal();
        AccountingSewaJournal journal(*akun, ct::sourceOf(*db));
        const SewaReturn::Plan p = SewaReturn::plan(*repo->getPenjualanById(c.id), now);
        SewaReturn::confirm(*repo, journal, p, QString(), k("Kas"), QString(), 15000, 50000, 1, QDateTime());
        // Runs in both cases. If the sale was already booked, this run must add nothing that
        // counts twice, and otherwise it is the first to post the sale, now with the charge in its
        // total.
        books.syncTransactionsToJournal();

        QMap<QString, double> balance; // debit − credit per account
        // The balance is asked for up to tomorrow, so entries dated today are included whatever
        // their time of day.
        for (const auto &r : books.getNeracaSaldo(IsoDate::dateText(now.date().addDays(1))).accounts)
            balance[r.coa.kodeAkun] += r.debit - r.kredit;
        // Down payment 100.000, the rest 200.000, fine 50.000 and extra 15.000.
        QCOMPARE(balance.value(k("1-1001")), 365000.0);
        QCOMPARE(balance.value(k("1-1003")), 0.0);
        double revenue = 0;
        for (auto it = balance.cbegin(); it != balance.cend(); ++it)
            if (it.key().startsWith(u'4'))
                revenue -= it.value();
        // Revenue accounts grow on the credit side, so debit minus credit is negative for them and
        // the loop subtracts to get a positive sum. It must equal rent plus charges: 300000 +
        // 65000.
        QCOMPARE(revenue, 365000.0);
    }

    // A rental paid at the till by a split payment: what its return charged
    // was paid at the return, in the cash type chosen there, never through
    // the split's parts. The shift and the books both say so, also when the
    // posting catches the charge up later.
    void splitRentalsChargeIsTheReturnsMoney_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("returnedTo");
        QTest::addColumn<QString>("shiftWants");
        QTest::addColumn<QString>("booksWant");
        for (const char *e : { "sqlite", "mysql" }) {
            // Parts Kas 40.000 + QRIS 60.000; the rest 200.000, the fine
            // 50.000 and the extra 15.000 at the return.
            QTest::addRow("%s returned into the drawer", e)
                << k(e) << k("Kas") << k("Kas 305000, QRIS 60000") << k("1-1001 305000, 1-1002 60000");
            // The return's 265000 goes to BCA and leaves the drawer at its 40000. In the books BCA
            // and QRIS share the account 1-1002, which therefore holds 60000 + 265000 = 325000.
            QTest::addRow("%s returned by bank transfer", e)
                << k(e) << k("BCA") << k("BCA 265000, Kas 40000, QRIS 60000") << k("1-1001 40000, 1-1002 325000");
        }
    }
    void splitRentalsChargeIsTheReturnsMoney()
    {
        QFETCH(QString, engine);
        QFETCH(QString, returnedTo);
        QFETCH(QString, shiftWants);
        QFETCH(QString, booksWant);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = rw::transaksi(engine, *db);
        const DatabaseSource source = ct::sourceOf(*db);
        const std::unique_ptr<BaseKasSesiRepository> shifts = shiftsOf(engine, source);
        std::unique_ptr<BaseAkuntansiRepository> akun;
        if (engine == QLatin1String("mysql"))
            akun = std::make_unique<MysqlAkuntansiRepository>(source);
        else
            akun = std::make_unique<SqliteAkuntansiRepository>(source);
        const QDateTime now = QDateTime::currentDateTime();
        const OpenShift open = openCashierShift(*db, *shifts, now);
        const qint64 shift = open.id;
        const qint64 user = open.user;
        const QString buka = open.opened;
        const rw::Contract c = rw::addContract(*db,
            { { k("tanggal"), IsoDate::toText(now.addSecs(-60)) }, { k("session_id"), shift },
                { k("jenis_kas"), k("Split") }, { k("waktu_kembali_rencana"), IsoDate::toText(now.addSecs(-30)) } });
        // The two parts add up to the 100000 already paid on the contract. The sale itself only
        // says Split, so the real cash types can be read from these rows alone.
        for (const auto &[type, amount] : { std::pair { "Kas", 40000.0 }, std::pair { "QRIS", 60000.0 } })
            db->insert(k("penjualan_pembayaran"),
                { { k("id_penjualan"), c.id }, { k("jenis_kas"), k(type) }, { k("nominal"), amount } });
        // The call at the return writes no voucher: the posting catches up.
        rw::RecordingJournal journal;
        const SewaReturn::Plan p = SewaReturn::plan(*repo->getPenjualanById(c.id), now);
        SewaReturn::confirm(*repo, journal, p, QString(), returnedTo, QString(), 15000, 50000, user, QDateTime());

        QStringList expected;
        // A QVariantMap is sorted by key, which fixes the order BCA, Kas, QRIS in the expected
        // text. Types with a balance of 0 are skipped, so a cash type that took no money does not
        // disturb the comparison.
        const QVariantMap perType = shifts->calculateExpectedBalances(shift, buka);
        for (auto it = perType.cbegin(); it != perType.cend(); ++it)
            if (it.value().toDouble() != 0)
                expected << it.key() + u' ' + QString::number(it.value().toDouble(), 'f', 0);
        QCOMPARE(expected.join(k(", ")), shiftWants);

        AccountingService books(*akun, source);
        books.syncTransactionsToJournal();
        QStringList cash;
        for (const char *code : { "1-1001", "1-1002" })
            cash << k(code) + u' '
                    + QString::number(db->scalar(k("SELECT COALESCE(SUM(debit), 0) - COALESCE(SUM(kredit), 0) FROM "
                                                   "jurnal_detail WHERE kode_akun = ?"),
                                            { k(code) })
                                          .toDouble(),
                        'f', 0);
        QCOMPARE(cash.join(k(", ")), booksWant);
        // The recording journal wrote nothing to the database, so this one entry comes from the
        // posting run, which has to find the missing charge and book it once.
        QCOMPARE(db->scalar(k("SELECT COUNT(*) FROM jurnal WHERE tipe_referensi = 'DENDA_SEWA'")).toInt(), 1);
    }

    // The books come second to the return: an error while writing them must neither undo the
    // stored return nor leave confirm(), since an escaping DbError would end this test. The charge
    // is 0 here, and the journal is called all the same.
    void journalFailureKeepsTheReturn()
    {
        struct Throwing : rw::RecordingJournal {
            void recordReturn(qint64, const QString &, const QString &, double, const QString &) override
            {
                throw DbError(k("buku rusak"));
            }
        } journal;
        auto db = ZT_OPEN_ENGINE(k("sqlite"));
        auto repo = rw::transaksi(k("sqlite"), *db);
        const rw::Contract c = rw::addContract(*db);
        const SewaReturn::Plan p = SewaReturn::plan(*repo->getPenjualanById(c.id), rw::at("2026-12-02T10:00:00.000"));
        SewaReturn::confirm(
            *repo, journal, p, QString(), k("Kas"), QString(), 0, 0, 1, rw::at("2026-12-02T10:00:00.000"));
        QCOMPARE(rw::saleRow(*db, c.id).value(k("status_sewa")).toString(), k("selesai"));
    }
};

ZORVO_TEST(TstSewaReturn)
#include "tst_sewa_return.moc"
