/*
 * Shows rental contracts in two views over one set of loaded data: a tabbed list of cards and a
 * board of unit tiles. loadInitialData() reads the contracts, units and cash types into members,
 * and rebuild() turns those members, the selected tab, the search text and the view flag into what
 * is on screen. User input changes one of these and calls rebuild(), while pages and sheets opened
 * from here lead back to loadInitialData(). The data must be loaded before tiles or cards are
 * clicked, because a board tile refers to its contract by index in the loaded list.
 */
#include "sewa_aktif_page.h"

#include "database/db_error.h"
#include "database/row_values.h"
#include "rentals/sewa_contract.h"
#include "rentals/unit_board.h"
#include "repositories/base/base_transaksi_repository.h"
#include "screens/sales/detail_penjualan_page.h"
#include "screens/shell/screen_catalog.h"
#include "services/app_registry.h"
#include "sewa_actions.h"
#include "sewa_sheets.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/circular_progress.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"
#include "widgets/screen_guard.h"

#include <QAction>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The colours carry meaning across the page: orange marks rentals due today and unpaid balances,
// red marks late rentals and fines, green marks paid or returned, and indigo and teal mark the
// return and extend actions. Keep the summary rows, cards and tile sheet in step when changing
// one.
const QColor kBoardIndigo(0x3F, 0x51, 0xB5);
const QColor kOrange800(0xEF, 0x6C, 0x00);
const QColor kRed700(0xD3, 0x2F, 0x2F);
const QColor kGreen700(0x38, 0x8E, 0x3C);
const QColor kBoardTeal(0x00, 0x96, 0x88);
const QColor kGrey(0x75, 0x75, 0x75);

// Cards are real widgets with many children, so they are built 30 at a time as the user scrolls.
// The tile width and spacing feed the column arithmetic in updateBoardGrid(), and the width is
// also the delegate's fallback size.
constexpr int kCardBatch = 30;
constexpr int kTileMaxWidth = 210;
constexpr int kTileSpacing = 10;

// Only a null value yields the fallback. An empty string stored in the row is returned as it is,
// so a caller that passes "-" can still show blank text.
QString boardText(const Row &row, const char *key, const QString &fallback = {})
{
    const QVariant v = row.value(QLatin1String(key));
    return v.isNull() ? fallback : v.toString();
}

// Builds a style sheet colour whose alpha runs from 0 to 255, not 0 to 1. kBoardIndigo with alpha
// 30 becomes rgba(63,81,181,30), a tint of about 12 percent.
QString rgba(const QColor &c, int alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// Base for the text on this page. A caller that later sets its own style sheet replaces the one
// given here completely, so it has to repeat the text colour, as the payment pill and the summary
// counters do.
QLabel *label(const QString &name, const QString &content, QWidget *parent, bool bold = false,
    const QColor &color = QColor(0x21, 0x21, 0x21))
{
    auto *l = new QLabel(content, parent);
    l->setObjectName(name);
    // Names, invoice numbers and notes come from the database. QLabel would otherwise detect
    // markup in them and render it as rich text.
    l->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(color.name()));
    // The label lets mouse events through, so a click on the text reaches the card or summary row
    // beneath it. Without this, the text would cover part of the clickable area.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// The label is fixed to the icon's size and ignores the mouse for the same reason as label().
// buildSummaryListRow() enlarges it afterwards to draw a tinted square around the icon.
QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("sewaIcon"));
    l->setPixmap(Icons::pixmap(icon, color, size));
    l->setFixedSize(size, size);
    l->setStyleSheet(QStringLiteral("background:transparent;"));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// A filled button has a solid background with white icon and text, and hovers to a darker shade.
// An outlined one is white and derives its border and hover tint from the same colour, with alpha
// 120 and 20. Unlike the labels, these buttons keep their mouse events, so pressing one does not
// count as a tap on the card.
QPushButton *cardButton(
    const QString &name, const QString &caption, const QString &icon, const QColor &color, bool filled, QWidget *parent)
{
    auto *b = new QPushButton(Icons::icon(icon, filled ? QColor(Qt::white) : color, 16), caption, parent);
    b->setObjectName(name);
    b->setMinimumHeight(34);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(filled
            ? QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;padding:4px 8px;}"
                             "QPushButton:hover{background:%2;}")
                  .arg(color.name(), color.darker(115).name())
            : QStringLiteral("QPushButton{background:white;color:%1;border:1px solid %2;border-radius:6px;"
                             "padding:4px 8px;}QPushButton:hover{background:%3;}")
                  .arg(color.name(), rgba(color, 120), rgba(color, 20)));
    return b;
}

// A contract card: a tap outside its buttons opens the sale.
class SewaCard : public QFrame {
public:
    using QFrame::QFrame;
    // May be left empty, as the release handler checks it before calling. buildSewaCard() sets it
    // to open the detail page.
    std::function<void()> onTap;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // Accepting the press makes this widget receive the matching release, even when the
        // pointer has left the card by then.
        m_pressed = e->button() == Qt::LeftButton;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A tap needs a left press that began on this card and a left release still inside it, so
        // dragging off the card cancels the action. The flag is reset before the callback runs,
        // leaving no press pending when the callback changes the page.
        const bool tap = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        m_pressed = false;
        e->accept();
        if (tap && onTap)
            onTap();
    }

private:
    bool m_pressed = false;
};

// One tile of the unit board: the status dot and text, the unit's name and
// its price or renter, on a white card with a border in the status colour.
class UnitTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // updateBoardGrid() stores the computed size in this dynamic property. Until it has done
        // so the property reads as an invalid QSize, and the fallback is 210 by 200, that is 210 /
        // 1.05.
        const QSize s = property("tileSize").toSize();
        return s.isValid() ? s : QSize(kTileMaxWidth, int(kTileMaxWidth / 1.05));
    }

    // Draws from the top down for the status and the name, and from the bottom up for the detail
    // line, so the detail stays in place whether the name takes one line or two. The content comes
    // from the model's roles; the delegate itself keeps only the tile size.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QColor status = index.data(UnitBoardModel::StatusColorRole).value<QColor>();
        const QRectF r = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
        // The view uses one painter for many items, so the pen, brush, font and antialiasing set
        // here must be undone by the restore() at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QColor border = status;
        border.setAlphaF(0.4f);
        p->setPen(QPen(border, 1.5));
        p->setBrush(option.state & QStyle::State_MouseOver ? QColor(0xFA, 0xFA, 0xFA) : QColor(Qt::white));
        p->drawRoundedRect(r, 10, 10);

        // The text area is 12 px inside the tile. The status dot is 8 px wide at its left edge,
        // and the status text starts 14 px in, leaving a 6 px gap.
        const QRect inner = option.rect.adjusted(12, 12, -12, -12);
        QFont f = option.font;
        QFont bold = f;
        bold.setBold(true);
        const QFontMetrics fmBold(bold);
        // Status line.
        p->setPen(Qt::NoPen);
        p->setBrush(status);
        const int lineH = fmBold.height();
        p->drawEllipse(QPointF(inner.left() + 4, inner.top() + lineH / 2.0), 4, 4);
        p->setPen(status);
        p->setFont(bold);
        const QRect statusRect(inner.left() + 14, inner.top(), inner.width() - 14, lineH);
        p->drawText(statusRect, Qt::AlignLeft | Qt::AlignVCenter,
            fmBold.elidedText(
                index.data(UnitBoardModel::StatusTextRole).toString(), Qt::ElideRight, statusRect.width()));
        // Name, at most two lines.
        QFont name = bold;
        name.setPointSizeF(bold.pointSizeF() * 1.15);
        const QFontMetrics fmName(name);
        p->setFont(name);
        p->setPen(QColor(0x21, 0x21, 0x21));
        // Room for two lines is reserved by height only. The two lines are drawn separately below,
        // because the break is worked out by hand and the second line is elided.
        const QRect nameRect(inner.left(), statusRect.bottom() + 10, inner.width(), fmName.height() * 2 + 2);
        const QString nama = index.data(Qt::DisplayRole).toString();
        QString first = nama;
        QString second;
        if (fmName.horizontalAdvance(nama) > nameRect.width()) {
            // Break at the last space that fits, the rest elided on line two.
            int cut = nama.size();
            // Shortens the prefix one character at a time until it fits. In a tile too narrow for
            // a single character it ends at 0, leaving the first line empty and the whole name to
            // be elided on the second.
            while (cut > 0 && fmName.horizontalAdvance(nama.left(cut)) > nameRect.width())
                --cut;
            // Moves the break back to a space. If "Kamar Melati De" is what fits of "Kamar Melati
            // Deluxe 12", the last space is at 12, so the lines become "Kamar Melati" and "Deluxe
            // 12". With no space (-1), or only a leading one (0), the cut stays in the middle of
            // the word, since moving it would leave the first line empty.
            const int space = nama.left(cut).lastIndexOf(QLatin1Char(' '));
            if (space > 0)
                cut = space;
            first = nama.left(cut);
            second = fmName.elidedText(nama.mid(cut).trimmed(), Qt::ElideRight, nameRect.width());
        }
        p->drawText(QRect(nameRect.left(), nameRect.top(), nameRect.width(), fmName.height()), Qt::AlignLeft, first);
        if (!second.isEmpty())
            p->drawText(QRect(nameRect.left(), nameRect.top() + fmName.height(), nameRect.width(), fmName.height()),
                Qt::AlignLeft, second);
        // Price or renter at the bottom.
        const QFontMetrics fm(f);
        p->setFont(f);
        // A held unit gets darker text than a free one, so the detail of an occupied tile stands
        // out.
        p->setPen(index.data(UnitBoardModel::HeldRole).toBool() ? QColor(0x42, 0x42, 0x42) : kGrey);
        const QRect detail(inner.left(), inner.bottom() - fm.height(), inner.width(), fm.height());
        p->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(index.data(UnitBoardModel::DetailRole).toString(), Qt::ElideRight, detail.width()));
        p->restore();
    }
};

} // namespace

// Builds both views and the widgets they share, then connects the signals, and only then calls
// rebuild(). That order matters: rebuild() writes to the tabs, counters, stack pages, card layout
// and board without null checks.
SewaAktifPage::SewaAktifPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SewaAktifPage"));
    auth_ui::fillBackground(this, QColor(0xF5, 0xF6, 0xFA));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QColor barColor = LiveTheme::primary();
    QFrame *bar = auth_ui::topBar(QStringLiteral("Daftar Sewa & Pengembalian"), barColor, Qt::white, this);
    bar->setObjectName(QStringLiteral("sewaAppBar"));
    // The cast is unchecked and relies on topBar() giving the bar a QHBoxLayout. The horizontal
    // layout is needed to insert the back button at index 0, ahead of what the bar already holds.
    auto *barLayout = static_cast<QHBoxLayout *>(bar->layout());
    QToolButton *back = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), Qt::white, bar);
    back->setObjectName(QStringLiteral("sewaBack"));
    PageBack::attach(back, this);
    barLayout->insertWidget(0, back);
    m_viewSwitch
        = auth_ui::barAction(QStringLiteral("grid_view"), QStringLiteral("Papan Kamar / Unit"), Qt::white, bar);
    m_viewSwitch->setObjectName(QStringLiteral("sewaViewSwitch"));
    barLayout->addWidget(m_viewSwitch);
    QToolButton *refresh
        = auth_ui::barAction(QStringLiteral("refresh"), QStringLiteral("Segarkan Data"), Qt::white, bar);
    refresh->setObjectName(QStringLiteral("sewaRefresh"));
    barLayout->addWidget(refresh);
    column->addWidget(bar);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("sewaTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->setAutoFillBackground(true);
    // The tabs start without text because rebuild() writes the captions along with the counts.
    // Their positions are fixed: the captions, the summary rows, the empty messages and the filter
    // all rely on indexes 0 to 2.
    for (int i = 0; i < 3; ++i)
        m_tabs->addTab(QString());
    m_tabs->setStyleSheet(QStringLiteral("QTabBar{background:%1;}QTabBar::tab{background:%1;color:rgba(255,255,255,"
                                         "180);padding:10px 12px;border:none;border-bottom:3px solid %1;}"
                                         "QTabBar::tab:selected{color:white;font-weight:bold;border-bottom:3px "
                                         "solid white;}")
                              .arg(barColor.name()));
    column->addWidget(m_tabs);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("sewaTop"));
    auto *topCol = new QVBoxLayout(top);
    topCol->setContentsMargins(12, 12, 12, 8);
    topCol->setSpacing(10);
    auto *summary = new QFrame(top);
    summary->setObjectName(QStringLiteral("sewaSummary"));
    summary->setStyleSheet(
        QStringLiteral("#sewaSummary{background:white;border:1px solid #E0E0E0;border-radius:10px;}"));
    auto *summaryCol = new QVBoxLayout(summary);
    summaryCol->setContentsMargins(0, 4, 0, 4);
    summaryCol->setSpacing(0);
    auto divider = [summary] {
        auto *d = new QFrame(summary);
        d->setObjectName(QStringLiteral("sewaSummaryDivider"));
        d->setFixedHeight(1);
        d->setStyleSheet(QStringLiteral("background:#EEEEEE;border:none;"));
        return d;
    };
    // The counter label is handed back through the pointer argument, and rebuild() fills it. In
    // board mode the tab bar is hidden, so a tap here changes the selected tab without leaving the
    // board.
    summaryCol->addWidget(buildSummaryListRow(QStringLiteral("sewaSummaryAktif"), kBoardIndigo, &m_countAktifLabel,
        QStringLiteral("autorenew"), QStringLiteral("Sedang Disewa"), [this] { m_tabs->setCurrentIndex(0); }));
    summaryCol->addWidget(divider());
    summaryCol->addWidget(buildSummaryListRow(QStringLiteral("sewaSummaryTempo"), kOrange800, &m_countTempoLabel,
        QStringLiteral("today"), QStringLiteral("Tempo Hari Ini"), [this] { m_tabs->setCurrentIndex(1); }));
    summaryCol->addWidget(divider());
    // Late rentals have no tab of their own. This row and the one for today both select tab 1,
    // whose caption shows the sum of the two counts.
    summaryCol->addWidget(buildSummaryListRow(QStringLiteral("sewaSummaryTerlambat"), kRed700, &m_countTerlambatLabel,
        QStringLiteral("warning"), QStringLiteral("Terlambat"), [this] { m_tabs->setCurrentIndex(1); }));
    topCol->addWidget(summary);

    m_search = new QLineEdit(top);
    m_search->setObjectName(QStringLiteral("sewaSearch"));
    m_search->setPlaceholderText(QStringLiteral("Cari Nama Penyewa, No. HP, Faktur, atau Nama Barang..."));
    m_search->setMinimumHeight(40);
    m_search->addAction(Icons::icon(QStringLiteral("search"), kGrey), QLineEdit::LeadingPosition);
    m_clearSearch = m_search->addAction(Icons::icon(QStringLiteral("clear"), kGrey), QLineEdit::TrailingPosition);
    m_clearSearch->setObjectName(QStringLiteral("sewaSearchClearAction"));
    m_clearSearch->setToolTip(QStringLiteral("Hapus"));
    // QLineEdit creates its own button for a trailing action and offers no direct access to it.
    // The button is found among the objects associated with the action, skipping the line edit
    // itself, so that it can be given an object name.
    for (QObject *o : m_clearSearch->associatedObjects()) {
        if (auto *w = qobject_cast<QWidget *>(o); w && w != m_search)
            w->setObjectName(QStringLiteral("sewaSearchClear"));
    }
    m_clearSearch->setVisible(false);
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit{background:white;border:1px solid #E0E0E0;border-radius:8px;padding:0 6px;}"));
    topCol->addWidget(m_search);
    column->addWidget(top);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("sewaBody"));

    m_spinner = new QWidget(m_body);
    m_spinner->setObjectName(QStringLiteral("sewaLoading"));
    auto *spinCol = new QVBoxLayout(m_spinner);
    auto *spin = new CircularProgress(m_spinner);
    spin->setObjectName(QStringLiteral("sewaSpinner"));
    spin->setColor(barColor);
    spinCol->addWidget(spin, 0, Qt::AlignCenter);
    m_body->addWidget(m_spinner);

    m_listArea = new QScrollArea(m_body);
    m_listArea->setObjectName(QStringLiteral("sewaList"));
    m_listArea->setWidgetResizable(true);
    m_listArea->setFrameShape(QFrame::NoFrame);
    m_listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *cardsHolder = new QWidget(m_listArea);
    cardsHolder->setObjectName(QStringLiteral("sewaCards"));
    cardsHolder->setStyleSheet(QStringLiteral("#sewaCards{background:transparent;}"));
    m_cards = new QVBoxLayout(cardsHolder);
    m_cards->setContentsMargins(12, 4, 12, 12);
    m_cards->setSpacing(10);
    // The stretch must stay the last item of this layout. It pushes a short list to the top,
    // appendCards() inserts in front of it, and rebuildList() removes items until it alone is
    // left.
    m_cards->addStretch(1);
    m_listArea->setWidget(cardsHolder);
    m_listArea->viewport()->setAutoFillBackground(false);
    connect(
        m_listArea->verticalScrollBar(), &QScrollBar::valueChanged, this, ScreenGuard::slot(this, [this](int value) {
            // Adds the next batch before the end is reached: with a maximum of 3000, loading
            // starts at 2600. Once all contracts have cards, appendCards() does nothing, so
            // repeated calls near the bottom cost little.
            if (value >= m_listArea->verticalScrollBar()->maximum() - 400)
                appendCards(m_cardsBuilt + kCardBatch);
        }));
    m_body->addWidget(m_listArea);

    m_empty = new QWidget(m_body);
    m_empty->setObjectName(QStringLiteral("sewaEmpty"));
    auto *emptyCol = new QVBoxLayout(m_empty);
    emptyCol->addStretch(1);
    emptyCol->addWidget(
        iconLabel(QStringLiteral("inventory_2"), QColor(0xBD, 0xBD, 0xBD), 64, m_empty), 0, Qt::AlignHCenter);
    m_emptyText = label(QStringLiteral("sewaEmptyText"), QString(), m_empty, false, kGrey);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    emptyCol->addWidget(m_emptyText);
    emptyCol->addStretch(2);
    m_body->addWidget(m_empty);

    m_boardPage = new QWidget(m_body);
    m_boardPage->setObjectName(QStringLiteral("sewaBoardPage"));
    auto *boardCol = new QVBoxLayout(m_boardPage);
    boardCol->setContentsMargins(12, 4, 12, 12);
    // A view does not take ownership of its model or its delegate. The page is the parent of the
    // first and the board of the second, so both are released with them.
    m_boardModel = new UnitBoardModel(this);
    m_board = new QListView(m_boardPage);
    m_board->setObjectName(QStringLiteral("sewaBoard"));
    m_board->setModel(m_boardModel);
    m_board->setItemDelegate(new UnitTileDelegate(m_board));
    m_board->setViewMode(QListView::IconMode);
    m_board->setResizeMode(QListView::Adjust);
    m_board->setMovement(QListView::Static);
    // This lets the view reuse one size hint for all tiles. It holds because sizeHint() ignores
    // the index, and it would stop holding if tiles were given individual heights.
    m_board->setUniformItemSizes(true);
    m_board->setSelectionMode(QAbstractItemView::NoSelection);
    m_board->setFrameShape(QFrame::NoFrame);
    m_board->setMouseTracking(true);
    m_board->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_board->viewport()->setAutoFillBackground(false);
    m_board->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    connect(m_board, &QListView::clicked, this,
        ScreenGuard::slot(this, [this](const QModelIndex &index) { openTile(index.row()); }));
    boardCol->addWidget(m_board, 1);
    m_boardEmpty = label(QStringLiteral("sewaBoardEmpty"), QStringLiteral("Belum ada unit / kamar sewa terdaftar"),
        m_boardPage, false, QColor(0x9E, 0x9E, 0x9E));
    m_boardEmpty->setAlignment(Qt::AlignCenter);
    boardCol->addWidget(m_boardEmpty, 1);
    m_body->addWidget(m_boardPage);
    column->addWidget(m_body, 1);

    // The signals are connected after all widgets exist. Adding the first tab already emits
    // currentChanged, and an earlier connection would have called rebuild() on a half-built page.
    connect(m_viewSwitch, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        m_showRoomBoard = !m_showRoomBoard;
        rebuild();
    }));
    connect(refresh, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { loadInitialData(); }));
    connect(m_tabs, &QTabBar::currentChanged, this, ScreenGuard::slot(this, [this] { rebuild(); }));
    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this](const QString &t) {
        m_clearSearch->setVisible(!t.isEmpty());
        rebuild();
    }));
    connect(m_clearSearch, &QAction::triggered, this, ScreenGuard::slot(this, [this] { m_search->clear(); }));

    auth_ui::setUpButtons(this);
    rebuild();
    // A zero timer runs once control is back in the event loop, so the constructor returns without
    // waiting for the database.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadInitialData(); }));
}

int SewaAktifPage::selectedTab() const
{
    return m_tabs->currentIndex();
}

// Returns copies of the contracts that match the current tab and search text, in the order in
// which the filter yields their indexes. The result depends on the clock, so a rental can change
// tabs between two calls without its data changing.
Rows SewaAktifPage::filteredList() const
{
    Rows out;
    for (int i : SewaStatus::filtered(m_daftarSewa, selectedTab(), m_search->text(), SewaContract::now()))
        out.append(m_daftarSewa.at(i));
    return out;
}

// The single way in for fresh data, used at start, by the refresh button and after pages or sheets
// that may have changed a contract. It rebuilds twice: once to select the spinner page and once to
// show the outcome.
void SewaAktifPage::loadInitialData()
{
    m_isLoading = true;
    rebuild();
    try {
        BaseTransaksiRepository &repo = AppRegistry::current()->get<BaseTransaksiRepository>();
        // The three lists are read into locals first. If a later query throws, the members still
        // hold the previous set, so contracts and units from different loads are not mixed.
        Rows daftar = repo.getDaftarSewa(QStringLiteral("semua"));
        Rows units = repo.getUnitSewaMasterList();
        Rows kas = repo.getJenisKas();
        // The counts must be taken before the list is moved into the member, as the local is not
        // to be relied on afterwards.
        const SewaStatus::Counts counts = SewaStatus::count(daftar, SewaContract::now());
        m_daftarSewa = std::move(daftar);
        m_unitSewaList = std::move(units);
        m_jenisKasList = std::move(kas);
        // The first cash type becomes the default for the sheets. With an empty list, or a null
        // name in the first row, the earlier default is kept.
        if (!m_jenisKasList.isEmpty())
            m_defaultJenisKas = boardText(m_jenisKasList.first(), "nama", m_defaultJenisKas);
        m_counts = counts;
    } catch (...) {
        // A failed load is only logged. Execution continues below, so the spinner goes away and
        // the page shows the data of the last successful load.
        qDebug().noquote() << QStringLiteral("[SewaAktifPage] Error loading data: ")
                + errorText(std::current_exception());
    }
    m_isLoading = false;
    rebuild();
}

// A push button is used as a container, with labels laid out inside it that let the mouse through,
// so the full row acts as one button. The count pointer must not be null, because the new label is
// written through it.
QWidget *SewaAktifPage::buildSummaryListRow(const QString &name, const QColor &color, QLabel **count,
    const QString &icon, const QString &caption, std::function<void()> onTap)
{
    auto *row = new QPushButton(this);
    row->setObjectName(name);
    row->setCursor(Qt::PointingHandCursor);
    row->setFlat(true);
    // A push button takes its size from its own text and icon, not from the layout placed inside
    // it. The 46 px are the 34 px icon square plus the 6 px margins above and below.
    row->setMinimumHeight(46);
    row->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;text-align:left;}"
                                      "QPushButton:hover{background:#FAFAFA;}"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(12, 6, 12, 6);
    h->setSpacing(12);
    auto *square = iconLabel(icon, color, 20, row);
    square->setFixedSize(34, 34);
    square->setAlignment(Qt::AlignCenter);
    square->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(rgba(color, 30)));
    h->addWidget(square);
    h->addWidget(label(name + QStringLiteral("Label"), caption, row, true, QColor(0x42, 0x42, 0x42)), 1);
    *count = label(name + QStringLiteral("Count"), QStringLiteral("0"), row, true, color);
    (*count)->setAlignment(Qt::AlignCenter);
    (*count)->setMinimumWidth(36);
    (*count)->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:10px;padding:2px 10px;")
                                .arg(color.name(), rgba(color, 30)));
    h->addWidget(*count);
    h->addWidget(iconLabel(QStringLiteral("chevron_right"), QColor(0xBD, 0xBD, 0xBD), 20, row));
    connect(row, &QPushButton::clicked, this, ScreenGuard::slot(this, std::move(onTap)));
    return row;
}

// Brings the widgets into line with the current state and may be called at any time after
// construction. Captions and counters are refreshed even while loading, but they count all loaded
// contracts and ignore the search text.
void SewaAktifPage::rebuild()
{
    m_tabs->setTabText(0, QStringLiteral("Sedang Disewa (%1)").arg(m_counts.aktif));
    // With 2 rentals due today and 3 late ones, the caption reads "Jatuh Tempo (5)".
    m_tabs->setTabText(1, QStringLiteral("Jatuh Tempo (%1)").arg(m_counts.tempoHariIni + m_counts.terlambat));
    m_tabs->setTabText(2, QStringLiteral("Riwayat Selesai"));
    m_countAktifLabel->setText(QString::number(m_counts.aktif));
    m_countTempoLabel->setText(QString::number(m_counts.tempoHariIni));
    m_countTerlambatLabel->setText(QString::number(m_counts.terlambat));
    m_tabs->setVisible(!m_showRoomBoard);
    m_viewSwitch->setIcon(
        Icons::icon(m_showRoomBoard ? QStringLiteral("view_list") : QStringLiteral("grid_view"), Qt::white));
    m_viewSwitch->setToolTip(
        m_showRoomBoard ? QStringLiteral("Tampilan Daftar Kontrak") : QStringLiteral("Papan Kamar / Unit"));
    // During a load the cards and tiles are left untouched behind the spinner. The rebuild at the
    // end of loadInitialData() replaces them.
    if (m_isLoading) {
        m_body->setCurrentWidget(m_spinner);
        return;
    }
    if (m_showRoomBoard)
        rebuildBoard();
    else
        rebuildList();
}

// Discards the old cards, takes a new snapshot of the filtered contracts and builds only the first
// batch. m_shown, m_shownAt and m_cardsBuilt belong together and must be reset together, since
// appendCards() continues from them while scrolling.
void SewaAktifPage::rebuildList()
{
    // Stops at one item, which is the trailing stretch.
    while (m_cards->count() > 1) {
        QLayoutItem *item = m_cards->takeAt(0);
        // Later: the click that led here may still be running in a card.
        if (QWidget *w = item->widget()) {
            // A widget waiting for deleteLater() still exists until the event loop runs, so it is
            // hidden first to keep it from showing among the new cards. takeAt() hands over the
            // layout item, which must be deleted separately and does not own the widget.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_shown = filteredList();
    // One time is kept for all batches, so cards added by later scrolling get their deadline
    // badges by the same clock as those built first.
    m_shownAt = SewaContract::now();
    m_cardsBuilt = 0;
    if (m_shown.isEmpty()) {
        static const char *const kEmpty[] = { "Tidak ada barang yang sedang disewa",
            "Tidak ada sewa yang jatuh tempo / terlambat", "Belum ada riwayat sewa yang selesai" };
        // The bound keeps the array access valid for any index, including the -1 that a tab bar
        // reports when it has no current tab.
        m_emptyText->setText(QString::fromUtf8(kEmpty[qBound(0, selectedTab(), 2)]));
        m_body->setCurrentWidget(m_empty);
        return;
    }
    appendCards(kCardBatch);
    m_listArea->verticalScrollBar()->setValue(0);
    m_body->setCurrentWidget(m_listArea);
}

// Builds cards until upTo of them exist, counted from the start of the list rather than from the
// last batch. With 75 contracts, the calls for 30, 60 and 90 leave 30, 60 and 75 cards.
void SewaAktifPage::appendCards(int upTo)
{
    const int end = qMin(upTo, int(m_shown.size()));
    for (; m_cardsBuilt < end; ++m_cardsBuilt) {
        QWidget *card = buildSewaCard(m_shown.at(m_cardsBuilt), m_shownAt);
        // The position before the last item keeps the stretch at the end and the cards in list
        // order.
        m_cards->insertWidget(m_cards->count() - 1, card);
        card->show();
    }
}

// Creates one card that keeps its own copy of the contract in its button handlers, so reloading
// the list does not disturb a card still in use. The deadline badge, computed for the given time,
// also sets the colour of the card's border.
QWidget *SewaAktifPage::buildSewaCard(const Row &contract, const QDateTime &now)
{
    const SewaStatus::Badge badge = SewaStatus::deadlineBadge(contract, now);
    const QString state = SewaStatus::state(contract);
    const bool selesai = state == QLatin1String("selesai");
    auto *card = new SewaCard(m_listArea->widget());
    card->setObjectName(QStringLiteral("sewaCard"));
    card->setProperty("sewaId", contract.value(QStringLiteral("id")));
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(QStringLiteral("#sewaCard{background:white;border:1.5px solid %1;border-radius:10px;}")
                            .arg(rgba(badge.color, 110)));
    const qint64 id = rowval::textform::integer(contract.value(QStringLiteral("id")));
    // The tap keeps only the id, because the detail page is opened by sale id. The buttons further
    // down capture the contract itself, which their actions need.
    card->onTap = ScreenGuard::slot(this, [this, id] { openDetail(id); });
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(6);

    auto *head = new QHBoxLayout;
    head->addWidget(
        label(QStringLiteral("sewaCardFaktur"), boardText(contract, "no_faktur", QStringLiteral("-")), card, true), 1);
    auto *badgeBox = new QFrame(card);
    badgeBox->setObjectName(QStringLiteral("sewaCardBadge"));
    badgeBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    badgeBox->setStyleSheet(QStringLiteral("#sewaCardBadge{background:%1;border-radius:6px;}").arg(badge.bg.name()));
    auto *badgeRow = new QHBoxLayout(badgeBox);
    badgeRow->setContentsMargins(8, 3, 8, 3);
    badgeRow->setSpacing(4);
    badgeRow->addWidget(iconLabel(badge.icon, badge.color, 14, badgeBox));
    QLabel *badgeText = label(QStringLiteral("sewaCardBadgeText"), badge.label, badgeBox, true, badge.color);
    QFont bf = badgeText->font();
    bf.setPointSizeF(bf.pointSizeF() * 0.85);
    badgeText->setFont(bf);
    badgeRow->addWidget(badgeText);
    head->addWidget(badgeBox);
    col->addLayout(head);

    auto *who = new QHBoxLayout;
    who->setSpacing(6);
    who->addWidget(iconLabel(QStringLiteral("person"), kGrey, 16, card));
    who->addWidget(label(QStringLiteral("sewaCardPenyewa"),
                       boardText(contract, "nama", QStringLiteral("Pelanggan")) + QStringLiteral(" \u2022 ")
                           + boardText(contract, "no_hp", QStringLiteral("-")),
                       card, false, QColor(0x42, 0x42, 0x42)),
        1);
    // Anything above zero is shown as an open balance in orange. Zero and negative amounts both
    // count as paid and show "LUNAS".
    const double sisa = SewaStatus::sisaBayar(contract);
    QLabel *pill = label(QStringLiteral("sewaCardBayar"),
        sisa > 0 ? QStringLiteral("SISA DP: ") + SewaStatus::rupiah(sisa) : QStringLiteral("LUNAS"), card, true,
        sisa > 0 ? kOrange800 : kGreen700);
    pill->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:6px;padding:2px 8px;")
                            .arg((sisa > 0 ? kOrange800 : kGreen700).name(),
                                sisa > 0 ? QStringLiteral("#FFF3E0") : QStringLiteral("#E8F5E9")));
    who->addWidget(pill);
    col->addLayout(who);

    auto *jaminan = new QHBoxLayout;
    jaminan->setSpacing(6);
    jaminan->addWidget(iconLabel(QStringLiteral("shield"), kGrey, 16, card));
    const QString detail = boardText(contract, "detail_jaminan");
    jaminan->addWidget(label(QStringLiteral("sewaCardJaminan"),
                           QStringLiteral("Jaminan: ") + boardText(contract, "jenis_jaminan", QStringLiteral("-"))
                               + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')')),
                           card, false, QColor(0x61, 0x61, 0x61)),
        1);
    col->addLayout(jaminan);

    // The photo row is optional: a null result means that nothing is added, and the card closes up
    // without a gap.
    if (QWidget *foto = buildFotoDokumentasiRow(contract, card))
        col->addWidget(foto);

    auto *rule = new QFrame(card);
    rule->setObjectName(QStringLiteral("sewaCardDivider"));
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background:#EEEEEE;border:none;"));
    col->addWidget(rule);
    for (const Row &line : SewaStatus::rentalLines(contract)) {
        auto *row = new QHBoxLayout;
        // Trimming makes a serial number of only spaces count as none, so no empty "[SN: ]" is
        // shown.
        const QString sn = boardText(line, "serial_number").trimmed();
        QLabel *item = label(QStringLiteral("sewaCardItem"),
            SewaStatus::lineText(line) + (sn.isEmpty() ? QString() : QStringLiteral(" [SN: ") + sn + QLatin1Char(']')),
            card);
        item->setWordWrap(true);
        row->addWidget(item, 1);
        row->addWidget(label(QStringLiteral("sewaCardItemSubtotal"),
            SewaStatus::rupiah(line.value(QStringLiteral("subtotal"))), card, true));
        col->addLayout(row);
    }

    auto *times = new QFrame(card);
    times->setObjectName(QStringLiteral("sewaCardTimes"));
    times->setAttribute(Qt::WA_TransparentForMouseEvents);
    times->setStyleSheet(QStringLiteral("#sewaCardTimes{background:#F5F5F5;border-radius:8px;}"));
    auto *timesCol = new QVBoxLayout(times);
    timesCol->setContentsMargins(10, 8, 10, 8);
    timesCol->setSpacing(4);
    // Adds a caption on the left and its value on the right, separated by a stretch. It captures
    // by reference, which is fine because it is only called within this method.
    auto timeRow = [&](const QString &name, const QString &caption, const QString &value, const QColor &color) {
        auto *r = new QHBoxLayout;
        r->addWidget(label(name + QStringLiteral("Label"), caption, times, false, kGrey));
        r->addStretch(1);
        r->addWidget(label(name, value, times, true, color));
        timesCol->addLayout(r);
    };
    timeRow(QStringLiteral("sewaCardAmbil"), QStringLiteral("Waktu Ambil:"),
        SewaStatus::formatDateTime(contract.value(QStringLiteral("waktu_ambil_sewa"))), QColor(0x42, 0x42, 0x42));
    timeRow(QStringLiteral("sewaCardBatas"), QStringLiteral("Batas Kembali:"),
        SewaStatus::formatDateTime(contract.value(QStringLiteral("waktu_kembali_rencana"))), kBoardIndigo);
    if (selesai)
        timeRow(QStringLiteral("sewaCardKembali"), QStringLiteral("Dikembalikan:"),
            SewaStatus::formatDateTime(contract.value(QStringLiteral("waktu_kembali_aktual"))), kGreen700);
    // The fine line depends on the amount alone, not on the contract being finished.
    const double denda = rowval::textform::real(contract.value(QStringLiteral("denda_sewa")));
    if (denda > 0)
        timeRow(QStringLiteral("sewaCardDenda"), QStringLiteral("Denda Dibayar:"), SewaStatus::rupiah(denda), kRed700);
    col->addWidget(times);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton *wa = cardButton(QStringLiteral("sewaWaButton"),
        selesai ? QStringLiteral("WA Bukti") : QStringLiteral("Ingatkan WA"), QStringLiteral("chat"),
        QColor(0x2E, 0x7D, 0x32), false, card);
    QPushButton *cetak = cardButton(QStringLiteral("sewaCetakButton"),
        selesai ? QStringLiteral("Cetak Bukti") : QStringLiteral("Cetak Struk"), QStringLiteral("print"),
        QColor(0x42, 0x42, 0x42), false, card);
    connect(wa, &QPushButton::clicked, this,
        ScreenGuard::slot(this, [this, contract] { kirimWaPengingat(this, contract); }));
    connect(cetak, &QPushButton::clicked, this,
        ScreenGuard::slot(this, [this, contract] { cetakUlangKontrak(this, contract); }));
    buttons->addWidget(wa, 1);
    buttons->addWidget(cetak, 1);
    // Extending and returning are offered only for the exact state "aktif". Other states, not just
    // "selesai", get a card with the message and print buttons alone.
    if (state == QLatin1String("aktif")) {
        QPushButton *perpanjang = cardButton(QStringLiteral("sewaPerpanjangButton"), QStringLiteral("Perpanjang"),
            QStringLiteral("more_time"), kBoardTeal, true, card);
        QPushButton *kembali = cardButton(QStringLiteral("sewaKembaliButton"), QStringLiteral("Kembali"),
            QStringLiteral("assignment_return"), kBoardIndigo, true, card);
        connect(perpanjang, &QPushButton::clicked, this,
            ScreenGuard::slot(this, [this, contract] { showPerpanjangModal(contract); }));
        connect(kembali, &QPushButton::clicked, this,
            ScreenGuard::slot(this, [this, contract] { showPengembalianModal(contract); }));
        buttons->addWidget(perpanjang, 1);
        buttons->addWidget(kembali, 1);
    }
    col->addLayout(buttons);
    return card;
}

// Rebuilds all tiles from the units and contracts, narrowed by the search text but not by the
// selected tab. The tiles hold indexes into m_daftarSewa, so they have to be rebuilt after that
// list is replaced and before the board is used again.
void SewaAktifPage::rebuildBoard()
{
    m_boardModel->setTiles(UnitBoard::build(m_unitSewaList, m_daftarSewa, m_search->text(), SewaContract::now()));
    const bool empty = m_boardModel->rowCount() == 0;
    m_board->setVisible(!empty);
    m_boardEmpty->setVisible(empty);
    m_body->setCurrentWidget(m_boardPage);
    updateBoardGrid();
}

void SewaAktifPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateBoardGrid();
}

void SewaAktifPage::updateBoardGrid()
{
    // As many columns of at most 210 px as fit, 10 px apart, width:height 1.05.
    const int width = qMax(100, m_board->viewport()->width() - 1);
    // Divides the width by 220, a tile plus its gap, and rounds up. A width of 640 gives 859 / 220
    // = 3 columns and tiles of (640 - 20) / 3 = 206 by 196 px; at 661 the division reaches 4.
    const int columns = qMax(1, (width + kTileSpacing + kTileMaxWidth - 1) / (kTileMaxWidth + kTileSpacing));
    const int tileW = (width - kTileSpacing * (columns - 1)) / columns;
    const int tileH = int(tileW / 1.05);
    // The gap is part of the grid cell set on the next line, so 206 by 196 tiles get cells of 216
    // by 206. Spacing in the view as well would add to it.
    m_board->setSpacing(0);
    m_board->setGridSize(QSize(tileW + kTileSpacing, tileH + kTileSpacing));
    // The delegate must learn the new size before the layout runs, since its size hint reads the
    // property. Comparing first avoids a full layout when nothing changed, such as on a search
    // keystroke or a change of height only.
    if (QAbstractItemDelegate *d = m_board->itemDelegate();
        d && d->property("tileSize").toSize() != QSize(tileW, tileH)) {
        d->setProperty("tileSize", QSize(tileW, tileH));
        m_board->doItemsLayout();
    }
}

// Without a navigator the method returns before creating the page, so no ownerless widget is left
// behind.
void SewaAktifPage::openDetail(qint64 id)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    auto *page = new DetailPenjualanPage(id);
    // The list is reloaded when the detail page is destroyed, whatever happened on it. As this
    // page is the connection's receiver, the connection ends if this page is destroyed first.
    connect(page, &QObject::destroyed, this, ScreenGuard::slot(this, [this] { loadInitialData(); }));
    nav->push(page);
}

// Chooses the action by the tile's state: a held unit opens the sheet for its contract, a free
// unit in stock opens the sales page, and a free unit without stock does nothing.
void SewaAktifPage::openTile(int row)
{
    if (row < 0 || row >= m_boardModel->rowCount())
        return;
    const UnitBoard::Tile &tile = m_boardModel->tile(row);
    if (tile.held()) {
        // holder is an index into m_daftarSewa, valid because the tiles were built from the list
        // now loaded.
        showTileSheet(m_daftarSewa.at(tile.holder));
        return;
    }
    if (tile.stock <= 0)
        return;
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    QWidget *page = ScreenCatalog::create(
        window()->width() > 700 ? QStringLiteral("PenjualanLandscapePage") : QStringLiteral("PenjualanPage"));
    connect(page, &QObject::destroyed, this, ScreenGuard::slot(this, [this] { loadInitialData(); }));
    nav->push(page);
}

// Opens a window-modal sheet without blocking, so this method returns while the sheet is still
// visible. The actions therefore hold copies of the contract, not the reference passed in, which
// points into a list that a reload replaces.
void SewaAktifPage::showTileSheet(const Row &contract)
{
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("sewaTileSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(boardText(contract, "no_faktur", QStringLiteral("-")));
    auto *col = new QVBoxLayout(sheet);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(6);
    col->addWidget(label(QStringLiteral("sewaTileSheetTitle"),
        boardText(contract, "no_faktur", QStringLiteral("-")) + QStringLiteral(" \u2022 ")
            + boardText(contract, "nama", QStringLiteral("Penyewa")),
        sheet, true));
    auto entry = [&](const QString &name, const QString &icon, const QColor &color, const QString &caption,
                     std::function<void(SewaAktifPage *)> act) {
        auto *b = new QPushButton(Icons::icon(icon, color, 20), caption, sheet);
        b->setObjectName(name);
        b->setMinimumHeight(44);
        b->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:6px 12px;border:none;"
                                        "background:transparent;}QPushButton:hover{background:#F5F5F5;}"));
        // The sheet and the action are captured by value because the handler runs long after this
        // lambda and its arguments are gone. The sheet is closed first so that the next one does
        // not open on top of it; delete-on-close is deferred, so the running handler can still
        // finish.
        connect(b, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, sheet, act] {
            sheet->close();
            act(this);
        }));
        col->addWidget(b);
    };
    entry(QStringLiteral("sewaTilePerpanjang"), QStringLiteral("more_time"), kBoardTeal,
        QStringLiteral("Perpanjang Sewa"), [contract](SewaAktifPage *p) { p->showPerpanjangModal(contract); });
    entry(QStringLiteral("sewaTileCheckout"), QStringLiteral("assignment_return"), kBoardIndigo,
        QStringLiteral("Selesaikan / Check-out"), [contract](SewaAktifPage *p) { p->showPengembalianModal(contract); });
    entry(QStringLiteral("sewaTileWa"), QStringLiteral("chat"), QColor(0x2E, 0x7D, 0x32),
        QStringLiteral("Ingatkan via WhatsApp"), [contract](SewaAktifPage *p) { kirimWaPengingat(p, contract); });
    sheet->setMinimumWidth(360);
    sheet->open();
}

// Gives the sheets copies of the cash types and the default, so a reload behind an open sheet does
// not change the choices it was given.
SewaSheetContext SewaAktifPage::sheetContext() const
{
    SewaSheetContext c;
    c.jenisKasList = m_jenisKasList;
    c.defaultJenisKas = m_defaultJenisKas;
    return c;
}

// The reload passed as callback brings the counts, cards and tiles up to date after a return,
// since this page does not patch the single contract in place. showPerpanjangModal() works the
// same way for an extension.
void SewaAktifPage::showPengembalianModal(const Row &contract)
{
    showPengembalianSheet(this, contract, sheetContext(), ScreenGuard::slot(this, [this] { loadInitialData(); }));
}

void SewaAktifPage::showPerpanjangModal(const Row &contract)
{
    showPerpanjangSheet(this, contract, sheetContext(), ScreenGuard::slot(this, [this] { loadInitialData(); }));
}
