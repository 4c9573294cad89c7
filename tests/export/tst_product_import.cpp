/*
 * Takes CSV bytes through the whole product import and checks both ends, the result map and the
 * products stored. Most tests write a file, read it with ImportHelper::readCsvFile, hand the rows
 * to importProducts and then look barcodes up in the repository. ImportHelper works on whatever
 * repository setRepo gave it, so init installs one over a new SQLite database and cleanup
 * withdraws it. One test puts a wrapper that fails on demand in its place, to watch a batch roll
 * back on a chosen database engine, and the last drives the import from the event loop through
 * ImportRun.
 */
#include "database/db_error.h"
#include "engines.h"
#include "export/export_error.h"
#include "export_fakes.h"
#include "formats/typed_number.h"
#include "helpers/import_helper.h"
#include "repositories/mysql/mysql_produk_repository.h"
#include "repositories/sqlite/sqlite_produk_repository.h"
#include "test_case.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The product repository with a fault at the n-th insert.
class FaultyProdukRepository : public BaseProdukRepository {
public:
    // Borrows the wrapped repository, which has to outlive this object. In failedBatchLeavesNoHalf
    // it is declared first and so destroyed last.
    explicit FaultyProdukRepository(BaseProdukRepository &real)
        : m_real(real)
    {
    }
    int failAtInsert = 0; // 1-based; 0 never
    int inserts = 0;

    // Apart from the insert, calls go straight through, so lookups made during an import see what
    // is really stored.
    RowTable queryProducts(const ProdukQuery &q) override { return m_real.queryProducts(q); }
    Rows getProduk(int limit) override { return m_real.getProduk(limit); }
    std::optional<Row> getProdukByBarcode(const QString &b) override { return m_real.getProdukByBarcode(b); }
    Rows getLowStockProducts(const QString &m, double t) override { return m_real.getLowStockProducts(m, t); }
    qint64 insertProduk(const Row &row) override
    {
        // The count is raised before the comparison, so the first insert is number 1 and a
        // failAtInsert of 0 never matches. The throw comes before the real insert, and as the
        // count moves on it happens once: later batches go through.
        if (++inserts == failAtInsert)
            throw DbError(QStringLiteral("disk I/O error"));
        return m_real.insertProduk(row);
    }
    int updateProduk(qint64 id, const Row &row) override { return m_real.updateProduk(id, row); }
    bool deleteProduk(qint64 id) override { return m_real.deleteProduk(id); }
    bool archiveProduk(qint64 id) override { return m_real.archiveProduk(id); }
    bool restoreProduk(qint64 id) override { return m_real.restoreProduk(id); }
    bool produkHasTransactions(qint64 id) override { return m_real.produkHasTransactions(id); }
    QHash<qint64, double> getTotalTerjual() override { return m_real.getTotalTerjual(); }

private:
    BaseProdukRepository &m_real;
};

// Writes the bytes as given, without text translation, so line ends, byte-order marks and
// single-byte characters reach the reader unchanged. The file is flushed and closed when f goes
// out of scope, before the caller opens the path, and it lasts as long as dir.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Returns an empty string if nothing is thrown, so in templateChecks_data an empty expected error
// means that the file must be accepted. Something thrown that is not a std::exception passes
// through.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return {};
}

} // namespace

class TstProductImport : public zt::TestCase {
    Q_OBJECT

private slots:
    void init()
    {
        // The order matters: the source hands out the database, the repository is built on the
        // source, and ImportHelper gets a plain pointer to the repository.
        zt::TestCase::init();
        m_db = zt::freshSqliteDatabase();
        Database *db = m_db.get();
        // Captures a raw pointer, so the source may be called only while m_db holds its database.
        m_source = [db]() -> Database & { return *db; };
        m_repo = std::make_unique<SqliteProdukRepository>(m_source);
        ImportHelper::setRepo(m_repo.get());
    }
    void cleanup()
    {
        // Undone in reverse. ImportHelper must let go of its pointer before the repository is
        // destroyed, and the repository must go before the database it reaches through m_source.
        ImportHelper::setRepo(nullptr);
        m_repo.reset();
        m_db.reset();
        zt::TestCase::cleanup();
    }

    // The downloaded template, picked again unchanged, stores its sample.
    void templateRoundTrips()
    {
        const QString path = ImportHelper::generateTemplatePelanggan();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("template_produk_pelanggan.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compares the exact bytes: no byte-order mark in front, CRLF between the lines and none
        // after the last.
        QCOMPARE(f.readAll(),
            QByteArray("Barcode,Nama Produk,Harga Jual,Harga Level 2,Harga Level 3\r\nP001,Produk A,10000,9500,9000"));
        const auto rows = ImportHelper::readCsvFile(path);
        ImportHelper::validateTemplate(rows, QStringLiteral("pelanggan"));
        const QVariantMap result = ImportHelper::importProducts(rows, QStringLiteral("pelanggan"), {}, m_source);
        QCOMPARE(result.value(QStringLiteral("success")).toInt(), 1);
        QCOMPARE(result.value(QStringLiteral("total")).toInt(), 1);
        const auto stored = m_repo->getProdukByBarcode(QStringLiteral("P001"));
        QVERIFY(stored);
        QCOMPARE(stored->value(QStringLiteral("nama")).toString(), QStringLiteral("Produk A"));
        QCOMPARE(stored->value(QStringLiteral("harga_jual")).toDouble(), 10000.0);
        QCOMPARE(stored->value(QStringLiteral("harga_jual2")).toDouble(), 9500.0);
        QCOMPARE(stored->value(QStringLiteral("harga_jual3")).toDouble(), 9000.0);
        // The template has no column for kategori_id or satuan_id, so both are filled in with 1.
        QCOMPARE(stored->value(QStringLiteral("kategori_id")).toInt(), 1);
        QCOMPARE(stored->value(QStringLiteral("satuan_id")).toInt(), 1);

        const auto qty = ImportHelper::readCsvFile(ImportHelper::generateTemplateQuantity());
        // The result of this second import is not looked at; what counts is that the product
        // stored under P001 keeps its name.
        ImportHelper::importProducts(qty, QStringLiteral("qty"), {}, m_source);
        const auto b = m_repo->getProdukByBarcode(QStringLiteral("P001"));
        QCOMPARE(b->value(QStringLiteral("nama")).toString(), QStringLiteral("Produk A")); // never updated
    }

    void templateChecks_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("quantity template, customer mode")
            << QByteArray("Barcode,Nama Produk,Harga Jual,Min Qty 1,Harga Qty 1\r\nA,B,1,2,3")
            << QStringLiteral("pelanggan") << QStringLiteral("Template tidak sesuai mode! Gunakan template PELANGGAN.");
        QTest::newRow("customer template, quantity mode")
            << QByteArray("Barcode,Nama Produk,Harga Jual,Harga Level 2,Harga Level 3\r\nA,B,1,2,3")
            << QStringLiteral("qty") << QStringLiteral("Template tidak sesuai mode! Gunakan template QUANTITY.");
        // %1 is the number of cells the header line splits into. A tab is no separator here, so
        // the tab file's header counts as a single cell and its message says 1.
        const QString tooFew = QStringLiteral("Format file salah! Minimal 3 kolom diperlukan (Barcode, Nama Produk, "
                                              "Harga Jual), dipisah koma (,) atau titik koma (;). Baris judul file "
                                              "ini berisi %1 kolom.");
        QTest::newRow("two columns") << QByteArray("Barcode,Nama\r\nA,B") << QStringLiteral("qty") << tooFew.arg(2);
        QTest::newRow("two columns, semicolons")
            << QByteArray("Barcode;Nama\r\nA;B") << QStringLiteral("qty") << tooFew.arg(2);
        QTest::newRow("tab separated") << QByteArray("Barcode\tNama\tHarga\r\nA\tB\t1") << QStringLiteral("qty")
                                       << tooFew.arg(1);
        QTest::newRow("semicolons pass") << QByteArray("Barcode;Nama Produk;Harga Jual\r\nA;B;1")
                                         << QStringLiteral("pelanggan") << QString();
        QTest::newRow("quantity template with semicolons, customer mode")
            << QByteArray("Barcode;Nama Produk;Harga Jual;Min Qty 1;Harga Qty 1\r\nA;B;1;2;3")
            << QStringLiteral("pelanggan") << QStringLiteral("Template tidak sesuai mode! Gunakan template PELANGGAN.");
        // The names a, b and c belong to no template, so a header of three columns passes in
        // either mode without its names being recognised.
        QTest::newRow("three columns pass in qty")
            << QByteArray("a,b,c\r\n1,2,3") << QStringLiteral("qty") << QString();
        QTest::newRow("three columns pass in pelanggan")
            << QByteArray("a,b,c\r\n1,2,3") << QStringLiteral("pelanggan") << QString();
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("pelanggan")
                                    << QStringLiteral("Gagal membaca file CSV: File CSV kosong!");
        // The length is given because the bytes contain a zero, at which QByteArray would
        // otherwise stop reading the literal, dropping it and the byte after it.
        QTest::newRow("not UTF-8 (a workbook)") << QByteArray("PK\x03\x04\xff\xfe\x00\x81",
            8) << QStringLiteral("pelanggan") << QStringLiteral("Gagal membaca file CSV: File bukan teks CSV (UTF-8).");
    }
    void templateChecks()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, mode);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("x.csv"), file);
        // Reading and validating run inside one call, so an error from either is caught. The
        // prefix Gagal membaca file CSV marks those that come from the reading.
        QCOMPARE(errorOf([&] { ImportHelper::validateTemplate(ImportHelper::readCsvFile(path), mode); }), error);
    }

    // Row refusals, the number rules and the line numbers of the report.
    void rowsAndRefusals()
    {
        QTemporaryDir dir;
        const QByteArray csv = "Barcode,Nama Produk,Harga Jual,Min Qty 1,Harga Qty 1,Min Qty 2,Harga Qty 2\n"
                               "0012345,Gula 1kg,10.000,12,9.500,abc,9000\n"
                               "0012345,Gula lagi,12000\n"
                               "X1,Teh,\"10,000\",10.5,8000,,\n"
                               ",,0\n"
                               "X2,Kopi\n"
                               "  X3  ,  Susu  ,7500,1,,,\r\n";
        const auto rows = ImportHelper::readCsvFile(writeFile(dir, QStringLiteral("p.csv"), csv));
        QList<int> progress;
        // The callback hears 1, 3 and 6, the places of the three stored rows among the six. The
        // refused rows 2, 4 and 5 bring no call.
        const QVariantMap result = ImportHelper::importProducts(
            rows, QStringLiteral("qty"), [&](int current, int) { progress << current; }, m_source);
        QCOMPARE(result.value(QStringLiteral("total")).toInt(), 6);
        QCOMPARE(result.value(QStringLiteral("success")).toInt(), 3);
        QCOMPARE(result.value(QStringLiteral("failed")).toInt(), 3);
        QCOMPARE(progress, (QList<int> { 1, 3, 6 }));

        const auto gula = m_repo->getProdukByBarcode(QStringLiteral("0012345"));
        QVERIFY2(gula, "the barcode must keep its leading zeros");
        QCOMPARE(gula->value(QStringLiteral("harga_jual")).toDouble(), 10000.0);
        QCOMPARE(gula->value(QStringLiteral("minimal_qty1")).toInt(), 12);
        QCOMPARE(gula->value(QStringLiteral("harga_qty1")).toDouble(), 9500.0);
        // The cell holds abc, yet an unreadable minimum quantity is stored as 0 and does not
        // refuse the row, as an unreadable price would. The 9000 beside it is stored all the same.
        QCOMPARE(gula->value(QStringLiteral("minimal_qty2")).toInt(), 0);
        QCOMPARE(gula->value(QStringLiteral("harga_qty2")).toDouble(), 9000.0);
        QCOMPARE(gula->value(QStringLiteral("harga_jual2")).toDouble(), 0.0);
        const auto teh = m_repo->getProdukByBarcode(QStringLiteral("X1"));
        QVERIFY(teh);
        QCOMPARE(teh->value(QStringLiteral("minimal_qty1")).toInt(), 0); // 10.5 is no whole number
        const auto susu = m_repo->getProdukByBarcode(QStringLiteral("X3"));
        QVERIFY(susu);
        QCOMPARE(susu->value(QStringLiteral("nama")).toString(), QStringLiteral("Susu"));

        const QVariantList errors = result.value(QStringLiteral("errors")).toList();
        QCOMPARE(errors.size(), 3);
        auto entry = [&](int i, const char *key) { return errors.at(i).toMap().value(QString::fromLatin1(key)); };
        QCOMPARE(entry(0, "row").toInt(), 3);
        QCOMPARE(entry(0, "error").toString(), QStringLiteral("Barcode sudah terdaftar"));
        QCOMPARE(entry(0, "data").toString(), QStringLiteral("0012345 | Gula lagi | 12000"));
        QCOMPARE(entry(1, "row").toInt(), 5);
        // The faults of a row are gathered into one message, in the order barcode, name, price.
        QCOMPARE(entry(1, "error").toString(),
            QStringLiteral("Barcode kosong, Nama produk kosong, Harga harus lebih dari 0"));
        QCOMPARE(entry(2, "row").toInt(), 6);
        // Too few cells is the only fault named: X2 also lacks a price, but the message does not
        // mention it.
        QCOMPARE(entry(2, "error").toString(), QStringLiteral("Baris tidak lengkap (minimal 3 kolom)"));
    }

    // A spreadsheet set to Indonesian saves ";" between cells and "," as the
    // decimal sign; the header line tells which separator the file uses, and
    // a separator inside quotes is text.
    void separatorFromHeader_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("nama");
        QTest::addColumn<double>("harga");
        QTest::addColumn<int>("minQty");
        QTest::newRow("commas") << QByteArray("Barcode,Nama Produk,Harga Jual,Min Qty 1,Harga Qty 1\r\n"
                                              "0089,\"Gula; 1kg\",\"12.500\",6,12000\r\n")
                                << QStringLiteral("Gula; 1kg") << 12500.0 << 6;
        QTest::newRow("semicolons") << QByteArray("Barcode;Nama Produk;Harga Jual;Min Qty 1;Harga Qty 1\r\n"
                                                  "0089;Gula, 1kg;12.500;6;12000\r\n")
                                    << QStringLiteral("Gula, 1kg") << 12500.0 << 6;
        // The comma in the quoted heading must not count when the separator is chosen. A doubled
        // quote inside a quoted cell stands for one quote, and 12.500,00 has a grouping dot and a
        // zero fraction, so it is 12500.
        QTest::newRow("semicolons, decimal comma, quoted header")
            << QByteArray("\"Barcode\";\"Nama Produk\";\"Harga Jual, Rp\";Min Qty 1;Harga Qty 1\n"
                          "0089;\"Gula \"\"Manis\"\"\";12.500,00;6;12000\n")
            << QStringLiteral("Gula \"Manis\"") << 12500.0 << 6;
        // The mark is a literal of its own because the B and a of Barcode are hex digits and would
        // be taken into the escape before them. The header has no minimum quantity, so 0 is
        // expected.
        QTest::newRow("semicolons, byte-order mark")
            << QByteArray("\xEF\xBB\xBF"
                          "Barcode;Nama Produk;Harga Jual\r\n0089;Gula;Rp 12.500\r\n")
            << QStringLiteral("Gula") << 12500.0 << 0;
    }
    void separatorFromHeader()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, nama);
        QFETCH(double, harga);
        QFETCH(int, minQty);
        QTemporaryDir dir;
        const auto rows = ImportHelper::readCsvFile(writeFile(dir, QStringLiteral("p.csv"), csv));
        QCOMPARE(ImportHelper::validateTemplate(rows, QStringLiteral("qty")).value(QStringLiteral("isValid")), true);
        const QVariantMap result = ImportHelper::importProducts(rows, QStringLiteral("qty"), {}, m_source);
        QCOMPARE(result.value(QStringLiteral("success")).toInt(), 1);
        // Looking up 0089 also shows that leading zeros survive; read as a number it would be 89.
        const auto stored = m_repo->getProdukByBarcode(QStringLiteral("0089"));
        QVERIFY(stored);
        QCOMPARE(stored->value(QStringLiteral("nama")).toString(), nama);
        QCOMPARE(stored->value(QStringLiteral("harga_jual")).toDouble(), harga);
        QCOMPARE(stored->value(QStringLiteral("minimal_qty1")).toInt(), minQty);
    }

    // One rule for every number cell of the file: a separator before three
    // digits groups thousands, before one or two it is the decimal sign;
    // what reads two ways is refused.
    void priceAndQuantityRules_data()
    {
        // The same text is read as a price and as a quantity. A quantity must be whole, so
        // 10000.50 gives 10000.5 as a price and 0 as a quantity, while 12.345,00 is whole and
        // gives 12345 for both.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<bool>("unclear");
        QTest::newRow("plain") << QStringLiteral("10000") << 10000.0 << qint64(10000) << false;
        QTest::newRow("grouped by dots") << QStringLiteral("10.000") << 10000.0 << qint64(10000) << false;
        QTest::newRow("grouped by commas") << QStringLiteral("10,000") << 10000.0 << qint64(10000) << false;
        QTest::newRow("with Rp") << QStringLiteral("Rp 10.000") << 10000.0 << qint64(10000) << false;
        QTest::newRow("decimal point") << QStringLiteral("10000.50") << 10000.5 << qint64(0) << false;
        QTest::newRow("decimal comma") << QStringLiteral("10000,5") << 10000.5 << qint64(0) << false;
        QTest::newRow("grouped with a comma fraction")
            << QStringLiteral("1.250.000,50") << 1250000.5 << qint64(0) << false;
        QTest::newRow("grouped with a point fraction")
            << QStringLiteral("1,250,000.50") << 1250000.5 << qint64(0) << false;
        QTest::newRow("whole fraction") << QStringLiteral("12.345,00") << 12345.0 << qint64(12345) << false;
        QTest::newRow("minimum quantity grouped") << QStringLiteral("2.500") << 2500.0 << qint64(2500) << false;
        QTest::newRow("spaces") << QStringLiteral(" 750 ") << 750.0 << qint64(750) << false;
        QTest::newRow("text") << QStringLiteral("abc") << 0.0 << qint64(0) << false;
        QTest::newRow("empty") << QString() << 0.0 << qint64(0) << false;
        // Four digits fit neither rule: they are too many for a fraction, and a group has three.
        QTest::newRow("four digits after a dot") << QStringLiteral("10.0000") << 0.0 << qint64(0) << true;
        // Three digits after the dot would make a group, but the five digits before it cannot be a
        // leading group, so the cell could mean 10000 or 10000000.
        QTest::newRow("three decimals of a long number") << QStringLiteral("10000.000") << 0.0 << qint64(0) << true;
        QTest::newRow("broken groups") << QStringLiteral("1.2.3") << 0.0 << qint64(0) << true;
        QTest::newRow("two decimal signs") << QStringLiteral("1.000,5,5") << 0.0 << qint64(0) << true;
        // A minus sign lands in the same kind as the unclear cells here, while the import has a
        // message of its own for it, tidak boleh negatif.
        QTest::newRow("negative") << QStringLiteral("-5000") << 0.0 << qint64(0) << true;
    }
    void priceAndQuantityRules()
    {
        QFETCH(QString, cell);
        QFETCH(double, price);
        QFETCH(qint64, quantity);
        QFETCH(bool, unclear);
        QCOMPARE(ImportHelper::priceCell(cell), price);
        QCOMPARE(ImportHelper::quantityCell(cell), quantity);
        // A 0 from the two calls above does not tell text or an empty cell from an ambiguous
        // number; the kind does.
        QCOMPARE(TypedNumber::sheetNumber(cell).kind == TypedNumber::SheetNumber::Kind::Ambiguous, unclear);
    }

    // A cell the header does not name is never read as a price, and each
    // refused value says what is wrong with it.
    void cellsBeyondTheHeaderAndValueMessages_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("error");
        const QByteArray head = "Barcode,Nama Produk,Harga Jual\r\n";
        // The unquoted comma cuts 15.000,50 into 15.000 and 50, so the row has four cells under
        // three headings. Read by position, the 50 would stand where a level price belongs.
        QTest::newRow("unquoted decimal comma")
            << QStringLiteral("pelanggan") << QByteArray(head + "114,Gula 1kg,15.000,50\r\n")
            << QStringLiteral("Baris berisi 4 kolom, lebih banyak dari judul file (3 kolom). Angka yang memakai koma "
                              "perlu diberi tanda kutip.");
        QTest::newRow("tiers the header does not name")
            << QStringLiteral("qty")
            << QByteArray("Barcode;Nama Produk;Harga Jual\r\n116;Beras 5kg;70.000;1;100;2;50\r\n")
            << QStringLiteral("Baris berisi 7 kolom, lebih banyak dari judul file (3 kolom). Angka yang memakai koma "
                              "perlu diberi tanda kutip.");
        // The exponent is read as a number, so the row fails on the upper limit and not as
        // unreadable text.
        QTest::newRow("exponent") << QStringLiteral("pelanggan") << QByteArray(head + "A1,Gula,1e308\r\n")
                                  << QStringLiteral(
                                         "Kolom Harga Jual terlalu besar: \"1e308\" (maksimal Rp 1.000.000.000.000)");
        QTest::newRow("negative") << QStringLiteral("pelanggan") << QByteArray(head + "A1,Gula,-5000\r\n")
                                  << QStringLiteral("Kolom Harga Jual tidak boleh negatif: \"-5000\"");
        QTest::newRow("beyond any price")
            << QStringLiteral("pelanggan") << QByteArray(head + "A1,Gula,Rp 9.999.999.999.999.999\r\n")
            << QStringLiteral("Kolom Harga Jual terlalu besar: \"Rp 9.999.999.999.999.999\" (maksimal Rp "
                              "1.000.000.000.000)");
        QTest::newRow("negative tier price")
            << QStringLiteral("pelanggan")
            << QByteArray("Barcode,Nama Produk,Harga Jual,Harga Level 2\r\nA1,Gula,15000,-100\r\n")
            << QStringLiteral("Kolom Harga Level 2 tidak boleh negatif: \"-100\"");
        // The comma at the end makes a fourth cell, but an empty one there is not counted, so the
        // row still fits three columns.
        QTest::newRow("an empty cell after the last is no cell")
            << QStringLiteral("pelanggan") << QByteArray(head + "A1,Gula,15000,\r\n") << QString();
        const QByteArray level = "Barcode,Nama Produk,Harga Jual,Harga Level 2,Harga Level 3\r\n";
        // Four cells would fit into five columns, with the 50 taken for Harga Level 2, so being no
        // wider than the header is not enough for a row to pass.
        QTest::newRow("unquoted decimal comma inside the header's width")
            << QStringLiteral("pelanggan") << QByteArray(level + "A1,Kopi,15.000,50\r\n")
            << QStringLiteral("Baris berisi 4 kolom, tidak sesuai judul file (5 kolom). Angka yang memakai koma perlu "
                              "diberi tanda kutip.");
        // Empty headings at the end are not counted either: the line has five cells, the message
        // says three columns.
        QTest::newRow("empty header cells widen nothing")
            << QStringLiteral("pelanggan") << QByteArray("Barcode,Nama Produk,Harga Jual,,\r\nA1,Gula,15.000,50\r\n")
            << QStringLiteral("Baris berisi 4 kolom, lebih banyak dari judul file (3 kolom). Angka yang memakai koma "
                              "perlu diberi tanda kutip.");
        QTest::newRow("price with a decimal comma")
            << QStringLiteral("pelanggan") << QByteArray(head + "A1,Gula,\"1,5\"\r\n")
            << QStringLiteral("Kolom Harga Jual harus rupiah bulat tanpa sen: \"1,5\"");
        QTest::newRow("tier price with a decimal point")
            << QStringLiteral("pelanggan") << QByteArray(level + "A1,Gula,15000,14000.50,\r\n")
            << QStringLiteral("Kolom Harga Level 2 harus rupiah bulat tanpa sen: \"14000.50\"");
        // The exponent form has lost the barcode's last digits and they cannot be worked out
        // again, so the row is refused rather than stored under a wrong code.
        QTest::newRow("barcode a spreadsheet shortened")
            << QStringLiteral("pelanggan") << QByteArray("Barcode;Nama Produk;Harga Jual\r\n8,99E+12;Gula;12.500\r\n")
            << QStringLiteral("Barcode \"8,99E+12\" diubah spreadsheet menjadi angka pendek; atur kolom Barcode "
                              "sebagai Teks, ketik ulang barcode lengkapnya, lalu impor lagi");
        QTest::newRow("price that is no number")
            << QStringLiteral("pelanggan") << QByteArray(head + "A1,Gula,lima ribu\r\n")
            << QStringLiteral("Kolom Harga Jual tidak terbaca sebagai angka: \"lima ribu\" (tulis angka saja, "
                              "misalnya 15000 atau 15.000)");
        QTest::newRow("price as a tag writes it")
            << QStringLiteral("pelanggan") << QByteArray("Barcode;Nama Produk;Harga Jual\r\nA1;Gula;15.000,-\r\n")
            << QString();
        QTest::newRow("whole rupiah with zero cents")
            << QStringLiteral("pelanggan") << QByteArray(level + "A1,Gula,\"15.000,00\",,\r\n") << QString();
    }
    void cellsBeyondTheHeaderAndValueMessages()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, csv);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const auto rows = ImportHelper::readCsvFile(writeFile(dir, QStringLiteral("p.csv"), csv));
        const QVariantMap result = ImportHelper::importProducts(rows, mode, {}, m_source);
        const QVariantList errors = result.value(QStringLiteral("errors")).toList();
        // An accepted row must use the barcode A1, which is looked up here. Its level price has to
        // be 0, which shows that no part of another cell has slipped into it.
        if (error.isEmpty()) {
            QCOMPARE(result.value(QStringLiteral("success")).toInt(), 1);
            QCOMPARE(
                m_repo->getProdukByBarcode(QStringLiteral("A1"))->value(QStringLiteral("harga_jual2")).toDouble(), 0.0);
            return;
        }
        QCOMPARE(result.value(QStringLiteral("success")).toInt(), 0);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().toMap().value(QStringLiteral("row")).toInt(), 2);
        QCOMPARE(errors.first().toMap().value(QStringLiteral("error")).toString(), error);
    }

    // A ";" list saved by a spreadsheet on Windows, in its own code page:
    // "è" is the single byte 0xE8, prices are written "12.500" and "15.000,-".
    void windowsSpreadsheetFileImports()
    {
        QTemporaryDir dir;
        QByteArray csv = "Barcode;Nama Produk;Harga Jual\r\n";
        for (int i = 1; i <= 147; ++i)
            csv += "B" + QByteArray::number(i) + ";Produk " + QByteArray::number(i) + ";12.500\r\n";
        // A lone 0xE8 before an m is not valid UTF-8, yet this file is read and the byte becomes
        // è, while the eight bytes in templateChecks_data are refused. Invalid UTF-8 alone
        // therefore does not reject a file.
        csv += "C148;Cr\xE8me Kopi;15.000,-\r\n";
        csv += "8,99E+12;Teh Celup;3.500\r\n";
        const auto rows = ImportHelper::readCsvFile(writeFile(dir, QStringLiteral("p.csv"), csv));
        const QVariantMap result = ImportHelper::importProducts(rows, QStringLiteral("pelanggan"), {}, m_source);
        QCOMPARE(result.value(QStringLiteral("success")).toInt(), 148);
        const auto creme = m_repo->getProdukByBarcode(QStringLiteral("C148"));
        QVERIFY(creme);
        QCOMPARE(creme->value(QStringLiteral("nama")).toString(), QStringLiteral("Cr\u00E8me Kopi"));
        QCOMPARE(creme->value(QStringLiteral("harga_jual")).toDouble(), 15000.0);
        QCOMPARE(
            m_repo->getProdukByBarcode(QStringLiteral("B1"))->value(QStringLiteral("harga_jual")).toDouble(), 12500.0);
        const QVariantList errors = result.value(QStringLiteral("errors")).toList();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().toMap().value(QStringLiteral("row")).toInt(), 150);
        QVERIFY(errors.first().toMap().value(QStringLiteral("error")).toString().contains(QStringLiteral("Teks")));
        QVERIFY(!m_repo->getProdukByBarcode(QStringLiteral("8,99E+12")));
    }

    // A file that cannot be read as a shop's list is refused whole, saying
    // where or why: a quote that never closes, a file far beyond any list.
    void filesRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("error");
        QTest::newRow("quote never closes")
            << QByteArray("Barcode,Nama Produk,Harga Jual\r\nA1,Gula,15000\r\nA2,\"Teh,5000\r\nA3,Kopi,7000\r\n")
            << QStringLiteral("Gagal membaca file CSV: Tanda kutip (\") yang dibuka di baris 3 tidak pernah ditutup, "
                              "sehingga sisa file terbaca sebagai satu sel. Perbaiki baris itu lalu impor lagi.");
        QByteArray big("Barcode,Nama Produk,Harga Jual\r\n");
        // Stops at the first size above the limit, so the file is too large by no more than one
        // line. That is why the message can say 10,0 MB beside a limit of 10 MB.
        while (big.size() <= ImportHelper::kMaxFileBytes)
            big += "8990000000001,Produk contoh dengan nama yang cukup panjang,15000\r\n";
        QTest::newRow("beyond a shop's list")
            << big
            << QStringLiteral("Gagal membaca file CSV: File terlalu besar (10,0 MB). Batas file impor produk "
                              "10 MB (sekitar 100.000 produk); bagi file menjadi beberapa bagian.");
    }
    void filesRefusedWhole()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("p.csv"), csv);
        QCOMPARE(errorOf([&] { ImportHelper::readCsvFile(path); }), error);
    }

    // Prices are never stored a thousand times off; a cell that reads two
    // ways refuses its row, naming the cell.
    void sheetNumbersAreStoredAsMeant()
    {
        QTemporaryDir dir;
        // A1 and A6 are stored, the other four refused. A2 and A4 stop after the three required
        // cells; the rest are filled up with empty cells to the header's seven, so that their
        // width is no ground for refusal and the numbers decide.
        const QByteArray csv = "Barcode,Nama Produk,Harga Jual,Min Qty 1,Harga Qty 1,Min Qty 2,Harga Qty 2\r\n"
                               "A1,Gula,\"10,000\",\"2.500\",9.500,,\r\n"
                               "A2,Teh,10000.50\r\n"
                               "A3,Kopi,Rp 10.000,10,\"9.000,50\",,\r\n"
                               "A4,Susu,10.0000\r\n"
                               "A5,Roti,8000,12,\"7.5.0\",,\r\n"
                               "A6,Madu,Rp 10.000,10,\"9.000,00\",,\r\n";
        const auto rows = ImportHelper::readCsvFile(writeFile(dir, QStringLiteral("p.csv"), csv));
        const QVariantMap result = ImportHelper::importProducts(rows, QStringLiteral("qty"), {}, m_source);
        QCOMPARE(result.value(QStringLiteral("success")).toInt(), 2);
        // Dereferences the lookup at once, so it may be called only for a barcode that is known to
        // be stored.
        auto stored = [&](const char *barcode, const char *column) {
            return m_repo->getProdukByBarcode(QString::fromLatin1(barcode))
                ->value(QString::fromLatin1(column))
                .toDouble();
        };
        QCOMPARE(stored("A1", "harga_jual"), 10000.0);
        QCOMPARE(stored("A1", "minimal_qty1"), 2500.0);
        QCOMPARE(stored("A1", "harga_qty1"), 9500.0);
        // Prices are whole rupiah: a fraction refuses its row, a zero one is whole.
        QCOMPARE(stored("A6", "harga_jual"), 10000.0);
        QCOMPARE(stored("A6", "harga_qty1"), 9000.0);
        const QVariantList errors = result.value(QStringLiteral("errors")).toList();
        QCOMPARE(errors.size(), 4);
        // Each entry starts with the file line, so A2 is 3 and A5 is 6. The list follows the file,
        // which is the order in which errors are reported.
        const QStringList said { QStringLiteral("3: Kolom Harga Jual harus rupiah bulat tanpa sen: \"10000.50\""),
            QStringLiteral("4: Kolom Harga Qty 1 harus rupiah bulat tanpa sen: \"9.000,50\""),
            QStringLiteral("5: Kolom Harga Jual tidak jelas: \"10.0000\""),
            QStringLiteral("6: Kolom Harga Qty 1 tidak jelas: \"7.5.0\"") };
        for (int i = 0; i < errors.size(); ++i)
            QCOMPARE(errors.at(i).toMap().value(QStringLiteral("row")).toString() + QStringLiteral(": ")
                    + errors.at(i).toMap().value(QStringLiteral("error")).toString(),
                said.at(i));
        QVERIFY(!m_repo->getProdukByBarcode(QStringLiteral("A4")));
        // The preview shows what will be stored.
        QCOMPARE(ImportHelper::shownCell(QStringLiteral("qty"), 2, QStringLiteral("10,000")), QStringLiteral("10000"));
        // The second argument is the column counted from 0: 2 is the price, 3 the first minimum
        // quantity.
        QCOMPARE(ImportHelper::shownCell(QStringLiteral("qty"), 3, QStringLiteral("2.500")), QStringLiteral("2500"));
        QCOMPARE(ImportHelper::shownCell(QStringLiteral("qty"), 2, QStringLiteral("10.0000")),
            QStringLiteral("10.0000 (tidak jelas)"));
        // Column 1 is the name, so 10.000 stays as typed although it looks like a number.
        QCOMPARE(ImportHelper::shownCell(QStringLiteral("qty"), 1, QStringLiteral("10.000")), QStringLiteral("10.000"));
    }

    // A failure inside a batch takes that whole batch back, and its rows are
    // reported as failed; the batches before and after stay stored.
    void failedBatchLeavesNoHalf_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void failedBatchLeavesNoHalf()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Database *handle = db.get();
        const DatabaseSource source = [handle]() -> Database & { return *handle; };
        // The repository has to match the engine opened for this data row; the SQLite database
        // made by init plays no part in this test.
        std::unique_ptr<BaseProdukRepository> repo;
        if (engine == QLatin1String("mysql"))
            repo = std::make_unique<MysqlProdukRepository>(source);
        else
            repo = std::make_unique<SqliteProdukRepository>(source);
        FaultyProdukRepository faulty(*repo);
        // Replaces the repository set by init. faulty is gone when the test returns, and cleanup
        // clears the pointer before another import can use it.
        ImportHelper::setRepo(&faulty);
        ImportHelper::Rows rows = zt_export::textRows({ { "Barcode", "Nama", "Harga" } });
        // Two full batches and a short third of 10. If batchSize were 100, n would be 210 and the
        // fault would hit row 150: rows 101 to 200 are taken back and 110 stay.
        const int n = ImportHelper::batchSize * 2 + 10;
        for (int i = 1; i <= n; ++i)
            rows << QStringList { QStringLiteral("B%1").arg(i), QStringLiteral("Produk %1").arg(i),
                QStringLiteral("1000") };
        // Rows and inserts run in step up to the fault, since each row is valid and new. By then
        // 49 inserts of the second batch have been done, so there is something to roll back.
        faulty.failAtInsert = ImportHelper::batchSize + 50; // inside the second batch
        const QVariantMap result = ImportHelper::importProducts(rows, QStringLiteral("pelanggan"), {}, source);
        QCOMPARE(result.value(QStringLiteral("success")).toInt(), n - ImportHelper::batchSize);
        QCOMPARE(result.value(QStringLiteral("failed")).toInt(), ImportHelper::batchSize);
        // Counted in the table itself, so that the result map is held against what was really
        // stored.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM produk")).toInt(), n - ImportHelper::batchSize);
        // These four lookups are the edges of the rollback: the last row of the first batch is
        // there, the first of the second is gone, so is the one inserted just before the fault,
        // and the first of the third is there.
        QVERIFY(repo->getProdukByBarcode(QStringLiteral("B%1").arg(ImportHelper::batchSize)));
        QVERIFY(!repo->getProdukByBarcode(QStringLiteral("B%1").arg(ImportHelper::batchSize + 1)));
        QVERIFY(!repo->getProdukByBarcode(QStringLiteral("B%1").arg(ImportHelper::batchSize + 49)));
        QVERIFY(repo->getProdukByBarcode(QStringLiteral("B%1").arg(ImportHelper::batchSize * 2 + 1)));
        const QVariantList errors = result.value(QStringLiteral("errors")).toList();
        QCOMPARE(errors.size(), ImportHelper::batchSize);
        // The first lost row is number batchSize + 1, and the header adds one more line. Rows
        // whose own insert had worked are reported too, with the error that took the batch back.
        QCOMPARE(errors.first().toMap().value(QStringLiteral("row")).toInt(), ImportHelper::batchSize + 2);
        QCOMPARE(errors.first().toMap().value(QStringLiteral("error")).toString(), QStringLiteral("disk I/O error"));
        // A depth above 0 would mean that a transaction was left open after the failure.
        QCOMPARE(db->transactionDepth(), 0);
    }

    void withoutRepositoryEveryRowFails()
    {
        // Undoes what init set. The missing repository does not make importProducts throw: the two
        // data rows are counted as failed and the reason stands in the error list.
        ImportHelper::setRepo(nullptr);
        const ImportHelper::Rows rows
            = zt_export::textRows({ { "a", "b", "c" }, { "1", "x", "100" }, { "2", "y", "200" } });
        const QVariantMap result = ImportHelper::importProducts(rows, QStringLiteral("pelanggan"), {});
        QCOMPARE(result.value(QStringLiteral("failed")).toInt(), 2);
        QCOMPARE(
            result.value(QStringLiteral("errors")).toList().first().toMap().value(QStringLiteral("error")).toString(),
            QStringLiteral("ImportHelper must be initialized with a repository"));
    }

    // The event-loop run reports progress and the same result.
    void runInSteps()
    {
        ImportHelper::Rows rows = zt_export::textRows({ { "a", "b", "c" } });
        // 450 different barcodes, then R1 once more: 451 rows, of which the last is refused as a
        // duplicate.
        for (int i = 1; i <= 450; ++i)
            rows << QStringList { QStringLiteral("R%1").arg(i), QStringLiteral("N"), QStringLiteral("500") };
        rows << QStringList { QStringLiteral("R1"), QStringLiteral("N"), QStringLiteral("500") };
        ImportRun run(rows, QStringLiteral("pelanggan"), m_source);
        // The spies are attached before start, so that no signal can be sent before they listen.
        QSignalSpy progress(&run, &ImportRun::progress);
        QSignalSpy finished(&run, &ImportRun::finished);
        run.start();
        // start returns with the import still under way; the rest runs while wait spins the event
        // loop, for at most 10 seconds.
        QVERIFY(run.isRunning());
        QVERIFY(finished.wait(10000));
        // One signal for each stored row and none for the refused duplicate. The second argument
        // is the total, which does count it.
        QCOMPARE(progress.size(), 450);
        QCOMPARE(progress.last().at(1).toInt(), 451);
        const QVariantMap result = finished.first().first().toMap();
        QCOMPARE(result.value(QStringLiteral("success")).toInt(), 450);
        QCOMPARE(result.value(QStringLiteral("failed")).toInt(), 1);
    }

private:
    // Declared in order of dependence. Members are destroyed from the last up, so the repository
    // would go before the source and the database even without cleanup.
    zt::EngineHandle m_db;
    DatabaseSource m_source;
    std::unique_ptr<SqliteProdukRepository> m_repo;
};

// Q_OBJECT in a .cpp file needs the moc output included below, after the class is complete.
ZORVO_TEST(TstProductImport)
#include "tst_product_import.moc"
