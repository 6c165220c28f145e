#pragma once
// Failures injected at exact file system calls of the store and the atomic-file helper (the fault hook
// of core/io/file_io.h), and a record of the calls made, for as long as the object lives.
//
//   IoFaults faults;
//   faults.failNth(io::Call::SyncFolder, 1, EIO);       // the first folder flush fails
//   faults.failWhere(io::Call::Write, "jobs.boxc", ENOSPC); // every write of a file whose name ends so
//   box->compact();
//   EXPECT_TRUE(faults.saw(io::Call::Rename, "jobs.box"));

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/io/file_io.h"

namespace brightwick::test {

class IoFaults final {
public:
    struct Made {
        io::Call call;
        std::filesystem::path path;
        int failedWith; // 0 when the call ran
    };

    IoFaults();
    ~IoFaults();
    IoFaults(const IoFaults&) = delete;
    IoFaults& operator=(const IoFaults&) = delete;

    // The n-th call of the kind (counted from 1, from now on) fails with err.
    void failNth(io::Call call, int n, int err = EIO);
    // Every call of the kind on a path whose file name ends with `suffix` fails with err.
    void failWhere(io::Call call, const std::string& suffix, int err = EIO);
    void clear();

    const std::vector<Made>& calls() const { return m_calls; }
    // Whether a call of the kind was made on a path whose name ends with `suffix` (any path when empty).
    bool saw(io::Call call, const std::string& suffix = {}) const;
    // The position of the first such call in calls(), or -1.
    int indexOf(io::Call call, const std::string& suffix = {}, int from = 0) const;

private:
    struct Rule {
        io::Call call;
        int nth; // 0: every matching call
        std::string suffix;
        int err;
        int seen = 0;
    };
    int decide(io::Call call, const std::filesystem::path& path);

    std::mutex m_mutex;
    std::vector<Rule> m_rules;
    std::vector<Made> m_calls;
};

// A limit on the size of files this process writes (RLIMIT_FSIZE), while the object lives: a write that
// would pass it fails part way with EFBIG, as on a full disk. SIGXFSZ is ignored meanwhile.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t m_oldCurrent;
    void (*m_oldHandler)(int);
};

} // namespace brightwick::test
