#pragma once

#include "test_env.h"

#include <QObject>
#include <memory>

namespace zt {

// The per-case base of the test classes: every case runs on a fresh HOME
// (fresh documents folder and preferences, local file closed) with the
// program's static holders back at their start state: nobody signed in, no
// activity log writer, no cached rights, no server pool, secrets in memory,
// no sale-number repository, no platform plugins, the local engine chosen.
//
// QtTest calls the most derived init()/cleanup(); a class with more to do per
// case declares its own and calls these first (init) or last (cleanup).
class TestCase : public QObject {
    Q_OBJECT

public:
    TestCase();
    ~TestCase() override;

    // Puts every static holder back; also what a "program restart" in a test
    // builds on. Safe to call at any time outside a unit of work.
    static void resetHolders();
    // Holders of the widget layer, reset with the others; set by the UI test main.
    static void setUiReset(void (*reset)());

protected:
    TempHome &home() const { return *m_home; }

protected slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<TempHome> m_home;
};

} // namespace zt
