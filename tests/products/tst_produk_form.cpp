/*
 * Checks the rules behind the product editor without any window: how typed text becomes numbers,
 * how numbers become text, and how a ProdukForm turns into a database row and back. The parsers
 * and formatters are tested with tables of inputs, since the form relies on text it shows being
 * read back as the same value. Further down, toRow and fromRow are tried on hand-made forms and
 * rows, and then through a real insert and update on each engine. kEditorKeys is the shared list
 * of columns those row tests compare.
 */
#include "engines.h"
#include "models/produk_form.h"
#include "repositories/mysql/mysql_produk_repository.h"
#include "repositories/sqlite/sqlite_produk_repository.h"
#include "test_case.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace produk_form;

namespace {

// Wraps an open database in the callable the repositories expect. It captures a reference, so the
// database has to outlive the repository built from it.
DatabaseSource sourceOf(Database &db)
{
    return [&db]() -> Database & { return db; };
}

// Only the exact name "mysql" gives the MySQL repository; any other engine name falls through to
// SQLite.
std::unique_ptr<BaseProdukRepository> produkRepo(const QString &engine, Database &db)
{
    if (engine == QLatin1String("mysql"))
        return std::make_unique<MysqlProdukRepository>(sourceOf(db));
    return std::make_unique<SqliteProdukRepository>(sourceOf(db));
}

// The columns toRow writes for a new ordinary product, no more and no fewer. current_stock is left
// out because only some forms write it, so tests that care about it name it themselves. A column
// added to the form belongs here too, or rowRules fails.
const QStringList kEditorKeys { QStringLiteral("barcode"), QStringLiteral("nama"), QStringLiteral("harga_jual"),
    QStringLiteral("harga_jual2"), QStringLiteral("harga_jual3"), QStringLiteral("minimal_qty1"),
    QStringLiteral("harga_qty1"), QStringLiteral("minimal_qty2"), QStringLiteral("harga_qty2"),
    QStringLiteral("foto_path"), QStringLiteral("use_stock"), QStringLiteral("harga_modal"),
    QStringLiteral("kategori_id"), QStringLiteral("satuan_id"), QStringLiteral("use_serial_number"),
    QStringLiteral("batas_stok"), QStringLiteral("is_konsinyasi"), QStringLiteral("id_pemasok"),
    QStringLiteral("is_sewa"), QStringLiteral("satuan_durasi_sewa"), QStringLiteral("denda_per_satuan") };

} // namespace

class TstProdukForm : public zt::TestCase {
    Q_OBJECT

private slots:
    // parseHarga has no separate sign for a refusal: unreadable text and an empty field both give
    // 0. Points must group three digits, so "12.500" is 12500 while "12.50" is refused.
    void moneyParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("blank") << QStringLiteral("  ") << qint64(0);
        QTest::newRow("thousands") << QStringLiteral("12.500") << qint64(12500);
        QTest::newRow("with Rp") << QStringLiteral("Rp 12.500") << qint64(12500);
        // A point followed by other than three digits is no amount: refused.
        QTest::newRow("decimal point") << QStringLiteral("12.50") << qint64(0);
        QTest::newRow("decimal one place") << QStringLiteral("1.5") << qint64(0);
        // A minus counts only in front of the digits; alone or between digits it makes the text
        // unreadable.
        QTest::newRow("negative") << QStringLiteral("-2.500") << qint64(-2500);
        QTest::newRow("lone minus") << QStringLiteral("-") << qint64(0);
        QTest::newRow("minus inside") << QStringLiteral("1-2") << qint64(0);
        QTest::newRow("millions") << QStringLiteral("1.250.000") << qint64(1250000);
        QTest::newRow("fraction after a comma") << QStringLiteral("150.000,00") << qint64(150000);
        // Whatever follows the comma is cut off and not rounded: "2.500,50" gives 2500, never
        // 2501.
        QTest::newRow("grouped with a fraction") << QStringLiteral("2.500,50") << qint64(2500);
    }
    void moneyParse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(parseHarga(text), value);
    }

    // Tier minimums are whole counts as a shop writes them ("2.500" is 2500
    // pieces): fractions are refused instead of silently rounded.
    void minQtyParse_data()
    {
        QTest::addColumn<QString>("text");
        // Unlike parseHarga, parseMinQty returns an optional, so a refusal differs from zero: an
        // empty field is accepted as 0, while "2,5" has no value at all.
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("empty") << QString() << true << qint64(0);
        QTest::newRow("plain") << QStringLiteral("10") << true << qint64(10);
        QTest::newRow("a thousand as a shop writes it") << QStringLiteral("2.500") << true << qint64(2500);
        QTest::newRow("grouped millions") << QStringLiteral("1.000.000") << true << qint64(1000000);
        QTest::newRow("spaces around") << QStringLiteral(" 12 ") << true << qint64(12);
        QTest::newRow("dot fraction") << QStringLiteral("2.5") << false << qint64(0);
        QTest::newRow("comma fraction") << QStringLiteral("2,5") << false << qint64(0);
        // Accepted because the part after the comma is zero, so the number is still whole.
        QTest::newRow("whole with zero decimals") << QStringLiteral("25,00") << true << qint64(25);
        QTest::newRow("exponent") << QStringLiteral("1e3") << false << qint64(0);
        QTest::newRow("letters") << QStringLiteral("dua") << false << qint64(0);
        QTest::newRow("negative") << QStringLiteral("-3") << false << qint64(0);
    }
    void minQtyParse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        const auto parsed = parseMinQty(text);
        QCOMPARE(parsed.has_value(), ok);
        // The value may be read only when there is one; the 0 in the refused rows is just a
        // filler.
        if (ok)
            QCOMPARE(*parsed, value);
    }

    // Two ways to show the same stored value. formatRibuan groups thousands and rounds to a whole
    // number, so 2.5 becomes "3"; formatCleanQty keeps the fraction with a comma, "2,5", and uses
    // no grouping.
    void quantityAndFormatting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("ribuan");
        QTest::addColumn<QString>("clean");
        QTest::newRow("null") << QVariant() << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("int") << QVariant(qint64(1234567)) << QStringLiteral("1.234.567") << QStringLiteral("1234567");
        QTest::newRow("negative") << QVariant(-5000.0) << QStringLiteral("-5.000") << QStringLiteral("-5000");
        QTest::newRow("whole real") << QVariant(5.0) << QStringLiteral("5") << QStringLiteral("5");
        QTest::newRow("fraction") << QVariant(2.5) << QStringLiteral("3") << QStringLiteral("2,5");
        // Shown so that saving the form again reads the same quantity.
        QTest::newRow("three decimals") << QVariant(1.125) << QStringLiteral("1") << QStringLiteral("1,125");
        QTest::newRow("text number") << QVariant(QStringLiteral("15000")) << QStringLiteral("15.000")
                                     << QStringLiteral("15000");
        // Text that isn't a plain number splits the two: formatRibuan still reads it as an amount,
        // while formatCleanQty falls back to "0".
        QTest::newRow("text grouped") << QVariant(QStringLiteral("Rp 12.500")) << QStringLiteral("12.500")
                                      << QStringLiteral("0");
        QTest::newRow("empty text") << QVariant(QString()) << QStringLiteral("0") << QStringLiteral("0");
    }
    void quantityAndFormatting()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, ribuan);
        QFETCH(QString, clean);
        QCOMPARE(formatRibuan(stored), ribuan);
        QCOMPARE(formatCleanQty(stored), clean);
    }

    // The second argument is what comes back for empty or unreadable text, and it is 0 when left
    // out. A caller that needs to tell a refusal from a real zero can't do so from this result.
    void realQuantityParse()
    {
        QCOMPARE(parseQtyDouble(QStringLiteral("2,5")), 2.5);
        // A point only groups thousands: "3.25" is no quantity, the fallback stands.
        QCOMPARE(parseQtyDouble(QStringLiteral(" 3.25 ")), 0.0);
        QCOMPARE(parseQtyDouble(QStringLiteral(" 3,25 ")), 3.25);
        QCOMPARE(parseQtyDouble(QString(), 1.0), 1.0);
        QCOMPARE(parseQtyDouble(QStringLiteral("abc"), 1.0), 1.0);
        // A thousand as a shop writes it, and the form's own text read back.
        QCOMPARE(parseQtyDouble(QStringLiteral("1.000")), 1000.0);
        // This is why the comma matters: 1.125 is shown as "1,125" and read back unchanged. Shown
        // with a point it would be taken for grouped thousands, 1125.
        QCOMPARE(parseQtyDouble(formatCleanQty(1.125)), 1.125);
    }

    void randomCodeAndPhotoName()
    {
        // The code is random, so fifty draws check its shape, six characters from A-Z and 0-9.
        // Nothing here promises that codes are unique.
        for (int i = 0; i < 50; ++i) {
            const QString code = randomCode();
            QCOMPARE(code.size(), 6);
            for (QChar c : code)
                QVERIFY2((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'), qPrintable(code));
        }
        // The name is built from the number and the extension of the picked file, whose case is
        // kept. The original file name is dropped, and without an extension no trailing point is
        // added.
        QCOMPARE(photoFileName(1700000000123, QStringLiteral("/x/foto toko.JPG")),
            QStringLiteral("produk_1700000000123.JPG"));
        QCOMPARE(photoFileName(5, QStringLiteral("/x/tanpa_ekstensi")), QStringLiteral("produk_5"));

        QTemporaryDir dir;
        const QString picked = dir.filePath(QStringLiteral("asal.png"));
        QFile f(picked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("png");
        // Closed before copying, because buffered bytes may not have reached the file yet. Its
        // content is no real image, so copyPhoto can't depend on decoding it.
        f.close();
        // Neither docs nor produk_images exists at this point, so a successful copy shows that
        // copyPhoto creates the whole path.
        const QString folder = dir.filePath(QStringLiteral("docs/produk_images"));
        const QString copy = copyPhoto(picked, folder, 42);
        QCOMPARE(copy, QDir(folder).filePath(QStringLiteral("produk_42.png")));
        QVERIFY(QFile::exists(copy));
        // A source that can't be copied gives an empty string, so a caller must check for that
        // before storing the path.
        QVERIFY(copyPhoto(dir.filePath(QStringLiteral("hilang.png")), folder, 43).isEmpty());
    }

    // The row the editor writes, by kind of product.
    void rowRules()
    {
        // This plain form is the base for the rental and consignment variants below, which copy it
        // and change only what they test. Passing std::nullopt to toRow means a new product;
        // passing a stored row means an edit.
        ProdukForm f;
        f.nama = QStringLiteral("Kopi");
        f.hargaJual = QStringLiteral("12.500");
        f.hargaModal = QStringLiteral("15.000");
        f.minimalQty1 = QStringLiteral("2500");
        f.batasStok = QStringLiteral("2,5");
        Row row = f.toRow(std::nullopt);
        // The lists must match exactly, so an extra column fails just like a missing one. The
        // expected list is a sorted copy, to match the key order of the row.
        QCOMPARE(QStringList(row.keys()), [] {
            QStringList k = kEditorKeys;
            k.sort();
            return k;
        }());
        QCOMPARE(row.value(QStringLiteral("barcode")).toString(), QString());
        QCOMPARE(row.value(QStringLiteral("harga_jual")).toLongLong(), 12500);
        QCOMPARE(row.value(QStringLiteral("harga_modal")).toDouble(), 15000.0);
        QCOMPARE(row.value(QStringLiteral("minimal_qty1")).toLongLong(), 2500);
        QCOMPARE(row.value(QStringLiteral("batas_stok")).toDouble(), 2.5);
        QVERIFY(row.value(QStringLiteral("foto_path")).isNull());

        // Rental: stocked, never consignment, tiers zero, units from the count.
        ProdukForm s = f;
        // A deliberately contradictory form: rental and consignment at once, with a supplier, a
        // second price, and the minimum of 2500 and limit of 2,5 taken over from the base. Rental
        // wins, and the rest is written as zero.
        s.sewa = true;
        s.konsinyasi = true;
        s.pemasokId = 4;
        s.hargaJual2 = QStringLiteral("9.000");
        // With no count typed the rental starts with one unit, which is what current_stock shows
        // below.
        s.jumlahUnit = QString();
        row = s.toRow(std::nullopt);
        QCOMPARE(row.value(QStringLiteral("use_stock")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("is_konsinyasi")).toInt(), 0);
        QCOMPARE(row.value(QStringLiteral("id_pemasok")).toLongLong(), 0);
        QCOMPARE(row.value(QStringLiteral("harga_jual2")).toLongLong(), 0);
        QCOMPARE(row.value(QStringLiteral("minimal_qty1")).toLongLong(), 0);
        QCOMPARE(row.value(QStringLiteral("batas_stok")).toDouble(), 0.0);
        QCOMPARE(row.value(QStringLiteral("current_stock")).toDouble(), 1.0);
        QCOMPARE(row.value(QStringLiteral("is_sewa")).toInt(), 1);

        // Consignment keeps its supplier.
        ProdukForm k = f;
        k.konsinyasi = true;
        k.pemasokId = 4;
        row = k.toRow(std::nullopt);
        QCOMPARE(row.value(QStringLiteral("is_konsinyasi")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("id_pemasok")).toLongLong(), 4);

        // An edited stocked product keeps its stored cost whatever the input shows.
        const Row stored { { QStringLiteral("id"), 9 }, { QStringLiteral("harga_modal"), 7321.5 },
            { QStringLiteral("current_stock"), 12.0 } };
        // The form still says 15.000 for the cost, yet the stored 7321.5 is what gets written.
        // current_stock is absent from the row, so the update can't overwrite the quantity with an
        // old one.
        row = f.toRow(stored);
        QCOMPARE(row.value(QStringLiteral("harga_modal")).toDouble(), 7321.5);
        QVERIFY(!row.contains(QStringLiteral("current_stock")));
    }

    void readingARow()
    {
        // A row that contradicts itself: a rental marked as consignment, with stock off and a
        // duration unit the form doesn't offer. fromRow has to bring it in line with the same
        // rules toRow applies.
        const Row stored { { QStringLiteral("nama"), QStringLiteral("Tenda") }, { QStringLiteral("is_sewa"), 1 },
            { QStringLiteral("is_konsinyasi"), 1 }, { QStringLiteral("use_stock"), 0 },
            { QStringLiteral("satuan_durasi_sewa"), QStringLiteral("Tahun") }, { QStringLiteral("current_stock"), 4.0 },
            { QStringLiteral("harga_jual"), 150000 }, { QStringLiteral("minimal_qty1"), 10 } };
        const ProdukForm f = ProdukForm::fromRow(stored, false);
        QVERIFY(f.sewa);
        QVERIFY(f.useStock);
        QVERIFY(!f.konsinyasi);
        // The unknown unit "Tahun" falls back to "Hari", so the form holds a choice it can offer.
        QCOMPARE(f.satuanDurasi, QStringLiteral("Hari"));
        QCOMPARE(f.jumlahUnit, QStringLiteral("4"));
        QCOMPARE(f.hargaJual, QStringLiteral("150.000"));
        QCOMPARE(f.minimalQty1, QStringLiteral("10"));
        // The row has no kategori_id, and the form then starts with category 1.
        QCOMPARE(f.kategoriId, 1);
        // Without `is_sewa` the opener's flag decides.
        QVERIFY(ProdukForm::fromRow({ { QStringLiteral("nama"), QStringLiteral("x") } }, true).sewa);
    }

    // What the editor writes reads back the same on both engines, for a new
    // product and after an edit that changes nothing.
    void storedRoundTrip_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void storedRoundTrip()
    {
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        auto repo = produkRepo(engine, *db);
        ProdukForm f;
        // The stray spaces go through toRow first. The loop below compares the stored row with
        // what toRow produced and not with these inputs, so it tests the storage and not the
        // trimming.
        f.barcode = QStringLiteral(" 899 ");
        f.nama = QStringLiteral("Sewa Tenda ");
        f.sewa = true;
        f.hargaJual = QStringLiteral("150.000");
        f.denda = QStringLiteral("25.000");
        f.satuanDurasi = QStringLiteral("Minggu");
        f.jumlahUnit = QStringLiteral("3");
        f.hargaModal = QStringLiteral("5.000");
        f.useSerial = true;
        const Row written = f.toRow(std::nullopt);
        const qint64 id = repo->insertProduk(written);
        const Row stored = db->queryOne(QStringLiteral("SELECT * FROM produk WHERE id = ?"), { id }).value();
        for (const QString &key : kEditorKeys) {
            const QVariant w = written.value(key);
            const QVariant s = stored.value(key);
            // Null, text and numbers are compared apart, because the engines may hand numbers back
            // in different types. qFuzzyCompare is relative and of little use near zero, hence the
            // 1 added to both sides for columns such as the unused tier prices.
            if (w.isNull())
                QVERIFY2(s.isNull(), qPrintable(key));
            else if (w.typeId() == QMetaType::QString)
                QCOMPARE(s.toString(), w.toString());
            else
                QVERIFY2(qFuzzyCompare(1 + s.toDouble(), 1 + w.toDouble()), qPrintable(key));
        }
        // Comes from the unit count "3" in the form; the column isn't in kEditorKeys, so the loop
        // hasn't covered it.
        QCOMPARE(stored.value(QStringLiteral("current_stock")).toDouble(), 3.0);
        QCOMPARE(stored.value(QStringLiteral("is_active")).toInt(), 1);

        // Reading the row back and saving it again changes nothing.
        const ProdukForm again = ProdukForm::fromRow(stored, false);
        // Takes the edit path, with the stored row passed to toRow, unlike the insert above.
        repo->updateProduk(id, again.toRow(stored));
        const Row after = db->queryOne(QStringLiteral("SELECT * FROM produk WHERE id = ?"), { id }).value();
        // Both rows come from the same engine, so the plain text can be compared without allowing
        // for type differences. current_stock is added because an edit must not reset the three
        // units.
        for (const QString &key : kEditorKeys + QStringList { QStringLiteral("current_stock") })
            QVERIFY2(after.value(key).toString() == stored.value(key).toString(), qPrintable(key));
    }
};

ZORVO_TEST(TstProdukForm)
#include "tst_produk_form.moc"
