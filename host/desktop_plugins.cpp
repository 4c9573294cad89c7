/*
 * Puts file picking, PDF printing, sharing, the SQLite driver check and link opening on top of
 * Qt's desktop classes. The dialog-based plug-ins return at once and answer later through their
 * callback, when the dialog finishes; sharing answers before it returns. Both file choosers fill
 * in a dialog and hand it to one shared routine that shows it and turns its result into a reply.
 * Printing keeps a temporary copy of the PDF alive with its preview dialog and draws the pages
 * whenever the dialog asks.
 */
#include "desktop_plugins.h"

#include "file_dialog_view.h"
#include "widgets/file_dialog_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// Builds one filter for all extensions: {"png", "jpg"} gives "File (*.png *.jpg)". No extensions
// give an empty list, so no pattern is set.
QStringList nameFilters(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &e : extensions)
        patterns << QStringLiteral("*.") + e;
    if (patterns.isEmpty())
        return {};
    return { QStringLiteral("File (%1)").arg(patterns.join(u' ')) };
}

// Where a dialog opens: the folder asked for, else the user's documents
// (never the folder the program was started in, its install folder).
QString startFolder(const QString &asked)
{
    if (!asked.isEmpty())
        return asked;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

// A non-modal dialog that answers through the callback once, whichever way it
// is closed.
void runFileDialog(QFileDialog *dialog, PluginCallback done)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    FileDialogView::apply(dialog);
    FileDialogTexts::apply(dialog);
    // The selection is read inside the handler, while the dialog still exists; WA_DeleteOnClose
    // destroys it afterwards. An accepted dialog with no file counts as cancelled.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        if (!done)
            return;
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty())
            done(PluginReply::cancelled());
        else
            done(PluginReply::done(files));
    });
    dialog->open();
}

// Pages go to the printer at the printer's own resolution, in bands, so a
// high-resolution printer never needs a whole page image in memory. The
// preview keeps every page as a picture: it gets screen-sharp pages only.
constexpr int kBandPixels = 512;
// Both values are upper limits: a printer at 96 dpi is drawn at 96.
constexpr int kPreviewDpi = 150;
constexpr int kMaxPrintDpi = 600;

} // namespace

void paintPdfPages(QPdfDocument &pdf, QPrinter *printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    const QRect target = printer->pageLayout().paintRectPixels(printer->resolution());
    const bool preview = painter.paintEngine()->type() == QPaintEngine::Picture;
    // A whole-number divisor of the printer's resolution: bands meet on whole
    // printer pixels.
    const int resolution = qMax(1, printer->resolution());
    const int cap = preview ? kPreviewDpi : kMaxPrintDpi;
    // Rounds up, so the image resolution never exceeds the cap: 1200 dpi gives scale 2 (600 dpi)
    // for print and 8 (150 dpi) for the preview. The qMax above keeps scale at 1 or more; a
    // resolution of 0 would make it 0 and break the divisions below.
    const int scale = (resolution + cap - 1) / cap;
    const qreal dpi = qreal(resolution) / scale;
    const QSize area = (target.size() - QSize(1, 1)) / scale;
    for (int page = 0; page < pdf.pageCount(); ++page) {
        if (page > 0)
            printer->newPage();
        const QSizeF points = pdf.pagePointSize(page);
        const QSize natural = (points * dpi / 72.0).toSize();
        // Only the page's proportions survive here: scaled() enlarges a small page as well as
        // shrinking a large one until it fills the area.
        const QSize fitted = natural.scaled(area, Qt::KeepAspectRatio);
        // newPage() has already run, so a page without a usable size leaves a blank sheet and the
        // numbering stays in step.
        if (fitted.isEmpty())
            continue;
        // Sizes here are image pixels; drawing multiplies them by scale. A fitted height of 1300
        // gives bands of 512, 512 and 276, placed at 0, 1024 and 2048 when scale is 2.
        for (int top = 0; top < fitted.height(); top += kBandPixels) {
            const int height = qMin(kBandPixels, fitted.height() - top);
            QPdfDocumentRenderOptions options;
            options.setScaledSize(fitted);
            options.setScaledClipRect(QRect(0, top, fitted.width(), height));
            const QImage band = pdf.render(page, QSize(fitted.width(), height), options);
            painter.drawImage(QRect(0, top * scale, band.width() * scale, band.height() * scale), band);
        }
    }
    painter.end();
}

namespace {
} // namespace

DialogFileSaver::DialogFileSaver(QWidget *parent)
    : m_parent(parent)
{
}

void DialogFileSaver::chooseSavePath(const Request &request, PluginCallback done)
{
    // m_parent turns null once its widget is destroyed; the dialog then opens without a parent.
    auto *dialog = new QFileDialog(m_parent, request.title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(nameFilters(request.extensions));
    // Added when the user types a name without an ending: "report" becomes "report.pdf" if "pdf"
    // comes first.
    if (!request.extensions.isEmpty())
        dialog->setDefaultSuffix(request.extensions.first());
    dialog->setDirectory(startFolder(request.directory));
    if (!request.suggestedName.isEmpty())
        dialog->selectFile(request.suggestedName);
    runFileDialog(dialog, std::move(done));
}

DialogFileSelector::DialogFileSelector(QWidget *parent)
    : m_parent(parent)
{
}

void DialogFileSelector::chooseFiles(const Request &request, PluginCallback done)
{
    auto *dialog = new QFileDialog(m_parent, request.title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilters(nameFilters(request.extensions));
    dialog->setDirectory(startFolder(request.directory));
    runFileDialog(dialog, std::move(done));
}

PreviewPrinting::PreviewPrinting(QWidget *parent)
    : m_parent(parent)
{
}

void PreviewPrinting::layoutPdf(const QByteArray &pdf, const QString &jobName, PluginCallback done)
{
    // A high-resolution printer: the default one works at screen resolution,
    // which turns the document into soft low-resolution pictures.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    auto *dialog = new QPrintPreviewDialog(printer, m_parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog does not own a printer passed to it. destroyed is emitted after the dialog's own
    // destructor has run, so the printer outlives its last use there.
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    // Loading from a file is synchronous and reports its error at once.
    auto *file = new QTemporaryFile(dialog);
    // File and document are children of the dialog because pages are rendered at each paint
    // request, long after this method has returned.
    auto *document = new QPdfDocument(dialog);
    // The document opens the file by name, so bytes still in the write buffer would be missing
    // without the flush.
    const bool written = file->open() && file->write(pdf) == pdf.size() && file->flush();
    if (!written || document->load(file->fileName()) != QPdfDocument::Error::None || document->pageCount() == 0) {
        // Deleting the dialog also frees the file, the document and, through the destroyed
        // handler, the printer.
        delete dialog;
        if (done)
            done(PluginReply::failed(QStringLiteral("Dokumen PDF tidak dapat dibaca")));
        return;
    }
    dialog->printer()->setDocName(jobName);
    // Emitted for the preview and again for the real print, each time with the printer to draw on;
    // paintPdfPages tells the two apart by the paint engine.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
        [document](QPrinter *target) { paintPdfPages(*document, target); });
    QObject::connect(dialog, &QPrintPreviewDialog::finished, dialog, [done = std::move(done)](int result) {
        if (done)
            done(result == QDialog::Accepted ? PluginReply::done() : PluginReply::cancelled());
    });
    dialog->open();
}

ClipboardShare::ClipboardShare(Opener open)
    : m_open(std::move(open))
{
    // After this m_open is never empty, so shareFiles can call it without a test.
    if (!m_open)
        m_open = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

void ClipboardShare::shareFiles(const QStringList &paths, const QString &text, PluginCallback done)
{
    if (paths.isEmpty() || !QFileInfo::exists(paths.first())) {
        if (done)
            done(PluginReply::failed(QStringLiteral("File yang dibagikan tidak ditemukan")));
        return;
    }
    auto *mime = new QMimeData;
    // A first file that is no readable image, such as a PDF, gives a null image; the clipboard
    // then gets just the text and the file links.
    const QImage image(paths.first());
    if (!image.isNull())
        mime->setImageData(image);
    mime->setText(text);
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath());
    mime->setUrls(urls);
    // The clipboard takes ownership of mime.
    QApplication::clipboard()->setMimeData(mime);
    // Only the folder of a file the program wrote is shown, never a program started.
    m_open(QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath()));
    if (done)
        done(PluginReply::done());
}

void ClipboardShare::shareText(const QString &text, PluginCallback done)
{
    QApplication::clipboard()->setText(text);
    if (done)
        done(PluginReply::done());
}

SqliteDriverPlugin::SqliteDriverPlugin(QString driverName)
    : m_driver(std::move(driverName))
{
}

bool SqliteDriverPlugin::isDriverAvailable() const
{
    return QSqlDatabase::isDriverAvailable(m_driver);
}

bool DesktopUrlLauncher::canLaunch(const QUrl &url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    if (scheme == u"mailto" || scheme == u"tel" || scheme == u"whatsapp")
        return !url.path().isEmpty() || url.hasQuery();
    return false;
}

bool DesktopUrlLauncher::launch(const QUrl &url)
{
    // Checked here too, so a caller that skips canLaunch cannot open another scheme.
    if (!canLaunch(url))
        return false;
    return QDesktopServices::openUrl(url);
}
