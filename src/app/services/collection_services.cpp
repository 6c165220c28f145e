/*
 * Makes, changes and orders the records of the clients, properties, jobs, invoices, cleaners and
 * service catalog collections. A change to a job or invoice by id reads the stored record, checks
 * whether the step is allowed, edits a copy and hands it to the base class's write(), so a refused
 * step throws before anything is stored. Invoice changes pass through update(), which brings the
 * amounts to whole cents, and payment changes first derive the status from the payments. Each
 * service also states its list order twice, in sortRecords for whole loads and in orderedBefore
 * for the binary searches of updateList. The two must agree, or a list kept up to date in place
 * would differ from one loaded afresh.
 */
#include "services/collection_services.h"

#include "core/time/money.h"

#include <QHash>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace brightwick {

namespace {

// Sorts by a key taken once per record; equal keys keep id order, so the order is repeatable. Times are
// compared as DateTime values: two local times compare by their fields, without a time-zone lookup.
template <typename T, typename Key, typename Less>
void sortByKey(std::vector<RecordPtr<T>>& records, Key key, Less less)
{
    using K = decltype(key(*records.front()));
    // Nothing to order, and an empty list has no front() to take a key from; the decltype above
    // does not evaluate its call.
    if (records.size() < 2)
        return;
    std::vector<std::pair<K, RecordPtr<T>>> keyed;
    keyed.reserve(records.size());
    // The pointers are moved out, so `records` holds empty ones until the last loop puts them back
    // in sorted order.
    for (auto& record : records)
        keyed.emplace_back(key(*record), std::move(record));
    // Stability matters: the records arrive in id order, and inListOrder settles equal keys by id.
    // An unstable sort would break that match.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        records[i] = std::move(keyed[i].second);
}

// Services that sort with this have an orderedBefore that compares createdAt with ">"; change both
// together.
template <typename T> void newestFirst(std::vector<RecordPtr<T>>& records)
{
    sortByKey(
        records, [](const T& r) { return r.createdAt; }, std::greater<>());
}

struct DefaultEntry {
    const char* name;
    double basePrice;
    double estimatedHours;
    const char* description;
};

// The position in this table becomes the entry's sortOrder, and isDefaultCatalog compares stored
// entries with it text by text and number by number. After a change here, a catalog seeded from
// the earlier table no longer counts as the default one.
constexpr DefaultEntry kDefaultCatalog[] = {
    {"Regular Clean", 120.0, 2.0,
     "Standard recurring cleaning service \u2014 dusting, vacuuming, mopping, kitchen and bathroom sanitization."},
    {"Deep Clean", 200.0, 4.0,
     "Thorough top-to-bottom cleaning including baseboards, inside appliances, detailed scrubbing of all surfaces."},
    {"Move-In/Out Clean", 250.0, 5.0,
     "Comprehensive cleaning for empty properties \u2014 inside cabinets, closets, appliances, windows, and all "
     "surfaces."},
    {"Window Cleaning", 80.0, 1.5, "Interior and exterior window cleaning, screens, sills, and tracks."},
    {"Post Construction", 300.0, 6.0,
     "Heavy-duty cleaning after renovation or construction \u2014 debris removal, dust elimination, surface "
     "polishing."},
    {"Carpet Cleaning", 150.0, 3.0, "Professional carpet shampooing and stain treatment for all rooms."},
    {"Turnover Clean", 100.0, 1.5, "Quick turnaround cleaning for short-term rental properties between guests."},
};

} // namespace

QString recordNoun(const QString& collection)
{
    // Built once, on the first call. A collection not listed, such as "service_catalog", is called
    // "record".
    static const QHash<QString, QString> nouns{
        {QStringLiteral("clients"), QStringLiteral("client")},
        {QStringLiteral("properties"), QStringLiteral("property")},
        {QStringLiteral("jobs"), QStringLiteral("job")},
        {QStringLiteral("invoices"), QStringLiteral("invoice")},
        {QStringLiteral("cleaners"), QStringLiteral("cleaner")},
        {QStringLiteral("notes"), QStringLiteral("note")},
        {QStringLiteral("recurring_jobs"), QStringLiteral("series")},
    };
    return nouns.value(collection, QStringLiteral("record"));
}

QString makeRecordNumber(const QString& prefix, const DateTime& now, const std::function<bool(const QString&)>& taken)
{
    // The clock only picks where the search starts: at 1767225600123 ms the remainder is 600123,
    // so in 2026 the prefix "JOB-" gives "JOB-2026-600123" if that is free.
    return makeRecordNumberFrom(prefix, now.year(), now.toMSecsSinceEpoch() % 1'000'000, taken);
}

QString makeRecordNumberFrom(const QString& prefix, int year, qint64 start,
                             const std::function<bool(const QString&)>& taken)
{
    const QString head = prefix + QString::number(year) + "-";
    constexpr qint64 kSixDigits = 1'000'000;
    // In C++ the remainder of a negative number is negative or zero, so a second step brings it
    // into 0 to 999999: -1 gives -1, then 999999. A plain remainder would put a minus sign into
    // the number.
    const qint64 first = ((start % kSixDigits) + kSixDigits) % kSixDigits;
    // Tries each six-digit number once and wraps at the end: from 999998 it goes to 999999, then
    // 000000. Zeros fill the number up to six digits.
    for (qint64 step = 0; step < kSixDigits; ++step) {
        const QString number = head + QStringLiteral("%1").arg((first + step) % kSixDigits, 6, 10, QLatin1Char('0'));
        // Without a `taken` function the first number is the answer, so the loop below, which
        // calls `taken` unchecked, is reached only when there is one.
        if (!taken || !taken(number))
            return number;
    }
    // All million numbers of this prefix and year are in use. Counting goes on from 1000000 with
    // no upper end, so it ends only when `taken` answers false.
    for (qint64 more = kSixDigits;; ++more)
        if (!taken(head + QString::number(more)))
            return head + QString::number(more);
}

QString newRecordId()
{
    // The 36-character form with hyphens. Ids are random and, unlike record numbers, are not
    // compared with those already stored.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// ---- clients

Client ClientService::create(const QString& firstName, const QString& lastName, const QString& email,
                             const QString& phone, ClientType clientType, const std::optional<QString>& businessName)
{
    return write(make(firstName, lastName, email, phone, clientType, businessName, DateTime::now()));
}

Client ClientService::make(const QString& firstName, const QString& lastName, const QString& email,
                           const QString& phone, ClientType clientType, const std::optional<QString>& businessName,
                           const DateTime& now)
{
    // Stores nothing, so a caller can build clients first and write them later. Clients made with
    // the same `now` have equal createdAt and stand in the list by id.
    return Client{
        .id = newRecordId(),
        .email = email.toLower(),
        .firstName = firstName,
        .lastName = lastName,
        .phone = phone,
        .businessName = businessName,
        .clientType = clientType,
        .status = ClientStatus::lead,
        .createdAt = now,
        .updatedAt = now,
    };
}

Client ClientService::update(const Client& client)
{
    return write(client.copyWith());
}

void ClientService::sortRecords(std::vector<RecordPtr<Client>>& records) const
{
    newestFirst(records);
}

bool ClientService::orderedBefore(const Client& a, const Client& b) const
{
    // Strictly later, so two clients of the same moment come before each other in neither
    // direction; inListOrder then decides by id. With ">=" both directions would be true and the
    // binary search would lose its order.
    return a.createdAt > b.createdAt;
}

// ---- properties

Property PropertyService::create(const QString& clientId, const QString& name, const QString& address,
                                 const QString& city, const QString& state, const QString& zipCode,
                                 PropertyType propertyType, std::optional<int> squareFeet, std::optional<int> bedrooms,
                                 std::optional<double> bathrooms)
{
    return write(make(clientId, name, address, city, state, zipCode, propertyType, squareFeet, bedrooms, bathrooms));
}

Property PropertyService::make(const QString& clientId, const QString& name, const QString& address,
                               const QString& city, const QString& state, const QString& zipCode,
                               PropertyType propertyType, std::optional<int> squareFeet, std::optional<int> bedrooms,
                               std::optional<double> bathrooms)
{
    // Read once, so that createdAt and updatedAt of a new property are exactly equal.
    const DateTime now = DateTime::now();
    return Property{
        .id = newRecordId(),
        .clientId = clientId,
        .name = name,
        .address = address,
        .city = city,
        .state = state,
        .zipCode = zipCode,
        .propertyType = propertyType,
        .squareFeet = squareFeet,
        .bedrooms = bedrooms,
        .bathrooms = bathrooms,
        .createdAt = now,
        .updatedAt = now,
    };
}

Property PropertyService::update(const Property& property)
{
    // Writes the whole property as handed over, without reading the stored one. To keep changes
    // stored since a form was opened, use saveEdits, which merges.
    Property copy = property;
    copy.updatedAt = DateTime::now();
    return write(copy);
}

void PropertyService::sortRecords(std::vector<RecordPtr<Property>>& records) const
{
    newestFirst(records);
}

bool PropertyService::orderedBefore(const Property& a, const Property& b) const
{
    return a.createdAt > b.createdAt;
}

// ---- jobs

Job JobService::create(const QString& clientId, const QString& propertyId, ServiceType serviceType,
                       const DateTime& scheduledDate, const QString& scheduledTime, double estimatedHours,
                       const std::optional<QString>& clientNotes, const std::vector<ChecklistItem>& checklist)
{
    // One reading of the clock serves the job number and both times. newNumber loads the
    // collection's records to see which numbers are in use, so creating a job costs a pass over
    // all jobs.
    const DateTime now = DateTime::now();
    return write(Job{
        .id = newRecordId(),
        .jobNumber = newNumber(QStringLiteral("JOB-"), now, &Job::jobNumber),
        .clientId = clientId,
        .propertyId = propertyId,
        .serviceType = serviceType,
        .status = JobStatus::scheduled,
        .scheduledDate = scheduledDate,
        .scheduledTime = scheduledTime,
        .estimatedHours = estimatedHours,
        .checklist = checklist,
        .clientNotes = clientNotes,
        .createdAt = now,
        .updatedAt = now,
    });
}

Job JobService::updateStatus(const QString& id, JobStatus status)
{
    const auto job = getById(id);
    if (!job)
        throw JobNotFoundError(QString("Job not found: " + id).toStdString());
    // Only the status is named as changed, with the completion time added for `completed`. Which
    // status the job had before is not checked here; startWork and finishWork do have such rules.
    JobChanges changes;
    changes.status = status;
    if (status == JobStatus::completed)
        changes.completedAt = DateTime::now();
    return write(job->copyWith(changes));
}

Job JobService::updateChecklist(const QString& id, const std::function<bool(std::vector<ChecklistItem>&)>& edit)
{
    // `edit` works on a copy of the stored job. When it answers false nothing is written and
    // updatedAt stays, so it must answer true for every change that is to be kept.
    std::optional<Job> job = getById(id);
    if (!job)
        throw RecordDeletedError("This job was deleted while its page was open");
    if (!edit(job->checklist))
        return *job;
    job->updatedAt = DateTime::now();
    return write(*job);
}

Job JobService::startWork(const QString& id)
{
    std::optional<Job> job = getById(id);
    if (!job)
        throw JobNotFoundError(QString("Job not found: " + id).toStdString());
    // Checked by the start time and not by the status, because updateStatus can set a job to in
    // progress without a start time. Such a job can still be started here, which is why inProgress
    // is among the statuses allowed below.
    if (job->actualStartTime)
        throw std::invalid_argument("The job was started already");
    if (job->status != JobStatus::scheduled && job->status != JobStatus::assigned &&
        job->status != JobStatus::inProgress)
        throw std::invalid_argument("Only a scheduled, assigned or running job can be started");
    const DateTime now = DateTime::now();
    job->actualStartTime = now;
    job->status = JobStatus::inProgress;
    job->updatedAt = now;
    return write(*job);
}

Job JobService::finishWork(const QString& id)
{
    std::optional<Job> job = getById(id);
    if (!job)
        throw JobNotFoundError(QString("Job not found: " + id).toStdString());
    // The two times carry the order of the steps: an end needs a start, and is set once. The
    // status is not asked, so a job already marked completed can still get its end time.
    if (!job->actualStartTime)
        throw std::invalid_argument("The job has not been started");
    if (job->actualEndTime)
        throw std::invalid_argument("The job was finished already");
    const DateTime now = DateTime::now();
    job->actualEndTime = now;
    // A job marked completed at 15:00 and finished here at 15:20 keeps 15:00 as completedAt and
    // gets 15:20 as its end. This test must come before the status is overwritten, or the first
    // half could never be true. A completion time left on a job that is no longer completed is
    // replaced.
    if (job->status != JobStatus::completed || !job->completedAt)
        job->completedAt = now;
    job->status = JobStatus::completed;
    job->updatedAt = now;
    return write(*job);
}

namespace {

// Jobs go by day; within a day by the start of the time window (a booked job stores the moment of booking
// or midnight, its start lives in the window), else by the stored time; then by the stored time.
struct JobKey {
    // The defaulted comparison goes through the members in the order they are declared, so moving
    // one changes the order of the job list.
    DateTime day;
    int start = 0;
    DateTime at;
    auto operator<=>(const JobKey&) const = default;
};

JobKey jobKey(const Job& j)
{
    const DateTime day = j.scheduledDate.toLocal().dateOnly();
    const int window = j.windowStartMinutes();
    // Minutes since midnight: a window from 13:30 gives 810, and a job without a window stored at
    // 08:15 gives 495 and comes first that day. A negative window start means there is none; 0 is
    // a real start at midnight.
    const int start = window >= 0 ? window : j.scheduledDate.hour() * 60 + j.scheduledDate.minute();
    return JobKey{day, start, j.scheduledDate};
}

} // namespace

void JobService::sortRecords(std::vector<RecordPtr<Job>>& records) const
{
    // Finding the local day is costly, so the key is made once per job here; orderedBefore makes
    // two keys for every comparison.
    sortByKey(records, jobKey, std::less<>());
}

bool JobService::orderedBefore(const Job& a, const Job& b) const
{
    return jobKey(a) < jobKey(b);
}

QByteArray JobService::orderContext() const
{
    // The zone that days are local to.
    const char* zone = std::getenv("TZ");
    // For example "Europe/Berlin|CET|CEST". load() keeps this text in the list's mark, and
    // updateList refuses to work in place once it differs, because jobs may then fall on other
    // days. An unset TZ counts as an empty one, since a null pointer cannot be made into the text.
    return QByteArray(zone ? zone : "") + '|' + tzname[0] + '|' + tzname[1];
}

// ---- invoices

Invoice InvoiceService::create(const QString& clientId, const DateTime& dueDate,
                               const std::vector<InvoiceItem>& lineItems, double subtotal, double tax, double total,
                               const std::optional<QString>& jobId)
{
    // The same moment goes into the invoice number, createdAt and updatedAt. A new invoice is a
    // draft without payments, whatever its total.
    const DateTime now = DateTime::now();
    // withCents makes the total the subtotal plus the tax, each to the cent.
    return write(withCents(Invoice{
        .id = newRecordId(),
        .invoiceNumber = newNumber(QStringLiteral("INV-"), now, &Invoice::invoiceNumber),
        .clientId = clientId,
        .jobId = jobId,
        .lineItems = lineItems,
        .subtotal = subtotal,
        .tax = tax,
        .total = total,
        .status = InvoiceStatus::draft,
        .dueDate = dueDate,
        .createdAt = now,
        .updatedAt = now,
    }));
}

void InvoiceService::sortRecords(std::vector<RecordPtr<Invoice>>& records) const
{
    newestFirst(records);
}

bool InvoiceService::orderedBefore(const Invoice& a, const Invoice& b) const
{
    return a.createdAt > b.createdAt;
}

// Works on its own copy, so the caller's invoice stays as it was. The amounts are rounded one by
// one: a line's total is not worked out from its price, nor the subtotal from the lines.
Invoice withCents(Invoice invoice)
{
    for (InvoiceItem& item : invoice.lineItems) {
        item.unitPrice = roundToCents(item.unitPrice);
        item.total = roundToCents(item.total);
    }
    // The sum is taken in whole cents, where it is exact: 99.99 and 8.25 become 9999 + 825 =
    // 10824, stored as 108.24. Adding the doubles could leave a small remainder.
    const std::int64_t subtotal = toCents(invoice.subtotal);
    const std::int64_t tax = toCents(invoice.tax);
    invoice.subtotal = fromCents(subtotal);
    invoice.tax = fromCents(tax);
    invoice.total = fromCents(subtotal + tax);
    for (Payment& payment : invoice.payments)
        payment.amount = roundToCents(payment.amount);
    return invoice;
}

// The order of the tests matters. With a total of 100.00, a payment of 40.00 gives partiallyPaid,
// and a further 60.00 gives 10000 >= 10000 cents and so paid; testing for any money first would
// never reach paid.
InvoiceStatus statusForPayments(const Invoice& invoice)
{
    const std::int64_t paid = invoice.amountPaidCents();
    // Without the test for payments, an invoice with a total of zero would become paid with
    // nothing received, as 0 >= 0.
    if (!invoice.payments.empty() && paid >= toCents(invoice.total))
        return InvoiceStatus::paid;
    if (paid > 0)
        return InvoiceStatus::partiallyPaid;
    if (invoice.status == InvoiceStatus::paid || invoice.status == InvoiceStatus::partiallyPaid)
        return invoice.sentAt ? InvoiceStatus::sent : InvoiceStatus::draft;
    return invoice.status;
}

Invoice InvoiceService::update(const Invoice& invoice)
{
    // The status is stored as given and not derived again, so the payment methods below set it
    // before they call this.
    Invoice changed = withCents(invoice);
    changed.updatedAt = DateTime::now();
    return write(changed);
}

Invoice InvoiceService::updateStatus(const QString& id, InvoiceStatus status)
{
    std::optional<Invoice> invoice = getById(id);
    if (!invoice)
        throw InvoiceNotFoundError(QString("Invoice not found: " + id).toStdString());
    // Comes before the rules for single statuses, so not even cancelling is possible while the
    // invoice holds a payment.
    if (!invoice->payments.empty())
        throw std::invalid_argument("An invoice with payments keeps the status its payments give it");
    switch (status) {
    case InvoiceStatus::sent:
        if (invoice->status != InvoiceStatus::draft)
            throw std::invalid_argument("Only a draft can be marked as sent");
        invoice->sentAt = DateTime::now();
        break;
    // Accepted from any status once the payment check above has passed; this is also the way back
    // from cancelled, since `sent` asks for a draft.
    case InvoiceStatus::cancelled:
    case InvoiceStatus::draft:
        break;
    default:
        throw std::invalid_argument("Payments set this status");
    }
    invoice->status = status;
    return update(*invoice);
}

Invoice InvoiceService::addPayment(const QString& invoiceId, const NewPayment& payment)
{
    std::optional<Invoice> invoice = getById(invoiceId);
    if (!invoice)
        throw InvoiceNotFoundError(QString("Invoice not found: " + invoiceId).toStdString());
    if (invoice->status == InvoiceStatus::cancelled)
        throw std::invalid_argument("The invoice is cancelled");
    // Compared in cents, as it will be stored: 0.004 is above zero but comes to 0 cents and is
    // refused.
    if (toCents(payment.amount) <= 0)
        throw std::invalid_argument("The amount must be more than $0.00");
    // Stored as received, to the cent.
    QString createdBy = store().getSetting(QStringLiteral("sync_device_name")).value_or(QString());
    // A device name that is stored but empty counts as none, which value_or alone would not catch.
    // "local" is used when no device id is stored either.
    if (createdBy.isEmpty())
        createdBy = store().getSetting(QStringLiteral("sync_device_id")).value_or(QStringLiteral("local"));
    invoice->payments.push_back(Payment{
        .id = newRecordId(),
        .invoiceId = invoice->id,
        .amount = roundToCents(payment.amount),
        .paymentMethod = payment.paymentMethod,
        .transactionId = payment.transactionId,
        .notes = payment.notes,
        .receivedAt = payment.receivedAt,
        .createdBy = createdBy,
    });
    // Remembered before the status changes, so that paidAt is set only on becoming paid. A further
    // payment on a paid invoice leaves the first date. The date is the moment of recording, not
    // the payment's receivedAt.
    const bool wasPaid = invoice->status == InvoiceStatus::paid;
    invoice->status = statusForPayments(*invoice);
    if (invoice->status == InvoiceStatus::paid && !wasPaid)
        invoice->paidAt = DateTime::now();
    return update(*invoice);
}

Invoice InvoiceService::removePayment(const QString& invoiceId, const QString& paymentId, UndoRecord* undo)
{
    std::optional<Invoice> invoice = getById(invoiceId);
    if (!invoice)
        throw InvoiceNotFoundError(QString("Invoice not found: " + invoiceId).toStdString());
    auto& payments = invoice->payments;
    const auto found =
        std::find_if(payments.begin(), payments.end(), [&](const Payment& p) { return p.id == paymentId; });
    if (found == payments.end())
        throw std::invalid_argument(QString("Payment not found: " + paymentId).toStdString());
    // Copied before the erase, which ends the validity of `found`; the undo record below needs the
    // payment.
    const Payment removed = *found;
    payments.erase(found);
    // Remembered, so that a version of the invoice from another device that still holds it does not
    // bring it back when the two are merged.
    if (!invoice->removedPaymentIds.contains(paymentId))
        invoice->removedPaymentIds.append(paymentId);
    // Removing and restoring each take the id off the other's list, so after either step it stands
    // in only one of them.
    invoice->restoredPaymentIds.removeAll(paymentId);
    invoice->status = statusForPayments(*invoice);
    // An invoice can stay paid: with a total of 100.00 and payments of 100.00 and 20.00, removing
    // the 20.00 still covers it, and paidAt is kept.
    if (invoice->status != InvoiceStatus::paid)
        invoice->paidAt.reset();
    Invoice stored = update(*invoice);
    // Filled only after the write, so if storing throws, the caller's undo record does not offer a
    // payment that was never removed.
    if (undo) {
        undo->what = QStringLiteral("payment of ") + formatMoney(removed.amount);
        undo->payment = removed;
    }
    return stored;
}

Invoice InvoiceService::restorePayment(const Payment& payment)
{
    std::optional<Invoice> invoice = getById(payment.invoiceId);
    if (!invoice)
        throw RecordDeletedError("The invoice of this payment was deleted");
    // Makes a repeated restore harmless: a second copy with the same id would count twice in the
    // amount paid. Nothing is written in this case.
    if (std::any_of(invoice->payments.begin(), invoice->payments.end(),
                    [&](const Payment& p) { return p.id == payment.id; }))
        return *invoice;
    // Goes to the end of the list, with its own id, date and createdBy, not to the place it had
    // before.
    invoice->payments.push_back(payment);
    invoice->removedPaymentIds.removeAll(payment.id);
    if (!invoice->restoredPaymentIds.contains(payment.id))
        invoice->restoredPaymentIds.append(payment.id);
    const bool wasPaid = invoice->status == InvoiceStatus::paid;
    invoice->status = statusForPayments(*invoice);
    // removePayment cleared paidAt if the invoice stopped being paid, so a restore that makes it
    // paid again sets the time of the restore, not the earlier date.
    if (invoice->status == InvoiceStatus::paid && !wasPaid)
        invoice->paidAt = DateTime::now();
    return update(*invoice);
}

// ---- cleaners

Cleaner CleanerService::create(const QString& firstName, const QString& lastName, const std::optional<QString>& email,
                               const std::optional<QString>& phone, std::optional<double> hourlyRate)
{
    const DateTime now = DateTime::now();
    // The record's id and its userId are two separate new ids; neither can be worked out from the
    // other.
    return write(Cleaner{
        .id = newRecordId(),
        .userId = newRecordId(),
        .firstName = firstName,
        .lastName = lastName,
        .email = email,
        .phone = phone,
        .hourlyRate = hourlyRate,
        .status = CleanerStatus::active,
        .createdAt = now,
        .updatedAt = now,
    });
}

Cleaner CleanerService::update(const Cleaner& cleaner)
{
    return write(cleaner.copyWith());
}

void CleanerService::sortRecords(std::vector<RecordPtr<Cleaner>>& records) const
{
    newestFirst(records);
}

bool CleanerService::orderedBefore(const Cleaner& a, const Cleaner& b) const
{
    return a.createdAt > b.createdAt;
}

// ---- service catalog

CatalogService ServiceCatalogService::create(const QString& name, const QString& description, double basePrice,
                                             double estimatedHours, int sortOrder, const QStringList& defaultChecklist)
{
    const DateTime now = DateTime::now();
    return write(CatalogService{
        .id = newRecordId(),
        .name = name,
        .description = description,
        .basePrice = basePrice,
        .estimatedHours = estimatedHours,
        .active = true,
        .sortOrder = sortOrder,
        .createdAt = now,
        .updatedAt = now,
        .defaultChecklist = defaultChecklist,
    });
}

void ServiceCatalogService::seedDefaults()
{
    // Any stored entry, readable or not, counts: a catalog is filled only when it is empty.
    if (store().count(collection()) > 0)
        return;
    // Counts along with the table, from 0 to 6, so sorting by sortOrder gives the table's order
    // and isDefaultCatalog can expect the index there.
    int sortOrder = 0;
    for (const auto& entry : kDefaultCatalog)
        create(QString::fromUtf8(entry.name), QString::fromUtf8(entry.description), entry.basePrice,
               entry.estimatedHours, sortOrder++);
}

bool ServiceCatalogService::isDefaultCatalog(const std::vector<RecordPtr<CatalogService>>& entries)
{
    // Also keeps the index below within the table, as both then have the same length.
    if (entries.size() != std::size(kDefaultCatalog))
        return false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CatalogService& entry = *entries[i];
        const DefaultEntry& wanted = kDefaultCatalog[i];
        // Ids and times are not compared, as they differ with every seeding. The numbers must
        // match exactly, with no tolerance. An entry that was switched off, moved or given a
        // checklist makes the whole catalog count as the user's own.
        if (entry.name != QString::fromUtf8(wanted.name) ||
            entry.description != QString::fromUtf8(wanted.description) || entry.basePrice != wanted.basePrice ||
            entry.estimatedHours != wanted.estimatedHours || !entry.active || entry.sortOrder != static_cast<int>(i) ||
            !entry.defaultChecklist.isEmpty())
            return false;
    }
    return true;
}

void ServiceCatalogService::sortRecords(std::vector<RecordPtr<CatalogService>>& records) const
{
    // Smallest sortOrder first. Entries may share a number; they then stand by id, here through
    // the stable sort and in updateList through inListOrder.
    sortByKey(
        records, [](const CatalogService& c) { return c.sortOrder; }, std::less<>());
}

bool ServiceCatalogService::orderedBefore(const CatalogService& a, const CatalogService& b) const
{
    return a.sortOrder < b.sortOrder;
}

} // namespace brightwick
