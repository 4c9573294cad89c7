/*
 * Picks a receipt design and paints its block stack on an image or on pages. The stack is built
 * from the held data on each call, then painted by ReceiptLayout. The image takes its height from
 * the content, while the paged path gives the layout a page bottom and a callback that starts the
 * next page. buildPdf() prepares a writer with the design's margins and leaves the drawing to
 * paintPages(), which other paged devices can share.
 */
#include "receipt_designs.h"

#include "receipt_design_parts.h"
#include "receipt_pdf_designs.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>

#include <stdexcept>

// The number goes through resolve(), so m_design stays within 0..5 and the default branches of the
// stack switches mean the default design.
ReceiptTemplate::ReceiptTemplate(int design, ReceiptData data)
    : m_design(resolve(design))
    , m_data(std::move(data))
{
}

int ReceiptTemplate::resolve(const QVariant &stored)
{
    bool ok = false;
    // A stored "3" converts and gives 3; text without a number fails the conversion, and 6 fails
    // the range test. Zero needs no case of its own because the fallback has the same value.
    const int n = stored.toInt(&ok);
    return ok && n >= 1 && n < designCount ? n : DefaultReceipt;
}

int ReceiptTemplate::storedDesign()
{
    return resolve(QSettings().value(kPreference));
}

QString ReceiptTemplate::name(int design)
{
    // Clamps to the nearest design, where resolve() falls back to the default: 9 is named as
    // design 5 here but resolves to 0.
    const int n = std::clamp(design, 0, designCount - 1);
    return n == 0 ? QStringLiteral("Desain Default") : QStringLiteral("Desain Opsional %1").arg(n);
}

QString ReceiptTemplate::description(int design)
{
    static const QStringList texts { QStringLiteral("Teks bersih, minimalis — cocok untuk semua toko"),
        QStringLiteral("Header warna solid & bold — tampilan modern"),
        QStringLiteral("Gaya cafe/resto — nama item besar di tengah"),
        QStringLiteral("Tabel formal — kolom rapi seperti invoice"),
        QStringLiteral("Ringkas — 1 baris per item, hemat kertas"),
        QStringLiteral("Branded — logo besar & border dekoratif") };
    return texts.value(std::clamp(design, 0, designCount - 1));
}

QString ReceiptTemplate::iconName(int design)
{
    static const QStringList icons { QStringLiteral("receipt"), QStringLiteral("style"), QStringLiteral("local_cafe"),
        QStringLiteral("table_chart"), QStringLiteral("compress"), QStringLiteral("stars") };
    return icons.value(std::clamp(design, 0, designCount - 1));
}

ReceiptStack ReceiptTemplate::imageStack() const
{
    using namespace receipt_parts;
    switch (m_design) {
    case Optional1Receipt:
        return imageOptional1(m_data);
    case Optional2Receipt:
        return imageOptional2(m_data);
    case Optional3Receipt:
        return imageOptional3(m_data);
    case Optional4Receipt:
        return imageOptional4(m_data);
    case Optional5Receipt:
        return imageOptional5(m_data);
    default:
        return imageDefault(m_data);
    }
}

ReceiptStack ReceiptTemplate::pdfStack() const
{
    using namespace receipt_parts;
    switch (m_design) {
    case Optional1Receipt:
        return pdfOptional1(m_data);
    case Optional2Receipt:
        return pdfOptional2(m_data);
    case Optional3Receipt:
        return pdfOptional3(m_data);
    case Optional4Receipt:
        return pdfOptional4(m_data);
    case Optional5Receipt:
        return pdfOptional5(m_data);
    default:
        return pdfDefault(m_data);
    }
}

// Measures and paints the stack at the same width, since a narrower width can wrap text and make
// the receipt taller. A ratio of zero or less counts as 1, and a `maxWidth` of zero or less means
// no limit.
QImage ReceiptTemplate::buildImage(qreal devicePixelRatio, int maxWidth) const
{
    const ReceiptStack stack = imageStack();
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const int width = maxWidth > 0 ? std::min(maxWidth, int(imageWidth)) : int(imageWidth);
    // As tall as the content, so a long receipt keeps its totals.
    const qreal height = std::ceil(stack.height(width));
    // The pixel size is scaled here and the ratio is set before painting, so the layout keeps
    // working in logical units: 600 wide at ratio 2 makes 1200 pixels.
    QImage image(QSize(qCeil(width * dpr), qCeil(height * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The image already has the full content height, so the canvas gets no page bottom and no page
    // callback.
    ReceiptCanvas canvas { &p, 0, 0, qreal(width), 0, {} };
    ReceiptLayout::paint(stack, canvas);
    p.end();
    return image;
}

QPageLayout ReceiptTemplate::pageLayout() const
{
    // Margins are in points: 24 for the compact design, otherwise 72 / 2.54 * 2, about 56.7 points
    // or 2 cm.
    const qreal margin = m_design == Optional4Receipt ? 24.0 : 72.0 / 2.54 * 2;
    return QPageLayout(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

void ReceiptTemplate::paintPages(QPagedPaintDevice &device, QPainter &p) const
{
    // Logical units are points, whatever the device's resolution.
    const qreal k = device.logicalDpiX() / 72.0;
    const QRectF area = device.pageLayout().paintRect(QPageLayout::Point);
    const bool framed = m_design == Optional5Receipt;
    // Runs at the start of every page. The transform is reset first because scaling on top of the
    // previous page's scale would enlarge the drawing by k again.
    auto pageSetup = [&] {
        p.resetTransform();
        p.scale(k, k);
        if (framed) {
            // The frame is drawn on every page around the printable area.
            p.setPen(QPen(Qt::black, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(1, 1, area.width() - 2, area.height() - 2));
        }
    };
    pageSetup();
    ReceiptCanvas canvas;
    canvas.painter = &p;
    // The frame's line takes 2 points at the edge and 20 more keep the content clear of it; the
    // same inset is taken off both sides and the bottom.
    const qreal inset = framed ? 2 + 20 : 0;
    canvas.left = inset;
    canvas.top = inset;
    canvas.width = area.width() - 2 * inset;
    canvas.pageBottom = area.height() - inset;
    canvas.newPage = [&] {
        device.newPage();
        pageSetup();
    };
    // The bar at the head belongs to the first page only, so it is drawn here and not in
    // pageSetup. It fills 2..10 inside the frame line, and the content starts 20 below it, at 30.
    if (framed) {
        p.fillRect(QRectF(2, 2, area.width() - 4, 8), Qt::black);
        canvas.top = 2 + 8 + 20;
    }
    qreal y = ReceiptLayout::paint(pdfStack(), canvas);
    if (framed) {
        canvas.top = inset;
        y += 20;
        // The closing bar follows the content and must end above the frame line. In an area 728
        // high, content ending at 700 puts the bar at 720..728, past the limit of 726, so the bar
        // goes to the top of a new page.
        if (y + 8 > area.height() - 2) {
            canvas.newPage();
            y = 2;
        }
        p.fillRect(QRectF(2, y, area.width() - 4, 8), Qt::black);
    }
}

// The inner block ends the painter and destroys the writer before the bytes are looked at, so the
// document is complete by then.
QByteArray ReceiptTemplate::buildPdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageLayout(pageLayout());
        QPainter p;
        if (!p.begin(&writer))
            throw std::runtime_error("Dokumen PDF tidak dapat dibuat.");
        paintPages(writer, p);
        p.end();
    }
    // Painting reports no result here, so the PDF signature at the start is what tells a written
    // document from an empty or broken one.
    if (!bytes.startsWith("%PDF-"))
        throw std::runtime_error("Dokumen PDF tidak dapat dibuat.");
    return bytes;
}

void ReceiptTemplate::registerPdfDesigns()
{
    // Each callback captures its own `n` by value, since it runs after the loop has ended. An
    // exception from buildPdf() passes through to whoever calls it.
    for (int n = 0; n < designCount; ++n)
        ReceiptPdfDesigns::registerDesign(
            n, [n](const QVariantMap &map) { return ReceiptTemplate(n, ReceiptData::fromMap(map)).buildPdf(); });
}
