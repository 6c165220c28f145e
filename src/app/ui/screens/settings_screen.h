#pragma once
// The "Settings" destination: one scrolling column of sections under their labels, each a widget of its
// own under ui/screens/settings/ that builds its cards, holds its rows as typed members, handles them and
// reads what it shows again in refresh(). The screen only stacks them:
//
//   header            the application's name and version
//   APPEARANCE        theme family, variant, UI scale, dyslexia-friendly font   (AppearanceSection)
//   DATA              backup export and import, the automatic backups, clearing, demo data (DataSection)
//   DATA SHARING      the sync folder and its tools                             (SyncSection)
//   CALENDAR          the calendar link                                         (CalendarSection)
//   UPDATES           the update check                                          (UpdatesSection)
//   ABOUT             what Brightwick is                                        (AboutSection)
//
// The screen keeps no data of its own: each control calls a service, and its section reads the settings
// again afterwards.

#include <QWidget>

#include <memory>

#include "app.h"
#include "ui/screens/settings/settings_section.h"

class QScrollArea;

namespace brightwick {

class AppearanceSection;
class BusinessSection;
class CalendarSection;
class DataSection;
class Navigator;
class ProviderContainer;
class SyncSection;
class UpdatesSection;
class UrlOpener;

class SettingsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)

public:
    SettingsScreen(ProviderContainer& providers, Navigator& navigator, SettingsSeams seams = {},
                   QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // Reads the settings again in every section.
    void refresh();

    QScrollArea* scrollArea() const { return m_scroll; }
    AppearanceSection* appearanceSection() const { return m_appearance; }
    BusinessSection* businessSection() const { return m_business; }
    DataSection* dataSection() const { return m_data; }
    SyncSection* syncSection() const { return m_sync; }
    CalendarSection* calendarSection() const { return m_calendar; }
    UpdatesSection* updatesSection() const { return m_updates; }

private:
    std::unique_ptr<UrlOpener> m_ownOpener; // the desktop's, when the platform gives none
    QScrollArea* m_scroll;
    QList<SettingsSection*> m_sections;
    AppearanceSection* m_appearance = nullptr;
    BusinessSection* m_business = nullptr;
    DataSection* m_data = nullptr;
    SyncSection* m_sync = nullptr;
    CalendarSection* m_calendar = nullptr;
    UpdatesSection* m_updates = nullptr;
};

} // namespace brightwick
