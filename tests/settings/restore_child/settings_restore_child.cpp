// Restores two backups in turn, forever, into the local database of $HOME:
// killed at a random moment by the settings tests, which then check that the
// file is one backup or the other, never a mix.
#include "settings/backup_restore.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    QTextStream out(stdout);
    for (qint64 i = 0;; ++i) {
        BackupRestore::restoreFrom(args.at(1 + int(i % 2)));
        if (i == 1) {
            out << "ready\n";
            out.flush();
        }
    }
}
