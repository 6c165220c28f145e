#pragma once
// Demo data: a small cleaning business with fifteen clients, their properties, a fortnight of jobs
// around today and five invoices in different states, and the emptying of every collection.

#include <QString>

#include <optional>

#include "models/models.h"

namespace brightwick {

class StorageService;

class SeedService final {
public:
    explicit SeedService(StorageService& store);
    SeedService(const SeedService&) = delete;
    SeedService& operator=(const SeedService&) = delete;

    // True when the clients collection holds at least one record.
    bool hasData() const;
    // Writes the demo data set when there is no client yet (one flush per collection, the business
    // settings last) and answers whether it did; with a client stored it writes nothing.
    bool seed();
    // Empties the seven record collections and writes the default service catalog again (the booking
    // form offers its services); settings stay, but for the business details the demo data wrote.
    void clearAll();

    // The builders of the data set. Each record gets a new id and is created and updated now.

    // A client with an e-mail "first.last@example.com" in lower case and the phone "(207) 555-01NN",
    // NN being `number` (1 to 15), lead source "seed".
    static Client client(const QString& firstName, const QString& lastName, int number, ClientType clientType,
                         ClientStatus status, const std::optional<QString>& businessName = std::nullopt);
    static Property property(const QString& clientId, const QString& name, const QString& address, const QString& city,
                             const QString& zipCode, PropertyType propertyType, int squareFeet,
                             std::optional<int> bedrooms, std::optional<double> bathrooms);
    // A job over a time window ("09:00-11:00"), its hours taken from the window; a completed job was
    // completed at its scheduled date.
    static Job job(const QString& clientId, const QString& propertyId, ServiceType serviceType,
                   const DateTime& scheduledDate, const QString& window, JobStatus status);
    // An invoice of one "Cleaning service" line at the subtotal, with tax at the demo rate; a paid one has
    // one check payment of its total.
    static Invoice invoice(const QString& clientId, const QString& jobId, InvoiceStatus status, const DateTime& dueDate,
                           double subtotal);
    // Hours between the start and end of "HH:MM-HH:MM"; 2.0 when the text is not of that form.
    static double hoursFromTime(const QString& window);

    // The demo tax rate and the texts of the business settings.
    static constexpr double kTaxRate = 0.055;
    // "true" while the business details are the demo's (saving the business card ends it).
    static inline const QString kDemoBusinessKey = QStringLiteral("businessFromDemo");

private:
    StorageService& m_store;
};

} // namespace brightwick
