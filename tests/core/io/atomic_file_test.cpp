// The one helper that writes whole files: temporary, flush, rename, folder flush.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/io/atomic_file.h"
#include "support/io_faults.h"
#include "support/temp_store.h"

using namespace brightwick;
using test::IoFaults;
namespace fs = std::filesystem;

namespace {

// Hidden files are listed too, because the temporary's name starts with a dot; without them a
// leftover would go unseen.
QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(AtomicFile, WritesThroughAFlushedTemporaryAndFlushesTheFolderAfterTheRename)
{
    QTemporaryDir dir;
    const fs::path target = fs::path(dir.path().toStdString()) / "brightwick_a.json";
    test::writeFileBytes(target.string(), "old");
    // Set up after the old content is written, so that the calls looked up below belong to the
    // write under test.
    IoFaults faults;
    io::writeFileAtomically(target, "new content");
    EXPECT_EQ(test::readFileBytes(target.string()), "new content");
    EXPECT_EQ(filesIn(dir), QStringList{"brightwick_a.json"});

    // The order that makes the new file survive a power loss: data flushed, renamed, folder flushed.
    const int flushed = faults.indexOf(io::Call::SyncData);
    const int renamed = faults.indexOf(io::Call::Rename, "brightwick_a.json");
    const int folder = faults.indexOf(io::Call::SyncFolder, dir.path().toStdString());
    // Asserted because flushed is used as an index further down. The two comparisons after it also
    // fail when the rename or the folder flush is not found.
    ASSERT_GE(flushed, 0);
    EXPECT_GT(renamed, flushed);
    EXPECT_GT(folder, renamed);
    // The temporary was hidden and beside the target.
    const fs::path temporary = faults.calls()[static_cast<std::size_t>(flushed)].path;
    // The temporary must be in the target's own folder, since a rename replaces a file in one step
    // only within one file system.
    EXPECT_EQ(temporary.parent_path(), target.parent_path());
    // rfind from position 0 tests for a prefix; what follows "tmp-" is left open.
    EXPECT_EQ(temporary.filename().string().rfind(".brightwick_a.json.tmp-", 0), 0u) << temporary;
}

TEST(AtomicFile, BytesWrittenOverAFlushedPartAreFlushedAgainAtTheCommitAndNeverPastTheEnd)
{
    QTemporaryDir dir;
    const fs::path target = fs::path(dir.path().toStdString()) / "brightwick_a.json";
    IoFaults faults;
    io::writeFileAtomically(target, [](io::AtomicFile& file) {
        // 21 bytes, with the four dots at offsets 15 to 18.
        file.append("{\"a\": 1, \"s\": \"....\"}");
        file.flush();
        // 15 + 8 is 23, past the 21 bytes written. The next call starts past the end, which is
        // refused even with nothing to write.
        EXPECT_THROW(file.overwrite(15, "12345678"), std::out_of_range);
        EXPECT_THROW(file.overwrite(30, ""), std::out_of_range);
        // Exactly as long as the dots, so the size stays 21 and the closing quote and brace are
        // kept.
        file.overwrite(15, "sign");
        EXPECT_EQ(file.size(), 21u);
    });
    EXPECT_EQ(test::readFileBytes(target.string()), "{\"a\": 1, \"s\": \"sign\"}");
    // The inner search finds the first flush, the one called for above; the outer one starts just
    // after it and finds the flush made at the commit.
    const int second = faults.indexOf(io::Call::SyncData, {}, faults.indexOf(io::Call::SyncData) + 1);
    EXPECT_GT(second, 0);
    EXPECT_LT(second, faults.indexOf(io::Call::Rename));
}

TEST(AtomicFile, AFailureBeforeTheRenameRemovesTheTemporaryAndKeepsTheTarget)
{
    // One round for each step that can fail before the target is replaced, each in a fresh folder.
    for (const io::Call call : {io::Call::Write, io::Call::SyncData, io::Call::Rename}) {
        SCOPED_TRACE(io::callName(call));
        QTemporaryDir dir;
        const fs::path target = fs::path(dir.path().toStdString()) / "sync-manifest.json";
        test::writeFileBytes(target.string(), "old");
        IoFaults faults;
        // Set after the old content is in place, so the failure hits the helper's own first call
        // of that kind.
        faults.failNth(call, 1, ENOSPC);
        EXPECT_THROW(io::writeFileAtomically(target, "new"), io::FileIoError);
        EXPECT_EQ(test::readFileBytes(target.string()), "old");
        // The target must be the only file left, which shows that the temporary was removed.
        EXPECT_EQ(filesIn(dir), QStringList{"sync-manifest.json"});
    }
}

TEST(AtomicFile, AFolderThatCannotBeFlushedAfterTheRenameIsAWarning)
{
    QTemporaryDir dir;
    const fs::path target = fs::path(dir.path().toStdString()) / "backup.json";
    IoFaults faults;
    faults.failNth(io::Call::SyncFolder, 1);
    std::vector<std::string> warnings;
    // The new content is already in place when the folder flush fails, so the failure goes to the
    // callback and nothing is thrown.
    io::writeFileAtomically(target, "new", [&](const std::string& w) { warnings.push_back(w); });
    EXPECT_EQ(test::readFileBytes(target.string()), "new");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Cannot flush folder"), std::string::npos) << warnings[0];
}
