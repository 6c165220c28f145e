#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "brightwick.instance", QtWarningMsg)

namespace brightwick {

namespace {

// A request longer than this is not one of ours: the connection is dropped.
constexpr qint64 kMaxRequest = 64;
// A connection that sends nothing is dropped after this.
constexpr int kIdleMs = 2000;

qint64 msLeft(const std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max<qint64>(0, left.count());
}

} // namespace

QString SingleInstance::serverNameFor(const QString& dataFolder)
{
    const QFileInfo info(dataFolder);
    const QString canonical = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray key = QByteArray::number(static_cast<qulonglong>(::getuid())) + '\n' + canonical.toUtf8();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(20));
    // The runtime folder is the user's own (Qt makes one, mode 0700, when the session names none).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/brightwick-") + hash;
}

SingleInstance::SingleInstance(QString serverName, QObject* parent) : QObject(parent), m_name(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Start SingleInstance::start(std::chrono::milliseconds answerTimeout)
{
    // Two launches at once must not both find nobody and remove each other's socket.
    QLockFile turn(m_name + QStringLiteral(".lock"));
    turn.setStaleLockTime(0); // stale only when its holder is gone
    const bool haveTurn = turn.tryLock(static_cast<int>(answerTimeout.count()));
    if (!haveTurn)
        qCWarning(lcInstance) << "could not take" << turn.fileName() << "- going on without it";

    bool connected = false;
    if (ask(answerTimeout, connected)) {
        qCInfo(lcInstance) << "the running copy was asked to come forward";
        return Start::passedOn;
    }
    if (connected) {
        qCInfo(lcInstance) << "a running copy listens but did not answer";
        return Start::unanswered;
    }
    // Nobody listens: a socket file there was left by a copy that died.
    QLocalServer::removeServer(m_name);
    if (!listen()) {
        qCWarning(lcInstance) << "cannot answer later launches:" << m_server->errorString();
        return Start::primary;
    }
    qCInfo(lcInstance).noquote() << "answering later launches at" << m_name;
    return Start::primary;
}

bool SingleInstance::ask(std::chrono::milliseconds timeout, bool& connected) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    QLocalSocket socket;
    socket.connectToServer(m_name);
    connected = socket.waitForConnected(static_cast<int>(msLeft(deadline)));
    if (!connected)
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(static_cast<int>(msLeft(deadline))))
        return false;
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < kMaxRequest) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(msLeft(deadline))))
            break;
        reply += socket.read(kMaxRequest - reply.size());
    }
    return reply == kAnswer;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return true;
}

void SingleInstance::answer()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kIdleMs, socket, [socket] { socket->abort(); });
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, request] {
            *request += socket->read(kMaxRequest);
            if (!request->contains('\n')) {
                if (request->size() >= kMaxRequest)
                    socket->abort();
                return;
            }
            if (*request != kRequest) { // not one of our launches
                socket->abort();
                return;
            }
            // The answer goes out first, so the launch that asked can end while this window comes forward.
            socket->write(kAnswer);
            socket->flush();
            qCInfo(lcInstance) << "asked to come forward";
            Q_EMIT activationRequested();
            socket->disconnectFromServer();
        });
    }
}

} // namespace brightwick
