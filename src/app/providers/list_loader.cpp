#include "providers/list_loader.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <span>

#include "core/json/record_reader.h"
#include "providers/providers.h"

namespace brightwick {

namespace {

// Decoded records handed to the store per turn of the event loop: a few milliseconds' work.
constexpr std::size_t kInstallPerTurn = 20'000;

} // namespace

// One collection: its texts as the store held them, and then what the worker made of them (whose ids are
// views of the texts, which therefore stay until the records are installed).
struct ListLoader::Batch {
    ProviderContainer::LoadTarget target;
    StorageService::TextsView texts;
    std::vector<StorageService::Decoded> decoded;
    std::size_t installed = 0;
};

struct ListLoader::Shared {
    std::atomic<bool> cancelled{false};
};

ListLoader::ListLoader(ProviderContainer& container, StorageService& store, QObject* parent)
    : QObject(parent), m_container(container), m_store(store), m_shared(std::make_shared<Shared>())
{
}

ListLoader::~ListLoader()
{
    m_shared->cancelled = true;
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

void ListLoader::start()
{
    if (m_worker || m_done)
        return;
    // The texts of every collection, taken now on the event loop; the worker decodes them in list order.
    std::vector<std::shared_ptr<Batch>> batches;
    for (ProviderContainer::LoadTarget& target : m_container.loadTargets()) {
        auto batch = std::make_shared<Batch>();
        batch->texts = m_store.textsView(target.collection);
        batch->target = std::move(target);
        batches.push_back(std::move(batch));
    }
    m_pending = static_cast<int>(batches.size());
    if (batches.empty()) {
        m_done = true;
        Q_EMIT finished();
        return;
    }
    const std::shared_ptr<Shared> shared = m_shared;
    m_worker = QThread::create([this, shared, batches = std::move(batches)] {
        // The collections name each other's records: their texts are shared across the whole load.
        const json::SharedTexts sharedTexts;
        for (const std::shared_ptr<Batch>& batch : batches) {
            batch->decoded.reserve(batch->texts.items.size());
            for (const StorageService::TextsView::Item& item : batch->texts.items) {
                if (shared->cancelled)
                    return;
                StorageService::Decoded out;
                out.id = item.id;
                out.version = item.version;
                batch->target.decode(item.id, item.text, out);
                batch->decoded.push_back(std::move(out));
            }
            QMetaObject::invokeMethod(
                this, [this, batch] { receive(batch); }, Qt::QueuedConnection);
        }
    });
    m_worker->setObjectName(QStringLiteral("listLoader"));
    m_worker->start();
}

void ListLoader::receive(std::shared_ptr<Batch> batch)
{
    m_ready.push_back(std::move(batch));
    if (!m_turnScheduled) {
        m_turnScheduled = true;
        QTimer::singleShot(0, this, &ListLoader::installTurn);
    }
}

void ListLoader::installTurn()
{
    m_turnScheduled = false;
    if (m_ready.empty())
        return;
    Batch& batch = *m_ready.front();
    const std::size_t end = std::min(batch.decoded.size(), batch.installed + kInstallPerTurn);
    m_store.installDecoded(batch.target.collection, *batch.target.type,
                           std::span(batch.decoded).subspan(batch.installed, end - batch.installed));
    batch.installed = end;
    if (batch.installed == batch.decoded.size()) {
        // The ids of the decoded records were views of the texts: both go now.
        batch.decoded = {};
        batch.texts = {};
        // Every record the holder reads is decoded now (but those changed meanwhile): its load is quick.
        try {
            if (batch.target.load)
                batch.target.load();
        } catch (const std::exception&) {
            // A collection that cannot be read: the holder keeps its empty list and says why when asked.
        }
        m_ready.pop_front();
        if (--m_pending == 0) {
            if (m_worker) {
                m_worker->wait();
                delete m_worker;
                m_worker = nullptr;
            }
            m_done = true;
            Q_EMIT finished();
            return;
        }
    }
    if (!m_ready.empty()) {
        m_turnScheduled = true;
        QTimer::singleShot(0, this, &ListLoader::installTurn);
    }
}

} // namespace brightwick
