/*
 * Maps the kind of a search hit to the detail screen that opens for it. Kinds with a screen of
 * their own pass the record id straight on. Properties and notes are first looked up in their
 * lists to learn the client id, and that client's page is then opened and switched to the matching
 * tab.
 */
#include "ui/screens/search_pages.h"

#include <QTabBar>

#include "providers/providers.h"
#include "ui/screens/cleaner_detail_screen.h"
#include "ui/screens/client_detail_screen.h"
#include "ui/screens/invoice_detail_screen.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/navigator.h"

namespace brightwick {

namespace {

NavigatorPage* openClientOn(ProviderContainer& providers, Navigator& navigator, const QString& clientId,
                            ClientDetailScreen::Tab tab)
{
    NavigatorPage* page = ClientDetailScreen::open(providers, navigator, clientId);
    // A null page, other content, no tab bar or a tab index beyond the bar's count leaves the tab
    // alone; the page is returned as it opened.
    if (auto* screen = page ? qobject_cast<ClientDetailScreen*>(page->content()) : nullptr)
        if (QTabBar* tabs = screen->tabBar(); tabs != nullptr && tab < tabs->count())
            tabs->setCurrentIndex(tab);
    return page;
}

} // namespace

NavigatorPage* openSearchHit(ProviderContainer& providers, Navigator& navigator, SearchKind kind,
                             const QString& recordId)
{
    switch (kind) {
    case SearchKind::client:
        return ClientDetailScreen::open(providers, navigator, recordId);
    case SearchKind::job:
        return JobDetailScreen::open(providers, navigator, recordId);
    case SearchKind::invoice:
        return InvoiceDetailScreen::open(providers, navigator, recordId);
    case SearchKind::cleaner:
        return CleanerDetailScreen::open(providers, navigator, recordId);
    case SearchKind::property: {
        // The hit may outlive its record, so a null result becomes an empty client id instead of
        // being dereferenced.
        const RecordPtr<Property> property = providers.propertyListProvider().find(recordId);
        return openClientOn(providers, navigator, property ? property->clientId : QString(),
                            ClientDetailScreen::propertiesTab);
    }
    case SearchKind::note: {
        const RecordPtr<Note> note = providers.noteListProvider().find(recordId);
        return openClientOn(providers, navigator, note ? note->clientId : QString(), ClientDetailScreen::notesTab);
    }
    }
    // Each case returns, so this is reached only for a value outside the listed kinds.
    return nullptr;
}

} // namespace brightwick
