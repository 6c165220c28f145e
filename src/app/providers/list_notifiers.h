#pragma once
// The in-memory record lists that screens watch. Each holder loads its list through its collection
// service, performs the changes that screens ask for, and reloads after each change; every new list is
// announced with changed(), also when it holds the same records.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "services/collection_services.h"

namespace brightwick {

class ListNotifier : public QObject {
    Q_OBJECT
public:
    // How many stored records the last load passed over because they could not be read, and why the
    // first of them could not.
    int skippedCount() const { return m_skipped; }
    const QString& firstError() const { return m_firstError; }

Q_SIGNALS:
    void changed();

protected:
    explicit ListNotifier(QObject* parent = nullptr) : QObject(parent) {}
    void setLoadInfo(int skipped, const QString& firstError)
    {
        m_skipped = skipped;
        m_firstError = firstError;
    }

private:
    int m_skipped = 0;
    QString m_firstError;
};

template <typename T, typename Service> class RecordListNotifier : public ListNotifier {
public:
    using Record = T;
    using List = std::vector<RecordPtr<T>>;

    explicit RecordListNotifier(Service& service) : m_service(service) {}

    // The current list, in the service's order.
    const List& state() const { return m_state; }

    // Loads the list again from the store. On failure the previous list stays and the error is thrown.
    void refresh()
    {
        RecordLoad<T> load = m_service.load();
        m_state = std::move(load.records);
        setLoadInfo(load.skipped, load.firstError);
        Q_EMIT changed();
    }

    // The record with this id in the current list, or nothing.
    RecordPtr<T> find(const QString& id) const
    {
        for (const auto& record : m_state)
            if (record->id == id)
                return record;
        return nullptr;
    }

protected:
    Service& service() const { return m_service; }

private:
    Service& m_service;
    List m_state;
};

class ClientListNotifier final : public RecordListNotifier<Client, ClientService> {
public:
    using RecordListNotifier::RecordListNotifier;
    Client add(const QString& firstName, const QString& lastName, const QString& email, const QString& phone,
               ClientType clientType, const std::optional<QString>& businessName = std::nullopt);
    Client updateClient(const Client& client);
    void remove(const QString& id);
};

class PropertyListNotifier final : public RecordListNotifier<Property, PropertyService> {
public:
    using RecordListNotifier::RecordListNotifier;
    Property add(const QString& clientId, const QString& name, const QString& address, const QString& city,
                 const QString& state, const QString& zipCode, PropertyType propertyType,
                 std::optional<int> squareFeet = std::nullopt, std::optional<int> bedrooms = std::nullopt,
                 std::optional<double> bathrooms = std::nullopt);
    void remove(const QString& id);
};

class JobListNotifier final : public RecordListNotifier<Job, JobService> {
public:
    using RecordListNotifier::RecordListNotifier;
    Job add(const QString& clientId, const QString& propertyId, const DateTime& scheduledDate,
            const QString& scheduledTime, ServiceType serviceType, double estimatedHours);
    Job updateStatus(const QString& jobId, JobStatus status);
    // Adds the cleaner to the job (a scheduled job becomes assigned). Nothing happens for an unknown job.
    void assignCleaner(const QString& jobId, const QString& cleanerId);
    // Removes the cleaner's first occurrence (an assigned job left without cleaners becomes scheduled).
    void unassignCleaner(const QString& jobId, const QString& cleanerId);
};

class InvoiceListNotifier final : public RecordListNotifier<Invoice, InvoiceService> {
public:
    using RecordListNotifier::RecordListNotifier;
    Invoice add(const QString& clientId, const DateTime& dueDate, const std::vector<InvoiceItem>& lineItems,
                double subtotal, double tax, double total);
    void remove(const QString& id);
};

class CleanerListNotifier final : public RecordListNotifier<Cleaner, CleanerService> {
public:
    using RecordListNotifier::RecordListNotifier;
    Cleaner add(const QString& firstName, const QString& lastName, const std::optional<QString>& email = std::nullopt,
                const std::optional<QString>& phone = std::nullopt, std::optional<double> hourlyRate = std::nullopt);
    Cleaner updateCleaner(const Cleaner& cleaner);
    void remove(const QString& id);
};

class ServiceCatalogNotifier final : public RecordListNotifier<CatalogService, ServiceCatalogService> {
public:
    using RecordListNotifier::RecordListNotifier;
};

} // namespace brightwick
