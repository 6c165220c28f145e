#pragma once

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "core/storage/storage_service.h"
#include "platform/documents_folder.h"

namespace brightwick::test {

std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);

// Collects the messages a box prints.
struct RecordingReporter {
    std::vector<std::string> messages;
    box::BoxReporter reporter()
    {
        return [this](const std::string& m) { messages.push_back(m); };
    }
    bool saw(const std::string& text) const;
};

// An opened StorageService over a fresh temporary documents folder.
class TempStore {
public:
    TempStore();
    StorageService& store() { return *m_store; }
    QString path() const { return m_dir.path(); }
    const DocumentsFolder& documents() const { return m_documents; }
    // Closes and reopens the store over the same folder (as a new process would).
    void reopen();
    // Closes the store, releasing its locks.
    void close() { m_store.reset(); }

private:
    QTemporaryDir m_dir;
    FixedDocumentsFolder m_documents;
    RecordingReporter m_reporter;
    std::unique_ptr<StorageService> m_store;
};

} // namespace brightwick::test
