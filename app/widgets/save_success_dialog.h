#pragma once

#include <QDialog>

// "File Berhasil Disimpan!": the shown name, the full path as selectable text,
// "Salin Lokasi" (path to the clipboard; the dialog stays) and "Tutup".
class SaveSuccessDialog : public QDialog {
    Q_OBJECT

public:
    SaveSuccessDialog(const QString &fileName, const QString &path, QWidget *parent = nullptr);

    QString path() const { return m_path; }

private:
    QString m_path;
};
