#pragma once
// Reads the records of one collection and keeps each decoded record beside its stored text for as long
// as that text is unchanged, so that reloading a large collection after one change decodes only that
// change.
// A stored value that does not read as a record is passed over: it stays stored as it is, and the
// load reports how many were passed over and the first error.

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/storage/storage_service.h"

namespace brightwick {

template <typename T> using RecordPtr = std::shared_ptr<const T>;

template <typename T> struct RecordLoad {
    std::vector<RecordPtr<T>> records; // in id order until the caller sorts them
    int skipped = 0;
    QString firstError;
};

// Decodes the stored text of a record; the message of a failure names the record.
template <typename T>
RecordPtr<T> decodeRecord(const QString& collection, std::string_view id, std::optional<std::string_view> text)
{
    try {
        if (!text)
            throw RecordDecodeError("the stored value is not text");
        return std::make_shared<const T>(T::fromJson(StorageService::decode(*text)));
    } catch (const std::exception& e) {
        throw RecordDecodeError(
            QString(collection + "/" + QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())) + ": ")
                .toStdString() +
            e.what());
    }
}

template <typename T> class RecordCache final {
public:
    RecordCache(StorageService& store, QString collection) : m_store(store), m_collection(std::move(collection)) {}

    StorageService& store() const { return m_store; }
    const QString& collection() const { return m_collection; }

    // Every readable record in id order. A record is decoded once and kept beside its stored text until
    // that text is replaced or deleted.
    RecordLoad<T> loadAll()
    {
        RecordLoad<T> out;
        out.records.reserve(m_store.count(m_collection));
        m_store.forEachDecoded(m_collection,
                               [&](std::string_view id, std::optional<std::string_view> text, box::DecodedSlot& slot) {
                                   fill(id, text, slot);
                                   if (slot.value) {
                                       out.records.push_back(std::static_pointer_cast<const T>(slot.value));
                                   } else if (out.skipped++ == 0) {
                                       out.firstError = QString::fromStdString(slot.error);
                                   }
                               });
        return out;
    }

    // The record stored under the id as loadAll gives it (the same object, decoded once): nothing when no
    // record is stored under it, null when it cannot be read.
    std::optional<RecordPtr<T>> loadOne(const QString& id)
    {
        const std::string key = id.toStdString();
        std::optional<std::string_view> text;
        box::DecodedSlot* slot = m_store.decodedSlot(m_collection, key, text);
        if (!slot)
            return std::nullopt;
        fill(key, text, *slot);
        return std::static_pointer_cast<const T>(slot->value);
    }

    // The record stored under the id, or nothing; throws RecordDecodeError when it cannot be read.
    std::optional<T> get(const QString& id) const
    {
        const auto text = m_store.getText(m_collection, id);
        if (!text)
            return std::nullopt;
        return *decodeRecord<T>(m_collection, id.toStdString(), std::string_view(*text));
    }

private:
    // Decodes the value into its slot unless the slot holds this type's form already.
    void fill(std::string_view id, std::optional<std::string_view> text, box::DecodedSlot& slot) const
    {
        if (slot.type == &typeid(T))
            return;
        slot.type = &typeid(T);
        slot.value.reset();
        slot.error.clear();
        try {
            slot.value = decodeRecord<T>(m_collection, id, text);
        } catch (const std::exception& e) {
            slot.error = e.what();
        }
    }

    StorageService& m_store;
    QString m_collection;
};

} // namespace brightwick
