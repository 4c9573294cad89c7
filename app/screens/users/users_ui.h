#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// Parts shared by the user, role and staff screens.
namespace users_ui {

// The bar of a page: a back button (objectName `backName`) shown only while
// the page is a pushed screen of its own, and the title.
QFrame *pageBar(const QString &title, const QString &backName, QWidget *page, QLabel **titleLabel = nullptr);
// The round floating "add" button with a plus icon.
QPushButton *addButton(const QString &objectName, const QString &text, QWidget *parent);
// A centred empty state: a large faded icon, a text and a hint.
QWidget *emptyState(const QString &objectName, const QString &icon, QLabel **text, QLabel **hint, QWidget *parent);

} // namespace users_ui
