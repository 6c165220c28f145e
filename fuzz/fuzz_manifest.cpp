// A manifest (and the same bytes as a change log) read and changed by this device: whatever the file
// holds, the operations answer, or fail with SyncError; an unreadable manifest is never replaced.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/storage/storage_service.h"
#include "fuzz_support.h"
#include "platform/documents_folder.h"
#include "services/sync_service.h"

using namespace brightwick;

namespace {

// Members are built from top to bottom and each takes the one before it, from folder path to
// documents to store. Destruction runs the other way, so the sync service goes before its store
// and the folders are removed last.
struct Scratch {
    fuzz::ScratchFolder documentsFolder{"manifest-store"};
    fuzz::ScratchFolder syncFolder{"manifest-folder"};
    FixedDocumentsFolder documents{QString::fromStdString(documentsFolder.path().string())};
    StorageService store{documents, fuzz::quiet};
    std::unique_ptr<SyncService> sync;

    Scratch()
    {
        store.init();
        store.setSettings({{"sync_device_id", "dev-a"}, {"sync_device_name", "Office"}});
        sync = std::make_unique<SyncService>(store);
        sync->setSyncDirectory(QString::fromStdString(syncFolder.path().string()));
    }
};

// Swallows SyncError alone. Another exception type leaves the target uncaught, and the fuzzer
// records the input as a crash.
template <typename Operation> void tolerate(Operation operation)
{
    try {
        operation();
    } catch (const SyncError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One store and one service serve every input of the process. Only the two files are rewritten
    // each time, so whatever the objects remember carries over to the next input.
    static Scratch scratch;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    scratch.syncFolder.write("sync-changelog.json", bytes);
    (void)scratch.sync->readChangelog();

    scratch.syncFolder.write("sync-manifest.json", bytes);
    // Asked before the operations run, because they may rewrite a manifest they can read, and the
    // answer must be about the input bytes.
    const bool readable = scratch.sync->readManifest().has_value();
    tolerate([] { (void)scratch.sync->isApproved(); });
    tolerate([] { (void)scratch.sync->isAdmin(); });
    tolerate([] { (void)scratch.sync->approveDevice("dev-b"); });
    tolerate([] { (void)scratch.sync->promoteToAdmin("dev-b"); });
    tolerate([] { (void)scratch.sync->removeDevice("dev-c"); });
    tolerate([] { (void)scratch.sync->rejectDevice("dev-d"); });
    // Kept out of tolerate() because one failure is itself checked: the unreadable error is right
    // only when readManifest() gave nothing.
    try {
        scratch.sync->ensureManifest();
    } catch (const ManifestUnreadableError&) {
        fuzz::expect(!readable, "a readable manifest was called unreadable");
    } catch (const SyncError&) {
    }
    // Only an unreadable manifest must keep its bytes; a readable one may have been changed above.
    if (!readable) {
        std::string now;
        std::ifstream in(scratch.syncFolder.path() / "sync-manifest.json", std::ios::binary);
        now.assign(std::istreambuf_iterator<char>(in), {});
        fuzz::expect(now == bytes, "an unreadable manifest was replaced");
    }
    return 0;
}
