#pragma once
// Two Syncthing instances on 127.0.0.1 that keep one folder in step between them, as two machines of a
// user would: the file-sync engine that users put under Brightwick's shared folder. Each instance has its
// own home (made with `syncthing generate`), listens on a free local port, has discovery, relays, NAT
// traversal, usage reporting, crash reporting and upgrades off, and answers its REST API on another free
// local port with an API key. The folder is watched by the engine's file-system watcher with a one-second
// delay. The pair stops both processes it started when it goes.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <memory>

namespace brightwick::test {

class SyncthingInstance {
public:
    SyncthingInstance(QString name, QString home, QString folder);
    ~SyncthingInstance();
    SyncthingInstance(const SyncthingInstance&) = delete;
    SyncthingInstance& operator=(const SyncthingInstance&) = delete;

    const QString& name() const { return m_name; }
    const QString& folder() const { return m_folder; }
    const QString& deviceId() const { return m_deviceId; }
    int listenPort() const { return m_listenPort; }
    qint64 pid() const { return m_process.processId(); }

    // Makes the keys (`syncthing generate`) and reads the device id. False with `error()` set on failure.
    bool generate();
    // Chooses the two local ports the engine is to listen on, never ones chosen before in this process.
    bool choosePorts();
    // Writes the configuration that shares the folder with `peer` and starts the engine.
    bool start(const SyncthingInstance& peer);
    // Stops the engine it started (terminate, then kill).
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // REST calls with the API key; an empty object when the call fails.
    QJsonObject get(const QString& pathAndQuery) const;
    bool post(const QString& pathAndQuery) const;

    const QString& error() const { return m_error; }
    // The engine's output so far, for a failure message.
    QByteArray log() const;

    static constexpr const char* kFolderId = "brightwick";

private:
    QString m_name;
    QString m_home;
    QString m_folder;
    QString m_deviceId;
    QString m_apiKey;
    int m_guiPort = 0;
    int m_listenPort = 0;
    QString m_error;
    mutable QProcess m_process;
};

class SyncthingPair {
public:
    // Starts both engines and waits until they are connected; check `ready()`.
    explicit SyncthingPair(std::chrono::milliseconds startTimeout = std::chrono::seconds(60));
    ~SyncthingPair();
    SyncthingPair(const SyncthingPair&) = delete;
    SyncthingPair& operator=(const SyncthingPair&) = delete;

    // False when `syncthing` is not installed.
    static bool available();

    bool ready() const { return m_ready; }
    const QString& error() const { return m_error; }

    SyncthingInstance& a() { return *m_instances[0]; }
    SyncthingInstance& b() { return *m_instances[1]; }

    bool connected() const;
    bool waitConnected(std::chrono::milliseconds timeout);
    // Asks both engines to rescan the folder now.
    void rescan();
    // Rescans, then waits until both engines report the folder idle with nothing needed and the other device
    // complete.
    bool waitInSync(std::chrono::milliseconds timeout);
    // Cuts the connection on both sides (each pauses the other), so that both can change one file apart;
    // resuming lets the engine meet the two versions and keep a conflict copy of one.
    bool pause();
    void resume();

private:
    bool inSync(SyncthingInstance& self, const SyncthingInstance& peer) const;

    QTemporaryDir m_root;
    std::array<std::unique_ptr<SyncthingInstance>, 2> m_instances;
    bool m_ready = false;
    QString m_error;
};

} // namespace brightwick::test
