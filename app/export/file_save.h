#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// How a save ended: the chosen path, nothing when the user cancelled, or the
// error that stopped it.
struct SaveOutcome {
    QString path;
    std::exception_ptr error;

    bool failed() const { return bool(error); }
    bool cancelled() const { return !error && path.isEmpty(); }
    static SaveOutcome saved(QString p) { return { std::move(p), nullptr }; }
    static SaveOutcome cancel() { return {}; }
    static SaveOutcome fail(std::exception_ptr e) { return { {}, std::move(e) }; }
};
using SaveDone = std::function<void(const SaveOutcome &)>;

// Writing a finished file where the user chose.
class FileSave {
public:
    FileSave() = delete;

    // A file name made safe from outside text: no folder separators, no
    // characters a file system refuses, no leading dots, at most 120
    // characters; "file" when nothing is left.
    static QString safeFileName(const QString &name);

    // The documents folder, the place a save dialog starts in.
    static QString documentsFolder();

    // Writes all bytes through a temporary file that replaces the target only
    // when complete, so a failed write leaves an older file intact. Throws
    // ExportError.
    static void writeAll(const QString &path, const QByteArray &bytes);

    // Asks the save-file dialog (the platform's file_saver) for a path under
    // `title`, suggesting `suggestedName` in the documents folder and allowing
    // `extension` only; writes the bytes there. Cancelled or an empty path:
    // nothing is written.
    static void saveWithDialog(const QByteArray &bytes, const QString &title, const QString &suggestedName,
        const QString &extension, SaveDone done);

    // The same dialog, writing nothing: `done` gets the chosen path, so a
    // long file is built only once she said where it goes.
    static void choosePath(const QString &title, const QString &suggestedName, const QString &extension, SaveDone done);
};
