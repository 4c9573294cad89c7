/*
 * Exercises the extension of a rental contract on two levels. Table-driven cases pin the pure
 * arithmetic: the new due time, the plan read from a contract row, the split between savings and
 * cash, and the receivable flag. The other tests open a database, write an extension through
 * SewaExtension::save or directly through the repository, and read the stored rows back. In the
 * full path a contract row becomes a Plan, the caller puts the looked-up savings balance into it,
 * and save turns it into a new sale while moving the contract's due time. Refused or interrupted
 * writes must leave the tables as they were.
 */
#include "engines.h"
#include "rentals_write_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "formats/iso_date.h"
#include "rentals/sewa_extension.h"

#include <QRegularExpression>
#include <QTest>

using rw::k;

namespace {

// Builds one item row of a contract. Price, quantity and the rental flag are QVariants so that a
// case can pass numbers or the text a server might send. A null master unit lets a case show the
// fallback to the line's own unit.
Row line(const QVariant &harga, const QVariant &jumlah, const QVariant &master, const QVariant &unit,
    const QVariant &isSewa = 1, const char *nama = "Kamar")
{
    return { { k("nama_produk"), k(nama) }, { k("harga"), harga }, { k("jumlah"), jumlah },
        { k("satuan_durasi_master"), master }, { k("satuan_durasi"), unit }, { k("is_sewa"), isSewa } };
}

// The id is text on purpose, as plan() must still turn it into the number 12. Leaving out the
// phone gives a null, which the plan replaces with 00000; passing a null due time makes the plan
// start from the current time.
Row contractWith(const Rows &lines, const QVariant &due = k("2026-12-03T09:00:00.000"), const QVariant &noHp = {})
{
    QVariantList list;
    for (const Row &l : lines)
        list << l;
    return { { k("id"), k("12") }, { k("nama"), k("Sari") }, { k("no_faktur"), k("INV-12") },
        { k("waktu_kembali_rencana"), due }, { k("no_hp"), noHp }, { k("detail_items"), list } };
}

// Input for calling the repository directly, without the calculations of SewaExtension. The new
// due time is therefore set by hand and has to agree with the duration of one day: 4 December
// 09:00 is a day after the 09:00 due time used in these tests. Amounts pass through unchecked, so
// a case can hand over negative ones.
PerpanjangSewaInput input(qint64 id, double fee, double extra, double cash, double savings)
{
    PerpanjangSewaInput in;
    in.idPenjualan = id;
    in.biayaPerpanjangan = fee;
    in.biayaTambahan = extra;
    in.bayarTunai = cash;
    in.bayarTabungan = savings;
    in.tambahanDurasi = 1;
    in.satuanDurasi = k("Hari");
    in.jenisKas = k("Kas");
    in.userId = 3;
    in.waktuKembaliBaru = rw::at("2026-12-04T09:00:00.000");
    in.sekarang = rw::at("2026-12-03T08:00:00.000");
    return in;
}

} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data. QFETCH finds a value
// by its column name and type, so renaming a column or changing its type has to be done in both
// slots.
class TstSewaExtension : public zt::TestCase {
    Q_OBJECT

private slots:
    void newDueTime_data()
    {
        // Values are streamed in the order of the columns. String literals are accepted for
        // QString columns, but a number has to have the exact column type, which is why amounts in
        // double columns are written as 0.0 and not 0.
        QTest::addColumn<QString>("due");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("3 hours") << "2026-12-03T10:00:00" << 3 << "Jam"
                                 << "2026-12-03T13:00:00.000";
        // The unit is matched without regard to case: JAM counts as hours, so 22:00 plus 5 rolls
        // over to 03:00 the next day.
        QTest::newRow("hours past midnight") << "2026-12-03T22:00:00" << 5 << "JAM"
                                             << "2026-12-04T03:00:00.000";
        QTest::newRow("2 weeks") << "2026-12-03T10:00:00" << 2 << "Minggu"
                                 << "2026-12-17T10:00:00.000";
        QTest::newRow("2 days") << "2026-12-03T10:00:00" << 2 << "Hari"
                                << "2026-12-05T10:00:00.000";
        QTest::newRow("2 nights") << "2026-12-31T14:00:00" << 2 << "Malam"
                                  << "2027-01-02T14:00:00.000";
        // Paket has no length of its own here and counts as days, so 2 packages move the due time
        // from the 3rd to the 5th.
        QTest::newRow("2 packages") << "2026-12-03T10:00:00" << 2 << "Paket"
                                    << "2026-12-05T10:00:00.000";
        // The unit has to match as a whole. A search for jam inside the text would give 12:00 on
        // the same day instead of two days later.
        QTest::newRow("a text only containing jam counts days") << "2026-12-03T10:00:00" << 2 << "per jam"
                                                                << "2026-12-05T10:00:00.000";
        // A month keeps the day number and falls back to the last day when the target month is
        // shorter: 31 January becomes 28 February, since 2025 is not a leap year.
        QTest::newRow("31 Jan + 1 month") << "2025-01-31T10:00:00" << 1 << "Bulan"
                                          << "2025-02-28T10:00:00.000";
        // Thirteen months carry over the year and are clamped only at the end: January 2025 plus
        // 13 is February 2026, so the 31st becomes the 28th.
        QTest::newRow("31 Jan + 13 months") << "2025-01-31T10:00:00" << 13 << "bulan"
                                            << "2026-02-28T10:00:00.000";
        QTest::newRow("leap year") << "2024-01-31T10:00:00" << 1 << "Bulan"
                                   << "2024-02-29T10:00:00.000";
        QTest::newRow("leap day + 12 months") << "2024-02-29T08:15:00" << 12 << "Bulan"
                                              << "2025-02-28T08:15:00.000";
        QTest::newRow("15 Nov + 3 months") << "2025-11-15T10:00:00" << 3 << "Bulan"
                                           << "2026-02-15T10:00:00.000";
        // Shows two effects at once: 31 March is clamped to 30 April, and .456 becomes .000.
        // Hours, minutes and seconds survive.
        QTest::newRow("month drops the milliseconds") << "2026-03-31T10:20:30.456" << 1 << "Bulan"
                                                      << "2026-04-30T10:20:30.000";
    }
    void newDueTime()
    {
        QFETCH(QString, due);
        QFETCH(int, count);
        QFETCH(QString, unit);
        QFETCH(QString, expected);
        QCOMPARE(IsoDate::toText(SewaExtension::hitungWaktuKembaliBaru(IsoDate::parse(due), count, unit)), expected);
    }

    void plan_data()
    {
        QTest::addColumn<Row>("contract");
        QTest::addColumn<QString>("unitName");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("perPeriode");
        QTest::addColumn<QString>("oldDue");
        QTest::addColumn<QString>("phone");
        // The fee per period adds price times quantity over the rental lines: 50000 x 1 + 20000 x
        // 2 = 90000. The 99999 line is left out because its is_sewa is 0. Name and unit come from
        // the first rental line, where the master unit Malam wins over the line's Hari, and the
        // phone is trimmed.
        QTest::newRow("two rental lines")
            << contractWith({ line(50000, 1, k("Malam"), k("Hari")), line(20000, 2, QVariant(), k("Jam")),
                                line(99999, 1, QVariant(), QVariant(), 0) },
                   k("2026-12-03T09:00:00"), k(" 0812 "))
            << "Kamar"
            << "Malam" << 90000.0 << "2026-12-03T09:00:00.000"
            << "0812";
        // Price, quantity and flag arrive as text and must still count: 15000 x 3 = 45000. Without
        // a master unit the line's own Jam is used, and the missing phone becomes 00000.
        QTest::newRow("line unit, server text")
            << contractWith({ line(k("15000"), k("3"), QVariant(), k("Jam"), k("1")) }) << "Kamar"
            << "Jam" << 45000.0 << "2026-12-03T09:00:00.000"
            << "00000";
        // With nothing to derive from, the plan falls back to a generic name, days and a fee of 0.
        // The old due time becomes the current time handed to plan(), 10 December 07:00.
        QTest::newRow("no rental line, no due time")
            << contractWith({ line(10000, 1, QVariant(), QVariant(), 0) }, QVariant()) << "Unit Sewa"
            << "Hari" << 0.0 << "2026-12-10T07:00:00.000"
            << "00000";
    }
    void plan()
    {
        QFETCH(Row, contract);
        QFETCH(QString, unitName);
        QFETCH(QString, unit);
        QFETCH(double, perPeriode);
        QFETCH(QString, oldDue);
        QFETCH(QString, phone);
        const SewaExtension::Plan p = SewaExtension::plan(contract, rw::at("2026-12-10T07:00:00.000"));
        QCOMPARE(p.idPenjualan, 12);
        QCOMPARE(p.unitName, unitName);
        QCOMPARE(p.durationUnit, unit);
        QCOMPARE(p.hargaPerPeriode, perPeriode);
        QCOMPARE(IsoDate::toText(p.oldDue), oldDue);
        QCOMPARE(p.phone, phone);
    }

    void amounts_data()
    {
        // The savings part is the smaller of balance and total, or 0 with the switch off. The
        // suggested cash is what remains, as text with a dot between thousands. The open rest is
        // then worked out from the cash really typed, not from the suggestion.
        QTest::addColumn<double>("saldo");
        QTest::addColumn<bool>("pakai");
        QTest::addColumn<double>("extra");
        QTest::addColumn<double>("savingsPart");
        QTest::addColumn<QString>("cashDefault");
        QTest::addColumn<double>("typedCash");
        QTest::addColumn<double>("openRest");
        // 50.000 a period, one period.
        QTest::newRow("savings cover part") << 30000.0 << true << 0.0 << 30000.0 << "20.000" << 20000.0 << 0.0;
        // The balance of 80000 is more than the 50000 due, so only 50000 is taken and the
        // suggested cash drops to 0.
        QTest::newRow("savings cover all") << 80000.0 << true << 0.0 << 50000.0 << "0" << 0.0 << 0.0;
        QTest::newRow("switch off") << 80000.0 << false << 0.0 << 0.0 << "50.000" << 50000.0 << 0.0;
        QTest::newRow("extra counts") << 0.0 << false << 1500.0 << 0.0 << "51.500" << 51500.0 << 0.0;
        // Typing 10000 over the suggested 50000 leaves 50000 - 0 - 10000 = 40000 open.
        QTest::newRow("cash typed down: rest open") << 0.0 << false << 0.0 << 0.0 << "50.000" << 10000.0 << 40000.0;
        // 50000 - 70000 would be negative; the open rest stops at 0.
        QTest::newRow("cash above total: no rest") << 0.0 << false << 0.0 << 0.0 << "50.000" << 70000.0 << 0.0;
    }
    void amounts()
    {
        QFETCH(double, saldo);
        QFETCH(bool, pakai);
        QFETCH(double, extra);
        QFETCH(double, savingsPart);
        QFETCH(QString, cashDefault);
        QFETCH(double, typedCash);
        QFETCH(double, openRest);
        SewaExtension::Plan p;
        p.hargaPerPeriode = 50000;
        p.saldoTabungan = saldo;
        QCOMPARE(SewaExtension::defaultCashText(p, 1, extra, pakai), cashDefault);
        const SewaExtension::Amounts a = SewaExtension::amounts(p, 1, extra, typedCash, pakai);
        QCOMPARE(a.savingsPart, savingsPart);
        QCOMPARE(a.openRest, openRest);
        // The total is the full charge before savings are taken off, so it is the same whether the
        // switch is on or off.
        QCOMPARE(a.total, 50000 + extra);
    }

    void receivableFlag_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("receivable");
        QTest::newRow("short") << 50000.0 << 10000.0 << true;
        QTest::newRow("exact") << 50000.0 << 50000.0 << false;
        // The tolerance absorbs rounding in doubles: a gap of 0.05 counts as paid, while the 0.15
        // of the next row makes a receivable.
        QTest::newRow("within 0.1") << 50000.0 << 49999.95 << false;
        QTest::newRow("just beyond 0.1") << 50000.0 << 49999.85 << true;
        QTest::newRow("over") << 50000.0 << 60000.0 << false;
    }
    void receivableFlag()
    {
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(bool, receivable);
        QCOMPARE(SewaExtension::isReceivable(total, paid), receivable);
    }

    void number()
    {
        // The suffix is the last six digits of the time in milliseconds: 1796287123456 gives
        // 123456. The number depends on nothing but the contract id and the time passed in, so
        // tests can predict it.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(Q_INT64_C(1796287123456));
        QCOMPARE(SewaExtension::extensionNumber(42, at), k("EXT-42-123456"));
    }

    void savesTheExtension_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void savesTheExtension()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = rw::transaksi(engine, *db);
        auto konsumen = rw::konsumen(engine, *db);
        const rw::Contract c = rw::addContract(*db);
        const qint64 customer = rw::addCustomer(*db, k("0812345"), 100000);
        rw::RecordingJournal journal;
        const QDateTime now = rw::at("2026-12-03T08:00:00.000");
        SewaExtension::Plan p = SewaExtension::plan(repo->getDaftarSewa(k("semua")).first(), now);
        // The plan does not look up the balance itself. The caller has to fill it in before save,
        // using the phone already cleaned by plan().
        p.saldoTabungan = SewaExtension::lookupSaldo(*konsumen, p.phone);
        QCOMPARE(p.saldoTabungan, 100000.0);
        QCOMPARE(p.hargaPerPeriode, 300000.0);
        QCOMPARE(p.durationUnit, k("Hari"));

        // One period at 300000 plus 10000 extra makes 310000. Savings give 100000 and cash 150000,
        // so 60000 stays open and the sale becomes a receivable. The padded note has to be stored
        // trimmed, and the blank label for the extra charge has to give way to the default one.
        const SewaExtension::Saved s = SewaExtension::save(
            *repo, journal, p, 1, k("  tambah sehari "), k("BCA"), k("  "), 10000, 150000, true, 3, now);

        QVERIFY(QRegularExpression(QStringLiteral("^EXT-%1-\\d{6}$").arg(c.id)).match(s.noFaktur).hasMatch());
        QCOMPARE(s.noFaktur, SewaExtension::extensionNumber(c.id, now));
        QCOMPARE(s.sisaSaldoTabungan.toDouble(), 0.0);
        QCOMPARE(journal.syncs, 1);

        // The extension is a separate sale. On the contract itself the due time moves one day on,
        // while its total and its active status stay as they were.
        const Row contract = rw::saleRow(*db, c.id);
        QCOMPARE(contract.value(k("waktu_kembali_rencana")).toString(), k("2026-12-04T09:00:00.000"));
        QCOMPARE(contract.value(k("total")).toDouble(), 300000.0); // the contract's own money stays
        QCOMPARE(contract.value(k("status_sewa")).toString(), k("aktif"));

        const Row ext = rw::saleRow(*db, s.idPenjualan);
        // bayar counts savings and cash together, 100000 + 150000 = 250000. The rental period of
        // the new sale starts at the old due time, 3 December 09:00, and not at the moment of
        // saving, 08:00.
        const QList<QPair<const char *, QVariant>> expected {
            { "no_faktur", s.noFaktur },
            { "tanggal", k("2026-12-03T08:00:00.000") },
            { "total", 310000.0 },
            { "subtotal", 310000.0 },
            { "bayar", 250000.0 },
            { "kembalian", 0.0 },
            { "nama", k("Budi") },
            { "no_hp", k("0812345") },
            { "is_hutang", 1 },
            { "catatan_nota", k("Perpanjang #INV-SEWA-1: tambah sehari") },
            { "jenis_kas", k("BCA") },
            { "status", k("completed") },
            { "is_transaksi_sewa", 1 },
            { "waktu_ambil_sewa", k("2026-12-03T09:00:00.000") },
            { "waktu_kembali_rencana", k("2026-12-04T09:00:00.000") },
            { "jenis_jaminan", k("KTP") },
            { "detail_jaminan", k("3201") },
            { "status_sewa", k("perpanjangan") },
            { "denda_sewa", 0.0 },
            { "bayar_tabungan", 100000.0 },
            { "kembalian_ke_tabungan", 0.0 },
        };
        // Comparing as text keeps the check independent of the type a driver returns, such as an
        // integer or a double for the same whole number. The column name goes into the message
        // because the loop would otherwise not tell which one differed.
        for (const auto &[column, value] : expected)
            QVERIFY2(ext.value(k(column)).toString() == value.toString(),
                qPrintable(k(column) + k(": ") + ext.value(k(column)).toString()));
        // Checked apart from the list, since a null and an empty text both turn into an empty
        // string there.
        QVERIFY(ext.value(k("session_id")).isNull());

        const Rows lines
            = db->query(k("SELECT * FROM penjualan_detail WHERE id_penjualan = ? ORDER BY id"), { s.idPenjualan });
        // One line for the rented item and one for the extra charge. On the first, harga already
        // holds the fee for the whole period, so the subtotal is also 300000 although the quantity
        // is 2.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].value(k("id_produk")).toLongLong(), c.kamera);
        QCOMPARE(lines[0].value(k("nama_produk")).toString(), k("Kamera (Perpanjang)"));
        QCOMPARE(lines[0].value(k("harga")).toDouble(), 300000.0);
        QCOMPARE(lines[0].value(k("subtotal")).toDouble(), 300000.0);
        QCOMPARE(lines[0].value(k("jumlah")).toDouble(), 2.0);
        QCOMPARE(lines[0].value(k("satuan")).toString(), k("UNIT"));
        QCOMPARE(lines[0].value(k("durasi_sewa")).toDouble(), 1.0);
        QCOMPARE(lines[0].value(k("satuan_durasi")).toString(), k("Hari"));
        QCOMPARE(lines[1].value(k("nama_produk")).toString(), k("Biaya Tambahan / Utilitas"));
        QCOMPARE(lines[1].value(k("subtotal")).toDouble(), 10000.0);
        QCOMPARE(lines[1].value(k("satuan")).toString(), k("PAKET"));
        for (const Row &l : lines) {
            QCOMPARE(l.value(k("catatan")).toString(), k("Perpanjang #INV-SEWA-1: tambah sehari"));
            QCOMPARE(l.value(k("is_sewa")).toInt(), 1);
        }

        // The balance and its ledger entry have to change together: 100000 before, 100000 used, 0
        // after. The entry points to the new sale, not to the contract.
        QCOMPARE(ct::number(*db, k("SELECT saldo_tabungan FROM konsumen WHERE id = ?"), { customer }), 0.0);
        const Rows moves = db->query(k("SELECT * FROM tabungan_mutasi"));
        QCOMPARE(moves.size(), 1);
        const Row &m = moves.first();
        QCOMPARE(m.value(k("id_konsumen")).toLongLong(), customer);
        QCOMPARE(m.value(k("jenis")).toString(), k("PAKAI_BELANJA"));
        QCOMPARE(m.value(k("nominal")).toDouble(), 100000.0);
        QCOMPARE(m.value(k("saldo_sebelum")).toDouble(), 100000.0);
        QCOMPARE(m.value(k("saldo_sesudah")).toDouble(), 0.0);
        QCOMPARE(m.value(k("id_penjualan")).toLongLong(), s.idPenjualan);
        QCOMPARE(m.value(k("jenis_kas")).toString(), k("Tabungan"));
        QCOMPARE(m.value(k("catatan")).toString(), k("Perpanjang Sewa ") + s.noFaktur);
        QCOMPARE(m.value(k("created_by")).toLongLong(), 3);
        QCOMPARE(m.value(k("tanggal")).toString(), k("2026-12-03T08:00:00.000"));
        QVERIFY(m.value(k("session_id")).isNull());
    }

    void cashOnlyAndNoRentalLine_data()
    {
        // The engine column is declared here instead of through the shared helper because each
        // engine is combined with three cash amounts, which gives six rows.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<double>("cash");
        QTest::addColumn<int>("isHutang");
        QTest::addColumn<double>("kembalian");
        QTest::addColumn<double>("bayar");
        for (const char *e : { "sqlite", "mysql" }) {
            const QString engine = QString::fromLatin1(e);
            QTest::addRow("%s short: receivable", e) << engine << 10000.0 << 1 << 0.0 << 10000.0;
            QTest::addRow("%s exact", e) << engine << 50000.0 << 0 << 0.0 << 50000.0;
            // The change goes back: bayar keeps what stayed, as at the till.
            QTest::addRow("%s over: change", e) << engine << 60000.0 << 0 << 10000.0 << 50000.0;
        }
    }
    void cashOnlyAndNoRentalLine()
    {
        QFETCH(QString, engine);
        QFETCH(double, cash);
        QFETCH(int, isHutang);
        QFETCH(double, kembalian);
        QFETCH(double, bayar);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = rw::transaksi(engine, *db);
        rw::ensureKas(*db);
        // A contract without item lines, name, phone or due time, to reach the fallbacks of the
        // write itself; no Plan is involved that could fill them in first.
        const qint64 id = ct::addSale(*db,
            { { k("no_faktur"), k("INV-P") }, { k("is_transaksi_sewa"), 1 }, { k("status_sewa"), k("aktif") },
                { k("no_hp"), QVariant() }, { k("nama"), QVariant() } },
            {});
        const Row saved = repo->perpanjangSewa(input(id, 50000, 0, cash, 0));
        // The remaining balance is null when no savings were used, which keeps it apart from a
        // balance that was used up and is really 0.
        QVERIFY(saved.value(k("sisa_saldo_tabungan")).isNull());
        const Row ext = rw::saleRow(*db, saved.value(k("id_penjualan")).toLongLong());
        QCOMPARE(ext.value(k("is_hutang")).toInt(), isHutang);
        QCOMPARE(ext.value(k("kembalian")).toDouble(), kembalian);
        QCOMPARE(ext.value(k("bayar")).toDouble(), bayar);
        QCOMPARE(ext.value(k("nama")).toString(), k("Penyewa"));
        QCOMPARE(ext.value(k("no_hp")).toString(), k("00000"));
        QCOMPARE(ext.value(k("catatan_nota")).toString(), k("Perpanjang Kontrak #INV-P"));
        // The contract had no due time: the extension starts now.
        QCOMPARE(ext.value(k("waktu_ambil_sewa")).toString(), k("2026-12-03T08:00:00.000"));
        const Row l = *db->queryOne(k("SELECT * FROM penjualan_detail WHERE id_penjualan = ?"), { ext.value(k("id")) });
        // No product can be carried over, so a single line with product id 0 stands for the
        // extension, named after the contract's invoice number and charged with the whole fee of
        // 50000.
        QCOMPARE(l.value(k("id_produk")).toInt(), 0);
        QCOMPARE(l.value(k("nama_produk")).toString(), k("Perpanjangan Sewa #INV-P"));
        QCOMPARE(l.value(k("satuan")).toString(), k("PAKET"));
        QCOMPARE(l.value(k("harga")).toDouble(), 50000.0);
    }

    void refusalsStoreNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("phone"); // of the customer on file; empty: none
        QTest::addColumn<double>("saldo");
        QTest::addColumn<QString>("contractPhone");
        QTest::addColumn<double>("savings");
        QTest::addColumn<double>("cash");
        QTest::addColumn<bool>("unknownContract");
        QTest::addColumn<QString>("message");
        for (const char *e : { "sqlite", "mysql" }) {
            const QString engine = QString::fromLatin1(e);
            // The balance of 50000 is below the 60000 asked for. The write has to refuse here
            // instead of taking what is there and leaving the rest open.
            QTest::addRow("%s savings fell short", e) << engine << "0812345" << 50000.0 << "0812345" << 60000.0 << 0.0
                                                      << false << "Saldo tabungan pelanggan tidak mencukupi";
            QTest::addRow("%s no customer of that phone", e)
                << engine << "" << 0.0 << "0812345" << 10000.0 << 0.0 << false << "Pelanggan tidak ditemukan";
            // A customer with the phone 00000 and enough balance exists, yet must not be found:
            // that number stands for a missing phone, so contracts without one would otherwise all
            // draw on the same savings.
            QTest::addRow("%s walk-in phone", e)
                << engine << "00000" << 90000.0 << "00000" << 10000.0 << 0.0 << false << "Pelanggan tidak ditemukan";
            QTest::addRow("%s contract gone", e)
                << engine << "" << 0.0 << "0812345" << 0.0 << 1000.0 << true << "Kontrak sewa tidak ditemukan";
            // An empty message means that the wording is not checked; any DbError is accepted as
            // the refusal.
            QTest::addRow("%s negative cash", e) << engine << "" << 0.0 << "0812345" << 0.0 << -1.0 << false << "";
            QTest::addRow("%s negative savings", e)
                << engine << "0812345" << 9.0 << "0812345" << -5.0 << 0.0 << false << "";
        }
    }
    void refusalsStoreNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, phone);
        QFETCH(double, saldo);
        QFETCH(QString, contractPhone);
        QFETCH(double, savings);
        QFETCH(double, cash);
        QFETCH(bool, unknownContract);
        QFETCH(QString, message);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = rw::transaksi(engine, *db);
        const rw::Contract c = rw::addContract(*db, { { k("no_hp"), contractPhone } });
        if (!phone.isEmpty())
            rw::addCustomer(*db, phone, saldo);
        // Taken after the contract and customer are in place, so a difference later can only come
        // from the refused write.
        const ct::Snapshot before = ct::snapshot(*db, rw::kWriteTables);
        // An id 100 above the one just added points to no contract in this test's database.
        PerpanjangSewaInput in = input(unknownContract ? c.id + 100 : c.id, 50000, 5000, cash, savings);
        try {
            repo->perpanjangSewa(in);
            // QFAIL leaves the test here, so the comparison after the catch is reached only when
            // the write threw.
            QFAIL("the extension was stored");
        } catch (const DbError &e) {
            if (!message.isEmpty())
                QCOMPARE(e.message(), message);
        }
        QCOMPARE(ct::snapshot(*db, rw::kWriteTables), before);
    }

    void savingsFoundThroughAPaddedPhone()
    {
        // The sheet looks the customer up by the trimmed phone; the write finds the same one.
        auto db = ZT_OPEN_ENGINE(k("sqlite"));
        auto repo = rw::transaksi(k("sqlite"), *db);
        auto konsumen = rw::konsumen(k("sqlite"), *db);
        // The contract keeps the spaces around its phone while the customer is stored without
        // them. If only the lookup trimmed, the sheet would offer 20000 that the write could not
        // find.
        const rw::Contract c = rw::addContract(*db, { { k("no_hp"), k(" 0812345 ") } });
        rw::addCustomer(*db, k("0812345"), 20000);
        rw::RecordingJournal journal;
        SewaExtension::Plan p = SewaExtension::plan(*repo->getPenjualanById(c.id), rw::at("2026-12-03T08:00:00"));
        p.saldoTabungan = SewaExtension::lookupSaldo(*konsumen, p.phone);
        QCOMPARE(p.saldoTabungan, 20000.0);
        // Replaces the fee from the contract to get round numbers: 20000 from savings and 30000 in
        // cash cover the 50000 exactly.
        p.hargaPerPeriode = 50000;
        const SewaExtension::Saved s = SewaExtension::save(
            *repo, journal, p, 1, QString(), k("Kas"), QString(), 0, 30000, true, 1, rw::at("2026-12-03T08:00:00"));
        QCOMPARE(s.sisaSaldoTabungan.toDouble(), 0.0);
        QCOMPARE(db->scalar(k("SELECT COUNT(*) FROM tabungan_mutasi")).toInt(), 1);
    }

    void failureAtEveryStatementStoresNothing_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void failureAtEveryStatementStoresNothing()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = rw::transaksi(engine, *db);
        const rw::Contract c = rw::addContract(*db);
        rw::addCustomer(*db, k("0812345"), 40000);
        // The savings used equal the whole balance of 40000, so the extension can be paid for only
        // once. Together with the extra charge and the cash, the input makes the write touch the
        // contract, the sale, its lines and the savings.
        PerpanjangSewaInput in = input(c.id, 300000, 5000, 200000, 40000);
        in.labelBiayaTambahan = k("Biaya Air");
        const QString error = ct::faultAtEveryStatement(*db, rw::kWriteTables, [&] { repo->perpanjangSewa(in); });
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // One ledger entry is left at the end: the run finishes with one stored extension, and no
        // interrupted attempt adds an entry of its own.
        QCOMPARE(db->scalar(k("SELECT COUNT(*) FROM tabungan_mutasi")).toInt(), 1);
        // Also shows that a label that is not blank replaces the default name of the extra charge.
        QCOMPARE(db->scalar(k("SELECT nama_produk FROM penjualan_detail WHERE nama_produk = 'Biaya Air'")).toString(),
            k("Biaya Air"));
    }

    void savingsLookupAndJournalFailure()
    {
        auto db = ZT_OPEN_ENGINE(k("sqlite"));
        auto repo = rw::transaksi(k("sqlite"), *db);
        auto konsumen = rw::konsumen(k("sqlite"), *db);
        rw::addCustomer(*db, k("0899"), 12500);
        QCOMPARE(SewaExtension::lookupSaldo(*konsumen, k("0899")), 12500.0);
        // An unknown phone, the placeholder 00000 and an empty phone all give 0 and no error, so a
        // contract without a savings customer can still be extended.
        QCOMPARE(SewaExtension::lookupSaldo(*konsumen, k("0898")), 0.0);
        QCOMPARE(SewaExtension::lookupSaldo(*konsumen, k("00000")), 0.0);
        QCOMPARE(SewaExtension::lookupSaldo(*konsumen, k("")), 0.0);

        // The books failing after the save leaves the extension stored.
        const rw::Contract c = rw::addContract(*db);
        rw::RecordingJournal journal;
        // The books are synced after the extension is stored. A failure there must neither reach
        // the caller nor undo the sale, as a retry would then extend the contract twice.
        journal.failSync = true;
        const SewaExtension::Plan p = SewaExtension::plan(*repo->getPenjualanById(c.id), rw::at("2026-12-03T08:00:00"));
        const SewaExtension::Saved s = SewaExtension::save(
            *repo, journal, p, 2, QString(), k("Kas"), QString(), 0, 0, false, 1, rw::at("2026-12-03T08:00:00"));
        QVERIFY(s.idPenjualan > 0);
        QCOMPARE(journal.syncs, 1);
        // Two periods of one day move the due time from the 3rd to the 5th, which shows that the
        // contract was updated despite the failed sync.
        QCOMPARE(rw::saleRow(*db, c.id).value(k("waktu_kembali_rencana")).toString(), k("2026-12-05T09:00:00.000"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file; it
// has to come after the class, whose full definition the generated code uses.
ZORVO_TEST(TstSewaExtension)
#include "tst_sewa_extension.moc"
