/*
 * Checks the branch reports from the database copy to the exported document. Before each test a
 * new copy is written and m_row is set to the branch row that points at it; a test then opens the
 * copy with copyDb(), loads a report for a period, and compares the rows, the totals and the
 * document built from them. Most expected figures come from the sales in writeCopy(), so the two
 * must be changed together. Cases with several inputs are data-driven: the _data slot fills the
 * table, and the slot of the same name runs once for each row.
 */
#include "branch_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "branch_reports/branch_report_data.h"
#include "database/db_error.h"
#include "database/db_helper.h"
#include "export/csv_table.h"
#include "helpers/branch_db_helper.h"

#include <QTest>

using namespace BranchReportData;
using zt_branch::march;

namespace {

// A table's rows as "a|b|c" lines, one cell a column, for a compact compare.
QStringList lines(const RowTable &t, const QStringList &columns)
{
    // An empty table gives an empty list, which is how the cases without sales are expected.
    QStringList out;
    for (qsizetype r = 0; r < t.rowCount(); ++r) {
        QStringList cells;
        for (const QString &c : columns) {
            const QVariant v = t.value(r, c);
            // NULL is spelled out because plainNumber() gives an empty string for it, and a stored
            // empty text would look the same.
            cells << (v.isNull() ? QStringLiteral("NULL") : plainNumber(v));
        }
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

// Holds the branch row and the open copy that the slots share. QtTest calls init() and cleanup()
// around every data row as well, so no case sees what an earlier one changed in the copy.
class TstBranchReportData : public zt::TestCase {
    Q_OBJECT

    QVariantMap m_row;

    // Owns the connection behind the reference that copyDb() returns.
    std::unique_ptr<SqliteDatabase> m_copy;

    // Opens the copy, requiring the given tables to be present. Each call replaces the connection
    // before it, so a reference from an earlier call must not be used again.
    Database &copyDb(const QStringList &tables = { QStringLiteral("penjualan") })
    {
        m_copy = openOwnCopy(m_row, tables);
        return *m_copy;
    }

private slots:
    void init()
    {
        // The base class comes first: the documents folder that the copy is written to is taken
        // from home() afterwards.
        zt::TestCase::init();
        BranchDbHelper::closeDb();
        m_row = zt_branch::branchRow(zt_branch::writeCopy(home().documentsPath()));
    }
    void cleanup()
    {
        // Releases the connection before the base class cleans up, the reverse of the order in
        // init(). QtTest also runs this after a failed check, so an early return from a test
        // leaves nothing open.
        m_copy.reset();
        BranchDbHelper::closeDb();
        zt::TestCase::cleanup();
    }

    // One value in all its written forms: as a number, plain for sheets, with two decimals, and as
    // rupiah without and with a blank.
    void numberForms_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("safe");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("decimals");
        QTest::addColumn<QString>("tight");
        QTest::addColumn<QString>("spaced");
        // A real keeps its ".0" in the plain form even when it is whole, while the integer below
        // has none; the expected rows in the other tests depend on this.
        QTest::newRow("real") << QVariant(1250000.0) << 1250000.0 << QStringLiteral("1250000.0")
                              << QStringLiteral("1.250.000,00") << QStringLiteral("Rp1.250.000")
                              << QStringLiteral("Rp 1.250.000");
        QTest::newRow("integer") << QVariant(qint64(15)) << 15.0 << QStringLiteral("15") << QStringLiteral("15,00")
                                 << QStringLiteral("Rp15") << QStringLiteral("Rp 15");
        // A half is rounded up to 11; rounding halves to the even number would give 10.
        QTest::newRow("fraction") << QVariant(10.5) << 10.5 << QStringLiteral("10.5") << QStringLiteral("10,50")
                                  << QStringLiteral("Rp11") << QStringLiteral("Rp 11");
        // The minus sign stands before "Rp", not before the digits.
        QTest::newRow("negative") << QVariant(-1250000.0) << -1250000.0 << QStringLiteral("-1250000.0")
                                  << QStringLiteral("-1.250.000,00") << QStringLiteral("-Rp1.250.000")
                                  << QStringLiteral("-Rp 1.250.000");
        // Text that reads as a number is formatted as one: 2500.5 rounds to 2.501.
        QTest::newRow("numeric text") << QVariant(QStringLiteral("2500.5")) << 2500.5 << QStringLiteral("2500.5")
                                      << QStringLiteral("2.500,50") << QStringLiteral("Rp2.501")
                                      << QStringLiteral("Rp 2.501");
        // Text that is no number counts as 0 in sums and amounts, but the plain form still shows
        // it unchanged.
        QTest::newRow("other text") << QVariant(QStringLiteral("abc")) << 0.0 << QStringLiteral("abc")
                                    << QStringLiteral("0,00") << QStringLiteral("Rp0") << QStringLiteral("Rp 0");
        QTest::newRow("null") << QVariant() << 0.0 << QString() << QStringLiteral("0,00") << QStringLiteral("Rp0")
                              << QStringLiteral("Rp 0");
    }
    void numberForms()
    {
        QFETCH(QVariant, value);
        QFETCH(double, safe);
        // The formatters below get the result of safeDouble(), while plainNumber() gets the raw
        // value, since only that still tells integers, text and null apart.
        QCOMPARE(safeDouble(value), safe);
        QTEST(plainNumber(value), "plain");
        QTEST(decimals2(safeDouble(value)), "decimals");
        QTEST(rupiahTight(safeDouble(value)), "tight");
        QTEST(rupiah(safeDouble(value)), "spaced");
    }

    void branchWordOfFileNames_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QString>("base");
        QTest::newRow("blanks") << QVariant(QStringLiteral("Cabang Depok 2"))
                                << QStringLiteral("kasbon_Cabang_Depok_2_2025-03-01");
        // Without a name the word "cabang" takes its place, so the file name never has a gap
        // there.
        QTest::newRow("no name") << QVariant() << QStringLiteral("kasbon_cabang_2025-03-01");
        // Every sign is replaced one for one and runs are not merged: the blank and the letter
        // after it give two underscores, and the final dot gives one more before the date's own.
        QTest::newRow("signs and letters beyond ASCII")
            << QVariant(QStringLiteral("Toko/Bu Ñoman.")) << QStringLiteral("kasbon_Toko_Bu__oman__2025-03-01");
        QTest::newRow("underscore kept") << QVariant(QStringLiteral("A_1")) << QStringLiteral("kasbon_A_1_2025-03-01");
    }
    void branchWordOfFileNames()
    {
        QFETCH(QVariant, name);
        QVariantMap row;
        // A null name stands for a row without the key, as branchRow() builds it.
        if (!name.isNull())
            row.insert(QStringLiteral("nama_cabang"), name);
        // The date in the name is the one passed in; the documents below pass the start of their
        // period.
        QTEST(fileBase(QStringLiteral("kasbon_"), row, march(1)), "base");
    }

    // A copy the reports cannot read is refused with a reason for the page.
    void unreadableCopies_data()
    {
        // The messages are beginnings only, because what follows the colon is the detail of the
        // failure and is not fixed here.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not imported") << QStringLiteral("none") << QStringLiteral("Data cabang belum diimpor.");
        // A name of blanks counts as no name, so the user is told to import rather than that a
        // file cannot be opened.
        QTest::newRow("blank name") << QStringLiteral("blank") << QStringLiteral("Data cabang belum diimpor.");
        QTest::newRow("file deleted") << QStringLiteral("deleted")
                                      << QStringLiteral("Data cabang tidak dapat dibuka: ");
        // The name itself is refused here, with its own reason after the colon.
        QTest::newRow("a path, not a copy's name") << QStringLiteral(
            "path") << QStringLiteral("Data cabang tidak dapat dibuka: Nama file database cabang tidak valid.");
        // This file can be opened but not read, hence "dibaca" where the cases above say "dibuka".
        QTest::newRow("no database") << QStringLiteral("garbage") << QStringLiteral("Data cabang tidak dapat dibaca: ");
        QTest::newRow("table missing")
            << QStringLiteral("table")
            << QStringLiteral("Data cabang tidak lengkap: tabel penjualan tidak ada. Tarik atau impor ulang data "
                              "cabang ini.");
    }
    void unreadableCopies()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString docs = home().documentsPath();
        // Starts from the valid row and spoils only the file name, so no other field can be the
        // cause of the refusal.
        QVariantMap row = m_row;
        // A kind not named here falls into the last branch, the missing table, so a new kind needs
        // a branch of its own.
        if (kind == QLatin1String("none"))
            row.remove(QStringLiteral("db_filepath"));
        else if (kind == QLatin1String("blank"))
            row.insert(QStringLiteral("db_filepath"), QStringLiteral("  "));
        else if (kind == QLatin1String("deleted"))
            row.insert(QStringLiteral("db_filepath"), QStringLiteral("cabang_9_1740787200000.db"));
        else if (kind == QLatin1String("path"))
            row.insert(QStringLiteral("db_filepath"), QStringLiteral("../zorvo.db"));
        else if (kind == QLatin1String("garbage"))
            row.insert(QStringLiteral("db_filepath"), zt_branch::writeGarbage(docs));
        else
            row.insert(QStringLiteral("db_filepath"), zt_branch::writeCopyWithout(docs, QStringLiteral("penjualan")));
        try {
            // Both tables are asked for, but only penjualan was dropped; the message has to name
            // that one.
            openOwnCopy(row, { QStringLiteral("penjualan"), QStringLiteral("produk") });
            // Without this an unexpected success would pass the test, as nothing below the call
            // would be checked.
            QFAIL("opened");
        } catch (const DbError &e) {
            // The full message is printed on failure, since a plain check would only say that the
            // comparison was false.
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
    }

    // Open credit sales of completed sales made in the period, per customer
    // (name and phone together), most owed first.
    void kasbon_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("rekap");
        QTest::addColumn<QStringList>("detail");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("sisa");
        // Both ends of the period count: INV-002 is at its first moment and INV-003 half a second
        // before its end. The held bill would have added 40000 to Budi. The recap is sorted by
        // debt, the detail by time.
        QTest::newRow("1 to 5 March: the last second counts, the held bill does not")
            << march(1) << march(5)
            << QStringList { QStringLiteral("NULL|NULL|1250000.0|1250000.0"),
                   QStringLiteral("Budi|0811|50000.0|50000.0") }
            << QStringList { QStringLiteral("INV-002|50000.0|0.0|50000.0"),
                   QStringLiteral("INV-003|1250000.0|0.0|1250000.0") }
            << 1300000.0 << 1300000.0;
        // Budi with 0811 owes 60000 from February and 50000 from March, 110000 of 150000. With
        // 0899 he is a separate customer owing 20000 - 5000 = 15000. INV-008, on 1 April, stays
        // out.
        QTest::newRow("February and March: one Budi per phone, paid-off debt left out")
            << QDate(2025, 2, 1) << march(31)
            << QStringList { QStringLiteral("NULL|NULL|1250000.0|1250000.0"),
                   QStringLiteral("Budi|0811|150000.0|110000.0"), QStringLiteral("Budi|0899|20000.0|15000.0") }
            << QStringList { QStringLiteral("INV-001|100000.0|40000.0|60000.0"),
                   QStringLiteral("INV-002|50000.0|0.0|50000.0"), QStringLiteral("INV-003|1250000.0|0.0|1250000.0"),
                   QStringLiteral("INV-006|20000.0|5000.0|15000.0") }
            << 1420000.0 << 1375000.0;
        // A period that ends before it starts gives empty tables and zero totals, not an error.
        QTest::newRow("6 March to 5 March: nothing")
            << march(6) << march(5) << QStringList {} << QStringList {} << 0.0 << 0.0;
    }
    void kasbon()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const Kasbon k = loadKasbon(copyDb(), start, end);
        QTEST(lines(k.rekap,
                  { QStringLiteral("nama"), QStringLiteral("no_hp"), QStringLiteral("total_hutang"),
                      QStringLiteral("sisa_hutang") }),
            "rekap");
        // Checks the single sales too, since a recap could be right in its sums while a wrong sale
        // is listed below it.
        QTEST(lines(k.detail,
                  { QStringLiteral("no_faktur"), QStringLiteral("total"), QStringLiteral("bayar"),
                      QStringLiteral("sisa") }),
            "detail");
        // The grand totals are fields of their own, not rows of the recap.
        QTEST(k.totalHutang, "total");
        QTEST(k.sisaHutang, "sisa");
    }

    void kasbonExport()
    {
        const Kasbon k = loadKasbon(copyDb(), march(1), march(5));
        // The nameless customer has two forms: this text from kasbonNama(), and "-" in the sheet
        // below.
        QCOMPARE(kasbonNama(k.rekap, 0), QStringLiteral("Tanpa Nama"));
        const ReportDocument d = kasbonDocument(k, m_row, march(1), march(5));
        QCOMPARE(d.fileBase, QStringLiteral("kasbon_Cabang_Depok_2_2025-03-01"));
        QCOMPARE(d.sheetTitle, QStringLiteral("Laporan Kasbon Cabang Depok 2"));
        // The rows are joined by CRLF with none after the last. Amounts stay plain numbers, so a
        // spreadsheet can add them up.
        QCOMPARE(CsvTable::writeText(d.sheet),
            QStringLiteral("Nama,No HP,Total Kasbon,Sisa Kasbon\r\n-,-,1250000.0,1250000.0\r\n"
                           "Budi,0811,50000.0,50000.0\r\nTOTAL,,1300000.0,1300000.0"));
        // The PDF rows carry no header, so index 1 is the second customer; in the sheet, row 0 is
        // the header.
        QCOMPARE(d.pdfRows.at(1),
            (QStringList { QStringLiteral("Budi"), QStringLiteral("0811"), QStringLiteral("50000.0"),
                QStringLiteral("50000.0") }));
        QCOMPARE(d.pdfTitle, QStringLiteral("LAPORAN KASBON CABANG"));
        QCOMPARE(d.pdfPeriod, QStringLiteral("2025-03-01 s/d 2025-03-05"));
        // This summary writes its amounts without thousands separators, unlike the one of the
        // profit report.
        QCOMPARE(d.ringkasan,
            (QStringList { QStringLiteral("Total Kasbon : Rp 1300000"), QStringLiteral("Sisa Kasbon  : Rp 1300000") }));
    }

    // Profit of completed sales from the cost stored on each line, after the
    // line discount: a line counts once however many stock-outs its sale
    // has, a product that keeps no stock costs nothing, a sale below
    // cost loses.
    void keuntungan_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("faktur");
        QTest::addColumn<QStringList>("profits");
        QTest::addColumn<double>("omset");
        QTest::addColumn<double>("profit");
        QTest::addColumn<QString>("average");
        // Sales come by total, largest first, with their lines in the same order below. INV-004
        // earns 14500 + 17500 = 32000 from the stored cost of 12500; the movements' 12000 would
        // give 33000. Together: -250000 + 32000 + 25000 = -193000, which is -14.2% of 1357000.
        QTest::newRow("1 to 5 March") << march(1) << march(5)
                                      << QStringList { QStringLiteral("INV-003 Guest 1250000 -250000"),
                                             QStringLiteral("INV-004 Guest 57000 32000"),
                                             QStringLiteral("INV-002 Budi 50000 25000") }
                                      << QStringList { QStringLiteral("-250000.0"), QStringLiteral("14500.0"),
                                             QStringLiteral("17500.0"), QStringLiteral("25000.0") }
                                      << 1357000.0 << -193000.0 << QStringLiteral("-14.2%");
        // Kopi Bubuk earns 80000 - 50000 = 30000. Jasa Servis earns its full 20000 although its
        // line stores a cost of 5000.
        QTest::newRow("February: the untracked line costs nothing")
            << QDate(2025, 2, 1) << QDate(2025, 2, 28) << QStringList { QStringLiteral("INV-001 Budi 100000 50000") }
            << QStringList { QStringLiteral("30000.0"), QStringLiteral("20000.0") } << 100000.0 << 50000.0
            << QStringLiteral("50.0%");
        // No revenue must give 0.0% and not a division by zero.
        QTest::newRow("nothing sold") << QDate(2025, 1, 1) << QDate(2025, 1, 31) << QStringList {} << QStringList {}
                                      << 0.0 << 0.0 << QStringLiteral("0.0%");
    }
    void keuntungan()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const Keuntungan k = loadKeuntungan(copyDb(), start, end);
        QStringList faktur;
        QStringList profits;
        for (const Faktur &f : k.faktur) {
            faktur << QStringLiteral("%1 %2 %3 %4")
                          .arg(f.noFaktur, f.pelanggan)
                          .arg(f.total, 0, 'f', 0)
                          .arg(f.profit, 0, 'f', 0);
            // A sale holds row numbers into the shared table of lines, not lines of its own, so
            // the two must be read from the same result.
            for (qsizetype r : f.items)
                profits << plainNumber(k.lines.value(r, QStringLiteral("profit")));
        }
        QTEST(faktur, "faktur");
        QTEST(profits, "profits");
        QTEST(k.omset, "omset");
        QTEST(k.profit, "profit");
        // The average is the margin of the totals, not the mean of the margins of the sales.
        QTEST(percent(margin(k.profit, k.omset)), "average");
    }

    void keuntunganExport()
    {
        const Keuntungan k = loadKeuntungan(copyDb(), march(1), march(5));
        const ReportDocument d = keuntunganDocument(k, m_row, march(1), march(5));
        QCOMPARE(d.fileBase, QStringLiteral("keuntungan_Cabang_Depok_2_2025-03-01"));
        // The invoice and customer are repeated on every line, so each row of the sheet can be
        // sorted or filtered by itself.
        QCOMPARE(CsvTable::writeText(d.sheet),
            QStringLiteral("No Faktur,Pelanggan,Produk,Qty,Omset,Profit\r\n"
                           "INV-003,Guest,HP Android,1.0,1250000.0,-250000.0\r\n"
                           "INV-004,Guest,Kopi Bubuk,1.0,27000.0,14500.0\r\n"
                           "INV-004,Guest,Kopi Bubuk,1.0,30000.0,17500.0\r\n"
                           "INV-002,Budi,Beras,2.5,50000.0,25000.0\r\nTOTAL,,,,1357000.0,-193000.0"));
        // In the PDF each sale opens with a heading row whose other cells are empty, followed by
        // its indented lines. Row 2 is therefore the heading of INV-004 and row 3 its discounted
        // line.
        QCOMPARE(d.pdfRows.at(0),
            (QStringList { QStringLiteral("INV-003 (Guest)"), QString(), QString(), QString(), QString() }));
        // The margin is taken from the selling amount: -250000 / 1250000 = -20.0%.
        QCOMPARE(d.pdfRows.at(1),
            (QStringList { QStringLiteral("   HP Android"), QStringLiteral("1"), QStringLiteral("Rp 1.250.000"),
                QStringLiteral("-Rp 250.000"), QStringLiteral("-20.0%") }));
        // The discounted line earns what it sold for less its cost.
        QCOMPARE(d.pdfRows.at(3).at(3), QStringLiteral("Rp 14.500"));
        // 14500 / 27000 = 53.7%.
        QCOMPARE(d.pdfRows.at(3).at(4), QStringLiteral("53.7%"));
        QCOMPARE(d.ringkasan,
            (QStringList {
                QStringLiteral("Total Omset     : Rp 1.357.000"), QStringLiteral("Total Profit    : -Rp 193.000") }));
    }

    // As the shop's own report: the invoice discounts and the margin of the
    // period's sales returns come off, and the service charges are added, as
    // lines of their own below the sales.
    void keuntunganTakesDiscountsAndReturnsOff()
    {
        {
            // This connection lives in a block of its own, so it is closed before the report opens
            // the same file.
            const auto w
                = DBHelper::openFile(BranchDbHelper::copyPath(m_row.value(QStringLiteral("db_filepath")).toString()));
            const qint64 beras = w->scalar(QStringLiteral("SELECT id FROM produk WHERE nama = 'Beras'")).toLongLong();
            // The total follows from its parts: 40000 - 4000 + 1800 = 37800.
            const qint64 sale = w->insert(QStringLiteral("penjualan"),
                { { QStringLiteral("no_faktur"), QStringLiteral("INV-009") },
                    { QStringLiteral("tanggal"), QStringLiteral("2025-03-07T10:00:00.000") },
                    { QStringLiteral("subtotal"), 40000.0 }, { QStringLiteral("diskon_nominal"), 4000.0 },
                    { QStringLiteral("biaya_layanan"), 1800.0 }, // 5 % of 36.000
                    { QStringLiteral("total"), 37800.0 }, { QStringLiteral("bayar"), 37800.0 },
                    { QStringLiteral("nama"), QStringLiteral("Ani") },
                    { QStringLiteral("status"), QStringLiteral("completed") } });
            // Two bags at a cost of 10000 each earn 40000 - 20000 = 20000 before any deduction.
            w->insert(QStringLiteral("penjualan_detail"),
                { { QStringLiteral("id_penjualan"), sale }, { QStringLiteral("id_produk"), beras },
                    { QStringLiteral("nama_produk"), QStringLiteral("Beras") }, { QStringLiteral("jumlah"), 2.0 },
                    { QStringLiteral("harga"), 20000.0 }, { QStringLiteral("subtotal"), 40000.0 },
                    { QStringLiteral("harga_modal"), 10000.0 } });
            // One bag back: 20.000 less its share of the discount.
            const qint64 retur = w->insert(QStringLiteral("retur"),
                { { QStringLiteral("jenis"), QStringLiteral("JUAL") },
                    { QStringLiteral("no_retur"), QStringLiteral("RJ/1") },
                    { QStringLiteral("no_faktur_asal"), QStringLiteral("INV-009") },
                    { QStringLiteral("tanggal"), QStringLiteral("2025-03-07T15:00:00.000") },
                    { QStringLiteral("total_nominal"), 18000.0 },
                    { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
            // The bag sold for 20000 carries half of the 4000 discount, so 18000 goes back. No
            // cost is given on this row; the expected margin of 8000 uses 10000, the cost on both
            // the product and the sold line.
            w->insert(QStringLiteral("retur_detail"),
                { { QStringLiteral("id_retur"), retur }, { QStringLiteral("id_produk"), beras },
                    { QStringLiteral("nama_produk"), QStringLiteral("Beras") }, { QStringLiteral("qty"), 1.0 },
                    { QStringLiteral("harga_satuan"), 18000.0 }, { QStringLiteral("subtotal"), 18000.0 } });
        }
        // No fixture sale falls on 7 March, so the totals come from INV-009 and its return alone.
        const Keuntungan k = loadKeuntungan(copyDb(), march(7), march(7));
        QCOMPARE(k.faktur.size(), 1);
        QCOMPARE(k.faktur.first().profit, 20000.0); // the sale's own line, as sold
        // Revenue is 19800: the service charge adds to it, the discount and the return come off.
        QCOMPARE(k.omset, 40000.0 - 4000 + 1800 - 18000);
        // Profit falls by the margin of the return, 8000, and not by the whole 18000, because the
        // goods came back too. That leaves 9800.
        QCOMPARE(k.profit, 20000.0 - 4000 + 1800 - (18000 - 10000));
        const ReportDocument d = keuntunganDocument(k, m_row, march(7), march(7));
        // The three extra rows fill only the revenue and profit columns, and TOTAL is the sum of
        // the sale line and these rows.
        QCOMPARE(CsvTable::writeText(d.sheet),
            QStringLiteral("No Faktur,Pelanggan,Produk,Qty,Omset,Profit\r\n"
                           "INV-009,Ani,Beras,2.0,40000.0,20000.0\r\n"
                           "Diskon Faktur,,,,-4000.0,-4000.0\r\n"
                           "Biaya Layanan,,,,1800.0,1800.0\r\n"
                           "Retur Penjualan,,,,-18000.0,-8000.0\r\n"
                           "TOTAL,,,,19800.0,9800.0"));
        // The return is the last PDF row, so there is no total row here; the totals stand in the
        // summary below. Its margin cell stays empty.
        QCOMPARE(d.pdfRows.last(),
            (QStringList { QStringLiteral("Retur Penjualan"), QString(), QStringLiteral("-Rp 18.000"),
                QStringLiteral("-Rp 8.000"), QString() }));
        QCOMPARE(d.ringkasan,
            (QStringList {
                QStringLiteral("Total Omset     : Rp 19.800"), QStringLiteral("Total Profit    : Rp 9.800") }));
        // The totals passed in are already net, so the amounts before deductions are found by
        // adding these back: 19800 + 18000 - 1800 + 4000 = 40000. The last figure is 9800 / 19800
        // = 49.5%.
        QCOMPARE(ReportData::profitSummary(k.omset, k.profit, k.deductions),
            (QStringList { QStringLiteral("Omset Barang (sebelum diskon faktur & retur): Rp 40.000"),
                QStringLiteral("Diskon Faktur: -Rp 4.000"), QStringLiteral("Biaya Layanan: Rp 1.800"),
                QStringLiteral("Retur Penjualan: -Rp 18.000"),
                QStringLiteral("Total Omset (setelah diskon faktur & retur): Rp 19.800"),
                QStringLiteral("Laba Barang (sebelum diskon faktur & retur): Rp 20.000"),
                QStringLiteral("Diskon Faktur: -Rp 4.000"), QStringLiteral("Biaya Layanan: Rp 1.800"),
                QStringLiteral("Margin Retur Penjualan: -Rp 8.000"), QStringLiteral("Total Keuntungan: Rp 9.800"),
                QStringLiteral("Margin Rata-rata: 49.5%") }));
    }

    // A copy from before the service charge has no such column: its profit
    // report is read all the same, without that line.
    void keuntunganOfACopyWithoutServiceCharge()
    {
        // The result for the complete copy serves as the yardstick, so no figures need to be
        // repeated here.
        const Keuntungan before = loadKeuntungan(copyDb(), march(1), march(31));
        // The connection is closed before the table is altered through another one, and copyDb()
        // then opens the file with its new columns.
        m_copy.reset();
        zt_branch::dropColumn(home().documentsPath(), m_row.value(QStringLiteral("db_filepath")).toString(),
            QStringLiteral("penjualan"), QStringLiteral("biaya_layanan"));
        const Keuntungan k = loadKeuntungan(copyDb(), march(1), march(31));
        QCOMPARE(k.deductions.biayaLayanan, 0.0);
        // The totals can be equal only because no sale in the fixture sets a service charge; one
        // in this period would make them differ.
        QCOMPARE(k.omset, before.omset);
        QCOMPARE(k.profit, before.profit);
    }

    void mutasi_data()
    {
        QTest::addColumn<QString>("jenis");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("ringkasan");
        // Newest first. The cost is the product's, 12500 and 10000, not the 12000 and 9000 kept on
        // the movements. For the deleted product the name and cost are therefore NULL, and the
        // unit falls back to PCS. The last row ends in an empty note, the others in NULL.
        const QStringList all { QStringLiteral("05 Mar 2025 23:59|HP Android|OUT|1.0|1500000.0|PCS|NULL"),
            QStringLiteral("05 Mar 2025 14:30|Kopi Bubuk|OUT|1.0|12500.0|PCS|NULL"),
            QStringLiteral("05 Mar 2025 14:30|Kopi Bubuk|OUT|1.0|12500.0|PCS|NULL"),
            QStringLiteral("03 Mar 2025 12:00|NULL|IN|3.0|NULL|PCS|NULL"),
            QStringLiteral("01 Mar 2025 00:00|Beras|OUT|2.5|10000.0|KG|") };
        // An empty kind means no filter. The stock-outs add up to 1 + 1 + 1 + 2.5 = 5.5, which the
        // summary rounds to 6.
        QTest::newRow("both kinds") << QString() << all
                                    << QStringList { QStringLiteral("Total Transaksi : 5"),
                                           QStringLiteral("Total IN        : 3"),
                                           QStringLiteral("Total OUT       : 6") };
        QTest::newRow("IN only") << QStringLiteral("IN") << QStringList { all.at(3) }
                                 << QStringList { QStringLiteral("Total Transaksi : 1"),
                                        QStringLiteral("Total IN        : 3"), QStringLiteral("Total OUT       : 0") };
        // Leaves out index 3, the only stock entry of the period; the one of 2 April is outside
        // it.
        QTest::newRow("OUT only") << QStringLiteral("OUT") << QStringList { all.at(0), all.at(1), all.at(2), all.at(4) }
                                  << QStringList { QStringLiteral("Total Transaksi : 4"),
                                         QStringLiteral("Total IN        : 0"), QStringLiteral("Total OUT       : 6") };
    }
    void mutasi()
    {
        QFETCH(QString, jenis);
        // Only the inventory table is required of the copy here, unlike the default of copyDb().
        const RowTable t = loadMutasi(copyDb({ QStringLiteral("inventory") }), march(1), march(5), jenis);
        const QStringList cells = lines(t,
            { QStringLiteral("nama_produk"), QStringLiteral("jenis"), QStringLiteral("qty"),
                QStringLiteral("harga_modal"), QStringLiteral("satuan_nama"), QStringLiteral("keterangan") });
        QStringList rows;
        // The time is joined on separately because it is compared as mutasiTime() formats it, down
        // to the minute.
        for (qsizetype r = 0; r < t.rowCount(); ++r)
            rows << mutasiTime(t, r) + u'|' + cells.at(r);
        QTEST(rows, "rows");
        const ReportDocument d = mutasiDocument(t, m_row, march(1), march(5));
        QTEST(d.ringkasan, "ringkasan");
        QCOMPARE(d.fileBase, QStringLiteral("mutasi_stok_Cabang_Depok_2_2025-03-01"));
        // The row positions below hold only for the unfiltered list.
        if (jenis.isEmpty()) {
            // A deleted product: "-" and Rp 0; a note stored empty stays an empty cell.
            QCOMPARE(d.pdfRows.at(3),
                (QStringList { QStringLiteral("03 Mar 2025 12:00"), QStringLiteral("-"), QStringLiteral("IN"),
                    QStringLiteral("3.0"), QStringLiteral("Rp 0"), QString() }));
            // Index 5 is the fifth movement, as the header takes row 0. The sheet keeps quantity
            // and cost as numbers, where the PDF has text.
            QCOMPARE(d.sheet.at(5),
                (QVariantList { QStringLiteral("01 Mar 2025 00:00"), QStringLiteral("Beras"), QStringLiteral("OUT"),
                    2.5, 10000.0, QString() }));
        }
    }

    // Every sale rung up counts, held bills too; a cash-type filter keeps the
    // sales paid into the chosen types, a split sale by the parts they took
    // (Kas 20.000 + Transfer 37.000 on 5 March).
    void omzet_data()
    {
        QTest::addColumn<QStringList>("kas");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<qint64>("transaksi");
        QTest::addColumn<QString>("total");
        // 5 March has the split sale, the held bill and the phone: 57000 + 40000 + 1250000 =
        // 1347000.
        QTest::newRow("all cash types") << QStringList {}
                                        << QStringList { QStringLiteral("2025-03-01|1|50000.0"),
                                               QStringLiteral("2025-03-05|3|1347000.0") }
                                        << qint64(4) << QStringLiteral("1.397.000,00");
        // The split sale adds only its Transfer part: 37000 + 1250000 = 1287000.
        QTest::newRow("Transfer") << QStringList { QStringLiteral("Transfer") }
                                  << QStringList { QStringLiteral("2025-03-05|2|1287000.0") } << qint64(2)
                                  << QStringLiteral("1.287.000,00");
        // On 5 March the Kas part of the split sale and the held bill give 20000 + 40000 = 60000.
        QTest::newRow("Kas") << QStringList { QStringLiteral(
            "Kas") } << QStringList { QStringLiteral("2025-03-01|1|50000.0"), QStringLiteral("2025-03-05|2|60000.0") }
                             << qint64(3) << QStringLiteral("110.000,00");
        // With both types chosen the split sale must count once, with both parts: three sales on 5
        // March and not four, and the same total as without a filter.
        QTest::newRow("Kas and Transfer")
            << QStringList { QStringLiteral("Kas"), QStringLiteral("Transfer") }
            << QStringList { QStringLiteral("2025-03-01|1|50000.0"), QStringLiteral("2025-03-05|3|1347000.0") }
            << qint64(4) << QStringLiteral("1.397.000,00");
        QTest::newRow("a type without sales")
            << QStringList { QStringLiteral("QRIS") } << QStringList {} << qint64(0) << QStringLiteral("0,00");
    }
    void omzet()
    {
        QFETCH(QStringList, kas);
        // An empty list of cash types means no filter, not an empty result.
        const Omzet o = loadOmzet(copyDb(), march(1), march(5), kas);
        QTEST(lines(o.days,
                  { QStringLiteral("tanggal"), QStringLiteral("jumlah_transaksi"), QStringLiteral("total_omzet") }),
            "days");
        QTEST(o.transaksi, "transaksi");
        QTEST(decimals2(o.omzet), "total");
        const ReportDocument d = omzetDocument(o, m_row, march(1), march(5));
        QCOMPARE(d.ringkasan.at(1), QStringLiteral("Total Omzet     : Rp ") + decimals2(o.omzet));
        // The title sets the branch name in capitals, and as that name itself begins with "Cabang"
        // the word appears twice.
        QCOMPARE(d.pdfTitle, QStringLiteral("LAPORAN OMZET CABANG CABANG DEPOK 2"));
        QCOMPARE(d.sheet.last(), (QVariantList { QStringLiteral("TOTAL"), o.transaksi, o.omzet }));
    }

    void kasNamesAreTheActiveOnes()
    {
        // Kas comes from the schema and Transfer from the fixture; "QRIS Lama" is inactive and
        // must be missing.
        QCOMPARE(loadKasNames(copyDb({ QStringLiteral("jenis_kas") })),
            (QStringList { QStringLiteral("Kas"), QStringLiteral("Transfer") }));
    }

    void terlaris_data()
    {
        QTest::addColumn<QString>("kategori");
        QTest::addColumn<QStringList>("rows");
        // Ranked by quantity, not revenue, so the phone comes last with 1250000. Kopi Bubuk shows
        // 2 and not 4, because the held bill's two are not sold yet.
        QTest::newRow("all categories") << QString()
                                        << QStringList { QStringLiteral("Beras|2.5|50000.0"),
                                               QStringLiteral("Kopi Bubuk|2.0|57000.0"),
                                               QStringLiteral("HP Android|1.0|1250000.0") };
        QTest::newRow("Elektronik") << QStringLiteral("Elektronik")
                                    << QStringList { QStringLiteral("HP Android|1.0|1250000.0") };
        // Jasa Servis is in this category as well, but it was not sold between 1 and 5 March.
        QTest::newRow("the default category")
            << QStringLiteral("Non Kategori") << QStringList { QStringLiteral("Beras|2.5|50000.0") };
    }
    void terlaris()
    {
        QFETCH(QString, kategori);
        // One connection serves both queries below; calling copyDb() again would leave this
        // reference dangling.
        Database &db = copyDb({ QStringLiteral("penjualan_detail") });
        // Left empty it asks for all categories.
        std::optional<qint64> id;
        if (!kategori.isEmpty()) {
            const RowTable k = loadKategori(db);
            for (qsizetype r = 0; r < k.rowCount(); ++r) {
                if (k.value(r, QStringLiteral("nama")).toString() == kategori)
                    id = safeInt(k.value(r, QStringLiteral("id")));
            }
            // A category that is not found must stop the test here, or the empty id would load
            // every product.
            QVERIFY(id);
        }
        const RowTable t = loadTerlaris(db, march(1), march(5), id);
        QTEST(lines(t, { QStringLiteral("nama_produk"), QStringLiteral("qty_terjual"), QStringLiteral("omzet") }),
            "rows");
        const ReportDocument d = terlarisDocument(t, m_row, march(1), march(5));
        QCOMPARE(d.ringkasan, QStringList { QStringLiteral("Total Produk : ") + QString::number(t.rowCount()) });
        // Only the unfiltered list has a third row.
        if (kategori.isEmpty())
            QCOMPARE(d.pdfRows.at(2),
                (QStringList { QStringLiteral("HP Android"), QStringLiteral("1 PCS"), QStringLiteral("Rp1.250.000") }));
    }

    // The stock-tracked products, archived ones too, with their serial numbers
    // in stock newest first.
    void stok()
    {
        // Loads the stock as it stands in the copy, with no period; the date enters only when the
        // document is made.
        const RowTable t = loadStok(copyDb({ QStringLiteral("produk") }));
        QStringList rows;
        for (qsizetype r = 0; r < t.rowCount(); ++r)
            rows << QStringLiteral("%1|%2 %3|%4|%5")
                        .arg(t.value(r, QStringLiteral("nama")).toString(), stokQty(t, r),
                            t.value(r, QStringLiteral("satuan_nama")).toString(), rupiah(stokValue(t, r)),
                            t.value(r, QStringLiteral("sn_list")).toString());
        // Sorted by name, without Jasa Servis, which keeps no stock. Value is quantity times cost,
        // so Gula Lama gives -1 x 5000 = -5000. Charger's unit row is missing and PCS stands in. A
        // serial-tracked product with no serial in stock shows "-", an untracked one shows
        // nothing.
        QCOMPARE(rows,
            (QStringList { QStringLiteral("Beras|2,5 KG|Rp 25.000|"), QStringLiteral("Charger|0 PCS|Rp 0|-"),
                QStringLiteral("Gula Lama|-1 PCS|-Rp 5.000|"),
                QStringLiteral("HP Android|2 PCS|Rp 3.000.000|IMEI-B, IMEI-A"),
                QStringLiteral("Kopi Bubuk|4 PCS|Rp 50.000|") }));
        const ReportDocument d = stokDocument(t, m_row, march(1));
        QCOMPARE(d.fileBase, QStringLiteral("stok_Cabang_Depok_2_2025-03-01"));
        QCOMPARE(d.pdfPeriod, QStringLiteral("Per 01 Mar 2025"));
        // 2.5 kg: 2.5 in the workbook, 3 in the PDF.
        QCOMPARE(d.sheet.at(1), (QVariantList { QStringLiteral("Beras"), 10000.0, 2.5, 25000.0, QString() }));
        // Rounded for display only: the value of 25000 still comes from 2.5.
        QCOMPARE(d.pdfRows.at(0).at(2), QStringLiteral("3"));
        // The negative stock lowers the total: 25000 + 0 - 5000 + 3000000 + 50000 = 3070000.
        QCOMPARE(d.ringkasan,
            (QStringList { QStringLiteral("Total Item      : 5"), QStringLiteral("Total Nilai Stok: Rp 3.070.000") }));
        // Row 3 is HP Android in the name order checked above. Its serial list must agree with the
        // joined one in the stock row, in both content and order.
        const RowTable imei = loadImei(copyDb(), safeInt(t.value(3, QStringLiteral("id"))));
        QCOMPARE(lines(imei, { QStringLiteral("imei") }),
            (QStringList { QStringLiteral("IMEI-B"), QStringLiteral("IMEI-A") }));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its moc file has to be included below,
// after the class definition.
ZORVO_TEST(TstBranchReportData)
#include "tst_branch_report_data.moc"
