// The content hash is XXH64, fed in one piece or in parts alike.
#include <gtest/gtest.h>

#include <string>

#include "core/storage/content_hash.h"

using brightwick::ContentHash;

TEST(ContentHash, GivesXxh64AndTheSameValueInParts)
{
    // XXH64's published values, seed 0.
    EXPECT_EQ(ContentHash::of(""), 0xEF46DB3751D8E999ull);
    EXPECT_EQ(ContentHash::of("a"), 0xD24EC4F1A98C6E5Bull);
    EXPECT_EQ(ContentHash::of("abc"), 0x44BC2CF5AD770999ull);
    EXPECT_EQ(ContentHash::of("Nobody inspects the spammish repetition"), 0xFBCEA83C8A378BF1ull);

    std::string text;
    // Since 7 and 26 share no factor, the letters run through the whole alphabet before repeating.
    // The 1000 bytes make 31 full 32-byte stripes with 8 bytes left over.
    for (int i = 0; i < 1000; ++i)
        text += static_cast<char>('a' + (i * 7) % 26);
    const std::uint64_t whole = ContentHash::of(text);
    // XXH64 consumes 32-byte stripes, so 31, 32 and 33 fall just around a stripe's edge, while 0
    // and the full size leave one part empty.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{32}, std::size_t{33},
                                  std::size_t{500}, text.size()}) {
        ContentHash parts;
        parts.add(std::string_view(text).substr(0, cut));
        // Reading the value midway must not disturb the state, because adding continues
        // afterwards.
        EXPECT_EQ(parts.value(), ContentHash::of(std::string_view(text).substr(0, cut))) << cut;
        parts.add(std::string_view(text).substr(cut));
        EXPECT_EQ(parts.value(), whole) << cut;
    }
    std::string changed = text;
    // Flips one bit: the 's' at index 400 becomes 'r'.
    changed[400] ^= 1;
    EXPECT_NE(ContentHash::of(changed), whole);
}
