/*
 * Tests the supplier page: its list and search, the form for adding and editing, the delete
 * question, and the permission that guards them. Each test starts a MenuSession, opens the page
 * from the menu through openPage, and then acts through widgets or through clicks at positions the
 * page reports for its row buttons. Results are read in three places: the toast, whether a dialog
 * is still open, and the pemasok table. A refused form stays open with its message, while an
 * accepted one closes and the message appears on the page.
 */
#include "../shell/menu_fixture.h"
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "formats/iso_date.h"
#include "screens/shell/shell_dialog.h"
#include "screens/stock/pemasok_page.h"
#include "widgets/awesome_toast.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// The database the page itself uses, so that rows added here show up in it and its writes can be
// checked directly.
Database &localDbPemasokPage()
{
    return DatabaseProvider::instance().database();
}

// Writes straight to the table, past the form and its phone check. It must be called before the
// page is opened if the list is to show the row.
qint64 addPemasokPemasokPage(const QString &nama, const QString &hp)
{
    return localDbPemasokPage().insert(QStringLiteral("pemasok"),
        { { QStringLiteral("nama"), nama }, { QStringLiteral("no_hp"), hp },
            { QStringLiteral("created_at"), IsoDate::now() } });
}

// Goes through the menu entry as a user does. The result is null when another screen came up, so
// callers check it before use.
PemasokPage *openPage(MenuSession &s)
{
    s.tap(QStringLiteral("pemasok"));
    ShellSession::settle();
    return qobject_cast<PemasokPage *>(s.app.currentScreen());
}

// The widget decides which window is searched for a toast: the form for a refusal, the page for a
// success. With no toast the text is empty.
QString toastOnPemasokPage(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

// Looked up anew at each call, so a null result means that the form is closed; the tests use
// !form() for exactly that.
QDialog *form()
{
    return zt::ui::topLevel<QDialog>(QStringLiteral("pemasokForm"));
}

// The form must be open. Both fields are cleared first because they may hold text from a refused
// try or from the supplier being edited. After the click the form may be gone, so callers ask
// form() again.
void fill(const QString &nama, const QString &hp)
{
    auto *n = zt::ui::need<QLineEdit>(form(), "pemasokNama");
    auto *h = zt::ui::need<QLineEdit>(form(), "pemasokHp");
    n->clear();
    h->clear();
    zt::ui::type(n, nama);
    zt::ui::type(h, hp);
    zt::ui::click(form(), "pemasokFormSimpan");
    ShellSession::settle();
}

// Edit and delete are areas drawn in a list row, not widgets of their own, so they are pressed by
// position. The point must be in viewport coordinates, which is where the click is sent.
void clickAt(PemasokPage *page, const QPoint &at)
{
    QTest::mouseClick(zt::ui::need<QListView>(page, "pemasokList")->viewport(), Qt::LeftButton, {}, at);
    ShellSession::settle();
}

// The condition is joined to the SQL text as it stands, while values go through the placeholders
// in args. Passing "1 = 1" counts the whole table.
int countWhere(const QString &where, const QVariantList &args)
{
    return localDbPemasokPage().scalar(QStringLiteral("SELECT COUNT(*) FROM pemasok WHERE ") + where, args).toInt();
}

// Sets every permission of the cashier role, not just the named ones: each id gets true when its
// "module.action" is in keys and false otherwise. An empty list therefore takes everything away.
// The cache is cleared last, so that the next check reads the new grants.
void grantToCashier(const QStringList &keys)
{
    QMap<qint64, bool> grants;
    for (const PermissionItem &p : PermissionService::getRolePermissions(PermissionService::kCashierRole))
        grants.insert(p.id, keys.contains(p.module + u'.' + p.action));
    PermissionService::bulkUpdateRolePermissions(PermissionService::kCashierRole, grants);
    PermissionService::clearCache();
}

} // namespace

class TstPemasokPage : public zt::TestCase {
    Q_OBJECT

private slots:
    // Forms and delete questions left open by a failed test are closed before the base cleanup,
    // because the next test finds its dialogs by name.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void everySupplierIsListedAndFound()
    {
        MenuSession s(QStringLiteral("admin"));
        // Makes "Toko 01" to "Toko 40" with phones 08120001 to 08120040. Zero padding keeps each
        // number the same length, so the searches below match exactly one row.
        for (int i = 1; i <= 40; ++i)
            addPemasokPemasokPage(QStringLiteral("Toko %1").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("0812%1").arg(i, 4, 10, QLatin1Char('0')));
        PemasokPage *page = openPage(s);
        QVERIFY(page);
        QCOMPARE(page->shownCount(), 40);
        zt::saveScreenshot(&s.app, QStringLiteral("suppliers_list"));
        // Lower case finds "Toko 39" by its name.
        zt::ui::type(page, "pemasokCari", QStringLiteral("toko 39"));
        ShellSession::settle();
        QCOMPARE(page->shownCount(), 1);
        zt::ui::need<QLineEdit>(page, "pemasokCari")->clear();
        // This can match by phone alone: 08120040 contains "0040", while the name "Toko 40" does
        // not.
        zt::ui::type(page, "pemasokCari", QStringLiteral("0040"));
        ShellSession::settle();
        QCOMPARE(page->shownCount(), 1);
        zt::ui::need<QLineEdit>(page, "pemasokCari")->clear();
        zt::ui::type(page, "pemasokCari", QStringLiteral("tidak ada"));
        ShellSession::settle();
        QVERIFY(zt::ui::need<QLabel>(page, "pemasokKosong")->isVisible());
    }

    // Enter in a field of "Tambah Pemasok" saves what was typed, never
    // closes the dialog as "Batal" would; the dialog has its own title.
    void enterInTheFormSaves_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("in the name") << QStringLiteral("pemasokNama");
        QTest::newRow("in the phone") << QStringLiteral("pemasokHp");
    }
    void enterInTheFormSaves()
    {
        QFETCH(QString, field);
        MenuSession s(QStringLiteral("admin"));
        PemasokPage *page = openPage(s);
        QVERIFY(page);
        zt::ui::click(page, "pemasokTambah");
        ShellSession::settle();
        QVERIFY(form());
        QCOMPARE(form()->windowTitle(), QStringLiteral("Tambah Pemasok"));
        zt::ui::type(zt::ui::need<QLineEdit>(form(), "pemasokNama"), QStringLiteral("Toko Makmur"));
        zt::ui::type(zt::ui::need<QLineEdit>(form(), "pemasokHp"), QStringLiteral("0857111"));
        // The field name comes from the data row. The temporary byte array lives until the end of
        // this statement, long enough for the lookup.
        auto *edit = zt::ui::need<QLineEdit>(form(), field.toLatin1().constData());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        ShellSession::settle();
        // A closed form is not enough, since "Batal" closes it as well; the count that follows
        // proves the supplier was stored.
        QVERIFY(!form());
        QCOMPARE(
            localDbPemasokPage()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM pemasok WHERE nama = 'Toko Makmur' AND no_hp = '0857111'"))
                .toInt(),
            1);
    }

    void addEditAndDeleteCheckThePhoneExactly()
    {
        MenuSession s(QStringLiteral("admin"));
        addPemasokPemasokPage(QStringLiteral("Agen Beras"), QStringLiteral("0812555"));
        PemasokPage *page = openPage(s);
        QVERIFY(page);

        zt::ui::click(page, "pemasokTambah");
        ShellSession::settle();
        QVERIFY(form());
        // A phone of blanks counts as empty, so the form refuses it and stays open.
        fill(QStringLiteral("Sumber Air"), QStringLiteral("   "));
        QCOMPARE(toastOnPemasokPage(form()), QStringLiteral("Nama & No HP wajib diisi."));
        // The blanks around the number are ignored in the comparison, so this is the phone that
        // Agen Beras already has.
        fill(QStringLiteral("Sumber Air"), QStringLiteral(" 0812555 "));
        QCOMPARE(toastOnPemasokPage(form()), QStringLiteral("Nomor HP sudah digunakan."));
        zt::saveScreenshot(form(), QStringLiteral("suppliers_form_taken_phone"));
        // A number that only contains a stored one is another number.
        fill(QStringLiteral("  Sumber Air  "), QStringLiteral("08125559"));
        QVERIFY(!form());
        QCOMPARE(toastOnPemasokPage(page), QStringLiteral("Pemasok berhasil ditambahkan."));
        // The name was typed with blanks on both sides and is found here without them, so it was
        // trimmed before it was stored.
        QCOMPARE(countWhere(QStringLiteral("nama = ? AND no_hp = ?"),
                     { QStringLiteral("Sumber Air"), QStringLiteral("08125559") }),
            1);
        QCOMPARE(page->shownCount(), 2);

        // Row 1 is "Sumber Air" (name order): its own phone is fine, another's is not.
        clickAt(page, page->editButtonRect(1).center());
        QCOMPARE(zt::ui::need<QLineEdit>(form(), "pemasokNama")->text(), QStringLiteral("Sumber Air"));
        // This phone belongs to Agen Beras. An edit has its own refusal text, different from the
        // one for a new supplier.
        fill(QStringLiteral("Sumber Air"), QStringLiteral("0812555"));
        QCOMPARE(toastOnPemasokPage(form()), QStringLiteral("No HP sudah digunakan Pemasok lain."));
        // The phone is left as it was and just the name changes. The check must leave out the row
        // being edited, or no supplier could be renamed.
        fill(QStringLiteral("Sumber Air Jaya"), QStringLiteral("08125559"));
        QVERIFY(!form());
        QCOMPARE(toastOnPemasokPage(page), QStringLiteral("Perubahan berhasil disimpan."));
        QCOMPARE(countWhere(QStringLiteral("nama = ?"), { QStringLiteral("Sumber Air Jaya") }), 1);

        // Row 0 is Agen Beras by name order. The question names both supplier and phone, so the
        // user can tell similar names apart.
        clickAt(page, page->deleteButtonRect(0).center());
        auto *confirm = zt::ui::topLevel<ShellDialog>(QStringLiteral("pemasokHapusDialog"));
        QVERIFY(confirm);
        QCOMPARE(confirm->messageText(), QStringLiteral("Yakin ingin menghapus Pemasok 'Agen Beras' (0812555)?"));
        zt::ui::click(confirm, "pemasokHapusYa");
        ShellSession::settle();
        QCOMPARE(toastOnPemasokPage(page), QStringLiteral("Pemasok berhasil dihapus."));
        // The renamed supplier is the one that remains, both in the table and in the list.
        QCOMPARE(countWhere(QStringLiteral("1 = 1"), {}), 1);
        QCOMPARE(page->shownCount(), 1);
    }

    void actionsNeedTheSupplierPermission_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("add") << QStringLiteral("add")
                             << QStringLiteral("Akses ditolak! Anda tidak memiliki izin menambah Pemasok.");
        QTest::newRow("edit") << QStringLiteral("edit")
                              << QStringLiteral("Akses ditolak! Anda tidak memiliki izin mengubah Pemasok.");
        QTest::newRow("delete") << QStringLiteral("delete")
                                << QStringLiteral("Akses ditolak! Anda tidak memiliki izin menghapus Pemasok.");
    }
    void actionsNeedTheSupplierPermission()
    {
        QFETCH(QString, action);
        QFETCH(QString, refusal);
        // This session's user is bound by the cashier role's grants, which the test changes before
        // and after the first press.
        MenuSession s(QStringLiteral("zorvo"));
        addPemasokPemasokPage(QStringLiteral("Agen Beras"), QStringLiteral("0812555"));
        // All grants are withdrawn, yet the page still opens: viewing the list does not need the
        // permission, the three actions do.
        grantToCashier({});
        PemasokPage *page = openPage(s);
        QVERIFY(page);
        // Button positions are asked for at each call, so the second press uses the row as it is
        // laid out then.
        auto act = [&] {
            if (action == QLatin1String("add"))
                zt::ui::click(page, "pemasokTambah");
            else
                clickAt(page,
                    action == QLatin1String("edit") ? page->editButtonRect(0).center()
                                                    : page->deleteButtonRect(0).center());
            ShellSession::settle();
        };
        act();
        QCOMPARE(toastOnPemasokPage(page), refusal);
        QVERIFY(!form() && !zt::ui::topLevel<ShellDialog>(QStringLiteral("pemasokHapusDialog")));
        // One permission covers add, edit and delete. The page was opened before the grant and is
        // not reopened, so the check must happen at the press and not when the page is built.
        grantToCashier({ QStringLiteral("pembelian.manage_supplier") });
        act();
        // Add and edit open the form, delete opens its question; either one shows that the action
        // went through.
        QVERIFY(form() || zt::ui::topLevel<ShellDialog>(QStringLiteral("pemasokHapusDialog")));
    }
};

ZORVO_TEST(TstPemasokPage)
#include "tst_pemasok_page.moc"
