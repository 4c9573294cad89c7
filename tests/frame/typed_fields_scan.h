#pragma once

#include <QList>
#include <QString>

// A small scanner over the program's source text that finds typed numbers
// read by a rule of their own instead of the shared field rules.
//
// Typed text is what a field hands over: `->text()` / `.text()` (a line
// edit, a table cell, an item), `displayText()`, `currentText()`,
// `toPlainText()`, `QInputDialog::getText`, `data()` of an edited cell (its
// edit or display role), the value handed to an item model's `setData`, the
// text of a text-changed signal. Typed text is followed
// - within a function, through the variables it is assigned to;
// - through a member of a class that is given it in one function and read
//   in another, and through a field of a struct (a form's field texts) given
//   it anywhere and read wherever that struct is;
// - out of a function that returns it (a view's getter), and into a function
//   of the program that it is handed to, in any file.
// A function of the program is known by what it is: its class (a call on an
// object of that class or within it), its namespace, or, as a free function,
// the file that defines it and the files that include its header; a call on
// an object of unknown class matches it by name and number of arguments, and
// never a name that Qt's own classes use.
//
// The scanner flags:
// - a number conversion (`toDouble`, `toInt`, `toLongLong`, `value<double>`,
//   `digitValue`, …) of typed text, or `Rupiah::parse` of it (any
//   `Rupiah::parse` in a screen or a shared widget);
// - typed text handed to a function of the program that converts that
//   parameter to a number, reported where the text is handed over;
// - `std::stod` and the other C and C++ string-to-number readers, anywhere;
// - number inputs of their own made outside the shared field widgets: a
//   number validator (`QIntValidator`, `QDoubleValidator`, a regular
//   expression validator with a digit pattern, a `QValidator` subclass), a
//   spin box, an input mask of digits, a `QInputDialog` number prompt.
// Stored values (row values, RowTable cells, JSON, settings, ids kept on
// combo items or in a model's own roles) are not typed text and are not
// flagged.
namespace TypedFieldsScan {

struct Source {
    QString path; // relative to the source root: "app/screens/…", "host/…"
    QString text;
};

// A field read on purpose by a rule of its own (a whole number that is
// neither an amount nor a quantity), by file and the name of its field, or
// of the function of its file it is handed to. It allows the conversion of
// that field (or the call with it) alone, not the statement around it.
struct Allowed {
    QString file;
    QString name;
};

struct Finding {
    QString file;
    int line = 0;
    QString statement;
    QString why;
    QString text() const;
};

QList<Finding> scan(const QList<Source> &sources, const QList<Allowed> &allowed = {});

// Every .cpp and .h under app/ and host/ of the source root.
QList<Source> programSources(const QString &root);

} // namespace TypedFieldsScan
