// The program's file dialogs beside a shop's file that is open: they list its
// folder without opening any of the shop's files (a descriptor opened and
// closed there drops SQLite's locks on it), and they do not list them.
#include "database/db_helper.h"
#include "database/sqlite_database.h"
#include "desktop_plugins.h"
#include "file_dialog_view.h"
#include "test_case.h"
#include "test_registry.h"
#include "ui_driver_ui.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

namespace dialog_view {

// The names of the files opened in a folder while it is watched.
class OpenWatch {
public:
    // IN_NONBLOCK lets opened() read until the queue is empty instead of waiting for more, and
    // IN_CLOEXEC keeps the descriptor out of the sqlite3 process started later. The watch covers
    // entries directly in the folder, not in its subfolders.
    explicit OpenWatch(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, folder.toLocal8Bit().constData(), IN_OPEN);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool valid() const { return m_fd >= 0; }
    // Empties the queue, so a second call returns only what was opened since the first. A file
    // opened twice can appear twice.
    QStringList opened()
    {
        QStringList names;
        // The alignment is needed because the bytes are read in place as inotify_event records.
        alignas(inotify_event) char buffer[64 * 1024];
        while (true) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // Opening the folder itself, as a listing does, gives an event without a name,
                // which is left out.
                if (event->len > 0)
                    names << QString::fromLocal8Bit(event->name);
                // Records vary in length: a 16-byte header, then len bytes of padded name. With
                // len 16 the next record starts 32 bytes on.
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
};

// Reads the names through the model the dialog's own list view shows, so what the dialog filters
// out is missing here too. Without such a view the list is empty.
QStringList listed(QFileDialog *dialog)
{
    QStringList names;
    auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
    if (!view || !view->model())
        return names;
    QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row)
        names << model->index(row, 0, root).data().toString();
    return names;
}

class TstFileDialogView : public zt::TestCase {
    Q_OBJECT

private slots:
    void cleanup()
    {
        DBHelper::close();
        zt::TestCase::cleanup();
    }

    void aDialogBesideTheOpenShopFileLeavesItsFilesAlone_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save dialog") << true;
        QTest::newRow("open dialog") << false;
    }
    void aDialogBesideTheOpenShopFileLeavesItsFilesAlone()
    {
        QFETCH(bool, save);
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        SqliteDatabase &shop = DBHelper::database();
        // The write gives the database a log, so zorvo.db-wal and zorvo.db-shm lie in the folder
        // while the dialog lists it.
        shop.insert(QStringLiteral("kategori_produk"), { { QStringLiteral("nama"), QStringLiteral("Marker 1") } });
        // A file that must be listed, so the missing shop files cannot be explained by a listing
        // that is still empty.
        QFile other(QDir(docs).filePath(QStringLiteral("Backup_Toko_lama.db")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("a;b\n");
        other.close();
        // Starts only after the database and the backup have been opened here, so those opens are
        // not counted.
        OpenWatch watch(docs);
        QVERIFY(watch.valid());

        QWidget parent;
        DialogFileSaver saver(&parent);
        DialogFileSelector selector(&parent);
        bool answered = false;
        const auto done = [&answered](const PluginReply &) { answered = true; };
        if (save)
            saver.chooseSavePath(
                { QStringLiteral("Backup"), QStringLiteral("Backup_Toko_1.db"), { QStringLiteral("db") } }, done);
        else
            selector.chooseFiles({ QStringLiteral("Pilih File"), {}, false }, done);
        auto *dialog = zt::ui::topLevel<QFileDialog>();
        QVERIFY(dialog);
        // It opens in the documents folder, not the one the program started in.
        QCOMPARE(QDir::cleanPath(dialog->directory().absolutePath()), QDir::cleanPath(docs));
        QTRY_VERIFY(listed(dialog).contains(QStringLiteral("Backup_Toko_lama.db")));
        // The icons and types of the listing are gathered on a thread of the dialog's.
        QTest::qWait(1500);
        const QStringList names = listed(dialog);
        for (const QString &name :
            { QStringLiteral("zorvo.db"), QStringLiteral("zorvo.db-wal"), QStringLiteral("zorvo.db-shm") })
            QVERIFY2(!names.contains(name), qPrintable(names.join(u',')));
        dialog->reject();
        QTRY_VERIFY(answered);
        // Read after the dialog has answered, so it covers the time from opening to closing. The
        // prefix test below takes in the -wal and -shm files as well.
        const QStringList opened = watch.opened();
        for (const QString &name : opened)
            QVERIFY2(!name.startsWith(QLatin1String("zorvo.db")), qPrintable(opened.join(u',')));

        // A second program opens and closes the file: the till's log stays.
        QProcess second;
        // SQLite deletes the log when the last connection closes. Had this process lost its locks,
        // the second program would take itself for the last one and remove the -wal file.
        second.start(QStringLiteral("sqlite3"), { DBHelper::databasePath(), QStringLiteral("SELECT 1;") });
        QVERIFY(second.waitForFinished(30000));
        QVERIFY(QFileInfo::exists(DBHelper::databasePath() + QStringLiteral("-wal")));
    }

    void hidesTheShopsFilesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inDocuments");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("the shop's file") << "zorvo.db" << true << true;
        QTest::newRow("its log") << "zorvo.db-wal" << true << true;
        QTest::newRow("a backup's journal elsewhere") << "Backup_Toko_1.db-journal" << false << true;
        QTest::newRow("the work folder") << ".zorvo-kerja" << true << true;
        // Starts with zorvo and ends in .db yet stays visible, so a plain prefix test would be too
        // wide.
        QTest::newRow("a kept file") << "zorvo-sebelum-restore-2026-12-18_10-00-00.db" << true << false;
        QTest::newRow("a backup") << "Backup_Toko_1735689600000.db" << true << false;
        // The same name is hidden in the documents folder and shown elsewhere, whereas the
        // -journal file above is hidden outside it too.
        QTest::newRow("a zorvo.db elsewhere") << "zorvo.db" << false << false;
    }
    void hidesTheShopsFilesOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, inDocuments);
        QFETCH(bool, hidden);
        const QString folder = inDocuments ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                           : home().path() + QStringLiteral("/stik");
        // The test creates none of these files, so hides() has to decide from the path.
        QCOMPARE(FileDialogView::hides(QDir(folder).filePath(name)), hidden);
    }
};

ZORVO_TEST(TstFileDialogView)

} // namespace dialog_view

#include "tst_file_dialog_view.moc"
