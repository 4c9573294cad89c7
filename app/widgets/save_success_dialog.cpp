/*
 * Lays out the whole dialog in its constructor: a badge, a title, a framed box with file name and
 * path, and two buttons. The path is kept in m_path, which the copy button puts on the clipboard
 * without closing the dialog, confirming with a short snack bar. The other button accepts the
 * dialog. Nothing here reads or writes the saved file; name and path are shown as they were handed
 * in.
 */
#include "save_success_dialog.h"

#include "widgets/elided_label.h"
#include "widgets/icons.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// With the suggestion "laporan.xlsx" and the path "/data/mei.xlsx" the dialog shows "mei.xlsx".
// The name is cut from the path's text alone, so the file is not opened for it.
SaveSuccessDialog::SaveSuccessDialog(const QString &suggestedName, const QString &path, QWidget *parent)
    : QDialog(parent)
    , m_path(path)
{
    // The file that was written, whatever name she typed over the suggestion.
    const QString fileName = path.isEmpty() ? suggestedName : QFileInfo(path).fileName();
    setObjectName(QStringLiteral("saveSuccessDialog"));
    setWindowTitle(QStringLiteral("File Berhasil Disimpan!"));
    setModal(true);
    setMinimumWidth(420);
    setMaximumWidth(560);

    auto *check = new QLabel(this);
    check->setPixmap(
        Icons::badge(QStringLiteral("check_circle"), QColor(0xE8, 0xF5, 0xE9), QColor(0x2E, 0x7D, 0x32), 64));
    check->setAlignment(Qt::AlignCenter);

    auto *title = new QLabel(QStringLiteral("File Berhasil Disimpan!"), this);
    title->setObjectName(QStringLiteral("saveSuccessTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(14);
    title->setFont(tf);

    auto *lead = new QLabel(QStringLiteral("File laporan telah tersimpan di lokasi pilihan Anda:"), this);
    lead->setAlignment(Qt::AlignCenter);
    lead->setWordWrap(true);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("saveSuccessBox"));
    // Selecting by object name keeps the border and background on the frame; a bare rule would
    // also reach the labels inside it.
    box->setStyleSheet(QStringLiteral("#saveSuccessBox { background: #F5F5F5; border: 1px solid #E0E0E0;"
                                      " border-radius: 8px; }"));
    // Only the ending counts, in either case: "MEI.XLSX" gets the green table icon, any other name
    // the blue list icon.
    const bool workbook = fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
    auto *fileIcon = new QLabel(box);
    fileIcon->setPixmap(Icons::pixmap(workbook ? QStringLiteral("table_chart") : QStringLiteral("list_alt"),
        workbook ? QColor(0x2E, 0x7D, 0x32) : QColor(0x15, 0x65, 0xC0)));
    auto *name = new ElidedLabel(fileName, box);
    name->setObjectName(QStringLiteral("saveSuccessFileName"));
    QFont nf = name->font();
    nf.setBold(true);
    name->setFont(nf);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    nameRow->addWidget(fileIcon);
    nameRow->addWidget(name, 1);
    auto *divider = new QFrame(box);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    auto *where = new QLabel(QStringLiteral("Lokasi Penyimpanan:"), box);
    where->setStyleSheet(QStringLiteral("color: #757575;"));
    auto *pathLabel = new QLabel(path, box);
    pathLabel->setObjectName(QStringLiteral("saveSuccessPath"));
    // By default a label guesses whether its text is rich; as plain text, a folder name with "<b>"
    // in it is shown letter for letter.
    pathLabel->setTextFormat(Qt::PlainText);
    pathLabel->setWordWrap(true);
    // Lets part of the path be marked by mouse or keyboard, where the copy button takes all of it.
    pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pathLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    boxLayout->setSpacing(8);
    boxLayout->addLayout(nameRow);
    boxLayout->addWidget(divider);
    boxLayout->addWidget(where);
    boxLayout->addWidget(pathLabel);

    auto *copy = new QPushButton(
        Icons::icon(QStringLiteral("content_copy"), QColor(0x19, 0x76, 0xD2)), QStringLiteral("Salin Lokasi"), this);
    copy->setObjectName(QStringLiteral("saveSuccessCopyButton"));
    // Push buttons in a dialog are auto-default, so Enter would press this one while it has the
    // focus. Switched off, Enter goes to the default button, "Tutup", and Space still presses this
    // one.
    copy->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("Tutup"), this);
    close->setObjectName(QStringLiteral("saveSuccessCloseButton"));
    close->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Equal stretch shares the row's spare width evenly between the buttons.
    buttons->addWidget(copy, 1);
    buttons->addWidget(close, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(check);
    layout->addWidget(title);
    layout->addWidget(lead);
    layout->addWidget(box);
    layout->addLayout(buttons);

    connect(copy, &QPushButton::clicked, this, [this] {
        // Takes the stored path, not the label's text, so wrapping or a selection in the label
        // makes no difference.
        QApplication::clipboard()->setText(m_path);
        SnackBar::Options options;
        options.durationMs = 2000;
        SnackBar::show(this, QStringLiteral("Lokasi file disalin ke clipboard!"), options);
    });
    // Closing this way gives the result Accepted, while Escape gives Rejected.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}
