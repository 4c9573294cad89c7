#include "test_registry.h"

#include <QTest>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace zt {
namespace {

struct Entry {
    const char *name;
    TestFactory factory;
};

std::vector<Entry> &entries()
{
    static std::vector<Entry> list;
    return list;
}

} // namespace

int registerTest(const char *name, TestFactory factory)
{
    entries().push_back({ name, std::move(factory) });
    return int(entries().size());
}

int runRegisteredTests(int argc, char **argv)
{
    const QByteArray only = qgetenv("ZORVO_TEST_CLASS");
    // With several classes in one program, the test library's crash handler
    // of a later class answers its own signal again and again (a crash or an
    // escaped exception then hangs the run instead of failing it): it is
    // used only when one class runs.
    std::vector<char *> args(argv, argv + argc);
    char noCrashHandler[] = "-nocrashhandler";
    if (only.isEmpty())
        args.push_back(noCrashHandler);
    int failures = 0;
    for (const Entry &entry : entries()) {
        if (!only.isEmpty() && only != entry.name)
            continue;
        std::unique_ptr<QObject> test(entry.factory());
        // An exception out of a test function is reported as its failure and
        // thrown on: it fails its class, and the other classes still run.
        try {
            failures += QTest::qExec(test.get(), int(args.size()), args.data());
        } catch (...) {
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace zt
