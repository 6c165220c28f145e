#pragma once

#include <QString>

namespace brightwick {

// Where the user's documents live, as the operating system reports it. The store and backups use it;
// tests hand in a temporary folder instead.
class DocumentsFolder {
public:
    virtual ~DocumentsFolder() = default;
    virtual QString path() const = 0;
};

// The documents folder that Qt reports for this user.
class StandardDocumentsFolder final : public DocumentsFolder {
public:
    QString path() const override;
};

// A fixed folder: the one --data-dir names, and the temporary folders of tests and tools.
class FixedDocumentsFolder final : public DocumentsFolder {
public:
    explicit FixedDocumentsFolder(QString path) : m_path(std::move(path)) {}
    QString path() const override { return m_path; }

private:
    QString m_path;
};

} // namespace brightwick
