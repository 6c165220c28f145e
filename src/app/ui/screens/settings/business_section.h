#pragma once
// "BUSINESS": who sends the invoices, and what it offers. One row names the business and its tax rate
// ("Brightside Cleaning · Tax 5.5%", or "Not set — your name on every invoice") and opens the "Your
// Business" dialog; the other counts the services the booking form offers and opens the services page.

#include "ui/screens/settings/settings_section.h"

namespace brightwick {

class Navigator;
class ProviderContainer;
class SettingsRow;

class BusinessSection final : public SettingsSection {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessSection)

public:
    BusinessSection(ProviderContainer& providers, Navigator& navigator, QWidget* parent = nullptr);

    void refresh() override;

    SettingsRow* businessRow() const { return m_business; } // objectName "businessRow"
    SettingsRow* servicesRow() const { return m_services; } // "servicesRow"

private:
    void editBusiness();

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    SettingsRow* m_business;
    SettingsRow* m_services;
};

} // namespace brightwick
