#pragma once

#include "typed_fields_code.h"

#include <QList>
#include <QString>

// What the typed-fields check finds without following any text: the C and
// C++ string-to-number readers (`std::stod`, `strtod`, `atoi`, …) anywhere,
// and number inputs made outside the shared field widgets (number
// validators, a `QValidator` of its own, spin boxes, input masks of digits,
// `QInputDialog` number prompts).
namespace TypedFieldsInputs {

struct Hit {
    qsizetype at = 0; // where in the file
    QString why;
};

QList<Hit> numberInputs(const TypedFieldsCode::FileScan &f, bool sharedWidget);

} // namespace TypedFieldsInputs
