#include "desktop_plugins.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSqlDatabase>
#include <QTemporaryFile>

namespace {

QStringList nameFilters(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &e : extensions)
        patterns << QStringLiteral("*.") + e;
    if (patterns.isEmpty())
        return {};
    return { QStringLiteral("File (%1)").arg(patterns.join(u' ')) };
}

// A non-modal dialog that answers through the callback once, whichever way it
// is closed.
void runFileDialog(QFileDialog *dialog, PluginCallback done)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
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

// Large enough for sharp text, small enough that an A4 page stays a few MB.
constexpr int kMaxRenderDpi = 300;

void paintPdf(QPdfDocument &pdf, QPrinter *printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    const QRect target = printer->pageLayout().paintRectPixels(printer->resolution());
    const int dpi = qMin(printer->resolution(), kMaxRenderDpi);
    for (int page = 0; page < pdf.pageCount(); ++page) {
        if (page > 0)
            printer->newPage();
        const QSizeF points = pdf.pagePointSize(page);
        const QSize pixels = (points * dpi / 72.0).toSize();
        const QImage image = pdf.render(page, pixels);
        const QSize fitted = image.size().scaled(target.size() - QSize(1, 1), Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint(0, 0), fitted), image);
    }
    painter.end();
}

} // namespace

DialogFileSaver::DialogFileSaver(QWidget *parent)
    : m_parent(parent)
{
}

void DialogFileSaver::chooseSavePath(const Request &request, PluginCallback done)
{
    auto *dialog = new QFileDialog(m_parent, request.title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(nameFilters(request.extensions));
    if (!request.extensions.isEmpty())
        dialog->setDefaultSuffix(request.extensions.first());
    if (!request.directory.isEmpty())
        dialog->setDirectory(request.directory);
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
    if (!request.directory.isEmpty())
        dialog->setDirectory(request.directory);
    runFileDialog(dialog, std::move(done));
}

PreviewPrinting::PreviewPrinting(QWidget *parent)
    : m_parent(parent)
{
}

void PreviewPrinting::layoutPdf(const QByteArray &pdf, const QString &jobName, PluginCallback done)
{
    auto *dialog = new QPrintPreviewDialog(m_parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Loading from a file is synchronous and reports its error at once.
    auto *file = new QTemporaryFile(dialog);
    auto *document = new QPdfDocument(dialog);
    const bool written = file->open() && file->write(pdf) == pdf.size() && file->flush();
    if (!written || document->load(file->fileName()) != QPdfDocument::Error::None || document->pageCount() == 0) {
        delete dialog;
        if (done)
            done(PluginReply::failed(QStringLiteral("Dokumen PDF tidak dapat dibaca")));
        return;
    }
    dialog->printer()->setDocName(jobName);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
        [document](QPrinter *printer) { paintPdf(*document, printer); });
    QObject::connect(dialog, &QPrintPreviewDialog::finished, dialog, [done = std::move(done)](int result) {
        if (done)
            done(result == QDialog::Accepted ? PluginReply::done() : PluginReply::cancelled());
    });
    dialog->open();
}

ClipboardShare::ClipboardShare(Opener open)
    : m_open(std::move(open))
{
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
    const QImage image(paths.first());
    if (!image.isNull())
        mime->setImageData(image);
    mime->setText(text);
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath());
    mime->setUrls(urls);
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
    if (!canLaunch(url))
        return false;
    return QDesktopServices::openUrl(url);
}
