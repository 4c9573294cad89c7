/*
 * Shows the balance sheet as of one date: cards for assets, liabilities and equity between a
 * banner telling whether both sides agree and a summary of the two sums. The constructor sets up
 * the actions, the date field and the scrolling host, draws the page once and queues the first
 * load. Later loads come from the date field, the refresh button or setDate(). loadData() fetches
 * the figures from AccountingService, and rebuild() draws the cards anew from m_figures, which the
 * export reads as well.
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

NeracaKeuanganPage::NeracaKeuanganPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("neracaKeuanganPage"));
    QVBoxLayout *column = pageColumn(this, QStringLiteral("Neraca Keuangan"), QStringLiteral("neracaBack"));
    QToolButton *refresh = refreshAction(this, QStringLiteral("neracaRefresh"));
    // Runs when an export is asked for, by which time m_date, created further down, exists. The
    // date in the file name and in the period line is the one in the field at that moment, while
    // the amounts are those held in m_figures.
    addExportActions(this, QStringLiteral("neraca"), [this] {
        StatementExport e;
        e.fileName = QStringLiteral("Neraca_Keuangan_") + m_date->date().toString(QStringLiteral("yyyyMMdd"));
        e.title = QStringLiteral("Neraca Keuangan");
        e.period = QStringLiteral("Per Tanggal: ") + indonesianDate(m_date->date());
        e.headers = { QStringLiteral("Bagian"), QStringLiteral("Akun"), QStringLiteral("Nominal") };
        const auto &f = m_figures;
        // Lists the accounts and closes with the total under the same section name. A section
        // without accounts is still exported, as its total row alone.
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
        // The sum of assets is not repeated here, as it already closes the first section. This row
        // gives the figure to compare it with: 500000 in assets against 200000 in liabilities and
        // 300000 in equity, also 500000.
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
    // Takes its name from the page's object name, giving "neracaKeuanganPageLoading", so that name
    // has to be set earlier in the constructor.
    m_loadingLabel = loadingState(host, objectName() + QStringLiteral("Loading"));
    m_body->addWidget(m_loadingLabel);

    onDatesChanged(this, { m_date }, [this] { loadData(); });
    connect(refresh, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { loadData(); }));
    // rebuild() needs m_dateLabel, m_date and m_body, so it comes after them. It also creates the
    // m_content that loadData() hands to showLoading(), which is why it precedes the queued load.
    rebuild();
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadData(); }));
}

NeracaKeuanganPage::~NeracaKeuanganPage() = default;

// Loads explicitly, since setting the date the field already shows emits no change signal and
// would otherwise leave the old figures standing.
void NeracaKeuanganPage::setDate(const QDate &date)
{
    m_date->setDate(date);
    loadData();
}

void NeracaKeuanganPage::loadData()
{
    m_loading = true;
    showLoading(m_loadingLabel, m_content, true);
    // The capture stores the date as text at once, so the query does not depend on the field once
    // it is under way.
    readFigures<AccountingService::Neraca>(
        this, m_generation,
        [date = m_date->date().toString(kIso)](AccountingService &s) { return s.getLaporanNeraca(date); },
        shownBy(m_figures, m_loading, [this] { rebuild(); }),
        failedBy(
            this, m_figures, m_loading, [this] { rebuild(); }, QStringLiteral("Gagal memuat neraca: ")));
}

void NeracaKeuanganPage::rebuild()
{
    // Written here and not in loadData(), so the label is renewed together with the cards below
    // it.
    m_dateLabel->setText(QStringLiteral("Per Tanggal: ") + indonesianDate(m_date->date()));
    // Frees the previous cards, banner and summary in one go, as they are children of m_content.
    // It must be null or a live widget here, so nothing else may delete it without clearing the
    // pointer.
    delete m_content;
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("neracaContent"));
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    const auto &f = m_figures;
    // Compares the two sums as the service delivered them. The outcome changes the banner alone:
    // the cards and the summary are shown either way, so a difference can be traced.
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
    // Limited to this frame by its name. The labels and the divider inside are QFrames too and
    // would each get a border and a white box from a general QFrame rule.
    sum->setStyleSheet(
        QStringLiteral("QFrame#neracaSummary{background:white;border-radius:10px;border:1px solid #e0e0e0;}"));
    auto *sc = new QVBoxLayout(sum);
    sc->setContentsMargins(16, 12, 16, 12);
    // Adds one summary line with the label stretched, which pushes the amount to the right edge.
    // The name goes to the amount's label, so the two sums can be found separately.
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
    // m_content was created without a parent; adding it to m_body gives it to the scrolling host,
    // which then owns it.
    m_body->addWidget(m_content);
    showLoading(m_loadingLabel, m_content, m_loading);
}
