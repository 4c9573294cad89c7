/*
 * Asks a question with a cancel and a continue button and reports the answer as one boolean. Both
 * buttons go through the usual reject() and accept(), and the signal is sent from finished(),
 * where Escape and closing the window end up too. The rest of the set-up makes cancelling the
 * answer that a stray key press gives.
 */
#include "confirm_dialog.h"

#include "widgets/button_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(const QString &title, const QString &message, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(380);
    setMaximumWidth(560);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("confirmTitle"));
    // Texts may carry names or other data, so they are shown literally and not read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_title->setFont(titleFont);

    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("confirmMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);

    m_cancel = new QPushButton(QStringLiteral("Batal"), this);
    m_cancel->setObjectName(QStringLiteral("confirmCancelButton"));
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::PointingHandCursor);

    m_continue = new QPushButton(QStringLiteral("Lanjutkan"), this);
    m_continue->setObjectName(QStringLiteral("confirmContinueButton"));
    m_continue->setCursor(Qt::PointingHandCursor);
    m_continue->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #F44336; color: white; border: none; border-radius: 6px;"
                       " padding: 8px 18px; font-weight: bold; }"
                       "QPushButton:hover { background-color: #E53935; }"
                       "QPushButton:pressed { background-color: #C62828; }"));

    // The destructive answer is never the default: Enter on the dialog cancels.
    m_continue->setAutoDefault(false);
    // Push buttons in a dialog become the default when focused unless autoDefault is off. With it
    // off for the red button, Enter cancels even after Tab has moved the focus there; Space or a
    // click still presses it.
    m_cancel->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_continue);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(14);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_continue, &QPushButton::clicked, this, &QDialog::accept);
    // Any result other than Accepted counts as false. Listening to finished() instead of the two
    // buttons is what covers the ways of closing that press neither.
    connect(this, &QDialog::finished, this, [this](int result) { emit answered(result == QDialog::Accepted); });
    m_cancel->setFocus();
}

void ConfirmDialog::setContinueText(const QString &text)
{
    // The text is escaped here, so callers pass it as it should read: "Simpan & Keluar" is stored
    // as "Simpan && Keluar".
    m_continue->setText(buttonText(text));
}
