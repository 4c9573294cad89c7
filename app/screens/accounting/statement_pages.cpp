/*
 * Implements four report pages, the ledger, the trial balance, the profit and loss statement and
 * the balance sheet, which share one flow. A change of date, account or the refresh button leads
 * to loadData(), which sets m_loading and starts a background read through readFigures(); the
 * result lands in m_figures, and the screen is drawn from there. m_generation numbers the reads so
 * that a slow, older one cannot overwrite a newer choice. The first two pages show a grid inside a
 * stack of loading, empty and table views, while the other two delete and rebuild a column of
 * cards. The first read is queued on a zero timer, so the constructors return before any data is
 * asked for.
 */
#include "statement_pages.h"

#include "accounting_ui.h"
#include "database/db_error.h"
#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "services/read_job.h"
#include "statement_table_model.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace accounting_ui;

namespace {

// The form in which dates are passed to AccountingService. Labels, titles and file names format
// their dates separately, so a change to what is shown does not belong here.
const QString kIso = QStringLiteral("yyyy-MM-dd");
// The lines a grid measures to size its columns.
constexpr int kFitRows = 200;

double amountOf(const QVariant &v)
{
    // The server hands numbers over as text; a text that does not parse is 0.
    bool ok = false;
    // The parse goes through QString, which uses the C locale: "1500.5" gives 1500.5, while
    // "1.500,5" does not parse and ends as 0. A null leaves ok false and so gives 0 as well.
    const double d = v.isNull() ? 0.0 : v.toString().toDouble(&ok);
    return ok ? d : 0.0;
}

// Writes the day with two digits and the month in full, with the month's name taken from
// ShownDate's locale and not from the system's. Used for the date labels and for the period line
// of the exports.
QString indonesianDate(const QDate &date)
{
    return ShownDate::locale().toString(date, QStringLiteral("dd MMMM yyyy"));
}

// Adds the reload button to the page's top bar, which it finds as the first QFrame under the page.
// QLabel is a QFrame too, so the call has to follow pageColumn() directly, before the page gains
// frames or labels of its own. The caller connects the returned button.
QToolButton *refreshAction(QWidget *page, const QString &name)
{
    auto *bar = page->findChild<QFrame *>();
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setIcon(Icons::icon(QStringLiteral("refresh"), Qt::white));
    button->setToolTip(QStringLiteral("Muat ulang"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    if (bar && bar->layout())
        bar->layout()->addWidget(button);
    return button;
}

// Returns just the label of the amount, because that is the part refreshState() rewrites; the card
// around it belongs to `parent`. From one name come two: "bukuBesarDebit" is the amount and
// "bukuBesarDebitCard" the frame, which the style sheet uses as its selector. Stretch 1 lets the
// cards of a row share the width.
QLabel *summaryCard(QHBoxLayout *row, QWidget *parent, const QString &name, const QString &label, const QColor &color,
    const QString &icon)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name + QStringLiteral("Card"));
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:white;border-radius:10px;border:1px solid %2;}")
                            .arg(card->objectName(), color.lighter(150).name()));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 10);
    auto *head = new QHBoxLayout;
    auto *ic = new QLabel(card);
    ic->setPixmap(Icons::pixmap(icon, color, 18));
    head->addWidget(ic);
    auto *t = new QLabel(label, card);
    t->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
    head->addWidget(t, 1);
    col->addLayout(head);
    auto *amount = new QLabel(Rupiah::format(0), card);
    amount->setObjectName(name);
    amount->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;font-size:15px;").arg(color.name()));
    col->addWidget(amount);
    row->addWidget(card, 1);
    return amount;
}

// The stretches of 1 above and 2 below leave a third of the spare height over the picture, so the
// block sits a little above the middle.
QWidget *emptyState(QWidget *parent, const QString &name, const QString &icon, const QString &text)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *col = new QVBoxLayout(w);
    col->addStretch(1);
    auto *ic = new QLabel(w);
    ic->setAlignment(Qt::AlignCenter);
    ic->setPixmap(Icons::pixmap(icon, QColor(0xbd, 0xbd, 0xbd), 56));
    col->addWidget(ic);
    auto *t = new QLabel(text, w);
    t->setObjectName(name + QStringLiteral("Text"));
    t->setAlignment(Qt::AlignCenter);
    t->setStyleSheet(QStringLiteral("color:#757575;"));
    col->addWidget(t);
    col->addStretch(2);
    return w;
}

// Used in two ways: as the first view of a stack on the pages with a grid, and as a label shown or
// hidden by showLoading() on the pages of cards.
QWidget *loadingState(QWidget *parent, const QString &name)
{
    auto *w = new QLabel(QStringLiteral("Memuat..."), parent);
    w->setObjectName(name);
    w->setAlignment(Qt::AlignCenter);
    w->setStyleSheet(QStringLiteral("color:#757575;"));
    return w;
}

// Reads a statement's figures off the window's thread (a read job on its own
// connection) and hands them to `show` on it; only the page's newest read
// (`generation`) gets through. A year of the journal is most of a second.
template<class Figures>
void readFigures(QWidget *page, quint64 &generation, std::function<Figures(AccountingService &)> read,
    std::function<void(Figures &&)> show, std::function<void(const std::exception_ptr &)> failed)
{
    // Takes the next number for this read. If read 4 is still running when read 5 starts,
    // `generation` is 5 and read 4 no longer matches: its figures are dropped, and so is its
    // error, which would otherwise put a message over the newer choice.
    const quint64 mine = ++generation;
    // `generation` is captured by reference because the comparison needs its value at the time of
    // the answer, not at the start. It is a member of the page, so these closures may run only
    // while the page is alive.
    auto failedNow = [&generation, mine, failed](const std::exception_ptr &error) {
        if (mine == generation)
            failed(error);
    };
    ServiceMaker make;
    // The maker is fetched here, before the job starts. If that throws, the error takes the same
    // road as a failed read, and it does so inside this very call: the page must have set its
    // loading state beforehand, or the failure's reset would be overwritten.
    try {
        make = serviceMaker();
    } catch (...) {
        failedNow(std::current_exception());
        return;
    }
    // Two steps: the outer closure creates its own service with make() and runs the query, and the
    // closure it returns hands the result to the page. Widgets belong in the second step alone,
    // which is why `read` gets its dates and ids as copies.
    ReadJob::start(
        page,
        [&generation, mine, make, read, show]() -> ReadJob::Apply {
            // Held by a shared pointer so that copying the returned closure does not copy a year
            // of lines. The figures are moved out when shown, so the closure can deliver them
            // once.
            auto figures = std::make_shared<Figures>(read(*make()));
            return [&generation, mine, figures, show] {
                if (mine == generation)
                    show(std::move(*figures));
            };
        },
        [failedNow](const QString &why) { failedNow(std::make_exception_ptr(DbError(why))); });
}

// A page of cards takes its read's figures and draws them again...
template<class Figures>
std::function<void(Figures &&)> shownBy(Figures &figures, bool &loading, std::function<void()> rebuild)
{
    // The flag has to drop before rebuild(), which ends by showing or hiding the new cards
    // according to it; the other way round the fresh cards would stay hidden. Figures and flag are
    // the page's members, captured by reference.
    return [&figures, &loading, rebuild](Figures &&read) {
        figures = std::move(read);
        loading = false;
        rebuild();
    };
}

// ...or, when the read failed, shows none (never an earlier choice's) and says why.
template<class Figures>
std::function<void(const std::exception_ptr &)> failedBy(
    QWidget *page, Figures &figures, bool &loading, std::function<void()> rebuild, const QString &failure)
{
    // The page is emptied and redrawn before the error is reported, so the earlier figures are
    // gone by the time the user reads the message.
    return [page, &figures, &loading, rebuild, failure](const std::exception_ptr &error) {
        figures = {};
        loading = false;
        rebuild();
        ScreenGuard::report(page, error, failure);
    };
}

// The busy sign of a page of cards: "Memuat..." in place of the figures of
// the earlier choice.
void showLoading(QWidget *label, QWidget *content, bool loading)
{
    // Label and cards are switched in opposite directions, so one of them stands in the other's
    // place. The check on `content` allows a call before any cards have been built.
    label->setVisible(loading);
    if (content)
        content->setVisible(!loading);
}

// Sets up the read-only grid that both table pages use; column widths are left to the caller,
// since the ledger fits them to the content and the trial balance hands them to ColumnFooter.
QTableView *gridView(QWidget *parent, const QString &name, StatementTableModel *model)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // The hidden header still sets the height of the rows. The trial balance raises it to 44 for
    // its first column, which holds two lines.
    view->verticalHeader()->setDefaultSectionSize(30);
    view->setWordWrap(false);
    view->setStyleSheet(QStringLiteral("QTableView{background:white;border:none;}"));
    return view;
}

// Sizes a grid's columns by parts of its width and keeps a row of labels
// exactly under them: the same left edge, width and text margin as the cells,
// with or without the grid's scroll bar. While the grid is hidden (loading,
// empty) the labels follow `area`, the place the grid takes.
class ColumnFooter : public QFrame {
public:
    // Takes over the labels in `cells` as children but gives them no layout: place() positions
    // them by hand. `parts` and `cells` go by column, in the model's order. The grid must have its
    // model by now, as the header is set up here.
    ColumnFooter(const QString &name, QTableView *grid, QWidget *area, const QList<int> &parts,
        const QList<QLabel *> &cells, QWidget *parent)
        : QFrame(parent)
        , m_grid(grid)
        , m_area(area)
        , m_parts(parts)
        , m_cells(cells)
    {
        setObjectName(name);
        for (QLabel *l : cells)
            l->setParent(this);
        QHeaderView *h = grid->horizontalHeader();
        // Fixed stops the user from dragging columns, while resizeSection() from code still works.
        // Stretching the last section is switched off as well, since the header would then change
        // a width that place() has worked out.
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setStretchLastSection(false);
        grid->horizontalScrollBar()->setEnabled(false);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The viewport is watched and not the grid itself, because a vertical scroll bar that
        // appears narrows the viewport while the grid keeps its size. `area` is watched for the
        // times when the grid is hidden.
        grid->viewport()->installEventFilter(this);
        area->installEventFilter(this);
        connect(h, &QHeaderView::sectionResized, this, [this] { place(); });
        connect(h, &QHeaderView::geometriesChanged, this, [this] { place(); });
        // Set once from the tallest label at this moment plus 24 pixels, so texts set later do not
        // change the height. Fonts and styles of the labels should be in place before they are
        // passed in.
        int height = 0;
        for (QLabel *l : cells)
            height = std::max(height, l->sizeHint().height());
        setFixedHeight(height + 24);
    }

protected:
    // Listens without consuming: the event goes on to the watched widget through the base class.
    // Show and Hide count as well as size changes, because they decide whether place() follows the
    // grid or `area`.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
        return QFrame::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        place();
    }
    // A move leaves the footer's size alone but shifts it against the grid, so the labels' left
    // edges have to be worked out again.
    void moveEvent(QMoveEvent *event) override
    {
        QFrame::moveEvent(event);
        place();
    }
    void showEvent(QShowEvent *event) override
    {
        QFrame::showEvent(event);
        place();
    }

private:
    // The columns' widths from the parts; the last one takes the remainder.
    QList<int> widths(int total) const
    {
        int sum = 0;
        for (int p : m_parts)
            sum += p;
        QList<int> out;
        int used = 0;
        for (qsizetype i = 0; i < m_parts.size(); ++i) {
            // Integer division drops fractions, and the last column makes up for them. With parts
            // 5, 3, 3 and a width of 1000 the sum is 11: 5000 / 11 = 454, 3000 / 11 = 272, and the
            // last gets 1000 - 726 = 274, so the columns fill the width exactly. The two std::max
            // calls guard against a division by zero and a negative width.
            const int w = i + 1 == m_parts.size() ? total - used : total * m_parts.at(i) / std::max(sum, 1);
            out.append(std::max(w, 0));
            used += out.last();
        }
        return out;
    }

    // Works in two steps: first the grid's sections get their widths, then the labels are set
    // under them. The second step needs the first, since it asks the header where its sections now
    // begin.
    void place()
    {
        if (m_placing || !window())
            return;
        m_placing = true;
        QHeaderView *h = m_grid->horizontalHeader();
        // False also when the stack shows another view or the page itself is not on screen. Then
        // the header is left alone, and the labels are laid out over the width of `area`.
        const bool shown = m_grid->isVisible();
        const QList<int> sizes = widths(shown ? m_grid->viewport()->width() : m_area->width());
        if (shown) {
            for (int i = 0; i < int(sizes.size()) && i < h->count(); ++i) {
                if (h->sectionSize(i) != sizes.at(i))
                    h->resizeSection(i, sizes.at(i));
            }
        }
        // The distance Qt's item drawing keeps between a cell's edge and its text, so that label
        // and cell text line up. It comes off both sides: with a margin of 3, a column 272 wide
        // gets a label 266 wide that starts 3 further right.
        const int margin = m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1;
        const QWidget *origin = shown ? m_grid->viewport() : m_area;
        int x = 0;
        for (qsizetype i = 0; i < m_cells.size() && i < sizes.size(); ++i) {
            // With the grid visible the header itself says where the section starts; otherwise
            // `x`, the running sum of the widths, stands in.
            const int left = shown && i < h->count() ? h->sectionViewportPosition(int(i)) : x;
            // The route goes through the window because mapTo() and mapFrom() need an ancestor,
            // and the grid and the footer lie in different branches of the page. Only the
            // horizontal part is used.
            const QPoint at = mapFrom(window(), origin->mapTo(window(), QPoint(left, 0)));
            m_cells.at(i)->setGeometry(at.x() + margin, 0, sizes.at(i) - 2 * margin, height());
            x += sizes.at(i);
        }
        m_placing = false;
    }

    QTableView *m_grid;
    // Gives width and left edge while the grid is hidden; on the trial balance it is the stack
    // that contains the grid.
    QWidget *m_area;
    // Shares of the width, not pixels; widths() divides by their sum, so the scale is free: 5, 3,
    // 3 and 10, 6, 6 mean the same.
    QList<int> m_parts;
    QList<QLabel *> m_cells;
    // Set while place() runs. Resizing a section emits sectionResized, which is connected to
    // place(), and without this flag the method would call itself halfway through its work.
    bool m_placing = false;
};

// Builds the scroll area's name from the page's, so the page must have its object name already.
// The caller still has to put a widget into it.
QScrollArea *scrollBody(QWidget *page, QVBoxLayout *column)
{
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    return scroll;
}

} // namespace

// ---------------------------------------------------------------------------

BukuBesarPage::BukuBesarPage(QWidget *parent)
    : QWidget(parent)
{
    // The controls are created with their starting values before any signal is connected, so
    // filling in the dates starts no read; the first one comes from the timer at the end.
    setObjectName(QStringLiteral("bukuBesarPage"));
    QVBoxLayout *column = pageColumn(this, QStringLiteral("Buku Besar"), QStringLiteral("bukuBesarBack"));
    QToolButton *refresh = refreshAction(this, QStringLiteral("bukuBesarRefresh"));
    // This closure is registered before the date fields and the model exist. It reaches them
    // through `this` and reads them when it runs, so it must not run before the constructor is
    // done.
    addExportActions(this, QStringLiteral("bukuBesar"), [this] {
        // The lines shown are still those of the account or period chosen
        // before: they are not exported under the new one's name.
        if (m_loading)
            throw DbError(QStringLiteral("Buku besar masih dimuat. Tunggu sampai selesai, lalu export lagi."));
        StatementExport e;
        // The account may be missing, for instance when the chart of accounts is empty. The file
        // name then carries "-" and the title ends without an account.
        const QString kode = m_chosen ? m_chosen->kodeAkun : QStringLiteral("-");
        e.fileName = QStringLiteral("Buku_Besar_") + kode + QStringLiteral("_")
            + m_start->date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_")
            + m_end->date().toString(QStringLiteral("yyyyMMdd"));
        e.title = QStringLiteral("Buku Besar ") + (m_chosen ? accountLabel(*m_chosen) : QString());
        e.period = m_start->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
            + m_end->date().toString(QStringLiteral("dd/MM/yyyy"));
        // The export has separate debit and credit columns, where the grid shows a side and one
        // amount. An opening row and a closing row frame the lines, and the empty QVariants in the
        // opening row leave its two amount cells blank.
        e.headers = { QStringLiteral("Tanggal"), QStringLiteral("No. Jurnal"), QStringLiteral("Keterangan"),
            QStringLiteral("Debit"), QStringLiteral("Kredit"), QStringLiteral("Saldo") };
        e.rows << QVariantList { QString(), QString(), QStringLiteral("Saldo Awal"), QVariant(), QVariant(),
            m_figures.saldoAwal };
        // Taken from the model's raw table so that amounts leave as numbers and not as formatted
        // Rupiah text. Only the description is asked of the model, which reuses its choice between
        // the line's note and the journal's text.
        const RowTable &t = m_model->table();
        for (qsizetype r = 0; r < t.rowCount(); ++r) {
            const QModelIndex desc = m_model->index(int(r), 2);
            e.rows << QVariantList { t.value(r, QStringLiteral("tanggal")).toString(),
                t.value(r, QStringLiteral("no_jurnal")).toString(), desc.data().toString(),
                amountOf(t.value(r, QStringLiteral("debit"))), amountOf(t.value(r, QStringLiteral("kredit"))),
                amountOf(t.value(r, QStringLiteral("saldo_berjalan"))) };
        }
        e.rows << QVariantList { QString(), QString(), QStringLiteral("Total / Saldo Akhir"), m_figures.totalDebit,
            m_figures.totalKredit, m_figures.saldoAkhir };
        return e;
    });

    auto *filter = new QWidget(this);
    auto *fc = new QVBoxLayout(filter);
    fc->setContentsMargins(16, 12, 16, 4);
    auto *lbl = new QLabel(QStringLiteral("Pilih Akun Buku Besar"), filter);
    fc->addWidget(lbl);
    m_akun = new QComboBox(filter);
    m_akun->setObjectName(QStringLiteral("bukuBesarAkun"));
    m_akun->setMinimumHeight(34);
    fc->addWidget(m_akun);
    auto *periodRow = new QHBoxLayout;
    auto *pic = new QLabel(filter);
    pic->setPixmap(Icons::pixmap(QStringLiteral("date_range"), LiveTheme::primary(), 20));
    periodRow->addWidget(pic);
    // The default period runs from the first of the month to today, which is exactly what
    // refreshChip() tests for, so the page opens with "Bulan Ini" checked.
    const QDate today = QDate::currentDate();
    m_start = dateEdit(QDate(today.year(), today.month(), 1), QStringLiteral("bukuBesarStart"), filter);
    m_end = dateEdit(today, QStringLiteral("bukuBesarEnd"), filter);
    periodRow->addWidget(m_start);
    periodRow->addWidget(new QLabel(QStringLiteral("-"), filter));
    periodRow->addWidget(m_end);
    m_bulanIni = new QPushButton(QStringLiteral("Bulan Ini"), filter);
    m_bulanIni->setObjectName(QStringLiteral("bukuBesarBulanIni"));
    // Checkable to show a state, not to hold one: a click toggles the button first, and
    // setPeriod() then lets refreshChip() set it again from the dates. A second click therefore
    // does not leave it unchecked while the month is still shown.
    m_bulanIni->setCheckable(true);
    m_bulanIni->setStyleSheet(
        QStringLiteral("QPushButton{border:1px solid #bdbdbd;border-radius:14px;padding:4px 12px;}"
                       "QPushButton:checked{background:%1;color:white;border-color:%1;}")
            .arg(LiveTheme::primary().name()));
    periodRow->addWidget(m_bulanIni);
    periodRow->addStretch(1);
    fc->addLayout(periodRow);
    column->addWidget(filter);

    auto *cards = new QWidget(this);
    auto *cr = new QHBoxLayout(cards);
    cr->setContentsMargins(16, 8, 16, 8);
    m_saldoAwal = summaryCard(cr, cards, QStringLiteral("bukuBesarSaldoAwal"), QStringLiteral("Saldo Awal"), kBlueGrey,
        QStringLiteral("account_balance_wallet"));
    m_debit = summaryCard(cr, cards, QStringLiteral("bukuBesarDebit"), QStringLiteral("Debit (+)"), kGreen,
        QStringLiteral("arrow_downward"));
    m_kredit = summaryCard(cr, cards, QStringLiteral("bukuBesarKredit"), QStringLiteral("Kredit (-)"), kRed,
        QStringLiteral("arrow_upward"));
    m_saldoAkhir = summaryCard(cr, cards, QStringLiteral("bukuBesarSaldoAkhir"), QStringLiteral("Saldo Akhir"),
        LiveTheme::primary(), QStringLiteral("account_balance"));
    column->addWidget(cards);

    // The model calls this function for each cell and role. The column numbers in it follow the
    // order of the headers above, and so does the export, which asks for column 2; moving a column
    // means changing these places together.
    m_model = new StatementTableModel(
        { QStringLiteral("Tanggal"), QStringLiteral("No. Jurnal"), QStringLiteral("Keterangan"),
            QStringLiteral("Posisi"), QStringLiteral("Nominal"), QStringLiteral("Saldo") },
        [](const RowTable &t, int row, int col, int role) -> QVariant {
            // The side follows from the debit alone: a debit of 150000 shows as DEBIT in green,
            // and a debit of 0 with a credit of 150000 as KREDIT in red. A line with 0 on both
            // sides falls to KREDIT with an amount of 0.
            const double debit = amountOf(t.value(row, QStringLiteral("debit")));
            const double kredit = amountOf(t.value(row, QStringLiteral("kredit")));
            const bool isDebit = debit > 0;
            if (role == Qt::ForegroundRole && (col == 3 || col == 4))
                return isDebit ? kGreen : kRed;
            if (role == Qt::TextAlignmentRole && col >= 4)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            // The tool tip gets the same text as the cell, because the grid does not wrap and cuts
            // off long descriptions.
            if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
                return {};
            auto text = [&](const char *key) {
                const QString s = t.value(row, QString::fromLatin1(key)).toString();
                return s.isEmpty() ? QStringLiteral("-") : s;
            };
            switch (col) {
            case 0:
                return text("tanggal");
            case 1:
                return text("no_jurnal");
            case 2: {
                // The line's own note wins over the description of the whole journal; when that is
                // empty too, text() puts "-".
                const QVariant note = t.value(row, QStringLiteral("catatan"));
                if (!note.isNull() && !note.toString().isEmpty())
                    return note.toString();
                return text("keterangan_jurnal");
            }
            case 3:
                return isDebit ? QStringLiteral("DEBIT") : QStringLiteral("KREDIT");
            case 4:
                return Rupiah::format(isDebit ? debit : kredit);
            case 5:
                return Rupiah::format(amountOf(t.value(row, QStringLiteral("saldo_berjalan"))));
            }
            return {};
        },
        this);
    // refreshState() picks the view by number, so the order of the addWidget() calls below is
    // fixed: 0 loading, 1 empty, 2 grid.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("bukuBesarStack"));
    m_stack->addWidget(loadingState(m_stack, QStringLiteral("bukuBesarLoading")));
    m_stack->addWidget(emptyState(m_stack, QStringLiteral("bukuBesarEmpty"), QStringLiteral("menu_book"),
        QStringLiteral("Belum ada mutasi transaksi pada periode ini")));
    m_table = gridView(m_stack, QStringLiteral("bukuBesarLines"), m_model);
    // The user may drag the columns, except the description, which takes the width the others
    // leave. Its own mode can be set here because gridView() has already attached the model, so
    // section 2 exists.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->horizontalHeader()->setResizeContentsPrecision(kFitRows);
    m_stack->addWidget(m_table);
    auto *wrap = new QWidget(this);
    auto *wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(16, 0, 16, 16);
    wl->addWidget(m_stack);
    column->addWidget(wrap, 1);

    // `activated` fires on a choice by the user and not on changes from code, so filling the box
    // in initData() starts no reads. The index is valid for m_accounts because the items are added
    // in that list's order.
    connect(m_akun, qOverload<int>(&QComboBox::activated), this, ScreenGuard::slot(this, [this](int index) {
        if (index < 0 || index >= m_accounts.size())
            return;
        m_chosen = m_accounts.at(index);
        loadData();
    }));
    // The start date wins: with a start of 10 March, picking 5 March as the end puts the end back
    // to 10 March. Chip and read come after that correction and so see a valid period.
    auto periodChanged = ScreenGuard::slot(this, [this] {
        if (m_end->date() < m_start->date())
            m_end->setDate(m_start->date());
        refreshChip();
        loadData();
    });
    onDatesChanged(this, { m_start, m_end }, periodChanged);
    connect(m_bulanIni, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        const QDate today = QDate::currentDate();
        setPeriod(QDate(today.year(), today.month(), 1), today);
    }));
    connect(refresh, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { loadData(); }));

    refreshChip();
    refreshState();
    // Runs once control is back in the event loop, so the page is complete when accounts are read
    // and errors reported. With `this` as context, the call lapses if the page is destroyed first.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { initData(); }));
}

BukuBesarPage::~BukuBesarPage() = default;

// Sets a period from code; an end before the start becomes the start. If the date fields' signals
// start reads of their own, the one started here is the newest and wins.
void BukuBesarPage::setPeriod(const QDate &start, const QDate &end)
{
    m_start->setDate(start);
    m_end->setDate(end < start ? start : end);
    refreshChip();
    loadData();
}

void BukuBesarPage::refreshChip()
{
    // Compares both ends: on the 15th the chip is checked for the 1st to the 15th, but not for the
    // 1st to the 14th.
    const QDate today = QDate::currentDate();
    m_bulanIni->setChecked(m_start->date() == QDate(today.year(), today.month(), 1) && m_end->date() == today);
}

// Loads the accounts into list and combo box, picks the opening account and starts the first read.
// Unlike the figures, the accounts are read directly in this call. On failure both list and box
// are emptied, so their indexes still agree.
void BukuBesarPage::initData()
{
    try {
        // loadData() tests that this is set before it reads anything; the reads themselves use a
        // service made in readFigures().
        m_service = makeService();
        m_accounts = repository().getAllCoa();
    } catch (...) {
        m_loading = false;
        m_accounts.clear();
        m_akun->clear();
        refreshState();
        ScreenGuard::report(this, std::current_exception(), QStringLiteral("Gagal memuat akun: "));
        return;
    }
    m_akun->clear();
    for (const CoaModel &c : m_accounts)
        m_akun->addItem(accountLabel(c) + QStringLiteral(" (") + c.tipe + QStringLiteral(")"));
    m_chosen.reset();
    for (int i = 0; i < m_accounts.size(); ++i) {
        // Opens on account 1-1001, listed in the guide as Kas, and selects the same index in the
        // box. If no account has that code the first in the list is taken, and with an empty list
        // m_chosen stays unset, which loadData() handles.
        if (m_accounts.at(i).kodeAkun == QLatin1String("1-1001")) {
            m_chosen = m_accounts.at(i);
            m_akun->setCurrentIndex(i);
        }
    }
    if (!m_chosen && !m_accounts.isEmpty()) {
        m_chosen = m_accounts.first();
        m_akun->setCurrentIndex(0);
    }
    loadData();
}

void BukuBesarPage::loadData()
{
    // The account's id is optional and is dereferenced for the query below, so a missing id stops
    // here just as a missing account does. Clearing m_loading keeps the stack from staying on
    // "Memuat...".
    if (!m_chosen || !m_chosen->id || !m_service) {
        // A read still running is of a choice that no longer stands.
        ++m_generation;
        m_loading = false;
        refreshState();
        return;
    }
    // Has to happen before readFigures(), which can report a failure before it returns; set
    // afterwards, the flag would stay on with no read left to clear it.
    m_loading = true;
    refreshState();
    // Only the newest read reaches the page: an account or a period picked
    // while one runs wins over it.
    readFigures<AccountingService::BukuBesar>(
        this, m_generation,
        [id = *m_chosen->id, start = m_start->date().toString(kIso), end = m_end->date().toString(kIso)](
            AccountingService &s) { return s.getBukuBesar(id, start, end); },
        [this](AccountingService::BukuBesar &&figures) {
            // The lines are moved into the model first and the rest of the figures after them.
            // From then on m_figures.mutasi no longer holds the lines; the export takes them from
            // m_model->table().
            m_model->setTable(std::move(figures.mutasi));
            m_figures = std::move(figures);
            m_loading = false;
            refreshState();
            fitColumns();
        },
        [this](const std::exception_ptr &error) {
            // The lines of an earlier choice must not pass for this one's.
            m_figures = {};
            m_model->setTable(RowTable());
            m_loading = false;
            refreshState();
            ScreenGuard::report(this, error, QStringLiteral("Gagal memuat buku besar: "));
        });
}

void BukuBesarPage::fitColumns()
{
    // Sized once per load from the first lines, not measured over a year of
    // lines at every layout.
    m_table->resizeColumnsToContents();
}

// Brings the cards and the stack in line with m_figures and m_loading. While a read runs, the
// cards keep the figures they had and the grid alone gives way to the loading view.
void BukuBesarPage::refreshState()
{
    m_saldoAwal->setText(Rupiah::format(m_figures.saldoAwal));
    m_debit->setText(Rupiah::format(m_figures.totalDebit));
    m_kredit->setText(Rupiah::format(m_figures.totalKredit));
    m_saldoAkhir->setText(Rupiah::format(m_figures.saldoAkhir));
    if (m_loading)
        m_stack->setCurrentIndex(0);
    else
        m_stack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 2);
}

// ---------------------------------------------------------------------------

NeracaSaldoPage::NeracaSaldoPage(QWidget *parent)
    : QWidget(parent)
{
    // Builds the page from top to bottom: date and banner, grid, then the footer with the totals.
    // The footer comes last because it is tied to the finished grid and to the stack around it.
    setObjectName(QStringLiteral("neracaSaldoPage"));
    QVBoxLayout *column = pageColumn(this, QStringLiteral("Neraca Saldo"), QStringLiteral("neracaSaldoBack"));
    QToolButton *refresh = refreshAction(this, QStringLiteral("neracaSaldoRefresh"));
    addExportActions(this, QStringLiteral("neracaSaldo"), [this] {
        StatementExport e;
        e.fileName = QStringLiteral("Neraca_Saldo_") + m_date->date().toString(QStringLiteral("yyyyMMdd"));
        e.title = QStringLiteral("Neraca Saldo");
        e.period = QStringLiteral("Per Tanggal: ") + indonesianDate(m_date->date());
        e.headers = { QStringLiteral("Kode Akun"), QStringLiteral("Nama Akun"), QStringLiteral("Kategori"),
            QStringLiteral("Debit"), QStringLiteral("Kredit") };
        // Written from m_figures and not from the grid, so name and category get separate columns
        // and amounts stay numbers. The closing row puts the verdict of seimbang() in the category
        // column, the same test that colours the banner on screen.
        for (const auto &r : m_figures.accounts)
            e.rows << QVariantList { r.coa.kodeAkun, r.coa.namaAkun, r.coa.tipe, r.debit, r.kredit };
        e.rows << QVariantList { QStringLiteral("TOTAL SALDO"), QString(),
            seimbang(m_figures.totalDebit, m_figures.totalKredit) ? QStringLiteral("Seimbang")
                                                                  : QStringLiteral("Tidak seimbang"),
            m_figures.totalDebit, m_figures.totalKredit };
        return e;
    });

    auto *top = new QWidget(this);
    auto *tc = new QVBoxLayout(top);
    tc->setContentsMargins(16, 12, 16, 4);
    auto *dateRow = new QHBoxLayout;
    auto *ic = new QLabel(top);
    ic->setPixmap(Icons::pixmap(QStringLiteral("calendar_today"), LiveTheme::primary(), 20));
    dateRow->addWidget(ic);
    m_dateLabel = new QLabel(top);
    m_dateLabel->setObjectName(QStringLiteral("neracaSaldoDateLabel"));
    dateRow->addWidget(m_dateLabel);
    dateRow->addStretch(1);
    dateRow->addWidget(new QLabel(QStringLiteral("Ganti"), top));
    m_date = dateEdit(QDate::currentDate(), QStringLiteral("neracaSaldoDate"), top);
    dateRow->addWidget(m_date);
    tc->addLayout(dateRow);
    // Left empty here: it marks the place where refreshState() puts a new banner on each call.
    m_bannerSlot = new QVBoxLayout;
    tc->addLayout(m_bannerSlot);
    column->addWidget(top);

    // The grid's function reads the amounts directly as numbers, without amountOf(), because
    // loadData() fills this table from m_figures. The keys must match the column names given
    // there.
    m_model = new StatementTableModel(
        { QStringLiteral("Akun & Kategori"), QStringLiteral("Debit"), QStringLiteral("Kredit") },
        [](const RowTable &t, int row, int col, int role) -> QVariant {
            const double amount = col == 1 ? t.value(row, QStringLiteral("debit")).toDouble()
                                           : t.value(row, QStringLiteral("kredit")).toDouble();
            if (role == Qt::TextAlignmentRole && col > 0)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            // An amount above 0 gets the colour of its side. Otherwise the cell is grey and shows
            // "-", which leaves the filled side of an account easy to spot.
            if (role == Qt::ForegroundRole && col > 0)
                return amount > 0 ? (col == 1 ? kGreen : kRed) : QColor(0x9e, 0x9e, 0x9e);
            if (role != Qt::DisplayRole)
                return {};
            // Name and category share a cell on two lines, the reason for the taller rows set
            // further down.
            if (col == 0)
                return QString(t.value(row, QStringLiteral("akun")).toString() + QStringLiteral("\n")
                    + t.value(row, QStringLiteral("tipe")).toString());
            return amount > 0 ? Rupiah::format(amount) : QStringLiteral("-");
        },
        this);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("neracaSaldoStack"));
    m_stack->addWidget(loadingState(m_stack, QStringLiteral("neracaSaldoLoading")));
    m_stack->addWidget(emptyState(m_stack, QStringLiteral("neracaSaldoEmpty"), QStringLiteral("balance"),
        QStringLiteral("Belum ada saldo akun per tanggal ini")));
    // Titles follow the right alignment of the amounts, and the footer's labels do the same, so
    // each figure column has one right edge from top to bottom.
    m_model->setHeaderAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_model->setHeaderAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_table = gridView(m_stack, QStringLiteral("neracaSaldoTable"), m_model);
    m_table->verticalHeader()->setDefaultSectionSize(44);
    m_stack->addWidget(m_table);
    auto *wrap = new QWidget(this);
    auto *wl = new QVBoxLayout(wrap);
    // No margin at the bottom, so the footer touches the grid. The margins at the sides shift the
    // grid against the footer, and ColumnFooter::place() works that offset into the labels'
    // positions.
    wl->setContentsMargins(16, 4, 16, 0);
    wl->addWidget(m_stack);
    column->addWidget(wrap, 1);

    // The three labels are made without a parent; the footer adopts them in its constructor and
    // deletes them with itself.
    auto *tl = new QLabel(QStringLiteral("TOTAL SALDO"));
    tl->setObjectName(QStringLiteral("neracaSaldoTotalLabel"));
    tl->setStyleSheet(QStringLiteral("font-weight:bold;"));
    m_totalDebit = new QLabel;
    m_totalDebit->setObjectName(QStringLiteral("neracaSaldoTotalDebit"));
    m_totalDebit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totalDebit->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(kGreen.name()));
    m_totalKredit = new QLabel;
    m_totalKredit->setObjectName(QStringLiteral("neracaSaldoTotalKredit"));
    m_totalKredit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totalKredit->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(kRed.name()));
    tl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // "Akun & Kategori" takes five parts of the width, each amount three.
    auto *footer = new ColumnFooter(
        QStringLiteral("neracaSaldoFooter"), m_table, m_stack, { 5, 3, 3 }, { tl, m_totalDebit, m_totalKredit }, this);
    footer->setStyleSheet(QStringLiteral("QFrame#neracaSaldoFooter{background:white;border-top:1px solid #e0e0e0;}"));
    column->addWidget(footer);

    onDatesChanged(this, { m_date }, [this] { loadData(); });
    connect(refresh, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { loadData(); }));
    refreshState();
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadData(); }));
}

NeracaSaldoPage::~NeracaSaldoPage() = default;

// Reads again even when the date stays the same, so it also serves as a reload.
void NeracaSaldoPage::setDate(const QDate &date)
{
    m_date->setDate(date);
    loadData();
}

void NeracaSaldoPage::loadData()
{
    // The flag comes first, so that a failure reported from inside readFigures() can still clear
    // it.
    m_loading = true;
    refreshState();
    readFigures<AccountingService::NeracaSaldo>(
        this, m_generation,
        [date = m_date->date().toString(kIso)](AccountingService &s) { return s.getNeracaSaldo(date); },
        [this](AccountingService::NeracaSaldo &&figures) {
            // The figures are kept whole for the totals, the banner and the export, and the grid
            // gets a table of its own with four columns. The rows are appended in the order of
            // those names, which is what ties a value to its key.
            m_figures = std::move(figures);
            RowTable t(
                { QStringLiteral("akun"), QStringLiteral("tipe"), QStringLiteral("debit"), QStringLiteral("kredit") });
            for (const auto &r : m_figures.accounts)
                t.appendRow({ accountLabel(r.coa), r.coa.tipe, r.debit, r.kredit });
            m_model->setTable(std::move(t));
            m_loading = false;
            refreshState();
        },
        [this](const std::exception_ptr &error) {
            // The figures of another date must not pass for this one's.
            m_figures = {};
            m_model->setTable(RowTable());
            m_loading = false;
            refreshState();
            ScreenGuard::report(this, error, QStringLiteral("Gagal memuat neraca saldo: "));
        });
}

// Redraws everything outside the grid's cells: date, banner, totals and the visible view of the
// stack. The date label follows the date field at once, even while the read for it is still
// running.
void NeracaSaldoPage::refreshState()
{
    m_dateLabel->setText(QStringLiteral("Per Tanggal: ") + indonesianDate(m_date->date()));
    // Deleting the widget also takes it out of its layout, so banners do not pile up. Both
    // branches below set the pointer again before it is used.
    delete m_banner;
    if (seimbang(m_figures.totalDebit, m_figures.totalKredit))
        m_banner = banner(QStringLiteral("neracaSaldoBanner"), kGreen, QStringLiteral("check_circle"),
            QStringLiteral("Neraca Saldo Seimbang (Balanced)"),
            QStringLiteral("Total Debit sama persis dengan Total Kredit."), this);
    else
        m_banner = banner(QStringLiteral("neracaSaldoBanner"), kAmber, QStringLiteral("warning"),
            QStringLiteral("Neraca Saldo Belum Seimbang"), QStringLiteral("Terdapat selisih saldo."), this);
    m_bannerSlot->addWidget(m_banner);
    m_totalDebit->setText(Rupiah::format(m_figures.totalDebit));
    m_totalKredit->setText(Rupiah::format(m_figures.totalKredit));
    if (m_loading)
        m_stack->setCurrentIndex(0);
    else
        m_stack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 2);
}

// ---------------------------------------------------------------------------

LabaRugiPage::LabaRugiPage(QWidget *parent)
    : QWidget(parent)
{
    // The name comes first because scrollBody() and the loading label derive theirs from it.
    setObjectName(QStringLiteral("labaRugiPage"));
    QVBoxLayout *column = pageColumn(this, QStringLiteral("Laporan Laba Rugi"), QStringLiteral("labaRugiBack"));
    QToolButton *refresh = refreshAction(this, QStringLiteral("labaRugiRefresh"));
    addExportActions(this, QStringLiteral("labaRugi"), [this] {
        StatementExport e;
        e.fileName = QStringLiteral("Laba_Rugi_") + m_start->date().toString(QStringLiteral("yyyyMMdd"))
            + QStringLiteral("_") + m_end->date().toString(QStringLiteral("yyyyMMdd"));
        e.title = QStringLiteral("Laporan Laba Rugi");
        e.period = m_start->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
            + m_end->date().toString(QStringLiteral("dd/MM/yyyy"));
        e.headers = { QStringLiteral("Bagian"), QStringLiteral("Akun"), QStringLiteral("Nominal") };
        const auto &f = m_figures;
        // Writes one row per account and then the section's total, with the section's name
        // repeated in the first column: two income accounts give three rows. An empty section
        // still gets its total row.
        auto section = [&](const QString &name, const QList<AccountingService::SectionRow> &rows,
                           const QString &totalLabel, double total) {
            for (const auto &r : rows)
                e.rows << QVariantList { name, accountLabel(r.coa), r.nominal };
            e.rows << QVariantList { name, totalLabel, total };
        };
        section(QStringLiteral("PENDAPATAN USAHA"), f.pendapatanList, QStringLiteral("Total Pendapatan"),
            f.totalPendapatan);
        section(
            QStringLiteral("BEBAN POKOK PENJUALAN (HPP)"), f.hppList, QStringLiteral("Total Modal HPP"), f.totalHpp);
        e.rows << QVariantList { QStringLiteral("LABA KOTOR"), QStringLiteral("Pendapatan - HPP"), f.labaKotor };
        section(
            QStringLiteral("BEBAN OPERASIONAL"), f.bebanList, QStringLiteral("Total Beban Operasional"), f.totalBeban);
        // The sign picks the caption and the amount keeps it: -250000 goes out as RUGI BERSIH with
        // -250000. A result of exactly 0 counts as LABA BERSIH.
        e.rows << QVariantList { f.labaBersih >= 0 ? QStringLiteral("LABA BERSIH") : QStringLiteral("RUGI BERSIH"),
            QStringLiteral("Laba Kotor dikurangi Total Beban"), f.labaBersih };
        return e;
    });
    auto *top = new QWidget(this);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(16, 12, 16, 4);
    auto *ic = new QLabel(top);
    ic->setPixmap(Icons::pixmap(QStringLiteral("date_range"), LiveTheme::primary(), 20));
    row->addWidget(ic);
    row->addWidget(new QLabel(QStringLiteral("Periode: "), top));
    const QDate today = QDate::currentDate();
    m_start = dateEdit(QDate(today.year(), today.month(), 1), QStringLiteral("labaRugiStart"), top);
    m_end = dateEdit(today, QStringLiteral("labaRugiEnd"), top);
    row->addWidget(m_start);
    row->addWidget(new QLabel(QStringLiteral("-"), top));
    row->addWidget(m_end);
    row->addStretch(1);
    column->addWidget(top);
    QScrollArea *scroll = scrollBody(this, column);
    // The host keeps two things in its column: the loading label, made once, and below it
    // m_content, which rebuild() replaces. Only one of them is visible at a time.
    auto *host = new QWidget(scroll);
    m_body = new QVBoxLayout(host);
    m_body->setContentsMargins(16, 8, 16, 16);
    scroll->setWidget(host);
    m_loadingLabel = loadingState(host, objectName() + QStringLiteral("Loading"));
    m_body->addWidget(m_loadingLabel);

    // Same rule as in the ledger: an end before the start is moved to the start before anything is
    // read.
    auto changed = ScreenGuard::slot(this, [this] {
        if (m_end->date() < m_start->date())
            m_end->setDate(m_start->date());
        loadData();
    });
    onDatesChanged(this, { m_start, m_end }, changed);
    connect(refresh, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { loadData(); }));
    // Draws the cards once before the first read, so there is an m_content for loadData() to hide.
    rebuild();
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadData(); }));
}

LabaRugiPage::~LabaRugiPage() = default;

void LabaRugiPage::setPeriod(const QDate &start, const QDate &end)
{
    m_start->setDate(start);
    m_end->setDate(end < start ? start : end);
    loadData();
}

// Hides the cards of the earlier choice at once but leaves them in place; they are deleted when
// the read ends. Success and failure both finish in rebuild(), the latter with empty figures.
void LabaRugiPage::loadData()
{
    m_loading = true;
    showLoading(m_loadingLabel, m_content, true);
    readFigures<AccountingService::LabaRugi>(
        this, m_generation,
        [start = m_start->date().toString(kIso), end = m_end->date().toString(kIso)](
            AccountingService &s) { return s.getLaporanLabaRugi(start, end); },
        shownBy(m_figures, m_loading, [this] { rebuild(); }),
        failedBy(
            this, m_figures, m_loading, [this] { rebuild(); }, QStringLiteral("Gagal memuat laba rugi: ")));
}

// Throws the whole column of cards away and draws it again from m_figures. The cards are children
// of m_content, so a single delete clears them, at once and not through the event loop: a widget
// inside must not call this from its own signal.
void LabaRugiPage::rebuild()
{
    delete m_content;
    // Made without a parent; adding it to m_body at the end is what gives it to the host.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("labaRugiContent"));
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    const auto &f = m_figures;
    col->addWidget(sectionCard(QStringLiteral("labaRugiPendapatan"), QStringLiteral("1. PENDAPATAN USAHA"), kBlue,
        f.pendapatanList, QStringLiteral("Total Pendapatan"), f.totalPendapatan, m_content));
    col->addWidget(sectionCard(QStringLiteral("labaRugiHpp"), QStringLiteral("2. BEBAN POKOK PENJUALAN (HPP)"),
        kDeepOrange, f.hppList, QStringLiteral("Total Modal HPP"), f.totalHpp, m_content));

    auto *gross = new QFrame(m_content);
    gross->setObjectName(QStringLiteral("labaRugiKotor"));
    gross->setStyleSheet(QStringLiteral("QFrame#labaRugiKotor{background:#e3f2fd;border-radius:10px;}"));
    auto *gr = new QHBoxLayout(gross);
    gr->setContentsMargins(16, 12, 16, 12);
    auto *gl = new QLabel(QStringLiteral("LABA KOTOR (Pendapatan - HPP)"), gross);
    gl->setStyleSheet(QStringLiteral("font-weight:bold;"));
    gr->addWidget(gl, 1);
    // A gross profit of 0 or more is blue and a negative one red. The amount itself comes ready
    // from the service and is not worked out here.
    auto *ga = new QLabel(Rupiah::format(f.labaKotor), gross);
    ga->setObjectName(QStringLiteral("labaRugiKotorAmount"));
    ga->setStyleSheet(QStringLiteral("font-weight:bold;color:%1;")
                          .arg(f.labaKotor >= 0 ? QStringLiteral("#0d47a1") : QStringLiteral("#b71c1c")));
    gr->addWidget(ga);
    col->addWidget(gross);

    col->addWidget(sectionCard(QStringLiteral("labaRugiBeban"), QStringLiteral("3. BEBAN OPERASIONAL"), kRed,
        f.bebanList, QStringLiteral("Total Beban Operasional"), f.totalBeban, m_content));

    // One flag decides colour, icon and title together, so they cannot contradict each other. It
    // uses the same limit as the export: 0 is a profit.
    const bool profit = f.labaBersih >= 0;
    const QColor c = profit ? kGreen : kRed;
    auto *net = new QFrame(m_content);
    net->setObjectName(QStringLiteral("labaRugiNet"));
    net->setStyleSheet(
        QStringLiteral("QFrame#labaRugiNet{background:%1;border-radius:12px;} QFrame#labaRugiNet QLabel{color:white;}")
            .arg(c.name()));
    auto *nr = new QHBoxLayout(net);
    nr->setContentsMargins(16, 14, 16, 14);
    auto *ni = new QLabel(net);
    ni->setPixmap(
        Icons::pixmap(profit ? QStringLiteral("trending_up") : QStringLiteral("trending_down"), Qt::white, 32));
    nr->addWidget(ni);
    auto *nt = new QVBoxLayout;
    auto *title = new QLabel(
        profit ? QStringLiteral("LABA BERSIH (NET PROFIT)") : QStringLiteral("RUGI BERSIH (NET LOSS)"), net);
    title->setObjectName(QStringLiteral("labaRugiNetTitle"));
    title->setStyleSheet(QStringLiteral("font-weight:bold;"));
    nt->addWidget(title);
    nt->addWidget(new QLabel(QStringLiteral("Laba Kotor dikurangi Total Beban"), net));
    nr->addLayout(nt, 1);
    auto *na = new QLabel(Rupiah::format(f.labaBersih), net);
    na->setObjectName(QStringLiteral("labaRugiNetAmount"));
    na->setStyleSheet(QStringLiteral("font-weight:bold;font-size:17px;"));
    nr->addWidget(na);
    col->addWidget(net);
    col->addStretch(1);
    m_body->addWidget(m_content);
    // Uses the flag and not a fixed value because the constructor calls rebuild() as well, when no
    // read has ended yet.
    showLoading(m_loadingLabel, m_content, m_loading);
}

// ---------------------------------------------------------------------------

NeracaKeuanganPage::NeracaKeuanganPage(QWidget *parent)
    : QWidget(parent)
{
    // Built like the profit and loss page, but with a single date, since a balance sheet shows the
    // position on a day and not over a period.
    setObjectName(QStringLiteral("neracaKeuanganPage"));
    QVBoxLayout *column = pageColumn(this, QStringLiteral("Neraca Keuangan"), QStringLiteral("neracaBack"));
    QToolButton *refresh = refreshAction(this, QStringLiteral("neracaRefresh"));
    addExportActions(this, QStringLiteral("neraca"), [this] {
        StatementExport e;
        e.fileName = QStringLiteral("Neraca_Keuangan_") + m_date->date().toString(QStringLiteral("yyyyMMdd"));
        e.title = QStringLiteral("Neraca Keuangan");
        e.period = QStringLiteral("Per Tanggal: ") + indonesianDate(m_date->date());
        e.headers = { QStringLiteral("Bagian"), QStringLiteral("Akun"), QStringLiteral("Nominal") };
        const auto &f = m_figures;
        auto section = [&](const QString &name, const QList<AccountingService::SectionRow> &rows,
                           const QString &totalLabel, double total) {
            for (const auto &r : rows)
                e.rows << QVariantList { name, accountLabel(r.coa), r.nominal };
            e.rows << QVariantList { name, totalLabel, total };
        };
        section(QStringLiteral("ASET (AKTIVA)"), f.asetList, QStringLiteral("TOTAL ASET"), f.totalAset);
        section(QStringLiteral("KEWAJIBAN (LIABILITAS)"), f.liabilitasList, QStringLiteral("Total Kewajiban"),
            f.totalLiabilitas);
        section(QStringLiteral("EKUITAS (MODAL)"), f.ekuitasList, QStringLiteral("Total Ekuitas"), f.totalEkuitas);
        // The last row carries the sum of the right side of the balance, to be held against TOTAL
        // ASET at the end of the first section.
        e.rows << QVariantList { QStringLiteral("RINGKASAN"), QStringLiteral("TOTAL LIABILITAS + EKUITAS"),
            f.totalLiabilitasEkuitas };
        return e;
    });
    auto *top = new QWidget(this);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(16, 12, 16, 4);
    auto *ic = new QLabel(top);
    ic->setPixmap(Icons::pixmap(QStringLiteral("calendar_today"), LiveTheme::primary(), 20));
    row->addWidget(ic);
    m_dateLabel = new QLabel(top);
    m_dateLabel->setObjectName(QStringLiteral("neracaDateLabel"));
    row->addWidget(m_dateLabel);
    row->addStretch(1);
    m_date = dateEdit(QDate::currentDate(), QStringLiteral("neracaDate"), top);
    row->addWidget(m_date);
    column->addWidget(top);
    QScrollArea *scroll = scrollBody(this, column);
    auto *host = new QWidget(scroll);
    m_body = new QVBoxLayout(host);
    m_body->setContentsMargins(16, 8, 16, 16);
    scroll->setWidget(host);
    m_loadingLabel = loadingState(host, objectName() + QStringLiteral("Loading"));
    m_body->addWidget(m_loadingLabel);

    onDatesChanged(this, { m_date }, [this] { loadData(); });
    connect(refresh, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { loadData(); }));
    rebuild();
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadData(); }));
}

NeracaKeuanganPage::~NeracaKeuanganPage() = default;

// Moves the page to another day from code and starts a read itself, whether or not the change of
// the field has started one.
void NeracaKeuanganPage::setDate(const QDate &date)
{
    m_date->setDate(date);
    loadData();
}

// Same course as on the profit and loss page: hide the cards, read, and let rebuild() draw the
// result or the empty state after a failure.
void NeracaKeuanganPage::loadData()
{
    m_loading = true;
    showLoading(m_loadingLabel, m_content, true);
    readFigures<AccountingService::Neraca>(
        this, m_generation,
        [date = m_date->date().toString(kIso)](AccountingService &s) { return s.getLaporanNeraca(date); },
        shownBy(m_figures, m_loading, [this] { rebuild(); }),
        failedBy(
            this, m_figures, m_loading, [this] { rebuild(); }, QStringLiteral("Gagal memuat neraca: ")));
}

void NeracaKeuanganPage::rebuild()
{
    // Set here and not when the date is picked, so the label changes together with the cards and
    // keeps its earlier text while a read is running.
    m_dateLabel->setText(QStringLiteral("Per Tanggal: ") + indonesianDate(m_date->date()));
    delete m_content;
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("neracaContent"));
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    const auto &f = m_figures;
    // Tests the accounting equation on the two totals the summary at the bottom repeats, so the
    // banner and those two lines speak of the same numbers.
    if (seimbang(f.totalAset, f.totalLiabilitasEkuitas))
        col->addWidget(banner(QStringLiteral("neracaBanner"), kGreen, QStringLiteral("check_circle"),
            QStringLiteral("Neraca Seimbang (Balanced)"), QStringLiteral("Aset = Total Liabilitas + Ekuitas"),
            m_content));
    else
        col->addWidget(banner(QStringLiteral("neracaBanner"), kAmber, QStringLiteral("warning"),
            QStringLiteral("Neraca Belum Seimbang"), QStringLiteral("Terdapat selisih pada persamaan akuntansi."),
            m_content));
    col->addWidget(sectionCard(QStringLiteral("neracaAset"), QStringLiteral("ASET (AKTIVA)"), kBlue, f.asetList,
        QStringLiteral("TOTAL ASET"), f.totalAset, m_content));
    col->addWidget(sectionCard(QStringLiteral("neracaLiabilitas"), QStringLiteral("KEWAJIBAN (LIABILITAS)"),
        kDeepOrange, f.liabilitasList, QStringLiteral("Total Kewajiban"), f.totalLiabilitas, m_content));
    col->addWidget(sectionCard(QStringLiteral("neracaEkuitas"), QStringLiteral("EKUITAS (MODAL)"), kTeal, f.ekuitasList,
        QStringLiteral("Total Ekuitas"), f.totalEkuitas, m_content));

    auto *sum = new QFrame(m_content);
    sum->setObjectName(QStringLiteral("neracaSummary"));
    sum->setStyleSheet(
        QStringLiteral("QFrame#neracaSummary{background:white;border-radius:10px;border:1px solid #e0e0e0;}"));
    auto *sc = new QVBoxLayout(sum);
    sc->setContentsMargins(16, 12, 16, 12);
    // Appends a row to the summary on each call, so the order of the calls sets the order on
    // screen; the divider is added between the two calls for that reason. The captures by
    // reference are fine because the closure is used within this method alone.
    auto line = [&](const QString &label, double v, const QString &color, const QString &name) {
        auto *r = new QHBoxLayout;
        auto *l = new QLabel(label, sum);
        l->setStyleSheet(QStringLiteral("font-weight:bold;"));
        r->addWidget(l, 1);
        auto *a = new QLabel(Rupiah::format(v), sum);
        a->setObjectName(name);
        a->setStyleSheet(QStringLiteral("font-weight:bold;color:%1;").arg(color));
        r->addWidget(a);
        sc->addLayout(r);
    };
    line(QStringLiteral("TOTAL ASET"), f.totalAset, QStringLiteral("#0d47a1"), QStringLiteral("neracaSummaryAset"));
    auto *divider = new QFrame(sum);
    divider->setFrameShape(QFrame::HLine);
    sc->addWidget(divider);
    line(QStringLiteral("TOTAL LIABILITAS + EKUITAS"), f.totalLiabilitasEkuitas, QStringLiteral("#004d40"),
        QStringLiteral("neracaSummaryPasiva"));
    col->addWidget(sum);
    col->addStretch(1);
    m_body->addWidget(m_content);
    showLoading(m_loadingLabel, m_content, m_loading);
}
