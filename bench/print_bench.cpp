// Building a 100-line receipt with a 280 px logo on 80 mm paper, and 50
// labels rendered, turned into one job and queued (a product label in 50
// copies, and 50 cup labels, each rendered on its own).
#include "print/cetak_label_helper.h"
#include "print/printer_connection_manager.h"
#include "print/printer_helper.h"
#include "print/receipt_designs.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The file is written on the first call and its path reused afterwards, so repeated runs of the
// benchmark function don't draw or encode the logo again.
QString logoPath()
{
    // Static because QTemporaryDir deletes its folder when destroyed: a plain local would take the
    // logo away before the receipt code could read it. As it is, the folder lasts until the
    // process exits.
    static QTemporaryDir dir;
    static const QString path = [] {
        // A photo-sized logo, as shops pick one from the gallery.
        QImage logo(1200, 600, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so the background has to be filled before
        // drawing.
        logo.fill(Qt::white);
        QPainter p(&logo);
        p.setBrush(Qt::black);
        // Centres run from x = 50 to 1150 with a radius of 40, so the shapes span 10 to 1190 and
        // stay inside the 1200 px width, with 20 px between neighbours.
        for (int i = 0; i < 12; ++i)
            p.drawEllipse(QPoint(100 * i + 50, 300), 40, 200);
        p.end();
        const QString file = QDir(dir.path()).filePath(QStringLiteral("logo.png"));
        logo.save(file);
        return file;
    }();
    return path;
}

StrukRequest hundredLines()
{
    StrukRequest r;
    for (int i = 0; i < 100; ++i) {
        r.items.append({ { QStringLiteral("nama_produk"), QStringLiteral("Produk nomor %1 ukuran sedang").arg(i) },
            { QStringLiteral("barcode"), QStringLiteral("899%1").arg(i, 6, 10, QLatin1Char('0')) },
            { QStringLiteral("jumlah"), 1 + i % 3 }, { QStringLiteral("harga"), 12500.0 },
            { QStringLiteral("subtotal"), 12500.0 * (1 + i % 3) },
            { QStringLiteral("diskon"), i % 10 == 0 ? 500.0 : 0.0 },
            { QStringLiteral("catatan"), i % 7 == 0 ? QStringLiteral("pedas") : QString() } });
    }
    r.customerName = QStringLiteral("Warung Mawar");
    r.invoiceNumber = QStringLiteral("67890/warungmawar/00001");
    r.total = 2500000;
    r.amountPaid = 2500000;
    return r;
}

// Request, shop data, logo file and timestamp are prepared before the loop, so the timer covers
// buildMainJob alone and each iteration gets the same input.
void BM_Receipt100LinesWithLogo(benchmark::State &state)
{
    const StrukRequest r = hundredLines();
    InfoToko toko { QStringLiteral("Toko Sinar Jaya"), QStringLiteral("Jl. Merdeka No. 5"),
        QStringLiteral("022-123456"), QStringLiteral("Terima kasih"), logoPath() };
    PrinterHelper::CopySettings settings;
    settings.tampilkanBarcode = true;
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        const QByteArray bytes = PrinterHelper::buildMainJob(Paper::Mm80, r, toko, now, settings);
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_Receipt100LinesWithLogo)->Unit(benchmark::kMillisecond);

void BM_FiftyProductLabels(benchmark::State &state)
{
    auto &manager = PrinterConnectionManager::instance();
    const CetakLabelHelper::Settings settings;
    for (auto _ : state) {
        const QImage label = CetakLabelHelper::renderProduk(
            QStringLiteral("8991234567890"), QStringLiteral("Kopi Bubuk Robusta 200g"), 15000, settings);
        // The copy count goes into the job, so the label image is rendered once per iteration, not
        // 50 times.
        manager.sendRaw(PrinterRole::Label, CetakLabelHelper::buildProdukJob(label, 50, settings));
        // The manager is a shared instance that outlives the iteration, so it is reset each time,
        // with the clock stopped to keep that cost out of the result.
        state.PauseTiming();
        manager.resetForTests();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FiftyProductLabels)->Unit(benchmark::kMillisecond);

void BM_FiftyCupLabels(benchmark::State &state)
{
    auto &manager = PrinterConnectionManager::instance();
    const CetakLabelHelper::Settings settings;
    QList<QVariantMap> lines;
    // Ten lines with a quantity of 5 each make the 50 cups.
    for (int i = 0; i < 10; ++i) {
        lines.append({ { QStringLiteral("nama_produk"), QStringLiteral("Es Kopi Susu Gula Aren %1").arg(i) },
            { QStringLiteral("jumlah"), 5 }, { QStringLiteral("catatan"), QStringLiteral("less ice") } });
    }
    for (auto _ : state) {
        manager.sendRaw(PrinterRole::Label,
            CetakLabelHelper::buildPesananJob(lines, QStringLiteral("Meja 4"), QStringLiteral("INV/0007"),
                QStringLiteral("15-12-2026 14:30"), settings));
        state.PauseTiming();
        manager.resetForTests();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FiftyCupLabels)->Unit(benchmark::kMillisecond);

// Amounts are fixed figures, with the change matching them: 1300000 paid - 1250000 total = 50000.
ReceiptData fiftyLineSale()
{
    ReceiptData d;
    d.noFaktur = QStringLiteral("TR-20261215-001");
    d.tanggal = QStringLiteral("15-12-2026 14:30");
    d.namaPelanggan = QStringLiteral("Warung Mawar");
    d.namaToko = QStringLiteral("Toko Sinar Jaya");
    d.alamatToko = QStringLiteral("Jl. Merdeka No. 5");
    d.hpToko = QStringLiteral("022-123456");
    for (int i = 0; i < 50; ++i)
        d.items.append({ { QStringLiteral("nama_produk"), QStringLiteral("Produk nomor %1 ukuran sedang").arg(i) },
            { QStringLiteral("jumlah"), 1 + i % 3 }, { QStringLiteral("harga"), 12500.0 },
            { QStringLiteral("subtotal"), 12500.0 * (1 + i % 3) } });
    d.total = 1250000;
    d.bayar = 1300000;
    d.kembalian = 50000;
    return d;
}

// A 50-line receipt in the table design (the heaviest layout) to PNG bytes.
void BM_Receipt50LinesToPng(benchmark::State &state)
{
    // Built once outside the loop, so filling in the sale data is not timed, only drawing and
    // encoding.
    const ReceiptTemplate t(ReceiptTemplate::Optional3Receipt, fiftyLineSale());
    for (auto _ : state) {
        QByteArray png;
        // The buffer writes straight into png, which must outlive it. Both are new in each
        // iteration, so encoding starts from an empty array.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The format is named because a buffer has no file extension to derive it from.
        t.buildImage(1).save(&buffer, "PNG");
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_Receipt50LinesToPng)->Unit(benchmark::kMillisecond);

void BM_Receipt50LinesToPdf(benchmark::State &state)
{
    // Same design and sale as the PNG benchmark, so the two timings can be compared.
    const ReceiptTemplate t(ReceiptTemplate::Optional3Receipt, fiftyLineSale());
    for (auto _ : state)
        benchmark::DoNotOptimize(t.buildPdf());
}
BENCHMARK(BM_Receipt50LinesToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QGuiApplication, which picks its platform plugin while being constructed.
    // With offscreen, no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Drops Qt's log messages so they don't mix with the benchmark output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    // The BENCHMARK lines registered their functions before main began; they run here, while the
    // application object that Qt's font and text drawing relies on is alive.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
