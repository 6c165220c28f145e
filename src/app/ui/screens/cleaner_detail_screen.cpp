/*
 * Shows one cleaner, found by id, and lets the user edit the record in place. rebuild() is the one
 * path from the stored lists to the widgets: it looks the cleaner up afresh and fills the banner,
 * the contact rows, the slots, the hours and the job lists. While editing, m_opened holds the
 * cleaner as the form found it and m_draft the slots as changed so far, while the input fields
 * hold the rest. save() hands the opened and the changed cleaner to the notifier, and only a write
 * that succeeds ends the editing. Both copies must be filled before a rebuild in editing mode.
 */
#include "ui/screens/cleaner_detail_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/kit_colors.h"
#include "core/time/date_format.h"
#include "providers/providers.h"
#include "ui/dialogs/add_cleaner_dialog.h"
#include "ui/dialogs/availability_dialog.h"
#include "ui/screens/cleaner_detail/cleaner_status_banner.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/card.h"
#include "ui/widgets/day_watch.h"
#include "ui/widgets/detail_page.h"
#include "ui/widgets/form_dialog.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/info_row.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/panel_button.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"
#include "views/card_rows.h"
#include "views/cleaner_views.h"

namespace brightwick {

namespace {

constexpr metrics::Length kInfoLabelColumn{100}; // the label column of the contact rows
constexpr metrics::Length kDayColumn{50};        // the day names of the availability rows
// setEditing() gives these numbers to the slot buttons and the list's partActivated signal brings
// them back, so both places must use the same ones. Activating another part of a slot does
// nothing.
constexpr int kEditSlotPart = 1;
constexpr int kRemoveSlotPart = 2;

// A contact row: the label in `textMuted` in a 100-pixel column, the value in `text` beside it.
QWidget* infoRow(const QString& label, const QString& value)
{
    return labelValueRow(
        label, value, {.name = QStringLiteral("cleanerInfoRow"), .nameLabel = false, .labelColumn = kInfoLabelColumn});
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// CleanerDetailScreen

CleanerDetailScreen::CleanerDetailScreen(ProviderContainer& providers, Navigator& navigator, const QString& cleanerId,
                                         ScreenSeams seams, QWidget* parent)
    : DetailPage(QStringLiteral("cleaner"), QStringLiteral("Cleaner not found"), parent), m_providers(providers),
      m_navigator(navigator), m_cleanerId(cleanerId), m_clock(seams.clockOrSystem()),
      m_dayWatch(new DayWatch(this, m_clock)),
      m_editButton(
          new TopBarButton(QStringLiteral("cleanerEditButton"), QStringLiteral("edit"), QStringLiteral("Edit"))),
      m_cancelButton(
          new TopBarButton(QStringLiteral("cleanerCancelButton"), QStringLiteral("close"), QStringLiteral("Cancel"))),
      m_saveButton(new TopBarButton(QStringLiteral("cleanerSaveButton"), QStringLiteral("check"),
                                    QStringLiteral("Save"), ColorRole::accent)),
      m_banner(new CleanerStatusBanner), m_contactCard(new SectionCard(QStringLiteral("Contact Information"))),
      m_editCard(new SectionCard(QStringLiteral("Edit Cleaner"))), m_firstName(new QLineEdit),
      m_lastName(new QLineEdit), m_phone(new QLineEdit), m_email(new QLineEdit), m_rate(new QLineEdit),
      m_status(new QComboBox), m_availabilityCard(new SectionCard(QStringLiteral("Availability"))),
      m_slotsModel(new CardRowModel(this)),
      m_slotsDelegate(new FlatRowDelegate({.titleColumn = kDayColumn, .boldTitle = true}, {})),
      m_slotsList(makeEmbeddedRecordList(m_slotsModel, m_slotsDelegate, QStringLiteral("cleanerSlots"),
                                         QStringLiteral("Weekly availability"))),
      m_noSlots(new ThemedLabel(QStringLiteral("No availability set"), TextStyle::bodyMedium, ColorRole::textMuted)),
      m_addSlot(new PanelButton(QStringLiteral("more_time"), QStringLiteral("Add Slot"))),
      m_hoursCard(new SectionCard(QStringLiteral("Hours Worked"))),
      m_weekHours(new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::text)),
      m_activeCard(new SectionCard(QStringLiteral("Active Jobs"))),
      m_activeCount(new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::accent)),
      m_activeModel(new CardRowModel(this)),
      m_activeList(makeEmbeddedRecordList(m_activeModel, new RecordCardDelegate(1, QString()),
                                          QStringLiteral("cleanerActiveJobs"), QStringLiteral("Active Jobs"))),
      m_noActive(
          new ThemedLabel(QStringLiteral("No active jobs assigned"), TextStyle::bodyMedium, ColorRole::textMuted)),
      m_completedCard(new SectionCard(QStringLiteral("Completed Jobs"))),
      m_completedCount(new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::success)),
      m_completedModel(new CardRowModel(this)),
      m_completedList(makeEmbeddedRecordList(m_completedModel, new RecordCardDelegate(1, QString()),
                                             QStringLiteral("cleanerCompletedJobs"), QStringLiteral("Completed Jobs"))),
      m_noCompleted(
          new ThemedLabel(QStringLiteral("No completed jobs yet"), TextStyle::bodyMedium, ColorRole::textMuted)),
      m_moreCompleted(new ThemedLabel(QString(), TextStyle::bodySmall, ColorRole::textMuted))
{
    setObjectName(QStringLiteral("cleanerDetailScreen"));
    setAccessibleName(QStringLiteral("Cleaner"));

    // Top bar actions (the page's bar holds them).
    for (QToolButton* button : {m_editButton, m_cancelButton, m_saveButton})
        addTopBarAction(button);
    connect(m_editButton, &QToolButton::clicked, this, &CleanerDetailScreen::startEditing);
    connect(m_cancelButton, &QToolButton::clicked, this, &CleanerDetailScreen::cancelEditing);
    connect(m_saveButton, &QToolButton::clicked, this, &CleanerDetailScreen::save);

    // The scrolling column: banner, contact details or the form, availability, active and completed jobs.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("cleanerDetailBody"));
    auto* column = new QVBoxLayout(body);
    metrics::setLayoutMetrics(column, metrics::pageBody, metrics::l);
    column->addWidget(m_banner);

    m_contactCard->setObjectName(QStringLiteral("cleanerContactCard"));
    // Marks the place in the card where rebuildContact() puts a new set of rows each time.
    m_contactRows = RebuiltPart(m_contactCard->contentLayout());
    column->addWidget(m_contactCard);

    m_editCard->setObjectName(QStringLiteral("cleanerEditCard"));
    // Sets up a field that takes a full row of the form. The names share a row and the rate sits
    // inside a row of its own, so those three are set up by hand, with the same Return key
    // behaviour.
    const auto field = [this](QLineEdit* edit, const QString& objectName, const QString& caption,
                              Qt::InputMethodHints hints) {
        edit->setObjectName(objectName);
        edit->setInputMethodHints(hints);
        m_editCard->addWidget(new FormField(caption, edit));
        connect(edit, &QLineEdit::returnPressed, this, &CleanerDetailScreen::save);
    };
    auto* names = new QHBoxLayout;
    metrics::setLayoutSpacing(names, metrics::m);
    m_firstName->setObjectName(QStringLiteral("cleanerFirstName"));
    m_lastName->setObjectName(QStringLiteral("cleanerLastName"));
    names->addWidget(new FormField(QStringLiteral("First Name"), m_firstName), 1);
    names->addWidget(new FormField(QStringLiteral("Last Name"), m_lastName), 1);
    connect(m_firstName, &QLineEdit::returnPressed, this, &CleanerDetailScreen::save);
    connect(m_lastName, &QLineEdit::returnPressed, this, &CleanerDetailScreen::save);
    m_editCard->contentLayout()->addLayout(names);
    field(m_phone, QStringLiteral("cleanerPhone"), QStringLiteral("Phone"), Qt::ImhDialableCharactersOnly);
    field(m_email, QStringLiteral("cleanerEmail"), QStringLiteral("Email"), Qt::ImhEmailCharactersOnly);
    m_rate->setObjectName(QStringLiteral("cleanerRate"));
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_editCard->addWidget(new FormField(QStringLiteral("Hourly Rate"), rateFieldRow(m_rate)));
    // The FormField above is given the row around the edit, not the edit itself, so the edit gets
    // its accessible name here.
    m_rate->setAccessibleName(QStringLiteral("Hourly Rate"));
    connect(m_rate, &QLineEdit::returnPressed, this, &CleanerDetailScreen::save);
    m_status->setObjectName(QStringLiteral("cleanerStatus"));
    // The values behind the entries are enum names; loadForm() selects by that name and save()
    // turns it back into a CleanerStatus.
    fillValueCombo(m_status, enumEntries<CleanerStatus>(), enumName(CleanerStatus::active));
    m_editCard->addWidget(new FormField(QStringLiteral("Status"), m_status));
    m_editCard->hide();
    column->addWidget(m_editCard);

    // Weekly slots: a list of cards; in editing mode each has a change and a remove button, and "Add Slot"
    // follows the list.
    m_availabilityCard->setObjectName(QStringLiteral("cleanerAvailabilityCard"));
    m_noSlots->setObjectName(QStringLiteral("noAvailability"));
    m_addSlot->setObjectName(QStringLiteral("addSlotButton"));
    m_addSlot->setAccessibleName(QStringLiteral("Add availability slot"));
    m_availabilityCard->addWidget(m_slotsList);
    m_availabilityCard->addWidget(m_noSlots);
    m_availabilityCard->contentLayout()->addWidget(m_addSlot, 0, Qt::AlignLeft);
    connect(m_addSlot, &PanelButton::clicked, this, &CleanerDetailScreen::showAddSlotDialog);
    // The row number is used directly as an index into m_draft, so slotRows() has to keep the
    // order of the slots it is given: row 2 must be m_draft[2].
    connect(m_slotsList, &CardListView::partActivated, this, [this](const QModelIndex& index, int part) {
        if (part == kEditSlotPart)
            showEditSlotDialog(index.row());
        else if (part == kRemoveSlotPart)
            removeSlot(index.row());
    });
    column->addWidget(m_availabilityCard);

    // Hours worked, from the start and end times recorded on the cleaner's jobs.
    m_hoursCard->setObjectName(QStringLiteral("cleanerHoursCard"));
    m_weekHours->setObjectName(QStringLiteral("cleanerWeekHours"));
    m_weekHours->setWordWrap(true);
    m_hoursCard->addWidget(m_weekHours);
    column->addWidget(m_hoursCard);
    // The week's hours depend on the current date, so a new day needs a rebuild even when no list
    // has changed.
    connect(m_dayWatch, &DayWatch::dayChanged, this, &CleanerDetailScreen::rebuild);

    // Both job cards are built alike: a bold count in the header, then the list and the "none"
    // label together in the card, of which rebuildJobs() shows just one.
    const auto jobsCard = [column](SectionCard* card, const QString& objectName, ThemedLabel* count, CardListView* list,
                                   ThemedLabel* none) {
        card->setObjectName(objectName);
        count->setObjectName(objectName + QStringLiteral("Count"));
        count->setBold(true);
        card->setHeaderTrailing(count);
        none->setObjectName(objectName + QStringLiteral("Empty"));
        card->addWidget(list);
        card->addWidget(none);
        column->addWidget(card);
    };
    jobsCard(m_activeCard, QStringLiteral("cleanerActiveCard"), m_activeCount, m_activeList, m_noActive);
    jobsCard(m_completedCard, QStringLiteral("cleanerCompletedCard"), m_completedCount, m_completedList, m_noCompleted);
    m_moreCompleted->setObjectName(QStringLiteral("cleanerMoreCompleted"));
    // Added after the card's list and empty label, so it stands below them.
    m_completedCard->addWidget(m_moreCompleted);
    column->addStretch(1);
    for (CardListView* list : {m_activeList, m_completedList})
        connect(list, &CardListView::partActivated, this,
                [this](const QModelIndex& index) { openJob(index.data(cardrole::RecordId).toString()); });
    setBody(body);

    // Reading order: the form (editing), the slots and "Add Slot", then the two job lists.
    const QList<QWidget*> chain{m_firstName, m_lastName,  m_phone,   m_email,      m_rate,
                                m_status,    m_slotsList, m_addSlot, m_activeList, m_completedList};
    // Links each widget to the one before it. Tab passes over hidden widgets, so this one chain
    // serves both viewing and editing.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);

    // Clients and properties are watched too, because the job cards show their names.
    watch({&m_providers.cleanerListProvider(), &m_providers.jobListProvider(), &m_providers.clientListProvider(),
           &m_providers.propertyListProvider()});
    rebuild();
}

NavigatorPage* CleanerDetailScreen::open(ProviderContainer& providers, Navigator& navigator, const QString& cleanerId,
                                         ScreenSeams seams)
{
    return pushDetailPage(navigator, new CleanerDetailScreen(providers, navigator, cleanerId, std::move(seams)));
}

void CleanerDetailScreen::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves the editing mode as "Cancel" does; in viewing mode it goes back (the navigator's).
    if (m_editing && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the event keeps Escape from travelling on to the navigator, which would leave
        // the page as well.
        cancelEditing();
        event->accept();
        return;
    }
    // The platform's own Save shortcut, such as Ctrl+S, does the same as the button while editing.
    if (m_editing && event->matches(QKeySequence::Save)) {
        save();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------------
// Slots

void CleanerDetailScreen::startEditing()
{
    // Looked up again and not taken from what the page shows; if the cleaner is gone, the page
    // stays in viewing mode.
    const CleanerPtr cleaner = m_providers.cleanerListProvider().find(m_cleanerId);
    if (!cleaner)
        return;
    // This copy is the base that save() compares against, so it must come from the same record as
    // the form. Both are filled before rebuild(), which reads m_draft as soon as m_editing is set.
    m_opened = *cleaner;
    loadForm(*cleaner);
    setEditing(true);
    rebuild();
    // Comes after rebuild(), because the form is hidden until then and a hidden field cannot take
    // the focus.
    m_firstName->setFocus(Qt::OtherFocusReason);
}

void CleanerDetailScreen::cancelEditing()
{
    // What was typed stays in the fields until the next "Edit" fills them afresh.
    leaveEditing();
}

// The shared end of "Cancel" and a successful "Save". The flag and both copies are cleared before
// rebuild(), so the page shows the stored cleaner and no longer falls back on m_opened.
void CleanerDetailScreen::leaveEditing()
{
    setEditing(false);
    m_opened.reset();
    m_draft.clear();
    rebuild();
    // The button that had the focus is hidden by now, so the focus goes to "Edit", unless that
    // button is not on screen either.
    if (m_editButton->isVisible())
        m_editButton->setFocus(Qt::OtherFocusReason);
}

void CleanerDetailScreen::save()
{
    // The Return key and the Save shortcut lead here as well as the button, so the mode is checked
    // here and not at each caller.
    if (!m_editing || !m_opened)
        return;
    // The form's values (an absent value clears the field) and the slots as edited, against the cleaner
    // the form opened with: only what the user changed goes onto the cleaner as stored now, so a change
    // that arrived from another device meanwhile stays. A cleaner deleted meanwhile keeps the form open.
    const std::optional<QString> email = optionalText(m_email->text());
    const std::optional<QString> phone = optionalText(m_phone->text());
    const std::optional<double> rate = parseRate(m_rate->text());
    // An absent value alone could mean "leave as it was", so each optional field has a flag that
    // says "clear it". A phone number deleted from the form gives no phone and clearPhone true. A
    // status name that is not recognised falls back to active.
    Cleaner changed = m_opened->copyWith(
        {.firstName = m_firstName->text().trimmed(),
         .lastName = m_lastName->text().trimmed(),
         .email = email,
         .clearEmail = !email,
         .phone = phone,
         .clearPhone = !phone,
         .hourlyRate = rate,
         .clearHourlyRate = !rate,
         .status = enumFromName<CleanerStatus>(comboValue(m_status).toString()).value_or(CleanerStatus::active)});
    // The edited slots replace the whole list; they are kept apart from copyWith(), which deals
    // with the form's fields.
    changed.availability = m_draft;
    const bool saved = guarded(this, QStringLiteral("Saving"),
                               [&] { m_providers.cleanerListProvider().saveEdits(*m_opened, changed); });
    // A write that failed keeps the form, so nothing typed is lost; the bar says why.
    if (!saved)
        return;
    // Reached only after a successful write, since this discards m_opened and the draft.
    leaveEditing();
}

void CleanerDetailScreen::showAddSlotDialog()
{
    if (!m_editing)
        return;
    // A new slot starts on the day after the last one, nine to five.
    const int day = m_draft.empty() ? 1 : std::clamp(m_draft.back().dayOfWeek % 7 + 1, 1, 7);
    // After day 3 comes 3 % 7 + 1 = 4, and after day 7 comes 0 + 1 = 1. The clamp holds a stored
    // day that is out of range within 1 to 7. The slot gets its id now, so showEditSlotDialog()
    // can recognise it before it has ever been saved.
    const CleanerAvailability fresh{.id = newRecordId(),
                                    .dayOfWeek = day,
                                    .startTime = QStringLiteral("09:00"),
                                    .endTime = QStringLiteral("17:00"),
                                    .available = true};
    // Becomes null when the screen is destroyed, so the dialog's callback can tell that there is
    // no page left to change.
    QPointer<CleanerDetailScreen> self(this);
    openModal(new AvailabilityDialog(
        fresh, true, m_draft,
        [self](const CleanerAvailability& slot) {
            // Editing may have ended while the dialog was open. The draft has been cleared by
            // then, and a slot added to it would belong to no edit.
            if (!self || !self->m_editing)
                return;
            self->m_draft.push_back(slot);
            self->rebuild();
        },
        this));
}

// The index is a row of the slot list, which shows m_draft while editing. The dialog gets the
// chosen slot and, separately, all the others, so the slot does not appear among those it is given
// for comparison.
void CleanerDetailScreen::showEditSlotDialog(int index)
{
    if (!m_editing || index < 0 || index >= static_cast<int>(m_draft.size()))
        return;
    std::vector<CleanerAvailability> others = m_draft;
    others.erase(others.begin() + index);
    // The id is copied now, because the draft may have changed by the time the dialog answers.
    const QString slotId = m_draft[static_cast<std::size_t>(index)].id;
    QPointer<CleanerDetailScreen> self(this);
    openModal(new AvailabilityDialog(
        m_draft[static_cast<std::size_t>(index)], false, std::move(others),
        [self, index, slotId](const CleanerAvailability& slot) {
            // The index alone is not enough: if slot 1 is removed while slot 2 is open in the
            // dialog, index 2 is another slot or past the end. The answer is used only if the slot
            // at that index still has the same id.
            if (!self || !self->m_editing || index >= static_cast<int>(self->m_draft.size()) ||
                self->m_draft[static_cast<std::size_t>(index)].id != slotId)
                return;
            self->m_draft[static_cast<std::size_t>(index)] = slot;
            self->rebuild();
        },
        this));
}

// Changes only the draft. The stored cleaner keeps the slot until "Save", and "Cancel" brings it
// back on the page.
void CleanerDetailScreen::removeSlot(int index)
{
    if (!m_editing || index < 0 || index >= static_cast<int>(m_draft.size()))
        return;
    m_draft.erase(m_draft.begin() + index);
    rebuild();
}

void CleanerDetailScreen::openJob(const QString& jobId)
{
    JobDetailScreen::open(m_providers, m_navigator, jobId);
}

// ---------------------------------------------------------------------------------------------------
// Building

void CleanerDetailScreen::rebuild()
{
    // The page keeps only the id, so each rebuild shows the record as it is stored now.
    CleanerPtr cleaner = m_providers.cleanerListProvider().find(m_cleanerId);
    // Deleted while being edited (a sync): the form stays with what was typed, and "Save" says so.
    if (!cleaner && m_editing && m_opened)
        cleaner = std::make_shared<const Cleaner>(*m_opened);
    QString title = QStringLiteral("Cleaner");
    // Three titles are possible: the full name, "Cleaner Details" for a cleaner whose name is
    // empty, and plain "Cleaner" when the record is not found.
    if (cleaner) {
        title = cleaner->fullName();
        if (title.isEmpty())
            title = QStringLiteral("Cleaner Details");
    }
    setTitle(title);
    // An edit in progress with m_opened set does not get here, because the copy above stands in
    // for the missing record.
    if (!cleaner) {
        m_editing = false;
        showNotFound();
        return;
    }
    showFound();
    // "Edit" and the pair "Cancel" and "Save" take turns, all decided by the one flag.
    m_editButton->setVisible(!m_editing);
    m_cancelButton->setVisible(m_editing);
    m_saveButton->setVisible(m_editing);

    m_banner->setCleaner(cleanerInitials(*cleaner), cleanerTitle(*cleaner), cleaner->status);
    // The form is only shown or hidden here, never refilled, so a list that changes during editing
    // does not overwrite what was typed. The hidden contact rows may grow old meanwhile; the
    // rebuild that ends the editing makes them anew.
    m_contactCard->setVisible(!m_editing);
    m_editCard->setVisible(m_editing);
    if (!m_editing)
        rebuildContact(*cleaner);
    rebuildAvailability(*cleaner);
    rebuildHours(*cleaner);
    rebuildJobs(*cleaner);
}

// Sets the flag and the slot buttons only. The caller must run rebuild() afterwards to swap the
// cards and top bar buttons.
void CleanerDetailScreen::setEditing(bool editing)
{
    m_editing = editing;
    // The slots' buttons are there only while editing.
    m_slotsDelegate->setButtons(
        editing ? QList<CardButton>{{kEditSlotPart, QStringLiteral("edit"), QStringLiteral("Change slot")},
                                    {kRemoveSlotPart, QStringLiteral("delete"), QStringLiteral("Remove slot"),
                                     ColorRole::danger}}
                : QList<CardButton>{});
}

// The counterpart of save(): an absent email or phone becomes an empty field. The slots go into
// m_draft, since they are edited through dialogs and have no fields in the form.
void CleanerDetailScreen::loadForm(const Cleaner& cleaner)
{
    m_firstName->setText(cleaner.firstName);
    m_lastName->setText(cleaner.lastName);
    m_email->setText(cleaner.email.value_or(QString()));
    m_phone->setText(cleaner.phone.value_or(QString()));
    m_rate->setText(rateFieldText(cleaner.hourlyRate));
    setComboValue(m_status, enumName(cleaner.status));
    m_draft = cleaner.availability;
}

// Builds all the rows again, since their number varies from two to five: the name and "Since" are
// there each time, while phone, email and rate appear only when set.
void CleanerDetailScreen::rebuildContact(const Cleaner& cleaner)
{
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("cleanerContactRows"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(column, metrics::xxs);
    const QString name = cleaner.fullName();
    column->addWidget(infoRow(QStringLiteral("Name"), name.isEmpty() ? QStringLiteral("Not set") : name));
    if (cleaner.phone)
        column->addWidget(infoRow(QStringLiteral("Phone"), *cleaner.phone));
    if (cleaner.email)
        column->addWidget(infoRow(QStringLiteral("Email"), *cleaner.email));
    if (cleaner.hourlyRate)
        column->addWidget(infoRow(QStringLiteral("Hourly Rate"), hourlyRateText(*cleaner.hourlyRate)));
    column->addWidget(infoRow(QStringLiteral("Since"), DateFormat::format(skeleton::yMMMd, cleaner.createdAt)));
    // The finished rows go in as one widget in place of the former set, so old and new rows do not
    // mix.
    m_contactRows.replace(rows);
}

void CleanerDetailScreen::rebuildAvailability(const Cleaner& cleaner)
{
    // While editing, the draft is shown in place of the stored slots, so slots that change in the
    // store meanwhile do not disturb the list.
    const std::vector<CleanerAvailability>& slots = m_editing ? m_draft : cleaner.availability;
    m_slotsModel->setCards(slotRows(slots));
    // Exactly one of the list and the "No availability set" label is visible.
    m_slotsList->setVisible(!slots.empty());
    m_noSlots->setVisible(slots.empty());
    m_addSlot->setVisible(m_editing);
}

void CleanerDetailScreen::rebuildHours(const Cleaner& cleaner)
{
    // Worked out from the whole job list, with the clock's present time deciding which week is
    // meant.
    const WeekMinutes minutes = cleanerWeekMinutes(m_providers.jobListProvider().state(), cleaner.id, m_clock());
    m_weekHours->setText(weekMinutesText(minutes));
    // The accessible name is a copy of the text, so it has to be set again after each change.
    m_weekHours->setAccessibleName(m_weekHours->text());
    // Armed on each rebuild; the watch's signal leads back to rebuild(), so the next day change is
    // waited for in turn.
    m_dayWatch->arm();
}

void CleanerDetailScreen::rebuildJobs(const Cleaner& cleaner)
{
    const CleanerJobs jobs = cleanerJobs(m_providers.jobListProvider().state(), cleaner.id);
    const ClientListNotifier& clients = m_providers.clientListProvider();
    const PropertyListNotifier& properties = m_providers.propertyListProvider();
    // These lookups hand out plain pointers without sharing ownership, so the functions that make
    // the rows must use them at once and not keep them.
    const ClientLookup clientOf = [&clients](const QString& id) { return clients.find(id).get(); };
    const PropertyLookup propertyOf = [&properties](const QString& id) { return properties.find(id).get(); };

    m_activeModel->setCards(cleanerActiveJobRows(jobs.active, clientOf, propertyOf));
    // The header counts and the lists come from the same split of the jobs, so an active count of
    // 0 goes with the empty label.
    m_activeCount->setText(QString::number(jobs.active.size()));
    m_activeList->setVisible(!jobs.active.empty());
    m_noActive->setVisible(jobs.active.empty());

    // Limits the cards, and also keeps the end of the range below from passing the end of the
    // vector. With a limit of 10, 12 completed jobs give 10 cards and 4 give 4.
    const std::size_t shown = std::min<std::size_t>(jobs.completed.size(), kCompletedJobsShown);
    m_completedModel->setCards(cleanerCompletedJobRows(
        std::vector<JobPtr>(jobs.completed.begin(), jobs.completed.begin() + static_cast<std::ptrdiff_t>(shown)),
        clientOf));
    // The count is the full total, not the number of cards shown.
    m_completedCount->setText(QString::number(jobs.completed.size()));
    m_completedList->setVisible(!jobs.completed.empty());
    m_noCompleted->setVisible(jobs.completed.empty());
    // Also made from the full total. An empty text means there is nothing to add, and the label is
    // hidden so that it leaves no gap in the card.
    const QString more = moreJobsText(static_cast<int>(jobs.completed.size()));
    m_moreCompleted->setText(more);
    m_moreCompleted->setVisible(!more.isEmpty());
}

} // namespace brightwick
