// Work on a job from its page over a real store: the checklist ticked, added to, renamed, reordered and
// trimmed, each change saved at once onto the job as stored (a change that arrived meanwhile stays); Start
// and Finish with the time spent; an invoice for the hours worked; and the default checklist of a catalog
// entry, edited in the service dialog, that new jobs start with.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/time/date_format.h"
#include "support/screen_fixture_gui.h"
#include "ui/dialogs/add_invoice_dialog.h"
#include "ui/dialogs/add_job_dialog.h"
#include "ui/dialogs/checklist_item_dialog.h"
#include "ui/dialogs/service_dialog.h"
#include "ui/screens/add_records.h"
#include "ui/screens/booking_screen.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/screens/services_screen.h"
#include "ui/widgets/choice_controls.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/theme_text.h"
#include "views/checklist_views.h"

namespace brightwick {
namespace {

// Deletes the bodies a rebuild left for later.
void settle()
{
    // Deferred deletions wait for an event loop, which a test body does not return to between its
    // steps, so they are sent by hand. The null receiver means those of every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One stored job with three open items, worked on from its page. The tests compare two readings in
// the same notation: storedShape() from the store and shownShape() from the widgets. After a
// change the page may build its body anew while the old one still waits for deletion, so the
// finders skip hidden widgets, and tests call settle() and look a control up again instead of
// keeping its pointer.
class JobChecklistTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        addClientAndHome();
        // `job` stays as it was made here: it supplies the id and the first updatedAt to compare
        // with. Use stored() for the present state.
        job = providers.jobListProvider().add(client.id, property.id, DateTime::fromLocal(2025, 1, 6, 9), "09:00-11:00",
                                              ServiceType::standardClean, 2.0,
                                              checklistFromTemplate({"Kitchen", "Baths", "Floors"}));
    }
    JobDetailScreen* open() { return openPage<JobDetailScreen>(job.id, 600, 900); }

    // Reads through the service, so it sees what was written and not what the page or the list
    // holds. The job must exist: the result is dereferenced unchecked.
    Job stored() { return *providers.jobServiceProvider().getById(job.id); }
    // Writes the job straight into the store, as a sync would, without reloading the list.
    void storeQuietly(const Job& changed) { providers.jobServiceProvider().update(changed); }
    // "Task" or "Task+" (ticked) of each item, in the shown order.
    static QStringList shape(const std::vector<ChecklistItem>& items)
    {
        // Goes by the items' order numbers and not by their place in the vector, so a move counts
        // however it is stored. A ticked "Baths" among open items reads "Kitchen", "Baths+",
        // "Floors".
        QStringList out;
        for (const ChecklistItem& item : checklistInOrder(items))
            out << item.task + (item.completed ? "+" : "");
        return out;
    }
    QStringList storedShape() { return shape(stored().checklist); }
    // The rows the page shows, the same way.
    static QStringList shownShape(QWidget* screen)
    {
        // Built from the accessible name and description, so it also proves that a screen reader
        // is told the task and whether it is done.
        QStringList out;
        for (QWidget* row : screen->findChildren<QWidget*>("checklistRow"))
            if (row->isVisibleTo(screen))
                out << row->accessibleName() + (row->accessibleDescription() == "Done" ? "+" : "");
        return out;
    }
    // The control of that object name in the shown row of the task.
    template <typename T = QWidget> static T* control(QWidget* screen, const QString& task, const char* name)
    {
        // The first shown row with that name wins, so tasks in a test need different names. Null
        // means that there is no such row or that the row lacks the control.
        for (QWidget* row : screen->findChildren<QWidget*>("checklistRow"))
            if (row->isVisibleTo(screen) && row->accessibleName() == task)
                return row->findChild<T*>(name);
        return nullptr;
    }
    // The box belongs to the present body. Call this again after a change, as a rebuild may have
    // replaced it.
    static QCheckBox* box(QWidget* screen, const QString& task)
    {
        return control<QCheckBox>(screen, task, "checklistCheck");
    }
    static QString shownText(QWidget* screen, const char* name)
    {
        for (QLabel* label : screen->findChildren<QLabel*>(name))
            if (label->isVisibleTo(screen))
                return label->text();
        // A marker instead of an empty string, so that a missing label is told apart from a blank
        // one.
        return "<absent>";
    }
    static QString rowValue(QWidget* screen, const QString& label)
    {
        // Finds the row by its accessible name. A row that matches must contain a value label,
        // since that is dereferenced unchecked.
        for (QWidget* row : screen->findChildren<QWidget*>("detailRow"))
            if (row->isVisibleTo(screen) && row->accessibleName() == label)
                return row->findChild<QLabel*>("detailRowValue")->text();
        return "<absent>";
    }
    static QPushButton* shownButton(QWidget* screen, const char* name)
    {
        for (QPushButton* button : screen->findChildren<QPushButton*>(name))
            if (button->isVisibleTo(screen))
                return button;
        // Null is a result the tests ask for: it shows that a step, such as Start on a finished
        // job, is not offered.
        return nullptr;
    }
    void saveShot(QWidget* screen, const char* name)
    {
        if (!qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS"))
            return;
        // Lets pending layout and painting happen before the pictures are taken.
        QTest::qWait(10);
        navigator.grab().save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/" + name + ".png");
        // A second picture of the body on its own, as grab() draws a whole widget, including what
        // is scrolled out of sight.
        screen->findChild<QWidget*>("jobDetailBody")
            ->grab()
            .save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/" + name + "_body.png");
    }

    Job job;
};

// Ticks by key, by mouse on the box and by mouse on the task, with a change from elsewhere in
// between.
TEST_F(JobChecklistTest, TickingSavesAtOnceAndKeepsWhatArrivedMeanwhile)
{
    JobDetailScreen* screen = open();
    EXPECT_EQ(shownShape(screen), QStringList({"Kitchen", "Baths", "Floors"}));
    EXPECT_EQ(shownText(screen, "checklistProgress"), "0 of 3 done");

    // Space on a tick box ticks it; the job is written at once and the focus stays on the box.
    QCheckBox* baths = box(screen, "Baths");
    ASSERT_NE(baths, nullptr);
    // The mask looks at the Tab part of the policy alone; whether a click gives focus as well does
    // not matter here.
    EXPECT_EQ(baths->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    baths->setFocus(Qt::TabFocusReason);
    QTest::keyClick(baths, Qt::Key_Space);
    // `baths` must not be used from here on: the box may have gone with the old body.
    settle();
    EXPECT_EQ(storedShape(), QStringList({"Kitchen", "Baths+", "Floors"}));
    // A tick counts as a change to the job, so its time of change moves on.
    EXPECT_GT(stored().updatedAt, job.updatedAt);
    EXPECT_EQ(shownShape(screen), QStringList({"Kitchen", "Baths+", "Floors"}));
    EXPECT_EQ(shownText(screen, "checklistProgress"), "1 of 3 done");
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Compared with the box looked up afresh: the focus has to be on the box now shown for
    // "Baths", not lost with the one that was pressed.
    EXPECT_EQ(QApplication::focusWidget(), box(screen, "Baths"));
    EXPECT_TRUE(box(screen, "Baths")->isChecked());
    saveShot(screen, "job_checklist_ticked");

    // Meanwhile another device renames "Kitchen" and adds a note; the page has not seen it. Ticking
    // "Floors" writes onto the job as stored, so both stay.
    Job elsewhere = stored();
    elsewhere.checklist[0].task = "Kitchen and pantry";
    elsewhere.internalNotes = "Alarm code 4321";
    // The list is not reloaded, so the page still shows "Kitchen" when the next tick comes.
    storeQuietly(elsewhere);
    // If the page saved the checklist as it knows it, "Kitchen" would replace the new name. If it
    // saved its whole job, the note would be lost too.
    QTest::mouseClick(box(screen, "Floors"), Qt::LeftButton);
    EXPECT_EQ(storedShape(), QStringList({"Kitchen and pantry", "Baths+", "Floors+"}));
    EXPECT_EQ(stored().internalNotes, std::optional<QString>("Alarm code 4321"));
    // After saving, the page also shows the name that came from elsewhere, not just its own tick.
    EXPECT_EQ(shownShape(screen), QStringList({"Kitchen and pantry", "Baths+", "Floors+"}));

    // A click on the task ticks it as well; Space again unticks.
    QLabel* task = control<QLabel>(screen, "Kitchen and pantry", "checklistTask");
    ASSERT_NE(task, nullptr);
    QTest::mouseClick(task, Qt::LeftButton);
    EXPECT_EQ(storedShape(), QStringList({"Kitchen and pantry+", "Baths+", "Floors+"}));
    EXPECT_EQ(shownText(screen, "checklistProgress"), "3 of 3 done");
    box(screen, "Floors")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box(screen, "Floors"), Qt::Key_Space);
    EXPECT_EQ(storedShape(), QStringList({"Kitchen and pantry+", "Baths+", "Floors"}));
}

// The page outlives its job here, which is how a deletion arriving from elsewhere looks to the
// user.
TEST_F(JobChecklistTest, ATickOnAJobDeletedMeanwhileIsRefusedWithTheReason)
{
    JobDetailScreen* screen = open();
    // Taken straight out of the store, so neither the list nor the page is told.
    temp.store().remove("jobs", job.id); // gone, the list not yet reloaded
    QTest::mouseClick(box(screen, "Kitchen"), Qt::LeftButton);
    ASSERT_NE(MessageBar::current(screen), nullptr);
    EXPECT_EQ(MessageBar::current(screen)->text(),
              "Saving the checklist failed: This job was deleted while its page was open");
    // A click ticks the box by itself, so after the failed save the page has to take the tick
    // back.
    EXPECT_FALSE(box(screen, "Kitchen")->isChecked()); // the page shows what is stored
}

// One long run over the same job. Each part starts from the list the part before left, so the
// order of the steps matters.
TEST_F(JobChecklistTest, ItemsAreAddedRenamedMovedAndRemoved)
{
    JobDetailScreen* screen = open();

    // "Add item": a blank task is refused; Enter saves the new item at the end.
    QTest::mouseClick(shownButton(screen, "addChecklistItemButton"), Qt::LeftButton);
    auto* dialog = findDialog<ChecklistItemDialog>("checklistItemDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Add Item");
    // Enter on an empty field shows the error and keeps the dialog open, so the typing below goes
    // on in the same one.
    QTest::keyClick(dialog->taskEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog->error(), "Required");
    EXPECT_TRUE(dialog->isVisible());
    // The blanks around the word are typed on purpose; the stored task is "Windows" without them.
    QTest::keyClicks(dialog->taskEdit(), "  Windows ");
    QTest::keyClick(dialog->taskEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    settle();
    EXPECT_EQ(storedShape(), QStringList({"Kitchen", "Baths", "Floors", "Windows"}));
    // The three items at the start hold 0 to 2, so the new one gets 3.
    EXPECT_EQ(stored().checklist.back().order, 3);
    EXPECT_EQ(shownShape(screen), QStringList({"Kitchen", "Baths", "Floors", "Windows"}));

    // The "more" menu: the first item cannot move up, the last cannot move down.
    QTest::mouseClick(control<QToolButton>(screen, "Kitchen", "checklistItemMenuButton"), Qt::LeftButton);
    EXPECT_EQ(menuTexts(screen, "checklistItemMenu"), QStringList({"Rename", "Move down", "Remove"}));
    QTest::mouseClick(control<QToolButton>(screen, "Windows", "checklistItemMenuButton"), Qt::LeftButton);
    EXPECT_EQ(menuTexts(screen, "checklistItemMenu"), QStringList({"Rename", "Move up", "Remove"}));
    // "up" is the key of the entry shown as "Move up". "Windows" changes places with "Floors", the
    // item before it.
    choose(screen, "checklistItemMenu", "up");
    EXPECT_EQ(storedShape(), QStringList({"Kitchen", "Baths", "Windows", "Floors"}));

    // Rename from the menu; Escape in the dialog changes nothing, Save does and puts the focus on the item.
    QTest::mouseClick(control<QToolButton>(screen, "Baths", "checklistItemMenuButton"), Qt::LeftButton);
    choose(screen, "checklistItemMenu", "rename");
    dialog = findDialog<ChecklistItemDialog>("checklistItemDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Rename Item");
    EXPECT_EQ(dialog->taskEdit()->text(), "Baths");
    QTest::keyClick(dialog->taskEdit(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(storedShape(), QStringList({"Kitchen", "Baths", "Windows", "Floors"}));
    // Clears away what the closed dialog left behind before the next one is looked up under the
    // same object name.
    settle();
    box(screen, "Baths")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box(screen, "Baths"), Qt::Key_F2); // the same from the keyboard
    dialog = findDialog<ChecklistItemDialog>("checklistItemDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->taskEdit()->setText("Bathrooms");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(storedShape(), QStringList({"Kitchen", "Bathrooms", "Windows", "Floors"}));
    // The item is looked up by its new name: the focus returns to the item that was renamed, not
    // to the top of the list.
    EXPECT_EQ(QApplication::focusWidget(), box(screen, "Bathrooms"));

    // Alt+Down and Alt+Up on a tick box move its item; the focus moves with it; orders are 0 to n-1.
    box(screen, "Kitchen")->setFocus(Qt::TabFocusReason);
    // "Kitchen" goes from place 0 to 1 and "Bathrooms" from 1 to 0.
    QTest::keyClick(box(screen, "Kitchen"), Qt::Key_Down, Qt::AltModifier);
    settle();
    EXPECT_EQ(storedShape(), QStringList({"Bathrooms", "Kitchen", "Windows", "Floors"}));
    EXPECT_EQ(QApplication::focusWidget(), box(screen, "Kitchen"));
    QTest::keyClick(box(screen, "Kitchen"), Qt::Key_Down, Qt::AltModifier);
    // Sent to whatever has the focus, with no settling in between. Down puts "Kitchen" below
    // "Windows" and Up brings it back; had the focus not followed the item, Up would not undo the
    // move and the list below would differ.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::AltModifier);
    settle();
    EXPECT_EQ(storedShape(), QStringList({"Bathrooms", "Kitchen", "Windows", "Floors"}));
    // The shapes hide the numbers themselves. Collected in shown order they must run from 0
    // without gaps or repeats, also after two quick moves.
    QList<int> orders;
    for (const ChecklistItem& item : checklistInOrder(stored().checklist))
        orders << item.order;
    EXPECT_EQ(orders, QList<int>({0, 1, 2, 3}));
    EXPECT_EQ(shownShape(screen), storedShape());

    // Delete asks first; "Cancel" keeps the item, "Remove" takes it away and renumbers the rest.
    QTest::keyClick(box(screen, "Kitchen"), Qt::Key_Delete);
    auto* confirm = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    // The question names the item in curly quotes, written here as escapes.
    EXPECT_EQ(confirm->message(), QString::fromUtf16(u"Remove \u201CKitchen\u201D from the checklist?"));
    QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
    // Delete on the keyboard followed by "Cancel" must leave the four items in the store.
    EXPECT_EQ(stored().checklist.size(), 4u);
    QTest::mouseClick(control<QToolButton>(screen, "Kitchen", "checklistItemMenuButton"), Qt::LeftButton);
    choose(screen, "checklistItemMenu", "remove");
    confirm = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    settle();
    // "Kitchen" stood at 1, so "Windows" moves from 2 to 1 and "Floors" from 3 to 2.
    EXPECT_EQ(storedShape(), QStringList({"Bathrooms", "Windows", "Floors"}));
    orders.clear();
    for (const ChecklistItem& item : checklistInOrder(stored().checklist))
        orders << item.order;
    EXPECT_EQ(orders, QList<int>({0, 1, 2}));

    // With the last item gone the section says so and still offers "Add item".
    Job emptied = stored();
    emptied.checklist.clear();
    providers.jobServiceProvider().update(emptied);
    // The write above goes past the list, and this reload is what brings it to the open page.
    providers.jobListProvider().refresh();
    EXPECT_TRUE(shownShape(screen).isEmpty());
    EXPECT_EQ(shownText(screen, "noChecklistItems"), "No checklist items yet");
    // With no items there is nothing to count, so the progress line is absent instead of reading
    // "0 of 0 done".
    EXPECT_EQ(shownText(screen, "checklistProgress"), "<absent>");
    EXPECT_NE(shownButton(screen, "addChecklistItemButton"), nullptr);
}

// Follows one job from Assigned through In Progress to Completed, then looks at a cancelled one.
// At each stage the page offers just the step that comes next.
TEST_F(JobChecklistTest, StartThenFinishRecordTheTimesAndShowTheTimeSpent)
{
    const Cleaner ben = providers.cleanerListProvider().add("Ben", "Brook");
    // Assigning a cleaner is what brings the job to "Assigned", the status the page is opened
    // with.
    providers.jobListProvider().assignCleaner(job.id, ben.id);
    JobDetailScreen* screen = open();
    EXPECT_EQ(shownText(screen, "jobStatusBannerText"), "Assigned");
    ASSERT_NE(shownButton(screen, "startJobButton"), nullptr);
    EXPECT_EQ(shownButton(screen, "finishJobButton"), nullptr);
    EXPECT_EQ(rowValue(screen, "Started"), "<absent>");

    // The start time is taken inside the page, so the test can only say that it is not earlier
    // than this moment.
    const DateTime before = DateTime::now();
    shownButton(screen, "startJobButton")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(shownButton(screen, "startJobButton"), Qt::Key_Space);
    settle();
    // A changeable copy, as the test moves its start back below and writes it again.
    Job started = stored();
    ASSERT_TRUE(started.actualStartTime.has_value());
    EXPECT_GE(*started.actualStartTime, before);
    EXPECT_EQ(started.status, JobStatus::inProgress);
    EXPECT_EQ(shownText(screen, "jobStatusBannerText"), "In Progress");
    EXPECT_EQ(rowValue(screen, "Started"), DateFormat::format(skeleton::jm, *started.actualStartTime));
    EXPECT_EQ(shownButton(screen, "startJobButton"), nullptr);
    ASSERT_NE(shownButton(screen, "finishJobButton"), nullptr);
    // The Start button that had the focus is gone, so the page hands the focus on and the keyboard
    // user can go straight to Finish.
    EXPECT_EQ(QApplication::focusWidget(), shownButton(screen, "finishJobButton")); // the next step

    // Two hours and a quarter on (the start moved back, as if the work had begun then).
    started.actualStartTime = started.actualStartTime->addSecs(-(2 * 3600 + 15 * 60));
    // The page is not told and still shows the later start. Finishing must build on the stored
    // record, or the moved start would be overwritten.
    storeQuietly(started);
    QTest::mouseClick(shownButton(screen, "finishJobButton"), Qt::LeftButton);
    const Job finished = stored();
    ASSERT_TRUE(finished.actualEndTime.has_value());
    EXPECT_EQ(finished.actualStartTime, started.actualStartTime); // the start as stored, not as shown
    EXPECT_EQ(finished.status, JobStatus::completed);
    // Both come from one moment; two separate readings of the clock could differ.
    EXPECT_EQ(finished.completedAt, finished.actualEndTime);
    EXPECT_EQ(shownText(screen, "jobStatusBannerText"), "Completed");
    EXPECT_EQ(rowValue(screen, "Time Spent"), "2h 15m");
    EXPECT_EQ(rowValue(screen, "Ended"), DateFormat::format(skeleton::jm, *finished.actualEndTime));
    EXPECT_EQ(shownButton(screen, "startJobButton"), nullptr);
    EXPECT_EQ(shownButton(screen, "finishJobButton"), nullptr);
    // Ticked for the picture below; nothing is checked after it.
    box(screen, "Baths")->click();
    saveShot(screen, "job_checklist_finished");

    // A cancelled job offers neither.
    const Job other = providers.jobListProvider().add(client.id, property.id, DateTime::fromLocal(2025, 1, 7, 9),
                                                      "09:00-11:00", ServiceType::standardClean, 2.0);
    // No cleaner and no start: the status alone is what keeps both buttons away on this job.
    providers.jobListProvider().updateStatus(other.id, JobStatus::cancelled);
    // Takes the first job's page off the navigator before the second job's page opens.
    navigator.pop();
    JobDetailScreen* cancelled = openPage<JobDetailScreen>(other.id, 600, 900);
    EXPECT_EQ(shownButton(cancelled, "startJobButton"), nullptr);
    EXPECT_EQ(shownButton(cancelled, "finishJobButton"), nullptr);
}

// The catalog asks 150 for 3 hours, which is 50 an hour. Work from 9:00 to 11:15 is 2.25 hours, so
// billing by the hours comes to 112.50.
TEST_F(JobChecklistTest, TheInvoiceOfAFinishedJobCanBillTheHoursWorked)
{
    providers.serviceCatalogServiceProvider().create("Standard Clean", "", 150.0, 3.0, 0);
    // The entry was made through the service, so the catalog list has to be reloaded to know it.
    providers.serviceCatalogProvider().refresh();
    Job worked = stored();
    worked.status = JobStatus::completed;
    worked.actualStartTime = DateTime::fromLocal(2025, 1, 6, 9, 0);
    worked.actualEndTime = DateTime::fromLocal(2025, 1, 6, 11, 15);
    worked.completedAt = worked.actualEndTime;
    // Fixed times written past the buttons make the hours exact; the list is reloaded next, before
    // the page opens.
    providers.jobServiceProvider().update(worked);
    providers.jobListProvider().refresh();
    JobDetailScreen* screen = open();

    QTest::mouseClick(shownButton(screen, "createInvoiceButton"), Qt::LeftButton);
    auto* dialog = findDialog<AddInvoiceDialog>("addInvoiceDialog");
    ASSERT_NE(dialog, nullptr);
    SegmentedControl* billing = dialog->billingChoice();
    ASSERT_NE(billing, nullptr);
    ASSERT_EQ(billing->count(), 2);
    const QString priceText = "Bill the catalog price ($150.00)";
    const QString hoursText = QString::fromUtf16(u"Bill actual hours (2.25 h \u00D7 $50.00/h = $112.50)");
    // The segments carry short texts, while their accessible names give the full sentence with the
    // figures. The chosen sentence is also shown in the detail line.
    EXPECT_EQ(billing->segment(0)->text(), "Catalog price");
    EXPECT_EQ(billing->segment(0)->accessibleName(), priceText);
    EXPECT_EQ(billing->segment(1)->text(), "Actual hours");
    EXPECT_EQ(billing->segment(1)->accessibleName(), hoursText);
    // The catalog price is the starting choice; billing by the hours has to be picked.
    EXPECT_EQ(billing->currentIndex(), 0);
    EXPECT_EQ(dialog->billingDetail()->text(), priceText);
    EXPECT_EQ(dialog->amountEdit()->text(), "150.00");
    EXPECT_EQ(dialog->descriptionEdit()->text(), "Standard Clean");

    // A choice fills in the amount and the description together, and the tax and total follow from
    // the new amount.
    QTest::mouseClick(billing->segment(1), Qt::LeftButton);
    EXPECT_EQ(dialog->billingDetail()->text(), hoursText);
    EXPECT_EQ(dialog->amountEdit()->text(), "112.50");
    EXPECT_EQ(dialog->descriptionEdit()->text(), QString::fromUtf16(u"Standard Clean \u2014 2.25 h"));
    // 112.50 x 0.055 = 6.1875, rounded up to the cent before it is added.
    EXPECT_EQ(dialog->totalLabel()->text(), "Total: $118.69"); // 5.5 % tax: $6.19
    if (qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS"))
        dialog->grab().save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/invoice_from_hours.png");
    // Back and forth from the keyboard: Space on a segment chooses it.
    billing->segment(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(billing->segment(0), Qt::Key_Space);
    // Going back restores the price and also drops the hours from the description, so nothing of
    // the other choice stays behind.
    EXPECT_EQ(dialog->amountEdit()->text(), "150.00");
    EXPECT_EQ(dialog->descriptionEdit()->text(), "Standard Clean");
    EXPECT_EQ(dialog->billingDetail()->text(), priceText);
    // Set from code this time. The invoice checked below shows that this fills the fields just as
    // a click does.
    billing->setCurrentIndex(1);
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);

    const std::vector<Invoice> invoices = providers.invoiceServiceProvider().getAll();
    ASSERT_EQ(invoices.size(), 1u);
    // Made from the job's page, so the invoice carries the job's id.
    EXPECT_EQ(invoices[0].jobId, std::optional<QString>(job.id));
    // The subtotal is the amount before tax; 112.5 has an exact binary form, so a plain comparison
    // will do.
    EXPECT_EQ(invoices[0].subtotal, 112.5);
    ASSERT_EQ(invoices[0].lineItems.size(), 1u);
    EXPECT_EQ(invoices[0].lineItems[0].description, QString::fromUtf16(u"Standard Clean \u2014 2.25 h"));
}

// The counterpart of the test above: without a start and an end there are no hours to multiply, so
// no choice may be offered.
TEST_F(JobChecklistTest, ACompletedJobWithoutItsTimesIsBilledAtTheCatalogPriceOnly)
{
    providers.serviceCatalogServiceProvider().create("Standard Clean", "", 150.0, 3.0, 0);
    providers.serviceCatalogProvider().refresh();
    // Sets the status alone, as when a job is marked completed without Start and Finish having
    // been used.
    providers.jobListProvider().updateStatus(job.id, JobStatus::completed);
    JobDetailScreen* screen = open();
    QTest::mouseClick(shownButton(screen, "createInvoiceButton"), Qt::LeftButton);
    auto* dialog = findDialog<AddInvoiceDialog>("addInvoiceDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->billingChoice(), nullptr);
    // The control is not built at all, rather than built and hidden.
    EXPECT_EQ(dialog->findChild<SegmentedControl*>(), nullptr);
    EXPECT_EQ(dialog->amountEdit()->text(), "150.00");
}

// The default checklist of a catalog entry: edited in the service dialog, and the list new jobs start
// with, whether booked or scheduled.
class DefaultChecklistTest : public test::ScreenFixture {
protected:
    // Unlike the checklist tests above, no job is added, so the tests can count jobs from zero.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        addClientAndHome();
    }
    // Adds the order number to each task, as in "Ovens:0". That shows a job made from a template
    // is numbered from 0, and a "+" would give away an item that starts ticked.
    static QStringList tasks(const Job& job)
    {
        QStringList out;
        for (const ChecklistItem& item : checklistInOrder(job.checklist))
            out << item.task + (item.completed ? "+" : "") + ":" + QString::number(item.order);
        return out;
    }
};

// Goes through a new entry, a changed one and an emptied one, each saved from the dialog.
TEST_F(DefaultChecklistTest, TheServiceDialogEditsTheTasksOnePerLine)
{
    auto* services = new ServicesScreen(providers);
    showRoot(services, 700, 800);

    // A new service: blank lines and blanks around a task are dropped.
    QTest::mouseClick(services->addButton(), Qt::LeftButton);
    auto* dialog = findDialog<ServiceDialog>("serviceDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->nameEdit()->setText("Deep Clean");
    dialog->priceEdit()->setText("200");
    dialog->hoursEdit()->setText("4");
    dialog->checklistEdit()->setFocus();
    QTest::keyClicks(dialog->checklistEdit(), "  Ovens ");
    QTest::keyClick(dialog->checklistEdit(), Qt::Key_Return); // a new line, not a save
    QTest::keyClick(dialog->checklistEdit(), Qt::Key_Return);
    // The field now holds "  Ovens ", an empty line and "Baseboards"; two clean tasks are to come
    // out of it.
    QTest::keyClicks(dialog->checklistEdit(), "Baseboards");
    EXPECT_TRUE(dialog->isVisible());
    if (qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS"))
        dialog->grab().save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/service_dialog_checklist.png");
    // Plain Enter is taken by the field for new lines, so saving from within it needs Ctrl.
    QTest::keyClick(dialog->checklistEdit(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(providers.serviceCatalogProvider().state().size(), 1u);
    // A copy, used for its id after later edits have changed the entry in the list.
    const CatalogService deep = *providers.serviceCatalogProvider().state().front();
    EXPECT_EQ(deep.defaultChecklist, QStringList({"Ovens", "Baseboards"}));
    settle();

    // Editing shows them one per line; emptying the field removes the key from the stored entry.
    services->showEditDialog(deep.id);
    dialog = findDialog<ServiceDialog>("serviceDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->checklistEdit()->toPlainText(), "Ovens\nBaseboards");
    dialog->checklistEdit()->setPlainText("Ovens\nBaseboards\nFridge");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // No refresh() in the test: saving from the dialog has to bring the catalog list up to date
    // itself.
    EXPECT_EQ(providers.serviceCatalogProvider().find(deep.id)->defaultChecklist,
              QStringList({"Ovens", "Baseboards", "Fridge"}));
    settle();
    services->showEditDialog(deep.id);
    dialog = findDialog<ServiceDialog>("serviceDialog");
    ASSERT_NE(dialog, nullptr);
    // A blank and a line break hold no task, so this counts as an emptied list.
    dialog->checklistEdit()->setPlainText(" \n");
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // Reads the raw record, because that is where a missing key can be told from one that holds an
    // empty list.
    const std::optional<RecordMap> map = temp.store().get("service_catalog", deep.id);
    ASSERT_TRUE(map.has_value());
    EXPECT_FALSE(map->contains("defaultChecklist"));
}

// Two ways to make a job, the booking screen and the scheduling dialog, have to copy the same
// template.
TEST_F(DefaultChecklistTest, BookedAndScheduledJobsStartFromTheirServicesChecklist)
{
    const CatalogService deep =
        providers.serviceCatalogServiceProvider().create("Deep Clean", "", 200.0, 4.0, 0, {"Ovens", "Baseboards"});
    providers.serviceCatalogServiceProvider().create("Regular Clean", "", 120.0, 2.0, 1);
    providers.serviceCatalogProvider().refresh();

    // Booking: the chosen entry's tasks.
    const DateTime now = DateTime::fromLocal(2025, 1, 5, 14);
    // The clock is fixed at 2 pm on 5 January 2025, so the booking does not depend on the day the
    // test runs.
    auto* booking = new BookingScreen(providers, navigator, {.clock = [now] { return now; }});
    showRoot(booking, 900, 900);
    booking->clientCombo()->setCurrentIndex(booking->clientCombo()->findData(client.id));
    // setCurrentIndex() does not send activated(), which Qt keeps for choices made by the user, so
    // the test sends it by hand. The same goes for the property below.
    Q_EMIT booking->clientCombo()->activated(booking->clientCombo()->currentIndex());
    booking->propertyCombo()->setCurrentIndex(booking->propertyCombo()->findData(property.id));
    Q_EMIT booking->propertyCombo()->activated(booking->propertyCombo()->currentIndex());
    ASSERT_TRUE(booking->chooseService(deep.id));
    ASSERT_TRUE(booking->submitButton()->isEnabled());
    QTest::mouseClick(booking->submitButton(), Qt::LeftButton);
    std::vector<Job> jobs = providers.jobServiceProvider().getAll();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(tasks(jobs[0]), QStringList({"Ovens:0", "Baseboards:1"}));
    // Kept so that newest() can pass over this job: both deep cleans carry the same service type.
    const QString booked = jobs[0].id;

    // The scheduling dialog: the tasks of the service type's entry; a type without tasks starts empty.
    const auto schedule = [&](ServiceType type) {
        openAddJob(providers, navigator.window());
        auto* dialog = findDialog<AddJobDialog>("addJobDialog");
        // A failed ASSERT leaves this lambda and not the whole test; the checks after each call
        // then report the job that was not made.
        ASSERT_NE(dialog, nullptr);
        dialog->clientBox()->setCurrentIndex(dialog->clientBox()->findData(client.id));
        dialog->propertyBox()->setCurrentIndex(dialog->propertyBox()->findData(property.id));
        // The box stores the service type as an int, so the value looked for has to be cast the
        // same way.
        dialog->serviceTypeBox()->setCurrentIndex(dialog->serviceTypeBox()->findData(static_cast<int>(type)));
        QTest::mouseClick(dialog->scheduleButton(), Qt::LeftButton);
        settle();
    };
    // Does not compare dates: it returns the first deep clean that is not the booked one, which is
    // enough while there are just two. With none found it returns an empty Job, and the caller
    // checks for the empty id.
    const auto newest = [&] {
        for (const Job& j : providers.jobServiceProvider().getAll())
            if (j.id != booked && j.serviceType == ServiceType::deepClean)
                return j;
        return Job{};
    };
    schedule(ServiceType::deepClean);
    const Job scheduled = newest();
    ASSERT_FALSE(scheduled.id.isEmpty());
    EXPECT_EQ(tasks(scheduled), QStringList({"Ovens:0", "Baseboards:1"}));
    // `jobs` still holds the list read after booking, so jobs[0] is the booked job. Both share the
    // template's tasks but not the identity of the items.
    EXPECT_NE(scheduled.checklist[0].id, jobs[0].checklist[0].id); // ids of its own
    schedule(ServiceType::standardClean);
    jobs = providers.jobServiceProvider().getAll();
    // The booked deep clean, the scheduled one and the standard clean. The count makes sure that
    // the last one exists, as the loop below would pass without checking anything if it did not.
    ASSERT_EQ(jobs.size(), 3u);
    for (const Job& j : jobs)
        if (j.serviceType == ServiceType::standardClean)
            EXPECT_TRUE(j.checklist.empty());
}

} // namespace
} // namespace brightwick
