#pragma once

class QFileDialog;

// What the program's file dialogs look into and show. Types and icons come
// from file names alone, never from a file's bytes: on Linux, opening and
// closing a descriptor of the shop's file (or its log or shared memory) drops
// every lock SQLite holds on it in this process, and another program may then
// delete the log under the till. The shop's own files are not listed: they
// are no document to pick or to save over.
namespace FileDialogView {

void apply(QFileDialog *dialog);

// Whether a dialog hides this file: the shop's database and its companions,
// the companions of any SQLite file, and the program's work folder.
bool hides(const QString &path);

} // namespace FileDialogView
