#pragma once

#include "database/database.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <initializer_list>

// The one money rule of the stored data. Amounts of sales, payments and debts
// are whole rupiah, rounded half away from zero where they enter storage;
// whether something is paid or still owed is decided by one tolerance; and a
// value that is no number, negative or beyond any shop's reach is refused
// before anything is written.
namespace Money {

// Half a rupiah: what rounding to whole rupiah may move an amount by. A debt
// short by less than this is paid; a balance short by less covers the amount.
inline constexpr double kTolerance = 0.5;
// Rp 1.000.000.000.000: no single sale, payment or debt of a shop comes near
// it, and every whole rupiah up to it is exact in a double.
inline constexpr double kMaxAmount = 1e12;
// 1.000.000.000 units (pieces, grams, hours) on one line.
inline constexpr double kMaxQuantity = 1e9;

// Rounded half away from zero: 1.5 -> 2, -1.5 -> -2, 0.4999 -> 0.
double whole(double amount);

// Whether `paid` settles `total`: short by less than the tolerance.
bool settled(double total, double paid);
// What is still owed in whole rupiah; 0 when settled or overpaid.
double owed(double total, double paid);

// SQL condition that a sale row (columns total and bayar, with an optional
// table alias such as "s.") is still owed by the same rule.
QString owedSql(QStringView alias = {});

// The checked and rounded amount; DbError naming `what` when the value is no
// finite number, negative or above kMaxAmount.
double amount(double value, const QString &what);
// The same for a row value: null stays null, numeric text is read as a number,
// other text is refused.
QVariant amount(const QVariant &value, const QString &what);
// A quantity: checked like an amount (limit kMaxQuantity) but never rounded.
double quantity(double value, const QString &what);
QVariant quantity(const QVariant &value, const QString &what);

// A column of a row map and how an error names it ("Total penjualan").
struct Field {
    const char *column;
    const char *label;
};
// Applies amount() to each present column of the row in place.
void wholeColumns(Row &row, std::initializer_list<Field> fields);
// Applies quantity() to each present column of the row in place.
void checkQuantities(Row &row, std::initializer_list<Field> fields);

} // namespace Money
