/*
 * Builds a small message dialog in code: a hidden icon beside a bold title, a wrapping message and
 * a row of buttons at the bottom right. Callers construct it, add an icon and buttons as needed,
 * then call showOpen(), which returns at once. The answer comes back through the action given with
 * the pressed button, not through a return value. Escape and the window's close button go through
 * reject(), which a non-dismissible dialog turns down.
 */
#include "shell_dialog.h"

#include "widgets/button_text.h"
#include "widgets/dialog_guard.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ShellDialog::ShellDialog(const QString &title, const QString &message, QWidget *parent)
    : QDialog(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this))
    , m_message(new QLabel(message, this))
    , m_buttons(new QHBoxLayout)
{
    setWindowTitle(title);
    m_icon->setObjectName(QStringLiteral("dialogIcon"));
    m_icon->setVisible(false);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    m_title->setFont(f);
    m_message->setObjectName(QStringLiteral("dialogMessage"));
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(360);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_icon);
    titleRow->addWidget(m_title, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    layout->addLayout(titleRow);
    layout->addWidget(m_message);
    // The stretch goes in before any button, so buttons added later gather at the right in the
    // order they were added.
    m_buttons->addStretch();
    layout->addLayout(m_buttons);
}

void ShellDialog::setIcon(const QString &name, const QColor &color)
{
    // The name and colour are kept because the finished pixmap can't give them back to iconName()
    // and iconColor().
    m_iconName = name;
    m_iconColor = color;
    m_icon->setPixmap(Icons::pixmap(name, color, 24));
    m_icon->setVisible(true);
}

void ShellDialog::addButton(const QString &text, const QString &objectName, std::function<void()> action, bool danger)
{
    auto *button = new QPushButton(buttonText(text), this);
    button->setObjectName(objectName);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // whichever has the focus, a red one included.
    button->setAutoDefault(false);
    if (danger)
        button->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; color: white; padding: 6px 16px; "
                                             "border-radius: 4px; }"));
    m_buttons->addWidget(button);
    // Enter answers with the last button that goes on ("Ya, Lanjutkan" after
    // "Batal"); a red one is never pressed by Enter.
    if (!danger && !DialogGuard::cancels(text))
        DialogKeys::setPrimary(this, button);
    // The dialog closes first, so the action can open another screen or dialog without this one in
    // front. Any button, "Batal" included, ends with Accepted, so the result code doesn't tell
    // which was pressed. The flag is set before done() so that a reject() arriving during the
    // close isn't turned down.
    connect(button, &QPushButton::clicked, this, [this, action] {
        m_closingByButton = true;
        done(QDialog::Accepted);
        if (action)
            ScreenGuard::run(this, action, {}, "ShellDialog");
    });
}

QString ShellDialog::titleText() const
{
    return m_title->text();
}

QString ShellDialog::messageText() const
{
    return m_message->text();
}

// The dialog deletes itself on closing, so it must be created with new and not be touched by the
// caller afterwards.
void ShellDialog::showOpen()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    show();
}

// Skipping the base call leaves the dialog visible, and QDialog then ignores the close event as
// well.
void ShellDialog::reject()
{
    // Escape or the window's close button: only a dismissible dialog goes.
    if (m_dismissible || m_closingByButton)
        QDialog::reject();
}
