/*
 * Lists a supplier's sold consignment lines as tickable cards and stores one payout for the ticked
 * ones. Picking a supplier, at the start or through the search dialog, goes through selectSupplier
 * to fetchLaku, which fills the model. The model holds the lines, the ticks and the total, and
 * refresh derives the supplier button, the list or empty text, the total and the pay button from
 * it together with m_supplier and m_busy. prosesSetoran builds the request from the ticked lines
 * and leaves the page once the payout is stored. On an error it stays open with the same choices
 * for another try.
 */
#include "konsinyasi_setoran_page.h"

#include "database/db_error.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "lan/lan_protocol.h"
#include "pemasok_search_dialog.h"
#include "repositories/base/base_konsinyasi_repository.h"
#include "repositories/base/base_pemasok_repository.h"
#include "repositories/base/base_transaksi_repository.h"
#include "screens/cash/cash_ui.h"
#include "services/app_registry.h"
#include "stock/konsinyasi_setoran_model.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// One sold line as a card: its tick box, a receipt icon, the product, the
// invoice and quantity at the deposit price, and the amount at the end.
class SetoranCardDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height must match the steps in paint: three text lines plus 24 for the 8 above them, two
    // gaps of 2, 6 left below the text and the 6 between cards. With a font height of 16 that
    // gives 72, of which the card itself takes 66.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(300, QFontMetrics(option.font).height() * 3 + 24);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The bottom 6 pixels of each item stay unpainted and form the gap to the next card.
        const QRect card = option.rect.adjusted(0, 0, 0, -6);
        QPainterPath path;
        // Moving the outline in by half a pixel centres the one-pixel pen on whole pixels, which
        // keeps the antialiased border sharp.
        path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p->fillPath(path, Qt::white);
        p->setPen(QColor(0xe0, 0xe0, 0xe0));
        p->drawPath(path);
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        p->drawPixmap(card.left() + 8, card.center().y() - 12,
            Icons::pixmap(ticked ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
                ticked ? LiveTheme::primary() : QColor(0x9e, 0x9e, 0x9e), 24));
        p->drawPixmap(card.left() + 40, card.center().y() - 12,
            Icons::pixmap(QStringLiteral("receipt"), LiveTheme::primary(), 24));
        const QFontMetrics fm(option.font);
        QFont bold = option.font;
        bold.setBold(true);
        const QString amount = index.data(KonsinyasiSetoranModel::AmountRole).toString();
        // The amount is measured in bold because it is drawn in bold. The extra 16 is split into
        // 10 at the right edge and 6 between the amount and the text column: an amount 80 wide
        // reserves 96 and is drawn in a box of 86.
        const int amountWidth = QFontMetrics(bold).horizontalAdvance(amount) + 16;
        const int left = card.left() + 74;
        // The text column gets what the icons and the amount leave over. On a card from 0 to 399
        // with 96 reserved for the amount, it runs from 74 and is 229 wide, and a longer product
        // name ends in an ellipsis.
        const int width = card.right() - amountWidth - left;
        int y = card.top() + 8;
        p->setFont(bold);
        p->setPen(option.palette.color(QPalette::WindowText));
        p->drawText(QRect(left, y, width, fm.height()), Qt::AlignVCenter,
            QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, width));
        p->drawText(QRect(card.right() - amountWidth, card.top(), amountWidth - 10, card.height()),
            Qt::AlignVCenter | Qt::AlignRight, amount);
        p->setFont(option.font);
        p->setPen(QColor(0x61, 0x61, 0x61));
        y += fm.height() + 2;
        p->drawText(QRect(left, y, width, fm.height()), Qt::AlignVCenter,
            index.data(KonsinyasiSetoranModel::InvoiceRole).toString());
        y += fm.height() + 2;
        p->drawText(QRect(left, y, width, fm.height()), Qt::AlignVCenter,
            index.data(KonsinyasiSetoranModel::DetailRole).toString());
        p->restore();
    }
};

} // namespace

KonsinyasiSetoranPage::KonsinyasiSetoranPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("konsinyasiSetoranPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(cash_ui::pageBar(
        QStringLiteral("Setoran Konsinyasi"), QStringLiteral("setoranBack"), this, LiveTheme::primary()));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(8);
    body->addWidget(new QLabel(QStringLiteral("Pilih Pemasok"), this));
    m_supplierButton = new QPushButton(this);
    m_supplierButton->setObjectName(QStringLiteral("setoranPemasok"));
    m_supplierButton->setIcon(Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 20));
    m_supplierButton->setMinimumHeight(40);
    body->addWidget(m_supplierButton);

    m_model = new KonsinyasiSetoranModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("setoranList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SetoranCardDelegate(m_list));
    // Each card has the same height for a given font, so the view may measure one item and reuse
    // its size for the rest.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view's own selection is off because a line is chosen by its tick, which the click
    // handler toggles in the model.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    body->addWidget(m_list, 1);
    m_empty = new QLabel(QStringLiteral("Tidak ada tagihan tertunggak untuk pemasok ini."), this);
    m_empty->setObjectName(QStringLiteral("setoranKosong"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#757575;"));
    // The list and this label have the same stretch, and refresh shows one of them at a time, so
    // whichever is visible fills the same space.
    body->addWidget(m_empty, 1);

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("Total Setoran"), this));
    totalRow->addStretch(1);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("setoranTotal"));
    QFont tf = m_total->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    m_total->setFont(tf);
    totalRow->addWidget(m_total);
    body->addLayout(totalRow);
    // The caption and the combo box share one container so that loadJenisKas can hide both
    // together when there is nothing to choose from.
    m_kasBox = new QWidget(this);
    auto *kasColumn = new QVBoxLayout(m_kasBox);
    kasColumn->setContentsMargins(0, 0, 0, 0);
    kasColumn->addWidget(new QLabel(QStringLiteral("Sumber Kas / Pembayaran"), m_kasBox));
    m_jenisKas = new QComboBox(m_kasBox);
    m_jenisKas->setObjectName(QStringLiteral("setoranJenisKas"));
    m_jenisKas->setMinimumHeight(36);
    kasColumn->addWidget(m_jenisKas);
    body->addWidget(m_kasBox);
    m_catatan = new QLineEdit(this);
    m_catatan->setObjectName(QStringLiteral("setoranCatatan"));
    m_catatan->setPlaceholderText(QStringLiteral("Catatan setoran (opsional)..."));
    m_catatan->setMinimumHeight(38);
    body->addWidget(m_catatan);
    m_pay = auth_ui::mainButton(QStringLiteral("Bayar / Setor ke Pemasok"), LiveTheme::primary(), Qt::white, this);
    m_pay->setObjectName(QStringLiteral("setoranBayar"));
    body->addWidget(m_pay);
    column->addLayout(body, 1);

    connect(m_supplierButton, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
        // The callback holds a QPointer rather than the bare page, so a choice that arrives after
        // the page has been destroyed is dropped.
        QPointer<KonsinyasiSetoranPage> self(this);
        showPemasokSearchDialog(this, &m_pemasok, [self](qint64 id) {
            if (self)
                self->selectSupplier(id);
        });
    }));
    connect(m_list, &QListView::clicked, this,
        ScreenGuard::slot(this, [this](const QModelIndex &index) { m_model->toggle(index.row()); }));
    // Connected before the first load, so that a change of total raised while loading already
    // reaches the total label and the pay button.
    connect(m_model, &KonsinyasiSetoranModel::totalChanged, this, [this] { refresh(); });
    connect(m_pay, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { prosesSetoran(); }));
    // This one handles its own errors, as the page can work without the list. loadPemasok lets its
    // errors out, so it runs under ScreenGuard.
    loadJenisKas();
    ScreenGuard::run(
        this, [this] { loadPemasok(); }, QStringLiteral("Gagal memuat pemasok: "));
    // Needed for the case where loadPemasok fails or finds no supplier: fetchLaku has then not
    // run, and nothing else has set the button texts and the empty state.
    refresh();
}

void KonsinyasiSetoranPage::loadPemasok()
{
    // Every supplier, so none is out of reach.
    m_pemasok = AppRegistry::current()->get<BasePemasokRepository>().cariPemasok(QString());
    // Starts with the first supplier in the table so that its lines are shown at once. With an
    // empty table m_supplier stays unset.
    if (!m_pemasok.isEmpty())
        selectSupplier(m_pemasok.value(0, key("id")).toLongLong());
}

void KonsinyasiSetoranPage::loadJenisKas()
{
    m_jenisKas->clear();
    try {
        const QIcon wallet = Icons::icon(QStringLiteral("account_balance_wallet"), QColor(0x75, 0x75, 0x75), 20);
        int chosen = 0;
        const Rows rows = AppRegistry::current()->get<BaseTransaksiRepository>().getJenisKasList(true);
        for (int i = 0; i < rows.size(); ++i) {
            const QString nama = rows.at(i).value(key("nama")).toString();
            // The text shown is also what the payout stores as its cash source, so a row without a
            // name is both shown and stored as "Kas".
            m_jenisKas->addItem(wallet, nama.isEmpty() ? QStringLiteral("Kas") : nama);
            if (rows.at(i).value(key("is_default")).toInt() == 1 && chosen == 0)
                chosen = i;
        }
        // When no row is marked as default, chosen is still 0 and the first entry is selected.
        m_jenisKas->setCurrentIndex(chosen);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("KonsinyasiSetoranPage: jenis kas:") << errorText(e);
        // Rows added before the error are dropped too, so the box is hidden as a whole and
        // prosesSetoran falls back to "Kas".
        m_jenisKas->clear();
    }
    m_kasBox->setVisible(m_jenisKas->count() > 0);
}

void KonsinyasiSetoranPage::selectSupplier(qint64 id)
{
    m_supplier = id;
    fetchLaku();
}

void KonsinyasiSetoranPage::fetchLaku()
{
    if (!m_supplier)
        return;
    // The flag has to be set before refresh, which reads it to keep the pay button disabled during
    // the load.
    m_busy = true;
    refresh();
    try {
        m_model->setLines(AppRegistry::current()->get<BaseKonsinyasiRepository>().getBarangKonsinyasiLaku(*m_supplier));
    } catch (const std::exception &e) {
        AwesomeHelper::error(this, QStringLiteral("Gagal memuat tagihan: ") + errorText(e));
    }
    // Placed after the try block so that a failed load also releases the page. The refresh that
    // follows must come after it, or the pay button would stay disabled.
    m_busy = false;
    refresh();
}

// Looks the chosen id up in the loaded supplier table. The result is empty when nothing is chosen
// or the id is not in the table.
QString KonsinyasiSetoranPage::supplierName() const
{
    for (qsizetype r = 0; m_supplier && r < m_pemasok.rowCount(); ++r) {
        if (m_pemasok.value(r, key("id")).toLongLong() == *m_supplier)
            return m_pemasok.value(r, key("nama")).toString();
    }
    return {};
}

// Brings the widgets in line with the current state and changes none of it, so it can be called
// after any step. A chosen supplier whose name is not found gets the plain "Pilih Pemasok"
// caption, still in the dark style of a made choice.
void KonsinyasiSetoranPage::refresh()
{
    const QString name = supplierName();
    m_supplierButton->setText(m_supplier ? (name.isEmpty() ? QStringLiteral("Pilih Pemasok") : name)
                                         : QStringLiteral("Cari & Pilih Pemasok..."));
    m_supplierButton->setStyleSheet(m_supplier
            ? QStringLiteral("QPushButton{text-align:left;padding-left:10px;color:#212121;font-weight:600;}")
            : QStringLiteral("QPushButton{text-align:left;padding-left:10px;color:#9e9e9e;}"));
    const bool none = m_model->rowCount() == 0;
    m_list->setVisible(!none);
    m_empty->setVisible(none);
    const double total = m_model->total();
    m_total->setText(Rupiah::format(total));
    // Paying needs a positive total and no load or save in progress, so unticking the last line
    // that still owes something disables the button.
    m_pay->setEnabled(total > 0 && !m_busy);
}

void KonsinyasiSetoranPage::prosesSetoran()
{
    if (m_busy)
        return;
    // This tells an empty list apart from a list with nothing ticked, which has its own message
    // further down.
    if (m_model->rowCount() == 0) {
        AwesomeHelper::error(this, QStringLiteral("Tidak ada tagihan yang harus disetor."));
        return;
    }
    // The payout is an expense of this drawer, which no push carries.
    if (const QString refusal = lan::clientRefusal(QStringLiteral("Setoran konsinyasi")); !refusal.isEmpty()) {
        AwesomeHelper::error(this, refusal);
        return;
    }
    SetoranKonsinyasiRequest request;
    request.idPenjualanDetails = m_model->selectedIds();
    if (request.idPenjualanDetails.isEmpty()) {
        AwesomeHelper::error(this, QStringLiteral("Tidak ada tagihan yang dipilih untuk disetor."));
        return;
    }
    request.idPemasok = m_supplier.value_or(0);
    // This is the total as shown on screen. It is compared with the stored amount afterwards to
    // tell the user about a difference.
    request.totalSetoran = m_model->total();
    request.catatan = m_catatan->text().trimmed();
    request.jenisKas = m_jenisKas->count() > 0 ? m_jenisKas->currentText() : QStringLiteral("Kas");
    QVariantList choice { request.idPemasok, request.catatan, request.jenisKas };
    for (const qint64 id : std::as_const(request.idPenjualanDetails))
        choice << id;
    request.writeKey = m_saveKey.keyFor(choice);
    m_busy = true;
    refresh();
    auto &repo = AppRegistry::current()->get<BaseKonsinyasiRepository>();
    QString said;
    try {
        // The store pays what the lines still owe; the stored payout says how much.
        double paid = 0;
        repo.setorKonsinyasi(request, &paid);
        said = QStringLiteral("Setoran konsinyasi ") + Rupiah::format(paid) + QStringLiteral(" berhasil!");
        // Differences below half a rupiah count as rounding. Shown 50000 and paid 45000 adds the
        // explanation, while 50000 against 50000.2 does not.
        if (qAbs(paid - request.totalSetoran) >= 0.5)
            said += QStringLiteral("\nTagihan berubah sejak ditampilkan (") + Rupiah::format(request.totalSetoran)
                + QStringLiteral("): yang disetor adalah sisa tagihan saat disimpan.");
    } catch (const AlreadyStored &e) {
        // Handlers are tried in order, so this one stands before the general one. A payout that is
        // already stored counts as done: its message replaces the usual text and the page goes on
        // as after a success.
        said = e.message();
    } catch (const std::exception &e) {
        AwesomeHelper::error(this, QStringLiteral("Gagal memproses setoran: ") + errorText(e));
        // The write key is deliberately not cleared on this path, so a new press with the same
        // choices still refers to the same payout.
        m_busy = false;
        refresh();
        return;
    }
    // The payout is settled here, so its key must not carry over to a later one.
    m_saveKey.clear();
    AwesomeHelper::success(this, said);
    m_busy = false;
    PageBack::leave(this);
}
