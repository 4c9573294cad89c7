/*
 * Makes styled widgets and dialogs for the home page, named as the caller asks. New labels and
 * frames have no parent unless one is passed, so the caller owns them until a layout or parent
 * takes them over.
 */
#include "home_parts.h"

#include "widgets/icons.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>

namespace homeui {

// Drops the alpha channel, so a translucent colour comes out opaque.
QString css(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QLabel *label(const QString &text, const QString &name, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    l->setWordWrap(false);
    return l;
}

QLabel *iconLabel(const QString &icon, const QColor &color, int size, const QString &name)
{
    auto *l = new QLabel;
    l->setObjectName(name);
    l->setPixmap(Icons::pixmap(icon, color, size));
    // The badge is 8 px larger than the icon on each side and its radius is half its side, which
    // makes it round: size 24 gives a 40 px square with radius 20.
    l->setFixedSize(size + 16, size + 16);
    l->setAlignment(Qt::AlignCenter);
    QColor tint = color;
    tint.setAlphaF(0.12f);
    l->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,30); border-radius: %4px;")
                         .arg(color.red())
                         .arg(color.green())
                         .arg(color.blue())
                         .arg((size + 16) / 2));
    return l;
}

QLabel *pill(const QString &text, const QColor &color, const QString &name)
{
    auto *l = label(text, name,
        QStringLiteral("background:%1; color:white; border-radius:10px; padding:3px 12px; font-weight:bold;")
            .arg(css(color)));
    return l;
}

QFrame *card(const QString &name, QFrame *frame)
{
    if (!frame)
        frame = new QFrame;
    frame->setObjectName(name);
    // The selector names the frame, since a bare QFrame rule would also put the border on nested
    // frames and labels, QLabel being a QFrame.
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid #e0e0e0; border-radius: 12px; }").arg(name));
    return frame;
}

QDialog *dialog(QWidget *from, const QString &name, const QString &title)
{
    auto *d = new QDialog(from ? from->window() : nullptr);
    d->setObjectName(name);
    d->setWindowTitle(title);
    // Closing deletes the dialog, so callers must not use the pointer after that.
    d->setAttribute(Qt::WA_DeleteOnClose);
    return d;
}

} // namespace homeui
