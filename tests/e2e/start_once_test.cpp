// The program itself, started as separate processes offscreen in a temporary home: a second start over
// the same data folder brings the first forward and exits, one over another folder opens its own window,
// one over a folder whose store another process holds (and nobody answers) keeps the "in use" error;
// --data-dir keeps the store in its folder (made when missing) and refuses one that cannot be made;
// --version and --help need no display.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "core/storage/storage_service.h"
#include "platform/documents_folder.h"

#ifdef BRIGHTWICK_PROGRAM

namespace brightwick {
namespace {

constexpr int kProcessWaitMs = 30000; // a bound for a start on a loaded machine, never a pause

class StartOnceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // The program, offscreen, saying what its start did, in a home and runtime folder of the test's own.
    std::unique_ptr<QProcess> start(const QStringList& arguments, bool display = true)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("brightwick.instance.info=true"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (display)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(BRIGHTWICK_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted(kProcessWaitMs));
        return process;
    }

    struct Finished {
        int status = -1;
        QString output;
    };
    Finished run(const QStringList& arguments, bool display = true)
    {
        auto process = start(arguments, display);
        const bool done = process->waitForFinished(kProcessWaitMs);
        EXPECT_TRUE(done) << "still running: " << arguments.join(' ').toStdString();
        if (!done)
            process->kill();
        return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                QString::fromLocal8Bit(process->readAll())};
    }

    // Reads what a running process says until `line` appears (true) or the bound passes.
    static bool waitForOutput(QProcess& process, QString& seen, const QString& line)
    {
        QElapsedTimer clock;
        clock.start();
        while (!seen.contains(line)) {
            const qint64 left = kProcessWaitMs - clock.elapsed();
            if (left <= 0 || process.state() != QProcess::Running)
                break;
            if (process.waitForReadyRead(static_cast<int>(left)))
                seen += QString::fromLocal8Bit(process.readAll());
        }
        seen += QString::fromLocal8Bit(process.readAll());
        return seen.contains(line);
    }

    static void stop(QProcess& process)
    {
        process.terminate();
        if (!process.waitForFinished(kProcessWaitMs))
            process.kill();
    }

    QString folder(const QString& name) const { return home.filePath(name); }

    QTemporaryDir home;
};

TEST_F(StartOnceTest, ASecondStartBringsTheFirstForwardAndAnotherFolderStartsItsOwn)
{
    auto first = start({QStringLiteral("--data-dir"), folder(QStringLiteral("shop"))});
    QString firstSaid;
    ASSERT_TRUE(waitForOutput(*first, firstSaid, QStringLiteral("window shown"))) << firstSaid.toStdString();

    const Finished second = run({QStringLiteral("--data-dir"), folder(QStringLiteral("shop"))});
    EXPECT_EQ(second.status, 0) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral("the running copy was asked to come forward")))
        << second.output.toStdString();
    EXPECT_FALSE(second.output.contains(QStringLiteral("window shown")));
    EXPECT_TRUE(waitForOutput(*first, firstSaid, QStringLiteral("asked to come forward"))) << firstSaid.toStdString();

    // Another data folder is another copy: its own window, and the first is not asked.
    const Finished other =
        run({QStringLiteral("--data-dir"), folder(QStringLiteral("trial")), QStringLiteral("--quit-after-start")});
    EXPECT_EQ(other.status, 0) << other.output.toStdString();
    EXPECT_TRUE(other.output.contains(QStringLiteral("window shown"))) << other.output.toStdString();
    firstSaid += QString::fromLocal8Bit(first->readAll());
    EXPECT_EQ(firstSaid.count(QStringLiteral("asked to come forward")), 1);
    stop(*first);
}

TEST_F(StartOnceTest, AStoreHeldByACopyThatDoesNotAnswerKeepsTheInUseError)
{
    // This process holds the store's locks and answers no socket, like a copy that cannot be reached.
    const QString shop = folder(QStringLiteral("shop"));
    FixedDocumentsFolder documents(shop);
    StorageService held(documents, [](const std::string&) {});
    held.init();

    const Finished late = run({QStringLiteral("--data-dir"), shop, QStringLiteral("--quit-after-start")});
    EXPECT_EQ(late.status, 1) << late.output.toStdString();
    EXPECT_TRUE(late.output.contains(QStringLiteral("in use by another running copy"))) << late.output.toStdString();
    EXPECT_FALSE(late.output.contains(QStringLiteral("window shown")));
}

TEST_F(StartOnceTest, DataDirKeepsTheStoreInItsFolderAndRefusesOneThatCannotBeMade)
{
    const QString nested = folder(QStringLiteral("portable/Brightwick Data"));
    const Finished started = run({QStringLiteral("--data-dir"), nested, QStringLiteral("--quit-after-start")});
    EXPECT_EQ(started.status, 0) << started.output.toStdString();
    EXPECT_TRUE(QFile::exists(nested + QStringLiteral("/settings.box")));
    EXPECT_TRUE(QFile::exists(nested + QStringLiteral("/jobs.box")));
    EXPECT_FALSE(QFile::exists(folder(QStringLiteral("Documents/settings.box"))));

    QFile file(folder(QStringLiteral("a-file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& bad : QStringList{file.fileName(), file.fileName() + QStringLiteral("/inside")}) {
        const Finished refused = run({QStringLiteral("--data-dir"), bad, QStringLiteral("--quit-after-start")});
        EXPECT_EQ(refused.status, 2) << bad.toStdString();
        EXPECT_TRUE(refused.output.contains(QStringLiteral("Brightwick cannot keep its data in ") + bad))
            << refused.output.toStdString();
    }
    const Finished empty = run({QStringLiteral("--data-dir=")});
    EXPECT_EQ(empty.status, 2) << empty.output.toStdString();
}

TEST_F(StartOnceTest, VersionAndHelpNeedNoDisplayAndUnknownOptionsAreRefused)
{
    const Finished version = run({QStringLiteral("--version")}, false);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, QStringLiteral("Brightwick " BRIGHTWICK_VERSION "\n"));

    const Finished help = run({QStringLiteral("--help")}, false);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.startsWith(QStringLiteral("Usage: brightwick [options]"))) << help.output.toStdString();
    EXPECT_TRUE(help.output.contains(QStringLiteral("--data-dir <folder>")));
    EXPECT_FALSE(help.output.contains(QStringLiteral("quit-after-start")));

    const Finished unknown = run({QStringLiteral("--frobnicate")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.output.contains(QStringLiteral("Unknown option 'frobnicate'"))) << unknown.output.toStdString();
}

} // namespace
} // namespace brightwick

#endif
