#include "models/job.h"

namespace brightwick {

ChecklistItem ChecklistItem::fromJson(const RecordMap& map)
{
    return read(json::Reader(map, "checklist item"));
}

ChecklistItem ChecklistItem::read(const json::Reader& r)
{
    ChecklistItem item;
    item.id = r.text("id");
    item.task = r.text("task");
    item.completed = r.boolOr("completed", false);
    item.order = r.integer("order");
    item.notes = r.optText("notes");
    return item;
}

RecordMap ChecklistItem::toJson() const
{
    json::Writer w(5);
    w.text("id", id).text("task", task).boolean("completed", completed).integer("order", order).optText("notes", notes);
    return w.take();
}

Job Job::fromJson(const RecordMap& map)
{
    const json::Reader r(map, "jobs");
    Job j;
    j.id = r.text("id");
    j.jobNumber = r.text("jobNumber");
    j.clientId = r.text("clientId");
    j.propertyId = r.text("propertyId");
    j.serviceType = enumFromJson<ServiceType>(r.find("serviceType"));
    j.status = enumFromJson<JobStatus>(r.find("status"));
    j.scheduledDate = r.dateTime("scheduledDate");
    j.scheduledTime = r.text("scheduledTime");
    j.estimatedHours = r.realOr("estimatedHours", 2.0);
    j.actualStartTime = r.optDateTime("actualStartTime");
    j.actualEndTime = r.optDateTime("actualEndTime");
    j.assignedCleanerIds = r.textList("assignedCleanerIds");
    j.checklist = r.objects<ChecklistItem>("checklist", &ChecklistItem::read);
    j.clientNotes = r.optText("clientNotes");
    j.internalNotes = r.optText("internalNotes");
    j.recurringJobId = r.optText("recurringJobId");
    j.completedAt = r.optDateTime("completedAt");
    j.createdAt = r.dateTime("createdAt");
    j.updatedAt = r.dateTime("updatedAt");
    return j;
}

RecordMap Job::toJson() const
{
    json::Writer w(19);
    w.text("id", id)
        .text("jobNumber", jobNumber)
        .text("clientId", clientId)
        .text("propertyId", propertyId)
        .add("serviceType", enumToJson(serviceType))
        .add("status", enumToJson(status))
        .dateTime("scheduledDate", scheduledDate)
        .text("scheduledTime", scheduledTime)
        .real("estimatedHours", estimatedHours)
        .optDateTime("actualStartTime", actualStartTime)
        .optDateTime("actualEndTime", actualEndTime)
        .textList("assignedCleanerIds", assignedCleanerIds)
        .objects("checklist", checklist)
        .optText("clientNotes", clientNotes)
        .optText("internalNotes", internalNotes)
        .optText("recurringJobId", recurringJobId)
        .optDateTime("completedAt", completedAt)
        .dateTime("createdAt", createdAt)
        .dateTime("updatedAt", updatedAt);
    return w.take();
}

Job Job::copyWith(const JobChanges& changes) const
{
    Job copy = *this;
    if (changes.status)
        copy.status = *changes.status;
    if (changes.completedAt)
        copy.completedAt = changes.completedAt;
    if (changes.assignedCleanerIds)
        copy.assignedCleanerIds = *changes.assignedCleanerIds;
    copy.updatedAt = DateTime::now();
    return copy;
}

} // namespace brightwick
