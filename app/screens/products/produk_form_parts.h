#pragma once

#include "database/database.h"

#include <QString>

class AppRegistry;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// The pieces the product form's cards are built of.
namespace produk_form_parts {

AppRegistry &registry();
qint64 idOf(const Row &row);
QString namaOf(const Row &row);
QString photoFolder();
QFrame *card(const QString &objectName, QWidget *parent);
QLabel *cardTitle(const QString &text, QWidget *parent);
QLineEdit *input(const QString &objectName, QWidget *parent);
QLabel *fieldLabel(const QString &text, QWidget *parent);
// A switch with its subtitle under it.
QCheckBox *toggle(
    const QString &objectName, const QString &text, const QString &subtitle, QVBoxLayout *into, QWidget *parent);
// A picker over every row of a list: type to narrow it, pick one to select it.
QComboBox *picker(const QString &objectName, QWidget *parent);
void fill(QComboBox *box, const Rows &rows, qint64 selected, const QString &emptyName);
qint64 selectedId(const QComboBox *box, qint64 fallback);
void infoDialog(
    QWidget *parent, const QString &objectName, const QString &title, const QString &text, const QString &button);

} // namespace produk_form_parts
