/*
 * Lays out the price brochure, cuts it into pages, and turns a page into PNG bytes. Card heights
 * come from one helper shared by measuring, paging and painting, so the image size, the page
 * breaks and the drawing agree. The path runs from png() through render() to paint(); each has one
 * form that takes ready glyphs and one that makes them first. No state is kept between calls:
 * everything comes from the spec, the products and the image files they name.
 */
#include "katalog_poster.h"

#include "formats/shown_date.h"
#include "katalog_format.h"
#include "widgets/icons.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace {

// Sizes in logical pixels. Cards start at kHeader + kPad = 134, and a poster without products is
// 122 + 12 + 44 + 12 = 190 high. kCardBase is a card without wholesale lines.
constexpr int kPad = 12;
constexpr int kHeader = 122;
constexpr int kFooter = 44;
constexpr int kCardBase = 68;
constexpr int kLine = 16;
constexpr int kGap = 8;

QFont font(int px, bool bold = false)
{
    QFont f(QStringLiteral("Roboto"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Two wholesale lines make a card of 68 + 2 * 16 = 100. The lines must be counted with the same
// call and mode that paint() draws them with, or they would spill out of the card or leave a hole
// in it.
int cardHeight(const PosterSpec &spec, const QVariantMap &product)
{
    int h = kCardBase;
    if (spec.wholesale)
        h += int(KatalogFormat::wholesaleLines(product, spec.mode).size()) * kLine;
    return h;
}

// Gives a null image for an empty path, a missing file or one that can't be decoded; paint() then
// draws an icon in its place.
QImage loadSquare(const QString &path, int size)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    QImage img(path);
    if (img.isNull())
        return {};
    // Three image pixels per logical one: a 44 pixel slot gets at least 132 on its shorter side,
    // enough for the 2.8 export ratio, which needs about 124.
    return img.scaled(size * 3, size * 3, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

// Moves x past the badge (text width + 12 of padding + a gap of 6), so the next call with the same
// x lands beside it. Leaves its own font and pen set on the painter.
void badge(QPainter &p, int &x, int y, const QString &text, const QColor &fg, const QColor &bg)
{
    p.setFont(font(10, true));
    const int w = QFontMetrics(p.font()).horizontalAdvance(text) + 12;
    const QRect r(x, y, w, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(r, 5, 5);
    p.setPen(fg);
    p.drawText(r, Qt::AlignCenter, text);
    x += w + 6;
}

// Measures with the painter's current font, so the font has to be set before the call.
void elided(QPainter &p, const QRect &r, const QString &text, int align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.drawText(r, align, QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, r.width()));
}

} // namespace

QString KatalogPoster::posterTitle(const QString &typed)
{
    const QString t = typed.trimmed().toUpper();
    // Trimming comes first, so a title of blanks alone also gets the default.
    return t.isEmpty() ? QStringLiteral("KATALOG DAFTAR HARGA") : t;
}

int KatalogPoster::height(const PosterSpec &spec, const QList<QVariantMap> &products)
{
    int h = kHeader + kPad + kFooter;
    for (const QVariantMap &product : products)
        h += cardHeight(spec, product) + kGap;
    // The last card's gap of 8 plus this pad of 12 leave 20 pixels above the footer.
    return h + kPad;
}

QList<QList<QVariantMap>> KatalogPoster::pages(const PosterSpec &spec, const QList<QVariantMap> &products)
{
    QList<QList<QVariantMap>> out;
    QList<QVariantMap> page;
    int h = height(spec, {});
    for (const QVariantMap &product : products) {
        const int card = cardHeight(spec, product) + kGap;
        // Cards of 76 with their gap fit 36 to a page: 190 + 36 * 76 = 2926, and one more would
        // make 3002. The check for an empty page lets a card too tall for any page have one to
        // itself, instead of putting out an empty page before it.
        if (!page.isEmpty() && h + card > maxPageHeight) {
            out << page;
            page.clear();
            h = height(spec, {});
        }
        page << product;
        h += card;
    }
    // Without products the result is one empty page, so a caller can count on a first page.
    if (!page.isEmpty() || out.isEmpty())
        out << page;
    return out;
}

KatalogPoster::Glyphs KatalogPoster::glyphs(const PosterSpec &spec)
{
    // An index outside the theme list falls back to the first theme. paint() looks it up the same
    // way, which keeps icons and colours matched.
    const KatalogFormat::Theme theme = KatalogFormat::themes().value(spec.theme, KatalogFormat::themes().first());
    return { Icons::pixmap(QStringLiteral("storefront"), Qt::white, 28).toImage(),
        Icons::pixmap(QStringLiteral("phone"), Qt::white, 12).toImage(),
        Icons::pixmap(QStringLiteral("inventory_2"), theme.primary, 24).toImage(),
        Icons::pixmap(QStringLiteral("sell"), theme.secondary, 12).toImage() };
}

void KatalogPoster::paint(QPainter &p, const PosterSpec &spec, const QList<QVariantMap> &products)
{
    paint(p, spec, products, glyphs(spec));
}

void KatalogPoster::paint(QPainter &p, const PosterSpec &spec, const QList<QVariantMap> &products, const Glyphs &glyphs)
{
    const KatalogFormat::Theme theme = KatalogFormat::themes().value(spec.theme, KatalogFormat::themes().first());
    const int h = height(spec, products);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Frame.
    const QRectF frame(0.5, 0.5, width - 1, h - 1);
    // Keeps the square header and footer fills inside the rounded corners.
    QPainterPath clip;
    clip.addRoundedRect(frame, 14, 14);
    p.setClipPath(clip);
    p.fillRect(frame, theme.bg);

    // Header band.
    QLinearGradient g(0, 0, width, kHeader);
    g.setColorAt(0, theme.primary);
    g.setColorAt(1, theme.secondary);
    p.fillRect(QRect(0, 0, width, kHeader), g);
    const QRect logo(kPad + 2, kPad + 2, 48, 48);
    const QImage logoImage = loadSquare(spec.logoPath, 48);
    if (!logoImage.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(logo, 10, 10);
        p.drawImage(logo.adjusted(2, 2, -2, -2), logoImage);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(logo.adjusted(1, 1, -1, -1), 10, 10);
        p.drawImage(logo.adjusted(10, 10, -10, -10), glyphs.store);
    }
    const int tx = logo.right() + 12;
    const int tw = width - tx - kPad;
    // Running top of the header text. A missing address moves the phone line up; with both, the
    // text ends at 12 + 22 + 16 + 16 = 66, above the title band at 76.
    int ty = kPad;
    p.setPen(Qt::white);
    p.setFont(font(17, true));
    elided(p, QRect(tx, ty, tw, 22), spec.storeName);
    ty += 22;
    p.setFont(font(11));
    if (!spec.address.isEmpty()) {
        elided(p, QRect(tx, ty, tw, 16), spec.address);
        ty += 16;
    }
    if (!spec.phone.isEmpty()) {
        p.drawImage(QRect(tx, ty + 2, 12, 12), glyphs.phone);
        elided(p, QRect(tx + 16, ty, tw - 16, 16), QStringLiteral("Order WA: ") + spec.phone);
    }
    const QRect band(kPad, 76, width - 2 * kPad, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawRoundedRect(band, 8, 8);
    p.setPen(Qt::white);
    p.setFont(font(10));
    const QString update
        = QStringLiteral("Update: ") + ShownDate::locale().toString(spec.today, QStringLiteral("dd MMM yyyy"));
    // Measured while the small font is still set. The title then gives up this width plus 20, so a
    // long one is elided before it reaches the date.
    const int uw = QFontMetrics(p.font()).horizontalAdvance(update);
    p.drawText(band.adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, update);
    p.setFont(font(13, true));
    elided(p, band.adjusted(10, 0, -uw - 20, 0), posterTitle(spec.title));

    // Product cards.
    int y = kHeader + kPad;
    for (const QVariantMap &product : products) {
        const int ch = cardHeight(spec, product);
        const QRect card(kPad, y, width - 2 * kPad, ch);
        p.setPen(QPen(QColor(0xE5, 0xE7, 0xEB), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(card, 10, 10);
        int x = card.left() + 10;
        if (spec.photos) {
            const QRect photo(x, y + 10, 44, 44);
            const QImage img = loadSquare(product.value(QStringLiteral("foto_path")).toString(), 44);
            if (!img.isNull()) {
                p.drawImage(photo, img);
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(theme.accent);
                p.drawRoundedRect(photo, 8, 8);
                p.drawImage(photo.adjusted(10, 10, -10, -10), glyphs.product);
            }
            x = photo.right() + 10;
        }
        const QStringList lines = spec.wholesale ? KatalogFormat::wholesaleLines(product, spec.mode) : QStringList();
        int priceWidth = 0;
        // The price comes before the name because its width decides what is left for the text.
        // With a photo x is 75, so a price box of 80 leaves 407 - 10 - 80 - 8 - 75 = 234 pixels;
        // with retail off, 314.
        if (spec.retail) {
            const QString price = KatalogFormat::formatRupiah(product.value(QStringLiteral("harga_jual")));
            p.setFont(font(15, true));
            priceWidth = QFontMetrics(p.font()).horizontalAdvance(price) + 8;
            const QRect priceBox(card.right() - 10 - priceWidth, y + 10, priceWidth, 40);
            p.setPen(theme.primary);
            p.drawText(priceBox, Qt::AlignRight | Qt::AlignBottom, price);
            if (!lines.isEmpty()) {
                p.setFont(font(9));
                p.setPen(QColor(0x9E, 0x9E, 0x9E));
                p.drawText(priceBox, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Eceran"));
            }
        }
        const int textWidth = card.right() - 10 - priceWidth - 8 - x;
        const QString name = product.value(QStringLiteral("nama")).toString();
        p.setPen(QColor(0x1F, 0x29, 0x37));
        p.setFont(font(13, true));
        elided(p, QRect(x, y + 8, textWidth, 20), name.isEmpty() ? QStringLiteral("-") : name);
        int bx = x;
        badge(p, bx, y + 32, KatalogFormat::unitOf(product, QStringLiteral("PCS")).toUpper(), theme.primary,
            theme.accent);
        if (spec.stock) {
            const KatalogFormat::StockStatus s = KatalogFormat::stockStatus(product);
            badge(p, bx, y + 32, s.badge, Qt::white, s.out ? QColor(0xDC, 0x26, 0x26) : QColor(0x16, 0xA3, 0x4A));
        }
        // Wholesale lines start 60 below the card's top, clear of the photo (ends at 54) and the
        // badges (end at 50), and leave 8 pixels under the last line.
        int ly = y + kCardBase - 8;
        p.setFont(font(11));
        for (const QString &line : lines) {
            p.drawImage(QRect(x, ly + 2, 12, 12), glyphs.price);
            p.setPen(theme.secondary);
            elided(p, QRect(x + 16, ly, textWidth - 16, kLine), line);
            ly += kLine;
        }
        // Has to advance by the same step height() adds per card, since the footer is placed from
        // that total.
        y += ch + kGap;
    }

    // Footer band.
    const QRect footer(0, h - kFooter, width, kFooter);
    QColor fill = theme.accent;
    fill.setAlphaF(0.7);
    p.fillRect(footer, fill);
    p.setPen(theme.primary);
    p.setFont(font(9));
    p.drawText(footer.adjusted(kPad, 0, -110, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
        QStringLiteral("Harga dapat berubah sewaktu-waktu • Hubungi kami untuk pemesanan"));
    p.setFont(font(11, true));
    p.drawText(footer.adjusted(0, 0, -kPad, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Zorvo Offline"));
    // The clip runs along the middle of the outline and would cut off its outer half, so it is
    // lifted before the frame is drawn.
    p.setClipping(false);
    p.setPen(QPen(theme.primary, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 14, 14);
}

QImage KatalogPoster::render(const PosterSpec &spec, const QList<QVariantMap> &products, qreal ratio)
{
    return render(spec, products, glyphs(spec), ratio);
}

QImage KatalogPoster::render(
    const PosterSpec &spec, const QList<QVariantMap> &products, const Glyphs &glyphs, qreal ratio)
{
    const int h = height(spec, products);
    // Rounded up so that a partial last row is kept: a height of 266 at 2.8 is 744.8, which
    // becomes 745. Qt gives a null image when the size can't be allocated.
    QImage image(int(std::ceil(width * ratio)), int(std::ceil(h * ratio)), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // Set before the painter is opened, so paint() can go on working in logical pixels at any
    // ratio.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels; clearing them also leaves the area outside the rounded
    // corners transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, spec, products, glyphs);
    // The painter must let go of the image before it is handed out.
    p.end();
    return image;
}

QByteArray KatalogPoster::png(const PosterSpec &spec, const QList<QVariantMap> &products)
{
    return png(spec, products, glyphs(spec));
}

QByteArray KatalogPoster::png(const PosterSpec &spec, const QList<QVariantMap> &products, const Glyphs &glyphs)
{
    const QImage image = render(spec, products, glyphs);
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}
