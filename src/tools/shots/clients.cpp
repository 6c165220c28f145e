// The clients list, the add-client dialog, a client's detail page (overview, jobs and notes), the properties
// list and the add-property dialog.
#include <QTabBar>

#include "app.h"
#include "providers/providers.h"
#include "shots.h"
#include "ui/dialogs/add_client_dialog.h"
#include "ui/dialogs/add_property_dialog.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/client_detail_screen.h"
#include "ui/widgets/navigator.h"

namespace brightwick {
namespace {

// Each section is chosen in the shell before it is pictured, and the detail page is pushed over
// the clients list and popped again before the properties section is opened. With no clients the
// detail pictures are skipped, while the two lists and both dialogs are still saved.
void clientShots(ShotContext& shot)
{
    QWidget& window = shot.window;
    ProviderContainer& container = shot.container;

    shot.app.shell()->setCurrentIndex(AppShell::clients);
    shot.save(window, "clients");

    // The callback is empty, so submitting the dialog would add no client. The window is its
    // parent; the delete below frees it at once instead of leaving it until the window is
    // destroyed.
    auto* addClient = new AddClientDialog([](const NewClient&) {}, &window);
    addClient->show();
    shot.save(*addClient, "add-client-dialog");
    addClient->close();
    delete addClient;

    // The client with the most jobs shows the fullest page.
    const auto& clients = container.clientListProvider().state();
    if (!clients.empty()) {
        QString busiest = clients.front()->id;
        // Starting below zero lets the first client win even with no jobs. The strict comparison
        // keeps the earlier client on a tie: counts of 2, 5 and 5 pick the second.
        int most = -1;
        for (const ClientPtr& client : clients) {
            const int count = static_cast<int>(jobsOfClient(container.jobListProvider().state(), client->id).size());
            if (count > most) {
                most = count;
                busiest = client->id;
            }
        }
        NavigatorPage* page = ClientDetailScreen::open(container, *shot.app.navigator(), busiest);
        auto* detail = qobject_cast<ClientDetailScreen*>(page->content());
        shot.save(window, "client-detail");
        detail->tabBar()->setCurrentIndex(ClientDetailScreen::jobsTab);
        shot.save(window, "client-detail-jobs");
        // Two notes, one of several lines, on the notes tab.
        NoteListNotifier& notes = container.noteListProvider();
        // The notes go to the client whose page is open, and both are added before the notes tab
        // is chosen, so the picture is taken with the two in the list.
        notes.add(busiest,
                  QStringLiteral("Gate code 4417. The side door sticks: lift the handle before turning the key."));
        notes.add(busiest, QStringLiteral("Prefers fragrance-free products in the bedrooms.\nThe cat hides under the "
                                          "stairs; keep the basement door closed.\nInvoices go to the office e-mail."));
        detail->tabBar()->setCurrentIndex(ClientDetailScreen::notesTab);
        shot.save(window, "client-detail-notes");
        for (const NotePtr& note : notesOfClient(notes.state(), busiest))
            notes.remove(note->id);
        shot.app.navigator()->pop();
    }

    shot.app.shell()->setCurrentIndex(AppShell::properties);
    shot.save(window, "properties");

    // The dialog is given a vector built from the list's range. An empty list gives an empty
    // vector, and the dialog is pictured all the same.
    std::vector<ClientPtr> list(clients.begin(), clients.end());
    auto* addProperty = new AddPropertyDialog(
        list, [](const NewProperty&) {}, &window);
    addProperty->show();
    shot.save(*addProperty, "add-property-dialog");
    addProperty->close();
    delete addProperty;
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(clients, brightwick::clientShots)
