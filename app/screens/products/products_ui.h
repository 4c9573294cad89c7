#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// Parts shared by the product screens.
namespace products_ui {

inline const QColor kDeepPurple = QColor(0x67, 0x3a, 0xb7);
inline const QColor kTeal = QColor(0x00, 0x96, 0x88);
inline const QColor kOrange = QColor(0xf5, 0x7c, 0x00);
inline const QColor kRed = QColor(0xd3, 0x2f, 0x2f);
inline const QColor kGreen = QColor(0x2e, 0x7d, 0x32);

// A pushed page's bar: a back button (`backName`) that closes the page
// through `onBack`, and the title.
QFrame *pageBar(const QString &title, const QString &backName, QWidget *page, const QColor &background,
    const QColor &foreground = Qt::white, QLabel **titleLabel = nullptr);
// A chip: checkable, rounded, primary label on a light fill when checked.
QPushButton *chip(const QString &objectName, const QString &text, bool checked, QWidget *parent);
// A money field: "Rp " before the digits, "." grouping thousands as typed.
void attachMoneyInput(QLineEdit *edit);
// The search field of the list screens.
QLineEdit *searchField(const QString &objectName, const QString &hint, QWidget *parent);

} // namespace products_ui
