#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QWidget;

namespace cash_ui {

// The bar of a pushed cash-book page: a back button (objectName
// `backName`) that pops the page, and the title.
QFrame *pageBar(const QString &title, const QString &backName, QWidget *page, const QColor &background);
// Pops `page` when it is the navigator's top screen.
void leave(QWidget *page);

} // namespace cash_ui
