#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

// A table as the report pages hand it in: rows of cells, rows of any length,
// an empty row being a blank separator line.
using ExportTable = QList<QVariantList>;

// The one CSV reader and writer (RFC 4180 with the program's own rules).
class CsvTable {
public:
    CsvTable() = delete;

    // Fields separated by ",", lines by CR LF, none after the last line,
    // UTF-8 without a byte-order mark. A field is quoted only when it holds a
    // comma, a quote, CR or LF.
    static QByteArray write(const ExportTable &table);
    static QString writeText(const ExportTable &table);

    // One cell's field before quoting. Integers give their digits, reals the
    // shortest form that reads back, always with a fraction ("1500.0"). A text
    // cell a spreadsheet would run as a formula is led by "'" so that it
    // shows as text.
    static QString field(const QVariant &cell);
    // Text led by "=", "+", "@", a tab or CR, or by "-" followed by anything
    // but a plain number ("-", "-5.000" and "-100.0%" are not formulas).
    static bool runsAsFormula(const QString &text);
    static QString quoted(const QString &field);

    // Reads CSV text into rows of text cells: every cell stays text (a barcode
    // "0012345" keeps its zeros). A row ends with CR LF, LF or CR; inside
    // quotes these are plain text and "" stands for one quote. The empty end
    // after a final line end is dropped; a blank line inside the text is a row
    // with one empty cell.
    // `separator` parts the cells: "," by default, ";" for the files a
    // spreadsheet set to Indonesian saves.
    // With `openQuoteLine`, it is set to the line (from 1) where a quote
    // opened that never closes, else 0.
    static QList<QStringList> read(QStringView text, QChar separator = QLatin1Char(','), int *openQuoteLine = nullptr);
    // The separator the first line (the header) uses outside quotes: ";" when
    // it holds more semicolons than commas, else ",".
    static QChar separatorOf(QStringView text);
};
