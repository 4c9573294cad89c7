/*
 * Shows one account's ledger for a period: opening balance, debit and credit totals, closing
 * balance and the lines with their running balance. initData() fills the account list and chooses
 * a first account; from then on a new account, a new period and a refresh all lead to loadData().
 * It starts a background read whose result goes into m_model and m_figures, after which
 * refreshState() updates the cards and chooses the loading, empty or table view. The export is
 * built from that same model and those figures.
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

BukuBesarPage::BukuBesarPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bukuBesarPage"));
    QVBoxLayout *column = pageColumn(this, QStringLiteral("Buku Besar"), QStringLiteral("bukuBesarBack"));
    QToolButton *refresh = refreshAction(this, QStringLiteral("bukuBesarRefresh"));
    // Handed over before m_start, m_end and m_model are created; that works because the lambda is
    // called only on a click.
    addExportActions(this, QStringLiteral("bukuBesar"), [this] {
        // The lines shown are still those of the account or period chosen
        // before: they are not exported under the new one's name.
        if (m_loading)
            throw DbError(QStringLiteral("Buku besar masih dimuat. Tunggu sampai selesai, lalu export lagi."));
        StatementExport e;
        const QString kode = m_chosen ? m_chosen->kodeAkun : QStringLiteral("-");
        // The dates are written without separators because a slash cannot be part of a file name,
        // unlike in the period line below.
        e.fileName = QStringLiteral("Buku_Besar_") + kode + QStringLiteral("_")
            + m_start->date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_")
            + m_end->date().toString(QStringLiteral("yyyyMMdd"));
        e.title = QStringLiteral("Buku Besar ") + (m_chosen ? accountLabel(*m_chosen) : QString());
        e.period = m_start->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
            + m_end->date().toString(QStringLiteral("dd/MM/yyyy"));
        e.headers = { QStringLiteral("Tanggal"), QStringLiteral("No. Jurnal"), QStringLiteral("Keterangan"),
            QStringLiteral("Debit"), QStringLiteral("Kredit"), QStringLiteral("Saldo") };
        // The opening balance is not a movement: empty QVariants leave debit and credit blank
        // instead of showing a zero amount.
        e.rows << QVariantList { QString(), QString(), QStringLiteral("Saldo Awal"), QVariant(), QVariant(),
            m_figures.saldoAwal };
        const RowTable &t = m_model->table();
        for (qsizetype r = 0; r < t.rowCount(); ++r) {
            // Taken from the model so that the export makes the same choice as column 2 on screen:
            // the line's note, else the journal's description, else "-". The amounts come from the
            // raw table, since the export keeps debit and credit apart where the screen has one
            // amount and its side.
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
    const QDate today = QDate::currentDate();
    m_start = dateEdit(QDate(today.year(), today.month(), 1), QStringLiteral("bukuBesarStart"), filter);
    m_end = dateEdit(today, QStringLiteral("bukuBesarEnd"), filter);
    periodRow->addWidget(m_start);
    periodRow->addWidget(new QLabel(QStringLiteral("-"), filter));
    periodRow->addWidget(m_end);
    m_bulanIni = new QPushButton(QStringLiteral("Bulan Ini"), filter);
    m_bulanIni->setObjectName(QStringLiteral("bukuBesarBulanIni"));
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

    m_model = new StatementTableModel(
        { QStringLiteral("Tanggal"), QStringLiteral("No. Jurnal"), QStringLiteral("Keterangan"),
            QStringLiteral("Posisi"), QStringLiteral("Nominal"), QStringLiteral("Saldo") },
        [](const RowTable &t, int row, int col, int role) -> QVariant {
            const double debit = amountOf(t.value(row, QStringLiteral("debit")));
            const double kredit = amountOf(t.value(row, QStringLiteral("kredit")));
            // The side of a line follows from its debit alone. Debit 50000 shows DEBIT and that
            // amount in green; debit 0 with kredit 20000 shows KREDIT and 20000 in red. A line
            // with both at 0 reads as KREDIT.
            const bool isDebit = debit > 0;
            if (role == Qt::ForegroundRole && (col == 3 || col == 4))
                return isDebit ? kGreen : kRed;
            if (role == Qt::TextAlignmentRole && col >= 4)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            // Tooltips get the cell's text as well, so a value cut off by a narrow column can
            // still be read in full.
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
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("bukuBesarStack"));
    // The order of the three additions fixes the indexes used in refreshState(): 0 loading, 1
    // empty, 2 table.
    m_stack->addWidget(loadingState(m_stack, QStringLiteral("bukuBesarLoading")));
    m_stack->addWidget(emptyState(m_stack, QStringLiteral("bukuBesarEmpty"), QStringLiteral("menu_book"),
        QStringLiteral("Belum ada mutasi transaksi pada periode ini")));
    m_table = gridView(m_stack, QStringLiteral("bukuBesarLines"), m_model);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->horizontalHeader()->setResizeContentsPrecision(kFitRows);
    m_stack->addWidget(m_table);
    auto *wrap = new QWidget(this);
    auto *wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(16, 0, 16, 16);
    wl->addWidget(m_stack);
    column->addWidget(wrap, 1);

    // activated() is emitted only for a choice by the user, so the setCurrentIndex() calls in
    // initData() do not start a read of their own.
    connect(m_akun, qOverload<int>(&QComboBox::activated), this, ScreenGuard::slot(this, [this](int index) {
        if (index < 0 || index >= m_accounts.size())
            return;
        m_chosen = m_accounts.at(index);
        loadData();
    }));
    auto periodChanged = ScreenGuard::slot(this, [this] {
        // With the start on the 20th and the end on the 10th, the end moves to the 20th. That
        // change restarts the timer and runs this slot once more, when the dates are in order and
        // nothing moves again.
        if (m_end->date() < m_start->date())
            m_end->setDate(m_start->date());
        refreshChip();
        loadData();
    });
    onDatesChanged(this, { m_start, m_end }, periodChanged);
    // A click toggles the checkable button before this runs. setPeriod() calls refreshChip(),
    // which sets the check from the dates again, so a click on the checked button does not leave
    // it unchecked.
    connect(m_bulanIni, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        const QDate today = QDate::currentDate();
        setPeriod(QDate(today.year(), today.month(), 1), today);
    }));
    connect(refresh, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { loadData(); }));

    refreshChip();
    refreshState();
    // Waits for the event loop, so the page can appear before initData() reads the accounts on
    // this same thread.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { initData(); }));
}

BukuBesarPage::~BukuBesarPage() = default;

// Reads at once instead of after the pause of onDatesChanged(). Dates that really change also
// start that timer, so a second read of the same period may follow, and the later one wins.
void BukuBesarPage::setPeriod(const QDate &start, const QDate &end)
{
    m_start->setDate(start);
    m_end->setDate(end < start ? start : end);
    refreshChip();
    loadData();
}

// Checked only when the period is exactly the first of this month to today; an end on any other
// day counts as a different period.
void BukuBesarPage::refreshChip()
{
    const QDate today = QDate::currentDate();
    m_bulanIni->setChecked(m_start->date() == QDate(today.year(), today.month(), 1) && m_end->date() == today);
}

// On failure the list and the combo box are emptied together and the loading view is taken away
// before the error is reported, so the page is already in a settled state behind the message.
void BukuBesarPage::initData()
{
    try {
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
    // Filled in the order of m_accounts, because the combo's index is used directly as an index
    // into that list. Sorting or filtering one without the other would open the wrong account.
    m_akun->clear();
    for (const CoaModel &c : m_accounts)
        m_akun->addItem(accountLabel(c) + QStringLiteral(" (") + c.tipe + QStringLiteral(")"));
    m_chosen.reset();
    // Prefers the account with the code 1-1001 and falls back to the first in the list. With no
    // accounts m_chosen stays empty, and loadData() returns without a read.
    for (int i = 0; i < m_accounts.size(); ++i) {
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

// Needs a chosen account with an id, and a service. The read is given copies of the id and of both
// dates, so it does not touch the page's widgets while it runs.
void BukuBesarPage::loadData()
{
    if (!m_chosen || !m_chosen->id || !m_service) {
        // A read still running is of a choice that no longer stands.
        ++m_generation;
        m_loading = false;
        refreshState();
        return;
    }
    // Set before the read starts: it brings up the loading view and makes the export refuse until
    // one of the two callbacks clears it.
    m_loading = true;
    refreshState();
    // Only the newest read reaches the page: an account or a period picked
    // while one runs wins over it.
    readFigures<AccountingService::BukuBesar>(
        this, m_generation,
        [id = *m_chosen->id, start = m_start->date().toString(kIso), end = m_end->date().toString(kIso)](
            AccountingService &s) { return s.getBukuBesar(id, start, end); },
        [this](AccountingService::BukuBesar &&figures) {
            // The lines go to the model before the rest of `figures` moves to m_figures. In the
            // other order the lines would already have been moved away, and the model would be
            // given a moved-from table.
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

// While a read runs, the cards keep the figures of the one before, because m_figures is replaced
// only when it ends. The view follows m_loading first and then the row count: 0 lines give the
// empty state, 12 lines the table.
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
