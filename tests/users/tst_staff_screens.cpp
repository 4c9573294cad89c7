/*
 * Drives the list, form and menu screens for the two kinds of staff, pekerja and salesman, and
 * checks their effect in the database. Both kinds share the same page classes; a StaffKind object
 * supplies the table, texts, messages and whether there is a phone, so most tests run once per
 * kind. A test opens a session, signs in, seeds rows where it needs them and then opens the list,
 * which reads the table at that moment. From there it clicks cards and buttons, and compares the
 * toast, the screen on top and the stored rows.
 */
#include "database/row_values.h"
#include "formats/typed_number.h"
#include "repositories/base/base_pekerja_repository.h"
#include "repositories/base/base_salesman_repository.h"
#include "screens/users/card_list.h"
#include "screens/users/staff_pages.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"
#include "users/card_roles.h"
#include "users/staff_list_model.h"
#include "users_fixture.h"
#include "widgets/confirm_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using zt_users::settle;
using zt_users::UsersSession;

namespace {

// Any key other than "pekerja" gives salesman, so data rows have to spell the key exactly. The
// result is a reference to the kind's own object, not a copy.
const StaffKind &kindNamed(const QString &key)
{
    return key == QLatin1String("pekerja") ? StaffKind::pekerja() : StaffKind::salesman();
}

QString tableOf(const StaffKind &kind)
{
    return kind.key; // the tables are named after the kinds
}

// Reads the table directly and without a filter on is_active, so rows that the list hides after a
// delete are still found here.
Rows storedRows(UsersSession &s, const StaffKind &kind)
{
    return s.db().query(QStringLiteral("SELECT * FROM ") + tableOf(kind) + QStringLiteral(" ORDER BY id"));
}

// Stores three people whose percentages are 5.0, null and 12.5, so that the normal and the empty
// badge can both be checked. It writes through the kind and not through the screens, so no right
// is asked and it works for a cashier's session too. A list that is already open does not show the
// rows until it loads again.
void seed(const StaffKind &kind)
{
    const QList<QVariantMap> rows {
        { { QStringLiteral("nama"), QStringLiteral("Budi Santoso") },
            { QStringLiteral("alamat"), QStringLiteral("Jl. Mawar, Bandung") },
            { QStringLiteral("persentase_komisi"), 5.0 } },
        { { QStringLiteral("nama"), QStringLiteral("Ani") }, { QStringLiteral("alamat"), QStringLiteral("Cimahi") },
            { QStringLiteral("persentase_komisi"), QVariant() } },
        { { QStringLiteral("nama"), QStringLiteral("Citra") }, { QStringLiteral("alamat"), QStringLiteral("Garut") },
            { QStringLiteral("persentase_komisi"), 12.5 } },
    };
    // Phones are numbered in the order of the rows: Budi gets 081231, Ani 081232 and Citra 081233.
    // The search test relies on Ani's number.
    int n = 0;
    for (QVariantMap row : rows) {
        if (kind.hasPhone)
            row.insert(QStringLiteral("no_hp"), QStringLiteral("08123%1").arg(++n));
        kind.insert(row);
    }
}

// One page class serves both kinds; the name given to push() is what tells them apart.
StaffListPage *openList(UsersSession &s, const StaffKind &kind)
{
    return s.push<StaffListPage>(kind.screenClass);
}

// Finds the row by the name on the card, so the tests do not rely on the sort order. A position
// holds only until the list changes: look it up again after a search, an edit or a delete. The
// result is -1 if the name is not shown.
int shownRowOf(StaffListPage *page, const QString &nama)
{
    for (int r = 0; r < page->model()->rowCount(); ++r) {
        if (page->model()->index(r, 0).data().toString() == nama)
            return r;
    }
    return -1;
}

// With no button name the click lands in the middle of the card, otherwise in the middle of that
// button. It ends with settle(), so callers can check the result at once.
void clickCard(StaffListPage *page, int row, const QString &button = {})
{
    auto *list = zt::ui::need<CardListView>(page, "staffList");
    if (!list)
        return;
    const QRect r = button.isEmpty() ? list->visualRect(page->model()->index(row, 0)) : list->buttonRect(row, button);
    // The click goes to the viewport because an item view gives its rectangles in viewport
    // coordinates and takes its mouse events there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    settle();
}

} // namespace

// The data-driven tests take the kind as a text key and turn it into a StaffKind with kindNamed(),
// since a QFETCH column needs a plain value type.
class TstStaffScreens : public zt::TestCase {
    Q_OBJECT

private slots:
    // Runs after each data row, failed ones included. A delete question left open would otherwise
    // still be found by name in the next test.
    void cleanup()
    {
        zt_users::closeDialogs();
        zt::TestCase::cleanup();
    }

    // The percentage is read by the percent rule: what it refuses shows the
    // rule's message under the field and stores nothing; an empty field is 0.
    void formCases_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("nameError"); // empty: the name passes
        QTest::addColumn<QString>("percentError"); // empty: the percentage passes
        // Compared for accepted rows alone; in the refused rows the 0.0 is just a filler.
        QTest::addColumn<double>("stored");
        // Twelve cases for each of the two kinds make 24 rows.
        for (const char *kind : { "pekerja", "salesman" }) {
            const QString k = QString::fromLatin1(kind);
            const QString required = k == QLatin1String("pekerja") ? QStringLiteral("Nama pekerja wajib diisi")
                                                                   : QStringLiteral("Nama salesman wajib diisi");
            const QString unread = QStringLiteral("Masukkan persen 0 - 100");
            // The blanks around the name check that it is trimmed before it is stored.
            QTest::addRow("%s comma decimal", kind)
                << k << QStringLiteral(" Dodi ") << QStringLiteral("12,5") << QString() << QString() << 12.5;
            QTest::addRow("%s point decimal", kind)
                << k << QStringLiteral("Dodi") << QStringLiteral("12.5") << QString() << QString() << 12.5;
            QTest::addRow("%s with a spaced percent sign", kind)
                << k << QStringLiteral("Dodi") << QStringLiteral("12,5 %") << QString() << QString() << 12.5;
            QTest::addRow("%s with a percent sign", kind)
                << k << QStringLiteral("Dodi") << QStringLiteral("5%") << QString() << QString() << 5.0;
            QTest::addRow("%s empty percent", kind)
                << k << QStringLiteral("Dodi") << QString() << QString() << QString() << 0.0;
            // The upper limit itself is allowed; 150, further down, is refused.
            QTest::addRow("%s upper bound", kind)
                << k << QStringLiteral("Dodi") << QStringLiteral("100") << QString() << QString() << 100.0;
            QTest::addRow("%s letters", kind)
                << k << QStringLiteral("Dodi") << QStringLiteral("abc") << QString() << unread << 0.0;
            // A number with a thousands separator counts as unreadable. It gets the general
            // message and not the one about the maximum, although 1000.5 would be above 100.
            QTest::addRow("%s grouped", kind)
                << k << QStringLiteral("Dodi") << QStringLiteral("1.000,5") << QString() << unread << 0.0;
            // An ordinary number parser would read 1e1 as 10, which is in range, so this shows
            // that exponents are refused by their form.
            QTest::addRow("%s exponent", kind)
                << k << QStringLiteral("Dodi") << QStringLiteral(" 1e1 ") << QString() << unread << 0.0;
            QTest::addRow("%s above 100", kind) << k << QStringLiteral("Dodi") << QStringLiteral("150") << QString()
                                                << QStringLiteral("Persen maksimal 100%") << 0.0;
            // Like 150 above, this can be read as a number but is out of range, so it gets a
            // message of its own.
            QTest::addRow("%s negative", kind) << k << QStringLiteral("Dodi") << QStringLiteral("-1") << QString()
                                               << QStringLiteral("Persen tidak boleh negatif") << 0.0;
            // The percentage is valid here, so the error must appear under the name and the label
            // under the percentage must stay empty.
            QTest::addRow("%s blank name", kind)
                << k << QStringLiteral("   ") << QStringLiteral("5") << required << QString() << 0.0;
        }
    }
    // Fills in the add form once per row and checks one of two endings: the form stays open with
    // its errors and nothing stored, or it closes and leaves exactly one row.
    void formCases()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, percent);
        QFETCH(QString, nameError);
        QFETCH(QString, percentError);
        QFETCH(double, stored);
        const StaffKind &k = kindNamed(kind);
        UsersSession s;
        QVERIFY(s.signIn(QStringLiteral("owner")));
        StaffListPage *list = openList(s, k);
        QVERIFY(list);
        zt::ui::tap(zt::ui::need<QPushButton>(list, "staffAdd"));
        QWidget *form = s.app->currentScreen();
        QVERIFY(qobject_cast<StaffFormPage *>(form));
        // A new form starts at "0", so the row with an empty percentage really tests a cleared
        // field and not an untouched one.
        QCOMPARE(zt::ui::need<QLineEdit>(form, "staffPercent")->text(), QStringLiteral("0"));
        zt::ui::type(form, "staffName", name);
        zt::ui::type(form, "staffAddress", QStringLiteral(" Jl. Kenanga 3 "));
        if (k.hasPhone)
            zt::ui::type(form, "staffPhone", QStringLiteral(" 0813 99 "));
        zt::ui::type(form, "staffPercent", percent);
        zt::ui::tap(zt::ui::need<QPushButton>(form, "staffSave"));

        const Rows rows = storedRows(s, k);
        // One error is enough to refuse the save. Both labels are compared, so the field that
        // passed must show no message.
        if (!nameError.isEmpty() || !percentError.isEmpty()) {
            QVERIFY(rows.isEmpty());
            // A refused field is reported under the field itself, with no toast.
            QCOMPARE(s.toast(), QString());
            QCOMPARE(s.app->currentScreen(), form); // still open
            QCOMPARE(zt::ui::need<QLabel>(form, "staffNameError")->text(), nameError);
            QCOMPARE(zt::ui::need<QLabel>(form, "staffPercentError")->text(), percentError);
            // The refused text stays as it was typed, so the user can correct it.
            QCOMPARE(zt::ui::need<QLineEdit>(form, "staffPercent")->text(), percent);
            // The row builder refuses it as well, whoever calls it.
            if (!percentError.isEmpty())
                QVERIFY_THROWS_EXCEPTION(DbError, staff::formRow(k, name, {}, {}, percent, true));
            if (percent == QLatin1String("150"))
                zt::saveScreenshot(s.app.get(), QStringLiteral("staff_form_percent_refused_") + kind);
            return;
        }
        QCOMPARE(s.toast(), k.addedMessage);
        QCOMPARE(s.app->currentScreen(), list);
        QCOMPARE(rows.size(), 1);
        const Row &row = rows.first();
        QCOMPARE(row.value(QStringLiteral("nama")).toString(), name.trimmed());
        QCOMPARE(row.value(QStringLiteral("alamat")).toString(), QStringLiteral("Jl. Kenanga 3"));
        // The fallback is -1, so a missing percentage cannot pass for the 0.0 that an empty field
        // has to store.
        QCOMPARE(rowval::numberOr(row.value(QStringLiteral("persentase_komisi")), -1), stored);
        QCOMPARE(rowval::intOr(row.value(QStringLiteral("is_active"))), 1);
        // Blanks around the phone are cut and the one inside stays: " 0813 99 " is stored as "0813
        // 99". The kind with a phone also gets a readable created_at; for the other that column
        // stays null.
        if (k.hasPhone) {
            QCOMPARE(row.value(QStringLiteral("no_hp")).toString(), QStringLiteral("0813 99"));
            QVERIFY(IsoDate::parse(row.value(QStringLiteral("created_at")).toString()).isValid());
        } else {
            QVERIFY(row.value(QStringLiteral("created_at")).isNull());
        }
        // The list read the new row when the form closed.
        QCOMPARE(list->model()->rowCount(), 1);
    }

    // Enter in a field saves, as the button does; a phone number with
    // letters is refused under its field.
    void enterSavesAndThePhoneTakesDigits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pekerja") << QStringLiteral("pekerja");
        QTest::newRow("salesman") << QStringLiteral("salesman");
    }
    // Works with key events, because setting the text in code would not show that Return starts
    // the save.
    void enterSavesAndThePhoneTakesDigits()
    {
        QFETCH(QString, kind);
        const StaffKind &k = kindNamed(kind);
        UsersSession s;
        QVERIFY(s.signIn(QStringLiteral("owner")));
        StaffListPage *list = openList(s, k);
        QVERIFY(list);
        zt::ui::tap(zt::ui::need<QPushButton>(list, "staffAdd"));
        QWidget *form = s.app->currentScreen();
        QVERIFY(qobject_cast<StaffFormPage *>(form));
        auto *name = zt::ui::need<QLineEdit>(form, "staffName");
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Dodi"));
        if (k.hasPhone) {
            auto *phone = zt::ui::need<QLineEdit>(form, "staffPhone");
            phone->setFocus();
            // Return is pressed in the phone field with letters in it. The save is tried and
            // refused: no row, the same form on top and the reason under the field.
            QTest::keyClicks(phone, QStringLiteral("08ab"));
            QTest::keyClick(phone, Qt::Key_Return);
            settle();
            QVERIFY(storedRows(s, k).isEmpty());
            QCOMPARE(s.app->currentScreen(), form);
            QCOMPARE(zt::ui::need<QLabel>(form, "staffPhoneError")->text(),
                QStringLiteral("No. HP hanya boleh berisi angka"));
            // Cleared first, or the new digits would be added to the refused "08ab".
            phone->clear();
            QTest::keyClicks(phone, QStringLiteral("0812"));
        }
        auto *percent = zt::ui::need<QLineEdit>(form, "staffPercent");
        percent->setFocus();
        // The percentage keeps its starting "0". Return is pressed in another field than before,
        // so saving is not tied to the phone field.
        QTest::keyClick(percent, Qt::Key_Return);
        settle();
        const Rows rows = storedRows(s, k);
        // Exactly one row: the refused attempt left nothing behind, and one press of Return saves
        // once.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("nama")).toString(), QStringLiteral("Dodi"));
        if (k.hasPhone)
            QCOMPARE(rows.first().value(QStringLiteral("no_hp")).toString(), QStringLiteral("0812"));
        QCOMPARE(s.app->currentScreen(), list);
    }

    // Two engines and two kinds give four rows, as ids and numbers may come back in other types
    // from one engine than from the other.
    void listSearchEditAndDelete_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        for (const char *engine : { "sqlite", "mysql" }) {
            for (const char *kind : { "pekerja", "salesman" })
                QTest::addRow("%s %s", engine, kind) << QString::fromLatin1(engine) << QString::fromLatin1(kind);
        }
    }
    // One long run in which each step builds on the one before: 3 seeded rows, still 3 after the
    // edit, 4 once Eko is added, and 3 shown after Ani is deleted.
    void listSearchEditAndDelete()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        ZT_USERS_ENGINE(engine);
        const StaffKind &k = kindNamed(kind);
        UsersSession s(engine);
        QVERIFY(s.signIn(QStringLiteral("admin")));
        // Seeded before the page opens, because the list reads its rows on opening.
        seed(k);
        StaffListPage *page = openList(s, k);
        QVERIFY(page);
        auto *count = zt::ui::need<QLabel>(page, "staffCount");
        QCOMPARE(count->text(), QStringLiteral("3") + k.countSuffix);
        const int budi = shownRowOf(page, QStringLiteral("Budi Santoso"));
        const int ani = shownRowOf(page, QStringLiteral("Ani"));
        QVERIFY(budi >= 0 && ani >= 0);
        QCOMPARE(page->model()
                     ->index(budi, 0)
                     .data(card_roles::Badges)
                     .toList()
                     .first()
                     .toMap()
                     .value(QStringLiteral("text")),
            QVariant(k.badgePrefix + QStringLiteral("5.0%")));
        // Ani's percentage is null, which has to show the kind's own text for zero and not a
        // number.
        QCOMPARE(page->model()
                     ->index(ani, 0)
                     .data(card_roles::Badges)
                     .toList()
                     .first()
                     .toMap()
                     .value(QStringLiteral("text")),
            QVariant(k.badgeZero));
        zt::saveScreenshot(s.app.get(), QStringLiteral("staff_list_") + kind + u'_' + engine);

        // Search: trimmed, any case, over the kind's columns.
        auto *search = zt::ui::need<QLineEdit>(page, "staffSearch");
        zt::ui::type(search, QStringLiteral("  BANDUNG "));
        settle();
        // Just Budi's address, "Jl. Mawar, Bandung", contains the text, so the match comes from
        // the address and not from the name.
        QCOMPARE(page->model()->rowCount(), 1);
        QCOMPARE(count->text(), QStringLiteral("1") + k.countSuffix);
        if (k.hasPhone) {
            // Only Ani has 081232; the others end in 1 and 3. The kind without a phone skips this
            // step.
            zt::ui::type(search, QStringLiteral("081232"));
            settle();
            QCOMPARE(page->model()->rowCount(), 1);
            QCOMPARE(page->model()->index(0, 0).data().toString(), QStringLiteral("Ani"));
        }
        zt::ui::type(search, QStringLiteral("tidak ada"));
        settle();
        // A search without a match is not the same as an empty table: it has its own text and no
        // button for adding.
        QCOMPARE(page->model()->rowCount(), 0);
        QCOMPARE(zt::ui::need<QLabel>(page, "staffEmptyText")->text(), k.noMatchText);
        QVERIFY(!zt::ui::need<QPushButton>(page, "staffEmptyAdd")->isVisible());
        zt::saveScreenshot(s.app.get(), QStringLiteral("staff_no_match_") + kind + u'_' + engine);
        search->clear();
        settle();
        QCOMPARE(page->model()->rowCount(), 3);

        // Edit acts on the row of the card's id, whatever form the engine gives it in.
        const qint64 budiId = page->model()
                                  ->index(shownRowOf(page, QStringLiteral("Budi Santoso")), 0)
                                  .data(card_roles::RowId)
                                  .toLongLong();
        clickCard(page, shownRowOf(page, QStringLiteral("Budi Santoso")), QStringLiteral("edit"));
        QWidget *form = s.app->currentScreen();
        QVERIFY(qobject_cast<StaffFormPage *>(form));
        QCOMPARE(zt::ui::need<QLineEdit>(form, "staffName")->text(), QStringLiteral("Budi Santoso"));
        // The text is read back with the percent rule and not compared as a string, so the check
        // is about the value the form would save. If it cannot be read, -1 fails the check.
        QCOMPARE(TypedNumber::percent(zt::ui::need<QLineEdit>(form, "staffPercent")->text()).valueOr(-1), 5.0);
        zt::saveScreenshot(s.app.get(), QStringLiteral("staff_form_edit_") + kind + u'_' + engine);
        zt::ui::type(form, "staffName", QStringLiteral("Budi S"));
        zt::ui::tap(zt::ui::need<QPushButton>(form, "staffSave"));
        QCOMPARE(s.toast(), k.updatedMessage);
        QCOMPARE(s.app->currentScreen(), page);
        for (const Row &r : storedRows(s, k)) {
            // Comparing the two booleans checks both directions at once: the row with Budi's id
            // must have the new name, and no other row may have it.
            const bool edited = rowval::intOr(r.value(QStringLiteral("id"))) == budiId;
            QCOMPARE(r.value(QStringLiteral("nama")).toString() == QLatin1String("Budi S"), edited);
            // The percentage was not touched in the form, so saving the name must not change it.
            if (edited)
                QCOMPARE(rowval::numberOr(r.value(QStringLiteral("persentase_komisi"))), 5.0);
        }
        QVERIFY(shownRowOf(page, QStringLiteral("Budi S")) >= 0);

        // Back without saving still reads the list again.
        kindNamed(kind).insert(
            { { QStringLiteral("nama"), QStringLiteral("Eko") }, { QStringLiteral("persentase_komisi"), 0 } });
        // Without a button name the click is on the card itself, which opens the form just as
        // "edit" does.
        clickCard(page, shownRowOf(page, QStringLiteral("Ani")));
        QVERIFY(qobject_cast<StaffFormPage *>(s.app->currentScreen()));
        zt::ui::tap(zt::ui::need<QWidget>(s.app->currentScreen(), "staffFormBack"));
        QCOMPARE(s.app->currentScreen(), page);
        // The three seeded rows and Eko, who was stored behind the page's back. A list that
        // reloaded only after a save would still show 3.
        QCOMPARE(page->model()->rowCount(), 4);

        // Delete: "Batal" keeps the row; "Hapus" hides it and keeps it in its table.
        clickCard(page, shownRowOf(page, QStringLiteral("Ani")), QStringLiteral("delete"));
        auto *confirm = zt::ui::topLevel<ConfirmDialog>(QStringLiteral("staffDeleteDialog"));
        QVERIFY(confirm);
        QCOMPARE(confirm->windowTitle(), k.deleteTitle);
        QCOMPARE(zt::ui::need<QLabel>(confirm, "confirmMessage")->text(),
            k.deleteStart + QStringLiteral("Ani\"? Data ini tidak akan muncul lagi pada transaksi baru."));
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "confirmCancelButton"));
        // Cancelling leaves all four cards in place.
        QCOMPARE(page->model()->rowCount(), 4);
        clickCard(page, shownRowOf(page, QStringLiteral("Ani")), QStringLiteral("delete"));
        // A second dialog was opened by the second click, so its pointer is fetched again.
        confirm = zt::ui::topLevel<ConfirmDialog>(QStringLiteral("staffDeleteDialog"));
        QVERIFY(confirm);
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "confirmContinueButton"));
        QCOMPARE(s.toast(), k.deletedMessage);
        QCOMPARE(page->model()->rowCount(), 3);
        QCOMPARE(count->text(), QStringLiteral("3") + k.countSuffix);
        QCOMPARE(shownRowOf(page, QStringLiteral("Ani")), -1);
        // Without this flag a row really removed from the table would pass unnoticed, as the loop
        // would have nothing to check.
        bool found = false;
        for (const Row &r : storedRows(s, k)) {
            if (r.value(QStringLiteral("nama")).toString() == QLatin1String("Ani")) {
                found = true;
                QCOMPARE(rowval::intOr(r.value(QStringLiteral("is_active"))), 0);
            }
        }
        QVERIFY(found);
    }

    // Goes from the menu to each list and on to the form while both tables are empty, the state in
    // which the list itself offers to add the first person.
    void menuOpensBothListsAndAnEmptyListOffersAdding()
    {
        UsersSession s;
        QVERIFY(s.signIn(QStringLiteral("owner")));
        QWidget *menu = s.push<PekerjaSalesmanMenuPage>(QStringLiteral("PekerjaSalesmanMenuPage"));
        QVERIFY(menu);
        zt::saveScreenshot(s.app.get(), QStringLiteral("staff_menu"));
        for (const StaffKind *kind : { &StaffKind::pekerja(), &StaffKind::salesman() }) {
            zt::ui::tap(zt::ui::need<QPushButton>(menu, QStringLiteral("staffMenu_") + kind->key));
            auto *list = qobject_cast<StaffListPage *>(s.app->currentScreen());
            QVERIFY(list);
            // Compares addresses: the page must refer to the same StaffKind object that the menu
            // stands for, not to a copy or to the other kind.
            QCOMPARE(&list->kind(), kind);
            QCOMPARE(zt::ui::need<QLabel>(list, "staffEmptyText")->text(), kind->emptyText);
            auto *add = zt::ui::need<QPushButton>(list, "staffEmptyAdd");
            QVERIFY(add->isVisible());
            QCOMPARE(add->text(), kind->addText);
            zt::saveScreenshot(s.app.get(), QStringLiteral("staff_empty_") + kind->key);
            zt::ui::tap(add);
            QVERIFY(qobject_cast<StaffFormPage *>(s.app->currentScreen()));
            // The first pop leaves the form, the second the list. Each is followed by settle(), so
            // the menu is on top again before the next kind starts.
            s.app->pop();
            settle();
            s.app->pop();
            settle();
            QCOMPARE(s.app->currentScreen(), menu);
        }
    }

    // A commission is the owner's money: adding, editing and deleting
    // workers and salesmen pass administrators and owners alone, even for a
    // cashier granted every entry of the catalogue; the list stays readable.
    void changesPassOwnersAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("grantAll");
        QTest::addColumn<bool>("allowed");
        for (const char *kind : { "pekerja", "salesman" }) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("%s seeded cashier", kind) << k << QStringLiteral("zorvo") << false << false;
            // The decisive row: with every entry granted the cashier is still refused, so the
            // check must depend on the role and not on the grants.
            QTest::addRow("%s cashier granted everything", kind) << k << QStringLiteral("zorvo") << true << false;
            QTest::addRow("%s owner", kind) << k << QStringLiteral("owner") << false << true;
            QTest::addRow("%s admin", kind) << k << QStringLiteral("admin") << false << true;
        }
    }
    // Tries each way to a change in turn: the buttons, a tap on the card, and the form opened
    // directly for adding and for editing. At the end it counts what reached the table.
    void changesPassOwnersAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, role);
        QFETCH(bool, grantAll);
        QFETCH(bool, allowed);
        const StaffKind &k = kindNamed(kind);
        const QString noun = kind == QLatin1String("pekerja") ? QStringLiteral("Pekerja") : QStringLiteral("Salesman");
        UsersSession s;
        QVERIFY(s.signIn(role));
        if (grantAll) {
            // Switches on every id of the catalogue for the cashier role.
            QMap<qint64, bool> every;
            for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
                every.insert(p.id, true);
            PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, every);
            // Clears remembered answers, so the checks that follow see the new grants. Without it
            // a refusal might just come from an old answer.
            PermissionService::clearCache();
        }
        StaffListPage *page = openList(s, k);
        QVERIFY(page);
        // Nobody yet: the empty list offers adding to those who may add.
        QCOMPARE(zt::ui::need<QPushButton>(page, "staffEmptyAdd")->isVisible(), allowed);
        QCOMPARE(zt::ui::need<QPushButton>(page, "staffAdd")->isVisible(), allowed);

        seed(k);
        // The page read the table while it was still empty, so it has to load again to show the
        // seeded rows.
        page->loadData();
        settle();
        QCOMPARE(page->model()->rowCount(), 3); // readable by everyone
        auto *list = zt::ui::need<CardListView>(page, "staffList");
        // An empty rectangle means that the card has no such button, so it has to be empty exactly
        // for those who are not allowed.
        QCOMPARE(list->buttonRect(0, QStringLiteral("edit")).isEmpty(), !allowed);
        QCOMPARE(list->buttonRect(0, QStringLiteral("delete")).isEmpty(), !allowed);
        zt::saveScreenshot(s.app.get(),
            QStringLiteral("staff_list_") + kind + u'_' + role + (grantAll ? QStringLiteral("_granted") : QString()));

        // A tap on a card edits the row: refused in the action itself.
        const int budi = shownRowOf(page, QStringLiteral("Budi Santoso"));
        clickCard(page, budi);
        // Hiding the buttons does not stop a tap on the card itself, so the action has to refuse
        // on its own, with a toast and the list still on top.
        if (!allowed) {
            QCOMPARE(s.toast(), QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengubah ") + noun + u'.');
            QCOMPARE(s.app->currentScreen(), page);
        } else {
            QVERIFY(qobject_cast<StaffFormPage *>(s.app->currentScreen()));
            s.app->pop();
            settle();
        }

        // The form's save refuses too, however the form was reached.
        for (const bool editing : { false, true }) {
            // An empty map opens the form for a new person; the card's row map opens it for that
            // person.
            const QVariantMap row
                = editing ? page->model()->index(budi, 0).data(card_roles::RowMap).toMap() : QVariantMap();
            // Pushed directly, past the list and its hidden buttons, so the only thing left to
            // refuse is the save.
            s.app->push(new StaffFormPage(k, row));
            settle();
            QWidget *form = s.app->currentScreen();
            zt::ui::type(form, "staffName", QStringLiteral("Dodi"));
            zt::ui::type(form, "staffPercent", QStringLiteral("50"));
            zt::ui::tap(zt::ui::need<QPushButton>(form, "staffSave"));
            if (!allowed) {
                QCOMPARE(s.toast(),
                    QStringLiteral("Akses ditolak! Anda tidak memiliki izin ")
                        + (editing ? QStringLiteral("mengubah ") : QStringLiteral("menambah ")) + noun + u'.');
                // After a refusal the form stays open, so the test has to close it itself before
                // the next round. After a successful save it closes on its own.
                QCOMPARE(s.app->currentScreen(), form);
                if (editing)
                    zt::saveScreenshot(s.app.get(), QStringLiteral("staff_form_refused_rights_") + kind);
                s.app->pop();
                settle();
            } else {
                QCOMPARE(s.toast(), editing ? k.updatedMessage : k.addedMessage);
            }
        }
        const Rows rows = storedRows(s, k);
        int dodi = 0;
        for (const Row &r : rows) {
            if (r.value(QStringLiteral("nama")).toString() == QLatin1String("Dodi")) {
                ++dodi;
                QCOMPARE(rowval::numberOr(r.value(QStringLiteral("persentase_komisi"))), 50.0);
            }
        }
        // For an owner or admin the 3 seeded rows and the added one make 4, and two of them are
        // called Dodi: the added row and the edited one. For a cashier it stays at 3 rows and no
        // Dodi.
        QCOMPARE(rows.size(), allowed ? 4 : 3);
        QCOMPARE(dodi, allowed ? 2 : 0);
        for (const Row &r : rows)
            QCOMPARE(rowval::intOr(r.value(QStringLiteral("is_active"))), 1);
    }

    // Asked by an owner, confirmed once a cashier has the seat: the delete
    // asks again when it runs.
    void deleteIsRefusedWhenItRuns()
    {
        const StaffKind &k = StaffKind::salesman();
        UsersSession s;
        QVERIFY(s.signIn(QStringLiteral("owner")));
        seed(k);
        StaffListPage *page = openList(s, k);
        QVERIFY(page);
        // The question opens while the owner still has the right; the answer is given after the
        // change of user.
        clickCard(page, shownRowOf(page, QStringLiteral("Ani")), QStringLiteral("delete"));
        auto *confirm = zt::ui::topLevel<ConfirmDialog>(QStringLiteral("staffDeleteDialog"));
        QVERIFY(confirm);
        // The cashier signs in while the question is open; the page stays.
        s.auth().insertUser({ { QStringLiteral("username"), QStringLiteral("kasir") },
            { QStringLiteral("full_name"), QStringLiteral("Kasir") },
            { QStringLiteral("role"), QStringLiteral("zorvo") }, { QStringLiteral("pin"), QStringLiteral("4321") },
            { QStringLiteral("is_active"), 1 }, { QStringLiteral("created_at"), IsoDate::now() } });
        // A QPointer turns null when its object is destroyed, so the check after the sign-in shows
        // that the page, and with it the open question, has outlived the change of user.
        QPointer<StaffListPage> alive(page);
        QVERIFY(AuthService::loginWithUsernameAndPIN(QStringLiteral("kasir"), QStringLiteral("4321")));
        // Answers remembered for the owner must not decide for the cashier.
        PermissionService::clearCache();
        QVERIFY(alive);
        zt::ui::tap(zt::ui::need<QPushButton>(confirm, "confirmContinueButton"));
        QCOMPARE(s.toast(), QStringLiteral("Akses ditolak! Anda tidak memiliki izin menghapus Salesman."));
        // Every row is still active, Ani included, so the confirmed delete changed nothing.
        for (const Row &r : storedRows(s, k))
            QCOMPARE(rowval::intOr(r.value(QStringLiteral("is_active"))), 1);
    }

    // Covers the forms in which a stored percentage can arrive: a number, null, or a number as
    // text.
    void percentText_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("field");
        QTest::newRow("whole number") << QVariant(5.0) << QStringLiteral("5.0");
        QTest::newRow("fraction") << QVariant(12.5) << QStringLiteral("12.5");
        // Null gives a plain "0", the same text that a new form starts with, while the whole
        // number 5.0 keeps its decimal.
        QTest::newRow("null") << QVariant() << QStringLiteral("0");
        QTest::newRow("server text") << QVariant(QStringLiteral("7.5")) << QStringLiteral("7.5");
    }
    // Calls the conversion directly, without a session or a page, as it needs nothing but the
    // value.
    void percentText()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, field);
        QCOMPARE(staff::percentField(stored), field);
    }
};

// Registers the class with the test runner. As the class is declared in this .cpp file, its moc
// output has to be included after it.
ZORVO_TEST(TstStaffScreens)
#include "tst_staff_screens.moc"
