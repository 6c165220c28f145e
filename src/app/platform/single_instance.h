#pragma once
// One running copy per user and data folder. A launch first asks a copy that already runs over the same data
// folder to come forward; when one answers, the launch has nothing more to do. Otherwise it answers later
// launches itself (a local socket in the user's private runtime folder) and goes on to start.
//
//     SingleInstance instance(SingleInstance::serverNameFor(dataFolder));
//     if (instance.start() == SingleInstance::Start::passedOn)
//         return 0; // the running copy came forward
//     QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&] { bringToFront(window); });
//
// A copy that holds the data folder but does not answer (hung, or started by an older build) is left to the
// store's lock: opening the store then fails with "in use by another running copy".

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;

Q_DECLARE_LOGGING_CATEGORY(lcInstance)

namespace brightwick {

class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // How long a launch waits for the running copy's answer (it may still be opening a large store).
    static constexpr std::chrono::milliseconds kAnswerTimeout{10000};
    // The request a launch sends and the answer it waits for, each one line.
    static constexpr char kRequest[] = "brightwick-activate 1\n";
    static constexpr char kAnswer[] = "ok\n";

    enum class Start {
        primary,    // nobody answered: this copy now answers later launches
        passedOn,   // a running copy over the same folder answered and comes forward
        unanswered, // a copy listens but did not answer in time; start-up goes on (the store's lock decides)
    };

    // The socket for a data folder: in the user's runtime folder (private to the user), named after a hash of
    // the user id and the folder's canonical path, so two folders, or two users, never meet.
    static QString serverNameFor(const QString& dataFolder);

    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Asks a running copy to come forward, else starts answering (a socket file left by a copy that died is
    // removed first). Launches that start at the same moment take turns through a lock file beside the socket.
    Start start(std::chrono::milliseconds answerTimeout = kAnswerTimeout);

    bool isListening() const;
    QString serverName() const { return m_name; }

Q_SIGNALS:
    // A later launch over the same data folder asked this copy to come forward.
    void activationRequested();

private:
    // Connects and sends the request; true when the answer came. `connected` says whether anyone listened.
    bool ask(std::chrono::milliseconds timeout, bool& connected) const;
    bool listen();
    void answer();

    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace brightwick
