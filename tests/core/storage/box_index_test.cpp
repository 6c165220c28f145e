#include <map>
#include <random>

#include <gtest/gtest.h>

#include "core/storage/box_index.h"

using namespace brightwick::box;

namespace {

BoxEntry entryOf(const BoxKey& key, const std::string& value)
{
    return BoxEntry::owned(encodeFrame(key, value), 0);
}

// Keys whose order the first bytes alone do not settle: integers, a key that starts another, keys that
// share their first 16 bytes, a NUL byte, and code points whose UTF-8 order is not their UTF-16 order
// (U+E000 and U+FFFD come after U+1F600 in UTF-8, before it in UTF-16).
std::vector<BoxKey> trickyKeys()
{
    std::vector<BoxKey> keys{BoxKey::integer(0), BoxKey::integer(7), BoxKey::integer(4'000'000'000u)};
    for (const std::string& text : std::initializer_list<std::string>{"",
                                                                      "a",
                                                                      "ab",
                                                                      "abc",
                                                                      "b",
                                                                      "B",
                                                                      "0",
                                                                      "7",
                                                                      std::string("a\0b", 3),
                                                                      std::string("a\0", 2),
                                                                      "0123456789abcdef",
                                                                      "0123456789abcdefX",
                                                                      "0123456789abcdefY",
                                                                      "0123456789abcde",
                                                                      "\xC3\xA9",
                                                                      "a\xC3\xA9",
                                                                      "a\xEE\x80\x80",
                                                                      "a\xF0\x9F\x98\x80",
                                                                      "a\xEF\xBF\xBD",
                                                                      "aaaaaaaaaaaaaaa\xF0\x9F\x98\x80",
                                                                      "aaaaaaaaaaaaaaa\xEE\x80\x80",
                                                                      "\xFF",
                                                                      "\x80",
                                                                      "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
        keys.push_back(BoxKey::text(text));
    // Many keys that share ASCII bytes and then part at code points of every length, so that whole groups
    // of them are ordered past a byte that is not ASCII.
    const std::vector<std::string> pieces{
        "a", "z", "\xC3\xA9", "\xEE\x80\x80", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80", "\xED\x9F\xBF", "\x80", "\xFF", "~"};
    for (std::size_t i = 0; i < 150; ++i)
        keys.push_back(BoxKey::text("same prefix " + pieces[i % pieces.size()] + pieces[(i / 7) % pieces.size()] +
                                    pieces[(i / 3) % pieces.size()] + std::to_string(i % 4)));
    for (int i = 0; i < 300; ++i)
        keys.push_back(BoxKey::text("record-" + std::to_string(i)));
    return keys;
}

} // namespace

// The index against an ordered map of the same keys: every look-up, the size and the key order agree after
// random puts, replacements and removals, whether the order is built anew or kept up to date. A few keys
// in a small table make the probes wrap around its end; all of them make it grow.
TEST(BoxIndex, AgreesWithAnOrderedMapThroughRandomChanges)
{
    const std::vector<BoxKey> allKeys = trickyKeys();
    const auto n = static_cast<std::ptrdiff_t>(allKeys.size());
    // Pools of keys: a few (a small table), the tricky ones without the record ids, all of them.
    for (const auto& [from, to] : {std::pair{n - 9, n}, std::pair{n - 15, n}, std::pair{std::ptrdiff_t(0), n - 300},
                                   std::pair{std::ptrdiff_t(0), n}}) {
        SCOPED_TRACE(to - from);
        const std::vector<BoxKey> keys(allKeys.begin() + from, allKeys.begin() + to);
        std::mt19937 random(20261215);
        BoxIndex index;
        std::map<BoxKey, std::string> model;

        const auto checkOrder = [&] {
            std::vector<std::pair<BoxKey, std::string>> seen;
            for (const BoxEntry& entry : index.ordered())
                seen.emplace_back(BoxKey::of(entry.key()), std::string(*entry.text()));
            const std::vector<std::pair<BoxKey, std::string>> expected(model.begin(), model.end());
            ASSERT_EQ(seen, expected);
        };

        for (int step = 0; step < 20'000; ++step) {
            const BoxKey& key = keys[random() % keys.size()];
            const auto known = model.find(key);
            if (random() % 3 != 0) {
                const std::string value = "v" + std::to_string(step);
                const std::optional<BoxEntry> before = index.put(entryOf(key, value));
                ASSERT_EQ(before.has_value(), known != model.end());
                if (before) {
                    ASSERT_EQ(*before->text(), known->second);
                }
                model[key] = value;
            } else {
                const std::optional<BoxEntry> removed = index.erase(key.view());
                ASSERT_EQ(removed.has_value(), known != model.end());
                model.erase(key);
            }
            ASSERT_EQ(index.size(), model.size());
            for (const BoxKey& probe : {keys[random() % keys.size()], key}) {
                const BoxEntry* found = index.find(probe.view());
                const auto expected = model.find(probe);
                ASSERT_EQ(found != nullptr, expected != model.end());
                if (found) {
                    ASSERT_EQ(*found->text(), expected->second);
                }
            }
            if (step % 997 == 0)
                checkOrder(); // builds the order, which the next steps then keep up to date
            if (step % 4001 == 0) {
                index.clear();
                model.clear();
            }
        }
        checkOrder();
    }
}
