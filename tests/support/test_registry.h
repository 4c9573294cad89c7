#pragma once

#include <QObject>
#include <functional>

// Every test class of an area registers itself with ZORVO_TEST; the area's one
// executable runs them all. ZORVO_TEST_CLASS=Name runs a single class.
namespace zt {

using TestFactory = std::function<QObject *()>;

int registerTest(const char *name, TestFactory factory);
int runRegisteredTests(int argc, char **argv);

} // namespace zt

#define ZORVO_TEST(Class)                                                                                              \
    static const int zorvoTestRegistration_##Class = zt::registerTest(#Class, [] { return new Class; });
