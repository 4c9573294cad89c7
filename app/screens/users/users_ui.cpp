/*
 * Builds widget pieces that pages place in their own layouts: a coloured title bar with a back
 * button, a pill-shaped add button and a centred empty state. Colours and object names are set
 * once, while the piece is built. Inner labels go back to the caller through out-pointers, so that
 * their text can be filled in later.
 */
#include "users_ui.h"

#include "widgets/auth_ui.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"
#include "widgets/page_back.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace users_ui {

QFrame *pageBar(const QString &title, const QString &backName, QWidget *page, QLabel **titleLabel)
{
    QFrame *bar = auth_ui::topBar(title, LiveTheme::primary(), Qt::white, page, titleLabel);
    QToolButton *back = auth_ui::barAction(QStringLiteral("arrow_back"), QStringLiteral("Kembali"), Qt::white, bar);
    back->setObjectName(backName);
    PageBack::attach(back, page);
    // The cast is unchecked, so auth_ui::topBar() must keep using a QHBoxLayout. Index 0 puts the
    // back button ahead of the title.
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, back);
    return bar;
}

QPushButton *addButton(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *add = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white), text, parent);
    add->setObjectName(objectName);
    add->setMinimumHeight(48);
    add->setCursor(Qt::PointingHandCursor);
    // The radius of 24 is half the minimum height of 48, which makes the ends fully round at that
    // height; change the two together.
    add->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:24px;"
                                      "padding:0 22px;font-weight:bold;}")
                           .arg(LiveTheme::primary().name()));
    return add;
}

QWidget *emptyState(const QString &objectName, const QString &icon, QLabel **text, QLabel **hint, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectName);
    auto *column = new QVBoxLayout(box);
    // This stretch and the equal one at the end share the spare height and so keep the content in
    // the middle.
    column->addStretch(1);
    auto *image = new QLabel(box);
    image->setPixmap(Icons::pixmap(icon, QColor(0xbd, 0xbd, 0xbd), 80));
    image->setAlignment(Qt::AlignCenter);
    column->addWidget(image);
    *text = new QLabel(box);
    (*text)->setObjectName(objectName + QStringLiteral("Text"));
    (*text)->setAlignment(Qt::AlignCenter);
    // Scales from the label's own font, so the text follows the application's size: 10 pt becomes
    // 11.5 pt.
    QFont f = (*text)->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    (*text)->setFont(f);
    (*text)->setStyleSheet(QStringLiteral("color:#616161;"));
    column->addWidget(*text);
    // `hint` may be null when no second line is wanted, but `text` is written without a check and
    // must point to a label pointer.
    if (hint) {
        *hint = new QLabel(box);
        (*hint)->setObjectName(objectName + QStringLiteral("Hint"));
        (*hint)->setAlignment(Qt::AlignCenter);
        (*hint)->setStyleSheet(QStringLiteral("color:#9e9e9e;"));
        column->addWidget(*hint);
    }
    column->addStretch(1);
    return box;
}

} // namespace users_ui
