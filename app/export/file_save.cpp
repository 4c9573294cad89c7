/*
 * Takes finished bytes to a path the user picks, or hands back just the path. A suggested name is
 * cleaned, joined to the documents folder and passed to the save dialog, whose reply becomes a
 * SaveOutcome. saveWithDialog builds on choosePath and writes only when a path came back. writeAll
 * throws, while the dialog methods report those errors through `done`.
 */
#include "file_save.h"

#include "export_error.h"
#include "platform/platform_plugins.h"

#include <QDebug>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

QString FileSave::safeFileName(const QString &name)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // Replaced one for one, so the length stays: "a/b:c" becomes "a_b_c".
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || refused.contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    if (out.size() > 120)
        out.truncate(120);
    // Dropping dots or cutting at 120 can bare a space at an end: ". nota" became " nota" and is
    // now "nota".
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("file") : out;
}

QString FileSave::documentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

void FileSave::writeAll(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(QStringLiteral("File tidak dapat ditulis: ") + path + QStringLiteral(" (")
            + file.errorString() + QLatin1Char(')'));
    if (file.write(bytes) != bytes.size()) {
        // Read before cancelWriting, so the message carries the write's own error.
        const QString why = file.errorString();
        file.cancelWriting();
        throw ExportError(
            QStringLiteral("Gagal menulis file: ") + path + QStringLiteral(" (") + why + QLatin1Char(')'));
    }
    // Writes are buffered, so a full disk may show only here.
    if (!file.commit())
        throw ExportError(QStringLiteral("Gagal menyimpan file: ") + path + QStringLiteral(" (") + file.errorString()
            + QLatin1Char(')'));
}

void FileSave::choosePath(const QString &title, const QString &suggestedName, const QString &extension, SaveDone done)
{
    auto *saver = PlatformPlugins::get<FileSaverPlugin>();
    if (!saver) {
        // Here `done` runs before choosePath returns; callers must allow for that.
        done(SaveOutcome::fail(
            std::make_exception_ptr(ExportError(QStringLiteral("Dialog penyimpanan file tidak tersedia.")))));
        return;
    }
    FileSaverPlugin::Request request;
    request.title = title;
    request.suggestedName = QDir(documentsFolder()).filePath(safeFileName(suggestedName));
    request.extensions = QStringList { extension };
    saver->chooseSavePath(request, [done = std::move(done)](const PluginReply &reply) {
        if (reply.status == PluginReply::Status::Failed) {
            done(SaveOutcome::fail(std::make_exception_ptr(ExportError(reply.error))));
            return;
        }
        // A reply neither failed nor ok gives an empty path, which counts as cancelled.
        const QString path = reply.ok() ? reply.value() : QString();
        done(path.isEmpty() ? SaveOutcome::cancel() : SaveOutcome::saved(path));
    });
}

void FileSave::saveWithDialog(const QByteArray &bytes, const QString &title, const QString &suggestedName,
    const QString &extension, SaveDone done)
{
    // The lambda holds its own `bytes`, so the caller's array need not outlive the dialog.
    choosePath(title, suggestedName, extension, [bytes, done = std::move(done)](const SaveOutcome &chosen) {
        if (chosen.failed() || chosen.cancelled()) {
            done(chosen);
            return;
        }
        try {
            writeAll(chosen.path, bytes);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Error saving file with folder picker: ")
                    + QString::fromUtf8(e.what());
            done(SaveOutcome::fail(std::current_exception()));
            return;
        }
        // Outside the try, so an exception from `done` is not taken for a failed write and `done`
        // is not called twice.
        done(chosen);
    });
}
