#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>

#include "core/storage/box.h"
#include "core/storage/box_loader.h"
#include "support/box_bytes.h"
#include "support/io_faults.h"
#include "support/temp_store.h"

using namespace brightwick::box;
namespace io = brightwick::io;
namespace test = brightwick::test;
namespace fs = std::filesystem;

namespace {

// What loading handed on and where it stopped, or the message of the BoxFormatError it threw.
struct Outcome {
    std::vector<std::uint64_t> offsets;
    std::uint64_t end = 0;
    bool whole = false;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out)
{
    *out << o.offsets.size() << " frames, end " << o.end << (o.whole ? ", whole" : "") << " " << o.error;
}

Outcome load(const fs::path& path, const LoadOptions& options)
{
    Outcome out;
    const io::FileHandle file = io::openFile(path, O_RDONLY);
    const auto caller = std::this_thread::get_id();
    try {
        const LoadedFile loaded = loadBoxFile(file, path, options, [&](std::vector<CheckedFrame>& frames) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            for (const CheckedFrame& frame : frames) {
                EXPECT_EQ(frame.entry.frame().empty(), frame.layout.deletes);
                out.offsets.push_back(frame.offset);
            }
        });
        out.end = loaded.end;
        out.whole = loaded.whole;
        EXPECT_EQ(loaded.size, fs::file_size(path)); // the whole file is read, a damaged tail included
    } catch (const BoxFormatError& e) {
        out.error = e.what();
    }
    return out;
}

// What the frame-by-frame walk of the same bytes gives (checkBoxFile): every frame before the first that
// does not check out, and the error of one that checks out but cannot be read.
Outcome walked(const std::string& bytes, const fs::path& path)
{
    Outcome out;
    const BoxCheckResult check = checkBoxFile(bytes);
    out.end = check.whole ? bytes.size() : check.damagedOffset;
    out.whole = check.whole;
    for (std::size_t at = 0; at < out.end; at += readU32(bytes.data() + at))
        out.offsets.push_back(at);
    if (check.undecodable) { // the frames before it are handed on, then the error thrown
        out.end = 0;
        out.whole = false;
        out.error =
            check.reason + " (" + path.string() + ", frame at offset " + std::to_string(check.damagedOffset) + ")";
    }
    return out;
}

// About 400 KB in 900 frames of many sizes: values, deletions, keys written again, padding.
std::string sampleFile()
{
    std::string bytes;
    std::mt19937 random(7);
    for (int i = 0; i < 900; ++i) {
        const BoxKey key = BoxKey::text("k" + std::to_string(i % 300));
        if (i % 17 == 5)
            bytes += encodeFrame(key, std::nullopt);
        else
            bytes += encodeFrame(key, std::string(random() % 900, static_cast<char>('a' + i % 26)));
        if (i % 101 == 0)
            appendPadding(bytes, 11 + random() % 300);
    }
    return bytes;
}

std::vector<std::size_t> frameOffsets(const std::string& bytes)
{
    std::vector<std::size_t> out;
    for (std::size_t at = 0; at < bytes.size(); at += readU32(bytes.data() + at))
        out.push_back(at);
    return out;
}

class BoxLoaderTest : public ::testing::Test {
protected:
    fs::path file() const { return fs::path(tmp.path().toStdString()) / "jobs.box"; }
    QTemporaryDir tmp;
};

} // namespace

// Runs of frames checked on other threads stop where the frame-by-frame walk stops, whatever the damage and
// wherever it lies: in the first frame, in the middle of a run, in the last frame, in a length field.
TEST_F(BoxLoaderTest, ThreadsStopAtTheFrameTheWalkStopsAt)
{
    const std::string sample = sampleFile();
    const std::vector<std::size_t> at = frameOffsets(sample);
    ASSERT_GT(at.size(), 900u);
    const auto flip = [](std::string bytes, std::size_t offset) {
        bytes[offset] = static_cast<char>(bytes[offset] ^ 0x10);
        return bytes;
    };
    const auto withLength = [](std::string bytes, std::size_t offset, std::uint32_t length) {
        return bytes.replace(offset, 4, test::u32Bytes(length));
    };
    // A frame whose checksum checks out but whose key is of no known kind, in place of frame 500.
    std::string unreadable = sample;
    unreadable.replace(at[500], at[501] - at[500], test::rawFrame("\x07xyz", ""));
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"whole", sample},
        {"checksum of the first frame", flip(sample, at[0] + 7)},
        {"checksum in the middle of a run", flip(sample, at[451] + 9)},
        {"checksum of the last frame", flip(sample, sample.size() - 2)},
        {"length below the minimum", withLength(sample, at[300], 5)},
        {"length past the end of the file", withLength(sample, at[700], 0x7FFFFFFF)},
        {"length that lands inside a later frame", withLength(sample, at[600], at[602] - at[600] + 20)},
        {"torn last frame", sample.substr(0, at.back() + 9)},
        {"torn length field", sample.substr(0, at.back() + 2)},
        {"frame that checks out but cannot be read", unreadable},
    };
    const LoadOptions options[] = {
        {0, std::size_t{1} << 20}, // one run: frame by frame on this thread
        {0, 4096},
        {1, 4096},
        {3, 4096},
        {3, 64}, // nearly every frame a run of its own
    };
    for (const auto& c : cases) {
        test::writeFileBytes(file().string(), c.bytes);
        const Outcome expected = walked(c.bytes, file());
        for (const LoadOptions& o : options)
            EXPECT_EQ(load(file(), o), expected) << c.name << ", " << o.checkers << " threads, runs of " << o.runBytes;
    }
}

// A failure on any thread ends the loading, once every thread is joined, with the error that failed: a
// read on the reading thread, or the caller's own step.
TEST_F(BoxLoaderTest, AFailureOnAnyThreadEndsTheLoading)
{
    test::writeFileBytes(file().string(), sampleFile());
    const io::FileHandle handle = io::openFile(file(), O_RDONLY);
    for (const std::size_t checkers : {std::size_t{0}, std::size_t{3}}) {
        const LoadOptions options{checkers, 4096};
        {
            test::IoFaults faults;
            faults.failNth(io::Call::Read, 2, EIO); // the second part of the file
            EXPECT_THROW(loadBoxFile(handle, file(), options, [](auto&) {}), BoxIoError) << checkers;
        }
        int runs = 0;
        EXPECT_THROW(loadBoxFile(handle, file(), options,
                                 [&](auto&) {
                                     if (++runs == 3)
                                         throw std::runtime_error("index full");
                                 }),
                     std::runtime_error);
        EXPECT_EQ(runs, 3);
    }
}

// A box large enough to be checked on threads: a damaged frame in its middle is found at its offset, the
// tail from there kept in a side file and the file cut, as the walk would; a frame that cannot be read
// refuses the box and leaves the file as it was.
TEST_F(BoxLoaderTest, ALargeBoxKeepsItsDamagedTailAndRefusesAnUnreadableFrame)
{
    std::string bytes;
    for (int i = 0; bytes.size() < kThreadedLoadFrom + 500'000; ++i)
        bytes += encodeFrame(BoxKey::text("k" + std::to_string(i)), std::string(1500 + i % 300, 'v'));
    const std::vector<std::size_t> at = frameOffsets(bytes);
    const std::size_t damaged = at[at.size() * 2 / 3];
    std::string broken = bytes;
    broken[damaged + 100] = static_cast<char>(broken[damaged + 100] ^ 1);
    test::writeFileBytes(file().string(), broken);
    ASSERT_EQ(checkBoxFile(broken).damagedOffset, damaged);
    {
        test::RecordingReporter log;
        auto box = Box::open(file().parent_path(), "jobs", log.reporter());
        EXPECT_EQ(box->size(), at.size() * 2 / 3);
        ASSERT_TRUE(box->recoveredTail());
        EXPECT_EQ(test::readFileBytes(box->recoveredTail()->string()), broken.substr(damaged));
        EXPECT_EQ(box->get(BoxKey::text("k0"))->text(), std::string(1500, 'v'));
    }
    EXPECT_EQ(test::readFileBytes(file().string()), bytes.substr(0, damaged));

    std::string unreadable = bytes;
    unreadable.replace(at[at.size() / 2], at[at.size() / 2 + 1] - at[at.size() / 2], test::rawFrame("\x07xyz", ""));
    test::writeFileBytes(file().string(), unreadable);
    try {
        Box::open(file().parent_path(), "jobs", [](const std::string&) {});
        ADD_FAILURE() << "opened";
    } catch (const BoxFormatError& e) {
        EXPECT_NE(std::string(e.what()).find("frame at offset " + std::to_string(at[at.size() / 2]) + ")"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(test::readFileBytes(file().string()), unreadable);
}
