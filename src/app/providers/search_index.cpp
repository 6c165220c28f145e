/*
 * Keeps a searchable copy of six kinds of records and answers typed queries from it. When a list
 * changes, its current records are snapshotted on the index's thread, turned into folded text and
 * bit masks by buildKind(), on a one-thread pool or inline, and swapped in by install(), which
 * then announces the update. A finished KindIndex is not modified again, so the builder and the
 * searches can share it without locks. A search goes through the kinds in order, clients first,
 * because a matching client also brings up the properties, jobs, invoices and notes linked to it
 * through a shared slot number.
 */
#include "providers/search_index.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/time/date_format.h"
#include "core/time/money.h"
#include "models/enums.h"
#include "providers/list_notifiers.h"

namespace brightwick {

namespace {

// Stands between the fields of a record. No pair bit is set across it, so the masks describe text
// within single fields.
constexpr char kFieldSeparator = '\x1f';
// Larger than any size of the client rank table, so the bounds check in search() also turns away
// records without a client.
constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
// Higher than every real rank, so std::min can combine it with a match without a special case.
constexpr std::uint8_t kNoRank = 0xFF;

std::uint8_t rankOf(MatchTier tier, int field)
{
    // Tier and field packed into one byte, where lower is better: tier 1 in field 2 gives 10, and
    // 10 / 8 and 10 % 8 give both back. The tier outweighs the field as long as fields stay within
    // 0 to 7.
    return static_cast<std::uint8_t>(static_cast<int>(tier) * 8 + field);
}

// The bit of a pair of folded bytes in the 128-bit pair mask.
inline unsigned pairBit(unsigned char a, unsigned char b)
{
    // The order of the two bytes counts: "ab" gives bit 85, "ba" bit 25. Different pairs can share
    // a bit, so a set bit only says that a pair may be present, while a clear one proves it
    // absent.
    return ((a * 0x9E37u) ^ (b * 0x85EBu + (a >> 3))) & 127u;
}

// The bit of a word's first byte in the 64-bit initials mask.
inline unsigned initialBit(unsigned char byte)
{
    // Letters take bits 0 to 25 and digits 26 to 35, so '7' gives 33. Other bytes share bits 36 to
    // 51 by their low four bits, which can let a record through needlessly but never hides one.
    if (byte >= 'a' && byte <= 'z')
        return byte - 'a';
    if (byte >= '0' && byte <= '9')
        return 26u + (byte - '0');
    return 36u + (byte & 15u);
}

struct Masks {
    std::uint64_t pairs[2] = {0, 0};
    std::uint64_t initials = 0;
};

Masks masksOf(const char* begin, const char* end)
{
    Masks masks;
    // Starting from a separator treats the first byte like the first byte of any later field: it
    // forms no pair with what came before.
    unsigned char previous = static_cast<unsigned char>(kFieldSeparator);
    for (const char* p = begin; p < end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte != static_cast<unsigned char>(kFieldSeparator)) {
            if (previous != static_cast<unsigned char>(kFieldSeparator)) {
                const unsigned bit = pairBit(previous, byte);
                // The upper part of the bit number picks the word and the low six bits the place
                // in it: 85 goes to word 1, bit 21.
                masks.pairs[bit >> 6] |= std::uint64_t{1} << (bit & 63u);
            }
            // Has to agree with the word start test in Needle::rank(); a start missing here would
            // make mayMatch() drop a record that does match.
            if (search::isWordByte(byte) && !search::isWordByte(previous))
                masks.initials |= std::uint64_t{1} << initialBit(byte);
        }
        previous = byte;
    }
    return masks;
}

// The day as the screens write it ("Dec 9, 2026"), made without ICU so that the worker can write it.
QString shownDay(const DateTime& local)
{
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Keeps the table index within 0 to 11 whatever month comes in.
    const int month = std::clamp(local.month(), 1, 12);
    return QStringLiteral("%1 %2, %3").arg(QLatin1String(kMonths[month - 1])).arg(local.day()).arg(local.year());
}

} // namespace

// The folded text of one kind's records, in the order of the kind's list.
struct SearchIndex::KindIndex {
    SearchKind kind = SearchKind::client;
    // The type is erased; `kind` tells what each pointer really is. Holding the records also keeps
    // their addresses from being taken by new ones, which the reuse in buildKind() depends on.
    std::vector<std::shared_ptr<const void>> records;
    std::string text;                 // the records' fields, one after another
    // Record i covers start[i] up to start[i + 1]: two records of 10 and 5 bytes give 0, 10, 15.
    // The other vectors run in step with it, with record i at 2 * i and 2 * i + 1 in `pairs`.
    std::vector<std::uint32_t> start; // where each record begins in `text`; one more for the end
    std::vector<std::uint64_t> pairs; // two words a record
    std::vector<std::uint64_t> initials;
    std::vector<std::uint32_t> slots; // the client's slot (clients: their own), or kNoSlot
    std::uint32_t slotCount = 0;      // clients: one more than the highest slot

    std::size_t size() const { return records.size(); }
};

// What rebuilds share; only the thread that builds touches it, one build at a time.
struct SearchIndex::Worker {
    // Entries are never removed, so a client keeps its slot across rebuilds and slots copied from
    // an earlier build stay right.
    QHash<QString, std::uint32_t> slots; // client id -> slot, for the life of the index
    // The builder's own reference to the last build of each kind, so it need not read m_kinds,
    // which belongs to the index's thread.
    std::array<std::shared_ptr<const KindIndex>, kSearchKindCount> built{};

    std::uint32_t slotOf(const QString& clientId)
    {
        const auto it = slots.constFind(clientId);
        if (it != slots.cend())
            return *it;
        // The size before the insert is the next free number, so slots run 0, 1, 2 without gaps.
        // An id seen first on a job gets its slot then, and the client receives the same one when
        // its own list is built.
        const auto slot = static_cast<std::uint32_t>(slots.size());
        slots.insert(clientId, slot);
        return slot;
    }
};

namespace {

// Writes the fields of one record: folded, apart by the separator.
class FieldWriter final {
public:
    explicit FieldWriter(std::string& out) : m_out(out) {}
    void add(QStringView text)
    {
        // An empty text still gets its separator, so the fields after it keep their numbers: a
        // client's phone is field 3 with or without an email.
        if (m_fields++ > 0)
            m_out.push_back(kFieldSeparator);
        search::appendFolded(text, m_out);
    }
    // Puts the digits in a field of their own, which lets the digits of a query match a number
    // however it is punctuated.
    void addDigits(QStringView text)
    {
        if (m_fields++ > 0)
            m_out.push_back(kFieldSeparator);
        m_out += search::digitsOf(text);
    }

private:
    std::string& m_out;
    int m_fields = 0;
};

// The fields of each kind, in rank order; the client of a record that has one counts as field
// SearchIndex::kClientField.
void writeFields(const Client& c, FieldWriter& w)
{
    w.add(c.displayName());
    // Left empty rather than skipped when there is no business name, so that the email stays field
    // 2.
    w.add(c.businessName ? c.fullName() : QString());
    w.add(c.email);
    w.add(c.phone);
    w.addDigits(c.phone);
}
void writeFields(const Property& p, FieldWriter& w)
{
    w.add(p.address);
    w.add(p.city);
    w.add(p.zipCode);
    w.add(p.name);
}
void writeFields(const Job& j, FieldWriter& w)
{
    w.add(j.jobNumber);
    w.add(enumLabel(j.serviceType));
    const DateTime day = j.scheduledDate.toLocal();
    // The day goes in twice, as shown on screen and in ISO form, so that either way of typing it
    // can match.
    w.add(shownDay(day));
    w.add(formatIsoDay(day));
}
void writeFields(const Invoice& i, FieldWriter& w)
{
    w.add(i.invoiceNumber);
    w.add(formatMoney(i.total));
}
void writeFields(const Cleaner& c, FieldWriter& w)
{
    w.add(QString(c.firstName + QLatin1Char(' ') + c.lastName));
    w.add(c.email.value_or(QString()));
    w.add(c.phone.value_or(QString()));
    w.addDigits(c.phone.value_or(QString()));
}
void writeFields(const Note& n, FieldWriter& w)
{
    w.add(n.text);
}

template <typename T> std::uint32_t clientSlotOf(const T& record, SearchIndex::Worker& worker)
{
    // Records with an empty client id get no slot; otherwise they would all share one and look
    // linked to each other.
    if constexpr (std::is_same_v<T, Client>)
        return worker.slotOf(record.id);
    else if constexpr (std::is_same_v<T, Cleaner>)
        return kNoSlot;
    else
        return record.clientId.isEmpty() ? kNoSlot : worker.slotOf(record.clientId);
}

// A record counts as unchanged when the list still holds the same object, and its text, masks and
// slot are then copied instead of made again. A changed record therefore has to arrive as a new
// object, or its old text stays in the index.
template <typename T>
std::shared_ptr<const SearchIndex::KindIndex> buildKind(SearchKind kind, const std::vector<RecordPtr<T>>& list,
                                                        SearchIndex::Worker& worker)
{
    auto next = std::make_shared<SearchIndex::KindIndex>();
    next->kind = kind;
    const std::shared_ptr<const SearchIndex::KindIndex> previous = worker.built[static_cast<int>(kind)];
    QHash<const void*, std::uint32_t> reuse; // a value indexed before -> its position then
    if (previous) {
        reuse.reserve(static_cast<qsizetype>(previous->size()));
        for (std::size_t i = 0; i < previous->size(); ++i)
            reuse.insert(previous->records[i].get(), static_cast<std::uint32_t>(i));
        // Leaves a sixteenth of room for growth, so a small change to the list rarely makes the
        // text reallocate: 1600 bytes reserve 1700.
        next->text.reserve(previous->text.size() + previous->text.size() / 16);
    }
    const std::size_t n = list.size();
    next->records.reserve(n);
    next->start.reserve(n + 1);
    next->pairs.reserve(2 * n);
    next->initials.reserve(n);
    next->slots.reserve(n);
    for (const RecordPtr<T>& record : list) {
        next->start.push_back(static_cast<std::uint32_t>(next->text.size()));
        next->records.push_back(record);
        if (const auto it = reuse.constFind(record.get()); it != reuse.cend()) {
            const std::uint32_t j = *it;
            next->text.append(previous->text, previous->start[j], previous->start[j + 1] - previous->start[j]);
            next->pairs.push_back(previous->pairs[2 * j]);
            next->pairs.push_back(previous->pairs[2 * j + 1]);
            next->initials.push_back(previous->initials[j]);
            next->slots.push_back(previous->slots[j]);
            continue;
        }
        // An offset and not a pointer, because writing the fields may move the text's buffer. The
        // pointers for masksOf() are taken after the last write.
        const std::size_t from = next->text.size();
        FieldWriter writer(next->text);
        writeFields(*record, writer);
        const Masks masks = masksOf(next->text.data() + from, next->text.data() + next->text.size());
        next->pairs.push_back(masks.pairs[0]);
        next->pairs.push_back(masks.pairs[1]);
        next->initials.push_back(masks.initials);
        next->slots.push_back(clientSlotOf(*record, worker));
    }
    // The closing entry gives the last record an end; an empty list gets a single 0.
    next->start.push_back(static_cast<std::uint32_t>(next->text.size()));
    // Can be more than the number of clients, since records of other kinds take slots as well: a
    // single client with slot 4 gives 5.
    if (kind == SearchKind::client)
        for (const std::uint32_t slot : next->slots)
            next->slotCount = std::max(next->slotCount, slot + 1);
    worker.built[static_cast<int>(kind)] = next;
    return next;
}

// What one query looks for in a kind: a needle, its pair mask, and whether it matches at word starts only.
struct Needle {
    // Only a view, so the query string has to outlive the needle.
    std::string_view text;
    std::uint64_t pairs[2] = {0, 0};
    std::uint64_t initial = 0; // one-character needles of a word character: the bit of its initial
    bool wordStartsOnly = false;

    explicit Needle(std::string_view t) : text(t)
    {
        for (std::size_t i = 1; i < t.size(); ++i) {
            const unsigned bit = pairBit(static_cast<unsigned char>(t[i - 1]), static_cast<unsigned char>(t[i]));
            pairs[bit >> 6] |= std::uint64_t{1} << (bit & 63u);
        }
        // A single letter or digit would occur inside nearly every record, so it counts at word
        // starts only and is filtered by initials. Any other single character has no pair bits,
        // passes the filter and is looked for everywhere.
        if (t.size() == 1 && search::isWordByte(static_cast<unsigned char>(t[0]))) {
            wordStartsOnly = true;
            initial = std::uint64_t{1} << initialBit(static_cast<unsigned char>(t[0]));
        }
    }

    bool mayMatch(const SearchIndex::KindIndex& index, std::uint32_t i) const
    {
        if (wordStartsOnly)
            return (index.initials[i] & initial) != 0;
        // Every pair of the needle must have its bit in the record. A false answer rules the
        // record out; a true one may come from pairs sharing a bit, so rank() still reads the
        // text.
        return (index.pairs[2 * i] & pairs[0]) == pairs[0] && (index.pairs[2 * i + 1] & pairs[1]) == pairs[1];
    }

    // The best rank of the needle in record i, or kNoRank.
    std::uint8_t rank(const SearchIndex::KindIndex& index, std::uint32_t i) const
    {
        if (!mayMatch(index, i))
            return kNoRank;
        const char* const begin = index.text.data() + index.start[i];
        const char* const end = index.text.data() + index.start[i + 1];
        const std::string_view record(begin, static_cast<std::size_t>(end - begin));
        std::uint8_t best = kNoRank;
        int field = 0;
        std::size_t fieldStart = 0;
        // Goes through all occurrences, since a later field can hold a better match: for "smith",
        // a first field "smith & co" is a prefix, but a second field "smith" is exact and wins
        // with rank 1.
        for (std::size_t at = record.find(text); at != std::string_view::npos; at = record.find(text, at + 1)) {
            // The field of this occurrence: count the separators since the last one.
            for (std::size_t sep = record.find(kFieldSeparator, fieldStart); sep != std::string_view::npos && sep < at;
                 sep = record.find(kFieldSeparator, fieldStart)) {
                // Occurrences come from left to right, so the field number only moves forward and
                // each separator is counted once.
                ++field;
                fieldStart = sep + 1;
            }
            MatchTier tier;
            if (at == fieldStart) {
                const std::size_t after = at + text.size();
                tier =
                    after == record.size() || record[after] == kFieldSeparator ? MatchTier::exact : MatchTier::prefix;
            } else if (!search::isWordByte(static_cast<unsigned char>(record[at - 1]))) {
                tier = MatchTier::wordStart;
            } else if (wordStartsOnly) {
                continue;
            } else {
                tier = MatchTier::substring;
            }
            // The field is capped one below kClientField, which stays reserved for matches that
            // come through the client.
            best = std::min(best, rankOf(tier, std::min(field, SearchIndex::kClientField - 1)));
            if (best < 8) // exact: nothing can be better in a later field
                break;
        }
        return best;
    }
};

bool linksToClient(SearchKind kind)
{
    // These are the kinds whose slot names another record. A client has a slot too, but it fills
    // the rank table instead of reading it.
    return kind == SearchKind::property || kind == SearchKind::job || kind == SearchKind::invoice ||
           kind == SearchKind::note;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

QString SearchHit::id() const
{
    // as<T>() has to name the type that buildKind() stored for this kind, since the hit holds an
    // untyped pointer.
    switch (kind) {
    case SearchKind::client:
        return as<Client>().id;
    case SearchKind::property:
        return as<Property>().id;
    case SearchKind::job:
        return as<Job>().id;
    case SearchKind::invoice:
        return as<Invoice>().id;
    case SearchKind::cleaner:
        return as<Cleaner>().id;
    case SearchKind::note:
        return as<Note>().id;
    }
    return {};
}

QString searchKindTitle(SearchKind kind)
{
    switch (kind) {
    case SearchKind::client:
        return QStringLiteral("Clients");
    case SearchKind::property:
        return QStringLiteral("Properties");
    case SearchKind::job:
        return QStringLiteral("Jobs");
    case SearchKind::invoice:
        return QStringLiteral("Invoices");
    case SearchKind::cleaner:
        return QStringLiteral("Cleaners");
    case SearchKind::note:
        return QStringLiteral("Notes");
    }
    return {};
}

SearchIndex::SearchIndex(ClientListNotifier& clients, PropertyListNotifier& properties, JobListNotifier& jobs,
                         InvoiceListNotifier& invoices, CleanerListNotifier& cleaners, NoteListNotifier& notes,
                         Threading threading, QObject* parent)
    : QObject(parent), m_threading(threading), m_worker(std::make_unique<Worker>())
{
    if (m_threading == Threading::worker) {
        m_pool = std::make_unique<QThreadPool>();
        // The single thread is also what protects m_worker: two builds never touch its slots and
        // earlier results at once, so it needs no lock.
        m_pool->setMaxThreadCount(1); // builds run one at a time, in the order asked
        // A negative timeout keeps the thread alive between builds.
        m_pool->setExpiryTimeout(-1);
    }
    const auto follow = [this](SearchKind kind, auto& notifier) {
        // Works in two steps: the outer call copies the list on the index's thread, and the
        // function it returns does the slow part wherever it is run. The notifier is held by
        // reference and must live as long as builds are started.
        m_snapshots[static_cast<int>(kind)] = [this, kind, &notifier]() -> std::function<void()> {
            // The list as it is now (shared record values: the worker only reads them).
            auto list = notifier.state();
            return [this, kind, list = std::move(list)] {
                std::shared_ptr<const KindIndex> built = buildKind(kind, list, *m_worker);
                if (m_threading == Threading::inline_)
                    install(kind, std::move(built));
                else
                    QMetaObject::invokeMethod(
                        this, [this, kind, built] { install(kind, built); }, Qt::QueuedConnection);
            };
        };
        connect(&notifier, &ListNotifier::changed, this, [this, kind] { scheduleBuild(kind); });
        // The first build does not wait for a change, so lists that are loaded already become
        // searchable.
        scheduleBuild(kind);
    };
    follow(SearchKind::client, clients);
    follow(SearchKind::property, properties);
    follow(SearchKind::job, jobs);
    follow(SearchKind::invoice, invoices);
    follow(SearchKind::cleaner, cleaners);
    follow(SearchKind::note, notes);
}

SearchIndex::~SearchIndex()
{
    if (m_pool)
        m_pool->waitForDone(); // the worker's last build refers to this index; its swap is dropped with it
}

void SearchIndex::scheduleBuild(SearchKind kind)
{
    KindState& state = m_kinds[static_cast<std::size_t>(kind)];
    // However many changes arrive during a build, they lead to one more build and not one each.
    if (state.building) {
        state.pending = true; // one more build once this one is in: it takes the list as it is then
        return;
    }
    startBuild(kind);
}

void SearchIndex::startBuild(SearchKind kind)
{
    KindState& state = m_kinds[static_cast<std::size_t>(kind)];
    // Set before the work runs: inline, install() is called within work() and clears the flag, so
    // setting it afterwards would leave the kind building forever.
    state.building = true;
    state.pending = false;
    std::function<void()> work = m_snapshots[static_cast<int>(kind)]();
    if (m_threading == Threading::inline_)
        work();
    else
        m_pool->start(std::move(work));
}

void SearchIndex::install(SearchKind kind, std::shared_ptr<const KindIndex> index)
{
    KindState& state = m_kinds[static_cast<std::size_t>(kind)];
    std::shared_ptr<const KindIndex> replaced = std::exchange(state.index, std::move(index));
    if (m_pool && replaced) // a large part is freed on the worker, not between two frames
        m_pool->start([replaced = std::move(replaced)]() mutable { replaced.reset(); });
    // Cleared before the pending build starts, which sets it again. updated() goes out for every
    // build put in place, so a listener may still find isBuilding() true.
    state.building = false;
    if (state.pending)
        startBuild(kind);
    Q_EMIT updated();
}

int SearchIndex::indexedCount(SearchKind kind) const
{
    const auto& index = m_kinds[static_cast<std::size_t>(kind)].index;
    // Zero until the first build of the kind is in place.
    return index ? static_cast<int>(index->size()) : 0;
}

std::size_t SearchIndex::indexedBytes() const
{
    std::size_t bytes = 0;
    // Counts reserved room, not just what is filled, and the pointers to the records but not the
    // records themselves.
    for (const KindState& state : m_kinds)
        if (const KindIndex* index = state.index.get())
            bytes += index->text.capacity() + index->start.capacity() * sizeof(std::uint32_t) +
                     index->pairs.capacity() * sizeof(std::uint64_t) +
                     index->initials.capacity() * sizeof(std::uint64_t) +
                     index->slots.capacity() * sizeof(std::uint32_t) +
                     index->records.capacity() * sizeof(std::shared_ptr<const void>);
    return bytes;
}

bool SearchIndex::isBuilding() const
{
    return std::any_of(m_kinds.begin(), m_kinds.end(), [](const KindState& s) { return s.building; });
}

void SearchIndex::finishBuilding()
{
    // Waiting for the pool finishes only the worker's half; the swap is still queued as an event
    // and is delivered here by hand. That swap may start a pending build, hence the loop. Call it
    // on the index's thread.
    while (isBuilding()) {
        if (m_pool)
            m_pool->waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

SearchResults SearchIndex::search(QStringView typed, int perGroup)
{
    std::array<int, kSearchKindCount> caps{};
    caps.fill(perGroup);
    return search(typed, caps);
}

// The caps limit the hits returned for each kind, while a group's total still counts every match.
// A negative cap counts as 0.
SearchResults SearchIndex::search(QStringView typed, const std::array<int, kSearchKindCount>& perKind)
{
    const search::Query query = search::makeQuery(typed);
    SearchResults results;
    // Forgetting the last query and its matches makes the next search look through everything
    // again.
    if (query.empty()) {
        m_lastQuery = {};
        for (KindState& state : m_kinds)
            state.matches.clear();
        return results;
    }
    // The next keystroke of the same query only looks among what the last one matched.
    const bool extends = m_lastQuery.text.size() >= 2 && startsWith(query.text, m_lastQuery.text) &&
                         query.digits.empty() == m_lastQuery.digits.empty() &&
                         startsWith(query.digits, m_lastQuery.digits);
    const Needle text(query.text);
    // The digits get a needle of their own only when they differ from the typed text; otherwise
    // the same search would run twice.
    const std::optional<Needle> digits = query.digits.empty() || query.digits == query.text
                                             ? std::nullopt
                                             : std::optional<Needle>(std::in_place, query.digits);

    const KindIndex* clientIndex = m_kinds[static_cast<int>(SearchKind::client)].index.get();
    // One rank for each client slot, filled during the client pass and read by the linked kinds.
    // Without a client index it is empty, and nothing matches through a client.
    std::vector<std::uint8_t> clientRanks(clientIndex ? clientIndex->slotCount : 0, kNoRank);
    // Worked out before the loop, which overwrites m_lastIndexes.
    const bool clientsSame = clientIndex == m_lastIndexes[static_cast<int>(SearchKind::client)];

    // The client kind must come before the linked kinds in SearchKind, or they would read ranks
    // that are not filled yet.
    for (int k = 0; k < kSearchKindCount; ++k) {
        const auto kind = static_cast<SearchKind>(k);
        KindState& state = m_kinds[static_cast<std::size_t>(k)];
        const KindIndex* index = state.index.get();
        const bool linked = linksToClient(kind);
        // Kept positions mean something only in the index they were taken from, and linked matches
        // also depend on the clients. The last query needs two bytes or more because a single
        // letter matches word starts only: "a" leaves out "bank", which "an" has to find.
        const bool narrow = extends && index == m_lastIndexes[static_cast<std::size_t>(k)] && (!linked || clientsSame);
        const auto cap = static_cast<std::size_t>(std::max(perKind[static_cast<std::size_t>(k)], 0));
        std::vector<std::uint32_t> matches;
        std::vector<std::pair<std::uint8_t, std::uint32_t>> top; // (rank, position), best first
        // One more than the cap, because an entry is inserted before the worst is dropped.
        top.reserve(cap + 1);
        int total = 0;
        const auto visit = [&](std::uint32_t i) {
            std::uint8_t rank = text.rank(*index, i);
            if (digits)
                rank = std::min(rank, digits->rank(*index, i));
            if (linked) {
                const std::uint32_t slot = index->slots[i];
                // Takes over the client's tier but the last field number, so within a tier a
                // record's own match comes first. The bounds check also covers clients that are
                // newer than the client index.
                if (slot < clientRanks.size() && clientRanks[slot] != kNoRank)
                    rank = std::min(rank, rankOf(static_cast<MatchTier>(clientRanks[slot] / 8), kClientField));
            }
            if (rank == kNoRank)
                return;
            // Positions stay in ascending order, so a narrowed search visits records in the same
            // order as a full one and breaks ties alike.
            matches.push_back(i);
            ++total;
            if (kind == SearchKind::client && index->slots[i] < clientRanks.size())
                clientRanks[index->slots[i]] = rank;
            // A full list takes only a strictly better rank, and the test on cap keeps back() from
            // being called on an empty list.
            if (top.size() < cap || (cap > 0 && rank < top.back().first)) {
                // Inserts after equal ranks, so ties keep the list's order. With a cap of 2 and
                // ranks 8 and 10, another 8 goes between them and the 10 drops out.
                const auto at = std::upper_bound(top.begin(), top.end(), rank,
                                                 [](std::uint8_t r, const auto& entry) { return r < entry.first; });
                top.insert(at, {rank, i});
                if (top.size() > cap)
                    top.pop_back();
            }
        };
        if (index) {
            if (narrow) {
                for (const std::uint32_t i : state.matches)
                    visit(i);
            } else {
                const auto size = static_cast<std::uint32_t>(index->size());
                for (std::uint32_t i = 0; i < size; ++i)
                    visit(i);
            }
        }
        // Stored even when nothing matched, ahead of the early continue, so a longer query can
        // narrow down from an empty result as well.
        state.matches = std::move(matches);
        m_lastIndexes[static_cast<std::size_t>(k)] = index;
        if (total == 0)
            continue;
        SearchGroup group{kind, {}, total};
        group.hits.reserve(top.size());
        for (const auto& [rank, i] : top)
            group.hits.push_back({kind, index->records[i], static_cast<MatchTier>(rank / 8), rank % 8});
        results.groups.push_back(std::move(group));
    }
    m_lastQuery = query;
    // Groups in the order of their best tier; kinds keep their order among equals.
    std::stable_sort(results.groups.begin(), results.groups.end(), [](const SearchGroup& a, const SearchGroup& b) {
        // With a cap of 0 a group has a total but no hits, so there is no first hit to read a tier
        // from.
        const auto best = [](const SearchGroup& g) { return g.hits.empty() ? 4 : static_cast<int>(g.hits[0].tier); };
        return best(a) < best(b);
    });
    return results;
}

} // namespace brightwick
