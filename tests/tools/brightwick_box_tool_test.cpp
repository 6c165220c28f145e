/*
 * Runs the box command-line tool as a separate process and compares its exit status and standard
 * output with what a box written through Box should give. The same file is read whole and then
 * with one bit flipped, and the tool must leave the damaged bytes as they are.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/storage/box.h"
#include "support/temp_store.h"

using namespace brightwick::box;
using brightwick::test::readFileBytes;
using brightwick::test::writeFileBytes;

namespace {

struct Run {
    int status;
    QString out;
};

Run runTool(const QStringList& args)
{
    QProcess p;
    p.start(BRIGHTWICK_BOX_TOOL, args);
    p.waitForFinished(30000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

} // namespace

TEST(BrightwickBoxTool, DumpsLiveKeysAndChecksWithoutChangingTheFile)
{
    QTemporaryDir tmp;
    const std::string path = QString(tmp.path() + "/settings.box").toStdString();
    {
        // The inner scope lets go of the box before the tool opens its file.
        auto box = Box::open(tmp.path().toStdString(), "settings", [](const std::string&) {});
        box->put(BoxKey::text("sync_enabled"), "true");
        box->put(BoxKey::text("a\"quote"), "x");
        box->put(BoxKey::text("gone"), "y");
        box->remove(BoxKey::text("gone"));
    }
    const QString file = QString::fromStdString(path);
    auto dump = runTool({"dump", file});
    EXPECT_EQ(dump.status, 0);
    // The quoted key comes first although it was put second, its quote is escaped, and the removed
    // key is absent.
    EXPECT_EQ(dump.out, "{\"key\":\"a\\\"quote\",\"value\":\"x\"}\n{\"key\":\"sync_enabled\",\"value\":\"true\"}\n");
    auto check = runTool({"check", file});
    EXPECT_EQ(check.status, 0);
    // Three puts and one remove make four frames: the removal adds a frame and erases none.
    EXPECT_TRUE(check.out.startsWith("whole: 4 frames")) << check.out.toStdString();

    // Flip a bit in the second frame: check names its offset, and the file stays as it was.
    std::string bytes = readFileBytes(path);
    // Encoding the first put again gives its frame's length, which is the offset where the second
    // frame starts.
    const auto first = encodeFrame(BoxKey::text("sync_enabled"), std::string_view("true")).size();
    bytes[first + 6] ^= 1;
    writeFileBytes(path, bytes);
    check = runTool({"check", file});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out.toStdString(),
              "damaged at offset " + std::to_string(first) + ": checksum mismatch (1 whole frames before it)\n");
    // Dump still prints what the whole frames before the damage hold, here only the first put, but
    // reports the damage through its status.
    dump = runTool({"dump", file});
    EXPECT_EQ(dump.status, 1);
    EXPECT_EQ(dump.out, "{\"key\":\"sync_enabled\",\"value\":\"true\"}\n");
    EXPECT_EQ(readFileBytes(path), bytes);

    // Status 2 marks a call that cannot be carried out, such as a missing argument or file, apart
    // from 1 for a damaged box.
    EXPECT_EQ(runTool({"dump"}).status, 2);
    EXPECT_EQ(runTool({"check", tmp.path() + "/missing.box"}).status, 2);
}
