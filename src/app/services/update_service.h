#pragma once
// Asks the maker's update endpoint whether a newer version exists: quietly after start, and on demand
// from the settings screen. The endpoint decides; versions are not compared here. An offered update
// can be opened in the web browser; nothing is downloaded or installed by the application.

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace brightwick {

class UrlOpener;

// An update that the endpoint offers. Each field is empty when the response leaves it out.
struct UpdateInfo {
    QString latestVersion;
    QString downloadUrl;
    QString releaseNotes;

    friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};

// What a screen needs to show an offer.
struct UpdateOffer {
    UpdateInfo info;
    QString currentVersion;
    std::function<void()> download; // opens info.downloadUrl; does nothing visible when it is unusable
};

// The screen side of an offer: the shell shows a message bar, the settings screen a dialog.
class UpdatePrompt {
public:
    virtual ~UpdatePrompt() = default;
    // False once the screen that asked is no longer shown (or gone); the offer is then dropped.
    virtual bool isShown() const = 0;
    // A persistent message bar with updateAvailableText() and the action "Download".
    virtual void showUpdateBar(const UpdateOffer& offer) = 0;
    // The update dialog, shown without waiting for it to close.
    virtual void showUpdateDialog(const UpdateOffer& offer) = 0;
};

// "Update available: v" and the latest version.
QString updateAvailableText(const UpdateInfo& info);

class UpdateService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateService)

public:
    static constexpr std::chrono::milliseconds kRequestTimeout{10000};
    // The address of the endpoint as built: https:// and the host set at build time.
    static QUrl defaultBaseUrl();

    // `opener` must outlive the service and every offer it hands out. `baseUrl` replaces the scheme,
    // host and port of the endpoint (tests point it at a local server); `timeout` is the longest wait
    // for the complete response.
    UpdateService(QString currentVersion, UrlOpener& opener, QUrl baseUrl = {},
                  std::chrono::milliseconds timeout = kRequestTimeout, QObject* parent = nullptr);
    ~UpdateService() override;

    QString currentVersion() const { return m_currentVersion; }
    // The full address of the request.
    QUrl requestUrl() const;

    // Asks the endpoint. Answers the offer, or nothing when none is offered or the check failed in any
    // way (no connection, time-out, a status other than 200, a body that is not the expected JSON).
    // Failures are never reported. The answer arrives on the event loop, unless the service is
    // destroyed first.
    void checkForUpdate(std::function<void(std::optional<UpdateInfo>)> done);

    // The quiet check after start: an offer becomes a message bar while the prompt's screen is shown.
    void checkOnStartup(std::shared_ptr<UpdatePrompt> prompt);

    // The check from the settings screen: an offer becomes the update dialog while the prompt's screen
    // is shown. `done` answers whether the dialog was shown.
    void checkAndPrompt(std::shared_ptr<UpdatePrompt> prompt, std::function<void(bool dialogShown)> done);

    // Opens an http or https address in the browser. Anything else (unparseable text, an empty text,
    // other schemes such as file: or javascript:) is ignored, as is a failure to open.
    void openDownload(const QString& url);
    static void openDownload(UrlOpener& opener, const QString& url);

Q_SIGNALS:
    // After every check, once its answer has been handled.
    void checkFinished();

private:
    void finish(QNetworkReply* reply, const std::function<void(std::optional<UpdateInfo>)>& done);
    UpdateOffer makeOffer(const UpdateInfo& info) const;

    QString m_currentVersion;
    UrlOpener* m_opener;
    QUrl m_baseUrl;
    std::chrono::milliseconds m_timeout;
    QNetworkAccessManager* m_network;
};

// Reads a response of the endpoint from its status, declared Content-Type and body bytes: the offer,
// or nothing when the response offers none or is not of the expected form.
std::optional<UpdateInfo> parseUpdateResponse(int status, const QString& contentType, const QByteArray& body);

} // namespace brightwick
