#include "pdf_helper.h"

#include "export_job.h"

#include "export_error.h"
#include "memory_trim.h"
#include "print/print_values.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>

#include <functional>

#include <algorithm>

namespace {

// Device units per point: the writer runs at 720 dpi, so text is laid out
// with fine metrics and every length below is given in points.
constexpr double kUnit = 10.0;
constexpr int kResolution = 720;
constexpr double kMargin = 32;
constexpr double kPad = 5;
constexpr double kBodyPt = 10;
const QColor kHeaderFill(38, 50, 56);
const QColor kLine(97, 97, 97);

QFont font(double pt, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

// Lays the report out page by page; y runs in device units from the top of
// the content area.
class ReportLayout {
public:
    ReportLayout(QPdfWriter &writer, QPainter &painter)
        : m_writer(writer)
        , m_p(painter)
        , m_width(writer.width())
        , m_height(writer.height())
    {
    }

    void gap(double pt) { m_y += pt * kUnit; }

    void text(const QString &s, const QFont &f)
    {
        m_p.setFont(f);
        const QRectF box = m_p.boundingRect(QRectF(0, 0, m_width, 1e7), Qt::AlignLeft | Qt::TextWordWrap, s);
        const double h = std::max(box.height(), QFontMetricsF(f, &m_writer).height());
        if (m_y + h > m_height && m_y > 0)
            newPage();
        m_p.setPen(Qt::black);
        m_p.drawText(QRectF(0, m_y, m_width, h), Qt::AlignLeft | Qt::TextWordWrap, s);
        m_y += h;
    }

    void table(
        const QStringList &headers, const QList<QStringList> &rows, qsizetype from, qsizetype to, int rightFrom = -1)
    {
        m_rightFrom = rightFrom;
        const int columns = std::max<int>(1, int(headers.size()));
        const QFont headFont = font(kBodyPt, true);
        const QFont cellFont = font(kBodyPt);
        const QFontMetricsF headFm(headFont, &m_writer);
        const QFontMetricsF cellFm(cellFont, &m_writer);
        const double pad = kPad * kUnit;

        // Every cell is measured once here; its width, its row's height and
        // how it is drawn all come from that.
        m_headMeasures = measure(headers, columns, headFm);
        m_measures.clear();
        m_measures.reserve((to - from) * columns);
        for (qsizetype r = from; r < to; ++r)
            m_measures += measure(rows.at(r), columns, cellFm);

        // Columns sized from their content: a column narrower than its fair
        // share keeps its natural width, the wider ones share the rest in
        // proportion to theirs.
        QList<double> natural(columns, 0);
        for (int c = 0; c < columns; ++c)
            natural[c] = m_headMeasures.at(c).advance + 2 * pad;
        for (qsizetype r = from; r < to; ++r) {
            const CellMeasure *m = m_measures.constData() + (r - from) * columns;
            for (int c = 0; c < columns && c < rows.at(r).size(); ++c)
                natural[c] = std::max(natural[c], m[c].advance + 2 * pad);
        }
        m_widths = shareWidths(natural);

        m_headers = headers;
        m_headFont = headFont;
        // The header is laid out once per table and drawn on every page.
        m_headHeight = rowHeight(m_headers, m_headMeasures.constData(), headFm, m_headFont);
        drawHeader(headFm);
        m_p.setFont(cellFont);
        for (qsizetype r = from; r < to; ++r) {
            const QStringList &row = rows.at(r);
            const CellMeasure *m = m_measures.constData() + (r - from) * columns;
            const double h = rowHeight(row, m, cellFm, cellFont);
            if (m_y + h > m_height) {
                newPage();
                drawHeader(headFm);
                m_p.setFont(cellFont);
            }
            drawRow(row, m, h, false, cellFm);
        }
        m_y += 10 * kUnit;
    }

private:
    // What a cell's text needs for its layout: its advance on one line, and
    // whether it has a line break, or is a single plain line (no control
    // character, no space at either end) that is placed the same whether it
    // is drawn at its baseline or laid out in the cell.
    struct CellMeasure {
        double advance = 0;
        bool lineBreak = false;
        bool plain = true;
    };

    static CellMeasure measureOne(const QString &s, const QFontMetricsF &fm)
    {
        CellMeasure m;
        m.advance = s.isEmpty() ? 0 : fm.horizontalAdvance(s);
        for (const QChar ch : s) {
            if (ch == QLatin1Char('\n'))
                m.lineBreak = true;
            if (ch.unicode() < 0x20 || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator)
                m.plain = false;
        }
        if (!s.isEmpty() && (s.front().isSpace() || s.back().isSpace()))
            m.plain = false;
        return m;
    }

    static QList<CellMeasure> measure(const QStringList &cells, int columns, const QFontMetricsF &fm)
    {
        QList<CellMeasure> out(columns);
        for (int c = 0; c < columns && c < cells.size(); ++c)
            out[c] = measureOne(cells.at(c), fm);
        return out;
    }

    QList<double> shareWidths(const QList<double> &natural) const
    {
        const int n = int(natural.size());
        double total = 0;
        for (double w : natural)
            total += w;
        QList<double> out(n, 0);
        if (total <= m_width) {
            for (int c = 0; c < n; ++c)
                out[c] = natural[c] * m_width / total;
            return out;
        }
        const double fair = m_width / n;
        double kept = 0;
        double wide = 0;
        for (int c = 0; c < n; ++c) {
            if (natural[c] <= fair)
                kept += natural[c];
            else
                wide += natural[c];
        }
        const double rest = m_width - kept;
        for (int c = 0; c < n; ++c)
            out[c] = natural[c] <= fair ? natural[c] : natural[c] * rest / wide;
        return out;
    }

    double rowHeight(const QStringList &row, const CellMeasure *m, const QFontMetricsF &fm, const QFont &f)
    {
        m_p.setFont(f);
        const double pad = kPad * kUnit;
        double h = fm.height() + 2 * pad;
        for (int c = 0; c < m_widths.size(); ++c) {
            const double inner = std::max(1.0, m_widths[c] - 2 * pad);
            if (m[c].advance <= inner && !m[c].lineBreak)
                continue;
            const QRectF box
                = m_p.boundingRect(QRectF(0, 0, inner, 1e7), Qt::AlignLeft | Qt::TextWordWrap, row.value(c));
            h = std::max(h, box.height() + 2 * pad);
        }
        // A cell taller than a page is cut at the page's end.
        return std::min(h, m_height);
    }

    static bool isOneLine(double h, const QFontMetricsF &fm) { return h <= fm.height() + 2 * kPad * kUnit + 0.01; }

    // A cell of one line that fits is drawn at its baseline: no layout of
    // wrapped text and no clip, most of a long table. In a taller row only
    // a plain line is, where the layout would place it.
    static bool atBaseline(const CellMeasure &m, double innerWidth, bool oneLine)
    {
        return !m.lineBreak && m.advance <= innerWidth && (oneLine || m.plain);
    }

    void drawHeader(const QFontMetricsF &fm)
    {
        if (m_y + m_headHeight > m_height && m_y > 0)
            newPage();
        m_p.setFont(m_headFont);
        drawRow(m_headers, m_headMeasures.constData(), m_headHeight, true, fm);
    }

    void drawRow(const QStringList &cells, const CellMeasure *m, double h, bool header, const QFontMetricsF &fm)
    {
        const double pad = kPad * kUnit;
        const bool oneLine = isOneLine(h, fm);
        // A body row has its frames drawn first, each on its own, then its
        // texts: no text meets a frame (a text at its baseline fits inside
        // the padding; a laid-out one that does not is clipped to it by the
        // layout), so the page looks the same as frame and text cell by
        // cell, without a change of pen per cell. The header, with its
        // fill, is drawn cell by cell.
        const bool framesFirst = !header;
        if (framesFirst) {
            m_p.setPen(m_linePen);
            m_p.setBrush(Qt::NoBrush);
            double x = 0;
            for (int c = 0; c < m_widths.size(); ++c) {
                m_p.drawRect(QRectF(x, m_y, m_widths[c], h));
                x += m_widths[c];
            }
            m_p.setPen(Qt::black);
        }
        double x = 0;
        for (int c = 0; c < m_widths.size(); ++c) {
            const QRectF cell(x, m_y, m_widths[c], h);
            if (!framesFirst) {
                if (header)
                    m_p.fillRect(cell, kHeaderFill);
                m_p.setPen(m_linePen);
                m_p.setBrush(Qt::NoBrush);
                m_p.drawRect(cell);
                m_p.setPen(header ? Qt::white : Qt::black);
            }
            const bool right = m_rightFrom >= 0 && c >= m_rightFrom;
            const QString &s = c < cells.size() ? cells.at(c) : m_empty;
            const QRectF inner = cell.adjusted(pad, pad, -pad, -pad);
            if (atBaseline(m[c], inner.width(), oneLine)) {
                const double advance = m[c].advance;
                const double left = header ? inner.left() + (inner.width() - advance) / 2
                    : right                ? inner.right() - advance
                                           : inner.left();
                m_p.drawText(QPointF(left, inner.top() + (inner.height() - fm.height()) / 2 + fm.ascent()), s);
            } else {
                const int align = header ? (Qt::AlignHCenter | Qt::AlignVCenter)
                                         : ((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
                m_p.save();
                m_p.setClipRect(cell);
                m_p.drawText(inner, align | Qt::TextWordWrap, s);
                m_p.restore();
            }
            x += m_widths[c];
        }
        m_y += h;
    }

    void newPage()
    {
        if (!m_writer.newPage())
            throw ExportError(QStringLiteral("Halaman PDF baru tidak dapat dibuat."));
        m_y = 0;
    }

    QPdfWriter &m_writer;
    QPainter &m_p;
    double m_width;
    double m_height;
    double m_y = 0;
    QList<double> m_widths;
    int m_rightFrom = -1; // the first column aligned right; -1: none
    QStringList m_headers;
    QFont m_headFont;
    double m_headHeight = 0;
    QList<CellMeasure> m_headMeasures;
    QList<CellMeasure> m_measures; // the table's rows, `columns` a row
    QPen m_linePen = [] {
        QPen pen(kLine);
        pen.setWidthF(0.5 * kUnit);
        return pen;
    }();
    const QString m_empty;
};

QString pref(const QSettings &s, const char *key, const QString &absent)
{
    const QString k = QString::fromLatin1(key);
    return s.contains(k) ? s.value(k).toString() : absent;
}

} // namespace

QVariantMap PDFHelper::getTokoInfo()
{
    const QSettings s;
    return {
        { QStringLiteral("nama"), pref(s, "toko_nama", QStringLiteral("Nama Toko")) },
        { QStringLiteral("alamat"), pref(s, "toko_alamat", QStringLiteral("Alamat Toko")) },
        { QStringLiteral("hp"), pref(s, "toko_hp", QStringLiteral("No HP")) },
    };
}

namespace {

// A4 portrait with 32 pt margins at the layout's resolution.
void setUpWriter(QPdfWriter &writer, const QString &title)
{
    writer.setResolution(kResolution);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Zorvo Offline Pro"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point));
}

// A4 portrait with 32 pt margins, the shop header, the title and the period;
// `body` lays out the rest, then "Dicetak pada: " closes the document.
void reportDocument(QIODevice &out, const QString &title, const QString &period,
    const std::function<void(ReportLayout &, const QFont &)> &body)
{
    const QVariantMap toko = PDFHelper::getTokoInfo();
    MemoryTrim::keepLargeFreedBlocks();
    {
        QPdfWriter writer(&out);
        setUpWriter(writer, title);
        QPainter painter;
        if (!painter.begin(&writer))
            throw ExportError(QStringLiteral("Dokumen PDF tidak dapat dibuat."));
        ReportLayout doc(writer, painter);
        const QFont text = font(kBodyPt + 1);
        doc.text(toko.value(QStringLiteral("nama")).toString(), font(20, true));
        doc.text(toko.value(QStringLiteral("alamat")).toString(), text);
        doc.text(QStringLiteral("HP: ") + toko.value(QStringLiteral("hp")).toString(), text);
        doc.gap(20);
        doc.text(title, font(18, true));
        doc.text(PDFHelper::periodLine(period), text);
        doc.gap(20);
        body(doc, text);
        doc.gap(20);
        // The date and time as every slip writes them.
        const QString printed = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        doc.text(QStringLiteral("Dicetak pada: ") + printed, font(kBodyPt));
        painter.end();
    }
}

QByteArray inMemory(const std::function<void(QIODevice &)> &write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    if (!bytes.startsWith("%PDF-"))
        throw ExportError(QStringLiteral("Dokumen PDF tidak dapat dibuat."));
    return bytes;
}

void tables(ReportLayout &doc, const QStringList &headers, const QList<QStringList> &rows, int rightFrom,
    ExportProgress *progress)
{
    const qsizetype count = rows.size();
    if (count == 0) {
        doc.table(headers, rows, 0, 0, rightFrom);
        return;
    }
    for (qsizetype from = 0; from < count; from += PDFHelper::rowsPerTable) {
        if (progress)
            progress->step(from, count);
        doc.table(headers, rows, from, std::min<qsizetype>(count, from + PDFHelper::rowsPerTable), rightFrom);
    }
    if (progress)
        progress->step(count, count);
}

} // namespace

QByteArray PDFHelper::generatePDF(const QList<QStringList> &rows, const QStringList &headers, const QString &title,
    const QString &period, const std::optional<QStringList> &ringkasan)
{
    return inMemory([&](QIODevice &out) { writePDF(out, rows, headers, title, period, ringkasan, nullptr); });
}

QString PDFHelper::periodLine(const QString &period)
{
    // A statement of one day names its date with its own label.
    if (period.startsWith(QLatin1String("Per Tanggal:")))
        return period;
    return QStringLiteral("Periode: ") + period;
}

void PDFHelper::writePDF(QIODevice &out, const QList<QStringList> &rows, const QStringList &headers,
    const QString &title, const QString &period, const std::optional<QStringList> &ringkasan, ExportProgress *progress)
{
    reportDocument(out, title, period, [&](ReportLayout &doc, const QFont &body) {
        if (ringkasan) {
            doc.text(QStringLiteral("Ringkasan"), font(16, true));
            doc.gap(8);
            for (const QString &line : *ringkasan)
                doc.text(QStringLiteral("- ") + line, body);
            doc.gap(20);
        }
        tables(doc, headers, rows, -1, progress);
    });
}

QByteArray PDFHelper::generateLaporanProdukTerlaris(const QList<QStringList> &rows, const QString &period)
{
    return inMemory([&](QIODevice &out) { writeLaporanProdukTerlaris(out, rows, period, nullptr); });
}

void PDFHelper::writeLaporanProdukTerlaris(
    QIODevice &out, const QList<QStringList> &rows, const QString &period, ExportProgress *progress)
{
    reportDocument(out, QStringLiteral("Laporan Produk Terlaris"), period, [&](ReportLayout &doc, const QFont &) {
        tables(doc,
            { QStringLiteral("Nama Produk"), QStringLiteral("Kategori"), QStringLiteral("Qty Terjual"),
                QStringLiteral("Total Omzet") },
            rows, 2, progress);
    });
}

qint64 PDFHelper::estimatedPages(qsizetype rows, qsizetype summaryLines)
{
    // The layout of writePDF walked through with its own metrics, every row
    // one line high: the shop's header, the summary, tables of rowsPerTable
    // rows with their header on every page, the closing line.
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter writer(&sink);
    setUpWriter(writer, QString());
    const double page = writer.height();
    const auto lineOf = [&writer](const QFont &f) { return QFontMetricsF(f, &writer).height(); };
    const double pad = 2 * kPad * kUnit;
    const double body = lineOf(font(kBodyPt + 1));
    const double rowH = lineOf(font(kBodyPt)) + pad;
    const double headH = lineOf(font(kBodyPt, true)) + pad;
    qint64 pages = 1;
    double y = 0;
    const auto text = [&](double h) {
        if (y + h > page && y > 0) {
            ++pages;
            y = 0;
        }
        y += h;
    };
    text(lineOf(font(20, true)));
    text(body);
    text(body);
    y += 20 * kUnit;
    text(lineOf(font(18, true)));
    text(body);
    y += 20 * kUnit;
    if (summaryLines > 0) {
        text(lineOf(font(16, true)));
        y += 8 * kUnit;
        for (qsizetype i = 0; i < summaryLines; ++i)
            text(body);
        y += 20 * kUnit;
    }
    for (qsizetype from = 0; from < std::max<qsizetype>(rows, 1); from += rowsPerTable) {
        text(headH);
        for (qsizetype r = from; r < std::min<qsizetype>(rows, from + rowsPerTable); ++r) {
            if (y + rowH > page) {
                ++pages;
                y = headH;
            }
            y += rowH;
        }
        y += 10 * kUnit;
    }
    y += 20 * kUnit;
    text(lineOf(font(kBodyPt)));
    return pages;
}

QVariantMap PDFHelper::receiptData(const StrukPdfRequest &r)
{
    const QSettings s;
    QVariantMap d;
    d.insert(QStringLiteral("noFaktur"), r.noFaktur);
    d.insert(QStringLiteral("tanggal"), r.tanggal);
    d.insert(QStringLiteral("namaPelanggan"), PrintValues::customerShown(r.namaPelanggan));
    d.insert(QStringLiteral("noHpPelanggan"), PrintValues::customerShown(r.noHpPelanggan));
    d.insert(QStringLiteral("catatanNota"), r.catatan);
    QVariantList items;
    for (const QVariantMap &item : r.items)
        items << item;
    d.insert(QStringLiteral("items"), items);
    d.insert(QStringLiteral("total"), r.grandTotal);
    d.insert(QStringLiteral("bayar"), r.bayar);
    d.insert(QStringLiteral("kembalian"), r.kembalian);
    // Only a credit sale has a remaining debt, whatever the caller passed.
    d.insert(QStringLiteral("sisaHutang"), r.isHutang ? r.sisaHutang : 0.0);
    d.insert(QStringLiteral("diskon"), r.diskon);
    d.insert(QStringLiteral("biayaLayanan"), r.biayaLayanan);
    d.insert(QStringLiteral("pajak"), r.pajak);
    d.insert(QStringLiteral("namaSalesman"), r.namaSalesman.isEmpty() ? QVariant() : QVariant(r.namaSalesman));
    d.insert(QStringLiteral("namaToko"), pref(s, "toko_nama", QStringLiteral("Nama Toko")));
    d.insert(QStringLiteral("alamatToko"), pref(s, "toko_alamat", QString()));
    d.insert(QStringLiteral("hpToko"), pref(s, "toko_hp", QString()));
    d.insert(QStringLiteral("footerToko"), pref(s, "toko_footer", QString()));
    d.insert(QStringLiteral("logoToko"),
        s.contains(QStringLiteral("toko_logo")) ? s.value(QStringLiteral("toko_logo")) : QVariant());
    return d;
}

QByteArray PDFHelper::generateStrukPDF(const StrukPdfRequest &request)
{
    const QSettings s;
    bool ok = false;
    const int number = s.value(QStringLiteral("receipt_template"), 0).toInt(&ok);
    const ReceiptPdfDesigns::Design design = ReceiptPdfDesigns::designFor(ok ? number : 0);
    if (!design)
        throw ExportError(QStringLiteral("Desain struk belum tersedia."));
    return design(receiptData(request));
}
