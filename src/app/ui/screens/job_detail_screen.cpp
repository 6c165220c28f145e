/*
 * Shows one job as a page of sections and carries out the actions on it, from status, schedule and
 * cleaners to the checklist and invoicing. The page keeps the job's id rather than the record:
 * rebuild() looks the job up and builds a whole new body, or shows the "not found" page. Actions
 * write through the providers, and the changed lists lead back to rebuild(); no action updates the
 * texts on the page by hand. Widgets of the body may therefore be replaced after any write, so
 * callbacks of dialogs hold ids and a QPointer to the page instead of widgets or records.
 */
#include "ui/screens/job_detail_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/kit_colors.h"
#include "core/time/date_format.h"
#include "core/time/money.h"
#include "providers/providers.h"
#include "ui/dialogs/add_invoice_dialog.h"
#include "ui/dialogs/checklist_item_dialog.h"
#include "ui/screens/add_records.h"
#include "ui/screens/invoice_detail_screen.h"
#include "ui/screens/job_detail/checklist_tick_box.h"
#include "ui/screens/job_detail/photo_slot.h"
#include "ui/screens/series_detail_screen.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/detail_page.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/info_row.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/panel_button.h"
#include "ui/widgets/picker_dialogs.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/tinted_panel.h"
#include "ui/widgets/undo_bar.h"
#include "ui/widgets/value_menu.h"
#include "views/calendar_views.h"
#include "views/checklist_views.h"
#include "views/cleaner_views.h"
#include "views/invoice_views.h"

namespace brightwick {

namespace {

// Draws a cleaner's initial on a tinted circle. The size is in logical pixels: 40 at a ratio of 2
// gives a pixmap of 80 by 80 device pixels, while the drawing below still counts from 0 to 40.
QPixmap avatarPixmap(const QString& letter, int size, qreal dpr)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents, so without this the corners outside the circle could
    // show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(roleColor(ColorRole::accent, 0.15));
    painter.drawEllipse(QRectF(0, 0, size, size));
    QFont font = styleFont(TextStyle::bodyMedium);
    // In whole numbers, an avatar of 40 gives 40 * 9 / 20 = 18. Sizes below 3 would give 0, which
    // is no valid pixel size, hence the lower limit of 1.
    font.setPixelSize(std::max(1, size * 9 / 20)); // the letter fills about half the circle
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(roleColor(ColorRole::accent));
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, letter);
    return pixmap;
}

// The owner supplies the pixel ratio because the new label has no parent or window yet and could
// not tell which screen it will be on.
QLabel* iconLabel(QStringView name, const QColor& color, int size, QWidget* owner)
{
    auto* label = new QLabel;
    label->setPixmap(icons::pixmap(name, color, size, owner->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// A label and its value: the label in a 120-pixel column, the value wrapping beside it.
QWidget* detailRow(const QString& label, const QString& value)
{
    return labelValueRow(label, value, {.name = QStringLiteral("detailRow"), .wrapLabel = true});
}

// The card is returned without a parent; it gets one when buildBody() adds it to the column. The
// object name identifies the section in the widget tree.
SectionCard* section(const QString& title, const QString& objectName)
{
    auto* card = new SectionCard(title);
    card->setObjectName(objectName);
    return card;
}

} // namespace

// Sets up what outlives a rebuild: the two top bar buttons, their connections and the watched
// lists. Everything below the bar is made by rebuild().
JobDetailScreen::JobDetailScreen(ProviderContainer& providers, Navigator& navigator, const QString& jobId,
                                 QWidget* parent)
    : DetailPage(QStringLiteral("job"), QStringLiteral("Job not found"), parent), m_providers(providers),
      m_navigator(navigator), m_jobId(jobId),
      m_statusButton(new TopBarButton(QStringLiteral("jobDetailStatusButton"), QStringLiteral("edit"),
                                      QStringLiteral("Change status"))),
      m_deleteButton(new TopBarButton(QStringLiteral("jobDetailDeleteButton"), QStringLiteral("delete"),
                                      QStringLiteral("Delete job"), ColorRole::danger))
{
    setObjectName(QStringLiteral("jobDetailScreen"));
    setAccessibleName(QStringLiteral("Job"));
    addTopBarAction(m_statusButton);
    addTopBarAction(m_deleteButton);
    connect(m_statusButton, &QToolButton::clicked, this, &JobDetailScreen::showStatusMenu);
    connect(m_deleteButton, &QToolButton::clicked, this, &JobDetailScreen::askDelete);

    // One entry for each list whose records appear on the page. A section that shows records from
    // a further list needs that list added here, or it would go stale.
    watch({&m_providers.jobListProvider(), &m_providers.clientListProvider(), &m_providers.propertyListProvider(),
           &m_providers.cleanerListProvider(), &m_providers.invoiceListProvider(), &m_providers.seriesListProvider()});
    // Watching reports later changes, so the first body has to be built by hand.
    rebuild();
}

NavigatorPage* JobDetailScreen::open(ProviderContainer& providers, Navigator& navigator, const QString& jobId)
{
    return pushDetailPage(navigator, new JobDetailScreen(providers, navigator, jobId));
}

// ---------------------------------------------------------------------------------------------------
// Slots

void JobDetailScreen::rebuild()
{
    // Looked up at each rebuild, because records are replaced whole when they change and a pointer
    // kept from before would still show the old values. The local pointer also keeps the record
    // alive while buildBody() works with a reference to it.
    const JobPtr job = m_providers.jobListProvider().find(m_jobId);
    setTitle(job ? job->jobNumber : QStringLiteral("Job"));
    // Reached when the id is unknown from the start and also when the job is deleted while its
    // page is open. The title has already fallen back to "Job" by then.
    if (!job) {
        showNotFound();
        return;
    }
    showBody(buildBody(*job));
}

// Asks first, then deletes with an undo bar and leaves the page. The callback runs after this
// method has returned, so it takes a copy of the id and a guarded pointer to the page.
void JobDetailScreen::askDelete()
{
    const JobPtr job = m_providers.jobListProvider().find(m_jobId);
    if (!job)
        return;
    const QString jobId = m_jobId;
    QPointer<JobDetailScreen> self(this);
    ConfirmDialog::ask(this, QStringLiteral("Delete Job?"),
                       QStringLiteral("Delete job ") + job->jobNumber +
                           QStringLiteral("? Its invoices are kept. You can undo this for a few seconds."),
                       [self, jobId] {
                           // The page may have been closed while the question was open; then
                           // nothing is deleted.
                           if (!self)
                               return;
                           // The page closes: the undo bar goes over the navigator.
                           Navigator& navigator = self->m_navigator;
                           // The order matters. The navigator was fetched beforehand because the
                           // page may be destroyed during the deletion, and self is tested again
                           // after it, as && works from left to right. The pop happens only if the
                           // job was deleted and this page still exists; otherwise it could close
                           // some other page.
                           if (deleteWithUndo(
                                   self, self->m_providers.undoProvider(),
                                   [&] { return self->m_providers.jobListProvider().remove(jobId); }, &navigator) &&
                               self)
                               navigator.pop();
                       },
                       {QStringLiteral("Delete"), QStringLiteral("Cancel"), true});
}

void JobDetailScreen::showStatusMenu()
{
    // Opens at the lower left corner of the button: the point (0, height) of the button, turned
    // into screen coordinates.
    ValueMenu::popup(this, m_statusButton->mapToGlobal(QPoint(0, m_statusButton->height())), enumEntries<JobStatus>(),
                     [this](const QVariant& value) {
                         // A value that names no status gives nothing and is dropped. The write
                         // goes by m_jobId, so it meets the record as it is stored at that moment.
                         if (const auto status = enumFromName<JobStatus>(value.toString()))
                             guarded(this, QStringLiteral("Status change"),
                                     [&] { m_providers.jobListProvider().updateStatus(m_jobId, *status); });
                     },
                     {QStringLiteral("jobDetailStatusMenu"), QStringLiteral("Change status")});
}

// Lists the cleaners that can still be added to the job. The same availableCleaners() decides in
// buildAssignedCleanersSection() whether the button for this menu exists, so the two must keep
// using one rule.
void JobDetailScreen::showAssignMenu()
{
    const JobPtr job = m_providers.jobListProvider().find(m_jobId);
    if (!job)
        return;
    // The names alone: a menu's icons are too small for a readable initial. A cleaner whose weekly slots
    // leave out the job's time, or who has another open job then, is marked, and can still be chosen.
    const AssignAdvisor advisor(*job, m_providers.jobListProvider().state());
    QList<ValueEntry> entries;
    for (const CleanerPtr& cleaner : availableCleaners(*job, m_providers.cleanerListProvider().state())) {
        // The fit changes the entry's text and, when marked, adds a warning icon. It does not
        // remove the entry.
        const CleanerFit fit = advisor.fitOf(*cleaner);
        entries.append({assignEntryText(cleanerDetailName(*cleaner), fit), cleaner->id,
                        fit.marked() ? QStringLiteral("warning") : QString()});
    }
    // Without a button at hand the menu opens at the mouse pointer instead.
    QWidget* anchor = m_assignButton;
    ValueMenu::popup(this, anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos(), entries,
                     [this](const QVariant& value) {
                         guarded(this, QStringLiteral("Assigning"),
                                 [&] { m_providers.jobListProvider().assignCleaner(m_jobId, value.toString()); });
                     },
                     {QStringLiteral("jobDetailAssignMenu"), QStringLiteral("Assign Cleaner")});
}

// Chains two pickers, first the day and then the time, and writes once both are chosen. Leaving
// either one without a choice changes nothing.
void JobDetailScreen::reschedule()
{
    const JobPtr job = m_providers.jobListProvider().find(m_jobId);
    if (!job)
        return;
    // Taken from the text of the job's time slot, which may not yield a time. In that case the
    // time picker below starts at 9:00.
    const QTime start = timeSlotStart(job->scheduledTime);
    // Any day: a job's record may need moving into the past as well.
    QPointer<JobDetailScreen> self(this);
    // The callbacks carry the start time and the day by value, since this method has returned by
    // the time they run. Each tests the page again, because it can be closed while its picker is
    // open.
    DatePickerDialog::pick(this, job->scheduledDate.date(), [self, start](QDate day) {
        if (!self)
            return;
        TimePickerDialog::pick(self, start.isValid() ? start : QTime(9, 0), [self, day](QTime time) {
            if (!self)
                return;
            guarded(self, QStringLiteral("Reschedule"), [&] {
                // The stored job, so that a change that arrived meanwhile is kept.
                JobService& jobs = self->m_providers.jobServiceProvider();
                // Read from the service and not from the list on the page, which is as old as its
                // last refresh.
                const std::optional<Job> stored = jobs.getById(self->m_jobId);
                // The exception leaves the lambda before anything is written, so guarded() treats
                // a job that has vanished like any other refused write.
                if (!stored)
                    throw JobNotFoundError(QStringLiteral("Job not found: %1").arg(self->m_jobId).toStdString());
                jobs.update(rescheduledJob(*stored, day, time, DateTime::now()));
                // The update above went straight to the service, past the list provider, so the
                // list has to be told to load again. The other actions on this page call the
                // provider's own methods and need no such line.
                self->m_providers.jobListProvider().refresh();
            });
        });
    });
}

// ---------------------------------------------------------------------------------------------------
// The body, top to bottom

QWidget* JobDetailScreen::buildBody(const Job& job)
{
    // Built without a parent and handed to showBody(). The order of the calls below is the order
    // on the page.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("jobDetailBody"));
    auto* column = new QVBoxLayout(body);
    metrics::setLayoutMetrics(column, metrics::pageBody, metrics::l);

    // Either pointer is null when the record has been deleted, and the two sections below cope
    // with that. The locals keep the records alive while the sections copy their texts into
    // labels.
    const ClientPtr client = m_providers.clientListProvider().find(job.clientId);
    const PropertyPtr property = m_providers.propertyListProvider().find(job.propertyId);
    const auto& cleaners = m_providers.cleanerListProvider().state();

    column->addWidget(buildStatusBanner(job));
    // Returns null when there is nothing to invoice, and adding a null widget to a layout must be
    // avoided.
    if (QWidget* invoicing = buildInvoicing(job))
        column->addWidget(invoicing);
    column->addWidget(buildDetailsSection(job));
    // Jobs that do not come from a series have no recurring id and get no series section.
    if (job.recurringJobId)
        column->addWidget(buildVisitSeriesSection(m_providers, m_navigator, this, job.id));
    // The work on the job: "Start" and "Finish" in the details, the checklist below them.
    column->addWidget(buildChecklistSection(job));
    column->addWidget(buildClientSection(client.get()));
    column->addWidget(buildPropertySection(property.get()));
    column->addWidget(buildAssignedCleanersSection(job, cleaners));
    column->addWidget(buildNotesSection(job));
    column->addWidget(buildPhotosSection());
    column->addWidget(buildTimestamps(job));
    // Takes up the spare height of a tall window; without it the sections would be stretched
    // apart.
    column->addStretch(1);
    return body;
}

QWidget* JobDetailScreen::buildStatusBanner(const Job& job)
{
    // The status colour at 10 % outlined at 30 %; the status text and icon in the status colour, mixed
    // towards `text` where that colour would be unreadable on its own tint (core/theme/kit_colors.h).
    const ColorRole role = enumColor(job.status);
    auto* banner = new TintedPanel(PanelTint::wash(role, 0.10, 0.30, metrics::bannerRadius));
    banner->setObjectName(QStringLiteral("jobStatusBanner"));
    const QString text = statusBannerText(job.status);
    // The panel speaks caption and text as one phrase, where the two labels inside are separate
    // widgets.
    banner->setAccessibleName(QStringLiteral("Status: ") + text);
    const TintColors colors = statusBannerColors(currentTallowColors(), role);
    auto* row = new QHBoxLayout(banner);
    metrics::setLayoutMetrics(row, metrics::Insets::all(metrics::l), metrics::l);
    row->addWidget(iconLabel(enumIcon(job.status), kitColor(colors.icon), metrics::iconLarge.px(), this));
    auto* words = new QVBoxLayout;
    metrics::setLayoutSpacing(words, metrics::xxs);
    auto* caption = new ThemedLabel(QStringLiteral("Status"), TextStyle::bodySmall, ColorRole::textMuted);
    caption->setObjectName(QStringLiteral("jobStatusBannerCaption"));
    // A function and not a fixed colour: it reads the theme at the time of the call. It captures
    // the role by value because it lives on after this method, when local references would dangle.
    caption->setColorSource([role] { return kitColor(statusBannerColors(currentTallowColors(), role).caption); });
    words->addWidget(caption);
    auto* status = new ThemedLabel(text, TextStyle::titleLarge, role);
    status->setObjectName(QStringLiteral("jobStatusBannerText"));
    status->setBold(true);
    status->setColorSource([role] { return kitColor(statusBannerColors(currentTallowColors(), role).label); });
    words->addWidget(status);
    // The stretch gives the words the remaining width, which keeps the icon at the left edge.
    row->addLayout(words, 1);
    return banner;
}

// Shows the plan first and then what was recorded. Rows for recorded times appear only once the
// value exists, so a job that has not begun ends at its estimated hours.
QWidget* JobDetailScreen::buildDetailsSection(const Job& job)
{
    SectionCard* card = section(QStringLiteral("Job Details"), QStringLiteral("jobDetailsSection"));
    card->addWidget(detailRow(QStringLiteral("Job Number"), job.jobNumber));
    card->addWidget(detailRow(QStringLiteral("Service Type"), enumLabel(job.serviceType)));
    card->addWidget(detailRow(QStringLiteral("Scheduled"), DateFormat::format(skeleton::yMMMMd, job.scheduledDate)));
    card->addWidget(detailRow(QStringLiteral("Time"), job.scheduledTime));
    card->addWidget(detailRow(QStringLiteral("Est. Hours"), hoursText(job.estimatedHours)));
    if (job.actualStartTime)
        card->addWidget(detailRow(QStringLiteral("Started"), DateFormat::format(skeleton::jm, *job.actualStartTime)));
    if (job.actualEndTime)
        card->addWidget(detailRow(QStringLiteral("Ended"), DateFormat::format(skeleton::jm, *job.actualEndTime)));
    // Without a worked time the row is left out rather than shown as zero.
    if (const std::optional<int> minutes = workedMinutes(job))
        card->addWidget(detailRow(QStringLiteral("Time Spent"), durationText(*minutes)));
    if (job.completedAt)
        card->addWidget(detailRow(QStringLiteral("Completed"), formatDateAndTime(*job.completedAt)));

    // "Start" or "Finish" of the work, beside "Reschedule" (the date and time pickers move the job;
    // everything else stays).
    auto* actions = new QHBoxLayout;
    metrics::setLayoutSpacing(actions, metrics::s);
    // At most one of the two work buttons is shown. Where neither starting nor finishing is
    // possible, "Reschedule" has the whole row; otherwise the equal stretch factors split it in
    // half.
    if (canStartWork(job)) {
        auto* start = new PanelButton(QStringLiteral("play_arrow"), QStringLiteral("Start"));
        start->setObjectName(QStringLiteral("startJobButton"));
        start->setAccessibleName(QStringLiteral("Start the job"));
        start->setToolTip(QStringLiteral("Record the start time now"));
        // Leads to the provider, whose changed list rebuilds the page; that is how "Start" gives
        // way to "Finish" without a line here swapping the buttons.
        connect(start, &PanelButton::clicked, this, &JobDetailScreen::startWork);
        actions->addWidget(start, 1);
    } else if (canFinishWork(job)) {
        auto* finish = new PanelButton(QStringLiteral("check_circle"), QStringLiteral("Finish"), ColorRole::success);
        finish->setObjectName(QStringLiteral("finishJobButton"));
        finish->setAccessibleName(QStringLiteral("Finish the job"));
        finish->setToolTip(QStringLiteral("Record the end time now and complete the job"));
        connect(finish, &PanelButton::clicked, this, &JobDetailScreen::finishWork);
        actions->addWidget(finish, 1);
    }
    auto* reschedule = new PanelButton(QStringLiteral("edit_calendar"), QStringLiteral("Reschedule"));
    reschedule->setObjectName(QStringLiteral("rescheduleButton"));
    connect(reschedule, &PanelButton::clicked, this, &JobDetailScreen::reschedule);
    actions->addWidget(reschedule, 1);
    metrics::addSpacing(card->contentLayout(), metrics::xs);
    card->contentLayout()->addLayout(actions);
    return card;
}

// Takes a pointer because the job stores a client id, which may outlive the client. Null gives a
// single explaining row, and the return keeps the code below from using it.
QWidget* JobDetailScreen::buildClientSection(const Client* client)
{
    SectionCard* card = section(QStringLiteral("Client"), QStringLiteral("jobClientSection"));
    if (!client) {
        card->addWidget(detailRow(QStringLiteral("Client"), QStringLiteral("Unknown (deleted)")));
        return card;
    }
    card->addWidget(detailRow(QStringLiteral("Name"), client->fullName()));
    card->addWidget(detailRow(QStringLiteral("Email"), client->email));
    card->addWidget(detailRow(QStringLiteral("Phone"), client->phone));
    card->addWidget(detailRow(QStringLiteral("Type"), enumName(client->clientType)));
    // Shown only for clients that have a business name stored; the other rows appear for every
    // client found.
    if (client->businessName)
        card->addWidget(detailRow(QStringLiteral("Business"), *client->businessName));
    return card;
}

// Follows the same scheme as the client section: null means the property was deleted. Optional
// facts get a row only if they are stored, so "unknown" is not shown as 0.
QWidget* JobDetailScreen::buildPropertySection(const Property* property)
{
    SectionCard* card = section(QStringLiteral("Property"), QStringLiteral("jobPropertySection"));
    if (!property) {
        card->addWidget(detailRow(QStringLiteral("Property"), QStringLiteral("Unknown (deleted)")));
        return card;
    }
    card->addWidget(detailRow(QStringLiteral("Name"), property->name));
    card->addWidget(detailRow(QStringLiteral("Address"), property->fullAddress()));
    card->addWidget(detailRow(QStringLiteral("Type"), enumName(property->propertyType)));
    if (property->squareFeet)
        card->addWidget(
            detailRow(QStringLiteral("Size"), QString::number(*property->squareFeet) + QStringLiteral(" sq ft")));
    if (property->bedrooms)
        card->addWidget(detailRow(QStringLiteral("Bedrooms"), QString::number(*property->bedrooms)));
    // Formatted as a real number, unlike the bedrooms, so a value such as 1.5 can be shown.
    if (property->bathrooms)
        card->addWidget(detailRow(QStringLiteral("Bathrooms"), formatReal(*property->bathrooms)));
    // A stored but empty note is treated like no note; otherwise the label would stand beside a
    // blank. The cleaning notes below follow the same rule.
    if (property->accessNotes && !property->accessNotes->isEmpty())
        card->addWidget(detailRow(QStringLiteral("Access Notes"), *property->accessNotes));
    if (property->cleaningNotes && !property->cleaningNotes->isEmpty())
        card->addWidget(detailRow(QStringLiteral("Cleaning Notes"), *property->cleaningNotes));
    return card;
}

// Lists the cleaners assigned to the job, each with a remove button, and ends with the way to add
// another. Both the assigned and the available ones are worked out from the list passed in, so the
// two halves match.
QWidget* JobDetailScreen::buildAssignedCleanersSection(const Job& job, const std::vector<CleanerPtr>& cleaners)
{
    SectionCard* card = section(QStringLiteral("Assigned Cleaners"), QStringLiteral("jobCleanersSection"));
    const std::vector<CleanerPtr> assigned = assignedCleaners(job, cleaners);
    const int avatarSize = metrics::avatar.px();
    for (const CleanerPtr& cleaner : assigned) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("assignedCleanerRow"));
        const QString name = cleanerDetailName(*cleaner);
        row->setAccessibleName(name);
        auto* layout = new QHBoxLayout(row);
        metrics::setLayoutMetrics(layout, metrics::Insets::symmetric(metrics::none, metrics::xs), metrics::m);
        auto* avatar = new QLabel;
        // The page's own pixel ratio is used, since the label is not placed in a window yet.
        avatar->setPixmap(avatarPixmap(cleanerInitial(*cleaner), avatarSize, devicePixelRatioF()));
        avatar->setFixedSize(avatarSize, avatarSize);
        layout->addWidget(avatar);
        auto* nameLabel = new ThemedLabel(name, TextStyle::bodyMedium, ColorRole::text);
        nameLabel->setObjectName(QStringLiteral("assignedCleanerName"));
        layout->addWidget(nameLabel, 1);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeCleanerButton"));
        remove->setAccessibleName(QStringLiteral("Remove cleaner ") + name);
        remove->setToolTip(QStringLiteral("Remove cleaner"));
        remove->setAutoRaise(true);
        remove->setIconSize(metrics::iconButton.size());
        remove->setIcon(icons::icon(u"remove_circle_outline", roleColor(ColorRole::danger)));
        // Copied because the cleaner is a reference into a vector that ends with this method,
        // while the click comes later.
        const QString cleanerId = cleaner->id;
        // Names the job and the cleaner by id, so the click stays correct even if either record
        // has been replaced since the button was made.
        connect(remove, &QToolButton::clicked, this, [this, cleanerId] {
            guarded(this, QStringLiteral("Removing"),
                    [&] { m_providers.jobListProvider().unassignCleaner(m_jobId, cleanerId); });
        });
        layout->addWidget(remove);
        card->addWidget(row);
    }
    if (assigned.empty()) {
        auto* none =
            new ThemedLabel(QStringLiteral("No cleaners assigned"), TextStyle::bodyMedium, ColorRole::textMuted);
        none->setObjectName(QStringLiteral("noCleanersAssigned"));
        card->addWidget(none);
    }

    // Three cases: somebody is available, and the button appears; there are no cleaners at all,
    // and the hint tells where to add them; there are cleaners but none is available, for which
    // neither is shown.
    if (!availableCleaners(job, cleaners).empty()) {
        auto* assign = new PanelButton(QStringLiteral("person_add"), QStringLiteral("Assign Cleaner"));
        assign->setObjectName(QStringLiteral("assignCleanerButton"));
        // Remembered so that showAssignMenu() can open its menu below this button. Each rebuild
        // that makes a new button sets it anew.
        m_assignButton = assign;
        connect(assign, &PanelButton::clicked, this, &JobDetailScreen::showAssignMenu);
        metrics::addSpacing(card->contentLayout(), metrics::xs);
        card->addWidget(assign);
    } else if (cleaners.empty()) {
        auto* hint = new ThemedLabel(QStringLiteral("Add cleaners in the Cleaners tab to assign them here."),
                                     TextStyle::bodySmall, ColorRole::textMuted);
        hint->setObjectName(QStringLiteral("addCleanersHint"));
        hint->setWordWrap(true);
        card->addWidget(hint);
    }
    return card;
}

// Shows up to two captioned boxes, or one line saying that there are no notes.
QWidget* JobDetailScreen::buildNotesSection(const Job& job)
{
    SectionCard* card = section(QStringLiteral("Notes"), QStringLiteral("jobNotesSection"));
    bool any = false;
    // Skips a missing or empty note and records in "any" that something was shown. It captures by
    // reference, which is fine as long as it is called within this method and not stored.
    const auto addNote = [&](const QString& caption, const std::optional<QString>& note) {
        if (!note || note->isEmpty())
            return;
        any = true;
        auto* captionLabel = new ThemedLabel(caption, TextStyle::labelMedium, ColorRole::textMuted);
        captionLabel->setObjectName(QStringLiteral("noteCaption"));
        card->addWidget(captionLabel);
        auto* box = new TintedPanel({ColorRole::background, 1.0, ColorRole::border, 1.0, metrics::cardRadius});
        box->setObjectName(QStringLiteral("noteBlock"));
        box->setAccessibleName(caption);
        auto* boxLayout = new QVBoxLayout(box);
        metrics::setLayoutMetrics(boxLayout, metrics::Insets::symmetric(metrics::m, metrics::sm));
        auto* text = new ThemedLabel(*note, TextStyle::bodyMedium, ColorRole::text);
        text->setObjectName(QStringLiteral("noteText"));
        // Notes are free text. With the label's automatic format a note that looks like HTML would
        // be drawn as markup and lose characters.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        // Lets the user mark and copy a part of a note, such as a door code or a phone number.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        boxLayout->addWidget(text);
        card->addWidget(box);
    };
    addNote(QStringLiteral("Client Notes"), job.clientNotes);
    addNote(QStringLiteral("Internal Notes"), job.internalNotes);
    if (!any) {
        auto* none = new ThemedLabel(QStringLiteral("No notes"), TextStyle::bodyMedium, ColorRole::textMuted);
        none->setObjectName(QStringLiteral("noNotes"));
        card->addWidget(none);
    }
    return card;
}

QWidget* JobDetailScreen::buildPhotosSection()
{
    SectionCard* card = section(QStringLiteral("Photos"), QStringLiteral("jobPhotosSection"));
    auto* row = new QHBoxLayout;
    metrics::setLayoutSpacing(row, metrics::m);
    // Equal stretch factors give the two slots the same width however long their captions are.
    row->addWidget(new PhotoSlot(QStringLiteral("Before")), 1);
    row->addWidget(new PhotoSlot(QStringLiteral("After")), 1);
    card->contentLayout()->addLayout(row);
    return card;
}

// Shows the items in their set order with the progress in the card's header. The button for adding
// stays even for an empty list, which is where the first item comes from.
QWidget* JobDetailScreen::buildChecklistSection(const Job& job)
{
    SectionCard* card = section(QStringLiteral("Checklist"), QStringLiteral("jobChecklistSection"));
    // A sorted copy, because the stored order of the vector need not be the display order.
    // showItemMenu() sorts in the same way, so "first" and "last" there mean what the user sees.
    const std::vector<ChecklistItem> items = checklistInOrder(job.checklist);
    // An empty list gets no progress text, only the line below that says there are no items.
    if (!items.empty()) {
        auto* progress = new ThemedLabel(checklistProgressText(items), TextStyle::bodyMedium, ColorRole::textMuted);
        progress->setObjectName(QStringLiteral("checklistProgress"));
        card->setHeaderTrailing(progress);
    }
    for (const ChecklistItem& item : items)
        card->addWidget(buildChecklistRow(item));
    if (items.empty()) {
        auto* none =
            new ThemedLabel(QStringLiteral("No checklist items yet"), TextStyle::bodyMedium, ColorRole::textMuted);
        none->setObjectName(QStringLiteral("noChecklistItems"));
        card->addWidget(none);
    }
    auto* add = new PanelButton(QStringLiteral("playlist_add"), QStringLiteral("Add item"));
    add->setObjectName(QStringLiteral("addChecklistItemButton"));
    add->setAccessibleName(QStringLiteral("Add checklist item"));
    connect(add, &PanelButton::clicked, this, &JobDetailScreen::showAddItemDialog);
    metrics::addSpacing(card->contentLayout(), metrics::xs);
    card->addWidget(add);
    return card;
}

QWidget* JobDetailScreen::buildChecklistRow(const ChecklistItem& item)
{
    // The tick box (a real control: Space ticks it), the task beside it (a click on it ticks too), and a
    // "more" button with rename, move and remove. Each control carries the item's id.
    const QVariant id(item.id);
    auto* row = new QWidget;
    // The name and "Done" or "Not done" are set on the row itself, so its state can be read
    // without looking at the strike-through or the colour.
    row->setObjectName(QStringLiteral("checklistRow"));
    row->setAccessibleName(item.task);
    row->setAccessibleDescription(item.completed ? QStringLiteral("Done") : QStringLiteral("Not done"));
    row->setProperty("checklistItemId", id);
    auto* layout = new QHBoxLayout(row);
    metrics::setLayoutMetrics(layout, metrics::Insets::symmetric(metrics::none, metrics::xxs), metrics::sm);

    auto* box = new ChecklistTickBox;
    box->setObjectName(QStringLiteral("checklistCheck"));
    box->setAccessibleName(item.task);
    box->setToolTip(QStringLiteral("F2 renames, Delete removes, Alt+Up and Alt+Down move"));
    box->setChecked(item.completed);
    // This property is the link back to the item: eventFilter() and focusChecklistItem() find it
    // by exactly this name. The item id, unlike the position, stays right after a move.
    box->setProperty("checklistItemId", id);
    // The box is filtered for its keys and the task label, further down, for its clicks. A control
    // without the filter would show the tool tip's promises but not keep them.
    box->installEventFilter(this);
    // A copy for the callbacks, since the item is a reference into a vector that ends with
    // buildChecklistSection().
    const QString itemId = item.id;
    // Connected to clicked and not to toggled: clicked comes from the user or from click(), but
    // not from setChecked(), so showing a stored state does not write it back.
    connect(box, &QCheckBox::clicked, this, [this, itemId](bool checked) { setItemDone(itemId, checked); });
    layout->addWidget(box);

    auto* task =
        new ThemedLabel(QString(), TextStyle::bodyMedium, item.completed ? ColorRole::textMuted : ColorRole::text);
    task->setObjectName(QStringLiteral("checklistTask"));
    task->setWordWrap(true);
    // Striking text through takes rich text, so the task has to be escaped first: "a < b" becomes
    // "a &lt; b" and is shown as typed. Open items use plain text and need no escaping.
    if (item.completed) {
        task->setTextFormat(Qt::RichText);
        task->setText(QStringLiteral("<s>") + item.task.toHtmlEscaped() + QStringLiteral("</s>"));
    } else {
        task->setTextFormat(Qt::PlainText);
        task->setText(item.task);
    }
    task->setProperty("checklistItemId", id);
    task->installEventFilter(this);
    // The label answers clicks like the box, and the cursor shows it.
    task->setCursor(Qt::PointingHandCursor);
    layout->addWidget(task, 1);

    auto* more = new QToolButton;
    more->setObjectName(QStringLiteral("checklistItemMenuButton"));
    more->setAccessibleName(QStringLiteral("Item actions: ") + item.task);
    more->setToolTip(QStringLiteral("Rename, move or remove"));
    more->setAutoRaise(true);
    more->setIconSize(metrics::iconButton.size());
    // As large as the tick box, so the two ends of the row match in height.
    more->setFixedSize(box->sizeHint());
    more->setIcon(icons::icon(u"more_vert", roleColor(ColorRole::textMuted)));
    // The button is passed along only as the place to open the menu. It is the sender of this
    // signal and so still exists here; code that runs after the choice must not use it.
    connect(more, &QToolButton::clicked, this, [this, itemId, more] { showItemMenu(itemId, more); });
    layout->addWidget(more);
    return row;
}

// The small print at the end of the page. The two stamps are there for every job, the series id
// only for a job that belongs to a series.
QWidget* JobDetailScreen::buildTimestamps(const Job& job)
{
    auto* card = new Card;
    card->setObjectName(QStringLiteral("jobTimestamps"));
    card->setAccessibleName(QStringLiteral("Time stamps"));
    // Captures the card pointer by value; the labels it makes are handed over to the card.
    const auto add = [card](const QString& text) {
        auto* label = new ThemedLabel(text, TextStyle::bodySmall, ColorRole::textMuted);
        label->setObjectName(QStringLiteral("timestampText"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        card->addWidget(label);
    };
    add(QStringLiteral("Created: ") + formatDateAndTime(job.createdAt));
    add(QStringLiteral("Updated: ") + formatDateAndTime(job.updatedAt));
    if (job.recurringJobId)
        add(QStringLiteral("Recurring: ") + *job.recurringJobId);
    return card;
}

// ---------------------------------------------------------------------------------------------------
// The checklist and the work on the job

bool JobDetailScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Serves two kinds of widgets of a checklist row, told apart by class: the tick box for keys
    // and the task label for clicks. Both are recognised by the item id they carry.
    auto* widget = qobject_cast<QWidget*>(watched);
    const QString itemId = widget ? widget->property("checklistItemId").toString() : QString();
    // No id means the widget does not belong to the checklist, so the event goes to the base
    // class, which may have filters of its own.
    if (itemId.isEmpty())
        return DetailPage::eventFilter(watched, event);
    // The label carries an id too, so the class has to be tested as well; keys count only on the
    // box, which is the control that has the focus.
    if (event->type() == QEvent::KeyPress && qobject_cast<QCheckBox*>(widget)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Qt adds the keypad flag for keys of the number block, and on macOS for the arrow keys as
        // well. Left in, it would make Alt+Up differ from plain AltModifier in the exact
        // comparison below.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // The modifiers are compared exactly, so Ctrl+F2 or Shift+Delete is no shortcut here and
        // goes on to the base class. Returning true stops the event before the box sees it.
        if (key->key() == Qt::Key_F2 && modifiers == Qt::NoModifier) {
            showRenameItemDialog(itemId);
            return true;
        }
        if (key->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
            askRemoveItem(itemId);
            return true;
        }
        // Alt is required because the plain arrow keys already move the focus. Up means one place
        // earlier (-1), down one place later (1).
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && modifiers == Qt::AltModifier) {
            moveItem(itemId, key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    // A click on the task ticks its box, as a click on the box does.
    if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QLabel*>(widget)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Searches from the label's parent, the row, which holds a single box; a search from the
        // page would find the box of the first row whichever task was clicked.
        auto* box = widget->parentWidget()->findChild<QCheckBox*>(QStringLiteral("checklistCheck"));
        // The widget that was pressed also receives the release when the pointer has been dragged
        // away, so the position is tested, and letting go outside cancels the click as on a
        // button.
        if (box && mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
            // click() flips the box and sends clicked, so the change is saved through
            // setItemDone() just like a click on the box itself.
            box->click();
            return true;
        }
    }
    return DetailPage::eventFilter(watched, event);
}

// The common path for ticking, moving and removing. After a failure the rebuild matters most for
// ticking: the box has already flipped by itself, and no changed list would come to set it back.
// Adding and renaming do not pass through here, because their dialog wants to see the failure.
void JobDetailScreen::changeChecklist(const QString& action,
                                      const std::function<bool(std::vector<ChecklistItem>&)>& edit)
{
    // The list reloads after the write, and the page follows; a refused write shows the stored list again.
    if (!guarded(this, action, [&] { m_providers.jobListProvider().updateChecklist(m_jobId, edit); }))
        rebuild();
}

// Takes the state the box now has instead of flipping the stored one, so the record ends up as the
// user sees it even if it was changed elsewhere meanwhile.
void JobDetailScreen::setItemDone(const QString& itemId, bool done)
{
    changeChecklist(QStringLiteral("Saving the checklist"),
                    [&](std::vector<ChecklistItem>& items) { return setChecklistItemDone(items, itemId, done); });
}

void JobDetailScreen::showAddItemDialog()
{
    QPointer<JobDetailScreen> self(this);
    openModal(new ChecklistItemDialog(
        std::nullopt,
        [self](const QString& task) {
            if (!self)
                return;
            // A write that fails keeps the dialog open, saying why.
            const QString id = newRecordId();
            // Called without guarded(), unlike the other edits: the exception has to travel out of
            // this callback to reach the dialog.
            self->m_providers.jobListProvider().updateChecklist(
                self->m_jobId, [&](std::vector<ChecklistItem>& items) { return addChecklistItem(items, id, task); });
        },
        this));
}

// Gives nothing when the job or the item is gone, and the callers then drop the action without a
// message. The task is returned as a copy, so it stays valid after the record is replaced.
std::optional<QString> JobDetailScreen::checklistTaskOf(const QString& itemId) const
{
    const JobPtr job = m_providers.jobListProvider().find(m_jobId);
    if (!job)
        return std::nullopt;
    for (const ChecklistItem& item : job->checklist)
        if (item.id == itemId)
            return item.task;
    return std::nullopt;
}

void JobDetailScreen::showRenameItemDialog(const QString& itemId)
{
    // The item may have been removed since the menu opened or the key was pressed. The current
    // text also fills the dialog, so the user edits what is stored now.
    const std::optional<QString> current = checklistTaskOf(itemId);
    if (!current)
        return;
    QPointer<JobDetailScreen> self(this);
    // The dialog keeps the item's id, not its position, so a list reordered while it is open still
    // has the right item renamed. As when adding, a failing write throws into the dialog.
    auto* dialog = new ChecklistItemDialog(
        *current,
        [self, itemId](const QString& task) {
            if (!self)
                return;
            self->m_providers.jobListProvider().updateChecklist(self->m_jobId, [&](std::vector<ChecklistItem>& items) {
                return renameChecklistItem(items, itemId, task);
            });
        },
        this);
    // Back on the page, the focus goes to the renamed item's box (its old name is gone with the rebuild).
    connect(dialog, &QDialog::finished, this, [self, itemId](int result) {
        // After a cancel nothing was renamed, so the focus is left alone.
        if (self && result == QDialog::Accepted)
            self->focusChecklistItem(itemId, QStringLiteral("checklistCheck"));
    });
    // Opened last, so that the handler above is in place before the dialog can finish.
    openModal(dialog);
}

// The item menu leaves out a move past either end, but the keyboard does not: Alt+Up on the first
// item arrives here too, so moveChecklistItem() has to cope with it.
void JobDetailScreen::moveItem(const QString& itemId, int by)
{
    changeChecklist(QStringLiteral("Moving"),
                    [&](std::vector<ChecklistItem>& items) { return moveChecklistItem(items, itemId, by); });
}

// The question quotes the task as it is now, while the removal goes by the id. An item renamed
// while the question is open would still be the one removed.
void JobDetailScreen::askRemoveItem(const QString& itemId)
{
    const std::optional<QString> current = checklistTaskOf(itemId);
    if (!current)
        return;
    QPointer<JobDetailScreen> self(this);
    ConfirmDialog::ask(this, QStringLiteral("Remove Item?"),
                       QStringLiteral("Remove \u201C") + *current + QStringLiteral("\u201D from the checklist?"),
                       [self, itemId] {
                           // The page can be closed before the answer comes. After that test
                           // changeChecklist() does the write and, if it is refused, shows the
                           // stored list again.
                           if (self)
                               self->changeChecklist(QStringLiteral("Removing"),
                                                     [&](std::vector<ChecklistItem>& items) {
                                                         return removeChecklistItem(items, itemId);
                                                     });
                       },
                       {QStringLiteral("Remove"), QStringLiteral("Cancel"), true});
}

void JobDetailScreen::showItemMenu(const QString& itemId, QWidget* anchor)
{
    const JobPtr job = m_providers.jobListProvider().find(m_jobId);
    if (!job)
        return;
    // Sorted like the page, because the tests for the first and the last item below go by
    // position.
    const std::vector<ChecklistItem> items = checklistInOrder(job->checklist);
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](const ChecklistItem& candidate) { return candidate.id == itemId; });
    if (item == items.end())
        return;
    QList<ValueEntry> entries{{QStringLiteral("Rename"), QStringLiteral("rename"), QStringLiteral("edit")}};
    // The first item gets no "Move up" and the last no "Move down", so a single item is left with
    // "Rename" and "Remove". Of three items, the middle one has all four entries.
    if (item != items.begin())
        entries.append({QStringLiteral("Move up"), QStringLiteral("up"), QStringLiteral("arrow_upward")});
    if (item + 1 != items.end())
        entries.append({QStringLiteral("Move down"), QStringLiteral("down"), QStringLiteral("arrow_downward")});
    entries.append({QStringLiteral("Remove"), QStringLiteral("remove"), QStringLiteral("delete"), true});
    // The anchor is used at once for the position and is not captured: a rebuild while the menu is
    // open may delete the button.
    ValueMenu::popup(this, anchor->mapToGlobal(QPoint(0, anchor->height())), entries,
                     [this, itemId](const QVariant& value) {
                         const QString choice = value.toString();
                         // The texts compared here are the entries' values from above, not their
                         // visible labels; a label can be changed freely, a value only in both
                         // places.
                         if (choice == QLatin1String("rename"))
                             showRenameItemDialog(itemId);
                         else if (choice == QLatin1String("up") || choice == QLatin1String("down"))
                             moveItem(itemId, choice == QLatin1String("up") ? -1 : 1);
                         else if (choice == QLatin1String("remove"))
                             askRemoveItem(itemId);
                     },
                     {QStringLiteral("checklistItemMenu"), QStringLiteral("Checklist item")});
}

// Finds a control by object name and item id, since the widget that had the focus is gone after a
// rebuild. Hidden controls are passed over, as they cannot take the focus at once. If the item no
// longer exists, the focus stays where it is.
void JobDetailScreen::focusChecklistItem(const QString& itemId, const QString& objectName)
{
    for (QWidget* control : findChildren<QWidget*>(objectName))
        if (control->isVisible() && control->property("checklistItemId").toString() == itemId) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// The button was offered by canStartWork() at the last rebuild. The job may have changed since,
// and this method does not test again: it leaves the decision to the provider.
void JobDetailScreen::startWork()
{
    guarded(this, QStringLiteral("Start"), [&] { m_providers.jobListProvider().startWork(m_jobId); });
}

// Works like startWork(). Once the job is stored as completed, the rebuild also brings the "Create
// invoice" button of buildInvoicing().
void JobDetailScreen::finishWork()
{
    guarded(this, QStringLiteral("Finish"), [&] { m_providers.jobListProvider().finishWork(m_jobId); });
}

// ---------------------------------------------------------------------------------------------------
// Invoicing a completed job

QWidget* JobDetailScreen::buildInvoicing(const Job& job)
{
    // The job's invoices, each opening its page; "Create invoice" on a completed job.
    const std::vector<InvoicePtr> invoices = invoicesOfJob(m_providers.invoiceListProvider().state(), job.id);
    // Existing invoices are listed whatever the job's status, so one made earlier stays within
    // reach if the status is changed back. Null tells buildBody() to leave out the part, which
    // avoids an empty gap in the column.
    if (invoices.empty() && job.status != JobStatus::completed)
        return nullptr;
    auto* part = new QWidget;
    part->setObjectName(QStringLiteral("jobInvoicing"));
    auto* column = new QVBoxLayout(part);
    metrics::setLayoutMetrics(column, metrics::Insets::symmetric(metrics::none, metrics::none), metrics::s);
    for (const InvoicePtr& invoice : invoices) {
        auto* open = new PanelButton(QStringLiteral("receipt"), jobInvoiceText(*invoice));
        open->setObjectName(QStringLiteral("jobInvoiceButton"));
        // Copied for the click, which comes after the local vector of invoices has ended.
        const QString id = invoice->id;
        connect(open, &PanelButton::clicked, this,
                [this, id] { InvoiceDetailScreen::open(m_providers, m_navigator, id); });
        column->addWidget(open);
    }
    // Does not depend on the loop above: a completed job with two invoices shows two buttons to
    // open them and this one to create a third.
    if (job.status == JobStatus::completed) {
        auto* create = new PanelButton(QStringLiteral("request_quote"), QStringLiteral("Create invoice"));
        create->setObjectName(QStringLiteral("createInvoiceButton"));
        connect(create, &PanelButton::clicked, this, &JobDetailScreen::showCreateInvoiceDialog);
        column->addWidget(create);
    }
    return part;
}

// Decides whether a question comes first. The invoices are looked up at the time of the click, so
// one created since the page was built counts as well.
void JobDetailScreen::showCreateInvoiceDialog()
{
    const JobPtr job = m_providers.jobListProvider().find(m_jobId);
    if (!job)
        return;
    const std::vector<InvoicePtr> existing = invoicesOfJob(m_providers.invoiceListProvider().state(), job->id);
    if (!existing.empty()) {
        // One job is billed once unless the user says otherwise.
        QPointer<JobDetailScreen> self(this);
        ConfirmDialog::ask(this, QStringLiteral("Create Another Invoice?"), anotherInvoiceQuestion(existing),
                           [self] {
                               // The question can outlast the page, so the page is tested before
                               // the dialog opens over it.
                               if (self)
                                   self->openCreateInvoice();
                           },
                           {QStringLiteral("Create"), QStringLiteral("Cancel"), false});
        // With a question open this call is finished; going on would open the create dialog behind
        // it without waiting for the answer.
        return;
    }
    openCreateInvoice();
}

// Fills in what the job already tells, leaving the rest for the user to enter. It looks the job up
// itself because it may run long after the click, once the question has been answered.
void JobDetailScreen::openCreateInvoice()
{
    const JobPtr job = m_providers.jobListProvider().find(m_jobId);
    if (!job)
        return;
    InvoicePreset preset;
    // The id is passed on only if the client still exists; otherwise the field stays unset, and
    // the dialog is not given a client it cannot find.
    if (m_providers.clientListProvider().find(job->clientId))
        preset.clientId = job->clientId;
    preset.description = enumLabel(job->serviceType);
    // A service without a catalogue entry gets neither an amount nor the choice of billing by
    // hours, since both need the entry's figures.
    const auto entry = catalogEntryFor(job->serviceType, m_providers.serviceCatalogProvider().state());
    // Two fixed decimals, so a price of 85 is filled in as "85.00". The amount for worked hours is
    // converted from cents first: 12750 cents become 127.5 and then "127.50".
    if (entry)
        preset.amount = QString::number(entry->basePrice, 'f', 2);
    // A job with its start and end times can be billed by the hours worked, at the entry's rate.
    if (const std::optional<HoursBilling> billing = entry ? hoursBilling(*job, *entry) : std::nullopt)
        preset.hours = InvoicePreset::HoursChoice{
            .priceText = QStringLiteral("Bill the catalog price (") + formatMoney(entry->basePrice) + QLatin1Char(')'),
            .hoursText = QStringLiteral("Bill actual hours (") + hoursBillingText(*billing) + QLatin1Char(')'),
            .description = hoursBillingDescription(job->serviceType, *billing),
            .amount = QString::number(fromCents(billing->amountCents), 'f', 2),
        };
    // Ties the new invoice to the job. The job id is what invoicesOfJob() searches by for the
    // buttons on this page and for the question about a further invoice.
    preset.jobId = job->id;
    openAddInvoice(m_providers, this, preset);
}

} // namespace brightwick
