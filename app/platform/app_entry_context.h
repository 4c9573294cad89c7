#pragma once

#include "plugin.h"

#include <QStringList>

class QWidget;

// What the host hands the application's entry function. Both sides compile
// this header; `abi` guards against a host and a library from different builds.
struct AppEntryContext {
    static constexpr int kAbi = 1;

    int abi = kAbi;
    QWidget *window = nullptr; // the main window, hidden until its first frame
    PluginRegistry *plugins = nullptr; // filled by the host, owned by it
    QStringList arguments; // command-line arguments after the program name
    // Set by the application: tears its screens down while the library is
    // still loaded and the QApplication still exists.
    void (*shutdown)() = nullptr;
};

// The one exported entry of the application library: 0 when the user
// interface was built, anything else when the application cannot start.
using AppEntryFunction = int (*)(AppEntryContext *context);
inline constexpr char kAppEntrySymbol[] = "zorvo_app_main";
