/*
 * Leads the user through a product import as a chain of non-blocking dialogs: choose an action,
 * pick a file, check it, preview it, run it and see the summary. Each step opens its dialog or
 * chooser and returns, and a callback starts the next step. The mode and the reload function are
 * therefore copied from callback to callback. The calling screen can disappear between two steps,
 * so callbacks hold it in a QPointer and stop when it is gone. Failures in reading or checking a
 * file end the chain with a dialog that gives the reason.
 */
#include "import_produk.h"

#include "database/db_error.h"
#include "export/export_error.h"
#include "export/file_save.h"
#include "helpers/import_helper.h"
#include "import_preview_dialog.h"
#include "import_result_dialog.h"
#include "platform/platform_plugins.h"
#include "services/app_registry.h"
#include "widgets/awesome_helper.h"
#include "widgets/busy_overlay.h"
#include "widgets/screen_guard.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QWidget>

namespace {

// Dialogs are parented to the top-level window instead of the screen inside it. A null context
// gives a dialog without a parent.
QWidget *windowOf(QWidget *context)
{
    return context ? context->window() : nullptr;
}

} // namespace

void ImportProduk::showImportDialog(QWidget *context, bool canImport, const QString &mode, std::function<void()> reload)
{
    if (!canImport) {
        AwesomeHelper::error(context, QStringLiteral("Akses ditolak! Anda tidak memiliki izin import produk."));
        return;
    }
    auto *dialog = new ImportProdukDialog(windowOf(context));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog belongs to the window, so it can outlive the screen that asked for it. The
    // QPointer turns null in that case.
    QPointer<QWidget> screen(context);
    QObject::connect(dialog, &ImportProdukDialog::downloadRequested, dialog, ScreenGuard::slot(context, [screen, mode] {
        if (screen)
            downloadTemplate(screen, mode);
    }));
    QObject::connect(
        dialog, &ImportProdukDialog::pickRequested, dialog, ScreenGuard::slot(context, [screen, mode, reload] {
            if (screen)
                pickAndImportFile(screen, mode, reload);
        }));
    dialog->open();
}

void ImportProduk::downloadTemplate(QWidget *context, const QString &mode)
{
    QPointer<QWidget> screen(context);
    // Shared by the synchronous part and the save callback. The reason is logged in any case, but
    // the message needs a living screen.
    auto fail = [screen](const QString &why) {
        qDebug().noquote() << QStringLiteral("❌ Error download template: ") + why;
        if (screen)
            AwesomeHelper::error(screen, QStringLiteral("Gagal download template: ") + why);
    };
    QByteArray bytes;
    try {
        // Only "pelanggan" selects the customer template; any other mode gets the quantity one.
        const QString path = mode == QLatin1String("pelanggan") ? ImportHelper::generateTemplatePelanggan()
                                                                : ImportHelper::generateTemplateQuantity();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ExportError(file.errorString());
        // The whole template is read into memory, so the later save works on these bytes and not
        // on the generated file.
        bytes = file.readAll();
    } catch (const std::exception &e) {
        fail(errorText(e));
        return;
    }
    // The template is CSV text, so it is saved as a .csv file.
    FileSave::saveWithDialog(bytes, QStringLiteral("Simpan Template Import"),
        QStringLiteral("template_produk_") + mode + QStringLiteral(".csv"), QStringLiteral("csv"),
        [screen, fail](const SaveOutcome &outcome) {
            // Failure is tested before the screen check, so that it still reaches the log after
            // the screen has closed.
            if (outcome.failed()) {
                fail(errorText(outcome.error));
                return;
            }
            if (!screen)
                return;
            if (outcome.cancelled()) {
                AwesomeHelper::info(screen, QStringLiteral("Penyimpanan file dibatalkan."));
                return;
            }
            AwesomeHelper::success(screen,
                QStringLiteral("Template berhasil didownload!\nTersimpan di: ")
                    + QDir::toNativeSeparators(outcome.path));
        });
}

void ImportProduk::pickAndImportFile(QWidget *context, const QString &mode, std::function<void()> reload)
{
    QPointer<QWidget> screen(context);
    auto *selector = PlatformPlugins::get<FileSelectorPlugin>();
    // Without a file selector plugin there is nothing to pick with, so the user gets a dialog
    // instead of a click with no effect.
    if (!selector) {
        ImportFailedDialog *d
            = new ImportFailedDialog(QStringLiteral("Dialog pemilihan file tidak tersedia."), windowOf(context));
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->open();
        return;
    }
    FileSelectorPlugin::Request request;
    request.title = QStringLiteral("Pilih File untuk Import");
    request.extensions = QStringList { QStringLiteral("csv") };
    selector->chooseFiles(request, [screen, mode, reload](const PluginReply &reply) {
        // A failed reply or an empty path ends the import quietly, with no message.
        if (!screen || !reply.ok() || reply.value().isEmpty())
            return;
        openFile(screen, reply.value(), mode, reload);
    });
}

ImportPreviewDialog *ImportProduk::openFile(
    QWidget *context, const QString &path, const QString &mode, std::function<void()> reload)
{
    // The overlay has to be dismissed on both ways out, and before the next dialog opens, or it
    // would keep covering the screen.
    BusyOverlay::show(context);
    ImportHelper::Rows rows;
    try {
        rows = ImportHelper::readCsvFile(path);
        // Reading and checking report problems by exception, so a file that does not fit the mode
        // ends in the same handler as an unreadable one. The function then returns null and no
        // preview exists.
        ImportHelper::validateTemplate(rows, mode);
    } catch (const std::exception &e) {
        BusyOverlay::dismiss(context);
        const QString why = errorText(e);
        qDebug().noquote() << QStringLiteral("❌ Error import: ") + why;
        auto *failed = new ImportFailedDialog(why, windowOf(context));
        failed->setAttribute(Qt::WA_DeleteOnClose);
        failed->open();
        return nullptr;
    }
    BusyOverlay::dismiss(context);
    // The active database is looked up when the preview is built, and the preview keeps that
    // source for its run.
    auto *preview = new ImportPreviewDialog(rows, mode, AppRegistry::activeDatabaseSource(), windowOf(context));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> screen(context);
    QObject::connect(preview, &ImportPreviewDialog::importComplete, preview, [screen, reload](const QVariantMap &r) {
        if (screen)
            showImportResult(screen, r, reload);
    });
    preview->open();
    // The preview deletes itself on close, so a caller must not hold the plain pointer beyond
    // that.
    return preview;
}

void ImportProduk::showImportResult(QWidget *context, const QVariantMap &result, std::function<void()> reload)
{
    auto *dialog = new ImportResultDialog(result, windowOf(context));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> screen(context);
    // Only OK leads to a reload. Leaving the summary with Escape rejects the dialog and the list
    // stays as it is.
    QObject::connect(dialog, &QDialog::accepted, dialog, [screen, reload] {
        // An empty std::function throws when called, so a caller that passes no reload is allowed
        // for here.
        if (screen && reload)
            reload();
    });
    dialog->open();
}
