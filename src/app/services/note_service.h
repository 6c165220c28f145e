#pragma once
// The notes about clients, in the "notes" collection. Entries that do not read as a note (another
// build's entries of other shapes) are passed over and stay stored untouched.

#include <vector>

#include "models/note.h"
#include "services/collection_services.h"

namespace brightwick {

class NoteService final : public CollectionService<Note> {
public:
    explicit NoteService(StorageService& store) : CollectionService(store, "notes") {}

    // A new note with a new id, both times now.
    Note create(const QString& clientId, const QString& text);
    // Stores the note with "updatedAt" set to now; id, clientId, createdAt and kept keys as given.
    Note update(const Note& note);
    UndoRecord remove(const QString& id) { return erase(id); }

private:
    // Newest first by "createdAt".
    void sortRecords(std::vector<RecordPtr<Note>>& records) const override;
};

// The notes of one client, in list order.
std::vector<RecordPtr<Note>> notesOfClient(const std::vector<RecordPtr<Note>>& notes, const QString& clientId);

} // namespace brightwick
