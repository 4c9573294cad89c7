/*
 * Exercises the opening dialog, the closing page and the menu entry that chooses between them, and
 * compares what they show with what the repository stored. A test first creates a ShellSession or
 * a MenuSession, because the helpers reach repositories, database and current user through shared
 * application state. Shifts are opened either through the dialog or directly by a helper when only
 * the closing matters. Failures are provoked on purpose, by a trigger, a renamed table, a missing
 * user or a refused paste, to check that the screen reports them and nothing wrong is stored.
 * ShellSession::settle separates an action from the check of its outcome.
 */
#include "database/database_provider.h"
#include "database/sqlite_database.h"
#include "menu_fixture.h"
#include "repositories/base/base_biaya_repository.h"
#include "repositories/base/base_kas_sesi_repository.h"
#include "screens/cash/buka_kas_dialog.h"
#include "screens/cash/cash_screens.h"
#include "screens/cash/tutup_kas_page.h"
#include "screenshot_ui.h"
#include "settings/device_settings_service.h"
#include "shell_fixture.h"
#include "test_case.h"
#include "test_registry.h"
#include "widgets/awesome_helper.h"
#include "widgets/awesome_toast.h"
#include "widgets/snack_bar.h"

#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

using zt_shell::ShellSession;

namespace {

BaseKasSesiRepository &shiftsCashShiftScreens()
{
    return AppRegistry::current()->get<BaseKasSesiRepository>();
}

Database &localDb()
{
    return DatabaseProvider::instance().database();
}

// Call this before building the opening dialog: the test that uses it expects the new type as the
// dialog's second row.
void addCashType(const QString &nama)
{
    AppRegistry::current()->get<BaseTransaksiRepository>().insertJenisKas(nama);
}

// Without a snack bar the result is an empty string, so a comparison with the expected message
// fails instead of dereferencing null.
QString snackOn(QWidget *w)
{
    SnackBar *s = SnackBar::current(w);
    return s ? s->text() : QString();
}

// The toast is looked up on the host that AwesomeHelper picks for the widget, not on the widget
// itself. No toast gives an empty string.
QString toastOn(QWidget *w)
{
    AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(w));
    return t ? t->message() : QString();
}

// Replaces the field's text with the whole text at once, as a paste does.
void paste(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    // With everything selected, insert replaces the old text in one edit, so the field's rule
    // judges the complete new text. Typing "-3" key by key would show it the "-" alone first.
    edit->insert(text);
    ShellSession::settle();
}

void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    // The field is emptied by a real key press, so it reacts as it would to a user. With an empty
    // text nothing more is typed, and the amount fields then fall back to "0".
    QTest::keyClick(edit, Qt::Key_Backspace);
    zt::ui::type(edit, text);
}

// An open shift of the signed-in user, opened an hour ago, with these floats.
KasSesi openShiftCashShiftScreens(const QList<QPair<QString, double>> &floats)
{
    KasSesi s;
    // Needs a signed-in user, because the optional is dereferenced without a check.
    s.userId = AuthService::currentUser()->id;
    s.waktuBuka = IsoDate::toText(QDateTime::currentDateTime().addSecs(-3600));
    s.createdAt = s.waktuBuka;
    QList<KasSesiPembayaran> figures;
    // The order of the list matters: tests expect the first float in row 0 of the closing page and
    // in pembayaran->at(0), the second in row 1.
    for (const auto &f : floats) {
        KasSesiPembayaran p;
        p.jenisKas = f.first;
        p.saldoAwal = f.second;
        figures << p;
    }
    shiftsCashShiftScreens().openSession(s, figures);
    // Read back from the repository, because tests use the stored id to find the shift again after
    // it was closed.
    return shiftsCashShiftScreens().getActiveSession(s.userId).value();
}

// Books an expense for today without passing a shift id. The caller runs it before any shift is
// open, so the amount can't be tied to a shift at that moment.
void spend(const QString &kas, int nominal)
{
    AppRegistry::current()->get<BaseBiayaRepository>().insertBiaya(
        { { QStringLiteral("tanggal"), QDate::currentDate().toString(Qt::ISODate) },
            { QStringLiteral("kategori"), QStringLiteral("Operasional") }, { QStringLiteral("deskripsi"), QString() },
            { QStringLiteral("nominal"), nominal }, { QStringLiteral("jenis_kas"), kas } });
}

} // namespace

class TstCashShiftScreens : public zt::TestCase {
    Q_OBJECT

private slots:
    // Covers the way from typed text to stored float, then the refusal of a second shift for the
    // same user.
    void openingStoresOneFloatPerCashType()
    {
        ShellSession session;
        QVERIFY(ShellSession::signIn(QStringLiteral("kasir1"), QStringLiteral("zorvo"), QStringLiteral("Kasir Satu")));
        addCashType(QStringLiteral("QRIS"));
        BukaKasDialog dialog;
        dialog.show();
        ShellSession::settle();
        auto *kas = zt::ui::need<QLineEdit>(&dialog, "bukaKasSaldo_0");
        // Row 1 exists because QRIS was added before the dialog was built.
        auto *qris = zt::ui::need<QLineEdit>(&dialog, "bukaKasSaldo_1");
        QCOMPARE(kas->text(), QStringLiteral("0"));
        retype(kas, QStringLiteral("2500000"));
        QCOMPARE(kas->text(), QStringLiteral("2.500.000"));
        // Emptied it shows 0, and a digit after a lone 0 replaces it.
        retype(qris, QString());
        QCOMPARE(qris->text(), QStringLiteral("0"));
        zt::ui::type(qris, QStringLiteral("5"));
        QCOMPARE(qris->text(), QStringLiteral("5"));
        // A letter is no digit, so the field goes back to "0" and QRIS is submitted with no float.
        retype(qris, QStringLiteral("x"));
        QCOMPARE(qris->text(), QStringLiteral("0"));
        zt::saveScreenshot(&dialog, QStringLiteral("cash_open_shift"));
        zt::ui::click(&dialog, "bukaKasSubmit");
        ShellSession::settle();
        // The dialog was opened with show, not exec, so its outcome is read from result after the
        // click.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const auto active = shiftsCashShiftScreens().getActiveSession(AuthService::currentUser()->id);
        QVERIFY(active);
        QCOMPARE(active->waktuBuka, active->createdAt);
        QCOMPARE(active->status, QStringLiteral("OPEN"));
        // QRIS gets a row too although its float is 0, so the count is 2 and not 1.
        QCOMPARE(active->pembayaran->size(), 2);
        QCOMPARE(active->pembayaran->at(0).jenisKas, QStringLiteral("Kas"));
        QCOMPARE(active->pembayaran->at(0).saldoAwal, 2500000.0);
        QCOMPARE(active->pembayaran->at(1).jenisKas, QStringLiteral("QRIS"));
        QCOMPARE(active->pembayaran->at(1).saldoAwal, 0.0);

        // While that shift is open a second one is refused and the dialog stays.
        BukaKasDialog again;
        again.show();
        ShellSession::settle();
        zt::ui::click(&again, "bukaKasSubmit");
        ShellSession::settle();
        QVERIFY(again.isVisible());
        QCOMPARE(snackOn(&again),
            QStringLiteral("Gagal membuka sesi: Masih ada sesi kas yang terbuka. Tutup sesi itu terlebih dahulu."));
        // The count stays at 1, which shows that the refused attempt left no half-written shift
        // behind.
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT COUNT(*) FROM kas_sesi")).toInt(), 1);
        // The button has to be usable again after a refusal, otherwise the user could not retry
        // without reopening the dialog.
        QVERIFY(zt::ui::need<QPushButton>(&again, "bukaKasSubmit")->isEnabled());
    }

    // Taps the same menu entry four times. What it opens depends on whether a shift is open: the
    // dialog on the first two taps, the closing page on the last two.
    void theMenuOpensThenClosesTheShift()
    {
        zt_shell::MenuSession s(QStringLiteral("admin"));
        QVERIFY(s.signedIn);
        // Kept to check later that leaving or saving the closing page returns to this very screen
        // and not to a new menu.
        QWidget *menu = s.app.currentScreen();
        const qint64 user = AuthService::currentUser()->id;

        zt::ui::type(s.page(), "menuSearchField", QStringLiteral("kas"));
        ShellSession::settle();
        QVERIFY(s.shownTitles().contains(QStringLiteral("Buka / Tutup Kas")));
        zt::saveScreenshot(&s.app, QStringLiteral("cash_menu_entries"));

        // No shift yet: the opening dialog; dismissing it opens nothing.
        s.tap(QStringLiteral("sesi_kas"));
        ShellSession::settle();
        // The dialog is a top-level window, so it is searched among those, while the closing page
        // further down becomes the app's current screen.
        auto *dialog = zt::ui::topLevel<BukaKasDialog>();
        QVERIFY(dialog);
        zt::ui::click(dialog, "bukaKasBatal");
        ShellSession::settle();
        QVERIFY(!zt::ui::topLevel<BukaKasDialog>());
        QVERIFY(!shiftsCashShiftScreens().getActiveSession(user));

        s.tap(QStringLiteral("sesi_kas"));
        ShellSession::settle();
        // Looked up afresh, because the dialog from the first tap is gone and the old pointer must
        // not be used.
        dialog = zt::ui::topLevel<BukaKasDialog>();
        QVERIFY(dialog);
        retype(zt::ui::need<QLineEdit>(dialog, "bukaKasSaldo_0"), QStringLiteral("150000"));
        zt::saveScreenshot(dialog, QStringLiteral("cash_open_shift_from_menu"));
        zt::ui::click(dialog, "bukaKasSubmit");
        ShellSession::settle();
        QVERIFY(!zt::ui::topLevel<BukaKasDialog>());
        QCOMPARE(shiftsCashShiftScreens().getActiveSession(user)->pembayaran->first().saldoAwal, 150000.0);

        // With the shift open: the closing page; leaving it keeps the shift.
        s.tap(QStringLiteral("sesi_kas"));
        ShellSession::settle();
        QVERIFY(qobject_cast<TutupKasPage *>(s.app.currentScreen()));
        zt::ui::click(s.app.currentScreen(), "tutupKasBack");
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), menu);
        QVERIFY(shiftsCashShiftScreens().getActiveSession(user));

        s.tap(QStringLiteral("sesi_kas"));
        ShellSession::settle();
        auto *page = qobject_cast<TutupKasPage *>(s.app.currentScreen());
        QVERIFY(page);
        zt::saveScreenshot(&s.app, QStringLiteral("cash_close_shift_from_menu"));
        // The count is left as the page filled it in, so this closes the shift without entering
        // anything.
        zt::ui::click(page, "tutupKasSimpan");
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), menu);
        QVERIFY(!shiftsCashShiftScreens().getActiveSession(user));
    }

    // The same user on two PCs: the menu of PC 2 opens a shift of its own
    // while hers runs on PC 1, and each PC's menu closes its own shift.
    void theMenuOpensAndClosesThisDevicesShift()
    {
        zt_shell::MenuSession s(QStringLiteral("admin"));
        QVERIFY(s.signedIn);
        const qint64 user = AuthService::currentUser()->id;
        // The device code has to be set before the shift is opened, since the helper does not put
        // one on the shift itself.
        DeviceSettingsService::instance().setKup(QStringLiteral("PC-1"));
        const KasSesi first = openShiftCashShiftScreens({ { QStringLiteral("Kas"), 100000 } });

        DeviceSettingsService::instance().setKup(QStringLiteral("PC-2"));
        zt::ui::type(s.page(), "menuSearchField", QStringLiteral("kas"));
        ShellSession::settle();
        s.tap(QStringLiteral("sesi_kas"));
        ShellSession::settle();
        // The shift on PC-1 is still open here. If the menu looked at the user alone, it would
        // show the closing page instead of the dialog.
        QVERIFY(!qobject_cast<TutupKasPage *>(s.app.currentScreen()));
        auto *dialog = zt::ui::topLevel<BukaKasDialog>();
        QVERIFY(dialog);
        retype(zt::ui::need<QLineEdit>(dialog, "bukaKasSaldo_0"), QStringLiteral("50000"));
        zt::ui::click(dialog, "bukaKasSubmit");
        ShellSession::settle();
        // Two shifts of this user are open now, and the lookup is expected to return the one of
        // the current device, PC-2.
        const auto second = shiftsCashShiftScreens().getActiveSession(user);
        QVERIFY(second && second->id != first.id);
        QCOMPARE(second->kup.value_or(QString()), QStringLiteral("PC-2"));
        QCOMPARE(second->pembayaran->first().saldoAwal, 50000.0);

        // Back on the first PC the same tap must lead to the closing page, because that device has
        // an open shift.
        DeviceSettingsService::instance().setKup(QStringLiteral("PC-1"));
        s.tap(QStringLiteral("sesi_kas"));
        ShellSession::settle();
        auto *page = qobject_cast<TutupKasPage *>(s.app.currentScreen());
        QVERIFY(page);
        zt::ui::click(page, "tutupKasSimpan");
        ShellSession::settle();
        // Both shifts are checked by id, as a lookup of the active shift would depend on the
        // device code set at that moment.
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT status FROM kas_sesi WHERE id = ?"), { *first.id }).toString(),
            QStringLiteral("CLOSED"));
        QCOMPARE(
            localDb().scalar(QStringLiteral("SELECT status FROM kas_sesi WHERE id = ?"), { *second->id }).toString(),
            QStringLiteral("OPEN"));
    }

    // The callback tells the caller whether a shift was opened or closed: true after opening one,
    // false after leaving the closing page with Back.
    void openCashShiftReportsWhatHappened()
    {
        zt_shell::MenuSession s(QStringLiteral("admin"));
        QList<bool> results;
        // Collects the answers in order, so the list shows both their values and how often the
        // callback ran.
        auto record = [&results](bool changed) { results << changed; };
        openCashShift(s.app.currentScreen(), record);
        ShellSession::settle();
        zt::ui::click(zt::ui::topLevel<BukaKasDialog>(), "bukaKasSubmit");
        ShellSession::settle();
        QCOMPARE(results, QList<bool>({ true }));

        openCashShift(s.app.currentScreen(), record);
        ShellSession::settle();
        zt::ui::click(s.app.currentScreen(), "tutupKasBack");
        ShellSession::settle();
        QCOMPARE(results, QList<bool>({ true, false }));

        // A failing lookup says so and opens nothing.
        QWidget *menu = s.app.currentScreen();
        // Without its table the shift lookup fails with a database error, which is the case needed
        // here.
        localDb().exec(QStringLiteral("ALTER TABLE kas_sesi RENAME TO kas_sesi_lama"));
        openCashShift(menu, record);
        ShellSession::settle();
        QCOMPARE(s.app.currentScreen(), menu);
        QVERIFY(!zt::ui::topLevel<BukaKasDialog>());
        AwesomeToast *t = AwesomeHelper::currentToast(AwesomeHelper::toastHost(menu));
        QVERIFY(t && t->message().startsWith(QStringLiteral("Gagal memuat data: ")));
        // Still two entries: a failed lookup does not call the callback at all, not even with
        // false.
        QCOMPARE(results.size(), 2);
        // The table gets its name back before the session ends, so the database is left as it was
        // found.
        localDb().exec(QStringLiteral("ALTER TABLE kas_sesi_lama RENAME TO kas_sesi"));
    }

    // The only test here that skips the sign-in, so the dialog finds no current user when it is
    // submitted.
    void openingWithoutAUserStoresNothing()
    {
        ShellSession session;
        BukaKasDialog dialog;
        dialog.show();
        ShellSession::settle();
        zt::ui::click(&dialog, "bukaKasSubmit");
        ShellSession::settle();
        QVERIFY(dialog.isVisible());
        QCOMPARE(snackOn(&dialog), QStringLiteral("Error: User tidak teridentifikasi"));
        QCOMPARE(localDb().scalar(QStringLiteral("SELECT COUNT(*) FROM kas_sesi")).toInt(), 0);
    }

    // Qt Test runs the test below once for each row. The expected cash is 100,000 - 1,500 =
    // 98,500, so a count of 103,500 is 5,000 over and 93,500 is 5,000 short. The colors are green
    // for an exact count, blue for more and red for less.
    void differenceFollowsTheCount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("color");
        QTest::newRow("exact") << QStringLiteral("98500") << QStringLiteral("Rp 0") << QColor(0x2e, 0x7d, 0x32);
        QTest::newRow("more") << QStringLiteral("103500") << QStringLiteral("+Rp 5.000") << QColor(0x15, 0x65, 0xc0);
        QTest::newRow("less") << QStringLiteral("93500") << QStringLiteral("-Rp 5.000") << QColor(0xc6, 0x28, 0x28);
    }
    void differenceFollowsTheCount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QColor, color);
        // Every row starts its own session. An expense carried over from the row before would
        // lower the expected cash to 97,000 instead of 98,500.
        ShellSession session;
        QVERIFY(ShellSession::signIn(QStringLiteral("kasir1"), QStringLiteral("zorvo"), QStringLiteral("Kasir Satu")));
        spend(QStringLiteral("Kas"), 1500); // an expense of the opening day lowers the expected cash
        TutupKasPage page(openShiftCashShiftScreens({ { QStringLiteral("Kas"), 100000 } }));
        page.resize(800, 900);
        page.show();
        ShellSession::settle();
        QCOMPARE(zt::ui::need<QLabel>(&page, "tutupKasSeharusnya_0")->text(), QStringLiteral("Rp 98.500"));
        QCOMPARE(zt::ui::need<QLabel>(&page, "tutupKasMutasi_0")->text(), QStringLiteral("-Rp 1.500"));
        auto *field = zt::ui::need<QLineEdit>(&page, "tutupKasAktual_0");
        // The count starts at the expected amount, so an untouched field means no difference.
        QCOMPARE(field->text(), QStringLiteral("98.500"));
        retype(field, typed);
        auto *diff = zt::ui::need<QLabel>(&page, "tutupKasSelisih_0");
        QCOMPARE(diff->text(), shown);
        // The color is read from a property of the label, which spares the test from parsing a
        // style sheet or comparing pixels.
        QCOMPARE(diff->property("selisihColor").value<QColor>(), color);
        // The row's tag is part of the name, so the three screenshots don't overwrite each other.
        zt::saveScreenshot(&page, QStringLiteral("cash_close_shift_") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // Saves twice from the same page: first against a database that refuses, then normally.
    // Expected, counted and difference are then checked for both cash types.
    void closingStoresThreeFiguresPerCashType()
    {
        ShellSession session;
        QVERIFY(ShellSession::signIn(QStringLiteral("kasir1"), QStringLiteral("zorvo"), QStringLiteral("Kasir Satu")));
        const KasSesi open
            = openShiftCashShiftScreens({ { QStringLiteral("Kas"), 100000 }, { QStringLiteral("QRIS"), 250.5 } });
        TutupKasPage page(open);
        page.resize(800, 1000);
        page.show();
        ShellSession::settle();
        QCOMPARE(zt::ui::need<QLabel>(&page, "tutupKasUser")->text(), QStringLiteral("Kasir Satu"));
        // A fractional expected balance starts the count rounded half away from zero.
        QCOMPARE(zt::ui::need<QLineEdit>(&page, "tutupKasAktual_1")->text(), QStringLiteral("251"));
        // Only the first row is recounted. The second keeps its rounded start value, so its half
        // rupiah of rounding ends up as a difference below.
        retype(zt::ui::need<QLineEdit>(&page, "tutupKasAktual_0"), QStringLiteral("95000"));
        QTest::keyClicks(zt::ui::need<QPlainTextEdit>(&page, "tutupKasCatatan"), QStringLiteral("Laci kurang"));
        QSignalSpy closed(&page, &TutupKasPage::sessionClosed);
        auto *save = zt::ui::need<QPushButton>(&page, "tutupKasSimpan");
        // A single & in a Qt button text marks a shortcut, so a visible one is written as && and
        // has to be turned back before comparing.
        QCOMPARE(save->text().replace(QStringLiteral("&&"), QStringLiteral("&")), QStringLiteral("SIMPAN & TUTUP KAS"));

        // A store error keeps the page, its entries and a usable button.
        localDb().exec(QStringLiteral("CREATE TRIGGER uji_gagal BEFORE UPDATE ON kas_sesi "
                                      "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END"));
        zt::ui::click(&page, "tutupKasSimpan");
        ShellSession::settle();
        QCOMPARE(snackOn(&page), QStringLiteral("Gagal menutup sesi: disk penuh"));
        QCOMPARE(closed.size(), 0);
        QVERIFY(zt::ui::need<QPushButton>(&page, "tutupKasSimpan")->isEnabled());
        // The typed 95,000 must survive the error, otherwise the cashier would have to count and
        // enter everything again.
        QCOMPARE(zt::ui::need<QLineEdit>(&page, "tutupKasAktual_0")->text(), QStringLiteral("95.000"));
        QCOMPARE(shiftsCashShiftScreens().getSessionById(*open.id)->status, QStringLiteral("OPEN"));
        zt::saveScreenshot(&page, QStringLiteral("cash_close_shift_failed"));

        // With the trigger gone the same page can save, without being rebuilt or filled in again.
        localDb().exec(QStringLiteral("DROP TRIGGER uji_gagal"));
        zt::ui::click(&page, "tutupKasSimpan");
        ShellSession::settle();
        // One signal in total: the failed attempt sent none, the second attempt one.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(snackOn(&page), QStringLiteral("Sesi berhasil ditutup"));
        const KasSesi s = shiftsCashShiftScreens().getSessionById(*open.id).value();
        QCOMPARE(s.status, QStringLiteral("CLOSED"));
        QCOMPARE(s.keterangan.value_or(QString()), QStringLiteral("Laci kurang"));
        QVERIFY(s.waktuTutup);
        QCOMPARE(s.pembayaran->size(), 2);
        QCOMPARE(s.pembayaran->at(0).saldoAkhirSistem, 100000.0);
        QCOMPARE(s.pembayaran->at(0).saldoAkhirAktual, 95000.0);
        // Counted minus expected: 95,000 - 100,000 = -5,000.
        QCOMPARE(s.pembayaran->at(0).selisih, -5000.0);
        QCOMPARE(s.pembayaran->at(1).saldoAwal, 250.5);
        // Only the count was rounded. The expected amount is stored as 250.5, so the difference is
        // 251 - 250.5 = 0.5.
        QCOMPARE(s.pembayaran->at(1).saldoAkhirSistem, 250.5);
        QCOMPARE(s.pembayaran->at(1).saldoAkhirAktual, 251.0);
        QCOMPARE(s.pembayaran->at(1).selisih, 0.5);
    }

    // A paste the rupiah rule refuses in the opening float or the closing
    // count leaves the amount as it was and says why; the amount stored is
    // the one shown.
    void refusedPasteSaysWhy_data()
    {
        // Selects the screen under test: false for the opening dialog, true for the closing page.
        QTest::addColumn<bool>("closing");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        const QString shape = QStringLiteral("Masukkan nominal rupiah, misalnya 15.000");
        const QString negative = QStringLiteral("Nominal tidak boleh negatif");
        // A dot groups thousands here. Just dropping it would turn 10000.50 into 1,000,050, so the
        // paste is refused as a whole.
        QTest::newRow("opening, decimal point") << false << QStringLiteral("10000.50") << shape;
        QTest::newRow("opening, negative") << false << QStringLiteral("-3") << negative;
        QTest::newRow("closing, decimal point") << true << QStringLiteral("10000.50") << shape;
        QTest::newRow("closing, negative") << true << QStringLiteral("-3") << negative;
    }
    void refusedPasteSaysWhy()
    {
        QFETCH(bool, closing);
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        ShellSession session;
        QVERIFY(ShellSession::signIn(QStringLiteral("kasir1"), QStringLiteral("zorvo"), QStringLiteral("Kasir Satu")));
        // Turns the row's tag into part of a file name: "opening, decimal point" becomes
        // "opening_decimal_point". The comma with its space goes first, since replacing spaces
        // first would leave "opening,_decimal_point".
        const QString tag = QString::fromLatin1(QTest::currentDataTag())
                                .replace(QStringLiteral(", "), QStringLiteral("_"))
                                .replace(u' ', u'_');
        if (!closing) {
            BukaKasDialog dialog;
            dialog.show();
            ShellSession::settle();
            auto *kas = zt::ui::need<QLineEdit>(&dialog, "bukaKasSaldo_0");
            // An amount other than the initial 0 is needed, so that a kept amount can be told from
            // a field that was reset.
            retype(kas, QStringLiteral("150000"));
            paste(kas, pasted);
            QCOMPARE(kas->text(), QStringLiteral("150.000"));
            QCOMPARE(toastOn(&dialog), message);
            zt::saveScreenshot(&dialog, QStringLiteral("cash_open_refused_") + tag);
            zt::ui::click(&dialog, "bukaKasSubmit");
            ShellSession::settle();
            const auto active = shiftsCashShiftScreens().getActiveSession(AuthService::currentUser()->id);
            QVERIFY(active);
            QCOMPARE(active->pembayaran->at(0).saldoAwal, 150000.0);
            // The opening case ends here, and what follows applies to the closing page alone.
            return;
        }
        const KasSesi open = openShiftCashShiftScreens({ { QStringLiteral("Kas"), 100000 } });
        TutupKasPage page(open);
        page.resize(800, 900);
        page.show();
        ShellSession::settle();
        auto *count = zt::ui::need<QLineEdit>(&page, "tutupKasAktual_0");
        // Differs from the 100,000 the page fills in, so a paste that reset the count to the
        // expected amount would be noticed.
        retype(count, QStringLiteral("95000"));
        paste(count, pasted);
        QCOMPARE(count->text(), QStringLiteral("95.000"));
        QCOMPARE(toastOn(&page), message);
        // 95,000 - 100,000 = -5,000: the difference still follows the kept count and not the
        // refused text.
        QCOMPARE(zt::ui::need<QLabel>(&page, "tutupKasSelisih_0")->text(), QStringLiteral("-Rp 5.000"));
        zt::saveScreenshot(&page, QStringLiteral("cash_close_refused_") + tag);
        zt::ui::click(&page, "tutupKasSimpan");
        ShellSession::settle();
        const KasSesi s = shiftsCashShiftScreens().getSessionById(*open.id).value();
        QCOMPARE(s.status, QStringLiteral("CLOSED"));
        // The refused paste does not block closing, and the amount stored is the one that stayed
        // in the field.
        QCOMPARE(s.pembayaran->at(0).saldoAkhirAktual, 95000.0);
    }
};

ZORVO_TEST(TstCashShiftScreens)
#include "tst_cash_shift_screens.moc"
