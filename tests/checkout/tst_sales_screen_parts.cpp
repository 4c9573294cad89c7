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

    void heldBillResumesRewardsAndSerialsThroughTheScreen()
    {
        const QString engine = QStringLiteral("sqlite");
        auto db = ZT_OPEN_ENGINE(engine);
        Till t(std::move(db), engine);
        Database *raw = t.db.get();
        SqlitePromoBeliTebusRepository rules([raw]() -> Database & { return *raw; });
        PromoBeliTebusHelper::setRepo(&rules);
        setPref(QStringLiteral("toko_fitur_imei"), true);
        const qint64 kopi = t.addProduct(QStringLiteral("Kopi"), 100, 10000);
        const qint64 hp
            = t.addProduct(QStringLiteral("HP"), 5, 1500000, true, { { QStringLiteral("use_serial_number"), 1 } });
        const qint64 earphone
            = t.addProduct(QStringLiteral("Earphone"), 5, 80000, true, { { QStringLiteral("use_serial_number"), 1 } });
        addSerials(t, hp, { QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3") });
        addSerials(t, earphone, { QStringLiteral("E1"), QStringLiteral("E2") });
        rules.insertRule({ { QStringLiteral("nama"), QStringLiteral("Beli 2 kopi tebus earphone") },
            { QStringLiteral("trigger_mode"), QStringLiteral("MIN_QTY") },
            { QStringLiteral("id_produk_trigger"), kopi }, { QStringLiteral("trigger_qty"), 2.0 },
            { QStringLiteral("id_produk_reward"), earphone },
            { QStringLiteral("reward_type"), QStringLiteral("TEBUS_MURAH") },
            { QStringLiteral("harga_tebus"), 25000.0 }, { QStringLiteral("hak_mode"), QStringLiteral("KELIPATAN") },
            { QStringLiteral("is_active"), 1 },
            { QStringLiteral("created_at"), QStringLiteral("2026-01-01T00:00:00.000") } });
        t.start();
        Screen s(t);

        // Two coffees earn the reward; its serial number is scanned.
        QVERIFY(s.tapTile(QStringLiteral("Kopi")));
        QVERIFY(s.tapTile(QStringLiteral("Kopi")));
        QPointer<QDialog> offer = zt::ui::topLevel<QDialog>(QStringLiteral("promoRewardDialog"));
        QVERIFY(offer);
        zt::ui::click(offer, "promoTambah");
        zt::ui::settle();
        QPointer<ImeiSelectorDialog> picker
            = zt::ui::topLevel<ImeiSelectorDialog>(QStringLiteral("imeiSelectorDialog"));
        QVERIFY(picker);
        zt::ui::tap(zt::ui::need<QPushButton>(picker, "imeiScan"));
        QVERIFY(s.scanner());
        finishScan(s.scanner(), QStringLiteral("E2"));
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->chosen(), QStringList { QStringLiteral("E2") });
        zt::ui::click(picker, "imeiSimpan");
        zt::ui::settle();
        QCOMPARE(t.c->keranjang().size(), 2);

        // A phone with two ticked serial numbers.
        QVERIFY(s.tapTile(QStringLiteral("HP")));
        QPointer<TambahProdukPopup> popup = zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"));
        QVERIFY(popup);
        zt::ui::click(popup, "popupImei");
        picker = zt::ui::topLevel<ImeiSelectorDialog>(QStringLiteral("imeiSelectorDialog"));
        QVERIFY(picker);
        auto *list = zt::ui::need<QListWidget>(picker, "imeiList");
        list->findItems(QStringLiteral("H3"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        list->findItems(QStringLiteral("H1"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        zt::ui::click(picker, "imeiSimpan");
        zt::ui::settle();
        zt::ui::click(popup, "popupSimpan");
        zt::ui::settle();
        QVERIFY(!popup);
        zt::ui::type(s.page, "namaField", QStringLiteral("Ani"));
        const Rows before = t.c->keranjang();
        QCOMPARE(before.size(), 3);
        const double totalBefore = t.c->total();

        zt::ui::click(s.page, "bayarButton");
        zt::ui::settle();
        QPointer<PaymentSheet> sheet = zt::ui::topLevel<PaymentSheet>(QStringLiteral("PaymentSheet"));
        QVERIFY(sheet);
        zt::ui::click(sheet, "pendingButton");
        zt::ui::settle();
        QVERIFY(!sheet);
        QVERIFY(t.c->keranjang().isEmpty());

        zt::ui::click(s.page, "openBillButton");
        zt::ui::settle();
        QPointer<OpenBillPage> bills = zt::ui::topLevel<OpenBillPage>(QStringLiteral("OpenBillPage"));
        QVERIFY(bills);
        QCOMPARE(bills->filteredBills().size(), 1);
        const qint64 id = bills->filteredBills().first().value(QStringLiteral("id")).toLongLong();
        zt::ui::click(bills, QStringLiteral("bukaBill_%1").arg(id).toLatin1().constData());
        zt::ui::settle();
        QVERIFY(!bills);

        // Every line comes back as it was parked: the reward with its rule,
        // its normal price and its serial number, the phone with its two.
        const Rows after = t.c->keranjang();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            const Row &b = before[i];
            const Row &a = after[i];
            for (const char *field : { "id", "harga", "jumlah", "diskon", "subtotal" }) {
                QCOMPARE(
                    a.value(QString::fromLatin1(field)).toDouble(), b.value(QString::fromLatin1(field)).toDouble());
            }
            QCOMPARE(a.value(QStringLiteral("nama")).toString(), b.value(QStringLiteral("nama")).toString());
            QCOMPARE(a.value(QStringLiteral("imeis")).toStringList(), b.value(QStringLiteral("imeis")).toStringList());
            QCOMPARE(PenjualanController::isPromoRewardItem(a), PenjualanController::isPromoRewardItem(b));
            QCOMPARE(a.value(QStringLiteral("promo_rule_id")).toLongLong(),
                b.value(QStringLiteral("promo_rule_id")).toLongLong());
            QCOMPARE(a.value(QStringLiteral("promo_harga_normal")).toDouble(),
                b.value(QStringLiteral("promo_harga_normal")).toDouble());
        }
        const Row reward = after.at(1);
        QVERIFY(PenjualanController::isPromoRewardItem(reward));
        QCOMPARE(reward.value(QStringLiteral("id")).toLongLong(), earphone);
        QCOMPARE(reward.value(QStringLiteral("harga")).toDouble(), 25000.0);
        QCOMPARE(reward.value(QStringLiteral("promo_harga_normal")).toDouble(), 80000.0);
        QCOMPARE(reward.value(QStringLiteral("imeis")).toStringList(), QStringList { QStringLiteral("E2") });
        QCOMPARE(after.at(2).value(QStringLiteral("imeis")).toStringList(),
            (QStringList { QStringLiteral("H3"), QStringLiteral("H1") }));
        QCOMPARE(t.c->total(), totalBefore);
        QCOMPARE(zt::ui::need<QLineEdit>(s.page, "namaField")->text(), QStringLiteral("Ani"));

        // The screen shows the reward as a reward line, and the reward already
        // in the cart is not offered again.
        QVERIFY(zt::ui::need<QLabel>(s.page, "promoBadge")->isVisible());
        QVERIFY(!zt::ui::find(s.page, "editLine_1"));
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("promoRewardDialog")));

        // The resumed phone line keeps its numbers on offer when edited.
        zt::ui::click(s.page, "editLine_2");
        zt::ui::settle();
        popup = zt::ui::topLevel<TambahProdukPopup>(QStringLiteral("tambahProdukPopup"));
        QVERIFY(popup);
        QCOMPARE(popup->imeis(), (QStringList { QStringLiteral("H3"), QStringLiteral("H1") }));
        QCOMPARE(zt::ui::need<QLineEdit>(popup, "popupJumlah")->text(), QStringLiteral("2"));
        zt::saveScreenshot(&s.host, QStringLiteral("sales_resumed_bill"));
        zt::saveScreenshot(popup, QStringLiteral("popup_resumed_serial_line"));
        popup->close();
        PromoBeliTebusHelper::setRepo(nullptr);
    }
};

ZORVO_TEST(TstSalesScreenParts)
#include "tst_sales_screen_parts.moc"
