// Every dialog of the program has at most one button Enter presses: every
// registered screen is opened, each of its buttons pressed, and each dialog
// that shows is checked. A button that is default or auto-default beside the
// main action (a quick amount, "Batal") is what Enter pressed instead of it.
#include "menu_fixture.h"
#include "test_case.h"
#include "test_registry.h"

#include "screens/shell/screen_catalog.h"
#include "widgets/dialog_guard.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <utility>

using zt_shell::MenuSession;
using zt_shell::ShellSession;

namespace {

// Every dialog shown while it is installed. A dialog or menu run with its
// own event loop (exec) would hold the crawl: each is checked and closed
// from the loop it runs.
class EveryDialogRecorder : public QObject {
public:
    QList<QPointer<QDialog>> shown;
    std::function<void(QDialog *)> check;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        if (auto *d = qobject_cast<QDialog *>(watched); d && !shown.contains(d)) {
            shown.append(d);
            QPointer<QDialog> later(d);
            QTimer::singleShot(200, this, [this, later] {
                if (later && later->isVisible()) {
                    if (check)
                        check(later);
                    later->reject();
                }
            });
        } else if (auto *menu = qobject_cast<QMenu *>(watched)) {
            QPointer<QMenu> later(menu);
            QTimer::singleShot(200, this, [later] {
                if (later)
                    later->close();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

QString everyDialogName(const QObject *o)
{
    return QString::fromLatin1(o->metaObject()->className()) + u'#' + o->objectName();
}

bool everyDialogTyped(const QDialog *d)
{
    for (const QLineEdit *e : d->findChildren<QLineEdit *>()) {
        if (e->window() == d && e->isVisible() && !e->isReadOnly())
            return true;
    }
    return false;
}

// Empty when the dialog keeps the rule, else what breaks it.
QString everyDialogProblem(QDialog *d)
{
    QStringList enterButtons;
    QPushButton *enter = nullptr;
    for (QPushButton *b : d->findChildren<QPushButton *>()) {
        if (b->window() != d || !b->isVisible())
            continue;
        if (b->isDefault() || b->autoDefault()) {
            enterButtons << (b->objectName().isEmpty() ? b->text() : b->objectName());
            enter = b;
        }
    }
    if (enterButtons.size() > 1)
        return QStringLiteral("Enter can press several buttons: ") + enterButtons.join(QStringLiteral(", "));
    if (enter && everyDialogTyped(d) && DialogGuard::cancels(enter->text()))
        return QStringLiteral("Enter in a field presses ") + enter->text();
    return {};
}

// The buttons of a page a person can press, by name.
QStringList everyDialogButtons(QWidget *page)
{
    QStringList names;
    for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
        const QString n = b->objectName();
        if (n.isEmpty() || !b->isVisible() || !b->isEnabled() || b->window() != page->window() || names.contains(n))
            continue;
        if (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b))
            continue;
        // Leaving the page or the session is not what is checked here.
        if (n.endsWith(QLatin1String("Back")) || n.contains(QLatin1String("ogout"), Qt::CaseInsensitive)
            || n.contains(QLatin1String("keluar"), Qt::CaseInsensitive))
            continue;
        names << n;
    }
    return names;
}

} // namespace

class TstEveryDialog : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        ShellSession::closeDialogs();
        zt::TestCase::cleanup();
    }

    void everyDialogHasOneEnterButton()
    {
        MenuSession s;
        QVERIFY(s.signedIn);
        EveryDialogRecorder recorder;
        qApp->installEventFilter(&recorder);
        QStringList problems;
        QStringList withoutEnter; // Enter does nothing there: listed for review
        QSet<QString> checked;
        QString where;
        auto checkOne = [&](QDialog *d) {
            // A dialog used as a part of another (the colour picker) is that
            // dialog's: its keys are checked there.
            if (!d->isWindow())
                return;
            const QString name = everyDialogName(d);
            if (checked.contains(name))
                return;
            checked.insert(name);
            if (const QString problem = everyDialogProblem(d); !problem.isEmpty())
                problems << name + QStringLiteral(" (") + where + QStringLiteral("): ") + problem;
            if (!DialogGuard::primaryOf(d))
                withoutEnter << name;
        };
        recorder.check = checkOne;
        auto inspect = [&] {
            ShellSession::settle();
            // A dialog opened from a dialog is checked too: each round closes
            // what it checked, which may show the next.
            for (int round = 0; round < 3 && !recorder.shown.isEmpty(); ++round) {
                const QList<QPointer<QDialog>> shown = std::exchange(recorder.shown, {});
                for (const QPointer<QDialog> &d : shown) {
                    if (d && d->isVisible())
                        checkOne(d);
                }
                ShellSession::closeDialogs();
                ShellSession::settle();
            }
            recorder.shown.clear();
        };
        const int home = s.app.depth();
        for (const QString &screen : ScreenCatalog::registeredScreens()) {
            auto open = [&]() -> QWidget * {
                while (s.app.depth() > home && s.app.pop())
                    ShellSession::settle();
                QWidget *page = ScreenCatalog::create(screen);
                if (!page)
                    return nullptr;
                s.app.push(page);
                ShellSession::settle();
                return s.app.currentScreen();
            };
            QPointer<QWidget> page = open();
            if (!page)
                continue;
            where = screen;
            qInfo().noquote() << QStringLiteral("screen ") + screen;
            inspect();
            for (const QString &button : everyDialogButtons(page)) {
                if (!page || s.app.currentScreen() != page)
                    page = open();
                auto *b = page ? page->findChild<QAbstractButton *>(button) : nullptr;
                if (!b || !b->isVisible() || !b->isEnabled())
                    continue;
                where = screen + u'.' + button;
                QTest::mouseClick(b, Qt::LeftButton);
                inspect();
            }
            while (s.app.depth() > home && s.app.pop())
                ShellSession::settle();
        }
        qApp->removeEventFilter(&recorder);
        qInfo().noquote() << QStringLiteral("dialogs checked: ") + QString::number(checked.size())
                          << QStringLiteral("\nwithout an Enter button: ") + withoutEnter.join(u' ');
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // The crawl reached the dialogs: the savings movement among them.
        QVERIFY2(checked.size() > 20, qPrintable(QStringList(checked.values()).join(u' ')));
    }
};

ZORVO_TEST(TstEveryDialog)
#include "tst_every_dialog.moc"
