/*
 * Converts jobs and their checklists between stored JSON and structs, makes changed copies, and
 * reads the start of the time window out of the free text in scheduledTime. That text is stored as
 * it is and parsed only when windowStartMinutes is called, so a job with an unreadable time still
 * loads and reports -1.
 */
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
    // Items go through the same read method that ChecklistItem::fromJson uses.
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

// The fields change independently: setting the status to completed does not fill in completedAt,
// so a caller that wants both has to give both.
Job Job::copyWith(const JobChanges& changes) const
{
    Job copy = *this;
    if (changes.status)
        copy.status = *changes.status;
    if (changes.completedAt)
        copy.completedAt = changes.completedAt;
    // An empty list that is given counts as a change and removes all assigned cleaners; only a
    // list not given keeps the current ones.
    if (changes.assignedCleanerIds)
        copy.assignedCleanerIds = *changes.assignedCleanerIds;
    copy.updatedAt = DateTime::now();
    return copy;
}

int Job::windowStartMinutes() const
{
    // Hours of one or two digits, a colon, two digits of minutes, "AM" or "PM" if the clock is of twelve
    // hours; spaces around; then the end or "-" and the window's end.
    const QString& text = scheduledTime;
    qsizetype at = 0;
    // Checks the bounds before it reads, so the tests below may look past the end of the text and
    // simply get false.
    const auto digit = [&](qsizetype i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
    const auto skipSpaces = [&] {
        while (at < text.size() && text[at] == u' ')
            ++at;
    };
    skipSpaces();
    int hours = 0;
    const qsizetype hoursFrom = at;
    // Stops after two digits, so "123:00" leaves "3" where the colon is expected and is rejected.
    while (digit(at) && at - hoursFrom < 2)
        hours = hours * 10 + (text[at++].unicode() - u'0');
    // Catches empty text as well, since no hour digit was read. Minutes need both digits: "9:5"
    // gives -1.
    if (at == hoursFrom || at >= text.size() || text[at] != u':' || !digit(at + 1) || !digit(at + 2))
        return -1;
    const int minutes = (text[at + 1].unicode() - u'0') * 10 + (text[at + 2].unicode() - u'0');
    at += 3;
    skipSpaces();
    if (at + 1 < text.size() && text[at + 1].toUpper() == u'M' &&
        (text[at].toUpper() == u'A' || text[at].toUpper() == u'P')) {
        // Tested before the conversion below, whose modulo would otherwise turn "13:00 PM" into 1
        // PM.
        if (hours < 1 || hours > 12)
            return -1;
        // Twelve counts as zero before the PM offset: "12:05 AM" gives 0:05 and "12:05 PM" gives
        // 12:05, while "1:30 PM" becomes 13:30, or 810 minutes. The marker letter is read here
        // before the position moves past it.
        hours = hours % 12 + (text[at].toUpper() == u'P' ? 12 : 0);
        at += 2;
        skipSpaces();
    }
    // Only the end of the text or a "-" may follow, so "9:305" fails. What comes after the "-" is
    // not checked. "24:00" is out of range.
    if (hours > 23 || minutes > 59 || (at < text.size() && text[at] != u'-'))
        return -1;
    return hours * 60 + minutes;
}

} // namespace brightwick
