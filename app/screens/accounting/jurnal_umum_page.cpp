/*
 * Lists journal vouchers for a period and type, each followed by its account lines, and holds the
 * dialog that enters a manual two-line journal. The page's loadData() flattens vouchers and lines
 * into one RowTable, where the "kind" column tells the cell lambda how to draw a row. The dialog
 * checks its fields, writes one debit and one credit line of equal amount through the repository,
 * closes, and then calls the callback it was given, which reloads the page. m_count and m_loading
 * decide which stack page and whether the limit note is shown.
 */
#include "jurnal_umum_page.h"

#include "accounting_ui.h"
#include "database/db_error.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/typed_number.h"
#include "statement_table_model.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace accounting_ui;

namespace {

// The first entry means no type filter, and loadData() compares with its exact text before
// querying. The others are passed to the repository as they stand.
const QStringList kJurnalTipeList { QStringLiteral("SEMUA"), QStringLiteral("PENJUALAN"), QStringLiteral("PEMBELIAN"),
    QStringLiteral("BIAYA"), QStringLiteral("HUTANG"), QStringLiteral("KONSINYASI"), QStringLiteral("MANUAL") };

// Compares in upper case, so the spelling of the stored type does not matter. An unknown type gets
// blue-grey.
QColor badgeColor(const QString &tipe)
{
    const QString t = tipe.toUpper();
    if (t == QLatin1String("PENJUALAN"))
        return kGreen;
    if (t == QLatin1String("PEMBELIAN"))
        return kBlue;
    if (t == QLatin1String("BIAYA"))
        return QColor(0xef, 0x6c, 0x00);
    if (t == QLatin1String("HUTANG"))
        return kTeal;
    if (t == QLatin1String("KONSINYASI"))
        return QColor(0x6d, 0x4c, 0x41);
    if (t == QLatin1String("MANUAL"))
        return QColor(0x7b, 0x1f, 0xa2);
    return kBlueGrey;
}

// Row kinds of the flattened journal grid.
enum Kind { Voucher = 0, Line = 1 };

// Starts hidden; simpanJurnal() sets the text and shows or hides it on each attempt.
QLabel *jurnalFieldError(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color:#c62828;font-size:11px;"));
    l->hide();
    return l;
}

} // namespace

// Builds the filter row, the flattened grid and the stack, then connects the signals and queues
// the first load.
JurnalUmumPage::JurnalUmumPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("jurnalUmumPage"));
    QVBoxLayout *column = pageColumn(this, QStringLiteral("Jurnal Umum"), QStringLiteral("jurnalUmumBack"));
    auto *top = new QWidget(this);
    auto *tc = new QVBoxLayout(top);
    tc->setContentsMargins(16, 12, 16, 4);
    auto *row = new QHBoxLayout;
    auto *ic = new QLabel(top);
    ic->setPixmap(Icons::pixmap(QStringLiteral("date_range"), LiveTheme::primary(), 20));
    row->addWidget(ic);
    // One reading of the clock serves both dates. The period starts as the current month so far:
    // opened on 17 May, it runs from 1 May to 17 May.
    const QDate today = QDate::currentDate();
    m_start = dateEdit(QDate(today.year(), today.month(), 1), QStringLiteral("jurnalUmumStart"), top);
    m_end = dateEdit(today, QStringLiteral("jurnalUmumEnd"), top);
    row->addWidget(m_start);
    row->addWidget(new QLabel(QStringLiteral("-"), top));
    row->addWidget(m_end);
    row->addStretch(1);
    m_tipe = new QComboBox(top);
    m_tipe->setObjectName(QStringLiteral("jurnalUmumTipe"));
    m_tipe->addItems(kJurnalTipeList);
    m_tipe->setMinimumHeight(34);
    row->addWidget(m_tipe);
    auto *manual
        = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white), QStringLiteral("Input Jurnal Manual"), top);
    manual->setObjectName(QStringLiteral("jurnalUmumManual"));
    manual->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:8px;padding:8px 14px;}")
                              .arg(LiveTheme::primary().name()));
    row->addWidget(manual);
    tc->addLayout(row);
    auto *note
        = new QLabel(QStringLiteral("Semua voucher jurnal seimbang otomatis (Total Debit = Total Kredit)."), top);
    note->setObjectName(QStringLiteral("jurnalUmumNote"));
    note->setStyleSheet(QStringLiteral("background:#e3f2fd;color:#0d47a1;border-radius:8px;padding:8px;"));
    tc->addWidget(note);
    // The text is fixed at construction because kLimit does not change. refreshState() decides
    // when the label shows.
    m_limitNote = new QLabel(QStringLiteral("Menampilkan %1 jurnal terbaru").arg(kLimit), top);
    m_limitNote->setObjectName(QStringLiteral("jurnalUmumLimit"));
    m_limitNote->setStyleSheet(QStringLiteral("color:#e65100;"));
    m_limitNote->hide();
    tc->addWidget(m_limitNote);
    column->addWidget(top);

    // One lambda draws both row kinds and is called once per cell and role, so it reads the values
    // it needs from the row each time. Column names must match those in loadData().
    m_model = new StatementTableModel(
        { QStringLiteral("Jurnal / Akun"), QStringLiteral("Tanggal"), QStringLiteral("Debit"),
            QStringLiteral("Kredit") },
        [](const RowTable &t, int r, int col, int role) -> QVariant {
            const bool voucher = t.value(r, QStringLiteral("kind")).toInt() == Voucher;
            const double debit = t.value(r, QStringLiteral("debit")).toDouble();
            const double kredit = t.value(r, QStringLiteral("kredit")).toDouble();
            // For a voucher row the two amounts are its sums, so this tells whether the voucher
            // balances. The result is used for voucher rows alone.
            const bool balanced = seimbang(debit, kredit);
            if (role == Qt::TextAlignmentRole && col >= 2)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            // Vouchers and debit lines are bold, while credit lines keep the normal weight. That
            // sets the two sides apart within a voucher.
            if (role == Qt::FontRole && (voucher || debit > 0)) {
                QFont f;
                f.setBold(true);
                return f;
            }
            if (role == Qt::BackgroundRole && voucher)
                return QColor(0xf5, 0xf5, 0xf5);
            if (role == Qt::ForegroundRole) {
                // Column 0 of a voucher takes the colour of its type and column 3 the colour of
                // its balance status. Its date and total fall through to the default colour.
                if (voucher && col == 0)
                    return badgeColor(t.value(r, QStringLiteral("tipe")).toString());
                if (voucher && col == 3)
                    return balanced ? kGreen : kRed;
                // In a line's amount columns green stands for debit and red for credit. On voucher
                // rows the same two colours mean balanced and not balanced.
                if (!voucher && col >= 2)
                    return debit > 0 ? kGreen : kRed;
                return {};
            }
            // The tooltip repeats the cell text, which helps in column 0, where a long text may be
            // cut off as word wrap is off.
            if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
                return {};
            if (voucher) {
                switch (col) {
                case 0: {
                    // Gives for example "[MANUAL] JRN-MNL-1 — Jurnal Manual". The dash is left out
                    // when the voucher has no description.
                    QString s = QStringLiteral("[") + t.value(r, QStringLiteral("tipe")).toString()
                        + QStringLiteral("] ") + t.value(r, QStringLiteral("teks")).toString();
                    const QString k = t.value(r, QStringLiteral("keterangan")).toString();
                    if (!k.isEmpty())
                        s += QStringLiteral(" — ") + k;
                    return s;
                }
                case 1:
                    return t.value(r, QStringLiteral("tanggal"));
                case 2:
                    // The total is the debit side alone. Column 3 tells whether the credit side
                    // matches it.
                    return QString(QStringLiteral("Total: ") + Rupiah::format(debit));
                case 3:
                    // A voucher row has no credit amount in this column; it shows the status in
                    // its place.
                    return balanced ? QStringLiteral("Seimbang") : QStringLiteral("Tidak seimbang");
                }
                return {};
            }
            // Column 1 has no case here, so lines leave the date blank and it appears once, on the
            // voucher row above them.
            switch (col) {
            case 0:
                // The leading spaces indent the account under its voucher.
                return QString(QStringLiteral("      ") + t.value(r, QStringLiteral("teks")).toString());
            case 2:
                // A debit above 0 decides the side. A line with debit 150000 fills column 2 with
                // "(Dr) " and leaves column 3 empty; a line with debit 0 and kredit 150000 does
                // the reverse.
                return debit > 0 ? QString(QStringLiteral("(Dr) ") + Rupiah::format(debit)) : QString();
            case 3:
                return debit > 0 ? QString() : QString(QStringLiteral("(Cr) ") + Rupiah::format(kredit));
            }
            return {};
        },
        this);
    // Pages are addressed by the order in which they are added: 0 loading, 1 empty message, 2
    // table. refreshState() relies on it.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("jurnalUmumStack"));
    auto *loading = new QLabel(QStringLiteral("Memuat..."), m_stack);
    loading->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(loading);
    auto *empty = new QWidget(m_stack);
    auto *ec = new QVBoxLayout(empty);
    ec->addStretch(1);
    auto *ei = new QLabel(empty);
    ei->setAlignment(Qt::AlignCenter);
    ei->setPixmap(Icons::pixmap(QStringLiteral("receipt_long"), QColor(0xbd, 0xbd, 0xbd), 56));
    ec->addWidget(ei);
    auto *et = new QLabel(QStringLiteral("Belum ada data jurnal pada periode ini"), empty);
    et->setObjectName(QStringLiteral("jurnalUmumEmptyText"));
    et->setAlignment(Qt::AlignCenter);
    ec->addWidget(et);
    ec->addStretch(2);
    m_stack->addWidget(empty);
    m_table = new QTableView(m_stack);
    m_table->setObjectName(QStringLiteral("jurnalUmumTable"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Selection is off because nothing on this page acts on a chosen row.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    // Sets all sections, so the stretch for column 0 must follow. The model is already set, which
    // gives the header its sections.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_stack->addWidget(m_table);
    auto *wrap = new QWidget(this);
    auto *wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(16, 4, 16, 16);
    wl->addWidget(m_stack);
    column->addWidget(wrap, 1);

    // Keeps the period from running backwards by moving the end date, whichever of the two was
    // edited. With an end of 17 May, choosing 20 May as the start makes both 20 May.
    auto changed = ScreenGuard::slot(this, [this] {
        if (m_end->date() < m_start->date())
            m_end->setDate(m_start->date());
        loadData();
    });
    onDatesChanged(this, { m_start, m_end }, changed);
    // Connected after the combo box was filled, since adding the first items changes the current
    // text and would start a load during construction.
    connect(m_tipe, &QComboBox::currentTextChanged, this, ScreenGuard::slot(this, [this] { loadData(); }));
    connect(manual, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { openManualDialog(); }));
    refreshState();
    // The first load waits for the event loop, so it runs after construction. It is dropped if the
    // page is destroyed before then.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadData(); }));
}

// Sets both dates from code and reloads. An end before the start is replaced by the start, giving
// a period of one day.
void JurnalUmumPage::setPeriod(const QDate &start, const QDate &end)
{
    m_start->setDate(start);
    m_end->setDate(end < start ? start : end);
    // Called outright, so a reload also happens when both dates already had these values.
    loadData();
}

// Queries the vouchers for the chosen period and type, then replaces the whole grid. The new data
// goes into local variables first, so m_count and the model change together once the query has
// succeeded.
void JurnalUmumPage::loadData()
{
    m_loading = true;
    refreshState();
    QList<JurnalModel> list;
    const QString tipe = m_tipe->currentText();
    try {
        // Dates go to the repository as year-month-day text, and "SEMUA" becomes an empty type
        // filter. kLimit is the cap that refreshState() later compares the count with.
        list = repository().getJurnalList(m_start->date().toString(QStringLiteral("yyyy-MM-dd")),
            m_end->date().toString(QStringLiteral("yyyy-MM-dd")), tipe == QLatin1String("SEMUA") ? QString() : tipe,
            kLimit);
    } catch (...) {
        // Ends the loading state before reporting. The old m_count and table are untouched, so the
        // previous result comes back into view.
        m_loading = false;
        refreshState();
        ScreenGuard::report(this, std::current_exception(), QStringLiteral("Gagal memuat jurnal: "));
        return;
    }
    // The rows below are filled by position in this order. The cell lambda finds the values by
    // these names.
    RowTable t({ QStringLiteral("kind"), QStringLiteral("tipe"), QStringLiteral("teks"), QStringLiteral("keterangan"),
        QStringLiteral("tanggal"), QStringLiteral("debit"), QStringLiteral("kredit") });
    for (const JurnalModel &j : list) {
        // The status compares the voucher's own lines, so a voucher written
        // with unequal lines shows it.
        double d = 0, k = 0;
        for (const JurnalDetailModel &line : j.details) {
            d += line.debit;
            k += line.kredit;
        }
        // With lines of 100000 debit and 90000 credit, those two sums go into the row, whatever
        // totals the voucher stores. A voucher without lines has nothing to add up, so its stored
        // totals are used.
        t.appendRow({ int(Voucher), j.tipeReferensi, j.noJurnal, j.keterangan.value_or(QString()), j.tanggal,
            j.details.isEmpty() ? j.totalDebit : d, j.details.isEmpty() ? j.totalKredit : k });
        // Lines come straight after their voucher, and that position is their sole link to it, so
        // sorting the rows would break the grouping. The type, description and date cells stay
        // empty.
        for (const JurnalDetailModel &line : j.details)
            t.appendRow({ int(Line), QString(),
                QString(QStringLiteral("[") + line.kodeAkun + QStringLiteral("] ") + line.namaAkun), QString(),
                QString(), line.debit, line.kredit });
    }
    // Counts vouchers, not grid rows: three vouchers with two lines each make nine rows but a
    // count of 3. The limit applies to vouchers, so the row count would not do here.
    m_count = int(list.size());
    m_model->setTable(std::move(t));
    m_loading = false;
    refreshState();
}

// Derives the limit note and the stack page from m_loading and m_count, and changes neither.
void JurnalUmumPage::refreshState()
{
    // The list is requested with kLimit as its cap, so reaching that number is the sign that older
    // vouchers may have been left out. The note is hidden during a load.
    m_limitNote->setVisible(!m_loading && m_count >= kLimit);
    if (m_loading)
        m_stack->setCurrentIndex(0);
    else
        m_stack->setCurrentIndex(m_count == 0 ? 1 : 2);
}

// Opens the dialog without blocking. It deletes itself on closing, so the returned pointer must
// not be used after that.
JurnalManualDialog *JurnalUmumPage::openManualDialog()
{
    QPointer<JurnalUmumPage> self(this);
    auto *dialog = new JurnalManualDialog(
        [self] {
            // The callback checks that the page still exists before reloading it.
            if (self)
                ScreenGuard::run(self, [&] { self->loadData(); });
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// ---------------------------------------------------------------------------

std::optional<qint64> JurnalManualDialog::parseNominal(const QString &text)
{
    // The rupiah rule of every amount field: "." groups thousands, "," starts
    // the dropped fraction; a negative, "Rp" aside any other sign, or more
    // than Rp 1.000.000.000.000 is refused.
    const TypedNumber::Reading r = TypedNumber::rupiah(text);
    // Blank text is refused here whatever the reading says of it. An amount of 0 is not singled
    // out at this point; simpanJurnal() turns it down with its own message.
    if (!r.ok() || text.trimmed().isEmpty())
        return std::nullopt;
    return qint64(*r.value);
}

// Builds the form and loads the accounts for both combo boxes. onSaved may be empty; it is called
// once a journal has been stored and the dialog accepted.
JurnalManualDialog::JurnalManualDialog(std::function<void()> onSaved, QWidget *parent)
    : QDialog(parent)
    , m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("jurnalManualDialog"));
    setWindowTitle(QStringLiteral("Input Jurnal Manual"));
    setMinimumWidth(460);
    auto *col = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Input Jurnal Manual"), this);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:16px;"));
    col->addWidget(title);
    auto *sub = new QLabel(QStringLiteral("Catat penyesuaian seimbang (Debit = Kredit)"), this);
    sub->setStyleSheet(QStringLiteral("color:#757575;"));
    col->addWidget(sub);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Tanggal: "), this));
    m_date = dateEdit(QDate::currentDate(), QStringLiteral("jurnalManualTanggal"), this);
    dateRow->addWidget(m_date, 1);
    col->addLayout(dateRow);
    auto *dl = new QLabel(QStringLiteral("1. Akun Debit (Dr) — Masuk / Bertambah"), this);
    dl->setStyleSheet(QStringLiteral("color:#2e7d32;font-weight:bold;"));
    col->addWidget(dl);
    m_debit = new QComboBox(this);
    m_debit->setObjectName(QStringLiteral("jurnalManualDebit"));
    col->addWidget(m_debit);
    m_debitError = jurnalFieldError(this, QStringLiteral("jurnalManualDebitError"));
    col->addWidget(m_debitError);
    auto *kl = new QLabel(QStringLiteral("2. Akun Kredit (Cr) — Keluar / Sumber Dana"), this);
    kl->setStyleSheet(QStringLiteral("color:#c62828;font-weight:bold;"));
    col->addWidget(kl);
    m_kredit = new QComboBox(this);
    m_kredit->setObjectName(QStringLiteral("jurnalManualKredit"));
    col->addWidget(m_kredit);
    m_kreditError = jurnalFieldError(this, QStringLiteral("jurnalManualKreditError"));
    col->addWidget(m_kreditError);
    col->addWidget(new QLabel(QStringLiteral("Nominal (Rp)"), this));
    m_nominal = new QLineEdit(this);
    m_nominal->setObjectName(QStringLiteral("jurnalManualNominal"));
    m_nominal->setPlaceholderText(QStringLiteral("0"));
    m_nominal->setMinimumHeight(34);
    col->addWidget(m_nominal);
    m_nominalError = jurnalFieldError(this, QStringLiteral("jurnalManualNominalError"));
    col->addWidget(m_nominalError);
    col->addWidget(new QLabel(QStringLiteral("Keterangan / Catatan"), this));
    m_keterangan = new QPlainTextEdit(this);
    m_keterangan->setObjectName(QStringLiteral("jurnalManualKeterangan"));
    m_keterangan->setPlaceholderText(QStringLiteral("Contoh: Tambah modal tunai awal / Penyesuaian kas"));
    m_keterangan->setFixedHeight(60);
    col->addWidget(m_keterangan);
    m_save = auth_ui::mainButton(QStringLiteral("Simpan Jurnal Seimbang"), LiveTheme::primary(), Qt::white, this);
    m_save->setObjectName(QStringLiteral("jurnalManualSimpan"));
    col->addWidget(m_save);
    auto *cancel = new QPushButton(QStringLiteral("Tutup"), this);
    cancel->setObjectName(QStringLiteral("jurnalManualTutup"));
    col->addWidget(cancel);
    // Closes without saving, so m_onSaved is not called and the page is not reloaded.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { simpanJurnal(); }));

    // The prompt takes index 0 in both boxes, so a choice at index i means m_coa[i - 1].
    // simpanJurnal() undoes this shift.
    m_debit->addItem(QStringLiteral("Pilih Akun Debit..."));
    m_kredit->addItem(QStringLiteral("Pilih Akun Kredit..."));
    try {
        m_coa = repository().getAllCoa();
    } catch (...) {
        // The message goes to the parent, because the dialog is still being built and is not on
        // screen. With no accounts loaded the boxes hold just their prompts, and simpanJurnal()
        // refuses to save.
        AwesomeHelper::error(
            parent, QStringLiteral("Gagal memuat daftar akun: ") + errorText(std::current_exception()));
    }
    // Both boxes get the accounts in the order of m_coa, and that order must not change
    // afterwards, as the choice is looked up by position.
    for (const CoaModel &c : m_coa) {
        m_debit->addItem(accountLabel(c));
        m_kredit->addItem(accountLabel(c));
    }
}

// Checks the fields, then the rules between them, then writes the journal. Each refusal returns
// before anything is stored and leaves the dialog open.
void JurnalManualDialog::simpanJurnal()
{
    // Ignores a second call while an insert is under way, so that one entry is not stored twice.
    if (m_saving)
        return;
    // The prompt at index 0 becomes -1 and fails the range check; index 3 becomes m_coa[2].
    const int di = m_debit->currentIndex() - 1;
    const int ki = m_kredit->currentIndex() - 1;
    const bool hasDebit = di >= 0 && di < m_coa.size();
    const bool hasKredit = ki >= 0 && ki < m_coa.size();
    m_debitError->setText(QStringLiteral("Wajib pilih akun debit"));
    m_debitError->setVisible(!hasDebit);
    m_kreditError->setText(QStringLiteral("Wajib pilih akun kredit"));
    m_kreditError->setVisible(!hasKredit);
    const QString text = m_nominal->text();
    const std::optional<qint64> nominal = parseNominal(text);
    // Blank and unreadable amounts both show the label, with different texts. All three fields are
    // checked before the first return, so the user sees their errors together.
    m_nominalError->setVisible(text.trimmed().isEmpty() || !nominal);
    m_nominalError->setText(
        text.trimmed().isEmpty() ? QStringLiteral("Nominal harus diisi") : QStringLiteral("Nominal tidak valid"));
    if (!hasDebit || !hasKredit || m_nominalError->isVisible()) {
        // The extra message is for a missing account. A bad amount alone is told by its label
        // under the field.
        if (!hasDebit || !hasKredit)
            AwesomeHelper::warning(this, QStringLiteral("Pilih akun Debit dan akun Kredit terlebih dahulu."));
        return;
    }
    const CoaModel debit = m_coa.at(di);
    const CoaModel kredit = m_coa.at(ki);
    // Accounts are compared by id, not by label. The ids are optional, and two empty ones compare
    // as equal, so such a pair is refused too.
    if (debit.id == kredit.id) {
        AwesomeHelper::warning(this, QStringLiteral("Akun Debit dan Kredit tidak boleh sama."));
        return;
    }
    // An amount of 0 can be read as a number but would make a journal that moves nothing.
    if (*nominal <= 0) {
        AwesomeHelper::warning(this, QStringLiteral("Nominal transaksi harus lebih dari 0."));
        return;
    }
    // The conversion loses nothing: the largest accepted amount, 1000000000000, is far below 2^53,
    // up to which a double holds whole numbers exactly.
    const double amount = double(*nominal);
    QString keterangan = m_keterangan->toPlainText().trimmed();
    // A blank note gets a standard text, which goes on the voucher and on both lines.
    if (keterangan.isEmpty())
        keterangan = QStringLiteral("Jurnal Manual");
    JurnalModel j;
    // The number is the prefix followed by the current time in milliseconds since 1970, so it
    // needs no query for the last number used.
    j.noJurnal = QStringLiteral("JRN-MNL-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    j.tanggal = m_date->date().toString(QStringLiteral("yyyy-MM-dd"));
    j.tipeReferensi = QStringLiteral("MANUAL");
    j.idReferensi = 0;
    j.keterangan = keterangan;
    // The same amount goes into both totals, the debit line and the credit line. An entry of
    // 250000 is stored as 250000 on each side, so the voucher balances by construction.
    j.totalDebit = amount;
    j.totalKredit = amount;
    j.createdAt = IsoDate::now();
    JurnalDetailModel dr;
    // An account without an id is written as 0. The code and name are copied beside it, so the
    // line carries its own label.
    dr.idCoa = debit.id.value_or(0);
    dr.kodeAkun = debit.kodeAkun;
    dr.namaAkun = debit.namaAkun;
    dr.debit = amount;
    dr.catatan = keterangan;
    JurnalDetailModel cr;
    cr.idCoa = kredit.id.value_or(0);
    cr.kodeAkun = kredit.kodeAkun;
    cr.namaAkun = kredit.namaAkun;
    cr.kredit = amount;
    cr.catatan = keterangan;
    // Set before the insert, together with the disabled button. Success needs no reset, because
    // the dialog closes.
    m_saving = true;
    m_save->setEnabled(false);
    m_save->setText(QStringLiteral("Menyimpan..."));
    try {
        repository().insertJurnal(j, { dr, cr });
    } catch (...) {
        // Undoes the saving state so that the user can try again. The fields keep their contents.
        m_saving = false;
        m_save->setEnabled(true);
        m_save->setText(QStringLiteral("Simpan Jurnal Seimbang"));
        AwesomeHelper::error(this, QStringLiteral("Gagal menyimpan jurnal: ") + errorText(std::current_exception()));
        return;
    }
    // The parent and the callback are copied before accept(), which closes the dialog and, when
    // opened by openManualDialog(), schedules its deletion. The steps after it then no longer
    // depend on the dialog's members.
    QWidget *host = parentWidget();
    auto onSaved = m_onSaved;
    accept();
    // Shown on the parent, since the dialog has just closed.
    AwesomeHelper::success(host, QStringLiteral("Jurnal manual berhasil disimpan"));
    // Calling an empty std::function would throw. The callback runs last, after the journal is
    // stored, so the reload finds the new voucher if it fits the page's filters.
    if (onSaved)
        onSaved();
}
