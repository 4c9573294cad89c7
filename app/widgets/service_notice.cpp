#include "service_notice.h"

#include "widgets/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QFrame *serviceNotSetUpCard(MakerServices::Service service, const QString &objectName, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: #fff3e0; border: 1px solid #ffcc80; "
                                       "border-radius: 12px; }")
                            .arg(objectName));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *icon = new QLabel(card);
    icon->setPixmap(Icons::pixmap(QStringLiteral("cloud_off"), QColor(0xe6, 0x51, 0x00), 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Layanan belum tersedia"), card);
    title->setObjectName(objectName + QStringLiteral("Title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: #e65100;"));
    texts->addWidget(title);
    auto *text = new QLabel(MakerServices::notSetUpText(service), card);
    text->setObjectName(objectName + QStringLiteral("Text"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #5d4037;"));
    texts->addWidget(text);
    row->addLayout(texts, 1);
    return card;
}
