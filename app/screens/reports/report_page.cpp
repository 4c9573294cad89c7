/*
 * Provides the common frame of a report: title bar, period boxes, load button, summary, export
 * buttons and the rows as a table or as cards. A load goes from reload() through startLoad(),
 * which takes the work from read() and gives it to a ReadJob, to finishLoad(), and ends in
 * refreshState(), where visibility is decided. Each load has a generation number, and results that
 * carry an older one are dropped. Summary and exports both come from documentBuild(), whose
 * function may run on another thread. setColumns() must come before setCards() and before any
 * export, since it creates the model.
 */
#include "report_page.h"

#include "report_card_delegate.h"

#include "database/db_error.h"
#include "export/export_job.h"
#include "export/memory_trim.h"
#include "export/pdf_helper.h"
#include "formats/rupiah.h"
#include "platform/platform_plugins.h"
#include "services/read_job.h"
#include "widgets/awesome_helper.h"
#include "widgets/confirm_dialog.h"
#include "widgets/export_helper.h"
#include "widgets/export_progress_dialog.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Starts on today, or on the nearer end of the range when today lies outside it. The first date
// must not be after the last, as std::clamp requires.
QDateEdit *dateBox(const QString &name, const QDate &first, const QDate &last, QWidget *parent)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setDateRange(first, last);
    box->setDate(std::clamp(QDate::currentDate(), first, last));
    box->setMinimumHeight(36);
    box->setMaximumWidth(260);
    return box;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    l->setFont(f);
    return l;
}

} // namespace

// Builds the widgets from top to bottom and leaves several layouts empty for a report's own parts:
// the title actions, the filters, the area above the rows and the one below. The period boxes and
// the load button exist only if the options ask for them, so their pointers stay null otherwise
// and are checked before use.
ReportPage::ReportPage(const QString &title, const QString &objectName, Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(objectName);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("reportTitleBar"));
    bar->setStyleSheet(QStringLiteral("#reportTitleBar { background: %1; } #reportTitleBar QLabel { color: white; }")
                           .arg(LiveTheme::primary().name()));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 8, 12, 8);
    auto *back = new QPushButton(Icons::icon(QStringLiteral("arrow_back"), Qt::white, 22), QString(), bar);
    back->setObjectName(QStringLiteral("reportBack"));
    back->setFlat(true);
    back->setToolTip(QStringLiteral("Kembali"));
    PageBack::attach(back, this);
    barLayout->addWidget(back);
    auto *titleLabel = new QLabel(title, bar);
    titleLabel->setObjectName(QStringLiteral("reportTitle"));
    QFont tf = titleLabel->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    titleLabel->setFont(tf);
    barLayout->addWidget(titleLabel, 1);
    m_titleActions = new QHBoxLayout;
    barLayout->addLayout(m_titleActions);
    outer->addWidget(bar);

    auto *body = new QWidget(this);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(8);
    outer->addWidget(body, 1);

    // The last date can only be pushed further out by the options. With today at 2025-06-01 the
    // boxes reach 2035-06-01; a lastDate of 2030-01-01 changes nothing, one of 2040-01-01 wins. An
    // invalid QDate sorts before valid ones and so loses as well.
    const QDate last = std::max(m_options.lastDate, QDate::currentDate().addYears(10));
    if (m_options.period != Period::None) {
        QString periodHeading = m_options.periodHeading;
        if (periodHeading.isEmpty())
            periodHeading
                = m_options.period == Period::Day ? QStringLiteral("Tanggal") : QStringLiteral("Filter Tanggal");
        col->addWidget(heading(periodHeading, body));
        auto *dates = new QHBoxLayout;
        m_start = dateBox(QStringLiteral("reportStartDate"), m_options.firstDate, last, body);
        dates->addWidget(m_start, 1);
        if (m_options.period == Period::Range) {
            m_end = dateBox(QStringLiteral("reportEndDate"), m_options.firstDate, last, body);
            dates->addWidget(m_end, 1);
        }
        dates->addStretch(1);
        col->addLayout(dates);
    }
    m_filters = new QVBoxLayout;
    col->addLayout(m_filters);
    if (m_options.loadButton) {
        m_load = new QPushButton(m_options.loadText, body);
        m_load->setObjectName(QStringLiteral("reportLoad"));
        m_load->setMinimumHeight(38);
        connect(m_load, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { reload(); }));
        col->addWidget(m_load);
    }

    m_summaryCard = new QFrame(body);
    m_summaryCard->setObjectName(QStringLiteral("reportSummaryCard"));
    m_summaryCard->setStyleSheet(
        QStringLiteral("#reportSummaryCard { background: #f1f5fb; border: 1px solid #d6e0ef; border-radius: 8px; }"));
    auto *card = new QVBoxLayout(m_summaryCard);
    card->setContentsMargins(12, 8, 12, 8);
    card->setSpacing(4);
    card->addWidget(heading(m_options.summaryTitle, m_summaryCard));
    m_summary = new QLabel(m_summaryCard);
    m_summary->setObjectName(QStringLiteral("reportSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    card->addWidget(m_summary);
    col->addWidget(m_summaryCard);

    m_exports = new QWidget(body);
    auto *ex = new QHBoxLayout(m_exports);
    ex->setContentsMargins(0, 0, 0, 0);
    m_pdf = new QPushButton(
        Icons::icon(QStringLiteral("picture_as_pdf"), QColor(0xc6, 0x28, 0x28), 20), QStringLiteral("Export PDF"));
    m_pdf->setObjectName(QStringLiteral("reportExportPdf"));
    m_excel = new QPushButton(
        Icons::icon(QStringLiteral("table_chart"), QColor(0x2e, 0x7d, 0x32), 20), QStringLiteral("Export Excel"));
    m_excel->setObjectName(QStringLiteral("reportExportExcel"));
    // The export buttons are made without a parent; adding them to this layout gives them to
    // m_exports, which hides and shows both at once.
    ex->addWidget(m_pdf, 1);
    ex->addWidget(m_excel, 1);
    connect(m_pdf, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { exportPdf(); }));
    connect(m_excel, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { exportExcel(); }));
    col->addWidget(m_exports);
    m_aboveRows = new QVBoxLayout;
    col->addLayout(m_aboveRows);

    m_state = new QLabel(body);
    m_state->setObjectName(QStringLiteral("reportState"));
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setWordWrap(true);
    // The state text, the table and the card list each take the stretch, and refreshState() shows
    // one of them at a time, so the visible one fills the space.
    col->addWidget(m_state, 1);

    m_view = new QTableView(body);
    m_view->setObjectName(QStringLiteral("reportTable"));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->verticalHeader()->setDefaultSectionSize(28);
    // The columns fit the first rows: measuring a year of rows at every
    // refresh held the window.
    m_view->horizontalHeader()->setResizeContentsPrecision(200);
    m_view->verticalHeader()->setResizeContentsPrecision(200);
    col->addWidget(m_view, 1);
    m_cards = new QListView(body);
    m_cards->setObjectName(QStringLiteral("reportCards"));
    m_cards->setFrameShape(QFrame::NoFrame);
    m_cards->setSelectionMode(QAbstractItemView::NoSelection);
    m_cards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, the view hears of mouse moves only while a button is held, and cards would
    // not light up under the pointer.
    m_cards->setMouseTracking(true);
    // Long reports lay their cards out in batches, the window painting
    // between them; a card of a known shape costs a look-up, so a batch is
    // large.
    m_cards->setLayoutMode(QListView::Batched);
    m_cards->setBatchSize(2000);
    m_cards->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_cards->hide();
    col->addWidget(m_cards, 1);
    m_below = new QWidget(body);
    m_belowLayout = new QVBoxLayout(m_below);
    m_belowLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_below, 1);
    // There is no model yet, so this shows the empty text, hides the exports and does not ask for
    // a summary.
    refreshState();
}

ReportPage::~ReportPage()
{
    // A year of rows is hundreds of megabytes of small cells: once they are
    // let go of with the page, the memory goes back to the system.
    if (m_model && m_model->rows().rowCount() >= kDocumentOffThreadRows) {
        // The model is a child and would be destroyed only after this body. Clearing it first
        // frees the rows before the trim is asked for.
        m_model->clear();
        MemoryTrim::afterLongJob();
    }
}

// A report without a period answers with today.
QDate ReportPage::startDate() const
{
    return m_start ? m_start->date() : QDate::currentDate();
}

// A one-day report has no end box, so its range starts and ends on the same date.
QDate ReportPage::endDate() const
{
    return m_end ? m_end->date() : startDate();
}

// Boxes the report does not have are skipped, and dates outside a box's range are bounded by it.
// This only sets the boxes; the rows stay as they are until reload().
void ReportPage::setPeriod(const QDate &start, const QDate &end)
{
    if (m_start)
        m_start->setDate(start);
    if (m_end)
        m_end->setDate(end);
}

// Creates the model, owned by the page, and shows it in the table. The columns stay adjustable by
// hand, though refreshState() fits them again whenever it shows the table.
void ReportPage::setColumns(QList<ReportRowsModel::Column> columns)
{
    m_model = new ReportRowsModel(std::move(columns), this);
    m_view->setModel(m_model);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setDefaultSectionSize(150);
}

void ReportPage::setExcelButtonText(const QString &text)
{
    m_excel->setText(text);
}

// Needs the model from setColumns(). The table keeps that model too; refreshState() shows the list
// in its place once the model has cards.
void ReportPage::setCards(ReportRowsModel::CardFn card, ReportRowsModel::ShapeFn shape)
{
    m_model->setCard(std::move(card), std::move(shape));
    m_cards->setModel(m_model);
    // The view does not take ownership of a delegate set on it; this one is freed with the list
    // because the list is its parent.
    m_cardDelegate = new ReportCardDelegate(m_cards);
    m_cards->setItemDelegate(m_cardDelegate);
    refreshState();
}

void ReportPage::loadWhenShown()
{
    // Busy from the start: the first frame already says the rows are coming.
    m_busy = true;
    if (m_load)
        m_load->setEnabled(false);
    refreshState();
    // The zero timer waits for the event loop, so a derived page can call this in its constructor
    // and be complete before read() is called. With the page as context, the call is dropped if
    // the page goes first.
    QTimer::singleShot(0, this, [this] { reload(); });
}

// Hides the earlier rows and error at once and keeps the load button disabled until finishLoad()
// enables it again.
void ReportPage::reload()
{
    m_busy = true;
    m_error = false;
    if (m_load)
        m_load->setEnabled(false);
    refreshState();
    startLoad();
}

// Runs read() right here, where it may look at the period boxes, and passes the function it
// returns to the job. That function returns an Apply, which puts the result into the page.
// Pressing twice makes generations 5 and 6, say: when 5 arrives it no longer equals m_generation,
// so neither its rows nor its error is shown.
void ReportPage::startLoad()
{
    // A second press or a new period while a read runs: the older read
    // finishes unseen.
    const quint64 generation = ++m_generation;
    m_summaryPending = false;
    Read work;
    try {
        work = read();
    } catch (...) {
        // A read() that throws must still end the load, or the page would stay busy with its
        // button disabled.
        finishLoad(errorText(std::current_exception()));
        return;
    }
    ReadJob::start(
        this,
        [this, generation, work = std::move(work)]() -> ReadJob::Apply {
            Apply apply = work();
            return [this, generation, apply = std::move(apply)] {
                // Checked before apply() so that a late result cannot overwrite the rows of the
                // newer load. Nor does it call finishLoad(), because the newer load is still busy.
                if (generation != m_generation)
                    return;
                try {
                    if (apply)
                        apply();
                } catch (...) {
                    // apply() may have filled part of the model before it threw; finishLoad()
                    // clears it on an error.
                    finishLoad(errorText(std::current_exception()));
                    return;
                }
                finishLoad(std::nullopt);
            };
        },
        [this, generation](const QString &why) {
            if (generation == m_generation)
                finishLoad(why);
        });
}

// The common end of a load, with or without an error. The message is put into m_state here because
// refreshState() only restyles the label in the error state and leaves its text alone.
void ReportPage::finishLoad(const std::optional<QString> &error)
{
    if (error) {
        qWarning().noquote() << objectName() << "Gagal memuat laporan:" << *error;
        // Rows of an earlier period must not read as this period's figures.
        if (m_model)
            m_model->clear();
        m_error = true;
        m_state->setText(QStringLiteral("Gagal memuat laporan: ") + *error);
    }
    m_busy = false;
    if (m_load)
        m_load->setEnabled(true);
    refreshState();
}

// Derives what is visible from m_busy, m_error and the model's row count, so it can be called
// after any change. While busy, the old rows may still be in the model but are hidden. Busy comes
// before error, and error before the empty text.
void ReportPage::refreshState()
{
    const bool hasRows = m_model && m_model->rowCount() > 0;
    const bool showRows = !m_busy && !m_error && hasRows;
    m_exports->setVisible(showRows);
    const bool cards = m_model && m_model->hasCards();
    m_view->setVisible(showRows && !cards);
    m_cards->setVisible(showRows && cards);
    QStringList lines;
    if (showRows)
        lines = summary();
    m_summaryCard->setVisible(!lines.isEmpty());
    m_summary->setText(lines.join(u'\n'));
    // Done only when the table is on screen; with cards the widths would be measured for nothing.
    if (showRows && !cards)
        m_view->resizeColumnsToContents();
    m_state->setVisible(!showRows);
    if (m_busy) {
        m_state->setStyleSheet(QStringLiteral("color: #616161;"));
        m_state->setText(QStringLiteral("Memuat laporan..."));
    } else if (m_error) {
        m_state->setStyleSheet(QStringLiteral("color: #c62828; font-weight: bold;"));
    } else {
        m_state->setStyleSheet(QStringLiteral("color: #757575;"));
        m_state->setText(m_options.emptyText);
    }
    rowsShown(showRows);
    // After the page's own part: what it hid leaves the area empty.
    m_below->setVisible(showRows && !m_belowLayout->isEmpty());
}

// Returns what is known now and starts the build on the first call of each generation. That first
// call usually gives an empty list, which hides the summary card; when the lines arrive,
// refreshState() calls this again, the generation matches, and the stored lines come back.
QStringList ReportPage::summary() const
{
    if (m_summaryFor != m_generation) {
        // Marked before the build starts, so the refresh at its end does not start another. A
        // build that fails is therefore not tried again until the next load.
        m_summaryFor = m_generation;
        m_documentSummary.clear();
        buildDocumentSummary();
    }
    return m_documentSummary;
}

// Builds the whole document on a pool thread and keeps only its ringkasan lines. The build
// function may still be running when the page has closed, so it must carry its own data and not
// reach into the page.
void ReportPage::buildDocumentSummary() const
{
    DocumentBuild build;
    try {
        build = documentBuild();
    } catch (...) {
        return; // no summary card; the rows stay
    }
    m_summaryPending = true;
    const quint64 generation = m_generation;
    // The pool thread only carries this pointer along. It is tested and used in the queued call,
    // on the application's thread, where the page cannot be deleted between the test and the use.
    QPointer<ReportPage> self(const_cast<ReportPage *>(this));
    QThreadPool::globalInstance()->start([self, generation, build = std::move(build)] {
        QStringList lines;
        try {
            lines = build().ringkasan;
        } catch (...) {
            // An exception must not leave a pool task. Empty lines are still delivered, so
            // m_summaryPending is cleared after a failure too.
            lines.clear();
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, lines] {
                // A newer load or a closed page: its own summary, or none.
                if (!self || generation != self->m_generation)
                    return;
                self->m_summaryPending = false;
                self->m_documentSummary = lines;
                self->refreshState();
            },
            Qt::QueuedConnection);
    });
}

// Hands a finished document to then, or a reason to failed. Below kDocumentOffThreadRows rows it
// is built on the spot, and an error thrown by then also ends in failed; from that count on, it is
// built behind a progress dialog. The reference given to then is good only during the call, so
// anything needed later must be copied.
void ReportPage::withDocument(
    std::function<void(const QString &reason)> failed, std::function<void(const ReportDocument &doc)> then)
{
    DocumentBuild build;
    try {
        build = documentBuild();
        if (m_model->rows().rowCount() < kDocumentOffThreadRows) {
            const ReportDocument doc = build();
            then(doc);
            return;
        }
    } catch (...) {
        failed(errorText(std::current_exception()));
        return;
    }
    // Nothing is written yet, so there is nothing to stop halfway: the
    // dialog only shows that the window is working.
    auto doc = std::make_shared<ReportDocument>();
    ExportProgressDialog::run(
        this, QStringLiteral("Menyiapkan Laporan"), [build, doc](ExportProgress &) { *doc = build(); },
        [doc, failed, then](QWidget *, const QString &error, bool) {
            if (!error.isEmpty()) {
                failed(error);
                return;
            }
            ReportDocument built = std::move(*doc);
            then(built);
            // A year of cells takes a fifth of a second to free: what the
            // sheet did not keep is let go of off the window's thread.
            QThreadPool::globalInstance()->start([built = std::move(built)]() mutable {
                {
                    // The inner block ends the document's life before the trim. Without it the
                    // cells would still be held by the task while the memory is being given back.
                    const ReportDocument gone = std::move(built);
                }
                MemoryTrim::afterLongJob();
            });
        },
        ExportProgressDialog::Shown::Rows, false);
}

// Offers the document's sheet for export. A failure to build it is told in a snack bar, whereas
// the PDF export uses an error dialog.
void ReportPage::exportExcel()
{
    withDocument(
        [this](const QString &reason) { SnackBar::show(this, QStringLiteral("Gagal export Excel: ") + reason); },
        [this](const ReportDocument &doc) {
            ExportHelper::showExportOptions(doc.fileBase, this, doc.sheet, doc.sheetTitle);
        });
}

void ReportPage::exportPdf()
{
    withDocument(
        [this](const QString &reason) { AwesomeHelper::error(this, QStringLiteral("Gagal membuat PDF: ") + reason); },
        [this](const ReportDocument &doc) { offerPdf(doc); });
}

// Offers the PDF at once if it is short and asks first if it is long. The build function holds its
// own copy of the document, because withDocument() lets go of the original when this returns and
// the writing comes later.
void ReportPage::offerPdf(const ReportDocument &doc)
{
    // Built off the window's thread once she chose where it goes.
    ExportHelper::PdfBuild build = [doc](QIODevice &out, ExportProgress *progress) {
        // The Terlaris layout is written without headers, title or ringkasan, which is why the
        // page estimate below counts no summary lines for it.
        if (doc.pdfLayout == ReportDocument::PdfLayout::Terlaris)
            PDFHelper::writeLaporanProdukTerlaris(out, doc.pdfRows, doc.pdfPeriod, progress);
        else
            PDFHelper::writePDF(out, doc.pdfRows, doc.pdfHeaders, doc.pdfTitle, doc.pdfPeriod, doc.ringkasan, progress);
    };
    const qint64 pages = PDFHelper::estimatedPages(
        doc.pdfRows.size(), doc.pdfLayout == ReportDocument::PdfLayout::Terlaris ? 0 : doc.ringkasan.size());
    // A document estimated at exactly confirmFromPages is already asked about.
    if (pages < PDFHelper::confirmFromPages) {
        ExportHelper::showPdfOptions(doc.fileBase, this, build);
        return;
    }
    // Thousands of pages take long and make a large file: asked first.
    auto *ask = new ConfirmDialog(QStringLiteral("PDF Sangat Panjang"),
        QStringLiteral("Laporan ini berisi %1 baris, kira-kira %2 halaman PDF. Membuatnya butuh waktu lama dan "
                       "filenya besar; untuk data sebanyak ini Excel lebih ringan. Tetap buat PDF?")
            .arg(Rupiah::group(doc.pdfRows.size()), Rupiah::group(pages)),
        window());
    ask->setObjectName(QStringLiteral("pdfLongConfirm"));
    ask->setContinueText(QStringLiteral("Buat PDF"));
    // The dialog belongs to the window, not to the page, so it deletes itself on closing instead
    // of piling up there.
    ask->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ReportPage> self(this);
    // The answer comes after this method has returned, so the connection keeps copies of the
    // document and the build function. Answering no does nothing.
    connect(ask, &ConfirmDialog::answered, this, [self, doc, build](bool yes) {
        if (self && yes)
            ExportHelper::showPdfOptions(doc.fileBase, self, build);
    });
    ask->open();
}
