#pragma once

#include <QFileDialog>

// The words of a file dialog in Indonesian, as on every other screen: the
// toolkit ships none of its own. Call after the dialog's accept mode is set.
// Header-only: the program's window layer uses it without linking the
// application library.
namespace FileDialogTexts {

inline void apply(QFileDialog *dialog)
{
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Lokasi:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Nama file:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Jenis file:"));
    dialog->setLabelText(QFileDialog::Accept,
        dialog->acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("Simpan") : QStringLiteral("Buka"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Batal"));
}

} // namespace FileDialogTexts
