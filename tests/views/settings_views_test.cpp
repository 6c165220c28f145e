// The texts of the settings screen, the manage devices page and the sync log, worked out without widgets.
#include <gtest/gtest.h>

#include "services/sync_service.h"
#include "views/settings_views.h"

namespace brightwick {
namespace {

const DateTime kNow = DateTime::fromLocal(2025, 1, 6, 12, 0, 0);

QString ago(std::int64_t seconds)
{
    return kNow.addSecs(-seconds).toText();
}

TEST(SettingsViews, LastSyncedAndLastSeenTextsAtTheirEdges)
{
    struct Case {
        QString stored;
        const char* synced;
        const char* seen;
    };
    const Case cases[] = {
        {ago(0), "Just now", "Just now"},
        {ago(59), "Just now", "Just now"},
        {kNow.addSecs(3600).toText(), "Just now", "Just now"}, // ahead of now
        {ago(60), "1m ago", "1m ago"},
        {ago(59 * 60), "59m ago", "59m ago"},
        {ago(60 * 60), "1h ago", "1h ago"},
        {ago(90 * 60), "1h ago", "1h ago"},
        {ago(23 * 3600 + 59 * 60), "23h ago", "23h ago"},
        {ago(24 * 3600), "2025-01-05 12:00", "1/5/2025"},
        {ago(30 * 3600), "2025-01-05 06:00", "1/5/2025"},
        {QStringLiteral("2024-12-01T09:07:00.000"), "2024-12-01 09:07", "12/1/2024"},
        // UTC texts are converted to local time (New York in the tests): 14:07Z is 09:07 local.
        {QStringLiteral("2024-12-01T14:07:00.000Z"), "2024-12-01 09:07", "12/1/2024"},
        {QStringLiteral("not a time"), "not a time", "not a time"},
        {QString(), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(formatSyncTime(c.stored, kNow), QString::fromUtf8(c.synced));
        EXPECT_EQ(lastSeenText(c.stored, kNow), QString::fromUtf8(c.seen));
    }
    EXPECT_EQ(lastSyncedText(std::nullopt, kNow), "Never");
}

TEST(SettingsViews, ScaleLabelAndSliderSteps)
{
    EXPECT_EQ(uiScaleLabel(uiScaleAt(0)), "50%");
    EXPECT_EQ(uiScaleLabel(uiScaleAt(kUiScaleSteps)), "200%");
    EXPECT_EQ(uiScaleLabel(uiScaleAt(10)), "100%");
    EXPECT_EQ(uiScaleLabel(uiScaleAt(11)), "105%");
    for (int step = 0; step <= kUiScaleSteps; ++step)
        EXPECT_EQ(uiScaleStep(uiScaleAt(step)), step);
    EXPECT_EQ(uiScaleStep(9.0), kUiScaleSteps);
}

TEST(SettingsViews, SyncMessagesAndCounts)
{
    EXPECT_EQ(syncResultMessage(0), QString::fromUtf8("Synced — everything is up to date"));
    EXPECT_EQ(syncResultMessage(2), QString::fromUtf8("Synced — 2 record(s) updated from other devices"));
    ImportReport report;
    report.futureRecords = 3;
    EXPECT_EQ(syncResultMessage(0, report),
              QString::fromUtf8("Synced — everything is up to date. 3 record(s) dated more than a day ahead were "
                                "passed over"));
    EXPECT_EQ(syncFailedMessage("disk full"), "Sync failed: disk full");
    EXPECT_EQ(recordCountsText(1, 0, 12), "1 client, 0 jobs and 12 invoices");
}

TEST(SettingsViews, DeviceAndPendingRowsFollowTheManifest)
{
    const RecordMap manifest = RecordMap::parse(R"({
        "version": 1,
        "adminDevices": ["a", "c"],
        "devices": {
            "a": {"name": "Front desk", "role": "admin", "lastSeen": "2025-01-06T16:59:00.000Z"},
            "b": {"role": "admin", "lastSeen": "2025-01-04T12:00:00.000Z"},
            "c": {"name": "Van", "role": "member"}
        },
        "pendingDevices": {"p": {"name": "Kitchen Laptop", "requestedAt": "2025-01-06T16:00:00.000Z"}, "q": {}}
    })");
    const auto rows = deviceRows(manifest, "b", kNow);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Front desk");
    EXPECT_EQ(rows[0].subtitle, "Admin | Last seen: 1m ago");
    EXPECT_FALSE(rows[0].isSelf);
    // The role comes from "adminDevices", not from the entry's "role".
    EXPECT_EQ(rows[1].name, "Unknown");
    EXPECT_TRUE(rows[1].isSelf);
    EXPECT_EQ(rows[1].subtitle, "Member | Last seen: 1/4/2025");
    EXPECT_TRUE(rows[2].isAdmin);
    EXPECT_EQ(rows[2].subtitle, "Admin | Last seen: ");

    const auto pending = pendingRows(manifest);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].subtitle, "Requested: 2025-01-06T16:00:00.000Z");
    EXPECT_EQ(pending[1].name, "Unknown");
    EXPECT_EQ(pending[1].subtitle, "Requested: ");

    EXPECT_TRUE(deviceRows(RecordMap::object(), "a", kNow).empty());
    EXPECT_EQ(removeDeviceQuestion("Van"),
              "Remove \"Van\" from this sync group? They will need to be re-approved to rejoin.");
}

TEST(SettingsViews, LogEntryLines)
{
    const RecordMap update = RecordMap::parse(R"({
        "timestamp": "2025-01-05T14:07:00.000Z", "deviceName": "Van", "action": "update", "recordType": "job",
        "recordId": "0123456789abcdef0123456789abcdef0123",
        "changes": {"status": {"from": "scheduled", "to": "completed"}, "notes": {"to": "Gate code 12"},
                    "hours": 2.5, "a": 1, "b": 2}
    })");
    const LogEntryView view = logEntryView(update);
    EXPECT_EQ(view.title, "UPDATE job");
    EXPECT_EQ(view.iconRole, ColorRole::accent);
    EXPECT_EQ(view.device, "by Van");
    EXPECT_EQ(view.id, "ID: 01234567...");
    EXPECT_EQ(view.changes, (QStringList{"status: scheduled -> completed", "notes: null -> Gate code 12", "hours: 2.5",
                                         "...and 2 more field(s)"}));
    EXPECT_EQ(view.changeIsArrow, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(view.time, "2025-01-05 09:07");

    const LogEntryView bare = logEntryView(RecordMap::parse(R"({"recordId": "12345678", "timestamp": "yesterday"})"));
    EXPECT_EQ(bare.title, " ");
    EXPECT_EQ(bare.iconName, "sync");
    EXPECT_EQ(bare.device, "by Unknown");
    EXPECT_EQ(bare.id, "ID: 12345678");
    EXPECT_TRUE(bare.changes.isEmpty());
    EXPECT_EQ(bare.time, "yesterday");
    EXPECT_EQ(logEntryView(RecordMap::parse(R"({"action": "delete"})")).iconRole, ColorRole::danger);
    EXPECT_EQ(logEntryView(RecordMap::parse(R"({"action": "create"})")).iconName, "add_circle_outline");
}

} // namespace
} // namespace brightwick
