#pragma once

#include "platform/plugin.h"

#include <QString>

class QWidget;

struct PluginOptions {
    QWidget *dialogParent = nullptr; // parent of the system dialogs
    QString sqliteDriver = QStringLiteral("QSQLITE"); // the driver the local database needs
};

// Registers the eleven plug-ins in their fixed order. False when one of them
// cannot be registered (the SQLite driver is missing): the program must not
// start then. The reason goes to errorString.
bool registerAllPlugins(PluginRegistry &registrar, const PluginOptions &options, QString *errorString = nullptr);
