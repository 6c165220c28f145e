// The job detail page over a real store: its sections, following the job through changes, the cleaners
// section and the page of a job that is not (or no longer) there.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "core/time/date_format.h"
#include "providers/providers.h"
#include "support/temp_store.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {
namespace {

// Drives the job detail screen inside a shown navigator, over providers that read and write a
// temporary store. The fixture seeds one client, one property and one job, then each test opens
// the page, changes data by clicks, by provider calls or directly in the store, and reads the
// result from child widgets found by object name. Those object names are therefore a contract with
// the screen. Widgets inside the page body are looked up again after a change, because a change
// rebuilds the body and old pointers go stale.
class JobDetailScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTallowTheme(buildTallowTheme(ThemeState{}));
        navigator.setRoot(new QWidget);
        // The height matters to the scroll test, which needs the page body to overflow the window
        // by more than 100 pixels.
        navigator.resize(600, 900);
        navigator.show();
        // Checks such as isVisible() hold only in a window that is really shown. A failed
        // assertion here also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
        client = providers.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "555-0100",
                                                    ClientType::shortTermRental, QString());
        property = providers.propertyListProvider().add(client.id, "Home", "1 Elm St", "Portland", "ME", "04101",
                                                        PropertyType::townhouse, 1800, 3, 1.5);
        // The ids chain the three records, so the client must be added before the property, and
        // both before the job.
        job = providers.jobListProvider().add(client.id, property.id, DateTime::fromLocal(2025, 1, 5, 9), "09:00-11:00",
                                              ServiceType::deepClean, 2.5);
    }

    // Writes a changed job straight into the store and reloads, as a sync would.
    void storeJob(const Job& changed)
    {
        providers.jobServiceProvider().update(changed);
        providers.jobListProvider().refresh();
    }
    // Keeps the page in m_page so that tests can check its title. A second call replaces it, so
    // m_page stands for the page opened last.
    JobDetailScreen* open(const QString& id)
    {
        NavigatorPage* page = JobDetailScreen::open(providers, navigator, id);
        m_page = page;
        return qobject_cast<JobDetailScreen*>(page->content());
    }
    // Row label -> value of one section, in order.
    static QList<QPair<QString, QString>> rows(QWidget* screen, const char* sectionName)
    {
        // A missing section and a section without rows both give an empty list.
        QList<QPair<QString, QString>> out;
        QWidget* section = screen->findChild<QWidget*>(sectionName);
        if (!section)
            return out;
        // The search is recursive and keeps child order, so comparing the whole list also catches
        // an extra, missing or reordered row. Each row gives its label as its accessible name and
        // must contain a detailRowValue label.
        for (QWidget* row : section->findChildren<QWidget*>("detailRow"))
            out.append({row->accessibleName(), row->findChild<QLabel*>("detailRowValue")->text()});
        return out;
    }
    static QString rowValue(QWidget* screen, const char* sectionName, const QString& label)
    {
        for (const auto& [name, value] : rows(screen, sectionName))
            if (name == label)
                return value;
        // A marker rather than an empty string, because a row may exist with an empty value, as
        // "Business" does for a client without a business name.
        return "<absent>";
    }
    static QString bannerText(QWidget* screen)
    {
        auto* label = screen->findChild<QLabel*>("jobStatusBannerText");
        return label ? label->text() : QString();
    }
    // No match gives an empty list, so one comparison covers presence, number, order and text.
    static QStringList labelTexts(QWidget* screen, const char* name)
    {
        QStringList texts;
        for (QLabel* label : screen->findChildren<QLabel*>(name))
            texts << label->text();
        return texts;
    }
    // Triggers a menu entry by its value instead of by position or shown text: "completed" is
    // looked up as "valueMenuEntry_completed". The menu must already have been opened from its
    // button. A failed assertion leaves only this helper, and the test goes on.
    static void choose(QWidget* owner, const char* menuName, const QString& value)
    {
        auto* menu = owner->findChild<ValueMenu*>(menuName);
        ASSERT_NE(menu, nullptr) << menuName;
        auto* action = menu->findChild<QAction*>("valueMenuEntry_" + value);
        ASSERT_NE(action, nullptr) << value.toStdString();
        action->trigger();
        // Triggering an action from code does not close its menu, and an open popup would catch
        // later mouse and key input.
        menu->close();
    }
    // Does nothing unless the environment variable is set; its value is the target directory. The
    // short wait lets pending layout and painting finish before the grab.
    void saveShot(const char* name)
    {
        if (!qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS"))
            return;
        QTest::qWait(10);
        navigator.grab().save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/" + name + ".png");
    }

    // The order of these members matters. The providers are built on the store, and destruction
    // runs in reverse, so the navigator and its pages go first, then the providers, then the
    // store.
    test::TempStore temp;
    ProviderContainer providers{temp.store()};
    Navigator navigator;
    NavigatorPage* m_page = nullptr;
    Client client;
    Property property;
    // A copy from the time of seeding. Later changes do not reach it, so tests fetch the stored
    // job again when they need its current state.
    Job job;
};

TEST_F(JobDetailScreenTest, ShowsEverySection)
{
    Job full = job;
    // One afternoon and one morning time cover both halves of the 12-hour clock. The end lies
    // before the start, which does not matter here, as each row formats its own time.
    full.actualStartTime = DateTime::fromLocal(2025, 1, 5, 14, 30);
    full.actualEndTime = DateTime::fromLocal(2025, 1, 5, 9, 5);
    full.clientNotes = "Side door";
    full.internalNotes = "";
    full.recurringJobId = "rec-7";
    // The angle brackets check that task text is passed on literally and not taken as markup.
    full.checklist = {{.id = "c1", .task = "Kitchen <floors>", .completed = true, .order = 0},
                      {.id = "c2", .task = "Windows", .completed = false, .order = 1}};
    storeJob(full);
    JobDetailScreen* screen = open(job.id);
    saveShot("job_detail_full");
    if (qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS")) // the whole scrolling column
        screen->findChild<QWidget*>("jobDetailBody")
            ->grab()
            .save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/job_detail_body.png");

    EXPECT_EQ(m_page->title(), job.jobNumber);
    // The button is asked about relative to the page, so the answer does not depend on whether the
    // window itself is visible.
    EXPECT_TRUE(screen->statusButton()->isVisibleTo(m_page));
    EXPECT_EQ(screen->statusButton()->toolTip(), "Change status");
    EXPECT_EQ(bannerText(screen), "Scheduled");
    // 14:30 becomes 2:30 PM, with U+202F, a narrow no-break space, before the PM; an ordinary
    // space would fail the comparison. There is no "Completed" row, because the job has no
    // completion time.
    const QList<QPair<QString, QString>> details = {
        {"Job Number", job.jobNumber},
        {"Service Type", "Deep Clean"},
        {"Scheduled", "January 5, 2025"},
        {"Time", "09:00-11:00"},
        {"Est. Hours", "2.5h"},
        {"Started", QString::fromUtf16(u"2:30\u202FPM")},
        {"Ended", QString::fromUtf16(u"9:05\u202FAM")},
    };
    EXPECT_EQ(rows(screen, "jobDetailsSection"), details);
    // The client type appears as its raw value, unlike the service type, which gets a readable
    // label. An empty business name still has its row.
    const QList<QPair<QString, QString>> clientRows = {{"Name", "Ada Lovelace"},
                                                       {"Email", "ada@example.com"},
                                                       {"Phone", "555-0100"},
                                                       {"Type", "shortTermRental"},
                                                       {"Business", ""}};
    EXPECT_EQ(rows(screen, "jobClientSection"), clientRows);
    // Street, city, state and postal code are joined into one address row. Bathrooms keep their
    // half, while the whole number of bedrooms shows no decimals.
    const QList<QPair<QString, QString>> propertyRows = {
        {"Name", "Home"},      {"Address", "1 Elm St, Portland, ME 04101"},
        {"Type", "townhouse"}, {"Size", "1800 sq ft"},
        {"Bedrooms", "3"},     {"Bathrooms", "1.5"}};
    EXPECT_EQ(rows(screen, "jobPropertySection"), propertyRows);
    EXPECT_EQ(labelTexts(screen, "noteCaption"), QStringList{"Client Notes"}); // empty internal notes: no block
    EXPECT_EQ(labelTexts(screen, "noteText"), QStringList{"Side door"});
    // Both slots are present although the test gives the job no photos.
    EXPECT_EQ(screen->findChildren<QWidget*>("photoSlot").size(), 2);
    const QList<QWidget*> checklist = screen->findChildren<QWidget*>("checklistRow");
    ASSERT_EQ(checklist.size(), 2);
    EXPECT_EQ(checklist[0]->accessibleName(), "Kitchen <floors>");
    EXPECT_EQ(checklist[0]->accessibleDescription(), "Done");
    EXPECT_EQ(checklist[1]->accessibleDescription(), "Not done");
    const QStringList stamps = labelTexts(screen, "timestampText");
    ASSERT_EQ(stamps.size(), 3);
    EXPECT_EQ(stamps[0], "Created: " + formatDateAndTime(job.createdAt));
    // Only the prefix is compared, since the test does not fix the time of the update. The third
    // stamp is there because recurringJobId is set.
    EXPECT_TRUE(stamps[1].startsWith("Updated: "));
    EXPECT_EQ(stamps[2], "Recurring: rec-7");
}

TEST_F(JobDetailScreenTest, FollowsStatusChangesFromItsMenu)
{
    JobDetailScreen* screen = open(job.id);
    // Checked before the change so that the row found after completing the job is known to be new.
    EXPECT_EQ(rowValue(screen, "jobDetailsSection", "Completed"), "<absent>");
    EXPECT_EQ(labelTexts(screen, "noNotes"), QStringList{"No notes"});
    // A job without checklist items still has the section, saying so and offering to add one.
    EXPECT_EQ(labelTexts(screen, "noChecklistItems"), QStringList{"No checklist items yet"});
    EXPECT_NE(screen->findChild<QPushButton*>("addChecklistItemButton"), nullptr);
    EXPECT_TRUE(labelTexts(screen, "checklistProgress").isEmpty());

    QTest::mouseClick(screen->statusButton(), Qt::LeftButton);
    auto* menu = screen->findChild<ValueMenu*>("jobDetailStatusMenu");
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts,
              QStringList({"Scheduled", "Assigned", "In Progress", "Completed", "Cancelled", "No Show", "Follow Up"}));
    choose(screen, "jobDetailStatusMenu", "completed");
    EXPECT_EQ(bannerText(screen), "Completed");
    // Completing the job sets completedAt in the store, so the expected text comes from the stored
    // job and not from the fixture's copy.
    const Job stored = *providers.jobServiceProvider().getById(job.id);
    EXPECT_EQ(rowValue(screen, "jobDetailsSection", "Completed"), formatDateAndTime(*stored.completedAt));

    QTest::mouseClick(screen->statusButton(), Qt::LeftButton);
    // The menu and the banner word this status differently: "Follow Up" in the menu, "Requires
    // Follow-Up" in the banner.
    choose(screen, "jobDetailStatusMenu", "requiresFollowup");
    EXPECT_EQ(bannerText(screen), "Requires Follow-Up");
}

TEST_F(JobDetailScreenTest, ARebuildKeepsTheScrollPosition)
{
    JobDetailScreen* screen = open(job.id);
    // The scroll bar pointer is used again after the rebuild, so the scroll area must survive and
    // only its content may be replaced.
    QScrollBar* bar = screen->findChild<QScrollArea*>("jobDetailScroll")->verticalScrollBar();
    QCoreApplication::processEvents();
    // With a smaller range setValue(100) would be clamped, and the final comparison would say
    // nothing about the rebuild.
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    providers.jobListProvider().updateStatus(job.id, JobStatus::inProgress);
    QCoreApplication::processEvents();
    // Shows that the page did take up the change, so the unchanged scroll value below is not just
    // the result of nothing happening.
    EXPECT_EQ(bannerText(screen), "In Progress");
    EXPECT_EQ(bar->value(), 100);
}

TEST_F(JobDetailScreenTest, DeletedClientAndPropertyShowUnknown)
{
    // The job outlives both records and keeps their ids. Each section then shrinks to a single
    // row, while the job's own details stay as they were.
    providers.clientListProvider().remove(client.id);
    providers.propertyListProvider().remove(property.id);
    JobDetailScreen* screen = open(job.id);
    EXPECT_EQ(rows(screen, "jobClientSection"), (QList<QPair<QString, QString>>{{"Client", "Unknown (deleted)"}}));
    EXPECT_EQ(rows(screen, "jobPropertySection"), (QList<QPair<QString, QString>>{{"Property", "Unknown (deleted)"}}));
    EXPECT_EQ(rowValue(screen, "jobDetailsSection", "Service Type"), "Deep Clean");
    EXPECT_EQ(bannerText(screen), "Scheduled");
}

TEST_F(JobDetailScreenTest, AssignedCleanersSkipDeletedOnesAndRemovingTheLastRestoresScheduled)
{
    const Cleaner ben = providers.cleanerListProvider().add("ben", "Brook");
    const Cleaner gone = providers.cleanerListProvider().add("Gil", "Gone");
    providers.jobListProvider().assignCleaner(job.id, gone.id);
    providers.jobListProvider().assignCleaner(job.id, ben.id);
    providers.cleanerListProvider().remove(gone.id);
    JobDetailScreen* screen = open(job.id);
    saveShot("job_detail_cleaners");

    const QList<QWidget*> assigned = screen->findChildren<QWidget*>("assignedCleanerRow");
    ASSERT_EQ(assigned.size(), 1);
    EXPECT_EQ(assigned[0]->accessibleName(), "ben Brook");
    EXPECT_EQ(bannerText(screen), "Assigned");
    // Deleting a cleaner does not take the id off the job: two ids are stored, but one row is
    // shown.
    EXPECT_EQ(providers.jobServiceProvider().getById(job.id)->assignedCleanerIds.size(), 2);

    // Removing the one shown cleaner leaves the deleted one's id, so the job stays assigned.
    auto* remove = screen->findChild<QToolButton*>("removeCleanerButton");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->toolTip(), "Remove cleaner");
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(providers.jobServiceProvider().getById(job.id)->assignedCleanerIds, QStringList{gone.id});
    EXPECT_EQ(labelTexts(screen, "noCleanersAssigned"), QStringList{"No cleaners assigned"});

    // The deleted cleaner has no row to click, so the id is taken off through the provider. Only
    // now is the list empty, and the status falls back to Scheduled.
    providers.jobListProvider().unassignCleaner(job.id, gone.id);
    EXPECT_EQ(bannerText(screen), "Scheduled");
}

TEST_F(JobDetailScreenTest, RemovingTheLastCleanerOfAStartedJobKeepsItsStatus)
{
    const Cleaner ben = providers.cleanerListProvider().add("Ben", "Brook");
    providers.jobListProvider().assignCleaner(job.id, ben.id);
    // Assigning has already moved the job from Scheduled to Assigned, so the later status has to
    // be set after it. The fall back to Scheduled must not undo work that has started.
    providers.jobListProvider().updateStatus(job.id, JobStatus::inProgress);
    JobDetailScreen* screen = open(job.id);
    QTest::mouseClick(screen->findChild<QToolButton*>("removeCleanerButton"), Qt::LeftButton);
    EXPECT_TRUE(providers.jobServiceProvider().getById(job.id)->assignedCleanerIds.isEmpty());
    EXPECT_EQ(bannerText(screen), "In Progress");
    // The old rows went with the rebuild; the new body has none.
    EXPECT_TRUE(screen->findChildren<QWidget*>("assignedCleanerRow").isEmpty());
}

TEST_F(JobDetailScreenTest, AssignCleanerButtonAndHintFollowTheCleanerList)
{
    JobDetailScreen* screen = open(job.id);
    // Gathers the "none assigned" text count, the presence of the assign button and the hint
    // texts. Each call searches again, so it sees the body as last rebuilt.
    const auto state = [&] {
        return std::tuple(labelTexts(screen, "noCleanersAssigned").size(),
                          screen->findChild<QPushButton*>("assignCleanerButton") != nullptr,
                          labelTexts(screen, "addCleanersHint"));
    };
    // No cleaners at all: the hint.
    EXPECT_EQ(state(),
              std::tuple(qsizetype(1), false, QStringList{"Add cleaners in the Cleaners tab to assign them here."}));

    // Only inactive cleaners: nothing in that place.
    Cleaner cy = providers.cleanerListProvider().add("Cy", "Idle");
    cy = providers.cleanerListProvider().updateCleaner(cy.copyWith({.status = CleanerStatus::inactive}));
    EXPECT_EQ(state(), std::tuple(qsizetype(1), false, QStringList{}));

    // An active cleaner: the button and its menu, which assigns.
    const Cleaner unnamed = providers.cleanerListProvider().add("", "");
    EXPECT_EQ(state(), std::tuple(qsizetype(1), true, QStringList{}));
    QTest::mouseClick(screen->findChild<QPushButton*>("assignCleanerButton"), Qt::LeftButton);
    auto* menu = screen->findChild<ValueMenu*>("jobDetailAssignMenu");
    ASSERT_NE(menu, nullptr);
    // Just one entry: the inactive cleaner is not offered.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Unnamed Cleaner");
    EXPECT_TRUE(menu->actions()[0]->icon().isNull()); // names alone: a menu icon is too small for an initial
    choose(screen, "jobDetailAssignMenu", unnamed.id);
    EXPECT_EQ(bannerText(screen), "Assigned");
    EXPECT_EQ(screen->findChildren<QWidget*>("assignedCleanerRow").size(), 1);
    EXPECT_EQ(labelTexts(screen, "assignedCleanerName"), QStringList{"Unnamed Cleaner"});
    EXPECT_EQ(state(), std::tuple(qsizetype(0), false, QStringList{})); // everyone active is on the job
}

TEST_F(JobDetailScreenTest, JobNotFoundAndAJobThatVanishes)
{
    JobDetailScreen* missing = open("no-such-job");
    EXPECT_EQ(m_page->title(), "Job");
    // The label also exists on the page of a found job, where it is hidden, so the test checks
    // visibility and not presence.
    EXPECT_TRUE(missing->findChild<QLabel*>("jobNotFound")->isVisible());
    EXPECT_FALSE(missing->statusButton()->isVisibleTo(m_page));
    // Leaves only the root, so that the depth checked at the end counts just the page opened next.
    navigator.pop();

    JobDetailScreen* screen = open(job.id);
    EXPECT_FALSE(screen->findChild<QLabel*>("jobNotFound")->isVisible());
    // Removed behind the providers' back; the refresh is what makes the open page notice.
    temp.store().remove("jobs", job.id);
    providers.jobListProvider().refresh();
    EXPECT_EQ(m_page->title(), "Job");
    EXPECT_TRUE(screen->findChild<QLabel*>("jobNotFound")->isVisible());
    // The page stays open when its job vanishes, showing the message instead of closing itself.
    EXPECT_EQ(navigator.depth(), 1);
    saveShot("job_not_found");
}

TEST_F(JobDetailScreenTest, TheFocusStaysOnItsControlAcrossRebuilds)
{
    // Two cleaners, so that the assign button outlives the first assignment and goes away with the
    // second.
    const Cleaner ben = providers.cleanerListProvider().add("Ben", "Brook");
    const Cleaner cy = providers.cleanerListProvider().add("Cy", "Cole");
    JobDetailScreen* screen = open(job.id);
    auto* assign = screen->findChild<QPushButton*>("assignCleanerButton");
    ASSERT_NE(assign, nullptr);
    assign->setFocus(Qt::TabFocusReason);

    // Assigning by the keyboard rebuilds the body; the focus is on the new body's assign button (Cy is
    // still free), not on the pencil in the top bar.
    QTest::keyClick(assign, Qt::Key_Space);
    choose(screen, "jobDetailAssignMenu", ben.id);
    // Widgets released with deleteLater() are destroyed here, so the focus is checked after the
    // old body is really gone and not while it still lingers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "assignCleanerButton");
    // Compares addresses only; the old button may already be deleted and must not be used.
    EXPECT_NE(QApplication::focusWidget(), assign);

    // A status change (from the menu, another screen or a sync) leaves it there.
    providers.jobListProvider().updateStatus(job.id, JobStatus::inProgress);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "assignCleanerButton");

    // Assigning the last free cleaner takes the button away: the focus goes to the first control left in
    // the same section, a remove button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    choose(screen, "jobDetailAssignMenu", cy.id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Both assigned cleaners have a remove button of this name, so the next check only asks that
    // the focused one lies in the cleaners section.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "removeCleanerButton");
    EXPECT_TRUE(screen->findChild<QWidget*>("jobCleanersSection")->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(JobDetailScreenTest, ARefusedChangeIsShownInAMessageBar)
{
    JobDetailScreen* screen = open(job.id);
    QTest::mouseClick(screen->statusButton(), Qt::LeftButton);
    // Without a refresh the page still shows the job and its menu, so the choice gets as far as
    // the store and fails there.
    temp.store().remove("jobs", job.id); // gone before the choice, the list not yet reloaded
    choose(screen, "jobDetailStatusMenu", "completed");
    ASSERT_NE(MessageBar::current(screen), nullptr);
    // The bar joins what was attempted with the reason for the failure, including the job's id.
    EXPECT_EQ(MessageBar::current(screen)->text(), "Status change failed: Job not found: " + job.id);
}

} // namespace
} // namespace brightwick
