/*
 * Merges three versions of a record held as JSON maps: the copy a form opened with, the form's
 * result, and the record as it is stored now. applyEdits starts from the stored record and
 * overwrites just the keys whose values differ between the first two. Where such a key holds an id
 * list in all three versions, mergeIdLists makes the same comparison per element. The lookup
 * helpers return pointers into their arguments, so those maps must stay alive and unchanged while
 * the pointers are in use.
 */
#include "models/record_edits.h"

#include <string>
#include <vector>

namespace brightwick {

namespace {

const RecordMap* member(const RecordMap& map, const std::string& key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

bool sameValue(const RecordMap* a, const RecordMap* b)
{
    // Two absent keys count as equal, but an absent key and a key holding null do not.
    if (!a || !b)
        return a == b;
    return *a == *b;
}

// The "id" text of an element, or empty when it has none.
std::string idOf(const RecordMap& element)
{
    if (!element.is_object())
        return {};
    const RecordMap* id = member(element, "id");
    return id && id->is_string() ? id->get<std::string>() : std::string();
}

// Whether every element is an object with a distinct, non-empty "id".
bool isIdList(const RecordMap& list)
{
    // An empty array passes, so a list cleared in the form is still merged and keeps elements that
    // arrived meanwhile.
    if (!list.is_array())
        return false;
    std::vector<std::string> seen;
    for (const RecordMap& element : list) {
        std::string id = idOf(element);
        if (id.empty())
            return false;
        for (const std::string& other : seen)
            if (other == id)
                return false;
        seen.push_back(std::move(id));
    }
    return true;
}

const RecordMap* elementWithId(const RecordMap& list, const std::string& id)
{
    for (const RecordMap& element : list)
        if (idOf(element) == id)
            return &element;
    return nullptr;
}

RecordMap mergeIdLists(const RecordMap& opened, const RecordMap& edited, const RecordMap& stored)
{
    RecordMap out = RecordMap::array();
    // The result follows the stored order. With opened [a, b], edited [a2] (a changed, b removed)
    // and stored [a, b, c], this loop gives [a2, c].
    for (const RecordMap& element : stored) {
        const std::string id = idOf(element);
        const RecordMap* before = elementWithId(opened, id);
        const RecordMap* after = elementWithId(edited, id);
        if (before && !after)
            continue; // removed in the form
        if (after && (!before || *before != *after))
            out.push_back(*after); // changed in the form (or added there and meanwhile elsewhere)
        else
            out.push_back(element);
    }
    for (const RecordMap& element : edited) {
        const std::string id = idOf(element);
        // An element that was in the opened list but has since left the stored one stays gone,
        // even if the form changed it.
        if (!elementWithId(opened, id) && !elementWithId(stored, id))
            out.push_back(element); // added in the form
    }
    return out;
}

} // namespace

RecordMap applyEdits(const RecordMap& opened, const RecordMap& edited, const RecordMap& stored)
{
    RecordMap out = stored;
    std::vector<std::string> keys;
    for (const auto& [key, value] : opened.items())
        keys.push_back(key);
    for (const auto& [key, value] : edited.items())
        if (!opened.contains(key))
            keys.push_back(key);
    for (const std::string& key : keys) {
        if (key == "updatedAt")
            continue;
        const RecordMap* before = member(opened, key);
        const RecordMap* after = member(edited, key);
        if (sameValue(before, after))
            continue;
        if (!after) {
            out.erase(key);
            continue;
        }
        const RecordMap* now = member(stored, key);
        // Any other changed value, such as a list of plain texts, is replaced whole by the form's.
        if (before && now && isIdList(*before) && isIdList(*after) && isIdList(*now))
            out[key] = mergeIdLists(*before, *after, *now);
        else
            out[key] = *after;
    }
    return out;
}

} // namespace brightwick
