/*
 * Builds a file's new content under a second name and swaps it in with a rename. The constructor
 * picks and opens the temporary, append and overwrite fill it while m_size tracks its end, and
 * commit flushes, renames and hands the open descriptor to the caller. m_flushed and m_committed
 * carry the state between these steps: any write clears the first, and the second tells the
 * destructor to leave the file alone.
 */
#include "core/io/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <random>
#include <stdexcept>

#include <fcntl.h>

namespace brightwick::io {

namespace fs = std::filesystem;

namespace {

std::string randomSuffix()
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t value = random();
    std::string out(16, '0');
    for (char& c : out) {
        // The low four bits come first: a value of 0x2f would give "f2" followed by fourteen
        // zeros.
        c = kDigits[value & 15];
        value >>= 4;
    }
    return out;
}

} // namespace

AtomicFile::AtomicFile(fs::path target, fs::path temporary) : m_target(std::move(target))
{
    if (!temporary.empty()) {
        m_temporary = std::move(temporary);
        m_file = openFile(m_temporary, O_RDWR | O_CREAT | O_TRUNC, 0644);
        return;
    }
    const fs::path folder = m_target.parent_path();
    std::string stem(1, '.');
    stem += m_target.filename().string();
    stem += ".tmp-";
    for (int attempt = 0;; ++attempt) {
        m_temporary = folder / (stem + randomSuffix());
        // New files in the shared folder get the usual permissions of the user's umask.
        const int err = tryOpenFile(m_file, m_temporary, O_RDWR | O_CREAT | O_EXCL, 0666);
        if (err == 0)
            return;
        // Only a name already taken is worth another try with a fresh suffix. Attempts 0 to 8 make
        // nine tries at most.
        if (err != EEXIST || attempt == 8) {
            const fs::path failed = m_temporary;
            m_temporary.clear(); // nothing of ours to remove
            throw FileIoError("Cannot write " + m_target.string() +
                                  ": cannot create a temporary beside it: " + std::strerror(err),
                              failed);
        }
    }
}

AtomicFile::~AtomicFile()
{
    if (!m_committed && !m_temporary.empty()) {
        m_file.reset();
        removeFile(m_temporary);
    }
}

void AtomicFile::append(std::string_view bytes)
{
    // Cleared before the write, so that a write failing halfway also leaves the data counted as
    // unflushed.
    m_flushed = false;
    writeAt(m_file, bytes, m_size, m_temporary);
    m_size += bytes.size();
}

void AtomicFile::flush()
{
    syncData(m_file, m_temporary);
    m_flushed = true;
}

void AtomicFile::overwrite(std::uint64_t at, std::string_view bytes)
{
    // Compared by subtraction because at + bytes.size() could wrap. With m_size 12 and at 10, two
    // bytes fit and three throw.
    if (at > m_size || bytes.size() > m_size - at)
        throw std::out_of_range("overwrite past the end of " + m_temporary.string());
    m_flushed = false;
    writeAt(m_file, bytes, at, m_temporary);
}

AtomicFile::Committed AtomicFile::commit()
{
    if (!m_flushed)
        flush();
    // The flush has to come first: a rename reaching the disk before the data could leave the
    // target's name on incomplete content after a power loss.
    renameFile(m_temporary, m_target);
    m_committed = true;
    Committed done{std::move(m_file), std::nullopt};
    try {
        syncFolder(m_target.parent_path().empty() ? fs::path(".") : m_target.parent_path());
    } catch (const FileIoError& e) {
        done.folderWarning = e.what();
    }
    return done;
}

void writeFileAtomically(const fs::path& target, std::string_view bytes,
                         const std::function<void(const std::string&)>& warn)
{
    writeFileAtomically(
        target, [&](AtomicFile& file) { file.append(bytes); }, warn);
}

void writeFileAtomically(const fs::path& target, const std::function<void(AtomicFile&)>& fill,
                         const std::function<void(const std::string&)>& warn)
{
    AtomicFile file(target);
    // If fill throws, the file's destructor removes the temporary on the way out and the target is
    // untouched.
    fill(file);
    const AtomicFile::Committed done = file.commit();
    if (done.folderWarning) {
        if (warn)
            warn(*done.folderWarning);
        else
            std::cerr << *done.folderWarning << std::endl;
    }
}

} // namespace brightwick::io
