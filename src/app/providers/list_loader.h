#pragma once
// Loading the record lists at start-up without holding up the window. Decoding ten years of records
// takes seconds; start-up shows the window at once with every list empty and marked as loading
// (ListNotifier::isLoading), and this loader fills them:
//
//   - on the event loop, it takes each collection's stored texts (StorageService::textsView, whose views
//     stay valid whatever the store does meanwhile);
//   - a worker thread decodes them into records, the same way a list holder's load does;
//   - back on the event loop, a collection at a time, it hands the decoded records to the store entries
//     they came from (a value changed meanwhile is left to the holder's load), in parts that keep each turn
//     short, and then loads the holder, which finds every record decoded: its list is announced and it
//     stops loading.
//
// The store is touched only on the event loop; the worker reads the texts only.
//
//   auto* loader = new ListLoader(container, store, parent);
//   connect(loader, &ListLoader::finished, ...);
//   loader->start();

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/storage/storage_service.h"

class QThread;

namespace brightwick {

class ProviderContainer;

class ListLoader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListLoader)

public:
    ListLoader(ProviderContainer& container, StorageService& store, QObject* parent = nullptr);
    // Stops the worker (after the record it decodes) and waits for it.
    ~ListLoader() override;

    void start();
    bool isDone() const { return m_done; }

Q_SIGNALS:
    // Every list was loaded.
    void finished();

private:
    struct Batch;
    struct Shared;

    void receive(std::shared_ptr<Batch> batch);
    void installTurn();

    ProviderContainer& m_container;
    StorageService& m_store;
    std::shared_ptr<Shared> m_shared;
    QThread* m_worker = nullptr;
    std::deque<std::shared_ptr<Batch>> m_ready;
    bool m_turnScheduled = false;
    bool m_done = false;
    int m_pending = 0; // collections not loaded yet
};

} // namespace brightwick
