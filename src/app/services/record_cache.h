#pragma once
// Reads the records of one collection and keeps each decoded record for as long as its stored text is
// unchanged, so that reloading a large collection after one change decodes only that change.
// A stored value that does not read as a record is passed over: it stays stored as it is, and the
// load reports how many were passed over and the first error.

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/storage/storage_service.h"

namespace brightwick {

template <typename T>
using RecordPtr = std::shared_ptr<const T>;

template <typename T>
struct RecordLoad {
    std::vector<RecordPtr<T>> records; // in id order until the caller sorts them
    int skipped = 0;
    QString firstError;
};

// Decodes the stored text of a record; the message of a failure names the record.
template <typename T>
RecordPtr<T> decodeRecord(const QString& collection, const std::string& id, const std::string* text)
{
    try {
        if (!text)
            throw RecordDecodeError("the stored value is not text");
        return std::make_shared<const T>(T::fromJson(StorageService::decode(*text)));
    } catch (const std::exception& e) {
        throw RecordDecodeError(QString(collection + "/" + QString::fromStdString(id) + ": ").toStdString() +
                                e.what());
    }
}

template <typename T>
class RecordCache final {
public:
    RecordCache(StorageService& store, QString collection) : m_store(store), m_collection(std::move(collection)) {}

    StorageService& store() const { return m_store; }
    const QString& collection() const { return m_collection; }

    RecordLoad<T> loadAll()
    {
        RecordLoad<T> out;
        ++m_generation;
        out.records.reserve(m_store.count(m_collection));
        m_store.forEachEntry(m_collection, [&](const std::string& id, const std::string* text, std::uint64_t version) {
            auto it = m_cache.find(id);
            if (it == m_cache.end())
                it = m_cache.emplace(id, Cached{}).first;
            Cached& cached = it->second;
            if (cached.version != version || version == 0) {
                cached.version = version;
                cached.record.reset();
                cached.error.clear();
                try {
                    cached.record = decodeRecord<T>(m_collection, id, text);
                } catch (const std::exception& e) {
                    cached.error = QString::fromUtf8(e.what());
                }
            }
            cached.generation = m_generation;
            if (cached.record) {
                out.records.push_back(cached.record);
            } else {
                if (out.skipped++ == 0)
                    out.firstError = cached.error;
            }
        });
        // Forget records that are no longer stored.
        if (m_cache.size() > out.records.size() + static_cast<std::size_t>(out.skipped)) {
            for (auto it = m_cache.begin(); it != m_cache.end();)
                it = it->second.generation == m_generation ? std::next(it) : m_cache.erase(it);
        }
        return out;
    }

    // The record stored under the id, or nothing; throws RecordDecodeError when it cannot be read.
    std::optional<T> get(const QString& id) const
    {
        const auto text = m_store.getText(m_collection, id);
        if (!text)
            return std::nullopt;
        return *decodeRecord<T>(m_collection, id.toStdString(), &*text);
    }

private:
    struct Cached {
        std::uint64_t version = 0;
        std::uint64_t generation = 0;
        RecordPtr<T> record;
        QString error;
    };

    StorageService& m_store;
    QString m_collection;
    std::unordered_map<std::string, Cached> m_cache;
    std::uint64_t m_generation = 0;
};

} // namespace brightwick
