/*
 * Runs two real Syncthing processes against each other on the loopback address and drives them
 * over their REST API. The pair first generates both homes, because each configuration names the
 * other's device id and listen port, then starts the engines and waits until they are connected
 * and in sync. Failures are not thrown: they leave a text in error() and ready() stays false. REST
 * calls and the waits for an engine state run an event loop, so a Qt application object must
 * exist.
 */
#include "support/syncthing_pair.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <set>

namespace brightwick::test {
namespace {

constexpr auto kHttpTimeout = std::chrono::seconds(5);

// Empty when the program is not on the PATH, which is what available() tests.
QString syncthingProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("syncthing"));
}

// A port on 127.0.0.1 that nothing listens on at this moment and that this process never handed out
// before: the system may offer a port it just freed again, and two engines' ports must differ.
int freeLocalPort()
{
    // Static, so that both instances and later retries draw on one set.
    static std::set<int> handedOut;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Port 0 lets the system choose. The server closes at the end of each round, which frees
        // the port for the engine.
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            return 0;
        // insert() reports false for a port handed out before, and the next round asks again.
        // After 100 such rounds the result is 0, which choosePorts() treats as failure.
        if (handedOut.insert(server.serverPort()).second)
            return server.serverPort();
    }
    return 0;
}

// Escapes the double quote as well as the angle brackets and the ampersand, which the values need
// because they also land inside XML attributes.
QString xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Runs a REST call and waits for its answer, at most kHttpTimeout.
QByteArray request(const QString& method, const QUrl& url, const QString& apiKey, bool* ok)
{
    QNetworkAccessManager manager;
    QNetworkRequest req(url);
    req.setRawHeader("X-API-Key", apiKey.toUtf8());
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setTransferTimeout(static_cast<int>(std::chrono::milliseconds(kHttpTimeout).count()));
    QNetworkReply* reply = method == QLatin1String("POST") ? manager.post(req, QByteArray()) : manager.get(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout starts over whenever bytes arrive, so this timer is what bounds the
    // whole call.
    QTimer::singleShot(kHttpTimeout, &loop, &QEventLoop::quit);
    loop.exec();
    // Taken before abort(), which itself finishes the reply: asked afterwards, a call that timed
    // out would look finished.
    const bool finished = reply->isFinished();
    *ok = finished && reply->error() == QNetworkReply::NoError;
    QByteArray body = finished ? reply->readAll() : QByteArray();
    if (!finished)
        reply->abort();
    reply->deleteLater();
    return body;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// SyncthingInstance

SyncthingInstance::SyncthingInstance(QString name, QString home, QString folder)
    : m_name(std::move(name)), m_home(std::move(home)), m_folder(std::move(folder)),
      m_apiKey(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Standard error joins standard output, so log() returns both in one stream.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

SyncthingInstance::~SyncthingInstance()
{
    // QProcess would kill a running engine in its own destructor; stop() first gives it the chance
    // to end in order.
    stop();
}

// Runs the program twice, waiting up to 30 seconds each time: once to fill the home, once to print
// its device id. Both instances must get through this before either one starts.
bool SyncthingInstance::generate()
{
    QDir().mkpath(m_home);
    QDir().mkpath(m_folder);
    QProcess generate;
    generate.setProcessChannelMode(QProcess::MergedChannels);
    generate.start(syncthingProgram(), {QStringLiteral("generate"), "--home=" + m_home,
                                        QStringLiteral("--no-default-folder"), QStringLiteral("--skip-port-probing")});
    if (!generate.waitForFinished(30000) || generate.exitCode() != 0) {
        m_error = "syncthing generate failed: " + QString::fromUtf8(generate.readAll());
        return false;
    }
    QProcess show;
    // The channels stay separate here: standard output is taken whole as the device id, and
    // standard error only goes into the failure text.
    show.start(syncthingProgram(), {QStringLiteral("serve"), "--home=" + m_home, QStringLiteral("--device-id")});
    if (!show.waitForFinished(30000) || show.exitCode() != 0) {
        m_error = "syncthing --device-id failed: " + QString::fromUtf8(show.readAllStandardError());
        return false;
    }
    m_deviceId = QString::fromUtf8(show.readAllStandardOutput()).trimmed();
    if (m_deviceId.isEmpty()) {
        m_error = QStringLiteral("no device id");
        return false;
    }
    return choosePorts();
}

// New numbers reach the engine only through the configuration that start() writes, while get() and
// post() use m_guiPort at once. So stop a running engine before choosing again, and start both
// afterwards, since the peer's configuration holds this listen port too.
bool SyncthingInstance::choosePorts()
{
    m_guiPort = freeLocalPort();
    m_listenPort = freeLocalPort();
    if (m_guiPort == 0 || m_listenPort == 0) {
        m_error = QStringLiteral("no free port");
        return false;
    }
    return true;
}

// Needs the ids and ports of both instances. True means only that the process was launched: the
// engine may still be loading, or may exit when it cannot bind a port, which the pair notices
// through connected() and isRunning().
bool SyncthingInstance::start(const SyncthingInstance& peer)
{
    // The whole configuration, so that nothing reaches beyond this machine: no discovery, relays, NAT
    // traversal, usage or crash reports, upgrades. Conflict copies are kept (maxConflicts).
    const QString folder = QStringLiteral(R"(
  <folder id="%1" label="%1" path="%2" type="sendreceive" rescanIntervalS="3600" fsWatcherEnabled="true"
          fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
    <device id="%3"></device>
    <device id="%4"></device>
    <maxConflicts>10</maxConflicts>
  </folder>)")
                               .arg(QLatin1String(kFolderId), xmlEscaped(m_folder), m_deviceId, peer.deviceId());
    // Serves for both device entries. The engine's own gets "dynamic"; the peer's gets its fixed
    // loopback address, without which the two could not find each other while discovery is off.
    const QString device = QStringLiteral(R"(
  <device id="%1" name="%2" compression="metadata"><address>%3</address></device>)");
    // The three-argument arg() fills %1 to %3 in one pass. Each later call takes the lowest marker
    // left, so their order must stay GUI port, key, listen port.
    const QString config = QStringLiteral(R"(<configuration version="36">%1%2%3
  <gui enabled="true" tls="false"><address>127.0.0.1:%4</address><apikey>%5</apikey></gui>
  <options>
    <listenAddress>tcp://127.0.0.1:%6</listenAddress>
    <globalAnnounceEnabled>false</globalAnnounceEnabled>
    <localAnnounceEnabled>false</localAnnounceEnabled>
    <relaysEnabled>false</relaysEnabled>
    <natEnabled>false</natEnabled>
    <reconnectionIntervalS>1</reconnectionIntervalS>
    <startBrowser>false</startBrowser>
    <urAccepted>-1</urAccepted>
    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
    <crashReportingEnabled>false</crashReportingEnabled>
  </options>
</configuration>
)")
                               .arg(folder, device.arg(m_deviceId, xmlEscaped(m_name), QStringLiteral("dynamic")),
                                    device.arg(peer.deviceId(), xmlEscaped(peer.name()),
                                               QStringLiteral("tcp://127.0.0.1:%1").arg(peer.listenPort())))
                               .arg(m_guiPort)
                               .arg(m_apiKey)
                               .arg(m_listenPort);
    // Only the configuration is replaced. The keys in the home stay, so an engine restarted on
    // other ports keeps its device id.
    QFile file(m_home + QStringLiteral("/config.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(config.toUtf8()) < 0) {
        m_error = "cannot write " + file.fileName();
        return false;
    }
    // Closed before the launch, so that no part of the text is still in the QFile's buffer when
    // the engine reads it.
    file.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without restarts an engine that gives up stays down, which is what isRunning() shows and the
    // pair's retry relies on.
    env.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
    env.insert(QStringLiteral("STNORESTART"), QStringLiteral("1"));
    m_process.setProcessEnvironment(env);
    m_process.start(syncthingProgram(), {QStringLiteral("serve"), "--home=" + m_home, QStringLiteral("--no-browser"),
                                         QStringLiteral("--no-restart"), QStringLiteral("--no-upgrade")});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("syncthing did not start");
        return false;
    }
    return true;
}

// Blocks for up to 15 seconds: ten for an orderly end, five more after kill(). On an engine that
// is not running it does nothing, so repeated calls do no harm.
void SyncthingInstance::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QJsonObject SyncthingInstance::get(const QString& pathAndQuery) const
{
    bool ok = false;
    const QByteArray body =
        request(QStringLiteral("GET"), QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_guiPort).arg(pathAndQuery)),
                m_apiKey, &ok);
    // A body that is not a JSON object also gives an empty one, so callers must read fields with
    // defaults that cannot pass for success.
    return ok ? QJsonDocument::fromJson(body).object() : QJsonObject();
}

// Parameters travel in the query; the body is empty. False covers both an error answer and no
// answer in time.
bool SyncthingInstance::post(const QString& pathAndQuery) const
{
    bool ok = false;
    request(QStringLiteral("POST"), QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_guiPort).arg(pathAndQuery)),
            m_apiKey, &ok);
    return ok;
}

// Reading takes the output out of the process's buffer, hence the mutable m_process: a second call
// returns only what has arrived since the first.
QByteArray SyncthingInstance::log() const
{
    return m_process.readAll();
}

// ---------------------------------------------------------------------------------------------------
// SyncthingPair

SyncthingPair::SyncthingPair(std::chrono::milliseconds startTimeout)
{
    // On this path both instances stay null, so a() and b() may be used only when syncthing is
    // installed.
    if (!available()) {
        m_error = QStringLiteral("syncthing is not installed");
        return;
    }
    m_instances[0] = std::make_unique<SyncthingInstance>(QStringLiteral("engine-a"), m_root.filePath("home-a"),
                                                         m_root.filePath("folder-a"));
    m_instances[1] = std::make_unique<SyncthingInstance>(QStringLiteral("engine-b"), m_root.filePath("home-b"),
                                                         m_root.filePath("folder-b"));
    for (auto& instance : m_instances)
        if (!instance->generate()) {
            m_error = instance->error();
            return;
        }
    // Another program may take a chosen port before the engine binds it; the engine then stops, and the
    // pair starts again on other ports.
    constexpr int kAttempts = 3;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // The first round uses the ports from generate(). A later one stops the surviving engine
        // too, since its configuration still names the other's old port.
        if (attempt > 1) {
            for (auto& instance : m_instances)
                instance->stop();
            if (!a().choosePorts() || !b().choosePorts()) {
                m_error = a().error() + b().error();
                return;
            }
        }
        if (!a().start(b()) || !b().start(a())) {
            m_error = a().error() + b().error();
            return;
        }
        // Ends early when an engine exits, so a lost port does not cost the full timeout.
        QTest::qWaitFor([this] { return connected() || !a().isRunning() || !b().isRunning(); },
                        static_cast<int>(startTimeout.count()));
        // The sync wait gets the timeout afresh, so one attempt can take about twice startTimeout.
        m_ready = connected() && waitInSync(startTimeout);
        if (m_ready)
            break;
        // Stays set when a later attempt succeeds, so callers go by ready() and not by an empty
        // error().
        m_error = QStringLiteral("the engines did not connect (attempt %1):\n").arg(attempt) +
                  QString::fromUtf8(a().log()) + QString::fromUtf8(b().log());
        if (a().isRunning() && b().isRunning())
            return; // running but not connecting: starting again would not help
    }
}

SyncthingPair::~SyncthingPair()
{
    // The entries are null when syncthing is not installed. The engines end here, before m_root
    // removes the homes and folders they work in.
    for (auto& instance : m_instances)
        if (instance)
            instance->stop();
}

bool SyncthingPair::available()
{
    return !syncthingProgram().isEmpty();
}

// Both engines must report the link, since each keeps its own view of it. After a failed call the
// chain of lookups runs through empty objects and ends in false.
bool SyncthingPair::connected() const
{
    const auto isConnected = [](const SyncthingInstance& self, const SyncthingInstance& peer) {
        return self.get(QStringLiteral("/rest/system/connections"))
            .value(QStringLiteral("connections"))
            .toObject()
            .value(peer.deviceId())
            .toObject()
            .value(QStringLiteral("connected"))
            .toBool();
    };
    return isConnected(*m_instances[0], *m_instances[1]) && isConnected(*m_instances[1], *m_instances[0]);
}

bool SyncthingPair::waitConnected(std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor([this] { return connected(); }, static_cast<int>(timeout.count()));
}

void SyncthingPair::rescan()
{
    const QString path = QStringLiteral("/rest/db/scan?folder=") + QLatin1String(SyncthingInstance::kFolderId);
    a().post(path);
    b().post(path);
}

// Reads self's view of both sides: the status tells whether self still needs anything, the
// completion how much of the folder the peer has.
bool SyncthingPair::inSync(SyncthingInstance& self, const SyncthingInstance& peer) const
{
    const QString folder = QLatin1String(SyncthingInstance::kFolderId);
    const QJsonObject status = self.get(QStringLiteral("/rest/db/status?folder=") + folder);
    const QJsonObject completion =
        self.get(QStringLiteral("/rest/db/completion?folder=%1&device=%2").arg(folder, peer.deviceId()));
    // The defaults make a failed call count as not in sync: a missing item count reads as -1, not
    // 0, and a missing completion as 0.0.
    return status.value(QStringLiteral("state")).toString() == QLatin1String("idle") &&
           status.value(QStringLiteral("needTotalItems")).toInt(-1) == 0 &&
           completion.value(QStringLiteral("completion")).toDouble() >= 100.0 &&
           completion.value(QStringLiteral("needItems")).toInt(-1) == 0;
}

bool SyncthingPair::waitInSync(std::chrono::milliseconds timeout)
{
    // The engines' watchers hold back files that keep changing; a scan makes both know every change first.
    rescan();
    // Asked of both engines, because one may look complete before it has heard of the other's
    // latest change.
    return QTest::qWaitFor([this] { return inSync(a(), b()) && inSync(b(), a()); }, static_cast<int>(timeout.count()));
}

// True as soon as one side stops reporting the link, because connected() needs both; false if both
// still report it after ten seconds.
bool SyncthingPair::pause()
{
    a().post(QStringLiteral("/rest/system/pause?device=") + b().deviceId());
    b().post(QStringLiteral("/rest/system/pause?device=") + a().deviceId());
    return QTest::qWaitFor([this] { return !connected(); }, 10000);
}

// Does not wait for the link to return; call waitConnected() before relying on it.
void SyncthingPair::resume()
{
    a().post(QStringLiteral("/rest/system/resume?device=") + b().deviceId());
    b().post(QStringLiteral("/rest/system/resume?device=") + a().deviceId());
}

} // namespace brightwick::test
