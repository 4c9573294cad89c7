/*
 * Shows the chart of accounts as a filterable table and lets the user add and delete accounts. A
 * type chip or a change in the search text leads to loadData(), which queries the repository with
 * both filters, stores the result in m_list and rebuilds the table model from it. Row n of the
 * table stands for m_list[n], which is how the delete button finds its account, so the two must be
 * filled together and in the same order. refreshState() derives the checked chip and the visible
 * stack page from m_tipe, m_loading and m_list. A successful add or delete ends in another
 * loadData().
 */
#include "coa_page.h"

#include "accounting_ui.h"
#include "database/db_error.h"
#include "formats/iso_date.h"
#include "statement_table_model.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace accounting_ui;

namespace {

// The first entry is the "no filter" choice, not an account type: loadData() turns it into an
// empty string and the add dialog drops it with mid(1). It must stay first and must equal the
// initial value of m_tipe. The texts also serve as chip captions, which refreshState() compares
// with m_tipe.
const QStringList kTipeList { QStringLiteral("SEMUA"), QStringLiteral("ASET"), QStringLiteral("KEWAJIBAN"),
    QStringLiteral("EKUITAS"), QStringLiteral("PENDAPATAN"), QStringLiteral("HPP"), QStringLiteral("BEBAN") };

// Matches without regard to case, so "aset" and "ASET" get the same colour. A type outside the
// list falls through to blue-grey instead of failing.
QColor tipeColor(const QString &tipe)
{
    const QString t = tipe.toUpper();
    if (t == QLatin1String("ASET"))
        return kBlue;
    if (t == QLatin1String("KEWAJIBAN"))
        return QColor(0xef, 0x6c, 0x00);
    if (t == QLatin1String("EKUITAS"))
        return kTeal;
    if (t == QLatin1String("PENDAPATAN"))
        return kGreen;
    if (t == QLatin1String("HPP"))
        return kDeepOrange;
    if (t == QLatin1String("BEBAN"))
        return kRed;
    return kBlueGrey;
}

// Makes a validation label that starts hidden and belongs to parent. The save handler sets its
// text and shows it when the field is refused.
QLabel *fieldError(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color:#c62828;font-size:11px;"));
    l->hide();
    return l;
}

} // namespace

// Builds the widgets first, then connects the signals, sets the initial state and queues the first
// load. Handlers go through ScreenGuard::slot with this page as their owner.
CoaPage::CoaPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("coaPage"));
    QVBoxLayout *column = pageColumn(this, QStringLiteral("Bagan Akun (COA)"), QStringLiteral("coaBack"));
    auto *top = new QWidget(this);
    auto *tc = new QVBoxLayout(top);
    tc->setContentsMargins(16, 12, 16, 4);
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(top);
    m_search->setObjectName(QStringLiteral("coaSearch"));
    m_search->setPlaceholderText(QStringLiteral("Cari kode atau nama akun..."));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75)), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(36);
    searchRow->addWidget(m_search, 1);
    auto *add = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white), QStringLiteral("Tambah Akun"), top);
    add->setObjectName(QStringLiteral("coaTambah"));
    add->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:8px;padding:8px 14px;}")
                           .arg(LiveTheme::primary().name()));
    searchRow->addWidget(add);
    auto *del = new QPushButton(Icons::icon(QStringLiteral("delete"), kRed), QStringLiteral("Hapus Akun"), top);
    del->setObjectName(QStringLiteral("coaHapus"));
    del->setStyleSheet(QStringLiteral(
        "QPushButton{color:#c62828;border:1px solid #ef9a9a;border-radius:8px;padding:8px 14px;background:white;}"));
    searchRow->addWidget(del);
    tc->addLayout(searchRow);
    auto *chips = new QHBoxLayout;
    for (const QString &t : kTipeList) {
        auto *chip = new QPushButton(t, top);
        chip->setObjectName(QStringLiteral("coaChip_") + t);
        chip->setCheckable(true);
        chip->setStyleSheet(
            QStringLiteral("QPushButton{border:1px solid #bdbdbd;border-radius:14px;padding:4px 12px;background:white;}"
                           "QPushButton:checked{background:%1;color:white;border-color:%1;font-weight:bold;}")
                .arg(LiveTheme::primary().name()));
        // t is captured by value because the click comes long after the loop has ended. The
        // handler changes m_tipe and leaves the chip's own look to the refreshState() call inside
        // loadData().
        connect(chip, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, t] {
            m_tipe = t;
            loadData();
        }));
        chips->addWidget(chip);
        // The chips have no button group, so they are kept here for refreshState() to make them
        // exclusive.
        m_chips << chip;
    }
    chips->addStretch(1);
    tc->addLayout(chips);
    column->addWidget(top);

    // The headers and the col numbers in the lambda go by position, so a column added or moved
    // must change in both. The lambda reads cells by the column names that loadData() gives its
    // RowTable.
    m_model = new StatementTableModel(
        { QStringLiteral("Kode"), QStringLiteral("Nama Akun"), QStringLiteral("Kategori"),
            QStringLiteral("Saldo Normal"), QStringLiteral("") },
        [](const RowTable &t, int row, int col, int role) -> QVariant {
            if (role == Qt::ForegroundRole && col == 0)
                return tipeColor(t.value(row, QStringLiteral("tipe")).toString());
            if (role == Qt::ForegroundRole && col == 4)
                return QColor(0x75, 0x75, 0x75);
            // Colours are settled above; for other roles than the display text an empty QVariant
            // leaves the view its default.
            if (role != Qt::DisplayRole)
                return {};
            switch (col) {
            case 0:
                return t.value(row, QStringLiteral("kode_akun"));
            case 1:
                return t.value(row, QStringLiteral("nama_akun"));
            case 2:
                return t.value(row, QStringLiteral("tipe"));
            case 3:
                // The explicit QString gives QVariant a finished string, also in builds where + on
                // Qt strings yields a QStringBuilder expression.
                return QString(QStringLiteral("Saldo: ") + t.value(row, QStringLiteral("saldo_normal")).toString());
            case 4:
                // Marks the same accounts that confirmDeleteCoa() refuses, those with is_system
                // equal to 1. Others get a blank cell.
                return t.value(row, QStringLiteral("is_system")).toInt() == 1 ? QStringLiteral("Bawaan") : QString();
            }
            return {};
        },
        this);
    // The order of the addWidget calls sets the page numbers that refreshState() uses: 0 for
    // loading, 1 for the empty message, 2 for the table.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("coaStack"));
    auto *loading = new QLabel(QStringLiteral("Memuat..."), m_stack);
    loading->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(loading);
    auto *empty = new QWidget(m_stack);
    auto *ec = new QVBoxLayout(empty);
    ec->addStretch(1);
    auto *ei = new QLabel(empty);
    ei->setAlignment(Qt::AlignCenter);
    ei->setPixmap(Icons::pixmap(QStringLiteral("account_tree"), QColor(0xbd, 0xbd, 0xbd), 56));
    ec->addWidget(ei);
    auto *et = new QLabel(QStringLiteral("Tidak ada akun yang cocok"), empty);
    et->setObjectName(QStringLiteral("coaEmptyText"));
    et->setAlignment(Qt::AlignCenter);
    ec->addWidget(et);
    ec->addStretch(2);
    m_stack->addWidget(empty);
    m_table = new QTableView(m_stack);
    m_table->setObjectName(QStringLiteral("coaTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, since the delete button acts on the single current index.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    // This call sets the mode of every section, so the stretch for the name column has to come
    // after it. Both need the model already set, because the header has no sections before that.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_stack->addWidget(m_table);
    auto *wrap = new QWidget(this);
    auto *wl = new QVBoxLayout(wrap);
    wl->setContentsMargins(16, 4, 16, 16);
    wl->addWidget(m_stack);
    column->addWidget(wrap, 1);

    // Each change of the text runs a new query; there is no delay between typing and loading.
    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this] { loadData(); }));
    connect(add, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { showAddCoaDialog(); }));
    connect(del, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        const QModelIndex i = m_table->currentIndex();
        // The index is invalid when no row is current. The row is also checked against m_list,
        // because at() requires an index inside the list.
        if (!i.isValid() || i.row() >= m_list.size()) {
            AwesomeHelper::warning(this, QStringLiteral("Pilih akun yang akan dihapus."));
            return;
        }
        confirmDeleteCoa(m_list.at(i.row()));
    }));
    refreshState();
    // The zero timer puts the first load off until control is back in the event loop, after the
    // constructor has finished. With this page as context, the call is dropped if the page is
    // destroyed first.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadData(); }));
}

// Runs the query with the current chip and search text, then replaces m_list and the model's
// table. Call it after anything that changes the stored accounts or a filter.
void CoaPage::loadData()
{
    m_loading = true;
    refreshState();
    try {
        // The "SEMUA" chip becomes an empty type filter. The assignment happens after the query
        // has returned, so a throw leaves m_list as it was and still in step with the rows in the
        // model.
        m_list
            = repository().getAllCoa(m_tipe == QLatin1String("SEMUA") ? QString() : m_tipe, m_search->text().trimmed());
    } catch (...) {
        // The flag is cleared before the error is reported, otherwise the page would stay on
        // "Memuat...". refreshState() then shows the previous list again, or the empty page if
        // there was none.
        m_loading = false;
        refreshState();
        ScreenGuard::report(this, std::current_exception(), QStringLiteral("Gagal memuat COA: "));
        return;
    }
    // The values in appendRow go by position and must follow this column order. The names are the
    // ones the cell lambda looks up.
    RowTable t({ QStringLiteral("kode_akun"), QStringLiteral("nama_akun"), QStringLiteral("tipe"),
        QStringLiteral("saldo_normal"), QStringLiteral("is_system") });
    for (const CoaModel &c : m_list)
        t.appendRow({ c.kodeAkun, c.namaAkun, c.tipe, c.saldoNormal, c.isSystem });
    m_model->setTable(std::move(t));
    m_loading = false;
    refreshState();
}

// Recomputes the view from the fields and changes none of them, so it can be called at any time
// after the constructor has built the stack.
void CoaPage::refreshState()
{
    // Sets each chip outright. Clicking the chip that is already active toggles it off in Qt, and
    // this turns it back on, so exactly the chip matching m_tipe stays checked.
    for (QPushButton *chip : m_chips)
        chip->setChecked(chip->text() == m_tipe);
    if (m_loading)
        m_stack->setCurrentIndex(0);
    else
        m_stack->setCurrentIndex(m_list.isEmpty() ? 1 : 2);
}

// Opens the dialog without blocking and returns it at once; the work goes on in the save handler.
// The dialog deletes itself on closing, so a caller must not use the pointer after that.
QDialog *CoaPage::showAddCoaDialog()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("coaAddDialog"));
    dialog->setWindowTitle(QStringLiteral("Tambah Akun Baru"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(420);
    auto *col = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Tambah Akun Baru"), dialog);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:16px;"));
    col->addWidget(title);
    auto *tipe = new QComboBox(dialog);
    tipe->setObjectName(QStringLiteral("coaAddTipe"));
    tipe->addItems(kTipeList.mid(1));
    // Chosen before the type signal is connected below, so it does not set the normal balance.
    // That still agrees, as the balance box starts on its first item, DEBIT, which is the side for
    // BEBAN.
    tipe->setCurrentText(QStringLiteral("BEBAN"));
    auto *kode = new QLineEdit(dialog);
    kode->setObjectName(QStringLiteral("coaAddKode"));
    kode->setPlaceholderText(QStringLiteral("Misal: 6-1010"));
    kode->setMaxLength(kMaxKodeLength + 1); // one over, so a pasted long code is refused rather than cut
    auto *kodeError = fieldError(dialog, QStringLiteral("coaAddKodeError"));
    auto *nama = new QLineEdit(dialog);
    nama->setObjectName(QStringLiteral("coaAddNama"));
    nama->setPlaceholderText(QStringLiteral("Misal: Beban Parkir & Kebersihan"));
    auto *namaError = fieldError(dialog, QStringLiteral("coaAddNamaError"));
    auto *saldo = new QComboBox(dialog);
    saldo->setObjectName(QStringLiteral("coaAddSaldoNormal"));
    saldo->addItems({ QStringLiteral("DEBIT"), QStringLiteral("KREDIT") });
    // Puts each label directly above its field. The code field comes last so that its error label,
    // added next, sits right under it.
    for (auto [label, w] : { std::pair<const char *, QWidget *> { "Kategori Akun", tipe }, { "Kode Akun", kode } }) {
        col->addWidget(new QLabel(QString::fromUtf8(label), dialog));
        col->addWidget(w);
    }
    col->addWidget(kodeError);
    col->addWidget(new QLabel(QStringLiteral("Nama Akun"), dialog));
    col->addWidget(nama);
    col->addWidget(namaError);
    col->addWidget(new QLabel(QStringLiteral("Saldo Normal"), dialog));
    col->addWidget(saldo);
    auto *save = auth_ui::mainButton(QStringLiteral("Simpan Akun"), LiveTheme::primary(), Qt::white, dialog);
    save->setObjectName(QStringLiteral("coaAddSimpan"));
    col->addWidget(save);

    // Picking a type overwrites the normal balance: ASET, HPP and BEBAN give DEBIT, the rest
    // KREDIT. It is a suggestion the user can still change afterwards, until the type is changed
    // again.
    connect(tipe, &QComboBox::currentTextChanged, dialog, [saldo](const QString &t) {
        const bool debit = t == QLatin1String("ASET") || t == QLatin1String("HPP") || t == QLatin1String("BEBAN");
        saldo->setCurrentText(debit ? QStringLiteral("DEBIT") : QStringLiteral("KREDIT"));
    });
    // Lets the handler notice after the dialog has closed whether the page still exists.
    QPointer<CoaPage> self(this);
    connect(save, &QPushButton::clicked, dialog, ScreenGuard::slot(this, [=] {
        const QString k = kode->text().trimmed();
        const QString n = nama->text().trimmed();
        // The length is checked after trimming. With a limit of 50 the field holds up to 51
        // characters, so a pasted code of 60 arrives as 51 and is refused here.
        kodeError->setVisible(k.isEmpty() || k.size() > kMaxKodeLength);
        kodeError->setText(k.isEmpty() ? QStringLiteral("Wajib diisi")
                                       : QStringLiteral("Kode akun maksimal %1 karakter").arg(kMaxKodeLength));
        namaError->setVisible(n.isEmpty());
        namaError->setText(QStringLiteral("Wajib diisi"));
        // The visibility of the two labels is the result of the check, so both must be set before
        // this line. Both fields are judged in one go and can show their errors together.
        if (kodeError->isVisible() || namaError->isVisible())
            return;
        CoaModel c;
        c.kodeAkun = k;
        c.namaAkun = n;
        c.tipe = tipe->currentText();
        c.saldoNormal = saldo->currentText();
        // Marks the account as the user's own, which lets confirmDeleteCoa() delete it later.
        c.isSystem = 0;
        c.createdAt = IsoDate::now();
        try {
            repository().insertCoa(c);
        } catch (...) {
            // The dialog stays open after a failed insert, with the typed values kept for another
            // try.
            AwesomeHelper::error(self, QStringLiteral("Gagal menambah akun: ") + errorText(std::current_exception()));
            return;
        }
        // Closing comes first, then the message and the reload on the page. The dialog is deleted
        // later by the event loop, so this handler can still finish.
        dialog->close();
        if (!self)
            return;
        AwesomeHelper::success(self, QStringLiteral("Akun baru berhasil ditambahkan"));
        self->loadData();
    }));
    dialog->open();
    return dialog;
}

// Refuses system accounts at once and asks about the others. The deletion runs in the answer
// callback, not before this method returns.
void CoaPage::confirmDeleteCoa(const CoaModel &coa)
{
    if (coa.isSystem == 1) {
        AwesomeHelper::warning(this, QStringLiteral("Akun sistem default tidak boleh dihapus."));
        return;
    }
    QPointer<CoaPage> self(this);
    // The callback holds its own copy of the account, because a reload may replace m_list while
    // the question is open.
    ConfirmDialog *ask = AwesomeHelper::confirm(this, QStringLiteral("Hapus Akun?"),
        QStringLiteral("Yakin ingin menghapus akun [") + coa.kodeAkun + QStringLiteral("] ") + coa.namaAkun
            + QStringLiteral("?"),
        [self, coa](bool yes) {
            // The id is optional, and an account without one has no stored row to delete. The page
            // is checked too, since it may be gone by the time of the answer.
            if (!yes || !self || !coa.id)
                return;
            try {
                repository().deleteCoa(*coa.id);
            } catch (...) {
                // The repository's own error text becomes the message, with the "Exception: "
                // marker taken out so that the user reads just the reason.
                QString text = errorText(std::current_exception());
                text.remove(QStringLiteral("Exception: "));
                AwesomeHelper::error(self, text);
                return;
            }
            AwesomeHelper::success(self, QStringLiteral("Akun berhasil dihapus"));
            ScreenGuard::run(self, [&] { self->loadData(); });
        });
    // The returned dialog pointer may be null, so the button is renamed only when there is one.
    if (ask)
        ask->setContinueText(QStringLiteral("Hapus"));
}
