#include "checkout_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include "checkout/produk_grid_model.h"
#include "helpers/promo_beli_tebus_helper.h"
#include "repositories/sqlite/sqlite_promo_beli_tebus_repository.h"
#include "screens/checkout/imei_selector_dialog.h"
#include "screens/checkout/open_bill_page.h"
#include "screens/checkout/payment_sheet.h"
#include "screens/checkout/penjualan_landscape_page.h"
#include "screens/checkout/tambah_produk_popup.h"
#include "screens/products/scanner_page.h"
#include "services/app_registry.h"
#include "widgets/app_navigator.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"
#include "widgets/snack_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTest>

using namespace till;

namespace {

// A window with a stack of pages, as the shell gives the sales screen: the
// scanner page is pushed over it and popped when it is done.
class NavHost : public QWidget, public AppNavigator {
public:
    NavHost()
        : m_stack(new QStackedLayout(this))
    {
        setObjectName(QStringLiteral("navHost"));
    }
    const AppConfig &config() const override { return m_config; }
    AppRegistry *registry() const override { return AppRegistry::current(); }
    QWidget *createRoute(const QString &, QWidget *) const override { return nullptr; }
    bool pushNamed(const QString &) override { return false; }
    void push(QWidget *screen) override
    {
        m_stack->addWidget(screen);
        m_stack->setCurrentWidget(screen);
    }
    bool pushReplacementNamed(const QString &) override { return false; }
    bool pushNamedAndRemoveAll(const QString &) override { return false; }
    bool pop() override
    {
        if (m_stack->count() < 2)
            return false;
        QWidget *top = m_stack->currentWidget();
        m_stack->removeWidget(top);
        top->hide();
        top->deleteLater();
        m_stack->setCurrentIndex(m_stack->count() - 1);
        return true;
    }
    QWidget *currentScreen() const override { return m_stack->currentWidget(); }

private:
    QStackedLayout *m_stack;
    AppConfig m_config;
};

// The sales screen of a till inside a window that can push pages.
struct Screen {
    explicit Screen(Till &t, QSize size = QSize(1280, 720))
    {
        host.resize(size);
        page = new PenjualanLandscapePage(*t.c);
        host.push(page);
        host.show();
        zt::ui::waitUntil([&] { return !t.c->isLoading(); });
        zt::ui::settle();
    }
    bool tapTile(const QString &nama) const
    {
        auto *g = zt::ui::need<QListView>(page, "produkGrid");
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
    ScannerPage *scanner() const { return qobject_cast<ScannerPage *>(host.currentScreen()); }
    NavHost host;
    PenjualanLandscapePage *page = nullptr;
};

QString snackOf(QWidget *w)
{
    SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

QString toastOf(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

void addSerials(Till &t, qint64 produk, const QStringList &serials)
{
    for (const QString &sn : serials) {
        t.db->insert(QStringLiteral("produk_imei"),
            { { QStringLiteral("id_produk"), produk }, { QStringLiteral("imei"), sn },
                { QStringLiteral("status"), QStringLiteral("available") },
                { QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.000") } });
    }
}

// Ends the scanner page with a typed code (a wedge scanner's line), or with
// Escape for an empty code.
void finishScan(ScannerPage *scanner, const QString &code)
{
    if (code.isEmpty()) {
        QTest::keyClick(scanner, Qt::Key_Escape);
    } else {
        zt::ui::type(scanner, "scannerInput", code);
        zt::ui::press(scanner, "scannerInput", Qt::Key_Return);
    }
    zt::ui::settle();
}

} // namespace

class TstSalesScreenParts : public zt::TestCase {
    Q_OBJECT

private slots:
    void serialPickerTakesTheScannersCode_data()
    {
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("error");
        const QString missing = QStringLiteral("IMEI tidak ditemukan di daftar stok produk ini.");
        QTest::newRow("in stock") << QString() << QStringLiteral("S3") << QStringList { QStringLiteral("S3") }
                                  << QStringLiteral("IMEI S3 terpilih ✅") << QString();
        QTest::newRow("ticked already") << QStringLiteral("S3") << QStringLiteral("S3")
                                        << QStringList { QStringLiteral("S3") } << QStringLiteral("IMEI sudah terpilih")
                                        << QString();
        QTest::newRow("appended after the ticked") << QStringLiteral("S3") << QStringLiteral("S2")
                                                   << QStringList { QStringLiteral("S3"), QStringLiteral("S2") }
                                                   << QStringLiteral("IMEI S2 terpilih ✅") << QString();
        QTest::newRow("unknown number") << QString() << QStringLiteral("X9") << QStringList() << QString() << missing;
        QTest::newRow("held by another line")
            << QString() << QStringLiteral("S1") << QStringList() << QString() << missing;
        QTest::newRow("back without a code") << QString() << QString() << QStringList() << QString() << QString();
    }
    void serialPickerTakesTheScannersCode()
    {
        QFETCH(QString, ticked);
        QFETCH(QString, scanned);
        QFETCH(QStringList, chosen);
        QFETCH(QString, snack);
        QFETCH(QString, error);
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        setPref(QStringLiteral("toko_fitur_imei"), true);
        const qint64 hp
            = t.addProduct(QStringLiteral("HP"), 3, 1000000, true, { { QStringLiteral("use_serial_number"), 1 } });
        addSerials(t, hp, { QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3") });
        t.start();
        // Another line of the cart already holds S1.
        PenjualanController::TambahArgs held;
        held.imeis = QStringList { QStringLiteral("S1") };
        QVERIFY(t.c->tambahAtauEditProduk(t.product(hp), held));
        Screen s(t);

        s.page->bukaPopupTambahProduk(t.product(hp));
        QPointer<TambahProdukPopup> popup = zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"));
        QVERIFY(popup);
        zt::ui::click(popup, "popupImei");
        QPointer<ImeiSelectorDialog> picker
            = zt::ui::topLevel<ImeiSelectorDialog>(QStringLiteral("imeiSelectorDialog"));
        QVERIFY(picker);
        if (!ticked.isEmpty()) {
            auto *list = zt::ui::need<QListWidget>(picker, "imeiList");
            const auto items = list->findItems(ticked, Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            items.first()->setCheckState(Qt::Checked);
        }

        zt::ui::tap(zt::ui::need<QPushButton>(picker, "imeiScan"));
        // Both sheets step aside for the scanner page.
        ScannerPage *scanner = s.scanner();
        QVERIFY(scanner);
        QVERIFY(!picker->isVisible());
        QVERIFY(!popup->isVisible());
        finishScan(scanner, scanned);

        QCOMPARE(s.host.currentScreen(), s.page);
        QVERIFY(picker && picker->isVisible());
        QVERIFY(popup && popup->isVisible());
        QVERIFY(picker->isModal());
        QCOMPARE(picker->chosen(), chosen);
        QCOMPARE(snackOf(picker), snack);
        QCOMPARE(toastOf(picker), error);
        QCOMPARE(
            zt::ui::need<QLabel>(picker, "imeiCount")->text(), QStringLiteral("Terpilih: %1 unit").arg(chosen.size()));
        if (qstrcmp(QTest::currentDataTag(), "appended after the ticked") == 0)
            zt::saveScreenshot(picker, QStringLiteral("imei_picker_scanned"));

        // The picker hands the scanned choice to the popup like a ticked one.
        zt::ui::click(picker, "imeiSimpan");
        zt::ui::settle();
        QVERIFY(popup);
        QCOMPARE(popup->imeis(), chosen);
        if (!chosen.isEmpty())
            QCOMPARE(zt::ui::need<QLineEdit>(popup, "popupJumlah")->text(), QString::number(chosen.size()));
        popup->close();
    }
};

ZORVO_TEST(TstSalesScreenParts)
#include "tst_sales_screen_parts.moc"
