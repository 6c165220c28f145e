// Search over the records: what matches (case, accents, phone digits, numbers, amounts), in which order,
// grouped how, and an index that follows its lists as they change.
#include <gtest/gtest.h>

#include "providers/providers.h"
#include "providers/search_index.h"
#include "support/temp_store.h"
#include "views/search_rows.h"

using namespace brightwick;
using test::TempStore;

namespace {

struct Fixture {
    TempStore t;
    ProviderContainer p{t.store()};
    Client zoe =
        p.clientListProvider().add("Zoë", "Adams", "zoe.adams@example.com", "(555) 012-3", ClientType::residential);
    Client harbor = p.clientListProvider().add("Sam", "Lee", "sam@harbor.example", "207 555 0199",
                                               ClientType::commercial, QStringLiteral("Harbor Views LLC"));
    Property alder =
        p.propertyListProvider().add(zoe.id, "Home", "14 Alder Lane", "Portland", "ME", "04103", PropertyType::house);
    Job job = p.jobListProvider().add(harbor.id, alder.id, DateTime::fromLocal(2026, 12, 9), "09:00-11:00",
                                      ServiceType::deepClean, 3.0);
    Invoice invoice = p.invoiceListProvider().add(
        harbor.id, DateTime::fromLocal(2026, 12, 30),
        {InvoiceItem{.description = "Cleaning", .quantity = 1, .unitPrice = 234.5, .total = 234.5}}, 234.5, 0, 234.5);
    Cleaner ana = p.cleanerListProvider().add("Ana", "Núñez", QStringLiteral("ana@example.com"));
    Note note = p.noteListProvider().add(harbor.id, "Gate code 4512, dog is friendly");
    SearchIndex index{p.clientListProvider(),         p.propertyListProvider(), p.jobListProvider(),
                      p.invoiceListProvider(),        p.cleanerListProvider(),  p.noteListProvider(),
                      SearchIndex::Threading::inline_};

    // "kind:id" of every hit, groups in order.
    std::vector<std::string> hits(const QString& query, int perGroup = SearchIndex::kPerGroup)
    {
        std::vector<std::string> out;
        for (const SearchGroup& group : index.search(query, perGroup).groups)
            for (const SearchHit& hit : group.hits)
                out.push_back(searchKindTitle(hit.kind).toStdString() + ":" + hit.id().toStdString());
        return out;
    }
    std::string key(const char* kind, const QString& id) { return std::string(kind) + ":" + id.toStdString(); }
};

} // namespace

TEST(SearchIndex, MatchesFoldingCaseAndAccentsAndPhoneDigitsNumbersAndAmounts)
{
    Fixture f;
    const std::string zoe = f.key("Clients", f.zoe.id);
    const std::string harbor = f.key("Clients", f.harbor.id);
    const std::string job = f.key("Jobs", f.job.id);
    const std::string invoice = f.key("Invoices", f.invoice.id);
    struct Case {
        QString query;
        std::string expected; // a hit that must be there
        bool found = true;
    };
    const QString jobDigits = f.job.jobNumber.section('-', 2); // "JOB-2026-<digits>"
    const Case cases[] = {
        {"Zoe", zoe},
        {"ZOË", zoe},
        {"zoë adams", zoe},
        {"  zoe   adams ", zoe}, // white space trimmed and runs made one
        {"adams", zoe},
        {"dams", zoe}, // inside a word
        {"5550123", zoe},
        {"(555) 012-3", zoe},
        {"555-0123", zoe},
        {"2075550199", harbor},
        {"harbor views", harbor},
        {"sam lee", harbor}, // the person behind a business
        {"zoe.adams@", zoe},
        {f.job.jobNumber.toLower(), job},
        {jobDigits, job},
        {"deep clean", job},
        {"dec 9, 2026", job},
        {"2026-12-09", job},
        {f.invoice.invoiceNumber, invoice},
        {"234.5", invoice},
        {"$234.50", invoice},
        {"alder", f.key("Properties", f.alder.id)},
        {"04103", f.key("Properties", f.alder.id)},
        {"nunez", f.key("Cleaners", f.ana.id)},
        {"NÚÑEZ", f.key("Cleaners", f.ana.id)},
        {"gate code", f.key("Notes", f.note.id)},
        {"z", zoe},        // one character: at word starts
        {"d", zoe, false}, // ... so not inside "Adams" (the clients match no other "d" word)
        {"zoey", zoe, false},
        {"5550124", zoe, false},
        {"", zoe, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const std::vector<std::string> hits = f.hits(c.query);
        const bool found = std::find(hits.begin(), hits.end(), c.expected) != hits.end();
        EXPECT_EQ(found, c.found);
    }
}

TEST(SearchIndex, RecordsMatchThroughTheirClient)
{
    Fixture f;
    // Sam Lee's job, invoice and note all come with his name; his client card first (an exact tier).
    const std::vector<std::string> hits = f.hits("harbor views llc");
    EXPECT_EQ(hits, (std::vector<std::string>{f.key("Clients", f.harbor.id), f.key("Jobs", f.job.id),
                                              f.key("Invoices", f.invoice.id), f.key("Notes", f.note.id)}));
}

TEST(SearchIndex, RanksExactThenPrefixThenWordStartThenInsideAWordAndCapsEachGroup)
{
    TempStore t;
    ProviderContainer p(t.store());
    ClientListNotifier& clients = p.clientListProvider();
    // Added in the order the list would not rank them.
    const Client inside = clients.add("Joanne", "Ray", "", "", ClientType::residential);
    const Client word = clients.add("Mary", "Ann", "", "", ClientType::residential);
    const Client prefix = clients.add("Annabel", "Moss", "", "", ClientType::residential);
    const Client exact = clients.add("", "", "", "", ClientType::residential, QStringLiteral("Ann"));
    const Client email = clients.add("Bo", "Dee", "ann@example.com", "", ClientType::residential);
    SearchIndex index(clients, p.propertyListProvider(), p.jobListProvider(), p.invoiceListProvider(),
                      p.cleanerListProvider(), p.noteListProvider(), SearchIndex::Threading::inline_);

    SearchResults results = index.search(u"ann");
    ASSERT_EQ(results.groups.size(), 1u);
    std::vector<QString> order;
    for (const SearchHit& hit : results.groups[0].hits)
        order.push_back(hit.id());
    // The e-mail begins with "ann" too, but a name comes before an e-mail of the same tier.
    EXPECT_EQ(order, (std::vector<QString>{exact.id, prefix.id, email.id, word.id, inside.id}));
    EXPECT_EQ(results.groups[0].hits[0].tier, MatchTier::exact);
    EXPECT_EQ(results.groups[0].hits[4].tier, MatchTier::substring);

    // Capped: the best three, and the count of all five.
    results = index.search(u"ann", 3);
    EXPECT_EQ(results.groups[0].hits.size(), 3u);
    EXPECT_EQ(results.groups[0].total, 5);
    const SearchRowContext context{[](const QString&) { return nullptr; }, [](const DateTime&) { return QString(); }};
    const std::vector<SearchRow> rows = searchRows(results, u"ann", context);
    ASSERT_EQ(rows.size(), 5u); // heading, three hits, "2 more clients"
    EXPECT_EQ(searchHeadingText(rows.front()), "Clients · 5");
    EXPECT_EQ(searchMoreText(rows.back()), "2 more clients");
}

TEST(SearchIndex, GroupsComeInTheOrderOfTheirBestMatch)
{
    Fixture f;
    // A note that says only "Adams" (exact) leads; Zoë Adams (a word start) and her property (through her)
    // follow in the kinds' order.
    const Note adams = f.p.noteListProvider().add(f.harbor.id, "Adams");
    const SearchResults results = f.index.search(u"adams");
    std::vector<SearchKind> kinds;
    for (const SearchGroup& group : results.groups)
        kinds.push_back(group.kind);
    EXPECT_EQ(kinds, (std::vector<SearchKind>{SearchKind::note, SearchKind::client, SearchKind::property}));
    EXPECT_EQ(results.groups[0].hits[0].id(), adams.id);
    EXPECT_EQ(results.groups[0].hits[0].tier, MatchTier::exact);
    EXPECT_EQ(results.groups[1].hits[0].tier, MatchTier::wordStart);
}

TEST(SearchIndex, FollowsItsListsAsRecordsChangeAndTheNextKeystrokeSeesThem)
{
    Fixture f;
    ASSERT_EQ(f.hits("zoe a").size(), 2u); // Zoë and her property (through her)
    // Renamed while the query is being typed: the index follows the list, and narrowing from the last
    // keystroke's matches does not hide the renamed client.
    Client renamed = f.zoe;
    renamed.lastName = QStringLiteral("Avery");
    f.p.clientListProvider().updateClient(renamed);
    EXPECT_EQ(f.hits("zoe av"),
              (std::vector<std::string>{f.key("Clients", f.zoe.id), f.key("Properties", f.alder.id)}));
    EXPECT_TRUE(f.hits("zoe ad").empty());

    // A new record shows up; a removed one goes.
    const Client added = f.p.clientListProvider().add("Zoe", "Park", "", "", ClientType::residential);
    EXPECT_EQ(f.hits("zoe p"), (std::vector<std::string>{f.key("Clients", added.id)}));
    f.p.noteListProvider().remove(f.note.id);
    EXPECT_TRUE(f.hits("gate code").empty());
}

TEST(SearchIndex, BuildsOnItsWorkerThread)
{
    Fixture f;
    SearchIndex index(f.p.clientListProvider(), f.p.propertyListProvider(), f.p.jobListProvider(),
                      f.p.invoiceListProvider(), f.p.cleanerListProvider(), f.p.noteListProvider());
    index.finishBuilding();
    EXPECT_FALSE(index.isBuilding());
    EXPECT_EQ(index.indexedCount(SearchKind::client), 2);
    EXPECT_EQ(index.indexedCount(SearchKind::note), 1);
    f.p.clientListProvider().add("Zoe", "Park", "", "", ClientType::residential);
    EXPECT_TRUE(index.isBuilding());
    index.finishBuilding();
    EXPECT_EQ(index.search(u"park").groups.size(), 1u);
}

TEST(SearchRows, MarkWhatMatchedInTheOriginalText)
{
    struct Case {
        QString text;
        QString query;
        std::optional<search::Mark> mark;
    };
    const Case cases[] = {
        {"Zoë Adams", "zoe", search::Mark{0, 3}},
        {"Zoe\u0308 Adams", "zoe", search::Mark{0, 4}}, // a combining diaeresis goes with its letter
        {"Mary Ann", "ANN", search::Mark{5, 3}},
        {"Joanne annex", "ann", search::Mark{7, 3}}, // a word start before inside a word
        {"(555) 012-3", "5550123", search::Mark{1, 10}},
        {"(555) 012-3", "012", search::Mark{6, 3}},
        {"Deep Clean", "x", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.query.toStdString());
        EXPECT_EQ(search::markOf(c.text, search::makeQuery(c.query)), c.mark);
    }
}
