#include "core/storage/box_index.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>

namespace brightwick::box {

namespace {

std::uint64_t nextVersion()
{
    // Boxes may be opened on several threads at once, and opening a large box makes its entries on a few
    // threads: each thread takes the numbers in blocks, so that the threads do not contend for the counter.
    constexpr std::uint64_t kBlock = 4096;
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::uint64_t next = 0;
    thread_local std::uint64_t blockEnd = 0;
    if (next == blockEnd) {
        next = counter.fetch_add(kBlock, std::memory_order_relaxed) + 1;
        blockEnd = next + kBlock;
    }
    return next++;
}

constexpr std::size_t kMinSlots = 16;

} // namespace

BoxEntry BoxEntry::at(const char* frame, std::uint32_t length, std::uint64_t offset, const FrameLayout& layout,
                      std::uint32_t hash)
{
    const std::string_view bytes(frame, length);
    if (layout.deletes)
        throw BoxFormatError("A deletion frame holds no value");
    BoxEntry entry;
    entry.m_frame = frame;
    entry.m_length = length;
    entry.m_offset = offset;
    entry.m_version = nextVersion();
    entry.m_hash = hash;
    if (layout.isText) {
        entry.m_textOffset = layout.textOffset;
        entry.m_textSize = layout.textSize;
    } else {
        entry.m_other = std::make_unique<const nlohmann::ordered_json>(
            std::get<nlohmann::ordered_json>(std::move(*decodeFrame(bytes).value)));
    }
    return entry;
}

BoxEntry BoxEntry::borrowed(std::string_view frame, std::uint64_t offset, const FrameLayout& layout, std::uint32_t hash)
{
    return at(frame.data(), static_cast<std::uint32_t>(frame.size()), offset, layout, hash);
}

BoxEntry BoxEntry::owned(std::string_view frame, std::uint64_t offset)
{
    std::unique_ptr<char[]> copy(new char[frame.size()]);
    std::memcpy(copy.get(), frame.data(), frame.size());
    const FrameLayout layout = layoutFrame(std::string_view(copy.get(), frame.size()));
    BoxEntry entry = at(copy.get(), static_cast<std::uint32_t>(frame.size()), offset, layout, keyHash(layout.key));
    entry.m_owned = std::move(copy);
    return entry;
}

BoxKeyView BoxEntry::key() const
{
    // layoutFrame checked the key when the entry was made.
    if (static_cast<std::uint8_t>(m_frame[kKeyKindOffset]) == kKeyKindText)
        return {true, 0,
                std::string_view(m_frame + kTextKeyOffset, static_cast<std::uint8_t>(m_frame[kTextKeyLengthOffset]))};
    return {false, readU32(m_frame + kTextKeyLengthOffset), {}};
}

std::uint32_t keyHash(const BoxKeyView& key)
{
    const std::uint64_t h = key.isText ? std::hash<std::string_view>{}(key.text)
                                       : (key.integer + 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t BoxIndex::slotOf(const BoxKeyView& key, std::uint32_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.entry == 0 || (slot.hash == hash && m_entries[slot.entry - 1].key() == key))
            return i;
    }
}

void BoxIndex::reserve(std::size_t keys)
{
    std::size_t slots = std::max(kMinSlots, m_slots.size());
    while (slots < keys * 2)
        slots *= 2;
    if (slots > m_slots.size())
        rehash(slots);
    m_entries.reserve(keys);
}

void BoxIndex::rehash(std::size_t slots)
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(slots, Slot{});
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.entry == 0)
            continue;
        std::size_t i = slot.hash & mask;
        while (m_slots[i].entry != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

BoxEntry* BoxIndex::find(const BoxKeyView& key)
{
    if (m_size == 0)
        return nullptr;
    const Slot& slot = m_slots[slotOf(key, keyHash(key))];
    return slot.entry == 0 ? nullptr : &m_entries[slot.entry - 1];
}

std::optional<BoxEntry> BoxIndex::put(BoxEntry&& entry)
{
    if ((m_size + 1) * 2 > m_slots.size())
        rehash(std::max(kMinSlots, m_slots.size() * 2));
    const BoxKeyView key = entry.key();
    const std::uint32_t hash = entry.m_hash;
    Slot& slot = m_slots[slotOf(key, hash)];
    if (slot.entry != 0) {
        // Replaced in its place: the key order does not change.
        std::optional<BoxEntry> before(std::move(m_entries[slot.entry - 1]));
        m_entries[slot.entry - 1] = std::move(entry);
        return before;
    }
    std::uint32_t place = 0;
    if (!m_free.empty()) {
        place = m_free.back();
        m_free.pop_back();
        m_entries[place] = std::move(entry);
    } else {
        place = static_cast<std::uint32_t>(m_entries.size());
        m_entries.push_back(std::move(entry));
    }
    slot = {place + 1, hash};
    ++m_size;
    if (m_ordered)
        m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(orderPosition(m_entries[place].key())), place);
    return std::nullopt;
}

std::optional<BoxEntry> BoxIndex::erase(const BoxKeyView& key)
{
    if (m_size == 0)
        return std::nullopt;
    const std::size_t i = slotOf(key, keyHash(key));
    if (m_slots[i].entry == 0)
        return std::nullopt;
    const std::uint32_t place = m_slots[i].entry - 1;
    if (m_ordered)
        m_order.erase(m_order.begin() + static_cast<std::ptrdiff_t>(orderPosition(key)));
    std::optional<BoxEntry> before(std::move(m_entries[place]));
    m_entries[place] = BoxEntry();
    m_free.push_back(place);
    eraseSlot(i);
    --m_size;
    return before;
}

void BoxIndex::eraseSlot(std::size_t hole)
{
    // Moves back the slots after the hole that could not be placed where they belong, so that every
    // probe keeps finding its key before the first free slot.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = (hole + 1) & mask; m_slots[i].entry != 0; i = (i + 1) & mask) {
        const std::size_t home = m_slots[i].hash & mask;
        // The slot may move into the hole when its home does not lie cyclically in (hole, i].
        const bool homeBetween = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (!homeBetween) {
            m_slots[hole] = m_slots[i];
            hole = i;
        }
    }
    m_slots[hole] = Slot{};
}

void BoxIndex::clear()
{
    m_entries.clear();
    m_free.clear();
    m_slots.clear();
    m_order.clear();
    m_size = 0;
    m_ordered = false;
}

std::size_t BoxIndex::orderPosition(const BoxKeyView& key) const
{
    const auto it =
        std::lower_bound(m_order.begin(), m_order.end(), key,
                         [this](std::uint32_t place, const BoxKeyView& k) { return m_entries[place].key() < k; });
    return static_cast<std::size_t>(it - m_order.begin());
}

std::size_t BoxIndex::upperPosition(const BoxKeyView& key) const
{
    const auto it =
        std::upper_bound(m_order.begin(), m_order.end(), key,
                         [this](const BoxKeyView& k, std::uint32_t place) { return k < m_entries[place].key(); });
    return static_cast<std::size_t>(it - m_order.begin());
}

namespace {

// What sorting compares first: integer keys (rank 0) by value, text keys (rank 1) by their first 16 bytes
// read as two big-endian numbers with zero bytes after the end, which orders them as the bytes do. The
// bytes decide when the first one that differs and every one before it are ASCII (one byte, one UTF-16
// unit); otherwise, and when the first 16 bytes are the same, the whole keys are compared.
struct SortKey {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::uint32_t place = 0;
    std::uint8_t rank = 0;
    std::uint8_t asciiBytes = 0; // leading bytes of the 16 that are ASCII or past the end
};

std::uint64_t bigEndian(const char* bytes, std::size_t size)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i)
        v = (v << 8) | (i < size ? static_cast<std::uint8_t>(bytes[i]) : 0u);
    return v;
}

SortKey sortKeyOf(const BoxKeyView& key, std::uint32_t place)
{
    SortKey out;
    out.place = place;
    if (!key.isText) {
        out.high = key.integer;
        return out;
    }
    out.rank = 1;
    const std::string_view t = key.text;
    out.high = bigEndian(t.data(), t.size());
    out.low = t.size() > 8 ? bigEndian(t.data() + 8, t.size() - 8) : 0;
    std::uint8_t n = 0;
    while (n < 16 && (n >= t.size() || static_cast<std::uint8_t>(t[n]) < 0x80))
        ++n;
    out.asciiBytes = n;
    return out;
}

} // namespace

BoxIndex::Ordered BoxIndex::ordered() const
{
    if (!m_ordered) {
        std::vector<SortKey> keys;
        keys.reserve(m_size);
        for (std::uint32_t place = 0; place < m_entries.size(); ++place)
            if (m_entries[place].m_frame)
                keys.push_back(sortKeyOf(m_entries[place].key(), place));
        const auto less = [this](const SortKey& x, const SortKey& y) {
            if (x.rank != y.rank)
                return x.rank < y.rank;
            if (x.high != y.high || x.low != y.low) {
                if (x.rank == 0)
                    return x.high < y.high;
                const int differs =
                    x.high != y.high ? std::countl_zero(x.high ^ y.high) / 8 : 8 + std::countl_zero(x.low ^ y.low) / 8;
                if (differs < std::min(x.asciiBytes, y.asciiBytes))
                    return x.high != y.high ? x.high < y.high : x.low < y.low;
            } else if (x.rank == 0) {
                return false;
            }
            return m_entries[x.place].key() < m_entries[y.place].key();
        };
        // Integer keys first, by value; the text keys after them by their bytes, one byte at a time from
        // the first, while the bytes are ASCII (where a byte is a UTF-16 code unit). Keys whose byte at a
        // depth is not ASCII go together after the ASCII ones (every other code point comes after ASCII in
        // both orders) and, like small groups and keys alike in all 16 bytes, are sorted by comparing.
        const auto texts = std::partition(keys.begin(), keys.end(), [](const SortKey& k) { return k.rank == 0; });
        std::sort(keys.begin(), texts, less);
        std::vector<SortKey> scratch(static_cast<std::size_t>(keys.end() - texts));
        const auto byteAt = [](const SortKey& k, int depth) {
            const std::uint64_t half = depth < 8 ? k.high : k.low;
            const auto b = static_cast<std::uint8_t>(half >> (56 - 8 * (depth % 8)));
            return b < 0x80 ? b : std::uint8_t(0x80);
        };
        const auto sortFrom = [&](auto& self, SortKey* first, SortKey* last, int depth) -> void {
            constexpr std::ptrdiff_t kCompareBelow = 32;
            if (last - first < kCompareBelow || depth == 16) {
                std::sort(first, last, less);
                return;
            }
            std::array<std::size_t, 130> start{};
            for (const SortKey* k = first; k != last; ++k)
                ++start[byteAt(*k, depth) + 1u];
            for (std::size_t b = 1; b < start.size(); ++b)
                start[b] += start[b - 1];
            if (start[byteAt(*first, depth) + 1u] - start[byteAt(*first, depth)] ==
                static_cast<std::size_t>(last - first)) {
                // One byte for all: the next one decides (unless it is not ASCII).
                if (byteAt(*first, depth) == 0x80)
                    std::sort(first, last, less);
                else
                    self(self, first, last, depth + 1);
                return;
            }
            std::array<std::size_t, 130> next = start;
            for (const SortKey* k = first; k != last; ++k)
                scratch[next[byteAt(*k, depth)]++] = *k;
            std::copy(scratch.begin(), scratch.begin() + (last - first), first);
            for (std::size_t b = 0; b <= 0x80; ++b) {
                SortKey* from = first + static_cast<std::ptrdiff_t>(start[b]);
                SortKey* to = first + static_cast<std::ptrdiff_t>(start[b + 1]);
                if (b == 0x80)
                    std::sort(from, to, less);
                else if (to - from > 1)
                    self(self, from, to, depth + 1);
            }
        };
        sortFrom(sortFrom, keys.data() + (texts - keys.begin()), keys.data() + keys.size(), 0);
        m_order.clear();
        m_order.reserve(keys.size());
        for (const SortKey& key : keys)
            m_order.push_back(key.place);
        m_ordered = true;
    }
    return Ordered(this);
}

} // namespace brightwick::box
