#pragma once
// What one deletion removed, so that "Undo" can put it back: the records as they were stored (with the
// time of their deletion markers), or a payment taken out of its invoice. The deletion operations answer
// one (CollectionService::remove and the like); UndoService::restore puts it back.
//
//     UndoRecord undo = clients.remove(id);   // "client Jane Doe"
//     undoService.restore(undo);

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "models/invoice.h"
#include "services/deletions.h"

namespace brightwick {

struct UndoRecord {
    // What went, for "Deleted " + what: "client Jane Doe", "payment of $40.00".
    QString what;
    std::vector<deletions::RemovedRecord> records;
    // A payment removed from its invoice (the invoice itself stays).
    std::optional<Payment> payment;

    bool empty() const { return records.empty() && !payment; }
    // Takes in what another deletion of the same change removed; `what` stays this one's.
    void add(UndoRecord other)
    {
        for (auto& record : other.records)
            records.push_back(std::move(record));
        if (!payment)
            payment = std::move(other.payment);
        if (what.isEmpty())
            what = other.what;
    }
    // The collections a restore writes, each once.
    QStringList collections() const
    {
        QStringList names;
        for (const auto& record : records)
            if (!names.contains(record.collection))
                names << record.collection;
        if (payment && !names.contains(QStringLiteral("invoices")))
            names << QStringLiteral("invoices");
        return names;
    }
};

} // namespace brightwick
