#pragma once

#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The small parts the payment sheet's sections are built of.
namespace payment_sheet_parts {

QString k(const char *name);
QFrame *box(QWidget *parent, const char *name, const QString &style);
QLabel *label(const QString &text, QWidget *parent, const char *name = nullptr);
QLineEdit *field(QWidget *parent, const char *name, const QString &placeholder = {});

} // namespace payment_sheet_parts
