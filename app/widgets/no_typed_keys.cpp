/*
 * Puts one KeyDrop filter, owned by the box, on a spin box and on its inner line edit. Returning
 * true from the filter swallows an event; the keys on the pass list go on to the widget.
 */
#include "no_typed_keys.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class KeyDrop : public QObject {
public:
    explicit KeyDrop(QObject *parent)
        : QObject(parent)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            return true;
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
            return QObject::eventFilter(watched, event);
        case Qt::Key_Down:
            if (key->modifiers() & Qt::AltModifier)
                return QObject::eventFilter(watched, event);
            return true;
        default:
            // A dropped key loses its KeyPress, while its ShortcutOverride still goes on; Down
            // without Alt loses both.
            return event->type() == QEvent::KeyPress;
        }
    }
};

} // namespace

void NoTypedKeys::on(QAbstractSpinBox *box)
{
    if (!box)
        return;
    auto *drop = new KeyDrop(box);
    box->installEventFilter(drop);
    // A filter sees only the events of the object it is installed on, so the inner editor needs it
    // too.
    if (QLineEdit *edit = box->findChild<QLineEdit *>())
        edit->installEventFilter(drop);
}
