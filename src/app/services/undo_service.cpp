/*
 * Puts the removed records back in one store call, then a removed payment through the invoice
 * service, and counts both.
 */
#include "services/undo_service.h"

namespace brightwick {

int UndoService::restore(const UndoRecord& undo)
{
    int restored = 0;
    if (!undo.records.empty())
        restored += deletions::restoreRecords(m_store, undo.records, DateTime::now());
    if (undo.payment) {
        m_invoices.restorePayment(*undo.payment);
        ++restored;
    }
    return restored;
}

} // namespace brightwick
