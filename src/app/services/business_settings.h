#pragma once
// The business that sends the invoices: its name, address, phone and e-mail (the heading of every printed
// invoice), the tax rate the invoice dialog applies (5.5 % unless set) and a line of payment terms printed
// under the totals. Kept in settings ("businessName", "businessAddress", "businessPhone", "businessEmail",
// "taxRate" as a decimal fraction, "paymentTerms").

#include <QString>

namespace brightwick {

class StorageService;

struct BusinessDetails {
    static constexpr double kDefaultTaxRate = 0.055;

    QString name;
    QString address;
    QString phone;
    QString email;
    double taxRate = kDefaultTaxRate;
    QString paymentTerms;

    bool hasSender() const { return !name.isEmpty(); }
};

// A stored tax rate that is missing, not a number, negative or 100 % or more reads as the default.
BusinessDetails businessDetails(const StorageService& store);
// Writes every field (empty texts remove their setting) and ends the demo's claim on them.
void saveBusinessDetails(StorageService& store, const BusinessDetails& details);
// "5.5%", "8.25%", "0%".
QString taxRateText(double rate);

} // namespace brightwick
