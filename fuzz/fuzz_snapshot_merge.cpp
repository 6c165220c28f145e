// A snapshot document through the import and the merge into a temporary store, and the same bytes as a
// journal: whatever the files hold, the import passes each over or merges it (or, when the bytes are the
// ones it merged last, passes it over unread), and never throws (a throw would be a store failure, and the
// scratch store does not fail). What it merged reads back as stored.
#include <cstdint>
#include <memory>

#include "core/storage/storage_service.h"
#include "fuzz_support.h"
#include "platform/documents_folder.h"
#include "services/sync_service.h"

using namespace brightwick;

namespace {

struct Scratch {
    fuzz::ScratchFolder documentsFolder{"snapshot-store"};
    fuzz::ScratchFolder syncFolder{"snapshot-folder"};
    FixedDocumentsFolder documents{QString::fromStdString(documentsFolder.path().string())};
    StorageService store{documents, fuzz::quiet};
    std::unique_ptr<SyncService> sync;

    Scratch()
    {
        store.init();
        sync = std::make_unique<SyncService>(store);
        sync->setSyncDirectory(QString::fromStdString(syncFolder.path().string()));
        sync->deviceId();
    }

    // A note and a client that incoming records can compete with.
    void seed()
    {
        store.put("notes", "n-1",
                  RecordMap::parse(R"({"id":"n-1","body":"kept","updatedAt":"2025-03-14T10:00:00.000"})"));
        store.put("clients", "c-1",
                  RecordMap::parse(R"({"id":"c-1","userId":null,"email":"ada@example.com","firstName":"Ada",)"
                                   R"("lastName":"Lovelace","phone":"207-555-0100","businessName":null,)"
                                   R"("clientType":"residential","status":"active","leadSource":null,"tags":[],)"
                                   R"("createdAt":"2025-01-01T08:00:00.000","updatedAt":"2025-03-14T10:00:00.000"})"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Scratch scratch;
    static bool seeded = false;
    if (!seeded) {
        scratch.seed();
        seeded = true;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    scratch.syncFolder.write("brightwick_fuzz.json", bytes);
    scratch.syncFolder.write("brightwick_fuzz.journal", bytes);
    const int merged = scratch.sync->importData();
    const ImportReport& report = scratch.sync->lastImport();
    fuzz::expect(report.snapshotsMerged + report.snapshotsPassedOver + report.snapshotsUnchanged == 2,
                 "the files were not counted once each");
    fuzz::expect(merged == report.merged, "the count and the report disagree");
    if (merged > 0) {
        // Everything stored reads back; then the store goes back to its seed.
        for (const QString& collection : SyncService::snapshotCollections()) {
            scratch.store.forEachText(
                collection, [](std::string_view, std::string_view text) { (void)StorageService::decode(text); });
            scratch.store.clear(collection);
        }
        scratch.seed();
    }
    return 0;
}
