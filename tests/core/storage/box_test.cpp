#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/storage/box.h"
#include "core/threads/work_threads.h"
#include "support/box_bytes.h"
#include "support/io_faults.h"
#include "support/temp_store.h"

using namespace brightwick::box;
namespace io = brightwick::io;
namespace test = brightwick::test;
using brightwick::test::readFileBytes;
using brightwick::test::RecordingReporter;
using brightwick::test::writeFileBytes;
namespace fs = std::filesystem;

namespace {

class BoxTest : public ::testing::Test {
protected:
    std::unique_ptr<Box> open(const std::string& name = "jobs") { return Box::open(dir(), name, log.reporter()); }
    fs::path dir() const { return fs::path(tmp.path().toStdString()); }
    fs::path file(const std::string& name = "jobs") const { return dir() / (name + ".box"); }
    std::string text(const Box& box, const std::string& key)
    {
        const BoxEntry* e = box.get(BoxKey::text(key));
        return e ? std::string(e->text().value()) : std::string("<absent>");
    }
    std::vector<fs::path> sideFiles() const
    {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir()))
            if (e.path().filename().string().find(".damaged-") != std::string::npos)
                out.push_back(e.path());
        return out;
    }

    QTemporaryDir tmp;
    RecordingReporter log;
};

} // namespace

TEST_F(BoxTest, EmptyFileOpensEmptyAndWritesSurviveReopening)
{
    writeFileBytes(file(), "");
    {
        auto box = open();
        EXPECT_EQ(box->size(), 0u);
        box->put(BoxKey::text("b"), "2");
        box->put(BoxKey::text("a"), "1");
        box->put(BoxKey::text("b"), "3");
        box->remove(BoxKey::text("a"));
    }
    auto box = open();
    EXPECT_EQ(box->size(), 1u);
    EXPECT_EQ(text(*box, "b"), "3");
    EXPECT_EQ(text(*box, "a"), "<absent>");
    EXPECT_EQ(box->obsoleteCount(), 2u); // "b" replaced once, "a" deleted once
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(BoxTest, EntriesComeInKeyOrder)
{
    auto box = open();
    for (const char* k : {"m", "B", "a", "Z", "b"})
        box->put(BoxKey::text(k), k);
    std::string order;
    for (const BoxEntry& entry : box->entries())
        order += entry.key().text;
    EXPECT_EQ(order, "BZabm");
}

TEST_F(BoxTest, DeletingAnAbsentKeyWritesNothing)
{
    auto box = open();
    box->put(BoxKey::text("a"), "1");
    const auto before = readFileBytes(file());
    box->remove(BoxKey::text("missing"));
    EXPECT_EQ(readFileBytes(file()), before);
    EXPECT_EQ(box->obsoleteCount(), 0u);
}

TEST_F(BoxTest, CutTailIsRecoveredAndKeptInASideFile)
{
    {
        auto box = open();
        box->put(BoxKey::text("a"), "first");
        box->put(BoxKey::text("b"), "second");
    }
    const std::string whole = readFileBytes(file());
    const std::string frameA = encodeFrame(BoxKey::text("a"), std::string_view("first"));
    writeFileBytes(file(), whole.substr(0, whole.size() - 3));

    auto box = open();
    EXPECT_TRUE(log.saw("Recovering corrupted box."));
    EXPECT_EQ(text(*box, "a"), "first");
    EXPECT_EQ(text(*box, "b"), "<absent>");
    EXPECT_EQ(readFileBytes(file()), frameA);
    ASSERT_EQ(sideFiles().size(), 1u);
    EXPECT_EQ(readFileBytes(sideFiles()[0].string()), whole.substr(frameA.size(), whole.size() - 3 - frameA.size()));
    ASSERT_TRUE(box->recoveredTail());

    // Writing after recovery appends behind the last whole frame.
    box->put(BoxKey::text("c"), "third");
    box.reset();
    EXPECT_EQ(text(*open(), "c"), "third");
}

TEST_F(BoxTest, FlippedBitDropsThatFrameAndEveryLaterOne)
{
    {
        auto box = open();
        for (const char* k : {"a", "b", "c", "d"})
            box->put(BoxKey::text(k), std::string("value of ") + k);
    }
    std::string bytes = readFileBytes(file());
    const auto frameSize = encodeFrame(BoxKey::text("a"), std::string_view("value of a")).size();
    bytes[frameSize + 9] ^= 0x04; // inside the value of "b"
    writeFileBytes(file(), bytes);

    auto box = open();
    EXPECT_TRUE(log.saw("Recovering corrupted box."));
    EXPECT_EQ(box->size(), 1u);
    EXPECT_EQ(text(*box, "a"), "value of a");
    EXPECT_EQ(fs::file_size(file()), frameSize);
    ASSERT_EQ(sideFiles().size(), 1u);
    EXPECT_EQ(readFileBytes(sideFiles()[0].string()), bytes.substr(frameSize));
}

TEST_F(BoxTest, SixtySecondWriteOfOneKeyCompactsToOneFrame)
{
    auto box = open();
    for (int i = 1; i <= 61; ++i)
        box->put(BoxKey::text("k"), "v" + std::to_string(i));
    EXPECT_EQ(box->obsoleteCount(), 60u);
    // The frames, then padding that later writes overwrite in place: whole frames to the end.
    EXPECT_GT(fs::file_size(file()), box->fileEnd());
    const BoxCheckResult check = checkBoxFile(readFileBytes(file()));
    EXPECT_TRUE(check.whole);
    EXPECT_GT(check.frames, 61u);
    box->put(BoxKey::text("k"), "v62");
    EXPECT_EQ(box->obsoleteCount(), 0u);
    const auto frame = encodeFrame(BoxKey::text("k"), std::string_view("v62"));
    EXPECT_EQ(readFileBytes(file()), frame);
    EXPECT_FALSE(fs::exists(box->compactionPath()));
    // The box keeps working on the new file, and closing cuts the padding off.
    box->put(BoxKey::text("j"), "after");
    const std::uint64_t end = box->fileEnd();
    box.reset();
    EXPECT_EQ(fs::file_size(file()), end);
    auto reopened = open();
    EXPECT_EQ(text(*reopened, "k"), "v62");
    EXPECT_EQ(text(*reopened, "j"), "after");
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(BoxTest, CompactionWaitsForFifteenPercentOfLiveKeys)
{
    auto box = open();
    for (int i = 0; i < 500; ++i)
        box->put(BoxKey::text("key" + std::to_string(i)), "x");
    for (int i = 0; i < 70; ++i)
        box->put(BoxKey::text("key" + std::to_string(i)), "y");
    EXPECT_EQ(box->obsoleteCount(), 70u); // 70 / 500 is not above 0.15
    for (int i = 70; i < 76; ++i)
        box->put(BoxKey::text("key" + std::to_string(i)), "y");
    EXPECT_EQ(box->obsoleteCount(), 0u); // 76 / 500 is
    EXPECT_EQ(box->size(), 500u);
}

TEST_F(BoxTest, InterruptedCompactionIsResolvedBothWays)
{
    {
        auto box = open();
        box->put(BoxKey::text("a"), "kept");
    }
    const std::string boxBytes = readFileBytes(file());
    const fs::path compaction = file().string() + "c";

    // Box file and compaction file: the compaction never finished, the box file stands.
    writeFileBytes(compaction.string(), encodeFrame(BoxKey::text("a"), std::string_view("half")));
    EXPECT_EQ(text(*open(), "a"), "kept");
    EXPECT_FALSE(fs::exists(compaction));
    EXPECT_FALSE(log.saw("Restoring compacted file."));

    // Only the compaction file: it had been written whole and the rename did not happen.
    fs::rename(file(), compaction);
    auto box = open();
    EXPECT_TRUE(log.saw("Restoring compacted file."));
    EXPECT_EQ(text(*box, "a"), "kept");
    EXPECT_EQ(readFileBytes(file()), boxBytes);
    EXPECT_FALSE(fs::exists(compaction));
}

TEST_F(BoxTest, LockRefusesASecondOpenerWithoutTouchingFiles)
{
    auto first = open();
    first->put(BoxKey::text("a"), "1");
    const fs::path compaction = file().string() + "c";
    writeFileBytes(compaction.string(), "stray");
    try {
        open();
        FAIL() << "a second opener got the box";
    } catch (const BoxLockedError& e) {
        EXPECT_NE(std::string(e.what()).find("jobs"), std::string::npos);
    }
    EXPECT_TRUE(fs::exists(compaction)); // the refused opener changed nothing
    first.reset();
    EXPECT_EQ(text(*open(), "a"), "1");
}

TEST_F(BoxTest, UnreadableFrameRefusesToOpenAndLeavesTheFile)
{
    std::string body = "\x07\x01k\x04\x00\x00\x00\x00";
    std::string frame(4, '\0');
    frame[0] = static_cast<char>(body.size() + 8);
    frame += body;
    const auto crc = crc32Of(frame.data(), frame.size());
    for (int i = 0; i < 4; ++i)
        frame.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    writeFileBytes(file(), frame);
    EXPECT_THROW(open(), BoxFormatError);
    EXPECT_EQ(readFileBytes(file()), frame);
}

TEST_F(BoxTest, FailedWriteLeavesIndexAndFileAsTheyWere)
{
    auto box = open();
    box->put(BoxKey::text("a"), "small");
    box->put(BoxKey::text("c"), "kept");
    const auto keysInOrder = [&] {
        std::string keys;
        for (const BoxEntry& entry : box->entries())
            keys += entry.key().text;
        return keys;
    };
    EXPECT_EQ(keysInOrder(), "ac"); // from here on the order is kept up to date by every change
    const auto before = readFileBytes(file()).substr(0, box->fileEnd());

    // A file size limit makes the next append fail part way (values larger than the padding ahead, so that
    // the file has to grow).
    const std::string large(kPaddingAhead + 1000, 'x');
    std::optional<test::FileSizeLimit> limit(std::in_place, fs::file_size(file()) + 100);
    EXPECT_THROW(box->put(BoxKey::text("a"), large), BoxIoError);
    // A batch that adds, replaces and deletes keys before the write fails is undone as a whole.
    EXPECT_THROW(box->write({{BoxKey::text("b"), large},
                             {BoxKey::text("c"), std::nullopt},
                             {BoxKey::text("a"), "replaced"},
                             {BoxKey::text("0"), "new"}}),
                 BoxIoError);
    limit.reset();

    EXPECT_EQ(text(*box, "a"), "small");
    EXPECT_EQ(text(*box, "b"), "<absent>");
    EXPECT_EQ(text(*box, "c"), "kept");
    EXPECT_EQ(keysInOrder(), "ac");
    EXPECT_EQ(box->obsoleteCount(), 0u);
    EXPECT_EQ(readFileBytes(file()), before); // the failed frames and the padding ahead are cut off
    box->put(BoxKey::text("b"), "next");
    box.reset();
    auto reopened = open();
    EXPECT_EQ(text(*reopened, "a"), "small");
    EXPECT_EQ(text(*reopened, "b"), "next");
    EXPECT_EQ(text(*reopened, "c"), "kept");
    EXPECT_TRUE(log.messages.empty());
}

// A write that fails part way and cannot be cut off leaves its bytes after the frames; the next write
// covers all of them with padding, so that a box that is not closed (the process ends) reopens whole.
TEST_F(BoxTest, AFailedWriteThatCannotBeCutOffIsCoveredByTheNextOne)
{
    auto box = open();
    box->put(BoxKey::text("a"), "small");
    {
        test::IoFaults faults;
        faults.failWhere(io::Call::Truncate, "jobs.box"); // from here on, also when the box closes
        {
            const test::FileSizeLimit limit(fs::file_size(file()) + 5000);
            EXPECT_THROW(box->put(BoxKey::text("big"), std::string(3 * kPaddingAhead, 'x')), BoxIoError);
        }
        ASSERT_TRUE(faults.saw(io::Call::Truncate, "jobs.box"));

        box->put(BoxKey::text("b"), "short");
        box.reset(); // cannot cut its padding off either: as if the process had ended
    }
    const auto reopened = open();
    EXPECT_EQ(text(*reopened, "a"), "small");
    EXPECT_EQ(text(*reopened, "b"), "short");
    EXPECT_EQ(text(*reopened, "big"), "<absent>");
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    EXPECT_EQ(fs::file_size(file()), reopened->fileEnd()); // the padding is dropped on opening
}

// Writes of every size overwrite the padding ahead in place: after each one, the file as it stands (as a
// process that ended there would leave it) is whole frames to its end and opens to exactly the values
// written, without a word of recovery.
TEST_F(BoxTest, TheFileIsWholeFramesAfterEveryWriteIntoThePaddingAhead)
{
    auto box = open();
    std::map<std::string, std::string> model;
    std::mt19937 random(4242);
    QTemporaryDir copies;
    const fs::path copyDir(copies.path().toStdString());
    for (int step = 0; step < 400; ++step) {
        const std::string key = "k" + std::to_string(random() % 40);
        if (random() % 5 == 0) {
            box->remove(BoxKey::text(key));
            model.erase(key);
        } else {
            std::string value(random() % (step % 50 == 0 ? 3 * kPaddingStride : 40),
                              static_cast<char>('a' + step % 26));
            box->put(BoxKey::text(key), value);
            model[key] = value;
        }
        const std::string bytes = readFileBytes(file());
        const BoxCheckResult check = checkBoxFile(bytes);
        ASSERT_TRUE(check.whole) << "step " << step << ": " << check.reason << " at " << check.damagedOffset;
        if (step % 40 == 0) {
            writeFileBytes(copyDir / "copy.box", bytes);
            RecordingReporter quiet;
            const auto copy = Box::open(copyDir, "copy", quiet.reporter());
            EXPECT_TRUE(quiet.messages.empty());
            ASSERT_EQ(copy->size(), model.size()) << "step " << step;
            for (const auto& [k, v] : model)
                ASSERT_EQ(text(*copy, k), v) << "step " << step;
        }
    }
}

// Growing the file by the padding ahead must never turn a write that fits into one that fails: with room
// for its frames only (a file size limit, a full disk), the write goes out without padding.
TEST_F(BoxTest, AWriteWithRoomForItsFramesButNotForThePaddingAheadSucceeds)
{
    auto box = open();
    {
        const test::FileSizeLimit limit(1000);
        box->put(BoxKey::text("a"), "fits");
        box->put(BoxKey::text("b"), "fits too");
    }
    const std::uint64_t size = fs::file_size(file());

    EXPECT_EQ(size, box->fileEnd());
    box.reset();
    const auto reopened = open();
    EXPECT_EQ(text(*reopened, "a"), "fits");
    EXPECT_EQ(text(*reopened, "b"), "fits too");
    EXPECT_TRUE(log.messages.empty());
}

// Trailing padding is dropped on opening without a word; a deletion frame that looks like padding but
// deletes a key that is present (another program may store any key) is a frame like any other.
TEST_F(BoxTest, TrailingPaddingIsDroppedButADeletionOfAPresentKeyIsKept)
{
    const std::string a = encodeFrame(BoxKey::text("a"), std::string_view("1"));
    std::string padding;
    appendPadding(padding, 3 * kPaddingStride + 20);
    writeFileBytes(file(), a + padding);
    {
        auto box = open();
        EXPECT_EQ(text(*box, "a"), "1");
        EXPECT_EQ(readFileBytes(file()), a);
    }
    const std::string lookalike(1, '\xFF');
    const std::string stored = encodeFrame(BoxKey::text(lookalike), std::string_view("kept?"));
    const std::string deleted = encodeFrame(BoxKey::text(lookalike), std::nullopt);
    ASSERT_TRUE(isPadding(layoutFrame(deleted)));
    writeFileBytes(file(), a + stored + deleted + padding);
    auto box = open();
    EXPECT_EQ(box->size(), 1u);
    EXPECT_EQ(box->obsoleteCount(), 1u);
    EXPECT_EQ(readFileBytes(file()), a + stored + deleted);
    EXPECT_TRUE(log.messages.empty());
}

// Opening reads the file in parts; frames that straddle two parts, and a frame larger than a part, are read
// whole, and a cut in the last of them is found where it is.
TEST_F(BoxTest, AFileLargerThanOneReadIsOpenedWholeAndItsCutTailFound)
{
    std::map<std::string, std::string> expected;
    {
        auto box = open();
        std::vector<BoxWrite> batch;
        for (int i = 0; i < 400; ++i) {
            std::string value(2000 + i * 7, static_cast<char>('a' + i % 26));
            expected["k" + std::to_string(i)] = value;
            batch.push_back({BoxKey::text("k" + std::to_string(i)), std::move(value)});
        }
        box->write(std::move(batch));
        for (int i = 0; i < 400; i += 3)
            box->remove(BoxKey::text("k" + std::to_string(i)));
        for (int i = 0; i < 400; i += 3)
            expected.erase("k" + std::to_string(i));
        expected["huge"] = std::string(700'000, 'h'); // larger than a part of the read
        box->put(BoxKey::text("huge"), expected["huge"]);
        box->put(BoxKey::text("last"), "after the huge one");
        expected["last"] = "after the huge one";
    }
    const auto check = [&](const Box& box) {
        EXPECT_EQ(box.size(), expected.size());
        for (const auto& [key, value] : expected)
            ASSERT_EQ(text(box, key), value) << key;
    };
    check(*open());
    EXPECT_TRUE(log.messages.empty());

    // Cut into the huge frame: it and the frame after it are dropped, everything before stays.
    const auto bytes = readFileBytes(file());
    const std::size_t cut = bytes.size() - 30 - 350'000;
    writeFileBytes(file(), bytes.substr(0, cut));
    expected.erase("huge");
    expected.erase("last");
    check(*open());
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages.front(), "Recovering corrupted box.");
}

// The values of an opened box are read where opening left the file's bytes; replacing all of them but one,
// and then that one, must never leave an entry reading freed memory (the sanitizer build checks).
TEST_F(BoxTest, ValuesReadAtOpeningStayReadableWhileAnyIsLeft)
{
    {
        auto box = open();
        for (int i = 0; i < 50; ++i)
            box->put(BoxKey::text("k" + std::to_string(i)), "opened " + std::to_string(i));
    }
    auto box = open();
    for (int i = 1; i < 50; ++i)
        box->put(BoxKey::text("k" + std::to_string(i)), "written " + std::to_string(i));
    EXPECT_EQ(text(*box, "k0"), "opened 0");
    EXPECT_EQ(text(*box, "k49"), "written 49");
    box->compact();
    EXPECT_EQ(text(*box, "k0"), "opened 0");
    box->remove(BoxKey::text("k0"));
    box->put(BoxKey::text("k0"), "written 0");
    std::size_t count = 0;
    for (const BoxEntry& entry : box->entries())
        count += entry.text()->starts_with("written ") ? 1 : 0;
    EXPECT_EQ(count, 50u);
}

namespace {

// Whether the process maps the file (as /proc/self/maps lists it).
bool processMaps(const fs::path& file)
{
    std::ifstream maps("/proc/self/maps");
    const std::string name = fs::canonical(file).string();
    std::string line;
    while (std::getline(maps, line))
        if (line.ends_with(" " + name))
            return true;
    return false;
}

// The resident size of the process's mappings of the file, in kB (as /proc/self/smaps gives it).
std::uint64_t residentKbOfMapping(const fs::path& file)
{
    std::ifstream smaps("/proc/self/smaps");
    const std::string name = fs::canonical(file).string();
    std::string line;
    bool inside = false;
    std::uint64_t kb = 0;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find(' ') < 30 &&
            line.find('-') < line.find(' '))
            inside = line.ends_with(" " + name);
        else if (inside && line.starts_with("Rss:"))
            kb += std::stoull(line.substr(4));
    }
    return kb;
}

} // namespace

// A large box's file as opening read it becomes a mapping of the file once its entries have been read:
// every value reads the same before and after, through writes, compaction and the box's close, and after
// another opening of the box has compacted its file (a new file in its place) while the old bytes are held.
TEST_F(BoxTest, AMappedLargeBoxReadsTheSameThroughWritesCompactionAndItsClose)
{
    std::map<std::string, std::string> expected;
    {
        auto box = open();
        std::vector<BoxWrite> batch;
        for (int i = 0; i < 3000; ++i) {
            std::string value(1500 + i % 97, static_cast<char>('a' + i % 26));
            value += std::to_string(i);
            expected["k" + std::to_string(i)] = value;
            batch.push_back({BoxKey::text("k" + std::to_string(i)), std::move(value)});
        }
        box->write(std::move(batch));
    }
    ASSERT_GE(fs::file_size(file()), std::uintmax_t{4} << 20);
    const auto check = [&](const Box& box) {
        ASSERT_EQ(box.size(), expected.size());
        for (const auto& [key, value] : expected)
            ASSERT_EQ(text(box, key), value) << key;
    };
    std::shared_ptr<const char[]> held;
    std::vector<std::pair<std::string_view, std::string>> views; // into the mapped bytes
    {
        auto box = open();
        EXPECT_FALSE(processMaps(file()));
        ASSERT_TRUE(box->mapLoadedBytes());
        EXPECT_TRUE(processMaps(file()));
        check(*box);
        // Read again, the pages are the process's until they are let go again.
        EXPECT_GT(residentKbOfMapping(file()), 1000u);
        EXPECT_TRUE(box->mapLoadedBytes());
        EXPECT_LT(residentKbOfMapping(file()), 100u);
        check(*box);
        held = box->loadedBytes();
        for (int i = 1; i < 3000; i += 500)
            views.emplace_back(*box->get(BoxKey::text("k" + std::to_string(i)))->text(),
                               expected["k" + std::to_string(i)]);

        for (int i = 0; i < 3000; i += 2) {
            expected["k" + std::to_string(i)] = "written " + std::to_string(i);
            box->put(BoxKey::text("k" + std::to_string(i)), expected["k" + std::to_string(i)]);
        }
        box->remove(BoxKey::text("k3"));
        expected.erase("k3");
        check(*box);
        box->compact();
        check(*box);
    }
    {
        auto box = open();
        check(*box);
        box->clear();
    }
    EXPECT_EQ(fs::file_size(file()), 0u);
    for (const auto& [view, value] : views)
        EXPECT_EQ(view, value); // the old file lives on while its bytes are held
    held.reset();
    EXPECT_FALSE(processMaps(file()));
}

// A small box's bytes are not worth a mapping of their own: they stay as they are.
TEST_F(BoxTest, ASmallBoxKeepsItsBytesInMemory)
{
    {
        auto box = open();
        box->put(BoxKey::text("a"), "1");
    }
    auto box = open();
    EXPECT_FALSE(box->mapLoadedBytes());
    EXPECT_EQ(text(*box, "a"), "1");
}

TEST_F(BoxTest, BatchWritesAllFramesAndClearEmptiesTheFile)
{
    auto box = open();
    box->write({{BoxKey::text("x"), "1"}, {BoxKey::text("y"), "2"}, {BoxKey::text("x"), std::nullopt}});
    EXPECT_EQ(box->size(), 1u);
    EXPECT_EQ(text(*box, "y"), "2");
    box->clear();
    EXPECT_EQ(box->size(), 0u);
    EXPECT_EQ(fs::file_size(file()), 0u);
    box->put(BoxKey::text("z"), "3");
    box.reset();
    auto reopened = open();
    EXPECT_EQ(reopened->size(), 1u);
    EXPECT_EQ(text(*reopened, "z"), "3");
}

// A large batch given threads has its frames encoded on them: the file and the index come out as the
// same batch leaves them alone (a key given twice takes its later value), and a batch whose write fails is
// undone whole.
TEST_F(BoxTest, ABatchEncodedOnThreadsWritesWhatItWouldAloneAndAFailedOneIsUndone)
{
    const auto batch = [](const std::string& tag) {
        std::vector<BoxWrite> out;
        for (int n = 0; n < 3000; ++n)
            out.push_back(
                {n % 3 == 0 ? BoxKey::integer(static_cast<std::uint32_t>(n)) : BoxKey::text("k" + std::to_string(n)),
                 tag + std::string(static_cast<std::size_t>(n % 97), 'v') + std::to_string(n)});
        out.push_back({BoxKey::text("k1"), tag + "again"});
        return out;
    };
    brightwick::WorkThreads threads(4);
    auto alone = open("alone");
    auto together = open("together");
    alone->put(BoxKey::text("k2"), "before");
    together->put(BoxKey::text("k2"), "before");
    alone->write(batch("a"));
    together->write(batch("a"), &threads);
    EXPECT_EQ(readFileBytes(file("together")), readFileBytes(file("alone")));
    EXPECT_EQ(together->size(), alone->size());
    EXPECT_EQ(together->obsoleteCount(), alone->obsoleteCount());
    EXPECT_EQ(text(*together, "k1"), "aagain");
    for (const BoxEntry& entry : alone->entries()) {
        const BoxEntry* same = together->get(entry.key().isText ? BoxKey::text(std::string(entry.key().text))
                                                                : BoxKey::integer(entry.key().integer));
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(same->text(), entry.text());
        EXPECT_EQ(same->offset(), entry.offset());
    }

    const auto before = readFileBytes(file("together")).substr(0, together->fileEnd());
    {
        const test::FileSizeLimit limit(fs::file_size(file("together")) + 1000);
        EXPECT_THROW(together->write(batch("b"), &threads), BoxIoError);
    }
    EXPECT_EQ(text(*together, "k1"), "aagain");
    EXPECT_EQ(text(*together, "k2"), text(*alone, "k2"));
    EXPECT_EQ(together->size(), alone->size());
    EXPECT_EQ(readFileBytes(file("together")), before);
    together.reset();
    auto reopened = open("together");
    EXPECT_EQ(reopened->size(), alone->size());
    EXPECT_EQ(text(*reopened, "k4"), text(*alone, "k4"));
}

// Writes left to be flushed are flushed together: by settle(), by a write flushed now (before its own
// frames) and by closing. A flush that fails undoes all of them, in the index and in the file, and the box
// writes on from where the last flushed write ended.
TEST_F(BoxTest, WritesLeftToBeFlushedAreFlushedTogetherOrUndoneTogether)
{
    auto box = open();
    box->put(BoxKey::text("a"), "flushed");
    const auto flushedBytes = readFileBytes(file()).substr(0, box->fileEnd());
    {
        test::IoFaults faults;
        box->write({{BoxKey::text("a"), "later 1"}, {BoxKey::text("b"), "later 1"}}, nullptr, Box::Flush::later);
        box->write({{BoxKey::text("c"), "later 2"}}, nullptr, Box::Flush::later);
        EXPECT_FALSE(faults.saw(brightwick::io::Call::SyncData));
        EXPECT_TRUE(box->unflushed());
        EXPECT_EQ(text(*box, "a"), "later 1"); // read as any write is, meanwhile

        faults.failNth(brightwick::io::Call::SyncData, 1, EIO);
        EXPECT_THROW(box->put(BoxKey::text("d"), "now"), BoxIoError); // its flush of the two comes first
        EXPECT_FALSE(box->unflushed());
    }
    EXPECT_EQ(text(*box, "a"), "flushed");
    EXPECT_EQ(text(*box, "b"), "<absent>");
    EXPECT_EQ(text(*box, "c"), "<absent>");
    EXPECT_EQ(text(*box, "d"), "<absent>");
    EXPECT_EQ(box->obsoleteCount(), 0u);
    EXPECT_EQ(box->fileEnd(), flushedBytes.size());
    EXPECT_EQ(readFileBytes(file()), flushedBytes);

    {
        test::IoFaults faults;
        box->write({{BoxKey::text("b"), "later 3"}}, nullptr, Box::Flush::later);
        box->put(BoxKey::text("d"), "now");
        EXPECT_EQ(std::count_if(faults.calls().begin(), faults.calls().end(),
                                [](const test::IoFaults::Made& m) { return m.call == brightwick::io::Call::SyncData; }),
                  2); // the write left to be flushed, then the one flushed now
        box->write({{BoxKey::text("e"), "later 4"}}, nullptr, Box::Flush::later);
        box->settle();
        EXPECT_FALSE(box->unflushed());
        box->write({{BoxKey::text("f"), "later 5"}}, nullptr, Box::Flush::later);
        const std::size_t made = faults.calls().size();
        box.reset(); // flushes what is left
        EXPECT_NE(faults.indexOf(brightwick::io::Call::SyncData, "jobs.box", static_cast<int>(made)), -1);
    }
    auto reopened = open();
    EXPECT_EQ(text(*reopened, "a"), "flushed");
    EXPECT_EQ(text(*reopened, "b"), "later 3");
    EXPECT_EQ(text(*reopened, "d"), "now");
    EXPECT_EQ(text(*reopened, "e"), "later 4");
    EXPECT_EQ(text(*reopened, "f"), "later 5");
    EXPECT_TRUE(log.messages.empty());
}

// The key order, once asked for, is kept through small writes and built again after a large one: either
// way it is every live key in order.
TEST_F(BoxTest, TheKeyOrderHoldsEveryKeyInOrderAfterSmallAndLargeWrites)
{
    auto box = open();
    std::map<std::string, std::string> expected;
    const auto keysOf = [&] {
        std::vector<std::string> keys;
        for (const BoxEntry& entry : box->entries())
            keys.emplace_back(entry.key().text);
        return keys;
    };
    const auto expectedKeys = [&] {
        std::vector<std::string> keys;
        for (const auto& [key, value] : expected)
            keys.push_back(key);
        return keys;
    };
    for (const std::size_t size : {std::size_t{3}, std::size_t{2500}, std::size_t{10}, std::size_t{4000}}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(keysOf(), expectedKeys()); // builds the order, or walks the one kept
        std::vector<BoxWrite> batch;
        for (std::size_t n = 0; n < size; ++n) {
            const std::string key = "k" + std::to_string((n * 7919 + size) % 100'000);
            batch.push_back({BoxKey::text(key), "v"});
            expected[key] = "v";
        }
        box->write(std::move(batch));
    }
    EXPECT_EQ(keysOf(), expectedKeys());
}

TEST_F(BoxTest, AValueNestedTooDeepRefusesToOpenWithoutCrashing)
{
    // A 50 KB frame of lists inside lists: reading it must not recurse 10,000 levels deep.
    std::string value;
    for (int i = 0; i < 10'000; ++i)
        value += '\x0A' + test::u32Bytes(1);
    value.push_back('\0');
    const std::string frame = test::rawFrame(test::textKeyBytes("k"), value);
    writeFileBytes(file(), frame);
    EXPECT_THROW(open(), BoxFormatError);
    EXPECT_EQ(readFileBytes(file()), frame);
}

// A compaction renames a new file over the box file. Whatever fails, the box afterwards writes into the
// file that is in place, so every acknowledged write is found on reopening.
TEST_F(BoxTest, CompactionKeepsTheFileAndTheIndexInStepWhateverFails)
{
    struct Case {
        const char* name;
        io::Call call;
        std::string path; // the end of the failing call's path
        bool compacted;
    };
    const std::vector<Case> cases{
        {"writing the compaction file", io::Call::Write, "jobs.boxc", false},
        {"flushing the compaction file", io::Call::SyncData, "jobs.boxc", false},
        {"the rename", io::Call::Rename, "jobs.box", false},
        {"flushing the folder after the rename", io::Call::SyncFolder, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const fs::path folder(caseDir.path().toStdString());
        RecordingReporter caseLog;
        auto box = Box::open(folder, "jobs", caseLog.reporter());
        for (int i = 1; i <= 61; ++i)
            box->put(BoxKey::text("k"), "v" + std::to_string(i));
        {
            test::IoFaults faults;
            faults.failWhere(c.call, c.path);
            box->put(BoxKey::text("k"), "v62"); // acknowledged; the compaction after it meets the failure
        }
        EXPECT_EQ(box->obsoleteCount() == 0, c.compacted);
        EXPECT_FALSE(fs::exists(box->compactionPath()));
        EXPECT_EQ(caseLog.messages.size(), 1u); // the failure or the warning, reported
        box->put(BoxKey::text("j"), "after");
        box->remove(BoxKey::text("gone"));
        box.reset();
        auto reopened = Box::open(folder, "jobs", caseLog.reporter());
        EXPECT_EQ(text(*reopened, "k"), "v62");
        EXPECT_EQ(text(*reopened, "j"), "after");
        EXPECT_TRUE(checkBoxFile(readFileBytes((folder / "jobs.box").string())).whole);
    }
}

// Clearing replaces the box file with an empty one. A clear that fails leaves the box as it was, in
// memory and on disk; one that succeeds leaves an empty box; either way later writes survive reopening.
TEST_F(BoxTest, ClearLeavesABoxThatReopensToWhatTheCallReported)
{
    struct Case {
        const char* name;
        io::Call call;
        bool cleared;
    };
    const std::vector<Case> cases{
        {"the new file cannot be flushed", io::Call::SyncData, false},
        {"the rename fails", io::Call::Rename, false},
        {"the folder cannot be flushed afterwards", io::Call::SyncFolder, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const fs::path folder(caseDir.path().toStdString());
        RecordingReporter caseLog;
        auto box = Box::open(folder, "jobs", caseLog.reporter());
        box->put(BoxKey::text("a"), "1");
        box->put(BoxKey::text("b"), "2");
        {
            test::IoFaults faults;
            faults.failNth(c.call, 1);
            if (c.cleared)
                EXPECT_NO_THROW(box->clear());
            else
                EXPECT_THROW(box->clear(), BoxIoError);
        }
        EXPECT_EQ(box->size(), c.cleared ? 0u : 2u);
        box->put(BoxKey::text("c"), "3");
        box.reset();
        auto reopened = Box::open(folder, "jobs", caseLog.reporter());
        EXPECT_EQ(reopened->size(), c.cleared ? 1u : 3u);
        EXPECT_EQ(text(*reopened, "a"), c.cleared ? "<absent>" : "1");
        EXPECT_EQ(text(*reopened, "c"), "3");
        EXPECT_FALSE(caseLog.saw("Recovering corrupted box."));
    }
}

// Inputs the fuzzer found that once failed (tests/fixtures/fuzz/box_open): each opens, or is refused
// with BoxFormatError and left as it was; no other failure escapes. One that opens keeps its keys
// through a write, a compaction and reopening.
TEST_F(BoxTest, InputsTheFuzzerFoundOpenOrAreRefused)
{
    const fs::path fixtures = fs::path(__FILE__).parent_path() / "../../fixtures/fuzz/box_open";
    ASSERT_TRUE(fs::is_directory(fixtures)) << fixtures;
    for (const auto& entry : fs::directory_iterator(fixtures)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = readFileBytes(entry.path().string());
        const BoxCheckResult check = checkBoxFile(bytes);
        writeFileBytes(file(), bytes);
        try {
            auto box = open();
            EXPECT_FALSE(check.undecodable);
            std::vector<BoxKey> keys;
            for (const BoxEntry& entry : box->entries())
                keys.push_back(BoxKey::of(entry.key()));
            keys.push_back(BoxKey::text("~ added"));
            box->put(keys.back(), "v");
            box->compact();
            box.reset();
            std::vector<BoxKey> reopened;
            const auto again = open();
            for (const BoxEntry& entry : again->entries())
                reopened.push_back(BoxKey::of(entry.key()));
            std::sort(keys.begin(), keys.end());
            EXPECT_EQ(reopened, keys);
        } catch (const BoxFormatError&) {
            EXPECT_TRUE(check.undecodable);
            EXPECT_EQ(readFileBytes(file()), bytes);
        }
    }
}
