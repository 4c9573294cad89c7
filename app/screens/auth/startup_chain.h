#pragma once

#include "widgets/app_navigator.h"

#include <QString>

class QWidget;

// The pieces of the start-up chain the start-up page puts together: which
// sign-in the local file calls for, and the screen that gives it.
namespace StartupChain {

// Whether the local database has the multi-user table `users`; false on any
// error, whose text goes to `error` when given.
bool checkMultiUserMigration(QString *error = nullptr);
// Whether the preference store holds the single PIN of early versions.
bool isPinTersimpan();
// The single-PIN sign-in of early versions, or its first set-up.
QWidget *buildLegacyPinFlow(QWidget *parent);
QWidget *buildAuthWrapper(const AppConfig &config, QWidget *parent);

} // namespace StartupChain
