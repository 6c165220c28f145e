#pragma once
// One search over the records of the business: clients (name, business, e-mail, phone and its digits),
// properties (address, city, zip code, name), jobs (number, client, service, date), invoices (number,
// client, amount), cleaners (name, e-mail, phone and its digits) and notes (text).
//
// The index keeps, for each kind, the folded text of its records (providers/search_text.h) in one
// contiguous byte array, fields apart by a separator byte, with per record a 128-bit mask of the byte
// pairs it holds and a 64-bit mask of the first characters of its words. A query is a linear scan over
// the masks that compares text only where the masks allow a match, and each kind keeps the records the
// last query matched, so the next keystroke that extends it scans only those. Jobs, invoices,
// properties and notes match through their client too: their client is a slot number (stable for a
// client id for the life of the index), and the clients that matched mark their slots.
//
// Ranking, best first: a field equal to the query (exact), a field that begins with it (prefix), the
// query at the start of a word (word start), anywhere (substring); then the field (a kind's fields in
// the order above: a name before an e-mail); then the order of the kind's own list. A one-character
// query matches at word starts only. Groups come in the order of their best hit's tier, then in the
// order of the kinds above.
//
// The index follows the six list holders: each change of a list rebuilds that kind's part on a worker
// thread of the index's own, reusing the folded text of every record whose value is the one indexed
// before (a reload keeps unchanged records as the same values), and swaps it in on the event loop;
// updated() then says that results may have changed.

#include <QObject>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "providers/search_text.h"

class QThreadPool;

namespace brightwick {

class ClientListNotifier;
class PropertyListNotifier;
class JobListNotifier;
class InvoiceListNotifier;
class CleanerListNotifier;
class NoteListNotifier;

enum class SearchKind { client, property, job, invoice, cleaner, note };
inline constexpr int kSearchKindCount = 6;

// How well a record matched: lower is better.
enum class MatchTier { exact = 0, prefix = 1, wordStart = 2, substring = 3 };

struct SearchHit {
    SearchKind kind = SearchKind::client;
    std::shared_ptr<const void> record; // a Client, Property, Job, Invoice, Cleaner or Note
    MatchTier tier = MatchTier::substring;
    int field = 0; // the kind's field that matched best (for jobs, invoices, properties and notes
                   // kClientField when it was the client)

    template <typename T> const T& as() const { return *static_cast<const T*>(record.get()); }
    QString id() const;
};

struct SearchGroup {
    SearchKind kind = SearchKind::client;
    std::vector<SearchHit> hits; // best first, at most the cap per group
    int total = 0;               // every match of the kind
};

struct SearchResults {
    std::vector<SearchGroup> groups; // only kinds with a match
    bool empty() const { return groups.empty(); }
};

class SearchIndex final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchIndex)

public:
    static constexpr int kPerGroup = 6;
    static constexpr int kClientField = 7;
    enum class Threading { worker, inline_ }; // inline_: rebuilds run at once on the caller's thread (tests)

    SearchIndex(ClientListNotifier& clients, PropertyListNotifier& properties, JobListNotifier& jobs,
                InvoiceListNotifier& invoices, CleanerListNotifier& cleaners, NoteListNotifier& notes,
                Threading threading = Threading::worker, QObject* parent = nullptr);
    ~SearchIndex() override;

    // The best matches of a typed query, at most `perGroup` a kind. An empty query finds nothing.
    SearchResults search(QStringView typed, int perGroup = kPerGroup);
    // The same with a cap of each kind's own (indexed by SearchKind).
    SearchResults search(QStringView typed, const std::array<int, kSearchKindCount>& perKind);

    // How many records of a kind the index holds now.
    int indexedCount(SearchKind kind) const;
    // The bytes the index holds for its texts, masks and offsets (not the records themselves).
    std::size_t indexedBytes() const;
    // Whether a rebuild is running or waiting.
    bool isBuilding() const;
    // Blocks until the worker is idle, then swaps in what it built (benchmarks and the odd test).
    void finishBuilding();

Q_SIGNALS:
    // A kind's part was replaced: results of an open query may differ.
    void updated();

public:
    struct KindIndex;
    struct Worker;

private:
    struct KindState {
        std::shared_ptr<const KindIndex> index;
        bool building = false;
        bool pending = false;
        std::vector<std::uint32_t> matches; // positions matched by the last query
    };

    void scheduleBuild(SearchKind kind);
    void startBuild(SearchKind kind);
    void install(SearchKind kind, std::shared_ptr<const KindIndex> index);

    std::function<std::function<void()>()> m_snapshots[kSearchKindCount]; // takes a list, gives its build
    std::array<KindState, kSearchKindCount> m_kinds;
    Threading m_threading;
    std::unique_ptr<Worker> m_worker;
    std::unique_ptr<QThreadPool> m_pool;
    // The last query and the indexes it ran over, for the next keystroke that extends it.
    search::Query m_lastQuery;
    std::array<const KindIndex*, kSearchKindCount> m_lastIndexes{};
};

QString searchKindTitle(SearchKind kind); // "Clients", ...

} // namespace brightwick
