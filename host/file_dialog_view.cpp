#include "file_dialog_view.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QMimeDatabase>
#include <QSortFilterProxyModel>
#include <QStandardPaths>

namespace {

// The shop's file, as the application names it in the documents folder.
const QString kShopFile = QStringLiteral("zorvo.db");
const QString kWorkFolder = QStringLiteral(".zorvo-kerja");

// The theme's icon for a file's type, the type read from its name.
class NameOnlyIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }

    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QAbstractFileIconProvider::icon(QAbstractFileIconProvider::Folder);
        const QMimeType mime = m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        QIcon themed = QIcon::fromTheme(mime.iconName());
        if (themed.isNull())
            themed = QIcon::fromTheme(mime.genericIconName());
        return themed.isNull() ? QAbstractFileIconProvider::icon(QAbstractFileIconProvider::File) : themed;
    }

    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QAbstractFileIconProvider::type(info);
        const QMimeType mime = m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        // A name the type list does not know (".db" on most PCs) says its own
        // ending rather than "unknown".
        if (mime.isDefault())
            return info.suffix().isEmpty() ? QStringLiteral("File") : QStringLiteral("File ") + info.suffix().toUpper();
        return mime.comment();
    }

private:
    QMimeDatabase m_mimes;
};

// The dialog's list without the files FileDialogView::hides.
class WithoutShopFiles : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return true;
        return !FileDialogView::hides(files->filePath(files->index(row, 0, parent)));
    }
};

} // namespace

namespace FileDialogView {

bool hides(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    for (const QLatin1String suffix : { QLatin1String("-wal"), QLatin1String("-shm"), QLatin1String("-journal") }) {
        if (name.endsWith(suffix))
            return true;
    }
    if (name == kWorkFolder)
        return true;
    if (name != kShopFile)
        return false;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(docs);
}

void apply(QFileDialog *dialog)
{
    // The platform's own dialog would guess types from the files' bytes.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    auto *icons = new NameOnlyIcons;
    dialog->setIconProvider(icons);
    QObject::connect(dialog, &QObject::destroyed, [icons] { delete icons; });
    dialog->setProxyModel(new WithoutShopFiles(dialog));
}

} // namespace FileDialogView
