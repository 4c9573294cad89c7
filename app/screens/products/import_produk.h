#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;
class ImportPreviewDialog;

// The product list's import: the "Import Produk" dialog, the template
// download, the file pick and check, the preview and the summary. `reload`
// reloads the product list after "OK" on the summary.
class ImportProduk {
public:
    ImportProduk() = delete;

    // Refused with a toast without the list's import permission.
    static void showImportDialog(
        QWidget *context, bool canImport, const QString &hargaTingkatMode, std::function<void()> reload);
    // Offers the template of the price mode for saving as CSV text.
    static void downloadTemplate(QWidget *context, const QString &hargaTingkatMode);
    // Picks a .csv file, reads and checks it, and opens the preview.
    static void pickAndImportFile(QWidget *context, const QString &hargaTingkatMode, std::function<void()> reload);
    // Reads and checks one file and opens its preview (the picker's answer).
    static ImportPreviewDialog *openFile(
        QWidget *context, const QString &path, const QString &hargaTingkatMode, std::function<void()> reload);
    static void showImportResult(QWidget *context, const QVariantMap &result, std::function<void()> reload);
};
