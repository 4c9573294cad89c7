/*
 * Builds the small modal dialogs around the import: the result summary, the failure message and
 * the start dialog. They do no import work themselves; they show what they are given and report
 * the user's choice through accept, reject or a signal. The two helpers at the top give them a
 * common heading style and the label and number rows. Everything is laid out in the constructors,
 * so a dialog shows the values it was created with.
 */
#include "import_result_dialog.h"

#include "widgets/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The labels belong to the parent, but the returned layout has no owner yet, so the caller must
// add it to another layout. The object name goes on the number, not on the label.
QHBoxLayout *resultRow(QWidget *parent, const QString &label, int value, const QColor &color, const QString &name)
{
    auto *row = new QHBoxLayout;
    auto *l = new QLabel(label, parent);
    auto *v = new QLabel(QString::number(value), parent);
    v->setObjectName(name);
    v->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(color.name()));
    row->addWidget(l, 1);
    row->addWidget(v);
    return row;
}

// Scales the font the label already has, so a 10 point default becomes 12.5 points and follows the
// user's settings.
QLabel *boldTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    title->setFont(f);
    return title;
}

} // namespace

ImportResultDialog::ImportResultDialog(const QVariantMap &result, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("importResultDialog"));
    setWindowTitle(QStringLiteral("Hasil Import"));
    setModal(true);
    setMinimumWidth(440);
    // A missing key reads as 0, or as an empty list for the errors, so an incomplete result still
    // gives a valid dialog.
    const int total = result.value(QStringLiteral("total")).toInt();
    const int success = result.value(QStringLiteral("success")).toInt();
    const int failed = result.value(QStringLiteral("failed")).toInt();
    const QVariantList errors = result.value(QStringLiteral("errors")).toList();
    // Compares the counts only and does not look at the errors. 10 of 10 gives the green check, 9
    // of 10 the orange info icon, and 0 of 0 also counts as complete.
    const bool all = success == total;

    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(all ? QStringLiteral("check_circle") : QStringLiteral("info"),
        all ? QColor(0x2E, 0x7D, 0x32) : QColor(0xEF, 0x6C, 0x00), 28));
    auto *head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(boldTitle(QStringLiteral("Hasil Import"), this), 1);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("importResultBox"));
    box->setStyleSheet(QStringLiteral("#importResultBox { background: #F5F5F5; border-radius: 8px; }"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 10, 12, 10);
    // addLayout() takes over the row that resultRow() returned.
    boxLayout->addLayout(resultRow(
        box, QStringLiteral("Total Baris"), total, QColor(0x19, 0x76, 0xD2), QStringLiteral("importResultTotal")));
    auto *divider = new QFrame(box);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    boxLayout->addWidget(divider);
    boxLayout->addLayout(resultRow(
        box, QStringLiteral("Berhasil"), success, QColor(0x2E, 0x7D, 0x32), QStringLiteral("importResultSuccess")));
    boxLayout->addLayout(resultRow(
        box, QStringLiteral("Gagal"), failed, QColor(0xD3, 0x2F, 0x2F), QStringLiteral("importResultFailed")));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);
    layout->addLayout(head);
    layout->addWidget(box);

    // The list is built only when there are errors, so a run without any gives a short dialog that
    // ends after the counts.
    if (!errors.isEmpty()) {
        auto *detail = new QLabel(QStringLiteral("Detail Error:"), this);
        QFont f = detail->font();
        f.setBold(true);
        detail->setFont(f);
        layout->addWidget(detail);
        // One line per refused row: its line number, the reason and its first cells.
        auto *model = new QStandardItemModel(this);
        for (const QVariant &v : errors) {
            const QVariantMap e = v.toMap();
            // A row of 7 gives "Baris 7: " with the reason, and the row's data on a second line of
            // the same item.
            auto *item = new QStandardItem(
                Icons::badge(QStringLiteral("error"), QColor(0xFF, 0xEB, 0xEE), QColor(0xD3, 0x2F, 0x2F), 24),
                QStringLiteral("Baris ") + e.value(QStringLiteral("row")).toString() + QStringLiteral(": ")
                    + e.value(QStringLiteral("error")).toString() + QLatin1Char('\n')
                    + e.value(QStringLiteral("data")).toString());
            item->setToolTip(e.value(QStringLiteral("data")).toString());
            model->appendRow(item);
        }
        auto *list = new QListView(this);
        list->setObjectName(QStringLiteral("importResultErrors"));
        list->setModel(model);
        // Many errors scroll inside the list instead of pushing the OK button off the screen.
        list->setMaximumHeight(200);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A refusal says what to do: wrapped in full, never cut at the edge.
        list->setWordWrap(true);
        // Lays the items out again when the list is resized, so the wrapping follows the current
        // width.
        list->setResizeMode(QListView::Adjust);
        // Wrapped text needs no sideways scrolling, so the bar is switched off.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(list);
    }

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("importResultOkButton"));
    // Enter confirms the summary. It matters that this leads to accept(), because the import flow
    // reloads the product list on that signal.
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

ImportFailedDialog::ImportFailedDialog(const QString &error, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("importFailedDialog"));
    setWindowTitle(QStringLiteral("Import Gagal"));
    setModal(true);
    setMinimumWidth(400);
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("error"), QColor(0xD3, 0x2F, 0x2F), 28));
    auto *head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(boldTitle(QStringLiteral("Import Gagal"), this), 1);
    // Created without a parent because the scroll area takes ownership in setWidget() below.
    auto *text = new QLabel(error);
    text->setObjectName(QStringLiteral("importFailedText"));
    // By default QLabel guesses the format and could render an error containing tags as rich text.
    // Plain text shows the message exactly as it came.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // Lets the user select and copy the message.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(text);
    // The label takes the width of the scroll area, which is what makes the word wrap work. A long
    // message then grows downwards and scrolls once the height limit is reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(240);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("importFailedOkButton"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(scroll);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

ImportProdukDialog::ImportProdukDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("importProdukDialog"));
    setWindowTitle(QStringLiteral("Import Produk"));
    setModal(true);
    setMinimumWidth(380);
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("upload_file"), QColor(0x19, 0x76, 0xD2), 28));
    auto *head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(boldTitle(QStringLiteral("Import Produk"), this), 1);
    auto *text = new QLabel(QStringLiteral("Import produk dari file Excel/CSV"), this);
    auto *download = new QPushButton(
        Icons::icon(QStringLiteral("download"), QColor(0x19, 0x76, 0xD2)), QStringLiteral("Download Template"), this);
    download->setObjectName(QStringLiteral("importDownloadTemplateButton"));
    // With auto-default off on both action buttons, Enter cannot start a download or a file pick
    // by default, which leaves the close button as the only auto-default one.
    download->setAutoDefault(false);
    auto *pick = new QPushButton(Icons::icon(QStringLiteral("upload"), QColor(0x19, 0x76, 0xD2)),
        QStringLiteral("Pilih File untuk Import"), this);
    pick->setObjectName(QStringLiteral("importPickFileButton"));
    pick->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("Tutup"), this);
    close->setObjectName(QStringLiteral("importCloseButton"));
    close->setFlat(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(12);
    layout->addLayout(head);
    layout->addWidget(text);
    layout->addWidget(download);
    layout->addWidget(pick);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The click is passed on as a signal and the dialog stays open, so the user can fetch the
    // template first and pick a file afterwards.
    connect(download, &QPushButton::clicked, this, &ImportProdukDialog::downloadRequested);
    // Unlike the download, picking ends this dialog. It closes before the signal goes out, so the
    // file chooser does not open on top of a modal dialog that is still showing.
    connect(pick, &QPushButton::clicked, this, [this] {
        accept();
        emit pickRequested();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}
