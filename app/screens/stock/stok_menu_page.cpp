/*
 * Builds a stock menu whose cards depend on the user's permissions, and runs a confirmed repair of
 * old sales. The page is a two-page stack: a spinner at index 0, created in the constructor, and
 * the card list at index 1, created by rebuild(). The constructor only queues the permission
 * check, which stores its answers in flags, builds the list from them and then swaps the spinner
 * for it. Most cards push another screen by its catalogue name. The sync card instead shows a
 * preview dialog, and its confirm button starts runSync(), which puts the spinner back until the
 * repository call has returned or thrown.
 */
#include "stok_menu_page.h"

#include "database/db_error.h"
#include "repositories/base/base_transaksi_repository.h"
#include "screens/cash/cash_ui.h"
#include "screens/shell/screen_catalog.h"
#include "screens/shell/shell_dialog.h"
#include "services/app_registry.h"
#include "services/permission_service.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/confirm_dialog.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Makes a bold label scaled from the parent's current font, so a 10 pt base gives an 11 pt
// heading. The parent owns the label; the caller still has to place it in a layout.
QLabel *sectionHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    label->setFont(f);
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

// "Kopi: 3 baris (5)" per product of the re-sync preview.
QString previewText(const RowTable &preview)
{
    // One bullet line is made per row and joined without a trailing newline, so an empty table
    // gives an empty string. The Indonesian locale writes the quantity with a decimal comma:
    // nama_produk Kopi, baris 3 and qty 2.5 become "• Kopi: 3 baris, 2,5 item".
    QStringList lines;
    for (qsizetype r = 0; r < preview.rowCount(); ++r) {
        const double qty = preview.value(r, QStringLiteral("qty")).toDouble();
        lines << (QStringLiteral("• ") + preview.value(r, QStringLiteral("nama_produk")).toString()
            + QStringLiteral(": ") + QString::number(preview.value(r, QStringLiteral("baris")).toLongLong())
            + QStringLiteral(" baris, ") + QLocale(QLocale::Indonesian, QLocale::Indonesia).toString(qty, 'g', 12)
            + QStringLiteral(" item"));
    }
    return lines.join(u'\n');
}

} // namespace

StokMenuPage::StokMenuPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stokMenuPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        cash_ui::pageBar(QStringLiteral("Menu Stok"), QStringLiteral("stokMenuBack"), this, LiveTheme::primary()));
    // The order in which pages enter this stack matters, because setLoading() selects them by
    // index: the spinner must be added first to hold index 0.
    m_body = new QStackedWidget(this);
    auto *spinnerPage = new QWidget(m_body);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    auto *spinner = new QProgressBar(spinnerPage);
    spinner->setObjectName(QStringLiteral("stokMenuLoading"));
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage,
    // as the length of the wait is not known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(200);
    spinnerLayout->addStretch();
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    spinnerLayout->addStretch();
    m_body->addWidget(spinnerPage);
    column->addWidget(m_body, 1);
    // No menu exists yet, so this selects the spinner page.
    setLoading(true);
    // A zero timeout runs the check from the event loop, after the constructor has returned. With
    // the page as context object, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { checkPermissions(); }));
}

// Records the state that isLoading() reports and picks the stack page to match. The spinner also
// stays when loading is false but no menu has been built, since index 1 would not exist then.
void StokMenuPage::setLoading(bool loading)
{
    m_loading = loading;
    m_body->setCurrentIndex(loading || !m_menu ? 0 : 1);
}

// Reads each permission once into a flag, so later permission changes don't show until this runs
// again. rebuild() has to come before setLoading(false): without m_menu, that call would leave the
// spinner on screen.
void StokMenuPage::checkPermissions()
{
    m_canPembelian = PermissionService::hasPermission(QStringLiteral("pembelian"), QStringLiteral("create"));
    m_canReturJual = PermissionService::hasPermission(QStringLiteral("retur"), QStringLiteral("create_jual"));
    m_canReturBeli = PermissionService::hasPermission(QStringLiteral("retur"), QStringLiteral("create_beli"));
    m_canKonversi = PermissionService::hasPermission(QStringLiteral("stok"), QStringLiteral("konversi"));
    m_canPenyesuaian = PermissionService::hasPermission(QStringLiteral("stok"), QStringLiteral("adjustment"));
    rebuild();
    setLoading(false);
}

// Creates the whole card list anew from the permission flags. A card whose flag is false is not
// created at all, rather than hidden or disabled.
void StokMenuPage::rebuild()
{
    if (m_menu) {
        // removeWidget() takes the old list out of the stack without deleting it, hence the
        // separate deleteLater(). Removing it at once also frees index 1 for the new list, while
        // the deferred delete lets events still in progress on the old cards finish.
        m_body->removeWidget(m_menu);
        m_menu->deleteLater();
    }
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("stokMenuList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *host = new QWidget(scroll);
    auto *list = new QVBoxLayout(host);
    list->setContentsMargins(16, 12, 16, 16);
    list->setSpacing(8);
    // Returns a card action for a screen name. The inner lambda keeps its own copy of the name,
    // because it runs on a click long after this method has returned.
    auto open = [this](const QString &screen) { return [this, screen] { push(screen); }; };

    list->addWidget(sectionHeading(QStringLiteral("Manajemen Stok"), host));
    if (m_canPembelian) {
        list->addWidget(buildMenuCard(QStringLiteral("rekomendasi_kulakan"), QStringLiteral("auto_graph"),
            QStringLiteral("Rekomendasi Kulakan (Smart PO)"),
            QStringLiteral("Daftar belanja otomatis stok kritis & pesan ke WA Supplier"),
            open(QStringLiteral("RekomendasiKulakanPage")), host));
        list->addWidget(
            buildMenuCard(QStringLiteral("pembelian"), QStringLiteral("add_shopping_cart"), QStringLiteral("Pembelian"),
                QStringLiteral("Input pembelian barang (stock in)"), open(QStringLiteral("PembelianPage")), host));
    }
    if (m_canReturJual)
        list->addWidget(
            buildMenuCard(QStringLiteral("retur_jual"), QStringLiteral("replay"), QStringLiteral("Retur Penjualan"),
                QStringLiteral("Pengembalian barang dari pelanggan"), open(QStringLiteral("ReturJualPage")), host));
    if (m_canReturBeli)
        list->addWidget(
            buildMenuCard(QStringLiteral("retur_beli"), QStringLiteral("undo"), QStringLiteral("Retur Pembelian"),
                QStringLiteral("Pengembalian barang ke supplier"), open(QStringLiteral("ReturBeliPage")), host));
    list->addWidget(sectionHeading(QStringLiteral("Konsinyasi (Barang Titipan)"), host));
    list->addWidget(buildMenuCard(QStringLiteral("konsinyasi_terima"), QStringLiteral("move_to_inbox"),
        QStringLiteral("Penerimaan Konsinyasi"), QStringLiteral("Terima barang titipan dari pemasok"),
        open(QStringLiteral("KonsinyasiTerimaPage")), host));
    list->addWidget(buildMenuCard(QStringLiteral("konsinyasi_retur"), QStringLiteral("assignment_return"),
        QStringLiteral("Retur Konsinyasi"), QStringLiteral("Kembalikan barang titipan sisa"),
        open(QStringLiteral("KonsinyasiReturPage")), host));
    list->addWidget(buildMenuCard(QStringLiteral("konsinyasi_setoran"), QStringLiteral("payments"),
        QStringLiteral("Setoran Konsinyasi"), QStringLiteral("Bayar setoran barang laku ke pemasok"),
        open(QStringLiteral("KonsinyasiSetoranPage")), host));
    list->addWidget(sectionHeading(QStringLiteral("Lainnya"), host));
    if (m_canKonversi)
        list->addWidget(
            buildMenuCard(QStringLiteral("konversi"), QStringLiteral("transform"), QStringLiteral("Konversi Stok"),
                QStringLiteral("Pecah satuan barang"), open(QStringLiteral("KonversiPage")), host));
    if (m_canPenyesuaian)
        list->addWidget(buildMenuCard(QStringLiteral("penyesuaian"), QStringLiteral("checklist"),
            QStringLiteral("Penyesuaian Stok (Opname)"), QStringLiteral("Koreksi manual stok barang di sistem"),
            open(QStringLiteral("PenyesuaianStokPage")), host));
    auto *divider = new QFrame(host);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#dddddd;"));
    list->addWidget(divider);
    // Unlike the other cards, this one calls a method of the page instead of opening a screen.
    list->addWidget(buildMenuCard(
        QStringLiteral("sinkronisasi"), QStringLiteral("sync"), QStringLiteral("Sinkronisasi Stok"),
        QStringLiteral("Perbaiki stok dari transaksi lama yang error"), [this] { handleSyncStok(); }, host));
    if (!m_canPembelian && !m_canReturJual && !m_canReturBeli) {
        auto *none = new QLabel(QStringLiteral("Anda tidak memiliki akses ke menu stok ini."), host);
        none->setObjectName(QStringLiteral("stokMenuNoAccess"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color:#757575;"));
        list->addWidget(none);
    }
    // The scroll area stretches the host to the height of the viewport; this stretch takes up the
    // spare space so that a short list stays at the top.
    list->addStretch(1);
    // The scroll area takes ownership of the host here, so deleting m_menu later also deletes the
    // cards in it.
    scroll->setWidget(host);
    m_menu = scroll;
    m_body->addWidget(scroll);
}

// Assembles one card as a push button with a layout inside: round icon badge, title over subtitle,
// chevron. The key only forms the object name, for example "stokMenu_retur_jual", so it has to
// differ between cards if they are to be found by name. The action runs on every click.
QWidget *StokMenuPage::buildMenuCard(const QString &key, const QString &icon, const QString &title,
    const QString &subtitle, const std::function<void()> &action, QWidget *parent)
{
    const QColor primary = LiveTheme::primary();
    auto *card = new QPushButton(parent);
    card->setObjectName(QStringLiteral("stokMenu_") + key);
    card->setCursor(Qt::PointingHandCursor);
    card->setMinimumHeight(64);
    // The QPushButton selectors limit the border and the hover colour to the card itself, so the
    // child labels don't pick them up.
    card->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #e0e0e0;border-radius:12px;"
                                       "text-align:left;}QPushButton:hover{border-color:%1;}")
                            .arg(primary.name()));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    auto *badge = new QLabel(card);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(Icons::pixmap(icon, primary, 24));
    // The radius is half of the fixed 40 pixel size, which makes the badge a circle. Alpha 40 out
    // of 255 gives a tint of about 16 % of the primary colour behind the full-strength icon.
    badge->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,40);border-radius:20px;border:none;")
                             .arg(primary.red())
                             .arg(primary.green())
                             .arg(primary.blue()));
    row->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = new QLabel(title, card);
    t->setObjectName(QStringLiteral("stokMenuTitle"));
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    t->setStyleSheet(QStringLiteral("border:none;"));
    auto *s = new QLabel(subtitle, card);
    s->setStyleSheet(QStringLiteral("color:#757575;border:none;"));
    texts->addWidget(t);
    texts->addWidget(s);
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(card);
    chevron->setStyleSheet(QStringLiteral("border:none;"));
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), QColor(0x9e, 0x9e, 0x9e), 20));
    row->addWidget(chevron);
    // The lambda holds a copy of the action, so the caller's function object may go out of scope
    // once the card is built.
    connect(card, &QPushButton::clicked, this, ScreenGuard::slot(this, [action] { action(); }));
    return card;
}

// Opens a screen by name in the navigator that hosts this page. Without a navigator nothing
// happens, and the screen is not created either.
void StokMenuPage::push(const QString &screen)
{
    if (AppNavigator *nav = AppNavigator::of(this))
        nav->push(ScreenCatalog::create(screen));
}

// Asks before repairing. The preview is for display only: it isn't handed to runSync(), which lets
// the repository find the affected sales itself. With an empty preview the dialog still opens,
// just without the product list.
void StokMenuPage::handleSyncStok()
{
    // What would be repaired, per product, before anything is written.
    const RowTable preview = AppRegistry::current()->get<BaseTransaksiRepository>().previewMissingStock();
    QString text = QStringLiteral("Sistem akan memindai transaksi lama yang gagal memotong stok dan memperbaikinya "
                                  "secara otomatis.");
    if (!preview.isEmpty())
        text += QStringLiteral("\n\n") + previewText(preview);
    text += QStringLiteral("\n\nLanjutkan?");
    auto *dialog = new ShellDialog(QStringLiteral("Sinkronisasi Stok"), text, this);
    dialog->setObjectName(QStringLiteral("stokSyncConfirm"));
    dialog->addButton(QStringLiteral("Batal"), QStringLiteral("stokSyncBatal"));
    // The dialog's callback runs later, so it holds a guarded pointer that becomes null if the
    // page is destroyed; the press then does nothing.
    QPointer<StokMenuPage> self(this);
    dialog->addButton(QStringLiteral("Ya, Sinkronkan"), QStringLiteral("stokSyncYa"), [self] {
        if (self)
            ScreenGuard::run(self, [self] { self->runSync(); });
    });
    dialog->showOpen();
}

// Runs the repair and reports the outcome. Both the failure path and the success path must call
// setLoading(false), or the page would stay on the spinner with its menu out of reach.
void StokMenuPage::runSync()
{
    setLoading(true);
    int count = 0;
    try {
        count = AppRegistry::current()->get<BaseTransaksiRepository>().syncMissingStock();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error sync stok: ") + errorText(e);
        AwesomeHelper::error(this, QStringLiteral("Gagal sinkronisasi: ") + errorText(e));
        setLoading(false);
        return;
    }
    setLoading(false);
    // A count below 1 means nothing needed repair and gets its own text. A count of 3 reads
    // "Berhasil menyinkronkan 3 item stok dari transaksi lama."
    auto *done = new ShellDialog(QStringLiteral("Berhasil"),
        count < 1 ? QStringLiteral("Tidak ditemukan data yang perlu disinkronkan. Stok Anda sudah akurat.")
                  : QStringLiteral("Berhasil menyinkronkan ") + QString::number(count)
                + QStringLiteral(" item stok dari transaksi lama."),
        this);
    done->setObjectName(QStringLiteral("stokSyncDone"));
    done->addButton(QStringLiteral("Tutup"), QStringLiteral("stokSyncTutup"));
    done->showOpen();
}
