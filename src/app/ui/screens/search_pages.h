#pragma once
// What opening a search hit shows: the record's page above the shell. A client, job, invoice or cleaner
// opens its own page; a property opens its client's page on the properties tab, a note its client's
// page on the notes tab. A record deleted meanwhile opens the page that says so.

#include <QString>

#include "providers/search_index.h"

namespace brightwick {

class Navigator;
class NavigatorPage;
class ProviderContainer;

NavigatorPage* openSearchHit(ProviderContainer& providers, Navigator& navigator, SearchKind kind,
                             const QString& recordId);

} // namespace brightwick
