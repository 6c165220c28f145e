#pragma once
// Saving a form onto the record as it is stored now. A form opens with a copy of the record and the user
// changes some of its fields; meanwhile another device (or another window) may have changed the stored
// record. What the user changed (the form's record against the copy it opened with) is applied to the
// stored record, key by key; every key the user left alone keeps its stored value. Lists of objects with
// an "id" (a cleaner's weekly slots) are merged element by element the same way: elements the user
// added are added, removed ones go, changed ones replace theirs, and elements that arrived meanwhile stay.
//
//     const Client merged = applyEdits(opened, edited, stored);

#include "core/json/record_reader.h"

namespace brightwick {

// Key by key over record maps; "updatedAt" is left to the caller.
RecordMap applyEdits(const RecordMap& opened, const RecordMap& edited, const RecordMap& stored);

template <typename T> T applyEdits(const T& opened, const T& edited, const T& stored)
{
    return T::fromJson(applyEdits(opened.toJson(), edited.toJson(), stored.toJson()));
}

} // namespace brightwick
