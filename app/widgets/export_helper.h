#pragma once

#include "export/csv_table.h"
#include "export/file_save.h"

#include <QColor>
#include <QString>

#include <functional>

class ExportProgress;
class QIODevice;
class QWidget;
class QFrame;
class ExportSheet;
class SaveSuccessDialog;

// Every report's export: the sheet to choose a format, the workbook or CSV
// file through the save dialog, and the confirmation of where it went.
class ExportHelper {
public:
    ExportHelper() = delete;

    // Opens the export sheet over `context` and returns at once.
    static ExportSheet *showExportOptions(
        const QString &fileName, QWidget *context, const ExportTable &data, const QString &sheetTitle);

    // Opens the document sheet over `context`: "pdf" saves the finished PDF
    // as it is (its text stays searchable) through the save dialog, "print"
    // hands it to the print dialog.
    static ExportSheet *showPdfOptions(const QString &fileName, QWidget *context, const QByteArray &pdf,
        const QString &sheetTitle = QStringLiteral("Export PDF"));

    // The same for a document too long to build on the window's thread: it
    // is written by `build` only after the format (and for "pdf" the place)
    // is chosen, off the window's thread, with its progress and "Batal".
    using PdfBuild = std::function<void(QIODevice &out, ExportProgress *progress)>;
    static ExportSheet *showPdfOptions(const QString &fileName, QWidget *context, PdfBuild build,
        const QString &sheetTitle = QStringLiteral("Export PDF"));

    // Asks where the document goes, then builds it there off the window's
    // thread with its progress and "Batal", and confirms where it went.
    static void savePdf(QWidget *context, const QString &fileName, PdfBuild build);

    // A document built off the window's thread with its progress and "Batal"
    // (nothing then), handed to `then` on the window's thread while
    // `context` still stands; a failure is said as "Gagal membuat PDF:".
    // `failureText` words a failure from its reason; by default
    // "Gagal membuat PDF: " and the reason.
    using FailureText = std::function<QString(const QString &reason)>;
    static void buildPdf(QWidget *context, PdfBuild build,
        std::function<void(QWidget *screen, const QByteArray &pdf)> then, FailureText failureText = {});

    // A document built off the window's thread and handed to the print
    // dialog as `jobName`; a failure to build or print is said through
    // `failureText`.
    static void printPdf(QWidget *context, PdfBuild build, const QString &jobName, FailureText failureText = {});

    // Build the file, ask where to save it and write it. `done` gets the path,
    // nothing when cancelled, or the error.
    static void exportExcel(const QString &fileName, const ExportTable &data, SaveDone done);
    static void exportCsv(const QString &fileName, const ExportTable &data, SaveDone done);

    // The confirmation with the shown name, the full path and "Salin Lokasi".
    static SaveSuccessDialog *showSaveSuccessDialog(QWidget *context, const QString &fileName, const QString &path);

    // Runs an export ("excel" or anything else for CSV) and reports its end on
    // `context`: the success dialog, "Penyimpanan file dibatalkan." or the
    // error toast "Gagal export file:". The place is asked first; the file is
    // then written off the window's thread with its progress and "Batal"
    // ("Export dibatalkan.", nothing kept).
    static void executeExport(
        QWidget *context, const ExportTable &data, const QString &fileName, const QString &format);

    static void saveWithUserFolderPicker(
        const QByteArray &bytes, const QString &extension, const QString &fileName, SaveDone done);
};
