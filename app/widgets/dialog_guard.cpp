#include "dialog_guard.h"

#include "dialog_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace {

constexpr const char *kPrimaryProperty = "dialogGuardPrimary";

// A heading is one short line of text.
constexpr int kMaxTitleLength = 60;

QString headingOf(const QDialog *dialog)
{
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->window() != dialog)
            continue;
        const QString text = label->text().trimmed();
        if (text.isEmpty() || text.size() > kMaxTitleLength || text.contains(u'\n') || text.contains(u'<'))
            continue;
        return text;
    }
    return {};
}

// A form: something the user types into. A confirmation without fields
// keeps its own default, so Enter never starts a deletion it did not before.
bool hasTypedField(const QDialog *dialog)
{
    for (const QWidget *w : dialog->findChildren<QWidget *>()) {
        if (w->window() != dialog)
            continue;
        if (const auto *line = qobject_cast<const QLineEdit *>(w)) {
            // A combo box's own line edit counts through the combo box.
            if (!line->isReadOnly() && !qobject_cast<const QComboBox *>(line->parentWidget()))
                return true;
        } else if (const auto *text = qobject_cast<const QPlainTextEdit *>(w)) {
            if (!text->isReadOnly())
                return true;
        } else if (const auto *rich = qobject_cast<const QTextEdit *>(w)) {
            if (!rich->isReadOnly())
                return true;
        } else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w)) {
            if (!spin->isReadOnly())
                return true;
        } else if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
            if (combo->isEditable())
                return true;
        }
    }
    return false;
}

bool acknowledges(const QString &buttonText)
{
    QString text = buttonText;
    text.remove(u'&');
    text = text.trimmed().toLower();
    static const QStringList words { QStringLiteral("tutup"), QStringLiteral("close"), QStringLiteral("ok") };
    return words.contains(text);
}

} // namespace

void DialogGuard::install()
{
    static QPointer<DialogGuard> installed;
    if (installed || !qApp)
        return;
    installed = new DialogGuard(qApp);
    qApp->installEventFilter(installed);
}

bool DialogGuard::cancels(const QString &buttonText)
{
    QString text = buttonText;
    text.remove(u'&');
    text = text.trimmed().toLower();
    static const QStringList words { QStringLiteral("batal"), QStringLiteral("batalkan"), QStringLiteral("tutup"),
        QStringLiteral("kembali"), QStringLiteral("tidak"), QStringLiteral("cancel"), QStringLiteral("close") };
    return words.contains(text);
}

QPushButton *DialogGuard::primaryOf(QDialog *dialog)
{
    QList<QPushButton *> buttons;
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->window() == dialog && !b->isHidden())
            buttons.append(b);
    }
    // What the dialog's code chose: DialogKeys::setPrimary, or a button it
    // made the default itself.
    if (QPushButton *declared = DialogKeys::declaredPrimary(dialog))
        return declared;
    for (QPushButton *b : buttons) {
        if (b->isDefault())
            return b;
    }
    const bool form = hasTypedField(dialog);
    for (const QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
        if (box->window() != dialog)
            continue;
        const QList<QAbstractButton *> boxButtons = box->buttons();
        for (QAbstractButton *b : boxButtons) {
            const auto role = box->buttonRole(b);
            const bool accepts = role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole;
            if (accepts && qobject_cast<QPushButton *>(b) && !b->isHidden())
                return static_cast<QPushButton *>(b);
        }
    }
    // Else the one button that keeps something ("Simpan" beside "Batal");
    // with several (a quick amount, a row's "Pilih") none is guessed and the
    // dialog's code names it. A question without a field to type into keeps
    // its cancelling answer, so Enter never starts a deletion nobody chose.
    QList<QPushButton *> keeping;
    QPushButton *firstCancel = nullptr;
    for (QPushButton *b : buttons) {
        if (!cancels(b->text()))
            keeping.append(b);
        else if (!firstCancel)
            firstCancel = b;
    }
    // (A dialog of cancelling buttons alone, as a progress with "Batal",
    // is left to Escape: a stray Enter stops nothing.)
    if (!form && firstCancel && !keeping.isEmpty())
        return firstCancel;
    // A notice whose one button closes it ("Tutup" under a text) is read and
    // put away by Enter, as a message box's OK is; a "Batal" alone (a
    // progress) stays with Escape.
    if (!form && keeping.isEmpty() && buttons.size() == 1 && acknowledges(buttons.first()->text()))
        return buttons.first();
    return keeping.size() == 1 ? keeping.first() : nullptr;
}

void DialogGuard::apply(QDialog *dialog)
{
    // Enter presses one button, the dialog's main action; a focused button
    // is pressed by Space. A push button in a dialog is auto-default by
    // itself, which made Enter press the first one of the tab chain (a
    // quick amount, "Batal") or whichever held the focus.
    QPushButton *primary = primaryOf(dialog);
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->window() != dialog || button == primary)
            continue;
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    if (primary) {
        primary->setAutoDefault(true);
        primary->setDefault(true);
    }
    dialog->setProperty(kPrimaryProperty, QVariant::fromValue(static_cast<QObject *>(primary)));
    const QString title = dialog->windowTitle().trimmed();
    if (title.isEmpty() || title == QApplication::applicationName()
        || title == QApplication::applicationDisplayName()) {
        const QString heading = headingOf(dialog);
        if (!heading.isEmpty())
            dialog->setWindowTitle(heading);
    }
}

bool DialogGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    // Before the dialog chooses its default button, which it does as it shows.
    if (auto *dialog = qobject_cast<QDialog *>(watched)) {
        apply(dialog);
    } else if (auto *button = qobject_cast<QPushButton *>(watched)) {
        // A button shown later in a dialog already open (a row added, a
        // step revealed) is no default either. A dialog's own buttons are
        // shown before the dialog itself is: those are left to apply(), which
        // must still see the default the dialog's code chose.
        auto *owner = qobject_cast<QDialog *>(button->window());
        const QVariant chosen = owner ? owner->property(kPrimaryProperty) : QVariant();
        if (owner && owner->isVisible() && chosen.isValid() && chosen.value<QObject *>() != button) {
            button->setAutoDefault(false);
            if (button->isDefault())
                button->setDefault(false);
        }
    }
    return QObject::eventFilter(watched, event);
}
