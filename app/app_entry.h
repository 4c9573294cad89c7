#pragma once

#include "platform/app_entry_context.h"

#include <QList>
#include <QString>

#include <functional>

class MyApp;

// The steps of the entry function, in their order. Each runs to its end before
// the next; a step that fails in a way the program cannot go on from throws,
// and the entry then reports that the application cannot start.
class AppEntry {
public:
    struct Step {
        QString name;
        std::function<void()> run;
    };

    explicit AppEntry(AppEntryContext &context);

    QList<Step> steps();
    // Runs every step: 0 when the user interface was built.
    int run();

    // The application object made by the last step, or null before it.
    MyApp *app() const;

    // Tears the application object down (also handed to the host as its
    // shutdown hook).
    static void shutdown();

private:
    void prepareBinding();
    static void configLoading();
    static void ensureSqlite();
    static void readEngine();
    static void initAnalytics();
    void runApp();

    AppEntryContext &m_context;
};
