// Restores two backups in turn, forever, into the local database of $HOME:
// killed at a random moment by the settings tests, which then check that the
// file is one backup or the other, never a mix.
#include "formats/iso_date.h"
#include "repositories/base/base_auth_repository.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "settings/backup_restore.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    // A restore is for a user with its right: an administrator signs in first
    // (the sign-in keeps its preferences as the program does).
    QCoreApplication::setOrganizationName(QStringLiteral("Zorvo"));
    QCoreApplication::setApplicationName(QStringLiteral("ZorvoOfflinePro"));
    AppRegistry registry(QStringLiteral("sqlite"));
    AuthService::authRepo().insertUser({ { QStringLiteral("username"), QStringLiteral("pemulih") },
        { QStringLiteral("full_name"), QStringLiteral("Pemulih") }, { QStringLiteral("role"), QStringLiteral("admin") },
        { QStringLiteral("pin"), QStringLiteral("4321") }, { QStringLiteral("is_active"), 1 },
        { QStringLiteral("created_at"), IsoDate::now() } });
    if (!AuthService::loginWithUsernameAndPIN(QStringLiteral("pemulih"), QStringLiteral("4321")))
        return 3;
    QTextStream out(stdout);
    for (qint64 i = 0;; ++i) {
        BackupRestore::restoreFrom(args.at(1 + int(i % 2)));
        if (i == 1) {
            out << "ready\n";
            out.flush();
        }
    }
}
