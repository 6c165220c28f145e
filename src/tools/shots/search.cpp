// The search palette over the jobs screen, with grouped results for a name that a client and a cleaner
// share.
#include <QLineEdit>
#include <QPainter>

#include <cstdio>

#include "app.h"
#include "providers/search_index.h"
#include "shots.h"
#include "ui/screens/app_shell.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/search_palette.h"

namespace brightwick {
namespace {

void searchShots(ShotContext& shot)
{
    shot.app.shell()->setCurrentIndex(AppShell::jobs);
    shot.app.searchIndex().finishBuilding();
    shot.app.navigator()->requestSearch();
    settleEvents();
    SearchPalette* palette = nullptr;
    for (SearchPalette* open : shot.window.findChildren<SearchPalette*>(Qt::FindDirectChildrenOnly))
        if (open->isVisible())
            palette = open;
    if (palette == nullptr)
        return;
    palette->field()->setText(QStringLiteral("oka"));
    settleEvents();
    // The palette is a window of its own: drawn onto the main window (dimmed under it) where it stands.
    QImage image = shot.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.drawPixmap(palette->geometry().topLeft() - shot.window.geometry().topLeft(), palette->grab());
    }
    const QString path = shot.out + "/" + shot.theme + "-search-palette.png";
    image.save(path, "PNG");
    std::printf("%s\n", qPrintable(path));
    palette->close();
    settleEvents();
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(search, brightwick::searchShots)
