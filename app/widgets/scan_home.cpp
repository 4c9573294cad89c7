#include "scan_home.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {

class Home : public QObject {
public:
    Home(QWidget *screen, QLineEdit *field)
        : QObject(screen)
        , m_screen(screen)
        , m_field(field)
    {
        setObjectName(name());
        qApp->installEventFilter(this);
    }

    static QString name() { return QStringLiteral("scanHome"); }

    void later()
    {
        QTimer::singleShot(0, this, [this] { now(); });
    }

    void now()
    {
        if (!m_screen || !m_field || !m_screen->isVisible() || !m_field->isEnabled())
            return;
        // Another dialog over the screen still waits for an answer.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(w) && w->isVisible() && w->window() != m_screen->window() && isOver(w))
                return;
        }
        // Without a window manager to hand it back (or with one slow to), the
        // screen's window stays inactive after the sheet over it closed and
        // the scanner's keys reach no field: take it back first.
        if (QWidget *window = m_field->window(); !window->isActiveWindow())
            window->activateWindow();
        m_field->setFocus(Qt::OtherFocusReason);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Hide:
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow() && isOver(dialog)) {
                m_closedAt = m_lastPress;
                m_closed.start();
                later();
            }
            break;
        case QEvent::KeyPress:
            if (redirected(watched, static_cast<QKeyEvent *>(event)))
                return true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            auto *w = qobject_cast<QWidget *>(watched);
            if (!w || !m_screen)
                break;
            const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            if (w->window() == m_screen->window()) {
                // The second press of a double press on the dialog's button
                // lands on what was under it (a product tile): dropped.
                // Qt gave that widget the focus before any filter saw the
                // press: the code field takes it back.
                if (m_closed.isValid() && m_closed.elapsed() < QApplication::doubleClickInterval()
                    && (at - m_closedAt).manhattanLength() <= 8) {
                    later();
                    return true;
                }
            } else if (event->type() == QEvent::MouseButtonPress && isOver(w->window())) {
                m_lastPress = at;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A character typed while a list, a card or a button of the screen holds
    // the focus (the cashier clicked the cart or the grid) goes to the code
    // field instead, with the rest of the scan after it: a scan is never read
    // as a list's type-ahead and lost. Fields that take text keep their keys,
    // and so does a space, which presses a focused button.
    bool redirected(QObject *watched, QKeyEvent *key)
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !m_screen || !m_field || w != QApplication::focusWidget() || w == m_field)
            return false;
        if (w->window() != m_screen->window() || !m_screen->isVisible() || !m_screen->isAncestorOf(w)
            || !m_field->isEnabled() || !m_field->isVisible())
            return false;
        if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
            return false;
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace())
            return false;
        if (w->inherits("QLineEdit") || w->inherits("QAbstractSpinBox") || w->inherits("QTextEdit")
            || w->inherits("QPlainTextEdit") || w->inherits("QComboBox"))
            return false;
        m_field->setFocus(Qt::OtherFocusReason);
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(m_field, &copy);
        return true;
    }

    // A dialog opened over the screen's window (its parent chain leads there).
    bool isOver(const QWidget *dialog) const
    {
        if (!m_screen)
            return false;
        const QWidget *home = m_screen->window();
        for (const QWidget *p = dialog->parentWidget(); p; p = p->parentWidget()) {
            if (p->window() == home)
                return true;
        }
        return false;
    }

    QPointer<QWidget> m_screen;
    QPointer<QLineEdit> m_field;
    QElapsedTimer m_closed; // since a dialog over the screen closed
    QPoint m_lastPress, m_closedAt; // where a dialog over it was last pressed
};

} // namespace

void ScanHome::attach(QWidget *screen, QLineEdit *codeField)
{
    if (screen && codeField && !screen->findChild<QObject *>(Home::name(), Qt::FindDirectChildrenOnly))
        new Home(screen, codeField);
}

void ScanHome::back(QWidget *screen)
{
    if (!screen)
        return;
    // No meta-object of its own: found by its name.
    if (auto *home = static_cast<Home *>(screen->findChild<QObject *>(Home::name(), Qt::FindDirectChildrenOnly)))
        home->now();
}
