/*
 * Drives the bill-payment pages and dialogs by typing, clicking and pressing Enter, then compares
 * labels, messages, settings and the requests a scripted local server received. Where a test needs
 * the server, it queues the replies first, saves a token if the screen expects a signed-in user,
 * and waits for the widget state that the reply should bring. Replies are handed out in the order
 * they were queued, so a script has to follow the order of the clicks. Tokens and remembered
 * prices outlive a widget, so the tests count on starting without those of their neighbours.
 */
#include "billpay/ppob_status_poller.h"
#include "billpay_fixture.h"
#include "database/db_error.h"
#include "database/secret_store.h"
#include "screens/billpay/ppob_deposit_detail_page.h"
#include "screens/billpay/ppob_deposit_page.h"
#include "screens/billpay/ppob_pages.h"
#include "screens/billpay/ppob_riwayat_page.h"
#include "screens/billpay/ppob_till_dialogs.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"
#include "widgets/elided_label.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using billpay::PpobApiService;
namespace ui = zt::ui;

namespace {

// Gives empty text when no toast is up, so a missing toast shows as a failed comparison instead of
// a null access.
QString toastText(QWidget *context)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(context));
    return t ? t->message() : QString();
}

// Gives empty text while there is no bar, which lets the waits below poll it before the message
// has appeared.
QString snackText(QWidget *context)
{
    SnackBar *s = SnackBar::current(context);
    return s ? s->text() : QString();
}

// With cek "1" the dialog wants a meter check before it adds the line. With "0" there is no check
// button and the line can be added directly.
QVariantMap plnProduct(const char *cek = "1")
{
    return { { QStringLiteral("id"), -77 }, { QStringLiteral("is_digital"), 1 },
        { QStringLiteral("vo_id"), QStringLiteral("77") }, { QStringLiteral("op_id"), QStringLiteral("PLN") },
        { QStringLiteral("op_produk"), QStringLiteral("token_pln") },
        { QStringLiteral("op_cek"), QString::fromLatin1(cek) },
        { QStringLiteral("nama"), QStringLiteral("Token PLN 20.000") }, { QStringLiteral("harga_jual"), 20250.0 },
        { QStringLiteral("harga_modal"), 20250.0 } };
}

// A keychain that answers too late: reads find nothing, writes fail as the
// store's own time-out says.
struct LateKeychain : SecretStore {
    std::optional<QString> read(const QString &) override { return std::nullopt; }
    void remove(const QString &) override { }
    void write(const QString &, const QString &) override
    {
        // The failure leaves write as an exception, which the sign-in has to turn into a message
        // on the page.
        throw DbError(
            KeychainSecretStore::failureText(QStringLiteral("Kata sandi tidak dapat disimpan: "), 0, false, 5000));
    }
};

// A window the dialogs and toasts open over.
struct Host {
    QWidget window;
    Host()
    {
        window.setObjectName(QStringLiteral("billpayHost"));
        window.resize(900, 700);
        window.show();
    }
};

} // namespace

// Qt Test calls the private slots in the order declared here and feeds a slot from the one of the
// same name ending in _data. A new data slot therefore needs exactly that name.
class TstBillpayScreens : public zt::TestCase {
    Q_OBJECT

private slots:
    void meterCheckBeforeAdding();
    void lineAndRememberedPrice_data();
    void lineAndRememberedPrice();
    void unreadablePriceIsRefused_data();
    void unreadablePriceIsRefused();
    void waitingDialogStates();
    void waitingDialogGoneStopsPolling();
    void signInWithOtp();
    void signInByEnterWithLateKeychain();
    void productDialogEnter();
    void signUpChecksAndSignOut();
    void dashboardFigures();
    void priceList();
    void topUpBounds_data();
    void topUpBounds();
    void topUpChipsAndGrouping();
    void historyPaging();
    void historyDepositsExpireAndCancel();
    void depositCountdown();
    void depositInstructions();
};

void TstBillpayScreens::meterCheckBeforeAdding()
{
    BillpayFixture f;
    // The stub does not look at the token, so any text will do to count as signed in.
    PpobApiService::saveToken(QStringLiteral("t"));
    // The blank segment_power must get no line in the box, while the entry under extra is shown
    // with its own key, Gardu, as the label.
    f.stub.scriptJson(QStringLiteral("transaksi.php?cek_id_pln"),
        R"({"status":true,"data":{"nama":"BUDI SANTOSO","no_meter":"561234567890","daya_va":"1300","segment_power":" ","extra":{"Gardu":"G-12"}}})");
    Host host;
    auto *dialog = new PpobProductDialog(plnProduct(), &f.api, &host.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QList<QVariantMap> lines;
    connect(dialog, &PpobProductDialog::lineReady, [&lines](const QVariantMap &l) { lines << l; });
    dialog->show();
    QCOMPARE(ui::need<QLabel>(dialog, "ppobTargetLabel")->text(), QStringLiteral("ID Pelanggan / Meter PLN"));

    // The refusals have an order: first the empty number, then, once a number is there, the
    // missing check. Both come up without waiting, as no request is involved.
    ui::click(dialog, "ppobCekId");
    QCOMPARE(toastText(dialog), QStringLiteral("ID Pelanggan tidak boleh kosong"));
    ui::type(dialog, "ppobTarget", QStringLiteral("56-12 34567890")); // the digit filter keeps digits only
    QCOMPARE(ui::need<QLineEdit>(dialog, "ppobTarget")->text(), QStringLiteral("561234567890"));
    ui::click(dialog, "ppobProductConfirm");
    QCOMPARE(toastText(dialog), QStringLiteral("Harap Cek ID Pelanggan PLN terlebih dahulu (klik icon cari)"));

    ui::click(dialog, "ppobCekId");
    auto *box = ui::need<QLabel>(dialog, "ppobLookupBox");
    QVERIFY(ui::waitUntil([box] { return box->isVisible(); }));
    QCOMPARE(box->text(),
        QStringLiteral("Nama: BUDI SANTOSO\nNo. Meter / ID: 561234567890\nDaya Meteran: 1300\nGardu: G-12"));
    // The first request on record is the lookup itself, so the refused clicks before it sent
    // nothing.
    QCOMPARE(f.stub.requests().first().body, QByteArray(R"({"vo_id":"77","id_plgn":"561234567890"})"));
    zt::saveScreenshot(dialog, QStringLiteral("ppob_product_dialog"));

    // One more digit forgets the check.
    QTest::keyClicks(ui::need<QLineEdit>(dialog, "ppobTarget"), QStringLiteral("1"));
    // The box belongs to the number that was checked. Leaving it up after an edit would put the
    // old customer's name next to a different meter.
    QVERIFY(!box->isVisible());
    ui::click(dialog, "ppobProductConfirm");
    QCOMPARE(toastText(dialog), QStringLiteral("Harap Cek ID Pelanggan PLN terlebih dahulu (klik icon cari)"));
    QVERIFY(lines.isEmpty());

    // The single scripted reply repeats, so the second lookup gives the same customer for the
    // changed number.
    ui::click(dialog, "ppobCekId");
    QVERIFY(ui::waitUntil([box] { return box->isVisible(); }));
    ui::click(dialog, "ppobProductConfirm");
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().value(QStringLiteral("nama_pelanggan_pln")).toString(), QStringLiteral("BUDI SANTOSO"));
    // Thirteen digits: 561234567890 from the first check plus the 1 added afterwards. The line
    // must carry the number of the latest check.
    QCOMPARE(lines.first().value(QStringLiteral("nomor_tujuan")).toString(), QStringLiteral("5612345678901"));
}

void TstBillpayScreens::lineAndRememberedPrice_data()
{
    // shownPrice is what the price field offers at the first opening. An empty typedPrice leaves
    // that offer alone, and storedPrice must then appear both in the line and in the settings.
    QTest::addColumn<QVariantMap>("product");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("shownPrice");
    QTest::addColumn<QString>("typedPrice");
    QTest::addColumn<double>("storedPrice");

    const QVariantMap pulsa { { QStringLiteral("vo_id"), 5 }, { QStringLiteral("op_produk"), QStringLiteral("pulsa") },
        { QStringLiteral("nama"), QStringLiteral("Pulsa 10rb") }, { QStringLiteral("harga_jual"), 10250.0 },
        { QStringLiteral("harga_modal"), 10250.0 } };
    // Blanks around the target are dropped, but the dash and the blank inside it stay. In the
    // price the dot groups thousands, so 12.000 means 12000.
    QTest::newRow("whole price, dashes kept") << pulsa << "  0812-3456 789 "
                                              << "10250"
                                              << "12.000" << 12000.0;
    QVariantMap fraction = pulsa;
    // The field shows 12500.5 with a decimal comma as 12500,5. Confirmed untouched, it still ends
    // up as 12500.
    fraction.insert(QStringLiteral("harga_jual"), 12500.5);
    // A rupiah field drops the fraction.
    QTest::newRow("price with a fraction") << fraction << "0812"
                                           << "12500,5"
                                           << "" << 12500.0;
    // The dot is a group mark and the comma starts the fraction, so 12.500,00 is 12500 and not
    // 1250000.
    QTest::newRow("typed with a fraction") << pulsa << "0812"
                                           << "10250"
                                           << "12.500,00" << 12500.0;
    QTest::newRow("typed ungrouped") << pulsa << "0812"
                                     << "10250"
                                     << "12500" << 12500.0;
    // A PLN product whose op_cek is "0" takes the path of a plain product: no check button, and
    // the line goes in at the first confirmation.
    QTest::newRow("meter without check") << plnProduct("0") << "5612"
                                         << "20250"
                                         << "" << 20250.0;
    QVariantMap bebas = pulsa;
    bebas.insert(QStringLiteral("op_produk"), QStringLiteral("uang_digital_bebas_nominal"));
    // No amount field: the customer pays the price of what is ordered.
    QTest::newRow("free amount") << bebas << "0812"
                                 << "10250"
                                 << "" << 10250.0;
}

void TstBillpayScreens::lineAndRememberedPrice()
{
    QFETCH(QVariantMap, product);
    QFETCH(QString, target);
    QFETCH(QString, shownPrice);
    QFETCH(QString, typedPrice);
    QFETCH(double, storedPrice);
    Host host;
    // This client has no stub behind it, since none of these products needs a request before it is
    // added.
    PpobApiService api;
    QVariantMap line;
    // The first round confirms the product and the second only looks at the price offered, then
    // rejects the dialog. line therefore still holds the first round's result after the loop.
    for (int opening = 0; opening < 2; ++opening) {
        auto *dialog = new PpobProductDialog(product, &api, &host.window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &PpobProductDialog::lineReady, [&line](const QVariantMap &l) { line = l; });
        dialog->show();
        // The second opening offers the price chosen the first time.
        QCOMPARE(ui::need<QLineEdit>(dialog, "ppobHargaJual")->text(),
            opening == 0 ? shownPrice : PpobProductDialog::priceText(storedPrice));
        QCOMPARE(ui::find<QWidget>(dialog, "ppobCekId") != nullptr, false);
        QVERIFY(!ui::find<QLineEdit>(dialog, "ppobNominal"));
        if (opening == 1) {
            dialog->reject();
            break;
        }
        ui::type(dialog, "ppobTarget", target);
        if (!typedPrice.isEmpty()) {
            ui::need<QLineEdit>(dialog, "ppobHargaJual")->clear();
            ui::type(dialog, "ppobHargaJual", typedPrice);
        }
        ui::click(dialog, "ppobProductConfirm");
    }
    // The chosen price goes into the line twice, as harga_jual and as harga, and the two must
    // agree.
    QCOMPARE(line.value(QStringLiteral("harga_jual")).toDouble(), storedPrice);
    QCOMPARE(line.value(QStringLiteral("harga")).toDouble(), storedPrice);
    QCOMPARE(line.value(QStringLiteral("nomor_tujuan")).toString(), target.trimmed());
    // Without a meter check the customer's name is present but empty, and there is no serial yet
    // when the line is added.
    QCOMPARE(line.value(QStringLiteral("nama_pelanggan_pln")).toString(), QString());
    QCOMPARE(line.value(QStringLiteral("sn_token")).toString(), QString());
    QVERIFY(!line.contains(QStringLiteral("nominal_bebas")));
    QVERIFY(!line.value(QStringLiteral("ppob_line_key")).toString().isEmpty());
    // The price is remembered under a key made from vo_id. Several data rows share vo_id 5 but
    // expect 10250 or 12500,5 on opening, so a price left over from the row before would break
    // them: the settings must be empty when a row starts.
    QCOMPARE(
        QSettings().value(PpobProductDialog::priceKey(product.value(QStringLiteral("vo_id")))).toDouble(), storedPrice);
    QCOMPARE(toastText(&host.window), QStringLiteral("Produk ditambahkan ke keranjang"));
}

void TstBillpayScreens::unreadablePriceIsRefused_data()
{
    QTest::addColumn<QString>("typedPrice");
    // Simply dropping the dot as a group mark would turn this into 125000, ten times the price
    // meant.
    QTest::newRow("decimal point") << "12500.0";
    // Nothing here can be read as a number, yet the field is not empty, so the product's own price
    // must not step in.
    QTest::newRow("separators only") << ",,,";
}

// A selling price that does not read by the rupiah rule is refused, never
// read 10 times off nor replaced by the product's price without a word.
void TstBillpayScreens::unreadablePriceIsRefused()
{
    QFETCH(QString, typedPrice);
    const QVariantMap pulsa { { QStringLiteral("vo_id"), 5 }, { QStringLiteral("op_produk"), QStringLiteral("pulsa") },
        { QStringLiteral("nama"), QStringLiteral("Pulsa 10rb") }, { QStringLiteral("harga_jual"), 10250.0 },
        { QStringLiteral("harga_modal"), 10250.0 } };
    Host host;
    PpobApiService api;
    auto *dialog = new PpobProductDialog(pulsa, &api, &host.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    int lines = 0;
    connect(dialog, &PpobProductDialog::lineReady, [&lines] { ++lines; });
    dialog->show();
    ui::type(dialog, "ppobTarget", QStringLiteral("0812"));
    ui::need<QLineEdit>(dialog, "ppobHargaJual")->clear();
    ui::type(dialog, "ppobHargaJual", typedPrice);
    ui::click(dialog, "ppobProductConfirm");
    QCOMPARE(lines, 0);
    QCOMPARE(toastText(dialog), QStringLiteral("Harga Jual: Masukkan nominal rupiah, misalnya 15.000"));
    // The refusal has to come before anything is stored, or the next opening would offer a price
    // that was not accepted.
    QVERIFY(!QSettings().contains(PpobProductDialog::priceKey(pulsa.value(QStringLiteral("vo_id")))));
    dialog->reject();
}

void TstBillpayScreens::waitingDialogStates()
{
    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("t"));
    // One pending reply per attempt uses up the first polling round exactly. The success queued
    // after them is then the first answer of the second round.
    for (int i = 0; i < billpay::PpobStatusPoller::kAttempts; ++i)
        f.stub.scriptJson(
            QStringLiteral("transaksi.php?detail"), R"({"status":true,"data":{"transaksi":{"tr_status":"pending"}}})");
    // sn is empty here, so the serial must come from the JSON text nested inside tr_opsi.
    f.stub.scriptJson(QStringLiteral("transaksi.php?detail"),
        R"({"status":true,"data":{"transaksi":{"tr_status":"Sukses","sn":"","tr_opsi":"{\"sn\":\"1234-5678-9012-3456-7890\"}"}}})");
    Host host;
    auto *dialog = new PpobWaitDialog(&f.api, QStringLiteral("BUDI"), QStringLiteral("Token PLN 20.000"), 42,
        QStringLiteral("561234567890"), &host.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QVariantMap outcome;
    // The outcome is copied while the dialog finishes. With WA_DeleteOnClose it deletes itself
    // after closing, so the pointer must not be used once the last button has been clicked.
    connect(dialog, &QDialog::finished, [&outcome, dialog] { outcome = dialog->outcome(); });
    dialog->show();
    QCOMPARE(ui::need<QLabel>(dialog, "ppobWaitTitle")->text(), QStringLiteral("Memproses Transaksi PPOB"));
    zt::saveScreenshot(dialog, QStringLiteral("ppob_wait_working"));
    // The interval is shortened before the start, so that a whole round of attempts passes
    // quickly.
    dialog->poller()->setIntervalMs(5);
    dialog->poller()->start();
    QVERIFY(ui::waitUntil([dialog] { return ui::need<QWidget>(dialog, "ppobTungguLagi")->isVisible(); }));
    QCOMPARE(ui::need<QLabel>(dialog, "ppobWaitTitle")->text(), QStringLiteral("Masih Dalam Antrean"));
    // The count equals kAttempts because the poller gives up by itself and then sends nothing
    // until the user asks to wait on.
    QCOMPARE(f.stub.requests().size(), billpay::PpobStatusPoller::kAttempts);
    zt::saveScreenshot(dialog, QStringLiteral("ppob_wait_queued"));

    // Begins another round, which meets the success reply at its first request.
    ui::click(dialog, "ppobTungguLagi");
    QVERIFY(ui::waitUntil([dialog] { return ui::need<QWidget>(dialog, "ppobOkSimpan")->isVisible(); }));
    QCOMPARE(ui::need<QLabel>(dialog, "ppobWaitTitle")->text(), QStringLiteral("Transaksi PPOB Berhasil"));
    QCOMPARE(ui::need<QLabel>(dialog, "ppobWaitSerial")->text(), QStringLiteral("1234-5678-9012-3456-7890"));
    zt::saveScreenshot(dialog, QStringLiteral("ppob_wait_success"));
    ui::click(dialog, "ppobOkSimpan");
    QCOMPARE(outcome.value(QStringLiteral("outcome")).toString(), QStringLiteral("sukses"));
    QCOMPARE(outcome.value(QStringLiteral("sn")).toString(), QStringLiteral("1234-5678-9012-3456-7890"));

    // The failure dialog of a refused order.
    PpobTillDialogs till(&host.window, &f.api);
    bool closed = false;
    // showFailure returns while its dialog is still open, which is why the test can look the
    // window up and click it. The callback reports the closing.
    till.showFailure(QStringLiteral("Pulsa 10rb"), QStringLiteral("0812-111"), QString(),
        QStringLiteral("Nomor tidak aktif"), [&closed] { closed = true; });
    auto *failure = ui::topLevel<QDialog>(QStringLiteral("ppobFailureDialog"));
    QVERIFY(failure);
    QCOMPARE(ui::need<QLabel>(failure, "ppobFailureReason")->text(), QStringLiteral("Nomor tidak aktif"));
    zt::saveScreenshot(failure, QStringLiteral("ppob_failure_dialog"));
    ui::click(failure, "ppobFailureOk");
    QVERIFY(closed);
}

void TstBillpayScreens::waitingDialogGoneStopsPolling()
{
    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("t"));
    f.stub.scriptJson(
        QStringLiteral("transaksi.php?detail"), R"({"status":true,"data":{"transaksi":{"tr_status":"pending"}}})");
    Host host;
    // This dialog is not set to delete itself: the test destroys it in the middle of polling.
    auto *dialog = new PpobWaitDialog(&f.api, {}, QStringLiteral("Pulsa"), 9, QStringLiteral("0812"), &host.window);
    dialog->show();
    dialog->poller()->setIntervalMs(10);
    dialog->poller()->start();
    // Two requests prove that polling repeats, so the silence measured later means something.
    QVERIFY(ui::waitUntil([&f] { return f.stub.requests().size() >= 2; }));
    delete dialog;
    // The first wait lets a request already on its way arrive before the count is taken. With a 10
    // ms interval, a poller still alive would have time for about fifteen more polls in the 150 ms
    // after it.
    QTest::qWait(60);
    const int sent = f.stub.requests().size();
    QTest::qWait(150);
    QCOMPARE(f.stub.requests().size(), sent);
}

void TstBillpayScreens::signInWithOtp()
{
    BillpayFixture f;
    f.stub.scriptJson(QStringLiteral("auth.php?login"), R"({"status":true,"data":{"action":"REQUIRE_OTP"}})");
    // Two replies are queued for the same action: the first refuses the code and the second
    // accepts it. Pressing verify twice with one code therefore covers both outcomes.
    f.stub.scriptJson(QStringLiteral("auth.php?verify_otp"), R"({"status":false,"message":"Kode OTP salah"})");
    f.stub.scriptJson(QStringLiteral("auth.php?verify_otp"),
        R"({"status":true,"data":{"token":"tok-9","user":{"us_name":"Toko Sumber Rejeki","us_balance":"150000"}}})");
    Host host;
    auto *page = new PpobMenuPage(&host.window, &f.api);
    page->resize(480, 760);
    page->show();
    // No token: the sign-in tab without a message and without a request.
    auto *tabs = ui::need<QTabWidget>(page, "ppobAuthTabs");
    QVERIFY(ui::waitUntil([tabs] { return tabs->isVisible(); }));
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("LOGIN"));
    QVERIFY(f.stub.requests().isEmpty());
    zt::saveScreenshot(page, QStringLiteral("ppob_login"));

    ui::click(page, "ppobLoginButton");
    QCOMPARE(snackText(page), QStringLiteral("Username dan Password wajib diisi"));
    ui::type(page, "ppobLoginUser", QStringLiteral("toko1"));
    // The leading blank is part of the password. The request body checked below must still contain
    // it.
    ui::type(page, "ppobLoginPassword", QStringLiteral(" rahasia"));
    ui::click(page, "ppobLoginButton");
    QDialog *otp = nullptr;
    QVERIFY(
        ui::waitUntil([&otp] { return (otp = ui::topLevel<QDialog>(QStringLiteral("ppobOtpDialog"))) != nullptr; }));
    // The first answer only asked for a code, so nothing may be stored yet.
    QVERIFY(!PpobApiService::getToken());
    ui::type(otp, "ppobOtpCode", QStringLiteral("1234"));
    ui::click(otp, "ppobOtpVerify");
    // Four digits are too few for a code. The short wait gives a request sent by mistake time to
    // reach the stub before the count is read.
    QTest::qWait(50);
    QCOMPARE(f.stub.requestsFor(QStringLiteral("verify_otp")).size(), 0);
    ui::type(otp, "ppobOtpCode", QStringLiteral("1234567")); // a seventh character does not fit
    QCOMPARE(ui::need<QLineEdit>(otp, "ppobOtpCode")->text(), QStringLiteral("123456"));
    zt::saveScreenshot(otp, QStringLiteral("ppob_otp_dialog"));
    ui::click(otp, "ppobOtpVerify");
    // A refused code is reported on the page while the dialog stays open with the code in it, so
    // another try takes one click.
    QVERIFY(ui::waitUntil([page] { return snackText(page) == QLatin1String("Kode OTP salah"); }));
    QVERIFY(otp->isVisible());
    ui::click(otp, "ppobOtpVerify");
    QVERIFY(ui::waitUntil([page] {
        return ui::find<QWidget>(page, "ppobDashboard") && ui::find<QWidget>(page, "ppobDashboard")->isVisible();
    }));
    // The last request is the accepted one. It repeats user name and password next to the code,
    // since the first step gave no token to refer to.
    QCOMPARE(f.stub.requestsFor(QStringLiteral("verify_otp")).last().body,
        QByteArray(R"({"username":"toko1","password":" rahasia","otp":"123456"})"));
    QCOMPARE(PpobApiService::getToken(), std::optional<QString>(QStringLiteral("tok-9")));
    QCOMPARE(ui::need<ElidedLabel>(page, "ppobGreeting")->fullText(), QStringLiteral("Halo, Toko Sumber Rejeki"));
    // A sign-in does not load the latest orders.
    QVERIFY(ui::need<QLabel>(page, "ppobRecentEmpty")->isVisible());
    QCOMPARE(f.stub.requestsFor(QStringLiteral("riwayat")).size(), 0);
}

// Enter signs in from either field; a keychain that does not answer in time
// brings the form back with why, never a spinner that never ends.
void TstBillpayScreens::signInByEnterWithLateKeychain()
{
    BillpayFixture f;
    f.stub.scriptJson(QStringLiteral("auth.php?login"),
        R"({"status":true,"data":{"token":"tok-1","user":{"us_name":"Toko A","us_balance":"5000"}}})");
    Host host;
    auto *page = new PpobMenuPage(&host.window, &f.api);
    page->resize(480, 760);
    page->show();
    auto *tabs = ui::need<QTabWidget>(page, "ppobAuthTabs");
    QVERIFY(ui::waitUntil([tabs] { return tabs->isVisible(); }));
    // Installed once the form is up, so the page has opened normally and the failure hits the
    // moment the token is to be stored.
    SecretStore::install(std::make_unique<LateKeychain>());
    ui::type(page, "ppobLoginUser", QStringLiteral("toko1"));
    ui::type(page, "ppobLoginPassword", QStringLiteral("rahasia"));
    QTest::keyClick(ui::need<QLineEdit>(page, "ppobLoginPassword"), Qt::Key_Return);
    QVERIFY(ui::waitUntil([&f] { return f.stub.requestsFor(QStringLiteral("login")).size() == 1; }));
    // The server has accepted the sign-in by now; what fails is keeping the token. The page must
    // return to the form and take the loading view down.
    QVERIFY(ui::waitUntil([page] { return snackText(page).startsWith(QLatin1String("Login belum tersimpan.")); }));
    QVERIFY(tabs->isVisible());
    QVERIFY(!ui::need<QWidget>(page, "ppobMenuLoading")->isVisible());
    zt::saveScreenshot(page, QStringLiteral("ppob_login_keychain_late"));

    // Once the keychain answers, Enter in the user field signs in.
    SecretStore::install(std::make_unique<MemorySecretStore>());
    // The form still holds what was typed, so Enter alone is enough. The first token was not kept,
    // which is why a second login request goes out. Return and keypad Enter are separate keys in
    // Qt, and this test uses both.
    QTest::keyClick(ui::need<QLineEdit>(page, "ppobLoginUser"), Qt::Key_Enter);
    QVERIFY(ui::waitUntil([page] {
        return ui::find<QWidget>(page, "ppobDashboard") && ui::find<QWidget>(page, "ppobDashboard")->isVisible();
    }));
    QCOMPARE(f.stub.requestsFor(QStringLiteral("login")).size(), 2);
    QCOMPARE(PpobApiService::getToken(), std::optional<QString>(QStringLiteral("tok-1")));
}

// Enter in "Pembelian PPOB" runs the step it waits for: the meter check
// while it is needed, then adding the line; never cancelling.
void TstBillpayScreens::productDialogEnter()
{
    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("t"));
    f.stub.scriptJson(QStringLiteral("transaksi.php?cek_id_pln"), R"({"status":true,"data":{"nama":"BUDI"}})");
    Host host;
    auto *dialog = new PpobProductDialog(plnProduct(), &f.api, &host.window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QList<QVariantMap> lines;
    connect(dialog, &PpobProductDialog::lineReady, [&lines](const QVariantMap &l) { lines << l; });
    dialog->show();
    auto *target = ui::need<QLineEdit>(dialog, "ppobTarget");
    ui::type(dialog, "ppobTarget", QStringLiteral("561234567890"));
    // While the number is unchecked, Enter starts the lookup instead of adding, so lines stays
    // empty even after the answer is in.
    QTest::keyClick(target, Qt::Key_Return);
    auto *box = ui::need<QLabel>(dialog, "ppobLookupBox");
    QVERIFY(ui::waitUntil([box] { return box->isVisible(); }));
    QCOMPARE(f.stub.requestsFor(QStringLiteral("cek_id_pln")).size(), 1);
    QVERIFY(lines.isEmpty());
    // With the check done, the same key adds the line, here from the price field. The signal
    // arrives during the key press, so the count can be read right away.
    QTest::keyClick(ui::need<QLineEdit>(dialog, "ppobHargaJual"), Qt::Key_Enter);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().value(QStringLiteral("nama_pelanggan_pln")).toString(), QStringLiteral("BUDI"));

    // A phone-credit product: Enter in the target adds it at once.
    QVariantMap pulsa = plnProduct("0");
    // Starting from op_cek "0" leaves the meter check out, and the remaining changes turn the
    // product into phone credit.
    pulsa.insert(QStringLiteral("op_produk"), QStringLiteral("pulsa"));
    pulsa.insert(QStringLiteral("op_id"), QStringLiteral("TSEL"));
    pulsa.insert(QStringLiteral("nama"), QStringLiteral("Telkomsel Pulsa 25.000"));
    auto *second = new PpobProductDialog(pulsa, &f.api, &host.window);
    second->setAttribute(Qt::WA_DeleteOnClose);
    connect(second, &PpobProductDialog::lineReady, [&lines](const QVariantMap &l) { lines << l; });
    second->show();
    ui::type(second, "ppobTarget", QStringLiteral("081234567890"));
    QTest::keyClick(ui::need<QLineEdit>(second, "ppobTarget"), Qt::Key_Return);
    // Both dialogs write to the same list, so the second line brings it to two.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.last().value(QStringLiteral("nomor_tujuan")).toString(), QStringLiteral("081234567890"));
}

void TstBillpayScreens::signUpChecksAndSignOut()
{
    BillpayFixture f;
    f.stub.scriptJson(QStringLiteral("auth.php?register"), R"({"status":true})");
    f.stub.scriptJson(QStringLiteral("auth.php?verify_token"), R"({"status":true,"data":{"user":{"us_name":"A"}}})");
    f.stub.scriptJson(QStringLiteral("transaksi.php?riwayat"), R"({"status":true,"data":{"transaksi":[]}})");
    Host host;
    auto *page = new PpobMenuPage(&host.window, &f.api);
    page->resize(480, 760);
    page->show();
    auto *tabs = ui::need<QTabWidget>(page, "ppobAuthTabs");
    QVERIFY(ui::waitUntil([tabs] { return tabs->isVisible(); }));
    // Tab 1 is the registration and tab 0 the sign-in, to which a successful registration returns.
    tabs->setCurrentIndex(1);
    ui::type(page, "ppobRegUser", QStringLiteral("toko1"));
    ui::type(page, "ppobRegPassword", QStringLiteral("p"));
    ui::type(page, "ppobRegEmail", QStringLiteral("a@b.id"));
    ui::type(page, "ppobRegPhone", QStringLiteral("0812"));
    ui::click(page, "ppobRegisterButton");
    // The address is what is missing here. The name is empty as well but is not asked for: the
    // request below goes out with "name":"".
    QCOMPARE(snackText(page), QStringLiteral("Harap isi semua kolom termasuk alamat!"));
    zt::saveScreenshot(page, QStringLiteral("ppob_register"));
    // A single blank counts as an address and is sent as it is.
    ui::type(page, "ppobRegAddress", QStringLiteral(" "));
    ui::click(page, "ppobRegisterButton");
    QVERIFY(ui::waitUntil([page] { return snackText(page) == QLatin1String("Registrasi sukses, silakan login."); }));
    QCOMPARE(f.stub.requestsFor(QStringLiteral("register")).first().body,
        QByteArray(R"({"name":"","username":"toko1","email":"a@b.id","phone":"0812","password":"p","location":" "})"));
    QCOMPARE(tabs->currentIndex(), 0);

    // Signed in, then out: token gone and the till told.
    PpobApiService::saveToken(QStringLiteral("tok"));
    int cleared = 0;
    QObject listener;
    // The hook is registered on the class and not on a page, so it works for a page that is
    // created afterwards. It must run once for one sign-out.
    PpobMenuPage::addSignOutHook(&listener, [&cleared] { ++cleared; });
    auto *again = new PpobMenuPage(&host.window, &f.api);
    again->show();
    // With a token stored, the page verifies it and goes on to the dashboard without showing the
    // form.
    QVERIFY(ui::waitUntil([again] {
        return ui::find<QWidget>(again, "ppobDashboard") && ui::find<QWidget>(again, "ppobDashboard")->isVisible();
    }));
    // Signing out asks first. The token is removed and the hook runs once the question is
    // confirmed.
    ui::click(again, "ppobMenuLogout");
    auto *confirm = ui::topLevel<QDialog>(QStringLiteral("confirmDialog"));
    QVERIFY(confirm);
    ui::click(confirm, "confirmContinueButton");
    QVERIFY(ui::waitUntil([again] { return ui::need<QWidget>(again, "ppobAuthTabs")->isVisible(); }));
    QVERIFY(!PpobApiService::getToken());
    QCOMPARE(cleared, 1);
}

void TstBillpayScreens::dashboardFigures()
{
    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("tok"));
    // The user comes without a name, so the greeting has to fall back to "Agen PPOB". The balance
    // arrives as text and is shown grouped.
    f.stub.scriptJson(
        QStringLiteral("auth.php?verify_token"), R"({"status":true,"data":{"user":{"us_balance":"150000"}}})");
    // The first order has a meter number and a phone number, and the meter number wins as target.
    // Its custom price "0" does not count, so tr_harga gives Rp 10.500. The second has just a
    // phone number. The third has nothing but a status, which brings out the defaults and shows as
    // Pending.
    f.stub.scriptJson(QStringLiteral("transaksi.php?riwayat"), R"({"status":true,"data":{"transaksi":[
        {"op_nama":"PLN","vo_nominal":"20.000","op_produk":"Token PLN","tr_id_plgn":"561234567890","tr_no_hp":"0812","tr_custom_harga":"0","tr_harga":10500,"tr_status":"SUKSES"},
        {"op_nama":"Telkomsel","vo_nominal":"10.000","tr_no_hp":"0812-111","tr_harga":"11000","tr_status":"gagal"},
        {"tr_status":"diproses"}]}})");
    Host host;
    auto *page = new PpobMenuPage(&host.window, &f.api);
    page->resize(480, 820);
    page->show();
    // This is the last of the three cards, so once it exists the others can be read too.
    QVERIFY(ui::waitUntil([page] { return ui::find<QWidget>(page, "ppobRecent2") != nullptr; }));
    QCOMPARE(ui::need<ElidedLabel>(page, "ppobGreeting")->fullText(), QStringLiteral("Halo, Agen PPOB"));
    QCOMPARE(ui::need<QLabel>(page, "ppobBalance")->text(), QStringLiteral("Rp 150.000"));
    const auto riwayat = f.stub.requestsFor(QStringLiteral("riwayat"));
    QCOMPARE(riwayat.size(), 1);
    QCOMPARE(riwayat.first().query.query(), QStringLiteral("action=riwayat&page=1&limit=5"));
    // An ElidedLabel may show shortened text when the card is narrow, so its full text is taken.
    // That keeps the checks independent of the window width.
    auto cardTexts = [page](const char *name) {
        QStringList texts;
        for (QLabel *l : ui::need<QWidget>(page, name)->findChildren<QLabel *>()) {
            auto *e = qobject_cast<ElidedLabel *>(l);
            texts << (e ? e->fullText() : l->text());
        }
        return texts;
    };
    QVERIFY(cardTexts("ppobRecent0").contains(QStringLiteral("Tujuan: 561234567890")));
    QVERIFY(cardTexts("ppobRecent0").contains(QStringLiteral("Rp 10.500")));
    QVERIFY(cardTexts("ppobRecent0").contains(QStringLiteral("Sukses")));
    QVERIFY(cardTexts("ppobRecent1").contains(QStringLiteral("Tujuan: 0812-111")));
    QVERIFY(cardTexts("ppobRecent1").contains(QStringLiteral("Gagal")));
    QVERIFY(cardTexts("ppobRecent2").contains(QStringLiteral("Produk Digital")));
    QVERIFY(cardTexts("ppobRecent2").contains(QStringLiteral("Tujuan: -")));
    QVERIFY(cardTexts("ppobRecent2").contains(QStringLiteral("Pending")));
    zt::saveScreenshot(page, QStringLiteral("ppob_dashboard"));

    ui::click(page, "ppobBalanceToggle");
    QCOMPARE(ui::need<QLabel>(page, "ppobBalance")->text(), QStringLiteral("Rp •••••••"));
    QCOMPARE(ui::need<QToolButton>(page, "ppobBalanceToggle")->toolTip(), QStringLiteral("Tampilkan Saldo"));
    zt::saveScreenshot(page, QStringLiteral("ppob_dashboard_hidden"));
}

void TstBillpayScreens::priceList()
{
    BillpayFixture f;
    // The first row holds its values as text, the second as numbers, and the checks below treat
    // them differently: the text "1" shows as Aktif but the number 1 as Gangguan, and the price
    // "10250" is printed without grouping.
    f.stub.scriptJson(QStringLiteral("katalog.php?katalog_langsung"), R"({"status":true,"data":{"voucher":[
        {"vo_nominal":"Pulsa 10.000","vo_status":"1","op_nama":"Telkomsel","vo_harga":"10250"},
        {"vo_nominal":5000,"vo_status":1,"op_nama":"XL","vo_harga":12500.50}]}})");
    Host host;
    {
        // Signed out: nothing asked, the empty text at once.
        PpobKatalogTab tab(&host.window, &f.api);
        // The tab is destroyed at the end of this block, before the token is saved, so the check
        // after it covers the whole life of a signed-out tab.
        tab.show();
        QVERIFY(ui::need<QLabel>(&tab, "ppobKatalogEmpty")->isVisible());
    }
    QVERIFY(f.stub.requests().isEmpty());
    PpobApiService::saveToken(QStringLiteral("tok"));
    PpobKatalogTab tab(&host.window, &f.api);
    tab.resize(480, 400);
    tab.show();
    auto *view = ui::need<QTableView>(&tab, "ppobKatalogList");
    QVERIFY(ui::waitUntil([view] { return view->isVisible(); }));
    QAbstractItemModel *m = view->model();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("Pulsa 10.000\nStatus: Aktif | Provider: Telkomsel"));
    QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("Rp 10250"));
    QCOMPARE(m->index(1, 0).data().toString(), QStringLiteral("5000\nStatus: Gangguan | Provider: XL"));
    QCOMPARE(m->index(1, 1).data().toString(), QStringLiteral("Rp 0"));
    zt::saveScreenshot(&tab, QStringLiteral("ppob_price_list"));

    // A refused request also ends in the empty text, without a message.
    f.stub.clearScript(QStringLiteral("katalog.php?katalog_langsung"));
    // Had the old list stayed queued, the next request would have received it once more: with two
    // replies waiting, the older one goes out first.
    f.stub.scriptJson(QStringLiteral("katalog.php?katalog_langsung"), R"({"status":false,"message":"x"})");
    PpobKatalogTab failed(&host.window, &f.api);
    failed.show();
    QVERIFY(ui::waitUntil([&failed] { return ui::need<QLabel>(&failed, "ppobKatalogEmpty")->isVisible(); }));
}

void TstBillpayScreens::topUpBounds_data()
{
    // typed goes into the amount field. An empty refusal means that the amount is accepted and a
    // deposit must be created.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("empty") << ""
                           << "Masukkan nominal deposit";
    QTest::newRow("99.999") << "99999"
                            << "Minimal deposit adalah Rp 100.000";
    // Both limits belong to the permitted range: 100000 and 100000000 pass, while 99999 and
    // 100000001 are refused.
    QTest::newRow("100.000") << "100000"
                             << "";
    QTest::newRow("100.000.000") << "100000000"
                                 << "";
    QTest::newRow("100.000.001") << "100000001"
                                 << "Maksimal deposit adalah Rp 100.000.000";
    // Twenty digits do not fit a 64-bit integer. The amount must still be called too large, not
    // wrap around or be taken for an empty field.
    QTest::newRow("beyond 64 bits") << "99999999999999999999"
                                    << "Maksimal deposit adalah Rp 100.000.000";
    // The comma starts a fraction, never more digits of the amount.
    QTest::newRow("150.000,00") << "150.000,00"
                                << "";
}

void TstBillpayScreens::topUpBounds()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("tok"));
    // The second method has a key and nothing else. It still gets an entry in the list, and
    // waiting for that entry makes sure the first one is there to click.
    f.stub.scriptJson(QStringLiteral("deposit.php?get_methods"),
        R"({"status":true,"data":{"methods":[{"key":"BCA_VA","nama":"BCA Virtual Account","data":{"nomor_rekening":"8808123","nama_rekening":"PT Zorvo"}},{"key":"X"}]}})");
    f.stub.scriptJson(QStringLiteral("deposit.php?create"),
        R"({"status":true,"data":{"deposit":{"de_id":7,"de_amount":100123,"de_payment":"bca_va","de_tanggal":1765780000}}})");
    PpobDepositPage page(nullptr, &f.api);
    page.resize(480, 760);
    page.show();
    QList<QVariantMap> created;
    connect(&page, &PpobDepositPage::depositCreated, [&created](const QVariantMap &d) { created << d; });
    QVERIFY(ui::waitUntil([&page] { return ui::find<QWidget>(&page, "ppobMethod1") != nullptr; }));
    ui::type(&page, "ppobDepositAmount", typed);
    // Choosing a method submits the amount at once; there is no separate button to press.
    ui::click(&page, "ppobMethod0");
    if (!refusal.isEmpty()) {
        QCOMPARE(snackText(&page), refusal);
        // The message is there immediately. The wait only gives a wrongly sent request time to
        // arrive.
        QTest::qWait(50);
        QVERIFY(f.stub.requestsFor(QStringLiteral("create")).isEmpty());
        return;
    }
    QVERIFY(ui::waitUntil([&created] { return !created.isEmpty(); }));
    // The expected amount follows the same reading rule: 150.000,00 loses its dots, then what
    // stands before the comma remains, 150000. Amounts typed without marks pass through unchanged.
    QCOMPARE(f.stub.requestsFor(QStringLiteral("create")).first().body,
        QStringLiteral(R"({"amount":%1,"payment_key":"BCA_VA"})")
            .arg(QString(typed).remove(u'.').section(u',', 0, 0))
            .toUtf8());
    // The new deposit combines two answers: name and account number come from the chosen method,
    // and de_id from the create reply.
    QCOMPARE(created.first().value(QStringLiteral("payment_name")).toString(), QStringLiteral("BCA Virtual Account"));
    QCOMPARE(created.first().value(QStringLiteral("nomor_rekening")).toString(), QStringLiteral("8808123"));
    QCOMPARE(created.first().value(QStringLiteral("de_id")).toInt(), 7);
}

void TstBillpayScreens::topUpChipsAndGrouping()
{
    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("tok"));
    // The methods fail to load, which must leave the amount field and the chips usable.
    f.stub.scriptJson(QStringLiteral("deposit.php?get_methods"), R"({"status":false})");
    PpobDepositPage page(nullptr, &f.api);
    page.resize(480, 760);
    page.show();
    QVERIFY(ui::waitUntil([&page] { return snackText(&page) == QLatin1String("Gagal mengambil metode pembayaran"); }));
    QVERIFY(ui::need<QLabel>(&page, "ppobMethodsEmpty")->isVisible());
    ui::type(&page, "ppobDepositAmount", QStringLiteral("50000,"));
    // Grouping happens while typing, and a comma at the end must survive it, or a fraction could
    // not be entered.
    QCOMPARE(ui::need<QLineEdit>(&page, "ppobDepositAmount")->text(), QStringLiteral("50.000,"));
    ui::click(&page, "ppobChip100000");
    // A chip adds to the amount instead of replacing it: 50000 plus 100000 gives 150.000, and the
    // open comma is gone. The next chip adds 5000000 to that.
    QCOMPARE(ui::need<QLineEdit>(&page, "ppobDepositAmount")->text(), QStringLiteral("150.000"));
    ui::click(&page, "ppobChip5000000");
    QCOMPARE(ui::need<QLineEdit>(&page, "ppobDepositAmount")->text(), QStringLiteral("5.150.000"));
    zt::saveScreenshot(&page, QStringLiteral("ppob_topup"));
}

void TstBillpayScreens::historyPaging()
{
    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("tok"));
    const QString key = QStringLiteral("transaksi.php?riwayat");
    // Three replies for three pages, queued in the order in which the page will ask. total_pages
    // stays 3 in each, which tells the page when to stop offering more.
    f.stub.scriptJson(key,
        R"({"status":true,"data":{"transaksi":[{"op_nama":"PLN","op_produk":"pln","tr_id_plgn":"5612","tr_no_hp":"0812","tr_status":"GAGAL","tr_harga":20500,"tr_tanggal":1765780000}],"pagination":{"total_pages":3}}})");
    f.stub.scriptJson(key,
        R"({"status":true,"data":{"transaksi":[{"op_nama":"XL","tr_no_hp":"0817","tr_status":"failed"}],"pagination":{"total_pages":3}}})");
    f.stub.scriptJson(
        key, R"({"status":true,"data":{"transaksi":[{"op_nama":"Dana"}],"pagination":{"total_pages":3}}})");
    f.stub.scriptJson(QStringLiteral("deposit.php?riwayat"), R"({"status":true,"data":{"deposit":[]}})");
    PpobRiwayatPage page(nullptr, &f.api);
    page.resize(480, 760);
    page.show();
    QVERIFY(ui::waitUntil([&page] { return ui::find<QPushButton>(&page, "ppobTrxMore") != nullptr; }));
    // The two lists answer in either order.
    QVERIFY(ui::waitUntil([&page] { return ui::find<QLabel>(&page, "ppobDepEmpty") != nullptr; }));
    // The order has a phone number as well, but for a PLN product the meter number is the target.
    QCOMPARE(ui::need<QLabel>(&page, "ppobTrxCard0Target")->text(), QStringLiteral("Tujuan: 5612"));
    QCOMPARE(ui::need<QLabel>(&page, "ppobTrxCard0Badge")->text(), QStringLiteral("GAGAL"));
    QVERIFY(ui::find<QPushButton>(&page, "ppobTrxCard0LocalCancel"));
    zt::saveScreenshot(&page, QStringLiteral("ppob_history_orders"));
    // Further pages are appended and the card numbers run on: page 2 brings card 1 below card 0.
    ui::click(&page, "ppobTrxMore");
    QVERIFY(ui::waitUntil([&page] { return ui::find<QWidget>(&page, "ppobTrxCard1") != nullptr; }));
    QCOMPARE(ui::need<QLabel>(&page, "ppobTrxCard1Badge")->text(), QStringLiteral("FAILED"));
    QVERIFY(!ui::find<QPushButton>(&page, "ppobTrxCard1LocalCancel"));
    ui::click(&page, "ppobTrxMore");
    QVERIFY(ui::waitUntil([&page] { return ui::find<QWidget>(&page, "ppobTrxCard2") != nullptr; }));
    // Page 3 of 3 is loaded, so there is nothing left to fetch and the button goes away.
    QVERIFY(!ui::find<QPushButton>(&page, "ppobTrxMore"));
    QStringList pages;
    // Orders and deposits use the same action name, so the path has to tell their requests apart.
    for (const auto &r : f.stub.requestsFor(QStringLiteral("riwayat"))) {
        if (r.path.endsWith(QLatin1String("transaksi.php")))
            pages << r.query.queryItemValue(QStringLiteral("page")) + QLatin1Char('/')
                    + r.query.queryItemValue(QStringLiteral("limit"));
    }
    QCOMPARE(pages, (QStringList { QStringLiteral("1/20"), QStringLiteral("2/20"), QStringLiteral("3/20") }));
}

void TstBillpayScreens::historyDepositsExpireAndCancel()
{
    BillpayFixture f;
    PpobApiService::saveToken(QStringLiteral("tok"));
    // A fixed time stands in for the clock, which makes the ages below exact to the second.
    const qint64 now = 1765780000;
    f.stub.scriptJson(QStringLiteral("transaksi.php?riwayat"), R"({"status":false})");
    // The first deposit is exactly 7200 seconds old and still pending, and a missing status reads
    // as pending too. The second is one second older and expired, although the server calls it
    // pending. The last two are just as old but keep their cancelled status.
    f.stub.scriptJson(QStringLiteral("deposit.php?riwayat"),
        QStringLiteral(R"({"status":true,"data":{"deposit":[
        {"de_id":1,"de_payment":"bca_va","de_tanggal":%1,"de_amount":100123,"de_amount2":100000},
        {"de_id":2,"payment_name":"Mandiri","de_status":"pending","de_tanggal":%2},
        {"de_id":3,"de_status":"Canceled","de_tanggal":%2},
        {"de_id":4,"de_status":"cancelled","de_tanggal":%2}]}})")
            .arg(now - 7200)
            .arg(now - 7201)
            .toUtf8());
    f.stub.scriptJson(QStringLiteral("deposit.php?cancel"), R"({"status":true})");
    PpobRiwayatPage page(nullptr, &f.api);
    // The clock is replaced before the page is shown, so the first list is already judged by the
    // fixed time.
    page.setClock([now] { return now; });
    page.resize(480, 900);
    page.show();
    QVERIFY(ui::waitUntil([&page] { return ui::find<QWidget>(&page, "ppobDepCard3") != nullptr; }));
    // The refused order list gives a message of its own and does not keep the deposits from being
    // shown.
    QVERIFY(ui::waitUntil([&page] { return snackText(&page) == QLatin1String("Gagal memuat riwayat transaksi"); }));
    QCOMPARE(ui::need<QLabel>(&page, "ppobDepCard0Badge")->text(), QStringLiteral("PENDING"));
    QVERIFY(ui::find<QPushButton>(&page, "ppobDepCard0Instructions"));
    QVERIFY(ui::find<QPushButton>(&page, "ppobDepCard0Cancel"));
    QCOMPARE(ui::need<QLabel>(&page, "ppobDepCard1Badge")->text(), QStringLiteral("EXPIRED"));
    QVERIFY(!ui::find<QPushButton>(&page, "ppobDepCard1Instructions"));
    QVERIFY(!ui::find<QPushButton>(&page, "ppobDepCard1Cancel"));
    // A cancelled deposit keeps its status as written. This one has no creation time either, which
    // on a pending deposit could decide about expiry.
    QCOMPARE(
        PpobRiwayatPage::effectiveDepositStatus({ { QStringLiteral("de_status"), QStringLiteral("Canceled") } }, now),
        QStringLiteral("Canceled"));
    // The two spellings are coloured differently: "Canceled" is red and "cancelled" is grey.
    QVERIFY(ui::need<QLabel>(&page, "ppobDepCard2Badge")->styleSheet().contains(QStringLiteral("#c62828")));
    QVERIFY(ui::need<QLabel>(&page, "ppobDepCard3Badge")->styleSheet().contains(QStringLiteral("#757575")));
    page.findChild<QTabWidget *>(QStringLiteral("ppobRiwayatTabs"))->setCurrentIndex(1);
    zt::saveScreenshot(&page, QStringLiteral("ppob_history_deposits"));

    // "Batal" sends nothing; confirming cancels and reloads from page 1.
    ui::click(&page, "ppobDepCard0Cancel");
    auto *confirm = ui::topLevel<QDialog>(QStringLiteral("confirmDialog"));
    QVERIFY(confirm);
    ui::click(confirm, "confirmCancelButton");
    QTest::qWait(30);
    QVERIFY(f.stub.requestsFor(QStringLiteral("cancel")).isEmpty());
    ui::click(&page, "ppobDepCard0Cancel");
    confirm = ui::topLevel<QDialog>(QStringLiteral("confirmDialog"));
    QVERIFY(confirm);
    ui::click(confirm, "confirmContinueButton");
    // Counts requests to deposit.php only, as the order list shares the action name. Opening the
    // page makes one and the reload after cancelling makes the second.
    QVERIFY(ui::waitUntil([&f] {
        int deposits = 0;
        for (const auto &r : f.stub.requestsFor(QStringLiteral("riwayat")))
            deposits += r.path.endsWith(QLatin1String("deposit.php"));
        return deposits == 2;
    }));
    QCOMPARE(f.stub.requestsFor(QStringLiteral("cancel")).first().body, QByteArray(R"({"de_id":1})"));
}

void TstBillpayScreens::depositCountdown()
{
    // Hours are not wrapped into days: 90061 is 25 times 3600, plus 60, plus 1, and shows as 25 :
    // 01 : 01.
    QCOMPARE(PpobDepositDetailPage::countdownText(7200), QStringLiteral("02 : 00 : 00"));
    QCOMPARE(PpobDepositDetailPage::countdownText(75), QStringLiteral("00 : 01 : 15"));
    QCOMPARE(PpobDepositDetailPage::countdownText(90061), QStringLiteral("25 : 01 : 01"));

    qint64 now = 1765780000;
    const QVariantMap deposit { { QStringLiteral("de_tanggal"), now - 7199 }, { QStringLiteral("de_amount"), 150123 } };
    // The clock captures now by reference, so changing the variable moves the page's time. The
    // deposit is 7199 of 7200 seconds old, which leaves one second.
    PpobDepositDetailPage page(deposit, nullptr, [&now] { return now; });
    page.resize(480, 760);
    page.show();
    QCOMPARE(ui::need<QLabel>(&page, "ppobCountdown")->text(), QStringLiteral("00 : 00 : 01"));
    QVERIFY(page.timerRunning());
    zt::saveScreenshot(&page, QStringLiteral("ppob_deposit_countdown"));
    ++now; // the deadline second itself is expired
    // Moving the variable is not enough: the page's own timer has to tick before it notices, so
    // real time must pass here.
    QVERIFY(ui::waitUntil([&page] { return page.isExpired(); }, 3000));
    QVERIFY(ui::need<QWidget>(&page, "ppobExpiredBox")->isVisible());
    QVERIFY(!ui::need<QWidget>(&page, "ppobCountdownBox")->isVisible());
    // Once expired there is nothing left to count, and a timer still running would tick for no
    // purpose.
    QVERIFY(!page.timerRunning());
    zt::saveScreenshot(&page, QStringLiteral("ppob_deposit_expired"));

    // Without a creation time: expired at once, no timer.
    PpobDepositDetailPage old({}, nullptr, [&now] { return now; });
    // This page is not shown, so the expiry must already be settled when it is constructed.
    QVERIFY(old.isExpired());
    QVERIFY(!old.timerRunning());
    QCOMPARE(ui::need<QLabel>(&old, "ppobDepositAmountText")->text(), QStringLiteral("Rp 0"));
}

void TstBillpayScreens::depositInstructions()
{
    const qint64 now = 1765780000;
    // Created this very second, so the full two hours remain. There is neither a payment name nor
    // an account holder, which the checks below depend on.
    PpobDepositDetailPage page({ { QStringLiteral("de_tanggal"), now }, { QStringLiteral("de_amount"), 150123 },
                                   { QStringLiteral("de_payment"), QStringLiteral("bca_va") },
                                   { QStringLiteral("nomor_rekening"), QStringLiteral("8808 1234 5678") } },
        nullptr, [now] { return now; });
    page.resize(480, 760);
    page.show();
    QCOMPARE(ui::need<QLabel>(&page, "ppobCountdown")->text(), QStringLiteral("02 : 00 : 00"));
    QCOMPARE(ui::need<QLabel>(&page, "ppobDepositAmountText")->text(), QStringLiteral("Rp 150.123"));
    // Without a payment_name the page falls back to de_payment in capitals.
    QCOMPARE(ui::need<QLabel>(&page, "ppobDepositMethod")->text(), QStringLiteral("BCA_VA"));
    QVERIFY(!ui::find<QLabel>(&page, "ppobDepositHolder"));
    ui::click(&page, "ppobCopyAmount");
    // The label reads Rp 150.123, but what is copied are the bare digits, ready to paste into an
    // amount field.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("150123"));
    QCOMPARE(snackText(&page), QStringLiteral("Nominal disalin ke clipboard!"));
    ui::click(&page, "ppobCopyAccount");
    // The account number is copied with its blanks, just as it was given.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("8808 1234 5678"));
    QCOMPARE(snackText(&page), QStringLiteral("Nomor Rekening disalin ke clipboard!"));
    zt::saveScreenshot(&page, QStringLiteral("ppob_deposit_instructions"));

    // An empty account number counts as none: the notice takes the place of the account label.
    PpobDepositDetailPage bare(
        { { QStringLiteral("de_tanggal"), now }, { QStringLiteral("nomor_rekening"), QString() } }, nullptr,
        [now] { return now; });
    QVERIFY(ui::find<QLabel>(&bare, "ppobDepositNoAccount"));
    QVERIFY(!ui::find<QLabel>(&bare, "ppobDepositAccount"));
}

ZORVO_TEST(TstBillpayScreens)
#include "tst_billpay_screens.moc"
