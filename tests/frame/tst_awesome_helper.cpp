/*
 * Exercises AwesomeHelper on real windows: toasts of four kinds, the choice of the widget that
 * hosts them, and the confirm dialog with its yes or no answer. A typical toast test builds a
 * Shell, waits until it is exposed, calls the helper with the inner screen and looks for the toast
 * on the outer window, where it lands unless a nearer host is marked. Toasts and dialogs delete
 * themselves, so tests that outlive them hold a QPointer and let the event loop run until it turns
 * null.
 */
#include "screenshot_ui.h"
#include "test_registry.h"

#include "host_window.h"

#include "widgets/awesome_helper.h"
#include "widgets/confirm_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using Kind = AwesomeHelper::Kind;
Q_DECLARE_METATYPE(AwesomeHelper::Kind)

namespace {

using Shell = zt_frame::HostWindow;

// Counts a toast only if it is a direct child of host and still visible. A replaced toast that is
// hidden but not yet deleted is left out, so a result of one means one on screen, not one object.
QList<AwesomeToast *> visibleToasts(QWidget *host)
{
    QList<AwesomeToast *> out;
    for (AwesomeToast *t : host->findChildren<AwesomeToast *>(Qt::FindDirectChildrenOnly)) {
        if (t->isVisible())
            out << t;
    }
    return out;
}

} // namespace

class TstAwesomeHelper : public QObject {
    Q_OBJECT

private slots:
    void toastKinds_data()
    {
        // op is an index into the ops array of toastKinds, so the rows and that array must keep
        // the same order: 3 has to stay the warning in both places.
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<uint>("color");
        QTest::newRow("success") << 0 << QStringLiteral("Berhasil!") << Kind::Success << 0xFF2D6A4Fu;
        QTest::newRow("error") << 1 << QStringLiteral("Gagal!") << Kind::Failure << 0xFFC72C41u;
        QTest::newRow("info") << 2 << QStringLiteral("Info") << Kind::Help << 0xFF3282B8u;
        QTest::newRow("warning") << 3 << QStringLiteral("Perhatian!") << Kind::Warning << 0xFFFCA652u;
    }
    void toastKinds()
    {
        QFETCH(int, op);
        QFETCH(QString, title);
        QFETCH(Kind, kind);
        QFETCH(uint, color);
        Shell shell;
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));

        const QString message = QStringLiteral("Gagal memuat data: <b>disk penuh</b>");
        using Op = AwesomeToast *(*)(QWidget *, const QString &);
        const Op ops[]
            = { &AwesomeHelper::success, &AwesomeHelper::error, &AwesomeHelper::info, &AwesomeHelper::warning };
        // The inner screen is passed, yet the toast is sought on the window, so each row also
        // proves the climb from a child widget to its host.
        ops[op](shell.screen, message);

        const QList<AwesomeToast *> shown = visibleToasts(shell.window.get());
        QCOMPARE(shown.size(), 1);
        AwesomeToast *toast = shown.first();
        QCOMPARE(toast->kind(), kind);
        QCOMPARE(AwesomeToast::cardColor(kind).rgba(), color);
        QCOMPARE(toast->findChild<QLabel *>(QStringLiteral("awesomeToastTitle"))->text(), title);
        // Shown as written, never interpreted as markup.
        auto *messageLabel = toast->findChild<QLabel *>(QStringLiteral("awesomeToastMessage"));
        QCOMPARE(messageLabel->text(), message);
        QCOMPARE(messageLabel->textFormat(), Qt::PlainText);

        // Floats above the bottom of the window, centred, inside it.
        const QRect g = toast->geometry();
        QVERIFY(shell.window->rect().contains(g));
        QVERIFY(g.bottom() > shell.window->height() - 80);
        // One pixel of slack covers integer rounding: a toast 400 wide at x 300 has its right edge
        // at 699, so its centre comes out as 499 against the window's 500.
        QVERIFY(qAbs(g.center().x() - shell.window->width() / 2) <= 1);
        zt::saveScreenshot(shell.window.get(), QStringLiteral("toast_") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // A message that already opens with the toast's title shows the title once.
    void titleIsShownOnce_data()
    {
        QTest::addColumn<bool>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sale without an open shift")
            << true << QStringLiteral("Gagal! Sesi zorvo belum dibuka. Harap buka kas di Beranda.")
            << QStringLiteral("Sesi zorvo belum dibuka. Harap buka kas di Beranda.");
        QTest::newRow("master data pulled") << false
                                            << QStringLiteral("Berhasil! Data Master lokal telah ditimpa dengan data "
                                                              "dari Server Master.")
                                            << QStringLiteral("Data Master lokal telah ditimpa dengan data dari Server "
                                                              "Master.");
        // Starts with the title's word but not with the title itself, as the exclamation mark is
        // absent, so the text must come through whole.
        QTest::newRow("other words first") << true << QStringLiteral("Gagal memuat data: disk penuh")
                                           << QStringLiteral("Gagal memuat data: disk penuh");
    }
    void titleIsShownOnce()
    {
        QFETCH(bool, failure);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        Shell shell;
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
        AwesomeToast *toast
            = failure ? AwesomeHelper::error(shell.screen, message) : AwesomeHelper::success(shell.screen, message);
        QVERIFY(toast);
        QCOMPARE(toast->findChild<QLabel *>(QStringLiteral("awesomeToastTitle"))->text(),
            failure ? QStringLiteral("Gagal!") : QStringLiteral("Berhasil!"));
        QCOMPARE(toast->findChild<QLabel *>(QStringLiteral("awesomeToastMessage"))->text(), shown);
        zt::saveScreenshot(
            shell.window.get(), QStringLiteral("toast_once_") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // Timeline, with three seconds as 3000 ms: the first toast appears at 0 and is replaced at
    // about 1000, so the second should last until about 4000. If it inherited the first's timer it
    // would vanish near 3000, before the witness fires at 3500.
    void newToastReplacesAndEachLastsThreeSeconds()
    {
        Shell shell;
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));

        QPointer<AwesomeToast> first = AwesomeHelper::success(shell.screen, QStringLiteral("Tersimpan"));
        QVERIFY(first);
        QTest::qWait(1000);
        QPointer<AwesomeToast> second = AwesomeHelper::error(shell.screen, QStringLiteral("Gagal menyimpan"));
        // A witness that fires half a second before the second's own time is
        // up, and well after the first's time would have ended.
        QTimer witness;
        // A repeating timer would stay active after firing, and the handler below takes an
        // inactive witness as one that has fired.
        witness.setSingleShot(true);
        // The default coarse timer may stray by about five percent, here some 125 ms of 2500,
        // which would eat into the half second margin.
        witness.setTimerType(Qt::PreciseTimer);
        witness.start(AwesomeToast::durationMs - 500);
        bool witnessFirst = false;
        // Judges by the order of two events and not by a clock reading: the toast's end counts as
        // late enough only if the witness has already fired.
        connect(second.data(), &QObject::destroyed, this, [&] { witnessFirst = !witness.isActive(); });

        // The first is taken down at once, not queued.
        QVERIFY(!first || !first->isVisible());
        QCOMPARE(visibleToasts(shell.window.get()), QList<AwesomeToast *> { second.data() });
        QCOMPARE(AwesomeHelper::currentToast(shell.window.get()), second.data());
        QTRY_VERIFY(!first);

        // The second keeps its own three seconds, not what was left of the
        // first's (which would end two seconds after the second appeared).
        QTest::qWait(1500);
        QVERIFY(second && second->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!second, 3000);
        QVERIFY2(witnessFirst, "the second toast went before its own time was up");
        QVERIFY(visibleToasts(shell.window.get()).isEmpty());
        QCOMPARE(AwesomeHelper::currentToast(shell.window.get()), nullptr);
    }

    void toastFollowsWindowSizeAndLetsClicksThrough()
    {
        Shell shell;
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
        AwesomeToast *toast = AwesomeHelper::info(shell.screen, QStringLiteral("Sinkronisasi berjalan"));
        QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
        shell.window->resize(480, 400);
        // The new position may arrive with a later event, hence the polling. In a window 400 high
        // the bottom edge has to come out between 321 and 399.
        QTRY_VERIFY(shell.window->rect().contains(toast->geometry()));
        QVERIFY(toast->geometry().bottom() > 400 - 80);
        QVERIFY(toast->width() <= 480);
    }

    // Without a widget there is no window to find, so the helper returns null instead of making a
    // toast with no parent, which would be a window of its own.
    void noHostDropsTheToast()
    {
        QCOMPARE(AwesomeHelper::success(nullptr, QStringLiteral("x")), nullptr);
        QCOMPARE(AwesomeHelper::toastHost(nullptr), nullptr);
    }

    void hostLookup()
    {
        Shell shell;
        // A dialog's toasts go to the window it belongs to.
        auto *dialog = new QDialog(shell.window.get());
        auto *inDialog = new QWidget(dialog);
        // QWidget::window() would stop at the dialog, which is a window itself; the lookup has to
        // go on to the dialog's parent.
        QCOMPARE(AwesomeHelper::toastHost(inDialog), shell.window.get());
        // A marked host inside the window takes them instead.
        AwesomeHelper::setToastHost(shell.screen);
        auto *child = new QWidget(shell.screen);
        QCOMPARE(AwesomeHelper::toastHost(child), shell.screen);
        AwesomeHelper::setToastHost(shell.screen, false);
        QCOMPARE(AwesomeHelper::toastHost(child), shell.window.get());
    }

    void confirmAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Lanjutkan") << QStringLiteral("continue") << true;
        QTest::newRow("Batal") << QStringLiteral("cancel") << false;
        QTest::newRow("Escape") << QStringLiteral("escape") << false;
        QTest::newRow("window closed") << QStringLiteral("close") << false;
        // Enter is not ignored: it must close the dialog with a no, so a stray key press cannot
        // carry out the action.
        QTest::newRow("Enter does not confirm") << QStringLiteral("enter") << false;
    }
    void confirmAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        Shell shell;
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));

        QList<bool> answers;
        // confirm() returns while the dialog is still open and reports through the callback; a
        // blocking call would never reach the clicks below.
        QPointer<ConfirmDialog> dialog = AwesomeHelper::confirm(shell.screen, QStringLiteral("Reset Semua Permission?"),
            QStringLiteral("Ini akan menghapus semua permission dan mengembalikannya ke pengaturan awal (default). "
                           "Tindakan ini tidak dapat dibatalkan."),
            [&](bool yes) { answers << yes; });
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("confirmTitle"))->text(),
            QStringLiteral("Reset Semua Permission?"));
        auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("confirmCancelButton"));
        auto *cont = dialog->findChild<QPushButton *>(QStringLiteral("confirmContinueButton"));
        QCOMPARE(cancel->text(), QStringLiteral("Batal"));
        QCOMPARE(cont->text(), QStringLiteral("Lanjutkan"));
        QVERIFY(cancel->x() < cont->x()); // "Batal" first
        if (how == QLatin1String("continue"))
            zt::saveScreenshot(dialog.data(), QStringLiteral("confirm_dialog"));

        if (how == QLatin1String("continue"))
            QTest::mouseClick(cont, Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(cancel, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(dialog.data(), Qt::Key_Return);
        else
            dialog->close();

        // No waiting here: the answer has to be in by the time the click, key press or close()
        // returns.
        QCOMPARE(answers, QList<bool> { answer });
        QTRY_VERIFY(!dialog); // deleted once closed
        // Repeated after deletion, because tearing the dialog down must not add a no to an answer
        // already given.
        QCOMPARE(answers.size(), 1);
    }

    // A caller with no context widget still gets its answer, a no, though no dialog exists. The
    // polling allows it to arrive from the event loop after confirm() has returned.
    void confirmWithoutContextAnswersNo()
    {
        QList<bool> answers;
        QCOMPARE(AwesomeHelper::confirm(
                     nullptr, QStringLiteral("t"), QStringLiteral("m"), [&](bool yes) { answers << yes; }),
            nullptr);
        QTRY_COMPARE(answers, QList<bool> { false });
    }

    // An exception from the callback must be caught before it leaves the button's signal, as Qt
    // does not support exceptions passing through its event delivery.
    void failingAnswerHandlerDoesNotEscape()
    {
        Shell shell;
        QPointer<ConfirmDialog> dialog = AwesomeHelper::confirm(
            shell.screen, QStringLiteral("t"), QStringLiteral("m"), [](bool) { throw std::runtime_error("boom"); });
        // Has to be set before the click. It also makes the test demand the message, since QTest
        // fails a test whose ignored message never comes; "boom" is the exception's what() text.
        QTest::ignoreMessage(QtWarningMsg, "AwesomeHelper.confirm: boom");
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmContinueButton")), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
    }
};

ZORVO_TEST(TstAwesomeHelper)
#include "tst_awesome_helper.moc"
