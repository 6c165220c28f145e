/*
 * Follows a client CSV from its raw text to the store. A Preview maps headers to fields, builds a
 * client, a possible property, a problem and a duplicate mark for the rows, and rebuilds these
 * when a column is remapped by hand. The mapping and row tests need no store, because the known
 * clients and the time are passed in. The write tests then hand a Preview to clientimport::write
 * over a TempStore and reopen it to see what was really stored.
 */
#include "services/client_import.h"

#include <gtest/gtest.h>

#include "core/time/date_time.h"
#include "services/collection_services.h"
#include "support/io_faults.h"
#include "support/temp_store.h"

namespace brightwick {
namespace {

using clientimport::Field;
using clientimport::Preview;

// Passed to each Preview as its clock, so createdAt can be compared for equality instead of within
// a range.
const DateTime kNow = DateTime::fromLocal(2025, 6, 1, 10, 0);

TEST(ClientImportMappingTest, HeadersFindTheirFieldsWhateverTheirCaseAccentsAndSpaces)
{
    struct Case {
        const char* header;
        // No value means the header belongs to no field, as for "Notes" and for an empty header.
        std::optional<Field> field;
    };
    const std::vector<Case> cases{
        {"Name", Field::fullName},
        {"Full name", Field::fullName},
        {"  FULL_NAME ", Field::fullName},
        {"First Name", Field::firstName},
        {"Surname", Field::lastName},
        {"E-mail", Field::email},
        {"Émail", Field::email},
        {"e mail address", Field::email},
        {"Mobile", Field::phone},
        {"Phone number", Field::phone},
        {"Street", Field::address},
        {"Address", Field::address},
        {"Zip code", Field::zipCode},
        {"Post-code", Field::zipCode},
        {"Company", Field::businessName},
        {"Town", Field::city},
        {"firstName", Field::firstName},
        {"Notes", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // All cases fail on the same line of the loop, so the trace is what tells which header was
        // wrong.
        SCOPED_TRACE(c.header);
        EXPECT_EQ(clientimport::fieldForHeader(QString::fromUtf8(c.header)), c.field);
    }
}

TEST(ClientImportMappingTest, ColumnsMapByHeaderOnceEachAndCanBeChangedByHand)
{
    // Columns count from 0: Full name is 0, Mobile 2, Phone 3, Street 4, City 5 and Notes 6.
    Preview preview("Full name,E-mail,Mobile,Phone,Street,City,Notes\r\n"
                    "Ada Lovelace,ada@example.com,207 555 0101,207 555 0199,1 Elm St,Portland,VIP\r\n",
                    {}, kNow);
    EXPECT_EQ(preview.column(Field::fullName), 0);
    EXPECT_EQ(preview.column(Field::email), 1);
    EXPECT_EQ(preview.column(Field::phone), 2); // the first of two phone columns
    EXPECT_EQ(preview.column(Field::address), 4);
    // -1 stands for a field without a column; no header here is read as a lead source.
    EXPECT_EQ(preview.column(Field::leadSource), -1);
    const clientimport::Row& row = preview.rows().at(0);
    EXPECT_EQ(row.client.firstName, "Ada");
    EXPECT_EQ(row.client.lastName, "Lovelace");
    EXPECT_EQ(row.client.phone, "207 555 0101");
    ASSERT_TRUE(row.property.has_value());
    // The file has neither a state nor a zip column: the state falls back to ME, and the empty zip
    // leaves the space at the end.
    EXPECT_EQ(row.property->fullAddress(), "1 Elm St, Portland, ME ");
    // The link between the two records is already made in the preview, before anything is stored.
    EXPECT_EQ(row.property->clientId, row.client.id);

    // By hand: the phone from the other column, the notes as lead source; a column serves one field only.
    preview.setColumn(Field::phone, 3);
    preview.setColumn(Field::leadSource, 6);
    // The rows are fetched again here because a mapping change alters what they hold.
    EXPECT_EQ(preview.rows().at(0).client.phone, "207 555 0199");
    EXPECT_EQ(preview.rows().at(0).client.leadSource, QStringLiteral("VIP"));
    // Column 4 was the street's. Giving it to the city takes it from the address, and without an
    // address the row no longer yields a property.
    preview.setColumn(Field::city, 4);
    EXPECT_EQ(preview.column(Field::address), -1);
    EXPECT_FALSE(preview.rows().at(0).property.has_value());
    // Passing -1 unmaps a field. No other name column exists here, so the row loses its name and,
    // with that problem, its place among the chosen.
    preview.setColumn(Field::fullName, -1);
    EXPECT_EQ(preview.rows().at(0).problem, "Missing name");
    EXPECT_EQ(preview.chosenCount(), 0);
}

TEST(ClientImportRowsTest, ProblemsAreShownPerRowAndSuchRowsCannotBeChosen)
{
    Preview preview("First name,Last name,Company,Email,Phone\r\n"
                    "Ada,Lovelace,,ada@example.com,(207) 555-0101\r\n"
                    ",,,nobody@example.com,\r\n"
                    ",,Acme Ltd,info@acme,\r\n"
                    "Bob,,,bob@example.com,call me\r\n"
                    "Cy,,,not an address,12\r\n",
                    {}, kNow);
    // An assertion that stops the test, since the loop below indexes the rows without a check.
    ASSERT_EQ(preview.rows().size(), 5U);
    // The third row has no person but a company, so its name passes and only "info@acme" is
    // reported. The last row shows two problems joined in one text.
    const std::vector<QString> problems{"", "Missing name", "Unreadable e-mail", "Unreadable phone",
                                        "Unreadable e-mail, Unreadable phone"};
    for (std::size_t i = 0; i < problems.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(preview.rows()[i].problem, problems[i]);
        EXPECT_EQ(preview.rows()[i].line, static_cast<int>(i) + 2);
        EXPECT_EQ(preview.rows()[i].chosen, problems[i].isEmpty());
    }
    // Choosing a row that has a problem is ignored rather than refused with an error; Ada's row
    // stays the only chosen one.
    preview.setChosen(1, true);
    EXPECT_FALSE(preview.rows()[1].chosen);
    EXPECT_EQ(preview.chosenCount(), 1);
    // A business without a person's name is a client: a commercial one.
    Preview business("Company,Email\r\nAcme Ltd,INFO@Acme.com\r\n", {}, kNow);
    EXPECT_TRUE(business.rows()[0].problem.isEmpty());
    EXPECT_EQ(business.rows()[0].client.clientType, ClientType::commercial);
    // The e-mail is stored in lower case, however the file spells it.
    EXPECT_EQ(business.rows()[0].client.email, "info@acme.com");
    EXPECT_EQ(business.rows()[0].client.createdAt, kNow);
}

TEST(ClientImportRowsTest, RowsLikeStoredClientsOrEarlierRowsAreMarkedAndSkippedUnlessChosen)
{
    Client stored = ClientService::make("Ada", "Lovelace", "Ada@Example.com", "(207) 555-0101", ClientType::residential,
                                        std::nullopt, kNow);
    Preview preview("Name,Email,Phone\r\n"
                    "Ada L,ADA@example.COM,\r\n" // the same e-mail, case folded
                    "Augusta,,207.555.0101\r\n"  // the same phone digits
                    "Charles Babbage,cb@example.com,\r\n"
                    "C. Babbage,CB@example.com,\r\n"          // the same as an earlier row
                    "Mary Somerville,ms@example.com,555\r\n", // too few digits to compare, and unreadable
                    {stored}, kNow);
    const auto& rows = preview.rows();
    EXPECT_EQ(rows[0].duplicate, "Same e-mail as Ada Lovelace");
    EXPECT_EQ(rows[1].duplicate, "Same phone as Ada Lovelace");
    EXPECT_EQ(rows[2].duplicate, "");
    // The number is the line in the file, not the index: Charles Babbage is at index 2, hence row
    // 4.
    EXPECT_EQ(rows[3].duplicate, "Same e-mail as row 4");
    EXPECT_EQ(rows[4].problem, "Unreadable phone");
    // Three duplicates and one unreadable row leave only Charles Babbage chosen.
    EXPECT_EQ(preview.chosenCount(), 1);

    // Unlike a problem, a duplicate mark only sets the default; the user may still choose the row.
    preview.setChosen(1, true);
    EXPECT_EQ(preview.chosenCount(), 2);
    // A choice survives a change of the mapping while the row stays importable.
    preview.setColumn(Field::city, -1);
    EXPECT_TRUE(preview.rows()[1].chosen);
    EXPECT_EQ(preview.chosenClients().size(), 2U);
    // Without the phone column the phone is neither compared nor judged.
    preview.setColumn(Field::leadSource, 2);
    EXPECT_EQ(preview.column(Field::phone), -1);
    EXPECT_TRUE(preview.rows()[4].problem.isEmpty());
    EXPECT_TRUE(preview.rows()[4].chosen);
}

TEST(ClientImportRowsTest, AFileWithoutRowsOrBeyondItsBoundsSaysWhy)
{
    EXPECT_THROW(Preview("", {}, kNow), csv::FormatError);
    // A header alone is refused just like empty text.
    EXPECT_THROW(Preview("Name,Email\r\n", {}, kNow), csv::FormatError);
    csv::Limits limits;
    // The text below holds four records with its header, one more than the limit.
    limits.maxRecords = 3;
    EXPECT_THROW(Preview("Name\r\nA\r\nB\r\nC\r\n", {}, kNow, limits), csv::FormatError);
}

class ClientImportWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        existing = clients.create("Ada", "Lovelace", "ada@example.com", "207 555 0101", ClientType::residential);
        properties.create(existing.id, "Home", "1 Elm St", "Portland", "ME", "04101", PropertyType::house);
    }
    // Must be declared before the services: members are constructed in this order, and both
    // services are built from its store.
    test::TempStore temp;
    ClientService clients{temp.store()};
    PropertyService properties{temp.store()};
    Client existing;
    // One row with a property but no state, one with a name only, and one whose e-mail matches the
    // stored Ada in another case.
    const std::string file = "Name,Email,Street,City,State,Zip\r\n"
                             "Charles Babbage,cb@example.com,2 Oak Ave,Bangor,,04401\r\n"
                             "Mary Somerville,,,,,\r\n"
                             "Ada Again,ADA@example.com,3 Pine Rd,Bath,ME,04530\r\n";
};

TEST_F(ClientImportWriteTest, TheChosenRowsGoInWithTheirFirstPropertyInOneWrite)
{
    Preview preview(file, clients.getAll(), kNow);
    // Charles and Mary go in; Ada Again is a duplicate and was not chosen.
    EXPECT_EQ(clientimport::write(temp.store(), preview), 2);
    // Reopened, and read through new services, so that the checks see what reached the disk and
    // not records held in memory.
    temp.reopen();
    ClientService reopened(temp.store());
    PropertyService reopenedProperties(temp.store());
    const auto all = reopened.getAll();
    ASSERT_EQ(all.size(), 3U);
    const auto props = reopenedProperties.getAll();
    // The stored Home and Charles's house. Mary's row has no address, so it brings no property.
    ASSERT_EQ(props.size(), 2U);
    const auto charles = std::find_if(all.begin(), all.end(), [](const Client& c) { return c.firstName == "Charles"; });
    ASSERT_NE(charles, all.end());
    EXPECT_EQ(charles->status, ClientStatus::lead);
    EXPECT_EQ(charles->id.size(), 36);
    const auto oak =
        std::find_if(props.begin(), props.end(), [](const Property& p) { return p.address == "2 Oak Ave"; });
    ASSERT_NE(oak, props.end());
    EXPECT_EQ(oak->clientId, charles->id);
    // The State field is empty in the file; the default fills it.
    EXPECT_EQ(oak->state, "ME");
    EXPECT_EQ(oak->zipCode, "04401");
}

TEST_F(ClientImportWriteTest, AWriteThatFailsHalfWayChangesNothing)
{
    Preview preview(file, clients.getAll(), kNow);
    preview.setChosen(2, true); // the duplicate too
    {
        // The clients' new file is ready and flushed; the properties' fails as it is flushed.
        test::IoFaults faults;
        faults.failNth(io::Call::SyncData, 2, ENOSPC);
        EXPECT_THROW(clientimport::write(temp.store(), preview), std::exception);
        // The first file must not be put in place before the second is flushed too, or clients
        // would be left without their properties.
        EXPECT_FALSE(faults.saw(io::Call::Rename, "clients.box"));
    }
    // First the services in use are checked, then, after the reopening, the files: neither may
    // show a part of the write.
    EXPECT_EQ(clients.getAll().size(), 1U);
    EXPECT_EQ(properties.getAll().size(), 1U);
    temp.reopen();
    EXPECT_EQ(ClientService(temp.store()).getAll().size(), 1U);
    EXPECT_EQ(PropertyService(temp.store()).getAll().size(), 1U);
}

} // namespace
} // namespace brightwick
