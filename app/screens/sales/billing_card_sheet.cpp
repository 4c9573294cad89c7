/*
 * Renders one customer's billing card into an image and offers it for saving, sharing or a chat
 * link. The constructor builds the message and the image once, and the methods below work from
 * those members without changing them, so the preview, the saved file and the shared file come
 * from the same image. Saving and sharing swap the buttons for a busy label, encode the image as
 * PNG and get their answer through a callback. That callback may run after the sheet is gone, so
 * it holds a QPointer instead of a bare pointer.
 */
#include "billing_card_sheet.h"

#include "export/file_save.h"
#include "platform/platform_plugins.h"
#include "sales_history/sale_texts.h"
#include "widgets/awesome_helper.h"
#include "widgets/icons.h"
#include "widgets/screen_guard.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

// Takes the data by value and moves it into m_data; from then on the parameter is moved from, so
// the body reads m_data alone.
BillingCardSheet::BillingCardSheet(BillingCard::Data data, QWidget *parent)
    : QDialog(parent)
    , m_data(std::move(data))
{
    setObjectName(QStringLiteral("kartuTagihanSheet"));
    setWindowTitle(QStringLiteral("Pratinjau Kartu Tagihan Kasbon WA"));
    m_message = BillingCard::message(m_data);
    m_image = BillingCard::render(m_data);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 8, 16, 16);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background:#cfcfcf;border-radius:2px;"));
    col->addWidget(handle, 0, Qt::AlignHCenter);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Pratinjau Kartu Tagihan Kasbon WA"), this);
    title->setObjectName(QStringLiteral("kartuTagihanTitle"));
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    head->addWidget(title, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("kartuTagihanClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor(0x55, 0x55, 0x55)));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    head->addWidget(close);
    col->addLayout(head);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    col->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("kartuTagihanScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignHCenter);
    auto *card = new QLabel(scroll);
    card->setObjectName(QStringLiteral("kartuTagihanCard"));
    QPixmap preview = QPixmap::fromImage(m_image);
    // The image holds more pixels than the card has on screen. With the ratio set, 1000 image
    // pixels at a scale of 2.5 take 400 units of width, so the preview keeps the card's own size
    // and stays sharp.
    preview.setDevicePixelRatio(BillingCard::kScale);
    card->setPixmap(preview);
    // The pixmap must be set before this call: a scroll area that does not resize its widget takes
    // the size from the widget's hint at this moment.
    scroll->setWidget(card);
    scroll->setMinimumWidth(BillingCard::kWidth + 40);
    col->addWidget(scroll, 1);

    m_busy = new QLabel(QStringLiteral("Memproses..."), this);
    m_busy->setObjectName(QStringLiteral("kartuTagihanBusy"));
    m_busy->setAlignment(Qt::AlignCenter);
    m_busy->hide();
    col->addWidget(m_busy);
    // Both button rows sit in one holder, so setBusy hides or shows them with a single call.
    m_buttons = new QWidget(this);
    auto *bc = new QVBoxLayout(m_buttons);
    bc->setContentsMargins(0, 8, 0, 0);
    auto *row = new QHBoxLayout;
    auto *saveButton = new QPushButton(
        Icons::icon(QStringLiteral("download"), QColor(0x21, 0x21, 0x21)), QStringLiteral("Simpan Gambar"), m_buttons);
    saveButton->setObjectName(QStringLiteral("kartuTagihanSimpan"));
    auto *chatButton = new QPushButton(
        Icons::icon(QStringLiteral("chat"), QColor(0x21, 0x21, 0x21)), QStringLiteral("Chat WA Langsung"), m_buttons);
    chatButton->setObjectName(QStringLiteral("kartuTagihanChat"));
    for (QPushButton *b : { saveButton, chatButton }) {
        b->setMinimumHeight(40);
        row->addWidget(b, 1);
    }
    bc->addLayout(row);
    auto *shareButton = new QPushButton(Icons::icon(QStringLiteral("share"), Qt::white),
        QStringLiteral("Bagikan Gambar Kartu + Pesan Sopan ke WA"), m_buttons);
    shareButton->setObjectName(QStringLiteral("kartuTagihanBagikan"));
    shareButton->setMinimumHeight(44);
    shareButton->setStyleSheet(QStringLiteral("QPushButton{background:#2e7d32;color:white;border:none;"
                                              "border-radius:8px;font-weight:bold;padding:0 12px;}"));
    bc->addWidget(shareButton);
    col->addWidget(m_buttons);
    connect(saveButton, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { save(); }));
    connect(chatButton, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { chat(); }));
    connect(shareButton, &QPushButton::clicked, this, ScreenGuard::slot(this, [this] { share(); }));

    // 680 applies without a parent. Otherwise the limit is 88 percent of the parent's window, so a
    // window 1000 high allows 880.
    int maxHeight = 680;
    if (parent && parent->window())
        maxHeight = parent->window()->height() * 88 / 100;
    setMaximumHeight(maxHeight);
    // The image height is turned back into screen units and 220 is added for what surrounds the
    // card. An image 2000 pixels high at scale 2.5 asks for 800 + 220 = 1020; under a limit of 880
    // the sheet opens at 880 and the card scrolls.
    resize(BillingCard::kWidth + 80, qMin(maxHeight, int(m_image.height() / BillingCard::kScale) + 220));
}

// With the buttons hidden, no second save or share can be started from the sheet. Whoever passes
// true must see to it that false follows on each way out, or the sheet stays without buttons.
void BillingCardSheet::setBusy(bool busy)
{
    m_buttons->setVisible(!busy);
    m_busy->setVisible(busy);
}

// Encodes in memory. An empty array means that there was no image or that encoding failed; callers
// test for it before going on.
QByteArray BillingCardSheet::capture() const
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (m_image.isNull() || !m_image.save(&buffer, "PNG"))
        return {};
    return png;
}

// Writes the PNG to a temporary file, since the plugin takes paths, and passes the message along
// with it. The busy state ends in done, which runs on an empty capture, on an exception or when
// the plugin replies.
void BillingCardSheet::share()
{
    setBusy(true);
    QPointer<BillingCardSheet> self(this);
    const auto done = [self] {
        if (self)
            self->setBusy(false);
    };
    try {
        const QByteArray png = capture();
        if (png.isEmpty()) {
            done();
            return;
        }
        const QString path
            = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                  .filePath(BillingCard::shareFileName(m_data.customerName, QDateTime::currentMSecsSinceEpoch()));
        FileSave::writeAll(path, png);
        SharePlugin *plugin = PlatformPlugins::get<SharePlugin>();
        // Thrown so that a missing plugin takes the same way to the user as a failed file write:
        // the catch below.
        if (!plugin)
            throw std::runtime_error("berbagi tidak tersedia di perangkat ini");
        // A reply that is not a failure just brings the buttons back, without a message.
        plugin->shareFiles({ path }, m_message, [self, done](const PluginReply &reply) {
            if (self && reply.status == PluginReply::Status::Failed)
                AwesomeHelper::error(self, QStringLiteral("Gagal membagikan kartu: ") + reply.error);
            done();
        });
    } catch (...) {
        AwesomeHelper::error(this, QStringLiteral("Gagal membagikan kartu: ") + errorText(std::current_exception()));
        done();
    }
}

// Needs no image and no busy state. The checks run left to right, so launch is tried only with a
// launcher that accepts the link, and each kind of failure gives the same warning.
void BillingCardSheet::chat()
{
    const QUrl url = SaleTexts::waLink(m_data.noHp, m_message);
    UrlLauncherPlugin *launcher = PlatformPlugins::get<UrlLauncherPlugin>();
    if (!launcher || !launcher->canLaunch(url) || !launcher->launch(url))
        AwesomeHelper::warning(this, QStringLiteral("Tidak dapat membuka aplikasi WhatsApp."));
}

// On success the busy state is left on here; the callback in saveKartuImage ends it once the save
// dialog has answered.
void BillingCardSheet::save()
{
    setBusy(true);
    const QByteArray png = capture();
    if (!png.isEmpty())
        saveKartuImage(png, m_data.customerName);
    else
        setBusy(false);
}

void BillingCardSheet::saveKartuImage(const QByteArray &png, const QString &customerName)
{
    QPointer<BillingCardSheet> self(this);
    FileSave::saveWithDialog(png, QStringLiteral("Simpan Kartu Tagihan"),
        BillingCard::saveFileName(customerName, QDate::currentDate()), QStringLiteral("png"),
        [self](const SaveOutcome &outcome) {
            if (!self)
                return;
            self->setBusy(false);
            // Failure and cancelling are ruled out first, because only the remaining case has a
            // saved path to show.
            if (outcome.failed())
                AwesomeHelper::error(self, QStringLiteral("Gagal menyimpan gambar: ") + errorText(outcome.error));
            else if (outcome.cancelled())
                AwesomeHelper::info(self, QStringLiteral("Penyimpanan gambar dibatalkan."));
            else
                AwesomeHelper::success(self, QStringLiteral("Kartu tagihan disimpan di:\n") + outcome.path);
        });
}
