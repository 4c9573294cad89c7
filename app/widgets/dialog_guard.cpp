#include "dialog_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace {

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

void DialogGuard::apply(QDialog *dialog)
{
    const bool form = hasTypedField(dialog);
    for (QPushButton *button : form ? dialog->findChildren<QPushButton *>() : QList<QPushButton *> {}) {
        if (button->window() != dialog || !cancels(button->text()))
            continue;
        button->setAutoDefault(false);
        button->setDefault(false);
    }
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
    // Before the dialog chooses its default button, which it does as it shows.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        if (auto *dialog = qobject_cast<QDialog *>(watched))
            apply(dialog);
    }
    return QObject::eventFilter(watched, event);
}
