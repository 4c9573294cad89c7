/*
 * Answers two questions about existing data, whether the user table exists and whether an old PIN
 * is stored, and creates the sign-in widget that fits.
 */
#include "startup_chain.h"

#include "database/db_helper.h"
#include "screens/auth/auth_wrapper.h"
#include "screens/auth/pin_login_page.h"
#include "screens/auth/pin_setup_page.h"

#include <QDebug>
#include <QSettings>

namespace StartupChain {

// Looks only for the table's name in SQLite's own catalogue, so a `users` table without rows also
// gives true. Since false can mean either no table or an error, callers tell them apart by
// `error`.
bool checkMultiUserMigration(QString *error)
{
    try {
        Database &db = DBHelper::database();
        const Rows rows
            = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='users'"));
        return !rows.isEmpty();
    } catch (const std::exception &e) {
        const QString text = errorText(e);
        qDebug().noquote() << QStringLiteral("Error checking multi-user migration: ") + text;
        if (error)
            *error = text;
        return false;
    }
}

// Tests that the key exists, without reading its value.
bool isPinTersimpan()
{
    QSettings prefs;
    return prefs.status() == QSettings::NoError && prefs.contains(DBHelper::kLegacyPinKey);
}

QWidget *buildLegacyPinFlow(QWidget *parent)
{
    if (isPinTersimpan())
        return new PinLoginPage(parent);
    return new PinSetupPage(parent);
}

QWidget *buildAuthWrapper(const AppConfig &config, QWidget *parent)
{
    return new AuthWrapper(config, parent);
}

} // namespace StartupChain
