// The UI kit driven as a user would: message bars and their lifetime, the navigator's back control,
// dialogs that answer through callbacks, controls that carry values, and text that follows the scale.
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "core/theme/theme_families.h"
#include "support/manual_timer_gui.h"
#include "ui/widgets/calendar_view.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/choice_controls.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/list_screen_frame.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/picker_dialogs.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"

using namespace brightwick;
using namespace std::chrono_literals;

namespace {

// A shown window with one child "screen" that asks for messages; its timers run on a test clock.
struct Window {
    Window()
    {
        // Installed before any message bar exists, so bars shown in this window count on the
        // manual clock and move only with advance().
        TimerSource::install(&window, &timers);
        window.resize(800, 600);
        auto* layout = new QVBoxLayout(&window);
        screen = new QWidget;
        layout->addWidget(screen);
        window.show();
        // Visibility and geometry checks need a window that is really on screen. ASSERT cannot be
        // used in a constructor, so a failure here is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Declared before `window` and so destroyed after it: widgets that go with the window can
    // still reach their timer source.
    test::ManualTimerSource timers;
    QWidget window;
    // Owned by `window` through its layout. A test may delete it early, but must not use it after
    // that.
    QWidget* screen;
};

// Objects released with deleteLater() go when control returns to the event loop, and a plain
// processEvents() in a test body does not delete them. This delivers those deletions for all
// objects, so a QPointer can be checked right after.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Dialogs are top-level widgets, so they are looked up by type and name among all of those. Hidden
// ones are skipped: a dialog that was answered but not yet deleted does not count. Gives null when
// nothing matches.
template <typename T> T* findDialog(const char* objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<T*>(w); d != nullptr && d->objectName() == objectName && d->isVisible())
            return d;
    }
    return nullptr;
}

} // namespace

TEST(MessageBar, ShowsAtTheBottomForItsDurationThenCloses)
{
    Window w;
    // Held in a QPointer because the bar deletes itself; the pointer turns null when it does.
    QPointer<MessageBar> bar = MessageBar::show(w.screen, "Client saved");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->duration(), 4000ms);
    EXPECT_EQ(bar->text(), "Client saved");
    // Lets the bar's layout and placement settle before its geometry is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    // The bar is a child of the window, not of the screen that asked, so its geometry is in window
    // coordinates: in a 600 px high window its top must lie below 300.
    EXPECT_EQ(bar->parentWidget(), &w.window);
    EXPECT_GT(bar->geometry().top(), w.window.height() / 2);
    EXPECT_LE(bar->geometry().bottom(), w.window.height());
    EXPECT_EQ(MessageBar::current(w.screen), bar);
    // Four seconds on the window's clock, not one millisecond less.
    w.timers.advance(3999ms);
    // Flushed before the check, so a bar that had closed too early would already be null here.
    flushDeletes();
    ASSERT_FALSE(bar.isNull());
    EXPECT_TRUE(bar->isVisible());

    // A new bar replaces the one on screen, and runs its own duration.
    QPointer<MessageBar> shortBar = MessageBar::show(w.screen, "Copied", 30ms);
    // The clock has not moved since 3999 ms, so the first bar still had 1 ms to run: it goes
    // because it was replaced, not because its time was up.
    flushDeletes();
    EXPECT_TRUE(bar.isNull());
    EXPECT_EQ(MessageBar::current(w.screen), shortBar.data());
    // 29 ms and then 1 ms test both sides of the 30 ms limit.
    w.timers.advance(29ms);
    flushDeletes();
    EXPECT_FALSE(shortBar.isNull());
    w.timers.advance(1ms);
    flushDeletes();
    EXPECT_TRUE(shortBar.isNull());
    EXPECT_EQ(MessageBar::current(w.screen), nullptr);
    // Neither the replaced bar nor the expired one leaves a timer running.
    EXPECT_EQ(w.timers.activeCount(), 0);
}

TEST(MessageBar, IsShownOnlyWhileTheScreenThatAskedIsShown)
{
    Window w;
    // No screen to ask for it means no bar: null is returned, not an error.
    EXPECT_EQ(MessageBar::show(nullptr, "x"), nullptr);
    QWidget hiddenWindow;
    // Its window is never shown, so this screen is not visible and gets no bar.
    auto* hiddenScreen = new QWidget(&hiddenWindow);
    EXPECT_EQ(MessageBar::show(hiddenScreen, "x"), nullptr);

    QPointer<MessageBar> bar = MessageBar::show(w.screen, "Invoice sent");
    ASSERT_TRUE(bar);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar->isVisible());
    // A page above the screen hides it, and the bar with it; it returns with the screen.
    w.screen->hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    w.screen->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    // A screen that goes takes its bar with it.
    delete w.screen;
    // The bar belongs to the window, so Qt's parent ownership alone would leave it alive. It goes
    // by a deferred delete, hence the flush.
    flushDeletes();
    EXPECT_TRUE(bar.isNull());
}

TEST(MessageBar, PersistentBarStaysUntilItsActionOrDismiss)
{
    Window w;
    int runs = 0;
    QPointer<MessageBar> bar = MessageBar::showPersistent(
        w.screen, "Update available: v2.0", "Download", [&] { ++runs; }, 20ms);
    ASSERT_TRUE(bar);
    QCoreApplication::processEvents();
    // The bar asked for 20 ms, so the clock passes that limit 3000 times over.
    w.timers.advance(60s); // far past its nominal duration
    flushDeletes();
    ASSERT_FALSE(bar.isNull());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->actionButton()->accessibleName(), "Download");
    // One click both runs the action and closes the bar.
    QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    flushDeletes();
    EXPECT_TRUE(bar.isNull());

    bar = MessageBar::showPersistent(w.screen, "Update available: v2.0", "Download", [&] { ++runs; });
    ASSERT_TRUE(bar);
    // Dismissing closes the bar without the action, so the count below stays at 1 from the first
    // bar.
    QTest::mouseClick(bar->dismissButton(), Qt::LeftButton);
    flushDeletes();
    EXPECT_TRUE(bar.isNull());
    EXPECT_EQ(runs, 1);
}

TEST(Navigator, PushesPagesWithABackControlAndPopsThem)
{
    // Shown as a window of its own. The root page is not counted in depth(), so depth 0 means the
    // root is on top.
    Navigator navigator;
    auto* root = new QWidget;
    navigator.setRoot(root);
    navigator.resize(600, 400);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    // Nothing lies above the root, so there is nothing to pop. This comes before the spy and adds
    // nothing to its count.
    EXPECT_FALSE(navigator.pop());

    QSignalSpy popped(&navigator, &Navigator::popped);
    QPointer<QWidget> detail = new QWidget;
    // The pushed widget is wrapped in a NavigatorPage that carries the title and back button, so
    // the current widget is the page, not `detail`.
    NavigatorPage* page = navigator.push(detail, "Job Details");
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.currentWidget(), page);
    EXPECT_EQ(page->title(), "Job Details");
    EXPECT_TRUE(detail->isVisible());
    EXPECT_FALSE(root->isVisible());
    // The navigator can be found from a widget deep inside a page, without passing it down.
    EXPECT_EQ(Navigator::of(detail), &navigator);
    auto* edit = new QToolButton;
    page->addAction(edit);
    EXPECT_TRUE(edit->isVisibleTo(page)); // at once, not on the next turn of the event loop

    QPointer<QWidget> confirmation = new QWidget;
    navigator.push(confirmation, "Booking Confirmed");
    EXPECT_EQ(navigator.depth(), 2);
    // Escape takes off the top page only; `detail` shows again.
    QTest::keyClick(&navigator, Qt::Key_Escape);
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_TRUE(detail->isVisible());

    QToolButton* back = page->backButton();
    EXPECT_EQ(back->objectName(), "navigatorBackButton");
    EXPECT_EQ(back->accessibleName(), "Back");
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(navigator.depth(), 0);
    EXPECT_EQ(navigator.currentWidget(), root);
    EXPECT_TRUE(root->isVisible());
    // One for Escape and one for the back button.
    EXPECT_EQ(popped.count(), 2);
    // Popped pages are deleted later, not inside the pop: a back button is still handling its own
    // click when its page goes. The widgets given to push() go with their pages.
    flushDeletes();
    EXPECT_TRUE(detail.isNull());
    EXPECT_TRUE(confirmation.isNull());
}

TEST(ConfirmDialog, RunsTheActionOnlyWhenConfirmed)
{
    Window w;
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        int runs = 0;
        // ask() returns while the dialog is still open; the answer arrives through the callback.
        // That lets the test find the dialog and click it.
        ConfirmDialog::ask(w.screen, "Delete client?", "This cannot be undone.", [&] { ++runs; },
                           {"Delete", "Cancel", true});
        auto* dialog = findDialog<ConfirmDialog>("confirmDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->message(), "This cannot be undone.");
        EXPECT_EQ(dialog->confirmButton()->text(), "Delete");
        // The same dialog is answered both ways, so the action's count is 0 for Cancel and 1 for
        // Delete.
        QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(runs, confirm ? 1 : 0);
        // The dialog is deleted before the next round, so that round cannot pick up this one.
        flushDeletes();
        EXPECT_EQ(findDialog<ConfirmDialog>("confirmDialog"), nullptr);
    }
}

TEST(PickerDialogs, AnswerTheChosenDateAndTimeOnlyOnOk)
{
    Window w;
    // Stays empty until the callback runs, which tells "no answer" apart from any date.
    std::optional<QDate> date;
    auto* datePicker = DatePickerDialog::pick(
        w.screen, QDate(2025, 3, 14), [&](QDate d) { date = d; }, QDate(2025, 1, 1), QDate(2025, 12, 31));
    auto* calendar = datePicker->findChild<QCalendarWidget*>("datePickerCalendar");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 3, 14));
    calendar->setSelectedDate(QDate(2026, 2, 1)); // outside the bounds: kept at the last day
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 12, 31));
    // Moves off the clamped day, so the answer below must be the last selection and not an earlier
    // one.
    calendar->setSelectedDate(QDate(2025, 4, 2));
    QTest::mouseClick(datePicker->findChild<QPushButton*>("pickerOk"), Qt::LeftButton);
    EXPECT_EQ(date, QDate(2025, 4, 2));

    std::optional<QTime> time;
    auto* timePicker = TimePickerDialog::pick(w.screen, QTime(9, 0), [&](QTime t) { time = t; });
    auto* edit = timePicker->findChild<QTimeEdit*>("timePickerEdit");
    ASSERT_NE(edit, nullptr);
    edit->setTime(QTime(14, 30, 45));
    // The time was edited first: Cancel must drop the edit and not call back at all.
    QTest::mouseClick(timePicker->findChild<QPushButton*>("pickerCancel"), Qt::LeftButton);
    EXPECT_FALSE(time.has_value());

    timePicker = TimePickerDialog::pick(w.screen, QTime(9, 0), [&](QTime t) { time = t; });
    timePicker->findChild<QTimeEdit*>("timePickerEdit")->setTime(QTime(14, 30, 45));
    QTest::mouseClick(timePicker->findChild<QPushButton*>("pickerOk"), Qt::LeftButton);
    // The answer is in whole minutes: 14:30:45 comes back as 14:30.
    EXPECT_EQ(time, QTime(14, 30));
}

TEST(MessageBar, GuardedRunsAChangeAndShowsWhatItThrows)
{
    Window w;
    int runs = 0;
    // A change that does not throw gives true and shows no bar.
    EXPECT_TRUE(guarded(w.screen, "Saving", [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(MessageBar::current(w.screen), nullptr);

    // The text is the given label, " failed: " and the exception's message. The exception does not
    // leave guarded().
    EXPECT_FALSE(guarded(w.screen, "Status change", [] { throw std::runtime_error("Job not found: j1"); }));
    ASSERT_NE(MessageBar::current(w.screen), nullptr);
    EXPECT_EQ(MessageBar::current(w.screen)->text(), "Status change failed: Job not found: j1");
    // An int is no std::exception and has no message to read, so a fixed text stands in. The new
    // bar is the current one at once, in place of the one before.
    EXPECT_FALSE(guarded(w.screen, "Export", [] { throw 42; }));
    EXPECT_EQ(MessageBar::current(w.screen)->text(), "Export failed: unknown error");
}

TEST(PickerDialogs, TheDatePickerTakesItsDayColoursFromTheRolesAndDimsTheWindow)
{
    Window w;
    // The callback is empty, as this picker is never confirmed. The first pickable day is 10
    // March, which puts unavailable days on the opening page.
    auto* picker = DatePickerDialog::pick(w.screen, QDate(2025, 3, 14), {}, QDate(2025, 3, 10), QDate(2025, 12, 31));
    QCalendarWidget* calendar = picker->calendar();
    const CalendarColors colors = calendarColors(currentTallowColors());
    EXPECT_EQ(calendar->weekdayTextFormat(Qt::Saturday).foreground().color().rgba(), colors.weekend);
    EXPECT_EQ(calendar->weekdayTextFormat(Qt::Sunday).foreground().color().rgba(), colors.weekend);
    EXPECT_EQ(calendar->weekdayTextFormat(Qt::Wednesday).foreground().color().rgba(), colors.weekday);
    // Its weeks begin on the day the calendar's rows begin with (Sunday), whatever the system's locale says.
    EXPECT_EQ(calendar->firstDayOfWeek(), kFirstDayOfWeek);
    CalendarView view;
    view.setRange(QDate(2025, 1, 1), QDate(2025, 12, 31));
    view.setFocusedDay(QDate(2025, 3, 14));
    // Model index (0, 0) is the first cell of the grid, so its weekday is the one the rows begin
    // with.
    EXPECT_EQ(view.model()->data(view.model()->index(0, 0), CalendarDayModel::DateRole).toDate().dayOfWeek(),
              kFirstDayOfWeek);
    // Days before the first pickable one are struck through in the unavailable colour.
    EXPECT_TRUE(calendar->dateTextFormat(QDate(2025, 3, 9)).fontStrikeOut());
    EXPECT_EQ(calendar->dateTextFormat(QDate(2025, 3, 9)).foreground().color().rgba(), colors.unavailable);
    // The lower bound itself can be picked: the 9th is struck through, the 10th is not.
    EXPECT_FALSE(calendar->dateTextFormat(QDate(2025, 3, 10)).fontStrikeOut());
    EXPECT_FALSE(picker->isPickable(QDate(2025, 3, 9)));
    // Marks are set for the page on show, so turning the page has to clear the old ones as well as
    // add the new.
    calendar->setCurrentPage(2026, 1); // past the last day: all struck through
    EXPECT_TRUE(calendar->dateTextFormat(QDate(2026, 1, 15)).fontStrikeOut());
    EXPECT_FALSE(calendar->dateTextFormat(QDate(2025, 3, 9)).fontStrikeOut()); // marks of the last page cleared

    // The window behind the open picker is dimmed, all of it, until the picker closes.
    QWidget* scrim = modalScrim(&w.window);
    ASSERT_NE(scrim, nullptr);
    EXPECT_TRUE(scrim->isVisible());
    // The scrim is a child of the window, so full cover means its geometry equals the window's own
    // rectangle.
    EXPECT_EQ(scrim->geometry(), w.window.rect());
    picker->reject();
    flushDeletes();
    EXPECT_EQ(modalScrim(&w.window), nullptr);
}

TEST(UiKit, MarginsAndSizesFollowTheScale)
{
    // The scale is application-wide. The test starts from a known 1.0 and puts it back at the end,
    // so later tests see normal sizes.
    applyTallowTheme(buildTallowTheme(fallbackThemeFamily(), ThemeVariant::dark, false, 1.0));
    QWidget host;
    auto* outer = new QVBoxLayout(&host);
    auto* inner = new QHBoxLayout;
    // Set while the layout has no widget yet; the sizes still have to follow the scale once it is
    // nested in `host`. The arguments are horizontal, then vertical: 16 left and right, 8 top and
    // bottom.
    metrics::setLayoutMetrics(inner, metrics::Insets::symmetric(metrics::l, metrics::s), metrics::m);
    outer->addLayout(inner);
    QCoreApplication::processEvents(); // the nested layout finds its widget
    EXPECT_EQ(inner->contentsMargins(), QMargins(16, 8, 16, 8));
    EXPECT_EQ(inner->spacing(), 12);
    // No layout call is repeated here: installing the theme alone must double the margins and the
    // spacing.
    applyTallowTheme(buildTallowTheme(fallbackThemeFamily(), ThemeVariant::dark, false, 2.0));
    EXPECT_EQ(inner->contentsMargins(), QMargins(32, 16, 32, 16));
    EXPECT_EQ(inner->spacing(), 24);
    EXPECT_EQ(metrics::icon.px(), 48);
    EXPECT_EQ(metrics::none.px(), 0);
    applyTallowTheme(buildTallowTheme(fallbackThemeFamily(), ThemeVariant::dark, false, 1.0));
}

TEST(ValueControls, MenusCombosSegmentsAndChipsCarryValues)
{
    Window w;
    std::optional<QVariant> chosen;
    ValueMenu* menu = ValueMenu::popup(w.screen, {{"Edit", "edit"}, {"Delete", "delete", "delete", true}},
                                       [&](const QVariant& v) { chosen = v; });
    ASSERT_EQ(menu->actions().size(), 2);
    // Triggered directly, without a click: the callback gets the value stored with the entry, not
    // its label.
    menu->actions()[1]->trigger();
    EXPECT_EQ(chosen, QVariant("delete"));
    menu->close();

    // At a point, with names; a second menu of the same name replaces the first.
    QPointer<ValueMenu> first =
        ValueMenu::popup(w.screen, w.screen->mapToGlobal(QPoint(10, 10)), {{"A", 1}}, {}, {"cardMenu", "Card actions"});
    EXPECT_EQ(first->objectName(), "cardMenu");
    EXPECT_EQ(first->accessibleName(), "Card actions");
    ValueMenu* second =
        ValueMenu::popup(w.screen, w.screen->mapToGlobal(QPoint(20, 20)), {{"B", 2}}, {}, {"cardMenu", "Card actions"});
    // Replaced menus are deleted later, so the flush comes before the check.
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    // Both menus had the same name, so finding the second shows that the first is no longer in the
    // way.
    EXPECT_EQ(w.screen->findChild<ValueMenu*>("cardMenu"), second);
    second->close();

    QComboBox combo;
    // The last argument is the value to select, not a row number, though the two happen to agree
    // here.
    fillValueCombo(&combo, {{"Cash", 0}, {"Card", 1}, {"Check", 2}}, 2);
    EXPECT_EQ(combo.currentText(), "Check");
    EXPECT_EQ(comboValue(&combo), QVariant(2));
    // Filling again replaces the entries. No entry has the value 7, so the first one is selected,
    // with value 0.
    fillValueCombo(&combo, {{"Cash", 0}, {"Card", 1}}, 7);
    EXPECT_EQ(comboValue(&combo), QVariant(0));
    // A value the combo does not hold is refused and reported.
    EXPECT_FALSE(setComboValue(&combo, 5));

    auto* segments = new SegmentedControl(w.screen);
    // Set before the segments are added; their names are built from it, as "view_segment2" below
    // shows.
    segments->setObjectName("view");
    segments->addSegment("Month", "month");
    segments->addSegment("2 Weeks", "twoWeeks");
    segments->addSegment("Week", "week");
    segments->show();
    // Attached after the first segment became current, so that initial choice is not counted.
    QSignalSpy changed(segments, &SegmentedControl::currentChanged);
    EXPECT_EQ(segments->currentValue(), QVariant("month"));
    QTest::mouseClick(segments->segment(2), Qt::LeftButton);
    EXPECT_EQ(segments->currentIndex(), 2);
    EXPECT_EQ(segments->segment(2)->objectName(), "view_segment2");
    EXPECT_TRUE(segments->setCurrentValue("twoWeeks"));
    EXPECT_FALSE(segments->setCurrentValue("year"));
    // The click on Week and the change to "twoWeeks" count; the refused "year" does not. The
    // second signal carries index 1.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[1][0].toInt(), 1);

    auto* chip = new ChoiceChip("Deep Clean", "deepClean", w.screen);
    chip->show();
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_TRUE(chip->isChecked());
    EXPECT_EQ(chip->value(), QVariant("deepClean"));
}

TEST(UiKit, TextAndEmptyStatesFollowTheThemeScale)
{
    applyTallowTheme(buildTallowTheme(fallbackThemeFamily(), ThemeVariant::dark, false, 1.0));
    ThemedLabel title("Clients", TextStyle::titleLarge);
    EmptyState empty("people", "No clients yet", "Add your first client", "Add Client");
    // The large title is 22 px at scale 1 and 44 px at scale 2. The same label is checked both
    // times, so it has to update itself.
    EXPECT_EQ(title.font().pixelSize(), 22);
    EXPECT_EQ(title.palette().color(QPalette::WindowText), roleColor(ColorRole::text));
    QSignalSpy action(&empty, &EmptyState::actionTriggered);
    empty.show();
    QTest::mouseClick(empty.actionButton(), Qt::LeftButton);
    EXPECT_EQ(action.count(), 1);

    // The icon in `textMuted` at 40 %.
    const QImage icon = empty.findChild<QLabel*>("emptyStateIcon")->pixmap().toImage();
    // Glyph edges are fainter than the body, so the highest alpha found is that of the solid part:
    // 40 % of 255 is 102, with 2 allowed for rounding.
    int alpha = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            alpha = std::max(alpha, qAlpha(icon.pixel(x, y)));
    EXPECT_NEAR(alpha, 102, 2);

    applyTallowTheme(buildTallowTheme(fallbackThemeFamily(), ThemeVariant::light, false, 2.0));
    EXPECT_EQ(title.font().pixelSize(), 44);
    EXPECT_EQ(title.palette().color(QPalette::WindowText), roleColor(ColorRole::text));
    // Checks against the family's table as well, since comparing two roleColor() calls would not
    // show which theme is in force.
    EXPECT_EQ(roleColor(ColorRole::text).rgba(), fallbackThemeFamily().light.text);
    applyTallowTheme(buildTallowTheme(fallbackThemeFamily(), ThemeVariant::dark, false, 1.0));
}

// The list screens' frame: the empty state in place of an empty list (the keyboard focus leaving a list
// that empties for the fallback, the add button by default), the add button's room below the last card,
// the row menu only over a card, and the menu button re-tinted when the theme changes.
TEST(ListScreenFrame, SwapsListAndEmptyStateKeepsTheFocusAndLeavesRoomForTheAddButton)
{
    // Fixes the starting theme, because the icon check at the end depends on a real change from
    // dark to light.
    applyTallowTheme(buildTallowTheme(fallbackThemeFamily(), ThemeVariant::dark, false, 1.0));
    Window w;
    auto* frame = new ListScreenFrame({.name = QStringLiteral("things"),
                                       .title = QStringLiteral("Things"),
                                       .emptyIcon = QStringLiteral("inbox"),
                                       .emptyTitle = QStringLiteral("No things yet"),
                                       .addName = QStringLiteral("Add thing"),
                                       .addObjectName = QStringLiteral("addThingButton"),
                                       .menuName = QStringLiteral("Filter")},
                                      w.screen);
    auto* fallback = new QToolButton;
    frame->addTitleWidget(fallback);
    QStringListModel model({QStringLiteral("One"), QStringLiteral("Two")});
    CardListView* list = frame->list();
    list->setModel(&model);
    frame->showList(true);
    w.window.activateWindow();
    // A widget has keyboard focus only while its window is active, so the focus checks below would
    // mean nothing without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    QApplication::processEvents();

    // The object name is put together from the frame's name and the menu's: "things", "Filter" and
    // "Button".
    QToolButton* menu = w.screen->findChild<QToolButton*>("thingsFilterButton");
    ASSERT_EQ(menu, frame->menuButton());
    EXPECT_EQ(menu->accessibleName(), "Filter");
    EXPECT_EQ(menu->toolTip(), "Filter");
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(frame->emptyState()->isVisible());
    // The space below the last card equals the add button's footprint, so that card can be
    // scrolled clear of the button.
    EXPECT_EQ(list->bottomSpace(), frame->addButton()->footprint());
    EXPECT_EQ(frame->addButton()->objectName(), "addThingButton");
    EXPECT_GT(frame->addButton()->geometry().top(), w.screen->height() / 2);

    // The row menu over a card, not below the last one.
    QSignalSpy rowMenu(frame, &ListScreenFrame::rowMenuRequested);
    // The signal is raised by hand, with positions in viewport coordinates. The first is the
    // middle of the second card; the next lies 2 px above the viewport's lower edge, past both
    // cards, and must ask for no menu.
    Q_EMIT list->customContextMenuRequested(list->visualRect(model.index(1)).center());
    Q_EMIT list->customContextMenuRequested(QPoint(5, list->viewport()->height() - 2));
    ASSERT_EQ(rowMenu.count(), 1);
    EXPECT_EQ(rowMenu.at(0).at(0).toModelIndex().row(), 1);

    // The list empties under the focus: the empty state, and the focus on the add button or the fallback.
    for (QWidget* expected : {static_cast<QWidget*>(frame->addButton()), static_cast<QWidget*>(fallback)}) {
        // Filled again in each round, since the round before left the list empty and hidden.
        model.setStringList({QStringLiteral("One")});
        frame->showList(true);
        list->setFocus(Qt::OtherFocusReason);
        // The focus moves on only if the list had it, so the check below needs this to hold first.
        ASSERT_TRUE(list->hasFocus());
        model.setStringList({});
        // Null leaves the choice to the frame, which takes the add button; the second round names
        // the fallback.
        frame->showList(false, expected == fallback ? fallback : nullptr);
        EXPECT_FALSE(list->isVisible());
        EXPECT_TRUE(w.screen->findChild<EmptyState*>("thingsEmptyState")->isVisible());
        EXPECT_TRUE(expected->hasFocus());
    }

    // A theme change re-tints the menu icon.
    const QImage before = menu->icon().pixmap(24).toImage();
    applyTallowTheme(buildTallowTheme(fallbackThemeFamily(), ThemeVariant::light, false, 1.0));
    // Same icon and same size, so a difference can come only from the new colour.
    EXPECT_NE(menu->icon().pixmap(24).toImage(), before);
    applyTallowTheme(buildTallowTheme(fallbackThemeFamily(), ThemeVariant::dark, false, 1.0));
}
