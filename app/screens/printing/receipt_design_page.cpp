/*
 * Lets the user choose the receipt design from a two-column grid of cards, with a banner naming
 * the active one. Each card paints a miniature through the receipt layout code, and its look
 * follows one emphasis value between 0 and 1. The page keeps the choice in m_selected: load fills
 * it from the settings, save sets and stores it, and both then call showSelection, which updates
 * the cards and the banner. Changes are animated only while the widgets are visible, so the first
 * display appears settled.
 */
#include "receipt_design_page.h"

#include "print/receipt_designs.h"
#include "print/receipt_layout.h"
#include "printing_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/screen_guard.h"
#include "widgets/snack_bar.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

namespace {

using S = ReceiptStyle;
using B = ReceiptBlock;

// Black with alpha, about 54% and 87% opaque, so the text takes on some of the fill behind it.
const QColor kGrey(0, 0, 0, 138);
const QColor kNearBlack(0, 0, 0, 222);

S px(qreal size)
{
    S s;
    s.size = size;
    return s;
}

// Takes both texts first and both styles after them, and reorders them for B::pair, which wants
// each text next to its style.
B pair(const QString &l, const QString &r, const S &ls, const S &rs)
{
    return B::pair(l, ls, r, rs);
}

// Wraps the stack in a band with the same margin on all four sides and an invalid QColor in place
// of a fill.
ReceiptStack inset(const ReceiptStack &inner, qreal m)
{
    ReceiptStack s;
    s.add(B::band(inner, QColor(), QMarginsF(m, m, m, m)));
    return s;
}

// The fixed sample content of each design's miniature, drawn with the same
// block stack as the receipts.
ReceiptStack miniature(int design, const QColor &primary)
{
    ReceiptStack c;
    const QColor rule(0, 0, 0, 60);
    switch (design) {
    case 0:
        c.text(QStringLiteral("Toko"), px(7).bold().centre());
        c.text(QStringLiteral("Jl. Contoh No.1"), px(5).in(kGrey).centre());
        c.gap(2).rule(0.5, rule).gap(2);
        c.text(QStringLiteral("No: INV-001"), px(6)).text(QStringLiteral("Tgl: 01 Jan 2025"), px(6));
        c.gap(2).rule(0.5, rule).gap(2);
        // Name and price are two separate texts here, not a pair as in the other designs.
        c.text(QStringLiteral("Produk A  x2"), px(6)).text(QStringLiteral("Rp 50.000"), px(6).right());
        c.gap(2).rule(0.5, rule).gap(2);
        c.add(pair(QStringLiteral("Total"), QStringLiteral("Rp 50.000"), px(6).bold(), px(6).bold()));
        return inset(c, 6);
    case 1: {
        ReceiptStack header;
        header.text(QStringLiteral("TOKO"), px(8).bold().in(Qt::white).centre());
        header.text(QStringLiteral("Jl. Contoh"), px(5).in(QColor(255, 255, 255, 179)).centre());
        ReceiptStack strip;
        strip.text(QStringLiteral("No: INV-001"), px(5));
        ReceiptStack body;
        body.add(pair(QStringLiteral("Produk A ×2"), QStringLiteral("Rp 50rb"), px(5), px(5).bold()));
        body.gap(2).rule(0.5, QColor(0x0D, 0x47, 0xA1)).gap(2);
        body.add(pair(QStringLiteral("TOTAL"), QStringLiteral("Rp 50rb"), px(6).bold(), px(6).bold().in(primary)));
        // Three bands go straight into the stack without an outer inset, so each sets its own
        // margins and the coloured header is not held off the edges by a shared one.
        c.add(B::band(header, primary, QMarginsF(4, 5, 4, 5)));
        c.add(B::band(strip, QColor(0xE3, 0xF2, 0xFD), QMarginsF(5, 2, 5, 2)));
        c.add(B::band(body, QColor(), QMarginsF(5, 5, 5, 5)));
        return c;
    }
    case 2:
        c.text(QStringLiteral("TOKO"), px(8).bold(900).letters(1).centre());
        c.gap(2).rule(0.5, rule, 0, 20).gap(2);
        c.text(QStringLiteral("Produk A"), px(8).bold().centre());
        c.add(pair(QStringLiteral("1 × Rp 50rb"), QStringLiteral("Rp 50rb"), px(5).in(kGrey), px(5)));
        c.gap(2).rule(0.5, rule, 0, 20).gap(2);
        c.text(QStringLiteral("TOTAL  Rp 50.000"), px(6).bold().centre());
        c.text(QStringLiteral("— Terima kasih —"), px(5).it().centre());
        return inset(c, 6);
    case 3: {
        ReceiptStack top;
        top.add(pair(QStringLiteral("TOKO"), QStringLiteral("INVOICE"), px(7).bold(), px(7).bold()));
        c.add(B::band(top, QColor(), QMarginsF(4, 4, 4, 4)));
        // Held by a shared pointer that the block below also keeps, so the table is still there
        // when the miniature is painted after this function has returned.
        auto table = std::make_shared<ReceiptTable>();
        table->columns
            = { { QStringLiteral("Nama"), Qt::AlignLeft, 0, 2 }, { QStringLiteral("Qty"), Qt::AlignHCenter, 15, 0 },
                  { QStringLiteral("Harga"), Qt::AlignRight, 0, 1 }, { QStringLiteral("Sub"), Qt::AlignRight, 0, 1 } };
        table->headerStyle = px(5).in(Qt::white);
        table->headerFill = QColor(0x37, 0x47, 0x4F);
        table->padding = QMarginsF(2, 2, 2, 2);
        ReceiptTableRow r;
        ReceiptStack a, q, h, sub;
        a.text(QStringLiteral("Produk A"), px(5));
        q.text(QStringLiteral("2"), px(5).centre());
        h.text(QStringLiteral("25rb"), px(5).right());
        sub.text(QStringLiteral("50rb"), px(5).right());
        // The cells have to follow the order of the four columns above: name, quantity, price,
        // subtotal.
        r.cells = { a, q, h, sub };
        r.fill = QColor(0xF5, 0xF5, 0xF5);
        table->rows << r;
        B t;
        t.kind = B::Kind::Table;
        t.table = table;
        ReceiptStack rest;
        rest.add(t).gap(2).rule(0.5, rule).gap(2).text(QStringLiteral("TOTAL: Rp 50.000"), px(6).bold().right());
        // No top margin, as the band above already leaves 4 below its text.
        c.add(B::band(rest, QColor(), QMarginsF(4, 0, 4, 4)));
        return c;
    }
    case 4:
        c.add(pair(QStringLiteral("TOKO"), QStringLiteral("01/01/25"), px(7).bold(), px(5).in(kGrey)));
        c.gap(2).rule(0.5, rule).gap(2);
        c.text(QStringLiteral("#INV-001"), px(5).bold());
        c.add(pair(QStringLiteral("Produk A ×2"), QStringLiteral("Rp 50rb"), px(5), px(5).bold()));
        // The sample adds up: 50rb + 20rb = 70rb, and 100rb paid gives 30rb back.
        c.add(pair(QStringLiteral("Produk B ×1"), QStringLiteral("Rp 20rb"), px(5), px(5).bold()));
        c.gap(2).rule(0.5, rule).gap(2);
        c.add(pair(QStringLiteral("Total"), QStringLiteral("Rp 70rb"), px(6).bold(), px(6).bold()));
        c.add(pair(QStringLiteral("Bayar"), QStringLiteral("Rp 100rb"), px(5), px(5)));
        c.add(pair(QStringLiteral("Kembali"), QStringLiteral("Rp 30rb"), px(5), px(5)));
        return inset(c, 5);
    // Serves design 5 and any number without a case of its own, so a design added without a case
    // would show this miniature.
    default: {
        ReceiptStack inner;
        inner.text(QStringLiteral("TOKO"), px(8).bold(900).letters(2).centre());
        inner.gap(1).rule(1, kNearBlack, 20).gap(1);
        inner.text(QStringLiteral("Jl. Contoh No. 1"), px(5).in(kGrey).centre());
        ReceiptStack line;
        line.rule(0.5, kNearBlack);
        ReceiptCell l { line, 0, 1, true };
        ReceiptCell star { ReceiptStack().text(QStringLiteral("✦"), px(5).centre()), 8, 0, false };
        // The same line cell stands on both sides of the star, which keeps the ornament
        // symmetrical.
        inner.add(B::row({ l, star, l }));
        inner.add(pair(QStringLiteral("Produk A"), QStringLiteral("Rp 50rb"), px(5).bold(), px(5).bold()));
        inner.gap(1).rule(0.5, rule).gap(1);
        inner.add(pair(QStringLiteral("TOTAL"), QStringLiteral("Rp 50.000"), px(6).bold(), px(6).bold()));
        inner.text(QStringLiteral("✦ Terima kasih ✦"), px(5).bold().centre());
        ReceiptStack framed;
        framed.rule(3, kNearBlack);
        framed.add(B::band(inner, QColor(), QMarginsF(5, 5, 5, 5)));
        framed.rule(3, kNearBlack);
        B frame = B::band(framed, QColor(), QMarginsF(1.5, 1.5, 1.5, 1.5));
        frame.border = kNearBlack;
        frame.borderWidth = 1.5;
        c.add(frame);
        return c;
    }
    }
}

// The colour a share t of the way from a to b, alpha included.
QColor blend(const QColor &a, const QColor &b, qreal t)
{
    // Each channel moves on its own: t = 0 gives a, t = 1 gives b. From opaque white to an alpha
    // of 24, halfway is 255 - 115.5 = 139.5, rounded to 140. A t outside 0 to 1 could leave the 0
    // to 255 range that QColor accepts.
    const auto mix = [t](int x, int y) { return qRound(x + (y - x) * t); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

} // namespace

DesignCard::DesignCard(int design, QWidget *parent)
    : QAbstractButton(parent)
    , m_design(design)
{
    setObjectName(QStringLiteral("designCard%1").arg(design));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(ReceiptTemplate::name(design));
    setToolTip(ReceiptTemplate::description(design));
    // The height has to follow the width the grid gives the card. Without this flag the layout
    // would not ask heightForWidth and would keep the size hint's height at any width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The property is looked up by its name at run time, so renaming it without changing this
    // string still compiles but stops the animation from working.
    m_animation = new QPropertyAnimation(this, "emphasis", this);
    m_animation->setObjectName(QStringLiteral("designCardAnimation"));
    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
}

// Moves the card towards its marked or unmarked look. The page calls this on every card at each
// selection; only cards whose state changes animate, and the others are set straight to their
// final value.
void DesignCard::setInUse(bool inUse)
{
    // Compared before m_inUse is overwritten, or no change would ever be seen.
    const bool changed = m_inUse != inUse;
    m_inUse = inUse;
    const qreal target = inUse ? 1.0 : 0.0;
    // Stopped first, since a running animation would overwrite the value set directly below.
    m_animation->stop();
    // A page not yet shown starts in its final look.
    if (!changed || !isVisible()) {
        setEmphasis(target);
        return;
    }
    // Starts from the current value, not from 0 or 1: a card deselected while at 0.4 fades back
    // from 0.4 without a jump.
    m_animation->setStartValue(m_emphasis);
    m_animation->setEndValue(target);
    m_animation->start();
}

// Called directly by setInUse as well; paintEvent derives its colours, border width and panel
// height from this value, so a repaint is all that is needed.
void DesignCard::setEmphasis(qreal emphasis)
{
    m_emphasis = emphasis;
    update();
}
QSize DesignCard::sizeHint() const
{
    return QSize(210, heightForWidth(210));
}

int DesignCard::heightForWidth(int width) const
{
    // Keeps a 3:4 shape: a width of 210 gives a height of 280.
    return qRound(width / 0.75);
}

void DesignCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Read at each paint instead of being stored, so a repaint picks up the current theme colour.
    const QColor primary = LiveTheme::primary();
    const qreal e = m_emphasis;
    // The border is centred on this outline and grows to 3 px, so 1.5 px fall outside it; the
    // inset of 2 keeps them within the widget.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    QColor tint = primary;
    tint.setAlpha(24);
    p.fillPath(shape, blend(Qt::white, tint, e));
    p.setPen(QPen(blend(QColor(0xE0, 0xE0, 0xE0), primary, e), 1.5 + 1.5 * e));
    p.drawPath(shape);

    const qreal pad = 10;
    // Room below the panel: 16 for the name, 4 of gap, 28 for two description lines, and up to 16
    // for the in-use line. On a 210 by 280 card the panel therefore shrinks from 208 to 192 high
    // as the card becomes selected.
    const qreal textBlock = 16 + 4 + 28 + 16 * e;
    const QRectF panel(box.left() + pad, box.top() + pad, box.width() - 2 * pad, box.height() - 2 * pad - textBlock);
    QPainterPath panelShape;
    panelShape.addRoundedRect(panel, 6, 6);
    p.fillPath(panelShape, QColor(0xFA, 0xFA, 0xFA));
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p.drawPath(panelShape);
    // The clip cuts a miniature taller than the panel at its rounded edge. It has to be undone by
    // the restore below, or the name and description under the panel would be clipped away.
    p.save();
    p.setClipPath(panelShape);
    const ReceiptStack mini = miniature(m_design, primary);
    ReceiptCanvas canvas { &p, panel.left() + 4, panel.top() + 4, panel.width() - 8, 0, {} };
    ReceiptLayout::paint(mini, canvas);
    p.restore();

    const QColor accent = blend(QColor(0x75, 0x75, 0x75), primary, e);
    // Measured from the panel's bottom, so icon and texts move up together as the panel shrinks.
    // From here on, y steps down line by line.
    qreal y = panel.bottom() + 6;
    p.drawPixmap(QPointF(box.left() + pad, y), Icons::pixmap(ReceiptTemplate::iconName(m_design), accent, 16));
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(blend(QColor(0x21, 0x21, 0x21), primary, e));
    // The 20 is the 16 px icon plus a gap of 4.
    p.drawText(QRectF(box.left() + pad + 20, y, panel.width() - 20, 16), Qt::AlignVCenter | Qt::AlignLeft,
        ReceiptTemplate::name(m_design));
    y += 20;
    f.setPixelSize(10);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0x61, 0x61, 0x61));
    const QFontMetrics fm(f);
    // At most two lines, the second cut with an ellipsis.
    const QString text = ReceiptTemplate::description(m_design);
    // A text that fits stays whole on the first line, and the second line draws nothing.
    QString first = text;
    QString second;
    const int width = int(panel.width());
    if (fm.horizontalAdvance(text) > width) {
        int cut = text.size();
        // Walks back to the longest beginning that fits and ends in a space. If "Struk kecil " is
        // all that fits of "Struk kecil rapi", cut is 12 and "rapi" goes to the second line.
        // Testing cut > 0 first keeps at(cut - 1) within the text.
        while (cut > 0 && (fm.horizontalAdvance(text.left(cut)) > width || text.at(cut - 1) != u' '))
            --cut;
        // A cut of 0 means no space to break at within the width, so the text becomes a single
        // shortened line.
        first = cut > 0 ? text.left(cut).trimmed() : fm.elidedText(text, Qt::ElideRight, width);
        second = cut > 0 ? fm.elidedText(text.mid(cut), Qt::ElideRight, width) : QString();
    }
    p.drawText(QRectF(box.left() + pad, y, width, 14), Qt::AlignLeft | Qt::AlignVCenter, first);
    p.drawText(QRectF(box.left() + pad, y + 13, width, 14), Qt::AlignLeft | Qt::AlignVCenter, second);
    y += 30;
    // Fades in within the space that textBlock frees for it. The opacity is not reset, as nothing
    // is painted after this.
    if (e > 0) {
        p.setOpacity(e);
        p.drawPixmap(QPointF(box.left() + pad, y), Icons::pixmap(QStringLiteral("check_circle"), primary, 14));
        f.setBold(true);
        p.setFont(f);
        p.setPen(primary);
        p.drawText(QRectF(box.left() + pad + 18, y, width - 18, 14), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("Sedang dipakai"));
    }
}

// Builds the bar, the scrolling list of info box, cards and banner, and the banner's fade, then
// loads the stored choice.
ReceiptDesignPage::ReceiptDesignPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReceiptDesignPage"));
    const QColor primary = LiveTheme::primary();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        printing_ui::pageBar(QStringLiteral("Desain Cetak Struk"), QStringLiteral("receiptDesignBack"), this, primary));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("receiptDesignScroll"));
    // Ties the content to the viewport's width, so the cards and wrapped texts adapt instead of
    // keeping their own width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(16);

    QColor container = primary;
    container.setAlpha(30);
    auto *info = new QFrame(content);
    info->setObjectName(QStringLiteral("receiptDesignInfo"));
    // HexArgb writes the alpha into the colour; the plain name() would drop it and give a solid
    // box.
    info->setStyleSheet(
        QStringLiteral("#receiptDesignInfo{background:%1;border-radius:12px;}").arg(container.name(QColor::HexArgb)));
    auto *infoRow = new QHBoxLayout(info);
    auto *infoIcon = new QLabel(info);
    infoIcon->setPixmap(Icons::pixmap(QStringLiteral("info"), primary, 22));
    auto *infoText
        = new QLabel(QStringLiteral("Pilih desain struk yang akan digunakan saat share WA dan cetak PDF."), info);
    infoText->setWordWrap(true);
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    infoRow->addWidget(infoText, 1);
    list->addWidget(info);

    auto *grid = new QGridLayout();
    grid->setSpacing(12);
    for (int n = 0; n < ReceiptTemplate::designCount; ++n) {
        auto *card = new DesignCard(n, content);
        // The number is captured by value, as n changes with the loop. It is both the card's
        // design and the value that save stores.
        connect(card, &DesignCard::clicked, this, ScreenGuard::slot(this, [this, n] { save(n); }));
        // Fills two columns row by row: design 3 lands in row 1, column 1.
        grid->addWidget(card, n / 2, n % 2);
        m_cards << card;
    }
    list->addLayout(grid);

    auto *banner = new QFrame(content);
    banner->setObjectName(QStringLiteral("receiptDesignBanner"));
    banner->setStyleSheet(
        QStringLiteral("#receiptDesignBanner{background:%1;border-radius:12px;}").arg(primary.name()));
    auto *bannerFrame = new QHBoxLayout(banner);
    bannerFrame->setContentsMargins(0, 0, 0, 0);
    // The icon and texts sit on their own widget so that they fade without the banner's colour.
    m_bannerBody = new QWidget(banner);
    m_bannerBody->setObjectName(QStringLiteral("receiptDesignBannerBody"));
    bannerFrame->addWidget(m_bannerBody);
    auto *bannerRow = new QHBoxLayout(m_bannerBody);
    bannerRow->setContentsMargins(16, 12, 16, 12);
    m_bannerIcon = new QLabel(m_bannerBody);
    m_bannerIcon->setObjectName(QStringLiteral("receiptDesignBannerIcon"));
    auto *texts = new QVBoxLayout();
    m_bannerName = new QLabel(m_bannerBody);
    m_bannerName->setObjectName(QStringLiteral("receiptDesignBannerName"));
    m_bannerName->setStyleSheet(QStringLiteral("color:white;font-size:15px;font-weight:bold;"));
    m_bannerText = new QLabel(m_bannerBody);
    m_bannerText->setObjectName(QStringLiteral("receiptDesignBannerText"));
    m_bannerText->setWordWrap(true);
    m_bannerText->setStyleSheet(QStringLiteral("color:rgba(255,255,255,200);font-size:12px;"));
    texts->addWidget(m_bannerName);
    texts->addWidget(m_bannerText);
    bannerRow->addWidget(m_bannerIcon, 0, Qt::AlignVCenter);
    bannerRow->addLayout(texts, 1);
    list->addWidget(banner);
    list->addStretch(1);

    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    // The body widget takes ownership of the effect. It starts disabled, so the banner is drawn
    // normally until showSelection starts a fade.
    auto *bannerFade = new QGraphicsOpacityEffect(m_bannerBody);
    m_bannerBody->setGraphicsEffect(bannerFade);
    bannerFade->setEnabled(false);
    m_bannerAnimation = new QPropertyAnimation(bannerFade, "opacity", this);
    m_bannerAnimation->setObjectName(QStringLiteral("receiptDesignBannerAnimation"));
    m_bannerAnimation->setDuration(300);
    m_bannerAnimation->setStartValue(0.0);
    m_bannerAnimation->setEndValue(1.0);
    // Off once settled, so the texts render crisply.
    connect(
        m_bannerAnimation, &QPropertyAnimation::finished, bannerFade, [bannerFade] { bannerFade->setEnabled(false); });

    // Has to come after the cards and banner exist, since load goes on to showSelection, which
    // uses them all.
    ScreenGuard::run(
        this, [this] { load(); }, QStringLiteral("Gagal memuat data: "));
}

// Only reads the settings; the stored value changes in save alone.
void ReceiptDesignPage::load()
{
    // A value this page never writes shows the default design, as the renderers use it.
    m_selected = ReceiptTemplate::resolve(QSettings().value(ReceiptTemplate::kPreference));
    showSelection();
}

// Runs on a card click, through ScreenGuard::slot. The cards and banner change before the write,
// and the toast appears only once the write has succeeded.
void ReceiptDesignPage::save(int design)
{
    m_selected = design;
    m_saving = true;
    showSelection();
    QSettings s;
    s.setValue(ReceiptTemplate::kPreference, design);
    // setValue may only keep the value in memory. Syncing forces the write, so that the status
    // read below can report its failure.
    s.sync();
    // Cleared before the status check, so the throw cannot leave it set.
    m_saving = false;
    if (s.status() != QSettings::NoError)
        throw std::runtime_error("Pengaturan tidak dapat disimpan.");
    SnackBar::Options o;
    o.background = QColor(0x2E, 0x7D, 0x32);
    o.durationMs = 2500;
    SnackBar::show(this, QStringLiteral("Desain struk diubah ke: ") + ReceiptTemplate::name(design), o);
}

// The one place that turns m_selected into what is seen; call it after each change of that member.
void ReceiptDesignPage::showSelection()
{
    // as_const keeps the loop from detaching, and so copying, the Qt list.
    for (DesignCard *card : std::as_const(m_cards))
        card->setInUse(card->design() == m_selected);
    m_bannerIcon->setPixmap(Icons::pixmap(ReceiptTemplate::iconName(m_selected), Qt::white, 28));
    m_bannerName->setText(QStringLiteral("Aktif: ") + ReceiptTemplate::name(m_selected));
    m_bannerText->setText(ReceiptTemplate::description(m_selected));
    // False while the constructor loads, so the first display skips the fade and the effect stays
    // off.
    if (isVisible()) {
        // The new design's name and description fade in.
        m_bannerAnimation->stop();
        // The end of the previous fade switched the effect off; unless it is enabled again, the
        // opacity would run from 0 to 1 without being seen.
        m_bannerBody->graphicsEffect()->setEnabled(true);
        m_bannerAnimation->start();
    }
}
