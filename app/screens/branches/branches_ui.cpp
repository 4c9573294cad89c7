/*
 * Builds the styled widgets that the branch pages share: cards, labels, icons, two kinds of button
 * and a waiting page. The functions keep no state; each makes a widget under the given parent,
 * which then owns it, and returns the pointer for the caller to place in a layout. filled() and
 * outlined() pass their own style sheet and icon colour to the private button(), which does the
 * common set-up.
 */
#include "branches_ui.h"

#include "widgets/button_text.h"
#include "widgets/circular_progress.h"
#include "widgets/icons.h"
#include "widgets/live_theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace branches_ui {

QFrame *card(const QString &objectName, QWidget *parent, QVBoxLayout **column, const QColor &tint)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    // The #name selector keeps the border and background on this frame alone: a bare QFrame rule
    // would also reach the labels inside, since QLabel is a QFrame. The object name must therefore
    // be a valid style sheet identifier.
    frame->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid #e0e0e0;border-radius:12px;}")
                             .arg(objectName, tint.name()));
    auto *col = new QVBoxLayout(frame);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);
    if (column)
        *column = col;
    return frame;
}

QLabel *label(
    const QString &objectName, const QString &text, QWidget *parent, bool bold, qreal scale, const QColor &color)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(objectName);
    QFont f = l->font();
    f.setBold(bold);
    // The scale multiplies the default size: 10 pt at 1.1 becomes 11 pt. At 1.0 the size is left
    // alone.
    if (scale != 1.0)
        f.setPointSizeF(f.pointSizeF() * scale);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;border:none;").arg(color.name()));
    return l;
}

QLabel *icon(const QString &name, const QColor &color, int size, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(Icons::pixmap(name, color, size));
    l->setFixedSize(size, size);
    l->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    return l;
}

namespace {
QPushButton *button(const QString &objectName, const QString &text, QWidget *parent, const QString &iconName,
    const QColor &iconColor, const QString &style)
{
    auto *b = new QPushButton(buttonText(text), parent);
    b->setObjectName(objectName);
    b->setMinimumHeight(42);
    b->setCursor(Qt::PointingHandCursor);
    if (!iconName.isEmpty())
        b->setIcon(Icons::icon(iconName, iconColor, 20));
    b->setStyleSheet(style);
    return b;
}
} // namespace

QPushButton *filled(
    const QString &objectName, const QString &text, const QColor &color, QWidget *parent, const QString &iconName)
{
    return button(objectName, text, parent, iconName, Qt::white,
        QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;padding:0 16px;"
                       "font-weight:bold;}QPushButton:disabled{background:#bdbdbd;}")
            .arg(color.name()));
}

QPushButton *outlined(
    const QString &objectName, const QString &text, const QColor &color, QWidget *parent, const QString &iconName)
{
    // arg() fills every %1 at once, so the text and the border get the same colour from one
    // argument.
    return button(objectName, text, parent, iconName, color,
        QStringLiteral("QPushButton{background:white;color:%1;border:1px solid %1;border-radius:8px;padding:0 16px;"
                       "font-weight:bold;}QPushButton:disabled{color:#9e9e9e;border-color:#bdbdbd;}")
            .arg(color.name()));
}

QWidget *spinnerPage(const QString &objectName, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(objectName);
    auto *col = new QVBoxLayout(page);
    auto *spin = new CircularProgress(page);
    spin->setObjectName(objectName + QStringLiteral("Spinner"));
    spin->setColor(LiveTheme::primary());
    // Equal stretches above and below keep the spinner at mid height.
    col->addStretch(1);
    col->addWidget(spin, 0, Qt::AlignCenter);
    col->addStretch(1);
    return page;
}

} // namespace branches_ui
