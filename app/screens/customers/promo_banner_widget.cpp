/*
 * Turns one product row into a square promotional picture and lets the user save or share it. The
 * picker offers the templates; a click draws the banner from the product and the store profile,
 * writes it as a PNG in the temporary folder and hands the path to the preview dialog. Drawing
 * runs down from the headline while the footer and store band are measured up from the bottom, and
 * the photo frame takes the height left between them. The preview keeps the path, not the image,
 * so saving reads the file back and sharing passes the path on.
 */
#include "promo_banner_widget.h"

#include "database/db_error.h"
#include "export/file_save.h"
#include "formats/rupiah.h"
#include "formats/text_key.h"
#include "platform/platform_plugins.h"
#include "platform/plugin_interfaces.h"
#include "settings/store_profile.h"
#include "widgets/auth_ui.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Layout numbers are logical units. The bitmap is 1080 * 3 = 3240 pixels a side, about 42 MB at
// four bytes a pixel while it is in memory.
constexpr int kSide = 1080;
constexpr qreal kScale = 3.0;

// Sizes are in pixels rather than points, so text keeps its proportion to the 1080-unit layout
// whatever the screen's dots per inch; the painter's scale enlarges it afterwards.
QFont font(int size, int weight)
{
    QFont f(QStringLiteral("Roboto"));
    f.setPixelSize(size);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// A missing or null name gives the fallback, which the callers choose for a text or for a file
// name.
QString productName(const QVariantMap &produk, const QString &none)
{
    const QVariant n = produk.value(key("nama"));
    return n.isNull() ? none : n.toString();
}

void drawIcon(QPainter &p, const QString &name, const QColor &color, const QRectF &at)
{
    // Icons drawn at the banner's pixel density stay sharp.
    const QPixmap pm = Icons::pixmap(name, color, int(at.width() * kScale));
    // The whole pixmap is fitted into the target. Its size is asked for by width alone, 40 units
    // giving 40 * 3 = 120 pixels, so the target should be square.
    p.drawPixmap(at, pm, QRectF(pm.rect()));
}

} // namespace

PromoBannerWidget::PromoBannerWidget(
    QVariantMap produk, PromoTemplate t, std::optional<QString> storeName, std::optional<QString> storePhone)
    : m_produk(std::move(produk))
    , m_template(std::move(t))
    , m_storeName(std::move(storeName))
    , m_storePhone(std::move(storePhone))
{
}

PromoBannerWidget PromoBannerWidget::createBanner(const QVariantMap &produk, const PromoTemplate &t)
{
    // The profile is read once here; render() and texts() then work on that copy and do not notice
    // later changes to it.
    const StoreProfile profile = StoreProfile::read();
    return PromoBannerWidget(produk, t, profile.nama, profile.hp);
}

// Repeats the conditions of render() by hand, so a text added, dropped or moved there has to
// change here too. Strings are given whole, even where render() shortens the name or a store line
// with an ellipsis.
QStringList PromoBannerWidget::texts() const
{
    const PromoPrices prices = PromoPrices::of(m_produk);
    QStringList out { m_template.bannerText, productName(m_produk, QStringLiteral("Produk")) };
    if (prices.discounted)
        out << Rupiah::format(prices.normal);
    out << Rupiah::format(prices.promo);
    if (prices.discounted)
        out << QStringLiteral("💥 HEMAT ") + QString::number(prices.savingPercent) + QStringLiteral("% 💥");
    // An empty phone counts as no phone, the same test as hasPhone in render().
    if (m_storePhone && !m_storePhone->isEmpty())
        out << *m_storePhone;
    if (m_storeName)
        out << *m_storeName;
    out << QStringLiteral("Powered by Velsaro");
    return out;
}

// Heights are worked out before the photo is drawn, because the photo's height depends on all that
// stands below it. The sums made early and the steps of y made later describe the same layout and
// must be changed together.
QImage PromoBannerWidget::render() const
{
    const PromoTemplate &t = m_template;
    const bool best = t.bestSeller();
    const PromoPrices prices = PromoPrices::of(m_produk);
    // A new QImage starts with undefined pixels. The gradient over the full square gives them
    // their first values, which relies on the template's gradient colours being opaque.
    QImage image(int(kSide * kScale), int(kSide * kScale), QImage::Format_ARGB32_Premultiplied);
    // With the ratio at 1 the painter's own scale is the only enlargement; a ratio of 3 as well
    // would multiply the two.
    image.setDevicePixelRatio(1.0);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.scale(kScale, kScale);
    QLinearGradient g(0, 0, kSide, kSide);
    g.setColorAt(0, t.gradientStart);
    g.setColorAt(1, t.gradientEnd);
    p.fillRect(QRectF(0, 0, kSide, kSide), g);

    // Headline.
    qreal y = 20;
    p.setFont(font(38, QFont::Black));
    QFont headline = p.font();
    headline.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(headline);
    const QFontMetricsF hm(headline);
    const qreal textWidth = hm.horizontalAdvance(t.bannerText);
    // Icon, gap, text, gap, icon. A text 400 units wide makes a row of 504, which starts at (1080
    // - 504) / 2 = 288, with the text at 288 + 52 = 340.
    const qreal rowWidth = 40 + 12 + textWidth + 12 + 40;
    const qreal left = (kSide - rowWidth) / 2;
    const qreal rowHeight = std::max<qreal>(40, hm.height());
    drawIcon(p, t.icon, Qt::white, QRectF(left, y + (rowHeight - 40) / 2, 40, 40));
    p.setPen(Qt::white);
    // The 4 extra units are slack against rounding at the right edge; the second icon is placed
    // from textWidth and does not move with them.
    p.drawText(QRectF(left + 52, y, textWidth + 4, rowHeight), Qt::AlignVCenter, t.bannerText);
    drawIcon(p, t.icon, Qt::white, QRectF(left + 52 + textWidth + 12, y + (rowHeight - 40) / 2, 40, 40));
    y += rowHeight + 20 + 15;

    // Store band and footer, at the bottom.
    const QFont footerFont = font(22, QFont::Medium);
    const qreal footerHeight = QFontMetricsF(footerFont).height() + 36;
    const bool hasPhone = m_storePhone && !m_storePhone->isEmpty();
    const QFont phoneFont = font(30, QFont::Bold);
    const QFont nameFont = font(28, QFont::DemiBold);
    // The 40 is 20 units of padding above and 20 below the lines. The additions that follow mirror
    // the iconLine calls near the end: phone line, a gap of 10 only when both lines exist, name
    // line.
    qreal bandHeight = 40;
    if (hasPhone)
        bandHeight += QFontMetricsF(phoneFont).height();
    if (hasPhone && m_storeName)
        bandHeight += 10;
    if (m_storeName)
        bandHeight += QFontMetricsF(nameFont).height();
    // With a footer of 62 and a band of 120 the band starts at 1080 - 62 - 120 = 898.
    const qreal bandTop = kSide - footerHeight - bandHeight;
    // The photo gives way when the texts below it need the room, so nothing
    // runs under the store band.
    const QFontMetricsF nm(font(42, QFont::Bold));
    QString name = productName(m_produk, QStringLiteral("Produk"));
    // Two lines at most: the rest is cut with an ellipsis.
    const QRectF nameRect(50, 0, kSide - 100, nm.lineSpacing() * 2);
    // The measured height may exceed the rectangle given, and that is how a name of three or more
    // lines is noticed. The 1 unit of tolerance in the tests keeps rounding from cutting a name
    // that fits.
    const QRectF needed = nm.boundingRect(nameRect, Qt::AlignHCenter | Qt::TextWordWrap, name);
    if (needed.height() > nameRect.height() + 1) {
        // Drops one character at a time from the end and measures with the ellipsis attached, so
        // the ellipsis itself cannot push the text onto a third line. The size test ends the loop
        // at one character even if nothing fits.
        while (name.size() > 1
            && nm.boundingRect(nameRect, Qt::AlignHCenter | Qt::TextWordWrap, name + QStringLiteral("…")).height()
                > nameRect.height() + 1)
            name.chop(1);
        name += QStringLiteral("…");
    }
    // The measurement still belongs to the uncut name, hence the cap: a three-line name with lines
    // of 50 gives min(150, 100) = 100.
    const qreal nameHeight = std::min(needed.height(), nameRect.height());
    // Height needed between the frame and the band, in drawing order: gap, name, gap, stars for a
    // best seller, gap, price and the space after it, plus a reserve of 12. A discount adds the
    // struck-out price and the badge.
    qreal below
        = 20 + nameHeight + 15 + (best ? 32 : 0) + 20 + QFontMetricsF(font(56, QFont::Black)).height() + 18 + 12;
    if (prices.discounted)
        below += QFontMetricsF(font(28, QFont::Normal)).height() + 8 + QFontMetricsF(font(30, QFont::Black)).height()
            + 24;
    // The photo gets the remaining height within 260 to 500. With y at 100 and bandTop at 900, a
    // block of 250 leaves 550 and is held to 500, while a block of 400 leaves 400.
    const qreal frameHeight = std::clamp(bandTop - below - y, 260.0, 500.0);
    const QRectF frame((kSide - 700) / 2.0, y, 700, frameHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // The shadow goes first and 8 units lower, so the frame painted over it leaves just a rim
    // visible.
    p.drawRoundedRect(frame.translated(0, 8), 25, 25);
    p.setBrush(best ? t.gradientEnd : QColor(Qt::white));
    p.drawRoundedRect(frame, 25, 25);
    // The inset of 6 becomes the coloured border. The inner radius is 25 - 6 = 19, which keeps the
    // border equally thick around the corners.
    const QRectF inner = frame.adjusted(6, 6, -6, -6);
    QPainterPath clip;
    clip.addRoundedRect(inner, 19, 19);
    p.fillPath(clip, Qt::white);
    const QString foto = m_produk.value(key("foto_path")).toString();
    // An image that cannot be decoded comes back null, so it ends in the same placeholder as a
    // missing path or file.
    const QImage photo = !foto.isEmpty() && QFileInfo::exists(foto) ? QImage(foto) : QImage();
    if (!photo.isNull()) {
        // Without the restore the clip would stay on and hide the texts drawn below the frame.
        p.save();
        p.setClipPath(clip);
        // The photo is enlarged to cover the frame and centred, never stretched. A 1000 x 1000
        // photo in an inner area of 688 x 388 becomes 688 x 688 and loses 150 units at the top and
        // at the bottom to the clip.
        const QSizeF scaled = QSizeF(photo.size()).scaled(inner.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(inner.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), photo);
        p.restore();
    } else {
        drawIcon(p, QStringLiteral("image"), QColor(0xE0, 0xE0, 0xE0),
            QRectF(inner.center() - QPointF(75, 75), QSizeF(150, 150)));
    }
    y = frame.bottom() + 20;

    // Product block.
    const QRectF block(50, y, kSide - 100, 0);
    // The frame was painted with NoPen, and text is not drawn at all without a pen.
    p.setPen(Qt::white);
    p.setFont(font(42, QFont::Bold));
    p.drawText(QRectF(block.left(), y, block.width(), nameHeight), Qt::AlignHCenter | Qt::TextWordWrap, name);
    y += nameHeight + 15;
    if (best) {
        // Five stars of 32 units side by side take 160, so the row starts at (1080 - 160) / 2 =
        // 460.
        const qreal starsLeft = (kSide - 5 * 32) / 2.0;
        for (int i = 0; i < 5; ++i)
            drawIcon(p, QStringLiteral("star"), t.gradientEnd, QRectF(starsLeft + i * 32, y, 32, 32));
        y += 32;
    }
    y += 20;
    if (prices.discounted) {
        QFont f = font(28, QFont::Normal);
        p.setFont(f);
        const QFontMetricsF fm(f);
        const QString normal = Rupiah::format(prices.normal);
        const qreal w = fm.horizontalAdvance(normal);
        p.setPen(QColor(255, 255, 255, 178));
        p.drawText(QRectF(0, y, kSide, fm.height()), Qt::AlignHCenter, normal);
        p.setPen(QPen(QColor(255, 255, 255, 178), 3));
        // The strike-through is a separate line at half the text height, as wide as the text: a
        // price 200 units wide is crossed from 440 to 640.
        p.drawLine(QPointF((kSide - w) / 2, y + fm.height() / 2), QPointF((kSide + w) / 2, y + fm.height() / 2));
        y += fm.height() + 8;
    }
    p.setFont(font(56, QFont::Black));
    p.setPen(best ? t.gradientEnd : QColor(Qt::white));
    const qreal priceHeight = QFontMetricsF(p.font()).height();
    p.drawText(QRectF(0, y, kSide, priceHeight), Qt::AlignHCenter, Rupiah::format(prices.promo));
    y += priceHeight + 18;
    if (prices.discounted) {
        const QString badge
            = QStringLiteral("💥 HEMAT ") + QString::number(prices.savingPercent) + QStringLiteral("% 💥");
        p.setFont(font(30, QFont::Black));
        const QFontMetricsF bm(p.font());
        // The text gets 30 units of padding left and right and 12 above and below. A badge text of
        // 300 gives a pill 360 wide that starts at 360. The 24 added to the height is the one
        // counted in the space below the photo.
        const QRectF pill(
            (kSide - bm.horizontalAdvance(badge) - 60) / 2, y, bm.horizontalAdvance(badge) + 60, bm.height() + 24);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(pill.translated(0, 5), 40, 40);
        p.setBrush(t.accentColor);
        p.drawRoundedRect(pill, 40, 40);
        p.setPen(best ? QColor(Qt::black) : t.gradientStart);
        p.drawText(pill, Qt::AlignCenter, badge);
    }

    // Best sellers get a solid black band; for the others the start colour at 30 percent opacity
    // lets the gradient show through.
    QColor band = best ? QColor(Qt::black) : t.gradientStart;
    if (!best)
        band.setAlphaF(0.3f);
    p.fillRect(QRectF(0, bandTop, kSide, bandHeight), band);
    // A cursor of its own for the band, since y belongs to the product block. The lambda holds it
    // by reference and moves it down one line per call, so the order of the calls sets the order
    // on the banner.
    qreal by = bandTop + 20;
    auto iconLine = [&](const QString &icon, const QString &text, const QFont &f) {
        p.setFont(f);
        const QFontMetricsF fm(f);
        // The 44 is the icon of 36 plus a gap of 8. A text therefore gets at most 1080 - 100 - 44
        // = 936 units before it is shortened.
        const QString shown = fm.elidedText(text, Qt::ElideRight, kSide - 100 - 44);
        const qreal w = 36 + 8 + fm.horizontalAdvance(shown);
        const qreal x = (kSide - w) / 2;
        drawIcon(p, icon, Qt::white, QRectF(x, by + (fm.height() - 36) / 2, 36, 36));
        p.setPen(Qt::white);
        p.drawText(QRectF(x + 44, by, w - 44 + 2, fm.height()), Qt::AlignVCenter, shown);
        by += fm.height();
    };
    if (hasPhone)
        iconLine(QStringLiteral("phone"), *m_storePhone, phoneFont);
    if (hasPhone && m_storeName)
        by += 10;
    if (m_storeName)
        iconLine(QStringLiteral("store"), *m_storeName, nameFont);
    p.setFont(footerFont);
    QColor footer = best ? t.gradientEnd : QColor(Qt::white);
    if (!best)
        footer.setAlphaF(0.8f);
    p.setPen(footer);
    p.drawText(
        QRectF(0, kSide - footerHeight, kSide, footerHeight), Qt::AlignCenter, QStringLiteral("Powered by Velsaro"));
    // The image must no longer be a paint target when it leaves the function, and the painter
    // would otherwise stay active until after the return value is made.
    p.end();
    return image;
}

namespace PromoBannerGenerator {

QString generateBanner(const PromoBannerWidget &banner, const QString &productName)
{
    try {
        const QString path = QDir(QDir::tempPath())
                                 .filePath(PromoBanner::fileStem(productName, QDateTime::currentMSecsSinceEpoch())
                                     + QStringLiteral(".png"));
        const QImage image = banner.render();
        // The PNG is encoded in memory first, so a failed encoding throws before anything is
        // written to disk. The inner scope ends the buffer's hold on the bytes before they are
        // used.
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG"))
                throw DbError(QStringLiteral("PNG tidak dapat dibuat"));
        }
        FileSave::writeAll(path, bytes);
        return path;
    } catch (const std::exception &e) {
        // Standard exceptions from drawing, encoding or writing all end here as an empty path,
        // which the caller has to test.
        qWarning().noquote() << "Error generating banner:" << errorText(e);
        return {};
    }
}

} // namespace PromoBannerGenerator

PromoPreviewDialog::PromoPreviewDialog(QString imagePath, QVariantMap produk, PromoTemplate t, QWidget *parent)
    : QDialog(parent)
    , m_path(std::move(imagePath))
    , m_produk(std::move(produk))
    , m_template(std::move(t))
{
    setObjectName(QStringLiteral("promoPreviewDialog"));
    // The dialog deletes itself once closed. Callbacks that may arrive later therefore hold a
    // QPointer instead of this.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    auto *header = new QHBoxLayout;
    auto *eye = new QLabel(this);
    eye->setPixmap(Icons::pixmap(QStringLiteral("visibility"), QColor(0x61, 0x61, 0x61), 24));
    header->addWidget(eye);
    header->addWidget(auth_ui::heading(QStringLiteral("Preview Banner Promo"), this, 1.1), 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("promoPreviewTutup"));
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor(0x61, 0x61, 0x61)));
    close->setAutoRaise(true);
    header->addWidget(close);
    column->addLayout(header);
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("promoPreviewGambar"));
    image->setAlignment(Qt::AlignCenter);
    // Only the label gets the reduced picture; the file behind m_path keeps its full size for
    // saving and sharing.
    image->setPixmap(QPixmap(m_path).scaled(400, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    column->addWidget(image);
    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(
        Icons::icon(QStringLiteral("download"), QColor(0x42, 0x42, 0x42)), QStringLiteral("Simpan"), this);
    m_save->setObjectName(QStringLiteral("promoPreviewSimpan"));
    m_share = new QPushButton(Icons::icon(QStringLiteral("share"), Qt::white), QStringLiteral("Bagikan"), this);
    m_share->setObjectName(QStringLiteral("promoPreviewBagikan"));
    // The disabled colour has to be spelled out, because a fixed background would otherwise look
    // the same while a share is under way.
    m_share->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                          "padding:8px;}QPushButton:disabled{background:#bdbdbd;}")
                               .arg(m_template.gradientStart.name()));
    buttons->addWidget(m_save, 1);
    buttons->addWidget(m_share, 2);
    column->addLayout(buttons);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { save(); }));
    connect(m_share, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { share(); }));
}

void PromoPreviewDialog::showPreview(
    const QString &imagePath, QWidget *context, const QVariantMap &produk, const PromoTemplate &t)
{
    // open() returns at once, so the caller goes on while the preview is still on screen.
    auto *dialog = new PromoPreviewDialog(imagePath, produk, t, context ? context->window() : nullptr);
    dialog->open();
}

void PromoPreviewDialog::save()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        AwesomeHelper::error(this, QStringLiteral("Gagal menyimpan banner"));
        return;
    }
    // The bytes are taken before the save dialog appears, so what is saved no longer depends on
    // the temporary file.
    const QByteArray bytes = file.readAll();
    // Off until the outcome arrives, so a second press cannot start another save of the same
    // banner.
    m_save->setEnabled(false);
    QPointer<PromoPreviewDialog> self(this);
    const QString name
        = PromoBanner::fileStem(productName(m_produk, QStringLiteral("produk")), QDateTime::currentMSecsSinceEpoch());
    FileSave::saveWithDialog(
        bytes, QStringLiteral("Simpan Banner"), name, QStringLiteral("png"), [self](const SaveOutcome &outcome) {
            if (!self)
                return;
            // Comes before the outcome is looked at, so a cancelled or failed save can be tried
            // again.
            self->m_save->setEnabled(true);
            // A cancelled dialog saved nothing and says nothing.
            if (outcome.cancelled())
                return;
            if (outcome.failed()) {
                qWarning().noquote() << "Error saving banner:" << errorText(outcome.error);
                AwesomeHelper::error(self, QStringLiteral("Gagal menyimpan banner"));
                return;
            }
            AwesomeHelper::success(self, QStringLiteral("Banner berhasil disimpan!"));
        });
}

void PromoPreviewDialog::share()
{
    auto *plugin = PlatformPlugins::get<SharePlugin>();
    if (!plugin) {
        AwesomeHelper::error(this, QStringLiteral("Gagal membagikan banner"));
        return;
    }
    // The caption uses the profile as it is now, read separately from the one drawn on the banner.
    const StoreProfile profile = StoreProfile::read();
    const QString text = PromoBanner::caption(m_produk, m_template, profile.nama, profile.hp, profile.alamat);
    m_share->setEnabled(false);
    QPointer<PromoPreviewDialog> self(this);
    plugin->shareFiles({ m_path }, text, [self](const PluginReply &reply) {
        if (!self)
            return;
        self->m_share->setEnabled(true);
        if (reply.status == PluginReply::Status::Failed) {
            qWarning().noquote() << "Error sharing banner:" << reply.error;
            AwesomeHelper::error(self, QStringLiteral("Gagal membagikan banner"));
            return;
        }
        // The message goes to the parent window, as this dialog is about to close; with no parent
        // the dialog itself has to carry it. accept() stays last because it starts the deletion.
        AwesomeHelper::success(
            self->parentWidget() ? self->parentWidget() : self.data(), QStringLiteral("Banner berhasil dibagikan!"));
        self->accept();
    });
}

void showPromoBannerPicker(QWidget *from, const QVariantMap &produk)
{
    auto *picker = new QDialog(from ? from->window() : nullptr);
    picker->setObjectName(QStringLiteral("promoTemplatePicker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(picker);
    column->setContentsMargins(16, 12, 16, 16);
    column->addWidget(auth_ui::heading(QStringLiteral("Pilih Template Promo"), picker, 1.1));
    // The screen that opened the picker may be gone by the time a template is clicked.
    QPointer<QWidget> origin(from);
    for (const PromoTemplate &t : PromoTemplate::getTemplates()) {
        auto *card = new QPushButton(Icons::icon(t.icon, Qt::white), t.name, picker);
        card->setObjectName(QStringLiteral("promoTemplate_") + t.id);
        card->setMinimumHeight(52);
        card->setCursor(Qt::PointingHandCursor);
        card->setStyleSheet(QStringLiteral("QPushButton{color:white;font-weight:bold;border:none;border-radius:12px;"
                                           "background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 %1,stop:1 %2);}")
                                .arg(t.gradientStart.name(), t.gradientEnd.name()));
        column->addWidget(card);
        // The template is captured by value, since the loop's reference ends with the loop.
        // accept() schedules the picker's deletion for later, so the captured values remain usable
        // for the rest of the handler.
        QObject::connect(card, &QPushButton::clicked, picker, [picker, origin, produk, t] {
            picker->accept();
            // The inner lambda captures by reference, so it has to run before this handler
            // returns.
            ScreenGuard::run(origin, [&] {
                const QString path = PromoBannerGenerator::generateBanner(
                    PromoBannerWidget::createBanner(produk, t), productName(produk, QStringLiteral("produk")));
                if (path.isEmpty()) {
                    AwesomeHelper::error(origin, QStringLiteral("Gagal membuat banner"));
                    return;
                }
                PromoPreviewDialog::showPreview(path, origin, produk, t);
            });
        });
    }
    picker->open();
}
