/*
 * Exports a small store to CSV and reads it back by three routes: a test reader for RFC 4180, the
 * client import, and Python's csv module where installed. The fixture stores one linked record of
 * each kind, with values picked to strain the format, such as quotes, commas, line breaks, accents
 * and texts that look like formulas. Further tests cover how amounts are written, how a whole
 * export gets its folder, and what a failed write leaves behind.
 */
#include "services/csv_export_service.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>

#include "core/time/date_time.h"
#include "services/client_import.h"
#include "services/collection_services.h"
#include "support/io_faults.h"
#include "support/rfc4180_reader.h"
#include "support/temp_store.h"

namespace brightwick {
namespace {

using Table = CsvExportService::Table;
using Records = std::vector<std::vector<std::string>>;

// The records of the table as a map from header to field, one map per data row.
std::vector<std::map<std::string, std::string>> byHeader(const Records& records)
{
    std::vector<std::map<std::string, std::string>> out;
    // Record 0 is the header, so a table with nothing but a header gives an empty result.
    for (std::size_t r = 1; r < records.size(); ++r) {
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(records[r].size(), records[0].size()) << "row " << r;
        std::map<std::string, std::string> row;
        // Bounded by both lengths, so a row of the wrong width is reported above but never read
        // past its end.
        for (std::size_t c = 0; c < records[r].size() && c < records[0].size(); ++c)
            row[records[0][c]] = records[r][c];
        out.push_back(row);
    }
    return out;
}

class CsvExportTest : public ::testing::Test {
protected:
    // Keeps the record each update returns, so the tests compare with the stored state and not
    // with the first version.
    void SetUp() override
    {
        zoe = clients.create(QStringLiteral("Zoë"), QStringLiteral("O'Brien, \"Jr\""),
                             QStringLiteral("zoe@example.com"), QStringLiteral("+1 (207) 555-0100"),
                             ClientType::commercial, QStringLiteral("Ångström Cleaning\nand Sons"));
        // The lead source is not among the arguments given to create, so it is set by an update.
        Client withSource = zoe;
        withSource.leadSource = QStringLiteral("=HYPERLINK(\"http://evil\",\"x\")");
        zoe = clients.update(withSource);
        home = properties.create(zoe.id, QStringLiteral("Home"), QStringLiteral("1 Elm St, Apt 2"),
                                 QStringLiteral("Portland"), QStringLiteral("ME"), QStringLiteral("04101"),
                                 PropertyType::house, 1200, 3, 2.5);
        // Without e-mail and phone, to show how absent values are exported.
        ben = cleaners.create(QStringLiteral("Ben"), QStringLiteral("Brook"), std::nullopt, std::nullopt, 22.5);
        // The time of day and the CRLF inside the notes matter: the first must vanish from the
        // exported date, the second must survive in its field.
        job = jobs.create(zoe.id, home.id, ServiceType::deepClean, DateTime::fromLocal(2025, 3, 14, 9, 5, 7), "10:00",
                          3.5, QStringLiteral("Key under the mat\r\n-- ring twice"));
        Job assigned = job;
        assigned.assignedCleanerIds = {ben.id};
        job = jobs.update(assigned);
        // The tax has a third decimal on purpose, 123.456, so the export has something to round.
        invoice = invoices.create(zoe.id, DateTime::fromLocal(2025, 4, 1),
                                  {InvoiceItem{.id = "i1",
                                               .description = "Deep clean",
                                               .quantity = 1,
                                               .unitPrice = 1500.0,
                                               .total = 1500.0,
                                               .order = 0}},
                                  1500.0, 123.456, 1623.46, job.id);
        // Pays 1000.00 of 1623.46, which leaves the invoice partly paid with 623.46 due. The
        // transaction id begins with a minus to look like a number.
        invoice = invoices.addPayment(invoice.id, NewPayment{.amount = 1000.0,
                                                             .paymentMethod = PaymentMethod::check,
                                                             .receivedAt = DateTime::fromLocal(2025, 4, 2, 16, 30),
                                                             .transactionId = QStringLiteral("-42"),
                                                             .notes = QStringLiteral("first part, by check")});
    }

    // Goes through the exporter's text, not a file, and checks for every table read that it begins
    // with a byte order mark.
    Records read(Table table)
    {
        const std::string bytes = exporter.csvText(table);
        test::Rfc4180File file = test::readRfc4180(bytes);
        EXPECT_TRUE(file.hasBom);
        return file.records;
    }

    // The order of declaration counts: the store comes first, then the services built on it, then
    // the exporter that is built from the services.
    test::TempStore temp;
    ClientService clients{temp.store()};
    PropertyService properties{temp.store()};
    JobService jobs{temp.store()};
    InvoiceService invoices{temp.store()};
    CleanerService cleaners{temp.store()};
    CsvExportService exporter{clients, properties, jobs, invoices, cleaners};
    Client zoe;
    Property home;
    Cleaner ben;
    Job job;
    Invoice invoice;
};

TEST_F(CsvExportTest, EveryTableReadsBackWithItsHeaderAndFields)
{
    const auto clientRows = byHeader(read(Table::clients));
    ASSERT_EQ(clientRows.size(), 1U);
    const auto& c = clientRows[0];
    EXPECT_EQ(c.at("id"), zoe.id.toStdString());
    EXPECT_EQ(c.at("firstName"), "Zoë");
    EXPECT_EQ(c.at("lastName"), "O'Brien, \"Jr\"");
    EXPECT_EQ(c.at("businessName"), "Ångström Cleaning\nand Sons");
    EXPECT_EQ(c.at("phone"), "'+1 (207) 555-0100"); // a text that begins with "+" is guarded
    EXPECT_EQ(c.at("leadSource"), "'=HYPERLINK(\"http://evil\",\"x\")");
    EXPECT_EQ(c.at("clientType"), "commercial");
    // The first 19 characters hold the date and time down to the second, as in
    // 2025-04-02T16:30:00; the rest is not exported.
    EXPECT_EQ(c.at("createdAt"), zoe.createdAt.toText().left(19).toStdString());

    const auto propertyRows = byHeader(read(Table::properties));
    ASSERT_EQ(propertyRows.size(), 1U);
    EXPECT_EQ(propertyRows[0].at("address"), "1 Elm St, Apt 2");
    // The client is named by the business here, not by the person, although both are stored.
    EXPECT_EQ(propertyRows[0].at("clientName"), "Ångström Cleaning\nand Sons");
    EXPECT_EQ(propertyRows[0].at("squareFeet"), "1200");
    EXPECT_EQ(propertyRows[0].at("bathrooms"), "2.5");

    const auto jobRows = byHeader(read(Table::jobs));
    ASSERT_EQ(jobRows.size(), 1U);
    // Only the day is exported; the 09:05:07 of the stored value is dropped.
    EXPECT_EQ(jobRows[0].at("scheduledDate"), "2025-03-14");
    EXPECT_EQ(jobRows[0].at("serviceType"), "deepClean");
    EXPECT_EQ(jobRows[0].at("propertyAddress"), "1 Elm St, Apt 2, Portland, ME 04101");
    // The job stores cleaner ids; the export looks them up and writes names.
    EXPECT_EQ(jobRows[0].at("assignedCleaners"), "Ben Brook");
    EXPECT_EQ(jobRows[0].at("clientNotes"), "Key under the mat\r\n-- ring twice");
    EXPECT_EQ(jobRows[0].at("estimatedHours"), "3.5");

    const auto invoiceRows = byHeader(read(Table::invoices));
    ASSERT_EQ(invoiceRows.size(), 1U);
    const auto& i = invoiceRows[0];
    EXPECT_EQ(i.at("invoiceNumber"), invoice.invoiceNumber.toStdString());
    EXPECT_EQ(i.at("jobNumber"), job.jobNumber.toStdString());
    EXPECT_EQ(i.at("subtotal"), "1500.00");
    // 123.456 rounded to cents.
    EXPECT_EQ(i.at("tax"), "123.46");
    EXPECT_EQ(i.at("total"), "1623.46");
    EXPECT_EQ(i.at("amountPaid"), "1000.00");
    // The total less the payment: 1623.46 - 1000.00.
    EXPECT_EQ(i.at("amountDue"), "623.46");
    EXPECT_EQ(i.at("dueDate"), "2025-04-01");
    EXPECT_EQ(i.at("status"), "partiallyPaid");
    // The number of line items, not their contents.
    EXPECT_EQ(i.at("lineItems"), "1");

    const auto paymentRows = byHeader(read(Table::payments));
    ASSERT_EQ(paymentRows.size(), 1U);
    const auto& p = paymentRows[0];
    EXPECT_EQ(p.at("invoiceId"), invoice.id.toStdString());
    EXPECT_EQ(p.at("invoiceNumber"), invoice.invoiceNumber.toStdString());
    EXPECT_EQ(p.at("paymentId"), invoice.payments.at(0).id.toStdString());
    EXPECT_EQ(p.at("amount"), "1000.00");
    EXPECT_EQ(p.at("paymentMethod"), "check");
    EXPECT_EQ(p.at("receivedAt"), "2025-04-02T16:30:00");
    EXPECT_EQ(p.at("transactionId"), "'-42"); // text, so guarded, unlike the amounts
    EXPECT_EQ(p.at("notes"), "first part, by check");

    const auto cleanerRows = byHeader(read(Table::cleaners));
    ASSERT_EQ(cleanerRows.size(), 1U);
    EXPECT_EQ(cleanerRows[0].at("hourlyRate"), "22.50");
    // An absent value becomes an empty field, so the column count stays the same.
    EXPECT_EQ(cleanerRows[0].at("email"), "");
}

TEST_F(CsvExportTest, AnExportedClientsFileImportsBackAsItWas)
{
    // The list of known clients is empty, so the row cannot be marked as a duplicate of the client
    // it came from.
    const clientimport::Preview preview(exporter.csvText(Table::clients), {}, DateTime::now());
    ASSERT_EQ(preview.rows().size(), 1U);
    const Client& back = preview.rows()[0].client;
    // The exported headers need no mapping by hand: names such as "firstName" are recognised by
    // the import.
    EXPECT_EQ(preview.rows()[0].problem, "");
    EXPECT_EQ(back.firstName, zoe.firstName);
    EXPECT_EQ(back.lastName, zoe.lastName);
    EXPECT_EQ(back.phone, zoe.phone);           // the guard's quote came off
    EXPECT_EQ(back.leadSource, zoe.leadSource); // and here too
    EXPECT_EQ(back.email, zoe.email);
    EXPECT_EQ(back.businessName, QStringLiteral("Ångström Cleaning and Sons")); // white space simplified
}

TEST_F(CsvExportTest, AmountsArePlainDecimalsAndNegativeOnesStayNumbers)
{
    struct Case {
        double amount;
        const char* text;
    };
    // The cases sit at the edges of rounding: 0.1 + 0.2 is slightly above 0.3 as a double, 0.005
    // goes up to 0.01, and -0.004 becomes zero and must lose its minus sign.
    for (const Case& c : {Case{1500.0, "1500.00"}, Case{0.1 + 0.2, "0.30"}, Case{-5.0, "-5.00"},
                          Case{1234567.891, "1234567.89"}, Case{-0.004, "0.00"}, Case{0.005, "0.01"}}) {
        const csv::Cell cell = csvcells::amount(c.amount);
        EXPECT_EQ(cell.text.toStdString(), c.text);
        // Encoding must leave the text as it is. A "-5.00" with the quote put before texts like
        // "-42" would no longer be read as a number.
        EXPECT_EQ(csv::encodeField(cell), c.text);
    }
}

TEST_F(CsvExportTest, WholeStoreGoesIntoANewFolderOneFileEachThroughTheAtomicHelper)
{
    QTemporaryDir out;
    // Used in the folder name with hyphens in place of the colons, which some file systems do not
    // allow.
    const DateTime at = DateTime::fromLocal(2025, 1, 5, 14, 3, 7);
    test::IoFaults faults;
    const QString first = exporter.writeAll(out.path(), at);
    // The same moment again: the earlier folder is kept, and the new one gets the suffix -2.
    const QString second = exporter.writeAll(out.path(), at);
    EXPECT_EQ(QFileInfo(first).fileName(), "Brightwick-CSV-2025-01-05T14-03-07");
    EXPECT_EQ(QFileInfo(second).fileName(), "Brightwick-CSV-2025-01-05T14-03-07-2");
    EXPECT_EQ(QDir(first).entryList(QDir::Files), QStringList({"cleaners.csv", "clients.csv", "invoices.csv",
                                                               "jobs.csv", "payments.csv", "properties.csv"}));
    for (const char* name : {"clients.csv", "payments.csv"})
        EXPECT_TRUE(faults.saw(io::Call::Rename, name)) << name; // written under a temporary, renamed in place
    // The file holds exactly the bytes of csvText, so checks on that text hold for the files too.
    EXPECT_EQ(test::readFileBytes(QDir(first).filePath("payments.csv").toStdString()),
              exporter.csvText(Table::payments));

    // The same files through Python's csv module, where the machine has it: the same records.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // The skip returns from the test here; the checks above have already run and their failures
    // still count.
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    for (const Table table : CsvExportService::tables()) {
        const QString path = QDir(first).filePath(CsvExportService::tableName(table) + ".csv");
        QProcess process;
        // newline='' leaves the line breaks inside fields untouched, utf-8-sig removes the byte
        // order mark, and strict makes the reader raise an error on malformed input. JSON then
        // carries the records back with accents escaped, so the console's encoding does not
        // matter.
        process.start(python, {QStringLiteral("-c"),
                               QStringLiteral("import csv, json, sys\n"
                                              "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                              "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
                               path});
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const RecordMap parsed = RecordMap::parse(process.readAllStandardOutput().toStdString());
        const Records ours = read(table);
        // Stops on a different count, since the loop indexes both lists by the same row.
        ASSERT_EQ(parsed.size(), ours.size()) << path.toStdString();
        for (std::size_t r = 0; r < ours.size(); ++r)
            EXPECT_EQ(parsed[r].get<std::vector<std::string>>(), ours[r]) << path.toStdString() << " row " << r;
    }
}

TEST_F(CsvExportTest, AFailedWriteLeavesTheEarlierFileAndSaysWhichFile)
{
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath("invoices.csv");
    test::writeFileBytes(path.toStdString(), "earlier");
    test::IoFaults faults;
    // The fault hits the last step, when the new content would take the place of the old file.
    faults.failWhere(io::Call::Rename, "invoices.csv", ENOSPC);
    try {
        exporter.writeInvoices(path);
        // Reached only if no exception came; it records the failure without throwing, so the
        // checks below still run.
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("invoices.csv"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::readFileBytes(path.toStdString()), "earlier");
    // Hidden files are listed too, so a temporary file left behind would show up.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"invoices.csv"}));

    // With the fault gone the same call succeeds. It writes two files and returns both paths, the
    // payments' name being made from the invoices' one: invoices.csv gives invoices-payments.csv.
    faults.clear();
    EXPECT_EQ(exporter.writeInvoices(path), QStringList({path, QDir(out.path()).filePath("invoices-payments.csv")}));
}

} // namespace
} // namespace brightwick
