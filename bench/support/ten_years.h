#pragma once
// Ten years of a larger cleaning business, for the benchmarks that ask how Brightwick behaves once the
// data has grown: 20,000 clients, 20,000 properties, 250,000 jobs (a checklist each, notes on some) and
// 100,000 invoices (line items, payments on the paid ones), with version-4-looking ids, as the
// application's own record types write them. The records are made the same way on every run.
//
//   bench::TenYears data;                               // the full size; TenYears(0.01) a hundredth
//   data.putInto(store);                                // one putMany per collection
//   std::string text = data.snapshotText("device-a");  // the snapshot another device would write

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/storage_service.h"

namespace brightwick::bench {

class TenYears final {
public:
    static constexpr int kClients = 20'000;
    static constexpr int kProperties = 20'000;
    static constexpr int kJobs = 250'000;
    static constexpr int kInvoices = 100'000;

    // `scale` shrinks every collection alike (0.01: a hundredth), for quick runs.
    explicit TenYears(double scale = 1.0);

    int clients() const { return m_clients; }
    int properties() const { return m_properties; }
    int jobs() const { return m_jobs; }
    int invoices() const { return m_invoices; }
    int records() const { return m_clients + m_properties + m_jobs + m_invoices; }

    // The compact record text of each record of a collection, with its id, in a fixed order.
    void
    forEach(const std::function<void(const QString& collection, const QString& id, std::string text)>& visit) const;
    // Every record put into the store, one flushed write per collection.
    void putInto(StorageService& store) const;
    // The snapshot a device holding these records writes (the seven collections, indented by two spaces).
    std::string snapshotText(const std::string& deviceId) const;

    // The record of a collection at a position, as stored, with "updatedAt" moved to `updatedAt` (an ISO
    // text): what an edit on another device makes of it.
    std::pair<QString, std::string> editedRecord(const QString& collection, int n, const std::string& updatedAt) const;

private:
    int m_clients;
    int m_properties;
    int m_jobs;
    int m_invoices;
};

// A peer's snapshot of ten years in the sync folder, whose 100 chosen jobs can be dated later, in place,
// as another device's edits of them would: the text keeps its size, so only the bytes say it changed.
class PeerSnapshot final {
public:
    static constexpr int kChanged = 100;

    PeerSnapshot(const TenYears& data, const QString& path, const std::string& deviceId);

    const std::string& text() const { return m_text; }
    // The 100 jobs dated later than the last time, and the file written again.
    void changeRecords();

private:
    void write() const;

    QString m_path;
    std::string m_text;
    std::vector<std::size_t> m_stamps; // where the jobs' "updatedAt" values lie in the text
    int m_round = 0;
};

// A text that looks like a version-4 UUID, the same for the same (kind, n).
std::string pseudoUuid(int kind, int n);

} // namespace brightwick::bench
