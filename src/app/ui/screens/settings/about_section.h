#pragma once
// The card under "ABOUT": what Brightwick is and where its data lives.

#include "ui/screens/settings/settings_section.h"

namespace brightwick {

class AboutSection final : public SettingsSection {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutSection)

public:
    explicit AboutSection(QWidget* parent = nullptr);
};

} // namespace brightwick
