#pragma once

#include <QDialog>
#include <QVariantMap>

// "Hasil Import": totals and the refused rows; "OK" closes it.
class ImportResultDialog : public QDialog {
    Q_OBJECT

public:
    explicit ImportResultDialog(const QVariantMap &result, QWidget *parent = nullptr);
};

// "Import Gagal": the error's text and "OK".
class ImportFailedDialog : public QDialog {
    Q_OBJECT

public:
    explicit ImportFailedDialog(const QString &error, QWidget *parent = nullptr);
};

// "Import Produk": template download, file pick, "Tutup".
class ImportProdukDialog : public QDialog {
    Q_OBJECT

public:
    explicit ImportProdukDialog(QWidget *parent = nullptr);

signals:
    void downloadRequested();
    void pickRequested();
};
