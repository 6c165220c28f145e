/*
 * Asks the endpoint once per check and turns the reply into an optional offer. checkOnStartup and
 * checkAndPrompt both go through checkForUpdate, whose reply ends in finish; there the body is
 * capped, read by parseUpdateResponse and the result given to the callback before checkFinished is
 * emitted. A failure and "no update" both arrive as an empty optional, so callers cannot tell them
 * apart. A callback comes only while the service lives, but an offer's download action works
 * without it.
 */
#include "services/update_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include "platform/url_opener.h"

namespace brightwick {

namespace {

constexpr auto kEndpointPath = "/wp-json/larkmere/v1/updates";
constexpr auto kProduct = "brightwick";
constexpr auto kPlatform = "macos";
// A real answer is a few hundred bytes; anything far larger is not one and is not read to the end.
constexpr qint64 kMaxBodyBytes = 1024 * 1024;

// The charset parameter of a Content-Type value, lower case; empty when none is declared.
QByteArray declaredCharset(const QString& contentType)
{
    // The first part is the media type, so the search starts at index 1: application/json;
    // Charset="UTF-8" gives utf-8.
    const QStringList parts = contentType.split(u';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString param = parts[i].trimmed();
        const qsizetype eq = param.indexOf(u'=');
        if (eq < 0 || param.left(eq).trimmed().compare(u"charset", Qt::CaseInsensitive) != 0)
            continue;
        QString value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        return value.toLower().toLatin1();
    }
    return {};
}

// Decodes the body by its declared charset (UTF-8, the JSON default, when none is declared).
std::optional<QString> decodeBody(const QString& contentType, const QByteArray& body)
{
    const QByteArray charset = declaredCharset(contentType);
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::Utf8;
    // ASCII is a subset of Latin-1, so ASCII text decodes unchanged; a byte above 127 becomes a
    // Latin-1 character instead of an error.
    if (charset == "us-ascii" || charset == "ascii")
        encoding = QStringConverter::Latin1;
    else if (!charset.isEmpty())
        encoding = QStringConverter::encodingForName(charset.constData());
    // The system encoding is refused like an unknown name, since the same bytes could read
    // differently from one machine to another.
    if (!encoding || *encoding == QStringConverter::System)
        return std::nullopt;
    QStringDecoder decoder(*encoding);
    QString text = decoder(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A text field: empty when absent or null; nothing when it holds another type.
std::optional<QString> optionalText(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return QString();
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

QString updateAvailableText(const UpdateInfo& info)
{
    return QStringLiteral("Update available: v") + info.latestVersion;
}

std::optional<UpdateInfo> parseUpdateResponse(int status, const QString& contentType, const QByteArray& body)
{
    if (status != 200)
        return std::nullopt;
    const std::optional<QString> text = decodeBody(contentType, body);
    if (!text)
        return std::nullopt;
    QJsonParseError error{};
    // fromJson reads UTF-8, so text that came in another charset is encoded again first.
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue available = object.value(QLatin1StringView("update_available"));
    if (available.isUndefined() || available.isNull())
        return std::nullopt;
    // Only a JSON true counts: the string "true" or the number 1 is no offer.
    if (!available.isBool() || !available.toBool())
        return std::nullopt;

    // A field may be missing, but one of the wrong type voids the whole offer. That includes
    // release_date, which is checked although UpdateInfo does not carry it.
    const auto latest = optionalText(object, QLatin1StringView("latest_version"));
    const auto download = optionalText(object, QLatin1StringView("download_url"));
    const auto notes = optionalText(object, QLatin1StringView("release_notes"));
    const auto date = optionalText(object, QLatin1StringView("release_date"));
    if (!latest || !download || !notes || !date)
        return std::nullopt;
    return UpdateInfo{*latest, *download, *notes};
}

QUrl UpdateService::defaultBaseUrl()
{
    return QUrl(QStringLiteral("https://" BRIGHTWICK_UPDATE_HOST));
}

// The opener is kept as a pointer and not owned. The network manager is a child, so it goes with
// the service.
UpdateService::UpdateService(QString currentVersion, UrlOpener& opener, QUrl baseUrl, std::chrono::milliseconds timeout,
                             QObject* parent)
    : QObject(parent), m_currentVersion(std::move(currentVersion)), m_opener(&opener),
      m_baseUrl(baseUrl.isEmpty() ? defaultBaseUrl() : std::move(baseUrl)), m_timeout(timeout),
      m_network(new QNetworkAccessManager(this))
{
}

UpdateService::~UpdateService() = default;

QUrl UpdateService::requestUrl() const
{
    // The version goes in percent-encoded, so that no text can change the shape of the query.
    const QString version = QString::fromLatin1(QUrl::toPercentEncoding(m_currentVersion));
    // What follows the host and port is dropped, so that kEndpointPath, with its own leading
    // slash, can be appended directly. For version 1.2+3 the query becomes
    // current_version=1.2%2B3&platform=macos.
    const QString base =
        m_baseUrl.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    return QUrl(base + QLatin1StringView(kEndpointPath) + u'/' + QLatin1StringView(kProduct) +
                    QStringLiteral("?current_version=") + version + QStringLiteral("&platform=") +
                    QLatin1StringView(kPlatform),
                QUrl::StrictMode);
}

void UpdateService::checkForUpdate(std::function<void(std::optional<UpdateInfo>)> done)
{
    QNetworkRequest request(requestUrl());
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);

    // The transfer time-out only notices silence; this one bounds the whole wait, however slowly the
    // answer trickles in.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // abort makes the reply finish with an error, so finish still runs and the caller gets its
    // empty answer. The timer is a child of the reply and goes with it.
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(m_timeout);

    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxBodyBytes)
            reply->abort();
    });
    // With the service as context object, its destruction drops this connection; the callbacks
    // below rely on that when they capture a raw this.
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] { finish(reply, done); });
}

void UpdateService::finish(QNetworkReply* reply, const std::function<void(std::optional<UpdateInfo>)>& done)
{
    reply->deleteLater();
    std::optional<UpdateInfo> info;
    if (reply->error() == QNetworkReply::NoError) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Asking for one byte beyond the limit tells a full body from an oversized one: 1048576
        // bytes pass, 1048577 do not.
        const QByteArray body = reply->read(kMaxBodyBytes + 1);
        if (body.size() <= kMaxBodyBytes)
            info = parseUpdateResponse(status, reply->header(QNetworkRequest::ContentTypeHeader).toString(), body);
    }
    // The callback may destroy the service; the guarded pointer is then null and the signal is
    // skipped. Touch no member after done without this check.
    QPointer<UpdateService> self(this);
    if (done)
        done(info);
    if (self)
        Q_EMIT checkFinished();
}

UpdateOffer UpdateService::makeOffer(const UpdateInfo& info) const
{
    // The action captures the opener and a copy of the address, not the service, so an offer can
    // outlive the service.
    UrlOpener* opener = m_opener;
    const QString url = info.downloadUrl;
    return UpdateOffer{info, m_currentVersion, [opener, url] { openDownload(*opener, url); }};
}

void UpdateService::checkOnStartup(std::shared_ptr<UpdatePrompt> prompt)
{
    // The shared pointer keeps the prompt alive during the request, but its screen may close
    // meanwhile, so isShown is asked when the answer arrives.
    checkForUpdate([this, prompt = std::move(prompt)](std::optional<UpdateInfo> info) {
        if (!info || !prompt || !prompt->isShown())
            return;
        prompt->showUpdateBar(makeOffer(*info));
    });
}

void UpdateService::checkAndPrompt(std::shared_ptr<UpdatePrompt> prompt, std::function<void(bool)> done)
{
    checkForUpdate([this, prompt = std::move(prompt), done = std::move(done)](std::optional<UpdateInfo> info) {
        // done gets false alike for a failed check, no offer and a hidden screen. It runs last,
        // because it may destroy the service that makeOffer needs.
        const bool show = info && prompt && prompt->isShown();
        if (show)
            prompt->showUpdateDialog(makeOffer(*info));
        if (done)
            done(show);
    });
}

void UpdateService::openDownload(const QString& url)
{
    openDownload(*m_opener, url);
}

void UpdateService::openDownload(UrlOpener& opener, const QString& url)
{
    // Text without a scheme, such as "example/file", parses as a bare path and is dropped for its
    // missing host.
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty())
        return;
    const QString scheme = address.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return;
    opener.openUrl(address);
}

} // namespace brightwick
