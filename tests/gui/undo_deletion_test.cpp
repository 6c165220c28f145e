// Undoing a deletion from the screens: every kind of deletion says "Deleted ..." with "Undo" for ten
// seconds, Undo (or Ctrl+Z while the bar shows) puts back exactly what went (the stored JSON apart from
// "updatedAt") and withdraws the deletion markers, and after the ten seconds neither does anything.
#include <QCheckBox>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

#include <functional>
#include <map>

#include "support/manual_timer_gui.h"
#include "support/screen_fixture_gui.h"
#include "ui/screens/cleaners_screen.h"
#include "ui/screens/client_detail_screen.h"
#include "ui/screens/invoice_detail_screen.h"
#include "ui/screens/invoices_screen.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/screens/properties_screen.h"
#include "ui/screens/series_detail_screen.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/panel_button.h"
#include "views/card_rows.h"

namespace brightwick::test {
namespace {

using namespace std::chrono_literals;
using Key = std::pair<QString, QString>; // collection, id

// Takes each kind of deletion through its own screen and dialog, then undoes it and compares the
// stored records. The fixture stores a linked client, property, job, note, invoice with one
// payment, and cleaner, and puts the bar's timing under a hand-moved clock. A table of cases says
// which records go and how to remove them; one shared routine reads the store before, during and
// after, so a case passes only if the undo brings back what it took. Later tests cover a series
// with its visits, the end of the ten seconds, and an undo that fails.
class UndoDeletionTest : public ScreenFixture {
protected:
    // The order matters: the clock is in place before any bar can show, and each record is added
    // after those whose ids it uses.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        TimerSource::install(&navigator, &timers);
        addClientAndHome();
        job = providers.jobListProvider().add(client.id, property.id, DateTime::fromLocal(2026, 5, 4, 9), "09:00",
                                              ServiceType::deepClean, 2.0);
        note = providers.noteListProvider().add(client.id, "Gate code 1234");
        // One line of 1 x 120.0 gives the total of 120.0; the payment of 50.0 below therefore
        // leaves the invoice partly paid.
        invoice = providers.invoiceListProvider().add(client.id, DateTime::fromLocal(2026, 6, 1),
                                                      {{.id = "li-1",
                                                        .description = "Deep clean",
                                                        .quantity = 1,
                                                        .unitPrice = 120.0,
                                                        .total = 120.0,
                                                        .order = 0}},
                                                      120.0, 0.0, 120.0, job.id);
        // Sent before the payment is added, because the payment case expects this status once the
        // payment is deleted.
        providers.invoiceListProvider().updateStatus(invoice.id, InvoiceStatus::sent);
        providers.invoiceListProvider().addPayment(
            invoice.id,
            {.amount = 50.0, .paymentMethod = PaymentMethod::cash, .receivedAt = DateTime::fromLocal(2026, 5, 5)});
        // Read again because the copy from add() has neither the status nor the payment.
        invoice = *providers.invoiceServiceProvider().getById(invoice.id);
        cleaner = providers.cleanerListProvider().add("Cara", "Jones", "cara@example.com", "555-0101", 25.0);
    }
    // The navigator belongs to the base and outlives `timers`, a member of this class, so it must
    // let go of the pointer before the members are destroyed.
    void TearDown() override
    {
        ScreenFixture::TearDown();
        TimerSource::install(&navigator, nullptr);
    }

    // Keys without a stored record are left out, so the size of the result tells how many of them
    // exist.
    std::map<Key, std::string> storedTexts(const std::vector<Key>& keys)
    {
        std::map<Key, std::string> out;
        for (const Key& key : keys)
            if (auto text = temp.store().getText(key.first, key.second))
                out[key] = *text;
        return out;
    }
    // Drops the fields an undo may change, so that the rest can be compared for equality.
    static RecordMap withoutStamp(const std::string& text)
    {
        RecordMap map = StorageService::decode(text);
        map.erase("updatedAt");
        map.erase("restoredPaymentIds"); // the payment's undo is remembered in its invoice
        return map;
    }
    // Expects the dialog to be open already, so whatever asks the question must return without
    // waiting for the answer. A failed ASSERT leaves only this function; the caller has to check
    // for it.
    static void confirm(const QString& title, bool cascade = false)
    {
        auto* dialog = findDialog<ConfirmDialog>("confirmDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), title);
        if (cascade) {
            // Ticked before the confirm button is clicked; the client case counts on the notes,
            // jobs and properties going too.
            auto* box = dialog->findChild<QCheckBox*>("deleteClientCascade");
            ASSERT_NE(box, nullptr);
            box->setChecked(true);
        }
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }
    // Looked up afresh each time: after an undo the current bar has a new text, and after the ten
    // seconds there is none.
    MessageBar* bar() { return MessageBar::current(&navigator); }

    ManualTimerSource timers;
    Job job;
    Note note;
    Invoice invoice;
    Cleaner cleaner;
};

// Declared ahead because the functions in Case take it by reference before it is defined.
class UndoEachKind;

struct Case {
    // Shown in failure messages, and compared in run(), where "payment" gets its exception.
    const char* name;
    // The same words are expected after "Restored " once the undo is done.
    QString barText; // after "Deleted "
    // What goes; for a payment, its invoice (changed, not deleted).
    std::function<std::vector<Key>(UndoEachKind&)> records;
    std::function<void(UndoEachKind&)> remove;
};

// The cases take this class, not its base: their lambdas are written inside it and may reach the
// inherited protected members only through an object of this type.
class UndoEachKind : public UndoDeletionTest {
protected:
    // Deletes through the screen, checks what went and the bar, then undoes by `undo` and checks that the
    // very records are back and their markers gone.
    void run(const Case& c, const std::function<void(MessageBar*)>& undo)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Key> keys = c.records(*this);
        const std::map<Key, std::string> before = storedTexts(keys);
        // A record missing from the start would drop out of `before`, and the loops below would
        // never check it.
        ASSERT_EQ(before.size(), keys.size());
        c.remove(*this);
        // A failed ASSERT in `remove` or in confirm() ends only that function, so the failure has
        // to be passed on here.
        if (::testing::Test::HasFatalFailure())
            return;
        const std::map<Key, std::string> during = storedTexts(keys);
        // Deleting a payment rewrites its invoice, which stays in the store; every other case must
        // leave none of its records.
        for (const auto& [key, text] : before)
            if (key.first != "invoices" || QString(c.name) != "payment")
                EXPECT_FALSE(during.contains(key)) << key.second.toStdString();
        MessageBar* shown = bar();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), "Deleted " + c.barText);
        ASSERT_NE(shown->actionButton(), nullptr);
        EXPECT_EQ(shown->actionButton()->text(), "Undo");
        EXPECT_EQ(shown->duration(), 10s);

        undo(shown);
        const std::map<Key, std::string> after = storedTexts(keys);
        for (const auto& [key, text] : before) {
            SCOPED_TRACE(key.first.toStdString() + "/" + key.second.toStdString());
            ASSERT_TRUE(after.contains(key));
            EXPECT_EQ(withoutStamp(after.at(key)), withoutStamp(text));
            // The restored record must carry a strictly later stamp than the one deleted, so that
            // it counts as the newer of the two.
            EXPECT_GT(*json::recordStamp(StorageService::decode(after.at(key))),
                      *json::recordStamp(StorageService::decode(text)));
            EXPECT_FALSE(temp.store().deletionTime(key.first, key.second));
        }
        // Counts markers in the whole store, so one left on a record outside `keys` is caught as
        // well.
        EXPECT_EQ(temp.store().deletionCount(), 0u);
        // The lists show them again.
        for (const auto& [key, text] : before)
            if (key.first == "clients")
                EXPECT_NE(providers.clientListProvider().find(key.second), nullptr);
        // Checked in every case, including those that never touch the job.
        EXPECT_NE(providers.jobListProvider().find(job.id), nullptr);
        ASSERT_NE(bar(), nullptr);
        EXPECT_EQ(bar()->text(), "Restored " + c.barText);
    }

    // Call it after SetUp(): the job and invoice numbers are copied into the bar texts here, while
    // the ids are read when a case runs. The client case stays first, as the Ctrl+Z test takes the
    // front one.
    std::vector<Case> cases()
    {
        return {
            {"client", "client Ada Lovelace",
             [](UndoEachKind& t) {
                 // The invoice is not listed, because deleting the client with the box ticked
                 // keeps it.
                 return std::vector<Key>{
                     {"clients", t.client.id}, {"notes", t.note.id}, {"jobs", t.job.id}, {"properties", t.property.id}};
             },
             [](UndoEachKind& t) {
                 auto* screen = t.openPage<ClientDetailScreen>(t.client.id, 1000, 760);
                 QTest::mouseClick(screen->deleteButton(), Qt::LeftButton);
                 confirm("Delete Client?", true);
                 EXPECT_EQ(t.navigator.depth(), 0); // back below the page, where the bar shows
                 EXPECT_NE(t.providers.invoiceListProvider().find(t.invoice.id), nullptr); // invoices are kept
             }},
            {"property", "property Home",
             [](UndoEachKind& t) {
                 return std::vector<Key>{{"properties", t.property.id}};
             },
             [](UndoEachKind& t) {
                 auto* screen = new PropertiesScreen(t.providers, t.navigator);
                 t.showRoot(screen, 1000, 760);
                 screen->askDelete(t.property.id);
                 confirm("Delete Property?");
             }},
            {"job", "job " + job.jobNumber,
             [](UndoEachKind& t) {
                 return std::vector<Key>{{"jobs", t.job.id}};
             },
             [](UndoEachKind& t) {
                 // The comma first shows an empty root page and then opens the job on top of it,
                 // so the depth is back at 0 when the deletion closes the job's page.
                 auto* screen = qobject_cast<JobDetailScreen*>(
                     (t.showRoot(new QWidget, 1000, 760), JobDetailScreen::open(t.providers, t.navigator, t.job.id))
                         ->content());
                 ASSERT_NE(screen, nullptr);
                 QTest::mouseClick(screen->deleteButton(), Qt::LeftButton);
                 confirm("Delete Job?");
                 EXPECT_EQ(t.navigator.depth(), 0);
             }},
            {"invoice", "invoice " + invoice.invoiceNumber,
             [](UndoEachKind& t) {
                 return std::vector<Key>{{"invoices", t.invoice.id}};
             },
             [](UndoEachKind& t) {
                 auto* screen = new InvoicesScreen(t.providers, t.navigator);
                 t.showRoot(screen, 1000, 760);
                 // The fixture's only invoice is row 0. Its menu button is found by a rectangle
                 // within the row, so the click goes to the list's viewport at that point.
                 const QRect row = screen->listView()->visualRect(screen->model()->index(0, 0));
                 QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {},
                                   InvoiceCardDelegate::menuButtonRect(row).center());
                 choose(screen, "invoiceRowMenu", "delete");
                 confirm("Delete Invoice?");
             }},
            {"cleaner", "cleaner Cara Jones",
             [](UndoEachKind& t) {
                 return std::vector<Key>{{"cleaners", t.cleaner.id}};
             },
             [](UndoEachKind& t) {
                 auto* screen = new CleanersScreen(t.providers, t.navigator);
                 t.showRoot(screen, 1000, 760);
                 screen->askDelete(t.cleaner.id);
                 confirm("Delete Cleaner?");
             }},
            {"note", "note",
             [](UndoEachKind& t) {
                 return std::vector<Key>{{"notes", t.note.id}};
             },
             [](UndoEachKind& t) {
                 auto* screen = t.openPage<ClientDetailScreen>(t.client.id, 1000, 760);
                 screen->askDeleteNote(t.note.id);
                 confirm("Delete Note?");
             }},
            {"payment", "payment of $50.00",
             [](UndoEachKind& t) {
                 return std::vector<Key>{{"invoices", t.invoice.id}};
             },
             [](UndoEachKind& t) {
                 auto* screen = t.openPage<InvoiceDetailScreen>(t.invoice.id, 1000, 760);
                 screen->paymentsList()->activate(screen->paymentsModel()->index(0, 0), 1);
                 confirm("Delete Payment?");
                 // Read from the store, since `t.invoice` still holds the copy with the payment.
                 const Invoice now = *t.providers.invoiceServiceProvider().getById(t.invoice.id);
                 EXPECT_TRUE(now.payments.empty());
                 EXPECT_EQ(now.status, InvoiceStatus::sent);
             }},
        };
    }
};

// All cases share one set of records, so each needs the undo before it to have worked.
TEST_F(UndoEachKind, UndoPutsBackExactlyWhatEachDeletionRemoved)
{
    for (const Case& c : cases()) {
        run(c, [](MessageBar* shown) { QTest::mouseClick(shown->actionButton(), Qt::LeftButton); });
        navigator.setRoot(new QWidget); // the next case starts on its own page
    }
}

TEST_F(UndoEachKind, CtrlZUndoesWhileTheBarShows)
{
    const Case c = cases().front();
    run(c, [this](MessageBar* shown) {
        ASSERT_NE(shown->shortcut(), nullptr);
        EXPECT_EQ(shown->shortcut()->key(), QKeySequence(QKeySequence::Undo));
        // A shortcut fires only in the active window, so the key waits for the activation.
        navigator.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
        QTest::keyClick(&navigator, Qt::Key_Z, Qt::ControlModifier);
    });
}

TEST_F(UndoDeletionTest, ASeriesComesBackWithItsVisits)
{
    RecurringSeries weekly;
    weekly.clientId = client.id;
    weekly.propertyId = property.id;
    weekly.scheduledTime = "10:00-12:00";
    const QDate today = DateTime::now().toLocal().date();
    // The rule's only weekday is today's and the series starts today: on a Wednesday that is {3},
    // so no visit lies in the past.
    weekly.rule.weekdays = {today.dayOfWeek()};
    weekly.startDate = today;
    const RecurringSeries series = providers.seriesListProvider().add(weekly, today);
    std::vector<Key> keys{{"recurring_jobs", series.id}};
    for (const JobPtr& visit : providers.jobListProvider().state())
        if (visit->recurringJobId == series.id)
            keys.emplace_back("jobs", visit->id);
    // The series and at least two visits, so that the undo has several jobs to bring back.
    ASSERT_GT(keys.size(), 2u);
    const std::map<Key, std::string> before = storedTexts(keys);

    showRoot(new QWidget, 1000, 760);
    QWidget* page = SeriesDetailScreen::open(providers, navigator, series.id)->content();
    auto* remove = page->findChild<PanelButton*>("deleteSeriesButton");
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    confirm("Delete Series?");
    EXPECT_TRUE(storedTexts(keys).empty());
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->text(), "Deleted series");
    QTest::mouseClick(bar()->actionButton(), Qt::LeftButton);
    const std::map<Key, std::string> after = storedTexts(keys);
    // Both maps are built from the same keys, so equal sizes mean equal keys and at() below cannot
    // throw.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [key, text] : before)
        EXPECT_EQ(withoutStamp(after.at(key)), withoutStamp(text)) << key.second.toStdString();
    EXPECT_EQ(temp.store().deletionCount(), 0u);
    EXPECT_NE(providers.seriesListProvider().find(series.id), nullptr);

    // Ending it: the coming visits go, and Undo puts them and the series as it was back.
    QWidget* again = SeriesDetailScreen::open(providers, navigator, series.id)->content();
    auto* end = again->findChild<PanelButton*>("endSeriesButton");
    ASSERT_NE(end, nullptr);
    QTest::mouseClick(end, Qt::LeftButton);
    confirm("End Series?");
    // No visit is earlier than today, so all of them count as coming and go.
    EXPECT_EQ(storedTexts(keys).size(), 1u); // the series alone
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->text(), "Deleted the series' coming visits");
    QTest::mouseClick(bar()->actionButton(), Qt::LeftButton);
    const std::map<Key, std::string> back = storedTexts(keys);
    ASSERT_EQ(back.size(), before.size());
    // The series is compared too, not just its visits, against the texts from before the first
    // deletion.
    for (const auto& [key, text] : before)
        EXPECT_EQ(withoutStamp(back.at(key)), withoutStamp(text)) << key.second.toStdString();
}

TEST_F(UndoDeletionTest, TheBarGoesAfterTenSecondsAndCtrlZThenDoesNothing)
{
    auto* screen = new CleanersScreen(providers, navigator);
    showRoot(screen, 1000, 760);
    screen->askDelete(cleaner.id);
    confirm("Delete Cleaner?");
    ASSERT_NE(bar(), nullptr);
    // One millisecond short of the ten seconds: the bar must still show, and the next step of 1 ms
    // must end it.
    timers.advance(9999ms);
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible());
    timers.advance(1ms);
    EXPECT_EQ(bar(), nullptr);
    // Carries out pending deleteLater() calls now, so that no closed bar's shortcut is still there
    // when the key arrives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    navigator.activateWindow();
    // Without an active window the key would do nothing anyway, and the checks below would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    QTest::keyClick(&navigator, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(temp.store().getText("cleaners", cleaner.id));
    // The marker stays as well: the late key neither restores the cleaner nor withdraws the
    // deletion.
    EXPECT_TRUE(temp.store().deletionTime("cleaners", cleaner.id));
}

TEST_F(UndoDeletionTest, AnUndoThatCannotBeDoneIsSaid)
{
    auto* page = openPage<InvoiceDetailScreen>(invoice.id, 1000, 760);
    page->paymentsList()->activate(page->paymentsModel()->index(0, 0), 1);
    confirm("Delete Payment?");
    ASSERT_NE(bar(), nullptr);
    // Taken while the payment's bar shows, so the click comes after the invoice has gone.
    QPushButton* undo = bar()->actionButton();
    // The invoice goes meanwhile (another device's deletion arriving by sync).
    providers.invoiceServiceProvider().remove(invoice.id);
    QTest::mouseClick(undo, Qt::LeftButton);
    ASSERT_NE(bar(), nullptr);
    // The payment has no invoice to return to, so the bar must give the reason instead of
    // "Restored".
    EXPECT_EQ(bar()->text(), "Undo failed: The invoice of this payment was deleted");
}

} // namespace
} // namespace brightwick::test
