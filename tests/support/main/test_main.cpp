/*
 * Prepares the process, then the application, and runs the registered console tests.
 */
#include "test_env.h"
#include "test_registry.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    zt::prepareProcess();
    QCoreApplication app(argc, argv);
    zt::prepareApplication();
    return zt::runRegisteredTests(argc, argv);
}
