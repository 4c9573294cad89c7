/*
 * Drives the settings page for buy-and-redeem promotions through its real widgets and compares the
 * outcome with the promo_beli_tebus table. Small helpers find the open rule form, pick products,
 * choose modes and enter amounts either typed or pasted, so each test reads as the steps of a
 * user. Data-driven tests cover what the form stores, what it refuses and how it reads amounts.
 * The remaining tests insert rules directly into the table to check the limit of ten, editing,
 * summaries, the active switch and deletion. Most steps let the shell settle after a click before
 * the next lookup, because forms and dialogs open and close in between.
 */
#include "../catalog/catalog_support.h"
#include "customers_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "screens/customers/promo_beli_tebus_settings_page.h"
#include "screens/shell/shell_dialog.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

using namespace customers_test;
using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Looks the form up afresh on each call and gives null when none is open. The tests rely on both
// results: a form that is still there means the save was refused, and a missing one means it was
// accepted and closed.
PromoRuleFormDialog *formPromoPage()
{
    return zt::ui::topLevel<PromoRuleFormDialog>(QStringLiteral("promoRuleForm"));
}

// Writes a rule straight to the table, past the form and its checks, and returns the row id. The
// tests that use it add no products, so 12 and 40 match no product and the page has to show them
// as "#12" and "#40". The fixed creation time lets an edit prove that it was kept.
qint64 addRule(const QString &nama, int active = 1, int urutan = 0)
{
    return localDb().insert(QStringLiteral("promo_beli_tebus"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("trigger_mode"), QStringLiteral("MIN_QTY") },
            { QStringLiteral("id_produk_trigger"), 12 }, { QStringLiteral("trigger_qty"), 3.0 },
            { QStringLiteral("id_produk_reward"), 40 }, { QStringLiteral("reward_type"), QStringLiteral("GRATIS") },
            { QStringLiteral("hak_mode"), QStringLiteral("KELIPATAN") }, { QStringLiteral("is_active"), active },
            { QStringLiteral("urutan"), urutan },
            { QStringLiteral("created_at"), QStringLiteral("2025-01-02T03:04:05") } });
}

// Opens the picker behind the given button and takes the single match. The search text must narrow
// the list to exactly one product: "kopi" finds "Kopi Susu" but not "Roti Bakar". The click goes
// to the viewport because item rectangles are in its coordinates.
void pickFirst(const char *button, const QString &name)
{
    zt::ui::click(formPromoPage(), button);
    ShellSession::settle();
    auto *picker = zt::ui::topLevel<QDialog>(QStringLiteral("promoProdukPicker"));
    QVERIFY(picker);
    zt::ui::type(picker, "promoProdukCari", name);
    auto *list = zt::ui::need<QListWidget>(picker, "promoProdukList");
    QCOMPARE(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ShellSession::settle();
}

// Clears the field first, so the typed text replaces the old one and is not added to it. The text
// then goes in as typing, which live amount fields treat differently from a paste.
void setTextPromoPage(const char *name, const QString &text)
{
    auto *e = zt::ui::need<QLineEdit>(formPromoPage(), name);
    e->clear();
    zt::ui::type(e, text);
}

// Selects by the stored value behind the item, not by its label. findData() gives -1 for an
// unknown value, which would leave the box with no selection.
void choose(const char *name, const QString &value)
{
    auto *box = zt::ui::need<QComboBox>(formPromoPage(), name);
    box->setCurrentIndex(box->findData(value));
}

// Replaces the field's text with the whole text at once, as a paste does.
void pastePromoPage(const char *name, const QString &text)
{
    // insert() replaces the selected text, so selectAll() has to come first; otherwise the paste
    // would land at the cursor beside the old amount.
    auto *e = zt::ui::need<QLineEdit>(formPromoPage(), name);
    e->setFocus();
    e->selectAll();
    e->insert(text);
    ShellSession::settle();
}

// A new redeem-price rule on a minimum subtotal, its reward product chosen.
void openSubtotalRule(PromoBeliTebusSettingsPage *page)
{
    // No trigger product is picked, since a rule on the subtotal needs none. Both modes are chosen
    // here, before the caller enters the amounts that belong to them.
    page->openForm();
    ShellSession::settle();
    QVERIFY(formPromoPage());
    setTextPromoPage("promoNama", QStringLiteral("Promo Belanja"));
    pickFirst("promoProdukHadiah", QStringLiteral("roti"));
    choose("promoTriggerMode", QStringLiteral("MIN_NET"));
    choose("promoJenisHadiah", QStringLiteral("TEBUS_MURAH"));
}

// A new subtotal rule's form, filled: Rp 100.000 in the cart buys Roti Bakar
// for Rp 7.000.
PromoBeliTebusSettingsPage *openFilledSubtotalRule(MenuSession &s)
{
    // The product must exist before the form opens its picker, which is searched for "roti". Null
    // is returned if the page did not open, and callers check for it.
    ct::addProduk(localDb(), { { QStringLiteral("nama"), QStringLiteral("Roti Bakar") } });
    auto *page = pushScreen<PromoBeliTebusSettingsPage>(s, QStringLiteral("PromoBeliTebusSettingsPage"));
    if (!page)
        return nullptr;
    openSubtotalRule(page);
    setTextPromoPage("promoMinNet", QStringLiteral("100000"));
    setTextPromoPage("promoHargaTebus", QStringLiteral("7000"));
    return page;
}

} // namespace

class TstPromoPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // Runs after each data row as well, so a form left open by a failed check cannot be mistaken
    // for the next row's form.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // Each row gives the modes and the texts as entered, followed by what the table must hold. An
    // empty net text means that the subtotal field is left alone.
    void formStoresWhatTheModesMean_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("reward");
        QTest::addColumn<QString>("harga");
        QTest::addColumn<bool>("triggerStored");
        QTest::addColumn<double>("storedQty");
        QTest::addColumn<double>("storedNet");
        QTest::addColumn<double>("storedHarga");
        // The comma is the decimal sign, so "1,5" is stored as 1.5.
        QTest::newRow("qty with a comma") << QStringLiteral("MIN_QTY") << QStringLiteral("1,5") << QString()
                                          << QStringLiteral("GRATIS") << QString() << true << 1.5 << 0.0 << 0.0;
        // The typed quantity is still stored as 2.0 in subtotal mode; it is the trigger product
        // that becomes null. "100.000" is read as 100000.
        QTest::newRow("subtotal drops the trigger")
            << QStringLiteral("MIN_NET") << QStringLiteral("2") << QStringLiteral("100.000")
            << QStringLiteral("TEBUS_MURAH") << QStringLiteral("5.000") << false << 2.0 << 100000.0 << 5000.0;
        // The point groups thousands, so "1.000" is 1000 and not 1.
        QTest::newRow("qty of a thousand as a shop writes it")
            << QStringLiteral("MIN_QTY") << QStringLiteral("1.000") << QString() << QStringLiteral("GRATIS")
            << QString() << true << 1000.0 << 0.0 << 0.0;
        // The price is typed while the redeem mode is selected, then the mode goes back to free.
        // The text stays in the hidden field, yet 0 must be stored.
        QTest::newRow("free ignores a typed price")
            << QStringLiteral("MIN_QTY") << QStringLiteral("3") << QString() << QStringLiteral("GRATIS")
            << QStringLiteral("7000") << true << 3.0 << 0.0 << 0.0;
    }
    void formStoresWhatTheModesMean()
    {
        QFETCH(QString, mode);
        QFETCH(QString, qty);
        QFETCH(QString, net);
        QFETCH(QString, reward);
        QFETCH(QString, harga);
        QFETCH(bool, triggerStored);
        QFETCH(double, storedQty);
        QFETCH(double, storedNet);
        QFETCH(double, storedHarga);
        MenuSession s(QStringLiteral("admin"));
        const qint64 kopi = ct::addProduk(localDb(), { { QStringLiteral("nama"), QStringLiteral("Kopi Susu") } });
        const qint64 roti = ct::addProduk(localDb(), { { QStringLiteral("nama"), QStringLiteral("Roti Bakar") } });
        auto *page = pushScreen<PromoBeliTebusSettingsPage>(s, QStringLiteral("PromoBeliTebusSettingsPage"));
        QVERIFY(page);
        // With no rules yet, the page shows its empty notice.
        QVERIFY(zt::ui::need<QLabel>(page, "promoKosong")->isVisible());
        zt::ui::click(page, "promoAturanBaru");
        ShellSession::settle();
        QVERIFY(formPromoPage());
        // The spaces around the name are there on purpose: the stored name must be "Promo Pagi"
        // without them.
        setTextPromoPage("promoNama", QStringLiteral("  Promo Pagi "));
        pickFirst("promoProdukTrigger", QStringLiteral("kopi"));
        pickFirst("promoProdukHadiah", QStringLiteral("roti"));
        // Typed under the other choices first: hidden fields keep their text.
        choose("promoJenisHadiah", QStringLiteral("TEBUS_MURAH"));
        setTextPromoPage("promoHargaTebus", harga);
        choose("promoJenisHadiah", reward);
        // Typed before the mode is set, so the subtotal row also has a quantity waiting in a field
        // that its mode does not use.
        setTextPromoPage("promoMinQty", qty);
        choose("promoTriggerMode", mode);
        if (!net.isEmpty())
            setTextPromoPage("promoMinNet", net);
        QVERIFY(formPromoPage()->previewText().startsWith(QStringLiteral("Contoh: ")));
        zt::saveScreenshot(formPromoPage(), QStringLiteral("promo_rule_form_") + mode.toLower());
        zt::ui::click(formPromoPage(), "promoFormSimpan");
        ShellSession::settle();
        // A successful save closes the form.
        QVERIFY(!formPromoPage());
        const Rows rows = localDb().query(QStringLiteral("SELECT * FROM promo_beli_tebus"));
        QCOMPARE(rows.size(), 1);
        const QVariantMap r = rows.first();
        QCOMPARE(r.value(QStringLiteral("nama")).toString(), QStringLiteral("Promo Pagi"));
        // The trigger product was picked in each row, so a null here shows that saving dropped it,
        // not that it was never chosen.
        QCOMPARE(r.value(QStringLiteral("id_produk_trigger")).isNull(), !triggerStored);
        if (triggerStored)
            QCOMPARE(r.value(QStringLiteral("id_produk_trigger")).toLongLong(), kopi);
        QCOMPARE(r.value(QStringLiteral("id_produk_reward")).toLongLong(), roti);
        QCOMPARE(r.value(QStringLiteral("trigger_qty")).toDouble(), storedQty);
        QCOMPARE(r.value(QStringLiteral("trigger_net")).toDouble(), storedNet);
        QCOMPARE(r.value(QStringLiteral("harga_tebus")).toDouble(), storedHarga);
        // A new rule starts switched on and with order 0.
        QCOMPARE(r.value(QStringLiteral("is_active")).toInt(), 1);
        QCOMPARE(r.value(QStringLiteral("urutan")).toInt(), 0);
        // The page has reloaded its own list after the save, without a call from the test.
        QCOMPARE(page->rules().size(), 1);
    }

    // A condition that cannot trigger is refused by a toast; a quantity the
    // quantity rule cannot read, by its message under the field.
    void formRefusesWhatCannotTrigger_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("underField");
        // "0" is a readable number, so it passes the quantity rule and is refused later by the
        // toast. An empty last column tells the test to look for that toast.
        QTest::newRow("qty 0") << QStringLiteral("MIN_QTY") << QStringLiteral("0")
                               << QStringLiteral("Min. qty harus > 0") << QString();
        QTest::newRow("qty not a number")
            << QStringLiteral("MIN_QTY") << QStringLiteral("abc")
            << QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5") << QStringLiteral("promoMinQtyError");
        // A point only groups thousands in a quantity: "1.5" is no quantity.
        QTest::newRow("qty with a point")
            << QStringLiteral("MIN_QTY") << QStringLiteral("1.5")
            << QStringLiteral("Masukkan jumlah, misalnya 1 atau 1,5 (titik hanya pemisah ribuan, desimal pakai koma)")
            << QStringLiteral("promoMinQtyError");
        // A minus sign gets a message of its own, apart from the one for unreadable text.
        QTest::newRow("qty negative") << QStringLiteral("MIN_QTY") << QStringLiteral("-2")
                                      << QStringLiteral("Jumlah tidak boleh negatif")
                                      << QStringLiteral("promoMinQtyError");
        QTest::newRow("subtotal 0") << QStringLiteral("MIN_NET") << QStringLiteral("0")
                                    << QStringLiteral("Min. total belanja harus > 0") << QString();
    }
    // Walks through the form's checks in order: the name, then the trigger product, then the
    // amount. Each save gets one step further because the step before has been filled in.
    void formRefusesWhatCannotTrigger()
    {
        QFETCH(QString, mode);
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        QFETCH(QString, underField);
        MenuSession s(QStringLiteral("admin"));
        ct::addProduk(localDb(), { { QStringLiteral("nama"), QStringLiteral("Kopi Susu") } });
        auto *page = pushScreen<PromoBeliTebusSettingsPage>(s, QStringLiteral("PromoBeliTebusSettingsPage"));
        page->openForm();
        ShellSession::settle();
        zt::ui::click(formPromoPage(), "promoFormSimpan");
        ShellSession::settle();
        QCOMPARE(toastOn(formPromoPage()), QStringLiteral("Nama promo wajib diisi"));
        setTextPromoPage("promoNama", QStringLiteral("Promo"));
        // The reward is filled in before the next save, so the missing trigger product is what
        // that save complains about.
        pickFirst("promoProdukHadiah", QStringLiteral("kopi"));
        zt::ui::click(formPromoPage(), "promoFormSimpan");
        ShellSession::settle();
        QCOMPARE(toastOn(formPromoPage()), QStringLiteral("Pilih produk trigger"));
        // The same product serves as trigger and reward, and the form allows it.
        pickFirst("promoProdukTrigger", QStringLiteral("kopi"));
        choose("promoTriggerMode", mode);
        setTextPromoPage(mode == QLatin1String("MIN_QTY") ? "promoMinQty" : "promoMinNet", amount);
        // The toast from the previous refusal may still be showing, so it is remembered. An
        // unchanged text afterwards shows that a message under the field did not come with a toast
        // of its own.
        const QString toastBefore = toastOn(formPromoPage());
        zt::ui::click(formPromoPage(), "promoFormSimpan");
        ShellSession::settle();
        QVERIFY(formPromoPage());
        if (underField.isEmpty()) {
            QCOMPARE(toastOn(formPromoPage()), refusal);
        } else {
            auto *error = zt::ui::need<QLabel>(formPromoPage(), qPrintable(underField));
            QVERIFY(error->isVisible());
            QCOMPARE(error->text(), refusal);
            QCOMPARE(toastOn(formPromoPage()), toastBefore);
            zt::saveScreenshot(formPromoPage(), QStringLiteral("promo_rule_qty_refused"));
        }
        // None of the three refused saves may have left a row behind.
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT COUNT(*) FROM promo_beli_tebus")).toInt(), 0);
    }

    // The redeem price and the minimum subtotal are live rupiah fields:
    // typed, "," starts a fraction that is dropped; pasted, the rupiah rule
    // reads the text.
    void amountsTypedAndPasted_data()
    {
        // Each row changes one of the two amounts. The other must keep the value the form was
        // filled with, 100000 for the subtotal or 7000 for the price, and both are compared.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("storedNet");
        QTest::addColumn<double>("storedHarga");
        const QString harga = QStringLiteral("promoHargaTebus");
        const QString net = QStringLiteral("promoMinNet");
        // Typed text stays on screen as entered, but the fraction does not count: "5.000,00" is
        // stored as 5000, not 500000.
        QTest::newRow("price typed with a fraction")
            << harga << false << QStringLiteral("5.000,00") << QStringLiteral("5.000,00") << 100000.0 << 5000.0;
        // A paste is rewritten as a whole, so the same text now shows as "5.000" while the stored
        // amount is the same.
        QTest::newRow("price pasted with a fraction")
            << harga << true << QStringLiteral("5.000,00") << QStringLiteral("5.000") << 100000.0 << 5000.0;
        // The currency sign is stripped, leaving "2.500" in the field and 2500 in the table.
        QTest::newRow("price pasted with Rp")
            << harga << true << QStringLiteral("Rp 2.500") << QStringLiteral("2.500") << 100000.0 << 2500.0;
        QTest::newRow("subtotal typed with a fraction")
            << net << false << QStringLiteral("50.000,00") << QStringLiteral("50.000,00") << 50000.0 << 7000.0;
        QTest::newRow("subtotal pasted with a fraction")
            << net << true << QStringLiteral("50.000,00") << QStringLiteral("50.000") << 50000.0 << 7000.0;
    }
    void amountsTypedAndPasted()
    {
        QFETCH(QString, field);
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(double, storedNet);
        QFETCH(double, storedHarga);
        MenuSession s(QStringLiteral("admin"));
        QVERIFY(openFilledSubtotalRule(s));
        // The bytes are kept in a named variable because constData() points into them and is used
        // several times below.
        const QByteArray name = field.toLatin1();
        if (pasted)
            pastePromoPage(name.constData(), text);
        else
            setTextPromoPage(name.constData(), text);
        QCOMPARE(zt::ui::need<QLineEdit>(formPromoPage(), name.constData())->text(), shown);
        // The message label is named after its field with "Error" added, and it stays hidden for
        // an amount that was accepted.
        QVERIFY(!zt::ui::need<QLabel>(formPromoPage(), qPrintable(field + QStringLiteral("Error")))->isVisible());
        zt::ui::click(formPromoPage(), "promoFormSimpan");
        ShellSession::settle();
        QVERIFY(!formPromoPage());
        const QVariantMap r = localDb().query(QStringLiteral("SELECT * FROM promo_beli_tebus")).first();
        QCOMPARE(r.value(QStringLiteral("trigger_net")).toDouble(), storedNet);
        QCOMPARE(r.value(QStringLiteral("harga_tebus")).toDouble(), storedHarga);
    }

    // A paste the rupiah rule refuses leaves the field as it was and says
    // why under it; nothing is stored until "Simpan", which then stores the
    // amounts shown, never 0.
    void refusedAmountPasteIsNeverZero_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString shape = QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
        // Ignoring the point here would turn 10000.50 into 1000050, a hundred times the price, so
        // the paste is refused.
        QTest::newRow("price with a decimal point")
            << QStringLiteral("promoHargaTebus") << QStringLiteral("10000.50") << shape;
        QTest::newRow("negative price") << QStringLiteral("promoHargaTebus") << QStringLiteral("-3")
                                        << QStringLiteral("Nominal tidak boleh negatif");
        // "." groups thousands: "1000.00" is no amount, never 100.000.
        QTest::newRow("subtotal with a decimal point")
            << QStringLiteral("promoMinNet") << QStringLiteral("1000.00") << shape;
        // Text without digits gets the same message as a badly grouped number.
        QTest::newRow("subtotal in words") << QStringLiteral("promoMinNet") << QStringLiteral("seratus ribu") << shape;
    }
    void refusedAmountPasteIsNeverZero()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        MenuSession s(QStringLiteral("admin"));
        QVERIFY(openFilledSubtotalRule(s));
        const QByteArray name = field.toLatin1();
        auto *edit = zt::ui::need<QLineEdit>(formPromoPage(), name.constData());
        // Taken after the form was filled, so it holds the field's own rendering of the amount,
        // and the refused paste must leave exactly that.
        const QString before = edit->text();
        pastePromoPage(name.constData(), text);
        QCOMPARE(edit->text(), before);
        auto *error = zt::ui::need<QLabel>(formPromoPage(), qPrintable(field + QStringLiteral("Error")));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), message);
        // The row's name goes into the file name with underscores for spaces, so "negative price"
        // ends in "negative_price" and rows do not overwrite each other's picture.
        zt::saveScreenshot(formPromoPage(),
            QStringLiteral("promo_rule_refused_") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        // The refusal happens at the paste, before any save, so the table is still empty.
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT COUNT(*) FROM promo_beli_tebus")).toInt(), 0);

        // The message under the field does not block saving, because the field still holds its
        // earlier valid amount. Both original amounts, 100000 and 7000, must arrive.
        zt::ui::click(formPromoPage(), "promoFormSimpan");
        ShellSession::settle();
        QVERIFY(!formPromoPage());
        const QVariantMap r = localDb().query(QStringLiteral("SELECT * FROM promo_beli_tebus")).first();
        QCOMPARE(r.value(QStringLiteral("trigger_net")).toDouble(), 100000.0);
        QCOMPARE(r.value(QStringLiteral("harga_tebus")).toDouble(), 7000.0);
    }

    // Goes to the edge from below: with nine rules the form for a new one opens, with ten it is
    // refused, while an existing rule can still be edited.
    void tenRulesAreTheLimitButEditingStaysOpen()
    {
        MenuSession s(QStringLiteral("admin"));
        // Odd numbers are switched on and even ones off. With the tenth rule also off, only five
        // are active when the limit strikes, so switched-off rules count too.
        for (int i = 1; i <= 9; ++i)
            addRule(QStringLiteral("Promo %1").arg(i), i % 2);
        auto *page = pushScreen<PromoBeliTebusSettingsPage>(s, QStringLiteral("PromoBeliTebusSettingsPage"));
        QVERIFY(page);
        page->openForm();
        ShellSession::settle();
        QVERIFY(formPromoPage());
        ShellSession::closeDialogs();
        // Switched off and with order 7, both different from what a new rule gets, so an edit that
        // reset them would be noticed.
        const qint64 last = addRule(QStringLiteral("Promo 10"), 0, 7);
        // The tenth rule was inserted behind the page's back, so the page has to read the table
        // again before its limit and edit button can reflect it.
        page->loadRules();
        zt::ui::click(page, "promoAturanBaru");
        ShellSession::settle();
        QVERIFY(!formPromoPage());
        QCOMPARE(toastOn(page), QStringLiteral("Maksimal 10 aturan"));
        zt::saveScreenshot(&s.app, QStringLiteral("promo_rules"));

        // Editing keeps the switch, the order and the creation time.
        zt::ui::click(page, qPrintable(QStringLiteral("promoRuleEdit_") + QString::number(last)));
        ShellSession::settle();
        QVERIFY(formPromoPage());
        // Shown as the quantity rule reads it back.
        QCOMPARE(zt::ui::need<QLineEdit>(formPromoPage(), "promoMinQty")->text(), QStringLiteral("3"));
        // No product has id 12, so the button falls back to the number.
        QCOMPARE(
            zt::ui::need<QPushButton>(formPromoPage(), "promoProdukTrigger")->text(), QStringLiteral("Produk #12  ›"));
        setTextPromoPage("promoNama", QStringLiteral("Promo Sepuluh"));
        zt::ui::click(formPromoPage(), "promoFormSimpan");
        ShellSession::settle();
        QVERIFY(!formPromoPage());
        const QVariantMap r
            = localDb().query(QStringLiteral("SELECT * FROM promo_beli_tebus WHERE id = ?"), { last }).first();
        // Only the name was changed. The rest must come back as inserted, including the trigger id
        // that matches no product.
        QCOMPARE(r.value(QStringLiteral("nama")).toString(), QStringLiteral("Promo Sepuluh"));
        QCOMPARE(r.value(QStringLiteral("is_active")).toInt(), 0);
        QCOMPARE(r.value(QStringLiteral("urutan")).toInt(), 7);
        QCOMPARE(r.value(QStringLiteral("created_at")).toString(), QStringLiteral("2025-01-02T03:04:05"));
        QCOMPARE(r.value(QStringLiteral("id_produk_trigger")).toLongLong(), 12);
    }

    // Follows one rule through its life on the page: its summary line, switching it off, a
    // cancelled deletion and a confirmed one.
    void summariesSwitchAndDelete()
    {
        MenuSession s(QStringLiteral("admin"));
        const qint64 id = addRule(QStringLiteral("Promo"));
        auto *page = pushScreen<PromoBeliTebusSettingsPage>(s, QStringLiteral("PromoBeliTebusSettingsPage"));
        QVERIFY(page);
        const QString suffix = QString::number(id);
        // The summary writes the quantity as "3.0", where the edit form shows "3". The repeating
        // mode adds "(kelipatan)" at the end.
        QCOMPARE(zt::ui::need<QLabel>(page, qPrintable(QStringLiteral("promoRuleRingkasan_") + suffix))->text(),
            QStringLiteral("Beli produk #12 min 3.0 → gratis #40 (kelipatan)"));
        // The summary needs just a map, so this case is checked without a stored row. The "SEKALI"
        // mode adds no ending.
        QCOMPARE(
            PromoBeliTebusSettingsPage::ruleSummary({ { QStringLiteral("trigger_mode"), QStringLiteral("MIN_NET") },
                { QStringLiteral("trigger_net"), 100000.0 }, { QStringLiteral("id_produk_reward"), 40 },
                { QStringLiteral("reward_type"), QStringLiteral("TEBUS_MURAH") },
                { QStringLiteral("harga_tebus"), 5000.0 }, { QStringLiteral("hak_mode"), QStringLiteral("SEKALI") } }),
            QStringLiteral("Belanja min Rp 100.000 → tebus #40 Rp 5.000"));
        // The rule was inserted as active, so one click must store 0.
        zt::ui::click(page, qPrintable(QStringLiteral("promoRuleAktif_") + suffix));
        ShellSession::settle();
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT is_active FROM promo_beli_tebus")).toInt(), 0);

        zt::ui::click(page, qPrintable(QStringLiteral("promoRuleHapus_") + suffix));
        ShellSession::settle();
        auto *confirm = zt::ui::topLevel<ShellDialog>(QStringLiteral("promoHapusDialog"));
        QVERIFY(confirm);
        // Cancelling closes the question and must leave the row in place.
        zt::ui::click(confirm, "promoHapusBatal");
        ShellSession::settle();
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT COUNT(*) FROM promo_beli_tebus")).toInt(), 1);
        zt::ui::click(page, qPrintable(QStringLiteral("promoRuleHapus_") + suffix));
        ShellSession::settle();
        // The deletion was asked for again, so this is a new dialog and has to be looked up again.
        zt::ui::click(zt::ui::topLevel<ShellDialog>(QStringLiteral("promoHapusDialog")), "promoHapusYa");
        ShellSession::settle();
        QCOMPARE(toastOn(page), QStringLiteral("Aturan dihapus"));
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT COUNT(*) FROM promo_beli_tebus")).toInt(), 0);
        // With the last rule gone, the empty notice returns, which shows that the page refreshed
        // itself and not only the table.
        QVERIFY(zt::ui::need<QLabel>(page, "promoKosong")->isVisible());
    }
};

// The class uses Q_OBJECT inside a source file, so its generated moc code has to be included after
// the class.
ZORVO_TEST(TstPromoPage)
#include "tst_promo_page.moc"
