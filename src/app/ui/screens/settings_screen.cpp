/*
 * Builds the settings page as one scrolling column and passes refreshes on to its sections. The
 * constructor settles which opener links go through, then makes the sections from top to bottom
 * and hands them the providers, navigator or seams they need. One helper places each section and
 * records it in a single list. refresh() walks that list, either when called from outside or when
 * the data section reports that an import has replaced the data.
 */
#include "ui/screens/settings_screen.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/url_opener_gui.h"
#include "providers/providers.h"
#include "ui/screens/settings/about_section.h"
#include "ui/screens/settings/appearance_section.h"
#include "ui/screens/settings/business_section.h"
#include "ui/screens/settings/calendar_section.h"
#include "ui/screens/settings/data_section.h"
#include "ui/screens/settings/header_section.h"
#include "ui/screens/settings/sync_section.h"
#include "ui/screens/settings/updates_section.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

SettingsScreen::SettingsScreen(ProviderContainer& providers, Navigator& navigator, SettingsSeams seams, QWidget* parent)
    : QWidget(parent), m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("settingsScreen"));
    setAccessibleName(QStringLiteral("Settings"));
    const PlatformServices& platform = seams.platform;
    UrlOpener* opener = platform.urlOpener;
    // Sections such as UpdatesSection keep a reference to the opener, so the fallback lives in a
    // member and not in a local that would end with the constructor.
    if (!opener) {
        m_ownOpener = std::make_unique<DesktopUrlOpener>();
        opener = m_ownOpener.get();
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleBar = new QHBoxLayout;
    metrics::setLayoutMetrics(titleBar, metrics::titleBar);
    auto* title = new ThemedLabel(QStringLiteral("Settings"), TextStyle::titleLarge);
    title->setObjectName(QStringLiteral("settingsTitle"));
    titleBar->addWidget(title, 1);
    titleBar->addWidget(makeSearchButton());
    layout->addLayout(titleBar);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("settingsColumn"));
    auto* body = new QVBoxLayout(column);
    metrics::setLayoutMetrics(body, metrics::pageBody, metrics::s);
    // Returns the section under its own type, so one call can fill a typed member and also append
    // to the base-class list. The order of the calls is the order on the page and in refresh(). An
    // empty label, as for the header, adds neither gap nor label.
    const auto add = [&](const QString& label, auto* section) {
        if (!label.isEmpty()) {
            metrics::addSpacing(body, metrics::m);
            body->addWidget(makeSectionLabel(label));
        }
        body->addWidget(section);
        m_sections.append(section);
        return section;
    };
    add(QString(), new HeaderSection);
    m_appearance = add(QStringLiteral("APPEARANCE"), new AppearanceSection(providers.themeProvider()));
    m_business = add(QStringLiteral("BUSINESS"), new BusinessSection(providers, navigator));
    m_data = add(QStringLiteral("DATA"),
                 new DataSection(providers, navigator, *opener, seams.chooseBackupFile, seams.files));
    m_sync = add(QStringLiteral("DATA SHARING"), new SyncSection(providers, navigator, seams));
    m_calendar =
        add(QStringLiteral("CALENDAR"),
            new CalendarSection(providers, seams.calendar ? *seams.calendar : providers.calendarServiceProvider(),
                                seams.chooseFolder));
    m_updates = add(QStringLiteral("UPDATES"), new UpdatesSection(*opener, platform.updateBaseUrl));
    add(QStringLiteral("ABOUT"), new AboutSection(*opener, providers.storageProvider().directory()));
    body->addStretch(1);
    // An import takes over the backup's settings: the sync and calendar rows show them.
    connect(m_data, &DataSection::dataReplaced, this, &SettingsScreen::refresh);

    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(column);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which switches the column's background filling on.
    column->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);
}

// Defined here because the header only declares UrlOpener, and the unique_ptr needs the complete
// type to delete it.
SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::refresh()
{
    // DataSection is in the list too, so after an import its own refresh() runs while dataReplaced
    // is still being emitted.
    for (SettingsSection* section : m_sections)
        section->refresh();
}

} // namespace brightwick
