/*
 * Checks that an exception thrown by screen code ends as a toast and a console warning instead of
 * escaping. The first tests cover errorText(), which turns an exception into user text; the next
 * cover ScreenGuard::run() and ScreenGuard::slot(), which call a function and report what it
 * throws; the last covers popup callbacks that report the same way. throwAs() supplies the
 * exceptions, and a host window supplies the screen and finds the error toast. An expected warning
 * has to be announced before the action that causes it.
 */
#include "screenshot_ui.h"
#include "test_case.h"
#include "test_registry.h"

#include "host_window.h"

#include "database/db_error.h"
#include "screens/shell/shell_dialog.h"
#include "widgets/awesome_helper.h"
#include "widgets/confirm_dialog.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

namespace {

using ShellScreenGuard = zt_frame::HostWindow;

// Picks what throwAs() throws. An enum can stand in a data table, which a thrown object of varying
// type could not.
enum class Throw { Nothing, Db, Runtime, Unknown };

void throwAs(Throw what)
{
    switch (what) {
    case Throw::Nothing:
        return;
    case Throw::Db:
        throw DbError(QStringLiteral("Tabel produk terkunci"), QStringLiteral("5"));
    case Throw::Runtime:
        // The accented letter shows whether what() is decoded as UTF-8; plain ASCII would pass
        // under other encodings too.
        throw std::runtime_error("Berkas tidak bisa dibaca: é");
    case Throw::Unknown:
        // An int is not derived from std::exception, so only a catch (...) handler receives it.
        throw 42;
    }
}

} // namespace

// Makes the enum known to Qt's meta-type system, which test data columns rely on. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Throw)

class TstScreenGuard : public zt::TestCase {
    Q_OBJECT

private slots:
    void errorTextOfExceptions_data()
    {
        QTest::addColumn<Throw>("what");
        QTest::addColumn<QString>("text");
        QTest::newRow("DbError: its message") << Throw::Db << QStringLiteral("Tabel produk terkunci");
        QTest::newRow("runtime_error: what() as UTF-8")
            << Throw::Runtime << QStringLiteral("Berkas tidak bisa dibaca: é");
        QTest::newRow("no std::exception")
            << Throw::Unknown << QStringLiteral("Terjadi kesalahan yang tidak diketahui");
    }
    // Both forms of errorText() must agree for a std::exception. Anything else has no object to
    // pass by reference, so only the exception_ptr form applies.
    void errorTextOfExceptions()
    {
        QFETCH(Throw, what);
        QFETCH(QString, text);
        try {
            throwAs(what);
            // Reached only if throwAs() returned; without it, a row that throws nothing would pass
            // unchecked.
            QFAIL("nothing thrown");
        } catch (const std::exception &e) {
            QCOMPARE(errorText(e), text);
            QCOMPARE(errorText(std::current_exception()), text);
        } catch (...) {
            // std::current_exception() gives the exception only while it is being handled, so the
            // call belongs inside the catch block.
            QCOMPARE(errorText(std::current_exception()), text);
        }
    }

    // Rethrowing a null exception_ptr is undefined, so errorText() has to recognise this case and
    // give the general text.
    void errorTextOfNoException() { QCOMPARE(errorText(std::exception_ptr()), unknownErrorText()); }

    // A DbError whose message differs from what() (the message is the one
    // for the user) is shown by its message.
    void errorTextPrefersTheDbMessage()
    {
        // what() returns a text unlike the message, so the result shows which of the two was used.
        struct Wrapped : DbError {
            Wrapped()
                : DbError(QStringLiteral("Koneksi ke server terputus"), QStringLiteral("2013"))
            {
            }
            const char *what() const noexcept override { return "MySQL server has gone away"; }
        };
        QCOMPARE(errorText(Wrapped()), QStringLiteral("Koneksi ke server terputus"));
    }

    // "shown" is the expected prefix and error text joined together. Empty, it stands for success:
    // run() returns true and no toast appears.
    void runShowsTheError_data()
    {
        QTest::addColumn<Throw>("what");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("shown"); // empty: no toast

        QTest::newRow("DbError with the load prefix") << Throw::Db << QStringLiteral("Gagal memuat data: ")
                                                      << QStringLiteral("Gagal memuat data: Tabel produk terkunci");
        QTest::newRow("DbError without prefix") << Throw::Db << QString() << QStringLiteral("Tabel produk terkunci");
        QTest::newRow("runtime_error") << Throw::Runtime << QStringLiteral("Gagal menyimpan: ")
                                       << QStringLiteral("Gagal menyimpan: Berkas tidak bisa dibaca: é");
        QTest::newRow("unknown exception")
            << Throw::Unknown << QStringLiteral("Gagal memuat data: ")
            << QStringLiteral("Gagal memuat data: Terjadi kesalahan yang tidak diketahui");
        QTest::newRow("no error") << Throw::Nothing << QStringLiteral("Gagal memuat data: ") << QString();
    }
    void runShowsTheError()
    {
        QFETCH(Throw, what);
        QFETCH(QString, prefix);
        QFETCH(QString, shown);
        ShellScreenGuard shell(QSize(900, 560));
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));

        // The call names no origin, and the warning is then expected to start with "QWidget". A
        // message announced here but not printed makes the test fail, so this line is a check as
        // well.
        if (!shown.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("QWidget: ") + shown));
        // Tells a function that ran and failed from one that was not called at all; the result of
        // run() alone cannot.
        bool ran = false;
        const bool ok = ScreenGuard::run(
            shell.screen,
            [&] {
                ran = true;
                throwAs(what);
            },
            prefix);

        QVERIFY(ran);
        QCOMPARE(ok, shown.isEmpty());
        AwesomeToast *toast = shell.errorToast();
        if (shown.isEmpty()) {
            QVERIFY(!toast);
            // On success there is no toast to examine, and going on would dereference a null
            // pointer.
            return;
        }
        QVERIFY(toast);
        QCOMPARE(toast->title(), QStringLiteral("Gagal!"));
        QCOMPARE(toast->message(), shown);
        // Limited to one row because the file name is the same for each.
        if (what == Throw::Db && !prefix.isEmpty())
            zt::saveScreenshot(shell.window.get(), QStringLiteral("screen_guard_error_toast"));
    }

    void originLeadsTheConsoleLine()
    {
        ShellScreenGuard shell(QSize(900, 560));
        // The origin given as last argument takes the place of "QWidget", so the line reads
        // origin, colon, prefix, error text.
        QTest::ignoreMessage(QtWarningMsg, "KasirPage: Gagal memuat data: Tabel produk terkunci");
        ScreenGuard::run(
            shell.screen, [] { throwAs(Throw::Db); }, QStringLiteral("Gagal memuat data: "), "KasirPage");
        QVERIFY(shell.errorToast());
    }

    // Without a screen (closed meanwhile) the error is only logged.
    void noScreenOnlyLogs()
    {
        QTest::ignoreMessage(QtWarningMsg, "ScreenGuard: Tabel produk terkunci");
        // The result is still false, so a caller learns of the failure even with nowhere to show
        // it.
        QVERIFY(!ScreenGuard::run(nullptr, [] { throwAs(Throw::Db); }));
    }

    // slot() wraps a handler so that it can be connected to a signal directly. The wrapping
    // matters because Qt does not support exceptions that leave a slot and pass through its signal
    // code.
    void slotGuardsAConnectedHandler()
    {
        ShellScreenGuard shell(QSize(900, 560));
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
        auto *button = new QPushButton(QStringLiteral("Simpan"), shell.screen);
        button->setObjectName(QStringLiteral("saveButton"));
        auto *edit = new QLineEdit(shell.screen);
        edit->setObjectName(QStringLiteral("searchEdit"));
        auto *column = new QVBoxLayout(shell.screen);
        column->addWidget(button);
        column->addWidget(edit);

        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, shell.screen,
            ScreenGuard::slot(
                shell.screen,
                [&] {
                    ++clicks;
                    throwAs(Throw::Db);
                },
                QStringLiteral("Gagal menyimpan: ")));
        // One announcement covers one message, hence the repetition before the second click.
        QTest::ignoreMessage(QtWarningMsg, "QWidget: Gagal menyimpan: Tabel produk terkunci");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QVERIFY(shell.errorToast());
        QCOMPARE(shell.errorToast()->message(), QStringLiteral("Gagal menyimpan: Tabel produk terkunci"));
        // The screen stays usable: the next click runs the handler again.
        QTest::ignoreMessage(QtWarningMsg, "QWidget: Gagal menyimpan: Tabel produk terkunci");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 2);

        // A handler that takes the signal's argument gets it.
        QStringList typed;
        QObject::connect(
            edit, &QLineEdit::textEdited, shell.screen, ScreenGuard::slot(shell.screen, [&](const QString &text) {
                // Recorded before the throw, so the failing call counts too. Typing sends "a" and
                // then "ab", and only the second raises an error.
                typed << text;
                if (text == QLatin1String("ab"))
                    throw std::runtime_error("Pencarian gagal");
            }));
        QTest::ignoreMessage(QtWarningMsg, "QWidget: Pencarian gagal");
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QCOMPARE(typed, (QStringList { QStringLiteral("a"), QStringLiteral("ab") }));
        // The handler's own text has replaced the earlier saving error as the toast found on the
        // window.
        QCOMPARE(shell.errorToast()->message(), QStringLiteral("Pencarian gagal"));
    }

    // A guarded callback that outlives its screen does not run: what it
    // would work on went with the screen.
    void slotAfterTheScreenIsGone()
    {
        ShellScreenGuard shell(QSize(900, 560));
        auto *screen = new QWidget(shell.window.get());
        bool ran = false;
        auto guarded = ScreenGuard::slot(screen, [&ran] {
            ran = true;
            throwAs(Throw::Runtime);
        });
        // Deleted directly, not with deleteLater(), so the screen is already gone when the guarded
        // function is called.
        delete screen;
        guarded();
        QVERIFY(!ran);
        // The host window is still open, so a toast could have been shown; its absence means
        // nothing was reported.
        QVERIFY(!shell.errorToast());
    }

    // Actions of snack bars and dialogs run in the guard: their error is shown
    // over the window, not only written to the console.
    void callbackErrorsShowAToast_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("console");
        QTest::newRow("snack bar action") << QStringLiteral("snack") << QStringLiteral("SnackBar action: ");
        QTest::newRow("confirmation answer") << QStringLiteral("confirm") << QStringLiteral("AwesomeHelper.confirm: ");
        QTest::newRow("shell dialog button") << QStringLiteral("dialog") << QStringLiteral("ShellDialog: ");
    }
    void callbackErrorsShowAToast()
    {
        QFETCH(QString, where);
        QFETCH(QString, console);
        ShellScreenGuard shell(QSize(900, 560));
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
        int calls = 0;
        // Captures the counter by reference, so the copies handed to the popups all count in the
        // same variable, which outlives them.
        auto failing = [&calls] {
            ++calls;
            throw DbError(QStringLiteral("Gagal membuka pengaturan database"));
        };

        // Turns null when the popup is destroyed, which the wait near the end relies on. A plain
        // pointer would dangle there.
        QPointer<QWidget> popup;
        QPushButton *button = nullptr;
        if (where == QLatin1String("snack")) {
            SnackBar::Options options;
            // The bar has to be closed by its action, not by a timer.
            options.durationMs = 0;
            options.actionText = QStringLiteral("PENGATURAN DATABASE");
            options.action = failing;
            popup = SnackBar::show(shell.screen, QStringLiteral("Gagal membuat user: disk penuh"), options);
            button = popup->findChild<QPushButton *>(QStringLiteral("snackBarAction"));
        } else if (where == QLatin1String("confirm")) {
            // The answer arrives as a bool, and only "yes" raises the error.
            popup = AwesomeHelper::confirm(shell.screen, QStringLiteral("Reset Semua Permission?"),
                QStringLiteral("Tindakan ini tidak dapat dibatalkan."), [failing](bool yes) {
                    if (yes)
                        failing();
                });
            button = popup->findChild<QPushButton *>(QStringLiteral("confirmContinueButton"));
        } else {
            auto *dialog
                = new ShellDialog(QStringLiteral("Logout"), QStringLiteral("Yakin ingin keluar?"), shell.screen);
            dialog->addButton(QStringLiteral("Ya"), QStringLiteral("dialogYesButton"), failing);
            dialog->showOpen();
            popup = dialog;
            button = dialog->findChild<QPushButton *>(QStringLiteral("dialogYesButton"));
        }
        QVERIFY(button);

        QTest::ignoreMessage(QtWarningMsg, qPrintable(console + QStringLiteral("Gagal membuka pengaturan database")));
        QTest::mouseClick(button, Qt::LeftButton);

        // Exactly one call: the guard must neither skip the action nor run it again after the
        // error.
        QCOMPARE(calls, 1);
        AwesomeToast *toast = shell.errorToast();
        QVERIFY(toast);
        QCOMPARE(toast->message(), QStringLiteral("Gagal membuka pengaturan database"));
        QTRY_VERIFY(!popup); // the snack bar or dialog closed as usual
        QVERIFY(shell.errorToast()); // and the error stays shown
    }
};

ZORVO_TEST(TstScreenGuard)
#include "tst_screen_guard.moc"
