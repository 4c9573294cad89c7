#pragma once

#include "formats/typed_number.h"

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// The field message under a rupiah or percent field read by TypedNumber.
namespace NumberFields {

// A red, hidden message line.
QLabel *errorLabel(const QString &objectName, QWidget *parent);

// Shows the reading's message (hides the line when the value is read) and
// tells whether it was read.
bool show(QLabel *error, const TypedNumber::Reading &reading);

// A field of digits that is no amount (a PIN, a phone number, a code):
// anything but 0-9 is refused as it is typed, and at most maxLength digits
// when maxLength > 0.
void digitsOnly(QLineEdit *field, int maxLength = 0);

} // namespace NumberFields
