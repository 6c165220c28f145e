/*
 * Decides which file system calls fail in a test and logs each call the hook reports. Rules added
 * by failNth and failWhere are matched in decide, whose log saw and indexOf search afterwards.
 * FileSizeLimit works separately, through the process's own resource limit.
 */
#include "support/io_faults.h"

#include <csignal>

#include <sys/resource.h>

namespace brightwick::test {

namespace {

bool endsWith(const std::filesystem::path& path, const std::string& suffix)
{
    const std::string name = path.string();
    return suffix.empty() ||
           (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
}

} // namespace

IoFaults::IoFaults()
{
    io::setFaultHook([this](io::Call call, const std::filesystem::path& path) { return decide(call, path); });
}

IoFaults::~IoFaults()
{
    // The hook captured this object's address, so it must be gone before the members are
    // destroyed.
    io::setFaultHook({});
}

void IoFaults::failNth(io::Call call, int n, int err)
{
    m_rules.push_back({call, n, {}, err});
}

void IoFaults::failWhere(io::Call call, const std::string& suffix, int err)
{
    m_rules.push_back({call, 0, suffix, err});
}

void IoFaults::clear()
{
    m_rules.clear();
}

int IoFaults::decide(io::Call call, const std::filesystem::path& path)
{
    const std::lock_guard lock(m_mutex); // calls may come from several threads at once
    int err = 0;
    for (Rule& rule : m_rules) {
        if (rule.call != call || !endsWith(path, rule.suffix))
            continue;
        ++rule.seen;
        // Each rule counts its own matches from when it was added: with nth 2, the first passes,
        // the second fails and the third passes. If several rules hit one call, the last added
        // sets the error.
        if (rule.nth == 0 || rule.nth == rule.seen)
            err = rule.err;
    }
    m_calls.push_back({call, path, err});
    return err;
}

bool IoFaults::saw(io::Call call, const std::string& suffix) const
{
    return indexOf(call, suffix) >= 0;
}

int IoFaults::indexOf(io::Call call, const std::string& suffix, int from) const
{
    for (std::size_t i = static_cast<std::size_t>(from); i < m_calls.size(); ++i)
        if (m_calls[i].call == call && endsWith(m_calls[i].path, suffix))
            return static_cast<int>(i);
    return -1;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes)
{
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_oldCurrent = limit.rlim_cur;
    // Only the soft limit moves, so the destructor can raise it again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_oldCurrent;
    setrlimit(RLIMIT_FSIZE, &limit);
    // Restored last, once the lower limit no longer applies.
    std::signal(SIGXFSZ, m_oldHandler);
}

} // namespace brightwick::test
