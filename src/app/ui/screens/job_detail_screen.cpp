#include "ui/screens/job_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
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
#include "ui/screens/add_records.h"
#include "ui/screens/invoice_detail_screen.h"
#include "ui/screens/job_detail/photo_slot.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/detail_page.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/info_row.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/panel_button.h"
#include "ui/widgets/picker_dialogs.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/tinted_panel.h"
#include "ui/widgets/value_menu.h"
#include "views/calendar_views.h"
#include "views/cleaner_views.h"
#include "views/invoice_views.h"

namespace brightwick {

namespace {

QPixmap avatarPixmap(const QString& letter, int size, qreal dpr)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(roleColor(ColorRole::accent, 0.15));
    painter.drawEllipse(QRectF(0, 0, size, size));
    QFont font = styleFont(TextStyle::bodyMedium);
    font.setPixelSize(std::max(1, size * 9 / 20)); // the letter fills about half the circle
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(roleColor(ColorRole::accent));
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, letter);
    return pixmap;
}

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

SectionCard* section(const QString& title, const QString& objectName)
{
    auto* card = new SectionCard(title);
    card->setObjectName(objectName);
    return card;
}

} // namespace

JobDetailScreen::JobDetailScreen(ProviderContainer& providers, Navigator& navigator, const QString& jobId,
                                 QWidget* parent)
    : DetailPage(QStringLiteral("job"), QStringLiteral("Job not found"), parent), m_providers(providers),
      m_navigator(navigator), m_jobId(jobId),
      m_statusButton(new TopBarButton(QStringLiteral("jobDetailStatusButton"), QStringLiteral("edit"),
                                      QStringLiteral("Change status")))
{
    setObjectName(QStringLiteral("jobDetailScreen"));
    setAccessibleName(QStringLiteral("Job"));
    addTopBarAction(m_statusButton);
    connect(m_statusButton, &QToolButton::clicked, this, &JobDetailScreen::showStatusMenu);

    watch({&m_providers.jobListProvider(), &m_providers.clientListProvider(), &m_providers.propertyListProvider(),
           &m_providers.cleanerListProvider(), &m_providers.invoiceListProvider()});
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
    const JobPtr job = m_providers.jobListProvider().find(m_jobId);
    setTitle(job ? job->jobNumber : QStringLiteral("Job"));
    if (!job) {
        showNotFound();
        return;
    }
    showBody(buildBody(*job));
}

void JobDetailScreen::showStatusMenu()
{
    ValueMenu::popup(this, m_statusButton->mapToGlobal(QPoint(0, m_statusButton->height())), enumEntries<JobStatus>(),
                     [this](const QVariant& value) {
                         if (const auto status = enumFromName<JobStatus>(value.toString()))
                             guarded(this, QStringLiteral("Status change"),
                                     [&] { m_providers.jobListProvider().updateStatus(m_jobId, *status); });
                     },
                     {QStringLiteral("jobDetailStatusMenu"), QStringLiteral("Change status")});
}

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
        const CleanerFit fit = advisor.fitOf(*cleaner);
        entries.append({assignEntryText(cleanerDetailName(*cleaner), fit), cleaner->id,
                        fit.marked() ? QStringLiteral("warning") : QString()});
    }
    QWidget* anchor = m_assignButton;
    ValueMenu::popup(this, anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos(), entries,
                     [this](const QVariant& value) {
                         guarded(this, QStringLiteral("Assigning"),
                                 [&] { m_providers.jobListProvider().assignCleaner(m_jobId, value.toString()); });
                     },
                     {QStringLiteral("jobDetailAssignMenu"), QStringLiteral("Assign Cleaner")});
}

void JobDetailScreen::reschedule()
{
    const JobPtr job = m_providers.jobListProvider().find(m_jobId);
    if (!job)
        return;
    const QTime start = timeSlotStart(job->scheduledTime);
    // Any day: a job's record may need moving into the past as well.
    QPointer<JobDetailScreen> self(this);
    DatePickerDialog::pick(this, job->scheduledDate.date(), [self, start](QDate day) {
        if (!self)
            return;
        TimePickerDialog::pick(self, start.isValid() ? start : QTime(9, 0), [self, day](QTime time) {
            if (!self)
                return;
            guarded(self, QStringLiteral("Reschedule"), [&] {
                // The stored job, so that a change that arrived meanwhile is kept.
                JobService& jobs = self->m_providers.jobServiceProvider();
                const std::optional<Job> stored = jobs.getById(self->m_jobId);
                if (!stored)
                    throw JobNotFoundError(QStringLiteral("Job not found: %1").arg(self->m_jobId).toStdString());
                jobs.update(rescheduledJob(*stored, day, time, DateTime::now()));
                self->m_providers.jobListProvider().refresh();
            });
        });
    });
}

// ---------------------------------------------------------------------------------------------------
// The body, top to bottom

QWidget* JobDetailScreen::buildBody(const Job& job)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("jobDetailBody"));
    auto* column = new QVBoxLayout(body);
    metrics::setLayoutMetrics(column, metrics::pageBody, metrics::l);

    const ClientPtr client = m_providers.clientListProvider().find(job.clientId);
    const PropertyPtr property = m_providers.propertyListProvider().find(job.propertyId);
    const auto& cleaners = m_providers.cleanerListProvider().state();

    column->addWidget(buildStatusBanner(job));
    if (QWidget* invoicing = buildInvoicing(job))
        column->addWidget(invoicing);
    column->addWidget(buildDetailsSection(job));
    column->addWidget(buildClientSection(client.get()));
    column->addWidget(buildPropertySection(property.get()));
    column->addWidget(buildAssignedCleanersSection(job, cleaners));
    column->addWidget(buildNotesSection(job));
    column->addWidget(buildPhotosSection());
    if (!job.checklist.empty())
        column->addWidget(buildChecklistSection(job));
    column->addWidget(buildTimestamps(job));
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
    banner->setAccessibleName(QStringLiteral("Status: ") + text);
    const TintColors colors = statusBannerColors(currentTallowColors(), role);
    auto* row = new QHBoxLayout(banner);
    metrics::setLayoutMetrics(row, metrics::Insets::all(metrics::l), metrics::l);
    row->addWidget(iconLabel(enumIcon(job.status), kitColor(colors.icon), metrics::iconLarge.px(), this));
    auto* words = new QVBoxLayout;
    metrics::setLayoutSpacing(words, metrics::xxs);
    auto* caption = new ThemedLabel(QStringLiteral("Status"), TextStyle::bodySmall, ColorRole::textMuted);
    caption->setObjectName(QStringLiteral("jobStatusBannerCaption"));
    caption->setColorSource([role] { return kitColor(statusBannerColors(currentTallowColors(), role).caption); });
    words->addWidget(caption);
    auto* status = new ThemedLabel(text, TextStyle::titleLarge, role);
    status->setObjectName(QStringLiteral("jobStatusBannerText"));
    status->setBold(true);
    status->setColorSource([role] { return kitColor(statusBannerColors(currentTallowColors(), role).label); });
    words->addWidget(status);
    row->addLayout(words, 1);
    return banner;
}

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
    if (job.completedAt)
        card->addWidget(detailRow(QStringLiteral("Completed"), formatDateAndTime(*job.completedAt)));

    // Reschedule: the date and time pickers move the job; everything else stays.
    auto* reschedule = new PanelButton(QStringLiteral("edit_calendar"), QStringLiteral("Reschedule"));
    reschedule->setObjectName(QStringLiteral("rescheduleButton"));
    connect(reschedule, &PanelButton::clicked, this, &JobDetailScreen::reschedule);
    metrics::addSpacing(card->contentLayout(), metrics::xs);
    card->addWidget(reschedule);
    return card;
}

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
    if (client->businessName)
        card->addWidget(detailRow(QStringLiteral("Business"), *client->businessName));
    return card;
}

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
    if (property->bathrooms)
        card->addWidget(detailRow(QStringLiteral("Bathrooms"), formatReal(*property->bathrooms)));
    if (property->accessNotes && !property->accessNotes->isEmpty())
        card->addWidget(detailRow(QStringLiteral("Access Notes"), *property->accessNotes));
    if (property->cleaningNotes && !property->cleaningNotes->isEmpty())
        card->addWidget(detailRow(QStringLiteral("Cleaning Notes"), *property->cleaningNotes));
    return card;
}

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
        const QString cleanerId = cleaner->id;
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

    if (!availableCleaners(job, cleaners).empty()) {
        auto* assign = new PanelButton(QStringLiteral("person_add"), QStringLiteral("Assign Cleaner"));
        assign->setObjectName(QStringLiteral("assignCleanerButton"));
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

QWidget* JobDetailScreen::buildNotesSection(const Job& job)
{
    SectionCard* card = section(QStringLiteral("Notes"), QStringLiteral("jobNotesSection"));
    bool any = false;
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
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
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
    row->addWidget(new PhotoSlot(QStringLiteral("Before")), 1);
    row->addWidget(new PhotoSlot(QStringLiteral("After")), 1);
    card->contentLayout()->addLayout(row);
    return card;
}

QWidget* JobDetailScreen::buildChecklistSection(const Job& job)
{
    SectionCard* card = section(QStringLiteral("Checklist"), QStringLiteral("jobChecklistSection"));
    for (const ChecklistItem& item : job.checklist) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("checklistRow"));
        row->setAccessibleName(item.task);
        row->setAccessibleDescription(item.completed ? QStringLiteral("Done") : QStringLiteral("Not done"));
        auto* layout = new QHBoxLayout(row);
        metrics::setLayoutMetrics(layout, metrics::Insets::symmetric(metrics::none, metrics::xxs), metrics::sm);
        layout->addWidget(iconLabel(item.completed ? u"check_box" : u"check_box_outline_blank",
                                    roleColor(item.completed ? ColorRole::success : ColorRole::textMuted),
                                    metrics::iconButton.px(), this),
                          0, Qt::AlignTop);
        auto* task =
            new ThemedLabel(QString(), TextStyle::bodyMedium, item.completed ? ColorRole::textMuted : ColorRole::text);
        task->setObjectName(QStringLiteral("checklistTask"));
        task->setWordWrap(true);
        if (item.completed) {
            task->setTextFormat(Qt::RichText);
            task->setText(QStringLiteral("<s>") + item.task.toHtmlEscaped() + QStringLiteral("</s>"));
        } else {
            task->setTextFormat(Qt::PlainText);
            task->setText(item.task);
        }
        layout->addWidget(task, 1);
        card->addWidget(row);
    }
    return card;
}

QWidget* JobDetailScreen::buildTimestamps(const Job& job)
{
    auto* card = new Card;
    card->setObjectName(QStringLiteral("jobTimestamps"));
    card->setAccessibleName(QStringLiteral("Time stamps"));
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
// Invoicing a completed job

QWidget* JobDetailScreen::buildInvoicing(const Job& job)
{
    // The job's invoices, each opening its page; "Create invoice" on a completed job.
    const std::vector<InvoicePtr> invoices = invoicesOfJob(m_providers.invoiceListProvider().state(), job.id);
    if (invoices.empty() && job.status != JobStatus::completed)
        return nullptr;
    auto* part = new QWidget;
    part->setObjectName(QStringLiteral("jobInvoicing"));
    auto* column = new QVBoxLayout(part);
    metrics::setLayoutMetrics(column, metrics::Insets::symmetric(metrics::none, metrics::none), metrics::s);
    for (const InvoicePtr& invoice : invoices) {
        auto* open = new PanelButton(QStringLiteral("receipt"), jobInvoiceText(*invoice));
        open->setObjectName(QStringLiteral("jobInvoiceButton"));
        const QString id = invoice->id;
        connect(open, &PanelButton::clicked, this,
                [this, id] { InvoiceDetailScreen::open(m_providers, m_navigator, id); });
        column->addWidget(open);
    }
    if (job.status == JobStatus::completed) {
        auto* create = new PanelButton(QStringLiteral("request_quote"), QStringLiteral("Create invoice"));
        create->setObjectName(QStringLiteral("createInvoiceButton"));
        connect(create, &PanelButton::clicked, this, &JobDetailScreen::showCreateInvoiceDialog);
        column->addWidget(create);
    }
    return part;
}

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
                               if (self)
                                   self->openCreateInvoice();
                           },
                           {QStringLiteral("Create"), QStringLiteral("Cancel"), false});
        return;
    }
    openCreateInvoice();
}

void JobDetailScreen::openCreateInvoice()
{
    const JobPtr job = m_providers.jobListProvider().find(m_jobId);
    if (!job)
        return;
    InvoicePreset preset;
    if (m_providers.clientListProvider().find(job->clientId))
        preset.clientId = job->clientId;
    preset.description = enumLabel(job->serviceType);
    if (const auto price = catalogPriceFor(job->serviceType, m_providers.serviceCatalogProvider().state()))
        preset.amount = QString::number(*price, 'f', 2);
    preset.jobId = job->id;
    openAddInvoice(m_providers, this, preset);
}

} // namespace brightwick
