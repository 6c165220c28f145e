#pragma once
// What the fuzz targets share: a scratch folder for the files a target writes (in /dev/shm when there
// is one, so that flushing costs little), and a check that stops the run when an expectation fails.

#include <filesystem>
#include <string>
#include <string_view>

namespace brightwick::fuzz {

// A folder made once per process and removed at its end.
class ScratchFolder final {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    const std::filesystem::path& path() const { return m_path; }
    // Removes every file in it except those whose names end with one of the kept endings.
    void empty(std::initializer_list<std::string_view> keep = {}) const;
    void write(const std::string& name, std::string_view bytes) const;

private:
    std::filesystem::path m_path;
};

// Aborts with the message when the condition does not hold: the fuzzer records the input as a crash.
void expect(bool condition, const char* message);

// A box reporter that drops what it is told.
void quiet(const std::string&);

} // namespace brightwick::fuzz
