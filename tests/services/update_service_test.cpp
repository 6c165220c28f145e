/*
 * Exercises UpdateService against a local HTTP server, from the request it sends to what the user
 * gets to see. A check goes out as a GET, its answer is read into an optional UpdateInfo, and an
 * offer then reaches a recording prompt as a message bar (startup check) or a dialog (check and
 * prompt). Answers arrive through the event loop, so the tests wait on a callback or on
 * checkFinished before they look at the results. Opened addresses land in a fake opener, which
 * shows both what was opened and that nothing was opened unasked.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "services/update_service.h"
#include "support/fake_url_opener.h"
#include "support/http_test_server.h"

using namespace brightwick;
using namespace std::chrono_literals;
using test::FakeUrlOpener;
using test::HttpTestServer;

namespace {

// The waits end as soon as their condition holds, so only a failing test spends the full time. It
// has to stay well above the 300 ms limits given to the service below, or a timeout could not be
// told from a missing answer.
constexpr auto kWait = 5000; // generous bound for a local answer

// An empty info has two possible causes: the service answered without an offer, or it never
// answered. The flag keeps them apart.
struct CheckResult {
    bool answered = false;
    std::optional<UpdateInfo> info;
};

// Turns the asynchronous check into a plain call by running the event loop until the callback has
// fired. The wait's own result is dropped because answered carries the same fact to the caller.
CheckResult runCheck(UpdateService& service)
{
    CheckResult result;
    service.checkForUpdate([&](std::optional<UpdateInfo> info) {
        result.answered = true;
        result.info = std::move(info);
    });
    (void)QTest::qWaitFor([&] { return result.answered; }, kWait);
    return result;
}

// Keeps copies of the offers, bars and dialogs apart, so a test can check which of the two ways
// was taken and call an offer's download later. Setting shown to false plays a screen that is
// gone.
class RecordingPrompt final : public UpdatePrompt {
public:
    bool isShown() const override { return shown; }
    void showUpdateBar(const UpdateOffer& offer) override { bars.push_back(offer); }
    void showUpdateDialog(const UpdateOffer& offer) override { dialogs.push_back(offer); }

    bool shown = true;
    std::vector<UpdateOffer> bars;
    std::vector<UpdateOffer> dialogs;
};

// A complete offer with all five keys. The .invalid domain is reserved and never resolves, so the
// address cannot lead anywhere even if it were really opened.
const QByteArray kOffer = R"({"update_available": true, "latest_version": "1.0.9",
    "download_url": "https://example.invalid/Brightwick-1.0.9.dmg", "release_notes": "Faster sync.",
    "release_date": "2025-03-01"})";

struct ResponseCase {
    const char* name;
    HttpTestServer::Response response;
    std::optional<UpdateInfo> expected;
};

} // namespace

TEST(UpdateService, RequestGoesToTheEndpointPathWithVersionAndPlatform)
{
    // This service has the default endpoint and is only asked for its address; no check is
    // started, so nothing goes out to the network.
    FakeUrlOpener opener;
    UpdateService production("1.0.8", opener);
    EXPECT_EQ(production.requestUrl().toString(),
              "https://" BRIGHTWICK_UPDATE_HOST
              "/wp-json/larkmere/v1/updates/brightwick?current_version=1.0.8&platform=macos");

    HttpTestServer server;
    server.answerJson(R"({"update_available": false})");
    UpdateService service("1.0.8", opener, server.baseUrl());
    runCheck(service);
    ASSERT_EQ(server.targets().size(), 1);
    EXPECT_EQ(server.targets()[0], "/wp-json/larkmere/v1/updates/brightwick?current_version=1.0.8&platform=macos");
    // A GET with no content-length header: the version and platform travel in the query alone, not
    // in a body.
    EXPECT_TRUE(server.heads()[0].startsWith("GET "));
    EXPECT_FALSE(server.heads()[0].toLower().contains("content-length"));
}

TEST(UpdateService, ReadsOnlyWellFormedOffersWithStatus200)
{
    // The release date has no place in this value, yet it is still checked: the "date as number"
    // case below loses the whole offer over it.
    const UpdateInfo full{"1.0.9", "https://example.invalid/Brightwick-1.0.9.dmg", "Faster sync."};
    // Absent or null texts become empty strings, but one text of the wrong type refuses the whole
    // offer, and the flag must be a JSON true, not 1 or "true". The truncated body ends inside the
    // key latest_version, after the flag was already readable, so a partial read would wrongly
    // pass. Byte E9 is é in Latin-1; in UTF-8 it opens a three-byte sequence that the closing
    // quote breaks, hence the refusal there. Without a declared charset the bytes C3 A9 are read
    // as UTF-8.
    const std::vector<ResponseCase> cases = {
        {"offer", {200, "OK", "application/json", kOffer}, full},
        {"offer with only the flag", {200, "OK", "application/json", R"({"update_available": true})"}, UpdateInfo{}},
        {"offer with nulls",
         {200, "OK", "application/json",
          R"({"update_available": true, "latest_version": "2.0", "download_url": null, "release_notes": null,
              "release_date": null})"},
         UpdateInfo{"2.0", "", ""}},
        {"no offer",
         {200, "OK", "application/json", R"({"update_available": false, "latest_version": "1.0.9"})"},
         std::nullopt},
        {"flag absent", {200, "OK", "application/json", R"({"latest_version": "1.0.9"})"}, std::nullopt},
        {"flag null", {200, "OK", "application/json", R"({"update_available": null})"}, std::nullopt},
        {"flag as text", {200, "OK", "application/json", R"({"update_available": "true"})"}, std::nullopt},
        {"flag as number", {200, "OK", "application/json", R"({"update_available": 1})"}, std::nullopt},
        {"version as number",
         {200, "OK", "application/json", R"({"update_available": true, "latest_version": 2})"},
         std::nullopt},
        {"notes as list",
         {200, "OK", "application/json", R"({"update_available": true, "release_notes": ["a"]})"},
         std::nullopt},
        {"date as number",
         {200, "OK", "application/json", R"({"update_available": true, "release_date": 20250301})"},
         std::nullopt},
        {"404", {404, "Not Found", "application/json", kOffer}, std::nullopt},
        {"500", {500, "Internal Server Error", "application/json", kOffer}, std::nullopt},
        {"204", {204, "No Content", "", ""}, std::nullopt},
        {"html", {200, "OK", "text/html", "<html><body>Maintenance</body></html>"}, std::nullopt},
        {"truncated json", {200, "OK", "application/json", kOffer.left(40)}, std::nullopt},
        {"array", {200, "OK", "application/json", "[" + kOffer + "]"}, std::nullopt},
        {"empty body", {200, "OK", "application/json", ""}, std::nullopt},
        {"latin-1 declared",
         {200, "OK", "application/json; charset=ISO-8859-1",
          "{\"update_available\": true, \"release_notes\": \"Caf\xe9\"}"},
         UpdateInfo{"", "", QStringLiteral("Caf\u00e9")}},
        {"utf-8 undeclared",
         {200, "OK", "application/json", "{\"update_available\": true, \"release_notes\": \"Caf\xc3\xa9\"}"},
         UpdateInfo{"", "", QStringLiteral("Caf\u00e9")}},
        {"broken utf-8",
         {200, "OK", "application/json; charset=utf-8", "{\"update_available\": true, \"release_notes\": \"Caf\xe9\"}"},
         std::nullopt},
        {"unknown charset", {200, "OK", "application/json; charset=x-klingon", kOffer}, std::nullopt},
    };
    FakeUrlOpener opener;
    for (const ResponseCase& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server;
        server.answer(c.response);
        UpdateService service("1.0.8", opener, server.baseUrl());
        const CheckResult result = runCheck(service);
        // Without this, a check that never answered would pass every case that expects no offer.
        ASSERT_TRUE(result.answered);
        EXPECT_EQ(result.info, c.expected);
    }
    // One opener serves all the cases, so this covers them together: reading an offer never opens
    // its address.
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST(UpdateService, GivesUpSilentlyWhenTheEndpointCannotBeReachedOrStalls)
{
    FakeUrlOpener opener;
    {
        SCOPED_TRACE("nothing listens");
        UpdateService service("1.0.8", opener, HttpTestServer::closedPortUrl(), 300ms);
        const CheckResult result = runCheck(service);
        EXPECT_TRUE(result.answered);
        EXPECT_FALSE(result.info);
    }
    // The trickling answer keeps data coming, so a limit that starts over with each byte would not
    // end it; the 300 ms have to bound the request as a whole.
    for (const bool trickle : {false, true}) {
        SCOPED_TRACE(trickle ? "answer trickles without end" : "never answers");
        HttpTestServer server;
        if (trickle)
            server.trickle();
        else
            server.neverAnswer();
        UpdateService service("1.0.8", opener, server.baseUrl(), 300ms);
        const CheckResult result = runCheck(service);
        EXPECT_TRUE(result.answered);
        EXPECT_FALSE(result.info);
        // Shows that the request did reach the server, so the stall was what ended it, and that it
        // was not sent again.
        EXPECT_EQ(server.targets().size(), 1);
    }
}

TEST(UpdateService, DestroyedServiceAnswersNothing)
{
    HttpTestServer server;
    server.neverAnswer();
    FakeUrlOpener opener;
    bool answered = false;
    auto service = std::make_unique<UpdateService>("1.0.8", opener, server.baseUrl(), 200ms);
    service->checkForUpdate([&](std::optional<UpdateInfo>) { answered = true; });
    // The request must be under way before the service is destroyed, or the test would only show
    // that an unsent check stays silent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.targets().isEmpty(); }, kWait));
    service.reset();
    // Twice the service's 200 ms limit, so a timeout that outlived the service would have called
    // back by now.
    QTest::qWait(400);
    EXPECT_FALSE(answered);
}

TEST(UpdateService, StartupCheckShowsAnOfferAsAMessageBarWhoseDownloadOpensTheAddress)
{
    HttpTestServer server;
    server.answerJson(kOffer);
    FakeUrlOpener opener;
    UpdateService service("1.0.8", opener, server.baseUrl());
    auto prompt = std::make_shared<RecordingPrompt>();
    // Set up before the check starts, so the signal cannot be missed.
    QSignalSpy finished(&service, &UpdateService::checkFinished);

    service.checkOnStartup(prompt);
    ASSERT_TRUE(finished.wait(kWait));
    ASSERT_EQ(prompt->bars.size(), 1u);
    EXPECT_TRUE(prompt->dialogs.empty());
    const UpdateOffer& offer = prompt->bars[0];
    EXPECT_EQ(updateAvailableText(offer.info), "Update available: v1.0.9");
    EXPECT_EQ(offer.currentVersion, "1.0.8");
    EXPECT_TRUE(opener.opened.isEmpty());
    // Showing the offer opened nothing; the address is opened only when the offer's own download
    // action is called.
    offer.download();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl("https://example.invalid/Brightwick-1.0.9.dmg"));
}

TEST(UpdateService, StartupCheckStaysQuietWithoutAnOfferOrOnceTheShellIsGone)
{
    FakeUrlOpener opener;
    // Each round lacks exactly one condition: first the prompt is shown but there is no offer,
    // then there is an offer but the prompt is gone. checkFinished is expected in both.
    for (const bool offered : {false, true}) {
        HttpTestServer server;
        server.answerJson(offered ? kOffer : QByteArray(R"({"update_available": false})"));
        UpdateService service("1.0.8", opener, server.baseUrl());
        auto prompt = std::make_shared<RecordingPrompt>();
        prompt->shown = !offered; // an offer arriving after the shell has gone is dropped
        QSignalSpy finished(&service, &UpdateService::checkFinished);
        service.checkOnStartup(prompt);
        ASSERT_TRUE(finished.wait(kWait));
        EXPECT_TRUE(prompt->bars.empty());
        EXPECT_TRUE(prompt->dialogs.empty());
    }
}

TEST(UpdateService, CheckAndPromptAnswersWhetherTheDialogWasShown)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> body; // none: nothing listens
        bool screenShown;
        // Serves as the expected answer of the callback and as the expected number of dialogs,
        // since the two must agree.
        bool dialog;
    };
    const std::vector<Case> cases = {
        {"offer", kOffer, true, true},
        {"no offer", QByteArray(R"({"update_available": false})"), true, false},
        {"unreachable", std::nullopt, true, false},
        {"screen gone", kOffer, false, false},
    };
    FakeUrlOpener opener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server;
        if (c.body)
            server.answerJson(*c.body);
        UpdateService service("1.0.8", opener, c.body ? server.baseUrl() : HttpTestServer::closedPortUrl());
        auto prompt = std::make_shared<RecordingPrompt>();
        prompt->shown = c.screenShown;
        // Stays empty until the callback runs, which keeps "not answered yet" apart from an answer
        // of false.
        std::optional<bool> answer;
        service.checkAndPrompt(prompt, [&](bool shown) { answer = shown; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWait));
        EXPECT_EQ(*answer, c.dialog);
        EXPECT_EQ(prompt->dialogs.size(), c.dialog ? 1u : 0u);
        EXPECT_TRUE(prompt->bars.empty());
        if (c.dialog) {
            EXPECT_EQ(prompt->dialogs[0].info.latestVersion, "1.0.9");
            EXPECT_EQ(prompt->dialogs[0].info.releaseNotes, "Faster sync.");
            EXPECT_EQ(prompt->dialogs[0].currentVersion, "1.0.8");
        }
    }
}

TEST(UpdateService, OpenDownloadOpensOnlyWebAddresses)
{
    struct Case {
        QString text;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"https://example.invalid/Brightwick.dmg", true},
        {"http://example.invalid/download?v=1.0.9", true},
        {"HTTPS://EXAMPLE.INVALID/x", true},
        {"", false},
        {"not an address", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"brightwick-update://install", false},
        {"ftp://example.invalid/Brightwick.dmg", false},
        {"/Applications/Brightwick.app", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        FakeUrlOpener opener;
        UpdateService service("1.0.8", opener);
        service.openDownload(c.text);
        // Checked without running the event loop, so the address has to be handed to the opener
        // within the call itself.
        EXPECT_EQ(opener.opened.size(), c.opens ? 1 : 0);
    }

    FakeUrlOpener refusing; // a handler that refuses is not an error either
    refusing.accepts = false;
    UpdateService service("1.0.8", refusing);
    service.openDownload("https://example.invalid/x");
    // One entry means that the address was tried once and not again after the refusal.
    EXPECT_EQ(refusing.opened.size(), 1);
}
