#include "test_registry.h"
#include "test_env.h"

#include "screens/screen_areas.h"

#include <QApplication>

int main(int argc, char **argv)
{
    zt::prepareProcess();
    QApplication app(argc, argv);
    zt::prepareApplication();
    registerScreenAreas();
    return zt::runRegisteredTests(argc, argv);
}
