#pragma once
// Puts back what a deletion removed (services/undo_record.h): the records exactly as they were stored,
// with the same ids and fields and "updatedAt" moved to now, and their deletion markers withdrawn, in one
// change; or a payment back into its invoice. A device that has already taken in the deletion takes the
// restored records back at its next sync, since they are newer than the deletion.
//
//     UndoService(store, invoices).restore(undo);

#include "services/collection_services.h"

namespace brightwick {

class UndoService final {
public:
    UndoService(StorageService& store, InvoiceService& invoices) : m_store(store), m_invoices(invoices) {}

    // Answers how many records came back (the invoice of a payment counts as one). Throws what the store
    // throws, and RecordDeletedError for a payment whose invoice is gone; nothing is changed then.
    int restore(const UndoRecord& undo);

private:
    StorageService& m_store;
    InvoiceService& m_invoices;
};

} // namespace brightwick
