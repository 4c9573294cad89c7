/*
 * Lists customers with their savings balance, shows the total held, and records deposits and
 * withdrawals. loadData reads customers, total and cash methods into members, and applyFilter
 * turns them, the search text and the chosen chip into the visible list without another read. A
 * click on a card opens the detail sheet, whose two buttons lead back to showTransaksiDialog; that
 * method checks mode and permission, collects the amount and sends it to the repository under a
 * write key. After a stored movement the page reloads itself first and then runs the callback it
 * was given, so the sheet follows.
 */
#include "tabungan_pelanggan_page.h"

#include "customers/pelanggan_store.h"
#include "database/db_error.h"
#include "database/write_key.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "lan/lan_protocol.h"
#include "print/printer_helper.h"
#include "repositories/base/base_konsumen_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "screens/cash/cash_ui.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "stock/row_list_model.h"
#include "tabungan_detail_sheet.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/currency_input_formatter.h"
#include "widgets/dialog_keys.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

BaseKonsumenRepository &konsumen()
{
    return AppRegistry::current()->get<BaseKonsumenRepository>();
}

const QColor kSavingsGreen(0x2e, 0x7d, 0x32);
const QColor kSavingsAmber(0xff, 0x8f, 0x00);

// Null, missing or unreadable balances count as 0, which the callers treat as no savings: no
// green, and no offer to withdraw everything.
double saldoValue(const QVariant &v)
{
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : 0.0;
}

// Only a null or missing name becomes "Pelanggan"; a stored empty name stays empty, and the card
// painter then puts "P" in the circle.
QString namaOf(const QVariantMap &row)
{
    const QVariant v = row.value(key("nama"));
    return v.isNull() ? QStringLiteral("Pelanggan") : v.toString();
}

// One customer with his balance.
class TabunganCardDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height must fit what paint draws: two text lines plus 34 pixels for padding and the gap
    // below the card. With a font 16 high the item is 66 and the card 58; the name takes 8 to 28
    // from the top and the phone 33 to 49. The index is ignored, so items share one height, which
    // setUniformItemSizes relies on.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(280, QFontMetrics(option.font).height() * 2 + 34);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cast is unchecked, so this delegate may only serve a view whose model is a
        // RowListModel itself; a proxy model in between would break it.
        const auto *model = static_cast<const RowListModel *>(index.model());
        const QVariantMap row = model->rowMap(index.row());
        const double saldo = saldoValue(row.value(key("saldo_tabungan")));
        // The view uses one painter for all items, so the pen, brush and font changes are undone
        // at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(0, 0, 0, -8);
        QPainterPath path;
        // Half a pixel inwards puts the one-pixel border on pixel centres, so antialiasing does
        // not smear it over two rows.
        path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p->fillPath(path, Qt::white);
        p->setPen(QColor(0xe0, 0xe0, 0xe0));
        p->drawPath(path);
        const QFontMetrics fm(option.font);
        const QRect avatar(card.left() + 12, card.center().y() - 20, 40, 40);
        p->setPen(Qt::NoPen);
        p->setBrush(saldo > 0 ? kSavingsGreen : LiveTheme::primary());
        p->drawEllipse(avatar);
        const QString nama = namaOf(row);
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(Qt::white);
        p->drawText(avatar, Qt::AlignCenter, nama.isEmpty() ? QStringLiteral("P") : nama.left(1).toUpper());
        const QString amount = Rupiah::format(saldo);
        const QString more = QStringLiteral("Lihat / Kelola ›");
        // The right column is as wide as the wider of its two texts, the bold amount or the link
        // line. The name gets what remains and is cut with an ellipsis, so a long name cannot run
        // into the amount.
        const int rightWidth = std::max(QFontMetrics(bold).horizontalAdvance(amount), fm.horizontalAdvance(more)) + 4;
        const QRect right(card.right() - 12 - rightWidth, card.top() + 8, rightWidth, card.height() - 16);
        const int left = avatar.right() + 12;
        const int width = right.left() - 8 - left;
        p->setPen(option.palette.color(QPalette::WindowText));
        p->drawText(QRect(left, card.top() + 8, width, fm.height() + 4), Qt::AlignVCenter,
            QFontMetrics(bold).elidedText(nama, Qt::ElideRight, width));
        p->setPen(saldo > 0 ? kSavingsGreen : QColor(0x75, 0x75, 0x75));
        p->drawText(right, Qt::AlignRight | Qt::AlignTop, amount);
        p->setFont(option.font);
        p->setPen(QColor(0x61, 0x61, 0x61));
        const QString hp = row.value(key("no_hp")).toString();
        p->drawText(QRect(left, card.bottom() - 8 - fm.height(), width, fm.height()), Qt::AlignVCenter,
            row.value(key("no_hp")).isNull() ? QStringLiteral("-") : hp);
        p->setPen(LiveTheme::primary());
        p->drawText(right, Qt::AlignRight | Qt::AlignBottom, more);
        p->restore();
    }
};

// The caller sets the text, and applyFilter sets the checked state. The theme colour is read once,
// when the chip is made.
QPushButton *chip(const QString &objectName, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(objectName);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(32);
    b->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #bdbdbd;border-radius:16px;"
                                    "padding:0 14px;}QPushButton:checked{background:%1;color:white;border:none;}")
                         .arg(LiveTheme::primary().name()));
    return b;
}

} // namespace

// Every widget and the model must exist before the final loadData call, because it writes the
// totals and ends in applyFilter, which touches the search field, chips, list and empty label.
TabunganPelangganPage::TabunganPelangganPage(QWidget *parent)
    : QWidget(parent)
    , m_rows(std::make_unique<RowTable>())
    , m_index(std::make_unique<PelangganStore::SearchIndex>())
{
    setObjectName(QStringLiteral("tabunganPelangganPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = cash_ui::pageBar(
        QStringLiteral("Tabungan Pelanggan"), QStringLiteral("tabunganBack"), this, LiveTheme::primary());
    auto *refresh = new QToolButton(bar);
    refresh->setObjectName(QStringLiteral("tabunganMuatUlang"));
    refresh->setToolTip(QStringLiteral("Muat Ulang"));
    refresh->setIcon(Icons::icon(QStringLiteral("refresh"), Qt::white));
    refresh->setIconSize(QSize(24, 24));
    refresh->setAutoRaise(true);
    if (auto *barLine = qobject_cast<QHBoxLayout *>(bar->layout()))
        barLine->addWidget(refresh);
    column->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(8);
    auto *summary = new QFrame(this);
    summary->setObjectName(QStringLiteral("tabunganRingkasan"));
    summary->setStyleSheet(QStringLiteral("QFrame#tabunganRingkasan{background:#00897b;border-radius:14px;}"
                                          "QLabel{color:white;}"));
    auto *summaryLine = new QHBoxLayout(summary);
    summaryLine->setContentsMargins(16, 12, 16, 12);
    auto *icon = new QLabel(summary);
    icon->setPixmap(Icons::pixmap(QStringLiteral("savings"), Qt::white, 36));
    summaryLine->addWidget(icon);
    auto *summaryTexts = new QVBoxLayout;
    summaryTexts->addWidget(new QLabel(QStringLiteral("Total Dana Tabungan Member"), summary));
    m_total = new QLabel(summary);
    m_total->setObjectName(QStringLiteral("tabunganTotal"));
    QFont big = m_total->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    m_total->setFont(big);
    summaryTexts->addWidget(m_total);
    m_aktif = new QLabel(summary);
    m_aktif->setObjectName(QStringLiteral("tabunganMemberAktif"));
    summaryTexts->addWidget(m_aktif);
    summaryLine->addLayout(summaryTexts, 1);
    body->addWidget(summary);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("tabunganCari"));
    m_search->setPlaceholderText(QStringLiteral("Cari nama pelanggan atau No. HP..."));
    m_search->setMinimumHeight(40);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20), QLineEdit::LeadingPosition);
    body->addWidget(m_search);
    auto *chips = new QHBoxLayout;
    m_semua = chip(QStringLiteral("tabunganChipSemua"), this);
    m_semua->setText(QStringLiteral("Semua Member"));
    m_punya = chip(QStringLiteral("tabunganChipPunyaSaldo"), this);
    chips->addWidget(m_semua);
    chips->addWidget(m_punya);
    chips->addStretch(1);
    body->addLayout(chips);

    m_model = new RowListModel(key("nama"), this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("tabunganList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TabunganCardDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    body->addWidget(m_list, 1);
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("tabunganKosong"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#757575;"));
    body->addWidget(m_empty, 1);
    column->addLayout(body, 1);

    connect(refresh, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { loadData(); }));
    // Typing and the chips only filter what was loaded; after opening, the database is read again
    // by the refresh button and after a stored movement.
    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this] { applyFilter(); }));
    connect(m_semua, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        m_onlyWithSaldo = false;
        applyFilter();
    }));
    connect(m_punya, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        m_onlyWithSaldo = true;
        applyFilter();
    }));
    connect(m_list, &QListView::clicked, this, ScreenGuard::slot(this, [this](const QModelIndex &index) {
        showDetailCustomerSheet(m_model->rowMap(index.row()));
    }));
    loadData();
}

// Defined here because the unique_ptr members need the complete types of the table and the index
// to delete them.
TabunganPelangganPage::~TabunganPelangganPage() = default;

void TabunganPelangganPage::loadData()
{
    try {
        // The three reads fill locals first, so if one of them throws, the table, totals and cash
        // names of the last successful load remain, and applyFilter at the end shows them again.
        RowTable rows = PelangganStore::daftar(AppRegistry::activeDatabaseSource()());
        const double total = konsumen().getTotalSemuaTabungan();
        const Rows kas = AppRegistry::current()->get<BaseTransaksiRepository>().getJenisKas(true);
        // These names become the choices of the cash method box: null counts as "Kas", and repeats
        // are dropped with the first position kept. Null, "Kas" and "Transfer" give "Kas",
        // "Transfer".
        QStringList names;
        for (const QVariantMap &k : kas) {
            const QVariant v = k.value(key("nama"));
            const QString name = v.isNull() ? QStringLiteral("Kas") : v.toString();
            if (!names.contains(name))
                names << name;
        }
        // The box must not be empty, since its current text is stored with the movement as its
        // cash method.
        if (names.isEmpty())
            names = { QStringLiteral("Kas"), QStringLiteral("Transfer") };
        // Counted over the whole table, not over the search result, so the figure on the chip does
        // not change while typing.
        int aktif = 0;
        for (int i = 0; i < rows.rowCount(); ++i) {
            if (PelangganStore::saldoOf(rows, i) > 0)
                ++aktif;
        }
        *m_rows = std::move(rows);
        *m_index = PelangganStore::SearchIndex::of(*m_rows);
        // The table and index above are assigned in place rather than through new pointers, so the
        // table address already given to the model stays the same. The positions the model holds
        // still belong to the old content until applyFilter below sets new ones.
        m_jenisKas = names;
        m_memberAktif = aktif;
        m_total->setText(Rupiah::format(total));
        m_aktif->setText(QString::number(aktif) + QStringLiteral(" member memiliki saldo aktif"));
    } catch (...) {
        AwesomeHelper::error(
            this, QStringLiteral("Gagal memuat data tabungan pelanggan: ") + errorText(std::current_exception()));
    }
    applyFilter();
}

void TabunganPelangganPage::applyFilter()
{
    // A checkable button flips itself when clicked, so both states are set from m_onlyWithSaldo
    // each time; otherwise pressing the active chip would switch it off and leave none marked.
    m_semua->setChecked(!m_onlyWithSaldo);
    m_punya->setChecked(m_onlyWithSaldo);
    m_punya->setText(QStringLiteral("Punya Saldo (") + QString::number(m_memberAktif) + QStringLiteral(")"));
    const QList<int> shown = PelangganStore::cariTabungan(*m_index, m_search->text(), m_onlyWithSaldo);
    // The model gets the address of the table owned by m_rows together with the positions to show,
    // so table and index must come from the same load.
    m_model->setRows(m_rows.get(), shown);
    m_list->setVisible(!shown.isEmpty());
    m_empty->setVisible(shown.isEmpty());
    m_empty->setText(m_onlyWithSaldo ? QStringLiteral("Belum ada member dengan saldo tabungan")
                                     : QStringLiteral("Pelanggan tidak ditemukan"));
}

int TabunganPelangganPage::shownCount() const
{
    return m_model->rowCount();
}

// The row counts positions among the customers now shown, as in the click handler, so a number
// kept from before a filter change may mean another customer.
QVariantMap TabunganPelangganPage::shownRow(int row) const
{
    return m_model->rowMap(row);
}

void TabunganPelangganPage::showDetailCustomerSheet(const QVariantMap &row)
{
    // Text that is not a number converts to 0, so a row without a usable id opens nothing.
    const qint64 id = row.value(key("id")).toString().toLongLong();
    if (id <= 0)
        return;
    auto *sheet = new TabunganDetailSheet(id, row, this);
    QPointer<TabunganPelangganPage> self(this);
    // The sheet supplies its current customer row and its reload function, and the flag picks
    // deposit or withdrawal. open() returns at once, so these lambdas run later and check that the
    // page is still there.
    sheet->setActions(
        [self](const QVariantMap &r, std::function<void()> done) {
            if (self)
                self->showTransaksiDialog(r, true, std::move(done));
        },
        [self](const QVariantMap &r, std::function<void()> done) {
            if (self)
                self->showTransaksiDialog(r, false, std::move(done));
        });
    sheet->open();
}

// Asks for amount, cash method and note, and stores the movement. The refusals come before any
// widget is built, so a denied user never sees the form. done runs once a movement is known to be
// stored, not after a cancel or a failed save.
void TabunganPelangganPage::showTransaksiDialog(const QVariantMap &row, bool setor, std::function<void()> done)
{
    const qint64 id = row.value(key("id")).toString().toLongLong();
    if (id <= 0)
        return;
    if (const QString refusal
        = lan::clientRefusal(setor ? QStringLiteral("Setoran tabungan") : QStringLiteral("Penarikan tabungan"));
        !refusal.isEmpty()) {
        AwesomeHelper::error(this, refusal);
        return;
    }
    // A deposit changes the customer's record; a withdrawal pays money out of
    // the till against it.
    if (setor && !PermissionService::hasPermission(QStringLiteral("pelanggan"), QStringLiteral("update"))) {
        AwesomeHelper::error(this, QStringLiteral("Akses ditolak! Anda tidak memiliki izin setor tabungan."));
        return;
    }
    if (!setor && !PermissionService::hasPermission(QStringLiteral("hutang"), QStringLiteral("create_payment"))) {
        AwesomeHelper::error(this, QStringLiteral("Akses ditolak! Anda tidak memiliki izin tarik tabungan."));
        return;
    }
    // These are copied out because row is a reference and the save handler runs after this method
    // has returned. The balance is the one known when the dialog opens.
    const QString nama = namaOf(row);
    const QString noHp = row.value(key("no_hp")).toString();
    const double saldo = saldoValue(row.value(key("saldo_tabungan")));
    const QColor accent = setor ? kSavingsGreen : kSavingsAmber;

    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("tabunganTransaksiDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(420);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    auto *titleLine = new QHBoxLayout;
    auto *titleIcon = new QLabel(dialog);
    titleIcon->setPixmap(Icons::pixmap(setor ? QStringLiteral("savings") : QStringLiteral("payments"), accent, 28));
    titleLine->addWidget(titleIcon);
    auto *title = auth_ui::heading(
        setor ? QStringLiteral("Setor Tabungan") : QStringLiteral("Tarik Tunai Tabungan"), dialog, 1.2);
    title->setObjectName(QStringLiteral("tabunganTransaksiJudul"));
    titleLine->addWidget(title, 1);
    column->addLayout(titleLine);

    auto *box = new QFrame(dialog);
    box->setObjectName(QStringLiteral("tabunganTransaksiPelanggan"));
    box->setStyleSheet(QStringLiteral("QFrame#tabunganTransaksiPelanggan{background:#f5f5f5;border-radius:10px;}"));
    auto *boxColumn = new QVBoxLayout(box);
    auto *boxName = new QLabel(nama, box);
    QFont bold = boxName->font();
    bold.setBold(true);
    boxName->setFont(bold);
    boxColumn->addWidget(boxName);
    auto *boxSaldo = new QLabel(QStringLiteral("Saldo saat ini: ") + Rupiah::format(saldo), box);
    boxSaldo->setObjectName(QStringLiteral("tabunganTransaksiSaldo"));
    boxSaldo->setStyleSheet(
        QStringLiteral("color:%1;").arg(saldo > 0 ? kSavingsGreen.name() : QStringLiteral("#757575")));
    boxColumn->addWidget(boxSaldo);
    column->addWidget(box);

    column->addWidget(
        new QLabel(setor ? QStringLiteral("Nominal Setoran (Rp)") : QStringLiteral("Nominal Penarikan (Rp)"), dialog));
    auto *amountLine = new QHBoxLayout;
    amountLine->addWidget(new QLabel(QStringLiteral("Rp "), dialog));
    auto *amount = new QLineEdit(dialog);
    amount->setObjectName(QStringLiteral("tabunganNominal"));
    amount->setMinimumHeight(36);
    CurrencyInputFormatter::attach(amount, CurrencyInputFormatter::Input::DigitsOnly);
    amountLine->addWidget(amount, 1);
    column->addLayout(amountLine);

    auto *quick = new QHBoxLayout;
    // A quick button replaces the typed amount and does not add to it: 20000 pressed after 50000
    // leaves 20000.
    auto fill = [amount](qint64 value) {
        amount->setText(Rupiah::group(value));
        amount->setCursorPosition(int(amount->text().size()));
    };
    for (qint64 v : { 10000, 20000, 50000, 100000 }) {
        auto *b = new QPushButton(Rupiah::format(double(v)), dialog);
        b->setObjectName(QStringLiteral("tabunganCepat_") + QString::number(v));
        connect(b, &QPushButton::clicked, dialog, [fill, v] { fill(v); });
        quick->addWidget(b);
    }
    if (!setor && saldo > 0) {
        auto *all = new QPushButton(QStringLiteral("Semua Saldo"), dialog);
        all->setObjectName(QStringLiteral("tabunganSemuaSaldo"));
        // Rounded down: the offer never exceeds what is held.
        connect(all, &QPushButton::clicked, dialog, [fill, saldo] { fill(PelangganStore::semuaSaldo(saldo)); });
        quick->addWidget(all);
    }
    column->addLayout(quick);

    column->addWidget(new QLabel(QStringLiteral("Metode Kas / Bank"), dialog));
    auto *kas = new QComboBox(dialog);
    kas->setObjectName(QStringLiteral("tabunganMetodeKas"));
    kas->addItems(m_jenisKas);
    column->addWidget(kas);
    column->addWidget(new QLabel(QStringLiteral("Catatan (opsional)"), dialog));
    auto *note = new QLineEdit(dialog);
    note->setObjectName(QStringLiteral("tabunganCatatan"));
    note->setPlaceholderText(
        setor ? QStringLiteral("Contoh: Titip saldo belanja") : QStringLiteral("Contoh: Tarik tunai oleh pelanggan"));
    column->addWidget(note);
    auto *print = new QCheckBox(QStringLiteral("Cetak bukti transaksi (Thermal)"), dialog);
    print->setObjectName(QStringLiteral("tabunganCetak"));
    column->addWidget(print);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("tabunganTransaksiBatal"));
    auto *save = new QPushButton(setor ? QStringLiteral("Simpan Setoran") : QStringLiteral("Proses Tarik"), dialog);
    save->setObjectName(QStringLiteral("tabunganTransaksiSimpan"));
    save->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                       "padding:8px 16px;font-weight:bold;}QPushButton:disabled{background:#bdbdbd;}")
                            .arg(accent.name()));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Enter saves what was typed; a quick amount only fills the field when pressed.
    DialogKeys::setPrimary(dialog, save);

    // dialog->open() returns immediately, so the save handler works with guarded pointers and with
    // a shared key holder that lives as long as the connection.
    QPointer<QDialog> guard(dialog);
    QPointer<TabunganPelangganPage> self(this);
    // Kept across presses: the same movement pressed again after an answer
    // that never came is found stored, not moved twice.
    auto held = std::make_shared<HeldWriteKey>();
    connect(save, &QPushButton::clicked, dialog,
        [self, guard, setor, id, nama, noHp, saldo, amount, kas, note, print, save, cancel, done, held] {
            if (!self || !guard)
                return;
            const double nominal = PelangganStore::parseNominal(amount->text());
            if (nominal <= 0) {
                AwesomeHelper::warning(guard, QStringLiteral("Masukkan nominal yang valid"));
                return;
            }
            // Taking out exactly the balance is allowed: with 50000 held, 50000 passes and 50001
            // is refused. A deposit has no upper limit here.
            if (!setor && nominal > saldo) {
                AwesomeHelper::warning(guard,
                    QStringLiteral("Nominal melebihi saldo tabungan (") + Rupiah::format(saldo) + QStringLiteral(")"));
                return;
            }
            // Both buttons are off while the write runs, so a second press or a cancel cannot cut
            // in. Only the failure branch turns them back on; the other ways out close the dialog.
            save->setEnabled(false);
            cancel->setEnabled(false);
            const std::optional<User> &user = AuthService::currentUser();
            const QString jenisKas = kas->currentText();
            const QString catatan = note->text().trimmed();
            // The key is asked for with the values that make up the movement. Balance and print
            // choice are left out, so ticking the print box between two attempts does not make a
            // different movement of it.
            const QString writeKey = held->keyFor({ id, setor, nominal, jenisKas, catatan });
            try {
                if (setor) {
                    SetorTabunganRequest r;
                    r.idKonsumen = id;
                    r.nominal = nominal;
                    r.jenis = QStringLiteral("SETOR");
                    r.jenisKas = jenisKas;
                    r.catatan = catatan;
                    // createdBy is left untouched when nobody is signed in.
                    if (user)
                        r.createdBy = user->id;
                    r.writeKey = writeKey;
                    konsumen().setorTabungan(r);
                } else {
                    // The repository checks the stored balance again inside
                    // its transaction.
                    TarikTabunganRequest r;
                    r.idKonsumen = id;
                    r.nominal = nominal;
                    r.jenisKas = jenisKas;
                    r.catatan = catatan;
                    if (user)
                        r.createdBy = user->id;
                    r.writeKey = writeKey;
                    konsumen().tarikTabungan(r);
                }
            } catch (const AlreadyStored &e) {
                // An earlier press stored it: said so, and the dialog ends.
                held->clear();
                // The catch for this case must precede the catch-all below, which would report an
                // error and keep the form open. No slip is printed on this path. accept() leaves
                // the deletion to the event loop, so the captured values can still be used.
                guard->accept();
                AwesomeHelper::success(self, e.message());
                self->loadData();
                if (done)
                    done();
                return;
            } catch (...) {
                // held is not cleared here: the write may have gone through even though the answer
                // failed, and an unchanged second press must carry the same key.
                save->setEnabled(true);
                cancel->setEnabled(true);
                AwesomeHelper::error(
                    guard, QStringLiteral("Gagal menyimpan transaksi: ") + errorText(std::current_exception()));
                return;
            }
            // Reached only when the repository call returned normally, so no slip is printed for a
            // movement that failed.
            if (print->isChecked()) {
                PrinterHelper::TabunganSlip slip;
                slip.catatan = catatan;
                slip.jenis = setor ? QStringLiteral("SETOR") : QStringLiteral("TARIK");
                slip.metode = jenisKas;
                slip.namaPelanggan = nama;
                slip.noHp = noHp;
                slip.nominal = nominal;
                slip.saldoAwal = saldo;
                // With 50000 before and 20000 moved, the slip shows 70000 after a deposit and
                // 30000 after a withdrawal.
                slip.saldoAkhir = setor ? saldo + nominal : saldo - nominal;
                // Printing reports its own outcome and never undoes the save.
                ScreenGuard::run(self, [&] { PrinterHelper::cetakBuktiTabungan(slip); });
            }
            // The movement is finished, so its key is given up; a later one must not be taken for
            // a repeat of it.
            held->clear();
            guard->accept();
            AwesomeHelper::success(self,
                (setor ? QStringLiteral("Setoran ") : QStringLiteral("Penarikan ")) + Rupiah::format(nominal)
                    + QStringLiteral(" berhasil dicatat"));
            // The page reloads before done runs, so list and totals are current when the sheet
            // refreshes itself. done may be empty and is tested first.
            self->loadData();
            if (done)
                done();
        });
    dialog->open();
    amount->setFocus();
}
