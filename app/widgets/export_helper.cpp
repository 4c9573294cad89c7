/*
 * Takes a screen's table or PDF to a file or to the print dialog and reports how it ended.
 * Finished bytes, as from exportExcel, exportCsv or a ready PDF, go through
 * saveWithUserFolderPicker, which asks for the place last. executeExport and savePdf ask for the
 * place first and then write through ExportProgressDialog::run. Printing a document that is still
 * to be built goes through buildPdf, which collects it in memory. Answers come back in callbacks,
 * so a screen that may have closed meanwhile is held in a QPointer and tested before use.
 */
#include "export_helper.h"

#include "export/export_error.h"
#include "export/export_job.h"
#include "export/xlsx_table.h"
#include "widgets/awesome_helper.h"
#include "widgets/export_progress_dialog.h"
#include "widgets/export_sheet.h"
#include "widgets/save_success_dialog.h"
#include "widgets/snack_bar.h"

#include "database/db_error.h"
#include "platform/platform_plugins.h"

#include <QBuffer>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

#include <memory>

namespace {

// The common ending of executeExport and savePdf. Cancelling is tested first, so a cancelled run
// that also carries an error text shows only the short notice; the success dialog needs neither.
void reportSaved(QWidget *screen, const QString &shownName, const QString &path, const QString &error, bool cancelled)
{
    if (cancelled) {
        SnackBar::show(screen, QStringLiteral("Export dibatalkan."), {});
        return;
    }
    if (!error.isEmpty()) {
        AwesomeHelper::error(screen, QStringLiteral("Gagal export file:\n") + error);
        return;
    }
    ExportHelper::showSaveSuccessDialog(screen, shownName, path);
}

// A PDF written where she chose, whole or not at all.
void writePdfFile(const QString &path, const ExportHelper::PdfBuild &build, ExportProgress &progress)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so an older
    // file of the same name survives a build that fails halfway.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(QStringLiteral("File tidak dapat ditulis: ") + path + QStringLiteral(" (")
            + file.errorString() + QLatin1Char(')'));
    try {
        build(file, &progress);
    } catch (...) {
        // Drops what was written so far. The exception must travel on, or a broken document would
        // be reported as saved.
        file.cancelWriting();
        throw;
    }
    // A write error that the builder did not notice comes out here: QSaveFile remembers it, and
    // commit then returns false and leaves the target as it was.
    if (!file.commit())
        throw ExportError(QStringLiteral("Gagal menyimpan file: ") + path + QStringLiteral(" (") + file.errorString()
            + QLatin1Char(')'));
}

QString defaultPdfFailure(const QString &reason)
{
    return QStringLiteral("Gagal membuat PDF: ") + reason;
}

} // namespace

void ExportHelper::buildPdf(QWidget *context, PdfBuild build,
    std::function<void(QWidget *screen, const QByteArray &pdf)> then, FailureText failureText)
{
    // Calling an empty std::function throws, so the default wording is put in before the lambda
    // below copies it.
    if (!failureText)
        failureText = defaultPdfFailure;
    // Shared by the two lambdas: the work fills the array, the ending reads it. Neither can use a
    // local of this function, which has returned by then. Without a context the work still runs,
    // but `then` is not called.
    auto bytes = std::make_shared<QByteArray>();
    ExportProgressDialog::run(
        context, QStringLiteral("Membuat PDF"),
        [bytes, build = std::move(build)](ExportProgress &progress) {
            // The buffer writes straight into the shared array and is gone when the work ends,
            // before `then` gets the bytes.
            QBuffer out(bytes.get());
            out.open(QIODevice::WriteOnly);
            build(out, &progress);
        },
        [bytes, then = std::move(then), failureText](QWidget *screen, const QString &error, bool cancelled) {
            if (cancelled) {
                SnackBar::show(screen, QStringLiteral("Export dibatalkan."), {});
                return;
            }
            if (!error.isEmpty()) {
                AwesomeHelper::error(screen, failureText(error));
                return;
            }
            // The screen needs no test here: run calls this ending only while its context still
            // exists.
            then(screen, *bytes);
        });
}

void ExportHelper::printPdf(QWidget *context, PdfBuild build, const QString &jobName, FailureText failureText)
{
    // Needed here as well as in buildPdf, because the lambda below words the print failures
    // itself.
    if (!failureText)
        failureText = defaultPdfFailure;
    buildPdf(
        context, std::move(build),
        [jobName, failureText](QWidget *screen, const QByteArray &bytes) {
            auto *printing = PlatformPlugins::get<PrintingPlugin>();
            if (!printing) {
                AwesomeHelper::error(screen, failureText(QStringLiteral("Dialog cetak tidak tersedia.")));
                return;
            }
            // The print dialog may answer after the screen has closed, so the screen is guarded
            // anew for the reply. Only a Failed reply is told; with the others nothing is shown.
            QPointer<QWidget> self(screen);
            printing->layoutPdf(bytes, jobName, [self, failureText](const PluginReply &reply) {
                if (self && reply.status == PluginReply::Status::Failed)
                    AwesomeHelper::error(self, failureText(reply.error));
            });
        },
        failureText);
}

void ExportHelper::saveWithUserFolderPicker(
    const QByteArray &bytes, const QString &extension, const QString &fileName, SaveDone done)
{
    // The suggested name is put together here: "stok" with extension "csv" is offered as
    // "stok.csv". Callers pass both parts without the dot.
    FileSave::saveWithDialog(bytes, QStringLiteral("Pilih folder dan lokasi penyimpanan:"),
        fileName + QLatin1Char('.') + extension, extension, std::move(done));
}

void ExportHelper::exportExcel(const QString &fileName, const ExportTable &data, SaveDone done)
{
    // Encoding comes before the save dialog, so a table that cannot be encoded never asks for a
    // place. The exception is handed to `done` inside a SaveOutcome, which gives the caller one
    // way to learn of an encoding failure and a failed save.
    QByteArray bytes;
    try {
        bytes = XlsxTable::encode(data);
    } catch (...) {
        done(SaveOutcome::fail(std::current_exception()));
        return;
    }
    saveWithUserFolderPicker(bytes, QStringLiteral("xlsx"), fileName, std::move(done));
}

void ExportHelper::exportCsv(const QString &fileName, const ExportTable &data, SaveDone done)
{
    saveWithUserFolderPicker(CsvTable::write(data), QStringLiteral("csv"), fileName, std::move(done));
}

void ExportHelper::executeExport(
    QWidget *context, const ExportTable &data, const QString &fileName, const QString &format)
{
    // Only the exact text "excel" gives a workbook: "excel" with name "stok" leads to "stok.xlsx",
    // and "csv" or an unknown format to "stok.csv".
    const bool excel = format == QLatin1String("excel");
    const QString extension = excel ? QStringLiteral("xlsx") : QStringLiteral("csv");
    const QString shownName = fileName + QLatin1Char('.') + extension;
    if (excel) {
        // Said before she chooses a place for a file that cannot be made.
        try {
            XlsxTable::checkFits(data);
        } catch (const std::exception &e) {
            AwesomeHelper::error(context, QStringLiteral("Gagal export file:\n") + errorText(e));
            return;
        }
    }
    // The screen may be closed while the place is being chosen. The table is copied into the
    // callback for the same reason: the caller's reference need not last that long.
    QPointer<QWidget> screen(context);
    FileSave::choosePath(QStringLiteral("Pilih folder dan lokasi penyimpanan:"), shownName, extension,
        [screen, data, excel, shownName](const SaveOutcome &chosen) {
            const QString path = chosen.path;
            // Holds its own copies of the table and the path, since it runs off the window's
            // thread and outlives this callback. It is made before the screen is tested because
            // both branches below use it.
            auto write = [data, excel, path](ExportProgress &progress) {
                // The workbook writer reports its progress; the CSV text is built whole and
                // written in one go, with no counts from here.
                if (excel)
                    XlsxTable::writeFile(path, data, &progress);
                else
                    FileSave::writeAll(path, CsvTable::write(data));
            };
            // A closed screen shows nothing; the chosen file is still written.
            if (!screen) {
                // An empty path means there is no place to write to. With a null context run
                // starts the work and returns before it would use the ending, so an empty one will
                // do.
                if (!path.isEmpty())
                    ExportProgressDialog::run(nullptr, {}, write, {});
                return;
            }
            if (chosen.failed()) {
                AwesomeHelper::error(screen, QStringLiteral("Gagal export file:\n") + errorText(chosen.error));
                return;
            }
            if (chosen.cancelled()) {
                SnackBar::Options options;
                options.durationMs = 2000;
                SnackBar::show(screen, QStringLiteral("Penyimpanan file dibatalkan."), options);
                return;
            }
            // The ending uses the screen that run hands it and not the guarded pointer above, as
            // run has already tested it.
            ExportProgressDialog::run(screen,
                excel ? QStringLiteral("Membuat file Excel") : QStringLiteral("Membuat file CSV"), write,
                [shownName, path](QWidget *s, const QString &error, bool cancelled) {
                    reportSaved(s, shownName, path, error, cancelled);
                });
        });
}

ExportSheet *ExportHelper::showExportOptions(
    const QString &fileName, QWidget *context, const ExportTable &data, const QString &sheetTitle)
{
    // Parented to the top-level window, so the sheet lies over the whole window and not just over
    // the calling widget. A null context gives a sheet without a parent, whose choice then does
    // nothing.
    auto *sheet = new ExportSheet(sheetTitle, context ? context->window() : nullptr);
    // The sheet deletes itself when closed, so the returned pointer must not be used after that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> screen(context);
    // With the sheet as receiver, the connection and its copy of the table go when the sheet is
    // deleted.
    QObject::connect(sheet, &ExportSheet::formatChosen, sheet, [screen, fileName, data](const QString &format) {
        if (screen)
            executeExport(screen, data, fileName, format);
    });
    sheet->open();
    return sheet;
}

ExportSheet *ExportHelper::showPdfOptions(
    const QString &fileName, QWidget *context, const QByteArray &pdf, const QString &sheetTitle)
{
    auto *sheet = new ExportSheet(sheetTitle, ExportSheet::Kind::Document, context ? context->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> screen(context);
    QObject::connect(sheet, &ExportSheet::formatChosen, sheet, [screen, fileName, pdf](const QString &format) {
        if (!screen)
            return;
        // Only "pdf" saves; any other format goes on to the print dialog below.
        if (format == QLatin1String("pdf")) {
            saveWithUserFolderPicker(pdf, QStringLiteral("pdf"), fileName, [screen, fileName](const SaveOutcome &out) {
                if (!screen)
                    return;
                // Three endings are told apart: an error, a path, which means the file was saved,
                // and neither, which is taken as cancelled.
                if (out.failed())
                    AwesomeHelper::error(screen, QStringLiteral("Gagal export file:\n") + errorText(out.error));
                else if (!out.path.isEmpty())
                    showSaveSuccessDialog(screen, fileName + QStringLiteral(".pdf"), out.path);
                else
                    SnackBar::show(screen, QStringLiteral("Penyimpanan file dibatalkan."), {});
            });
            return;
        }
        auto *printing = PlatformPlugins::get<PrintingPlugin>();
        if (!printing) {
            AwesomeHelper::error(screen, QStringLiteral("Gagal membuat PDF: Dialog cetak tidak tersedia."));
            return;
        }
        // The name with ".pdf" serves here as the name of the print job.
        printing->layoutPdf(pdf, fileName + QStringLiteral(".pdf"), [screen](const PluginReply &reply) {
            if (screen && reply.status == PluginReply::Status::Failed)
                AwesomeHelper::error(screen, QStringLiteral("Gagal membuat PDF: ") + reply.error);
        });
    });
    sheet->open();
    return sheet;
}

ExportSheet *ExportHelper::showPdfOptions(
    const QString &fileName, QWidget *context, PdfBuild build, const QString &sheetTitle)
{
    auto *sheet = new ExportSheet(sheetTitle, ExportSheet::Kind::Document, context ? context->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> screen(context);
    // The builder is copied into the connection and called only after a format is chosen, when
    // this function has long returned. It must therefore own what it captures or be sure that it
    // lives on.
    QObject::connect(sheet, &ExportSheet::formatChosen, sheet, [screen, fileName, build](const QString &format) {
        if (!screen)
            return;
        if (format == QLatin1String("pdf")) {
            savePdf(screen, fileName, build);
            return;
        }
        printPdf(screen, build, fileName + QStringLiteral(".pdf"));
    });
    sheet->open();
    return sheet;
}

void ExportHelper::savePdf(QWidget *context, const QString &fileName, PdfBuild build)
{
    const QString shownName = fileName + QStringLiteral(".pdf");
    QPointer<QWidget> screen(context);
    // Where it goes first: the document is built once, straight there.
    FileSave::choosePath(QStringLiteral("Pilih folder dan lokasi penyimpanan:"), shownName, QStringLiteral("pdf"),
        [screen, shownName, build = std::move(build)](const SaveOutcome &chosen) {
            // With the screen closed nothing is built or written here, whereas executeExport still
            // writes the chosen file.
            if (!screen)
                return;
            if (chosen.failed()) {
                AwesomeHelper::error(screen, QStringLiteral("Gagal export file:\n") + errorText(chosen.error));
                return;
            }
            if (chosen.cancelled()) {
                SnackBar::show(screen, QStringLiteral("Penyimpanan file dibatalkan."), {});
                return;
            }
            const QString path = chosen.path;
            // The work gets copies of the path and the builder, as it outlives this callback. An
            // exception from writePdfFile leaves the work, so the ending must look at `error`
            // before it speaks of a saved file.
            ExportProgressDialog::run(
                screen, QStringLiteral("Membuat PDF"),
                [path, build](ExportProgress &progress) { writePdfFile(path, build, progress); },
                [shownName, path](QWidget *s, const QString &error, bool cancelled) {
                    reportSaved(s, shownName, path, error, cancelled);
                });
        });
}

SaveSuccessDialog *ExportHelper::showSaveSuccessDialog(QWidget *context, const QString &fileName, const QString &path)
{
    auto *dialog = new SaveSuccessDialog(fileName, path, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the caller goes on while the dialog is still up; the pointer
    // returned is good until the dialog closes.
    dialog->open();
    return dialog;
}
