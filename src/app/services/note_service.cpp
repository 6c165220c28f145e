/*
 * Stamps notes on their way into the store and puts them in order for lists. The times are set
 * here, so a caller's own "updatedAt" is never kept.
 */
#include "services/note_service.h"

#include <algorithm>

namespace brightwick {

Note NoteService::create(const QString& clientId, const QString& text)
{
    // One reading of the clock serves both fields, so a new note has equal times.
    const DateTime now = DateTime::now();
    return write(Note{.id = newRecordId(), .clientId = clientId, .text = text, .createdAt = now, .updatedAt = now});
}

Note NoteService::update(const Note& note)
{
    Note copy = note;
    copy.updatedAt = DateTime::now();
    return write(copy);
}

void NoteService::sortRecords(std::vector<RecordPtr<Note>>& records) const
{
    std::stable_sort(records.begin(), records.end(),
                     [this](const RecordPtr<Note>& a, const RecordPtr<Note>& b) { return orderedBefore(*a, *b); });
}

bool NoteService::orderedBefore(const Note& a, const Note& b) const
{
    // Notes created at the same moment compare as equal, and the stable sort leaves them in the
    // order they came.
    return a.createdAt > b.createdAt;
}

std::vector<RecordPtr<Note>> notesOfClient(const std::vector<RecordPtr<Note>>& notes, const QString& clientId)
{
    std::vector<RecordPtr<Note>> out;
    for (const RecordPtr<Note>& note : notes)
        if (note->clientId == clientId)
            out.push_back(note);
    return out;
}

} // namespace brightwick
