#pragma once

#include <QColor>
#include <QString>

class QDialog;
class QFrame;
class QLabel;
class QWidget;

// The small parts the home page's cards are built of: its colours, labels,
// icon badges, pills, card frames and dialogs.
namespace homeui {

inline const QColor kHomeRed(0xd3, 0x2f, 0x2f);
inline const QColor kHomeGreen(0x2e, 0x7d, 0x32);
inline const QColor kBlue(0x19, 0x76, 0xd2);
inline const QColor kGrey(0x75, 0x75, 0x75);
inline const QColor kHomeAmber(0xff, 0xa0, 0x00);

QString css(const QColor &c);
QLabel *label(const QString &text, const QString &name, const QString &style = {}, QWidget *parent = nullptr);
QLabel *iconLabel(const QString &icon, const QColor &color, int size, const QString &name);
QLabel *pill(const QString &text, const QColor &color, const QString &name);
QFrame *card(const QString &name, QFrame *frame = nullptr);
// A dialog a tap outside closes: Esc and the close button do.
QDialog *dialog(QWidget *from, const QString &name, const QString &title);

} // namespace homeui
