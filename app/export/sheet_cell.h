#pragma once

#include <QMetaType>
#include <QString>

// A workbook cell the caller has made itself (a formula, a flag, a number or
// a text it typed on purpose). The workbook writes it as it is instead of
// typing the value again; a CSV field gets its text form.
struct SheetCell {
    enum class Kind { Number, Text, Formula, Boolean };
    Kind kind = Kind::Text;
    double number = 0;
    QString text; // the text, or the formula with or without its "="
    bool flag = false;

    static SheetCell ofNumber(double value) { return { Kind::Number, value, {}, false }; }
    static SheetCell ofText(const QString &value) { return { Kind::Text, 0, value, false }; }
    static SheetCell ofFormula(const QString &formula) { return { Kind::Formula, 0, formula, false }; }
    static SheetCell ofBoolean(bool value) { return { Kind::Boolean, 0, {}, value }; }
};
Q_DECLARE_METATYPE(SheetCell)
