#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;
class QFrame;
class QLabel;
class QWidget;

// Shared parts of the printer, label and receipt-design screens.
namespace printing_ui {

// The bar of a printing page: a back button (objectName `backName`) that
// pops the page when it was pushed, and the title.
QFrame *pageBar(const QString &title, const QString &backName, QWidget *page, const QColor &background);
// A short message at the bottom of the page's window; it never holds up the caller.
void toast(QWidget *context, const QString &text);
QLabel *heading(const QString &text, QWidget *parent);

} // namespace printing_ui
