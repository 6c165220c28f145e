#pragma once
// The "Automatic Backups" page, reached from the data card of the settings: the backups in the "Brightwick
// Backups" folder, newest first, each with its date, the records it holds, its kind and size, and a
// "Restore" button. The list is read and every backup checked against its check file on a worker thread
// (a backup of ten years is large), so the page shows a progress indicator meanwhile. A damaged backup is
// shown as damaged, and its "Restore" refuses; any other one asks for its restore, which the data section
// runs as an import (asked with the counts, backed up first).

#include <QWidget>

#include <memory>
#include <vector>

#include "services/backup_service.h"

class QLabel;
class QStackedWidget;
class QThread;

namespace brightwick {

class CardListView;
class CardRowModel;
class EmptyState;
class Navigator;
class ProviderContainer;
class SettingsSpinner;

class BackupsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupsScreen)

public:
    static constexpr int restorePart = 1;

    explicit BackupsScreen(ProviderContainer& providers, QWidget* parent = nullptr);
    ~BackupsScreen() override; // waits for the reading of the list

    // Pushes the page with its refresh button (objectName "backupsRefresh").
    static BackupsScreen* open(ProviderContainer& providers, Navigator& navigator);

    // Reads the folder again on a worker; the list shows what it found once it is back.
    void reload();
    bool isLoading() const { return m_worker != nullptr; }
    // Blocks until the list has been read and shown (tests and screenshots).
    void waitForList();
    const std::vector<BackupInfo>& backups() const { return m_backups; }
    CardRowModel* model() const { return m_model; }
    CardListView* listView() const { return m_list; }
    EmptyState* emptyState() const { return m_empty; }
    // Asks to restore the backup shown in `row`, as its button does.
    void restore(int row);

Q_SIGNALS:
    void restoreRequested(const QString& path);

private:
    struct Read;
    void collect();

    QString m_folder;
    CardRowModel* m_model;
    QStackedWidget* m_stack;
    SettingsSpinner* m_spinner;
    CardListView* m_list;
    EmptyState* m_empty;
    std::vector<BackupInfo> m_backups;
    QThread* m_worker = nullptr;
    std::shared_ptr<Read> m_read;
    quint64 m_reads = 0;
};

} // namespace brightwick
