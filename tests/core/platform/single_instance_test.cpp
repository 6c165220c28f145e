// The start-once socket: a socket file left by a copy that died is replaced, a second start is answered
// (the running copy is asked to come forward), and a listener that never answers is not taken for one.
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>

#include "platform/single_instance.h"

namespace brightwick {
namespace {

using namespace std::chrono_literals;

// A socket file as a copy that was killed leaves it: bound, then closed without removing the file.
void leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    ASSERT_LT(static_cast<std::size_t>(bytes.size()), sizeof(address.sun_path));
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

TEST(SingleInstance, ReplacesAStaleSocketAndAnswersTheNextStart)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("brightwick-test"));
    leaveStaleSocket(name);

    SingleInstance first(name);
    EXPECT_EQ(first.start(1s), SingleInstance::Start::primary);
    EXPECT_TRUE(first.isListening());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // The second start waits for its answer, which this thread's event loop gives.
    SingleInstance::Start second = SingleInstance::Start::primary;
    std::thread launch([&] { second = SingleInstance(name).start(10s); });
    EXPECT_TRUE(asked.wait(10000));
    launch.join();
    EXPECT_EQ(second, SingleInstance::Start::passedOn);
    EXPECT_EQ(asked.size(), 1);
}

TEST(SingleInstance, AListenerThatNeverAnswersIsNotReplaced)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("brightwick-test"));
    QLocalServer silent; // accepts connections (the system queues them) but never reads
    ASSERT_TRUE(silent.listen(name));

    SingleInstance late(name);
    EXPECT_EQ(late.start(200ms), SingleInstance::Start::unanswered);
    EXPECT_FALSE(late.isListening());
    EXPECT_TRUE(silent.isListening());
}

TEST(SingleInstance, SocketNamesDifferByFolder)
{
    QTemporaryDir dir;
    const QString a = SingleInstance::serverNameFor(dir.filePath(QStringLiteral("a")));
    EXPECT_EQ(a, SingleInstance::serverNameFor(dir.filePath(QStringLiteral("a"))));
    EXPECT_NE(a, SingleInstance::serverNameFor(dir.filePath(QStringLiteral("b"))));
    // The same folder reached through a link is the same folder.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("real"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
    EXPECT_EQ(SingleInstance::serverNameFor(dir.filePath(QStringLiteral("real"))),
              SingleInstance::serverNameFor(dir.filePath(QStringLiteral("link"))));
    EXPECT_LT(a.toLocal8Bit().size(), 100); // within a socket address
}

} // namespace
} // namespace brightwick
