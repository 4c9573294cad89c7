#include "export_helper.h"

#include "export/export_error.h"
#include "export/xlsx_table.h"
#include "widgets/awesome_helper.h"
#include "widgets/export_sheet.h"
#include "widgets/save_success_dialog.h"
#include "widgets/snack_bar.h"

#include "database/db_error.h"
#include "platform/platform_plugins.h"

#include <QPointer>
#include <QWidget>

void ExportHelper::saveWithUserFolderPicker(
    const QByteArray &bytes, const QString &extension, const QString &fileName, SaveDone done)
{
    FileSave::saveWithDialog(bytes, QStringLiteral("Pilih folder dan lokasi penyimpanan:"),
        fileName + QLatin1Char('.') + extension, extension, std::move(done));
}

void ExportHelper::exportExcel(const QString &fileName, const ExportTable &data, SaveDone done)
{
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
    const bool excel = format == QLatin1String("excel");
    const QString extension = excel ? QStringLiteral("xlsx") : QStringLiteral("csv");
    QPointer<QWidget> screen(context);
    auto finish = [screen, fileName, extension](const SaveOutcome &outcome) {
        // A closed screen shows nothing; a file already written stays.
        if (!screen)
            return;
        if (outcome.failed()) {
            AwesomeHelper::error(screen, QStringLiteral("Gagal export file:\n") + errorText(outcome.error));
            return;
        }
        if (!outcome.path.isEmpty()) {
            showSaveSuccessDialog(screen, fileName + QLatin1Char('.') + extension, outcome.path);
            return;
        }
        SnackBar::Options options;
        options.durationMs = 2000;
        SnackBar::show(screen, QStringLiteral("Penyimpanan file dibatalkan."), options);
    };
    if (excel)
        exportExcel(fileName, data, finish);
    else
        exportCsv(fileName, data, finish);
}

ExportSheet *ExportHelper::showExportOptions(
    const QString &fileName, QWidget *context, const ExportTable &data, const QString &sheetTitle)
{
    auto *sheet = new ExportSheet(sheetTitle, context ? context->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> screen(context);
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
        if (format == QLatin1String("pdf")) {
            saveWithUserFolderPicker(pdf, QStringLiteral("pdf"), fileName, [screen, fileName](const SaveOutcome &out) {
                if (!screen)
                    return;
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
        printing->layoutPdf(pdf, fileName + QStringLiteral(".pdf"), [screen](const PluginReply &reply) {
            if (screen && reply.status == PluginReply::Status::Failed)
                AwesomeHelper::error(screen, QStringLiteral("Gagal membuat PDF: ") + reply.error);
        });
    });
    sheet->open();
    return sheet;
}

SaveSuccessDialog *ExportHelper::showSaveSuccessDialog(QWidget *context, const QString &fileName, const QString &path)
{
    auto *dialog = new SaveSuccessDialog(fileName, path, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
