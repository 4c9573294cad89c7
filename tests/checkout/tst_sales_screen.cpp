#include "checkout_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "checkout/produk_grid_model.h"
#include "screens/checkout/payment_sheet.h"
#include "screens/checkout/penjualan_landscape_page.h"
#include "screens/checkout/tambah_produk_popup.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"
#include "widgets/snack_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace till;

namespace {

// The sales screen over a till, shown at a cashier's size.
struct Screen {
    explicit Screen(Till &t, QSize size = QSize(1280, 720))
        : page(std::make_unique<PenjualanLandscapePage>(*t.c))
    {
        page->resize(size);
        page->show();
        zt::ui::waitUntil([&] { return !t.c->isLoading(); });
        zt::ui::settle();
    }
    QListView *grid() const { return zt::ui::need<QListView>(page.get(), "produkGrid"); }
    // Taps the tile of the product named `nama`.
    bool tapTile(const QString &nama) const
    {
        QListView *g = grid();
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            const QModelIndex i = g->model()->index(r, 0);
            if (i.data(ProdukGridModel::NamaRole).toString() != nama)
                continue;
            g->scrollTo(i);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
            zt::ui::settle();
            return true;
        }
        return false;
    }
    template<class T = QWidget> T *dialog(const char *name) const
    {
        return zt::ui::topLevel<T>(QString::fromLatin1(name));
    }
    QString toast() const
    {
        AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(page.get()));
        return t ? t->message() : QString();
    }
    std::unique_ptr<PenjualanLandscapePage> page;
};

PaymentSheet *openSheet(const Screen &s)
{
    zt::ui::click(s.page.get(), "bayarButton");
    zt::ui::settle();
    return zt::ui::topLevel<PaymentSheet>(QStringLiteral("PaymentSheet"));
}

} // namespace

class TstSalesScreen : public zt::TestCase {
    Q_OBJECT

private slots:
    void fullSaleThroughTheWidgets()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("printer_address"), QStringLiteral("127.0.0.1"));
        t.addProduct(QStringLiteral("Kopi Susu"), 50, 15000);
        t.addProduct(QStringLiteral("Roti Bakar"), 50, 12000, true,
            { { QStringLiteral("barcode"), QStringLiteral("8991001") } });
        Screen s(t);
        QCOMPARE(s.grid()->model()->rowCount(), 2);
        QVERIFY(zt::ui::need<QPushButton>(s.page.get(), "bayarButton")->isEnabled() == false);
        zt::saveScreenshot(s.page.get(), QStringLiteral("sales_empty"));

        zt::ui::type(s.page.get(), "namaField", QStringLiteral("Budi"));
        zt::ui::type(s.page.get(), "searchField", QStringLiteral("kopi"));
        QCOMPARE(s.grid()->model()->rowCount(), 1);
        QVERIFY(s.tapTile(QStringLiteral("Kopi Susu")));
        QCOMPARE(t.c->keranjang().size(), 1);
        // Adding clears the search: the whole catalogue is back.
        QCOMPARE(s.grid()->model()->rowCount(), 2);

        t.c->prosesBarcodeFull(QStringLiteral("8991001"));
        zt::ui::settle();
        QCOMPARE(t.c->keranjang().size(), 2);
        QCOMPARE(zt::ui::need<QLabel>(s.page.get(), "totalLabel")->text(), QStringLiteral("Rp 27.000"));
        QCOMPARE(zt::ui::need<QLabel>(s.page.get(), "itemCountLabel")->text(), QStringLiteral("Pesanan • 2 Items"));

        PaymentSheet *sheet = openSheet(s);
        QVERIFY(sheet);
        QCOMPARE(zt::ui::need<QLineEdit>(sheet, "bayarField")->text(), QStringLiteral("27.000"));
        zt::ui::type(sheet, "bayarField", QStringLiteral("50000"));
        QCOMPARE(zt::ui::need<QLabel>(sheet, "kembalianLabel")->text(), QStringLiteral("Kembalian:"));
        QCOMPARE(zt::ui::need<QLabel>(sheet, "kembalianValue")->text(), QStringLiteral("Rp 23.000"));
        zt::saveScreenshot(sheet, QStringLiteral("payment_cash"));
        zt::ui::click(sheet, "cetakButton");
        zt::ui::settle();

        QCOMPARE(t.count(QStringLiteral("penjualan")), 1);
        QCOMPARE(t.printer.jobs.size(), 1);
        QCOMPARE(t.printer.jobs.first().kembalian, 23000.0);
        QVERIFY(t.c->keranjang().isEmpty());
        QVERIFY(zt::ui::need<QWidget>(s.page.get(), "cartEmpty")->isVisible());
    }

    void barcodeScanAtTheTill_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("popup");
        QTest::newRow("known") << QStringLiteral("111") << 1 << false;
        QTest::newRow("unknown") << QStringLiteral("999") << 0 << false;
        QTest::newRow("serial-tracked opens the popup") << QStringLiteral("222") << 0 << true;
        QTest::newRow("rental opens the popup") << QStringLiteral("333") << 0 << true;
    }
    void barcodeScanAtTheTill()
    {
        QFETCH(QString, code);
        QFETCH(int, lines);
        QFETCH(bool, popup);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("mode_pencarian_penjualan"), QStringLiteral("barcode"));
        setPref(QStringLiteral("toko_fitur_imei"), true);
        setPref(QStringLiteral("toko_fitur_sewa"), true);
        t.addProduct(QStringLiteral("Gula"), 10, 5000, true, { { QStringLiteral("barcode"), QStringLiteral("111") } });
        t.addProduct(QStringLiteral("HP Android"), 10, 900000, true,
            { { QStringLiteral("barcode"), QStringLiteral("222") }, { QStringLiteral("use_serial_number"), 1 } });
        t.addProduct(QStringLiteral("Kamera"), 10, 50000, true,
            { { QStringLiteral("barcode"), QStringLiteral("333") }, { QStringLiteral("is_sewa"), 1 } });
        t.start();
        Screen s(t);
        // A keyboard-wedge scanner types the code and Enter into the focused field.
        auto *field = zt::ui::need<QLineEdit>(s.page.get(), "searchField");
        field->setFocus();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
        zt::ui::settle();
        QCOMPARE(int(t.c->keranjang().size()), lines);
        QCOMPARE(bool(zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"))), popup);
        QVERIFY(field->text().isEmpty());
        if (lines == 1) {
            SnackBar *bar = SnackBar::current(s.page.get());
            QVERIFY(bar);
            QCOMPARE(bar->text(), QStringLiteral("Gula +1"));
        } else if (!popup) {
            QCOMPARE(s.toast(), QStringLiteral("Barcode tidak ditemukan"));
        }
    }
};

ZORVO_TEST(TstSalesScreen)
#include "tst_sales_screen.moc"
