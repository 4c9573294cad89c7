#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLineEdit;
class QWidget;

namespace cash_ui {

// The colour of the shift screens' main actions and bars.
inline const QColor kOrange = QColor(0xf5, 0x7c, 0x00);

// The bar of a pushed cash-book page: a back button (objectName
// `backName`) that pops the page, and the title.
QFrame *pageBar(const QString &title, const QString &backName, QWidget *page, const QColor &background);
// An amount field of the shift screens: digits only, "." groups, and "0"
// when it is emptied, so it never stays blank.
void attachAmountInput(QLineEdit *edit);

} // namespace cash_ui
