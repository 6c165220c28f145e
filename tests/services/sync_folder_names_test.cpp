// Which names of the shared folder the import reads as other devices' snapshots, including the files a
// file-sync engine puts there while it delivers.
#include <gtest/gtest.h>

#include "services/sync_folder.h"
#include "services/sync_manifest.h"

namespace brightwick::test {
namespace {

TEST(SyncFolderNames, EngineTemporariesAreNeverSnapshotsAndConflictCopiesOfSnapshotsAre)
{
    const QString own = syncfolder::snapshotFileName("me");
    struct Case {
        const char* name;
        bool snapshot;
        bool manifestCopy;
    };
    const Case cases[] = {
        {"brightwick_other.json", true, false},
        {"brightwick_me.json", false, false},
        {".syncthing.brightwick_other.json.tmp", false, false}, // Syncthing's temporary while it delivers
        {"~syncthing~brightwick_other.json.tmp", false, false}, // the same on Windows
        {".brightwick_other.json.tmp-x1Y2z3", false, false},    // our own atomic writes
        {"brightwick_other.sync-conflict-20261215-134501-7QXKJ2M.json", true, false}, // merges by time
        {"brightwick_me.sync-conflict-20261215-134501-7QXKJ2M.json", true, false},    // this device's own
        {"brightwick_sync-manifest.json", false, false},
        {"sync-manifest.json", false, false},
        {"sync-manifest.sync-conflict-20261215-134501-7QXKJ2M.json", false, true},
        {".syncthing.sync-manifest.json.tmp", false, false},
        {"sync-manifest.sync-conflict-20261215-134501-7QXKJ2M.json.tmp", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(syncfolder::isOtherSnapshotName(c.name, own), c.snapshot);
        EXPECT_EQ(manifest::isConflictCopyName(c.name), c.manifestCopy);
    }
}

} // namespace
} // namespace brightwick::test
