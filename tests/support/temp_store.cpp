/*
 * Gives tests a real StorageService over a temporary folder, raw access to file bytes and a list
 * of the messages reported. Construction and later reopening share one path, reopen().
 */
#include "support/temp_store.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace brightwick::test {

std::string readFileBytes(const std::string& path)
{
    // Binary mode keeps every byte as stored. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool RecordingReporter::saw(const std::string& text) const
{
    // Matches a whole message, not a part of one.
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

TempStore::TempStore() : m_documents(m_dir.path())
{
    reopen();
}

void TempStore::reopen()
{
    // The old store must go first: otherwise the new one would be built while the old still holds
    // its locks.
    m_store.reset();
    m_store = std::make_unique<StorageService>(m_documents, m_reporter.reporter());
    m_store->init();
}

} // namespace brightwick::test
