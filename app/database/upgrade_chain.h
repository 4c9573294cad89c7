#pragma once

#include "database.h"

#include <QList>
#include <functional>

// Brings a local file from an older schema version towards the current one.
// Runs inside the open's exclusive transaction; the repair on open completes
// whatever the steps leave out.
//
// The steps form a fixed list, each named by the version it brings; a step
// runs when the file's old version is below its number, in the list's order
// (which is not numeric). Most steps are guarded: a failure is printed and the
// chain goes on. A failure in an unguarded step ends the chain, so the open's
// transaction is rolled back and the file keeps its old version.
class UpgradeChain {
public:
    // Work that touches things outside the file (the preference store): it
    // must wait until the open's transaction has committed, because a
    // rollback could not undo it.
    using AfterCommit = QList<std::function<void()>>;

    UpgradeChain(Database &db, AfterCommit &afterCommit);

    void run(int oldVersion, int newVersion);

private:
    enum class Guard { WholeStep, OwnStatements, None };

    struct Step {
        int version;
        const char *label; // tells the two steps of one version apart in the console
        Guard guard;
        void (UpgradeChain::*work)();
    };
    static const QList<Step> &steps();

    void step41();
    void step40First();
    void step39();
    void step38();
    void step36();
    void step34();
    void step35();
    void step2();
    void step3();
    void step4();
    void step5();
    void step6();
    void step24First();
    void step7();
    void step8();
    void step9();
    void step10();
    void step12();
    void step16();
    void step13();
    void step14();
    void step15();
    void step17();
    void step18();
    void step19();
    void step20();
    void step21();
    void step22();
    void step23();
    void step24Second();
    void step25();
    void step26();
    void step28();
    void step29();
    void step30();
    void step31();
    void step32();
    void step40Second();
    void step42();
    void step43();
    void step44();
    void step45();

    Database &m_db;
    AfterCommit &m_afterCommit;
};
