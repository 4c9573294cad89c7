#pragma once

#include "csv_table.h"

#include <QByteArray>

class ExportProgress;

// Writes a table into a one-sheet workbook ("Sheet1"): integers and reals as
// number cells, text as string cells (so "00123" keeps its zeros), other
// values as their text, null cells and empty rows left empty. No styles. A
// SheetCell is written as the caller made it.
class XlsxTable {
public:
    XlsxTable() = delete;

    static constexpr qsizetype maxRows = 1048576;
    static constexpr qsizetype maxColumns = 16384;

    // Throws ExportError when the table does not fit a worksheet.
    static void checkFits(const ExportTable &table);

    // The XLSX bytes. Throws ExportError when the table does not fit a
    // worksheet or the library fails.
    static QByteArray encode(const ExportTable &table);

    // Writes the workbook to `path` row by row (the library's constant-memory
    // mode: what it holds does not grow with the rows), reporting each
    // thousand rows to `progress`. The file appears whole or not at all.
    // Throws ExportError (ExportCancelled when stopped).
    static void writeFile(const QString &path, const ExportTable &table, ExportProgress *progress = nullptr);
};
