/*
 * Turns a table of variants into a single-sheet Excel workbook through libxlsxwriter. encode()
 * goes through writeFile() on a temporary folder and reads the result back, so both share the same
 * checks and cell typing. writeFile() checks the row count, streams each row through writeRow()
 * into a side file, and puts that file in the target's place once the workbook has closed without
 * error. Library errors travel as return codes up to writeFile(), which turns them into
 * ExportError.
 */
#include "xlsx_table.h"

#include "export_error.h"
#include "export_job.h"
#include "formats/rupiah.h"
#include "sheet_cell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

// Bool is left out on purpose, so writeRow() spells a plain flag as "true" or "false" instead of 1
// or 0.
bool isNumber(const QVariant &v)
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
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString libraryError(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

// Stops at the first cell the library refuses and returns that code. A null cell is skipped but
// still counts as a column, so later values keep their place.
lxw_error writeRow(lxw_worksheet *ws, qsizetype r, const QVariantList &row)
{
    lxw_error failure = LXW_NO_ERROR;
    for (qsizetype c = 0; c < row.size() && failure == LXW_NO_ERROR; ++c) {
        const QVariant &cell = row.at(c);
        if (cell.isNull())
            continue;
        // The library's column type is narrower than qsizetype. writeFile() has already refused
        // rows over maxColumns, so the cast cannot wrap.
        const auto rr = lxw_row_t(r);
        const auto cc = lxw_col_t(c);
        // Tested before the number and text branches, because a SheetCell is a custom type that
        // toString() would not render.
        if (cell.userType() == qMetaTypeId<SheetCell>()) {
            const SheetCell made = cell.value<SheetCell>();
            const QByteArray utf8 = made.text.toUtf8();
            switch (made.kind) {
            case SheetCell::Kind::Number:
                failure = worksheet_write_number(ws, rr, cc, made.number, nullptr);
                break;
            case SheetCell::Kind::Formula:
                failure = worksheet_write_formula(ws, rr, cc, utf8.constData(), nullptr);
                break;
            case SheetCell::Kind::Boolean:
                failure = worksheet_write_boolean(ws, rr, cc, made.flag ? 1 : 0, nullptr);
                break;
            case SheetCell::Kind::Text:
                failure = worksheet_write_string(ws, rr, cc, utf8.constData(), nullptr);
                break;
            }
        } else if (isNumber(cell)) {
            failure = worksheet_write_number(ws, rr, cc, cell.toDouble(), nullptr);
        } else {
            const QString text = cell.typeId() == QMetaType::Bool
                ? (cell.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                : cell.toString();
            const QByteArray utf8 = text.toUtf8();
            failure = worksheet_write_string(ws, rr, cc, utf8.constData(), nullptr);
        }
    }
    return failure;
}

} // namespace

QByteArray XlsxTable::encode(const ExportTable &table)
{
    // Deleted with its contents when the function ends. It is declared before the QFile, so the
    // file is closed before the folder is removed.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw ExportError(QStringLiteral("Folder sementara tidak dapat dibuat: ") + dir.errorString());
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    writeFile(path, table);
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A workbook is a zip archive and never empty, so no bytes means the file could not be opened
    // or read.
    if (bytes.isEmpty())
        throw ExportError(QStringLiteral("Gagal membuat data byte Excel."));
    return bytes;
}

void XlsxTable::checkFits(const ExportTable &table)
{
    if (table.size() > maxRows) {
        throw ExportError(QStringLiteral("Tabel berisi ") + Rupiah::group(table.size())
            + QStringLiteral(" baris, melebihi batas lembar kerja (") + Rupiah::group(maxRows)
            + QStringLiteral(" baris)."));
    }
}

void XlsxTable::writeFile(const QString &target, const ExportTable &table, ExportProgress *progress)
{
    checkFits(table);
    // Written beside the target and renamed over it once whole.
    const QString path = target + QStringLiteral(".sebagian");
    const QByteArray nativePath = QFile::encodeName(path);
    const QByteArray tempFolder = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options {};
    // In this mode a row is flushed once a later one begins, so rows must be written in ascending
    // order, as the loop below does.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tempFolder.constData());
    lxw_workbook *wb = workbook_new_opt(nativePath.constData(), &options);
    if (!wb)
        throw ExportError(QStringLiteral("Gagal membuat data byte Excel."));
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    lxw_error failure = LXW_NO_ERROR;
    try {
        for (qsizetype r = 0; r < table.size() && failure == LXW_NO_ERROR; ++r) {
            // For 2500 rows this reports 0, 1000 and 2000, and the call after the loop reports
            // 2500.
            if (progress && r % 1000 == 0)
                progress->step(r, table.size());
            const QVariantList &row = table.at(r);
            if (row.size() > maxColumns)
                throw ExportError(QStringLiteral("Baris ") + QString::number(r + 1)
                    + QStringLiteral(" melebihi batas kolom lembar kerja."));
            failure = writeRow(ws, r, row);
        }
        // The last word of "Batal": once the file is being packed and put in
        // place, it is finished.
        if (progress)
            progress->step(table.size(), table.size());
    } catch (...) {
        // Freed, not packed: a stopped year's sheet is not zipped only to be
        // thrown away.
        lxw_workbook_free(wb);
        QFile::remove(path);
        throw;
    }
    // Closing packs the file and also frees the workbook, even after a failed cell. The catch
    // block frees it on the other path, so it is released exactly once either way.
    const lxw_error closed = workbook_close(wb);
    if (failure != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        QFile::remove(path);
        // The cell error is reported first, as it came before anything closing may have returned.
        if (failure != LXW_NO_ERROR)
            throw ExportError(QStringLiteral("Gagal menulis sel Excel: ") + libraryError(failure));
        throw ExportError(QStringLiteral("Gagal membuat data byte Excel.") + QLatin1Char(' ') + libraryError(closed));
    }
    // QFile::rename does not replace an existing file, so the old target has to go first.
    QFile::remove(target);
    if (!QFile::rename(path, target)) {
        QFile::remove(path);
        throw ExportError(QStringLiteral("File tidak dapat disimpan: ") + target);
    }
}
