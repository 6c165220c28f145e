/*
 * Checks how CalendarService asks for access and lists calendars, using a fake bridge whose
 * answers are set beforehand and whose counters show what was asked of it. Results come through
 * callbacks, at once or later from the event loop, so the fixture waits for them and returns an
 * optional that stays empty if nothing arrived. Answers must be set on the bridge before the
 * service is called.
 */
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "services/calendar_service.h"
#include "support/fake_calendar_bridge.h"

using namespace brightwick;
using test::FakeCalendarBridge;
using test::makeCalendar;

namespace {

// Milliseconds. qWaitFor returns as soon as its condition holds, so only a missing answer costs
// the full wait.
constexpr auto kWait = 2000;

template <typename T> using Result = BridgeResult<T>;

struct Fixture {
    // Not owned: the service holds the bridge, so this pointer is valid only as long as the
    // service lives.
    FakeCalendarBridge* bridge = nullptr;
    std::unique_ptr<CalendarService> service;

    explicit Fixture(bool answerAtOnce = false)
    {
        auto fake = std::make_unique<FakeCalendarBridge>();
        fake->answerAtOnce = answerAtOnce;
        // Taken before the move, which leaves the unique_ptr null.
        bridge = fake.get();
        service = std::make_unique<CalendarService>(std::move(fake));
    }

    std::optional<bool> requestPermissions()
    {
        std::optional<bool> answer;
        service->requestPermissions([&](bool granted) { answer = granted; });
        (void)QTest::qWaitFor([&] { return answer.has_value(); }, kWait);
        return answer;
    }

    std::optional<QStringList> calendarIds()
    {
        std::optional<QStringList> ids;
        service->getCalendars([&](QList<DeviceCalendar> calendars) {
            // Set before the loop so that an answer with no calendars still counts as an answer
            // and ends the wait.
            ids = QStringList();
            for (const DeviceCalendar& c : calendars)
                ids->append(c.id);
        });
        (void)QTest::qWaitFor([&] { return ids.has_value(); }, kWait);
        return ids;
    }
};

} // namespace

TEST(CalendarService, RequestPermissionsAsksOnlyWhenAccessIsNotAlreadyGranted)
{
    struct Case {
        const char* name;
        Result<bool> check;
        Result<bool> request;
        bool granted;
        int requests;
    };
    // In the first row a request would fail if it were made, but the expected count of 0 shows
    // that it must not be. A failed or empty check is treated like a refusal and leads to one
    // request, whose answer then decides; a failed or empty request means not granted.
    const std::vector<Case> cases = {
        {"already granted", Result<bool>::ok(true), Result<bool>::failed(), true, 0},
        {"granted when asked", Result<bool>::ok(false), Result<bool>::ok(true), true, 1},
        {"refused when asked", Result<bool>::ok(false), Result<bool>::ok(false), false, 1},
        {"check fails, then granted", Result<bool>::failed(), Result<bool>::ok(true), true, 1},
        {"check gives no value, then granted", Result<bool>::empty(), Result<bool>::ok(true), true, 1},
        {"request gives no value", Result<bool>::ok(false), Result<bool>::empty(), false, 1},
        {"both fail", Result<bool>::failed(), Result<bool>::failed(), false, 1},
    };
    for (const bool atOnce : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (atOnce ? " (answered at once)" : ""));
            // A new fixture for each run starts the counters at zero; seven cases with two timings
            // give 14 runs.
            Fixture f(atOnce);
            f.bridge->checkAccessAnswer = c.check;
            f.bridge->requestAccessAnswer = c.request;
            // An empty optional equals neither true nor false, so a callback that never came fails
            // even the cases expecting a refusal.
            EXPECT_EQ(f.requestPermissions(), c.granted);
            EXPECT_EQ(f.bridge->checkAccessCalls, 1);
            EXPECT_EQ(f.bridge->requestAccessCalls, c.requests);
            EXPECT_EQ(f.bridge->listCalendarsCalls, 0);
        }
    }
}

TEST(CalendarService, GetCalendarsOffersOnlyWritableCalendarsInBridgeOrder)
{
    Fixture f;
    f.bridge->checkAccessAnswer = Result<bool>::ok(true);
    // The second argument marks a calendar read-only. Five go in and three come out: "holidays" is
    // read-only, and "unknown", which does not say, is left out as well.
    f.bridge->listCalendarsAnswer = Result<QList<DeviceCalendar>>::ok({
        makeCalendar("work", false, "Work", 0xFF00FF00u),
        makeCalendar("holidays", true, "Holidays"),
        makeCalendar("unnamed", false),
        makeCalendar("unknown", std::nullopt, "Says nothing about writing"),
        makeCalendar("home", false, "Home"),
    });
    EXPECT_EQ(f.calendarIds(), QStringList({"work", "unnamed", "home"}));
    EXPECT_EQ(f.bridge->requestAccessCalls, 0); // access already granted: no prompt

    // The calendars come through whole, not just their ids.
    std::optional<QList<DeviceCalendar>> calendars;
    f.service->getCalendars([&](QList<DeviceCalendar> c) { calendars = std::move(c); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calendars.has_value(); }, kWait));
    ASSERT_EQ(calendars->size(), 3);
    EXPECT_EQ(calendars->at(0), makeCalendar("work", false, "Work", 0xFF00FF00u));
    // Index 1 is "unnamed", whose missing name must stay missing rather than become an empty text.
    EXPECT_FALSE(calendars->at(1).name.has_value());
}

TEST(CalendarService, GetCalendarsIsEmptyWhenRefusedOrTheListingFailsOrAllAreReadOnly)
{
    struct Case {
        const char* name;
        Result<bool> request;
        Result<QList<DeviceCalendar>> list;
        int listings;
    };
    // Also offered in the refused cases, so that a listing made in spite of the refusal would
    // bring "work" into the result.
    const QList<DeviceCalendar> writable = {makeCalendar("work")};
    const std::vector<Case> cases = {
        {"access refused", Result<bool>::ok(false), Result<QList<DeviceCalendar>>::ok(writable), 0},
        {"request fails", Result<bool>::failed(), Result<QList<DeviceCalendar>>::ok(writable), 0},
        {"listing fails", Result<bool>::ok(true), Result<QList<DeviceCalendar>>::failed(), 1},
        {"listing gives no value", Result<bool>::ok(true), Result<QList<DeviceCalendar>>::empty(), 1},
        {"all read-only", Result<bool>::ok(true),
         Result<QList<DeviceCalendar>>::ok({makeCalendar("a", true), makeCalendar("b", true)}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Access is never granted beforehand, so each case passes through the request.
        f.bridge->checkAccessAnswer = Result<bool>::ok(false);
        f.bridge->requestAccessAnswer = c.request;
        f.bridge->listCalendarsAnswer = c.list;
        // An empty list is required here, not an empty optional: the caller must be answered even
        // when there is nothing to offer.
        EXPECT_EQ(f.calendarIds(), QStringList());
        EXPECT_EQ(f.bridge->listCalendarsCalls, c.listings);
    }
}

TEST(CalendarService, WithoutAConnectedCalendarStoreAccessIsDeniedAndNothingIsListed)
{
    CalendarService service; // the default bridge reaches no calendar store
    std::optional<bool> granted;
    service.requestPermissions([&](bool g) { granted = g; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return granted.has_value(); }, kWait));
    EXPECT_FALSE(*granted);

    // Optional, so that an answer of zero calendars differs from no answer.
    std::optional<qsizetype> count;
    service.getCalendars([&](QList<DeviceCalendar> c) { count = c.size(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return count.has_value(); }, kWait));
    EXPECT_EQ(*count, 0);
}

TEST(CalendarService, DestroyedServiceAnswersNothing)
{
    Fixture f;
    f.bridge->checkAccessAnswer = Result<bool>::ok(true);
    f.bridge->listCalendarsAnswer = Result<QList<DeviceCalendar>>::ok({makeCalendar("work")});
    bool answered = false;
    // The fixture's default is to answer later, so this call is still pending when the service is
    // destroyed.
    f.service->getCalendars([&](QList<DeviceCalendar>) { answered = true; });
    f.service.reset(); // the bridge goes with it; its pending answer must not reach the caller
    // Runs the event loop for a while; without it a late answer would have no chance to arrive and
    // the check below would prove nothing.
    QTest::qWait(50);
    EXPECT_FALSE(answered);
}
