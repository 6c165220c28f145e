#pragma once
// The one gateway to the data on disk: ten boxes, eight record collections holding the JSON text of
// record maps under their ids, the settings box holding plain text under setting names, and the
// deletions box remembering which record was deleted when, so that sync can carry deletions.

#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/storage/box.h"

namespace brightwick {

class DocumentsFolder;
class WorkThreads;

using RecordMap = nlohmann::ordered_json;

// A collection name that is not one of the eight ("Unknown collection: " and the name).
class UnknownCollectionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The store was used before `init` opened it.
class StoreNotOpenError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A stored value that is not the JSON text of an object.
class RecordDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A record that cannot be stored: a number in it is NaN or infinite, which JSON cannot hold.
class RecordEncodeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A record deleted on some device: sync carries it so that the other devices delete the record too.
struct DeletionRecord {
    QString collection;
    QString id;
    std::string deletedAt; // the time of the deletion as ISO 8601 text
};

// The whole content of one collection, for StorageService::replaceCollections.
struct CollectionContent {
    QString collection;
    std::vector<std::pair<QString, RecordMap>> records; // a repeated id: the later record is stored
};

class StorageService final {
public:
    static const QStringList& boxNames();        // in opening order, "settings" first, "deletions" last
    static const QStringList& collectionNames(); // the eight record collections

    explicit StorageService(const DocumentsFolder& documents, box::BoxReporter reporter = box::printToStderr);
    ~StorageService();
    StorageService(const StorageService&) = delete;
    StorageService& operator=(const StorageService&) = delete;

    // How init() opens the boxes. A box file of at least `apartFrom` bytes opens on a thread of its own
    // while the calling thread opens the others. Without `waitForAll`, init() returns once the others are
    // open and leaves those opening: the store can be used at once, a use of a box that is still opening
    // waits for it (and throws what opening it threw), and finishOpening() waits for every one of them.
    //
    // With `holdApart` as well, those boxes do not start opening until openApart() is called, so that
    // they do not compete with what the caller does first (painting a window); a use of one before then
    // starts them all.
    struct OpenOptions {
        std::uintmax_t apartFrom = std::uintmax_t{16} << 20;
        bool waitForAll = true;
        bool holdApart = false;
        // Called on a box's own thread before it opens (tests hold an opening back with it).
        std::function<void(const std::string& boxName)> beforeOpeningApart;
    };
    // Opens the ten boxes in the documents folder. Harmless when already open. Throws the first failure
    // in opening order; after a failure no further box is opened (those already opening are waited for).
    void init();
    void init(const OpenOptions& options);
    bool isInitialized() const { return m_initialized; }
    // Starts opening the boxes that init() held back. Harmless when none are held.
    void openApart() const;
    // Whether a box that init() left opening has not been waited for yet.
    bool isOpening() const { return m_stillOpening.load(std::memory_order_acquire) > 0; }
    // Waits for every box that init() left opening and throws the first failure of opening one, in
    // opening order, as init() would have. May be called from any thread, and again: a box that failed to
    // open throws its failure at every use.
    void finishOpening() const;
    // Once the stored records have been read (the lists are loaded): every box keeps the file as opening
    // read it as a mapping of its file from here on (box::Box::mapLoadedBytes), which the system may let go
    // and read back; called again after something read them all, the pages read since go from the
    // program. Nothing for a store still opening. Gives how many boxes are mapped.
    std::size_t mapLoadedBytes();
    QString directory() const { return m_directory; }

    // Ids and setting names are box keys: at most 255 UTF-8 bytes. A longer one is never stored, so
    // reading it answers absent and removing it does nothing, while storing it throws
    // box::KeyTooLongError. Storing a record with a NaN or infinite number throws RecordEncodeError.
    std::vector<RecordMap> getAll(const QString& collection) const;
    std::optional<RecordMap> get(const QString& collection, const QString& id) const;
    void put(const QString& collection, const QString& id, const RecordMap& record);
    // Deletes the record stored under the id; an absent id writes nothing.
    void remove(const QString& collection, const QString& id);
    void clear(const QString& collection);

    // Stores many records with one flush; the bulk paths (sync, backup import, demo data) use it.
    void putMany(const QString& collection, const std::vector<std::pair<QString, RecordMap>>& records);
    // The same for records already encoded (encode(record)): what a sync merge takes in. A text that is
    // not a JSON object is refused (RecordEncodeError) before anything is written.
    void putTexts(const QString& collection, const std::vector<std::pair<QString, std::string>>& records);
    // The same, taking the texts over rather than copying them (the ids stay, the texts are left empty);
    // with threads, the frames of many are encoded on them. Flush::later leaves the flush to
    // settleWrites (records kept elsewhere too: an import's).
    void putTexts(const QString& collection, std::vector<std::pair<QString, std::string>>&& records,
                  WorkThreads* threads = nullptr, box::Box::Flush flush = box::Box::Flush::now);
    // Flushes every write left to be flushed. Those of a box that cannot be flushed are undone (the lists
    // read its collection whole again) and the first such failure is thrown, once every box was tried.
    void settleWrites();
    // Replaces whole collections and stores settings as one change: every new box file is written and
    // flushed first, and only when all are ready are they renamed into place, so a failure of writing
    // (a full disk, a file size limit, a key or a record that cannot be stored) leaves the store exactly
    // as it was. Only a failed rename part way through the last step could leave some replaced.
    void replaceCollections(const std::vector<CollectionContent>& collections,
                            const std::vector<std::pair<QString, QString>>& settings);
    // Adds records to several collections as one change, as replaceCollections does it: each box file is
    // written anew (its live records and the new ones) and flushed, and only when all are ready are they
    // renamed into place. A failure of writing leaves every collection as it was. For imports that must
    // go in whole or not at all (clients with their properties).
    void putManyTogether(const std::vector<CollectionContent>& additions);
    // Visits the stored text of every record in key order, without decoding it.
    void forEachText(const QString& collection,
                     const std::function<void(std::string_view id, std::string_view text)>& visit) const;
    // Visits the stored texts in key order from the first id after `after` (from the first id when none),
    // at most `limit` of them; gives the last id visited, or none when the collection has no more. For
    // readers that go through a large collection in parts, between which the store may change.
    std::optional<std::string>
    forEachTextAfter(const QString& collection, const std::optional<std::string>& after, std::size_t limit,
                     const std::function<void(std::string_view id, std::string_view text)>& visit) const;
    // Visits every stored value in key order with its version (see BoxEntry::version); a value that is
    // not text is visited without a text. The views last until the next write to the collection.
    void forEachEntry(const QString& collection,
                      const std::function<void(std::string_view id, std::optional<std::string_view> text,
                                               std::uint64_t version)>& visit) const;
    // Visits every stored value in key order with the slot where a reader may keep its decoded form.
    void forEachDecoded(const QString& collection,
                        const std::function<void(std::string_view id, std::optional<std::string_view> text,
                                                 box::DecodedSlot& slot)>& visit) const;
    std::optional<std::string> getText(const QString& collection, const QString& id) const;

    // The stored texts of a collection with their versions (BoxEntry::version), in no order, for decoding
    // on another thread: the views stay valid for as long as the result lives, whatever the store does
    // meanwhile. Values that are not text are left out.
    struct TextsView {
        struct Item {
            std::string_view id;
            std::string_view text;
            std::uint64_t version = 0;
        };
        std::vector<Item> items;
        std::shared_ptr<const char[]> keepAlive; // the box file as opening read it
        std::deque<std::string> copies;          // what was written since opening, copied
    };
    TextsView textsView(const QString& collection) const;
    // A decoded form made elsewhere for the value stored under `id`: kept beside the value (its
    // DecodedSlot) when the value is still that version and has no decoded form of that type yet.
    struct Decoded {
        std::string_view id; // as the TextsView gave it: valid while that view lives
        std::uint64_t version = 0;
        std::shared_ptr<const void> value; // empty when it could not be decoded
        std::string error;
    };
    void installDecoded(const QString& collection, const std::type_info& type, std::span<const Decoded> decoded);
    // The stored text as a view, valid until the next write to the collection: none when nothing is
    // stored under the id (or it is too long to be a key), an empty view for a value that is not text.
    std::optional<std::string_view> textView(const QString& collection, std::string_view id) const;
    std::size_t count(const QString& collection) const;

    // ---- What changed in a collection since a mark, for readers that keep a list of its records and
    // bring it up to date with what changed instead of reading it whole (the list holders). Every record
    // written or removed is noted with its id and the decoded form its earlier value had in its slot, if
    // any (the very object a reader took from the slot). The last kChangesKept changes of each collection
    // are kept; clearing or replacing a collection, or writing more than that at once, forgets them.
    static constexpr std::size_t kChangesKept = 2048;
    struct RecordChange {
        QString id;
        const std::type_info* beforeType = nullptr; // the type of `before`, null when there was none
        std::shared_ptr<const void> before;
    };
    // A mark to ask changesSince about later.
    std::uint64_t changeMark(const QString& collection) const;
    // The changes after the mark, oldest first (an id may appear more than once); none when they are not
    // all known any more.
    std::optional<std::vector<const RecordChange*>> changesSince(const QString& collection, std::uint64_t mark) const;
    // The slot of the value stored under the id and its text (none for a value that is not text), or
    // null when nothing is stored under it.
    box::DecodedSlot* decodedSlot(const QString& collection, std::string_view id,
                                  std::optional<std::string_view>& text) const;

    // ---- Deletions, one per collection and id: recording one again replaces its time. A collection
    // and id that together pass a box key's 255 bytes are not recorded.
    void recordDeletions(const std::vector<DeletionRecord>& deletions);
    std::optional<std::string> deletionTime(const QString& collection, const QString& id) const;
    void forgetDeletions(const std::vector<std::pair<QString, QString>>& collectionAndIds);
    void forEachDeletion(const std::function<void(const DeletionRecord&)>& visit) const;
    // The same as stored: the key "collection/id" and the time's text.
    void forEachDeletionText(const std::function<void(std::string_view key, std::string_view deletedAt)>& visit) const;
    std::size_t deletionCount() const;
    // Changes whenever the recorded deletions may have changed (a write or rewrite of their box).
    std::uint64_t deletionChanges() const;
    // Deletes the records stored under the ids with one flush; absent ids are passed over.
    void removeMany(const QString& collection, const std::vector<QString>& ids);

    std::optional<QString> getSetting(const QString& key) const;
    void setSetting(const QString& key, const QString& value);
    void setSettings(const std::vector<std::pair<QString, QString>>& values);
    void removeSetting(const QString& key);
    QMap<QString, QString> getAllSettings() const;

    // ---- Who changed what. Writes are local (the services, backup import, demo data, clearing) unless a
    // MergeScope is alive: then they are a sync merge's. The listener hears of every local change of the
    // record collections and deletions after it is written: the collection and the ids (none when the
    // whole collection was cleared or replaced). Sync publishes what it hears.
    using ChangeListener = std::function<void(const QString& collection, const std::vector<QString>& ids)>;
    void setChangeListener(ChangeListener listener) { m_listener = std::move(listener); }
    class MergeScope final {
    public:
        explicit MergeScope(StorageService& store) : m_store(store) { ++m_store.m_mergeDepth; }
        ~MergeScope() { --m_store.m_mergeDepth; }
        MergeScope(const MergeScope&) = delete;
        MergeScope& operator=(const MergeScope&) = delete;

    private:
        StorageService& m_store;
    };
    // Changes whenever a local change may have left a record older than a version merged before (a
    // collection cleared or replaced, a record deleted, or one stored over a later-dated version): a
    // merge of an unchanged file could then bring something in again.
    std::uint64_t rewinds() const { return m_rewinds; }

    // Encodes a record map compactly, keys in the order the map holds them.
    static std::string encode(const RecordMap& record);
    // Decodes the JSON text of a record map; throws RecordDecodeError unless it is an object nested at
    // most json::kMaxDepth deep.
    static RecordMap decode(std::string_view text);

private:
    struct Opening;
    // The box at `index` of boxNames(), waited for while it opens; throws what opening it threw.
    box::Box& boxAt(std::size_t index) const;
    box::Box& boxFor(const QString& collection) const;
    box::Box& settingsBox() const;
    box::Box& deletionsBox() const;
    bool isLocal() const { return m_mergeDepth == 0; }
    // After a local write: counts a rewind when asked, and tells the listener.
    void changedLocally(const QString& collection, const std::vector<QString>& ids, bool rewind);
    // Whether storing `record` over what is stored under `key` would go back in time.
    bool goesBack(const box::Box& box, const box::BoxKey& key, const RecordMap& record) const;

    struct ChangeLog {
        std::uint64_t next = 1;           // the mark after the newest change
        std::uint64_t knownFrom = 1;      // the first mark whose changes are all known
        std::deque<RecordChange> changes; // marks next - changes.size() .. next - 1
    };
    ChangeLog& changeLogOf(const QString& collection) const;
    // Before writing the key of the collection's box: notes the id with what the key's slot held.
    void noteChange(const QString& collection, const box::Box& box, const QString& id, const box::BoxKey& key);
    // The same for a batch, its writes in the order of the ids (or of the (id, value) pairs).
    template <typename Ids>
    void noteChanges(const QString& collection, const box::Box& box, const Ids& ids,
                     const std::vector<box::BoxWrite>& batch);
    // The collection's changes are no longer all known (cleared, replaced, a write too large to note).
    void forgetChanges(const QString& collection);

    const DocumentsFolder& m_documents;
    box::BoxReporter m_reporter;
    ChangeListener m_listener;
    int m_mergeDepth = 0;
    std::uint64_t m_rewinds = 0;
    QString m_directory;
    mutable std::vector<std::unique_ptr<box::Box>> m_boxes; // in boxNames() order
    // While boxes open on their own threads (in boxNames() order, null once waited for or opened here),
    // and what opening each threw. Guarded by m_openMutex while m_stillOpening is above zero.
    mutable std::promise<void> m_release; // lets the boxes held back open
    mutable std::atomic<bool> m_released{false};
    std::atomic<bool> m_closing{false}; // the boxes not yet opening need not open any more
    mutable std::vector<std::shared_ptr<Opening>> m_opening;
    mutable std::vector<std::exception_ptr> m_openFailures;
    mutable std::mutex m_openMutex;
    mutable std::atomic<int> m_stillOpening{0};
    mutable std::vector<ChangeLog> m_changeLogs; // in collectionNames() order
    bool m_initialized = false;
};

} // namespace brightwick
