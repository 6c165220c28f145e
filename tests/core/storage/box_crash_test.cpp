// A writer process is killed with SIGKILL at random moments; every write it acknowledged must be
// found on reopening, with no damage but a cut tail.
#include <chrono>
#include <filesystem>
#include <map>
#include <random>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/storage/box.h"
#include "support/temp_store.h"

using namespace brightwick::box;
namespace fs = std::filesystem;

namespace {

constexpr int kKeys = 40; // few keys written often, so compactions run while the writer is killed

std::string valueFor(std::uint32_t seq)
{
    return std::to_string(seq) + ":" + std::string(20 + seq % 300, static_cast<char>('a' + seq % 26));
}

// The child: writes key seq % kKeys with the value of seq, and reports seq once the write returned.
[[noreturn]] void writer(const fs::path& dir, std::uint32_t firstSeq, int reportFd)
{
    try {
        auto box = Box::open(dir, "crash", [](const std::string&) {});
        for (std::uint32_t seq = firstSeq;; ++seq) {
            box->put(BoxKey::text("k" + std::to_string(seq % kKeys)), valueFor(seq));
            if (::write(reportFd, &seq, sizeof seq) != sizeof seq)
                ::_exit(3);
        }
    } catch (...) {
        ::_exit(2);
    }
}

} // namespace

TEST(BoxCrash, AcknowledgedWritesSurviveSigkill)
{
    QTemporaryDir tmp;
    const fs::path dir(tmp.path().toStdString());
    std::mt19937 random(12345);
    std::map<int, std::uint32_t> acknowledged; // key index -> last acknowledged seq
    std::uint32_t nextSeq = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);

    for (int round = 0; round < 12 && std::chrono::steady_clock::now() < deadline; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writer(dir, nextSeq, fds[1]);
        }
        ::close(fds[1]);

        // Let the child run for a random while, reading its acknowledgements, then kill it.
        const auto runFor = std::chrono::milliseconds(20 + random() % 250);
        const auto stopAt = std::chrono::steady_clock::now() + runFor;
        std::uint32_t seq = 0;
        auto take = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return false;
            if (::read(fds[0], &seq, sizeof seq) != sizeof seq)
                return false;
            acknowledged[static_cast<int>(seq % kKeys)] = seq;
            nextSeq = std::max(nextSeq, seq + 1);
            return true;
        };
        while (std::chrono::steady_clock::now() < stopAt)
            take(5);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself with status " << WEXITSTATUS(status);
        while (take(0)) {
        }
        ::close(fds[0]);
        nextSeq += 1; // a write may have landed unacknowledged; never reuse its number

        // Reopen in this process: every acknowledged value (or a later one of the same key) is there.
        std::vector<std::string> messages;
        auto box = Box::open(dir, "crash", [&](const std::string& m) { messages.push_back(m); });
        for (const auto& [key, seqAcked] : acknowledged) {
            const BoxEntry* e = box->get(BoxKey::text("k" + std::to_string(key)));
            ASSERT_NE(e, nullptr) << "key k" << key << " lost in round " << round;
            const std::string text(e->text().value());
            const auto found = static_cast<std::uint32_t>(std::stoul(text.substr(0, text.find(':'))));
            EXPECT_GE(found, seqAcked) << "key k" << key << " went back in round " << round;
            EXPECT_EQ(found % kKeys, static_cast<std::uint32_t>(key));
            EXPECT_EQ(text, valueFor(found));
        }
        for (const auto& m : messages)
            EXPECT_TRUE(m == "Recovering corrupted box." || m.find("was kept in") != std::string::npos ||
                        m == "Restoring compacted file.")
                << m;
        EXPECT_TRUE(checkBoxFile(brightwick::test::readFileBytes(box->filePath().string())).whole);
    }
    EXPECT_GT(acknowledged.size(), 0u);
}
