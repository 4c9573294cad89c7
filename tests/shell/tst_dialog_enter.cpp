// Enter in a field of the program's form dialogs keeps what was typed: it
// saves, never picks "Batal", and each dialog has a title of its own.
#include "menu_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "database/database_provider.h"
#include "widgets/dialog_guard.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

// Runs real form screens inside the app window for the saving cases, and bare QDialogs for the
// rules of DialogGuard. The bare dialogs install the guard themselves, as they run without a
// MenuSession.
class TstDialogEnter : public zt::TestCase {
    Q_OBJECT

private slots:
    // Closes what a failed check left open, so that the next row does not find an old form under
    // the same object name.
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    // The category and unit rows share the button and dialog names, so the title and the table
    // counted in "stored" are what tell them apart.
    void enterInAFieldSaves_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("open"); // the button that opens the form
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("fields"); // objectName=text; Enter in the last
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stored"); // counts the saved row
        // Two fields, so Enter is pressed in the phone number after the name has been filled in.
        QTest::newRow("customer") << QStringLiteral("PelangganPage") << QStringLiteral("pelangganTambah")
                                  << QStringLiteral("pelangganForm")
                                  << QStringList { QStringLiteral("pelangganNama=Bu Sari"),
                                         QStringLiteral("pelangganHp=0812999") }
                                  << QStringLiteral("Tambah Pelanggan")
                                  << QStringLiteral("SELECT COUNT(*) FROM konsumen WHERE nama = 'Bu Sari'");
        QTest::newRow("category") << QStringLiteral("KategoriPage") << QStringLiteral("masterAdd")
                                  << QStringLiteral("masterFormDialog")
                                  << QStringList { QStringLiteral("masterFormNama=Minuman") }
                                  << QStringLiteral("Tambah Kategori")
                                  << QStringLiteral("SELECT COUNT(*) FROM kategori_produk WHERE nama = 'Minuman'");
        QTest::newRow("unit") << QStringLiteral("SatuanPage") << QStringLiteral("masterAdd")
                              << QStringLiteral("masterFormDialog")
                              << QStringList { QStringLiteral("masterFormNama=DUS") } << QStringLiteral("Tambah Satuan")
                              << QStringLiteral("SELECT COUNT(*) FROM satuan_produk WHERE nama = 'DUS'");
    }
    // Opens the screen, fills in the form, presses Enter in the last field and then counts the row
    // in the database, so a dialog that closes without saving fails as well.
    void enterInAFieldSaves()
    {
        QFETCH(QString, screen);
        QFETCH(QString, open);
        QFETCH(QString, dialog);
        QFETCH(QStringList, fields);
        QFETCH(QString, title);
        QFETCH(QString, stored);
        MenuSession s(QStringLiteral("admin"));
        s.app.push(ScreenCatalog::create(screen));
        ShellSession::settle();
        QWidget *page = s.app.currentScreen();
        QVERIFY(page);
        zt::ui::click(zt::ui::need<QPushButton>(page, qPrintable(open)));
        ShellSession::settle();
        // A QPointer, because the form may be deleted when it closes; the check after Enter
        // accepts both a deleted and a hidden form.
        QPointer<QDialog> form = zt::ui::topLevel<QDialog>(dialog);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), title);
        QLineEdit *last = nullptr;
        for (const QString &f : fields) {
            // Split at "=", with only the first two parts used, so a text in the table must not
            // contain "=" itself.
            const QStringList parts = f.split(u'=');
            last = zt::ui::need<QLineEdit>(form, qPrintable(parts.at(0)));
            zt::ui::type(last, parts.at(1));
        }
        last->setFocus();
        QTest::keyClick(last, Qt::Key_Return);
        ShellSession::settle();
        QVERIFY(!form || !form->isVisible());
        // Exactly one row: 0 would mean that Enter cancelled, 2 that it saved twice.
        QCOMPARE(DatabaseProvider::instance().database().scalar(stored).toInt(), 1);
    }

    // Confirmations without a field keep their own default; cancelling
    // buttons are known by their text.
    void cancellingTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cancels");
        QTest::newRow("Batal") << QStringLiteral("Batal") << true;
        QTest::newRow("&Batal") << QStringLiteral("&Batal") << true;
        QTest::newRow("TUTUP") << QStringLiteral("TUTUP") << true;
        QTest::newRow("Simpan") << QStringLiteral("Simpan") << false;
        QTest::newRow("Batalkan Transaksi") << QStringLiteral("Batalkan Transaksi") << false;
    }
    void cancellingTexts()
    {
        QFETCH(QString, text);
        // QTEST compares the result with the column of that name in the current row.
        QTEST(DialogGuard::cancels(text), "cancels");
    }

    void confirmationWithoutFieldsKeepsItsDefault()
    {
        DialogGuard::install();
        QDialog d;
        // Created first, so Qt itself makes it the default when the dialog is shown; the guard
        // must not move the default to "Hapus".
        auto *cancel = new QPushButton(QStringLiteral("Batal"), &d);
        new QPushButton(QStringLiteral("Hapus"), &d);
        d.show();
        // Lets the guard react to the shown dialog before the default is read.
        QApplication::processEvents();
        QVERIFY(cancel->isDefault());
    }

    // A notice whose one button closes it is put away by Enter; a lone
    // "Batal" (a progress) is left to Escape, so a stray Enter stops nothing.
    void aNoticeClosesOnEnter_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Tutup") << QStringLiteral("Tutup") << true;
        QTest::newRow("OK") << QStringLiteral("OK") << true;
        QTest::newRow("Batal") << QStringLiteral("Batal") << false;
    }
    void aNoticeClosesOnEnter()
    {
        QFETCH(QString, button);
        QFETCH(bool, closes);
        DialogGuard::install();
        QDialog d;
        auto *only = new QPushButton(button, &d);
        // Every row connects its button to accept(), "Batal" too, so a dialog still visible after
        // Enter means that the button was not clicked.
        connect(only, &QPushButton::clicked, &d, &QDialog::accept);
        d.show();
        QApplication::processEvents();
        // The key goes to the dialog and not to the button, so a button that merely has the focus
        // is not what closes it.
        QTest::keyClick(&d, Qt::Key_Return);
        QCOMPARE(d.isVisible(), !closes);
    }
};

ZORVO_TEST(TstDialogEnter)
#include "tst_dialog_enter.moc"
