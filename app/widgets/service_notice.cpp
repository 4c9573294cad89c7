/*
 * Builds the orange cards a page shows when a service or a feature is not available, and supplies
 * their Indonesian wording. Both public card functions choose an icon, a title and a message and
 * hand them to one shared builder, so the cards look alike and differ only in content. The
 * caller's object name runs through the style selector and the names of the labels. No state is
 * kept between calls; the parent passed in owns the card.
 */
#include "service_notice.h"

#include "widgets/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QFrame *noticeCard(
    const QString &icon, const QString &title, const QString &message, const QString &objectName, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    // The selector names this one card. QLabel is itself a QFrame, so a plain QFrame rule would
    // also draw the border around the labels inside.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: #fff3e0; border: 1px solid #ffcc80; "
                                       "border-radius: 12px; }")
                            .arg(objectName));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *glyph = new QLabel(card);
    glyph->setPixmap(Icons::pixmap(icon, QColor(0xe6, 0x51, 0x00), 32));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *heading = new QLabel(title, card);
    // An object name of "usbCard" gives labels named "usbCardTitle" and "usbCardText".
    heading->setObjectName(objectName + QStringLiteral("Title"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; color: #e65100;"));
    texts->addWidget(heading);
    auto *text = new QLabel(message, card);
    text->setObjectName(objectName + QStringLiteral("Text"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #5d4037;"));
    texts->addWidget(text);
    // Stretch 1 gives the texts all the width the icon leaves, which is where the message wraps.
    row->addLayout(texts, 1);
    return card;
}

} // namespace

QFrame *serviceNotSetUpCard(MakerServices::Service service, const QString &objectName, QWidget *parent)
{
    return noticeCard(QStringLiteral("cloud_off"), QStringLiteral("Layanan belum tersedia"),
        MakerServices::notSetUpText(service), objectName, parent);
}

QString notInThisBuildText(LeftOutFeature feature)
{
    switch (feature) {
    case LeftOutFeature::GoogleAccount:
        return QStringLiteral("Akun Google (Gmail dan Google Drive) tidak tersedia di versi program ini. Backup dan "
                              "data cabang disimpan sebagai file .db di lokasi pilihan Anda.");
    case LeftOutFeature::BluetoothPrinter:
        return QStringLiteral("Printer Bluetooth tidak tersedia di versi program ini. Hubungkan printer thermal lewat "
                              "LAN / WiFi (IP Address, port 9100).");
    case LeftOutFeature::UsbPrinter:
        // Leaves the switch for the return below, so the function has a result on every path. A
        // new enumerator needs its own case, or it gets the USB text.
        break;
    }
    return QStringLiteral("Printer USB tidak tersedia di versi program ini. Hubungkan printer thermal lewat LAN / WiFi "
                          "(IP Address, port 9100).");
}

QFrame *notInThisBuildCard(LeftOutFeature feature, const QString &objectName, QWidget *parent)
{
    return noticeCard(QStringLiteral("block"), QStringLiteral("Tidak tersedia di versi ini"),
        notInThisBuildText(feature), objectName, parent);
}
