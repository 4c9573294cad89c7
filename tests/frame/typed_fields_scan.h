#pragma once

#include <QList>
#include <QString>

// A small scanner over the program's source text that finds typed numbers
// read by a rule of their own instead of the shared field rules.
//
// Typed text is what a field hands over: `->text()` / `.text()` (a line
// edit, a table cell, an item), `displayText()`, `currentText()`,
// `toPlainText()`, `data(...).toString()` of an edited cell, the value handed
// to an item model's `setData`, the text of a text-changed signal. Within one
// function body a variable assigned from typed text (or from such a variable)
// is typed text too. The scanner flags:
// - a number conversion (`toDouble`, `toInt`, `toLongLong`, `value<double>`,
//   `digitValue`, …) of typed text, or `Rupiah::parse` of it (any
//   `Rupiah::parse` in a screen or a shared widget);
// - typed text handed to a function of the program that converts that
//   parameter to a number (a controller's `setQtyText(row, item->text())`),
//   reported where the text is handed over;
// - `std::stod` and the other C and C++ string-to-number readers, anywhere;
// - a number validator (`QIntValidator`, `QDoubleValidator`, a regular
//   expression validator with a digit pattern) made outside the shared field
//   widgets.
// Stored values (row values, RowTable cells, JSON, settings) are not typed
// text and are not flagged.
namespace TypedFieldsScan {

struct Source {
    QString path; // relative to the source root: "app/screens/…", "host/…"
    QString text;
};

// A field read on purpose by a rule of its own (a whole number that is
// neither an amount nor a quantity), by file and the name of its function,
// its field or the function it is handed to.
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
