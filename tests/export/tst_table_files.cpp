/*
 * Qt Test cases check how report tables become CSV text and XLSX workbooks, how CSV is read back,
 * and how bytes reach the disk directly or through a save dialog. A slot whose name ends in _data
 * fills a table of named rows, and Qt Test runs the slot of the same name once per row. The
 * workbook tests encode a table, save it with FileSave, then unpack the XML with an external tool
 * and compare the cells in a compact text form, so they also depend on plain saving working. Files
 * go into temporary folders that vanish with the test method, and the dialog is a fake whose
 * answers the test sets.
 */
#include "export/csv_table.h"
#include "export/export_error.h"
#include "export/file_save.h"
#include "export/sheet_cell.h"
#include "export/xlsx_table.h"
#include "export_fakes.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace zt_export;

namespace {

QByteArray unzipEntry(const QString &zip, const QString &entry)
{
    // The -p option sends the entry's bytes to standard output without file names or messages, so
    // the result can be compared as raw XML.
    return runTool(QStringLiteral("unzip"), { QStringLiteral("-p"), zip, entry });
}

// The cells of a sheet XML as "A1=s:text" / "B2=n:12", reading shared strings.
QStringList sheetCells(const QString &zip)
{
    const QString sheet = QString::fromUtf8(unzipEntry(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString sst = QString::fromUtf8(unzipEntry(zip, QStringLiteral("xl/sharedStrings.xml")));
    // A shared string is referenced by its position in the shared string table, so the list must
    // keep the order of the XML.
    QStringList strings;
    static const QRegularExpression si(QStringLiteral("<si><t[^>]*>(.*?)</t></si>"));
    for (auto it = si.globalMatch(sst); it.hasNext();)
        strings << it.next().captured(1);
    QStringList out;
    // A workbook written row by row keeps its strings in the cells.
    static const QRegularExpression cell(QStringLiteral(
        "<c r=\"([A-Z]+[0-9]+)\"( t=\"(s|inlineStr|b)\")?[^>]*>(?:<v>([^<]*)</v>|<is><t[^>]*>(.*?)</t></is>)</c>"));
    // Only cells whose first child is a value or an inline string match. An empty cell or one
    // holding a formula is therefore missing from the result, and tests must look for formulas in
    // the raw XML.
    for (auto it = cell.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        // Group 3 is the cell type, group 4 the stored value and group 5 the inline text. With
        // type "s" the value is an index: a stored 2 gives the third shared string. An index past
        // the end gives an empty text, which shows up as a mismatch instead of a crash.
        if (m.captured(3) == QLatin1String("inlineStr"))
            out << m.captured(1) + QStringLiteral("=s:") + m.captured(5);
        else if (m.captured(3) == QLatin1String("s"))
            out << m.captured(1) + QStringLiteral("=s:") + strings.value(m.captured(4).toInt());
        else
            out << m.captured(1) + QStringLiteral("=n:") + m.captured(4);
    }
    return out;
}

// Rows of UTF-8 literals as text cells.
QList<QStringList> rowsOf(std::initializer_list<std::initializer_list<const char *>> rows)
{
    // An empty outer list gives no rows at all, while a row written as { "" } gives one row with
    // one empty cell. The reader tests rely on that difference.
    QList<QStringList> out;
    for (const auto &row : rows) {
        QStringList cells;
        for (const char *c : row)
            cells << QString::fromUtf8(c);
        out << cells;
    }
    return out;
}

} // namespace

class TstCsvTable : public zt::TestCase {
    Q_OBJECT

private slots:
    void writesFields_data()
    {
        // The column type is QVariant because the writer chooses the format by the type held
        // inside: text 12, integer 12 and real 12.0 are different cases. Values in the rows are
        // wrapped explicitly, since Qt Test insists on the exact column type.
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain text") << QVariant(QStringLiteral("Kopi Susu")) << QStringLiteral("Kopi Susu");
        QTest::newRow("comma") << QVariant(QStringLiteral("Gula, 1 kg")) << QStringLiteral("\"Gula, 1 kg\"");
        QTest::newRow("quote") << QVariant(QStringLiteral("Layar 7\" HD")) << QStringLiteral("\"Layar 7\"\" HD\"");
        QTest::newRow("line feed") << QVariant(QStringLiteral("a\nb")) << QStringLiteral("\"a\nb\"");
        QTest::newRow("carriage return") << QVariant(QStringLiteral("a\rb")) << QStringLiteral("\"a\rb\"");
        QTest::newRow("integer") << QVariant(qint64(12)) << QStringLiteral("12");
        QTest::newRow("negative int") << QVariant(-1500) << QStringLiteral("-1500");
        // Reals keep a decimal part even when whole, so 12.0 becomes "12.0" where the integer 12
        // becomes "12".
        QTest::newRow("real whole") << QVariant(12.0) << QStringLiteral("12.0");
        QTest::newRow("real 1500") << QVariant(1500.0) << QStringLiteral("1500.0");
        QTest::newRow("real fraction") << QVariant(0.1) << QStringLiteral("0.1");
        QTest::newRow("real large") << QVariant(12345678.5) << QStringLiteral("12345678.5");
        QTest::newRow("negative real") << QVariant(-2.5) << QStringLiteral("-2.5");
        QTest::newRow("leading zeros text") << QVariant(QStringLiteral("00123")) << QStringLiteral("00123");
        QTest::newRow("flag") << QVariant(true) << QStringLiteral("true");
        QTest::newRow("null") << QVariant() << QString();
        QTest::newRow("non-Latin") << QVariant(QStringLiteral("Teh Manis ☕ 日本"))
                                   << QStringLiteral("Teh Manis ☕ 日本");
        // Text a spreadsheet would run as a formula is led by an apostrophe.
        QTest::newRow("formula =") << QVariant(QStringLiteral("=HYPERLINK(\"x\")"))
                                   << QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\"");
        // The exemption for figures covers the minus sign only: "+62812" gets the apostrophe
        // although it is a plain number, while "-5.000" further down does not.
        QTest::newRow("formula +") << QVariant(QStringLiteral("+62812")) << QStringLiteral("'+62812");
        QTest::newRow("formula -") << QVariant(QStringLiteral("-1+2")) << QStringLiteral("'-1+2");
        QTest::newRow("formula @") << QVariant(QStringLiteral("@SUM(A1)")) << QStringLiteral("'@SUM(A1)");
        QTest::newRow("formula - name") << QVariant(QStringLiteral("-Rp 1.500")) << QStringLiteral("'-Rp 1.500");
        QTest::newRow("formula tab") << QVariant(QStringLiteral("\t=1")) << QStringLiteral("'\t=1");
        QTest::newRow("sign inside text") << QVariant(QStringLiteral("A=B")) << QStringLiteral("A=B");
        // A dash for "nothing" and negative figures as text are no formulas.
        QTest::newRow("lone dash") << QVariant(QStringLiteral("-")) << QStringLiteral("-");
        QTest::newRow("negative rupiah text") << QVariant(QStringLiteral("-5.000")) << QStringLiteral("-5.000");
        QTest::newRow("negative percent") << QVariant(QStringLiteral("-100.0%")) << QStringLiteral("-100.0%");
        // The apostrophe and the quoting are decided separately. This text counts as a figure, so
        // it gets no apostrophe, but its comma still forces the quotes.
        QTest::newRow("negative decimal comma") << QVariant(QStringLiteral("-2,5")) << QStringLiteral("\"-2,5\"");
        QTest::newRow("dash then text") << QVariant(QStringLiteral("- catatan")) << QStringLiteral("'- catatan");
    }
    void writesFields()
    {
        QFETCH(QVariant, cell);
        QFETCH(QString, field);
        // One row with one cell has no separator and no line end, so the whole output is the field
        // itself.
        QCOMPARE(CsvTable::writeText({ { cell } }), field);
    }

    // A report table byte for byte: CR LF between lines, none after the last,
    // an empty row as an empty line, UTF-8 without a byte-order mark.
    void writesReportTableExactly()
    {
        // The table mixes integers and reals in one column on purpose: 12 stays "12" while
        // 150000.0 and 150012.0 keep their decimal. The empty text in the last row must still take
        // its place, giving two commas in a row.
        const ExportTable table {
            { QStringLiteral("LAPORAN BIAYA") },
            { QStringLiteral("Periode: 01/12/2026 s/d 15/12/2026") },
            {},
            { QStringLiteral("No"), QStringLiteral("Keterangan"), QStringLiteral("Jumlah") },
            { 1, QStringLiteral("Listrik, air"), 150000.0 },
            { 2, QStringLiteral("Es \"kristal\""), 12 },
            {},
            { QStringLiteral("TOTAL PENGELUARAN"), QString(), 150012.0 },
        };
        const QByteArray expected = "LAPORAN BIAYA\r\n"
                                    "Periode: 01/12/2026 s/d 15/12/2026\r\n"
                                    "\r\n"
                                    "No,Keterangan,Jumlah\r\n"
                                    "1,\"Listrik, air\",150000.0\r\n"
                                    "2,\"Es \"\"kristal\"\"\",12\r\n"
                                    "\r\n"
                                    "TOTAL PENGELUARAN,,150012.0";
        QCOMPARE(CsvTable::write(table), expected);
        QCOMPARE(CsvTable::write({}), QByteArray());
        QCOMPARE(CsvTable::write({ { QStringLiteral("Judul") } }), QByteArray("Judul"));
        // The text is non-ASCII so that the check covers output where a byte-order mark could
        // matter.
        QVERIFY(!CsvTable::write({ { QStringLiteral("é") } }).startsWith("\xEF\xBB\xBF"));
    }

    void reads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("rows");
        // CR LF, LF and a lone CR all end a row, and a line end at the very end of the text does
        // not open another one. "a,b\n1,2\n" is therefore two rows, not three.
        QTest::newRow("CRLF") << QStringLiteral("a,b\r\n1,2") << rowsOf({ { "a", "b" }, { "1", "2" } });
        QTest::newRow("LF") << QStringLiteral("a,b\n1,2\n") << rowsOf({ { "a", "b" }, { "1", "2" } });
        QTest::newRow("CR") << QStringLiteral("a,b\r1,2\r") << rowsOf({ { "a", "b" }, { "1", "2" } });
        QTest::newRow("final CRLF dropped") << QStringLiteral("a\r\n") << rowsOf({ { "a" } });
        // A blank line between rows is kept as a row with one empty cell, so later rows keep their
        // position.
        QTest::newRow("blank line inside") << QStringLiteral("a\r\n\r\nb") << rowsOf({ { "a" }, { "" }, { "b" } });
        QTest::newRow("quoted comma and line break")
            << QStringLiteral("\"x, y\",\"1\r\n2\"\r\nz") << rowsOf({ { "x, y", "1\r\n2" }, { "z" } });
        QTest::newRow("doubled quote") << QStringLiteral("\"Layar 7\"\" HD\",b") << rowsOf({ { "Layar 7\" HD", "b" } });
        QTest::newRow("empty quoted cell") << QStringLiteral("\"\",x") << rowsOf({ { "", "x" } });
        QTest::newRow("trailing separator") << QStringLiteral("a,") << rowsOf({ { "a", "" } });
        QTest::newRow("digits stay text") << QStringLiteral("0012345,10.000") << rowsOf({ { "0012345", "10.000" } });
        QTest::newRow("non-Latin") << QStringLiteral("Kopi ☕,日本") << rowsOf({ { "Kopi ☕", "日本" } });
        // Empty text gives no rows, unlike a blank line.
        QTest::newRow("empty") << QString() << rowsOf({});
    }
    void reads()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, rows);
        QCOMPARE(CsvTable::read(text), rows);
    }

    // What the writer writes, the reader reads back cell for cell.
    void roundTrips()
    {
        // The empty row is the one place where the shapes differ: it goes out with no cells and
        // comes back with one empty cell, because a blank line cannot tell the two apart. None of
        // the texts starts with a formula sign, which would make the writer add an apostrophe.
        const ExportTable table { { QStringLiteral("a,b"), QStringLiteral("\"q\""), QStringLiteral("x\r\ny") }, {},
            { QStringLiteral("ok") } };
        const QList<QStringList> expected = rowsOf({ { "a,b", "\"q\"", "x\r\ny" }, { "" }, { "ok" } });
        QCOMPARE(CsvTable::read(CsvTable::writeText(table)), expected);
    }
};

class TstXlsxTable : public zt::TestCase {
    Q_OBJECT

private slots:
    void typesCellsAndKeepsEmptyRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.xlsx"));
        const ExportTable table {
            { QStringLiteral("LAPORAN PENJUALAN") },
            {},
            { QStringLiteral("Faktur"), QStringLiteral("Jumlah"), QStringLiteral("Harga") },
            { QStringLiteral("00123"), 12, 12.0 },
            { QStringLiteral("Kopi ☕"), QVariant(), 1500.5 },
        };
        FileSave::writeAll(path, XlsxTable::encode(table));
        const QByteArray workbook = unzipEntry(path, QStringLiteral("xl/workbook.xml"));
        QVERIFY2(workbook.contains("name=\"Sheet1\""), workbook.constData());
        // Row numbers follow the position in the table, so the row after the empty one is 3. The
        // null cell B5 has no entry. The real 12.0 appears as 12 here, unlike in CSV, and "00123"
        // keeps its zeros because it is stored as a string.
        const QStringList expected { QStringLiteral("A1=s:LAPORAN PENJUALAN"), QStringLiteral("A3=s:Faktur"),
            QStringLiteral("B3=s:Jumlah"), QStringLiteral("C3=s:Harga"), QStringLiteral("A4=s:00123"),
            QStringLiteral("B4=n:12"), QStringLiteral("C4=n:12"), QStringLiteral("A5=s:Kopi ☕"),
            QStringLiteral("C5=n:1500.5") };
        QCOMPARE(sheetCells(path), expected);
        const QByteArray sheet = unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        // The empty row must leave only a gap in the numbering, not a row element of its own.
        QVERIFY(!sheet.contains("<row r=\"2\""));
        QVERIFY(!sheet.contains("<f>"));
    }

    // A cell the caller made is written as made: a formula stays a formula
    // (a text starting with "=" never does), a number made as text stays text.
    void readyMadeCellsPassThrough()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("made.xlsx"));
        // The first and last cells carry the same characters, once as a ready-made formula and
        // once as plain text, so only the kind of cell can explain a different result.
        const ExportTable table {
            { QVariant::fromValue(SheetCell::ofFormula(QStringLiteral("=SUM(B2:B3)"))),
                QVariant::fromValue(SheetCell::ofText(QStringLiteral("12"))),
                QVariant::fromValue(SheetCell::ofNumber(2.5)), QVariant::fromValue(SheetCell::ofBoolean(true)),
                QStringLiteral("=SUM(B2:B3)") },
        };
        FileSave::writeAll(path, XlsxTable::encode(table));
        const QString sheet = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
        // The leading "=" belongs to the caller's text and is dropped inside the f element.
        QVERIFY2(sheet.contains(QStringLiteral("<c r=\"A1\"><f>SUM(B2:B3)</f>")), qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral("<c r=\"D1\" t=\"b\"><v>1</v>")), qPrintable(sheet));
        QCOMPARE(sheet.count(QStringLiteral("<f>")), 1);
        // A1 is absent because the helper does not match formula cells. The boolean D1 appears as
        // n:1, since the helper marks whatever is not a string with "n".
        QCOMPARE(sheetCells(path),
            QStringList({ QStringLiteral("B1=s:12"), QStringLiteral("C1=n:2.5"), QStringLiteral("D1=n:1"),
                QStringLiteral("E1=s:=SUM(B2:B3)") }));
        // CSV has no formula cells, so the formula is written as text and gets the same apostrophe
        // as the plain text in the last cell.
        QCOMPARE(CsvTable::writeText(table), QStringLiteral("'=SUM(B2:B3),12,2.5,true,'=SUM(B2:B3)"));
    }

    void refusesTableAboveRowLimit()
    {
        ExportTable table(XlsxTable::maxRows + 1);
        // The rows are created empty. Filling the last one puts real content beyond the limit, so
        // the table cannot be taken as fitting with blank rows at its end.
        table.last() = { QStringLiteral("x") };
        try {
            XlsxTable::encode(table);
            // Reached only if encoding did not throw. QFAIL records the failure and leaves the
            // method.
            QFAIL("a table above the row limit was encoded");
        } catch (const ExportError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("1.048.576")), e.what());
        }
        // Exactly the limit still fits.
        table.removeLast();
        table.last() = { 1 };
        // A zip archive, which is what an XLSX file is, starts with the letters PK.
        QVERIFY(XlsxTable::encode(table).startsWith("PK"));
    }
};

class TstFileSave : public zt::TestCase {
    Q_OBJECT

private slots:
    void safeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << QStringLiteral("Laporan_Biaya_2026-12-01.xlsx")
                               << QStringLiteral("Laporan_Biaya_2026-12-01.xlsx");
        // Slashes become underscores and leading dots are dropped: "../../etc/passwd" turns into
        // ".._.._etc_passwd" and then loses its first two dots. Dots further inside stay, as they
        // are harmless without a separator.
        QTest::newRow("folder escape") << QStringLiteral("../../etc/passwd") << QStringLiteral("_.._etc_passwd");
        QTest::newRow("backslash and colon") << QStringLiteral("C:\\x\\y.csv") << QStringLiteral("C__x_y.csv");
        QTest::newRow("control character") << QStringLiteral("a\nb.csv") << QStringLiteral("a_b.csv");
        QTest::newRow("leading dots") << QStringLiteral("...hidden") << QStringLiteral("hidden");
        // A name of blanks alone would end up empty, so a fixed name takes its place.
        QTest::newRow("nothing left") << QStringLiteral("  ") << QStringLiteral("file");
    }
    void safeFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(FileSave::safeFileName(name), safe);
    }

    // A write that cannot finish leaves the earlier file as it was.
    void failedWriteKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("laporan.csv"));
        // The first call creates the file and the second replaces it, which shows that overwriting
        // works before the failing case is tried.
        FileSave::writeAll(path, "lama");
        FileSave::writeAll(path, "baru");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("baru"));
        f.close();
        // A write cut short (the file-size limit stands in for a full disk)
        // must not replace the file already there.
        struct rlimit old { };
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored the write call returns an error instead, and FileSave can report it.
        const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Only the soft limit is lowered, so the process may raise it again afterwards. The 65536
        // bytes written below are far above 1024.
        small.rlim_cur = 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        bool threw = false;
        try {
            FileSave::writeAll(path, QByteArray(64 * 1024, 'x'));
        } catch (const ExportError &) {
            threw = true;
        }
        // The limit and the signal handler belong to the whole process. They are put back before
        // the checks, because a failing QVERIFY returns at once and would leave later tests
        // running under the small limit.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, previousHandler);
        QVERIFY(threw);
        // Opening again looks the path up afresh, so this reads whatever file now has that name.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("baru"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("laporan.csv") });
    }

    void dialogOutcomes()
    {
        FakePlatform platform;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.csv"));
        SaveOutcome last;
        // The outcome arrives through this callback and the checks follow directly after the call,
        // so the test relies on the callback having run before saveWithDialog returns.
        auto keep = [&](const SaveOutcome &o) { last = o; };

        platform.saver->answerPath = path;
        FileSave::saveWithDialog(
            "isi", QStringLiteral("Judul"), QStringLiteral("../a.csv"), QStringLiteral("csv"), keep);
        QCOMPARE(last.path, path);
        QVERIFY(QFile::exists(path));
        // The suggestion is the cleaned name inside the documents folder: "../a.csv" becomes
        // "_a.csv". The file itself goes to the path the dialog answered, not to the suggested
        // one.
        const FileSaverPlugin::Request request = platform.saver->requests.last();
        QCOMPARE(request.title, QStringLiteral("Judul"));
        QCOMPARE(request.extensions, QStringList { QStringLiteral("csv") });
        QCOMPARE(QFileInfo(request.suggestedName).fileName(), QStringLiteral("_a.csv"));
        QCOMPARE(QFileInfo(request.suggestedName).absolutePath(), QDir(FileSave::documentsFolder()).absolutePath());

        platform.saver->cancel = true;
        FileSave::saveWithDialog("x", {}, QStringLiteral("b.csv"), QStringLiteral("csv"), keep);
        QVERIFY(last.cancelled());

        // A dialog that is not cancelled but answers with an empty path counts as cancelled too.
        platform.saver->cancel = false;
        platform.saver->answerPath.clear();
        FileSave::saveWithDialog("x", {}, QStringLiteral("b.csv"), QStringLiteral("csv"), keep);
        QVERIFY(last.cancelled());

        // The parent folder does not exist, so the write fails after a path was chosen. That must
        // be reported as a failure and not as a cancel, which was the outcome of the call before.
        platform.saver->answerPath = dir.filePath(QStringLiteral("missing/folder/c.csv"));
        FileSave::saveWithDialog("x", {}, QStringLiteral("c.csv"), QStringLiteral("csv"), keep);
        QVERIFY(last.failed());
        QVERIFY(!last.cancelled());
    }
};

// The classes use Q_OBJECT inside a .cpp file, so moc's output has to be included here, after
// their definitions, or their meta-object code would be missing when linking.
ZORVO_TEST(TstCsvTable)
ZORVO_TEST(TstXlsxTable)
ZORVO_TEST(TstFileSave)
#include "tst_table_files.moc"
