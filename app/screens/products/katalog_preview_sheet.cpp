/*
 * Shows the first page of a price brochure in a modal sheet and saves, shares or prints it. Saving
 * and sharing both go through writePages(), which copies what it needs on the window's thread and
 * hands the work to a progress dialog; writePosterPages() then spreads the pages over a few worker
 * threads. Control comes back through callbacks that may outlive the sheet, so they hold it by
 * QPointer and test it. The busy flag lets one save or share run at a time. Printing is left to
 * whoever listens for printRequested().
 */
#include "katalog_preview_sheet.h"

#include "database/db_error.h"
#include "export/export_error.h"
#include "export/file_save.h"
#include "katalog_format.h"
#include "platform/platform_plugins.h"
#include "widgets/awesome_helper.h"
#include "widgets/export_helper.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include "export/export_job.h"
#include "widgets/elided_label.h"
#include "widgets/export_progress_dialog.h"
#include "widgets/save_success_dialog.h"
#include "widgets/snack_bar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// The name of page k (from 1) of a poster saved as `path`.
QString pagePath(const QString &path, int k)
{
    // Page 1 keeps the chosen name and later pages get a number before the suffix: "harga.png" is
    // followed by "harga_2.png". Because of completeBaseName(), "harga.v1.png" gives
    // "harga.v1_2.png".
    if (k == 1)
        return path;
    const QFileInfo info(path);
    return info.dir().filePath(
        info.completeBaseName() + QLatin1Char('_') + QString::number(k) + QLatin1Char('.') + info.suffix());
}

// Makes the pages and writes page k (from 1) to pathOf(k), off the window's
// thread: a poster of thousands of products is dozens of pages of ten million
// pixels each, so a few pages are made at once. "Batal" or a failure stops at
// the next page and removes what was written, so nothing half is kept.
void writePosterPages(const PosterSpec &spec, const QList<QList<QVariantMap>> &pages,
    const KatalogPoster::Glyphs &glyphs, const std::function<QString(int page)> &pathOf, ExportProgress &progress)
{
    // The workers share these locals by reference. next hands out page indexes without the lock;
    // done, failure and written are guarded by it while workers run. pathOf is called from several
    // threads at once and again during the clean-up, so it must be thread-safe and give the same
    // path for the same page.
    const int total = int(pages.size());
    std::atomic<int> next { 0 };
    std::atomic<bool> stop { false };
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    QString failure;
    std::vector<char> written(size_t(total), 0);
    auto work = [&] {
        // Each worker claims the next free index until they run out, so a slow page doesn't hold
        // up the others. stop is read between pages; a page already begun is finished and
        // recorded.
        for (int k = next++; k < total && !stop; k = next++) {
            QString error;
            // An exception must not leave a thread's function, as that would end the program. It
            // is turned into text here and thrown again by the caller's thread.
            try {
                const QByteArray png = KatalogPoster::png(spec, pages.at(k), glyphs);
                if (png.isEmpty())
                    throw ExportError(QStringLiteral("Gagal merender gambar"));
                FileSave::writeAll(pathOf(k + 1), png);
            } catch (const std::exception &e) {
                error = errorText(e);
            }
            const std::lock_guard<std::mutex> hold(lock);
            ++done;
            written[size_t(k)] = error.isEmpty();
            // The first failure is the one reported; later ones from pages still in work don't
            // replace it.
            if (!error.isEmpty() && failure.isEmpty()) {
                failure = error;
                stop = true;
            }
            changed.notify_all();
        }
    };
    // One core is left free, with at most four threads and no more than there are pages: 8 cores
    // and 2 pages give 2, 8 cores and 20 pages give 4, a single core gives 1. The inner max keeps
    // the upper bound at 1 or more, which std::clamp needs.
    const int threads = std::clamp(QThread::idealThreadCount() - 1, 1, std::min(4, std::max(total, 1)));
    // At low priority, as every export: the window and the till come first.
    std::vector<std::unique_ptr<QThread>> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back(QThread::create(work));
        workers.back()->start(QThread::LowPriority);
    }
    std::exception_ptr cancelled;
    {
        std::unique_lock<std::mutex> hold(lock);
        while (done < total && !stop) {
            // The timeout makes step() run about every 100 ms even when no page gets done, so a
            // cancel is noticed during a slow page. It also covers a notification that arrives
            // while the lock is released below.
            changed.wait_for(hold, std::chrono::milliseconds(100));
            const int now = done;
            // Released around step(), so that workers can record their pages meanwhile.
            hold.unlock();
            try {
                progress.step(now, total);
            } catch (...) {
                // Any exception from step() counts as a cancel. It is kept rather than let
                // through, because the workers still use this function's locals and must be joined
                // first.
                cancelled = std::current_exception();
                stop = true;
            }
            hold.lock();
        }
    }
    // After this no worker is left, so failure and written can be read without the lock.
    for (const std::unique_ptr<QThread> &t : workers)
        t->wait();
    // A cancel raised by the very last step still counts, and the pages are removed even though
    // all were made.
    if (!cancelled && failure.isEmpty())
        return;
    for (int k = 0; k < total; ++k) {
        if (written[size_t(k)])
            QFile::remove(pathOf(k + 1));
    }
    // A cancel wins over a failure, and its original exception goes on so that the caller can tell
    // the two apart.
    if (cancelled)
        std::rethrow_exception(cancelled);
    throw ExportError(failure);
}

} // namespace

KatalogPreviewSheet::KatalogPreviewSheet(const PosterSpec &spec, const QList<QVariantMap> &products, QWidget *parent)
    : QDialog(parent)
    , m_spec(spec)
    , m_products(products)
{
    setObjectName(QStringLiteral("katalogPreviewSheet"));
    setWindowTitle(QStringLiteral("Preview Brosur Katalog Harga"));
    setModal(true);
    // Nine tenths of the parent's window, or 640 without a parent.
    const int height = parent ? int(parent->window()->height() * 0.9) : 640;
    resize(560, height);

    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("menu_book"), QColor(0x1E, 0x3A, 0x8A), 24));
    auto *title = new QLabel(QStringLiteral("Preview Brosur Katalog Harga"), this);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    auto *sub = new QLabel(
        QString::number(products.size()) + QStringLiteral(" produk ditampilkan • Siap kirim ke WA / Status WA"), this);
    sub->setObjectName(QStringLiteral("katalogPreviewCount"));
    sub->setStyleSheet(QStringLiteral("color: #616161;"));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("katalogPreviewCloseButton"));
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor(0x61, 0x61, 0x61)));
    close->setAutoRaise(true);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title);
    titles->addWidget(sub);
    auto *head = new QHBoxLayout;
    head->addWidget(icon);
    head->addLayout(titles, 1);
    head->addWidget(close, 0, Qt::AlignTop);

    // The preview shows the first page at screen resolution.
    const QList<QList<QVariantMap>> pages = KatalogPoster::pages(spec, products);
    // pages() gives at least one page, so value(0) holds even for an empty choice. The count in
    // the heading covers all products, not just those on this page.
    const QImage preview = KatalogPoster::render(spec, pages.value(0), devicePixelRatioF());
    auto *poster = new QLabel;
    poster->setObjectName(QStringLiteral("katalogPosterPreview"));
    poster->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    poster->setPixmap(QPixmap::fromImage(preview));
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(poster);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setMinimumWidth(KatalogPoster::width + 24);

    m_save = new QPushButton(
        Icons::icon(QStringLiteral("save_alt"), QColor(0x1E, 0x3A, 0x8A)), QStringLiteral("Simpan PNG"), this);
    m_save->setObjectName(QStringLiteral("katalogSavePngButton"));
    m_print = new QPushButton(
        Icons::icon(QStringLiteral("picture_as_pdf"), QColor(0xC6, 0x28, 0x28)), QStringLiteral("Cetak PDF"), this);
    m_print->setObjectName(QStringLiteral("katalogPrintPdfButton"));
    m_share = new QPushButton(Icons::icon(QStringLiteral("share"), Qt::white),
        QStringLiteral("Bagikan Gambar Katalog ke WA / Status WA"), this);
    m_share->setObjectName(QStringLiteral("katalogShareButton"));
    m_share->setStyleSheet(QStringLiteral("QPushButton { background: #16A34A; color: white; border-radius: 8px;"
                                          " padding: 10px; font-weight: bold; }"
                                          "QPushButton:disabled { background: #86EFAC; }"));
    auto *row = new QHBoxLayout;
    row->addWidget(m_save);
    row->addWidget(m_print);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(10);
    layout->addLayout(head);
    layout->addWidget(scroll, 1);
    layout->addLayout(row);
    layout->addWidget(m_share);

    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { savePng(); }));
    connect(m_share, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { shareToWa(); }));
    // The sheet is closed before the signal goes out, so the listener runs with this modal dialog
    // already hidden.
    connect(m_print, &QPushButton::clicked, this, [this] {
        accept();
        emit printRequested();
    });
}

// The flag is what savePng() and shareToWa() test; the disabled buttons show it and also block
// printing. The close button stays usable, so the sheet can go away while work is running.
void KatalogPreviewSheet::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setEnabled(!busy);
    m_print->setEnabled(!busy);
    m_share->setEnabled(!busy);
    m_share->setText(busy ? QStringLiteral("Menyiapkan Gambar Katalog...")
                          : QStringLiteral("Bagikan Gambar Katalog ke WA / Status WA"));
}

// Makes the pages one after another on the calling thread, which must be the window's because
// png() builds the glyphs here. It is all or nothing: one page that can't be made gives an empty
// list.
QList<QByteArray> KatalogPreviewSheet::capturePoster() const
{
    QList<QByteArray> out;
    for (const QList<QVariantMap> &page : KatalogPoster::pages(m_spec, m_products)) {
        const QByteArray png = KatalogPoster::png(m_spec, page);
        if (png.isEmpty())
            return {};
        out << png;
    }
    return out;
}

void KatalogPreviewSheet::savePng()
{
    if (m_busy)
        return;
    setBusy(true);
    // The sheet may be closed before the callbacks run. The parent is held too, as the place for
    // messages and for the success dialog once the sheet is gone.
    QPointer<KatalogPreviewSheet> self(this);
    QPointer<QWidget> context(parentWidget());
    const QString name = QStringLiteral("Katalog_Harga_")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".png");
    // The place first: the pages are then made off the window's thread.
    FileSave::choosePath(QStringLiteral("Simpan Katalog Harga (.PNG)"), name, QStringLiteral("png"),
        [self, context, name](const SaveOutcome &outcome) {
            QWidget *toastOn = self ? static_cast<QWidget *>(self) : context.data();
            if (outcome.failed() || outcome.cancelled()) {
                // The outcome carries its error as an exception pointer, so it is rethrown here
                // just to read its text. A cancelled choice skips that and gets a plain notice.
                try {
                    if (outcome.failed())
                        std::rethrow_exception(outcome.error);
                    AwesomeHelper::info(toastOn, QStringLiteral("Penyimpanan file dibatalkan."));
                } catch (const std::exception &e) {
                    AwesomeHelper::error(toastOn, QStringLiteral("Gagal menyimpan gambar: ") + errorText(e));
                }
                if (self)
                    self->setBusy(false);
                return;
            }
            if (!self)
                return;
            const QString path = outcome.path;
            // The path is captured by value, since the naming function runs on worker threads
            // after this callback has returned.
            self->writePages(
                QStringLiteral("Menyimpan Katalog"), [path](int k) { return pagePath(path, k); },
                [self, context, name, path](qsizetype count) {
                    // The sheet closes first; the success dialog then opens on the parent.
                    if (self)
                        self->accept();
                    if (context)
                        showSaved(context, name, path, count);
                },
                QStringLiteral("Gagal menyimpan gambar: "));
        });
}

// The stock success dialog names one file. For several, its labels are looked up by object name
// and rewritten: three pages of "harga.png" read "3 file gambar: harga.png s.d. harga_3.png". The
// last name comes from the same pagePath() that named the files. A label that isn't found is left
// as it was.
void KatalogPreviewSheet::showSaved(QWidget *context, const QString &name, const QString &path, qsizetype count)
{
    SaveSuccessDialog *dialog = ExportHelper::showSaveSuccessDialog(context, name, path);
    if (count <= 1)
        return;
    // Every file written, not the first alone: the folder and how many.
    const QFileInfo first(path);
    if (auto *files = dialog->findChild<ElidedLabel *>(QStringLiteral("saveSuccessFileName")))
        files->setFullText(QString::number(count) + QStringLiteral(" file gambar: ") + first.fileName()
            + QStringLiteral(" s.d. ") + QFileInfo(pagePath(path, int(count))).fileName());
    if (auto *where = dialog->findChild<QLabel *>(QStringLiteral("saveSuccessPath")))
        where->setText(QDir::toNativeSeparators(first.absolutePath()));
    AwesomeHelper::info(
        context, QStringLiteral("Katalog dibuat dalam ") + QString::number(count) + QStringLiteral(" file gambar."));
}

// Shared by saving and sharing. The caller sets the busy flag before the call; it is cleared here
// whatever the result. then runs on success alone, with the number of pages, while failureText is
// put before an error's text.
void KatalogPreviewSheet::writePages(const QString &title, std::function<QString(int page)> pathOf,
    std::function<void(qsizetype count)> then, const QString &failureText)
{
    QPointer<KatalogPreviewSheet> self(this);
    const QList<QList<QVariantMap>> pages = KatalogPoster::pages(m_spec, m_products);
    // Made here because icons need the window's thread. The job gets copies of spec, pages and
    // glyphs, so it never touches the sheet from another thread.
    const KatalogPoster::Glyphs glyphs = KatalogPoster::glyphs(m_spec);
    ExportProgressDialog::run(
        this, title,
        [spec = m_spec, pages, glyphs, pathOf](
            ExportProgress &progress) { writePosterPages(spec, pages, glyphs, pathOf, progress); },
        [self, then, failureText, count = pages.size()](QWidget *screen, const QString &error, bool cancelled) {
            // Cleared before then is called, so that a follow-up step can set it again, as
            // shareToWa() does.
            if (self)
                self->setBusy(false);
            if (cancelled)
                SnackBar::show(screen, QStringLiteral("Export dibatalkan."), {});
            else if (!error.isEmpty())
                AwesomeHelper::error(screen, failureText + error);
            else
                then(count);
        },
        ExportProgressDialog::Shown::Share);
}

void KatalogPreviewSheet::shareToWa()
{
    if (m_busy)
        return;
    // Looked up before anything is rendered, so a device without sharing gets its message at once
    // and the sheet never turns busy.
    auto *share = PlatformPlugins::get<SharePlugin>();
    if (!share) {
        AwesomeHelper::error(
            this, QStringLiteral("Gagal membagikan katalog: Fitur berbagi tidak tersedia di perangkat ini"));
        return;
    }
    setBusy(true);
    QPointer<KatalogPreviewSheet> self(this);
    // The time is read once and becomes part of the stem. The workers and the list of files to
    // share thus build the same names, and a later share gets new ones.
    const QString stem = QDir(QDir::tempPath())
                             .filePath(QStringLiteral("Katalog_") + KatalogFormat::slug(m_spec.storeName)
                                 + QLatin1Char('_') + QString::number(QDateTime::currentMSecsSinceEpoch()));
    auto pathOf = [stem](int k) -> QString {
        QString path = stem;
        if (k > 1)
            path += QLatin1Char('_') + QString::number(k);
        return path + QStringLiteral(".png");
    };
    const QString caption = KatalogFormat::shareCaption(m_spec.title, m_spec.storeName, m_spec.phone);
    writePages(
        QStringLiteral("Menyiapkan Gambar Katalog"), pathOf,
        [self, pathOf, caption](qsizetype count) {
            // Asked for again rather than kept from above, since rendering took place in between.
            // Without the sheet or the plugin nothing is shared.
            auto *share = PlatformPlugins::get<SharePlugin>();
            if (!self || !share)
                return;
            QStringList paths;
            // Pages count from 1, as in writePosterPages(): three pages give the stem itself, then
            // "_2" and "_3", each with ".png".
            for (int k = 1; k <= count; ++k)
                paths << pathOf(k);
            // writePages() has just cleared the flag; it is set again until the plugin replies, so
            // a second share can't start meanwhile.
            self->setBusy(true);
            share->shareFiles(paths, caption, [self, count](const PluginReply &reply) {
                if (!self)
                    return;
                if (reply.status == PluginReply::Status::Failed)
                    AwesomeHelper::error(self, QStringLiteral("Gagal membagikan katalog: ") + reply.error);
                else if (count > 1)
                    AwesomeHelper::info(self,
                        QStringLiteral("Katalog dibagikan dalam ") + QString::number(count)
                            + QStringLiteral(" file gambar."));
                // Reached for any reply, failed or not, so the buttons come back.
                self->setBusy(false);
            });
        },
        QStringLiteral("Gagal membagikan katalog: "));
}
