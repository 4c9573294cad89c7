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
    int failures = 0;
    for (const Entry &entry : entries()) {
        if (!only.isEmpty() && only != entry.name)
            continue;
        std::unique_ptr<QObject> test(entry.factory());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace zt
