/*
 * Builds a modal dialog that shows three device values for the user to send to support, each with
 * a copy button, above a field for the token that comes back. The dialog judges nothing itself:
 * the verify button emits verifyRequested, and whoever handles it reports a problem through
 * setErrorText. Changes to the field go out as tokenEdited. Verifying leaves the dialog open, so
 * closing it after a success is up to the receiver of the signal.
 */
#include "support_recovery_dialog.h"

#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// The field and the error label start as children of the dialog; adding them to the content's
// layout below moves them under the scrolled content. Qt's parent tree owns them, so the two
// pointers are never deleted here.
SupportRecoveryDialog::SupportRecoveryDialog(const SupportRecoveryInfo &info, const QString &token, QWidget *parent)
    : QDialog(parent)
    , m_info(info)
    , m_token(new QLineEdit(this))
    , m_error(new QLabel(this))
{
    setObjectName(QStringLiteral("supportRecoveryDialog"));
    setWindowTitle(QStringLiteral("Hubungi CS - Recovery Offline"));
    setModal(true);
    setMaximumWidth(520);
    resize(520, 560);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(10);

    auto *title = auth_ui::heading(QStringLiteral("Hubungi CS - Recovery Offline"), content, 1.3);
    title->setAlignment(Qt::AlignLeft);
    column->addWidget(title);
    column->addWidget(buildInfoRow(QStringLiteral("Recovery Key"), info.recoveryKey, QStringLiteral("recoveryKey")));
    column->addWidget(buildInfoRow(QStringLiteral("Device ID"), info.deviceId, QStringLiteral("deviceId")));
    column->addWidget(buildInfoRow(QStringLiteral("Request Code"), info.requestCode, QStringLiteral("requestCode")));

    auto *guide
        = new QLabel(QStringLiteral("Panduan penggunaan:\n1) Kirim 3 data di atas ke CS/developer.\n"
                                    "2) CS akan kirim Token Recovery.\n3) Tempel token di bawah lalu verifikasi."),
            content);
    guide->setObjectName(QStringLiteral("recoveryGuide"));
    guide->setTextFormat(Qt::PlainText);
    guide->setWordWrap(true);
    column->addWidget(guide);

    column->addWidget(new QLabel(QStringLiteral("Token Recovery dari CS"), content));
    m_token->setObjectName(QStringLiteral("recoveryTokenField"));
    m_token->setPlaceholderText(QStringLiteral("ZRV1.xxxxx.xxxxx"));
    // Set before textChanged is connected, so the initial token causes no tokenEdited; later
    // changes of the text do.
    m_token->setText(token);
    m_token->setMinimumHeight(36);
    connect(m_token, &QLineEdit::textChanged, this, &SupportRecoveryDialog::tokenEdited);
    column->addWidget(m_token);

    m_error->setObjectName(QStringLiteral("recoveryErrorText"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    // Hidden until setErrorText gets a text that is not empty.
    m_error->hide();
    column->addWidget(m_error);

    auto *disclaimer = new QLabel(
        QStringLiteral("Disclaimer: tindakan recovery ini berisiko jika perangkat Anda diakses pihak lain. Developer "
                       "melepaskan diri dari segala tuntutan hukum yang timbul dari penggunaan metode ini."),
        content);
    disclaimer->setObjectName(QStringLiteral("recoveryDisclaimer"));
    disclaimer->setWordWrap(true);
    disclaimer->setStyleSheet(QStringLiteral("QLabel { background: #fff3e0; color: #e65100; border-radius: 8px;"
                                             " padding: 10px; }"));
    column->addWidget(disclaimer);
    column->addStretch();
    // The content goes into the scroll area only after its layout is complete, as QScrollArea
    // expects; from here on the scroll area owns it.
    scroll->setWidget(content);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("Tutup"), this);
    close->setObjectName(QStringLiteral("recoveryCloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *verify = new QPushButton(QStringLiteral("Verifikasi Token CS"), this);
    verify->setObjectName(QStringLiteral("recoveryVerifyButton"));
    // As the default button it also answers Enter pressed in the token field.
    verify->setDefault(true);
    // Trims what is sent but leaves the field alone: " ZRV1.a.b " goes out as "ZRV1.a.b", while
    // token() still returns the spaces.
    connect(verify, &QPushButton::clicked, this, [this] { emit verifyRequested(m_token->text().trimmed()); });
    buttons->addWidget(close);
    buttons->addWidget(verify);

    auto *outer = new QVBoxLayout(this);
    // The buttons sit outside the scroll area, so they stay in view while the content scrolls.
    outer->addWidget(scroll, 1);
    outer->addLayout(buttons);
}

// Uses name as the prefix for the row's object names: "deviceId" gives deviceIdRow, deviceIdValue
// and deviceIdCopy. It must differ for each row, or lookups and the style selector below would
// match more than one widget.
QWidget *SupportRecoveryDialog::buildInfoRow(const QString &label, const QString &value, const QString &name)
{
    auto *row = new QFrame(this);
    row->setObjectName(name + QStringLiteral("Row"));
    // Selects by object name because QLabel is itself a QFrame: a bare QFrame rule would paint the
    // caption and value as boxes too.
    row->setStyleSheet(QStringLiteral("QFrame#%1 { background: #f5f5f5; border-radius: 8px; }").arg(row->objectName()));
    auto *layout = new QHBoxLayout(row);
    auto *texts = new QVBoxLayout;
    auto *caption = new QLabel(label, row);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    auto *valueLabel = new QLabel(value, row);
    valueLabel->setObjectName(name + QStringLiteral("Value"));
    valueLabel->setTextFormat(Qt::PlainText);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    valueLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    valueLabel->setWordWrap(true);
    texts->addWidget(caption);
    texts->addWidget(valueLabel);
    layout->addLayout(texts, 1);
    auto *copy = new QToolButton(row);
    copy->setObjectName(name + QStringLiteral("Copy"));
    copy->setToolTip(QStringLiteral("Salin"));
    copy->setIcon(QIcon(Icons::pixmap(QStringLiteral("content_copy"), QColor(0x42, 0x42, 0x42), 20)));
    copy->setAutoRaise(true);
    // Captures label and value by copy, since the reference parameters are gone by the time of a
    // click.
    connect(copy, &QToolButton::clicked, this, [this, label, value] {
        QApplication::clipboard()->setText(value);
        SnackBar::show(this, label + QStringLiteral(" disalin"));
    });
    layout->addWidget(copy);
    return row;
}

QString SupportRecoveryDialog::token() const
{
    return m_token->text();
}

// An empty text hides the label, so passing an empty string is how an error is cleared. repaint()
// asks for drawing at once instead of waiting for the event loop, which matters when the caller
// goes on with blocking work.
void SupportRecoveryDialog::setErrorText(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    m_error->repaint();
}

QString SupportRecoveryDialog::errorText() const
{
    return m_error->text();
}
