/*
 * Produces two-space indented JSON by two routes: dumping a decoded value, or re-indenting raw
 * text without building a value from it. The second is a single recursive pass in which value
 * picks a method by the first character and container calls value again for each member. The
 * methods share one read position and one output string, and on success leave the position just
 * past what they accepted. A false goes straight up to the caller, with the output so far left in
 * place.
 */
#include "core/json/indented_writer.h"

#include <cctype>
#include <cstring>

#include "core/json/bounded_parser.h"

namespace brightwick::json {

namespace {

// Re-indents compact or loosely spaced JSON text the way nlohmann's dump(2) writes it, starting at an
// indentation depth, copying strings and numbers as they are. Checks the JSON grammar as it goes and
// answers false on any fault, so that a damaged text is never passed on as a fragment of a snapshot.
class Indenter {
public:
    // The text must not lie inside `out`: an append can move that string's buffer and leave m_p
    // dangling.
    Indenter(std::string_view text, std::string& out) : m_p(text.data()), m_end(text.data() + text.size()), m_out(out)
    {
    }

    // The opening brace goes out without indentation, so the caller writes whatever stands before
    // it; `depth` shifts only the lines after. Anything but whitespace behind the closing brace
    // gives false.
    bool objectAt(int depth)
    {
        skipSpace();
        if (m_p == m_end || *m_p != '{' || !value(depth))
            return false;
        skipSpace();
        return m_p == m_end;
    }

private:
    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    void newline(int depth)
    {
        m_out += '\n';
        m_out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
    bool take(char c)
    {
        skipSpace();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    bool value(int depth)
    {
        // Depth counts from the caller's starting depth, so the levels around the fragment use up
        // the limit too. This check is what bounds the recursion between value and container.
        if (depth > kMaxDepth)
            return false;
        skipSpace();
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return container(depth, '}', true);
        case '[':
            return container(depth, ']', false);
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        // The ']' in "[1,]" lands here and fails for want of a digit, which is how a trailing
        // comma in an array is refused.
        default:
            return number();
        }
    }

    // At depth 2, {"a":1} becomes "{", a line of six spaces and "a": 1, then four spaces and "}".
    bool container(int depth, char close, bool isObject)
    {
        ++m_p;
        skipSpace();
        // Empty containers are settled first, because dump(2) keeps them on one line and the loop
        // below insists on a member.
        if (m_p != m_end && *m_p == close) {
            ++m_p;
            m_out += isObject ? "{}" : "[]";
            return true;
        }
        m_out += isObject ? '{' : '[';
        for (;;) {
            newline(depth + 1);
            if (isObject) {
                skipSpace();
                if (!string() || !take(':'))
                    return false;
                m_out += ": ";
            }
            if (!value(depth + 1))
                return false;
            skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == ',') {
                ++m_p;
                m_out += ',';
                continue;
            }
            if (*m_p != close)
                return false;
            ++m_p;
            newline(depth);
            m_out += close;
            return true;
        }
    }

    bool string()
    {
        if (m_p == m_end || *m_p != '"')
            return false;
        const char* start = m_p++;
        while (m_p != m_end) {
            // As plain char, a byte from 0x80 up could be negative and pass for a control
            // character.
            const auto c = static_cast<unsigned char>(*m_p);
            if (c >= 0x20 && c != '"' && c != '\\') {
                ++m_p;
                continue;
            }
            if (c == '"') {
                ++m_p;
                m_out.append(start, m_p);
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (++m_p == m_end)
                    return false;
                // strchr also finds its own terminator, hence the separate test that refuses a
                // zero byte after the backslash.
                const char e = *m_p++;
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i, ++m_p)
                        if (m_p == m_end || !std::isxdigit(static_cast<unsigned char>(*m_p)))
                            return false;
                } else if (!std::strchr("\"\\/bfnrt", e) || e == '\0') {
                    return false;
                }
                continue;
            }
            ++m_p;
        }
        return false;
    }

    bool literal(std::string_view word)
    {
        // The length is compared first so that the view never reaches past m_end.
        if (static_cast<std::size_t>(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_out.append(word);
        m_p += word.size();
        return true;
    }

    bool digits()
    {
        const char* start = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p != start;
    }

    bool number()
    {
        const char* start = m_p;
        if (m_p != m_end && *m_p == '-')
            ++m_p;
        // A leading zero stands alone: of "01" only the "0" is accepted, and container then
        // refuses the "1".
        if (m_p != m_end && *m_p == '0')
            ++m_p;
        else if (!digits())
            return false;
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            if (!digits())
                return false;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        m_out.append(start, m_p);
        return true;
    }

    const char* m_p;
    const char* m_end;
    std::string& m_out;
};

} // namespace

std::string dumpIndented(const nlohmann::ordered_json& value)
{
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool appendIndentedObject(std::string& out, std::string_view text, int depth)
{
    return Indenter(text, out).objectAt(depth);
}

} // namespace brightwick::json
