#include "core/json/bounded_parser.h"

#include <cmath>
#include <vector>

namespace brightwick::json {

namespace {

using Json = nlohmann::ordered_json;

// Builds the value from nlohmann's SAX events, as its own DOM parser does, and stops at the first list
// or object that would be one level too deep. The parser itself keeps its state on the heap, so
// nothing recurses before the limit is checked.
class BoundedBuilder {
public:
    BoundedBuilder(Json& root, int maxDepth) : m_root(root), m_maxDepth(static_cast<std::size_t>(maxDepth)) {}

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(Json::number_integer_t value) { return place(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return place(value); }
    bool string(Json::string_t& value) { return place(std::move(value)); }
    bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t)
    {
        if (!open(Json::value_t::object))
            return false;
        // Objects side by side (the records of a list) mostly have as many members as the one before:
        // room for that many saves growing the member list step by step.
        if (m_stack.size() < m_memberHint.size())
            m_stack.back()->get_ref<Json::object_t&>().reserve(m_memberHint[m_stack.size()]);
        return true;
    }
    bool key(Json::string_t& name)
    {
        m_member = &m_stack.back()->operator[](name);
        return true;
    }
    bool end_object()
    {
        const std::size_t depth = m_stack.size();
        if (depth >= m_memberHint.size())
            m_memberHint.resize(depth + 1, 0);
        m_memberHint[depth] = m_stack.back()->size();
        m_stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_array()
    {
        m_stack.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        m_error = error.what();
        return false;
    }

    const std::string& error() const { return m_error; }

private:
    template <typename Value> Json* insert(Value&& value)
    {
        if (m_stack.empty()) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        Json& parent = *m_stack.back();
        if (parent.is_array()) {
            auto& items = parent.get_ref<Json::array_t&>();
            items.emplace_back(std::forward<Value>(value));
            return &items.back();
        }
        *m_member = Json(std::forward<Value>(value));
        return m_member;
    }
    template <typename Value> bool place(Value&& value)
    {
        insert(std::forward<Value>(value));
        return true;
    }
    bool open(Json::value_t kind)
    {
        if (m_stack.size() >= m_maxDepth) {
            m_error = "nested deeper than " + std::to_string(m_maxDepth) + " levels";
            return false;
        }
        m_stack.push_back(insert(kind));
        return true;
    }

    Json& m_root;
    std::size_t m_maxDepth;
    std::vector<Json*> m_stack;
    std::vector<std::size_t> m_memberHint; // by depth: the members of the object last closed there
    Json* m_member = nullptr;
    std::string m_error;
};

// Parses into root; the reason of a refusal, or an empty text when the value was read.
std::string parseInto(Json& root, std::string_view text, int maxDepth)
{
    BoundedBuilder builder(root, maxDepth);
    if (Json::sax_parse(text.begin(), text.end(), &builder))
        return {};
    root = Json(); // drop what was built of a refused document
    return builder.error().empty() ? std::string("not valid JSON") : builder.error();
}

} // namespace

nlohmann::ordered_json parseBounded(std::string_view text, int maxDepth)
{
    Json root;
    const std::string error = parseInto(root, text, maxDepth);
    if (!error.empty())
        throw JsonTextError(error);
    return root;
}

std::optional<nlohmann::ordered_json> tryParseBounded(std::string_view text, int maxDepth)
{
    Json root;
    if (!parseInto(root, text, maxDepth).empty())
        return std::nullopt;
    return root;
}

bool hasNonFiniteNumber(const nlohmann::ordered_json& value)
{
    switch (value.type()) {
    case Json::value_t::number_float:
        return !std::isfinite(value.get<double>());
    case Json::value_t::array:
    case Json::value_t::object:
        for (const Json& element : value)
            if (hasNonFiniteNumber(element))
                return true;
        return false;
    default:
        return false;
    }
}

} // namespace brightwick::json
