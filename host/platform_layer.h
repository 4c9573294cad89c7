#pragma once

#include <QString>

class QWidget;

// The few steps that only one operating system has. Each system has its own
// source file; on the others the steps do nothing.
namespace host_os {

// Gives a program started from a debugger without a console one for its
// debug output.
void attachConsoleIfNeeded();
// COM of the main thread, single-threaded apartment.
void initializeCom();
void uninitializeCom();
// Makes the title bar dark or light like the user's app theme, and keeps it so
// while the program runs.
void followSystemTitleBarTheme(QWidget *window);
// File name of the application library inside the data folder.
QString appLibraryFileName();

} // namespace host_os
