#pragma once
// What the clients list and the client detail page show, worked out without widgets: the search and
// status filter, the row texts, the figures of one client (revenue, outstanding, job counts), the
// records that hang off a client and the texts of the detail page's tabs.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "models/models.h"
#include "models/note.h"
#include "services/record_cache.h"

namespace brightwick {

using ClientPtr = RecordPtr<Client>;
using PropertyPtr = RecordPtr<Property>;
using JobPtr = RecordPtr<Job>;
using InvoicePtr = RecordPtr<Invoice>;
using NotePtr = RecordPtr<Note>;

// The digits of a text, in order ("(207) 555-0101" -> "2075550101").
QString phoneDigits(const QString& text);

// Whether a search text (already in lower case, not trimmed) finds a client: its first name, last name or
// e-mail in lower case contains it, or its phone as stored contains it. A search made only of digits and
// the separators of phone numbers (space, "-", ".", "(", ")", "+", "/") with at least one digit also finds
// a phone whose digits contain the search's digits, so "2075550101" finds "(207) 555-0101". The business
// name is not searched.
bool clientMatchesSearch(const Client& client, const QString& loweredSearch);

// The clients of the list that the search text (as typed) and the status filter keep, in list order.
std::vector<ClientPtr> filterClients(const std::vector<ClientPtr>& clients, const QString& search,
                                     std::optional<ClientStatus> status);

// The same filter over a list searched many times (one keystroke after another): the lower-case texts
// and phone digits of every client are worked out on the first search after the list changed, and kept
// for every record that is still the same, so an empty search costs no text work at all.
class ClientSearchIndex final {
public:
    void setClients(const std::vector<ClientPtr>& clients);
    std::vector<ClientPtr> filter(const QString& search, std::optional<ClientStatus> status) const;
    // Works out the search texts now (a screen calls it when idle, so the first keystroke finds them).
    void prepare() const;

private:
    struct Entry {
        ClientPtr client;
        QString text;   // first name, last name and e-mail in lower case, each after a U+0001
        QString digits; // the phone's digits
    };

    std::vector<ClientPtr> m_clients;
    mutable std::vector<Entry> m_entries; // for m_clients once prepared
    mutable bool m_prepared = true;
};

// The avatar's letters: the first character of the first name and of the last name (an empty part adds
// nothing).
QString clientInitials(const Client& client);
// "email | phone", exactly so.
QString clientRowSubtitle(const Client& client);

// The delete confirmation of a client: what still refers to it.
// The client's notes belong to nobody else: they are always deleted with the client.
struct ClientLinks {
    QStringList propertyIds;
    QStringList jobIds;
    int invoices = 0;
    QStringList noteIds;
    bool any() const { return !propertyIds.isEmpty() || !jobIds.isEmpty() || invoices > 0 || !noteIds.isEmpty(); }
};
ClientLinks clientLinks(const QString& clientId, const std::vector<PropertyPtr>& properties,
                        const std::vector<JobPtr>& jobs, const std::vector<InvoicePtr>& invoices,
                        const std::vector<NotePtr>& notes = {});
// "Are you sure you want to delete <full name>?", followed, when anything refers to
// the client, by a paragraph that counts it ("They have 2 properties, 5 jobs, 1 invoice and 3 notes.",
// then "Their notes are deleted with them." and "Invoices are always kept." as they apply).
QString clientDeleteMessage(const Client& client, const ClientLinks& links);
// "1 property", "2 jobs", "3 invoices".
QString countText(int count, const QString& singular, const QString& plural);
// The choice offered beside the confirmation when properties or jobs refer to the client:
// "Also delete their 2 properties and 5 jobs (invoices are kept)"; empty when there are none.
QString clientCascadeText(const ClientLinks& links);

// The figures of a client's detail page.
struct ClientFigures {
    int propertyCount = 0;
    int totalJobs = 0;
    int completedJobs = 0;
    int scheduledJobs = 0;  // scheduled or assigned
    double revenue = 0;     // totals of paid invoices
    double outstanding = 0; // total less payments of invoices neither paid nor cancelled
};
ClientFigures clientFigures(const QString& clientId, const std::vector<PropertyPtr>& properties,
                            const std::vector<JobPtr>& jobs, const std::vector<InvoicePtr>& invoices);
// "$150.00".
QString revenueText(double revenue);
// "$150": rounded to a whole number, an exact half away from zero; "$-12" when more was paid.
QString outstandingText(double outstanding);

// The records of one client, in list order.
std::vector<PropertyPtr> propertiesOfClient(const std::vector<PropertyPtr>& properties, const QString& clientId);
std::vector<JobPtr> jobsOfClient(const std::vector<JobPtr>& jobs, const QString& clientId);
std::vector<InvoicePtr> invoicesOfClient(const std::vector<InvoicePtr>& invoices, const QString& clientId);

// Texts of the detail page's tabs.
// "JOB-2025-123456 - deepClean".
QString clientJobTitle(const Job& job);
// "Due: Jan 5, 2025 | $150.00".
QString clientInvoiceSubtitle(const Invoice& invoice);
// paid success, overdue danger, draft textMuted, every other status accent.
ColorRole clientInvoiceColor(InvoiceStatus status);
// "Jan 5, 2025 2:30 PM", and " · edited Jan 6, 2025 9:00 AM" when the note was changed later.
QString noteDateText(const Note& note);

} // namespace brightwick
