/*
 * Shows the customers with outstanding debt as a painted list under a red total card, and opens a
 * customer's detail page on click. A load reads the rows from the repository and puts them in the
 * HutangModel, while the search box only changes the model's query. After either one,
 * refreshState() works out what is visible from m_isLoading, totalCount() and rowCount(), so it
 * has to follow a change to any of these. The delegate paints the cards from the model's roles.
 * When a detail page is destroyed the rows are read again, so the list does not lag behind changes
 * made there.
 */
#include "hutang_page.h"

#include "detail_hutang_page.h"
#include "formats/rupiah.h"
#include "repositories/base/base_laporan_repository.h"
#include "sales_history/hutang_model.h"
#include "screens/cash/cash_ui.h"
#include "services/app_registry.h"
#include "widgets/app_navigator.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the summary card and the debt chip, so both show the same red.
const QColor kDebtRed(0xc6, 0x28, 0x28);

// Paints one customer card. It keeps no state of its own, so a single instance serves all rows,
// and the texts come from the model's roles at paint time.
class HutangDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The height must stay the same for all rows, because the list is set to uniform item
        // sizes. The 80 pixels are a 72-pixel card with a margin of 4 above and below.
        return QSize(option.rect.width(), 80);
    }

    // The avatar is placed from the left edge, the chip and chevron from the right, and the name
    // and phone number get the width in between. Positions start from option.rect, since the view
    // paints its rows with one painter at different offsets.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view goes on using this painter for other rows, so the pen, brush, font and render
        // hint are put back by restore() at the end. An early return added below would have to
        // restore as well.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(12, 4, -12, -4);
        p->setPen(QPen(QColor(0xe0, 0xe0, 0xe0)));
        p->setBrush(option.state & QStyle::State_MouseOver ? QColor(0xf5, 0xf8, 0xff) : QColor(Qt::white));
        p->drawRoundedRect(card, 10, 10);
        const QRect avatar(card.left() + 14, card.center().y() - 22, 44, 44);
        p->setPen(Qt::NoPen);
        p->setBrush(LiveTheme::primary().lighter(170));
        p->drawEllipse(avatar);
        QFont bold = option.font;
        bold.setBold(true);
        QFont big = bold;
        big.setPointSizeF(big.pointSizeF() * 1.3);
        p->setFont(big);
        p->setPen(LiveTheme::primary());
        p->drawText(avatar, Qt::AlignCenter, index.data(HutangModel::AvatarRole).toString());
        const int textLeft = avatar.right() + 14;
        const int chipWidth = 170;
        // In a 600-pixel row card.right() is 587 and textLeft is 83, so the text is 587 - 83 - 170
        // - 40 = 294 wide and ends at 376. The widest chip starts at 587 - 40 - 170 = 377,
        // directly after it. Changing chipWidth or the 40 here without the chip below would make
        // them collide.
        const QRect textArea(textLeft, card.top() + 12, card.right() - textLeft - chipWidth - 40, card.height() - 24);
        p->setFont(bold);
        p->setPen(QColor(0x21, 0x21, 0x21));
        const QFontMetrics bm(bold);
        p->drawText(QRect(textArea.left(), textArea.top(), textArea.width(), bm.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            bm.elidedText(index.data(HutangModel::NamaRole).toString(), Qt::ElideRight, textArea.width()));
        const QPixmap phone = Icons::pixmap(QStringLiteral("phone"), QColor(0x75, 0x75, 0x75), 14);
        const int py = textArea.top() + bm.height() + 6;
        p->drawPixmap(textArea.left(), py + 2, phone);
        p->setFont(option.font);
        p->setPen(QColor(0x75, 0x75, 0x75));
        // The 18 pixels are the 14-pixel phone icon plus a gap of 4. They come off the elide width
        // too, or a long number would be cut instead of ending in dots.
        p->drawText(QRect(textArea.left() + 18, py, textArea.width() - 18, bm.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(option.font)
                .elidedText(index.data(HutangModel::NoHpRole).toString(), Qt::ElideRight, textArea.width() - 18));
        const QString chip = QStringLiteral("Total: ") + Rupiah::format(index.data(HutangModel::SisaRole).toDouble());
        const QFontMetrics cm(bold);
        // The chip hugs its text with 20 pixels of padding up to the 170 reserved for it. A
        // 100-pixel text gives a chip of 120; a 200-pixel text gives 170 and is elided to 162.
        const int cw = qMin(chipWidth, cm.horizontalAdvance(chip) + 20);
        const QRect chipRect(card.right() - 40 - cw, card.center().y() - 14, cw, 28);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0xfd, 0xec, 0xec));
        p->drawRoundedRect(chipRect, 14, 14);
        p->setFont(bold);
        p->setPen(kDebtRed);
        p->drawText(chipRect, Qt::AlignCenter, cm.elidedText(chip, Qt::ElideRight, chipRect.width() - 8));
        p->drawPixmap(card.right() - 32, card.center().y() - 10,
            Icons::pixmap(QStringLiteral("chevron_right"), QColor(0x9e, 0x9e, 0x9e), 20));
        p->restore();
    }
};

// Grey placeholder for one card while loading. Its 72-pixel height and 44-pixel square match the
// delegate's card and avatar, so the layout hardly shifts when the real rows replace it.
QFrame *skeleton(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QStringLiteral("hutangSkeletonCard"));
    f->setFixedHeight(72);
    // The white rule is tied to the object name and the grey one to the "bone" property, so the
    // frames inside the card do not pick up each other's look.
    f->setStyleSheet(QStringLiteral("QFrame#hutangSkeletonCard{background:white;border-radius:10px;}"
                                    "QFrame[bone=\"1\"]{background:#e6e6e6;border-radius:4px;}"));
    auto *row = new QHBoxLayout(f);
    row->setContentsMargins(14, 12, 14, 12);
    auto *square = new QFrame(f);
    square->setProperty("bone", 1);
    square->setFixedSize(44, 44);
    row->addWidget(square);
    auto *col = new QVBoxLayout;
    for (int w : { 180, 120, 90 }) {
        auto *bar = new QFrame(f);
        bar->setProperty("bone", 1);
        bar->setFixedSize(w, 9);
        col->addWidget(bar);
    }
    row->addLayout(col);
    row->addStretch(1);
    return f;
}

} // namespace

// Builds the widgets once; later changes only switch their visibility, text and stack page. The
// model and list must exist before refreshState() is called at the end, as it reads both counts.
HutangPage::HutangPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("hutangPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = cash_ui::pageBar(
        QStringLiteral("Daftar Hutang Pelanggan"), QStringLiteral("hutangBack"), this, LiveTheme::primary());
    QToolButton *refresh = auth_ui::barAction(QStringLiteral("refresh"), QStringLiteral("Segarkan"), Qt::white, bar);
    refresh->setObjectName(QStringLiteral("hutangRefresh"));
    bar->layout()->addWidget(refresh);
    column->addWidget(bar);

    auto *top = new QWidget(this);
    auto *topCol = new QVBoxLayout(top);
    topCol->setContentsMargins(16, 16, 16, 8);
    topCol->setSpacing(10);
    auto *summary = new QFrame(top);
    summary->setObjectName(QStringLiteral("hutangSummary"));
    summary->setStyleSheet(QStringLiteral("QFrame#hutangSummary{background:%1;border-radius:12px;}"
                                          "QFrame#hutangSummary QLabel{color:white;}")
                               .arg(kDebtRed.name()));
    auto *sc = new QVBoxLayout(summary);
    sc->setContentsMargins(18, 14, 18, 14);
    auto *heading = new QLabel(QStringLiteral("TOTAL SISA HUTANG"), summary);
    heading->setObjectName(QStringLiteral("hutangSummaryHeading"));
    sc->addWidget(heading);
    m_summaryTotal = new QLabel(summary);
    m_summaryTotal->setObjectName(QStringLiteral("hutangSummaryTotal"));
    QFont big = m_summaryTotal->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_summaryTotal->setFont(big);
    sc->addWidget(m_summaryTotal);
    m_summaryCount = new QLabel(summary);
    m_summaryCount->setObjectName(QStringLiteral("hutangSummaryCount"));
    sc->addWidget(m_summaryCount);
    topCol->addWidget(summary);
    m_search = new QLineEdit(top);
    m_search->setObjectName(QStringLiteral("hutangSearch"));
    m_search->setPlaceholderText(QStringLiteral("Cari nama atau nomor HP..."));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75)), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(38);
    topCol->addWidget(m_search);
    // m_summary is the whole upper block, the search field included, so hiding it also takes away
    // the search.
    m_summary = top;
    column->addWidget(top);

    m_model = new HutangModel(this);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("hutangStack"));
    auto *loading = new QWidget(m_stack);
    loading->setObjectName(QStringLiteral("hutangLoading"));
    auto *lc = new QVBoxLayout(loading);
    lc->setContentsMargins(16, 8, 16, 8);
    for (int i = 0; i < 5; ++i)
        lc->addWidget(skeleton(loading));
    lc->addStretch(1);
    // The order of the addWidget() calls fixes the page numbers refreshState() uses: 0 loading, 1
    // empty, 2 list. A page inserted earlier would shift them.
    m_stack->addWidget(loading);
    auto *empty = new QWidget(m_stack);
    empty->setObjectName(QStringLiteral("hutangEmpty"));
    auto *ec = new QVBoxLayout(empty);
    ec->addStretch(1);
    m_emptyIcon = new QLabel(empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    ec->addWidget(m_emptyIcon);
    m_emptyTitle = new QLabel(empty);
    m_emptyTitle->setObjectName(QStringLiteral("hutangEmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    QFont tf = m_emptyTitle->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    m_emptyTitle->setFont(tf);
    ec->addWidget(m_emptyTitle);
    m_emptyText = new QLabel(empty);
    m_emptyText->setObjectName(QStringLiteral("hutangEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setStyleSheet(QStringLiteral("color:#757575;"));
    ec->addWidget(m_emptyText);
    ec->addStretch(2);
    m_stack->addWidget(empty);
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("hutangList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new HutangDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the view reuse one measured size instead of asking for each row; valid only while the
    // delegate's height is constant.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_stack->addWidget(m_list);
    column->addWidget(m_stack, 1);

    // The flag is raised before refreshState() so that the loading page is selected;
    // loadPelangganHutang() lowers it again whether the read succeeds or throws.
    connect(refresh, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] {
        m_isLoading = true;
        refreshState();
        loadPelangganHutang();
    }));
    // Filters the rows already held, without a new read. refreshState() must follow, because the
    // query can empty the list or fill it again.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->setQuery(text.trimmed().toLower());
        refreshState();
    });
    connect(m_list, &QListView::clicked, this,
        ScreenGuard::slot(this, [this](const QModelIndex &index) { openRow(index.row()); }));

    refreshState();
    // The first read waits for the event loop, so the constructor has finished and the page can be
    // put in place before a failure message needs it as parent.
    QTimer::singleShot(0, this, ScreenGuard::slot(this, [this] { loadPelangganHutang(); }));
}

// Runs the query on the calling thread and can be called again at any time. If the query throws,
// the model is not touched, so rows from an earlier load remain.
void HutangPage::loadPelangganHutang()
{
    try {
        const Rows rows = AppRegistry::current()->get<BaseLaporanRepository>().getRekapHutangPelanggan();
        m_model->setRows(rows);
        m_isLoading = false;
    } catch (...) {
        // Lowered here too, otherwise a failed read would leave the page on the loading
        // placeholders.
        m_isLoading = false;
        qWarning().noquote() << "HutangPage:" << errorText(std::current_exception());
        AwesomeHelper::error(this, QStringLiteral("Gagal memuat data hutang."));
    }
    refreshState();
}

void HutangPage::refreshState()
{
    // Tests totalCount() and not rowCount(): a search without matches must not hide the block,
    // since the user needs its search field to change the text.
    const bool any = !m_isLoading && m_model->totalCount() > 0;
    m_summary->setVisible(any);
    m_summaryTotal->setText(Rupiah::format(m_model->totalSisa()));
    m_summaryCount->setText(QString::number(m_model->totalCount()) + QStringLiteral(" pelanggan memiliki tagihan"));
    // The order matters, because rowCount() is 0 in both empty cases. With 12 debtors and a search
    // matching none, totalCount() is 12 and rowCount() 0, which gives "Tidak Ditemukan"; with no
    // debtors the second branch has already answered.
    if (m_isLoading) {
        m_stack->setCurrentIndex(0);
    } else if (m_model->totalCount() == 0) {
        m_emptyIcon->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), QColor(0x2e, 0x7d, 0x32), 64));
        m_emptyTitle->setText(QStringLiteral("Semua Hutang Lunas"));
        m_emptyText->setText(QStringLiteral("Tidak ada pelanggan yang memiliki tagihan hutang."));
        m_stack->setCurrentIndex(1);
    } else if (m_model->rowCount() == 0) {
        m_emptyIcon->setPixmap(Icons::pixmap(QStringLiteral("person_search"), QColor(0x9e, 0x9e, 0x9e), 64));
        m_emptyTitle->setText(QStringLiteral("Tidak Ditemukan"));
        m_emptyText->setText(
            QStringLiteral("Tidak ada pelanggan dengan kata kunci \"") + m_model->query() + QStringLiteral("\"."));
        m_stack->setCurrentIndex(1);
    } else {
        m_stack->setCurrentIndex(2);
    }
}

// The row counts within the filtered list, not within all debtors.
void HutangPage::openRow(int row)
{
    AppNavigator *nav = AppNavigator::of(this);
    // Checked before the page is created, so a call with a bad row or outside a navigator leaves
    // no ownerless page behind.
    if (!nav || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row);
    auto *page = new DetailHutangPage(
        index.data(HutangModel::NamaRole).toString(), index.data(HutangModel::NoHpRole).toString());
    // The QPointer becomes null once this page is gone, so a detail page that ends later does not
    // call into it. The handler uses nothing of the detail page, which is already being destroyed
    // when the signal comes.
    QPointer<HutangPage> self(this);
    connect(page, &QObject::destroyed, this, ScreenGuard::slot(this, [self] {
        if (self)
            self->loadPelangganHutang();
    }));
    nav->push(page);
}
