/*
 * Keeps the sender's details as separate text settings: reading treats a missing text as empty,
 * and saving trims each text before storing it.
 */
#include "services/business_settings.h"

#include <cmath>

#include "core/storage/storage_service.h"
#include "services/seed_service.h"

namespace brightwick {

namespace {

const QString kName = QStringLiteral("businessName");
const QString kAddress = QStringLiteral("businessAddress");
const QString kPhone = QStringLiteral("businessPhone");
const QString kEmail = QStringLiteral("businessEmail");
const QString kTaxRate = QStringLiteral("taxRate");
const QString kTerms = QStringLiteral("paymentTerms");

} // namespace

BusinessDetails businessDetails(const StorageService& store)
{
    const auto get = [&](const QString& key) { return store.getSetting(key).value_or(QString()); };
    BusinessDetails details{.name = get(kName),
                            .address = get(kAddress),
                            .phone = get(kPhone),
                            .email = get(kEmail),
                            .paymentTerms = get(kTerms)};
    bool ok = false;
    const double rate = get(kTaxRate).toDouble(&ok);
    if (ok && std::isfinite(rate) && rate >= 0 && rate < 1)
        details.taxRate = rate;
    return details;
}

void saveBusinessDetails(StorageService& store, const BusinessDetails& details)
{
    const auto put = [&](const QString& key, const QString& value) {
        if (value.trimmed().isEmpty())
            store.removeSetting(key);
        else
            store.setSetting(key, value.trimmed());
    };
    put(kName, details.name);
    put(kAddress, details.address);
    put(kPhone, details.phone);
    put(kEmail, details.email);
    put(kTerms, details.paymentTerms);
    store.setSetting(kTaxRate, QString::number(details.taxRate, 'g', 10));
    store.removeSetting(SeedService::kDemoBusinessKey);
}

QString taxRateText(double rate)
{
    // Six significant digits hide the binary noise of the product: 0.07 * 100 gives
    // 7.000000000000001 and prints as "7%".
    return QString::number(rate * 100.0, 'g', 6) + QLatin1Char('%');
}

} // namespace brightwick
