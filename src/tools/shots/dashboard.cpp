// The dashboard, wide (four figures in a row, the window 1400 pixels wide) and narrow (the bottom bar and
// two figures a row, under 600 pixels for the page's content).
#include "app.h"
#include "shots.h"
#include "ui/screens/app_shell.h"

namespace brightwick {
namespace {

void dashboardShots(ShotContext& shot)
{
    QWidget& window = shot.window;
    shot.app.shell()->setCurrentIndex(AppShell::dashboard);
    window.resize(1400, 900);
    shot.save(window, "dashboard-wide");
    window.resize(600, 900);
    shot.save(window, "dashboard-narrow");
    window.resize(1200, 800);
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(dashboard, brightwick::dashboardShots)
