#include "checkout_fixture.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "screens/checkout/payment_sheet.h"
#include "screens/checkout/penjualan_landscape_page.h"
#include "screens/checkout/tambah_produk_popup.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace till;

namespace {

// The sales screen with one product's add-item popup open, as a tap opens it.
struct PopupOpen {
    PopupOpen(Till &t, const QString &nama, double harga, const QVariantMap &extra = {})
        : page(std::make_unique<PenjualanLandscapePage>(*t.c))
    {
        id = t.addProduct(nama, 140, harga, true, extra);
        t.c->loadAllProduk();
        page->resize(1280, 720);
        page->show();
        zt::ui::waitUntil([&] { return !t.c->isLoading(); });
        page->bukaPopupTambahProduk(t.product(id));
        zt::ui::settle();
        popup = zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"));
    }
    QLineEdit *jumlah() const { return zt::ui::need<QLineEdit>(popup, "popupJumlah"); }
    std::unique_ptr<PenjualanLandscapePage> page;
    QPointer<TambahProdukPopup> popup;
    qint64 id = 0;
};

// The sales screen with one product in the cart and the payment sheet open.
struct SheetOpen {
    SheetOpen(Till &t, const QString &nama, double stok, double harga, const QVariantMap &extra = {})
        : page(std::make_unique<PenjualanLandscapePage>(*t.c))
    {
        const qint64 id = t.addProduct(nama, stok, harga, true, extra);
        t.c->loadAllProduk();
        page->resize(1280, 720);
        page->show();
        zt::ui::waitUntil([&] { return !t.c->isLoading(); });
        if (!t.c->tambahAtauEditProduk(t.product(id)))
            return;
        zt::ui::click(page.get(), "bayarButton");
        zt::ui::settle();
        sheet = zt::ui::topLevel<PaymentSheet>(QStringLiteral("PaymentSheet"));
    }
    std::unique_ptr<PenjualanLandscapePage> page;
    QPointer<PaymentSheet> sheet;
};

// The sales screen in barcode mode, shown and active, with one product
// whose code a scanner types.
struct ScanningTill {
    static constexpr const char *kCode = "8991000000014";
    // `mode` empty: a new till, the preference never set.
    explicit ScanningTill(const QString &mode = QStringLiteral("barcode"))
        : t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"))
    {
        if (!mode.isEmpty())
            setPref(QStringLiteral("mode_pencarian_penjualan"), mode);
        t.start();
        id = t.addProduct(
            QStringLiteral("Teh Botol"), 50, 5000, true, { { QStringLiteral("barcode"), QString::fromLatin1(kCode) } });
        t.c->loadAllProduk();
        page = std::make_unique<PenjualanLandscapePage>(*t.c);
        page->resize(1280, 720);
        page->show();
        page->activateWindow();
        ready = QTest::qWaitForWindowActive(page.get()) && zt::ui::waitUntil([&] { return !t.c->isLoading(); });
        zt::ui::settle();
    }
    Till t;
    std::unique_ptr<PenjualanLandscapePage> page;
    qint64 id = 0;
    bool ready = false;
};

} // namespace

class TstTillKeyboard : public zt::TestCase {
    Q_OBJECT

private slots:
    // Enter in the add-item popup adds what it shows, wherever the focus
    // is: never the "−" or "+" beside the quantity.
    void enterInPopupAddsWhatItShows_data()
    {
        QTest::addColumn<bool>("sewa");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<double>("jumlah");
        QTest::addColumn<double>("subtotal");
        QTest::newRow("quantity typed") << false << "popupJumlah" << 3.0 << 52500.0;
        QTest::newRow("focus on the minus") << false << "popupMinus" << 3.0 << 52500.0;
        QTest::newRow("focus on the price") << false << "popupHarga" << 3.0 << 52500.0;
        QTest::newRow("rental unit") << true << "popupJumlah" << 1.0 << 17500.0;
    }
    void enterInPopupAddsWhatItShows()
    {
        QFETCH(bool, sewa);
        QFETCH(QString, focus);
        QFETCH(double, jumlah);
        QFETCH(double, subtotal);
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        t.start();
        QVariantMap extra;
        if (sewa)
            extra.insert(QStringLiteral("is_sewa"), 1);
        PopupOpen p(t, QStringLiteral("Kamera"), 17500, extra);
        QVERIFY(p.popup);
        if (!sewa) {
            p.jumlah()->selectAll();
            QTest::keyClicks(p.jumlah(), QStringLiteral("3"));
        }
        QWidget *target = zt::ui::need<QWidget>(p.popup, focus.toLatin1().constData());
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        zt::ui::settle();
        QVERIFY(!p.popup);
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("jumlah")).toDouble(), jumlah);
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("subtotal")).toDouble(), subtotal);
    }

    // After a paid sale (printed or not) and a held bill the focus is back
    // in the search field: the next customer's scan lands in the cart.
    void nextScanAfterEveryFinishedAction_data()
    {
        QTest::addColumn<QString>("finish");
        QTest::newRow("Simpan") << "simpanButton";
        QTest::newRow("Cetak") << "cetakButton";
        QTest::newRow("Pending") << "pendingButton";
        QTest::newRow("sheet closed") << "";
    }
    void nextScanAfterEveryFinishedAction()
    {
        QFETCH(QString, finish);
        ScanningTill till;
        QVERIFY(till.ready);
        Till &t = till.t;
        PenjualanLandscapePage &page = *till.page;
        t.c->setNama(QStringLiteral("Budi"));
        // The scanner types into whatever has the focus.
        auto scan = [] {
            QWidget *f = QApplication::focusWidget();
            QVERIFY(f);
            QTest::keyClicks(f, QString::fromLatin1(ScanningTill::kCode));
            QTest::keyClick(f, Qt::Key_Return);
            zt::ui::settle();
        };
        zt::ui::need<QWidget>(&page, "searchField")->setFocus();
        scan();
        QCOMPARE(t.c->keranjang().size(), 1);

        zt::ui::click(&page, "bayarButton");
        zt::ui::settle();
        QPointer<PaymentSheet> sheet = zt::ui::topLevel<PaymentSheet>(QStringLiteral("PaymentSheet"));
        QVERIFY(sheet);
        if (finish.isEmpty())
            sheet->reject();
        else
            zt::ui::click(sheet, finish.toLatin1().constData());
        QVERIFY(zt::ui::waitUntil([&] { return !sheet || !sheet->isVisible(); }));
        zt::ui::settle();
        // The window takes its activation back itself: no desktop may be
        // there to hand it over.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QCOMPARE(QApplication::focusWidget(), zt::ui::need<QWidget>(&page, "searchField"));
        const int before = int(t.c->keranjang().size());
        scan();
        QCOMPARE(int(t.c->keranjang().size()), finish.isEmpty() ? before : 1);
        QCOMPARE(t.c->keranjang().last().value(QStringLiteral("jumlah")).toDouble(), finish.isEmpty() ? 2.0 : 1.0);
    }

    // A scan typed while the product grid or the cart holds the focus (the
    // cashier clicked there) goes to the code field and adds the item.
    void scanWhileAListHasTheFocus_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::newRow("product grid") << "produkGrid";
        QTest::newRow("a tool button") << "openBillButton";
    }
    void scanWhileAListHasTheFocus()
    {
        QFETCH(QString, focused);
        ScanningTill till;
        QVERIFY(till.ready);
        Till &t = till.t;
        auto *target = zt::ui::need<QWidget>(till.page.get(), focused.toLatin1().constData());
        target->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        for (const QChar ch : QString::fromLatin1(ScanningTill::kCode))
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        zt::ui::settle();
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(QApplication::focusWidget(), zt::ui::need<QWidget>(till.page.get(), "searchField"));
    }

    // A new till searches by name: a scanner's code still adds its product,
    // and a code nothing has says where the search mode is changed.
    void scanAtANewTill()
    {
        ScanningTill till { QString() };
        QVERIFY(till.ready);
        Till &t = till.t;
        auto *search = zt::ui::need<QLineEdit>(till.page.get(), "searchField");
        search->setFocus();
        QTest::keyClicks(search, QString::fromLatin1(ScanningTill::kCode));
        QTest::keyClick(search, Qt::Key_Return);
        zt::ui::settle();
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("nama")).toString(), QStringLiteral("Teh Botol"));
        QVERIFY(search->text().isEmpty());
        QTest::keyClicks(search, QStringLiteral("8991000009999"));
        QTest::keyClick(search, Qt::Key_Return);
        zt::ui::settle();
        QCOMPARE(t.c->keranjang().size(), 1);
        QVERIFY2(t.noticeTexts().last().contains(QStringLiteral("Mode Pencarian Penjualan di Pengaturan Aplikasi")),
            qPrintable(t.noticeTexts().last()));
        // A name typed and Enter stays a search.
        search->clear();
        QTest::keyClicks(search, QStringLiteral("teh"));
        QTest::keyClick(search, Qt::Key_Return);
        zt::ui::settle();
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(search->text(), QStringLiteral("teh"));
    }

    // The popup opened by a cart line's pencil takes the quantity typed at
    // once: "3" replaces the line's 1.
    void pencilPopupTakesTheQuantityTyped()
    {
        ScanningTill till;
        QVERIFY(till.ready);
        Till &t = till.t;
        QVERIFY(t.c->tambahAtauEditProduk(t.product(till.id)));
        zt::ui::settle();
        zt::ui::click(till.page.get(), "editLine_0");
        zt::ui::settle();
        auto *popup = zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"));
        QVERIFY(popup);
        QVERIFY(zt::ui::waitUntil([&] { return popup->isPresented(); }));
        QCOMPARE(QApplication::focusWidget(), zt::ui::need<QWidget>(popup, "popupJumlah"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        zt::ui::settle();
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("jumlah")).toDouble(), 3.0);
    }

    // "Pending" pressed twice: the bill is held once and the second press
    // never reaches the product under the closed sheet.
    void pendingPressedTwice()
    {
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        t.start();
        for (int i = 0; i < 24; ++i)
            t.addProduct(QStringLiteral("Roti %1").arg(i), 50, 15000);
        t.c->loadAllProduk();
        t.c->setNama(QStringLiteral("Budi"));
        PenjualanLandscapePage page(*t.c);
        page.resize(1280, 720);
        page.show();
        QVERIFY(zt::ui::waitUntil([&] { return !t.c->isLoading(); }));
        zt::ui::settle();
        t.c->tambahAtauEditProduk(t.product(1));
        zt::ui::click(&page, "bayarButton");
        zt::ui::settle();
        QPointer<PaymentSheet> sheet = zt::ui::topLevel<PaymentSheet>(QStringLiteral("PaymentSheet"));
        QVERIFY(sheet);
        auto *pending = zt::ui::need<QPushButton>(sheet, "pendingButton");
        const QPoint at = pending->mapToGlobal(pending->rect().center());
        QTest::mouseClick(pending, Qt::LeftButton);
        QWidget *under = page.childAt(page.mapFromGlobal(at));
        QVERIFY(under);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(at));
        zt::ui::settle();
        QCOMPARE(t.count(QStringLiteral("penjualan"), QStringLiteral("status = 'pending'")), qint64(1));
        QVERIFY(t.c->keranjang().isEmpty());
        QVERIFY(!zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup")));
        // The dropped press took no focus with it: the next scan lands.
        QCOMPARE(QApplication::focusWidget(), zt::ui::need<QLineEdit>(&page, "searchField"));
    }

    // A code scanned while the popup is open is no quantity and no price:
    // the field keeps its figure, the popup stays, and it says why.
    void scanIntoPopupRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("quantity") << "popupJumlah";
        QTest::newRow("price") << "popupHarga";
    }
    void scanIntoPopupRefused()
    {
        QFETCH(QString, field);
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        t.start();
        PopupOpen p(t, QStringLiteral("Teh Botol"), 5000);
        QVERIFY(p.popup);
        auto *f = zt::ui::need<QLineEdit>(p.popup, field.toLatin1().constData());
        const QString before = f->text();
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, QStringLiteral("8991000000014"));
        QTest::keyClick(f, Qt::Key_Return);
        zt::ui::settle();
        QVERIFY(p.popup);
        QCOMPARE(f->text(), before);
        QVERIFY(t.c->keranjang().isEmpty());
        // Typed by a person and confirmed, the same popup still adds.
        f->setText(before);
        zt::ui::click(p.popup, "popupSimpan");
        zt::ui::settle();
        QCOMPARE(t.c->keranjang().size(), 1);
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("jumlah")).toDouble(), 1.0);
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("subtotal")).toDouble(), 5000.0);
    }

    // An invoice discount typed after the sheet filled in the paid figure:
    // the figure follows the new total, so no change is shown or stored for
    // money not given; a figure the cashier typed stays.
    void paidFigureFollowsTotal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("bayar");
        QTest::addColumn<double>("kembalian");
        QTest::newRow("filled by the sheet") << ""
                                             << "53.613" << 0.0;
        QTest::newRow("typed by the cashier") << "70000"
                                              << "70.000" << 16387.0;
    }
    void paidFigureFollowsTotal()
    {
        QFETCH(QString, typed);
        QFETCH(QString, bayar);
        QFETCH(double, kembalian);
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        t.start();
        const qint64 id = t.addProduct(QStringLiteral("Paket"), 10, 65268);
        t.c->loadAllProduk();
        PenjualanLandscapePage page(*t.c);
        page.resize(1280, 720);
        page.show();
        QVERIFY(zt::ui::waitUntil([&] { return !t.c->isLoading(); }));
        t.c->tambahAtauEditProduk(t.product(id));
        zt::ui::click(&page, "bayarButton");
        zt::ui::settle();
        QPointer<PaymentSheet> sheet = zt::ui::topLevel<PaymentSheet>(QStringLiteral("PaymentSheet"));
        QVERIFY(sheet);
        auto *paid = zt::ui::need<QLineEdit>(sheet, "bayarField");
        QCOMPARE(paid->text(), QStringLiteral("65.268"));
        if (!typed.isEmpty()) {
            paid->clear();
            zt::ui::type(sheet, "bayarField", typed);
        }
        zt::ui::type(sheet, "diskonFakturField", QStringLiteral("11655"));
        zt::ui::settle();
        QCOMPARE(t.c->total(), 53613.0);
        QCOMPARE(paid->text(), bayar);
        QCOMPARE(t.c->kembalian(), kembalian);
        zt::ui::click(sheet, "simpanButton");
        zt::ui::settle();
        QCOMPARE(t.count(QStringLiteral("penjualan")), qint64(1));
        QCOMPARE(t.db->scalar(QStringLiteral("SELECT kembalian FROM penjualan")).toDouble(), kembalian);
        QCOMPARE(t.db->scalar(QStringLiteral("SELECT bayar FROM penjualan")).toDouble(), 53613.0);
    }

    // A new renter's phone typed key by key stays in its field: the form does
    // not fold away under the cashier's fingers, and the due date moves only
    // through its calendar.
    void renterPhoneKeepsItsDigits()
    {
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        t.start();
        SheetOpen open(t, QStringLiteral("Kamera"), 3, 350000, { { QStringLiteral("is_sewa"), 1 } });
        QPointer<PaymentSheet> sheet = open.sheet;
        QVERIFY(sheet);
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        auto *due = zt::ui::need<QDateTimeEdit>(sheet, "sewaBatasKembali");
        const QDateTime dueBefore = due->dateTime();
        auto typeIntoFocus = [](const QString &text) {
            for (const QChar ch : text) {
                QWidget *f = QApplication::focusWidget();
                QVERIFY(f);
                QTest::keyClick(f, ch.toLatin1());
            }
        };
        zt::ui::need<QLineEdit>(sheet, "sewaNama")->setFocus();
        typeIntoFocus(QStringLiteral("Andi"));
        zt::ui::need<QLineEdit>(sheet, "sewaNoHp")->setFocus();
        typeIntoFocus(QStringLiteral("085677778888"));
        zt::ui::settle();
        QCOMPARE(zt::ui::need<QLineEdit>(sheet, "sewaNoHp")->text(), QStringLiteral("085677778888"));
        QCOMPARE(t.c->noHp(), QStringLiteral("085677778888"));
        QCOMPARE(due->dateTime(), dueBefore);
        // Digits typed into the due date itself do nothing either.
        due->setFocus();
        QTest::keyClicks(due, QStringLiteral("08"));
        QTest::keyClick(due, Qt::Key_Up);
        QCOMPARE(due->dateTime(), dueBefore);
    }

    // A renter's number with letters is refused at the save with its message:
    // no contract is stored under a number nobody can call.
    void renterPhoneWithLettersIsRefused()
    {
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        t.start();
        SheetOpen open(t, QStringLiteral("Kamera"), 3, 350000, { { QStringLiteral("is_sewa"), 1 } });
        QPointer<PaymentSheet> sheet = open.sheet;
        QVERIFY(sheet);
        zt::ui::type(sheet, "sewaNama", QStringLiteral("Andi"));
        zt::ui::type(sheet, "sewaNoHp", QStringLiteral("08ab"));
        zt::ui::click(sheet, "simpanButton");
        zt::ui::settle();
        AwesomeToast *toast = AwesomeHelper::currentToast(AwesomeHelper::toastHost(sheet));
        QVERIFY(toast);
        QCOMPARE(toast->message(), QStringLiteral("No. HP hanya boleh berisi angka"));
        QCOMPARE(t.count(QStringLiteral("penjualan")), qint64(0));
        QVERIFY(sheet);
    }

    // Enter in the split "Nominal" adds the entry and stores no sale; a code
    // scanned into it is refused.
    void enterInTheSplitAmountAddsIt()
    {
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        t.start();
        SheetOpen open(t, QStringLiteral("Sepatu"), 10, 100000);
        QPointer<PaymentSheet> sheet = open.sheet;
        QVERIFY(sheet);
        zt::ui::click(sheet, "splitSwitch");
        auto *nominal = zt::ui::need<QLineEdit>(sheet, "splitNominal");
        nominal->setFocus();
        QTest::keyClicks(nominal, QStringLiteral("60000"), Qt::NoModifier, 60);
        QTest::keyClick(nominal, Qt::Key_Return);
        zt::ui::settle();
        QCOMPARE(t.c->splitPayments().size(), 1);
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(t.count(QStringLiteral("penjualan")), 0);

        nominal->clear();
        QTest::keyClicks(nominal, QStringLiteral("8991000000014"));
        QTest::keyClick(nominal, Qt::Key_Return);
        zt::ui::settle();
        QCOMPARE(t.c->splitPayments().size(), 1);
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(t.count(QStringLiteral("penjualan")), 0);
    }

    // "−" takes whole units off and never makes a piece a fraction.
    void minusNeverMakesAFraction()
    {
        Till t(zt::freshSqliteDatabase(), QStringLiteral("sqlite"));
        t.start();
        PopupOpen p(t, QStringLiteral("Roti"), 15000);
        QVERIFY(p.popup);
        p.jumlah()->selectAll();
        QTest::keyClicks(p.jumlah(), QStringLiteral("2"));
        zt::ui::click(p.popup, "popupMinus");
        QCOMPARE(p.jumlah()->text(), QStringLiteral("1"));
        zt::ui::click(p.popup, "popupMinus");
        QCOMPARE(p.jumlah()->text(), QStringLiteral("1"));
        zt::ui::click(p.popup, "popupSimpan");
        zt::ui::settle();
        QCOMPARE(t.c->keranjang().first().value(QStringLiteral("jumlah")).toDouble(), 1.0);
    }
};

ZORVO_TEST(TstTillKeyboard)
#include "tst_till_keyboard.moc"
