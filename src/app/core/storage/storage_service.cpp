/*
 * Turns ids, settings and JSON records into the keys and texts of box files, and reads them back.
 * init() opens the boxes, some of them on threads of their own, and each later access reaches its
 * box through boxAt(), which waits for one still opening. A record write builds and checks its
 * keys and texts first, notes the change while the old value is still in the box, then writes, and
 * finally tells the listener unless a MergeScope is alive. The change logs let readers catch up
 * from a mark; a collection rewritten whole has its log emptied, which sends readers back to a
 * full read.
 */
#include "core/storage/storage_service.h"

#include <algorithm>
#include <filesystem>
#include <future>

#include "core/json/bounded_parser.h"
#include "core/json/fast_json.h"
#include "core/json/record_reader.h"
#include "core/time/date_time.h"
#include "platform/documents_folder.h"

namespace brightwick {

namespace {

// The returned view points at the entry's own text, so callers decode or copy it before the box is
// written again. A value that is not text throws here, whereas the visiting functions pass an
// empty view or no text.
std::string_view textOf(const box::BoxEntry& entry)
{
    if (const auto text = entry.text())
        return *text;
    throw RecordDecodeError("The value stored under " + entry.key().display() + " is not text");
}

// The key to store under; throws box::KeyTooLongError.
box::BoxKey keyOf(const QString& id)
{
    return box::BoxKey::text(id.toStdString());
}

// The key to look up: none for an id too long to have been stored.
std::optional<box::BoxKey> lookupKey(const QString& id)
{
    std::string utf8 = id.toStdString();
    // Checked before the key is built, because BoxKey::text throws for a text that does not fit,
    // and callers of this function treat such an id as absent.
    if (!box::BoxKey::fits(utf8))
        return std::nullopt;
    return box::BoxKey::text(std::move(utf8));
}

std::string encodeForStore(const QString& collection, const QString& id, const RecordMap& record)
{
    // The JSON library writes NaN and infinity as null, so without this check such a number would
    // be lost in the stored text with no error.
    if (json::hasNonFiniteNumber(record))
        throw RecordEncodeError(QString(collection + "/" + id).toStdString() +
                                ": a number is not finite (NaN or infinite) and cannot be stored");
    return StorageService::encode(record);
}

// The ids of (id, record) pairs, in their order.
template <typename Records> std::vector<QString> idsOf(const Records& records)
{
    std::vector<QString> ids;
    ids.reserve(records.size());
    for (const auto& record : records)
        ids.push_back(record.first);
    return ids;
}

} // namespace

const QStringList& StorageService::boxNames()
{
    // The position in this list is the index into m_boxes, m_opening and m_openFailures.
    // settingsBox() relies on "settings" being at 0, deletionsBox() on "deletions" being last, and
    // boxFor() on the collections lying between them.
    static const QStringList names{"settings", "clients",  "properties",      "jobs",           "invoices",
                                   "notes",    "cleaners", "service_catalog", "recurring_jobs", "deletions"};
    return names;
}

const QStringList& StorageService::collectionNames()
{
    // Takes indexes 1 to 8 of the ten names, "clients" to "recurring_jobs". A collection's index
    // here is therefore one less than its box index, and adding a box name means adjusting the 8.
    static const QStringList names = boxNames().mid(1, 8);
    return names;
}

// Opens nothing yet. The documents folder is kept by reference and asked for its path in init(),
// so it must still exist then.
StorageService::StorageService(const DocumentsFolder& documents, box::BoxReporter reporter)
    : m_documents(documents), m_reporter(std::move(reporter))
{
}

// A box opening on its own thread: what it gave, set before `done` is ready.
struct StorageService::Opening {
    // Stays null when opening threw, and also when the store was being destroyed before this box
    // was let go.
    std::unique_ptr<box::Box> box;
    std::exception_ptr failure;
    // Declared last and so destroyed first: the last future of a std::async task waits in its
    // destructor for the thread, which may still be writing the two members above.
    std::shared_future<void> done;
};

StorageService::~StorageService()
{
    // A box still opening is waited for (its thread uses this store's reporter); one held back is not
    // opened at all.
    m_closing = true;
    // Comes after m_closing is set, so that threads still held back wake, see the flag and return
    // without opening. Without the release they would wait forever, and so would the loop below.
    openApart();
    for (const auto& opening : m_opening)
        if (opening)
            opening->done.wait();
}

void StorageService::openApart() const
{
    // The exchange lets just one caller set the promise, whichever thread comes first; setting it
    // a second time would throw std::future_error.
    if (!m_released.exchange(true))
        m_release.set_value();
}

void StorageService::init()
{
    init(OpenOptions{});
}

void StorageService::init(const OpenOptions& options)
{
    // The options of a second call are ignored once the store is open. After a failed init() the
    // flag is still false, so the call can be repeated.
    if (m_initialized)
        return;
    m_directory = m_documents.path();
    if (m_directory.isEmpty())
        throw box::BoxIoError("The documents folder is not known on this system", {});
    // Large boxes (ten years of jobs) open on threads of their own while this one opens the others:
    // reading and checking them is most of the time before the window can paint.
    const std::filesystem::path dir(m_directory.toStdString());
    const auto count = static_cast<std::size_t>(boxNames().size());
    std::vector<std::shared_ptr<Opening>> apart(count);
    m_release = std::promise<void>(); // a new one after a failed init, whose openings were all waited for
    // Goes with the new promise: a flag left true by an earlier openApart() would keep this
    // promise from being set, and the threads waiting for it would not start.
    m_released = false;
    const std::shared_future<void> released = m_release.get_future().share();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = boxNames()[static_cast<qsizetype>(i)].toStdString();
        std::error_code error;
        const auto bytes = std::filesystem::file_size(dir / (name + box::kBoxExtension), error);
        // A file whose size cannot be read, such as one that does not exist yet, is left to the
        // calling thread. The default threshold is 16 << 20 = 16777216 bytes, and a file of
        // exactly that size opens apart.
        if (error || bytes < options.apartFrom)
            continue;
        auto opening = std::make_shared<Opening>();
        // std::launch::async makes the thread start here; a deferred task would run only when
        // waited for. Each thread has its own copy of the shared future and stops at
        // released.wait() until openApart() is called.
        opening->done = std::async(std::launch::async, [opening = opening.get(), this, dir, name, released,
                                                        before = options.beforeOpeningApart] {
                            released.wait();
                            if (m_closing)
                                return;
                            try {
                                // Called inside the try, so an exception from the hook counts as a
                                // failure to open this box.
                                if (before)
                                    before(name);
                                opening->box = box::Box::open(dir, name, m_reporter);
                            } catch (...) {
                                // Kept beside the box instead of leaving the thread, so that
                                // init() can compare it with other failures and boxAt() can throw
                                // it again at each use.
                                opening->failure = std::current_exception();
                            }
                        }).share();
        apart[i] = std::move(opening);
    }
    // holdApart has an effect only without waitForAll: waiting for boxes that are still held back
    // would not end.
    if (options.waitForAll || !options.holdApart)
        openApart();
    std::vector<std::unique_ptr<box::Box>> boxes(count);
    std::exception_ptr failure;
    // The value count stands for no failure, so a failure at any index is smaller and takes its
    // place.
    std::size_t failedAt = count;
    for (std::size_t i = 0; i < count && !failure; ++i) {
        if (apart[i])
            continue;
        try {
            boxes[i] = box::Box::open(dir, boxNames()[static_cast<qsizetype>(i)].toStdString(), m_reporter);
        } catch (...) {
            failure = std::current_exception(); // no further box is opened here, as when opening in order
            failedAt = i;
        }
    }
    // A failure comes this way even without waitForAll. The threads write into the Opening objects
    // and use this store's reporter, so they are released and waited for before the exception
    // leaves. The boxes that did open are then closed with the local vector.
    if (options.waitForAll || failure) {
        openApart();
        for (std::size_t i = 0; i < count; ++i) {
            if (!apart[i])
                continue;
            apart[i]->done.wait();
            // If "notes" (5) failed above and "jobs" (3) failed on its thread, 3 < 5 makes the
            // failure of "jobs" the one thrown. A failure of "service_catalog" (7) would be passed
            // over.
            if (apart[i]->failure && i < failedAt) { // the failure that comes first in opening order
                failure = apart[i]->failure;
                failedAt = i;
            }
            boxes[i] = std::move(apart[i]->box);
            apart[i].reset();
        }
        if (failure)
            std::rethrow_exception(failure);
    }
    // The members are filled only from here on, when no failure is left to throw, so a failed
    // init() leaves the store not open.
    m_boxes = std::move(boxes);
    m_openFailures.assign(count, {});
    m_opening = std::move(apart);
    m_changeLogs.assign(static_cast<std::size_t>(collectionNames().size()), {});
    // Counts the boxes still left to their threads, which is 0 after waitForAll because each entry
    // was reset. The release pairs with the acquire loads in boxAt() and isOpening().
    m_stillOpening.store(static_cast<int>(std::count_if(m_opening.begin(), m_opening.end(),
                                                        [](const auto& opening) { return opening != nullptr; })),
                         std::memory_order_release);
    m_initialized = true;
}

box::Box& StorageService::boxAt(std::size_t index) const
{
    if (!m_initialized)
        throw StoreNotOpenError("The store is not open");
    // While the count is above zero, m_boxes and its companions may change under another thread
    // and are read under the mutex. Once it is zero they stay as they are, and the acquire load
    // makes the last changes visible, so the path below needs no lock.
    if (m_stillOpening.load(std::memory_order_acquire) > 0) {
        std::shared_ptr<Opening> opening;
        {
            const std::lock_guard lock(m_openMutex);
            // The shared pointer is copied under the lock but waited on outside it, so that a slow
            // box does not hold up threads using other boxes. The copy also keeps the Opening
            // alive if another thread resets the entry meanwhile.
            opening = m_opening[index];
        }
        if (opening) {
            // Lets go of all the boxes held back, not just this one; without it a use of a held
            // box would wait for a thread that has not been allowed to start.
            openApart();
            opening->done.wait();
            const std::lock_guard lock(m_openMutex);
            // Several threads may have waited for the same box. The first to get here takes the
            // result and resets the entry; the others find it changed and skip this, as a second
            // move would overwrite the box with null and count it twice.
            if (m_opening[index] == opening) {
                m_boxes[index] = std::move(opening->box);
                m_openFailures[index] = opening->failure;
                m_opening[index].reset();
                m_stillOpening.fetch_sub(1, std::memory_order_release);
            }
        }
        const std::lock_guard lock(m_openMutex);
        if (m_openFailures[index])
            std::rethrow_exception(m_openFailures[index]);
        return *m_boxes[index];
    }
    // With nothing left opening, a null box means that opening it failed, and its exception was
    // kept at the same index.
    if (!m_boxes[index])
        std::rethrow_exception(m_openFailures[index]);
    return *m_boxes[index];
}

std::size_t StorageService::mapLoadedBytes()
{
    std::size_t mapped = 0;
    // Boxes still opening are put into m_boxes by other threads, so the loop runs only once the
    // vector has settled.
    if (!m_initialized || isOpening())
        return mapped;
    for (const auto& box : m_boxes)
        if (box && box->mapLoadedBytes())
            ++mapped;
    return mapped;
}

void StorageService::finishOpening() const
{
    if (!m_initialized)
        throw StoreNotOpenError("The store is not open");
    std::exception_ptr first;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        // Each failure is caught so that the loop goes on to wait for the boxes after it; the
        // first one caught is also the first in opening order.
        try {
            (void)boxAt(i);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

box::Box& StorageService::boxFor(const QString& collection) const
{
    const auto index = collectionNames().indexOf(collection);
    // "settings" and "deletions" are refused here as well, since they are not collections; their
    // boxes are reached only through their own functions.
    if (index < 0)
        throw UnknownCollectionError("Unknown collection: " + collection.toStdString());
    // The box list begins with "settings", hence the shift by one: "clients" is collection 0 and
    // box 1, "recurring_jobs" collection 7 and box 8.
    return boxAt(static_cast<std::size_t>(index) + 1);
}

box::Box& StorageService::settingsBox() const
{
    return boxAt(0);
}

box::Box& StorageService::deletionsBox() const
{
    // Before init() the size is 0 and the subtraction wraps to a huge index, but boxAt() throws
    // StoreNotOpenError before using it.
    return boxAt(m_boxes.size() - 1);
}

std::string StorageService::encode(const RecordMap& record)
{
    // An indent of -1 gives one line without blanks, and false leaves non-ASCII characters as
    // UTF-8. Bytes that are not valid UTF-8 become the replacement character, where the library's
    // default would throw.
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

RecordMap StorageService::decode(std::string_view text)
{
    RecordMap map;
    try {
        map = json::parseText(text);
    } catch (const json::JsonTextError& e) {
        // Changed into the store's own error, so that callers such as goesBack() have one type to
        // catch for a value that cannot be read.
        throw RecordDecodeError(e.what());
    }
    if (!map.is_object())
        throw RecordDecodeError("The stored value is not a JSON object");
    return map;
}

std::vector<RecordMap> StorageService::getAll(const QString& collection) const
{
    const auto entries = boxFor(collection).entries();
    std::vector<RecordMap> out;
    out.reserve(entries.size());
    // One value that is not text, or not a JSON object, ends the whole read with
    // RecordDecodeError; no record is left out silently.
    for (const box::BoxEntry& entry : entries)
        out.push_back(decode(textOf(entry)));
    return out;
}

std::optional<RecordMap> StorageService::get(const QString& collection, const QString& id) const
{
    auto text = getText(collection, id);
    if (!text)
        return std::nullopt;
    return decode(*text);
}

std::optional<std::string> StorageService::getText(const QString& collection, const QString& id) const
{
    box::Box& box = boxFor(collection);
    const auto key = lookupKey(id);
    const box::BoxEntry* entry = key ? box.get(*key) : nullptr;
    if (!entry)
        return std::nullopt;
    return std::string(textOf(*entry));
}

StorageService::TextsView StorageService::textsView(const QString& collection) const
{
    const box::Box& box = boxFor(collection);
    TextsView view;
    // Views into the file as it was loaded stay valid through this shared pointer, even if the box
    // drops those bytes later.
    view.keepAlive = box.loadedBytes();
    view.items.reserve(box.size());
    box.forEachEntry([&](const box::BoxEntry& entry) {
        const auto text = entry.text();
        const box::BoxKeyView key = entry.key();
        if (!text || !key.isText)
            return;
        // An entry that owns its frame does not lie in the loaded bytes, so its id and text are
        // copied. The copies sit in a deque because adding to it does not move the strings already
        // there, which the views in items point into; a vector could move them.
        if (entry.ownsFrame()) {
            view.copies.emplace_back(key.text);
            const std::string_view id = view.copies.back();
            view.copies.emplace_back(*text);
            view.items.push_back({id, view.copies.back(), entry.version()});
        } else {
            view.items.push_back({key.text, *text, entry.version()});
        }
    });
    return view;
}

void StorageService::installDecoded(const QString& collection, const std::type_info& type,
                                    std::span<const Decoded> decoded)
{
    const box::Box& box = boxFor(collection);
    for (const Decoded& item : decoded) {
        const box::BoxEntry* entry = box.find(box::BoxKeyView{true, 0, item.id});
        if (!entry || entry->version() != item.version)
            continue; // replaced or deleted meanwhile: a reader decodes it when it reads it
        box::DecodedSlot& slot = entry->decoded();
        // A slot that already has this type keeps its object, so that what noteChange() later
        // hands out as the earlier value is still the one readers took from the slot.
        if (slot.type == &type)
            continue;
        // The type is set even when the value is empty: a failed decoding is kept too, with its
        // error, and a later call for the same type does not replace it.
        slot.type = &type;
        slot.value = item.value;
        slot.error = item.error;
    }
}

std::optional<std::string_view> StorageService::textView(const QString& collection, std::string_view id) const
{
    box::Box& box = boxFor(collection);
    // The key view below is made straight from the id, without going through BoxKey, so the length
    // is checked here.
    if (!box::BoxKey::fits(id))
        return std::nullopt;
    const box::BoxEntry* entry = box.find(box::BoxKeyView{true, 0, id});
    if (!entry)
        return std::nullopt;
    return entry->text().value_or(std::string_view());
}

void StorageService::forEachText(const QString& collection,
                                 const std::function<void(std::string_view, std::string_view)>& visit) const
{
    for (const box::BoxEntry& entry : boxFor(collection).entries()) {
        const box::BoxKeyView key = entry.key();
        // A key that is not text is shown to the visitor in its display form; forEachTextAfter()
        // passes an empty id for it instead.
        if (key.isText)
            visit(key.text, entry.text().value_or(std::string_view()));
        else
            visit(key.display(), entry.text().value_or(std::string_view()));
    }
}

std::optional<std::string>
StorageService::forEachTextAfter(const QString& collection, const std::optional<std::string>& after, std::size_t limit,
                                 const std::function<void(std::string_view, std::string_view)>& visit) const
{
    const auto entries = boxFor(collection).entries();
    auto it = after ? entries.after(box::BoxKeyView{true, 0, *after}) : entries.begin();
    std::optional<std::string> last;
    // With records a, b, c and a limit of 2, the first call visits a and b and gives "b", the next
    // visits c and gives "c", and the third visits nothing and gives none. A limit of 0 also gives
    // none, which a caller would take for the end.
    for (; it != entries.end() && limit > 0; ++it, --limit) {
        const box::BoxKeyView key = it->key();
        visit(key.isText ? key.text : std::string_view(), it->text().value_or(std::string_view()));
        // Copied, because the caller may write to the collection before asking for the next part,
        // and the view would not outlast that.
        last = std::string(key.text);
    }
    if (!last)
        return std::nullopt;
    return last;
}

void StorageService::forEachEntry(
    const QString& collection,
    const std::function<void(std::string_view, std::optional<std::string_view>, std::uint64_t)>& visit) const
{
    for (const box::BoxEntry& entry : boxFor(collection).entries())
        visit(entry.key().text, entry.text(), entry.version());
}

void StorageService::forEachDecoded(
    const QString& collection,
    const std::function<void(std::string_view, std::optional<std::string_view>, box::DecodedSlot&)>& visit) const
{
    for (const box::BoxEntry& entry : boxFor(collection).entries())
        visit(entry.key().text, entry.text(), entry.decoded());
}

std::size_t StorageService::count(const QString& collection) const
{
    return boxFor(collection).size();
}

StorageService::ChangeLog& StorageService::changeLogOf(const QString& collection) const
{
    (void)boxFor(collection); // an unknown collection or a store not open throws
    // The index cannot be -1 here, since boxFor() has thrown for an unknown name. It is used
    // without the shift by one, as only collections have a log.
    return m_changeLogs[static_cast<std::size_t>(collectionNames().indexOf(collection))];
}

void StorageService::noteChange(const QString& collection, const box::Box& box, const QString& id,
                                const box::BoxKey& key)
{
    ChangeLog& log = changeLogOf(collection);
    RecordChange change{id, nullptr, nullptr};
    // Has to run before the box is written: afterwards the key leads to the new value, and the
    // decoded form that readers hold could no longer be named.
    if (const box::BoxEntry* entry = box.get(key))
        if (const box::DecodedSlot* slot = entry->decodedIfAny(); slot && slot->value) {
            change.beforeType = slot->type;
            change.before = slot->value;
        }
    log.changes.push_back(std::move(change));
    ++log.next;
    // Dropping the oldest change moves the first usable mark by itself, as changesSince() works it
    // out from next and the size. After 2049 changes next is 2050 and 2048 are kept, so the oldest
    // mark is 2.
    if (log.changes.size() > kChangesKept)
        log.changes.pop_front();
}

template <typename Ids>
void StorageService::noteChanges(const QString& collection, const box::Box& box, const Ids& ids,
                                 const std::vector<box::BoxWrite>& batch)
{
    // A larger batch would push its own first changes out of the log, so the log is emptied at
    // once. A batch of exactly 2048 is still noted.
    if (batch.size() > kChangesKept) {
        forgetChanges(collection);
        return;
    }
    std::size_t i = 0;
    // ids and batch run in step, so callers must build both in the same order and length. The ids
    // are plain strings for removals and the first halves of pairs for writes.
    for (const auto& id : ids) {
        if constexpr (std::is_same_v<std::decay_t<decltype(id)>, QString>)
            noteChange(collection, box, id, batch[i].key);
        else
            noteChange(collection, box, id.first, batch[i].key);
        ++i;
    }
}

void StorageService::forgetChanges(const QString& collection)
{
    ChangeLog& log = changeLogOf(collection);
    log.changes.clear();
    // The counter moves on so that marks taken before fall below knownFrom. With next at 8, a
    // reader holding mark 8 meets knownFrom 9 and gets none, while a mark taken afterwards is 9
    // and gets an empty list.
    log.knownFrom = ++log.next;
}

std::uint64_t StorageService::changeMark(const QString& collection) const
{
    return changeLogOf(collection).next;
}

std::optional<std::vector<const StorageService::RecordChange*>> StorageService::changesSince(const QString& collection,
                                                                                             std::uint64_t mark) const
{
    const ChangeLog& log = changeLogOf(collection);
    // The mark of the oldest change kept. With next at 10 and four changes kept it is 6; a mark of
    // 8 then skips two and gives the changes 8 and 9.
    const std::uint64_t oldest = log.next - log.changes.size();
    if (mark < log.knownFrom || mark < oldest || mark > log.next)
        return std::nullopt;
    // The pointers lead into the log itself, so they must be used before further writes push those
    // changes out or forgetChanges() empties it.
    std::vector<const RecordChange*> out;
    out.reserve(static_cast<std::size_t>(log.next - mark));
    for (auto it = log.changes.begin() + static_cast<std::ptrdiff_t>(mark - oldest); it != log.changes.end(); ++it)
        out.push_back(&*it);
    return out;
}

box::DecodedSlot* StorageService::decodedSlot(const QString& collection, std::string_view id,
                                              std::optional<std::string_view>& text) const
{
    box::Box& box = boxFor(collection);
    // When null is returned, here or below, text is left as the caller passed it.
    if (!box::BoxKey::fits(id))
        return nullptr;
    const box::BoxEntry* entry = box.find(box::BoxKeyView{true, 0, id});
    if (!entry)
        return nullptr;
    text = entry->text();
    return &entry->decoded();
}

void StorageService::changedLocally(const QString& collection, const std::vector<QString>& ids, bool rewind)
{
    // Counted even without a listener, and before it is called, so a listener that asks rewinds()
    // sees the new count.
    if (rewind)
        ++m_rewinds;
    if (m_listener)
        m_listener(collection, ids);
}

bool StorageService::goesBack(const box::Box& box, const box::BoxKey& key, const RecordMap& record) const
{
    const box::BoxEntry* entry = box.get(key);
    const auto text = entry ? entry->text() : std::nullopt;
    if (!text)
        return false;
    // Stays empty when the stored value cannot be decoded or has no stamp; storing over such a
    // value does not count as going back.
    std::optional<DateTime> before;
    try {
        before = json::recordStamp(decode(*text));
    } catch (const RecordDecodeError&) {
    }
    const auto after = json::recordStamp(record);
    // Over a record stamped 10:00, one stamped 09:00 or without a stamp goes back, while another
    // stamped 10:00 does not.
    return before && (!after || *after < *before);
}

void StorageService::put(const QString& collection, const QString& id, const RecordMap& record)
{
    box::Box& target = boxFor(collection);
    box::BoxKey key = keyOf(id);
    // Compared while the old record is still stored. A merge's writes skip this, which also saves
    // decoding the old value.
    const bool rewind = isLocal() && goesBack(target, key, record);
    std::string text = encodeForStore(collection, id, record);
    // Follows the encoding, which may refuse the record, so that a refused one leaves no change in
    // the log; it precedes the write, which replaces the old value.
    noteChange(collection, target, id, key);
    target.put(key, std::move(text));
    if (isLocal())
        changedLocally(collection, {id}, rewind);
}

void StorageService::putMany(const QString& collection, const std::vector<std::pair<QString, RecordMap>>& records)
{
    box::Box& target = boxFor(collection);
    std::vector<box::BoxWrite> batch;
    batch.reserve(records.size());
    bool rewind = false;
    for (const auto& [id, record] : records) {
        box::BoxKey key = keyOf(id);
        // Once one record goes back the answer is settled for the batch, and the remaining old
        // values are not decoded.
        rewind = rewind || (isLocal() && goesBack(target, key, record));
        // The whole batch is encoded before the box is touched, so a key or number refused half
        // way through stores nothing.
        batch.push_back({std::move(key), encodeForStore(collection, id, record)});
    }
    noteChanges(collection, target, records, batch);
    target.write(std::move(batch));
    if (isLocal())
        changedLocally(collection, idsOf(records), rewind);
}

void StorageService::putTexts(const QString& collection, const std::vector<std::pair<QString, std::string>>& records)
{
    auto copy = records;
    putTexts(collection, std::move(copy));
}

void StorageService::putTexts(const QString& collection, std::vector<std::pair<QString, std::string>>&& records,
                              WorkThreads* threads, box::Box::Flush flush)
{
    box::Box& target = boxFor(collection);
    std::vector<box::BoxWrite> batch;
    batch.reserve(records.size());
    bool rewind = false;
    for (const auto& [id, text] : records) {
        if (text.empty() || text.front() != '{')
            throw RecordEncodeError(QString(collection + "/" + id).toStdString() + ": not the text of a record");
        box::BoxKey key = keyOf(id);
        if (isLocal() && !rewind)
            rewind = goesBack(target, key, decode(text));
        // In a BoxWrite an empty value means a removal, as in removeMany(), so the loop below has
        // to fill each of these before the batch is written.
        batch.push_back({std::move(key), std::nullopt});
    }
    // Taken over only once every text was found to be one: a refusal leaves the records as they came.
    for (std::size_t i = 0; i < records.size(); ++i)
        batch[i].value = std::move(records[i].second);
    // The texts have been moved out of records by now, but their ids are untouched, and only those
    // are read here and for the listener.
    noteChanges(collection, target, records, batch);
    target.write(std::move(batch), threads, flush);
    if (isLocal())
        changedLocally(collection, idsOf(records), rewind);
}

void StorageService::settleWrites()
{
    if (!m_initialized)
        return;
    std::exception_ptr first;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        box::Box* box = m_boxes[i].get();
        // A null box is one that failed to open or is still opening; it has taken no writes, so
        // there is nothing to settle and no need to wait for it.
        if (!box || !box->unflushed())
            continue;
        try {
            box->settle();
        } catch (...) {
            // The log held the writes that were just undone, so it can no longer be followed. Box
            // i belongs to collection i - 1: a failure of box 3, "jobs", empties the log of
            // collection 2. The first and last boxes have no log.
            if (i > 0 && i + 1 < m_boxes.size())
                forgetChanges(collectionNames()[static_cast<qsizetype>(i - 1)]);
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void StorageService::replaceCollections(const std::vector<CollectionContent>& collections,
                                        const std::vector<std::pair<QString, QString>>& settings)
{
    // Everything that can be refused is refused before the first file is written.
    std::vector<std::pair<box::Box*, std::vector<box::BoxWrite>>> batches;
    batches.reserve(collections.size() + 1);
    for (const CollectionContent& content : collections) {
        std::vector<box::BoxWrite> batch;
        batch.reserve(content.records.size());
        for (const auto& [id, record] : content.records)
            batch.push_back({keyOf(id), encodeForStore(content.collection, id, record)});
        // An unknown collection throws here, still before any file is prepared.
        batches.emplace_back(&boxFor(content.collection), std::move(batch));
    }
    std::vector<box::BoxWrite> settingWrites;
    settingWrites.reserve(settings.size());
    for (const auto& [key, value] : settings)
        settingWrites.push_back({keyOf(key), value.toStdString()});

    // Write and flush every new file; a failure removes them all and changes nothing.
    std::vector<std::pair<box::Box*, box::BoxRewrite>> prepared;
    prepared.reserve(batches.size() + 1);
    // With false the new file holds only the batch, so records not in it are gone. The settings
    // below pass true, which keeps the existing ones and puts the new values over them.
    for (auto& [box, batch] : batches)
        prepared.emplace_back(box, box->prepareRewrite(std::move(batch), false));
    if (!settingWrites.empty())
        prepared.emplace_back(&settingsBox(), settingsBox().prepareRewrite(std::move(settingWrites), true));

    // Put them in place.
    for (const CollectionContent& content : collections)
        forgetChanges(content.collection);
    // The logs were emptied before this loop, so if a rename throws part way, readers of every
    // listed collection still read it whole again.
    for (auto& [box, rewrite] : prepared)
        box->commitRewrite(std::move(rewrite));
    // The empty list of ids tells the listener that the whole collection changed. Settings have no
    // listener and are not reported.
    if (isLocal())
        for (const CollectionContent& content : collections)
            changedLocally(content.collection, {}, true);
}

void StorageService::putManyTogether(const std::vector<CollectionContent>& additions)
{
    std::vector<std::pair<box::Box*, std::vector<box::BoxWrite>>> batches;
    batches.reserve(additions.size());
    // One flag for the whole call: if a record in any collection goes back, a rewind is counted
    // for each collection listed.
    bool rewind = false;
    for (const CollectionContent& content : additions) {
        box::Box& target = boxFor(content.collection);
        std::vector<box::BoxWrite> batch;
        batch.reserve(content.records.size());
        for (const auto& [id, record] : content.records) {
            box::BoxKey key = keyOf(id);
            rewind = rewind || (isLocal() && goesBack(target, key, record));
            batch.push_back({std::move(key), encodeForStore(content.collection, id, record)});
        }
        batches.emplace_back(&target, std::move(batch));
    }
    std::vector<std::pair<box::Box*, box::BoxRewrite>> prepared;
    prepared.reserve(batches.size());
    // Nothing is put in place until each collection has its new file ready, so preparing and
    // committing must stay separate loops.
    for (auto& [box, batch] : batches)
        prepared.emplace_back(box, box->prepareRewrite(std::move(batch), true));
    // A rewrite replaces the files' entries: the lists read these collections whole at their next refresh.
    for (const CollectionContent& content : additions)
        forgetChanges(content.collection);
    for (auto& [box, rewrite] : prepared)
        box->commitRewrite(std::move(rewrite));
    if (isLocal())
        for (const CollectionContent& content : additions)
            changedLocally(content.collection, idsOf(content.records), rewind);
}

void StorageService::remove(const QString& collection, const QString& id)
{
    box::Box& target = boxFor(collection);
    const auto key = lookupKey(id);
    // An absent record ends the call before anything is noted or reported, so the listener does
    // not hear of a removal that did not happen.
    if (!key || !target.get(*key))
        return;
    noteChange(collection, target, id, *key);
    target.remove(*key);
    if (isLocal())
        changedLocally(collection, {id}, true);
}

void StorageService::clear(const QString& collection)
{
    box::Box& target = boxFor(collection);
    // Emptied instead of noting each record, so readers with an earlier mark are sent to read the
    // collection whole.
    forgetChanges(collection);
    target.clear();
    if (isLocal())
        changedLocally(collection, {}, true);
}

namespace {

// A deletion is kept under "collection/id"; collection names hold no "/".
std::optional<box::BoxKey> deletionKey(const QString& collection, const QString& id)
{
    // The limit applies to the joined text: "jobs/" takes 5 of the 255 bytes, leaving 250 for the
    // id.
    return lookupKey(collection + QLatin1Char('/') + id);
}

} // namespace

void StorageService::recordDeletions(const std::vector<DeletionRecord>& deletions)
{
    std::vector<box::BoxWrite> batch;
    batch.reserve(deletions.size());
    for (const DeletionRecord& deletion : deletions) {
        (void)boxFor(deletion.collection); // an unknown collection throws
        if (auto key = deletionKey(deletion.collection, deletion.id))
            batch.push_back({std::move(*key), deletion.deletedAt});
    }
    if (batch.empty())
        return;
    // Writes only the notes of deletion; the records themselves are deleted by remove() or
    // removeMany().
    deletionsBox().write(std::move(batch));
    if (isLocal()) {
        // The deleted records' ids, by collection: sync publishes the deletions with them.
        QString collection;
        std::vector<QString> ids;
        for (const DeletionRecord& deletion : deletions) {
            // Reports runs of the same collection, so the order matters: jobs a, jobs b, notes c,
            // jobs d gives three calls, for jobs with a and b, notes with c, and jobs with d.
            if (deletion.collection != collection && !ids.empty()) {
                changedLocally(collection, ids, true);
                ids.clear();
            }
            collection = deletion.collection;
            ids.push_back(deletion.id);
        }
        // The last run has no change of collection after it to report it.
        if (!ids.empty())
            changedLocally(collection, ids, true);
    }
}

std::optional<std::string> StorageService::deletionTime(const QString& collection, const QString& id) const
{
    box::Box& deletions = deletionsBox();
    // With no deletions recorded, the key need not be built at all.
    if (deletions.size() == 0)
        return std::nullopt;
    const auto key = deletionKey(collection, id);
    const box::BoxEntry* entry = key ? deletions.get(*key) : nullptr;
    const auto text = entry ? entry->text() : std::nullopt;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

void StorageService::forgetDeletions(const std::vector<std::pair<QString, QString>>& collectionAndIds)
{
    box::Box& deletions = deletionsBox();
    std::vector<box::BoxWrite> batch;
    // Only deletions that are recorded go into the batch, so forgetting unknown ones writes
    // nothing. The listener is not told and no rewind is counted.
    for (const auto& [collection, id] : collectionAndIds)
        if (auto key = deletionKey(collection, id); key && deletions.get(*key))
            batch.push_back({std::move(*key), std::nullopt});
    if (!batch.empty())
        deletions.write(std::move(batch));
}

void StorageService::forEachDeletion(const std::function<void(const DeletionRecord&)>& visit) const
{
    for (const box::BoxEntry& entry : deletionsBox().entries()) {
        const std::string_view name = entry.key().text;
        // The first slash ends the collection name, so an id may hold slashes of its own:
        // "jobs/a/b" is the id "a/b" in "jobs".
        const auto slash = name.find('/');
        const auto text = entry.text();
        if (slash == std::string_view::npos || !text)
            continue; // not written by this program
        visit(
            DeletionRecord{QString::fromUtf8(name.data(), static_cast<qsizetype>(slash)),
                           QString::fromUtf8(name.data() + slash + 1, static_cast<qsizetype>(name.size() - slash - 1)),
                           std::string(*text)});
    }
}

void StorageService::forEachDeletionText(const std::function<void(std::string_view, std::string_view)>& visit) const
{
    // Keys are passed on unsplit, so one without a slash, which forEachDeletion() leaves out, is
    // visited here.
    for (const box::BoxEntry& entry : deletionsBox().entries())
        if (const auto text = entry.text())
            visit(entry.key().text, *text);
}

std::size_t StorageService::deletionCount() const
{
    return deletionsBox().size();
}

std::uint64_t StorageService::deletionChanges() const
{
    return deletionsBox().changeCount();
}

void StorageService::removeMany(const QString& collection, const std::vector<QString>& ids)
{
    box::Box& target = boxFor(collection);
    std::vector<box::BoxWrite> batch;
    // Grows in step with batch, as noteChanges() needs, and gives the listener just the ids that
    // were found.
    std::vector<QString> removed;
    for (const QString& id : ids)
        if (auto key = lookupKey(id); key && target.get(*key)) {
            batch.push_back({std::move(*key), std::nullopt});
            removed.push_back(id);
        }
    if (batch.empty())
        return;
    noteChanges(collection, target, removed, batch);
    target.write(std::move(batch));
    if (isLocal())
        changedLocally(collection, removed, true);
}

std::optional<QString> StorageService::getSetting(const QString& key) const
{
    box::Box& settings = settingsBox();
    const auto boxKey = lookupKey(key);
    const box::BoxEntry* entry = boxKey ? settings.get(*boxKey) : nullptr;
    if (!entry)
        return std::nullopt;
    // A setting whose value is not text throws RecordDecodeError; only a missing one is answered
    // with none.
    const std::string_view text = textOf(*entry);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void StorageService::setSetting(const QString& key, const QString& value)
{
    // Settings have no change log and no listener, so the value goes straight to the box.
    settingsBox().put(keyOf(key), value.toStdString());
}

void StorageService::setSettings(const std::vector<std::pair<QString, QString>>& values)
{
    std::vector<box::BoxWrite> batch;
    batch.reserve(values.size());
    // All keys are built before the single write, so a name that is too long stores none of the
    // values.
    for (const auto& [key, value] : values)
        batch.push_back({keyOf(key), value.toStdString()});
    settingsBox().write(std::move(batch));
}

void StorageService::removeSetting(const QString& key)
{
    box::Box& settings = settingsBox();
    if (const auto boxKey = lookupKey(key))
        settings.remove(*boxKey);
}

QMap<QString, QString> StorageService::getAllSettings() const
{
    QMap<QString, QString> out;
    for (const box::BoxEntry& entry : settingsBox().entries()) {
        // One value that is not text makes the whole call throw, so no partial map is returned.
        const std::string_view text = textOf(entry);
        out.insert(QString::fromStdString(entry.key().display()),
                   QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    return out;
}

} // namespace brightwick
