#pragma once

#include "formats/typed_number.h"

#include <QString>

class QLabel;
class QWidget;

// The field message under a rupiah or percent field read by TypedNumber.
namespace NumberFields {

// A red, hidden message line.
QLabel *errorLabel(const QString &objectName, QWidget *parent);

// Shows the reading's message (hides the line when the value is read) and
// tells whether it was read.
bool show(QLabel *error, const TypedNumber::Reading &reading);

} // namespace NumberFields
