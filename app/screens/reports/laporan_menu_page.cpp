/*
 * Builds the report menu: a coloured title bar, a search field and a scrolling list of cards, each
 * opening one report screen. The constructor first reduces a fixed table of cards to those the
 * current shop features and permissions admit, then makes one button per admitted card. The
 * admitted cards and their buttons sit in two lists that share an index, and both filtering and
 * reading back the shown titles rely on that pairing. Typing in the field, or setting its text
 * from code, re-runs one filter that hides the cards that don't match and swaps the list for a
 * "not found" panel when nothing is left. A click asks the enclosing navigator to push a newly
 * created screen.
 */
#include "laporan_menu_page.h"

#include "checkout/checkout_prefs.h"
#include "report_menu_card.h"
#include "screens/shell/screen_catalog.h"
#include "services/permission_service.h"
#include "widgets/app_navigator.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Pairs a card with the condition for showing it. The feature key is tested first, and module and
// action count only when it is empty; a rule with all three empty, such as the one for "Laporan
// Saldo Stok", is shown to everyone.
struct CardRule {
    LaporanMenuPage::Card card;
    QString module; // empty: a shop feature or always
    // Read only together with a non-empty module, so an action on its own would restrict nothing.
    QString action;
    QString feature; // preference key, when the card follows a shop feature
};

// The table is a function-local static, built on the first call and kept for the rest of the
// program, so the returned reference stays valid. Row order is the order of the cards on screen.
const QList<CardRule> &cardRules()
{
    static const QList<CardRule> rules = {
        { { QStringLiteral("Laporan Pekerja"), QStringLiteral("Rekap omzet & komisi pekerja"), QStringLiteral("badge"),
              QStringLiteral("LaporanPekerjaPage") },
            {}, {}, QStringLiteral("toko_fitur_pekerja") },
        { { QStringLiteral("Laporan Salesman"), QStringLiteral("Rekap omzet & komisi salesman"),
              QStringLiteral("person_pin_circle"), QStringLiteral("LaporanSalesmanPage") },
            {}, {}, QStringLiteral("toko_fitur_salesman") },
        { { QStringLiteral("Laporan Omzet"), QStringLiteral("Rekap omzet berdasarkan interval tanggal"),
              QStringLiteral("insights"), QStringLiteral("LaporanOmzetPage") },
            QStringLiteral("laporan"), QStringLiteral("view_omzet"), {} },
        { { QStringLiteral("Buku Besar Zorvo"), QStringLiteral("Riwayat sesi buka/tutup kas & detail saldo"),
              QStringLiteral("account_balance_wallet"), QStringLiteral("LaporanBukuBesarZorvo") },
            {}, {}, {} },
        { { QStringLiteral("Produk Terlaris"), QStringLiteral("Urutan produk yang terjual terbanyak"),
              QStringLiteral("local_fire_department"), QStringLiteral("LaporanProdukTerlarisPage") },
            QStringLiteral("laporan"), QStringLiteral("view_produk_terlaris"), {} },
        { { QStringLiteral("Konsumen Terbanyak"), QStringLiteral("Pelanggan dengan transaksi terbanyak"),
              QStringLiteral("people"), QStringLiteral("LaporanKonsumenPage") },
            QStringLiteral("laporan"), QStringLiteral("view_konsumen"), {} },
        { { QStringLiteral("Laporan Biaya"), QStringLiteral("Pengeluaran berdasarkan interval tanggal"),
              QStringLiteral("money_off"), QStringLiteral("LaporanBiayaPage") },
            QStringLiteral("biaya"), QStringLiteral("read"), {} },
        { { QStringLiteral("Laporan Hutang Konsumen"), QStringLiteral("Rekap & detail transaksi hutang"),
              QStringLiteral("account_balance_wallet"), QStringLiteral("LaporanHutangPage") },
            QStringLiteral("hutang"), QStringLiteral("read"), {} },
        { { QStringLiteral("Frekuensi Belanja Konsumen"), QStringLiteral("Konsumen paling sering datang bertransaksi"),
              QStringLiteral("repeat"), QStringLiteral("LaporanFrekuensiPage") },
            QStringLiteral("laporan"), QStringLiteral("view_frekuensi"), {} },
        { { QStringLiteral("Laporan Jam Sibuk"), QStringLiteral("Analisis jam transaksi tersibuk"),
              QStringLiteral("schedule"), QStringLiteral("LaporanJamSibukPage") },
            QStringLiteral("laporan"), QStringLiteral("view_jam_sibuk"), {} },
        { { QStringLiteral("Laporan Pembelian"), QStringLiteral("Rekap pembelian barang dari supplier"),
              QStringLiteral("shopping_bag"), QStringLiteral("LaporanPembelianPage") },
            QStringLiteral("pembelian"), QStringLiteral("read"), {} },
        { { QStringLiteral("Laporan Retur Penjualan"), QStringLiteral("Rekap pengembalian barang dari pelanggan"),
              QStringLiteral("assignment_return"), QStringLiteral("LaporanReturJualPage") },
            QStringLiteral("retur"), QStringLiteral("view_jual"), {} },
        { { QStringLiteral("Laporan Retur Pembelian"), QStringLiteral("Rekap pengembalian barang ke supplier"),
              QStringLiteral("local_shipping"), QStringLiteral("LaporanReturBeliPage") },
            QStringLiteral("retur"), QStringLiteral("view_beli"), {} },
        { { QStringLiteral("Laporan Saldo Stok"), QStringLiteral("Saldo stok produk saat ini"),
              QStringLiteral("inventory"), QStringLiteral("LaporanSaldoStokPage") },
            {}, {}, {} },
        { { QStringLiteral("Laporan Mutasi Stok"), QStringLiteral("Riwayat keluar masuk stok"),
              QStringLiteral("compare_arrows"), QStringLiteral("LaporanMutasiStokPage") },
            {}, {}, {} },
        { { QStringLiteral("Laporan Keuntungan"), QStringLiteral("Analisis profit berdasarkan harga modal"),
              QStringLiteral("trending_up"), QStringLiteral("LaporanKeuntunganPage") },
            {}, {}, {} },
        { { QStringLiteral("Laporan Konsinyasi"), QStringLiteral("Analisis laba dan histori titipan barang"),
              QStringLiteral("storefront"), QStringLiteral("LaporanKonsinyasiPage") },
            {}, {}, {} },
        { { QStringLiteral("Laporan Sewa & Rental"),
              QStringLiteral("Rekap kontrak sewa, denda, jaminan, & unit terlaris"), QStringLiteral("autorenew"),
              QStringLiteral("LaporanSewaPage") },
            {}, {}, {} },
        { { QStringLiteral("Laporan Konversi Stok"), QStringLiteral("Log pemecahan satuan barang"),
              QStringLiteral("transform"), QStringLiteral("LaporanKonversiPage") },
            {}, {}, {} },
    };
    return rules;
}

} // namespace

// Conditions are evaluated here only, so a permission or feature changed later shows up when the
// page is constructed again, not in an open one.
LaporanMenuPage::LaporanMenuPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LaporanMenuPage"));
    for (const CardRule &rule : cardRules()) {
        // Starts as true so that a rule with neither feature nor module passes. For "Laporan
        // Biaya" the feature is empty and the module is "biaya", so the answer comes from
        // hasPermission("biaya", "read").
        bool allowed = true;
        if (!rule.feature.isEmpty())
            allowed = CheckoutPrefs::flag(rule.feature);
        else if (!rule.module.isEmpty())
            allowed = PermissionService::hasPermission(rule.module, rule.action);
        if (allowed)
            m_allowed << rule.card;
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("laporanMenuBar"));
    // The background rule selects by object name, so it must match the name set just above; it
    // colours the bar alone, while the second rule turns labels inside it white. The primary
    // colour is read once, at construction.
    bar->setStyleSheet(QStringLiteral("#laporanMenuBar { background: %1; } #laporanMenuBar QLabel { color: white; }")
                           .arg(LiveTheme::primary().name()));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 8, 12, 8);
    auto *back = new QPushButton(Icons::icon(QStringLiteral("arrow_back"), Qt::white, 22), QString(), bar);
    back->setObjectName(QStringLiteral("laporanMenuBack"));
    back->setFlat(true);
    back->setToolTip(QStringLiteral("Kembali"));
    PageBack::attach(back, this);
    barLayout->addWidget(back);
    auto *title = new QLabel(QStringLiteral("Laporan"), bar);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title->setFont(tf);
    barLayout->addWidget(title, 1);
    outer->addWidget(bar);

    auto *body = new QWidget(this);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(16, 12, 16, 12);
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("laporanMenuSearch"));
    m_search->setPlaceholderText(QStringLiteral("Cari laporan..."));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(38);
    m_search->addAction(
        Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 18), QLineEdit::LeadingPosition);
    // applySearch uses m_list and m_empty, which are created further down, so the field's text
    // must not change before the constructor has finished building them.
    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this] { applySearch(); }));
    col->addWidget(m_search);

    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("laporanMenuScroll"));
    // Lets the list widget follow the viewport's width; otherwise it would stay at its own size
    // hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget(scroll);
    auto *listCol = new QVBoxLayout(m_list);
    listCol->setContentsMargins(0, 8, 0, 8);
    listCol->setSpacing(6);
    m_heading = new QLabel(QStringLiteral("Semua Laporan"), m_list);
    m_heading->setObjectName(QStringLiteral("laporanMenuHeading"));
    QFont hf = m_heading->font();
    hf.setBold(true);
    m_heading->setFont(hf);
    listCol->addWidget(m_heading);
    // Appends exactly one button per entry of m_allowed, in the same order, so that m_cards[i]
    // belongs to m_allowed[i]. Skipping or reordering a card here would make the filter hide the
    // wrong ones.
    for (const Card &card : m_allowed) {
        QWidget *w = buildCard(card, m_list);
        m_cards << w;
        listCol->addWidget(w);
    }
    // Takes up the spare height so that a few remaining cards stay at the top instead of spreading
    // out.
    listCol->addStretch(1);
    // setWidget reparents m_list to the scroll area's viewport. applySearch depends on this when
    // it climbs two parents to reach the scroll area, so it must not run earlier.
    scroll->setWidget(m_list);
    col->addWidget(scroll, 1);

    m_empty = new QWidget(body);
    m_empty->setObjectName(QStringLiteral("laporanMenuEmpty"));
    auto *emptyCol = new QVBoxLayout(m_empty);
    auto *icon = new QLabel(m_empty);
    icon->setPixmap(Icons::pixmap(QStringLiteral("search_off"), QColor(0xbd, 0xbd, 0xbd), 72));
    icon->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(QStringLiteral("Laporan tidak ditemukan"), m_empty);
    text->setObjectName(QStringLiteral("laporanMenuEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #757575;"));
    emptyCol->addStretch(1);
    emptyCol->addWidget(icon);
    emptyCol->addWidget(text);
    emptyCol->addStretch(1);
    // Has the same stretch as the scroll area. Only one of the two is visible at a time, and a
    // hidden widget takes no layout space, so the visible one fills the rest of the page.
    col->addWidget(m_empty, 1);
    outer->addWidget(body, 1);
    // Sets the starting state: with an empty field every admitted card is shown and the "not
    // found" panel is hidden.
    applySearch();
}

// Makes the button for one card and wires its click. The object name is built from the screen
// name, for example "laporanMenu_LaporanOmzetPage".
QWidget *LaporanMenuPage::buildCard(const Card &card, QWidget *parent)
{
    QPushButton *button
        = reportMenuCard(QStringLiteral("laporanMenu_") + card.screen, card.icon, card.title, card.subtitle, parent);
    // Copied so that the click handler owns its string and doesn't depend on the card reference,
    // which is only a parameter of this call.
    const QString screen = card.screen;
    connect(button, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, screen] {
        // Looked up at click time, when the page has its place in the widget tree. Without a
        // navigator the click does nothing, and no screen is created.
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(ScreenCatalog::create(screen));
    }));
    return button;
}

// Goes through the field, so the filter runs by way of textChanged just as for typed text. Setting
// the text it already holds emits no signal.
void LaporanMenuPage::setSearchText(const QString &text)
{
    m_search->setText(text);
}

QStringList LaporanMenuPage::shownTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_cards.size(); ++i) {
        // isHidden reports the card's own hidden state, whereas isVisible would also be false
        // whenever the page itself is not on screen. The titles are therefore right even before
        // the page is shown.
        if (!m_cards[i]->isHidden())
            titles << m_allowed[i].title;
    }
    return titles;
}

// Matches the whole needle as one substring of the title or subtitle, ignoring case. "komisi"
// appears in no title but finds the Pekerja and Salesman cards through their subtitles, while
// "stok saldo" finds nothing because word order counts.
void LaporanMenuPage::applySearch()
{
    // Trimming makes a field holding only spaces act as empty, which shows all admitted cards.
    const QString needle = m_search->text().trimmed().toLower();
    int shown = 0;
    for (int i = 0; i < m_cards.size(); ++i) {
        const Card &c = m_allowed[i];
        const bool match
            = needle.isEmpty() || c.title.toLower().contains(needle) || c.subtitle.toLower().contains(needle);
        m_cards[i]->setHidden(!match);
        shown += match ? 1 : 0;
    }
    // The first parent is the viewport and the second the scroll area, so the whole scrolling
    // region disappears, not just its contents. This and the next line test the same count in
    // opposite ways, which keeps exactly one of list and panel unhidden.
    m_list->parentWidget()->parentWidget()->setHidden(shown == 0);
    m_empty->setHidden(shown != 0);
}
