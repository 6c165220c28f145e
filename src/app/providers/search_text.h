#pragma once
// The text that search compares: every text is folded the same way, one code point at a time, into
// UTF-8 bytes (compatibility decomposition, combining marks dropped, case folded, white space made one
// space), so "Zoë", "ZOE" and "zoe" all fold to "zoe", and a position in a folded text leads back to the
// character of the original that produced it (for highlighting).

#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <vector>

namespace brightwick::search {

// Appends the folded form of one code point (UTF-8; empty for a combining mark).
void appendFolded(char32_t codePoint, std::string& out);
// The folded text.
std::string fold(QStringView text);
// Appends the folded text to `out`.
void appendFolded(QStringView text, std::string& out);

// A folded text with, for every byte, the position in the original (UTF-16) of the character it came from.
struct FoldedText {
    std::string bytes;
    std::vector<int> origins;
};
FoldedText foldWithOrigins(QStringView text);
// Only the digits of a folded text, with their origins ("(555) 012-3" -> "5550123").
FoldedText digitsOnly(const FoldedText& folded);

// The digits of a text ("(555) 012-3" -> "5550123").
std::string digitsOf(QStringView text);

// What a typed query searches for: the folded text, trimmed, with runs of white space as one space, and,
// when the query looks like a phone number (only digits, spaces and "+-.()/", at least three digits), its
// digits alone as a second form.
struct Query {
    std::string text;
    std::string digits; // empty unless the query looks like a phone number (then also when it is all digits)
    bool empty() const { return text.empty(); }
};
Query makeQuery(QStringView typed);

// Whether a byte of a folded text is part of a word (ASCII letters and digits, and every byte of a
// non-ASCII character): a match at a position whose byte before is not is a match at a word start.
inline bool isWordByte(unsigned char byte)
{
    return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z');
}

// A marked span of an original text: [start, start + length) in UTF-16 positions.
struct Mark {
    int start = 0;
    int length = 0;
    friend bool operator==(const Mark&, const Mark&) = default;
};
// Where the query matches the text best (as search ranks it: at the start, then at a word start, then
// anywhere), or nothing. The digits form of a phone-like query matches the text's digits alone.
std::optional<Mark> markOf(QStringView text, const Query& query);

} // namespace brightwick::search
