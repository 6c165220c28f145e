#pragma once
// The six collection services: each turns the record maps of one collection into records and back,
// gives its list its order, makes new records with their ids, numbers and defaults, and writes changes.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "models/models.h"
#include "models/record_edits.h"
#include "services/deletions.h"
#include "services/record_cache.h"
#include "services/undo_record.h"

namespace brightwick {

// "JOB-2026-123456": the prefix, the local year and the last six digits of the millisecond clock; when
// `taken` says a number is in use, the next free six digits (after a year's million, seven).
QString makeRecordNumber(const QString& prefix, const DateTime& now,
                         const std::function<bool(const QString&)>& taken = {});
// The same from `start`'s last six digits and the given year.
QString makeRecordNumberFrom(const QString& prefix, int year, qint64 start,
                             const std::function<bool(const QString&)>& taken = {});
QString newRecordId();

// Thrown by JobService::updateStatus for an id that is not stored ("Job not found: " and the id).
class JobNotFoundError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Thrown when a form saves onto a record that was deleted while the form was open: "This client was
// deleted while the form was open".
class RecordDeletedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "client", "property", ... : what one record of a collection is called in messages.
QString recordNoun(const QString& collection);

// Where a loaded list stands against the store (CollectionService::load, updateList).
struct ListMark {
    std::uint64_t changes = 0;
    QByteArray order;
};

// What every service shares: the store, the collection and the cache of decoded records.
template <typename T> class CollectionService {
public:
    CollectionService(StorageService& store, const char* collection) : m_cache(store, collection) {}

    // Every readable record in the service's order; unreadable ones are passed over and counted. `mark`,
    // when given, is set to the store's change mark of the collection as loaded, for updateList().
    RecordLoad<T> load(ListMark* mark = nullptr)
    {
        if (mark)
            *mark = {store().changeMark(collection()), orderContext()};
        RecordLoad<T> result = m_cache.loadAll();
        sortRecords(result.records);
        return result;
    }

    // Brings a list that load() gave, with none passed over, up to date with the records written and
    // removed since `mark`, in place: each changed record leaves the list (found by binary search, its
    // earlier decoded form being the very object the list holds) and its stored record, if any, goes in
    // where the order puts it; the others stay as they are. False, with the list and mark untouched,
    // whenever that cannot be done exactly (changes no longer known or too many, a record that cannot be
    // read, a list that would not match the store's count): the caller then loads the list whole.
    bool updateList(std::vector<RecordPtr<T>>& list, ListMark& mark)
    {
        if (mark.order != orderContext())
            return false;
        const auto changes = store().changesSince(collection(), mark.changes);
        if (!changes || changes->size() > std::max<std::size_t>(64, list.size() / 16))
            return false;
        const auto before = [this](const RecordPtr<T>& a, const RecordPtr<T>& b) { return inListOrder(*a, *b); };
        QSet<QString> seen;
        std::vector<std::size_t> leaving;
        std::vector<RecordPtr<T>> coming;
        for (const StorageService::RecordChange* change : *changes) {
            if (seen.contains(change->id))
                continue; // its first change holds the form the list has
            seen.insert(change->id);
            if (change->before && change->beforeType == &typeid(T)) {
                const auto old = std::static_pointer_cast<const T>(change->before);
                const auto at = std::lower_bound(list.begin(), list.end(), old, before);
                if (at == list.end() || at->get() != old.get())
                    return false;
                leaving.push_back(static_cast<std::size_t>(at - list.begin()));
            }
            const std::optional<RecordPtr<T>> now = m_cache.loadOne(change->id);
            if (now && !*now)
                return false; // passed over by a whole load, and counted: the load says why
            if (now && (*now)->id == change->id)
                coming.push_back(*now);
            else if (now)
                return false; // stored under another id than its own: placed as a whole load places it
        }
        // Every record the list held but whose earlier form a change did not know would stay beside its
        // stored record: then the list would not match the store's count, and is loaded whole.
        const std::size_t size = list.size() - leaving.size() + coming.size();
        if (size != store().count(collection()))
            return false;
        // Where each record comes in, by binary search too: comparing costs (a job's day is local), so the
        // records that stay are moved, never compared.
        std::sort(leaving.begin(), leaving.end());
        std::sort(coming.begin(), coming.end(), before);
        std::vector<std::size_t> places;
        places.reserve(coming.size());
        for (const RecordPtr<T>& record : coming)
            places.push_back(
                static_cast<std::size_t>(std::lower_bound(list.begin(), list.end(), record, before) - list.begin()));
        std::vector<RecordPtr<T>> next;
        next.reserve(size);
        auto leaves = leaving.begin();
        std::size_t comes = 0;
        for (std::size_t i = 0; i <= list.size(); ++i) {
            while (comes < coming.size() && places[comes] == i)
                next.push_back(std::move(coming[comes++]));
            if (i == list.size())
                break;
            if (leaves != leaving.end() && *leaves == i)
                ++leaves;
            else
                next.push_back(list[i]);
        }
        list = std::move(next);
        mark.changes = store().changeMark(collection());
        return true;
    }

    // The order of load()'s lists: sortRecords' order, records that it puts side by side by their ids
    // as the store orders its keys (UTF-16 code units, as QString compares).
    bool inListOrder(const T& a, const T& b) const
    {
        if (orderedBefore(a, b))
            return true;
        if (orderedBefore(b, a))
            return false;
        return a.id < b.id;
    }

    std::vector<T> getAll()
    {
        std::vector<T> out;
        for (const auto& record : load().records)
            out.push_back(*record);
        return out;
    }

    // Saves a form onto the record as stored now: what `edited` changes against `opened` (the copy the
    // form opened with) is applied to the stored record, the rest keeps its stored values, and
    // "updatedAt" becomes now. Throws RecordDeletedError when the record is no longer stored.
    T saveEdits(const T& opened, const T& edited)
    {
        const std::optional<T> stored = find(opened.id);
        if (!stored)
            throw RecordDeletedError(QString(QStringLiteral("This ") + recordNoun(collection()) +
                                             QStringLiteral(" was deleted while the form was open"))
                                         .toStdString());
        T merged = applyEdits(opened, edited, *stored);
        merged.updatedAt = DateTime::now();
        return write(merged);
    }

protected:
    virtual ~CollectionService() = default;
    virtual void sortRecords(std::vector<RecordPtr<T>>& records) const = 0;
    // The order sortRecords sorts by, records it finds equal left apart (they keep their ids' order).
    virtual bool orderedBefore(const T& a, const T& b) const = 0;
    // What else the order depends on (the local time zone for jobs by day): a list ordered under another
    // is loaded whole.
    virtual QByteArray orderContext() const { return {}; }
    StorageService& store() const { return m_cache.store(); }
    const QString& collection() const { return m_cache.collection(); }
    std::optional<T> find(const QString& id) const { return m_cache.get(id); }
    // A number for a new record that no stored record of the collection carries in `field`.
    QString newNumber(const QString& prefix, const DateTime& now, QString T::*field)
    {
        QSet<QString> numbers;
        for (const auto& record : m_cache.loadAll().records)
            numbers.insert((*record).*field);
        return makeRecordNumber(prefix, now, [&](const QString& number) { return numbers.contains(number); });
    }
    // The numbers stored records carry in `field` that start with `prefix`.
    QSet<QString> numbersInUse(QString T::*field, const QString& prefix)
    {
        QSet<QString> numbers;
        for (const auto& record : m_cache.loadAll().records)
            if (((*record).*field).startsWith(prefix))
                numbers.insert((*record).*field);
        return numbers;
    }
    T write(const T& record)
    {
        store().put(collection(), record.id, record.toJson());
        return record;
    }
    // Deletes the record and records the deletion, so that sync deletes it on the other devices too.
    // Answers what went, named by the collection's noun and `name` of the record ("client Jane Doe").
    UndoRecord erase(const QString& id, const std::function<QString(const T&)>& name = {})
    {
        UndoRecord undo;
        undo.what = recordNoun(collection());
        if (const std::optional<T> record = name ? find(id) : std::nullopt; record && !name(*record).isEmpty())
            undo.what += QLatin1Char(' ') + name(*record);
        undo.records = deletions::deleteRecords(store(), collection(), {id}, DateTime::now());
        return undo;
    }

private:
    RecordCache<T> m_cache;
};

class ClientService final : public CollectionService<Client> {
public:
    explicit ClientService(StorageService& store) : CollectionService(store, "clients") {}
    Client create(const QString& firstName, const QString& lastName, const QString& email, const QString& phone,
                  ClientType clientType, const std::optional<QString>& businessName = std::nullopt);
    // The new client that create() stores: a new id, the e-mail in lower case, a lead, both times `now`.
    static Client make(const QString& firstName, const QString& lastName, const QString& email, const QString& phone,
                       ClientType clientType, const std::optional<QString>& businessName, const DateTime& now);
    Client update(const Client& client);
    UndoRecord remove(const QString& id)
    {
        return erase(id, [](const Client& c) { return c.fullName().trimmed(); });
    }

private:
    void sortRecords(std::vector<RecordPtr<Client>>& records) const override;
    bool orderedBefore(const Client& a, const Client& b) const override;
};

class PropertyService final : public CollectionService<Property> {
public:
    explicit PropertyService(StorageService& store) : CollectionService(store, "properties") {}
    Property create(const QString& clientId, const QString& name, const QString& address, const QString& city,
                    const QString& state, const QString& zipCode, PropertyType propertyType,
                    std::optional<int> squareFeet = std::nullopt, std::optional<int> bedrooms = std::nullopt,
                    std::optional<double> bathrooms = std::nullopt);
    // The new property that create() stores: a new id, no notes, photos or coordinates, both times now.
    static Property make(const QString& clientId, const QString& name, const QString& address, const QString& city,
                         const QString& state, const QString& zipCode, PropertyType propertyType,
                         std::optional<int> squareFeet, std::optional<int> bedrooms, std::optional<double> bathrooms);
    // Stores the property with "updatedAt" set to now; id and createdAt as given.
    Property update(const Property& property);
    UndoRecord remove(const QString& id)
    {
        return erase(id, [](const Property& p) { return p.name.trimmed(); });
    }

private:
    void sortRecords(std::vector<RecordPtr<Property>>& records) const override;
    bool orderedBefore(const Property& a, const Property& b) const override;
};

class JobService final : public CollectionService<Job> {
public:
    explicit JobService(StorageService& store) : CollectionService(store, "jobs") {}
    std::optional<Job> getById(const QString& id) const { return find(id); }
    // A scheduled job with a new id and number; `checklist` is the list it starts with (checklistFromTemplate).
    Job create(const QString& clientId, const QString& propertyId, ServiceType serviceType,
               const DateTime& scheduledDate, const QString& scheduledTime, double estimatedHours,
               const std::optional<QString>& clientNotes = std::nullopt,
               const std::vector<ChecklistItem>& checklist = {});
    Job update(const Job& job) { return write(job); }
    UndoRecord remove(const QString& id)
    {
        return erase(id, [](const Job& j) { return j.jobNumber; });
    }
    Job updateStatus(const QString& id, JobStatus status);
    // Changes the checklist of the job as stored now, so that changes that arrived meanwhile stay: `edit`
    // gets the stored items and says whether it changed them (views/checklist_views.h); only then is the job
    // written, with "updatedAt" now. Throws RecordDeletedError when the job is no longer stored.
    Job updateChecklist(const QString& id, const std::function<bool(std::vector<ChecklistItem>&)>& edit);
    // The work on the job begins: "actualStartTime" now, and a scheduled or assigned job moves to in
    // progress. Finishing: "actualEndTime" now and the job completed ("completedAt" now unless it was
    // completed already). Both on the job as stored now; they throw JobNotFoundError for a job that is not
    // stored, and std::invalid_argument when the stored job was started (finished) already, or, for a
    // start, is no longer open (canStartWork and canFinishWork in views/job_views.h say the same).
    Job startWork(const QString& id);
    Job finishWork(const QString& id);
    // The job numbers stored jobs carry that start with `prefix`.
    QSet<QString> jobNumbers(const QString& prefix) { return numbersInUse(&Job::jobNumber, prefix); }

private:
    void sortRecords(std::vector<RecordPtr<Job>>& records) const override;
    bool orderedBefore(const Job& a, const Job& b) const override;
    QByteArray orderContext() const override;
};

// Thrown by the invoice changes for an id that is not stored ("Invoice not found: " and the id).
class InvoiceNotFoundError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A payment as the payment dialog gives it; the service adds its id, the invoice id and who recorded it.
struct NewPayment {
    double amount = 0.0;
    PaymentMethod paymentMethod = PaymentMethod::other;
    DateTime receivedAt{};
    std::optional<QString> transactionId{};
    std::optional<QString> notes{};
};

// The status an invoice takes after its payments changed: `paid` when they cover the total (to the
// cent), `partiallyPaid` when they cover part of it; once no money is left on a paid or partly paid
// invoice, `sent` when it was sent and `draft` otherwise. Other statuses without payments stay.
InvoiceStatus statusForPayments(const Invoice& invoice);
// The invoice with every amount in whole cents (core/time/money.h): line prices and totals, subtotal, tax
// and payments rounded, and the total the subtotal plus the tax, whatever was handed over.
Invoice withCents(Invoice invoice);

class InvoiceService final : public CollectionService<Invoice> {
public:
    explicit InvoiceService(StorageService& store) : CollectionService(store, "invoices") {}
    std::optional<Invoice> getById(const QString& id) const { return find(id); }
    Invoice create(const QString& clientId, const DateTime& dueDate, const std::vector<InvoiceItem>& lineItems,
                   double subtotal, double tax, double total, const std::optional<QString>& jobId = std::nullopt);
    // Stores the invoice with "updatedAt" set to now.
    Invoice update(const Invoice& invoice);
    // Mark as sent (from draft: "sentAt" set to now), cancel, or back to draft. An invoice with payments
    // keeps the status its payments give it; a cancelled invoice can only go back to draft. Throws
    // InvoiceNotFoundError, or std::invalid_argument for a change these rules refuse.
    Invoice updateStatus(const QString& id, InvoiceStatus status);
    // Records a payment (amount above 0; not on a cancelled invoice) and moves the status by
    // statusForPayments; "paidAt" is set when the invoice becomes paid. `createdBy` is this device's sync
    // name, else its sync id, else "local".
    Invoice addPayment(const QString& invoiceId, const NewPayment& payment);
    // Deletes a payment and moves the status back by statusForPayments ("paidAt" cleared once not paid).
    // `undo`, when given, receives the payment, for restorePayment.
    Invoice removePayment(const QString& invoiceId, const QString& paymentId, UndoRecord* undo = nullptr);
    // Puts a removed payment back into its invoice as stored now, as addPayment would (status, "paidAt"),
    // and withdraws its id from "removedPaymentIds" (listing it in "restoredPaymentIds", so that a merge
    // with a version that still lists it as removed keeps it). A payment the invoice holds already changes
    // nothing. Throws RecordDeletedError when the invoice is gone.
    Invoice restorePayment(const Payment& payment);
    // The invoice with its payments.
    UndoRecord remove(const QString& id)
    {
        return erase(id, [](const Invoice& i) { return i.invoiceNumber; });
    }

private:
    void sortRecords(std::vector<RecordPtr<Invoice>>& records) const override;
    bool orderedBefore(const Invoice& a, const Invoice& b) const override;
};

class CleanerService final : public CollectionService<Cleaner> {
public:
    explicit CleanerService(StorageService& store) : CollectionService(store, "cleaners") {}
    Cleaner create(const QString& firstName, const QString& lastName,
                   const std::optional<QString>& email = std::nullopt,
                   const std::optional<QString>& phone = std::nullopt, std::optional<double> hourlyRate = std::nullopt);
    Cleaner update(const Cleaner& cleaner);
    UndoRecord remove(const QString& id)
    {
        return erase(id, [](const Cleaner& c) { return c.fullName().trimmed(); });
    }

private:
    void sortRecords(std::vector<RecordPtr<Cleaner>>& records) const override;
    bool orderedBefore(const Cleaner& a, const Cleaner& b) const override;
};

class ServiceCatalogService final : public CollectionService<CatalogService> {
public:
    explicit ServiceCatalogService(StorageService& store) : CollectionService(store, "service_catalog") {}
    CatalogService create(const QString& name, const QString& description, double basePrice, double estimatedHours,
                          int sortOrder, const QStringList& defaultChecklist = {});
    // Fills an empty catalog with the seven default entries; a catalog with any entry is left alone.
    void seedDefaults();
    // Whether a catalog in list order is the seven default entries as seedDefaults writes them (clearing
    // all data writes them again, so nothing of the user's goes with them).
    static bool isDefaultCatalog(const std::vector<RecordPtr<CatalogService>>& entries);

private:
    void sortRecords(std::vector<RecordPtr<CatalogService>>& records) const override;
    bool orderedBefore(const CatalogService& a, const CatalogService& b) const override;
};

} // namespace brightwick
