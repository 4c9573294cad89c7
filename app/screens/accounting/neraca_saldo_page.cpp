/*
 * Shows the trial balance as of one date: a table of accounts with their debit and credit, a
 * banner on whether the totals agree, and a footer with those totals. loadData() asks
 * AccountingService for the figures, keeps them in m_figures and copies the accounts into the
 * table model. refreshState() then brings the date label, banner, totals and visible stack page in
 * line with m_figures, m_model and m_loading. Whoever changes one of these must call it
 * afterwards, as nothing here does so by itself.
 */
#include "statement_pages.h"

#include "statement_parts.h"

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

using namespace statement_parts;

NeracaSaldoPage::NeracaSaldoPage(QWidget *parent)
    : QWidget(parent)
{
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
        // The amounts go out as numbers, so an account without a credit has 0 in the export where
        // the table shows a dash.
        for (const auto &r : m_figures.accounts)
            e.rows << QVariantList { r.coa.kodeAkun, r.coa.namaAkun, r.coa.tipe, r.debit, r.kredit };
        // Fills the same five columns as the accounts. The name is left empty and the verdict sits
        // under "Kategori", which keeps the totals under "Debit" and "Kredit".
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
    // An empty place below the date row. refreshState() makes a new banner at every call, and this
    // layout keeps it in the same spot.
    m_bannerSlot = new QVBoxLayout;
    tc->addLayout(m_bannerSlot);
    column->addWidget(top);

    // The function answers for one cell and one role at a time, and finds its values by the column
    // names that loadData() gives the RowTable. Renaming a column there without changing it here
    // would leave cells without their values.
    m_model = new StatementTableModel(
        { QStringLiteral("Akun & Kategori"), QStringLiteral("Debit"), QStringLiteral("Kredit") },
        [](const RowTable &t, int row, int col, int role) -> QVariant {
            // Column 0 also gets the credit here, but none of its answers below use the amount.
            const double amount = col == 1 ? t.value(row, QStringLiteral("debit")).toDouble()
                                           : t.value(row, QStringLiteral("kredit")).toDouble();
            if (role == Qt::TextAlignmentRole && col > 0)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            // A debit of 250000 with a credit of 0 shows a green amount in column 1 and a grey
            // dash in column 2.
            if (role == Qt::ForegroundRole && col > 0)
                return amount > 0 ? (col == 1 ? kGreen : kRed) : QColor(0x9e, 0x9e, 0x9e);
            // Alignment and color have to be answered above this line, which ends the remaining
            // roles. The empty QVariant leaves them to the view's defaults.
            if (role != Qt::DisplayRole)
                return {};
            if (col == 0)
                return QString(t.value(row, QStringLiteral("akun")).toString() + QStringLiteral("\n")
                    + t.value(row, QStringLiteral("tipe")).toString());
            return amount > 0 ? Rupiah::format(amount) : QStringLiteral("-");
        },
        this);
    // The order of adding is what refreshState() counts on when it picks a page by number: 0 is
    // loading, 1 is empty, 2 is the table. A new page belongs at the end, or the numbers there
    // must change too.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("neracaSaldoStack"));
    m_stack->addWidget(loadingState(m_stack, QStringLiteral("neracaSaldoLoading")));
    m_stack->addWidget(emptyState(m_stack, QStringLiteral("neracaSaldoEmpty"), QStringLiteral("balance"),
        QStringLiteral("Belum ada saldo akun per tanggal ini")));
    m_model->setHeaderAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_model->setHeaderAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_table = gridView(m_stack, QStringLiteral("neracaSaldoTable"), m_model);
    // Tall enough for the two lines of the first column, where the account and its category are
    // joined by a line break.
    m_table->verticalHeader()->setDefaultSectionSize(44);
    m_stack->addWidget(m_table);
    auto *wrap = new QWidget(this);
    auto *wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(16, 4, 16, 0);
    wl->addWidget(m_stack);
    column->addWidget(wrap, 1);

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
    // Comes after the model, stack, banner place and total labels, since it uses them all. The
    // first load is left to the event loop, so the page can appear in its starting state before
    // the figures are read.
    refreshState();
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadData(); }));
}

NeracaSaldoPage::~NeracaSaldoPage() = default;

// The explicit load covers the case where the field already holds this date: it then emits no
// change, yet the figures are still read again.
void NeracaSaldoPage::setDate(const QDate &date)
{
    m_date->setDate(date);
    loadData();
}

void NeracaSaldoPage::loadData()
{
    m_loading = true;
    // Called with m_loading set, this turns the stack to the loading page and puts the newly
    // chosen date in the label before the figures arrive.
    refreshState();
    readFigures<AccountingService::NeracaSaldo>(
        this, m_generation,
        [date = m_date->date().toString(kIso)](AccountingService &s) { return s.getNeracaSaldo(date); },
        [this](AccountingService::NeracaSaldo &&figures) {
            // The figures are moved into the member first and the rows are built from there, as
            // the parameter must not be relied on after the move.
            m_figures = std::move(figures);
            RowTable t(
                { QStringLiteral("akun"), QStringLiteral("tipe"), QStringLiteral("debit"), QStringLiteral("kredit") });
            for (const auto &r : m_figures.accounts)
                t.appendRow({ accountLabel(r.coa), r.coa.tipe, r.debit, r.kredit });
            // The model is filled before refreshState() runs, because that looks at the row count
            // to choose between the empty page and the table.
            m_model->setTable(std::move(t));
            m_loading = false;
            refreshState();
        },
        [this](const std::exception_ptr &error) {
            // The figures of another date must not pass for this one's.
            m_figures = {};
            // Without rows, refreshState() below ends on the empty page. The error is reported
            // last, when the page has already left its loading state.
            m_model->setTable(RowTable());
            m_loading = false;
            refreshState();
            ScreenGuard::report(this, error, QStringLiteral("Gagal memuat neraca saldo: "));
        });
}

void NeracaSaldoPage::refreshState()
{
    m_dateLabel->setText(QStringLiteral("Per Tanggal: ") + indonesianDate(m_date->date()));
    // The banner is replaced as a whole, since color, icon and texts all depend on the outcome.
    // Deleting the old widget also takes it out of m_bannerSlot; without this, banners would pile
    // up with each call.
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
    // Loading takes precedence over the row count, so rows from an earlier date stay hidden while
    // new ones are read. Once it is over, 0 rows give page 1 and 12 rows give page 2.
    if (m_loading)
        m_stack->setCurrentIndex(0);
    else
        m_stack->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 2);
}
