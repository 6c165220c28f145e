// A backup document through the import: whatever the text holds, the import either refuses it with
// BackupFormatError, leaving the store exactly as it was, or replaces what the document names.
#include <cstdint>
#include <memory>

#include "core/storage/storage_service.h"
#include "fuzz_support.h"
#include "platform/documents_folder.h"
#include "services/export_service.h"

using namespace brightwick;

namespace {

struct Scratch {
    fuzz::ScratchFolder folder{"backup-store"};
    FixedDocumentsFolder documents{QString::fromStdString(folder.path().string())};
    std::unique_ptr<StorageService> store;

    // A store with one record in each collection of a backup, and two settings.
    void reset()
    {
        store.reset();
        folder.empty();
        store = std::make_unique<StorageService>(documents, fuzz::quiet);
        store->init();
        for (const QString& collection : ExportService::collections())
            store->put(collection, "seed", RecordMap{{"id", "seed"}, {"createdAt", "2025-01-01T08:00:00.000"}});
        store->setSettings({{"sync_device_id", "seed-device"}, {"taxRate", "0.055"}});
    }

    std::string contents() const
    {
        std::string out;
        for (const QString& collection : StorageService::collectionNames())
            store->forEachText(collection, [&](std::string_view id, std::string_view text) {
                out += collection.toStdString() + "/" + std::string(id) + "=" + std::string(text) + "\n";
            });
        const auto settings = store->getAllSettings();
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            out += it.key().toStdString() + "=" + it.value().toStdString() + "\n";
        return out;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Scratch scratch;
    static bool ready = false;
    if (!ready) {
        scratch.reset();
        ready = true;
    }
    const std::string before = scratch.contents();
    try {
        ExportService(*scratch.store, scratch.documents)
            .importFromJson(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const BackupFormatError&) {
        fuzz::expect(scratch.contents() == before, "a refused backup changed the store");
        return 0;
    }
    fuzz::expect(scratch.store->getSetting("sync_device_id") == QString("seed-device"), "the device id changed");
    scratch.reset();
    return 0;
}
