/*
 * Works out the texts, lists and figures that the clients list and the client page show, from
 * record lists passed in by the caller. Searching goes through an index: a new list only marks the
 * index stale, and the first search with text builds lower-case texts and phone digits, reusing
 * those of unchanged records. The functions about one client each scan the lists and compare
 * client ids, so their cost grows with the list length. The delete and cascade texts are built
 * from the links gathered beforehand, and money is summed in whole cents before it is turned back
 * into an amount.
 */
#include "views/client_views.h"

#include <cmath>

#include "core/time/date_format.h"
#include "core/time/money.h"

namespace brightwick {

namespace {

bool isPhoneSeparator(QChar c)
{
    return c == u' ' || c == u'-' || c == u'.' || c == u'(' || c == u')' || c == u'+' || c == u'/';
}

// The digits of a search that looks like a phone number (digits and separators only, one digit at least),
// else empty.
QString searchDigits(const QString& search)
{
    QString digits;
    for (const QChar c : search) {
        // One character that is neither digit nor separator discards the digits gathered so far:
        // "207-555" gives "207555", but "207 Main" gives an empty text and is searched as plain
        // text only.
        if (c.isDigit())
            digits.append(c);
        else if (!isPhoneSeparator(c))
            return {};
    }
    // Still empty here when the search held separators only, such as "()".
    return digits;
}

// `lowered` is tested against the phone as stored, `wantedDigits` against its bare digits. The
// empty test on `wantedDigits` is needed because every string contains the empty string, so
// without it a search for a name would match every client.
bool matches(const QString& first, const QString& last, const QString& email, const QString& phone,
             const QString& digits, const QString& lowered, const QString& wantedDigits)
{
    return first.contains(lowered) || last.contains(lowered) || email.contains(lowered) || phone.contains(lowered) ||
           (!wantedDigits.isEmpty() && digits.contains(wantedDigits));
}

// Stands before each joined field so that a match cannot run from one field into the next: with
// "ann" and "lee" joined, a search for "nnl" finds nothing.
constexpr QChar kFieldMark(u'\u0001');

// Appends the field in lower case after a field mark; ASCII is lowered in place, anything else through
// QString::toLower (which may change the length).
void appendLowered(QString& out, const QString& field)
{
    out.append(kFieldMark);
    // The first character outside ASCII sends the whole field through toLower; nothing of the
    // field has been appended yet, so no part of it appears twice.
    for (const QChar c : field) {
        if (c.unicode() >= 0x80) {
            out.append(field.toLower());
            return;
        }
    }
    // Taken after the mark is appended, so the loop below changes this field alone and leaves the
    // earlier ones as they are.
    const qsizetype start = out.size();
    out.append(field);
    // Fetched only after the append, which may move the buffer. Adding 32 turns "A" (65) into "a"
    // (97).
    QChar* data = out.data() + start;
    for (qsizetype i = 0; i < field.size(); ++i)
        if (data[i] >= u'A' && data[i] <= u'Z')
            data[i] = QChar(data[i].unicode() + 32);
}

} // namespace

QString phoneDigits(const QString& text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(c);
    return digits;
}

bool clientMatchesSearch(const Client& client, const QString& loweredSearch)
{
    return matches(client.firstName.toLower(), client.lastName.toLower(), client.email.toLower(), client.phone,
                   phoneDigits(client.phone), loweredSearch, searchDigits(loweredSearch));
}

// Builds an index for this one search and drops it afterwards; a list that is searched repeatedly
// is better served by keeping a ClientSearchIndex.
std::vector<ClientPtr> filterClients(const std::vector<ClientPtr>& clients, const QString& search,
                                     std::optional<ClientStatus> status)
{
    ClientSearchIndex index;
    index.setClients(clients);
    return index.filter(search, status);
}

// Leaves the entries of the previous list in place, because prepare() takes over from them the
// texts of records that did not change.
void ClientSearchIndex::setClients(const std::vector<ClientPtr>& clients)
{
    m_clients = clients;
    m_prepared = false;
}

// Const, yet it rewrites the mutable entries, so calls on the same index from several threads need
// a lock around them. It returns at once when nothing changed since the last run.
void ClientSearchIndex::prepare() const
{
    if (m_prepared)
        return;
    // Records are replaced whole when they change: an equal pointer at the same place keeps its texts.
    std::vector<Entry> next;
    next.reserve(m_clients.size());
    for (std::size_t i = 0; i < m_clients.size(); ++i) {
        const ClientPtr& client = m_clients[i];
        // Reuse goes by position: replacing one record recomputes one entry, while inserting a
        // client at the front shifts the rest and recomputes them too.
        if (i < m_entries.size() && m_entries[i].client == client) {
            next.push_back(std::move(m_entries[i]));
            continue;
        }
        Entry entry{client, {}, phoneDigits(client->phone)};
        // The 3 is one field mark for each of the three fields. It is a size hint only, as
        // lower-casing may lengthen a text.
        entry.text.reserve(client->firstName.size() + client->lastName.size() + client->email.size() + 3);
        appendLowered(entry.text, client->firstName);
        appendLowered(entry.text, client->lastName);
        appendLowered(entry.text, client->email);
        next.push_back(std::move(entry));
    }
    m_entries = std::move(next);
    m_prepared = true;
}

std::vector<ClientPtr> ClientSearchIndex::filter(const QString& search, std::optional<ClientStatus> status) const
{
    std::vector<ClientPtr> out;
    // Without a search text the prepared entries are not needed, so a list that was just set is
    // returned or filtered by status straight away.
    if (search.isEmpty()) {
        if (!status)
            return m_clients;
        for (const ClientPtr& client : m_clients)
            if (client->status == *status)
                out.push_back(client);
        return out;
    }
    const QString lowered = search.toLower();
    if (lowered.contains(kFieldMark)) { // cannot use the joined texts
        // A search holding the mark could match across a join, so each field is tested separately
        // here, which gives the same answer as an unjoined search.
        for (const ClientPtr& client : m_clients)
            if ((!status || client->status == *status) && clientMatchesSearch(*client, lowered))
                out.push_back(client);
        return out;
    }
    // Must come before the entries are read: after setClients() they still belong to the earlier
    // list.
    prepare();
    const QString wantedDigits = searchDigits(lowered);
    for (const Entry& entry : m_entries) {
        if (status && entry.client->status != *status)
            continue;
        // A client is dropped only when all three tests fail. The stored phone is tested on the
        // record because the joined text holds only names and e-mail.
        if (!entry.text.contains(lowered) && !entry.client->phone.contains(lowered) &&
            (wantedDigits.isEmpty() || !entry.digits.contains(wantedDigits)))
            continue;
        out.push_back(entry.client);
    }
    return out;
}

QString clientInitials(const Client& client)
{
    return client.firstName.left(1) + client.lastName.left(1);
}

QString clientRowSubtitle(const Client& client)
{
    return client.email + QStringLiteral(" | ") + client.phone;
}

// Collects ids for notes, properties and jobs but only a number for invoices, which the texts
// built from it say are kept.
ClientLinks clientLinks(const QString& clientId, const std::vector<PropertyPtr>& properties,
                        const std::vector<JobPtr>& jobs, const std::vector<InvoicePtr>& invoices,
                        const std::vector<NotePtr>& notes)
{
    ClientLinks links;
    for (const NotePtr& note : notes)
        if (note->clientId == clientId)
            links.noteIds.append(note->id);
    for (const PropertyPtr& property : properties)
        if (property->clientId == clientId)
            links.propertyIds.append(property->id);
    for (const JobPtr& job : jobs)
        if (job->clientId == clientId)
            links.jobIds.append(job->id);
    for (const InvoicePtr& invoice : invoices)
        if (invoice->clientId == clientId)
            ++links.invoices;
    return links;
}

QString countText(int count, const QString& singular, const QString& plural)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? singular : plural);
}

namespace {

// Gives "a", "a and b" or "a, b and c". For an empty list value(0) returns an empty string instead
// of reading out of range.
QString joinCounts(const QStringList& parts)
{
    if (parts.size() <= 1)
        return parts.value(0);
    return QStringList(parts.mid(0, parts.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           parts.last();
}

} // namespace

QString clientDeleteMessage(const Client& client, const ClientLinks& links)
{
    QString message = QStringLiteral("Are you sure you want to delete ") + client.fullName() + QStringLiteral("?");
    if (!links.any())
        return message;
    // At least one part is added below, because any() tested the same four groups. A new kind of
    // link has to be added in both places, or the sentence could read "They have .".
    QStringList parts;
    if (!links.propertyIds.isEmpty())
        parts << countText(static_cast<int>(links.propertyIds.size()), QStringLiteral("property"),
                           QStringLiteral("properties"));
    if (!links.jobIds.isEmpty())
        parts << countText(static_cast<int>(links.jobIds.size()), QStringLiteral("job"), QStringLiteral("jobs"));
    if (links.invoices > 0)
        parts << countText(links.invoices, QStringLiteral("invoice"), QStringLiteral("invoices"));
    if (!links.noteIds.isEmpty())
        parts << countText(static_cast<int>(links.noteIds.size()), QStringLiteral("note"), QStringLiteral("notes"));
    message += QStringLiteral("\n\nThey have ") + joinCounts(parts) + QStringLiteral(".");
    if (!links.noteIds.isEmpty())
        message += links.noteIds.size() == 1 ? QStringLiteral(" Their note is deleted with them.")
                                             : QStringLiteral(" Their notes are deleted with them.");
    if (links.invoices > 0)
        message += QStringLiteral(" Invoices are always kept.");
    return message;
}

QString clientCascadeText(const ClientLinks& links)
{
    QStringList parts;
    if (!links.propertyIds.isEmpty())
        parts << countText(static_cast<int>(links.propertyIds.size()), QStringLiteral("property"),
                           QStringLiteral("properties"));
    if (!links.jobIds.isEmpty())
        parts << countText(static_cast<int>(links.jobIds.size()), QStringLiteral("job"), QStringLiteral("jobs"));
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Also delete their ") + joinCounts(parts) + QStringLiteral(" (invoices are kept)");
}

ClientFigures clientFigures(const QString& clientId, const std::vector<PropertyPtr>& properties,
                            const std::vector<JobPtr>& jobs, const std::vector<InvoicePtr>& invoices)
{
    ClientFigures figures;
    for (const PropertyPtr& property : properties)
        if (property->clientId == clientId)
            ++figures.propertyCount;
    // Jobs that are neither completed, scheduled nor assigned count in the total alone, so the two
    // smaller figures need not add up to it.
    for (const JobPtr& job : jobs) {
        if (job->clientId != clientId)
            continue;
        ++figures.totalJobs;
        if (job->status == JobStatus::completed)
            ++figures.completedJobs;
        else if (job->status == JobStatus::scheduled || job->status == JobStatus::assigned)
            ++figures.scheduledJobs;
    }
    // Sums of the amounts as shown, in cents.
    std::int64_t revenue = 0;
    // Integer cents add up exactly, whereas doubles drift: 0.1 + 0.2 is not quite 0.3.
    std::int64_t outstanding = 0;
    for (const InvoicePtr& invoice : invoices) {
        if (invoice->clientId != clientId)
            continue;
        // A paid invoice adds its full total to revenue, a cancelled one adds to neither sum, and
        // the rest, drafts included, add what is still due.
        if (invoice->status == InvoiceStatus::paid)
            revenue += toCents(invoice->total);
        else if (invoice->status != InvoiceStatus::cancelled)
            outstanding += invoice->amountDueCents();
    }
    figures.revenue = fromCents(revenue);
    figures.outstanding = fromCents(outstanding);
    return figures;
}

QString revenueText(double revenue)
{
    return formatMoney(revenue, 2);
}

QString outstandingText(double outstanding)
{
    // Rounded before formatting, so no fraction is left for formatMoney to round by a rule of its
    // own: 150.5 becomes 151 and -12.5 becomes -13.
    return formatMoney(std::round(outstanding), 0);
}

std::vector<PropertyPtr> propertiesOfClient(const std::vector<PropertyPtr>& properties, const QString& clientId)
{
    std::vector<PropertyPtr> out;
    for (const PropertyPtr& property : properties)
        if (property->clientId == clientId)
            out.push_back(property);
    return out;
}

std::vector<JobPtr> jobsOfClient(const std::vector<JobPtr>& jobs, const QString& clientId)
{
    std::vector<JobPtr> out;
    for (const JobPtr& job : jobs)
        if (job->clientId == clientId)
            out.push_back(job);
    return out;
}

std::vector<InvoicePtr> invoicesOfClient(const std::vector<InvoicePtr>& invoices, const QString& clientId)
{
    std::vector<InvoicePtr> out;
    for (const InvoicePtr& invoice : invoices)
        if (invoice->clientId == clientId)
            out.push_back(invoice);
    return out;
}

QString clientJobTitle(const Job& job)
{
    return job.jobNumber + QStringLiteral(" - ") + enumName(job.serviceType);
}

QString clientInvoiceSubtitle(const Invoice& invoice)
{
    return QStringLiteral("Due: ") + DateFormat::format(skeleton::yMMMd, invoice.dueDate) + QStringLiteral(" | ") +
           formatMoney(invoice.total, 2);
}

ColorRole clientInvoiceColor(InvoiceStatus status)
{
    switch (status) {
    case InvoiceStatus::paid:
        return ColorRole::success;
    case InvoiceStatus::overdue:
        return ColorRole::danger;
    case InvoiceStatus::draft:
        return ColorRole::textMuted;
    // Because of this default, a status added to the enum later gets the accent colour without a
    // compiler warning.
    default:
        return ColorRole::accent;
    }
}

QString noteDateText(const Note& note)
{
    QString text = formatDateAndTime(note.createdAt);
    // Strictly later: a note whose two times are equal shows no edited part.
    if (note.updatedAt > note.createdAt)
        text += QStringLiteral(" \u00B7 edited ") + formatDateAndTime(note.updatedAt);
    return text;
}

} // namespace brightwick
