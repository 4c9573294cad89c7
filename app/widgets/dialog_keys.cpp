/*
 * Makes Enter in a dialog press one chosen button, and lets a single field keep Enter for itself.
 * setPrimary sets the default flags at once and leaves a PrimaryKeeper on the dialog, which sets
 * them again on each Show event; declaredPrimary reads the choice back from that same object.
 * onEnter works apart from this, through an EnterAction on the field. Both helpers are QObject
 * children of the widget they watch, so they are deleted with it.
 */
#include "dialog_keys.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace {

void apply(QDialog *dialog, QPushButton *primary)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b == primary)
            continue;
        // Both flags must go: a button left auto-default would become the default again as soon as
        // it got the focus.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    primary->setAutoDefault(true);
    primary->setDefault(true);
}

// Applies the rule again each time the dialog is shown, for buttons made
// after setPrimary.
class PrimaryKeeper : public QObject {
public:
    PrimaryKeeper(QDialog *dialog, QPushButton *primary)
        : QObject(dialog)
        , m_primary(primary)
    {
        // The name is how setPrimary and declaredPrimary find this object, and their static_cast
        // relies on no other direct child of the dialog bearing it.
        setObjectName(name());
        dialog->installEventFilter(this);
    }
    void setPrimary(QPushButton *primary) { m_primary = primary; }
    QPushButton *primary() const { return m_primary; }
    static QString name() { return QStringLiteral("dialogKeysPrimary"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && m_primary)
            apply(static_cast<QDialog *>(watched), m_primary);
        return QObject::eventFilter(watched, event);
    }

private:
    // Turns null if the button is deleted before the dialog; the Show handler then leaves the
    // flags alone.
    QPointer<QPushButton> m_primary;
};

class EnterAction : public QObject {
public:
    EnterAction(QWidget *field, std::function<void()> action)
        : QObject(field)
        , m_action(std::move(action))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Keypad Enter carries KeypadModifier and passes; Shift+Enter or Ctrl+Enter leaves a bit
        // set and goes on to the field.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void DialogKeys::onEnter(QWidget *field, std::function<void()> action)
{
    // Called twice for one field, the later filter runs first and swallows the key, so the earlier
    // action no longer runs.
    if (field && action)
        new EnterAction(field, std::move(action));
}

QPushButton *DialogKeys::declaredPrimary(const QDialog *dialog)
{
    if (!dialog)
        return nullptr;
    const auto *keeper = static_cast<const PrimaryKeeper *>(
        dialog->findChild<QObject *>(PrimaryKeeper::name(), Qt::FindDirectChildrenOnly));
    return keeper ? keeper->primary() : nullptr;
}

void DialogKeys::setPrimary(QDialog *dialog, QPushButton *primary)
{
    if (!dialog || !primary)
        return;
    apply(dialog, primary);
    // No meta-object of its own: found by its name.
    if (auto *keeper
        = static_cast<PrimaryKeeper *>(dialog->findChild<QObject *>(PrimaryKeeper::name(), Qt::FindDirectChildrenOnly)))
        keeper->setPrimary(primary);
    else
        new PrimaryKeeper(dialog, primary);
}
