#pragma once

#include "formats/typed_number.h"

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// The field message under a rupiah or percent field read by TypedNumber, and
// the one filter of whole-number fields that are no amount or quantity.
namespace NumberFields {

// A red, hidden message line.
QLabel *errorLabel(const QString &objectName, QWidget *parent);

// Shows the reading's message (hides the line when the value is read) and
// tells whether it was read.
bool show(QLabel *error, const TypedNumber::Reading &reading);

// Makes `field` the live rupiah field (digits only) with its message line,
// named after the field + "Error", where a refused paste and a refused
// reading say why. The caller places the returned line under the field.
QLabel *amountField(QLineEdit *field, QWidget *parent);

// A field of digits that is no amount or quantity (a PIN, a phone number, a
// code, hours of the day, points): anything but 0-9 is refused as it is typed
// or pasted, and at most maxLength digits when maxLength > 0. Amounts take the
// live rupiah field (CurrencyInputFormatter) instead.
void digitsOnly(QLineEdit *field, int maxLength = 0);

// A barcode scanner types a code within milliseconds a key and presses
// Enter. In a quantity, price or amount field such a burst is no figure: the
// field gets back the text it had before the burst, the Enter is not passed
// on, and `error` (or a toast when it is null) says where codes go.
void refuseScans(QLineEdit *field, QLabel *error = nullptr);
QString scanRefusedText();

} // namespace NumberFields
