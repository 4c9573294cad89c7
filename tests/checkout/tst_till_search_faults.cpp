#include "checkout_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "checkout/produk_grid_model.h"
#include "formats/iso_date.h"

#include <QTest>

using namespace till;

namespace {

// Two categories whose products share the word "susu"; in name order the
// whole catalogue is Air Mineral, Bakso, Kopi Susu, Roti Susu, Susu Murni.
struct SusuShop {
    explicit SusuShop(const QString &mode = QStringLiteral("nama"))
        : t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"))
    {
        t.db->insert(QStringLiteral("kategori_produk"),
            { { QStringLiteral("id"), 2 }, { QStringLiteral("nama"), QStringLiteral("Minuman") } });
        auto add = [&](const char *nama, double harga, int kategori, const char *barcode) {
            return t.addProduct(QString::fromUtf8(nama), 10, harga, true,
                { { QStringLiteral("kategori_id"), kategori },
                    { QStringLiteral("barcode"), QString::fromLatin1(barcode) } });
        };
        ids.insert(QStringLiteral("Air Mineral"), add("Air Mineral", 4000, 2, "89920001"));
        ids.insert(QStringLiteral("Bakso"), add("Bakso", 15000, 1, "89910001"));
        ids.insert(QStringLiteral("Kopi Susu"), add("Kopi Susu", 12000, 2, "89920002"));
        ids.insert(QStringLiteral("Roti Susu"), add("Roti Susu", 9000, 1, "89910002"));
        ids.insert(QStringLiteral("Susu Murni"), add("Susu Murni", 7000, 2, "89920003"));
        setPref(QStringLiteral("mode_pencarian_penjualan"), mode);
        t.start();
    }

    // What the grid shows, by name, read through its model.
    QStringList shown() const
    {
        ProdukGridModel model(*t.c);
        QStringList names;
        for (int r = 0; r < model.rowCount(); ++r)
            names << model.index(r).data(ProdukGridModel::NamaRole).toString();
        return names;
    }
    QStringList results() const
    {
        QStringList names;
        for (const Row &r : t.c->hasilPencarian())
            names << r.value(QStringLiteral("nama")).toString();
        return names;
    }

    Till t;
    QHash<QString, qint64> ids;
};

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromUtf8(n);
    return out;
}

std::optional<qint64> category(const QString &step)
{
    return step == QLatin1String("semua") ? std::nullopt : std::optional<qint64>(step.toLongLong());
}

} // namespace

class TstTillSearchFaults : public zt::TestCase {
    Q_OBJECT

private slots:
    // Results name products, whatever order the text and the chip come in;
    // each tile sells the product it shows, at its price.
    void searchAndCategoryEitherWay_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("steps"); // "cari:<text>" or "kategori:<id|semua>"
        QTest::addColumn<QStringList>("expected");
        const QString nama = QStringLiteral("nama");
        QTest::newRow("search, then Minuman")
            << nama << names({ "cari:susu", "kategori:2" }) << names({ "Kopi Susu", "Susu Murni" });
        QTest::newRow("search, then the smaller Makanan")
            << nama << names({ "cari:susu", "kategori:1" }) << names({ "Roti Susu" });
        QTest::newRow("search, Makanan, back to all") << nama << names({ "cari:susu", "kategori:1", "kategori:semua" })
                                                      << names({ "Kopi Susu", "Roti Susu", "Susu Murni" });
        QTest::newRow("Minuman, then search")
            << nama << names({ "kategori:2", "cari:susu" }) << names({ "Kopi Susu", "Susu Murni" });
        QTest::newRow("Minuman, search, then all") << nama << names({ "kategori:2", "cari:susu", "kategori:semua" })
                                                   << names({ "Kopi Susu", "Roti Susu", "Susu Murni" });
        QTest::newRow("Minuman, search, then Makanan")
            << nama << names({ "kategori:2", "cari:susu", "kategori:1" }) << names({ "Roti Susu" });
        QTest::newRow("search with nothing in the chip")
            << nama << names({ "cari:bakso", "kategori:2" }) << QStringList();
        const QString barcode = QStringLiteral("barcode");
        QTest::newRow("barcode mode: part of a code, then Minuman")
            << barcode << names({ "cari:8992", "kategori:2" }) << names({ "Air Mineral", "Kopi Susu", "Susu Murni" });
        QTest::newRow("barcode mode: Makanan, then part of a code")
            << barcode << names({ "kategori:1", "cari:0002" }) << names({ "Roti Susu" });
    }
    void searchAndCategoryEitherWay()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        SusuShop shop(mode);
        PenjualanController &c = *shop.t.c;
        for (const QString &step : steps) {
            const QString value = step.section(u':', 1);
            if (step.startsWith(QLatin1String("cari:")))
                c.setSearchText(value);
            else
                c.setKategoriFilter(category(value));
        }
        QCOMPARE(shop.results(), expected);
        QCOMPARE(shop.shown(), expected);
        // Tapping each tile sells that product: its id, its name, its price.
        for (int i = 0; i < expected.size(); ++i) {
            ProdukGridModel model(c);
            const Row tile = model.rowAt(i);
            c.handleProductTap(tile);
            const Row line = c.keranjang().last();
            QCOMPARE(line.value(QStringLiteral("nama")).toString(), expected[i]);
            QCOMPARE(line.value(QStringLiteral("id")).toLongLong(), shop.ids.value(expected[i]));
            QCOMPARE(line.value(QStringLiteral("harga")).toDouble(),
                shop.t.product(shop.ids.value(expected[i])).value(QStringLiteral("harga_jual")).toDouble());
            // The tap emptied the search: type it again for the next tile.
            for (const QString &step : steps)
                if (step.startsWith(QLatin1String("cari:")))
                    c.setSearchText(step.section(u':', 1));
        }
        QCOMPARE(c.keranjang().size(), expected.size());
    }

    // A scan after a search and a change of chip adds the product whose
    // code it is, never the one at the results' old position.
    void scanAfterSearchAndCategory_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addRow("name mode, scanner on the camera page") << QStringLiteral("nama");
        QTest::addRow("barcode mode, wedge scanner in the search field") << QStringLiteral("barcode");
    }
    void scanAfterSearchAndCategory()
    {
        QFETCH(QString, mode);
        SusuShop shop(mode);
        PenjualanController &c = *shop.t.c;
        c.setSearchText(mode == QLatin1String("nama") ? QStringLiteral("susu") : QStringLiteral("8992"));
        c.setKategoriFilter(2);
        auto scan = [&](const QString &code) {
            if (mode == QLatin1String("nama"))
                c.prosesBarcodeFull(code);
            else
                c.setSearchText(code + QLatin1Char('\r'));
        };
        scan(QStringLiteral("89920003"));
        QCOMPARE(c.keranjang().size(), 1);
        QCOMPARE(c.keranjang().first().value(QStringLiteral("nama")).toString(), QStringLiteral("Susu Murni"));
        QCOMPARE(c.total(), 7000.0);
        // A code of the other category is not in the shown cache.
        scan(QStringLiteral("89910002"));
        QCOMPARE(c.keranjang().size(), 1);
        QCOMPARE(shop.t.noticeTexts().last(), QStringLiteral("Barcode tidak ditemukan"));
    }

    // The catalogue read again while a search is typed (a rental returned,
    // a product added elsewhere): the results are found anew.
    void reloadWhileSearching()
    {
        SusuShop shop;
        PenjualanController &c = *shop.t.c;
        c.setKategoriFilter(2);
        c.setSearchText(QStringLiteral("susu"));
        shop.t.addProduct(QStringLiteral("Es Susu"), 5, 6000, true, { { QStringLiteral("kategori_id"), 2 } });
        c.loadAllProduk();
        QCOMPARE(shop.results(), (names({ "Es Susu", "Kopi Susu", "Susu Murni" })));
        QCOMPARE(shop.shown(), shop.results());
    }

    // A row that names no product never becomes a cart line: not by a tap,
    // not by a direct add, not from outside the results.
    void lineWithoutProductRefused()
    {
        SusuShop shop;
        PenjualanController &c = *shop.t.c;
        c.setSearchText(QStringLiteral("susu"));
        QVERIFY(c.hasilPencarianAt(c.jumlahHasilPencarian()).isEmpty());
        c.handleProductTap(c.hasilPencarianAt(c.jumlahHasilPencarian()));
        QVERIFY(!c.tambahAtauEditProduk(Row {}));
        QVERIFY(!c.tambahAtauEditProduk(
            Row { { QStringLiteral("nama"), QString() }, { QStringLiteral("harga_jual"), 0.0 } }));
        QVERIFY(c.keranjang().isEmpty());
        QCOMPARE(c.total(), 0.0);
        QVERIFY(shop.t.noticeTexts().contains(QStringLiteral("Produk tidak ditemukan. Pilih ulang produknya.")));
        QVERIFY(!shop.t.noticeTexts().contains(QStringLiteral("Masuk keranjang")));
    }

    // A product that does not track its stock shows no stock figure.
    void stockBadgeOnlyForTrackedStock()
    {
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        t.addProduct(QStringLiteral("Jasa Servis"), 0, 50000, false);
        t.addProduct(QStringLiteral("Kopi"), 7, 10000, true);
        t.start();
        ProdukGridModel model(*t.c);
        QCOMPARE(model.index(0).data(ProdukGridModel::NamaRole).toString(), QStringLiteral("Jasa Servis"));
        QCOMPARE(model.index(0).data(ProdukGridModel::StokRole).toString(), QString());
        QCOMPARE(model.index(1).data(ProdukGridModel::StokRole).toString(), QStringLiteral("7 Stock"));
    }
};

ZORVO_TEST(TstTillSearchFaults)
#include "tst_till_search_faults.moc"
