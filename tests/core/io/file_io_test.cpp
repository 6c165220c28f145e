// Reading a large file in parts on several threads gives what one read gives.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>

#include "core/io/file_io.h"
#include "support/io_faults.h"
#include "support/temp_store.h"

using namespace brightwick;
using test::IoFaults;
namespace fs = std::filesystem;

TEST(FileIo, AReadOnThreadsGivesTheFileAsOneReadDoesAndFailsAsOneRead)
{
    QTemporaryDir dir;
    const fs::path path = fs::path(dir.path().toStdString()) / "large";
    std::string bytes(std::size_t{53} << 20, '\0'); // several parts and a short last one
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    test::writeFileBytes(path.string(), bytes);
    io::FileHandle file = io::openFile(path, O_RDONLY);

    struct Case {
        std::size_t size;
        std::uint64_t offset;
    };
    for (const Case& c : {Case{bytes.size(), 0}, Case{bytes.size() - 1000, 1000}, Case{std::size_t{40} << 20, 7}}) {
        SCOPED_TRACE(c.size);
        std::string read(c.size, 'x');
        ASSERT_EQ(io::readAtOnThreads(file, read.data(), read.size(), c.offset, path), c.size);
        EXPECT_TRUE(read == bytes.substr(c.offset, c.size));
    }

    // Asked for more than the file holds (it shrank since its size was taken): what it holds.
    std::string longer(bytes.size() + (std::size_t{20} << 20), 'x');
    EXPECT_EQ(io::readAtOnThreads(file, longer.data(), longer.size(), 0, path), bytes.size());
    EXPECT_TRUE(longer.compare(0, bytes.size(), bytes) == 0);

    // Any part that fails fails the read.
    std::string failing(bytes.size(), 'x');
    IoFaults faults;
    faults.failNth(io::Call::Read, 3, EIO);
    EXPECT_THROW(io::readAtOnThreads(file, failing.data(), failing.size(), 0, path), io::FileIoError);
}
