/*
 * Shows a ranked list of products for a chosen day, with a search field, a date pill and a
 * delegate that paints the rows as cards. The page holds one optional date: setTanggal() changes
 * it, and loadProdukTerlaris() hands it to the report repository and fills the model. Typing in
 * the search field only changes the model's search and runs no new query here. Both paths end in
 * refresh(), which decides whether the pill, the list or the empty text is visible, so new code
 * that changes the rows or the date must reach it too.
 */
#include "produk_terlaris_page.h"

#include "formats/rupiah.h"
#include "formats/shown_date.h"
#include "models/produk_terlaris_model.h"
#include "products_ui.h"
#include "repositories/base/base_laporan_repository.h"
#include "services/app_registry.h"
#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the end of the first rank's gradient and by the omzet text, so a change here shows in
// both.
QColor bestSellerSecondary()
{
    return QColor(0xff, 0x6f, 0x00);
}

// Paints the whole row itself and does not call the base paint(), so selection and hover get no
// drawing. The content comes from the model's roles, the font from the option, and the theme
// colour is read again at each paint.
class TerlarisDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The height is the same for each row, which setUniformItemSizes(true) on the list relies
        // on. Of the 84 pixels, 5 above and 5 below are the gap around the card, which leaves it
        // 74 high.
        return { option.rect.width(), 84 };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view uses the same painter for the other rows, so the pen, brush, font and render
        // hint changed below are put back by restore() at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = option.rect.adjusted(12, 5, -12, -5);
        QPainterPath bg;
        bg.addRoundedRect(card, 12, 12);
        p->fillPath(bg, Qt::white);
        p->setPen(QColor(0xe0, 0xe0, 0xe0));
        p->drawPath(bg);

        const int rank = index.data(ProdukTerlarisModel::RankRole).toInt();
        const QColor primary = LiveTheme::primary();
        QColor from;
        QColor to;
        if (rank == 1) {
            from = primary;
            to = bestSellerSecondary();
        } else if (rank == 2) {
            from = QColor(0xe0, 0xe0, 0xe0);
            to = QColor(0x61, 0x61, 0x61);
        } else if (rank == 3) {
            from = QColor(0xbc, 0xaa, 0xa4);
            to = QColor(0x5d, 0x40, 0x37);
        } else {
            // From the fourth rank on, the circle runs from the theme colour at 40 percent opacity
            // to the full colour.
            from = primary;
            from.setAlphaF(0.4f);
            to = primary;
        }
        // Centred vertically: (74 - 44) / 2 puts the circle 15 pixels below the top of the card.
        const QRect circle(card.left() + 12, card.top() + (card.height() - 44) / 2, 44, 44);
        QLinearGradient g(circle.topLeft(), circle.bottomRight());
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p->setPen(Qt::NoPen);
        p->setBrush(g);
        p->drawEllipse(circle);
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(Qt::white);
        p->drawText(circle, Qt::AlignCenter, QString::number(rank));

        // The omzet is measured and drawn before the name, with the bold font already set, because
        // its width decides how much room the name gets.
        const QString omzet = Rupiah::format(index.data(ProdukTerlarisModel::OmzetRole).toDouble());
        const int omzetWidth = p->fontMetrics().horizontalAdvance(omzet);
        p->setPen(bestSellerSecondary());
        p->drawText(QRect(card.right() - 12 - omzetWidth, card.top(), omzetWidth, card.height()),
            Qt::AlignRight | Qt::AlignVCenter, omzet);

        const int left = circle.right() + 12;
        // With the card's right edge at 347, an omzet 80 wide and the text starting at 79, the
        // name gets 347 - 24 - 80 - 79 = 164 pixels and ends 12 before the omzet. The floor of 40
        // keeps the width positive on a very narrow list.
        const int width = qMax(40, card.right() - 24 - omzetWidth - left);
        int y = card.top() + 10;
        p->setPen(primary);
        const int lh = p->fontMetrics().height();
        p->drawText(QRect(left, y, width, lh), Qt::AlignLeft | Qt::AlignVCenter,
            p->fontMetrics().elidedText(index.data(ProdukTerlarisModel::NamaRole).toString(), Qt::ElideRight, width));
        y += lh + 2;
        QFont base = option.font;
        p->setFont(base);
        const QVariant barcode = index.data(ProdukTerlarisModel::BarcodeRole);
        // Without a barcode y stays where it is, so the quantity moves up into this line's place.
        if (!barcode.isNull()) {
            p->setPen(QColor(0x75, 0x75, 0x75));
            p->drawText(QRect(left, y, width, p->fontMetrics().height()), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("Kode: ") + barcode.toString());
            y += p->fontMetrics().height() + 4;
        }
        QFont semi = base;
        semi.setWeight(QFont::DemiBold);
        p->setFont(semi);
        p->setPen(QColor(0x42, 0x42, 0x42));
        // The plain text of the real quantity: five units read 5.0.
        const double qty = index.data(ProdukTerlarisModel::QtyRole).toDouble();
        // A fraction gets up to 15 significant digits, so 2.5 stays 2.5 and a sum such as 0.1 +
        // 0.2 reads 0.3.
        const QString qtyText = qty == std::floor(qty) ? QString::number(qty, 'f', 1) : QString::number(qty, 'g', 15);
        p->drawText(QRect(left, y, width, p->fontMetrics().height()), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("Terjual: ") + qtyText);
        p->restore();
    }
};

} // namespace

// The date starts as the current day, so the first load is already filtered and the pill shows.
ProdukTerlarisPage::ProdukTerlarisPage(QWidget *parent)
    : QWidget(parent)
    , m_tanggal(QDate::currentDate())
{
    setObjectName(QStringLiteral("produkTerlarisPage"));
    auth_ui::fillBackground(this, LiveTheme::background());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFrame *bar = products_ui::pageBar(
        QStringLiteral("Produk Terlaris"), QStringLiteral("terlarisBack"), this, LiveTheme::primary());
    QToolButton *pick
        = auth_ui::barAction(QStringLiteral("date_range"), QStringLiteral("Pilih Tanggal"), Qt::white, bar);
    pick->setObjectName(QStringLiteral("terlarisPilihTanggal"));
    QToolButton *reset = auth_ui::barAction(QStringLiteral("refresh"), QStringLiteral("Reset Filter"), Qt::white, bar);
    reset->setObjectName(QStringLiteral("terlarisReset"));
    bar->layout()->addWidget(pick);
    bar->layout()->addWidget(reset);
    column->addWidget(bar);

    auto *top = new QVBoxLayout;
    top->setContentsMargins(16, 12, 16, 8);
    top->setSpacing(8);
    m_search
        = products_ui::searchField(QStringLiteral("terlarisSearch"), QStringLiteral("Cari nama / barcode..."), this);
    top->addWidget(m_search);
    m_pill = new QLabel(this);
    m_pill->setObjectName(QStringLiteral("terlarisPill"));
    // The pill is the theme colour at 15 percent opacity. The style sheet needs the HexArgb name
    // for it, as the plain name() would drop the alpha and give a solid pill.
    QColor pillBg = LiveTheme::primary();
    pillBg.setAlphaF(0.15f);
    m_pill->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:14px;padding:4px 12px;font-weight:600;")
                              .arg(pillBg.name(QColor::HexArgb), LiveTheme::primary().name()));
    top->addWidget(m_pill, 0, Qt::AlignLeft);
    column->addLayout(top);

    m_model = new ProdukTerlarisModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("terlarisList"));
    m_list->setModel(m_model);
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted.
    m_list->setItemDelegate(new TerlarisDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    column->addWidget(m_list, 1);
    // Has the same stretch as the list; refresh() shows one of the two at a time, and that one
    // fills the space.
    m_empty = new QLabel(QStringLiteral("Tidak ada data"), this);
    m_empty->setObjectName(QStringLiteral("terlarisEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:%1;").arg(LiveTheme::primary().name()));
    column->addWidget(m_empty, 1);

    connect(m_search, &QLineEdit::textChanged, this, ScreenGuard::slot(this, [this](const QString &text) {
        m_model->setSearch(text);
        refresh();
    }));
    connect(pick, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { pickTanggal(); }));
    connect(reset, &QToolButton::clicked, this, ScreenGuard::slot(this, [this] { setTanggal(std::nullopt); }));
    // Comes last, since it ends in refresh(), which uses the model, pill, list and empty label
    // created above.
    loadProdukTerlaris();
}

// An empty value clears the filter, as the reset button does. Each call queries again, even when
// the date is unchanged.
void ProdukTerlarisPage::setTanggal(const std::optional<QDate> &day)
{
    m_tanggal = day;
    loadProdukTerlaris();
}

void ProdukTerlarisPage::loadProdukTerlaris()
{
    try {
        // With no date chosen the repository receives a default QDate, which is null and not
        // valid.
        m_model->setRows(
            AppRegistry::current()->get<BaseLaporanRepository>().getProdukTerlaris(m_tanggal.value_or(QDate())));
    } catch (const std::exception &e) {
        // The rows shown stay.
        qWarning().noquote() << QStringLiteral("Gagal memuat produk terlaris: ") + QString::fromUtf8(e.what());
    }
    // Runs after a failed load as well, so the visible widgets still match the model and the date.
    refresh();
}

void ProdukTerlarisPage::refresh()
{
    m_pill->setVisible(m_tanggal.has_value());
    if (m_tanggal)
        m_pill->setText(
            QStringLiteral("Filter: ") + ShownDate::locale().toString(*m_tanggal, QStringLiteral("dd MMM yyyy")));
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
}

void ProdukTerlarisPage::pickTanggal()
{
    auto *d = new QDialog(this);
    d->setObjectName(QStringLiteral("terlarisDateDialog"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(QStringLiteral("Pilih Tanggal"));
    auto *col = new QVBoxLayout(d);
    auto *cal = new QCalendarWidget(d);
    cal->setObjectName(QStringLiteral("terlarisCalendar"));
    cal->setLocale(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    // The range is set before the selection, which starts at the filter's date or, without one, at
    // the current day.
    cal->setMinimumDate(QDate(2020, 1, 1));
    cal->setMaximumDate(QDate(2100, 1, 1));
    cal->setSelectedDate(m_tanggal.value_or(QDate::currentDate()));
    col->addWidget(cal);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Batal"), d);
    cancel->setObjectName(QStringLiteral("terlarisDateBatal"));
    auto *ok = new QPushButton(QStringLiteral("Pilih"), d);
    ok->setObjectName(QStringLiteral("terlarisDatePilih"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    // The day is read before accept(), because closing the dialog also deletes it and its calendar
    // through WA_DeleteOnClose.
    connect(ok, &QPushButton::clicked, this, ScreenGuard::slot(this, [this, d, cal] {
        const QDate day = cal->selectedDate();
        d->accept();
        setTanggal(day);
    }));
    // open() returns at once, so the choice arrives later through the handler above. Batal only
    // rejects, which leaves the date and the rows alone.
    d->open();
}
