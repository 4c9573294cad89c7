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

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name of page k (from 1) of a poster saved as `path`.
QString pagePath(const QString &path, int k)
{
    if (k == 1)
        return path;
    const QFileInfo info(path);
    return info.dir().filePath(
        info.completeBaseName() + QLatin1Char('_') + QString::number(k) + QLatin1Char('.') + info.suffix());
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
    connect(m_print, &QPushButton::clicked, this, [this] {
        accept();
        emit printRequested();
    });
}

void KatalogPreviewSheet::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setEnabled(!busy);
    m_print->setEnabled(!busy);
    m_share->setEnabled(!busy);
    m_share->setText(busy ? QStringLiteral("Menyiapkan Gambar Katalog...")
                          : QStringLiteral("Bagikan Gambar Katalog ke WA / Status WA"));
}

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
    QPointer<KatalogPreviewSheet> self(this);
    QWidget *screen = parentWidget();
    QPointer<QWidget> context(screen);
    const QString name = QStringLiteral("Katalog_Harga_")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".png");
    const QList<QByteArray> pages = capturePoster();
    if (pages.isEmpty()) {
        AwesomeHelper::error(this, QStringLiteral("Gagal menyimpan gambar: Gagal merender gambar"));
        setBusy(false);
        return;
    }
    FileSave::saveWithDialog(pages.first(), QStringLiteral("Simpan Katalog Harga (.PNG)"), name, QStringLiteral("png"),
        [self, context, pages, name](const SaveOutcome &outcome) {
            QWidget *toastOn = self ? static_cast<QWidget *>(self) : context.data();
            try {
                if (outcome.failed())
                    std::rethrow_exception(outcome.error);
                if (outcome.cancelled()) {
                    AwesomeHelper::info(toastOn, QStringLiteral("Penyimpanan file dibatalkan."));
                } else {
                    // Further pages go beside the first, numbered.
                    for (int k = 2; k <= pages.size(); ++k)
                        FileSave::writeAll(pagePath(outcome.path, k), pages.at(k - 1));
                    if (self)
                        self->accept();
                    if (context) {
                        ExportHelper::showSaveSuccessDialog(context, name, outcome.path);
                        if (pages.size() > 1)
                            AwesomeHelper::info(context,
                                QStringLiteral("Katalog dibuat dalam ") + QString::number(pages.size())
                                    + QStringLiteral(" file gambar."));
                    }
                }
            } catch (const std::exception &e) {
                AwesomeHelper::error(toastOn, QStringLiteral("Gagal menyimpan gambar: ") + errorText(e));
            }
            if (self)
                self->setBusy(false);
        });
}

void KatalogPreviewSheet::shareToWa()
{
    if (m_busy)
        return;
    setBusy(true);
    QPointer<KatalogPreviewSheet> self(this);
    try {
        const QList<QByteArray> pages = capturePoster();
        if (pages.isEmpty())
            throw ExportError(QStringLiteral("Gagal merender gambar"));
        const QString stem = QStringLiteral("Katalog_") + KatalogFormat::slug(m_spec.storeName) + QLatin1Char('_')
            + QString::number(QDateTime::currentMSecsSinceEpoch());
        QStringList paths;
        for (int k = 1; k <= pages.size(); ++k) {
            const QString path = QDir(QDir::tempPath())
                                     .filePath(stem + (k == 1 ? QString() : QLatin1Char('_') + QString::number(k))
                                         + QStringLiteral(".png"));
            FileSave::writeAll(path, pages.at(k - 1));
            paths << path;
        }
        auto *share = PlatformPlugins::get<SharePlugin>();
        if (!share)
            throw ExportError(QStringLiteral("Fitur berbagi tidak tersedia di perangkat ini"));
        const int count = int(paths.size());
        share->shareFiles(paths, KatalogFormat::shareCaption(m_spec.title, m_spec.storeName, m_spec.phone),
            [self, count](const PluginReply &reply) {
                if (!self)
                    return;
                if (reply.status == PluginReply::Status::Failed)
                    AwesomeHelper::error(self, QStringLiteral("Gagal membagikan katalog: ") + reply.error);
                else if (count > 1)
                    AwesomeHelper::info(self,
                        QStringLiteral("Katalog dibagikan dalam ") + QString::number(count)
                            + QStringLiteral(" file gambar."));
                self->setBusy(false);
            });
    } catch (const std::exception &e) {
        AwesomeHelper::error(this, QStringLiteral("Gagal membagikan katalog: ") + errorText(e));
        setBusy(false);
    }
}
