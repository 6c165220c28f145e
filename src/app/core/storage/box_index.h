#pragma once
// The in-memory index of an open box: every live key with its value, where its frame lies in the file,
// and a version. An entry holds no copies: its key and value are views of its frame's bytes, which lie
// either in the file as the box read it when opening or in a buffer of the entry's own (a frame written
// since). Keys are found through a hash table; the key order is built when first asked for and then
// kept up to date by every insertion and removal.
//
//   BoxIndex index;
//   index.put(std::move(entry));                 // gives back the entry it replaced, if any
//   if (const BoxEntry* e = index.find(key.view())) use(e->text());
//   for (const BoxEntry& e : index.ordered()) ...  // integer keys first, then text keys by UTF-16 units

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/storage/box_format.h"

namespace brightwick::box {

// A decoded form of a value that a reader keeps beside it: it goes with the value, so a value that is
// replaced or deleted takes its decoded form along. `type` tells which reader made it.
struct DecodedSlot {
    const std::type_info* type = nullptr;
    std::shared_ptr<const void> value; // the decoded value, or empty when it could not be decoded
    std::string error;                 // why it could not be decoded
};

// The hash by which the index finds a key.
std::uint32_t keyHash(const BoxKeyView& key);

class BoxEntry final {
public:
    BoxEntry() = default;
    // The frame at `offset` of the box file, whose bytes stay where they are for as long as the entry
    // lives, and its layout (layoutFrame). Throws BoxFormatError when the value cannot be read
    // (decodeFrame).
    static BoxEntry borrowed(std::string_view frame, std::uint64_t offset, const FrameLayout& layout,
                             std::uint32_t hash);
    // The same, with the frame's bytes copied into a buffer the entry owns.
    static BoxEntry owned(std::string_view frame, std::uint64_t offset);

    BoxKeyView key() const;
    // The value when it is text (all this program writes); nothing for a value of another type.
    std::optional<std::string_view> text() const
    {
        if (m_other)
            return std::nullopt;
        return std::string_view(m_frame + m_textOffset, m_textSize);
    }
    // A value of another type, read into its JSON likeness; null for a text value.
    const nlohmann::ordered_json* otherValue() const { return m_other.get(); }
    // The whole frame, length field and checksum included.
    std::string_view frame() const { return {m_frame, m_length}; }
    std::uint64_t offset() const { return m_offset; }
    std::uint32_t length() const { return m_length; }
    bool ownsFrame() const { return m_owned != nullptr; }
    // A number given to every value a box takes in, never reused in this process: readers that keep
    // decoded copies can tell an unchanged value by it.
    std::uint64_t version() const { return m_version; }
    // Where a reader may keep its decoded form of the value.
    DecodedSlot& decoded() const
    {
        if (!m_decoded)
            m_decoded = std::make_unique<DecodedSlot>();
        return *m_decoded;
    }
    // The slot when a reader made one, else null.
    const DecodedSlot* decodedIfAny() const { return m_decoded.get(); }

private:
    friend class BoxIndex;
    friend class Box;
    static BoxEntry at(const char* frame, std::uint32_t length, std::uint64_t offset, const FrameLayout& layout,
                       std::uint32_t hash);

    const char* m_frame = nullptr; // null: an unused place in the index
    std::uint32_t m_length = 0;
    std::uint32_t m_textOffset = 0;
    std::uint32_t m_textSize = 0;
    std::uint32_t m_hash = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_version = 0;
    std::unique_ptr<char[]> m_owned;
    std::unique_ptr<const nlohmann::ordered_json> m_other;
    mutable std::unique_ptr<DecodedSlot> m_decoded;
};

class BoxIndex final {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    BoxEntry* find(const BoxKeyView& key);
    const BoxEntry* find(const BoxKeyView& key) const { return const_cast<BoxIndex*>(this)->find(key); }
    // Puts the entry under the key its frame holds; gives back the entry it replaced.
    std::optional<BoxEntry> put(BoxEntry&& entry);
    // Removes the key; gives back its entry, or nothing when the key is absent.
    std::optional<BoxEntry> erase(const BoxKeyView& key);
    void clear();
    // Makes room for this many keys in all.
    void reserve(std::size_t keys);
    // Asks the processor to fetch where the key of this hash (keyHash) is looked up, so that a batch of
    // look-ups (as opening makes them) overlaps the memory reads.
    void prefetch(std::uint32_t hash) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    }

    // Every live entry, in no particular order.
    template <typename Visit> void forEach(Visit&& visit)
    {
        for (BoxEntry& entry : m_entries)
            if (entry.m_frame)
                visit(entry);
    }

    // Forgets the key order, to be built again when next asked for: for a change of many keys, which
    // would each move a part of the order to make room.
    void dropOrder()
    {
        m_ordered = false;
        std::vector<std::uint32_t>().swap(m_order);
    }

    // The live entries in key order: integer keys first, ascending, then text keys in ascending order of
    // their UTF-16 code units. Valid until the next change of the index.
    class Ordered {
    public:
        class iterator {
        public:
            using difference_type = std::ptrdiff_t;
            using value_type = BoxEntry;
            iterator() = default;
            iterator(const BoxIndex* index, const std::uint32_t* at) : m_index(index), m_at(at) {}
            const BoxEntry& operator*() const { return m_index->m_entries[*m_at]; }
            const BoxEntry* operator->() const { return &**this; }
            iterator& operator++()
            {
                ++m_at;
                return *this;
            }
            iterator operator++(int)
            {
                iterator before = *this;
                ++m_at;
                return before;
            }
            bool operator==(const iterator& other) const { return m_at == other.m_at; }

        private:
            const BoxIndex* m_index = nullptr;
            const std::uint32_t* m_at = nullptr;
        };
        iterator begin() const { return {m_index, m_index->m_order.data()}; }
        iterator end() const { return {m_index, m_index->m_order.data() + m_index->m_order.size()}; }
        std::size_t size() const { return m_index->m_order.size(); }
        // The first entry whose key comes after `key` in the key order.
        iterator after(const BoxKeyView& key) const
        {
            return {m_index, m_index->m_order.data() + m_index->upperPosition(key)};
        }

    private:
        friend class BoxIndex;
        explicit Ordered(const BoxIndex* index) : m_index(index) {}
        const BoxIndex* m_index;
    };
    Ordered ordered() const;

private:
    struct Slot {
        std::uint32_t entry = 0; // the entry's place plus one; 0: free
        std::uint32_t hash = 0;
    };
    std::size_t slotOf(const BoxKeyView& key, std::uint32_t hash) const; // the key's slot or the free one
    void rehash(std::size_t slots);
    void eraseSlot(std::size_t slot);
    std::size_t orderPosition(const BoxKeyView& key) const;
    std::size_t upperPosition(const BoxKeyView& key) const;

    std::vector<BoxEntry> m_entries; // live entries and unused places
    std::vector<std::uint32_t> m_free;
    std::vector<Slot> m_slots; // linear probing; a power of two, at most half full
    std::size_t m_size = 0;
    mutable std::vector<std::uint32_t> m_order; // places of the live entries in key order, when m_ordered
    mutable bool m_ordered = false;
};

} // namespace brightwick::box
