#pragma once
// The in-memory record lists that screens watch. Each holder loads its list through its collection
// service, performs the changes that screens ask for, and reloads after each change; every new list is
// announced with changed(), also when it holds the same records.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "services/collection_services.h"
#include "services/note_service.h"
#include "services/series_service.h"
#include "services/undo_service.h"

namespace brightwick {

class ListNotifier : public QObject {
    Q_OBJECT
public:
    // How many stored records the last load passed over because they could not be read, and why the
    // first of them could not.
    int skippedCount() const { return m_skipped; }
    const QString& firstError() const { return m_firstError; }
    // Counts the lists announced: a model that keeps the last one it saw knows whether a list changed.
    quint64 generation() const { return m_generation; }
    // Whether the list is still being loaded in the background (start-up): it is empty meanwhile, and
    // screens say that it loads rather than that there is nothing. The first load ends it.
    bool isLoading() const { return m_loading; }
    // A value worked out from the current list (a count, a summary), kept until the next list is
    // announced. Screens are built anew on each visit; what they read through this is worked out once per
    // list instead of on every visit. Tag names the value:
    //
    //     const auto& counts = jobs.derived<OpenJobCountsTag>([&] { return openJobCounts(jobs.state()); });
    template <typename Tag, typename Compute> const auto& derived(Compute compute) const
    {
        using Value = std::decay_t<decltype(compute())>;
        Derived& slot = m_derived[std::type_index(typeid(Tag))];
        if (!slot.value || slot.generation != m_generation) {
            slot.value = std::make_shared<Value>(compute());
            slot.generation = m_generation;
        }
        return *static_cast<const Value*>(slot.value.get());
    }
    // Start-up marks the holders whose lists a background load will fill (ProviderContainer).
    void markLoading()
    {
        if (m_loading)
            return;
        m_loading = true;
        Q_EMIT loadingChanged();
    }

Q_SIGNALS:
    void changed();
    // isLoading changed; a load that ends it announces its list with changed() just before.
    void loadingChanged();

protected:
    // After a load: the list is no longer loading. True when it was; the caller then announces the new
    // list with changed() and after it loadingChanged().
    bool finishLoading()
    {
        const bool was = m_loading;
        m_loading = false;
        return was;
    }

    explicit ListNotifier(QObject* parent = nullptr) : QObject(parent) {}
    void setLoadInfo(int skipped, const QString& firstError)
    {
        m_skipped = skipped;
        m_firstError = firstError;
        ++m_generation;
    }

private:
    struct Derived {
        std::shared_ptr<void> value;
        quint64 generation = 0;
    };
    mutable std::unordered_map<std::type_index, Derived> m_derived;
    quint64 m_generation = 0;
    bool m_loading = false;
    int m_skipped = 0;
    QString m_firstError;
};

template <typename T, typename Service> class RecordListNotifier : public ListNotifier {
public:
    using Record = T;
    using List = std::vector<RecordPtr<T>>;

    explicit RecordListNotifier(Service& service) : m_service(service) {}

    // The current list, in the service's order.
    const List& state() const { return m_state; }
    // How many times the list was read whole (the first load, and refreshes that could not bring it up
    // to date in place), for tests.
    int wholeLoads() const { return m_wholeLoads; }

    // Loads the list again from the store. On failure the previous list stays and the error is thrown.
    // After the first load it costs what changed: the records written or removed since are taken out and
    // put in where they belong (CollectionService::updateList), and the list is read whole only when that
    // cannot be done.
    void refresh()
    {
        if (m_loaded && skippedCount() == 0 && m_service.updateList(m_state, m_mark)) {
            m_indexed = false;
            setLoadInfo(0, {});
            Q_EMIT changed();
            return;
        }
        RecordLoad<T> load = m_service.load(&m_mark);
        m_state = std::move(load.records);
        m_loaded = true;
        ++m_wholeLoads;
        m_indexed = false;
        setLoadInfo(load.skipped, load.firstError);
        const bool wasLoading = finishLoading();
        Q_EMIT changed();
        if (wasLoading)
            Q_EMIT loadingChanged();
    }

    // The position in the current list of the first record with this id, or -1. The index by id is
    // built on the first lookup after each load, so a reload that nobody looks into costs nothing more.
    qsizetype indexById(const QString& id) const
    {
        if (!m_indexed) {
            m_index.clear();
            m_index.reserve(static_cast<qsizetype>(m_state.size()));
            for (std::size_t i = 0; i < m_state.size(); ++i) {
                if (!m_index.contains(m_state[i]->id))
                    m_index.insert(m_state[i]->id, static_cast<qsizetype>(i));
            }
            m_indexed = true;
        }
        return m_index.value(id, -1);
    }

    // The first record with this id in the current list, or nothing.
    RecordPtr<T> find(const QString& id) const
    {
        const qsizetype index = indexById(id);
        return index < 0 ? nullptr : m_state[static_cast<std::size_t>(index)];
    }

    // Removes every listed record (each with its deletion marker), then reloads once; answers what went.
    // A failure part way still shows what was removed before it.
    UndoRecord removeAll(const QStringList& ids)
    {
        UndoRecord undo;
        try {
            for (const QString& id : ids)
                undo.add(m_service.remove(id));
        } catch (...) {
            refresh();
            throw;
        }
        refresh();
        return undo;
    }

    // Removes the record with its deletion marker and reloads; answers what went ("Undo" puts it back).
    UndoRecord remove(const QString& id)
    {
        UndoRecord undo = m_service.remove(id);
        refresh();
        return undo;
    }

    // Saves a form onto the record as stored now (CollectionService::saveEdits) and reloads. Throws
    // RecordDeletedError, changing nothing, when the record was deleted meanwhile.
    T saveEdits(const T& opened, const T& edited)
    {
        T stored = m_service.saveEdits(opened, edited);
        refresh();
        return stored;
    }

protected:
    Service& service() const { return m_service; }

private:
    Service& m_service;
    List m_state;
    bool m_loaded = false;
    int m_wholeLoads = 0;
    ListMark m_mark; // where m_state stands against the store
    mutable QHash<QString, qsizetype> m_index;
    mutable bool m_indexed = false;
};

class ClientListNotifier final : public RecordListNotifier<Client, ClientService> {
public:
    using RecordListNotifier::RecordListNotifier;
    Client add(const QString& firstName, const QString& lastName, const QString& email, const QString& phone,
               ClientType clientType, const std::optional<QString>& businessName = std::nullopt);
    Client updateClient(const Client& client);
};

class PropertyListNotifier final : public RecordListNotifier<Property, PropertyService> {
public:
    using RecordListNotifier::RecordListNotifier;
    Property add(const QString& clientId, const QString& name, const QString& address, const QString& city,
                 const QString& state, const QString& zipCode, PropertyType propertyType,
                 std::optional<int> squareFeet = std::nullopt, std::optional<int> bedrooms = std::nullopt,
                 std::optional<double> bathrooms = std::nullopt);
    // Stores the edited property ("updatedAt" set to now).
    Property update(const Property& property);
};

class JobListNotifier final : public RecordListNotifier<Job, JobService> {
public:
    using RecordListNotifier::RecordListNotifier;
    Job add(const QString& clientId, const QString& propertyId, const DateTime& scheduledDate,
            const QString& scheduledTime, ServiceType serviceType, double estimatedHours,
            const std::vector<ChecklistItem>& checklist = {});
    Job updateStatus(const QString& jobId, JobStatus status);
    // A change of the checklist as stored now (JobService::updateChecklist), then a reload.
    Job updateChecklist(const QString& jobId, const std::function<bool(std::vector<ChecklistItem>&)>& edit);
    // "Start" and "Finish" of the work on the job (JobService::startWork, finishWork), then a reload.
    Job startWork(const QString& jobId);
    Job finishWork(const QString& jobId);
    // Adds the cleaner to the job (a scheduled job becomes assigned). Nothing happens for an unknown job.
    void assignCleaner(const QString& jobId, const QString& cleanerId);
    // Removes the cleaner's first occurrence (an assigned job left without cleaners becomes scheduled).
    void unassignCleaner(const QString& jobId, const QString& cleanerId);
};

class InvoiceListNotifier final : public RecordListNotifier<Invoice, InvoiceService> {
public:
    using RecordListNotifier::RecordListNotifier;
    Invoice add(const QString& clientId, const DateTime& dueDate, const std::vector<InvoiceItem>& lineItems,
                double subtotal, double tax, double total, const std::optional<QString>& jobId = std::nullopt);
    // Mark as sent, cancel, back to draft (InvoiceService::updateStatus).
    Invoice updateStatus(const QString& id, InvoiceStatus status);
    // Records or deletes a payment; the status follows the payments.
    Invoice addPayment(const QString& invoiceId, const NewPayment& payment);
    // `undo`, when given, receives the removed payment.
    Invoice removePayment(const QString& invoiceId, const QString& paymentId, UndoRecord* undo = nullptr);
};

class CleanerListNotifier final : public RecordListNotifier<Cleaner, CleanerService> {
public:
    using RecordListNotifier::RecordListNotifier;
    Cleaner add(const QString& firstName, const QString& lastName, const std::optional<QString>& email = std::nullopt,
                const std::optional<QString>& phone = std::nullopt, std::optional<double> hourlyRate = std::nullopt);
    Cleaner updateCleaner(const Cleaner& cleaner);
};

class NoteListNotifier final : public RecordListNotifier<Note, NoteService> {
public:
    using RecordListNotifier::RecordListNotifier;
    Note add(const QString& clientId, const QString& text);
    // Stores the note with its new text ("updatedAt" set to now; keys of other builds kept).
    Note updateText(const Note& note, const QString& text);
};

class ServiceCatalogNotifier final : public RecordListNotifier<CatalogService, ServiceCatalogService> {
public:
    using RecordListNotifier::RecordListNotifier;
    // A new entry at the end of the catalog, offered for booking.
    CatalogService add(const QString& name, const QString& description, double basePrice, double estimatedHours,
                       const QStringList& defaultChecklist = {});
    // Swaps the entry with its neighbour before (`by` -1) or after (+1) in the catalog's order; nothing at
    // either end. The booking form offers the active entries in this order.
    void move(const QString& id, int by);
};

// The recurring series. Each change reloads the series and then, through the hook the container sets,
// the jobs (the series' visits).
class SeriesListNotifier final : public RecordListNotifier<RecurringSeries, SeriesService> {
public:
    using RecordListNotifier::RecordListNotifier;
    void setOnVisitsChanged(std::function<void()> hook) { m_visitsChanged = std::move(hook); }
    // The job list as loaded (null while it loads), whose numbers a roll keeps clear of.
    void setLoadedJobs(std::function<const std::vector<RecordPtr<Job>>*()> jobs) { m_loadedJobs = std::move(jobs); }

    RecurringSeries add(const RecurringSeries& series, QDate today);
    void skipVisit(const QString& seriesId, const QString& jobId);
    // Ends the series (SeriesService::end); answers what went, for "Undo".
    UndoRecord end(const QString& seriesId, QDate today);
    RecurringSeries splitFrom(const QString& seriesId, QDate from, const RecurringSeries& next, QDate today);
    // Deletes the series and its open visits; answers what went.
    UndoRecord remove(const QString& seriesId, QDate today);
    // Writes the visits due up to the horizon; the jobs reload when any was written. Returns how many.
    int rollForward(QDate today);

private:
    void changedWithVisits();
    std::function<void()> m_visitsChanged;
    std::function<const std::vector<RecordPtr<Job>>*()> m_loadedJobs;
};

// Puts back what a deletion removed (UndoService::restore), then reloads the lists of the collections it
// wrote, through the hook the container sets.
class UndoNotifier final : public QObject {
    Q_OBJECT
public:
    explicit UndoNotifier(UndoService& service) : m_service(service) {}
    void setOnRestored(std::function<void(const QStringList& collections)> hook) { m_restored = std::move(hook); }
    // Throws what the restore throws, changing nothing.
    void restore(const UndoRecord& undo);

private:
    UndoService& m_service;
    std::function<void(const QStringList&)> m_restored;
};

} // namespace brightwick
