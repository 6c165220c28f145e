#include "ui/screens/settings_screen.h"

#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>

#include "core/json/bounded_parser.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "platform/url_opener_gui.h"
#include "providers/providers.h"
#include "services/calendar_service.h"
#include "services/export_service.h"
#include "services/seed_service.h"
#include "services/sync_runner.h"
#include "services/sync_service.h"
#include "services/update_service.h"
#include "ui/dialogs/device_name_dialog.h"
#include "ui/dialogs/select_calendar_dialog.h"
#include "ui/dialogs/update_dialog.h"
#include "ui/screens/manage_devices_screen.h"
#include "ui/screens/sync_log_screen.h"
#include "ui/widgets/card.h"
#include "ui/widgets/choice_controls.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/theme_text.h"
#include "views/settings_views.h"

namespace brightwick {

namespace {

const QString kVersion = QStringLiteral(BRIGHTWICK_VERSION);

Card* makeCard(QWidget* parent = nullptr)
{
    auto* card = new Card(parent, metrics::none);
    card->contentLayout()->setSpacing(0);
    return card;
}

// The settings screen's side of an offer from "Check for Updates": the update dialog while it is shown.
class SettingsUpdatePrompt final : public UpdatePrompt {
public:
    explicit SettingsUpdatePrompt(QWidget* screen) : m_screen(screen) {}
    bool isShown() const override { return m_screen && m_screen->isVisible(); }
    void showUpdateBar(const UpdateOffer& offer) override { showUpdateDialog(offer); }
    void showUpdateDialog(const UpdateOffer& offer) override
    {
        if (isShown())
            UpdateDialog::open(m_screen, offer);
    }

private:
    QPointer<QWidget> m_screen;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Building

SettingsScreen::SettingsScreen(ProviderContainer& providers, Navigator& navigator, PlatformServices platform,
                               SettingsSeams seams, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_navigator(navigator), m_platform(std::move(platform)),
      m_seams(std::move(seams)), m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("settingsScreen"));
    setAccessibleName(QStringLiteral("Settings"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleBar = new QHBoxLayout;
    metrics::setLayoutMetrics(titleBar, metrics::titleBar);
    auto* title = new ThemedLabel(QStringLiteral("Settings"), TextStyle::titleLarge);
    title->setObjectName(QStringLiteral("settingsTitle"));
    titleBar->addWidget(title, 1);
    layout->addLayout(titleBar);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("settingsColumn"));
    auto* body = new QVBoxLayout(column);
    metrics::setLayoutMetrics(body, metrics::pageBody, metrics::s);
    const auto section = [&](const QString& text) {
        metrics::addSpacing(body, metrics::m);
        body->addWidget(makeSectionLabel(text));
    };
    body->addWidget(buildHeaderCard());
    section(QStringLiteral("APPEARANCE"));
    buildAppearance(column);
    section(QStringLiteral("DATA"));
    body->addWidget(buildDataCard());
    section(QStringLiteral("DATA SHARING"));
    body->addWidget(buildSyncCard());
    body->addWidget(buildSyncToolsCard());
    section(QStringLiteral("CALENDAR"));
    body->addWidget(buildCalendarCard());
    section(QStringLiteral("UPDATES"));
    body->addWidget(buildUpdatesCard());
    section(QStringLiteral("ABOUT"));
    body->addWidget(buildAboutCard());
    body->addStretch(1);

    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(column);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    connect(&m_providers.themeProvider(), &ThemeNotifier::changed, this, &SettingsScreen::refreshTheme);
    SyncRunner& runner = m_providers.syncRunnerProvider();
    connect(&runner, &SyncRunner::finished, this, &SettingsScreen::onSyncFinished);
    connect(&runner, &SyncRunner::failed, this, &SettingsScreen::onSyncFailed);
    m_isSyncing = runner.isRunning();
    refreshTheme();
    refresh();
}

SettingsScreen::~SettingsScreen() = default;

QWidget* SettingsScreen::buildHeaderCard()
{
    auto* card = new Card;
    card->setObjectName(QStringLiteral("settingsHeaderCard"));
    auto* row = new QHBoxLayout;
    metrics::setLayoutSpacing(row, metrics::l);
    m_headerIcon = new QLabel;
    m_headerIcon->setObjectName(QStringLiteral("settingsHeaderIcon"));
    row->addWidget(m_headerIcon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new ThemedLabel(QStringLiteral("Brightwick"), TextStyle::titleLarge, ColorRole::text);
    name->setBold(true);
    name->setObjectName(QStringLiteral("settingsAppName"));
    texts->addWidget(name);
    auto* version =
        new ThemedLabel(QStringLiteral("v") + kVersion + QStringLiteral(" | Larkmere"), TextStyle::bodySmall);
    version->setObjectName(QStringLiteral("settingsVersion"));
    texts->addWidget(version);
    row->addLayout(texts, 1);
    card->contentLayout()->addLayout(row);
    refreshHeaderIcon();
    return card;
}

void SettingsScreen::buildAppearance(QWidget* column)
{
    auto* body = static_cast<QVBoxLayout*>(column->layout());
    const ThemeState& state = m_providers.themeProvider().state();

    // Theme chips.
    auto* themeCard = new Card;
    themeCard->setObjectName(QStringLiteral("themeCard"));
    auto* themeTitle = new ThemedLabel(QStringLiteral("Theme"), TextStyle::titleMedium);
    themeCard->addWidget(themeTitle);
    metrics::addSpacing(themeCard->contentLayout(), metrics::s);
    auto* chips = new QWidget;
    auto* flow = new SettingsFlowLayout(chips);
    for (const ThemeFamily& family : themeFamilies()) {
        auto* chip = new ThemeChip(family.id, family.name, QColor::fromRgba(family.dark.accent));
        chip->setObjectName(QStringLiteral("themeChip_") + family.id);
        chip->setChecked(family.id == state.familyId);
        flow->addWidget(chip);
        m_chips.append(chip);
        connect(chip, &QAbstractButton::clicked, this,
                [this, id = family.id] { m_providers.themeProvider().setFamily(id); });
    }
    themeCard->addWidget(chips);
    body->addWidget(themeCard);

    // Variant.
    auto* variantCard = new Card;
    variantCard->addWidget(new ThemedLabel(QStringLiteral("Variant"), TextStyle::titleMedium));
    metrics::addSpacing(variantCard->contentLayout(), metrics::s);
    m_variant = new SegmentedControl;
    m_variant->setObjectName(QStringLiteral("variantControl"));
    m_variant->setAccessibleName(QStringLiteral("Variant"));
    m_variant->addSegment(QStringLiteral("Dark"), static_cast<int>(ThemeVariant::dark));
    m_variant->addSegment(QStringLiteral("Light"), static_cast<int>(ThemeVariant::light));
    m_variant->addSegment(QStringLiteral("High Contrast"), static_cast<int>(ThemeVariant::highContrast));
    variantCard->addWidget(m_variant);
    connect(m_variant, &SegmentedControl::currentChanged, this, [this] {
        m_providers.themeProvider().setVariant(static_cast<ThemeVariant>(m_variant->currentValue().toInt()));
    });
    body->addWidget(variantCard);

    // UI scale.
    auto* scaleCard = new Card;
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new ThemedLabel(QStringLiteral("UI Scale"), TextStyle::titleMedium), 1);
    m_scaleLabel = new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::accent);
    m_scaleLabel->setObjectName(QStringLiteral("uiScaleLabel"));
    scaleRow->addWidget(m_scaleLabel);
    scaleCard->contentLayout()->addLayout(scaleRow);
    m_scaleSlider = new QSlider(Qt::Horizontal);
    m_scaleSlider->setObjectName(QStringLiteral("uiScaleSlider"));
    m_scaleSlider->setAccessibleName(QStringLiteral("UI Scale"));
    m_scaleSlider->setRange(0, kUiScaleSteps);
    m_scaleSlider->setSingleStep(1);
    m_scaleSlider->setPageStep(2);
    scaleCard->addWidget(m_scaleSlider);
    connect(m_scaleSlider, &QSlider::valueChanged, this,
            [this](int step) { m_providers.themeProvider().setUiScale(uiScaleAt(step)); });
    body->addWidget(scaleCard);

    // Dyslexia font.
    auto* fontCard = makeCard();
    m_dyslexia =
        new SettingsRow(QStringLiteral("text_fields"), ColorRole::accent, QStringLiteral("Dyslexia-Friendly Font"),
                        QStringLiteral("Atkinson Hyperlegible"), SettingsRow::Trailing::toggle);
    m_dyslexia->setObjectName(QStringLiteral("dyslexiaRow"));
    fontCard->addWidget(m_dyslexia);
    connect(m_dyslexia->toggle(), &QAbstractButton::clicked, this,
            [this](bool on) { m_providers.themeProvider().setDyslexiaFont(on); });
    body->addWidget(fontCard);
}

QWidget* SettingsScreen::buildDataCard()
{
    auto* card = makeCard();
    card->setObjectName(QStringLiteral("dataCard"));
    struct Spec {
        const char* object;
        const char* icon;
        ColorRole role;
        const char* title;
        const char* subtitle;
        void (SettingsScreen::*action)();
    };
    const Spec specs[] = {
        {"exportDataRow", "backup", ColorRole::accent, "Export Data", "Export all data as JSON",
         &SettingsScreen::exportData},
        {"importDataRow", "restore", ColorRole::accent, "Import Data", "Restore from JSON backup",
         &SettingsScreen::importData},
        {"clearDataRow", "cleaning_services", ColorRole::danger, "Clear All Data",
         "Remove all clients, jobs, invoices — start fresh", &SettingsScreen::clearAllData},
        {"demoDataRow", "refresh", ColorRole::warning, "Load Demo Data",
         "Clear everything and load sample clients/jobs for testing", &SettingsScreen::loadDemoData},
    };
    bool first = true;
    for (const Spec& spec : specs) {
        if (!first)
            card->addWidget(new SettingsDivider);
        first = false;
        auto* row = new SettingsRow(QString::fromLatin1(spec.icon), spec.role, QString::fromUtf8(spec.title),
                                    QString::fromUtf8(spec.subtitle));
        row->setObjectName(QString::fromLatin1(spec.object));
        connect(row, &QAbstractButton::clicked, this, spec.action);
        card->addWidget(row);
    }
    return card;
}

QWidget* SettingsScreen::buildSyncCard()
{
    auto* card = makeCard();
    card->setObjectName(QStringLiteral("syncCard"));
    auto* name = new SettingsRow(QStringLiteral("phone_iphone"), ColorRole::accent, QStringLiteral("Device Name"),
                                 QString(), SettingsRow::Trailing::edit);
    name->setObjectName(QStringLiteral("deviceNameRow"));
    connect(name, &QAbstractButton::clicked, this, [this] { showDeviceNameDialog(); });
    auto* folder = new SettingsRow(QStringLiteral("folder_shared"), ColorRole::accent, QStringLiteral("Sync Directory"),
                                   QString(), SettingsRow::Trailing::chevron);
    folder->setObjectName(QStringLiteral("syncDirectoryRow"));
    folder->setSubtitleLines(2);
    connect(folder, &QAbstractButton::clicked, this, &SettingsScreen::chooseSyncDirectory);
    auto* enable = new SettingsRow(QStringLiteral("sync"), ColorRole::accent, QStringLiteral("Enable Sync"),
                                   QStringLiteral("Watch shared folder for changes from other devices"),
                                   SettingsRow::Trailing::toggle);
    enable->setObjectName(QStringLiteral("enableSyncRow"));
    connect(enable->toggle(), &QAbstractButton::clicked, this, &SettingsScreen::setSyncEnabled);
    auto* last =
        new SettingsRow(QStringLiteral("schedule"), ColorRole::textMuted, QStringLiteral("Last synced"), QString());
    last->setObjectName(QStringLiteral("lastSyncedRow"));
    last->setFocusPolicy(Qt::NoFocus); // shows a fact; nothing to press
    last->setCursor(Qt::ArrowCursor);
    auto* now = new SettingsRow(QStringLiteral("sync"), ColorRole::accent, QStringLiteral("Sync Now"),
                                QStringLiteral("Export local data and import remote changes"));
    now->setObjectName(QStringLiteral("syncNowRow"));
    connect(now, &QAbstractButton::clicked, this, &SettingsScreen::syncNow);
    bool first = true;
    for (SettingsRow* row : {name, folder, enable, last, now}) {
        if (!first)
            card->addWidget(new SettingsDivider);
        first = false;
        card->addWidget(row);
    }
    return card;
}

QWidget* SettingsScreen::buildSyncToolsCard()
{
    auto* card = makeCard();
    card->setObjectName(QStringLiteral("syncToolsCard"));
    auto* log =
        new SettingsRow(QStringLiteral("history"), ColorRole::accent, QStringLiteral("Sync Log"),
                        QStringLiteral("View changelog of all synced data changes"), SettingsRow::Trailing::chevron);
    log->setObjectName(QStringLiteral("syncLogRow"));
    connect(log, &QAbstractButton::clicked, this, &SettingsScreen::openSyncLog);
    auto* devices = new SettingsRow(QStringLiteral("devices"), ColorRole::accent, QStringLiteral("Manage Devices"),
                                    QStringLiteral("Approve/remove synced devices, manage permissions"),
                                    SettingsRow::Trailing::chevron);
    devices->setObjectName(QStringLiteral("manageDevicesRow"));
    connect(devices, &QAbstractButton::clicked, this, &SettingsScreen::openManageDevices);
    card->addWidget(log);
    card->addWidget(new SettingsDivider);
    card->addWidget(devices);
    return card;
}

QWidget* SettingsScreen::buildCalendarCard()
{
    auto* card = makeCard();
    card->setObjectName(QStringLiteral("calendarCard"));
    auto* sync =
        new SettingsRow(QStringLiteral("calendar_today"), ColorRole::accent, QStringLiteral("Sync to Calendar"),
                        QStringLiteral("Create calendar events for scheduled jobs"), SettingsRow::Trailing::toggle);
    sync->setObjectName(QStringLiteral("calendarSyncRow"));
    connect(sync->toggle(), &QAbstractButton::clicked, this, &SettingsScreen::setCalendarSync);
    auto* divider = new SettingsDivider;
    divider->setObjectName(QStringLiteral("calendarDivider"));
    auto* choose = new SettingsRow(QStringLiteral("event"), ColorRole::accent, QStringLiteral("Calendar"), QString(),
                                   SettingsRow::Trailing::chevron);
    choose->setObjectName(QStringLiteral("calendarRow"));
    connect(choose, &QAbstractButton::clicked, this, &SettingsScreen::chooseCalendar);
    card->addWidget(sync);
    card->addWidget(divider);
    card->addWidget(choose);
    return card;
}

QWidget* SettingsScreen::buildUpdatesCard()
{
    auto* card = makeCard();
    card->setObjectName(QStringLiteral("updatesCard"));
    auto* automatic =
        new SettingsRow(QStringLiteral("update"), ColorRole::accent, QStringLiteral("Auto-Check for Updates"),
                        QStringLiteral("Check on startup"), SettingsRow::Trailing::toggle);
    automatic->setObjectName(QStringLiteral("autoUpdateRow"));
    automatic->toggle()->setChecked(true);
    // The check at start-up always runs: the switch stays on.
    connect(automatic->toggle(), &QAbstractButton::clicked, automatic->toggle(),
            [toggle = automatic->toggle()] { toggle->setChecked(true); });
    auto* check = new SettingsRow(QStringLiteral("refresh"), ColorRole::accent, QStringLiteral("Check for Updates"),
                                  QStringLiteral("v") + kVersion);
    check->setObjectName(QStringLiteral("checkUpdatesRow"));
    connect(check, &QAbstractButton::clicked, this, &SettingsScreen::checkForUpdates);
    card->addWidget(automatic);
    card->addWidget(new SettingsDivider);
    card->addWidget(check);
    return card;
}

QWidget* SettingsScreen::buildAboutCard()
{
    auto* card = new Card;
    card->setObjectName(QStringLiteral("aboutCard"));
    auto* text = new ThemedLabel(QStringLiteral("Brightwick is a privacy-first cleaning business management platform. "
                                                "All data is stored locally on your device. No cloud, no tracking, "
                                                "no vendor lock-in."),
                                 TextStyle::bodySmall, ColorRole::textMuted);
    text->setObjectName(QStringLiteral("aboutText"));
    text->setWordWrap(true);
    card->addWidget(text);
    return card;
}

// ---------------------------------------------------------------------------------------------------------
// Reading the settings again

void SettingsScreen::refresh()
{
    SyncService& sync = m_providers.syncServiceProvider();
    const auto folder = sync.syncDirectory();
    const bool hasFolder = folder && !folder->isEmpty();

    const auto name = sync.deviceName();
    row(QStringLiteral("deviceNameRow"))
        ->setSubtitle(name && !name->isEmpty() ? *name : QStringLiteral("Not set — tap to name this device"));
    row(QStringLiteral("syncDirectoryRow"))
        ->setSubtitle(hasFolder ? *folder : QStringLiteral("Not configured — tap to choose a shared folder"));
    SettingsRow* enable = row(QStringLiteral("enableSyncRow"));
    enable->toggle()->setChecked(sync.syncEnabled());
    enable->setEnabled(hasFolder);
    row(QStringLiteral("lastSyncedRow"))->setSubtitle(lastSyncedText(sync.lastSynced(), now()));
    SettingsRow* syncNowRow = row(QStringLiteral("syncNowRow"));
    syncNowRow->setBusy(m_isSyncing);
    syncNowRow->setEnabled(!m_isSyncing && hasFolder);
    row(QStringLiteral("syncLogRow"))->setEnabled(hasFolder);
    row(QStringLiteral("manageDevicesRow"))->setEnabled(hasFolder);

    const bool calendarOn = sync.calendarSyncEnabled();
    row(QStringLiteral("calendarSyncRow"))->toggle()->setChecked(calendarOn);
    SettingsRow* calendarRow = row(QStringLiteral("calendarRow"));
    calendarRow->setVisible(calendarOn);
    if (auto* divider = findChild<SettingsDivider*>(QStringLiteral("calendarDivider")))
        divider->setVisible(calendarOn);
    const auto calendarId = sync.calendarId();
    calendarRow->setSubtitle(calendarId && !calendarId->isEmpty() ? QStringLiteral("Calendar selected")
                                                                  : QStringLiteral("Tap to choose a calendar"));
    SettingsRow* checkRow = row(QStringLiteral("checkUpdatesRow"));
    checkRow->setBusy(m_checkingUpdates);
    checkRow->setEnabled(!m_checkingUpdates);
}

void SettingsScreen::refreshTheme()
{
    const ThemeState& state = m_providers.themeProvider().state();
    for (ThemeChip* chip : m_chips)
        chip->setChecked(chip->familyId() == state.familyId);
    {
        const QSignalBlocker block(m_variant);
        m_variant->setCurrentValue(static_cast<int>(state.variant));
    }
    {
        const QSignalBlocker block(m_scaleSlider);
        m_scaleSlider->setValue(uiScaleStep(state.uiScale));
    }
    m_scaleLabel->setText(uiScaleLabel(state.uiScale));
    m_dyslexia->toggle()->setChecked(state.dyslexiaFont);
}

void SettingsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refreshHeaderIcon();
}

void SettingsScreen::refreshHeaderIcon()
{
    const int size = metrics::iconLarge.px();
    m_headerIcon->setPixmap(
        icons::pixmap(u"cleaning_services", roleColor(ColorRole::accent), size, devicePixelRatioF()));
    m_headerIcon->setFixedSize(size, size);
}

SettingsRow* SettingsScreen::row(const QString& objectName) const
{
    return findChild<SettingsRow*>(objectName);
}

QLabel* SettingsScreen::scaleLabel() const
{
    return m_scaleLabel;
}

ThemeChip* SettingsScreen::themeChip(const QString& familyId) const
{
    for (ThemeChip* chip : m_chips)
        if (chip->familyId() == familyId)
            return chip;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Sync card

void SettingsScreen::showDeviceNameDialog(std::function<void(bool named)> then)
{
    SyncService& sync = m_providers.syncServiceProvider();
    QPointer<SettingsScreen> self(this);
    DeviceNameDialog::ask(this, sync.deviceName().value_or(QString()),
                          [self, then = std::move(then)](std::optional<QString> name) {
                              if (!self)
                                  return;
                              if (name && !name->isEmpty()) {
                                  guarded(self, QStringLiteral("Naming the device"),
                                          [&] { self->m_providers.syncServiceProvider().setDeviceName(*name); });
                                  self->refresh();
                              }
                              if (then)
                                  then(self->m_providers.syncServiceProvider().hasDeviceName());
                          });
}

void SettingsScreen::chooseSyncDirectory()
{
    if (!m_providers.syncServiceProvider().hasDeviceName()) {
        showDeviceNameDialog([this](bool named) {
            if (named)
                openFolderChooser();
        });
        return;
    }
    openFolderChooser();
}

void SettingsScreen::openFolderChooser()
{
    const QString path =
        m_seams.chooseFolder
            ? m_seams.chooseFolder(this, documentsFolder())
            : QFileDialog::getExistingDirectory(this, QStringLiteral("Choose Sync Folder"), documentsFolder());
    if (path.isEmpty())
        return;
    SyncService& sync = m_providers.syncServiceProvider();
    const bool done = guarded(this, QStringLiteral("Choosing the sync folder"), [&] {
        sync.setSyncDirectory(path);
        sync.ensureManifest();
    });
    refresh();
    if (done)
        MessageBar::show(this, QStringLiteral("Sync directory set to ") + path);
}

void SettingsScreen::setSyncEnabled(bool on)
{
    SyncService& sync = m_providers.syncServiceProvider();
    guarded(this, QStringLiteral("Switching sync"), [&] {
        sync.setSyncEnabled(on);
        if (on) {
            ProviderContainer& providers = m_providers;
            sync.setOnDataChanged([&providers] { providers.refreshAllLists(); });
        }
    });
    refresh();
}

void SettingsScreen::syncNow()
{
    SyncService& sync = m_providers.syncServiceProvider();
    SyncRunner& runner = m_providers.syncRunnerProvider();
    if (runner.isRunning())
        return;
    ProviderContainer& providers = m_providers;
    sync.setOnDataChanged([&providers] { providers.refreshAllLists(); });
    m_isSyncing = runner.syncNow();
    refresh();
}

void SettingsScreen::onSyncFinished(int count)
{
    m_isSyncing = false;
    refresh();
    const ImportReport& report = m_providers.syncRunnerProvider().report();
    MessageBar::show(this, syncResultMessage(count, report));
}

void SettingsScreen::onSyncFailed(const QString& reason)
{
    m_isSyncing = false;
    refresh();
    MessageBar::show(this, syncFailedMessage(reason));
}

// ---------------------------------------------------------------------------------------------------------
// Data card

void SettingsScreen::exportData()
{
    QString path;
    try {
        path = m_providers.exportServiceProvider().exportToFile();
    } catch (const std::exception& e) {
        MessageBar::show(this, QStringLiteral("Export failed: ") + QString::fromUtf8(e.what()));
        return;
    }
    const QString folder = QFileInfo(path).absolutePath();
    MessageBar::showPersistent(this, QStringLiteral("Exported to ") + path, QStringLiteral("Show in File Manager"),
                               [this, folder] { urlOpener().openUrl(QUrl::fromLocalFile(folder)); });
}

void SettingsScreen::importData()
{
    const QString path = m_seams.chooseBackupFile
                             ? m_seams.chooseBackupFile(this, documentsFolder())
                             : QFileDialog::getOpenFileName(this, QStringLiteral("Import Backup"), documentsFolder(),
                                                            QStringLiteral("JSON backup (*.json)"));
    if (path.isEmpty())
        return;
    importChosenFile(path);
}

void SettingsScreen::importChosenFile(const QString& path)
{
    const auto failed = [this](const QString& reason) {
        MessageBar::show(this, QStringLiteral("Import failed: ") + reason);
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failed(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
        return;
    }
    auto text = std::make_shared<std::string>(file.readAll().toStdString());
    // Read first, so that a file that is no backup is refused before anything is asked or changed.
    RecordMap document;
    try {
        document = json::parseBounded(*text);
    } catch (const std::exception& e) {
        failed(QString::fromUtf8(e.what()));
        return;
    }
    if (!document.is_object()) {
        failed(QStringLiteral("The file is not a backup (a JSON object)"));
        return;
    }
    const BackupCounts contents = backupCounts(document);
    const QString message = importBackupQuestion(contents.replacedOf(storedRecords()), contents.records);
    QPointer<SettingsScreen> self(this);
    ConfirmDialog::ask(this, QStringLiteral("Import Backup?"), message,
                       [self, text, failed, contents] {
                           if (!self)
                               return;
                           QString backup;
                           int count = 0;
                           try {
                               backup = self->automaticBackup(contents.replacedOf(self->storedRecords()));
                               count = self->m_providers.exportServiceProvider().importFromJson(*text);
                               self->m_providers.refreshBusinessLists();
                           } catch (const std::exception& e) {
                               failed(QString::fromUtf8(e.what()));
                               return;
                           }
                           QString done =
                               QStringLiteral("Imported ") + QString::number(count) + QStringLiteral(" records");
                           if (!backup.isEmpty())
                               done += QStringLiteral(". The earlier data was saved to ") + backup;
                           MessageBar::show(self, done);
                       },
                       {QStringLiteral("Import"), QStringLiteral("Cancel"), true});
}

RecordCounts SettingsScreen::storedRecords()
{
    const auto stored = [](const auto& list) { return static_cast<int>(list.state().size()) + list.skippedCount(); };
    RecordCounts counts;
    counts[RecordKind::clients] = stored(m_providers.clientListProvider());
    counts[RecordKind::properties] = stored(m_providers.propertyListProvider());
    counts[RecordKind::jobs] = stored(m_providers.jobListProvider());
    counts[RecordKind::invoices] = stored(m_providers.invoiceListProvider());
    counts[RecordKind::cleaners] = stored(m_providers.cleanerListProvider());
    counts[RecordKind::notes] = stored(m_providers.noteListProvider());
    counts[RecordKind::services] = stored(m_providers.serviceCatalogProvider());
    return counts;
}

QString SettingsScreen::automaticBackup(const RecordCounts& removed)
{
    if (removed.empty())
        return {};
    try {
        return m_providers.exportServiceProvider().exportToFile();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("the automatic backup could not be written, so nothing was changed: ") +
                                 e.what());
    }
}

void SettingsScreen::clearAllData()
{
    QPointer<SettingsScreen> self(this);
    ConfirmDialog::ask(this, QStringLiteral("Clear All Data?"), clearDataQuestion(storedRecords()),
                       [self] {
                           if (!self)
                               return;
                           QString backup;
                           const bool done = guarded(self, QStringLiteral("Clearing"), [&] {
                               backup = self->automaticBackup(self->storedRecords());
                               self->m_providers.seedServiceProvider().clearAll();
                           });
                           self->m_providers.refreshAllLists();
                           if (done)
                               MessageBar::show(self, backup.isEmpty()
                                                          ? QStringLiteral("All data cleared")
                                                          : QStringLiteral("All data cleared. A backup was saved to ") +
                                                                backup);
                       },
                       {QStringLiteral("Clear Everything"), QStringLiteral("Cancel"), true});
}

void SettingsScreen::loadDemoData()
{
    QPointer<SettingsScreen> self(this);
    ConfirmDialog::ask(this, QStringLiteral("Load Demo Data?"), demoDataQuestion(storedRecords()),
                       [self] {
                           if (!self)
                               return;
                           QString backup;
                           const bool done = guarded(self, QStringLiteral("Loading demo data"), [&] {
                               backup = self->automaticBackup(self->storedRecords());
                               SeedService& seed = self->m_providers.seedServiceProvider();
                               seed.clearAll();
                               seed.seed();
                           });
                           self->m_providers.refreshAllLists();
                           if (done)
                               MessageBar::show(self, backup.isEmpty()
                                                          ? QStringLiteral("Demo data loaded")
                                                          : QStringLiteral("Demo data loaded. A backup was saved to ") +
                                                                backup);
                       },
                       {QStringLiteral("Load Demo"), QStringLiteral("Cancel"), true});
}

// ---------------------------------------------------------------------------------------------------------
// Calendar and updates

void SettingsScreen::setCalendarSync(bool on)
{
    SyncService& sync = m_providers.syncServiceProvider();
    if (!on) {
        guarded(this, QStringLiteral("Switching calendar sync"), [&] { sync.setCalendarSyncEnabled(false); });
        refresh();
        return;
    }
    row(QStringLiteral("calendarSyncRow"))->toggle()->setChecked(false); // on once access is granted
    QPointer<SettingsScreen> self(this);
    calendar().requestPermissions([self](bool granted) {
        if (!self)
            return;
        if (!granted) {
            MessageBar::show(self, QStringLiteral("Calendar permission denied"));
            self->refresh();
            return;
        }
        guarded(self, QStringLiteral("Switching calendar sync"),
                [&] { self->m_providers.syncServiceProvider().setCalendarSyncEnabled(true); });
        self->refresh();
    });
}

void SettingsScreen::chooseCalendar()
{
    QPointer<SettingsScreen> self(this);
    calendar().getCalendars([self](QList<DeviceCalendar> calendars) {
        if (!self || !self->isVisible())
            return;
        if (calendars.isEmpty()) {
            MessageBar::show(self, QStringLiteral("No writable calendars found"));
            return;
        }
        const QString current = self->m_providers.syncServiceProvider().calendarId().value_or(QString());
        SelectCalendarDialog::ask(self, calendars, current, [self](const QString& id) {
            if (!self)
                return;
            guarded(self, QStringLiteral("Choosing the calendar"),
                    [&] { self->m_providers.syncServiceProvider().setCalendarId(id); });
            self->refresh();
        });
    });
}

void SettingsScreen::checkForUpdates()
{
    if (m_checkingUpdates)
        return;
    m_checkingUpdates = true;
    refresh();
    if (m_updates)
        m_updates->deleteLater();
    m_updates =
        new UpdateService(kVersion, urlOpener(), m_platform.updateBaseUrl, UpdateService::kRequestTimeout, this);
    QPointer<SettingsScreen> self(this);
    m_updates->checkAndPrompt(std::make_shared<SettingsUpdatePrompt>(this), [self](bool shown) {
        if (!self)
            return;
        self->m_checkingUpdates = false;
        self->refresh();
        if (!shown)
            MessageBar::show(self, QStringLiteral("No updates available"));
    });
}

// ---------------------------------------------------------------------------------------------------------
// Pages

void SettingsScreen::openSyncLog()
{
    SyncLogScreen::open(m_providers, m_navigator);
}

void SettingsScreen::openManageDevices()
{
    ManageDevicesScreen::open(m_providers, m_navigator, m_seams.clock);
}

// ---------------------------------------------------------------------------------------------------------
// Helpers

QString SettingsScreen::documentsFolder() const
{
    return m_providers.storageProvider().directory();
}

UrlOpener& SettingsScreen::urlOpener()
{
    if (m_platform.urlOpener)
        return *m_platform.urlOpener;
    if (!m_ownOpener)
        m_ownOpener = std::make_unique<DesktopUrlOpener>();
    return *m_ownOpener;
}

CalendarService& SettingsScreen::calendar()
{
    return m_seams.calendar ? *m_seams.calendar : m_providers.calendarServiceProvider();
}

DateTime SettingsScreen::now() const
{
    return m_seams.clock ? m_seams.clock() : DateTime::now();
}

} // namespace brightwick
