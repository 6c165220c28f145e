// Record maps: round trips, reading defaults, reading failures, derived values and copies.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "models/models.h"

namespace brightwick {
namespace {

// Shortens the calls below. Text that is not valid JSON throws here, before a record's fromJson
// sees it.
RecordMap parse(const char* text)
{
    return RecordMap::parse(text);
}

// Reads a record map and writes it again; the JSON text must come back byte for byte, and reading the
// written map must give an equal record.
template <typename T> void expectRoundTrip(const char* text)
{
    // Since the comparison is on text, the argument has to be in exactly the form toJson writes:
    // keys in table order, no blanks between tokens, and real numbers with a decimal part, such as
    // 250.0 and not 250.
    const T record = T::fromJson(parse(text));
    EXPECT_EQ(record.toJson().dump(), text);
    // The text check alone would not notice a field that toJson leaves out and the argument lacks
    // as well; comparing records covers what equality looks at.
    EXPECT_EQ(T::fromJson(record.toJson()), record);
}

// Full maps (every optional value present, nested records, non-ASCII text) and sparse maps (every
// optional value null), as toJson writes them.
TEST(RecordsTest, EveryRecordKindRoundTrips)
{
    // The two times differ in precision on purpose: createdAt has three fraction digits and
    // updatedAt six, and each must come back at its own width. Cutting to milliseconds would turn
    // .250431 into .250 and fail here.
    expectRoundTrip<Client>(
        R"({"id":"c1","userId":"u1","email":"ana@example.com","firstName":"Ana","lastName":"Müller","phone":"555-0100","businessName":"Ana's Bistro","clientType":"shortTermRental","status":"active","leadSource":"referral","tags":["vip","weekly"],"createdAt":"2025-03-14T09:05:07.250","updatedAt":"2025-03-14T09:05:07.250431"})");
    // createdAt ends in Z and updatedAt does not, so the mark has to survive per value. An
    // optional text without a value is written as null, while an empty tag list is written as [].
    expectRoundTrip<Client>(
        R"({"id":"c2","userId":null,"email":"","firstName":"Bo","lastName":"Li","phone":"","businessName":null,"clientType":"residential","status":"lead","leadSource":null,"tags":[],"createdAt":"2025-03-14T09:05:07.000Z","updatedAt":"2025-03-14T09:05:07.000"})");
    // squareFeet and bedrooms are whole numbers and stay without a decimal point, while bathrooms
    // is real and keeps its 2.5.
    expectRoundTrip<Property>(
        R"({"id":"p1","clientId":"c1","name":"Harbor Loft","address":"1 Fore St","city":"Portland","state":"ME","zipCode":"04101","propertyType":"medicalFacility","squareFeet":1200,"bedrooms":3,"bathrooms":2.5,"accessNotes":"Key under mat","cleaningNotes":"No bleach","photos":["a.jpg","b.jpg"],"latitude":43.6591,"longitude":-70.2568,"createdAt":"2025-03-14T09:05:07.250","updatedAt":"2025-03-14T09:05:07.250"})");
    // The state is NH because a missing state reads as ME; with ME in the map, a reader that
    // ignored the key would still pass.
    expectRoundTrip<Property>(
        R"({"id":"p2","clientId":"c1","name":"Cabin","address":"2 Elm","city":"Bath","state":"NH","zipCode":"04530","propertyType":"house","squareFeet":null,"bedrooms":null,"bathrooms":null,"accessNotes":null,"cleaningNotes":null,"photos":[],"latitude":null,"longitude":null,"createdAt":"2025-03-14T09:05:07.250","updatedAt":"2025-03-14T09:05:07.250"})");
    // One availability entry is true and the other false. As a missing key reads as true, the
    // false one proves that the stored value is used.
    expectRoundTrip<Cleaner>(
        R"({"id":"k1","userId":"u9","firstName":"Rae","lastName":"Sol","email":"rae@example.com","phone":"555-0101","hourlyRate":22.5,"status":"onLeave","availability":[{"id":"a1","dayOfWeek":1,"startTime":"08:00","endTime":"16:00","available":true},{"id":"a2","dayOfWeek":6,"startTime":"09:00","endTime":"12:00","available":false}],"createdAt":"2025-03-14T09:05:07.250","updatedAt":"2025-03-14T09:05:07.250"})");
    expectRoundTrip<Cleaner>(
        R"({"id":"k2","userId":"u9","firstName":"","lastName":"","email":null,"phone":null,"hourlyRate":null,"status":"active","availability":[],"createdAt":"2025-03-14T09:05:07.250","updatedAt":"2025-03-14T09:05:07.250"})");
    // Checklist entries are records of their own inside the job, so their key order and their null
    // notes have to survive as well.
    expectRoundTrip<Job>(
        R"({"id":"j1","jobNumber":"JOB-2025-123456","clientId":"c1","propertyId":"p1","serviceType":"moveInOut","status":"requiresFollowup","scheduledDate":"2025-03-14T00:00:00.000","scheduledTime":"9:30 AM","estimatedHours":3.5,"actualStartTime":"2025-03-14T09:31:00.000","actualEndTime":"2025-03-14T13:02:00.000","assignedCleanerIds":["k1","k2"],"checklist":[{"id":"t1","task":"Kitchen","completed":true,"order":0,"notes":"Oven too"},{"id":"t2","task":"Baths","completed":false,"order":1,"notes":null}],"clientNotes":"Dog","internalNotes":"Gate code 12","recurringJobId":"r1","completedAt":"2025-03-14T13:05:00.000","createdAt":"2025-03-01T10:00:00.000","updatedAt":"2025-03-14T13:05:00.000"})");
    expectRoundTrip<Job>(
        R"({"id":"j2","jobNumber":"JOB-2025-000001","clientId":"c1","propertyId":"p1","serviceType":"standardClean","status":"scheduled","scheduledDate":"2025-03-14T00:00:00.000","scheduledTime":"14:00","estimatedHours":2.0,"actualStartTime":null,"actualEndTime":null,"assignedCleanerIds":[],"checklist":[],"clientNotes":null,"internalNotes":null,"recurringJobId":null,"completedAt":null,"createdAt":"2025-03-01T10:00:00.000","updatedAt":"2025-03-01T10:00:00.000"})");
    // Here active is false and sortOrder is 2, both unlike their defaults of true and 0, so a key
    // that was skipped in reading would show in the text.
    expectRoundTrip<CatalogService>(
        R"({"id":"s1","name":"Deep Clean","description":"Top to bottom","basePrice":250.0,"estimatedHours":4.0,"active":false,"sortOrder":2,"createdAt":"2025-03-14T09:05:07.250","updatedAt":"2025-03-14T09:05:07.250"})");
    // The default checklist is written only when it has tasks, so an entry without one keeps its bytes.
    expectRoundTrip<CatalogService>(
        R"({"id":"s2","name":"Deep Clean","description":"","basePrice":250.0,"estimatedHours":4.0,"active":true,"sortOrder":0,"createdAt":"2025-03-14T09:05:07.250","updatedAt":"2025-03-14T09:05:07.250","defaultChecklist":["Ovens","Baseboards","Fenêtres"]})");
    // The amounts agree with each other: 3 windows at 12.5 make 37.5, and 250.0 plus 37.5 gives
    // the subtotal 287.5. The payment of 100.0 sits in its own list and leaves the stored total as
    // it is.
    expectRoundTrip<Invoice>(
        R"({"id":"i1","invoiceNumber":"INV-2025-654321","clientId":"c1","jobId":"j1","lineItems":[{"id":"l1","description":"Deep Clean","quantity":1,"unitPrice":250.0,"total":250.0,"order":0},{"id":"l2","description":"Windows","quantity":3,"unitPrice":12.5,"total":37.5,"order":1}],"subtotal":287.5,"tax":0.0,"total":287.5,"status":"partiallyPaid","dueDate":"2025-04-13T00:00:00.000","paidAt":null,"sentAt":"2025-03-14T10:00:00.000","notes":"Thanks","payments":[{"id":"y1","invoiceId":"i1","amount":100.0,"paymentMethod":"zelle","transactionId":"tx-9","notes":null,"receivedAt":"2025-03-20T12:00:00.000","createdBy":"owner"}],"createdAt":"2025-03-14T09:05:07.250","updatedAt":"2025-03-14T09:05:07.250"})");
    expectRoundTrip<Invoice>(
        R"({"id":"i2","invoiceNumber":"INV-2025-000002","clientId":"c1","jobId":null,"lineItems":[],"subtotal":0.0,"tax":0.0,"total":0.0,"status":"draft","dueDate":"2025-04-13T00:00:00.000","paidAt":null,"sentAt":null,"notes":null,"payments":[],"createdAt":"2025-03-14T09:05:07.250","updatedAt":"2025-03-14T09:05:07.250"})");
}

// Maps with keys missing, null or in another order read with their defaults and are written complete,
// in table order.
TEST(RecordsTest, MissingKeysReadWithTheirDefaults)
{
    // The keys come in reverse order and the optional ones are absent. The result is compared as a
    // whole text, so it pins the order of writing, the defaults and the times: a date alone,
    // 2025-03-14, reads as midnight and is written in full.
    const Client client = Client::fromJson(parse(
        R"({"updatedAt":"2025-03-14","createdAt":"2025-03-14","phone":"1","lastName":"Li","firstName":"Bo","email":"e","id":"c"})"));
    EXPECT_EQ(
        client.toJson().dump(),
        R"({"id":"c","userId":null,"email":"e","firstName":"Bo","lastName":"Li","phone":"1","businessName":null,"clientType":"residential","status":"lead","leadSource":null,"tags":[],"createdAt":"2025-03-14T00:00:00.000","updatedAt":"2025-03-14T00:00:00.000"})");

    // Here state and photos are null, not missing, and still get their defaults instead of
    // failing. This holds for fields that have a default; a required text such as a client's email
    // fails on null.
    const Property property = Property::fromJson(parse(
        R"({"id":"p","clientId":"c","name":"n","address":"1 Fore St","city":"Portland","state":null,"zipCode":"04101","bathrooms":2,"photos":null,"createdAt":"2025-03-14","updatedAt":"2025-03-14"})"));
    EXPECT_EQ(property.state, "ME");
    EXPECT_EQ(property.fullAddress(), "1 Fore St, Portland, ME 04101");
    EXPECT_EQ(property.bathrooms, 2.0);
    EXPECT_EQ(property.propertyType, PropertyType::house);
    // bathrooms was read from the whole number 2 but is written as 2.0, since the field is real.
    // The comma in the searched text makes sure that the number ends there.
    EXPECT_NE(property.toJson().dump().find(R"("bathrooms":2.0,)"), std::string::npos);

    // These four keys are enough for a cleaner. The names read as empty text when missing, unlike
    // a client's, where firstName and lastName are part of the required set.
    const Cleaner cleaner =
        Cleaner::fromJson(parse(R"({"id":"k","userId":"u","createdAt":"2025-03-14","updatedAt":"2025-03-14"})"));
    EXPECT_EQ(
        cleaner.toJson().dump(),
        R"({"id":"k","userId":"u","firstName":"","lastName":"","email":null,"phone":null,"hourlyRate":null,"status":"active","availability":[],"createdAt":"2025-03-14T00:00:00.000","updatedAt":"2025-03-14T00:00:00.000"})");
    EXPECT_EQ(cleaner.fullName(), "");
    EXPECT_TRUE(
        CleanerAvailability::fromJson(parse(R"({"id":"a","dayOfWeek":0,"startTime":"8","endTime":"9"})")).available);

    // Defaults apply inside nested records too: the checklist entry has no completed or notes key
    // and is written with false and null. The job's missing estimatedHours becomes 2.0.
    const Job job = Job::fromJson(parse(
        R"({"id":"j","jobNumber":"J","clientId":"c","propertyId":"p","scheduledDate":"2025-03-14","scheduledTime":"9:00 AM","completedAt":null,"checklist":[{"id":"t","task":"x","order":0}],"createdAt":"2025-03-14","updatedAt":"2025-03-14"})"));
    EXPECT_EQ(
        job.toJson().dump(),
        R"({"id":"j","jobNumber":"J","clientId":"c","propertyId":"p","serviceType":"standardClean","status":"scheduled","scheduledDate":"2025-03-14T00:00:00.000","scheduledTime":"9:00 AM","estimatedHours":2.0,"actualStartTime":null,"actualEndTime":null,"assignedCleanerIds":[],"checklist":[{"id":"t","task":"x","completed":false,"order":0,"notes":null}],"clientNotes":null,"internalNotes":null,"recurringJobId":null,"completedAt":null,"createdAt":"2025-03-14T00:00:00.000","updatedAt":"2025-03-14T00:00:00.000"})");

    const CatalogService service = CatalogService::fromJson(parse(
        R"({"id":"s","name":"n","description":"d","basePrice":120,"estimatedHours":2,"createdAt":"2025-03-14","updatedAt":"2025-03-14"})"));
    EXPECT_TRUE(service.active);
    EXPECT_EQ(service.sortOrder, 0);
    // basePrice 120 and estimatedHours 2 were whole in the input and come out as 120.0 and 2.0.
    // Searching for the four keys as one run also checks that they stand side by side in this
    // order.
    EXPECT_NE(service.toJson().dump().find(R"("basePrice":120.0,"estimatedHours":2.0,"active":true,"sortOrder":0)"),
              std::string::npos);
    EXPECT_TRUE(service.defaultChecklist.isEmpty());
    // Unlike tags or photos, which are written as [] when empty, this key is left out altogether.
    EXPECT_EQ(service.toJson().dump().find("defaultChecklist"), std::string::npos);
    // A null list reads like a missing one, so rewriting this map drops the key instead of writing
    // null or [].
    const CatalogService emptyList = CatalogService::fromJson(parse(
        R"({"id":"s","name":"n","description":"d","basePrice":1,"estimatedHours":1,"defaultChecklist":null,"createdAt":"2025-03-14","updatedAt":"2025-03-14"})"));
    EXPECT_TRUE(emptyList.defaultChecklist.isEmpty());
    EXPECT_EQ(emptyList.toJson().dump().find("defaultChecklist"), std::string::npos);

    // The status holds a label instead of a name, which reads as draft without an error. The same
    // leniency does not apply to amounts, where a wrong kind makes the reading fail.
    const Invoice invoice = Invoice::fromJson(parse(
        R"({"id":"i","invoiceNumber":"N","clientId":"c","lineItems":[{"id":"l","description":"d","unitPrice":5,"total":5,"order":0}],"subtotal":100,"tax":0,"total":100,"status":"Partial","dueDate":"2025-04-01","createdAt":"2025-03-14","updatedAt":"2025-03-14"})"));
    EXPECT_EQ(invoice.status, InvoiceStatus::draft);
    EXPECT_TRUE(invoice.payments.empty());
    EXPECT_EQ(invoice.amountPaid(), 0.0);
    // With no payments the whole total is due: 100.0 less 0.0.
    EXPECT_EQ(invoice.amountDue(), 100.0);
    // The line has no quantity, so it counts as one unit. at throws on an empty list, where an
    // index would be undefined behaviour.
    EXPECT_EQ(invoice.lineItems.at(0).quantity, 1);
    const std::string written = invoice.toJson().dump();
    EXPECT_NE(written.find(R"("quantity":1,"unitPrice":5.0,"total":5.0,"order":0)"), std::string::npos);
    EXPECT_NE(written.find(R"("subtotal":100.0,"tax":0.0,"total":100.0,"status":"draft")"), std::string::npos);
    EXPECT_NE(written.find(R"("payments":[])"), std::string::npos);

    // A payment can also be read on its own, outside an invoice. A method that is not among the
    // names becomes other, so the payment is kept though the stored name is lost.
    const Payment payment = Payment::fromJson(parse(
        R"({"id":"y","invoiceId":"i","amount":5,"paymentMethod":"bitcoin","receivedAt":"2025-03-14","createdBy":"me"})"));
    EXPECT_EQ(payment.paymentMethod, PaymentMethod::other);
}

// Each map fails to read; the message names the record kind, the key and the problem.
TEST(RecordsTest, ReadingFailsOnMissingKeysAndWrongKinds)
{
    using Read = std::function<void(const RecordMap&)>;
    // Each lambda drops the record it reads. That gives the six kinds one common signature, so
    // that a single table can mix them.
    const Read client = [](const RecordMap& m) { Client::fromJson(m); };
    const Read property = [](const RecordMap& m) { Property::fromJson(m); };
    const Read cleaner = [](const RecordMap& m) { Cleaner::fromJson(m); };
    const Read job = [](const RecordMap& m) { Job::fromJson(m); };
    const Read service = [](const RecordMap& m) { CatalogService::fromJson(m); };
    const Read invoice = [](const RecordMap& m) { Invoice::fromJson(m); };

    // The base texts carry no braces, so a case can append keys before closing the object.
    // clientBase leaves out email and jobBase leaves out scheduledDate, so a case either adds that
    // key or tests its absence; propertyBase and invoiceBase have all their required keys.
    const std::string stamps = R"("createdAt":"2025-03-14","updatedAt":"2025-03-14")";
    const std::string clientBase = R"("id":"c","firstName":"A","lastName":"B","phone":"1",)" + stamps;
    const std::string propertyBase =
        R"("id":"p","clientId":"c","name":"n","address":"a","city":"c","zipCode":"z",)" + stamps;
    const std::string jobBase =
        R"("id":"j","jobNumber":"J","clientId":"c","propertyId":"p","scheduledTime":"9",)" + stamps;
    const std::string invoiceBase =
        R"("id":"i","invoiceNumber":"N","clientId":"c","subtotal":1,"tax":0,"total":1,"dueDate":"2025-04-01",)" +
        stamps;

    // message is the complete expected text, not a part of it, so rewording an error in the reader
    // means changing the table as well.
    struct Case {
        Read read;
        std::string map;
        const char* message;
    };
    // A fault in a nested record is reported with its path: the list's key, the position counted
    // from 0, then the inner key. In the checklist case the second entry lacks order, which gives
    // "checklist"[1] "order". Whole-number fields refuse 1200.0 and 2.0 although nothing would be
    // lost, while real fields take whole numbers. The bedrooms value 4294967296 is 2 to the power
    // 32, one more than 32 bits can hold, and must be reported instead of wrapping round to 0.
    const Case cases[] = {
        {client, "[]", "clients: expected object, found array"},
        {client, "{" + clientBase + "}", R"(clients "email": missing)"},
        {client, "{" + clientBase + R"(,"email":null})", R"(clients "email": expected text, found null)"},
        {client, "{" + clientBase + R"(,"email":"e","businessName":7})",
         R"(clients "businessName": expected text, found number)"},
        {client, "{" + clientBase + R"(,"email":"e","tags":"vip"})", R"(clients "tags": expected array, found text)"},
        {client,
         R"({"id":"c","email":"e","firstName":"A","lastName":"B","phone":"1","createdAt":"14/03/2025","updatedAt":"2025-03-14"})",
         R"(clients "createdAt": not an ISO 8601 date-time: "14/03/2025")"},
        {client,
         R"({"id":"c","email":"e","firstName":"A","lastName":"B","phone":"1","createdAt":1741957507,"updatedAt":"2025-03-14"})",
         R"(clients "createdAt": expected date-time text, found number)"},
        {property, "{" + propertyBase + R"(,"squareFeet":1200.0})",
         R"(properties "squareFeet": expected whole number, found real number 1200.0)"},
        {property, "{" + propertyBase + R"(,"bedrooms":"3"})",
         R"(properties "bedrooms": expected whole number, found text)"},
        {property, "{" + propertyBase + R"(,"bedrooms":4294967296})",
         R"(properties "bedrooms": whole number out of range: 4294967296)"},
        {property, "{" + propertyBase + R"(,"latitude":"43.6"})",
         R"(properties "latitude": expected number, found text)"},
        {cleaner, R"({"id":"k",)" + stamps + "}", R"(cleaners "userId": missing)"},
        {cleaner,
         R"({"id":"k","userId":"u","availability":[{"id":"a","dayOfWeek":1,"startTime":"8","endTime":"9"},"x"],)" +
             stamps + "}",
         R"(cleaners "availability"[1]: expected object, found text)"},
        {cleaner,
         R"({"id":"k","userId":"u","availability":[{"id":"a","dayOfWeek":1,"startTime":"8","endTime":"9","available":"yes"}],)" +
             stamps + "}",
         R"(cleaners "availability"[0] "available": expected boolean, found text)"},
        {job, "{" + jobBase + R"(,"scheduledDate":20250314})",
         R"(jobs "scheduledDate": expected date-time text, found number)"},
        {job, "{" + jobBase + "}", R"(jobs "scheduledDate": missing)"},
        {job, "{" + jobBase + R"(,"scheduledDate":"2025-03-14","estimatedHours":"2"})",
         R"(jobs "estimatedHours": expected number, found text)"},
        {job,
         "{" + jobBase +
             R"(,"scheduledDate":"2025-03-14","checklist":[{"id":"t","task":"x","order":0},{"id":"t2","task":"y"}]})",
         R"(jobs "checklist"[1] "order": missing)"},
        {job, "{" + jobBase + R"(,"scheduledDate":"2025-03-14","checklist":{}})",
         R"(jobs "checklist": expected array, found object)"},
        {service, R"({"id":"s","name":"n","description":"d","estimatedHours":1,)" + stamps + "}",
         R"(service_catalog "basePrice": missing)"},
        {service,
         R"({"id":"s","name":"n","description":"d","basePrice":1,"estimatedHours":1,"sortOrder":1.0,)" + stamps + "}",
         R"(service_catalog "sortOrder": expected whole number, found real number 1.0)"},
        {invoice, R"({"id":"i","invoiceNumber":"N","clientId":"c","subtotal":1,"tax":0,"total":1,)" + stamps + "}",
         R"(invoices "dueDate": missing)"},
        {invoice, "{" + invoiceBase + R"(,"total":"1"})", R"(invoices "total": expected number, found text)"},
        {invoice,
         "{" + invoiceBase +
             R"(,"lineItems":[{"id":"l","description":"d","quantity":2.0,"unitPrice":1,"total":2,"order":0}]})",
         R"(invoices "lineItems"[0] "quantity": expected whole number, found real number 2.0)"},
        {invoice,
         "{" + invoiceBase + R"(,"payments":[{"id":"y","invoiceId":"i","amount":1,"receivedAt":"2025-03-14"}]})",
         R"(invoices "payments"[0] "createdBy": missing)"},
        {invoice, "{" + invoiceBase + R"(,"payments":[null]})",
         R"(invoices "payments"[0]: expected object, found null)"},
    };
    for (const Case& c : cases) {
        // Later keys repeat earlier ones in some maps: nlohmann keeps the first, so build them as texts.
        try {
            // One invoice map gives total twice, first 1 and then "1"; its message can come about
            // only if the later text is the value that gets read.
            c.read(RecordMap::parse(c.map));
            // This records a failure without leaving the loop, so the remaining cases still run.
            // It matters because a map that reads cleanly throws nothing and would otherwise pass
            // unnoticed.
            ADD_FAILURE() << "read without error: " << c.map;
        } catch (const RecordFormatError& error) {
            // STREQ compares the characters; EXPECT_EQ on two char pointers would compare
            // addresses. Exceptions of another type are not caught here and fail the test.
            EXPECT_STREQ(error.what(), c.message) << c.map;
        }
    }
}

TEST(RecordsTest, TextListsSkipElementsThatAreNotText)
{
    // Leniency is per element: the number, the null and the object are dropped and the two texts
    // keep their order. A tags value that is not an array at all still fails the whole reading.
    const Client client = Client::fromJson(parse(
        R"({"id":"c","email":"e","firstName":"A","lastName":"B","phone":"1","tags":["vip",3,null,{"x":1},"weekly"],"createdAt":"2025-03-14","updatedAt":"2025-03-14"})"));
    EXPECT_EQ(client.tags, QStringList({"vip", "weekly"}));
    // The skipped elements are gone from the written map too, so reading and rewriting such a
    // record does not preserve them.
    EXPECT_EQ(client.toJson()["tags"].dump(), R"(["vip","weekly"])");
}

TEST(RecordsTest, DerivedValues)
{
    Client client;
    client.firstName = "Ana";
    client.lastName = "";
    // The blank that joins the two names stays at the end, because a client's full name is not
    // trimmed. The cleaner's name below is built the other way.
    EXPECT_EQ(client.fullName(), "Ana ");
    EXPECT_EQ(client.displayName(), "Ana ");
    client.businessName = "";
    EXPECT_EQ(client.displayName(), "");
    client.businessName = "Bistro";
    EXPECT_EQ(client.displayName(), "Bistro");

    Cleaner cleaner;
    cleaner.firstName = " Rae";
    // The first name starts with a blank and the result has none at either end, so the joined text
    // is trimmed as a whole.
    EXPECT_EQ(cleaner.fullName(), "Rae");
    cleaner.lastName = "Sol";
    EXPECT_EQ(cleaner.fullName(), "Rae Sol");

    Invoice invoice;
    invoice.total = 100.0;
    // Naming just amount leaves the other payment fields at their defaults. The values 50.0 and
    // 25.5 are exact in binary, so the sums 75.5 and 24.5 can be compared with EXPECT_EQ without a
    // tolerance.
    invoice.payments = {Payment{.amount = 50.0}, Payment{.amount = 25.5}};
    EXPECT_EQ(invoice.amountPaid(), 75.5);
    EXPECT_EQ(invoice.amountDue(), 24.5);
    invoice.payments.push_back(Payment{.amount = 30.0});
    // Payments now add up to 105.5 against a total of 100.0. The amount due goes below zero
    // instead of stopping there, so an overpayment stays visible to callers.
    EXPECT_EQ(invoice.amountDue(), -5.5);
}

TEST(RecordsTest, CopiesChangeOnlyWhatIsGivenAndRefreshUpdatedAt)
{
    const DateTime past = DateTime::fromLocal(2024, 1, 2, 3, 4, 5);
    // Taken before any copy is made, so a refreshed updatedAt cannot be earlier. The checks use GE
    // and not GT because the clock may give the same time twice.
    const DateTime before = DateTime::now();

    Client client;
    client.id = "c";
    client.status = ClientStatus::quoted;
    client.tags = {"vip"};
    // Both times start in the past, so the copy shows which one moved: updatedAt must reach the
    // present and createdAt must stay.
    client.createdAt = client.updatedAt = past;
    const Client refreshed = client.copyWith();
    EXPECT_GE(refreshed.updatedAt, before);
    EXPECT_EQ(refreshed.createdAt, past);
    // The new updatedAt cannot be known beforehand, so it is taken over from the copy. Comparing
    // whole records then proves that no other field that equality covers has changed.
    Client expected = client;
    expected.updatedAt = refreshed.updatedAt;
    EXPECT_EQ(refreshed, expected);
    EXPECT_EQ(client.copyWith({.status = ClientStatus::active}).status, ClientStatus::active);

    Cleaner cleaner;
    cleaner.firstName = "Rae";
    cleaner.email = "rae@example.com";
    cleaner.phone = "555";
    cleaner.hourlyRate = 20.0;
    cleaner.updatedAt = past;
    // An optional field that is not given means keep the old value, so it cannot also mean remove
    // it. That is why email, phone and hourlyRate have clear flags, and here email goes while the
    // phone, not mentioned, stays.
    const Cleaner changed = cleaner.copyWith({.lastName = "Sol", .clearEmail = true, .hourlyRate = 25.0});
    EXPECT_EQ(changed.firstName, "Rae");
    EXPECT_EQ(changed.lastName, "Sol");
    EXPECT_EQ(changed.email, std::nullopt);
    EXPECT_EQ(changed.phone, "555");
    EXPECT_EQ(changed.hourlyRate, 25.0);
    EXPECT_EQ(changed.status, CleanerStatus::active);
    EXPECT_GE(changed.updatedAt, before);
    // This copy starts from cleaner and not from changed, so the email is still there: copyWith
    // leaves the record it is called on alone.
    const Cleaner cleared =
        cleaner.copyWith({.clearPhone = true, .clearHourlyRate = true, .status = CleanerStatus::onLeave});
    EXPECT_EQ(cleared.email, "rae@example.com");
    EXPECT_EQ(cleared.phone, std::nullopt);
    EXPECT_EQ(cleared.hourlyRate, std::nullopt);
    EXPECT_EQ(cleared.status, CleanerStatus::onLeave);

    Job job;
    job.assignedCleanerIds = {"k1", "k2"};
    job.completedAt = past;
    job.updatedAt = past;
    // Only the status is given, and completedAt keeps its old time although the job is in progress
    // again. copyWith does not derive one field from another, so a caller who reopens a job has to
    // deal with completedAt separately.
    const Job started = job.copyWith({.status = JobStatus::inProgress});
    EXPECT_EQ(started.status, JobStatus::inProgress);
    EXPECT_EQ(started.assignedCleanerIds, job.assignedCleanerIds);
    EXPECT_EQ(started.completedAt, past);
    EXPECT_GE(started.updatedAt, before);
    const DateTime done = DateTime::fromLocal(2025, 3, 14, 13);
    // The empty QStringList is a given value and replaces the two ids. Leaving the field out, as
    // in the copy before, keeps them; the two cases must stay distinct, or the last cleaner could
    // not be taken off a job.
    const Job finished =
        job.copyWith({.status = JobStatus::completed, .completedAt = done, .assignedCleanerIds = QStringList{}});
    EXPECT_EQ(finished.completedAt, done);
    EXPECT_TRUE(finished.assignedCleanerIds.isEmpty());
}

} // namespace
} // namespace brightwick
