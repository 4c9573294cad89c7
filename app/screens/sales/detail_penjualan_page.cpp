/*
 * Shows one stored sale with its lines and, for a rental, its contract, and offers reprinting,
 * sharing, cup labels and deletion. loadDetail reads the header, the lines and the payments
 * together, and rebuild draws the page from these three members. The output actions fill a request
 * from the same members without another read, then hand it to SaleOutputs or a platform plugin.
 * Two permission flags, set by checkPermissions, decide how the action bar looks and are tested
 * again when an action is chosen. Replies can arrive after the page has closed, so the callbacks
 * hold a QPointer; a finished deletion emits deleted and leaves the page.
 */
#include "detail_penjualan_page.h"

#include "database/row_values.h"
#include "formats/iso_date.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "platform/platform_plugins.h"
#include "print/print_values.h"
#include "repositories/base/base_transaksi_repository.h"
#include "sales_history/sale_outputs.h"
#include "sales_history/sale_texts.h"
#include "screens/cash/cash_ui.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "services/permission_service.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/busy_overlay.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using SaleTexts::rupiah;

namespace {

const QColor kError(0xc6, 0x28, 0x28);
const QColor kDetailGreen(0x2e, 0x7d, 0x32);
const QColor kOrange(0xef, 0x6c, 0x00);

// Looked up at each use; the page holds no repository of its own.
BaseTransaksiRepository &detailRepo()
{
    return AppRegistry::current()->get<BaseTransaksiRepository>();
}

// A null column becomes empty text, so callers need just one test, isEmpty, for "nothing to show".
QString detailText(const Row &row, const char *name)
{
    const QVariant v = row.value(key(name));
    return v.isNull() ? QString() : v.toString();
}

// Keeps null apart from empty text, for request fields where "not stored" has a meaning of its
// own.
std::optional<QString> optionalText(const Row &row, const char *name)
{
    const QVariant v = row.value(key(name));
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

double num(const Row &row, const char *name)
{
    return SaleTexts::amountOf(row, name);
}

// Wraps, so that long names and notes do not widen the page, and lets the text be selected, so
// that an invoice or serial number can be copied.
QLabel *detailLabel(const QString &objectName, const QString &content, QWidget *parent, bool bold = false)
{
    auto *l = new QLabel(content, parent);
    l->setObjectName(objectName);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// The rule names the object because QLabel is itself a QFrame: a rule for QFrame alone would draw
// the border around each label inside the card as well.
QFrame *card(QWidget *parent, const QString &objectName)
{
    auto *f = new QFrame(parent);
    f->setObjectName(objectName);
    f->setStyleSheet(
        QStringLiteral("QFrame#%1{background:white;border:1px solid #e0e0e0;border-radius:10px;}").arg(objectName));
    return f;
}

// The fallback differs by caller: rental lines on the page use "Unit", ordinary lines and the
// printed items "PCS".
QString satuanOr(const Row &line, const QString &fallback)
{
    const QString s = detailText(line, "satuan");
    return s.isEmpty() ? fallback : s;
}

} // namespace

// Builds just the frame: top bar, scroll area and an empty action bar. The sale itself is read
// later, from the event loop.
DetailPenjualanPage::DetailPenjualanPage(qint64 penjualanId, QWidget *parent)
    : QWidget(parent)
    , m_id(penjualanId)
{
    setObjectName(QStringLiteral("detailPenjualanPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        cash_ui::pageBar(QStringLiteral("Detail Transaksi"), QStringLiteral("detailBack"), this, LiveTheme::primary()));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    holder->setObjectName(QStringLiteral("detailBody"));
    // Holds a single widget, m_content, which rebuild replaces as a whole.
    m_body = new QVBoxLayout(holder);
    m_body->setContentsMargins(16, 16, 16, 16);
    m_body->setSpacing(10);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    m_barHolder = new QFrame(this);
    m_barHolder->setObjectName(QStringLiteral("detailActionBar"));
    m_barHolder->setStyleSheet(
        QStringLiteral("QFrame#detailActionBar{background:white;border-top:1px solid #e0e0e0;}"));
    m_bar = new QHBoxLayout(m_barHolder);
    m_bar->setContentsMargins(12, 8, 12, 8);
    m_bar->setSpacing(12);
    column->addWidget(m_barHolder);

    // No header has been read yet, so this draws the waiting text and hides the action bar.
    rebuild();
    // Waits until the constructor is done and control is back in the event loop. The page is the
    // timer's context, so nothing runs if it is destroyed first.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] {
        checkPermissions();
        loadDetail();
    }));
}

void DetailPenjualanPage::checkPermissions()
{
    // Kept as a flag, which the print button reads both when it is drawn and when it is pressed.
    m_canReprint = PermissionService::hasPermission(QStringLiteral("penjualan"), QStringLiteral("reprint_receipt"));
    // Deleting is for the role "admin" alone (an owner reprints but does not
    // delete): the signed-in user's role decides, never a preference.
    const std::optional<User> &user = AuthService::currentUser();
    // Nobody signed in means no admin. The role is compared exactly, upper and lower case
    // included.
    m_isAdmin = user && user->role == QLatin1String("admin");
    // The bar must be drawn again here, since the delete button exists or not depending on the
    // flag just set.
    rebuildButtons();
}

void DetailPenjualanPage::loadDetail()
{
    // A failed read keeps what the page shows.
    std::optional<Row> header = detailRepo().getPenjualanById(m_id);
    // Without a header there is nothing to look up, so lines and payments stay empty and no rows
    // remain from an earlier read.
    Rows lines = header ? detailRepo().getPenjualanDetail(m_id) : Rows();
    Rows payments = header ? detailRepo().getPembayaranPenjualan(m_id) : Rows();
    // The members change only after all three reads have succeeded. If one throws, the old header,
    // lines and payments stay as a matching set.
    m_header = std::move(header);
    m_lines = std::move(lines);
    m_payments = std::move(payments);
    rebuild();
}

// Throws the old content away and builds it anew from the members, so it has to follow each change
// to them.
void DetailPenjualanPage::rebuild()
{
    // The old content leaves the layout at once, so it does not share the space with the new one,
    // but is deleted later: a button inside it may be the one whose click led here.
    if (m_content) {
        m_body->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = new QWidget(m_body->parentWidget());
    m_content->setObjectName(QStringLiteral("detailContent"));
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // Decides between the waiting text and the sale. buildHeaderCard and the rental block inside
    // it read the header without testing it, so they may be called from the second branch only.
    if (!m_header) {
        auto *wait = detailLabel(QStringLiteral("detailLoading"), QStringLiteral("Memuat..."), m_content);
        wait->setAlignment(Qt::AlignCenter);
        col->addWidget(wait);
    } else {
        col->addWidget(buildHeaderCard());
        auto *heading
            = detailLabel(QStringLiteral("detailDaftarProduk"), QStringLiteral("Daftar Produk"), m_content, true);
        col->addWidget(heading);
        if (m_lines.isEmpty()) {
            auto *none = detailLabel(QStringLiteral("detailNoLines"), QStringLiteral("Tidak ada detail"), m_content);
            none->setAlignment(Qt::AlignCenter);
            col->addWidget(none);
        }
        for (const Row &line : std::as_const(m_lines))
            col->addWidget(buildLine(line));
    }
    // Takes up the spare height, so that a short sale stays at the top.
    col->addStretch(1);
    m_body->addWidget(m_content);
    // The actions work on a loaded sale, so the bar is not shown before there is one.
    m_barHolder->setVisible(bool(m_header));
    rebuildButtons();
}

// Needs a loaded header. Optional rows are left out when there is nothing stored for them, so the
// card's height varies from sale to sale.
QWidget *DetailPenjualanPage::buildHeaderCard()
{
    const Row &h = *m_header;
    QFrame *box = card(m_content, QStringLiteral("detailHeaderCard"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(4);
    col->addWidget(detailLabel(
        QStringLiteral("detailFaktur"), QStringLiteral("Faktur: ") + detailText(h, "no_faktur"), box, true));
    col->addWidget(detailLabel(QStringLiteral("detailTanggal"),
        QStringLiteral("Tanggal: ") + SaleTexts::formatTanggal(h.value(key("tanggal"))), box));
    // Shown whenever stored non-empty, a name of spaces too.
    if (!detailText(h, "nama").isEmpty())
        col->addWidget(
            detailLabel(QStringLiteral("detailPelanggan"), QStringLiteral("Pelanggan: ") + detailText(h, "nama"), box));
    if (!detailText(h, "no_hp").isEmpty())
        col->addWidget(detailLabel(QStringLiteral("detailHp"), QStringLiteral("HP: ") + detailText(h, "no_hp"), box));
    if (!detailText(h, "nama_salesman").isEmpty())
        col->addWidget(detailLabel(
            QStringLiteral("detailSalesman"), QStringLiteral("Salesman: ") + detailText(h, "nama_salesman"), box));
    // Tested without its surrounding blanks but shown as stored, so a note of spaces alone opens
    // no box.
    const QString note = detailText(h, "catatan_nota");
    if (!note.trimmed().isEmpty()) {
        auto *noteBox = new QFrame(box);
        noteBox->setObjectName(QStringLiteral("detailCatatanBox"));
        noteBox->setStyleSheet(
            QStringLiteral("QFrame#detailCatatanBox{background:#fff8e1;border:1px solid #ffe082;border-radius:6px;}"));
        auto *nc = new QVBoxLayout(noteBox);
        nc->setContentsMargins(10, 6, 10, 6);
        nc->addWidget(detailLabel(QStringLiteral("detailCatatanTitle"), QStringLiteral("Catatan:"), noteBox, true));
        nc->addWidget(detailLabel(QStringLiteral("detailCatatan"), note, noteBox));
        col->addWidget(noteBox);
    }
    auto *line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    col->addWidget(line);
    // The parts that make the total, when the sale carried any beside its
    // lines: what was paid then adds up on the page.
    const double diskon = std::max(0.0, num(h, "diskon_nominal"));
    const double layanan = std::max(0.0, num(h, "biaya_layanan"));
    const double pajak = std::max(0.0, num(h, "pajak_nominal"));
    // A subtotal of 100000 with 10000 discount, 5000 service and 9500 tax goes with a total of
    // 104500. With none of the three, the subtotal row is left out as well. The discount is
    // formatted as a negative amount, so it reads as a deduction.
    if (diskon > 0 || layanan > 0 || pajak > 0) {
        col->addWidget(detailLabel(
            QStringLiteral("detailSubtotal"), QStringLiteral("Subtotal: ") + rupiah(h.value(key("subtotal"))), box));
        if (diskon > 0)
            col->addWidget(
                detailLabel(QStringLiteral("detailDiskon"), QStringLiteral("Diskon: ") + Rupiah::format(-diskon), box));
        if (layanan > 0)
            col->addWidget(detailLabel(
                QStringLiteral("detailLayanan"), QStringLiteral("Biaya Layanan: ") + Rupiah::format(layanan), box));
        if (pajak > 0)
            col->addWidget(
                detailLabel(QStringLiteral("detailPajak"), QStringLiteral("Pajak: ") + Rupiah::format(pajak), box));
    }
    // The stored total, not one added up here from the rows above.
    QLabel *total = detailLabel(
        QStringLiteral("detailTotal"), QStringLiteral("Total: ") + rupiah(h.value(key("total"))), box, true);
    QFont tf = total->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.25);
    total->setFont(tf);
    total->setStyleSheet(QStringLiteral("color:%1;").arg(LiveTheme::primary().name()));
    col->addWidget(total);
    // Taken from amountPaid, as in the reprint, the image and the PDF, so that the page and its
    // outputs name the same sum.
    col->addWidget(detailLabel(
        QStringLiteral("detailBayar"), QStringLiteral("Bayar: ") + Rupiah::format(SaleTexts::amountPaid(h)), box));
    col->addWidget(detailLabel(
        QStringLiteral("detailKembalian"), QStringLiteral("Kembalian: ") + rupiah(h.value(key("kembalian"))), box));
    // The flag decides whether the debt row appears, not the size of the remainder.
    if (num(h, "is_hutang") == 1) {
        QLabel *sisa = detailLabel(QStringLiteral("detailSisaHutang"),
            QStringLiteral("SISA HUTANG: ") + Rupiah::format(SaleTexts::remainingDebt(h)), box, true);
        sisa->setStyleSheet(QStringLiteral("color:%1;").arg(kError.name()));
        col->addWidget(sisa);
    }
    if (num(h, "is_transaksi_sewa") == 1)
        col->addWidget(buildSewaBlock());
    return box;
}

// The part of the header card for a rental: its state, the deposit, photos and return times. Like
// buildHeaderCard it needs a loaded header.
QWidget *DetailPenjualanPage::buildSewaBlock()
{
    const Row &h = *m_header;
    auto *box = new QFrame(m_content);
    box->setObjectName(QStringLiteral("detailSewaBlock"));
    box->setStyleSheet(QStringLiteral("QFrame#detailSewaBlock{border:1px solid #ffcc80;border-radius:8px;}"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(4);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(box);
    icon->setPixmap(Icons::pixmap(QStringLiteral("autorenew"), kOrange, 18));
    head->addWidget(icon);
    head->addWidget(
        detailLabel(QStringLiteral("detailSewaTitle"), QStringLiteral("KONTRAK SEWA / RENTAL"), box, true), 1);
    // Only the exact word "selesai" counts as returned; an empty or different status is shown as
    // still rented. The same flag picks the badge's text and colour and, at the end, whether the
    // return button appears.
    const bool selesai = detailText(h, "status_sewa") == QLatin1String("selesai");
    QLabel *status = detailLabel(QStringLiteral("detailSewaStatus"),
        selesai ? QStringLiteral("SELESAI DIKEMBALIKAN") : QStringLiteral("SEDANG DISEWA"), box, true);
    status->setStyleSheet(QStringLiteral("background:%1;color:white;border-radius:6px;padding:2px 8px;")
                              .arg((selesai ? kDetailGreen : kOrange).name()));
    head->addWidget(status);
    col->addLayout(head);
    // A null type of deposit is shown as a dash. Details follow in brackets when there are any:
    // "KTP" with the detail "asli" gives "Jaminan: KTP (asli)".
    QString jaminan = QStringLiteral("Jaminan: ")
        + (h.value(key("jenis_jaminan")).isNull() ? QStringLiteral("-") : detailText(h, "jenis_jaminan"));
    if (!detailText(h, "detail_jaminan").isEmpty())
        jaminan += QStringLiteral(" (") + detailText(h, "detail_jaminan") + u')';
    col->addWidget(detailLabel(QStringLiteral("detailJaminan"), jaminan, box));
    // Badges only for photos whose file is still on disk.
    const SaleTexts::FotoPaths fotos = SaleTexts::parseFotoPaths(h.value(key("foto_jaminan_path")));
    // Made before it is known whether a photo exists. Without a badge it is deleted again below,
    // because a child that is in no layout would be left lying over the block.
    auto *flowHolder = new QWidget(box);
    auto *flow = new FlowLayout(flowHolder);
    int badges = 0;
    // Both photos go through the same steps. The click handler copies the caption and the path, as
    // the list they come from is gone when the loop ends.
    for (const auto &[name, caption, path] :
        { std::tuple { QStringLiteral("detailFotoIdentitas"), QStringLiteral("Foto KTP/Jaminan"), fotos.identitas },
            std::tuple { QStringLiteral("detailFotoPenyewa"), QStringLiteral("Foto Penyewa"), fotos.penyewa } }) {
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        auto *b = new QToolButton(flowHolder);
        b->setObjectName(name);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        const QImage img(path);
        // Scales until the square is covered, then cuts 24 by 24 from the top left. A photo of 400
        // by 300 becomes 32 by 24 and loses 8 columns on the right; its proportions are kept.
        b->setIcon(QIcon(QPixmap::fromImage(
            img.scaled(24, 24, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation).copy(0, 0, 24, 24))));
        b->setText(caption + QStringLiteral("  🔍"));
        connect(b, &QToolButton::clicked, this,
            ScreenGuard::slot(this, [this, caption, path] { showPhoto(caption, path); }));
        flow->addWidget(b);
        ++badges;
    }
    if (badges)
        col->addWidget(flowHolder);
    else
        delete flowHolder;
    if (!detailText(h, "waktu_kembali_rencana").isEmpty())
        col->addWidget(detailLabel(QStringLiteral("detailBatasKembali"),
            QStringLiteral("Batas Kembali: ") + SaleTexts::formatTanggal(h.value(key("waktu_kembali_rencana"))), box));
    if (!detailText(h, "waktu_kembali_aktual").isEmpty()) {
        QLabel *back = detailLabel(QStringLiteral("detailDikembalikan"),
            QStringLiteral("Dikembalikan: ") + SaleTexts::formatTanggal(h.value(key("waktu_kembali_aktual"))), box);
        back->setStyleSheet(QStringLiteral("color:%1;").arg(kDetailGreen.name()));
        col->addWidget(back);
    }
    // A contract that is still running can be closed from here.
    if (!selesai) {
        auto *ret = new QPushButton(QStringLiteral("Proses Pengembalian Barang Sewa"), box);
        ret->setObjectName(QStringLiteral("detailProsesKembali"));
        ret->setMinimumHeight(38);
        connect(ret, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] {
            // A screen of the catalogue, not a named route.
            AppNavigator *nav = AppNavigator::of(this);
            // A page that is not inside a navigator has nowhere to push the screen, so nothing
            // happens.
            if (!nav)
                return;
            QWidget *page = ScreenCatalog::create(QStringLiteral("SewaAktifPage"));
            // The rental may have been returned on that screen, so the sale is read again when it
            // goes away. Connected before the push, and with this page as context, so the
            // connection ends if this page goes first.
            connect(page, &QObject::destroyed, this, ScreenGuard::slot(this, [this] { loadDetail(); }));
            nav->push(page);
        }));
        col->addWidget(ret);
    }
    return box;
}

// Opens the photo in a dialog sized by the window and loads it from the file again; the badge
// holds just a small cut-out.
void DetailPenjualanPage::showPhoto(const QString &caption, const QString &path)
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("detailPhotoDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(caption);
    auto *col = new QVBoxLayout(dialog);
    auto *head = new QHBoxLayout;
    head->addWidget(detailLabel(QStringLiteral("detailPhotoTitle"), caption, dialog, true), 1);
    auto *close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("detailPhotoClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor(0x55, 0x55, 0x55)));
    connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    head->addWidget(close);
    col->addLayout(head);
    auto *scroll = new QScrollArea(dialog);
    scroll->setObjectName(QStringLiteral("detailPhotoScroll"));
    auto *img = new QLabel(scroll);
    // 65 percent of the window's height: 650 for a window 1000 high.
    const int maxHeight = window() ? window()->height() * 65 / 100 : 480;
    // The picture stays 40 below the area's limit, 610 for a limit of 650, but is not made smaller
    // than 100. The width follows from the proportions; what does not fit can be scrolled to.
    img->setPixmap(QPixmap(path).scaledToHeight(qMax(100, maxHeight - 40), Qt::SmoothTransformation));
    scroll->setWidget(img);
    scroll->setMaximumHeight(maxHeight);
    col->addWidget(scroll);
    dialog->open();
}

// One card for each sold line: name, amount, optional remarks, and the subtotal on the right.
QWidget *DetailPenjualanPage::buildLine(const Row &l)
{
    QFrame *box = card(m_content, QStringLiteral("detailLine"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 10, 14, 10);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(detailLabel(QStringLiteral("detailLineNama"), detailText(l, "nama_produk"), box, true));
    QString first;
    // A rental is priced by amount and duration. Two pieces for three days, with no units stored,
    // read "2 Unit × 3 Hari × " and the price. A null duration counts as 1, the value the reprint
    // uses as well.
    if (num(l, "is_sewa") == 1) {
        const QVariant durasi = l.value(key("durasi_sewa"));
        first = SaleTexts::qty(l.value(key("jumlah"))) + u' ' + satuanOr(l, QStringLiteral("Unit"))
            + QStringLiteral(" × ") + (durasi.isNull() ? QStringLiteral("1") : SaleTexts::qty(durasi)) + u' '
            + (detailText(l, "satuan_durasi").isEmpty() ? QStringLiteral("Hari") : detailText(l, "satuan_durasi"))
            + QStringLiteral(" × ") + rupiah(l.value(key("harga")));
    } else {
        first = SaleTexts::qty(l.value(key("jumlah"))) + u' ' + satuanOr(l, QStringLiteral("PCS"))
            + QStringLiteral(" × ") + rupiah(l.value(key("harga")));
    }
    col->addWidget(detailLabel(QStringLiteral("detailLineQty"), first, box));
    if (!detailText(l, "nama_pekerja").trimmed().isEmpty())
        col->addWidget(detailLabel(
            QStringLiteral("detailLinePekerja"), QStringLiteral("Pekerja: ") + detailText(l, "nama_pekerja"), box));
    // A note of blanks alone is left out; the test trims, the text shown does not.
    if (!detailText(l, "catatan").trimmed().isEmpty()) {
        QLabel *c = detailLabel(
            QStringLiteral("detailLineCatatan"), QStringLiteral("Catatan: ") + detailText(l, "catatan"), box);
        QFont f = c->font();
        f.setItalic(true);
        c->setFont(f);
        col->addWidget(c);
    }
    if (!detailText(l, "serial_number").isEmpty())
        col->addWidget(detailLabel(
            QStringLiteral("detailLineSerial"), QStringLiteral("S/N: ") + detailText(l, "serial_number"), box));
    row->addLayout(col, 1);
    // The stored subtotal, not the product of the figures on the left, so a discount on the line
    // does not have to be worked out here.
    QLabel *sub = detailLabel(QStringLiteral("detailLineSubtotal"), rupiah(l.value(key("subtotal"))), box, true);
    sub->setStyleSheet(QStringLiteral("color:%1;").arg(LiveTheme::primary().name()));
    // The amount must stay on one line. The text column has the stretch, so a long product name
    // wraps instead.
    sub->setWordWrap(false);
    row->addWidget(sub, 0, Qt::AlignTop);
    return box;
}

// Empties the bar and fills it anew. Both checkPermissions and rebuild call it, so it has to work
// at any time, also before a sale is loaded.
void DetailPenjualanPage::rebuildButtons()
{
    // The stretches at both ends are items without a widget, hence the test. Buttons are deleted
    // later, since one of them may be the sender of the click being handled.
    while (QLayoutItem *item = m_bar->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Builds one button of the bar, so that they share size, style and the guarded slot; the order
    // of the calls below is the order on the screen.
    const auto add = [this](const QString &name, const QString &icon, const QString &caption, const QString &tip,
                         const QColor &color, std::function<void()> action) {
        auto *b = new QToolButton(m_barHolder);
        b->setObjectName(name);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(Icons::icon(icon, color, 26));
        b->setIconSize(QSize(26, 26));
        b->setText(caption);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setMinimumWidth(72);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QToolButton::clicked, this, ScreenGuard::slot(this, action));
        m_bar->addWidget(b);
    };
    // Together with the stretch at the end this keeps the buttons in the middle.
    m_bar->addStretch(1);
    // Without the permission the button stays visible but grey, and a press explains the refusal.
    // Colour and tip are fixed when it is drawn, while the flag is read again at the press.
    add(QStringLiteral("detailCetak"), QStringLiteral("print"), QStringLiteral("Cetak"),
        m_canReprint ? QStringLiteral("Cetak Ulang Struk") : QStringLiteral("Terkunci"),
        m_canReprint ? LiveTheme::primary() : QColor(0x9e, 0x9e, 0x9e), [this] {
            if (!m_canReprint) {
                AwesomeHelper::error(this, QStringLiteral("Akses ditolak: Cetak Ulang"));
                return;
            }
            cetakStruk();
        });
    add(QStringLiteral("detailTeks"), QStringLiteral("share"), QStringLiteral("Teks"),
        QStringLiteral("Bagikan Struk Teks"), QColor(0x00, 0x89, 0x7b), [this] { shareStruk(); });
    add(QStringLiteral("detailLabelCup"), QStringLiteral("local_cafe"), QStringLiteral("Label Cup"),
        QStringLiteral("Cetak Label Cup (F&B)"), QColor(0x6d, 0x4c, 0x41), [this] { cetakLabelCup(); });
    add(QStringLiteral("detailGambar"), QStringLiteral("image"), QStringLiteral("Gambar"),
        QStringLiteral("Bagikan Struk Gambar"), QColor(0x3f, 0x51, 0xb5), [this] { shareFakturImage(); });
    add(QStringLiteral("detailPdf"), QStringLiteral("picture_as_pdf"), QStringLiteral("PDF"),
        QStringLiteral("Bagikan Struk PDF"), QColor(0xd3, 0x2f, 0x2f), [this] { shareFakturPDF(); });
    // Unlike the print button, this one is left out altogether without the right to it.
    // confirmDelete tests the flag once more.
    if (m_isAdmin)
        add(QStringLiteral("detailHapus"), QStringLiteral("delete"), QStringLiteral("Hapus"),
            QStringLiteral("Hapus Faktur Penjualan"), kError, [this] { confirmDelete(); });
    m_bar->addStretch(1);
}

// ---- reprint ---------------------------------------------------------------

void DetailPenjualanPage::cetakStruk()
{
    // Settles how to print before anything is sent. No printer ends in an error, plain printing
    // goes straight to eksekusiCetak, and with duplicates switched on the user is asked first.
    if (!m_header)
        return;
    const QSettings s;
    if (s.value(QStringLiteral("printer_address")).toString().isEmpty()) {
        AwesomeHelper::error(this, QStringLiteral("Printer belum dipilih."));
        return;
    }
    // Passing false three times is no request for nothing: eksekusiCetak turns it into the
    // customer's receipt alone.
    if (!s.value(QStringLiteral("printer_cetak_rangkap"), false).toBool()) {
        eksekusiCetak(false, false, false);
        return;
    }
    // "dapur" is assumed when nothing is stored.
    const QString format = s.value(QStringLiteral("printer_format_rangkap"), QStringLiteral("dapur")).toString();
    // The number of copies is a setting for the format "lengkap" only, 2 unless stored otherwise;
    // any other format makes two sheets.
    const int sheets
        = format == QLatin1String("lengkap") ? s.value(QStringLiteral("printer_jumlah_copy_lengkap"), 2).toInt() : 2;
    openChoiceSheet(format, sheets);
}

// Offers the customer's receipt, the kitchen slip or both. The sheet count shapes the wording
// alone; printing is told just which choice was made.
void DetailPenjualanPage::openChoiceSheet(const QString &format, int sheets)
{
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("detailChoiceSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(QStringLiteral("Pilihan Cetak Ulang"));
    sheet->setMinimumWidth(380);
    auto *col = new QVBoxLayout(sheet);
    col->addWidget(
        detailLabel(QStringLiteral("detailChoiceTitle"), QStringLiteral("Pilihan Cetak Ulang"), sheet, true));
    const bool lengkap = format == QLatin1String("lengkap");
    // flag carries the choice to the click handler: 0 for the customer's receipt, 1 for the
    // kitchen slip, 2 for both.
    struct Choice {
        QString name, title, subtitle;
        int flag;
    };
    // With "lengkap" and 3 sheets the last entry reads "Cetak Rangkap (3 Lembar)", with 1 receipt
    // and 2 archive copies below it. In any other format it offers the two slips.
    const QList<Choice> choices {
        { QStringLiteral("detailChoiceKonsumen"), QStringLiteral("Cetak Nota Konsumen Saja"),
            QStringLiteral("Hanya lembar bukti bayar pelanggan"), 0 },
        { QStringLiteral("detailChoiceDapur"), QStringLiteral("Cetak Nota Dapur Saja"),
            QStringLiteral("Hanya lembar pesanan koki (tanpa harga)"), 1 },
        { QStringLiteral("detailChoiceRangkap"),
            lengkap ? QStringLiteral("Cetak Rangkap (") + QString::number(sheets) + QStringLiteral(" Lembar)")
                    : QStringLiteral("Cetak Rangkap 2 (Keduanya)"),
            lengkap ? QStringLiteral("1 lembar nota konsumen & ") + QString::number(sheets - 1)
                    + QStringLiteral(" lembar salinan arsip")
                    : QStringLiteral("Cetak nota konsumen & nota internal"),
            2 },
    };
    for (const Choice &c : choices) {
        auto *b = new QPushButton(c.title + u'\n' + c.subtitle, sheet);
        b->setObjectName(c.name);
        b->setMinimumHeight(52);
        b->setStyleSheet(QStringLiteral("text-align:left;padding:6px 12px;"));
        // Copied by value, because the entry it comes from is gone when the button is pressed.
        const int flag = c.flag;
        connect(b, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, sheet, flag] {
            // Closes the sheet before printing, so it does not stay open over the page meanwhile.
            // Exactly one of the three arguments is then true.
            sheet->accept();
            eksekusiCetak(flag == 0, flag == 1, flag == 2);
        }));
        col->addWidget(b);
    }
    sheet->open();
}

// Rebuilds the print request from the stored rows, as if the sale were printed from the till
// again. It reads the header without a test of its own; cetakStruk makes sure there is one before
// taking either way here.
void DetailPenjualanPage::eksekusiCetak(bool onlyKonsumen, bool onlyDapur, bool forceRangkap)
{
    const Row &h = *m_header;
    StrukRequest r;
    for (const Row &l : std::as_const(m_lines)) {
        ReceiptItem item;
        item.insert(key("nama_produk"), detailText(l, "nama_produk"));
        item.insert(key("barcode"), detailText(l, "barcode"));
        item.insert(key("jumlah"), num(l, "jumlah"));
        item.insert(key("harga"), num(l, "harga"));
        item.insert(key("diskon"), num(l, "diskon"));
        item.insert(key("subtotal"), num(l, "subtotal"));
        item.insert(key("catatan"), detailText(l, "catatan"));
        // Handed on as the stored value, so null stays null, as it does for the target number, the
        // token and the serial number. The fields that go through detailText turn null into empty
        // text.
        item.insert(key("nama_pekerja"), l.value(key("nama_pekerja")));
        item.insert(key("satuan"), satuanOr(l, QStringLiteral("PCS")));
        item.insert(key("is_digital"), num(l, "is_digital"));
        item.insert(key("nomor_tujuan"), l.value(key("nomor_tujuan")));
        item.insert(key("sn_token"), l.value(key("sn_token")));
        item.insert(key("is_sewa"), num(l, "is_sewa"));
        // The same defaults as on the page: a missing duration is 1 and its unit "Hari".
        item.insert(key("durasi_sewa"), l.value(key("durasi_sewa")).isNull() ? 1.0 : num(l, "durasi_sewa"));
        item.insert(key("satuan_durasi"),
            detailText(l, "satuan_durasi").isEmpty() ? QStringLiteral("Hari") : detailText(l, "satuan_durasi"));
        item.insert(key("serial_number"), l.value(key("serial_number")));
        r.items << item;
    }
    r.customerName = detailText(h, "nama");
    r.invoiceNumber = detailText(h, "no_faktur");
    r.customerPhone = detailText(h, "no_hp");
    r.amountPaid = SaleTexts::amountPaid(h);
    r.change = num(h, "kembalian");
    r.total = num(h, "total");
    // No earlier debt belongs to a reprint; the instalment receipt is where this field carries
    // what was owed before.
    r.hutangLama = 0;
    r.catatanNota = detailText(h, "catatan_nota");
    r.serviceCharge = num(h, "biaya_layanan");
    // The stored tax, with the percent it was taken at, so the receipt's
    // lines add up to its total.
    r.totalPajak = std::max(0.0, num(h, "pajak_nominal"));
    // The tax base: the subtotal less the discount, not below zero, plus the service charge.
    // 100000 less 10000 plus 5000 makes 95000.
    const double dasarPajak = std::max(0.0, num(h, "subtotal") - num(h, "diskon_nominal")) + r.serviceCharge;
    // Worked backwards from the stored amounts: 9500 tax on 95000 gives 10 percent. Without tax,
    // or with a base of zero, it is 0, which also keeps the division from running on zero.
    r.pajakPersen = r.totalPajak > 0 && dasarPajak > 0 ? r.totalPajak * 100.0 / dasarPajak : 0;
    r.tanggal = IsoDate::parse(detailText(h, "tanggal"));
    r.namaSalesman = detailText(h, "nama_salesman");
    // Left without a value when the column is null, so "no cash type stored" is not confused with
    // an empty name.
    r.jenisKas = optionalText(h, "jenis_kas");
    // A split sale names its parts' cash types, as its first print did.
    r.paymentDetails = m_payments;
    r.diskonFaktur = num(h, "diskon_nominal");
    // A reprint sends the kitchen printer nothing: the order was cooked
    // when it was sold. Only the kitchen slip asked for is printed again.
    r.onlyKonsumen = onlyKonsumen || !onlyDapur;
    // Choosing the kitchen slip sends onlyDapur true and onlyKonsumen false. The other ways here,
    // the choice of both included, send onlyKonsumen true; for both, forceRangkap is set in
    // addition.
    r.onlyDapur = onlyDapur;
    r.forceRangkap = forceRangkap;
    r.isTransaksiSewa = num(h, "is_transaksi_sewa") == 1;
    r.waktuAmbilSewa = detailText(h, "waktu_ambil_sewa");
    r.waktuKembaliRencana = detailText(h, "waktu_kembali_rencana");
    r.waktuKembaliAktual = detailText(h, "waktu_kembali_aktual");
    r.jenisJaminan = detailText(h, "jenis_jaminan");
    r.detailJaminan = detailText(h, "detail_jaminan");
    r.statusSewa = detailText(h, "status_sewa");
    r.dendaSewa = num(h, "denda_sewa");
    // Paid from savings, and below it the change put back into savings, so the receipt can name
    // them apart from cash.
    r.bayarTabungan = num(h, "bayar_tabungan");
    r.kembalianKeTabungan = num(h, "kembalian_ke_tabungan");
    // The page might be closed while printing is under way. The pointer is tested before this is
    // used again.
    QPointer<DetailPenjualanPage> self(this);
    // The print operation reports its own failure; success is told only
    // when the receipt reached the printer.
    const bool printed = SaleOutputs::current().printReceipt(r);
    if (self && printed)
        AwesomeHelper::success(this, QStringLiteral("Struk berhasil dicetak ulang."));
}

// ---- sharing ---------------------------------------------------------------

void DetailPenjualanPage::shareStruk()
{
    // Text needs both a header and at least one line. Beyond that, the whole receipt is put
    // together by strukText from the three members.
    if (!m_header || m_lines.isEmpty()) {
        AwesomeHelper::error(this, QStringLiteral("Data belum lengkap."));
        return;
    }
    SharePlugin *share = PlatformPlugins::get<SharePlugin>();
    // There is no try block here, so the exception leaves the method and reaches the guarded slot
    // of the button. The image and PDF versions catch theirs themselves to add their own wording.
    if (!share)
        throw std::runtime_error("Berbagi tidak tersedia di perangkat ini");
    QPointer<DetailPenjualanPage> self(this);
    share->shareText(SaleTexts::strukText(*m_header, m_lines, m_payments), [self](const PluginReply &reply) {
        if (!self)
            return;
        // Three outcomes: success and failure are told, any other status passes without a message.
        if (reply.ok())
            AwesomeHelper::success(self, QStringLiteral("Teks struk disalin ke clipboard."));
        else if (reply.status == PluginReply::Status::Failed)
            AwesomeHelper::error(self, QStringLiteral("Gagal membagikan struk.\n") + reply.error);
    });
}

namespace {

// Turns the sale's lines into the reduced item list that both the image and the PDF take. Numbers
// go in as numbers and a missing unit becomes "PCS"; the worker's name keeps its null.
QList<QVariantMap> imageItems(const Rows &lines)
{
    QList<QVariantMap> items;
    for (const Row &l : lines) {
        QVariantMap m;
        m.insert(key("nama_produk"), detailText(l, "nama_produk"));
        m.insert(key("jumlah"), num(l, "jumlah"));
        m.insert(key("satuan"), satuanOr(l, QStringLiteral("PCS")));
        m.insert(key("harga"), num(l, "harga"));
        m.insert(key("subtotal"), num(l, "subtotal"));
        m.insert(key("catatan"), detailText(l, "catatan"));
        m.insert(key("nama_pekerja"), l.value(key("nama_pekerja")));
        items << m;
    }
    return items;
}

} // namespace

// Draws the receipt into an image file and shares that file. Trouble up to and during the call to
// the plugin ends in the catch below; what goes wrong afterwards comes with the reply.
void DetailPenjualanPage::shareFakturImage()
{
    if (!m_header || m_lines.isEmpty()) {
        AwesomeHelper::error(this, QStringLiteral("Data belum lengkap."));
        return;
    }
    const Row &h = *m_header;
    try {
        ReceiptImageRequest r;
        r.catatanNota = detailText(h, "catatan_nota");
        r.items = imageItems(m_lines);
        // Named as the thermal receipt names it: savings say so, and nothing
        // is named when nothing was paid.
        const QString methods = PrintValues::paymentMethods(
            optionalText(h, "jenis_kas"), m_payments, SaleTexts::amountPaid(h), num(h, "bayar_tabungan"));
        // Empty text means that there is no method to name, so the field is left without a value.
        r.jenisKas = methods.isEmpty() ? std::nullopt : std::optional<QString>(methods);
        r.namaPelanggan = detailText(h, "nama");
        r.namaSalesman = optionalText(h, "nama_salesman");
        r.noFaktur = detailText(h, "no_faktur");
        r.bayar = SaleTexts::amountPaid(h);
        r.sisaHutang = SaleTexts::remainingDebt(h);
        r.kembalian = num(h, "kembalian");
        r.total = num(h, "total");
        r.noHpPelanggan = detailText(h, "no_hp");
        // The date goes in as stored, whereas the PDF request below takes it already formatted.
        r.tanggal = detailText(h, "tanggal");
        r.diskon = num(h, "diskon_nominal");
        r.biayaLayanan = num(h, "biaya_layanan");
        r.pajak = num(h, "pajak_nominal");
        // The file is made before the plugin is looked up, so trouble with drawing it is what the
        // user hears about first.
        const QString path = SaleOutputs::current().receiptImage(r);
        SharePlugin *share = PlatformPlugins::get<SharePlugin>();
        if (!share)
            throw std::runtime_error("Berbagi tidak tersedia di perangkat ini");
        QPointer<DetailPenjualanPage> self(this);
        // Captures the path by value, since the success message names it after this method has
        // returned.
        share->shareFiles({ path }, QStringLiteral("Struk: ") + r.noFaktur, [self, path](const PluginReply &reply) {
            if (!self)
                return;
            if (reply.ok())
                AwesomeHelper::success(self, QStringLiteral("Gambar struk disimpan di ") + path);
            else if (reply.status == PluginReply::Status::Failed)
                AwesomeHelper::error(self, QStringLiteral("Gagal membuat gambar struk.\n") + reply.error);
        });
    } catch (...) {
        AwesomeHelper::error(
            this, QStringLiteral("Gagal membuat gambar struk.\n") + errorText(std::current_exception()));
    }
}

// Same course as the image, but the PDF stays in memory and goes to the print dialog instead of
// the share plugin.
void DetailPenjualanPage::shareFakturPDF()
{
    if (!m_header || m_lines.isEmpty()) {
        AwesomeHelper::error(this, QStringLiteral("Data belum lengkap."));
        return;
    }
    const Row &h = *m_header;
    try {
        StrukPdfRequest r;
        r.catatan = detailText(h, "catatan_nota");
        r.noHpPelanggan = detailText(h, "no_hp");
        // Passed along with the remainder, so the receipt is told outright whether the sale was on
        // credit.
        r.isHutang = num(h, "is_hutang") == 1;
        r.items = imageItems(m_lines);
        r.namaSalesman = detailText(h, "nama_salesman");
        r.noFaktur = detailText(h, "no_faktur");
        r.bayar = SaleTexts::amountPaid(h);
        r.diskon = num(h, "diskon_nominal");
        r.kembalian = num(h, "kembalian");
        r.biayaLayanan = num(h, "biaya_layanan");
        r.pajak = num(h, "pajak_nominal");
        r.sisaHutang = SaleTexts::remainingDebt(h);
        r.grandTotal = num(h, "total");
        r.namaPelanggan = detailText(h, "nama");
        // Unlike the image request, this one takes the date in the form the page shows.
        r.tanggal = SaleTexts::formatTanggal(h.value(key("tanggal")));
        const QByteArray pdf = SaleOutputs::current().receiptPdf(r);
        PrintingPlugin *printing = PlatformPlugins::get<PrintingPlugin>();
        if (!printing)
            throw std::runtime_error("Dialog cetak tidak tersedia di perangkat ini");
        QPointer<DetailPenjualanPage> self(this);
        printing->layoutPdf(pdf, QStringLiteral("Struk_") + r.noFaktur, [self](const PluginReply &reply) {
            // Only a failure is reported. A dialog that was used or closed needs no word from the
            // page.
            if (self && reply.status == PluginReply::Status::Failed)
                AwesomeHelper::error(self, QStringLiteral("Gagal membuat PDF.\n") + reply.error);
        });
    } catch (...) {
        AwesomeHelper::error(this, QStringLiteral("Gagal membuat PDF.\n") + errorText(std::current_exception()));
    }
}

// Cup labels need little: name, quantity and note of each line, with the customer, invoice and
// date given once for all. The quantity goes along with its line; the lines are not multiplied
// here.
void DetailPenjualanPage::cetakLabelCup()
{
    if (!m_header || m_lines.isEmpty()) {
        AwesomeHelper::error(this, QStringLiteral("Data tidak ditemukan."));
        return;
    }
    QList<QVariantMap> items;
    for (const Row &l : std::as_const(m_lines))
        items << QVariantMap { { key("nama_produk"), detailText(l, "nama_produk") },
            { key("jumlah"), num(l, "jumlah") }, { key("catatan"), detailText(l, "catatan") } };
    SaleOutputs::current().printCupLabels(items, detailText(*m_header, "nama"), detailText(*m_header, "no_faktur"),
        SaleTexts::formatTanggal(m_header->value(key("tanggal"))));
}

// ---- deletion --------------------------------------------------------------

void DetailPenjualanPage::confirmDelete()
{
    // The button is missing for anyone but an admin, yet the flag is tested again, so the rule
    // does not hang on how the bar was drawn.
    if (!m_header || !m_isAdmin)
        return;
    const Row &h = *m_header;
    // A sale that may not go says so before anyone presses "Hapus".
    const QString refused = detailRepo().deleteRefusal(m_id);
    // From here on an empty refused means that the sale may be deleted. That one text decides
    // whether the question is asked, what the warning says and whether "Hapus" can be pressed.
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("detailDeleteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Hapus Faktur?"));
    dialog->setMinimumWidth(400);
    auto *col = new QVBoxLayout(dialog);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(dialog);
    icon->setPixmap(Icons::pixmap(QStringLiteral("warning"), kError, 26));
    head->addWidget(icon);
    head->addWidget(detailLabel(QStringLiteral("detailDeleteTitle"), QStringLiteral("Hapus Faktur?"), dialog, true), 1);
    col->addLayout(head);
    // A sale that may not go is not asked about: the reason below says why.
    if (refused.isEmpty())
        col->addWidget(detailLabel(QStringLiteral("detailDeleteQuestion"),
            QStringLiteral("Anda yakin ingin menghapus faktur ini?"), dialog, true));
    auto *box = new QFrame(dialog);
    box->setObjectName(QStringLiteral("detailDeleteBox"));
    box->setStyleSheet(QStringLiteral("QFrame#detailDeleteBox{background:#fdecea;border-radius:8px;}"));
    auto *bc = new QVBoxLayout(box);
    bc->addWidget(detailLabel(
        QStringLiteral("detailDeleteFaktur"), QStringLiteral("No Faktur: ") + detailText(h, "no_faktur"), box));
    bc->addWidget(detailLabel(QStringLiteral("detailDeleteTanggal"),
        QStringLiteral("Tanggal: ") + SaleTexts::formatTanggal(h.value(key("tanggal"))), box));
    if (!detailText(h, "nama").isEmpty())
        bc->addWidget(detailLabel(
            QStringLiteral("detailDeletePelanggan"), QStringLiteral("Pelanggan: ") + detailText(h, "nama"), box));
    bc->addWidget(detailLabel(
        QStringLiteral("detailDeleteTotal"), QStringLiteral("Total: ") + rupiah(h.value(key("total"))), box, true));
    // For a sale on credit the open remainder is shown too, as the debt would go with the invoice.
    if (num(h, "is_hutang") == 1) {
        QLabel *st = detailLabel(QStringLiteral("detailDeleteStatus"),
            QStringLiteral("Status: HUTANG (Sisa: ") + Rupiah::format(SaleTexts::remainingDebt(h)) + u')', box);
        st->setStyleSheet(QStringLiteral("color:%1;").arg(kError.name()));
        bc->addWidget(st);
    }
    col->addWidget(box);
    // Either the warning that deletion is final, or the reason why it is refused.
    QLabel *warn = detailLabel(QStringLiteral("detailDeleteWarning"),
        refused.isEmpty() ? QStringLiteral("⚠️ Data akan dihapus permanen dan tidak dapat dikembalikan!")
                          : QStringLiteral("⛔ ") + refused,
        dialog);
    QFont wf = warn->font();
    wf.setItalic(true);
    warn->setFont(wf);
    warn->setStyleSheet(QStringLiteral("color:%1;").arg(kError.name()));
    col->addWidget(warn);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    cancel->setObjectName(QStringLiteral("detailDeleteCancel"));
    auto *yes = new QPushButton(QStringLiteral("Hapus"), dialog);
    yes->setObjectName(QStringLiteral("detailDeleteConfirm"));
    yes->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                                      "padding:6px 18px;font-weight:bold;}"
                                      "QPushButton:disabled{background:#bdbdbd;}")
                           .arg(kError.name()));
    buttons->addWidget(cancel);
    buttons->addWidget(yes);
    col->addLayout(buttons);
    // With a reason against it the dialog is for reading only: it can be closed, not confirmed.
    yes->setEnabled(refused.isEmpty());
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The button goes off first, so a second press cannot start another deletion, and the dialog
    // closes before the busy overlay covers the page.
    connect(yes, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, dialog, yes] {
        yes->setEnabled(false);
        dialog->accept();
        deletePenjualan();
    }));
    dialog->open();
}

// Runs after the confirmation and does not ask again. There are three ends: an exception with its
// own text, a plain false from the repository, and success.
void DetailPenjualanPage::deletePenjualan()
{
    // Each way out has to take the overlay down again, so it is dismissed both in the catch and
    // after the try block.
    BusyOverlay::show(this, QStringLiteral("Menghapus..."));
    bool ok = false;
    try {
        // Stock, serials, savings, split parts and instalments go back with
        // the sale in one transaction.
        ok = detailRepo().deletePenjualan(m_id);
    } catch (...) {
        BusyOverlay::dismiss(this);
        AwesomeHelper::error(this, QStringLiteral("Error: ") + errorText(std::current_exception()));
        return;
    }
    BusyOverlay::dismiss(this);
    // False means the sale was not deleted, though nothing was thrown. The page stays open, still
    // showing what it had loaded.
    if (!ok) {
        AwesomeHelper::error(this, QStringLiteral("Gagal menghapus faktur."));
        return;
    }
    AwesomeHelper::success(this, QStringLiteral("Faktur berhasil dihapus."));
    // Listeners are told while the page is still in place; leaving comes last, so nothing here
    // touches the page after it.
    emit deleted();
    PageBack::leave(this);
}
