// The texts of the settings screen, the manage devices page and the sync log, worked out without widgets.
#include <gtest/gtest.h>

#include "services/sync_service.h"
#include "views/settings_views.h"

namespace brightwick {
namespace {

// Feeds fixed times, record counts and JSON to the functions that word the settings screens, and
// compares what comes back. This one moment, noon local time, is passed in as now wherever a text
// depends on the age of something, so the results do not change with the day the tests run. Counts
// built by a small helper go on into the questions asked before data is deleted or replaced. The
// last tests parse a manifest and log entries and check the rows made from them.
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
    // Ages are cut down to whole units, so 90 minutes is 1h, and 23h is the last relative text.
    // From 24 hours on the two functions part ways, one giving date and time, the other a bare
    // date: 30 hours before noon on 6 January is 06:00 on the 5th.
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
    // No stored time at all reads "Never", unlike an empty one, which stays empty above.
    EXPECT_EQ(lastSyncedText(std::nullopt, kNow), "Never");
}

TEST(SettingsViews, ScaleLabelAndSliderSteps)
{
    EXPECT_EQ(uiScaleLabel(uiScaleAt(0)), "50%");
    EXPECT_EQ(uiScaleLabel(uiScaleAt(kUiScaleSteps)), "200%");
    EXPECT_EQ(uiScaleLabel(uiScaleAt(10)), "100%");
    EXPECT_EQ(uiScaleLabel(uiScaleAt(11)), "105%");
    // Steps of 5% have no exact binary form, so turning a scale back into a step has to round;
    // cutting off the fraction could land the slider one step too low.
    for (int step = 0; step <= kUiScaleSteps; ++step)
        EXPECT_EQ(uiScaleStep(uiScaleAt(step)), step);
    // A scale of 900% lies beyond the slider and is held at its last step.
    EXPECT_EQ(uiScaleStep(9.0), kUiScaleSteps);
}

TEST(SettingsViews, SyncMessages)
{
    EXPECT_EQ(syncResultMessage(0), QString::fromUtf8("Synced — everything is up to date"));
    EXPECT_EQ(syncResultMessage(2), QString::fromUtf8("Synced — 2 record(s) updated from other devices"));
    ImportReport report;
    report.futureRecords = 3;
    // The passed-over records are mentioned even when none was updated; otherwise "everything is
    // up to date" would hide them.
    EXPECT_EQ(syncResultMessage(0, report),
              QString::fromUtf8("Synced — everything is up to date. 3 record(s) dated more than a day ahead were "
                                "passed over"));
    EXPECT_EQ(syncFailedMessage("disk full"), "Sync failed: disk full");
}

RecordCounts countsOf(std::initializer_list<std::pair<RecordKind, int>> counts)
{
    RecordCounts result;
    for (const auto& [kind, count] : counts)
        result[kind] = count;
    return result;
}

TEST(SettingsViews, RecordCountsNameTheKindsThatHaveRecordsInKindOrder)
{
    using enum RecordKind;
    struct Case {
        RecordCounts counts;
        const char* text;
    };
    // The third case names services before clients and still reads clients first: the order comes
    // from the kinds, not from how the counts were filled.
    const Case cases[] = {
        {{}, "none"},
        {countsOf({{properties, 1}}), "1 property"},
        {countsOf({{services, 7}, {clients, 2}}), "2 clients and 7 services"},
        {countsOf({{clients, 1}, {properties, 2}, {jobs, 3}, {invoices, 1}, {cleaners, 2}, {notes, 1}, {services, 1}}),
         "1 client, 2 properties, 3 jobs, 1 invoice, 2 cleaners, 1 note and 1 service"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recordCountsText(c.counts), c.text);
        // Empty counts and "none" must go together: the questions below drop their removal and
        // backup lines when the counts are empty.
        EXPECT_EQ(c.counts.empty(), std::string_view(c.text) == "none");
    }
}

TEST(SettingsViews, ConfirmationsSayWhatWillGoAndPromiseABackupOnlyWhenAnythingDoes)
{
    // Notes are missing from the kinds that the fixed sentence lists, so only the counts after it
    // tell the user that they go too.
    const RecordCounts notesOnly = countsOf({{RecordKind::notes, 2}});
    EXPECT_EQ(
        clearDataQuestion(notesOnly),
        "This will permanently delete all clients, properties, jobs, invoices, and cleaners. Your app will be "
        "empty. This cannot be undone.\n\nWill be removed: 2 notes. A backup is saved to the Brightwick Backups folder "
        "first.");
    EXPECT_EQ(clearDataQuestion({}), "This will permanently delete all clients, properties, jobs, invoices, and "
                                     "cleaners. Your app will be empty. This cannot be undone.");
    EXPECT_EQ(demoDataQuestion(countsOf({{RecordKind::services, 1}})),
              "This will delete all existing data and replace it with sample demo data. Use this for testing only."
              "\n\nWill be removed: 1 service. A backup is saved to the Brightwick Backups folder first.");
    EXPECT_EQ(demoDataQuestion({}),
              "This will delete all existing data and replace it with sample demo data. Use this for testing only.");

    const RecordCounts incoming = countsOf({{RecordKind::clients, 2}});
    EXPECT_EQ(importBackupQuestion(notesOnly, incoming),
              "The records stored now (2 notes) will be replaced by those of the backup (2 clients).\n\nA backup of "
              "the current data is saved to the Brightwick Backups folder first.");
    // With nothing stored there is nothing to replace or back up, so the question names only what
    // comes in.
    EXPECT_EQ(importBackupQuestion({}, incoming), "The records of the backup (2 clients) will be imported.");
}

TEST(SettingsViews, ABackupReplacesTheKindsItNamesAndNeverTheServiceCatalog)
{
    using enum RecordKind;
    const RecordCounts stored =
        countsOf({{clients, 3}, {properties, 1}, {jobs, 4}, {notes, 2}, {cleaners, 1}, {services, 7}});
    // Named as empty lists, the notes are replaced all the same; jobs, invoices and cleaners are not named
    // and stay; the service catalog is no part of a backup even when a file has one.
    const BackupCounts backup = backupCounts(RecordMap::parse(R"({
        "clients": [{"id": "a"}, {"id": "b"}], "properties": [{"id": "p"}], "notes": [],
        "service_catalog": [{"id": "s"}], "settings": {"taxRate": "0.055"}
    })"));
    // The empty notes list leaves no count here, yet the notes are replaced below, so the kinds a
    // backup names must be remembered apart from their counts. What is replaced is counted from
    // the stored records: 3 clients, although the backup brings 2.
    EXPECT_EQ(backup.records, countsOf({{clients, 2}, {properties, 1}}));
    EXPECT_EQ(backup.replacedOf(stored), countsOf({{clients, 3}, {properties, 1}, {notes, 2}}));
    // What is no object replaces nothing.
    EXPECT_TRUE(backupCounts(RecordMap::parse("[1, 2]")).replacedOf(stored).empty());
}

TEST(SettingsViews, DeviceAndPendingRowsFollowTheManifest)
{
    // In New York 16:59Z is 11:59, a minute before now, while "b" was last seen two days earlier
    // and gets a date. "c" has no time, which leaves its text empty after the label.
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
    // The time of a request is shown as stored, neither converted to local time nor turned into an
    // age.
    EXPECT_EQ(pending[0].subtitle, "Requested: 2025-01-06T16:00:00.000Z");
    EXPECT_EQ(pending[1].name, "Unknown");
    EXPECT_EQ(pending[1].subtitle, "Requested: ");

    EXPECT_TRUE(deviceRows(RecordMap::object(), "a", kNow).empty());
    EXPECT_EQ(removeDeviceQuestion("Van"),
              "Remove \"Van\" from this sync group? They will need to be re-approved to rejoin.");
}

TEST(SettingsViews, LogEntryLines)
{
    // Five fields are changed, but only the first three get a line and the other two are counted.
    // They keep the order of the JSON text: "hours" comes before "a", so nothing sorts them by
    // name.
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
    // The first eight characters of a longer id are kept; an id of exactly eight, as in the bare
    // entry below, stays whole and gets no dots.
    EXPECT_EQ(view.id, "ID: 01234567...");
    EXPECT_EQ(view.changes, (QStringList{"status: scheduled -> completed", "notes: null -> Gate code 12", "hours: 2.5",
                                         "...and 2 more field(s)"}));
    // Each line of changes has its flag, the closing "more" line included, so both lists must keep
    // the same length. The plain value 2.5 has no "from" or "to" and is no arrow.
    EXPECT_EQ(view.changeIsArrow, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(view.time, "2025-01-05 09:07");

    // An entry with hardly any fields still gives a row: the title is just the space between an
    // empty action and an empty type, and a time that cannot be read is shown as it is.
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
