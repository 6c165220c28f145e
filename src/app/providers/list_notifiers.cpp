/*
 * Carries out the changes that screens ask for on the in-memory lists. A list method hands the
 * change to its service first and calls refresh() only once that call has returned, so a service
 * call that throws leaves the list and its generation as they were. The record handed back is the
 * one the service returned, not one looked up in the reloaded list. Changes to a series also run a
 * hook that brings the jobs up to date, and undo has no list of its own and relies wholly on its
 * hook.
 */
#include "providers/list_notifiers.h"

#include <algorithm>

namespace brightwick {

// refresh() emits changed() before this returns, so directly connected slots have already seen the
// new list when the caller gets the client.
Client ClientListNotifier::add(const QString& firstName, const QString& lastName, const QString& email,
                               const QString& phone, ClientType clientType, const std::optional<QString>& businessName)
{
    Client client = service().create(firstName, lastName, email, phone, clientType, businessName);
    refresh();
    return client;
}

Client ClientListNotifier::updateClient(const Client& client)
{
    Client stored = service().update(client);
    refresh();
    return stored;
}

Property PropertyListNotifier::add(const QString& clientId, const QString& name, const QString& address,
                                   const QString& city, const QString& state, const QString& zipCode,
                                   PropertyType propertyType, std::optional<int> squareFeet,
                                   std::optional<int> bedrooms, std::optional<double> bathrooms)
{
    Property property =
        service().create(clientId, name, address, city, state, zipCode, propertyType, squareFeet, bedrooms, bathrooms);
    refresh();
    return property;
}

Property PropertyListNotifier::update(const Property& property)
{
    Property stored = service().update(property);
    refresh();
    return stored;
}

Job JobListNotifier::add(const QString& clientId, const QString& propertyId, const DateTime& scheduledDate,
                         const QString& scheduledTime, ServiceType serviceType, double estimatedHours,
                         const std::vector<ChecklistItem>& checklist)
{
    // The service takes the service type ahead of the date and time, unlike this method, so the
    // arguments are reordered here.
    Job job = service().create(clientId, propertyId, serviceType, scheduledDate, scheduledTime, estimatedHours,
                               std::nullopt, checklist);
    refresh();
    return job;
}

Job JobListNotifier::updateStatus(const QString& jobId, JobStatus status)
{
    Job job = service().updateStatus(jobId, status);
    refresh();
    return job;
}

Job JobListNotifier::updateChecklist(const QString& jobId, const std::function<bool(std::vector<ChecklistItem>&)>& edit)
{
    // The reload follows whatever bool the edit answers, so changed() goes out even for an edit
    // that answers false.
    Job job = service().updateChecklist(jobId, edit);
    refresh();
    return job;
}

Job JobListNotifier::startWork(const QString& jobId)
{
    Job job = service().startWork(jobId);
    refresh();
    return job;
}

Job JobListNotifier::finishWork(const QString& jobId)
{
    Job job = service().finishWork(jobId);
    refresh();
    return job;
}

void JobListNotifier::assignCleaner(const QString& jobId, const QString& cleanerId)
{
    // Read through the service rather than from state(), so the new cleaner list is built on the
    // job as the service has it now.
    const auto job = service().getById(jobId);
    if (!job)
        return;
    JobChanges changes;
    QStringList ids = job->assignedCleanerIds;
    // Keeps an id from being listed twice: adding "a" to {a} leaves {a}. The job is still written
    // and the list reloaded in that case.
    if (!ids.contains(cleanerId))
        ids.append(cleanerId);
    changes.assignedCleanerIds = ids;
    // Only a scheduled job moves on to assigned; for a job in another status, changes.status is
    // left unset.
    if (job->status == JobStatus::scheduled)
        changes.status = JobStatus::assigned;
    service().update(job->copyWith(changes));
    refresh();
}

void JobListNotifier::unassignCleaner(const QString& jobId, const QString& cleanerId)
{
    const auto job = service().getById(jobId);
    if (!job)
        return;
    JobChanges changes;
    QStringList ids = job->assignedCleanerIds;
    ids.removeOne(cleanerId);
    changes.assignedCleanerIds = ids;
    // The status goes back only when nobody is left. With {a, a}, removing "a" leaves {a} and the
    // job stays assigned. An id that was not listed changes nothing in the list, yet the job is
    // still written.
    if (ids.isEmpty() && job->status == JobStatus::assigned)
        changes.status = JobStatus::scheduled;
    service().update(job->copyWith(changes));
    refresh();
}

Invoice InvoiceListNotifier::add(const QString& clientId, const DateTime& dueDate,
                                 const std::vector<InvoiceItem>& lineItems, double subtotal, double tax, double total,
                                 const std::optional<QString>& jobId)
{
    Invoice invoice = service().create(clientId, dueDate, lineItems, subtotal, tax, total, jobId);
    refresh();
    return invoice;
}

Invoice InvoiceListNotifier::updateStatus(const QString& id, InvoiceStatus status)
{
    Invoice invoice = service().updateStatus(id, status);
    refresh();
    return invoice;
}

Invoice InvoiceListNotifier::addPayment(const QString& invoiceId, const NewPayment& payment)
{
    Invoice invoice = service().addPayment(invoiceId, payment);
    refresh();
    return invoice;
}

Invoice InvoiceListNotifier::removePayment(const QString& invoiceId, const QString& paymentId, UndoRecord* undo)
{
    Invoice invoice = service().removePayment(invoiceId, paymentId, undo);
    refresh();
    return invoice;
}

Cleaner CleanerListNotifier::add(const QString& firstName, const QString& lastName, const std::optional<QString>& email,
                                 const std::optional<QString>& phone, std::optional<double> hourlyRate)
{
    Cleaner cleaner = service().create(firstName, lastName, email, phone, hourlyRate);
    refresh();
    return cleaner;
}

Cleaner CleanerListNotifier::updateCleaner(const Cleaner& cleaner)
{
    Cleaner stored = service().update(cleaner);
    refresh();
    return stored;
}

Note NoteListNotifier::add(const QString& clientId, const QString& text)
{
    Note note = service().create(clientId, text);
    refresh();
    return note;
}

Note NoteListNotifier::updateText(const Note& note, const QString& text)
{
    // Works on a copy, so the caller's note keeps its old text; the fields other than the text are
    // those of the note passed in.
    Note changed = note;
    changed.text = text;
    Note stored = service().update(changed);
    refresh();
    return stored;
}

CatalogService ServiceCatalogNotifier::add(const QString& name, const QString& description, double basePrice,
                                           double estimatedHours, const QStringList& defaultChecklist)
{
    // Starting at -1 gives the first entry of an empty catalog position 0. The highest position
    // counts, not the number of entries: with 0, 1 and 4 the new one gets 5, where the size would
    // give 3, ahead of the last.
    int last = -1;
    for (const auto& entry : state())
        last = std::max(last, entry->sortOrder);
    CatalogService entry = service().create(name, description, basePrice, estimatedHours, last + 1, defaultChecklist);
    refresh();
    return entry;
}

void ServiceCatalogNotifier::move(const QString& id, int by)
{
    const qsizetype at = indexById(id);
    const qsizetype to = at + by;
    // The test on `at` is needed by itself: an unknown id gives -1, and with `by` +1 the target
    // would be 0, which passes the range checks. With three entries, moving the one at 2 by +1
    // targets 3 and is refused.
    if (at < 0 || to < 0 || to >= static_cast<qsizetype>(state().size()) || by == 0)
        return;
    // The two entries trade places: each takes the other's position (positions made distinct first, for a
    // catalog whose entries share one).
    const CatalogService first = *state()[static_cast<std::size_t>(at)];
    const CatalogService second = *state()[static_cast<std::size_t>(to)];
    CatalogService movedFirst = first;
    CatalogService movedSecond = second;
    movedFirst.sortOrder = second.sortOrder;
    movedSecond.sortOrder = first.sortOrder;
    // Equal positions would make the trade change nothing, so the moved entry steps one further in
    // its direction: 4 and 4 with `by` +1 become 5 and 4.
    if (movedFirst.sortOrder == movedSecond.sortOrder)
        movedFirst.sortOrder += by;
    // Goes to the service directly, because this class's own saveEdits would reload after the
    // first save and announce a half-finished swap.
    service().saveEdits(first, movedFirst);
    service().saveEdits(second, movedSecond);
    refresh();
}

// ---- series

void SeriesListNotifier::changedWithVisits()
{
    // The series list is reloaded before the hook runs, so whatever the hook triggers finds the
    // new series in state().
    refresh();
    if (m_visitsChanged)
        m_visitsChanged();
}

RecurringSeries SeriesListNotifier::add(const RecurringSeries& series, QDate today)
{
    RecurringSeries stored = service().create(series, today);
    changedWithVisits();
    return stored;
}

void SeriesListNotifier::skipVisit(const QString& seriesId, const QString& jobId)
{
    service().skipVisit(seriesId, jobId);
    changedWithVisits();
}

UndoRecord SeriesListNotifier::end(const QString& seriesId, QDate today)
{
    UndoRecord undo = service().end(seriesId, today);
    changedWithVisits();
    return undo;
}

RecurringSeries SeriesListNotifier::splitFrom(const QString& seriesId, QDate from, const RecurringSeries& next,
                                              QDate today)
{
    RecurringSeries stored = service().splitFrom(seriesId, from, next, today);
    changedWithVisits();
    return stored;
}

// Hides the inherited remove(id), which reloads the series alone and would not run the visits
// hook.
UndoRecord SeriesListNotifier::remove(const QString& seriesId, QDate today)
{
    UndoRecord undo = service().remove(seriesId, today);
    changedWithVisits();
    return undo;
}

int SeriesListNotifier::rollForward(QDate today)
{
    // The job list is fetched at the moment of the call; null is passed both when no source was
    // set and when the source answers null.
    const int written =
        service().rollForward(today, SeriesService::kHorizonDays, m_loadedJobs ? m_loadedJobs() : nullptr);
    // The series list itself is not reloaded here; a roll that wrote nothing announces nothing.
    if (written > 0 && m_visitsChanged)
        m_visitsChanged();
    return written;
}

// ---- undo

void UndoNotifier::restore(const UndoRecord& undo)
{
    if (undo.empty())
        return;
    try {
        m_service.restore(undo);
    } catch (...) {
        // The hook also runs after a failure, before the error goes on to the caller, so the lists
        // concerned are brought in line with the store either way. An exception from the hook here
        // would replace the original one.
        if (m_restored)
            m_restored(undo.collections());
        throw;
    }
    if (m_restored)
        m_restored(undo.collections());
}

} // namespace brightwick
