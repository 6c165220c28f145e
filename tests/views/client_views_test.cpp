// The clients list's search and filter, its row texts, the delete confirmation's counts and the figures
// of the client detail page, over small fixtures.
#include <gtest/gtest.h>

#include "views/client_views.h"
#include "views/property_views.h"

namespace brightwick {
namespace {

// Compares what the functions behind the client and property screens return with exact texts, ids
// and numbers. Small builders make shared, read-only records, the form in which the filters and
// the figures take them. Each search case goes two ways, through a function that scans the list
// and through an index filled beforehand, and both must agree. The later tests hand single records
// or counts to text functions, and the last one also covers the parsing of typed numbers.
ClientPtr client(const QString& id, const QString& first, const QString& last, const QString& email,
                 const QString& phone, ClientStatus status = ClientStatus::lead,
                 std::optional<QString> business = std::nullopt)
{
    return std::make_shared<const Client>(Client{.id = id,
                                                 .email = email,
                                                 .firstName = first,
                                                 .lastName = last,
                                                 .phone = phone,
                                                 .businessName = business,
                                                 .status = status});
}

QStringList ids(const std::vector<ClientPtr>& clients)
{
    QStringList out;
    for (const ClientPtr& c : clients)
        out << c->id;
    return out;
}

TEST(ClientViews, SearchMatchesNamesEmailAndPhoneWithOrWithoutSeparators)
{
    // Two phones share their first digits under different separators, which is how "555-01" finds
    // both: in "(207) 555-0101" as it stands, in "207.555.0199" only by digits, 55501 within
    // 2075550199. The third client has no phone, so searches also meet an empty text.
    const std::vector<ClientPtr> clients{
        client("a", "Ada", "McKenzie", "ada@example.com", "(207) 555-0101", ClientStatus::active),
        client("b", "Bob", "Stone", "bob@stone.org", "207.555.0199", ClientStatus::lead, QString("Acme Cleaning")),
        client("c", "Cy", "Park", "cy@park.net", "", ClientStatus::active),
    };
    const struct {
        const char* search;
        std::optional<ClientStatus> status;
        QStringList expected;
    } cases[] = {
        {"", std::nullopt, {"a", "b", "c"}},
        {"MCKENZIE", std::nullopt, {"a"}},     // capitals find mixed case
        {"stone.org", std::nullopt, {"b"}},    // part of an e-mail
        {"555-01", std::nullopt, {"a", "b"}},  // phone as stored
        {"2075550101", std::nullopt, {"a"}},   // digits find a phone with separators
        {"207-555-0199", std::nullopt, {"b"}}, // other separators
        {"(207) 555", std::nullopt, {"a", "b"}},
        {"acme", std::nullopt, {}}, // the business name is not searched
        {"ada ", std::nullopt, {}}, // a trailing space must be in the text
        {"", ClientStatus::active, {"a", "c"}},
        {"bob", ClientStatus::active, {}}, // search and status combine
        {"zzz", std::nullopt, {}},
    };
    // The index must be given the clients before it is asked. A search without digits, such as
    // "zzz", must not be looked up among the phones' digits: what is left of it is empty text,
    // which every phone contains.
    ClientSearchIndex index;
    index.setClients(clients);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(ids(filterClients(clients, c.search, c.status)), c.expected);
        EXPECT_EQ(ids(index.filter(c.search, c.status)), c.expected);
    }
}

TEST(ClientViews, SearchIndexFollowsAReplacedRecord)
{
    std::vector<ClientPtr> clients{client("a", "Ada", "Lovelace", "ada@example.com", "1")};
    ClientSearchIndex index;
    index.setClients(clients);
    // The new record keeps the id, the phone and its place in a list of the same length, so an
    // index that noticed only new ids or a changed count would go on finding the old name.
    clients[0] = client("a", "Grace", "Hopper", "grace@example.com", "1");
    index.setClients(clients);
    EXPECT_TRUE(index.filter("ada", std::nullopt).empty());
    EXPECT_EQ(index.filter("hopper", std::nullopt).size(), 1u);
}

TEST(ClientViews, RowTextsAndDeleteConfirmation)
{
    // With no last name and no phone, the separators around the empty parts stay, hence "Ada ?"
    // below. The business name takes over displayName() but not the confirmation, which asks about
    // the person.
    const ClientPtr business =
        client("a", "Ada", "", "ada@example.com", "", ClientStatus::lead, QString("Lovelace Labs"));
    EXPECT_EQ(clientInitials(*business), "A");
    EXPECT_EQ(clientRowSubtitle(*business), "ada@example.com | ");
    EXPECT_EQ(business->displayName(), "Lovelace Labs");

    EXPECT_EQ(clientDeleteMessage(*business, {}), "Are you sure you want to delete Ada ?");
    ClientLinks links;
    links.propertyIds = {"p1"};
    links.jobIds = {"j1", "j2"};
    links.invoices = 3;
    EXPECT_EQ(clientDeleteMessage(*business, links),
              "Are you sure you want to delete Ada ?\n\nThey have 1 property, 2 jobs and "
              "3 invoices. Invoices are always kept.");
    EXPECT_EQ(clientCascadeText(links), "Also delete their 1 property and 2 jobs (invoices are kept)");
    // Three invoices are still counted here, yet the text is empty: they are kept in any case, so
    // without properties and jobs there is nothing more to offer for deletion.
    links.propertyIds.clear();
    links.jobIds.clear();
    EXPECT_EQ(clientCascadeText(links), "");
}

// The status is set by hand and not worked out from the payments, so a paid invoice may carry
// none. With paid at 0 no payment is added at all.
InvoicePtr invoice(const QString& clientId, InvoiceStatus status, double total, double paid = 0)
{
    Invoice inv{.clientId = clientId, .total = total, .status = status};
    if (paid != 0)
        inv.payments.push_back(Payment{.amount = paid});
    return std::make_shared<const Invoice>(inv);
}

JobPtr job(const QString& clientId, JobStatus status)
{
    return std::make_shared<const Job>(Job{.clientId = clientId, .status = status});
}

TEST(ClientViews, FiguresCountOnlyTheClientsRecords)
{
    const std::vector<PropertyPtr> properties{
        std::make_shared<const Property>(Property{.clientId = "c"}),
        std::make_shared<const Property>(Property{.clientId = "other"}),
    };
    const std::vector<JobPtr> jobs{job("c", JobStatus::scheduled),    job("c", JobStatus::assigned),
                                   job("c", JobStatus::completed),    job("c", JobStatus::inProgress),
                                   job("c", JobStatus::noShow),       job("c", JobStatus::requiresFollowup),
                                   job("other", JobStatus::completed)};
    const std::vector<InvoicePtr> invoices{
        invoice("c", InvoiceStatus::paid, 150),
        invoice("c", InvoiceStatus::partiallyPaid, 100, 40), // 60 outstanding, no revenue
        invoice("c", InvoiceStatus::draft, 20.5),
        invoice("c", InvoiceStatus::cancelled, 999),
        invoice("other", InvoiceStatus::paid, 1000),
    };
    // Outstanding is 100 - 40 = 60 for the part-paid invoice plus 20.5 for the draft, 80.5 in all.
    // The paid invoice adds nothing to it although it has no payment on record, and the cancelled
    // one is left out. Scheduled jobs are those scheduled or assigned; the ones in progress,
    // missed or needing a follow-up count only in the total.
    const ClientFigures f = clientFigures("c", properties, jobs, invoices);
    EXPECT_EQ(f.propertyCount, 1);
    EXPECT_EQ(f.totalJobs, 6);
    EXPECT_EQ(f.completedJobs, 1);
    EXPECT_EQ(f.scheduledJobs, 2);
    EXPECT_EQ(revenueText(f.revenue), "$150.00");
    EXPECT_EQ(outstandingText(f.outstanding), "$81"); // 80.5 rounds away from zero

    EXPECT_EQ(revenueText(0), "$0.00");
    EXPECT_EQ(outstandingText(0), "$0");
    // 100 - 112 = -12: an overpayment shows as a negative amount and is not cut off at zero.
    const ClientFigures overpaid = clientFigures("c", {}, {}, {invoice("c", InvoiceStatus::sent, 100, 112)});
    EXPECT_EQ(outstandingText(overpaid.outstanding), "$-12");
}

TEST(ClientViews, TabTextsAndInvoiceColours)
{
    const Job j{.jobNumber = "JOB-2025-000001",
                .serviceType = ServiceType::deepClean,
                .scheduledDate = DateTime::fromLocal(2025, 1, 5),
                .scheduledTime = "09:00-11:00"};
    EXPECT_EQ(clientJobTitle(j), "JOB-2025-000001 - deepClean");
    const Invoice inv{.total = 150, .dueDate = DateTime::fromLocal(2025, 1, 5)};
    EXPECT_EQ(clientInvoiceSubtitle(inv), "Due: Jan 5, 2025 | $150.00");
    EXPECT_EQ(clientInvoiceColor(InvoiceStatus::paid), ColorRole::success);
    EXPECT_EQ(clientInvoiceColor(InvoiceStatus::overdue), ColorRole::danger);
    EXPECT_EQ(clientInvoiceColor(InvoiceStatus::draft), ColorRole::textMuted);
    EXPECT_EQ(clientInvoiceColor(InvoiceStatus::cancelled), ColorRole::accent);
}

TEST(PropertyViews, RowTextsIconsAndNumbers)
{
    // Icon names are compared with each other and not with fixed texts, so another icon can be
    // chosen without touching the test.
    EXPECT_EQ(propertyIconName(PropertyType::airbnb), propertyIconName(PropertyType::vrbo));
    EXPECT_NE(propertyIconName(PropertyType::house), propertyIconName(PropertyType::office));
    EXPECT_EQ(propertySizeText(1500), "1500 sqft");
    EXPECT_EQ(propertySizeText(std::nullopt), "");
    const Client owner{.firstName = "Ada", .lastName = "Lovelace", .businessName = QString("Labs")};
    EXPECT_EQ(propertyOwnerLine(&owner), "Client: Ada Lovelace");
    EXPECT_EQ(propertyOwnerLine(nullptr), "");

    EXPECT_EQ(parseWholeNumber(" 1500 "), 1500);
    EXPECT_EQ(parseWholeNumber("-3"), -3);
    EXPECT_EQ(parseWholeNumber("+3"), 3);
    EXPECT_EQ(parseWholeNumber("1,500"), 1500); // thousands as people type them
    EXPECT_EQ(parseWholeNumber("12,000,000"), 12000000);
    // After a comma exactly three digits must follow, so "1,50" is refused and not read as 150.
    // The last text is beyond 2,147,483,647, the top of a 32-bit int, and must give no value
    // instead of a wrapped one.
    for (const char* bad : {"", "  ", "1,50", "1,5000", ",500", "2.5", "12a", "0x10", "99999999999"})
        EXPECT_EQ(parseWholeNumber(bad), std::nullopt) << bad;
    EXPECT_EQ(parseRealNumber("2.5"), 2.5);
    EXPECT_EQ(parseRealNumber(" 2 "), 2.0);
    for (const char* bad : {"", "2 1/2", "two", "nan", "inf"})
        EXPECT_EQ(parseRealNumber(bad), std::nullopt) << bad;
}

} // namespace
} // namespace brightwick
