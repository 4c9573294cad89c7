/*
 * Turns export tables into CSV text and splits CSV text back into rows of strings. Writing sends
 * each cell through field, which makes it text, and then quoted, which wraps it where needed;
 * commas and CRLF join the result. For reading, separatorOf picks the separator from the first
 * line and the caller passes it to read. The reader returns cells as plain text, so an apostrophe
 * put before a formula-like text is still there afterwards.
 */
#include "csv_table.h"

#include "sheet_cell.h"

#include <QLocale>

#include <cmath>

namespace {

bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Gives the shortest text that reads back as the same double, with a decimal point whatever the
// user's language. A whole number gets ".0", so 5 becomes "5.0" and stays distinct from an integer
// cell. 1e20 is rewritten as "100000000000000000000.0", while 1e21 keeps its exponent.
QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString s = QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
    // 'g' switches to an exponent for large and tiny values; keep the plain
    // decimal form where it is short enough to read.
    if (s.contains(QLatin1Char('e')) && std::fabs(value) < 1e21 && std::fabs(value) >= 1e-6)
        s = QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}

} // namespace

QString CsvTable::field(const QVariant &cell)
{
    if (cell.isNull())
        return {};
    if (isInteger(cell)) {
        // Unsigned 64-bit values need their own path: as a signed number, 18446744073709551615
        // would be written as -1.
        if (cell.typeId() == QMetaType::ULongLong || cell.typeId() == QMetaType::ULong)
            return QString::number(cell.toULongLong());
        return QString::number(cell.toLongLong());
    }
    if (isReal(cell))
        return realText(cell.toDouble());
    if (cell.typeId() == QMetaType::Bool)
        return cell.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (cell.userType() == qMetaTypeId<SheetCell>()) {
        // A workbook's own cell in a text file: its value as text, a
        // formula as written (led by "'" like any text starting with "=").
        const SheetCell made = cell.value<SheetCell>();
        switch (made.kind) {
        case SheetCell::Kind::Number:
            return realText(made.number);
        case SheetCell::Kind::Boolean:
            return made.flag ? QStringLiteral("true") : QStringLiteral("false");
        case SheetCell::Kind::Formula:
        case SheetCell::Kind::Text:
            // The text comes back in as an ordinary string cell and so gets the same apostrophe
            // check.
            return field(made.text);
        }
    }
    const QString text = cell.toString();
    // Only text gets this far; a numeric cell such as -5.0 has returned above and never gets an
    // apostrophe.
    return runsAsFormula(text) ? QLatin1Char('\'') + text : text;
}

bool CsvTable::runsAsFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    if (c == QLatin1Char('=') || c == QLatin1Char('@') || c == QLatin1Char('+') || c == QLatin1Char('\t')
        || c == QLatin1Char('\r'))
        return true;
    if (c != QLatin1Char('-'))
        return false;
    // A lone minus or a negative number ("-5.000", "-100.0%") is read as
    // text or a number; anything else after it is evaluated.
    const QStringView rest = QStringView(text).mid(1);
    // Separators count only after a digit, and a percent sign only at the very end: "-5.000"
    // passes, but "-.5", "-5%x" and "-1+2" are treated as formulas. Digits of other scripts, which
    // isDigit accepts, are treated so too.
    bool digit = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar d = rest[i];
        if (d.isDigit() && d.unicode() < 128)
            digit = true;
        else if ((d == QLatin1Char('.') || d == QLatin1Char(',')) && digit)
            continue;
        else if (d == QLatin1Char('%') && digit && i == rest.size() - 1)
            continue;
        else
            return true;
    }
    return false;
}

// Doubles inner quotes before wrapping, so a"b becomes "a""b". A semicolon needs no quotes, since
// the writer always separates with commas.
QString CsvTable::quoted(const QString &field)
{
    bool needs = false;
    for (const QChar c : field) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            needs = true;
            break;
        }
    }
    if (!needs)
        return field;
    QString out = field;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString CsvTable::writeText(const ExportTable &table)
{
    QString out;
    for (qsizetype r = 0; r < table.size(); ++r) {
        // The break goes between rows, so the text does not end with one.
        if (r > 0)
            out += QStringLiteral("\r\n");
        const QVariantList &row = table.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += QLatin1Char(',');
            out += quoted(field(row.at(c)));
        }
    }
    return out;
}

QByteArray CsvTable::write(const ExportTable &table)
{
    return writeText(table).toUtf8();
}

QChar CsvTable::separatorOf(QStringView text)
{
    int commas = 0;
    int semicolons = 0;
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes; // a doubled quote toggles twice
        else if (inQuotes)
            continue;
        else if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            break;
        else if (c == QLatin1Char(','))
            ++commas;
        else if (c == QLatin1Char(';'))
            ++semicolons;
    }
    // A tie, or a first line with neither sign, gives the comma.
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
}

QList<QStringList> CsvTable::read(QStringView text, QChar separator, int *openQuoteLine)
{
    int line = 1;
    int quoteOpenedAt = 0;
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    bool rowStarted = false; // something (a cell or a separator) was read on this row
    const qsizetype n = text.size();
    // An empty line becomes a row with one empty cell, not an empty row.
    auto endRow = [&] {
        row << cell;
        rows << row;
        row.clear();
        cell.clear();
        rowStarted = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    cell += QLatin1Char('"');
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                // Counts a break inside a quoted cell once: for CRLF the line feed counts and the
                // carriage return before it does not. This keeps the line reported for an unclosed
                // quote correct.
                if (c == QLatin1Char('\n')
                    || (c == QLatin1Char('\r') && !(i + 1 < n && text[i + 1] == QLatin1Char('\n'))))
                    ++line;
                cell += c;
            }
            continue;
        }
        // A quote opens a quoted stretch even in the middle of a cell: ab"c,d" reads as the single
        // cell abc,d.
        if (c == QLatin1Char('"')) {
            inQuotes = true;
            quoteOpenedAt = line;
            rowStarted = true;
        } else if (c == separator) {
            row << cell;
            cell.clear();
            rowStarted = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++line;
            endRow();
        } else {
            cell += c;
            rowStarted = true;
        }
    }
    // Zero tells the caller that every quote was closed; otherwise it is the line, counted from 1,
    // where the open one began.
    if (openQuoteLine)
        *openQuoteLine = inQuotes ? quoteOpenedAt : 0;
    // Keeps a last row that has no line break, or whose quote never closed. Text that ends with a
    // break adds no extra row.
    if (rowStarted || inQuotes)
        endRow();
    return rows;
}
