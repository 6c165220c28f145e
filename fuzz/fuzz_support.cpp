/*
 * Gives the fuzz targets a temporary folder of their own and a way to stop on a broken
 * expectation. The constructor makes the folder, write() and empty() change its contents between
 * inputs, and the destructor removes it. Failures to clean up are ignored, while a folder that
 * cannot be made aborts the process.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace brightwick::fuzz {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& name)
{
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string. The
    // unique ending keeps parallel runs with the same name apart.
    std::string pattern = (base / ("brightwick-" + name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    m_path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

void ScratchFolder::empty(std::initializer_list<std::string_view> keep) const
{
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(m_path, ignored)) {
        const std::string name = entry.path().filename().string();
        bool kept = false;
        // The size test comes first because the subtraction would wrap around for a name shorter
        // than the ending. With ".lock" kept, "fuzz.lock" stays and "fuzz.box" goes.
        for (const std::string_view ending : keep)
            kept = kept || (name.size() >= ending.size() &&
                            name.compare(name.size() - ending.size(), ending.size(), ending) == 0);
        if (!kept)
            fs::remove_all(entry.path(), ignored);
    }
}

void ScratchFolder::write(const std::string& name, std::string_view bytes) const
{
    std::ofstream out(m_path / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void expect(bool condition, const char* message)
{
    if (!condition) {
        std::fprintf(stderr, "expectation failed: %s\n", message);
        std::abort();
    }
}

void quiet(const std::string&) {}

} // namespace brightwick::fuzz
