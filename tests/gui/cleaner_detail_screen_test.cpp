// The cleaner detail page over a real store: the banner, contact rows and job cards in viewing mode; the
// editing mode with "Cancel" dropping what was typed and "Save" writing it; weekly availability slots
// added, changed, removed and refused, kept only by "Save" and carried through a backup; a cleaner that
// goes away while the page is open.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "services/export_service.h"
#include "support/screen_fixture_gui.h"
#include "support/temp_store.h"
#include "ui/dialogs/availability_dialog.h"
#include "ui/screens/cleaner_detail_screen.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {
namespace {

// Drives the cleaner detail page the way a user does, with clicks, keys and typed text, then
// compares what the widgets and card models show with what the cleaner provider returns. A test
// stores its cleaners and jobs first and opens the page afterwards, because the page is opened for
// one cleaner id. The helpers turn visible rows into string lists, so a single comparison covers
// text, order and number of rows. Slot changes travel from the dialog into the page's draft and
// reach the provider when the page is saved; after a cancel the draft starts again from the stored
// cleaner.
class CleanerDetailTest : public test::ScreenFixture {
protected:
    // The navigator counts this page as depth 1, so the Escape check expects 1 while the page
    // stays open, and a job page opened from it makes the depth 2.
    CleanerDetailScreen* open(const QString& cleanerId) { return openPage<CleanerDetailScreen>(cleanerId, 900, 800); }
    // Adds a job on the given day of January 2025, hands it to the cleaner and moves it to the
    // wanted status. A job wanted as assigned gets no status update, because the helper relies on
    // the assignment itself to leave it in that state.
    Job addJob(const QString& clientId, const QString& propertyId, int day, JobStatus status, const QString& cleanerId)
    {
        JobListNotifier& jobs = providers.jobListProvider();
        const Job job = jobs.add(clientId, propertyId, DateTime::fromLocal(2025, 1, day, 9), "09:00-11:00",
                                 ServiceType::standardClean, 2.0);
        // Assigning comes before the status update so that the status asked for is the last thing
        // written to the job.
        jobs.assignCleaner(job.id, cleanerId);
        if (status != JobStatus::assigned)
            jobs.updateStatus(job.id, status);
        // The local job is a copy taken before the assignment and the status change, so the
        // current record is looked up again. The lookup is dereferenced unchecked, which holds
        // because the job was added a few lines above.
        return *jobs.find(job.id);
    }
    // Reads the contact rows as "label=value" from their accessible name and description, so the
    // tests also pin what assistive tools are told. The result is empty in editing mode, where no
    // such row is shown.
    static QStringList contactRows(CleanerDetailScreen* screen)
    {
        QStringList out;
        // isVisibleTo asks whether the row would show if the screen did, so the answer does not
        // depend on the window being on display at that moment.
        for (QWidget* row : screen->findChildren<QWidget*>("cleanerInfoRow"))
            if (row->isVisibleTo(screen))
                out << row->accessibleName() + "=" + row->accessibleDescription();
        return out;
    }
    // The slot rows as a screen reader says them: "<day> <times>, available" or ", not available".
    static QStringList slotRows(CleanerDetailScreen* screen)
    {
        // The accessible text carries day, times and availability in one string, where the display
        // text or the icon alone would leave part of the slot unchecked.
        return texts(screen->slotsModel(), Qt::AccessibleTextRole);
    }
    // Presses a slot card's change (part 1) or remove (part 2) button; false while the card has none.
    static bool pressSlotButton(CleanerDetailScreen* screen, int row, int part)
    {
        // Goes through the delegate's own list of parts for the row instead of clicking at a
        // pixel. A button the card does not offer is therefore reported as false and not pressed.
        // The list must use a CardDelegate, since the cast result is used without a check.
        CardListView* list = screen->slotsList();
        auto* delegate = qobject_cast<CardDelegate*>(list->itemDelegate());
        const QModelIndex index = screen->slotsModel()->index(row, 0);
        for (const CardPart& candidate : delegate->parts(list->visualRect(index), index))
            if (candidate.id == part) {
                // Returning right after the activation matters: pressing a button can change the
                // rows, which would leave the index and the parts out of date.
                list->activate(index, part);
                return true;
            }
        return false;
    }
    // Reads one role from the rows of a model, top to bottom. A value that is itself a list
    // becomes one string joined by "/", so a row with the lines "a" and "b" reads "a/b".
    static QStringList texts(CardRowModel* model, int role = Qt::DisplayRole)
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant value = model->index(row, 0).data(role);
            // The type is tested first because QVariant::toString gives an empty string for a list
            // of several strings, which would hide their content.
            out << (value.typeId() == QMetaType::QStringList ? value.toStringList().join("/") : value.toString());
        }
        return out;
    }
    // Returns the text of the first visible label with this object name. The marker "(hidden)"
    // covers both a missing and a hidden label and keeps them apart from a visible label with
    // empty text.
    static QString label(CleanerDetailScreen* screen, const char* objectName)
    {
        // Bodies replaced by a rebuild stay, hidden, until the event loop deletes them.
        for (QLabel* l : screen->findChildren<QLabel*>(objectName))
            if (l->isVisibleTo(screen))
                return l->text();
        return "(hidden)";
    }
    // Null means the page offers no way to add a slot, as in viewing mode. The tests ask for the
    // button again before a press instead of keeping the pointer, since a rebuild can replace the
    // widget.
    static QPushButton* addSlotButton(CleanerDetailScreen* screen)
    {
        for (QPushButton* b : screen->findChildren<QPushButton*>("addSlotButton"))
            if (b->isVisibleTo(screen))
                return b;
        return nullptr;
    }
    // Looks for a dialog that is on display, so one that was closed but is still a child of the
    // screen is passed over. The first match is returned, which suits a page with one open slot
    // dialog at a time.
    AvailabilityDialog* slotDialog(CleanerDetailScreen* screen)
    {
        for (auto* d : screen->findChildren<AvailabilityDialog*>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // Fills and saves the open slot dialog.
    static void fillSlot(AvailabilityDialog* dialog, int day, const QString& start, const QString& end,
                         bool available = true)
    {
        // The fields are set outright and not typed into, so whatever a refused attempt left
        // behind is replaced and the same dialog can be filled again. Whether the save was
        // accepted is left to the caller, who reads the dialog's visibility or its error.
        setComboValue(dialog->dayBox(), day);
        dialog->startEdit()->setText(start);
        dialog->endEdit()->setText(end);
        dialog->availableBox()->setChecked(available);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    }
};

// Gives one cleaner a mix of slots and jobs in which sorting, fallback texts, the limit of five
// and the split between the cards each change the expected lists.
TEST_F(CleanerDetailTest, ViewingModeShowsBannerContactsAvailabilityAndJobs)
{
    Cleaner ann = providers.cleanerListProvider().add("Ann", "Lee", QString("ann@x.org"), QString("555-0100"), 30.0);
    ann.status = CleanerStatus::onLeave;
    // Days 1 and 7 read "Mon" and "Sun"; day 0 names no weekday and must show as "?" instead of
    // failing. Its times "8" and "9" appear as stored, without being padded to "08:00".
    ann.availability = {{.id = "a", .dayOfWeek = 1, .startTime = "09:00", .endTime = "17:00", .available = true},
                        {.id = "b", .dayOfWeek = 7, .startTime = "10:00", .endTime = "12:00", .available = false},
                        {.id = "c", .dayOfWeek = 0, .startTime = "8", .endTime = "9", .available = true}};
    ann = providers.cleanerListProvider().updateCleaner(ann);
    const Client ada =
        providers.clientListProvider().add("Ada", "King", "ada@example.com", "1", ClientType::residential);
    const Property home = providers.propertyListProvider().add(ada.id, "Home", "1 Elm St", "Portland", "ME", "04101",
                                                               PropertyType::house);
    // The job of the 20th is added before the one of the 8th, so the expected order cannot come
    // from the order of adding.
    const Job later = addJob(ada.id, home.id, 20, JobStatus::noShow, ann.id);
    // These ids match no client and no property, which makes the row fall back to "Unknown" in
    // both its title and its second line.
    const Job sooner = addJob("gone-client", "gone-property", 8, JobStatus::requiresFollowup, ann.id);
    // Were this job counted, the active card would say 3 or the completed card 8.
    addJob(ada.id, home.id, 9, JobStatus::cancelled, ann.id);
    std::vector<Job> completed;
    // Day 17 goes in first, so completed[0] is the latest of the seven jobs and completed[1], of
    // the 11th, the earliest. The changes at the end of the test rely on these positions.
    for (int day : {17, 11, 12, 13, 14, 15, 16})
        completed.push_back(addJob(ada.id, home.id, day, JobStatus::completed, ann.id));

    CleanerDetailScreen* screen = open(ann.id);
    EXPECT_EQ(navigator.top()->title(), "Ann Lee");
    EXPECT_TRUE(screen->editButton()->isVisibleTo(screen->window()));
    EXPECT_EQ(screen->editButton()->toolTip(), "Edit");
    EXPECT_FALSE(screen->saveButton()->isVisibleTo(screen->window()));
    auto* banner = screen->findChild<QWidget*>("cleanerStatusBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->accessibleName(), "Ann Lee");
    EXPECT_EQ(banner->accessibleDescription(), "AL, On Leave");

    // The rate is written with two decimals, and the "Since" date is taken from the stored record
    // because it depends on when the test runs.
    EXPECT_EQ(contactRows(screen),
              QStringList({"Name=Ann Lee", "Phone=555-0100", "Email=ann@x.org", "Hourly Rate=$30.00",
                           "Since=" + ann.createdAt.date().toString("MMM d, yyyy")}));
    // Slots keep the order in which they are stored: sorting by day number would put day 0 first,
    // not last.
    EXPECT_EQ(slotRows(screen),
              QStringList({"Mon 09:00 - 17:00, available", "Sun 10:00 - 12:00, not available", "? 8 - 9, available"}));
    // The leading icon follows the availability flag, so the slot with the unknown day still gets
    // the check mark.
    EXPECT_EQ(texts(screen->slotsModel(), cardrole::LeadingIcon),
              QStringList({"check_circle", "cancel", "check_circle"}));

    // Active: no-show and follow-up, earliest first, "Unknown" for what is gone; cancelled nowhere.
    EXPECT_EQ(label(screen, "cleanerActiveCardCount"), "2");
    EXPECT_EQ(texts(screen->activeJobsModel()),
              QStringList({"Unknown - " + sooner.jobNumber, "Ada King - " + later.jobNumber}));
    // An active job shows its date and the property's name, while a completed job further down
    // shows its date alone.
    EXPECT_EQ(texts(screen->activeJobsModel(), cardrole::Lines),
              QStringList({"Jan 8, 2025 | Unknown", "Jan 20, 2025 | Home"}));
    EXPECT_EQ(texts(screen->activeJobsModel(), cardrole::LeadingIcon), QStringList({"flag", "error"}));
    // Completed: seven, the five earliest shown, then "+ 2 more".
    EXPECT_EQ(label(screen, "cleanerCompletedCardCount"), "7");
    EXPECT_EQ(texts(screen->completedJobsModel(), cardrole::Lines),
              QStringList({"Jan 11, 2025", "Jan 12, 2025", "Jan 13, 2025", "Jan 14, 2025", "Jan 15, 2025"}));
    EXPECT_EQ(label(screen, "cleanerMoreCompleted"), "+ 2 more");

    // A job row opens the job's page.
    screen->activeJobsList()->activate(screen->activeJobsModel()->index(1, 0), 0);
    // Row 1 is the job of the 20th, since the rows are ordered by date, and so the page title must
    // be that job's number.
    ASSERT_EQ(navigator.depth(), 2);
    auto* jobPage = qobject_cast<JobDetailScreen*>(navigator.top()->content());
    ASSERT_NE(jobPage, nullptr);
    EXPECT_EQ(navigator.top()->title(), later.jobNumber);
    navigator.pop();

    // A job completed elsewhere moves between the cards; exactly five completed leave no "more" line.
    providers.jobListProvider().updateStatus(completed[0].id, JobStatus::cancelled);
    // One of the two cancelled jobs was listed and the other stood behind "+ 2 more": 7 - 2 = 5,
    // which is exactly the number the card can list. The page is not reopened or refreshed by
    // hand, so it has to follow the job list itself.
    providers.jobListProvider().updateStatus(completed[1].id, JobStatus::cancelled);
    EXPECT_EQ(label(screen, "cleanerCompletedCardCount"), "5");
    EXPECT_EQ(label(screen, "cleanerMoreCompleted"), "(hidden)");
}

// Hours worked: the recorded times of the cleaner's jobs, by the week of their start, following changes of
// the jobs while the page is open.
TEST_F(CleanerDetailTest, HoursWorkedThisWeekAndLastWeekFollowTheJobs)
{
    const Cleaner ann = providers.cleanerListProvider().add("Ann", "Lee");
    const Cleaner bo = providers.cleanerListProvider().add("Bo", "Day");
    JobListNotifier& jobs = providers.jobListProvider();
    // Records a finished job. The job is created through the list notifier, but its cleaners,
    // status and recorded times are written through the job service, so the notifier is refreshed
    // once after the whole series.
    const auto worked = [&](int day, int hour, int minutes, QStringList cleaners) {
        Job job =
            jobs.add("c", "p", DateTime::fromLocal(2025, 1, day, 9), "09:00-11:00", ServiceType::standardClean, 2.0);
        job.assignedCleanerIds = cleaners;
        job.status = JobStatus::completed;
        job.actualStartTime = DateTime::fromLocal(2025, 1, day, hour);
        // The end is derived from the start and may fall on the next day: 23:00 on the 12th plus
        // 120 minutes is 01:00 on the 13th.
        job.actualEndTime = job.actualStartTime->addSecs(minutes * 60);
        providers.jobServiceProvider().update(job);
        return job;
    };
    worked(13, 8, 150, {ann.id});        // Monday of this week
    worked(14, 9, 240, {bo.id, ann.id}); // shared: the whole time for each
    // Were the hours counted by the end time, this job would move two hours across and the label
    // would read 8h 30m and 10h 00m.
    worked(12, 23, 120, {ann.id});       // Sunday night into Monday: last week
    worked(6, 9, 600, {ann.id});         // last Monday
    worked(5, 9, 60, {ann.id});          // the week before: not shown
    // This job has an assigned cleaner but no recorded times yet, so it adds nothing to the first
    // totals; it is completed step by step below.
    const Job running =
        jobs.add("c", "p", DateTime::fromLocal(2025, 1, 15, 9), "09:00-11:00", ServiceType::standardClean, 2.0);
    jobs.assignCleaner(running.id, ann.id);
    jobs.refresh();

    // Wednesday, January 15, 2025.
    showRoot(new QWidget, 900, 800);
    // The page is opened through its own open function because that takes a clock. Fixing the time
    // at January 15, 2025, 10:00 makes this week start on Monday the 13th and last week on the
    // 6th, whatever the date of the run.
    auto* screen = qobject_cast<CleanerDetailScreen*>(
        CleanerDetailScreen::open(providers, navigator, ann.id,
                                  {.clock = [] { return DateTime::fromLocal(2025, 1, 15, 10); }})
            ->content());
    ASSERT_NE(screen, nullptr);
    // This week is 150 + 240 = 390 minutes, or 6h 30m; last week is 120 + 600 = 720 minutes, or
    // 12h 00m. The 60 minutes of the 5th belong to neither.
    EXPECT_EQ(screen->weekHoursLabel()->text(), QString::fromUtf16(u"This week: 6h 30m \u00b7 Last week: 12h 00m"));
    EXPECT_TRUE(screen->weekHoursLabel()->isVisibleTo(screen));

    // A job started and finished meanwhile counts at once; a job without its end does not.
    Job now = *jobs.find(running.id);
    now.actualStartTime = DateTime::fromLocal(2025, 1, 15, 8);
    // The variable is a detached copy, so a new time has to be written through the service and the
    // list refreshed before the label can change.
    providers.jobServiceProvider().update(now);
    jobs.refresh();
    EXPECT_EQ(screen->weekHoursLabel()->text(), QString::fromUtf16(u"This week: 6h 30m \u00b7 Last week: 12h 00m"));
    // From 8:00 to 9:45 is 105 minutes, which takes this week from 390 to 495 minutes, or 8h 15m.
    // Last week stays as it was.
    now.actualEndTime = DateTime::fromLocal(2025, 1, 15, 9, 45);
    providers.jobServiceProvider().update(now);
    jobs.refresh();
    EXPECT_EQ(screen->weekHoursLabel()->text(), QString::fromUtf16(u"This week: 8h 15m \u00b7 Last week: 12h 00m"));
}

// With both names empty, three places use three different fallbacks: the page title, the banner
// and the "Name" row. Phone, e-mail and rate are absent, and their rows are left out instead of
// being shown as not set.
TEST_F(CleanerDetailTest, ACleanerWithoutDetailsShowsNameAndSinceOnlyAndTheEmptyTexts)
{
    const Cleaner bare = providers.cleanerListProvider().add("", "");
    CleanerDetailScreen* screen = open(bare.id);
    EXPECT_EQ(navigator.top()->title(), "Cleaner Details");
    EXPECT_EQ(screen->findChild<QWidget*>("cleanerStatusBanner")->accessibleName(), "Unnamed Cleaner");
    const QStringList rows = contactRows(screen);
    // This has to be an ASSERT, because the lines below index into the list and would read past
    // its end if a row were missing.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], "Name=Not set");
    EXPECT_TRUE(rows[1].startsWith("Since="));
    EXPECT_EQ(label(screen, "noAvailability"), "No availability set");
    EXPECT_EQ(label(screen, "cleanerActiveCardEmpty"), "No active jobs assigned");
    EXPECT_EQ(label(screen, "cleanerCompletedCardEmpty"), "No completed jobs yet");
    // The count stays visible at zero, next to the text for an empty card.
    EXPECT_EQ(label(screen, "cleanerActiveCardCount"), "0");
}

// Leaves the editing mode in four ways on one page: the cancel button, Escape, the save button and
// Enter. Going back into editing in between shows whether the form was filled afresh from the
// stored cleaner.
TEST_F(CleanerDetailTest, CancelDropsWhatWasTypedAndSaveWritesTheForm)
{
    const Cleaner ann =
        providers.cleanerListProvider().add("Ann", "Lee", QString("ann@x.org"), QString("555-0100"), 30.0);
    CleanerDetailScreen* screen = open(ann.id);

    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->isEditing());
    EXPECT_TRUE(screen->saveButton()->isVisibleTo(screen->window()));
    EXPECT_EQ(screen->saveButton()->toolTip(), "Save");
    EXPECT_EQ(screen->cancelButton()->toolTip(), "Cancel");
    EXPECT_FALSE(screen->editButton()->isVisibleTo(screen->window()));
    EXPECT_TRUE(contactRows(screen).isEmpty());
    EXPECT_EQ(screen->firstNameEdit()->text(), "Ann");
    EXPECT_EQ(screen->emailEdit()->text(), "ann@x.org");
    EXPECT_EQ(screen->rateEdit()->text(), "30.00");
    EXPECT_EQ(screen->statusBox()->currentText(), "Active");

    // Typed, then "Cancel": nothing stored; "Edit" again shows the stored values.
    screen->firstNameEdit()->setText("Zed");
    // The position has to differ from the one for "Active", otherwise the check after editing
    // starts again could not tell a dropped change from a kept one.
    screen->statusBox()->setCurrentIndex(2);
    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->isEditing());
    // Compares the record as a whole, so a cancel that wrote a field not named in this test would
    // also be noticed.
    EXPECT_EQ(*providers.cleanerListProvider().find(ann.id), ann);
    EXPECT_EQ(contactRows(screen).value(0), "Name=Ann Lee");
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    EXPECT_EQ(screen->firstNameEdit()->text(), "Ann");
    EXPECT_EQ(screen->statusBox()->currentText(), "Active");

    // Escape leaves the editing mode like "Cancel".
    screen->lastNameEdit()->setText("Typed");
    QTest::keyClick(screen->lastNameEdit(), Qt::Key_Escape);
    EXPECT_FALSE(screen->isEditing());
    // Escape must end the editing without also closing the page; a depth of 0 would mean it had
    // gone on to the navigator.
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(providers.cleanerListProvider().find(ann.id)->lastName, "Lee");

    // "Save": trimmed names, emptied e-mail and phone removed, a rate of "abc" cleared, the status.
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    screen->firstNameEdit()->setText("  Anna ");
    screen->emailEdit()->clear();
    screen->phoneEdit()->setText("   ");
    screen->rateEdit()->setText("abc");
    // The entry is picked by its stored value, not by the text "Inactive" shown in the box.
    setComboValue(screen->statusBox(), QString("inactive"));
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->isEditing());
    const Cleaner stored = *providers.cleanerListProvider().find(ann.id);
    EXPECT_EQ(stored.firstName, "Anna");
    EXPECT_EQ(stored.email, std::nullopt);
    EXPECT_EQ(stored.phone, std::nullopt);
    EXPECT_EQ(stored.hourlyRate, std::nullopt);
    EXPECT_EQ(stored.status, CleanerStatus::inactive);
    EXPECT_EQ(stored.id, ann.id);
    // The user id and the creation time are not on the form, so saving has to carry them over from
    // the stored record, while the update time has to move forward.
    EXPECT_EQ(stored.userId, ann.userId);
    EXPECT_EQ(stored.createdAt, ann.createdAt);
    EXPECT_GT(stored.updatedAt, ann.updatedAt);
    EXPECT_EQ(navigator.top()->title(), "Anna Lee");
    EXPECT_EQ(contactRows(screen).size(), 2); // Name and Since
    // The initials are worked out from the new name and happen to stay "AL", because "Anna" and
    // "Ann" begin with the same letter; the status part shows that the banner was rebuilt.
    EXPECT_EQ(screen->findChild<QWidget*>("cleanerStatusBanner")->accessibleDescription(), "AL, Inactive");

    // Enter in a field saves too.
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    screen->rateEdit()->setText("27.5");
    QTest::keyClick(screen->rateEdit(), Qt::Key_Return);
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(providers.cleanerListProvider().find(ann.id)->hourlyRate, 27.5);
}

// Follows slots from the dialog into the draft, through refusals and a change, and then into the
// store. The rows on the page show the draft while editing, so they are compared before anything
// is saved.
TEST_F(CleanerDetailTest, SlotsAreAddedChangedRefusedAndRemovedAndKeptOnlyBySave)
{
    const Cleaner ann = providers.cleanerListProvider().add("Ann", "Lee");
    CleanerDetailScreen* screen = open(ann.id);
    EXPECT_EQ(addSlotButton(screen), nullptr); // viewing mode changes nothing
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);

    // Added: Monday 09:00-12:00, then Monday 13:00-17:00 typed as "1:00 PM" is refused as unreadable.
    auto* add = addSlotButton(screen);
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    AvailabilityDialog* dialog = slotDialog(screen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Add Availability");
    // "9:00" is accepted without its leading zero and comes back as "09:00" in the row.
    fillSlot(dialog, 1, "9:00", "12:00");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(slotRows(screen), QStringList({"Mon 09:00 - 12:00, available"}));

    QTest::mouseClick(addSlotButton(screen), Qt::LeftButton);
    dialog = slotDialog(screen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(comboValue(dialog->dayBox()).toInt(), 2); // the day after the last slot
    // Overlapping the first: refused, naming it; the dialog stays open.
    fillSlot(dialog, 1, "11:00", "14:00");
    EXPECT_TRUE(dialog->isVisible());
    // The two slots share the hour from 11:00 to 12:00 on Monday. The message names the slot in
    // the way, so the user knows which one to change.
    EXPECT_EQ(dialog->error(), "This slot overlaps Mon 09:00 - 12:00.");
    fillSlot(dialog, 1, "15:00", "13:00");
    EXPECT_EQ(dialog->error(), "The end time must be after the start time.");
    fillSlot(dialog, 1, "1:00 PM", "17:00");
    EXPECT_EQ(dialog->error(), "Enter the start and end as times of day, such as 09:00.");
    fillSlot(dialog, 1, "12:00", "17:00", false); // touching ends do not overlap
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(slotRows(screen), QStringList({"Mon 09:00 - 12:00, available", "Mon 12:00 - 17:00, not available"}));

    // Changed: the second slot moves to Saturday and becomes available; its own old times do not count.
    ASSERT_TRUE(pressSlotButton(screen, 1, 1));
    // Row 1 is the slot from 12:00 to 17:00, and the dialog must open with the values of that
    // slot, not with those for a new one.
    dialog = slotDialog(screen);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Edit Availability");
    EXPECT_EQ(dialog->startEdit()->text(), "12:00");
    EXPECT_FALSE(dialog->availableBox()->isChecked());
    // These times overlap the slot's own old times as well as half an hour of the first slot. Only
    // the first is a conflict, and the message has to name it.
    fillSlot(dialog, 1, "11:30", "17:00", true);
    EXPECT_EQ(dialog->error(), "This slot overlaps Mon 09:00 - 12:00.");
    fillSlot(dialog, 6, "12:00", "18:00", true);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(slotRows(screen), QStringList({"Mon 09:00 - 12:00, available", "Sat 12:00 - 18:00, available"}));
    // Kept to show later that a slot dropped by a cancel does not return with the next save.
    const QString changedId = screen->slotDraft()[1].id;

    // Nothing is stored before "Save"; "Cancel" drops every slot change.
    EXPECT_TRUE(providers.cleanerListProvider().find(ann.id)->availability.empty());
    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(label(screen, "noAvailability"), "No availability set");
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->slotDraft().empty());

    // Again, then "Save": stored in the record's form.
    QTest::mouseClick(addSlotButton(screen), Qt::LeftButton);
    fillSlot(slotDialog(screen), 3, "08:00", "16:30");
    QTest::mouseClick(addSlotButton(screen), Qt::LeftButton);
    // "24:00" is allowed as an end and is kept as typed, so a slot can run to the very end of its
    // day.
    fillSlot(slotDialog(screen), 5, "10:00", "24:00", false);
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    const Cleaner stored = *providers.cleanerListProvider().find(ann.id);
    ASSERT_EQ(stored.availability.size(), 2u);
    const RecordMap first = stored.toJson()["availability"][0];
    EXPECT_EQ(first["dayOfWeek"], 3);
    EXPECT_EQ(first["startTime"], "08:00");
    EXPECT_EQ(first["endTime"], "16:30");
    EXPECT_EQ(first["available"], true);
    // The id is made for the new slot; 36 characters is the length of a UUID written with its four
    // hyphens.
    EXPECT_EQ(first["id"].get<std::string>().size(), 36u);
    EXPECT_EQ(stored.availability[1].available, false);
    EXPECT_NE(stored.availability[0].id, changedId);
    EXPECT_EQ(slotRows(screen), QStringList({"Wed 08:00 - 16:30, available", "Fri 10:00 - 24:00, not available"}));

    // Removed, then saved.
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    ASSERT_TRUE(pressSlotButton(screen, 0, 2));
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    // Row 0 was the Wednesday slot, so the one left must be Friday, day 5. The size is asserted
    // first because the next line indexes into the list.
    ASSERT_EQ(providers.cleanerListProvider().find(ann.id)->availability.size(), 1u);
    EXPECT_EQ(providers.cleanerListProvider().find(ann.id)->availability[0].dayOfWeek, 5);
}

// The extra keys "badge" and "note" have no field on the form, so they survive only if saving
// builds on the stored record instead of writing a new one from the form.
TEST_F(CleanerDetailTest, SlotsAndOtherBuildsKeysSurviveAnEditAndABackupRoundTrip)
{
    // A cleaner as another build stored it, with keys of its own on the record and on a slot.
    const RecordMap map = RecordMap::parse(R"({"id": "c1", "userId": "u1", "firstName": "Ann", "lastName": "Lee",
        "email": null, "phone": null, "hourlyRate": null, "status": "active",
        "availability": [{"id": "s1", "dayOfWeek": 2, "startTime": "09:00", "endTime": "12:00",
                          "available": true, "note": "school run"}],
        "createdAt": "2025-01-05T09:00:00.000", "updatedAt": "2025-01-05T09:00:00.000", "badge": 3})");
    // The record is put into the store behind the provider's back, so the provider has to be
    // refreshed before the page can find the cleaner.
    temp.store().put("cleaners", "c1", map);
    providers.cleanerListProvider().refresh();
    CleanerDetailScreen* screen = open("c1");
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    ASSERT_TRUE(pressSlotButton(screen, 0, 1));
    // Only the end time changes. The slot must keep its id "s1", and with it the extra key,
    // instead of being replaced by a new slot.
    fillSlot(slotDialog(screen), 2, "09:00", "13:00");
    QTest::mouseClick(addSlotButton(screen), Qt::LeftButton);
    fillSlot(slotDialog(screen), 7, "00:00", "24:00", false);
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);

    const std::string backup = ExportService(temp.store()).exportToJson();
    // A second, separate store with its own providers, so what is read back can have come only
    // from the backup text and not from records loaded earlier.
    test::TempStore fresh;
    ASSERT_GT(ExportService(fresh.store()).importFromJson(backup), 0);
    ProviderContainer restored(fresh.store());
    const CleanerPtr cleaner = restored.cleanerListProvider().find("c1");
    ASSERT_NE(cleaner, nullptr);
    ASSERT_EQ(cleaner->availability.size(), 2u);
    EXPECT_EQ(cleaner->availability[0].id, "s1");
    EXPECT_EQ(cleaner->availability[0].endTime, "13:00");
    EXPECT_EQ(cleaner->availability[1].dayOfWeek, 7);
    EXPECT_EQ(cleaner->availability[1].endTime, "24:00");
    EXPECT_FALSE(cleaner->availability[1].available);
    const RecordMap written = cleaner->toJson();
    EXPECT_EQ(written["badge"], 3);
    // The key has passed through the slot dialog, the save, the export and the import by now;
    // losing it in any of these steps fails here.
    EXPECT_EQ(written["availability"][0]["note"], "school run");
}

TEST_F(CleanerDetailTest, TheEditingModeIsUsableFromTheKeyboard)
{
    Cleaner ann = providers.cleanerListProvider().add("Ann", "Lee");
    // One stored slot is needed from the start, so that the slot list has a card to stop on and a
    // change button to reach.
    ann.availability = {{.id = "a", .dayOfWeek = 1, .startTime = "09:00", .endTime = "12:00", .available = true}};
    providers.cleanerListProvider().updateCleaner(ann);
    CleanerDetailScreen* screen = open(ann.id);
    navigator.activateWindow();
    // Qt gives keyboard focus to widgets of the active window, so the focus checks below would
    // mean nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);

    // Tab walks the form, then the slots and "Add Slot", in reading order.
    ASSERT_TRUE(screen->firstNameEdit()->hasFocus());
    QStringList order;
    for (int i = 0; i < 8; ++i) {
        // The name is noted before Tab is pressed, so the first entry is the field that had the
        // focus when editing began. The slot list counts as a single stop; its cards are reached
        // with other keys.
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, QStringList({"cleanerFirstName", "cleanerLastName", "cleanerPhone", "cleanerEmail", "cleanerRate",
                                  "cleanerStatus", "cleanerSlots", "addSlotButton"}));

    // On a slot card, Right goes to its change button and Enter presses it.
    CardListView* slots = screen->slotsList();
    slots->setFocus(Qt::TabFocusReason);
    slots->setCurrentIndex(screen->slotsModel()->index(0, 0));
    QTest::keyClick(slots, Qt::Key_Right);
    QTest::keyClick(slots, Qt::Key_Return);
    ASSERT_NE(slotDialog(screen), nullptr);
    EXPECT_EQ(slotDialog(screen)->windowTitle(), "Edit Availability");
    QTest::keyClick(slotDialog(screen), Qt::Key_Escape);

    // "Add Slot" by Space, the dialog filled by typing, Enter saves; Escape closes a dialog without a change.
    addSlotButton(screen)->setFocus();
    QTest::keyClick(addSlotButton(screen), Qt::Key_Space);
    AvailabilityDialog* dialog = slotDialog(screen);
    ASSERT_NE(dialog, nullptr);
    // keyClicks inserts into the text already there, so the suggested start has to be cleared
    // first. Day and end keep the values the dialog proposes, which must be acceptable together
    // with a start of 13:00.
    dialog->startEdit()->clear();
    QTest::keyClicks(dialog->startEdit(), "13:00");
    QTest::keyClick(dialog->startEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(screen->slotDraft().size(), 2u);
    QTest::keyClick(addSlotButton(screen), Qt::Key_Space);
    dialog = slotDialog(screen);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(screen->slotDraft().size(), 2u);

    // Ctrl+S saves.
    QTest::keyClick(screen->firstNameEdit(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(providers.cleanerListProvider().find(ann.id)->availability.size(), 2u);
}

// Removing the cleaner must not take the form away from someone who is typing. The page holds back
// the not-found view during editing and switches to it when the editing is cancelled.
TEST_F(CleanerDetailTest, ACleanerRemovedWhileThePageIsOpenIsNotFound)
{
    const Cleaner ann = providers.cleanerListProvider().add("Ann", "Lee");
    CleanerDetailScreen* screen = open(ann.id);
    // Removed while being edited: the form stays with what was typed ("Save" then says why it cannot),
    // until the editing ends.
    QTest::mouseClick(screen->editButton(), Qt::LeftButton);
    screen->firstNameEdit()->setText("Anna");
    providers.cleanerListProvider().remove(ann.id);
    EXPECT_FALSE(screen->isShowingNotFound());
    EXPECT_EQ(screen->firstNameEdit()->text(), "Anna");
    EXPECT_TRUE(screen->saveButton()->isVisibleTo(screen->window()));
    QTest::mouseClick(screen->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->isShowingNotFound());
    EXPECT_EQ(navigator.top()->title(), "Cleaner");
    EXPECT_EQ(label(screen, "cleanerNotFound"), "Cleaner not found");
    // With no cleaner left, neither mode applies, so the buttons of both have to disappear
    // together.
    for (QToolButton* b : {screen->editButton(), screen->cancelButton(), screen->saveButton()})
        EXPECT_FALSE(b->isVisibleTo(screen->window())) << b->objectName().toStdString();

    // An id that was unknown from the start leads to the same view as a removed cleaner.
    CleanerDetailScreen* missing = open("no-such-id");
    EXPECT_TRUE(missing->isShowingNotFound());
}

} // namespace
} // namespace brightwick
