/*
 * Shows the parsed rows in a read-only table and, on confirmation, hands the same rows to an
 * ImportRun. The constructor builds all widgets once, with the progress widgets hidden.
 * startImport() switches the dialog to its busy state through setImporting(), and the run then
 * drives showProgress() by signal. A finished run closes the dialog and passes its result on,
 * while a failed one restores the buttons so that the user can try again. The m_importing flag
 * ties this together, as it blocks both a second start and closing.
 */
#include "import_preview_dialog.h"

#include "helpers/import_helper.h"
#include "widgets/icons.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

ImportPreviewDialog::ImportPreviewDialog(
    const QList<QStringList> &csvData, const QString &hargaTingkatMode, DatabaseSource db, QWidget *parent)
    : QDialog(parent)
    , m_csvData(csvData)
    , m_mode(hargaTingkatMode)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("importPreviewDialog"));
    setWindowTitle(QStringLiteral("Preview Data Import"));
    setModal(true);
    if (parent) {
        // Takes 90% of the window's width and 80% of its height, so a 1200 x 800 window gives a
        // 1080 x 640 dialog.
        const QSize window = parent->window()->size();
        resize(int(window.width() * 0.9), int(window.height() * 0.8));
    } else {
        resize(900, 560);
    }

    // value(0) gives an empty header when there are no rows at all, and the clamp below keeps the
    // data count at 0 instead of -1.
    const QStringList header = csvData.value(0);
    const int dataRows = std::max(0, int(csvData.size()) - 1);

    auto *title = new QLabel(QStringLiteral("Preview Data Import"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.25);
    title->setFont(tf);
    auto *count = new QLabel(QString::number(dataRows) + QStringLiteral(" produk akan diimport"), this);
    count->setObjectName(QStringLiteral("importPreviewCount"));
    count->setStyleSheet(QStringLiteral("color: #616161;"));
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("importPreviewCloseButton"));
    m_close->setIcon(Icons::icon(QStringLiteral("close"), QColor(0x61, 0x61, 0x61)));
    m_close->setAutoRaise(true);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title);
    titles->addWidget(count);
    auto *top = new QHBoxLayout;
    top->addLayout(titles, 1);
    top->addWidget(m_close, 0, Qt::AlignTop);

    auto *info = new QFrame(this);
    info->setObjectName(QStringLiteral("importPreviewInfo"));
    info->setStyleSheet(QStringLiteral("#importPreviewInfo { background: #E3F2FD; border-radius: 8px; }"));
    auto *mode = new QLabel(QStringLiteral("Mode: ") + hargaTingkatMode.toUpper(), info);
    mode->setObjectName(QStringLiteral("importPreviewMode"));
    auto *columns = new QLabel(QString::number(header.size()) + QStringLiteral(" kolom"), info);
    columns->setObjectName(QStringLiteral("importPreviewColumns"));
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(12, 8, 12, 8);
    auto *infoIcon = new QLabel(info);
    infoIcon->setPixmap(Icons::pixmap(QStringLiteral("info"), QColor(0x19, 0x76, 0xD2), 18));
    infoRow->addWidget(infoIcon);
    infoRow->addWidget(mode, 1);
    infoRow->addWidget(columns);

    // At most 50 lines, each as wide as the header.
    auto *model = new QStandardItemModel(this);
    model->setColumnCount(int(header.size()));
    model->setHorizontalHeaderLabels(header);
    // With 120 data rows the table holds 50 and the line below it reports the other 70. The import
    // itself still gets all the rows.
    const int shown = std::min(dataRows, previewRows);
    model->setRowCount(shown);
    for (int r = 0; r < shown; ++r) {
        // Row 0 of the data is the header, so table row r comes from r + 1.
        const QStringList &row = csvData.at(r + 1);
        // The header decides the width: value(c) fills a short row with empty cells, and cells
        // beyond the last header column are not shown.
        for (int c = 0; c < header.size(); ++c)
            model->setItem(r, c, new QStandardItem(ImportHelper::shownCell(hargaTingkatMode, c, row.value(c))));
    }
    auto *table = new QTableView(this);
    table->setObjectName(QStringLiteral("importPreviewTable"));
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    QFont hf = table->horizontalHeader()->font();
    hf.setBold(true);
    table->horizontalHeader()->setFont(hf);
    // Has to follow setModel() and the bold header font, since the widths are measured from the
    // contents present at this moment.
    table->resizeColumnsToContents();

    auto *more = new QLabel(this);
    more->setObjectName(QStringLiteral("importPreviewMore"));
    QFont mf = more->font();
    mf.setItalic(true);
    more->setFont(mf);
    // The number is zero or negative when everything fits, which is why the label is only visible
    // above the preview limit.
    more->setText(
        QStringLiteral("... dan ") + QString::number(dataRows - previewRows) + QStringLiteral(" produk lainnya"));
    more->setVisible(dataRows > previewRows);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("importPreviewProgress"));
    m_progress->setTextVisible(false);
    // A range of 0 to 0 would turn the bar into an endless busy indicator, so it starts as 0 to 1.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->hide();
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("importPreviewProgressText"));
    m_progressText->hide();

    m_cancel = new QPushButton(
        Icons::icon(QStringLiteral("cancel"), QColor(0x61, 0x61, 0x61)), QStringLiteral("Batal"), this);
    m_cancel->setObjectName(QStringLiteral("importPreviewCancelButton"));
    // Push buttons in a dialog are auto-default. Switching it off here leaves the import button as
    // the one that Enter can trigger.
    m_cancel->setAutoDefault(false);
    m_import
        = new QPushButton(Icons::icon(QStringLiteral("upload"), Qt::white), QStringLiteral("Import Sekarang"), this);
    m_import->setObjectName(QStringLiteral("importPreviewImportButton"));
    m_import->setStyleSheet(QStringLiteral("QPushButton { background: #1976D2; color: white; border-radius: 6px;"
                                           " padding: 8px 18px; font-weight: bold; }"
                                           "QPushButton:disabled { background: #90CAF9; }"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_import);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addWidget(info);
    // The table alone has a stretch factor, so it takes the spare height when the dialog grows.
    layout->addWidget(table, 1);
    layout->addWidget(more);
    layout->addWidget(m_progress);
    layout->addWidget(m_progressText);
    layout->addLayout(buttons);

    // reject() is virtual, so although the connection names QDialog::reject, the override below
    // runs and its check applies to both buttons.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_import, &QPushButton::clicked, this, &ImportPreviewDialog::startImport);
}

// Escape and the window's close button arrive here too. Doing nothing leaves the dialog visible,
// and QDialog then ignores the close event.
void ImportPreviewDialog::reject()
{
    if (!m_importing)
        QDialog::reject();
}

// The single switch between the idle and the busy look. The flag and the widgets change together,
// so the buttons never offer what reject() or startImport() would refuse.
void ImportPreviewDialog::setImporting(bool importing)
{
    m_importing = importing;
    m_close->setEnabled(!importing);
    m_cancel->setEnabled(!importing);
    m_import->setEnabled(!importing);
    m_import->setText(importing ? QStringLiteral("Importing...") : QStringLiteral("Import Sekarang"));
    m_progress->setVisible(importing);
    m_progressText->setVisible(importing);
}

void ImportPreviewDialog::showProgress(int current, int total)
{
    m_current = current;
    m_total = total;
    // For a total of 0 the range becomes 0 to 1 with value 0, which draws an empty bar; for 3 of
    // 10 it is simply 3 in 0 to 10.
    m_progress->setRange(0, std::max(1, total));
    m_progress->setValue(total < 1 ? 0 : current);
    m_progressText->setText(
        QStringLiteral("Importing... ") + QString::number(current) + QStringLiteral(" / ") + QString::number(total));
}

void ImportPreviewDialog::startImport()
{
    // A second run over the same rows must not start while one is active.
    if (m_importing)
        return;
    setImporting(true);
    // The total excludes the header line, matching the count shown at the top, and is set before
    // the run reports anything.
    showProgress(m_current, std::max(0, int(m_csvData.size()) - 1));
    m_run = new ImportRun(m_csvData, m_mode, m_db, this);
    // The signals are connected before start(), so even a report made during that call is
    // received.
    connect(m_run, &ImportRun::progress, this, &ImportPreviewDialog::showProgress);
    connect(m_run, &ImportRun::finished, this, [this](const QVariantMap &result) {
        // Cleared first, so that isImporting() is already false for whatever reacts to the dialog
        // being accepted.
        m_importing = false;
        accept();
        // The dialog closes before the result goes out, so the receiver can open its own dialog
        // without this one in front. Deletion on close is deferred to the event loop, so the
        // object still exists here.
        emit importComplete(result);
    });
    connect(m_run, &ImportRun::failed, this, [this](const QString &error) {
        // The dialog stays open with its buttons enabled again, and the next click creates a new
        // run.
        setImporting(false);
        SnackBar::Options options;
        options.background = QColor(0xD3, 0x2F, 0x2F);
        SnackBar::show(this, QStringLiteral("Error: ") + error, options);
    });
    m_run->start();
}
