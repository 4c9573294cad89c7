#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Small parts shared by the head office's and the branch's pages.
namespace branches_ui {

inline const QColor kGreen = QColor(0x2e, 0x7d, 0x32);
inline const QColor kOrange = QColor(0xef, 0x6c, 0x00);
inline const QColor kRed = QColor(0xc6, 0x28, 0x28);
inline const QColor kBlue = QColor(0x15, 0x65, 0xc0);
inline const QColor kIndigo = QColor(0x39, 0x49, 0xab);
inline const QColor kPurple = QColor(0x6a, 0x1b, 0x9a);
inline const QColor kGrey = QColor(0x75, 0x75, 0x75);

// A white rounded card with a light border; `column` receives its layout.
QFrame *card(const QString &objectName, QWidget *parent, QVBoxLayout **column, const QColor &tint = Qt::white);
QLabel *label(const QString &objectName, const QString &text, QWidget *parent, bool bold = false, qreal scale = 1.0,
    const QColor &color = QColor(0x21, 0x21, 0x21));
// A label holding one icon of the icon font.
QLabel *icon(const QString &name, const QColor &color, int size, QWidget *parent);
QPushButton *filled(
    const QString &objectName, const QString &text, const QColor &color, QWidget *parent, const QString &iconName = {});
QPushButton *outlined(
    const QString &objectName, const QString &text, const QColor &color, QWidget *parent, const QString &iconName = {});
// The page body while it waits: one centred spinner.
QWidget *spinnerPage(const QString &objectName, QWidget *parent);

} // namespace branches_ui
