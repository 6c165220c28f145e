#pragma once
// The navigation shell: nine destinations, one shown at a time. From 840 logical pixels wide a side rail
// offers all nine; below that a bottom bar offers the five most used (Dashboard, Book, Clients, Jobs,
// Settings) and "More", a menu of the other four (Calendar, Cleaners, Properties, Invoices); the bar
// highlights "More" while one of those is shown. The current index is the shell's whole state and survives
// a change of layout. Every change of index builds the chosen screen anew. Once after its first frame the shell asks
// the update endpoint quietly and offers a newer version in a persistent message bar.

#include <QPointer>
#include <QWidget>

#include <array>

#include "app.h"

namespace brightwick {

class BottomNavBar;
class NavigationRail;
class Navigator;
class ProviderContainer;
class UpdateService;

class AppShell final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppShell)

public:
    static constexpr int kWideLayoutMinWidth = 840;
    static constexpr int kDestinationCount = 9;
    enum Destination { dashboard, book, clients, jobs, calendar, cleaners, properties, invoices, settings };
    // The destinations of the bottom bar's items, in order; "More" follows them and offers the rest.
    static constexpr std::array<int, 5> kBottomBarDestinations{dashboard, book, clients, jobs, settings};
    static constexpr std::array<int, 4> kMoreDestinations{calendar, cleaners, properties, invoices};
    static constexpr int kMoreItem = static_cast<int>(kBottomBarDestinations.size());
    static constexpr char kCurrentVersion[] = BRIGHTWICK_VERSION;

    AppShell(ProviderContainer& container, Navigator& navigator, PlatformServices platform = {},
             QWidget* parent = nullptr);
    ~AppShell() override;

    static QString destinationLabel(int index);
    // The objectName given to the screen of a destination ("dashboardScreen", ...).
    static QString screenObjectName(int index);

    int currentIndex() const { return m_index; }
    // Shows the destination; an index outside 0..8 shows the dashboard. The same index again does nothing.
    void setCurrentIndex(int index);

    bool isWideLayout() const { return m_wide; }
    QWidget* currentScreen() const { return m_screen; }
    NavigationRail* rail() const { return m_rail; }
    BottomNavBar* bottomBar() const { return m_bar; }
    // The service of the start-up check; null until the check has started.
    UpdateService* updateService() const { return m_updates; }

Q_SIGNALS:
    void currentIndexChanged(int index);
    void updateCheckStarted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeScreen(int index);
    void showScreen();
    void chooseLayout();
    void syncSelection();
    void showMoreMenu();
    void startUpdateCheck();

    ProviderContainer& m_container;
    Navigator& m_navigator;
    PlatformServices m_platform;
    int m_index = dashboard;
    bool m_wide = true;
    bool m_firstFrameSeen = false;
    NavigationRail* m_rail;
    QWidget* m_divider;
    QWidget* m_screenHost;
    BottomNavBar* m_bar;
    QPointer<QWidget> m_screen;
    UpdateService* m_updates = nullptr;
};

} // namespace brightwick
