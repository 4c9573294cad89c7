/*
 * Builds a push button whose face is a row of child labels laid out inside it, and hands it back
 * unconnected, owned by the given parent.
 */
#include "report_menu_card.h"

#include "widgets/icons.h"
#include "widgets/live_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton *reportMenuCard(
    const QString &objectName, const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    // The layout's 8 pixel margins leave 48 of these 64 pixels, enough for the 40 pixel disc.
    button->setMinimumHeight(64);
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #e0e0e0; border-radius: "
                                         "10px; text-align: left; } QPushButton:hover { background: #f5f8fc; }"));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 8, 12, 8);
    auto *disc = new QLabel(button);
    disc->setFixedSize(40, 40);
    disc->setAlignment(Qt::AlignCenter);
    QColor pale = LiveTheme::primary();
    pale.setAlpha(30);
    // A radius of half the 40 pixel side makes the label a circle. The colour is written as
    // HexArgb because the plain name() drops the alpha and would paint the disc in the full
    // primary colour.
    disc->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(pale.name(QColor::HexArgb)));
    disc->setPixmap(Icons::pixmap(icon, LiveTheme::primary(), 22));
    row->addWidget(disc);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = new QLabel(title, button);
    QFont bf = t->font();
    bf.setBold(true);
    t->setFont(bf);
    auto *s = new QLabel(subtitle, button);
    s->setStyleSheet(QStringLiteral("color: #616161;"));
    texts->addWidget(t);
    texts->addWidget(s);
    // The stretch gives the texts all spare width, which keeps the chevron at the right edge.
    row->addLayout(texts, 1);
    auto *chev = new QLabel(button);
    chev->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), QColor(0x9e, 0x9e, 0x9e), 22));
    row->addWidget(chev);
    return button;
}
