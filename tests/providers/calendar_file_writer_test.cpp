// Keeping the calendar file: written whole after the quiet period that follows a change of the lists,
// never while they load, and failures kept for the settings card rather than thrown into the event loop.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "providers/calendar_file_writer.h"
#include "providers/providers.h"
#include "support/manual_watch.h"
#include "support/temp_store.h"

namespace brightwick {
namespace {

struct Fixture {
    test::TempStore t;
    QTemporaryDir folder;
    ProviderContainer container{t.store()};
    test::ManualQuietTimer* timer = new test::ManualQuietTimer(CalendarFileWriter::kQuietMs);
    CalendarFileWriter writer{t.store(),
                              {container.jobListProvider(), container.clientListProvider(),
                               container.propertyListProvider(), container.serviceCatalogProvider()},
                              std::unique_ptr<QuietTimer>(timer)};

    Fixture()
    {
        const DateTime now = DateTime::now();
        writer.setClock([now] { return now; });
    }
    std::string file() const { return test::readFileBytes(writer.filePath().toStdString()); }
    Job addJob(const QString& time = QStringLiteral("09:00-11:00"))
    {
        const Client client =
            container.clientListProvider().add("Zoë", "Smith", "zoe@example.com", "555-0100", ClientType::residential);
        return container.jobListProvider().add(client.id, "p", DateTime::now().dateOnly().addDays(1), time,
                                               ServiceType::deepClean, 2.0);
    }
};

bool holds(const std::string& text, const QString& part)
{
    return text.find(part.toStdString()) != std::string::npos;
}

TEST(CalendarFileWriter, RewritesTheFileAfterTheQuietPeriodThatFollowsAChange)
{
    Fixture f;
    f.writer.follow();
    f.writer.follow();                                          // once only
    EXPECT_THROW(f.writer.setEnabled(true), CalendarFileError); // no folder yet
    EXPECT_FALSE(f.writer.isEnabled());
    f.writer.setFolder(f.folder.path());
    EXPECT_FALSE(QFile::exists(f.writer.filePath())); // off: nothing written
    f.writer.setEnabled(true);
    EXPECT_EQ(f.writer.filePath(), QDir(f.folder.path()).filePath("brightwick-jobs.ics"));
    EXPECT_TRUE(holds(f.file(), "BEGIN:VCALENDAR")); // written at once, without events
    EXPECT_FALSE(holds(f.file(), "BEGIN:VEVENT"));

    const Job job = f.addJob();
    EXPECT_TRUE(f.timer->isActive());
    EXPECT_FALSE(holds(f.file(), job.id)); // not before the quiet period ends
    f.addJob();                            // a burst: one write
    EXPECT_TRUE(f.timer->fire());
    EXPECT_TRUE(holds(f.file(), "UID:" + job.id + "@brightwick"));
    EXPECT_TRUE(holds(f.file(), "Deep Clean · Zoë Smith"));

    f.container.jobListProvider().updateStatus(job.id, JobStatus::cancelled);
    ASSERT_TRUE(f.timer->fire());
    EXPECT_TRUE(holds(f.file(), "STATUS:CANCELLED"));

    // Off: changes no longer write, and the file stays as it was.
    f.writer.setEnabled(false);
    const std::string before = f.file();
    f.addJob();
    EXPECT_FALSE(f.timer->isActive());
    EXPECT_EQ(f.file(), before);
}

TEST(CalendarFileWriter, AFolderThatIsGoneIsSaidAndTheNextChangeTriesAgain)
{
    Fixture f;
    f.writer.follow();
    f.writer.setFolder(f.folder.path());
    f.writer.setEnabled(true);
    const QString kept = f.folder.path();

    // Choosing a folder that is not there while on: refused, the folder before stays.
    EXPECT_THROW(f.writer.setFolder(kept + "/missing"), CalendarFileError);
    EXPECT_EQ(f.writer.folder(), kept);

    // The folder goes away (an unmounted volume): a write in the background fails quietly and says why;
    // the folder is not made again.
    ASSERT_TRUE(QDir(kept).removeRecursively());
    QSignalSpy state(&f.writer, &CalendarFileWriter::stateChanged);
    f.addJob();
    EXPECT_TRUE(f.timer->fire());
    ASSERT_TRUE(f.writer.lastError());
    EXPECT_TRUE(f.writer.lastError()->contains("does not exist"));
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_GE(state.count(), 1);

    ASSERT_TRUE(QDir().mkpath(kept));
    f.addJob();
    EXPECT_TRUE(f.timer->fire());
    EXPECT_FALSE(f.writer.lastError());
    EXPECT_EQ(f.writer.text().find("BEGIN:VEVENT") != std::string::npos, true);
    EXPECT_EQ(f.file(), f.writer.text());
}

TEST(CalendarFileWriter, NoFileIsWrittenFromListsThatAreStillLoading)
{
    test::TempStore t;
    QTemporaryDir folder;
    t.store().setSetting(CalendarFileWriter::kDirectoryKey, folder.path());
    t.store().setSetting(CalendarFileWriter::kEnabledKey, "true");
    ProviderContainer container(t.store());
    container.prepareBackgroundLoad();
    auto* timer = new test::ManualQuietTimer;
    CalendarFileWriter writer(t.store(),
                              {container.jobListProvider(), container.clientListProvider(),
                               container.propertyListProvider(), container.serviceCatalogProvider()},
                              std::unique_ptr<QuietTimer>(timer));
    writer.follow();
    writer.scheduleWrite();
    EXPECT_TRUE(timer->fire());
    EXPECT_FALSE(QFile::exists(writer.filePath())); // an empty calendar would drop every event

    container.jobListProvider().refresh(); // a load announces its list
    EXPECT_TRUE(timer->fire());
    EXPECT_FALSE(QFile::exists(writer.filePath())); // the others still load
    container.clientListProvider().refresh();
    container.propertyListProvider().refresh();
    container.serviceCatalogProvider().refresh();
    EXPECT_TRUE(timer->fire());
    EXPECT_TRUE(QFile::exists(writer.filePath()));
}

} // namespace
} // namespace brightwick
