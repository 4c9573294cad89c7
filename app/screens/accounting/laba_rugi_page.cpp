/*
 * Shows the profit and loss statement of a period as a scrolling column of cards and offers the
 * same figures for export. The constructor builds what stays: the actions, the two date fields and
 * the host that m_body lays out. A date change, the refresh button, setPeriod() and one queued
 * first call lead to loadData(), which asks AccountingService for the figures and hands on
 * rebuild() to draw the outcome. rebuild() and the export both read m_figures, so totals come from
 * the service and are not added up here.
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

namespace {

// What the books count as revenue, said beside its figure as the dashboard's
// and the profit report's turnovers say theirs: the tax a sale carried is
// owed to the state, so it is no revenue.
const QString kTotalPendapatan = QStringLiteral("Total Pendapatan (setelah diskon faktur & retur, tanpa pajak)");

} // namespace

LabaRugiPage::LabaRugiPage(QWidget *parent)
    : QWidget(parent)
{
    // Must come before the loading label is made: its name is derived from this one and becomes
    // "labaRugiPageLoading".
    setObjectName(QStringLiteral("labaRugiPage"));
    QVBoxLayout *column = pageColumn(this, QStringLiteral("Laporan Laba Rugi"), QStringLiteral("labaRugiBack"));
    QToolButton *refresh = refreshAction(this, QStringLiteral("labaRugiRefresh"));
    // The lambda reads the date fields and m_figures when it is called, not now. m_start and m_end
    // are created further down, so it must not run before the constructor has finished.
    addExportActions(this, QStringLiteral("labaRugi"), [this] {
        StatementExport e;
        e.fileName = QStringLiteral("Laba_Rugi_") + m_start->date().toString(QStringLiteral("yyyyMMdd"))
            + QStringLiteral("_") + m_end->date().toString(QStringLiteral("yyyyMMdd"));
        e.title = QStringLiteral("Laporan Laba Rugi");
        e.period = m_start->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
            + m_end->date().toString(QStringLiteral("dd/MM/yyyy"));
        e.headers = { QStringLiteral("Bagian"), QStringLiteral("Akun"), QStringLiteral("Nominal") };
        const auto &f = m_figures;
        // Writes one row for each account, then a total row under the same section name. With
        // accounts of 300000 and 200000 and a total of 500000 that makes three rows; an empty list
        // still leaves the total row.
        auto section = [&](const QString &name, const QList<AccountingService::SectionRow> &rows,
                           const QString &totalLabel, double total) {
            for (const auto &r : rows)
                e.rows << QVariantList { name, accountLabel(r.coa), r.nominal };
            e.rows << QVariantList { name, totalLabel, total };
        };
        section(QStringLiteral("PENDAPATAN USAHA"), f.pendapatanList, kTotalPendapatan, f.totalPendapatan);
        section(
            QStringLiteral("BEBAN POKOK PENJUALAN (HPP)"), f.hppList, QStringLiteral("Total Modal HPP"), f.totalHpp);
        e.rows << QVariantList { QStringLiteral("LABA KOTOR"), QStringLiteral("Pendapatan - HPP"), f.labaKotor };
        section(
            QStringLiteral("BEBAN OPERASIONAL"), f.bebanList, QStringLiteral("Total Beban Operasional"), f.totalBeban);
        // Zero counts as profit. A labaBersih of -100000 is exported as "RUGI BERSIH" with the
        // minus sign kept, so the amount column can still be calculated with.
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
    // The period starts as the current month so far: opened on 17 May, it runs from 1 May to 17
    // May, and on the first of a month it is a single day.
    const QDate today = QDate::currentDate();
    m_start = dateEdit(QDate(today.year(), today.month(), 1), QStringLiteral("labaRugiStart"), top);
    m_end = dateEdit(today, QStringLiteral("labaRugiEnd"), top);
    row->addWidget(m_start);
    row->addWidget(new QLabel(QStringLiteral("-"), top));
    row->addWidget(m_end);
    row->addStretch(1);
    column->addWidget(top);
    QScrollArea *scroll = scrollBody(this, column);
    auto *host = new QWidget(scroll);
    m_body = new QVBoxLayout(host);
    m_body->setContentsMargins(16, 8, 16, 16);
    scroll->setWidget(host);
    m_loadingLabel = loadingState(host, objectName() + QStringLiteral("Loading"));
    m_body->addWidget(m_loadingLabel);

    // Keeps the end from lying before the start by moving the end, whichever field was edited.
    // With a start of 10 March, an end of 5 March becomes 10 March, a period of one day. The
    // correction precedes loadData() because that reads both fields.
    auto changed = ScreenGuard::slot(this, [this] {
        if (m_end->date() < m_start->date())
            m_end->setDate(m_start->date());
        loadData();
    });
    onDatesChanged(this, { m_start, m_end }, changed);
    connect(refresh, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { loadData(); }));
    // Drawn once before any figures are read, so that m_content exists when loadData() passes it
    // to showLoading(). The first load waits for the event loop, and with this page as the timer's
    // context it is dropped if the page is destroyed first.
    rebuild();
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadData(); }));
}

LabaRugiPage::~LabaRugiPage() = default;

// Applies the same rule as the date fields: an end before the start becomes the start. loadData()
// is called outright because a QDateEdit set to the date it already holds emits no change, and the
// caller still expects a fresh reading.
void LabaRugiPage::setPeriod(const QDate &start, const QDate &end)
{
    m_start->setDate(start);
    m_end->setDate(end < start ? start : end);
    loadData();
}

void LabaRugiPage::loadData()
{
    m_loading = true;
    showLoading(m_loadingLabel, m_content, true);
    // The dates are turned into text while the lambda is being made, so the query itself touches
    // no widget and keeps the period it was started with, even if the fields change meanwhile.
    // Success and failure are both given rebuild() to redraw the page.
    readFigures<AccountingService::LabaRugi>(
        this, m_generation,
        [start = m_start->date().toString(kIso), end = m_end->date().toString(kIso)](
            AccountingService &s) { return s.getLaporanLabaRugi(start, end); },
        shownBy(m_figures, m_loading, [this] { rebuild(); }),
        failedBy(
            this, m_figures, m_loading, [this] { rebuild(); }, QStringLiteral("Gagal memuat laba rugi: ")));
}

// Replaces the whole content instead of updating labels. The cards are children of m_content, so
// deleting it takes them along and removes it from m_body. Pointers to widgets inside it must
// therefore not be kept across a call.
void LabaRugiPage::rebuild()
{
    delete m_content;
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("labaRugiContent"));
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    const auto &f = m_figures;
    col->addWidget(sectionCard(QStringLiteral("labaRugiPendapatan"), QStringLiteral("1. PENDAPATAN USAHA"), kBlue,
        f.pendapatanList, kTotalPendapatan, f.totalPendapatan, m_content));
    col->addWidget(sectionCard(QStringLiteral("labaRugiHpp"), QStringLiteral("2. BEBAN POKOK PENJUALAN (HPP)"),
        kDeepOrange, f.hppList, QStringLiteral("Total Modal HPP"), f.totalHpp, m_content));

    auto *gross = new QFrame(m_content);
    gross->setObjectName(QStringLiteral("labaRugiKotor"));
    // The selector names this frame because QLabel is itself a QFrame: a plain "QFrame" rule would
    // give the labels inside the background and rounded corners too. It has to match the object
    // name set above.
    gross->setStyleSheet(QStringLiteral("QFrame#labaRugiKotor{background:#e3f2fd;border-radius:10px;}"));
    auto *gr = new QHBoxLayout(gross);
    gr->setContentsMargins(16, 12, 16, 12);
    auto *gl = new QLabel(QStringLiteral("LABA KOTOR (Pendapatan - HPP)"), gross);
    gl->setStyleSheet(QStringLiteral("font-weight:bold;"));
    gr->addWidget(gl, 1);
    auto *ga = new QLabel(Rupiah::format(f.labaKotor), gross);
    ga->setObjectName(QStringLiteral("labaRugiKotorAmount"));
    ga->setStyleSheet(QStringLiteral("font-weight:bold;color:%1;")
                          .arg(f.labaKotor >= 0 ? QStringLiteral("#0d47a1") : QStringLiteral("#b71c1c")));
    gr->addWidget(ga);
    col->addWidget(gross);

    col->addWidget(sectionCard(QStringLiteral("labaRugiBeban"), QStringLiteral("3. BEBAN OPERASIONAL"), kRed,
        f.bebanList, QStringLiteral("Total Beban Operasional"), f.totalBeban, m_content));

    const bool profit = f.labaBersih >= 0;
    const QColor c = profit ? kGreen : kRed;
    auto *net = new QFrame(m_content);
    net->setObjectName(QStringLiteral("labaRugiNet"));
    // The second rule turns the labels in this frame white. Their own style sheets below set
    // weight and size but no color, so the white remains.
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
    // The widget is new and has not been through showLoading() yet, so the state held in m_loading
    // is applied to it here.
    showLoading(m_loadingLabel, m_content, m_loading);
}
