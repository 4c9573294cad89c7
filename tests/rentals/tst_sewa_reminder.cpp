/*
 * Checks the WhatsApp texts and links built for a rental contract, and the data handed over when a
 * contract is printed again. Contract rows are put together in memory by small helpers, passed to
 * SewaReminder or SewaActions, and the result is compared field by field or as a whole text. The
 * reminder tests follow the path of a message: the phone number, the choice of its kind, the
 * finished text and the chat link. The shop name is the one input kept outside the row, in
 * QSettings, which two tests write themselves.
 */
#include "test_case.h"
#include "test_registry.h"

#include "rentals/sewa_reminder.h"
#include "screens/rentals/sewa_actions.h"

#include <QSettings>
#include <QTest>

namespace {

// A contract holds its lines as a QVariantList under one key, so each Row is wrapped into one list
// element. Empty rows give an empty list, which is how kind() builds a contract that has the key
// but no lines.
QVariantList lines(const Rows &rows)
{
    QVariantList out;
    for (const Row &r : rows)
        out.append(r);
    return out;
}

// The given values go in after the two defaults and insert() replaces a key that is already there,
// so a caller can override them. lineWithUnit() relies on this to turn is_sewa to 0.
Row rentalLine(const QString &nama, const Row &values)
{
    Row l { { QStringLiteral("nama_produk"), nama }, { QStringLiteral("is_sewa"), 1 } };
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        l.insert(it.key(), it.value());
    return l;
}

// A null argument leaves its key out, so the code under test meets a missing unit and not a stored
// null. That is what lets the cases tell the line's own unit apart from satuan_durasi_master, the
// fallback.
Row lineWithUnit(const QVariant &satuanDurasi, const QVariant &master = {}, int isSewaSewaReminder = 1)
{
    Row l = rentalLine(QStringLiteral("Unit"), { { QStringLiteral("is_sewa"), isSewaSewaReminder } });
    if (!satuanDurasi.isNull())
        l.insert(QStringLiteral("satuan_durasi"), satuanDurasi);
    if (!master.isNull())
        l.insert(QStringLiteral("satuan_durasi_master"), master);
    return l;
}

} // namespace

class TstSewaReminder : public zt::TestCase {
    Q_OBJECT

private slots:
    // The rule behind the cases: outer blanks go, everything but digits is dropped, one leading 0
    // gives way to 62, and 62 is put in front unless the digits already start with it. So 0062
    // loses a single 0 and becomes 62 followed by 062, that is 62062. Refusal is decided on the
    // trimmed text and not on the digits: "-" is not blank, so it still yields a bare 62, while
    // blanks and 00000 yield nothing.
    void phone_data()
    {
        QTest::addColumn<QVariant>("noHp");
        QTest::addColumn<QString>("number"); // empty: refused
        QTest::newRow("leading 0") << QVariant(QStringLiteral("0812")) << "62812";
        QTest::newRow("no prefix") << QVariant(QStringLiteral("812")) << "62812";
        QTest::newRow("62 stays") << QVariant(QStringLiteral("62812")) << "62812";
        QTest::newRow("+62 with a space") << QVariant(QStringLiteral("+62 812")) << "62812";
        QTest::newRow("+62 with a dash") << QVariant(QStringLiteral("+62-812")) << "62812";
        QTest::newRow("one leading 0 replaced") << QVariant(QStringLiteral("0062")) << "62062";
        QTest::newRow("only other characters") << QVariant(QStringLiteral("-")) << "62";
        QTest::newRow("surrounding blanks") << QVariant(QStringLiteral(" 0812 ")) << "62812";
        QTest::newRow("a number value") << QVariant(812) << "62812";
        QTest::newRow("till placeholder") << QVariant(QStringLiteral("00000")) << "";
        QTest::newRow("placeholder with blanks") << QVariant(QStringLiteral(" 00000 ")) << "";
        QTest::newRow("empty") << QVariant(QString()) << "";
        QTest::newRow("blank") << QVariant(QStringLiteral("   ")) << "";
        QTest::newRow("absent") << QVariant() << "";
    }
    void phone()
    {
        QFETCH(QVariant, noHp);
        QFETCH(QString, number);
        const std::optional<QString> got = SewaReminder::waNumber(noHp);
        QCOMPARE(got.value_or(QString()), number);
        // value_or() turns a refusal into an empty string, so the comparison above would also
        // accept a result that holds an empty number. Checking has_value() separately makes sure
        // that a refused number is really absent.
        QCOMPARE(got.has_value(), !number.isEmpty());
    }

    // A finished contract gets the return proof whatever its units are. Otherwise one rental line
    // counted in Bulan or Malam, in any letter case, is enough for the room reminder, and the rest
    // fall to the contract information. The line's own unit wins over the master's: Hari with
    // master Bulan stays a plain contract. Lines with is_sewa 0 have no say, even with a monthly
    // unit.
    void kind_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<Rows>("items");
        QTest::addColumn<int>("kind");
        const int bukti = int(SewaReminder::Kind::BuktiPengembalian);
        const int kamar = int(SewaReminder::Kind::PengingatKamar);
        const int info = int(SewaReminder::Kind::InformasiKontrak);
        const QVariant none;
        auto s = [](const char *t) { return QVariant(QString::fromLatin1(t)); };
        QTest::newRow("Bulan") << none << Rows { lineWithUnit(s("Bulan")) } << kamar;
        QTest::newRow("bulan") << s("aktif") << Rows { lineWithUnit(s("bulan")) } << kamar;
        QTest::newRow("MALAM") << none << Rows { lineWithUnit(s("MALAM")) } << kamar;
        QTest::newRow("master unit when the line has none") << none << Rows { lineWithUnit(none, s("Malam")) } << kamar;
        QTest::newRow("line unit before the master") << none << Rows { lineWithUnit(s("Hari"), s("Bulan")) } << info;
        QTest::newRow("one room line among others")
            << none << Rows { lineWithUnit(s("Jam")), lineWithUnit(s("Bulan")) } << kamar;
        QTest::newRow("Hari") << none << Rows { lineWithUnit(s("Hari")) } << info;
        QTest::newRow("Jam") << none << Rows { lineWithUnit(s("Jam")) } << info;
        QTest::newRow("Minggu") << none << Rows { lineWithUnit(s("Minggu")) } << info;
        QTest::newRow("Paket") << none << Rows { lineWithUnit(s("Paket")) } << info;
        QTest::newRow("not a rental line") << none << Rows { lineWithUnit(s("Bulan"), none, 0) } << info;
        QTest::newRow("no lines") << none << Rows {} << info;
        QTest::newRow("finished room") << s("selesai") << Rows { lineWithUnit(s("Bulan")) } << bukti;
    }
    void kind()
    {
        QFETCH(QVariant, status);
        QFETCH(Rows, items);
        QFETCH(int, kind);
        // The status key is added only when the case has one, so a null status stands for a
        // contract row without status_sewa, which is expected to be treated like a running one.
        Row c { { QStringLiteral("detail_items"), lines(items) } };
        if (!status.isNull())
            c.insert(QStringLiteral("status_sewa"), status);
        QCOMPARE(int(SewaReminder::kindOf(c)), kind);
    }

    // Covers the whole text, line breaks included. The first two lines are counted in days or have
    // no unit, which selects the contract information. Kompor has no satuan_durasi and is printed
    // with Hari, and Gas is left out because it is not a rental line. The open amount is 250000 -
    // 100000 = 150000, with the payment given as text to show that strings are read as numbers
    // too.
    void contractInformation()
    {
        const Row c { { QStringLiteral("nama"), QStringLiteral("Budi") },
            { QStringLiteral("no_faktur"), QStringLiteral("INV-20260305-0001") },
            { QStringLiteral("status_sewa"), QStringLiteral("aktif") },
            { QStringLiteral("waktu_kembali_rencana"), QStringLiteral("2026-03-07T10:00:00.000") },
            { QStringLiteral("jenis_jaminan"), QStringLiteral("KTP") },
            { QStringLiteral("detail_jaminan"), QStringLiteral("3201-77") }, { QStringLiteral("total"), 250000.0 },
            { QStringLiteral("bayar"), QStringLiteral("100000") },
            { QStringLiteral("detail_items"),
                lines({ rentalLine(QStringLiteral("Tenda"),
                            { { QStringLiteral("jumlah"), 2.0 }, { QStringLiteral("satuan"), QStringLiteral("Unit") },
                                { QStringLiteral("durasi_sewa"), 3.0 },
                                { QStringLiteral("satuan_durasi"), QStringLiteral("Hari") } }),
                    rentalLine(QStringLiteral("Kompor"),
                        { { QStringLiteral("jumlah"), 1 }, { QStringLiteral("satuan"), QStringLiteral("Pcs") },
                            { QStringLiteral("durasi_sewa"), 3.0 } }),
                    Row { { QStringLiteral("nama_produk"), QStringLiteral("Gas") },
                        { QStringLiteral("is_sewa"), 0 } } }) } };
        QCOMPARE(SewaReminder::message(c, QStringLiteral("Toko Maju")),
            QStringLiteral("Halo Kak *Budi*,\n"
                           "Kami dari *Toko Maju* ingin menginformasikan rincian kontrak sewa Anda:\n"
                           "\n"
                           "\U0001F4CB *INFORMASI KONTRAK SEWA*\n"
                           "No. Faktur: *INV-20260305-0001*\n"
                           "Unit Disewa:\n"
                           "\u2022 Tenda (2 Unit \u00D7 3 Hari)\n"
                           "\u2022 Kompor (1 Pcs \u00D7 3 Hari)\n"
                           "Batas Waktu Kembali: *07 Mar 2026, 10:00*\n"
                           "Jaminan: *KTP* (3201-77)\n"
                           "Sisa Tagihan Belum Lunas: *Rp 150.000*\n"
                           "\n"
                           "Mohon konfirmasi apabila ingin memperpanjang masa sewa atau melakukan pengembalian "
                           "unit. Terima kasih! \U0001F64F"));
    }

    // The lines sit under sewa_items here and not under detail_items, so both keys have to be
    // understood. The master unit alone makes this a room reminder, while the item line prints
    // Hari because the line itself has no satuan_durasi. The tariff is quantity times price, 1 x
    // 1500000, and total and payment are equal, hence LUNAS.
    void roomReminder()
    {
        const Row c { { QStringLiteral("nama"), QStringLiteral("Sari") },
            { QStringLiteral("no_faktur"), QStringLiteral("KOS-01") },
            { QStringLiteral("waktu_kembali_rencana"), QStringLiteral("2026-04-01T12:00:00.000") },
            { QStringLiteral("total"), 1500000.0 }, { QStringLiteral("bayar"), 1500000.0 },
            { QStringLiteral("sewa_items"),
                lines({ rentalLine(QStringLiteral("Kamar 101"),
                    { { QStringLiteral("jumlah"), 1.0 }, { QStringLiteral("satuan"), QStringLiteral("Kamar") },
                        { QStringLiteral("durasi_sewa"), 1.0 },
                        { QStringLiteral("satuan_durasi_master"), QStringLiteral("Bulan") },
                        { QStringLiteral("harga"), 1500000.0 } }) }) } };
        // Toko Kami is the fallback name, so this test needs settings without toko_nama when it
        // starts.
        QCOMPARE(SewaReminder::message(c, SewaReminder::shopName()),
            QStringLiteral("Halo Kak *Sari*,\n"
                           "Kami dari *Toko Kami* ingin mengingatkan jadwal tagihan kamar / kost Anda:\n"
                           "\n"
                           "\U0001F3E0 *PENGINGAT SEWA KAMAR / KOST*\n"
                           "No. Kontrak: *KOS-01*\n"
                           "Kamar / Unit:\n"
                           "\u2022 Kamar 101 (1 Kamar \u00D7 1 Hari)\n"
                           "Jatuh Tempo: *01 Apr 2026, 12:00*\n"
                           "Tarif Periode Berikutnya: *Rp 1.500.000*\n"
                           "Status Periode Berjalan: *LUNAS*\n"
                           "\n"
                           "Mohon konfirmasi apabila ingin memperpanjang sewa atau check-out. Terima kasih! "
                           "\U0001F64F"));
    }

    // Shows what the return proof puts in place of missing values: Pelanggan for the customer and
    // a dash for the invoice number, while an empty list of lines leaves one empty line under its
    // heading. The rent is wholly unpaid here, 0 of 100, yet the text has no line about an open
    // amount, because this kind does not report payments.
    void returnProof()
    {
        // shopName() further down expects the fallback name again, so the name saved here must not
        // outlast this test.
        QSettings().setValue(QStringLiteral("toko_nama"), QStringLiteral("Rental Jaya"));
        const Row c { { QStringLiteral("status_sewa"), QStringLiteral("selesai") },
            { QStringLiteral("waktu_kembali_aktual"), QStringLiteral("2026-03-05T14:30:00.000") },
            { QStringLiteral("total"), 100.0 }, { QStringLiteral("bayar"), 0.0 },
            { QStringLiteral("detail_items"), QVariantList {} } };
        QCOMPARE(SewaReminder::message(c, SewaReminder::shopName()),
            QStringLiteral("Halo Kak *Pelanggan*,\n"
                           "Terima kasih telah menyewa di *Rental Jaya*.\n"
                           "\n"
                           "\U0001F4CB *BUKTI PENGEMBALIAN SEWA*\n"
                           "No. Faktur: *-*\n"
                           "Unit Sewa:\n"
                           "\n"
                           "Waktu Kembali: *05 Mar 2026, 14:30*\n"
                           "Status: *SELESAI & JAMINAN DIKEMBALIKAN*\n"
                           "\n"
                           "Sampai jumpa di penyewaan berikutnya! \U0001F64F"));
    }

    // The payment line and the tariff line of the two reminders.
    void paymentLines_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("bayar");
        QTest::addColumn<double>("harga");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("absent");
        QTest::newRow("room paid") << "Bulan" << 1000.0 << 500.0 << "Status Periode Berjalan: *LUNAS*"
                                   << "Sisa Tagihan";
        // The room reminder has no tolerance for small gaps: 1000 - 999.95 leaves 0.05, which is
        // enough to drop LUNAS, although the amount is then rounded to whole rupiah and shown as
        // Rp 0.
        QTest::newRow("room 0.05 short") << "Bulan" << 999.95 << 500.0 << "Sisa Tagihan Belum Lunas: *Rp 0*"
                                         << "LUNAS";
        // The quantity is fixed at 2 in paymentLines(), so a price of 500 gives 2 x 500 = 1000 for
        // the next period.
        QTest::newRow("room tariff of quantity x price")
            << "Malam" << 1000.0 << 500.0 << "Tarif Periode Berikutnya: *Rp 1.000*"
            << "Sisa";
        QTest::newRow("room of price 0 has no tariff") << "Bulan" << 1000.0 << 0.0 << "LUNAS"
                                                       << "Tarif";
        QTest::newRow("contract paid") << "Hari" << 1000.0 << 500.0 << "Status Pembayaran: *LUNAS*"
                                       << "Sisa";
        QTest::newRow("contract short") << "Hari" << 400.0 << 500.0 << "Sisa Tagihan Belum Lunas: *Rp 600*"
                                        << "LUNAS";
    }
    // Each case names one text that must appear and one that must not. The second check matters
    // because the paid and the unpaid line exclude each other, and finding the right one alone
    // would not show that the other is gone. Both checks print the whole message when they fail.
    void paymentLines()
    {
        QFETCH(QString, unit);
        QFETCH(double, bayar);
        QFETCH(double, harga);
        QFETCH(QString, expected);
        QFETCH(QString, absent);
        const Row c { { QStringLiteral("total"), 1000.0 }, { QStringLiteral("bayar"), bayar },
            { QStringLiteral("detail_items"),
                lines({ rentalLine(QStringLiteral("X"),
                    { { QStringLiteral("jumlah"), 2.0 }, { QStringLiteral("harga"), harga },
                        { QStringLiteral("satuan_durasi"), unit } }) }) } };
        const QString m = SewaReminder::message(c, QStringLiteral("T"));
        QVERIFY2(m.contains(expected), qPrintable(m));
        QVERIFY2(!m.contains(absent), qPrintable(m));
    }

    // The guarantee line keeps its space after the kind even without a detail.
    void guaranteeWithoutDetail()
    {
        // With an empty contract every value falls back, and without status or lines the kind is
        // the contract information, the one that has a guarantee line. Splitting into lines
        // compares that line exactly, so empty brackets after the space would fail as well.
        const QString m = SewaReminder::message({}, QStringLiteral("T"));
        QVERIFY(m.split(QLatin1Char('\n')).contains(QStringLiteral("Jaminan: *-* ")));
    }

    // Toko Kami only when no name was saved; a saved empty name stays empty.
    void shopName()
    {
        QCOMPARE(SewaReminder::shopName(), QStringLiteral("Toko Kami"));
        QSettings().setValue(QStringLiteral("toko_nama"), QString());
        QCOMPARE(SewaReminder::shopName(), QString());
    }

    // The text travels as one query value, so characters with a meaning in a URL must be escaped:
    // a bare & would end the value, and a bare # would start the fragment and cut off the rest.
    // The line break becomes %0A and characters outside ASCII become their UTF-8 bytes, for
    // example %C3%97 for the multiplication sign. The asterisks, which mark bold text in the chat,
    // stay as they are.
    void link()
    {
        const QUrl url = SewaReminder::chatLink(
            QStringLiteral("62812"), QStringLiteral("Halo Kak *Budi*,\nNo. 1 & 2 = (ok)? #x \u00D7 \U0001F64F"));
        // toEncoded() is compared because it shows what is really sent. Other string forms of QUrl
        // may decode some of the escapes and hide a wrong one.
        QCOMPARE(QString::fromLatin1(url.toEncoded()),
            QStringLiteral("https://wa.me/62812?text=Halo%20Kak%20*Budi*%2C%0ANo.%201%20%26%202%20%3D%20(ok)%3F%20%23x"
                           "%20%C3%97%20%F0%9F%99%8F"));
        QCOMPARE(url.host(), QStringLiteral("wa.me"));
        QCOMPARE(url.path(), QStringLiteral("/62812"));
    }
};

// What the reprint hands to the printer for a contract row.
class TstSewaReprint : public zt::TestCase {
    Q_OBJECT

private slots:
    // A finished contract reprints its return proof with the fine that was
    // charged and no remaining rent.
    void finishedPrintsTheReturnProof()
    {
        // The row stores no jenis_kas, and the slip is expected to fill in Tunai by itself, unlike
        // the receipt, which leaves the cash type unset. The fine is given as text and must arrive
        // as the number 25000. The second line has no is_sewa at all, to show that the slip does
        // not filter by it.
        const Row c { { QStringLiteral("no_faktur"), QStringLiteral("SW-9") },
            { QStringLiteral("status_sewa"), QStringLiteral("selesai") },
            { QStringLiteral("catatan_nota"), QStringLiteral("lecet sedikit") },
            { QStringLiteral("denda_sewa"), QStringLiteral("25000") },
            { QStringLiteral("detail_items"),
                lines({ rentalLine(QStringLiteral("Tenda"), {}),
                    Row { { QStringLiteral("nama_produk"), QStringLiteral("Denda") } } }) } };
        QVERIFY(SewaActions::isBuktiPengembalian(c));
        const PrinterHelper::PengembalianSlip slip = SewaActions::buktiPengembalianUlang(c);
        QCOMPARE(slip.catatan, QStringLiteral("lecet sedikit"));
        QCOMPARE(slip.items.size(), 2); // every line, rental or not
        QCOMPARE(slip.jenisKas, QStringLiteral("Tunai"));
        // The slip carries the complete contract row, unchanged, next to the values taken out of
        // it.
        QCOMPARE(slip.penjualan, c);
        QCOMPARE(slip.sisaSewa, 0.0);
        QCOMPARE(slip.denda, 25000.0);
    }

    // These states lead to the ordinary receipt and not to the return proof. A missing status has
    // to be printed as aktif, while perpanjangan passes through as it is.
    void otherStatesPrintTheReceipt_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QString>("printed");
        QTest::newRow("absent is active") << QVariant() << "aktif";
        QTest::newRow("active") << QVariant(QStringLiteral("aktif")) << "aktif";
        QTest::newRow("extension sale") << QVariant(QStringLiteral("perpanjangan")) << "perpanjangan";
    }
    void otherStatesPrintTheReceipt()
    {
        QFETCH(QVariant, status);
        QFETCH(QString, printed);
        // Nearly every amount has a value of its own, so two receipt fields filled from each
        // other's key would show up. The total is text and the other amounts are numbers, since a
        // row may hold either. There is no denda_sewa and no waktu_kembali_aktual, which is why
        // the checks expect a fine of 0 and an empty return time.
        Row c { { QStringLiteral("no_faktur"), QStringLiteral("SW-1") },
            { QStringLiteral("nama"), QStringLiteral("Budi") }, { QStringLiteral("no_hp"), QStringLiteral("0812") },
            { QStringLiteral("total"), QStringLiteral("300000") }, { QStringLiteral("bayar"), 350000.0 },
            { QStringLiteral("kembalian"), 50000.0 }, { QStringLiteral("diskon_nominal"), 1000.0 },
            { QStringLiteral("pajak_nominal"), 2000.0 }, { QStringLiteral("biaya_layanan"), 3000.0 },
            { QStringLiteral("catatan_nota"), QStringLiteral("titip") },
            { QStringLiteral("waktu_ambil_sewa"), QStringLiteral("2026-03-04T09:00:00.000") },
            { QStringLiteral("waktu_kembali_rencana"), QStringLiteral("2026-03-07T09:00:00.000") },
            { QStringLiteral("jenis_jaminan"), QStringLiteral("KTP") },
            { QStringLiteral("detail_jaminan"), QStringLiteral("3201") },
            { QStringLiteral("sewa_items"), lines({ rentalLine(QStringLiteral("Tenda"), {}) }) } };
        if (!status.isNull())
            c.insert(QStringLiteral("status_sewa"), status);
        QVERIFY(!SewaActions::isBuktiPengembalian(c));
        const StrukRequest r = SewaActions::strukUlang(c);
        QCOMPARE(r.items.size(), 1);
        QCOMPARE(r.customerName, QStringLiteral("Budi"));
        QCOMPARE(r.invoiceNumber, QStringLiteral("SW-1"));
        QCOMPARE(r.customerPhone, QStringLiteral("0812"));
        QCOMPARE(r.total, 300000.0);
        QCOMPARE(r.amountPaid, 350000.0);
        QCOMPARE(r.change, 50000.0);
        QCOMPARE(r.diskonFaktur, 1000.0);
        QCOMPARE(r.totalPajak, 2000.0);
        QCOMPARE(r.serviceCharge, 3000.0);
        QCOMPARE(r.catatanNota, QStringLiteral("titip"));
        QVERIFY(r.isTransaksiSewa);
        QCOMPARE(r.statusSewa, printed);
        QCOMPARE(r.waktuAmbilSewa, QStringLiteral("2026-03-04T09:00:00.000"));
        QCOMPARE(r.waktuKembaliRencana, QStringLiteral("2026-03-07T09:00:00.000"));
        QCOMPARE(r.waktuKembaliAktual, QString());
        QCOMPARE(r.jenisJaminan, QStringLiteral("KTP"));
        QCOMPARE(r.detailJaminan, QStringLiteral("3201"));
        QCOMPARE(r.dendaSewa, 0.0);
        // No cash type stored: the receipt prints its own default.
        QVERIFY(!r.jenisKas.has_value());
        // Nothing of the sale's old debt, savings or split payments.
        QCOMPARE(r.hutangLama, 0.0);
        QCOMPARE(r.bayarTabungan, 0.0);
        QVERIFY(r.paymentDetails.isEmpty());
    }

    // The counterpart to the full row: only the cash type is given and must reach the receipt
    // unchanged. A missing invoice number becomes a dash, but a missing customer name stays empty,
    // where the chat message would write Pelanggan. Missing amounts read as 0 and missing lines as
    // an empty list.
    void absentValuesOfTheReceipt()
    {
        const StrukRequest r = SewaActions::strukUlang({ { QStringLiteral("jenis_kas"), QStringLiteral("QRIS") } });
        QCOMPARE(r.invoiceNumber, QStringLiteral("-"));
        QCOMPARE(r.customerName, QString());
        QCOMPARE(r.total, 0.0);
        QCOMPARE(r.jenisKas.value_or(QString()), QStringLiteral("QRIS"));
        QVERIFY(r.items.isEmpty());
    }
};

// Both classes with Q_OBJECT are defined in this .cpp, so the one .moc file included at the end
// holds the meta-objects of both and has to come after their definitions.
ZORVO_TEST(TstSewaReminder)
ZORVO_TEST(TstSewaReprint)
#include "tst_sewa_reminder.moc"
