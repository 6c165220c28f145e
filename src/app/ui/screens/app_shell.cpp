/*
 * Runs the main window's navigation: a side rail, a bottom bar and a host widget that holds one
 * screen at a time. Choices in the rail, the bar and the "More" menu, and requests from the
 * dashboard and booking screens, go through setCurrentIndex(), which has showScreen() replace the
 * screen and then brings both highlights in line with m_index. Width is handled apart:
 * chooseLayout() swaps rail and bar and leaves the screen alone. The first paint queues the update
 * check, whose offer comes back through ShellUpdatePrompt.
 */
#include "ui/screens/app_shell.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "providers/providers.h"
#include "services/update_service.h"
#include "ui/screens/booking_screen.h"
#include "ui/screens/calendar_screen.h"
#include "ui/screens/cleaners_screen.h"
#include "ui/screens/clients_screen.h"
#include "ui/screens/dashboard_screen.h"
#include "ui/screens/invoices_screen.h"
#include "ui/screens/jobs_screen.h"
#include "ui/screens/properties_screen.h"
#include "ui/screens/settings/data_section.h"
#include "ui/screens/settings_screen.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/navigation_bars.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {

namespace {

struct DestinationSpec {
    const char* label;
    const char* icon;
    const char* objectName;
};

// Indexed directly by AppShell::Destination, so the rows must keep the enum's order: invoices is 7
// and finds the eighth row. The fixed size makes a row too many fail to compile, but a row too few
// would leave null pointers at the end.
constexpr std::array<DestinationSpec, AppShell::kDestinationCount> kDestinations{{
    {"Dashboard", "dashboard", "dashboardScreen"},
    {"Book", "book_online", "bookingScreen"},
    {"Clients", "people", "clientsScreen"},
    {"Jobs", "work", "jobsScreen"},
    {"Calendar", "calendar_month", "calendarScreen"},
    {"Cleaners", "cleaning_services", "cleanersScreen"},
    {"Properties", "maps_home_work", "propertiesScreen"},
    {"Invoices", "receipt_long", "invoicesScreen"},
    {"Settings", "settings", "settingsScreen"},
}};

constexpr std::chrono::milliseconds kUpdateBarDuration{8000};

// A dashboard figure opens the list behind it: its destination, narrowed to what the figure counts.
void openFigureList(AppShell& shell, DashboardScreen::Figure figure, const DateTime& now)
{
    switch (figure) {
    case DashboardScreen::Figure::todaysJobs:
        // The switch has to come first: it builds the list's screen, and until then
        // currentScreen() is still the dashboard. If the new screen is of another type the cast
        // gives null and the filter is skipped.
        shell.setCurrentIndex(AppShell::jobs);
        if (auto* jobs = qobject_cast<JobsScreen*>(shell.currentScreen()))
            jobs->showTodaysJobs(now);
        break;
    case DashboardScreen::Figure::activeClients:
        shell.setCurrentIndex(AppShell::clients);
        if (auto* clients = qobject_cast<ClientsScreen*>(shell.currentScreen()))
            clients->setStatusFilter(ClientStatus::active);
        break;
    case DashboardScreen::Figure::outstanding:
        shell.setCurrentIndex(AppShell::invoices);
        break;
    case DashboardScreen::Figure::overdue:
        shell.setCurrentIndex(AppShell::invoices);
        if (auto* invoices = qobject_cast<InvoicesScreen*>(shell.currentScreen()))
            invoices->showOverdueInvoices();
        break;
    }
}

NavDestination navDestination(int index)
{
    // There is no range check here; the callers pass loop counters or the bar's constants, which
    // stay within 0..8.
    const DestinationSpec& spec = kDestinations[static_cast<std::size_t>(index)];
    return {QString::fromLatin1(spec.label), QString::fromLatin1(spec.icon)};
}

// The shell's side of the start-up offer: a persistent bar while the shell is still on screen.
class ShellUpdatePrompt final : public UpdatePrompt {
public:
    explicit ShellUpdatePrompt(AppShell* shell) : m_shell(shell) {}

    // The test is on the top-level window, so a shell that is itself hidden inside a visible
    // window still counts as shown.
    bool isShown() const override { return m_shell && m_shell->window()->isVisible(); }

    void showUpdateBar(const UpdateOffer& offer) override
    {
        // Asked again here because the offer arrives some time after the check began, and the
        // shell may have been destroyed or its window closed by then.
        if (!isShown())
            return;
        MessageBar::showPersistent(m_shell, updateAvailableText(offer.info), QStringLiteral("Download"), offer.download,
                                   kUpdateBarDuration);
    }

    // The shell asks for the bar only.
    void showUpdateDialog(const UpdateOffer& offer) override { showUpdateBar(offer); }

private:
    // Becomes null when the shell is destroyed, since the update service shares ownership of this
    // prompt and may hold it for longer.
    QPointer<AppShell> m_shell;
};

} // namespace

AppShell::AppShell(ProviderContainer& container, Navigator& navigator, PlatformServices platform, QWidget* parent)
    : QWidget(parent), m_container(container), m_navigator(navigator), m_platform(std::move(platform)), m_rail(nullptr),
      m_divider(new QFrame), m_screenHost(new QWidget), m_bar(nullptr)
{
    setObjectName(QStringLiteral("appShell"));
    setAccessibleName(QStringLiteral("Brightwick"));

    // The rail gets every destination in enum order, so the number it reports is already a
    // destination index and can go straight to setCurrentIndex().
    QList<NavDestination> all;
    for (int i = 0; i < kDestinationCount; ++i)
        all.append(navDestination(i));
    QList<NavDestination> barItems;
    for (int index : kBottomBarDestinations)
        barItems.append(navDestination(index));
    // Must be appended last: its position then equals kMoreItem, which is 5 after the items 0 to
    // 4.
    barItems.append({QStringLiteral("More"), QStringLiteral("more_horiz")});
    m_rail = new NavigationRail(all);
    m_bar = new BottomNavBar(barItems);

    auto* divider = static_cast<QFrame*>(m_divider);
    divider->setObjectName(QStringLiteral("railDivider"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);

    m_screenHost->setObjectName(QStringLiteral("screenHost"));
    auto* hostLayout = new QVBoxLayout(m_screenHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_screenHost, 1);
    body->addWidget(m_bar);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_rail);
    layout->addWidget(m_divider);
    layout->addLayout(body, 1);

    connect(m_rail, &NavigationRail::destinationSelected, this, &AppShell::setCurrentIndex);
    // The bar reports the position of an item, not a destination, so it is translated: item 4 is
    // settings, whose index is 8.
    connect(m_bar, &BottomNavBar::itemSelected, this, [this](int item) {
        if (item == kMoreItem)
            showMoreMenu();
        else
            setCurrentIndex(kBottomBarDestinations[static_cast<std::size_t>(item)]);
    });

    // Both calls use the rail and the bar, so these must exist by now. The first screen is shown
    // without setCurrentIndex(), so currentIndexChanged is not emitted for the starting dashboard.
    chooseLayout();
    showScreen();
}

AppShell::~AppShell() = default;

QString AppShell::destinationLabel(int index)
{
    // The same fallback as in setCurrentIndex(), so -1 or 9 gives "Dashboard", the label of the
    // screen that would be shown.
    if (index < 0 || index >= kDestinationCount)
        index = dashboard;
    return QString::fromLatin1(kDestinations[static_cast<std::size_t>(index)].label);
}

QString AppShell::screenObjectName(int index)
{
    if (index < 0 || index >= kDestinationCount)
        index = dashboard;
    return QString::fromLatin1(kDestinations[static_cast<std::size_t>(index)].objectName);
}

void AppShell::setCurrentIndex(int index)
{
    if (index < 0 || index >= kDestinationCount)
        index = dashboard;
    // m_screen is tested too, so that a screen destroyed from elsewhere is built again. The
    // highlights are set again even though the screen stays.
    if (index == m_index && m_screen) {
        syncSelection();
        return;
    }
    m_index = index;
    showScreen();
    // Emitted last, so that a listener finds currentIndex() and currentScreen() already agreeing
    // with the new index.
    Q_EMIT currentIndexChanged(m_index);
}

// Builds the screen as a child of m_screenHost and wires its requests back to the shell;
// showScreen() names, places and shows it. An index without a case of its own gives the dashboard.
QWidget* AppShell::makeScreen(int index)
{
    switch (index) {
    case dashboard:
    default: {
        auto* screen = new DashboardScreen(m_container, m_navigator, {}, m_screenHost);
        connect(screen, &DashboardScreen::figureActivated, this,
                [this](DashboardScreen::Figure figure, const DateTime& now) { openFigureList(*this, figure, now); });
        connect(screen, &DashboardScreen::demoDataRequested, this, [this] {
            // Replaces m_screen with the settings screen, which the next line relies on. The
            // dashboard that sent the signal is only scheduled for deletion at this point.
            setCurrentIndex(settings);
            if (auto* screen = qobject_cast<SettingsScreen*>(m_screen.data()))
                screen->dataSection()->loadDemoData();
        });
        return screen;
    }
    case jobs:
        return new JobsScreen(m_container, m_navigator, {.files = m_platform.fileChooser}, m_screenHost);
    case settings: {
        SettingsSeams seams;
        seams.platform = m_platform;
        seams.files = m_platform.fileChooser;
        return new SettingsScreen(m_container, m_navigator, seams, m_screenHost);
    }
    case calendar:
        return new CalendarScreen(m_container, m_navigator, {}, m_screenHost);
    case book: {
        auto* screen = new BookingScreen(m_container, m_navigator, {}, m_screenHost);
        connect(screen, &BookingScreen::dashboardRequested, this, [this] { setCurrentIndex(dashboard); });
        return screen;
    }
    case invoices:
        return new InvoicesScreen(m_container, m_navigator, {.files = m_platform.fileChooser}, m_screenHost);
    case clients:
        return new ClientsScreen(m_container, m_navigator, {.files = m_platform.fileChooser}, m_screenHost);
    case properties:
        return new PropertiesScreen(m_container, m_navigator, {.files = m_platform.fileChooser}, m_screenHost);
    case cleaners:
        return new CleanersScreen(m_container, m_navigator, {.files = m_platform.fileChooser}, m_screenHost);
    }
}

void AppShell::showScreen()
{
    // The screen of the index is built anew; whatever it kept only in itself starts afresh.
    if (m_screen) {
        m_screenHost->layout()->removeWidget(m_screen);
        m_screen->hide();
        // Deletion waits for the event loop because the old screen may be the sender of the signal
        // being handled, as when a dashboard figure opens a list. It is hidden meanwhile so that
        // it does not show beside its successor.
        m_screen->deleteLater();
    }
    QWidget* screen = makeScreen(m_index);
    // A screen that has named itself in its constructor keeps that name.
    if (screen->objectName().isEmpty())
        screen->setObjectName(screenObjectName(m_index));
    m_screen = screen;
    m_screenHost->layout()->addWidget(screen);
    screen->show();
    syncSelection();
}

void AppShell::syncSelection()
{
    m_rail->setSelectedIndex(m_index);
    // A destination that is not in the bar is reached through "More", which then stays highlighted.
    int item = kMoreItem;
    // With settings (8) shown the match is at position 4; with calendar (4) there is no match and
    // item stays 5, "More".
    for (std::size_t i = 0; i < kBottomBarDestinations.size(); ++i) {
        if (kBottomBarDestinations[i] == m_index)
            item = static_cast<int>(i);
    }
    m_bar->setSelectedIndex(item);
}

void AppShell::showMoreMenu()
{
    // The bar goes on showing where the user is until a destination is chosen.
    syncSelection();
    QList<ValueEntry> entries;
    for (const int index : kMoreDestinations) {
        const DestinationSpec& spec = kDestinations[static_cast<std::size_t>(index)];
        entries.append({QString::fromLatin1(spec.label), index, QString::fromLatin1(spec.icon)});
    }
    // Each entry carries its destination index as its value, so the menu position does not matter:
    // "Calendar" comes first in the menu but gives 4.
    ValueMenu::popup(m_bar->item(kMoreItem), entries, [this](const QVariant& value) { setCurrentIndex(value.toInt()); },
                     {QStringLiteral("moreMenu"), QStringLiteral("More destinations")});
}

// Shows either the rail with its divider or the bottom bar, never both: a width of 840 gives the
// rail, 839 the bar. m_wide records the choice for resizeEvent() to compare with.
void AppShell::chooseLayout()
{
    m_wide = width() >= kWideLayoutMinWidth;
    m_rail->setVisible(m_wide);
    m_divider->setVisible(m_wide);
    m_bar->setVisible(!m_wide);
}

void AppShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Acts only when the width crosses the limit; going from 900 to 1000 changes nothing.
    if ((event->size().width() >= kWideLayoutMinWidth) != m_wide)
        chooseLayout();
}

void AppShell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), roleColor(ColorRole::background));
    if (!m_firstFrameSeen) {
        // Set before the timer is started, so later repaints do not queue another check.
        m_firstFrameSeen = true;
        // After this frame is on screen, once.
        QTimer::singleShot(0, this, &AppShell::startUpdateCheck);
    }
}

void AppShell::startUpdateCheck()
{
    // Without a URL opener an offer could not be opened, so no check is made (tests that do not test it).
    if (m_updates != nullptr || m_platform.urlOpener == nullptr)
        return;
    m_updates = new UpdateService(QString::fromLatin1(kCurrentVersion), *m_platform.urlOpener, m_platform.updateBaseUrl,
                                  UpdateService::kRequestTimeout, this);
    // Emitted once m_updates is set but before the request is made, so a listener can already
    // reach the service through updateService().
    Q_EMIT updateCheckStarted();
    m_updates->checkOnStartup(std::make_shared<ShellUpdatePrompt>(this));
}

} // namespace brightwick
