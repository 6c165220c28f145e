// Work on a job through JobService over a real store: checklist changes and the start and finish of the
// work go onto the job as stored now; a catalog entry's default checklist is stored only when it has tasks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "services/collection_services.h"
#include "support/temp_store.h"
#include "views/checklist_views.h"

namespace brightwick {
namespace {

using test::TempStore;

const DateTime kLongAgo = DateTime::fromLocal(2025, 1, 1, 8);

class JobWorkTest : public ::testing::Test {
protected:
    // A job stored with an old "updatedAt", so that a write shows.
    Job storedJob(JobStatus status = JobStatus::scheduled, std::vector<ChecklistItem> checklist = {})
    {
        Job job = jobs.create("c", "p", ServiceType::standardClean, DateTime::fromLocal(2025, 1, 6), "09:00-11:00", 2.0,
                              std::nullopt, std::move(checklist));
        job.status = status;
        job.updatedAt = kLongAgo;
        return jobs.update(job);
    }

    TempStore temp;
    JobService jobs{temp.store()};
};

TEST_F(JobWorkTest, ChecklistChangesKeepWhatArrivedMeanwhile)
{
    const Job opened = storedJob(JobStatus::scheduled, checklistFromTemplate({"Kitchen", "Baths"}));
    ASSERT_EQ(opened.checklist.size(), 2u);
    EXPECT_EQ(jobs.getById(opened.id)->checklist, opened.checklist);

    // Another device ticks "Baths" and adds a note while the page still shows the job as opened.
    Job elsewhere = *jobs.getById(opened.id);
    elsewhere.checklist[1].completed = true;
    elsewhere.internalNotes = "Key under the mat";
    jobs.update(elsewhere);

    const QString kitchen = opened.checklist[0].id;
    const Job ticked = jobs.updateChecklist(
        opened.id, [&](std::vector<ChecklistItem>& items) { return setChecklistItemDone(items, kitchen, true); });
    const Job stored = *jobs.getById(opened.id);
    EXPECT_EQ(stored, ticked);
    EXPECT_TRUE(stored.checklist[0].completed);
    EXPECT_TRUE(stored.checklist[1].completed);
    EXPECT_EQ(stored.internalNotes, std::optional<QString>("Key under the mat"));
    EXPECT_GT(stored.updatedAt, kLongAgo);

    // An edit that changes nothing (the item went meanwhile) writes nothing.
    Job untouched = stored;
    untouched.updatedAt = kLongAgo;
    jobs.update(untouched);
    jobs.updateChecklist(opened.id,
                         [](std::vector<ChecklistItem>& items) { return setChecklistItemDone(items, "gone", true); });
    EXPECT_EQ(jobs.getById(opened.id)->updatedAt, kLongAgo);

    jobs.remove(opened.id);
    bool called = false;
    EXPECT_THROW(jobs.updateChecklist(opened.id,
                                      [&](std::vector<ChecklistItem>&) {
                                          called = true;
                                          return true;
                                      }),
                 RecordDeletedError);
    EXPECT_FALSE(called);
    EXPECT_FALSE(jobs.getById(opened.id).has_value());
}

TEST_F(JobWorkTest, StartMovesAnOpenJobInProgressAndRefusesTheOthers)
{
    const struct {
        JobStatus status;
        bool starts;
    } cases[] = {
        {JobStatus::scheduled, true},         {JobStatus::assigned, true},   {JobStatus::inProgress, true},
        {JobStatus::completed, false},        {JobStatus::cancelled, false}, {JobStatus::noShow, false},
        {JobStatus::requiresFollowup, false},
    };
    for (const auto& c : cases) {
        const Job job = storedJob(c.status);
        const DateTime before = DateTime::now();
        if (!c.starts) {
            EXPECT_THROW(jobs.startWork(job.id), std::invalid_argument) << enumDebugText(c.status).toStdString();
            EXPECT_EQ(*jobs.getById(job.id), job) << enumDebugText(c.status).toStdString();
            continue;
        }
        const Job started = jobs.startWork(job.id);
        EXPECT_EQ(*jobs.getById(job.id), started);
        EXPECT_EQ(started.status, JobStatus::inProgress) << enumDebugText(c.status).toStdString();
        ASSERT_TRUE(started.actualStartTime.has_value());
        EXPECT_GE(*started.actualStartTime, before);
        EXPECT_EQ(started.updatedAt, *started.actualStartTime);
        EXPECT_FALSE(started.actualEndTime.has_value());
        // A second start (from another window, or a device that had not seen the first) keeps the first.
        EXPECT_THROW(jobs.startWork(job.id), std::invalid_argument);
        EXPECT_EQ(jobs.getById(job.id)->actualStartTime, started.actualStartTime);
    }
    EXPECT_THROW(jobs.startWork("missing-id"), JobNotFoundError);
}

TEST_F(JobWorkTest, FinishRecordsTheEndAndCompletesTheJob)
{
    const Job job = storedJob(JobStatus::assigned);
    EXPECT_THROW(jobs.finishWork(job.id), std::invalid_argument); // not started
    EXPECT_EQ(*jobs.getById(job.id), job);

    const Job started = jobs.startWork(job.id);
    const Job finished = jobs.finishWork(job.id);
    EXPECT_EQ(*jobs.getById(job.id), finished);
    EXPECT_EQ(finished.status, JobStatus::completed);
    EXPECT_EQ(finished.actualStartTime, started.actualStartTime);
    ASSERT_TRUE(finished.actualEndTime.has_value());
    EXPECT_GE(*finished.actualEndTime, *started.actualStartTime);
    EXPECT_EQ(finished.completedAt, finished.actualEndTime);
    EXPECT_THROW(jobs.finishWork(job.id), std::invalid_argument); // finished already
    EXPECT_EQ(jobs.getById(job.id)->actualEndTime, finished.actualEndTime);

    // Completed by hand after the start: finishing records the end and keeps the completion time.
    Job byHand = storedJob(JobStatus::completed);
    byHand.actualStartTime = DateTime::fromLocal(2025, 1, 6, 9);
    byHand.completedAt = DateTime::fromLocal(2025, 1, 6, 11);
    jobs.update(byHand);
    const Job ended = jobs.finishWork(byHand.id);
    EXPECT_EQ(ended.completedAt, byHand.completedAt);
    EXPECT_TRUE(ended.actualEndTime.has_value());

    EXPECT_THROW(jobs.finishWork("missing-id"), JobNotFoundError);
}

TEST_F(JobWorkTest, ACatalogEntryStoresItsDefaultChecklistOnlyWhenItHasTasks)
{
    ServiceCatalogService catalog(temp.store());
    const CatalogService plain = catalog.create("Regular Clean", "", 120.0, 2.0, 0);
    const CatalogService deep = catalog.create("Deep Clean", "", 200.0, 4.0, 1, {"Ovens", "Baseboards"});
    const auto stored = [&](const QString& id) { return temp.store().get("service_catalog", id); };
    ASSERT_TRUE(stored(plain.id).has_value());
    EXPECT_FALSE(stored(plain.id)->contains("defaultChecklist"));
    ASSERT_TRUE(stored(deep.id).has_value());
    EXPECT_EQ(CatalogService::fromJson(*stored(deep.id)).defaultChecklist, QStringList({"Ovens", "Baseboards"}));
}

} // namespace
} // namespace brightwick
