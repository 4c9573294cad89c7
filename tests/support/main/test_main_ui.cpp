#include "test_registry.h"
#include "test_env.h"

#include <QApplication>

int main(int argc, char **argv)
{
    zt::prepareProcess();
    QApplication app(argc, argv);
    zt::prepareApplication();
    return zt::runRegisteredTests(argc, argv);
}
