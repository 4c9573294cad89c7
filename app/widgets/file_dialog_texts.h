/*
 * Puts a file dialog into Indonesian by two routes. A translator installed on the application
 * answers the toolkit's own lookups from a fixed table, and apply() sets the labels of one dialog
 * directly, then widens it and sizes its detail columns. apply() calls install() itself, and
 * install() does nothing when the translator is already there, so both may be called repeatedly.
 * The table is built at the first lookup that needs it and shared from then on.
 */
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QHash>
#include <QHeaderView>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>

// The words of a file dialog in Indonesian, as on every other screen: the
// toolkit ships none of its own. Header-only: the program's window layer uses
// it without linking the application library.
namespace FileDialogTexts {

// The toolkit's own words inside a file dialog (tool tips, column heads, its
// context menus and warnings). Every other toolkit text keeps its English: the
// standard buttons are translated only while a file dialog is open, for the
// warnings it raises.
class Translator : public QTranslator {
public:
    // The parent owns the translator, since installing one in Qt does not transfer ownership.
    explicit Translator(QObject *parent)
        : QTranslator(parent)
    {
        // install() searches for this exact name to see whether a translator is already present;
        // changing it in one place only would install a second one.
        setObjectName(QStringLiteral("fileDialogTexts"));
    }

    // The words live in code and no .qm file is loaded, so the base class would report itself
    // empty. Qt then treats the installation as having brought nothing and sends no language
    // change event.
    bool isEmpty() const override { return false; }

    // Gives the Indonesian text for a context and source pair, or a null string, which tells Qt to
    // try the next translator and finally fall back to the source text. The disambiguation and
    // plural count play no part in the key. Placeholders such as %1 stay in the result because the
    // caller fills them in afterwards.
    QString translate(
        const char *context, const char *sourceText, const char * /*disambiguation*/, int /*n*/) const override
    {
        if (!context || !sourceText)
            return {};
        const QLatin1StringView ctx(context);
        // The standard button texts share this context with message boxes all over the program.
        // "Cancel" therefore becomes "Batal" while a file dialog is visible and stays "Cancel"
        // when none is.
        if (ctx == QLatin1StringView("QPlatformTheme") && !fileDialogOpen())
            return {};
        // The control character between the two parts keeps pairs apart that would otherwise join
        // into the same text. Looking up "Back" in "QFileDialog" searches for "QFileDialog", the
        // separator and "Back", and finds "Kembali".
        const auto it = table().constFind(ctx + u'\x1f' + QString::fromUtf8(sourceText));
        return it == table().cend() ? QString() : *it;
    }

private:
    // Visibility is tested because a dialog object can exist before it is shown or after it is
    // closed. The cast also accepts classes derived from QFileDialog.
    static bool fileDialogOpen()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<QFileDialog *>(w))
                return true;
        return false;
    }

    // The table is filled once, on first use, and never changed afterwards; C++ guarantees that a
    // local static is initialised once even when threads race for it.
    static const QHash<QString, QString> &table()
    {
        static const QHash<QString, QString> words = [] {
            // Each row is context, source text and translation. The source must equal the
            // toolkit's text exactly, including "&", line breaks and the trailing space of "Show
            // ", because a row that differs is simply never found. "&Open" and "Open" are separate
            // keys for that reason. Translations keep the same %1 placeholders, and "&" marks the
            // shortcut letter of the Indonesian word.
            const char *const pairs[][3] = {
                { "QFileDialog", "Look in:", "Lokasi:" },
                { "QFileDialog", "Back", "Kembali" },
                { "QFileDialog", "Go back", "Kembali ke folder sebelumnya" },
                { "QFileDialog", "Forward", "Maju" },
                { "QFileDialog", "Go forward", "Maju ke folder berikutnya" },
                { "QFileDialog", "Parent Directory", "Folder Induk" },
                { "QFileDialog", "Go to the parent directory", "Ke folder induk" },
                { "QFileDialog", "Create New Folder", "Buat Folder Baru" },
                { "QFileDialog", "Create a New Folder", "Buat folder baru" },
                { "QFileDialog", "List View", "Tampilan Daftar" },
                { "QFileDialog", "Change to list view mode", "Tampilkan sebagai daftar" },
                { "QFileDialog", "Detail View", "Tampilan Rinci" },
                { "QFileDialog", "Change to detail view mode", "Tampilkan dengan rincian" },
                { "QFileDialog", "Sidebar", "Panel Samping" },
                { "QFileDialog", "List of places and bookmarks", "Daftar lokasi dan penanda" },
                { "QFileDialog", "Files", "File" },
                { "QFileDialog", "Files of type:", "Jenis file:" },
                { "QFileDialog", "File &name:", "&Nama file:" },
                { "QFileDialog", "Directory:", "Folder:" },
                { "QFileDialog", "&Open", "&Buka" },
                { "QFileDialog", "&Save", "&Simpan" },
                { "QFileDialog", "&Choose", "&Pilih" },
                { "QFileDialog", "Open", "Buka" },
                { "QFileDialog", "Save As", "Simpan Sebagai" },
                { "QFileDialog", "Find Directory", "Pilih Folder" },
                { "QFileDialog", "&Rename", "&Ganti Nama" },
                { "QFileDialog", "&Delete", "&Hapus" },
                { "QFileDialog", "Show &hidden files", "Tampilkan file &tersembunyi" },
                { "QFileDialog", "&New Folder", "Folder &Baru" },
                { "QFileDialog", "New Folder", "Folder Baru" },
                { "QFileDialog", "Show ", "Tampilkan " },
                { "QFileDialog", "Remove", "Hapus" },
                { "QFileDialog", "Recent Places", "Lokasi Terakhir" },
                { "QFileDialog", "All Files (*)", "Semua File (*)" },
                { "QFileDialog", "All files (*)", "Semua file (*)" },
                { "QFileDialog", "Could not delete directory.", "Folder tidak dapat dihapus." },
                { "QFileDialog", "Are you sure you want to delete '%1'?", "Yakin ingin menghapus '%1'?" },
                { "QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
                    "'%1' terlindung dari perubahan.\nTetap hapus?" },
                { "QFileDialog", "%1 already exists.\nDo you want to replace it?",
                    "%1 sudah ada.\nGanti file tersebut?" },
                { "QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
                    "%1\nFile tidak ditemukan.\nPeriksa kembali nama filenya." },
                { "QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
                    "%1\nFolder tidak ditemukan.\nPeriksa kembali nama foldernya." },
                { "QFileSystemModel", "Name", "Nama" },
                { "QFileSystemModel", "Size", "Ukuran" },
                { "QFileSystemModel", "Type", "Jenis" },
                { "QFileSystemModel", "Date Modified", "Tanggal Diubah" },
                { "QFileSystemModel", "Computer", "Komputer" },
                { "QFileSystemModel", "My Computer", "Komputer Saya" },
                { "QFileSystemModel", "Invalid filename", "Nama file tidak berlaku" },
                { "QAbstractFileIconProvider", "Folder", "Folder" },
                { "QAbstractFileIconProvider", "Drive", "Drive" },
                { "QAbstractFileIconProvider", "Unknown", "Tidak diketahui" },
                { "QPlatformTheme", "&Yes", "&Ya" },
                { "QPlatformTheme", "&No", "&Tidak" },
                { "QPlatformTheme", "Cancel", "Batal" },
                { "QPlatformTheme", "Open", "Buka" },
                { "QPlatformTheme", "Save", "Simpan" },
            };
            QHash<QString, QString> h;
            // The key is put together as in translate(), with the same separator and decoding; the
            // two must change together. A repeated key would keep its last translation.
            for (const auto &p : pairs)
                h.insert(QLatin1StringView(p[0]) + u'\x1f' + QString::fromUtf8(p[1]), QString::fromUtf8(p[2]));
            return h;
        }();
        return words;
    }
};

// Once per program; whichever layer opens a dialog first installs it.
inline void install()
{
    // Without an application object there is nothing to install on, so the call does nothing and a
    // later one can still succeed. The search asks for a QTranslator by name because Translator
    // has no Q_OBJECT, and it looks at direct children since the application is the parent given
    // below.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QTranslator *>(QStringLiteral("fileDialogTexts"), Qt::FindDirectChildrenOnly))
        return;
    QCoreApplication::installTranslator(new Translator(app));
}

// Call after the dialog's accept mode is set.
inline void apply(QFileDialog *dialog)
{
    install();
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Lokasi:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Nama file:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Jenis file:"));
    // The label is picked from the mode at this moment: "Simpan" for a save dialog, "Buka" for the
    // rest.
    dialog->setLabelText(QFileDialog::Accept,
        dialog->acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("Simpan") : QStringLiteral("Buka"));
    // Set directly because the translator leaves "Cancel" alone until a file dialog is visible,
    // and this one may still be hidden.
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Batal"));
    // Room for a file's size, type and date next to its name: the toolkit's
    // own size cuts them to "524...KiB".
    dialog->resize(std::max(dialog->width(), 860), std::max(dialog->height(), 540));
    // "treeView" is the detail list inside Qt's own dialog. When the platform's native dialog is
    // used there may be no such child, and the column sizing is skipped.
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QFontMetrics fm(details->font());
        QHeaderView *head = details->header();
        // The name column takes the spare width instead of the last one, so a wider dialog gives
        // longer file names more room.
        head->setStretchLastSection(false);
        head->setSectionResizeMode(0, QHeaderView::Stretch);
        // Sample texts for columns 1 to 3 (size, type, date), measured in the list's own font so
        // that the widths follow the user's font size. Each column gets 24 pixels on top of its
        // sample.
        const char *const widest[] = { "999.9 MiB", "Excel 2007 spreadsheet", "31 Dec 2026 23:59:59" };
        for (int i = 0; i < 3; ++i)
            head->resizeSection(i + 1, fm.horizontalAdvance(QString::fromLatin1(widest[i])) + 24);
    }
}

} // namespace FileDialogTexts
