/*
 * Runs the registered tests under a QApplication, with the screen areas and the program's font set
 * up before the first one starts.
 */
#include "test_case.h"
#include "test_env.h"
#include "test_registry.h"

#include "my_app.h"
#include "screens/screen_areas.h"
#include "widgets/app_fonts.h"
#include "widgets/busy_overlay.h"

#include <QApplication>

int main(int argc, char **argv)
{
    zt::prepareProcess();
    QApplication app(argc, argv);
    zt::prepareApplication();
    registerScreenAreas();
    // Screens built without the application object still draw in the program's font.
    AppFonts::applyApplicationFont();
    // Both are process-wide state, so a change could otherwise carry over between cases.
    zt::TestCase::setUiReset([] {
        MyApp::desktopDbEngineNotifier().setValue(QStringLiteral("sqlite"));
        BusyOverlay::resetForTests();
    });
    return zt::runRegisteredTests(argc, argv);
}
