/*
 * Drives the category and unit screens through their widgets and compares what they show with what
 * the database holds. The hub page opens the lists, and one list page type serves both categories
 * and units, which is why the delete tests run the same steps for each with a different table and
 * product column. The helpers find dialogs and actions by object name, act on them and let the
 * application settle before the test reads toasts, labels or rows. Entry 1 of each table is the
 * default one, with rules of its own.
 */
#include "products_fixture.h"
#include "screens/products/kategori_satuan_hub_page.h"
#include "screens/products/master_list_page.h"
#include "screenshot_ui.h"
#include "test_registry.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace zt_products;

namespace {

// Gives the names in the order of the page's current rows, so an active search narrows the result
// too.
QStringList names(const MasterListPage *page)
{
    QStringList out;
    for (const Row &r : page->rows())
        out << r.value(QStringLiteral("nama")).toString();
    return out;
}

// Null when no form is open, which the tests use to tell a saved form from a refused one.
QDialog *formDialog()
{
    return zt::ui::topLevel<QDialog>(QStringLiteral("masterFormDialog"));
}

// Fills the open form and presses save, whether or not the input will be accepted. A failed
// QVERIFY in here leaves just this helper; the calling test runs on with the failure recorded.
void fillForm(const QString &nama, const QString &deskripsi)
{
    QDialog *d = formDialog();
    QVERIFY(d);
    auto *n = zt::ui::need<QLineEdit>(d, "masterFormNama");
    // The name field is disabled for the default unit, and then nama is ignored. Otherwise the old
    // text is cleared first, because typing would add to it when an entry is edited.
    if (n->isEnabled()) {
        n->clear();
        zt::ui::type(n, nama);
    }
    auto *desc = zt::ui::need<QPlainTextEdit>(d, "masterFormDeskripsi");
    desc->setPlainText(deskripsi);
    zt::ui::click(d, "masterFormSimpan");
    ShellSession::settle();
}

// Fires the action directly by its object name, such as masterEdit_1, so no menu has to be opened
// first.
void trigger(QWidget *page, const QString &name)
{
    auto *a = page->findChild<QAction *>(name);
    QVERIFY2(a, qPrintable(name));
    a->trigger();
    ShellSession::settle();
}

// Reads a single number, the first value of the query's result.
qint64 count(const QString &sql, const QVariantList &args = {})
{
    return Session::db().scalar(sql, args).toLongLong();
}

} // namespace

// Each test builds its own Session as a local, so the application is gone again by the time
// cleanup runs.
class TstKategoriSatuan : public zt::TestCase {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, also after a failed one, which may have returned
    // with a dialog still open. Dialogs are closed before the base class does its own cleanup.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void hubCountsEveryActiveEntry()
    {
        Session s;
        for (int i = 0; i < 35; ++i)
            addKategori(QStringLiteral("K%1").arg(i));
        addKategori(QStringLiteral("Mati"), 0);
        // The expected numbers are read after the inserts, so entries already present in the
        // database are included and the inactive "Mati" is not.
        const qint64 activeKategori = count(QStringLiteral("SELECT COUNT(*) FROM kategori_produk WHERE is_active = 1"));
        const qint64 activeSatuan = count(QStringLiteral("SELECT COUNT(*) FROM satuan_produk WHERE is_active = 1"));
        auto *hub = s.push<KategoriSatuanHubPage>(QStringLiteral("KategoriSatuanHubPage"));
        QVERIFY(hub);
        QCOMPARE(zt::ui::need<QLabel>(hub, "hubKategoriSubtitle")->text(),
            QString::number(activeKategori)
                + QStringLiteral(" Kategori Tersedia • Kelompokkan produk berdasarkan jenis atau varian"));
        QVERIFY(zt::ui::need<QLabel>(hub, "hubSatuanSubtitle")
                    ->text()
                    .startsWith(QString::number(activeSatuan) + QStringLiteral(" Satuan Tersedia • ")));
        zt::saveScreenshot(&s.app, QStringLiteral("kategori_satuan_hub"));

        // Back from the unit list after adding one: the count follows.
        zt::ui::click(hub, "hubSatuan");
        ShellSession::settle();
        // The hub stays alive underneath while the list is on top, so its pointer can be used
        // again after going back.
        auto *satuan = qobject_cast<MasterListPage *>(s.app.currentScreen());
        QVERIFY(satuan);
        zt::ui::click(satuan, "masterAdd");
        ShellSession::settle();
        fillForm(QStringLiteral("  lusin "), QString());
        zt::ui::click(satuan, "masterBack");
        ShellSession::settle();
        // The label is looked up again and must show one more than the number taken before the
        // unit was added.
        QVERIFY(zt::ui::need<QLabel>(hub, "hubSatuanSubtitle")
                    ->text()
                    .startsWith(QString::number(activeSatuan + 1) + QStringLiteral(" Satuan Tersedia")));
    }

    // The steps build on each other: the unit added as KARDUS is renamed to KARTON, and that name
    // is what the duplicate at the end collides with. Changing one step means checking the later
    // ones.
    void unitFormRules()
    {
        Session s;
        auto *page = s.push<MasterListPage>(QStringLiteral("SatuanPage"));
        QVERIFY(page);
        // PCS, with id 1, comes first, carries the default label and has no delete action.
        QCOMPARE(names(page).first(), QStringLiteral("PCS"));
        QVERIFY(zt::ui::find<QLabel>(page, "masterDefault_1"));
        QVERIFY(!page->findChild<QAction *>(QStringLiteral("masterHapus_1")));

        zt::ui::click(page, "masterAdd");
        ShellSession::settle();
        // Three spaces count as an empty name. The form stays open with its message on the
        // dialog's own toast host, and the next fillForm call reuses that same dialog.
        fillForm(QStringLiteral("   "), QString());
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(formDialog()))->message(),
            QStringLiteral("Nama satuan harus diisi"));
        fillForm(QStringLiteral(" kardus "), QStringLiteral("  isi 12  "));
        // The form has closed, so the success message is now read from the page.
        QVERIFY(!formDialog());
        QCOMPARE(s.toast(), QStringLiteral("Satuan berhasil ditambahkan"));
        // The lookup also checks the stored form of the name: " kardus " has to be saved trimmed
        // and in capitals as KARDUS, or no row matches.
        const Row added
            = Session::db().queryOne(QStringLiteral("SELECT * FROM satuan_produk WHERE nama = 'KARDUS'")).value();
        QCOMPARE(added.value(QStringLiteral("deskripsi")).toString(), QStringLiteral("isi 12"));
        QVERIFY(!added.value(QStringLiteral("created_at")).toString().isEmpty());
        // Made long ago, so a new stamp could not pass for it.
        const QString createdAt = QStringLiteral("2024-01-02T03:04:05.678");
        Session::db().update(QStringLiteral("satuan_produk"), { { QStringLiteral("created_at"), createdAt } },
            QStringLiteral("id = ?"), { added.value(QStringLiteral("id")) });
        // The row was changed behind the page's back, so the page reads it again before the edit
        // starts from it.
        page->load();

        // An edit keeps the creation time.
        const QString id = added.value(QStringLiteral("id")).toString();
        trigger(page, QStringLiteral("masterEdit_") + id);
        fillForm(QStringLiteral("karton"), QString());
        QCOMPARE(s.toast(), QStringLiteral("Satuan berhasil diupdate"));
        const Row edited
            = Session::db().queryOne(QStringLiteral("SELECT * FROM satuan_produk WHERE id = ?"), { id }).value();
        QCOMPARE(edited.value(QStringLiteral("nama")).toString(), QStringLiteral("KARTON"));
        QCOMPARE(edited.value(QStringLiteral("created_at")).toString(), createdAt);

        // The default unit keeps its name; only its description changes.
        trigger(page, QStringLiteral("masterEdit_1"));
        QVERIFY(!zt::ui::need<QLineEdit>(formDialog(), "masterFormNama")->isEnabled());
        QVERIFY(zt::ui::find<QLabel>(formDialog(), "masterFormDefaultNote"));
        zt::saveScreenshot(formDialog(), QStringLiteral("satuan_form_default"));
        // The empty name is never typed, because fillForm skips the disabled field; the
        // description alone is entered.
        fillForm(QString(), QStringLiteral("Satuan dasar"));
        const Row pcs = Session::db().queryOne(QStringLiteral("SELECT * FROM satuan_produk WHERE id = 1")).value();
        QCOMPARE(pcs.value(QStringLiteral("nama")).toString(), QStringLiteral("PCS"));
        QCOMPARE(pcs.value(QStringLiteral("deskripsi")).toString(), QStringLiteral("Satuan dasar"));

        // A duplicate name is refused and the dialog keeps the input.
        zt::ui::click(page, "masterAdd");
        ShellSession::settle();
        // Typed in small letters, the name still clashes with the stored KARTON, since it is put
        // in capitals before it is compared.
        fillForm(QStringLiteral("karton"), QString());
        QVERIFY(formDialog());
        QCOMPARE(AwesomeHelper::currentToast(AwesomeHelper::toastHost(formDialog()))->message(),
            QStringLiteral("Gagal menyimpan: Satuan \"KARTON\" sudah ada."));
        QCOMPARE(zt::ui::need<QLineEdit>(formDialog(), "masterFormNama")->text(), QStringLiteral("KARTON"));
    }

    // Covers the search field and the default category, whose rules differ from those of the
    // default unit: its name may be edited, but it still cannot be deleted.
    void searchAndDefaultCategory()
    {
        Session s;
        const qint64 minuman = addKategori(QStringLiteral("Minuman"));
        addKategori(QStringLiteral("Makanan"));
        addProduk({ { QStringLiteral("kategori_id"), minuman } });
        auto *page = s.push<MasterListPage>(QStringLiteral("KategoriPage"));
        QVERIFY(zt::ui::find<QLabel>(page, "masterDefault_1"));
        zt::ui::type(page, "masterSearch", QStringLiteral("Minum"));
        // Part of a name is enough to match: "Minum" finds Minuman and leaves out Makanan.
        QCOMPARE(names(page), QStringList { QStringLiteral("Minuman") });
        QCOMPARE(zt::ui::need<QLabel>(page, QStringLiteral("masterCount_") + QString::number(minuman))->text(),
            QStringLiteral("1 produk"));
        zt::ui::need<QLineEdit>(page, "masterSearch")->clear();
        ShellSession::settle();
        // The two categories added above plus the default "Non Kategori".
        QCOMPARE(names(page).size(), 3);
        zt::saveScreenshot(&s.app, QStringLiteral("kategori_list"));

        trigger(page, QStringLiteral("masterEdit_1"));
        QVERIFY(zt::ui::need<QLineEdit>(formDialog(), "masterFormNama")->isEnabled());
        ShellSession::closeDialogs();
        // Called directly on the first row, the default category. The page answers with a toast
        // and opens no dialog.
        page->showDeleteDialog(page->rows().first());
        QCOMPARE(s.toast(),
            QStringLiteral("Kategori \"Non Kategori\" tidak dapat dihapus karena merupakan kategori default."));
        QVERIFY(!zt::ui::topLevel<QDialog>(QStringLiteral("masterDeleteDialog")));
    }

    // Deleting moves every product of the entry, archived ones too, even
    // when the list counts none.
    void deleteMovesEveryProduct_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("kategori") << QStringLiteral("KategoriPage");
        QTest::newRow("satuan") << QStringLiteral("SatuanPage");
    }
    void deleteMovesEveryProduct()
    {
        QFETCH(QString, screen);
        Session s;
        const bool kategori = screen == QLatin1String("KategoriPage");
        const QString column = kategori ? QStringLiteral("kategori_id") : QStringLiteral("satuan_id");
        const qint64 entry = kategori
            ? addKategori(QStringLiteral("Musiman"))
            : Session::db().insert(QStringLiteral("satuan_produk"),
                { { QStringLiteral("nama"), QStringLiteral("MUSIM") }, { QStringLiteral("is_active"), 1 } });
        // The entry's one product is archived, so the list shows 0 although a row still refers to
        // the entry.
        const qint64 archived = addProduk({ { column, entry }, { QStringLiteral("is_active"), 0 } });
        auto *page = s.push<MasterListPage>(screen);
        const QString id = QString::number(entry);
        QCOMPARE(zt::ui::need<QLabel>(page, QStringLiteral("masterCount_") + id)->text(), QStringLiteral("0 produk"));
        trigger(page, QStringLiteral("masterHapus_") + id);
        auto *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("masterDeleteDialog"));
        QVERIFY(dialog);
        // With a count of 0 the dialog has no such box, yet the delete must still move the
        // archived product.
        QVERIFY(!zt::ui::find<QWidget>(dialog, "masterDeleteBox"));
        zt::ui::click(dialog, "masterDeleteHapus");
        ShellSession::settle();
        QCOMPARE(s.toast(),
            kategori ? QStringLiteral("Kategori berhasil dihapus") : QStringLiteral("Satuan berhasil dihapus"));
        // The product ends up on id 1, the default category or unit.
        QCOMPARE(produkRow(archived).value(column).toLongLong(), 1);
        QVERIFY(!names(page).contains(kategori ? QStringLiteral("Musiman") : QStringLiteral("MUSIM")));
    }

    // A failure inside the delete changes nothing: products and the entry
    // stay as they were.
    void deleteFailureChangesNothing_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("failAt");
        QTest::newRow("kategori, moving products") << QStringLiteral("KategoriPage") << 1;
        QTest::newRow("kategori, removing entry") << QStringLiteral("KategoriPage") << 2;
        QTest::newRow("satuan, moving products") << QStringLiteral("SatuanPage") << 1;
        QTest::newRow("satuan, removing entry") << QStringLiteral("SatuanPage") << 2;
    }
    // Snapshots both tables, makes one statement of the delete fail and expects the tables to be
    // identical afterwards. When the removal fails, the products have already been moved, so
    // equality then shows that the move was rolled back.
    void deleteFailureChangesNothing()
    {
        QFETCH(QString, screen);
        QFETCH(int, failAt);
        Session s;
        const bool kategori = screen == QLatin1String("KategoriPage");
        const QString column = kategori ? QStringLiteral("kategori_id") : QStringLiteral("satuan_id");
        const QString table = kategori ? QStringLiteral("kategori_produk") : QStringLiteral("satuan_produk");
        const qint64 entry = kategori
            ? addKategori(QStringLiteral("Musiman"))
            : Session::db().insert(QStringLiteral("satuan_produk"),
                { { QStringLiteral("nama"), QStringLiteral("MUSIM") }, { QStringLiteral("is_active"), 1 } });
        addProduk({ { column, entry } });
        // An archived product beside the active one: the dialog counts 1, while the comparison
        // further down covers both rows.
        addProduk({ { column, entry }, { QStringLiteral("is_active"), 0 } });
        auto *page = s.push<MasterListPage>(screen);
        const QString id = QString::number(entry);
        trigger(page, QStringLiteral("masterHapus_") + id);
        auto *dialog = zt::ui::topLevel<QDialog>(QStringLiteral("masterDeleteDialog"));
        // The leading space matters: without it, a count such as 11 would pass as well.
        QVERIFY(zt::ui::need<QLabel>(dialog, "masterDeleteCount")->text().endsWith(QStringLiteral(" 1 produk")));
        zt::saveScreenshot(dialog, QStringLiteral("master_delete_dialog_") + (kategori ? u'k' : u's'));
        // Taken before the failure is set, so these reads are not among the counted statements.
        // Ordering by id keeps the two results comparable row by row.
        const Rows productsBefore = Session::db().query(QStringLiteral("SELECT * FROM produk ORDER BY id"));
        const Rows entriesBefore
            = Session::db().query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id"));
        // Count statements from the click: begin, move, remove, commit.
        Session::db().failStatementForTests(failAt + 1);
        zt::ui::click(dialog, "masterDeleteHapus");
        ShellSession::settle();
        // Reset before the queries below, so that the forced failure cannot hit the comparison
        // itself.
        Session::db().failStatementForTests(0);
        QVERIFY2(s.toast().startsWith(QStringLiteral("Error: ")), qPrintable(s.toast()));
        QCOMPARE(Session::db().query(QStringLiteral("SELECT * FROM produk ORDER BY id")), productsBefore);
        QCOMPARE(Session::db().query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id")),
            entriesBefore);
        // Categories keep the dialog open to try again; units close it.
        QCOMPARE(zt::ui::topLevel<QDialog>(QStringLiteral("masterDeleteDialog")) != nullptr, kategori);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it, as the next line does.
ZORVO_TEST(TstKategoriSatuan)
#include "tst_kategori_satuan.moc"
