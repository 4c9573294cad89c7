/*
 * Builds a modal prompt in one column and hands the typed text to whoever listens. The button and
 * the Enter key both emit submitted(), and neither closes the dialog, so the listener decides
 * whether to accept it or to call showError(). The message label is shared state: showError()
 * fills it and the next change of the field empties it.
 */
#include "pin_prompt_dialog.h"

#include "widgets/auth_ui.h"
#include "widgets/live_theme.h"
#include "widgets/number_fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PinPromptDialog::PinPromptDialog(const QString &objectName, const QString &title, const QString &text,
    const QString &fieldLabel, const QString &actionText, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(380);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    auto *heading = auth_ui::heading(title, this, 1.3);
    heading->setObjectName(objectName + QStringLiteral("Title"));
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto *line = new QLabel(text, this);
    line->setObjectName(objectName + QStringLiteral("Text"));
    line->setWordWrap(true);
    column->addWidget(line);
    auto *label = new QLabel(fieldLabel, this);
    column->addWidget(label);
    m_field = new QLineEdit(this);
    m_field->setObjectName(objectName + QStringLiteral("Field"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(fieldLabel);
    // The field holds text, not a number, so leading zeros reach submitted() as typed.
    NumberFields::digitsOnly(m_field);
    m_field->setMinimumHeight(40);
    column->addWidget(m_field);
    m_error = new QLabel(this);
    m_error->setObjectName(objectName + QStringLiteral("Error"));
    m_error->setStyleSheet(QStringLiteral("color:#d32f2f;"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), this);
    cancel->setObjectName(objectName + QStringLiteral("Batal"));
    cancel->setFlat(true);
    auto *action = new QPushButton(actionText, this);
    action->setObjectName(objectName + QStringLiteral("Action"));
    action->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                                         "padding:8px 18px;font-weight:bold;}")
                              .arg(LiveTheme::primary().name()));
    buttons->addWidget(cancel);
    buttons->addWidget(action);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The text goes out unchecked, so an empty field emits an empty string and the listener has to
    // handle it.
    connect(action, &QPushButton::clicked, this, [this] { emit submitted(m_field->text()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { emit submitted(m_field->text()); });
    // Any change of the text wipes the message, a change made by code included. A caller that
    // wants to empty the field after a refusal must do so before showError(), or the new message
    // is cleared at once.
    connect(m_field, &QLineEdit::textChanged, m_error, &QLabel::clear);
    auth_ui::setUpButtons(this);
}

void PinPromptDialog::showError(const QString &message)
{
    m_error->setText(message);
}

QString PinPromptDialog::errorText() const
{
    return m_error->text();
}
