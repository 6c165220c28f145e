#include "core/storage/storage_service.h"

#include "platform/documents_folder.h"

namespace brightwick {

namespace {

std::string textOf(const box::BoxValue& value, const box::BoxKey& key)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    throw RecordDecodeError("The value stored under " + key.display() + " is not text");
}

box::BoxKey keyOf(const QString& id)
{
    return box::BoxKey::text(id.toStdString());
}

} // namespace

const QStringList& StorageService::boxNames()
{
    static const QStringList names{"settings", "clients", "properties", "jobs",
                                   "invoices", "notes",   "cleaners",   "service_catalog"};
    return names;
}

const QStringList& StorageService::collectionNames()
{
    static const QStringList names = boxNames().mid(1);
    return names;
}

StorageService::StorageService(const DocumentsFolder& documents, box::BoxReporter reporter)
    : m_documents(documents), m_reporter(std::move(reporter))
{
}

StorageService::~StorageService() = default;

void StorageService::init()
{
    if (m_initialized)
        return;
    m_directory = m_documents.path();
    if (m_directory.isEmpty())
        throw box::BoxIoError("The documents folder is not known on this system", {});
    std::vector<std::unique_ptr<box::Box>> boxes;
    const std::filesystem::path dir(m_directory.toStdString());
    for (const QString& name : boxNames())
        boxes.push_back(box::Box::open(dir, name.toStdString(), m_reporter));
    m_boxes = std::move(boxes);
    m_initialized = true;
}

box::Box& StorageService::boxFor(const QString& collection) const
{
    const auto index = collectionNames().indexOf(collection);
    if (index < 0)
        throw UnknownCollectionError("Unknown collection: " + collection.toStdString());
    if (!m_initialized)
        throw StoreNotOpenError("The store is not open");
    return *m_boxes[static_cast<std::size_t>(index) + 1];
}

box::Box& StorageService::settingsBox() const
{
    if (!m_initialized)
        throw StoreNotOpenError("The store is not open");
    return *m_boxes.front();
}

std::string StorageService::encode(const RecordMap& record)
{
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

RecordMap StorageService::decode(const std::string& text)
{
    RecordMap map;
    try {
        map = RecordMap::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw RecordDecodeError(e.what());
    }
    if (!map.is_object())
        throw RecordDecodeError("The stored value is not a JSON object");
    return map;
}

std::vector<RecordMap> StorageService::getAll(const QString& collection) const
{
    const auto& entries = boxFor(collection).entries();
    std::vector<RecordMap> out;
    out.reserve(entries.size());
    for (const auto& [key, entry] : entries)
        out.push_back(decode(textOf(entry.value, key)));
    return out;
}

std::optional<RecordMap> StorageService::get(const QString& collection, const QString& id) const
{
    auto text = getText(collection, id);
    if (!text)
        return std::nullopt;
    return decode(*text);
}

std::optional<std::string> StorageService::getText(const QString& collection, const QString& id) const
{
    const auto key = keyOf(id);
    const box::BoxValue* value = boxFor(collection).get(key);
    if (!value)
        return std::nullopt;
    return textOf(*value, key);
}

void StorageService::forEachText(const QString& collection,
                                 const std::function<void(const std::string&, const std::string&)>& visit) const
{
    for (const auto& [key, entry] : boxFor(collection).entries()) {
        const auto* text = std::get_if<std::string>(&entry.value);
        visit(key.display(), text ? *text : std::string());
    }
}

void StorageService::forEachEntry(
    const QString& collection,
    const std::function<void(const std::string&, const std::string*, std::uint64_t)>& visit) const
{
    for (const auto& [key, entry] : boxFor(collection).entries())
        visit(key.textValue(), std::get_if<std::string>(&entry.value), entry.version);
}

void StorageService::forEachDecoded(
    const QString& collection,
    const std::function<void(const std::string&, const std::string*, box::DecodedSlot&)>& visit) const
{
    for (const auto& [key, entry] : boxFor(collection).entries())
        visit(key.textValue(), std::get_if<std::string>(&entry.value), entry.decoded);
}

std::size_t StorageService::count(const QString& collection) const
{
    return boxFor(collection).size();
}

void StorageService::put(const QString& collection, const QString& id, const RecordMap& record)
{
    boxFor(collection).put(keyOf(id), encode(record));
}

void StorageService::putMany(const QString& collection, const std::vector<std::pair<QString, RecordMap>>& records)
{
    box::Box& target = boxFor(collection);
    std::vector<box::BoxWrite> batch;
    batch.reserve(records.size());
    for (const auto& [id, record] : records)
        batch.push_back({keyOf(id), encode(record)});
    target.write(std::move(batch));
}

void StorageService::remove(const QString& collection, const QString& id)
{
    boxFor(collection).remove(keyOf(id));
}

void StorageService::clear(const QString& collection)
{
    boxFor(collection).clear();
}

std::optional<QString> StorageService::getSetting(const QString& key) const
{
    const auto boxKey = keyOf(key);
    const box::BoxValue* value = settingsBox().get(boxKey);
    if (!value)
        return std::nullopt;
    return QString::fromStdString(textOf(*value, boxKey));
}

void StorageService::setSetting(const QString& key, const QString& value)
{
    settingsBox().put(keyOf(key), value.toStdString());
}

void StorageService::setSettings(const std::vector<std::pair<QString, QString>>& values)
{
    std::vector<box::BoxWrite> batch;
    batch.reserve(values.size());
    for (const auto& [key, value] : values)
        batch.push_back({keyOf(key), value.toStdString()});
    settingsBox().write(std::move(batch));
}

void StorageService::removeSetting(const QString& key)
{
    settingsBox().remove(keyOf(key));
}

QMap<QString, QString> StorageService::getAllSettings() const
{
    QMap<QString, QString> out;
    for (const auto& [key, entry] : settingsBox().entries())
        out.insert(QString::fromStdString(key.display()), QString::fromStdString(textOf(entry.value, key)));
    return out;
}

} // namespace brightwick
