/*
 * Types percentages, quantities and rupiah amounts into the checkout widgets and checks that the
 * figure on screen agrees with what reaches the cart or the sales table. A test builds a Till on a
 * newly opened engine, adds its products and only then shows the sales page; from there it goes
 * through the add-item popup or the payment sheet. Refusals in the popup are checked twice: the
 * message is up and the cart is still empty. The popup is held in a QPointer, which turns null
 * when the widget is deleted, so a test can tell a popup that closed from one that stayed.
 */
#include "checkout_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "formats/rupiah.h"
#include "repositories/base/base_konsumen_repository.h"
#include "screens/checkout/payment_sheet.h"
#include "screens/checkout/penjualan_landscape_page.h"
#include "screens/checkout/tambah_produk_popup.h"
#include "widgets/awesome_helper.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace till;

namespace {

// The sales screen with a 100.000 product and its add-item popup open.
struct PopupOnTill {
    // The order matters: the product has to exist before the list is loaded, and the popup opens
    // only after loading has ended. A QVERIFY in here would merely leave the constructor, so the
    // tests check popup themselves before they use it.
    explicit PopupOnTill(Till &t)
        : page(std::make_unique<PenjualanLandscapePage>(*t.c))
    {
        const qint64 id = t.addProduct(QStringLiteral("Sepatu"), 5, 100000);
        t.c->loadAllProduk();
        page->resize(1280, 720);
        page->show();
        zt::ui::waitUntil([&] { return !t.c->isLoading(); });
        page->bukaPopupTambahProduk(t.product(id));
        zt::ui::settle();
        popup = zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"));
    }
    // Empties the field first, so the typed text is the whole content. It can be const because
    // only the widget changes, not this struct.
    void typeDiscount(const QString &text) const
    {
        zt::ui::need<QLineEdit>(popup, "popupDiskon")->clear();
        zt::ui::type(popup, "popupDiskon", text);
    }
    QString label(const char *name) const { return zt::ui::need<QLabel>(popup, name)->text(); }
    // isVisibleTo asks whether the label would show inside the popup, so the answer does not
    // depend on the popup itself being on screen.
    bool errorShown() const { return zt::ui::need<QLabel>(popup, "popupDiskonError")->isVisibleTo(popup); }
    // Owned here and built on *t.c, so the Till must be declared before this struct; it is then
    // destroyed after the page.
    std::unique_ptr<PenjualanLandscapePage> page;
    // Does not own the popup. Null after a save means the popup was really deleted, not just
    // hidden.
    QPointer<TambahProdukPopup> popup;
};

} // namespace

// Qt Test pairs the slots by name: a slot ending in _data fills the rows, and the slot without
// that ending runs once for each row.
class TstTypedAmountsScreen : public zt::TestCase {
    Q_OBJECT

private slots:
    // Either decimal sign means the same percentage, and the line stores
    // the discount the popup shows.
    void popupPercentDiscount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("diskon");
        // On the 100.000 line, 12.5 % is a discount of 12.500 and leaves 87.500. The next two rows
        // must give exactly the same.
        QTest::newRow("decimal point") << QStringLiteral("12.5") << 12500.0;
        QTest::newRow("decimal comma") << QStringLiteral("12,5") << 12500.0;
        QTest::newRow("with percent sign") << QStringLiteral("12,5 %") << 12500.0;
        QTest::newRow("whole") << QStringLiteral("10") << 10000.0;
        // The limit itself is accepted: the discount takes the full 100.000 and the subtotal
        // becomes 0.
        QTest::newRow("all of it") << QStringLiteral("100") << 100000.0;
    }
    void popupPercentDiscount()
    {
        QFETCH(QString, typed);
        QFETCH(double, diskon);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        PopupOnTill p(t);
        QVERIFY(p.popup);
        // One field serves both percentages and amounts, so the percent tab is chosen before the
        // text goes in.
        zt::ui::click(p.popup, "popupTabPersen");
        p.typeDiscount(typed);
        QCOMPARE(p.label("popupAfterDiscount"), QStringLiteral("After Discount: ") + Rupiah::format(100000 - diskon));
        QVERIFY(!p.errorShown());
        zt::ui::click(p.popup, "popupSimpan");
        zt::ui::settle();
        QVERIFY(!p.popup);
        QCOMPARE(t.c->keranjang().size(), 1);
        // The cart keeps the discount in rupiah, not as a percentage: "12,5" arrives as 12500,
        // next to a subtotal of 87500.
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("diskon")).toDouble(), diskon);
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("subtotal")).toDouble(), 100000 - diskon);
    }

    // What the popup cannot read or what makes no sense stays on screen with
    // its message; nothing enters the cart.
    void popupRefusesDiscount_data()
    {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("above 100 %") << true << QStringLiteral("125") << QStringLiteral("Persen maksimal 100%");
        QTest::newRow("negative percent")
            << true << QStringLiteral("-5") << QStringLiteral("Persen tidak boleh negatif");
        // This text is no number at all, so the message gives the accepted range, unlike 125 and
        // -5, which can be read and are told which limit they break.
        QTest::newRow("two decimal signs")
            << true << QStringLiteral("1.2,5") << QStringLiteral("Masukkan persen 0 - 100");
        // In the amount mode the point groups thousands: this is 150 thousand, 50 thousand more
        // than the line costs.
        QTest::newRow("amount above the line")
            << false << QStringLiteral("150.000") << QStringLiteral("Diskon tidak boleh melebihi subtotal");
        QTest::newRow("negative amount") << false << QStringLiteral("-5000")
                                         << QStringLiteral("Nominal tidak boleh negatif");
    }
    void popupRefusesDiscount()
    {
        QFETCH(bool, percent);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        PopupOnTill p(t);
        QVERIFY(p.popup);
        // Without this click the popup stays in the amount mode it opens in.
        if (percent)
            zt::ui::click(p.popup, "popupTabPersen");
        // The nominal field regroups what is typed; the text goes in whole.
        zt::ui::need<QLineEdit>(p.popup, "popupDiskon")->setText(typed);
        // The message is up as soon as the text is in, before Simpan is pressed, and the total
        // below is still the full price: a refused discount counts as none.
        QVERIFY(p.errorShown());
        QCOMPARE(p.label("popupDiskonError"), message);
        QCOMPARE(p.label("popupAfterDiscount"), QStringLiteral("After Discount: Rp 100.000"));
        zt::saveScreenshot(p.popup, QStringLiteral("popup_discount_refused"));
        // Pressing Simpan over refused text must change nothing. The pointer stays non-null
        // because the popup was not deleted.
        zt::ui::click(p.popup, "popupSimpan");
        zt::ui::settle();
        QVERIFY(p.popup);
        QVERIFY(t.c->keranjang().isEmpty());
        p.popup->close();
    }

    // The quantity as a shop writes it: "1.000" cups are a thousand, "1,5"
    // stays one and a half; the cart takes what the popup showed.
    void popupQuantity_data()
    {
        QTest::addColumn<QString>("typed");
        // 0 is not a quantity here but the mark of a row that must be refused; popupQuantity
        // branches on it.
        QTest::addColumn<double>("jumlah");
        QTest::newRow("a thousand") << QStringLiteral("1.000") << 1000.0;
        QTest::newRow("one and a half") << QStringLiteral("1,5") << 1.5;
        // A point only groups thousands: "2.5" is refused, nothing is added.
        QTest::newRow("decimal point") << QStringLiteral("2.5") << 0.0;
    }
    void popupQuantity()
    {
        QFETCH(QString, typed);
        QFETCH(double, jumlah);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        // Uses its own product instead of PopupOnTill. The price of 300 makes a misread quantity
        // visible: "1.000" must give a subtotal of 300.000, while reading it as one would give
        // 300.
        const qint64 cup = t.addProduct(QStringLiteral("Cup Plastik"), 5000, 300);
        t.c->loadAllProduk();
        PenjualanLandscapePage page(*t.c);
        page.resize(1280, 720);
        page.show();
        zt::ui::waitUntil([&] { return !t.c->isLoading(); });
        page.bukaPopupTambahProduk(t.product(cup));
        zt::ui::settle();
        QPointer<TambahProdukPopup> popup = zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"));
        QVERIFY(popup);
        zt::ui::need<QLineEdit>(popup, "popupJumlah")->setText(typed);
        // Comparing a double with 0 is exact here, since the value comes unchanged from the
        // literal in the row. Refused rows end in this branch, because the subtotal and cart
        // checks below hold only for accepted ones.
        if (jumlah == 0) {
            zt::ui::click(popup, "popupSimpan");
            zt::ui::settle();
            QVERIFY(popup);
            // isVisible is true only if the window around the label is visible too, so this also
            // shows that the popup is still on screen.
            QVERIFY(zt::ui::need<QLabel>(popup, "popupJumlahError")->isVisible());
            QVERIFY(t.c->keranjang().isEmpty());
            return;
        }
        // For "1,5" the popup must show 300 * 1.5 = 450, so the fraction counts in the price.
        QCOMPARE(zt::ui::need<QLabel>(popup, "popupSubtotal")->text(),
            QStringLiteral("Subtotal: ") + Rupiah::format(300 * jumlah));
        zt::ui::click(popup, "popupSimpan");
        zt::ui::settle();
        QVERIFY(!popup);
        QCOMPARE(t.c->keranjang().size(), 1);
        // Compared as a double so that a quantity cut to a whole number on its way to the cart,
        // 1.5 to 1, would fail.
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("jumlah")).toDouble(), jumlah);
    }

    // An amount discount in any of the ways a cashier writes it.
    void popupNominalDiscount_data()
    {
        QTest::addColumn<QString>("typed");
        // The three spellings mean the same 15 thousand, so the rows carry no expected value and
        // the test compares against fixed results.
        QTest::newRow("grouped") << QStringLiteral("15.000");
        QTest::newRow("with Rp") << QStringLiteral("Rp 15.000");
        QTest::newRow("plain") << QStringLiteral("15000");
    }
    void popupNominalDiscount()
    {
        QFETCH(QString, typed);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        PopupOnTill p(t);
        QVERIFY(p.popup);
        zt::ui::need<QLineEdit>(p.popup, "popupDiskon")->setText(typed);
        // 100.000 less 15.000. If the point were taken for a decimal sign, "15.000" would be
        // fifteen and the label would read 99.985.
        QCOMPARE(p.label("popupAfterDiscount"), QStringLiteral("After Discount: Rp 85.000"));
        zt::ui::click(p.popup, "popupSimpan");
        zt::ui::settle();
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("diskon")).toDouble(), 15000.0);
    }

    // An old debt with a fraction is paid in full from the payment sheet on
    // both engines: the field offers the whole remainder and the save takes it.
    void oldDebtWithAFractionPaidInFull_data()
    {
        zt::addEngineColumn();
        zt::addEngineRows();
    }
    void oldDebtWithAFractionPaidInFull()
    {
        // The engine comes from the row here, while the other tests in this class are fixed to
        // sqlite.
        QFETCH(QString, engine);
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        t.addCustomer(QStringLiteral("Budi"), QStringLiteral("081234"));
        // Writes the old sale straight into the table, so the half rupiah in total gets there
        // without passing through a screen. With bayar at 0 the whole 1500.5 is still open, and
        // no_hp ties it to the customer added above.
        t.db->insert(QStringLiteral("penjualan"),
            { { QStringLiteral("no_faktur"), QStringLiteral("LAMA/1") },
                { QStringLiteral("tanggal"), QStringLiteral("2026-01-01T10:00:00.000") },
                { QStringLiteral("total"), 1500.5 }, { QStringLiteral("bayar"), 0.0 },
                { QStringLiteral("is_hutang"), 1 }, { QStringLiteral("no_hp"), QStringLiteral("081234") },
                { QStringLiteral("nama"), QStringLiteral("Budi") },
                { QStringLiteral("status"), QStringLiteral("completed") },
                { QStringLiteral("jenis_kas"), QStringLiteral("Kas") } });
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 10, 10000);
        auto page = std::make_unique<PenjualanLandscapePage>(*t.c);
        page->resize(1280, 720);
        page->show();
        zt::ui::waitUntil([&] { return !t.c->isLoading(); });
        // The same number as on the old sale, which links the new sale to that debt.
        zt::ui::type(page.get(), "noHpField", QStringLiteral("081234"));
        t.c->tambahAtauEditProduk(t.product(kopi));
        zt::ui::click(page.get(), "bayarButton");
        zt::ui::settle();
        QPointer<PaymentSheet> sheet = zt::ui::topLevel<PaymentSheet>(QStringLiteral("PaymentSheet"));
        QVERIFY(sheet);
        zt::ui::click(sheet, "bayarHutangCheck");
        // 1500.5 is offered rounded up. Rounded down to 1.500, the payment would leave half a
        // rupiah open and the debt would never close.
        QCOMPARE(zt::ui::need<QLineEdit>(sheet, "cicilanField")->text(), QStringLiteral("1.501"));
        // 10000 for the new item plus 1501 for the debt.
        zt::ui::type(sheet, "bayarField", QStringLiteral("11501"));
        zt::ui::click(sheet, "simpanButton");
        zt::ui::settle();
        // Two rows are the old sale and the new one: paying the debt updates the old row and adds
        // no sale of its own.
        QCOMPARE(t.count(QStringLiteral("penjualan")), 2);
        QCOMPARE(t.count(QStringLiteral("penjualan"), QStringLiteral("no_faktur = ? AND is_hutang = 0"),
                     { QStringLiteral("LAMA/1") }),
            1);
        // The half rupiah by which 1501 exceeds 1500.5 must not show up as a negative debt either.
        QCOMPARE(t.konsumen->getHutangLama(QStringLiteral("081234")), 0.0);
    }

    // A paste the rupiah rule refuses in "Bayar" leaves the amount as it
    // was and says why; the change and the sale follow the amount shown.
    void refusedPasteInBayarSaysWhy_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        // Refused as a whole: neither cut to 10000 nor read as 1000050 by dropping the point.
        QTest::newRow("decimal point") << QStringLiteral("10000.50")
                                       << QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
        QTest::newRow("negative") << QStringLiteral("-3") << QStringLiteral("Nominal tidak boleh negatif");
    }
    void refusedPasteInBayarSaysWhy()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 10, 10000);
        auto page = std::make_unique<PenjualanLandscapePage>(*t.c);
        page->resize(1280, 720);
        page->show();
        zt::ui::waitUntil([&] { return !t.c->isLoading(); });
        t.c->tambahAtauEditProduk(t.product(kopi));
        zt::ui::click(page.get(), "bayarButton");
        zt::ui::settle();
        QPointer<PaymentSheet> sheet = zt::ui::topLevel<PaymentSheet>(QStringLiteral("PaymentSheet"));
        QVERIFY(sheet);
        auto *bayar = zt::ui::need<QLineEdit>(sheet, "bayarField");
        // A valid amount comes first, so there is something to keep: 20.000 against a sale of
        // 10.000, hence the change of 10.000 checked below.
        zt::ui::type(bayar, QStringLiteral("20000"));
        bayar->setFocus();
        // With everything selected the insert would replace the amount, so 20.000 still being
        // there proves that the field turned the paste down.
        bayar->selectAll();
        bayar->insert(pasted); // the whole text at once, as a paste puts it in
        zt::ui::settle();
        QCOMPARE(bayar->text(), QStringLiteral("20.000"));
        QCOMPARE(zt::ui::need<QLabel>(sheet, "kembalianValue")->text(), QStringLiteral("Rp 10.000"));
        AwesomeToast *toast = AwesomeHelper::currentToast(AwesomeHelper::toastHost(bayar));
        QVERIFY(toast);
        QCOMPARE(toast->message(), message);
        // The row's tag goes into the name, with underscores for spaces, so the rows do not
        // overwrite each other's picture: "decimal point" becomes bayar_refused_decimal_point.
        zt::saveScreenshot(page.get(),
            QStringLiteral("bayar_refused_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        // The refusal does not block the sheet: the sale still goes through with the amount that
        // was kept.
        zt::ui::click(sheet, "simpanButton");
        zt::ui::settle();
        QCOMPARE(t.count(QStringLiteral("penjualan")), 1);
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file.
ZORVO_TEST(TstTypedAmountsScreen)
#include "tst_typed_amounts_screen.moc"
