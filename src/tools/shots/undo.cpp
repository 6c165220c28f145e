// The undo bar: a client of the demo data deleted from the clients list, "Deleted client ..." with Undo.
#include "app.h"
#include "providers/providers.h"
#include "shots.h"
#include "ui/screens/app_shell.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/undo_bar.h"

namespace brightwick {
namespace {

void undoShots(ShotContext& shot)
{
    ProviderContainer& container = shot.container;
    shot.app.shell()->setCurrentIndex(AppShell::clients);
    const auto& clients = container.clientListProvider().state();
    if (clients.empty())
        return;
    UndoRecord undo = container.clientListProvider().remove(clients.front()->id);
    const UndoRecord kept = undo;
    showUndoBar(shot.app.shell(), container.undoProvider(), std::move(undo));
    shot.save(shot.window, "undo-bar");
    if (MessageBar* bar = MessageBar::current(&shot.window))
        bar->dismiss();
    container.undoProvider().restore(kept); // the next pictures see the demo data whole
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(undo, brightwick::undoShots)
