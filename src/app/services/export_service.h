#pragma once
// Backups: every business record and every setting of the installation in one JSON document, written to
// the documents folder, and the restore of such a document. The service catalog is not part of a backup.

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string>

#include "core/storage/storage_service.h"

namespace brightwick {

class DateTime;
class DocumentsFolder;

// A backup document that cannot be restored; the message says where it is malformed ("jobs[3]: id is
// not text"). Nothing has been changed when it is thrown.
class BackupFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The backup file could not be written, or a stored record could not be read for it.
class BackupWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ExportService final {
public:
    // The version written into backups: the project's (CMake's PROJECT_VERSION).
    static constexpr const char* kAppVersion = BRIGHTWICK_VERSION;
    // The collections a backup carries, in document order.
    static const QStringList& collections();

    // Backups go to the folder the store was opened in (the user's documents folder).
    explicit ExportService(StorageService& store);
    // Backups go to the given documents folder.
    ExportService(StorageService& store, const DocumentsFolder& documents);
    ExportService(const ExportService&) = delete;
    ExportService& operator=(const ExportService&) = delete;

    // The backup document: the six collections as stored, "settings", "exportedAt" and "appVersion".
    RecordMap exportAll() const;
    // The backup document as UTF-8 text indented by two spaces.
    std::string exportToJson() const;
    // Writes a new backup file into the documents folder and answers its full path. The file is written
    // whole under a temporary name and renamed into place; an earlier backup is never replaced (a name
    // that is taken gets "-2", "-3", ... before ".json").
    QString exportToFile() const;

    // Restores a backup document given as UTF-8 text and answers the number of records written. The whole
    // document is checked first: a malformed one (not JSON, nested deeper than json::kMaxDepth, a list that
    // is not one, an id that is not text or longer than 255 UTF-8 bytes, a settings name that long)
    // throws BackupFormatError and changes nothing. Each of the six collections that the document names is
    // replaced by its list; the others are left alone. Every non-null setting is stored as text (numbers
    // and booleans in their JSON form); no setting is removed. An installation that has a device id keeps
    // it; one without takes the backup's. All of it is written together: a failure of the store (a full
    // disk) leaves the store as it was.
    int importFromJson(const std::string& text);

    // "Brightwick-backup-2025-01-05T14-03-07.json" for a local time of 2025-01-05 14:03:07.xxx.
    static QString backupFileName(const DateTime& time);

private:
    QString documentsPath() const;

    StorageService& m_store;
    const DocumentsFolder* m_documents = nullptr;
};

} // namespace brightwick
