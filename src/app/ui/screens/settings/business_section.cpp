/*
 * Shows two rows whose subtitles are worked out from the stored business details and the service
 * catalog, and opens a dialog or a page from them. refresh() writes both subtitles and runs at
 * construction, after a catalog change and after the dialog has saved.
 */
#include "ui/screens/settings/business_section.h"

#include <QVBoxLayout>

#include "providers/providers.h"
#include "services/business_settings.h"
#include "ui/dialogs/business_dialog.h"
#include "ui/screens/services_screen.h"
#include "ui/widgets/card.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/settings_rows.h"

namespace brightwick {

BusinessSection::BusinessSection(ProviderContainer& providers, Navigator& navigator, QWidget* parent)
    : SettingsSection(parent), m_providers(providers), m_navigator(navigator),
      m_business(new SettingsRow(QStringLiteral("storefront"), ColorRole::accent, QStringLiteral("Your Business"),
                                 QString(), SettingsRow::Trailing::chevron)),
      m_services(new SettingsRow(QStringLiteral("cleaning_services"), ColorRole::accent, QStringLiteral("Services"),
                                 QString(), SettingsRow::Trailing::chevron))
{
    setObjectName(QStringLiteral("businessSection"));
    m_business->setObjectName(QStringLiteral("businessRow"));
    m_services->setObjectName(QStringLiteral("servicesRow"));
    column()->addWidget(makeRowsCard(QStringLiteral("businessCard"), {m_business, m_services}));
    connect(m_business, &QAbstractButton::clicked, this, &BusinessSection::editBusiness);
    connect(m_services, &QAbstractButton::clicked, this, [this] { ServicesScreen::open(m_providers, m_navigator); });
    // Only the catalog is followed by signal; a change to the business details reaches the row
    // through editBusiness(), which refreshes by itself.
    connect(&m_providers.serviceCatalogProvider(), &ListNotifier::changed, this, &BusinessSection::refresh);
    refresh();
}

void BusinessSection::refresh()
{
    const BusinessDetails details = businessDetails(m_providers.storageProvider());
    const QString tax = QStringLiteral("Tax ") + taxRateText(details.taxRate);
    // The tax part appears in both forms, so the rate can be seen before a name is set.
    m_business->setSubtitle(details.hasSender()
                                ? QString(details.name + QStringLiteral(" \u00b7 ") + tax)
                                : QString(QStringLiteral("Not set \u2014 your name on every invoice \u00b7 ") + tax));
    int offered = 0;
    // Inactive services are left out: three entries with one inactive give "2 services offered for
    // booking". Exactly one takes the singular; none reads "0 services".
    for (const auto& entry : m_providers.serviceCatalogProvider().state())
        offered += entry->active ? 1 : 0;
    m_services->setSubtitle(offered == 1 ? QStringLiteral("1 service offered for booking")
                                         : QString::number(offered) + QStringLiteral(" services offered for booking"));
}

void BusinessSection::editBusiness()
{
    // The details are read from storage at each opening, so the dialog starts from what was last
    // saved.
    openModal(new BusinessDialog(
        businessDetails(m_providers.storageProvider()),
        [this](const BusinessDetails& details) {
            // Saving must come first, because refresh() reads the details back from storage.
            saveBusinessDetails(m_providers.storageProvider(), details);
            refresh();
        },
        this));
}

} // namespace brightwick
