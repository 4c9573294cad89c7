#pragma once

#include <QDialog>

// "File Berhasil Disimpan!": the written file's name, the full path as selectable text,
// "Salin Lokasi" (path to the clipboard; the dialog stays) and "Tutup".
class SaveSuccessDialog : public QDialog {
    Q_OBJECT

public:
    // The suggested name shows only when no path is known.
    SaveSuccessDialog(const QString &suggestedName, const QString &path, QWidget *parent = nullptr);

    QString path() const { return m_path; }

private:
    QString m_path;
};
