/*
 * Turns text into the folded bytes that search compares, and finds where a query best matches a
 * text so that the span can be highlighted. All folding goes through the appendFolded for one code
 * point: fold and makeQuery keep plain bytes, while foldWithOrigins also records where each byte
 * came from. markOf looks for the query in the folded text, then for the query's digits in the
 * text's digits, and maps the hit back to UTF-16 positions. No state is shared, but a query has to
 * come from makeQuery, because markOf compares bytes and does not fold the query itself.
 */
#include "providers/search_text.h"

#include <QChar>

namespace brightwick::search {

namespace {

// One to four bytes by size: U+00DF takes the second branch and gives 0xC3 0x9F.
void appendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Calls visit(codePoint, position) for each code point of the text; a lone surrogate counts as U+FFFD.
template <typename Visit> void forEachCodePoint(QStringView text, Visit visit)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        char32_t c = unit;
        const int at = static_cast<int>(i);
        // A surrogate pair is reported once, at the position of its high half, so positions stay
        // those of the UTF-16 text.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            c = 0xFFFD;
        }
        visit(c, at);
    }
}

} // namespace

void appendFolded(char32_t c, std::string& out)
{
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z')
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        else if (c < 0x20 || c == 0x7F)
            out.push_back(' '); // tabs, line breaks and other controls: a space
        else
            out.push_back(static_cast<char>(c));
        return;
    }
    if (QChar::isSpace(c)) {
        out.push_back(' ');
        return;
    }
    if (isMark(c))
        return;
    // One code point can decompose into several, so each part is folded by itself: "é" becomes "e"
    // and an accent that is dropped, the ligature "ﬁ" becomes "f" and "i".
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    forEachCodePoint(decomposed, [&](char32_t part, int) {
        if (isMark(part))
            return;
        const char32_t folded = QChar::toCaseFolded(part);
        // The recursion is one level deep: a value below 0x80 is settled by the ASCII branch and
        // never decomposed again.
        if (folded < 0x80)
            appendFolded(folded, out);
        else
            appendUtf8(folded, out);
    });
}

void appendFolded(QStringView text, std::string& out)
{
    forEachCodePoint(text, [&](char32_t c, int) { appendFolded(c, out); });
}

std::string fold(QStringView text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    appendFolded(text, out);
    return out;
}

FoldedText foldWithOrigins(QStringView text)
{
    FoldedText out;
    forEachCodePoint(text, [&](char32_t c, int at) {
        appendFolded(c, out.bytes);
        // Only the bytes just added receive this position. A character that folds to two bytes
        // gets two equal origins and one that folds to nothing gets none, so both lists stay the
        // same length.
        out.origins.resize(out.bytes.size(), at);
    });
    return out;
}

FoldedText digitsOnly(const FoldedText& folded)
{
    FoldedText out;
    for (std::size_t i = 0; i < folded.bytes.size(); ++i) {
        if (folded.bytes[i] >= '0' && folded.bytes[i] <= '9') {
            out.bytes.push_back(folded.bytes[i]);
            out.origins.push_back(folded.origins[i]);
        }
    }
    return out;
}

std::string digitsOf(QStringView text)
{
    std::string out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.push_back(static_cast<char>(c.unicode()));
    return out;
}

Query makeQuery(QStringView typed)
{
    Query query;
    const std::string folded = fold(typed);
    for (const char c : folded) {
        // Leading and repeated spaces are dropped here and the last one below, so "  a   b "
        // becomes "a b".
        if (c == ' ' && (query.text.empty() || query.text.back() == ' '))
            continue;
        query.text.push_back(c);
    }
    while (!query.text.empty() && query.text.back() == ' ')
        query.text.pop_back();
    bool phoneLike = true;
    std::string digits;
    for (const char c : query.text) {
        if (c >= '0' && c <= '9')
            digits.push_back(c);
        else if (c != ' ' && c != '+' && c != '-' && c != '.' && c != '(' && c != ')' && c != '/')
            phoneLike = false;
    }
    // "(555) 01" gets the digits "55501" beside its text, while "12" is too short and keeps only
    // its text.
    if (phoneLike && digits.size() >= 3)
        query.digits = std::move(digits);
    return query;
}

namespace {

// The best occurrence of `needle` in `haystack`: 0 at the start, 1 at a word start, 2 elsewhere.
std::optional<std::pair<std::size_t, int>> bestOccurrence(const std::string& haystack, const std::string& needle)
{
    std::optional<std::pair<std::size_t, int>> best;
    // Going on from at + 1 also finds overlapping occurrences. Only a strictly better tier
    // replaces the best, so the earliest of equals wins: "an" in "banana an" is found at 1, 3 and
    // 7, and 7 is taken as a word start.
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
        const int tier = at == 0 ? 0 : !isWordByte(static_cast<unsigned char>(haystack[at - 1])) ? 1 : 2;
        if (!best || tier < best->second)
            best = std::pair{at, tier};
        if (tier == 0)
            break;
    }
    return best;
}

// The length must be at least 1. For the digits "5550" in "(555) 012-3" the origins are 1, 2, 3
// and 6, so the mark starts at 1 with length 6 and takes in the ") " between them.
Mark markFor(const FoldedText& folded, std::size_t at, std::size_t length, QStringView text)
{
    const int start = folded.origins[at];
    int end = folded.origins[at + length - 1] + 1;
    // The rest of the last character: the low half of a pair, and combining marks that fold to nothing.
    while (end < text.size() && (QChar::isLowSurrogate(text[end].unicode()) || text[end].isMark()))
        ++end;
    return {start, end - start};
}

} // namespace

std::optional<Mark> markOf(QStringView text, const Query& query)
{
    if (query.empty())
        return std::nullopt;
    const FoldedText folded = foldWithOrigins(text);
    if (const auto hit = bestOccurrence(folded.bytes, query.text))
        return markFor(folded, hit->first, query.text.size(), text);
    // Tried only when the text form has no match at all, even where the digits would match at a
    // better place.
    if (!query.digits.empty()) {
        const FoldedText digits = digitsOnly(folded);
        if (const auto hit = bestOccurrence(digits.bytes, query.digits))
            return markFor(digits, hit->first, query.digits.size(), text);
    }
    return std::nullopt;
}

} // namespace brightwick::search
