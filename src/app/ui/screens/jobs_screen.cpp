/*
 * Shows the jobs as cards that can be filtered, opened, assigned and given another status. A
 * change in one of four record lists runs rebuild(), which hands the lists and the current filter
 * to the model; the delegate then paints each card from the model's roles. Presses come back
 * through activate() to a menu or the detail page, and a menu choice writes to the job list by job
 * id, so the card changes when that list announces itself. The status filter and the today filter
 * exclude each other: each setter clears the other before it rebuilds.
 */
#include "ui/screens/jobs_screen.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "core/theme/kit_colors.h"
#include "core/time/date_format.h"
#include "providers/providers.h"
#include "ui/screens/add_records.h"
#include "ui/screens/csv_actions.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/list_screen_frame.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/theme_text.h"
#include "views/cleaner_views.h"

namespace brightwick {

namespace {

// sizeHint counts this gap twice, once below the title and once between the two smaller lines.
constexpr metrics::Length kLineGap = recordcard::lineGap;

// Names both the card's button and the menu it opens, so the two texts stay equal.
QString assignName()
{
    return QStringLiteral("Assign cleaner");
}

QString statusMenuName()
{
    return QStringLiteral("Change status");
}

// Shared by paint() and cardToolTip(), so the spot that answers with the status label is exactly
// the spot where the icon is drawn.
QRect statusIconRect(const QRect& card)
{
    return recordcard::leadingRect(card, metrics::iconLarge.px());
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// JobListModel

JobListModel::JobListModel(QObject* parent) : RowListModel(parent) {}

// Filters the jobs into rows, lets setRows work out the difference from the rows shown, then
// announces what a comparison of jobs alone cannot see: titles, addresses and assign buttons that
// depend on the other three lists. The returned update counts these rows too.
RowUpdate JobListModel::setLists(const JobListNotifier& jobs, const ClientListNotifier& clients,
                                 const PropertyListNotifier& properties, const CleanerListNotifier& cleaners,
                                 std::optional<JobStatus> status, const std::optional<DashboardTimes>& today)
{
    // Has to be read before setRows below, which may change the row count.
    const bool hadRows = rowCount() > 0;
    const bool anyActiveCleaner = !activeCleaners(cleaners.state()).empty();
    // Compared before the member is overwritten on the next statement; the other way round the
    // change would go unnoticed. A second active cleaner changes nothing here, since the buttons
    // depend on whether there is one at all.
    const bool assignChanged = anyActiveCleaner != m_anyActiveCleaner;
    m_anyActiveCleaner = anyActiveCleaner;
    // The rows straight from the list (one pass over 250,000 jobs costs what copying their pointers does).
    std::vector<JobRow> rows;
    const auto add = [&rows](const JobPtr& job) { rows.push_back({job}); };
    // The today filter wins: when it is set, `status` is not looked at.
    if (today) {
        for (const JobPtr& job : todaysJobs(jobs.state(), *today))
            add(job);
    } else {
        // Without a filter every job becomes a row, so the final size is known; with one the
        // number of matches is not, and nothing is reserved.
        rows.reserve(status ? 0 : jobs.state().size());
        for (const JobPtr& job : jobs.state())
            if (!status || job->status == *status)
                add(job);
    }
    // The pointers differ on the first call, when the members are still null, and when another
    // list holder is passed; the generations catch a new list in the same holder. This has to be
    // worked out before the four members are updated below.
    const bool namesChanged = m_clients != &clients || m_properties != &properties ||
                              clients.generation() != m_clientsSeen || properties.generation() != m_propertiesSeen;
    // Kept as plain pointers for the lookups in data(), so both list holders must live as long as
    // views ask this model for texts.
    m_clients = &clients;
    m_properties = &properties;
    m_clientsSeen = clients.generation();
    m_propertiesSeen = properties.generation();
    // Comes after the members are set, because a view may call data() while the rows are being
    // changed and must then find the new lists.
    RowUpdate update = setRows(std::move(rows));
    // New client or property lists may change any card's title and address; the first active cleaner, or
    // the last one gone, every card's assign button.
    if (hadRows && !update.reset && rowCount() > 0 && (namesChanged || assignChanged)) {
        // Naming the roles spares views the rest. If a client was renamed and the cleaners stayed
        // as they were, the list holds the title, the accessible text and the address, but not
        // CanAssignRole.
        QList<int> roles;
        if (namesChanged)
            roles << Qt::DisplayRole << Qt::AccessibleTextRole << AddressRole;
        if (assignChanged)
            roles << Qt::AccessibleDescriptionRole << CanAssignRole;
        // One signal spans all rows. The row count was tested above, so the last index is a real
        // one.
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), roles);
        // Replaces the count from setRows, as every row has now been announced.
        update.changed = rowCount();
    }
    return update;
}

// Gives null when rowAt finds no such row, so the caller has to test the result.
JobPtr JobListModel::jobAt(int row) const
{
    const JobRow* found = rowAt(row);
    return found ? found->job : nullptr;
}

// Derives each text at the time of the question from the job and the two lists remembered by
// setLists. Nothing is cached per row, which is why setLists has to announce changed names itself.
QVariant JobListModel::data(const QModelIndex& index, int role) const
{
    // Turns away invalid indexes, rows out of range and indexes of another model. The unchecked
    // rowAt dereference below relies on it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Job& job = *rowAt(index.row())->job;
    // The three lambdas put off the work until a role needs it: asking for the status or the id
    // costs no lookup in the client or property list.
    const auto canAssign = [&] { return canAssignFromList(job, m_anyActiveCleaner); };
    // A null client is passed on when no lists are set yet. Otherwise the result of find() lives
    // until the end of the full expression, so the raw pointer holds during the call to
    // jobRowTitle.
    const auto title = [&] { return jobRowTitle(job, m_clients ? m_clients->find(job.clientId).get() : nullptr); };
    const auto address = [&] {
        return jobRowAddress(m_properties ? m_properties->find(job.propertyId).get() : nullptr);
    };
    switch (role) {
    case Qt::DisplayRole:
        return title();
    // Joins what the card shows by icon and by text into one sentence: title, address, schedule,
    // "repeats" for a visit of a series, status label. A single visit leaves out "repeats"
    // together with its comma.
    case Qt::AccessibleTextRole:
        return QString(title() + QStringLiteral(", ") + address() + QStringLiteral(", ") + jobScheduleText(job) +
                       (job.recurringJobId ? QStringLiteral(", repeats") : QString()) + QStringLiteral(", ") +
                       enumLabel(job.status));
    // Must agree with JobCardDelegate::parts(), which adds the assign button on the same
    // condition.
    case Qt::AccessibleDescriptionRole:
        return canAssign() ? QStringLiteral("Buttons: Assign cleaner, Change status. Right arrow moves to them, "
                                            "Enter presses; Enter on the card opens the job.")
                           : QStringLiteral("Button: Change status. Right arrow moves to it, Enter presses; "
                                            "Enter on the card opens the job.");
    case JobIdRole:
        return job.id;
    case AddressRole:
        return address();
    case ScheduleRole:
        return jobScheduleText(job);
    // Handed out as an int; the delegate casts it back to JobStatus in paint() and cardToolTip().
    case StatusRole:
        return static_cast<int>(job.status);
    case CanAssignRole:
        return canAssign();
    case RecurringRole:
        return job.recurringJobId.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> JobListModel::roleNames() const
{
    // Starts from the base class's names, so the standard roles keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(JobIdRole, "jobId");
    names.insert(AddressRole, "address");
    names.insert(ScheduleRole, "schedule");
    names.insert(StatusRole, "status");
    names.insert(CanAssignRole, "canAssign");
    return names;
}

// ---------------------------------------------------------------------------------------------------
// JobCardDelegate

JobCardDelegate::JobCardDelegate(QObject* parent) : CardDelegate(parent) {}

// Three lines and two gaps make the text height. With a title of 20 px, small lines of 16 px and a
// gap of 2 px that is 20 + 32 + 4 = 56 px. The fonts must be the ones the text is painted in, or
// lines would be cut off.
QSize JobCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QFontMetrics title(styleFont(TextStyle::bodyLarge));
    const QFontMetrics small(styleFont(TextStyle::bodySmall));
    const int text = title.height() + 2 * small.height() + 2 * kLineGap.px();
    return recordcard::rowSize(option, text, metrics::iconLarge.px());
}

QRect JobCardDelegate::cardRect(const QRect& rowRect) const
{
    return recordcard::cardRect(rowRect);
}

// Counts places from the right edge: 0 for the status menu, 1 for the assign button. The status
// button therefore keeps its place on cards without an assign button. Any other area gives an
// empty rectangle, which contains no point.
QRect JobCardDelegate::buttonRect(const QRect& rowRect, Area button)
{
    // The status menu at the right, the assign button to its left.
    if (button == Area::statusButton)
        return recordcard::buttonRect(rowRect, 0);
    if (button == Area::assignButton)
        return recordcard::buttonRect(rowRect, 1);
    return {};
}

// Lists the buttons from left to right. paint() draws from the same list, and the ids are the ones
// activate() switches on.
QList<CardPart> JobCardDelegate::parts(const QRect& rowRect, const QModelIndex& index) const
{
    QList<CardPart> out;
    if (index.data(JobListModel::CanAssignRole).toBool())
        out.append({assignPart, buttonRect(rowRect, Area::assignButton), assignName()});
    out.append({statusPart, buttonRect(rowRect, Area::statusButton), statusMenuName()});
    return out;
}

// Off the icon the text is empty, which means there is no tip.
QString JobCardDelegate::cardToolTip(const QRect& rowRect, const QPoint& point, const QModelIndex& index) const
{
    if (!statusIconRect(cardRect(rowRect)).contains(point))
        return {};
    return enumLabel(static_cast<JobStatus>(index.data(JobListModel::StatusRole).toInt()));
}

// Tests the buttons before the card, since a point on a button may lie on the card as well. Where
// the assign button is not offered, its place counts as the row if it is on the card.
JobCardDelegate::Area JobCardDelegate::hitTest(const QRect& rowRect, const QPoint& point, bool canAssign)
{
    if (buttonRect(rowRect, Area::statusButton).contains(point))
        return Area::statusButton;
    if (canAssign && buttonRect(rowRect, Area::assignButton).contains(point))
        return Area::assignButton;
    return recordcard::cardRect(rowRect).contains(point) ? Area::row : Area::none;
}

void JobCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // No save() is called in this method, so the restore() at the end relies on beginCard having
    // saved the painter's state. A return added in between would leave the two unbalanced.
    const auto [card, focused] = recordcard::beginCard(*painter, option, index, *this);
    const TallowThemeExtension colors = currentTallowColors();

    const auto status = static_cast<JobStatus>(index.data(JobListModel::StatusRole).toInt());
    const QRect inner = recordcard::innerRect(card);

    // Leading status icon.
    const QRect iconRect = statusIconRect(card);
    recordcard::paintIcon(*painter, iconRect, enumIcon(status), kitColor(iconOnSurface(colors, enumColor(status))));

    // Trailing buttons: a wash under the pointer, the focus ring after keyboard use.
    const QPoint pointer = recordcard::hoverPoint(option);
    // The right limit of the text. It starts at the card's inner edge and moves left for each
    // button and then for the repeat icon, so the text has to be measured last.
    int textRight = inner.right();
    for (const CardPart& part : parts(option.rect, index)) {
        const bool assign = part.id == assignPart;
        recordcard::paintButton(*painter, part.rect, pointer, focused == part.id, assign ? u"person_add" : u"more_vert",
                                kitColor(assign ? iconOnSurface(colors, ColorRole::accent) : colors.textMuted));
        // With buttons starting at 300 and 340 and a gap of 8, the limit becomes 292 and then
        // stays there, because 332 is larger. The minimum makes the result independent of the
        // order of the parts.
        textRight = std::min(textRight, part.rect.left() - recordcard::buttonGap.px());
    }

    // A visit of a recurring series: the repeat icon before the buttons.
    if (index.data(JobListModel::RecurringRole).toBool()) {
        // Needs the final limit from the loop above. With a limit of 292 and an icon of 16 px the
        // icon starts at 276, and with a gap of 8 the text then ends at 268.
        const int size = metrics::iconSmall.px();
        const QRect repeat(textRight - size, inner.center().y() - size / 2, size, size);
        recordcard::paintIcon(*painter, repeat, u"repeat", roleColor(ColorRole::textMuted));
        textRight = repeat.left() - recordcard::buttonGap.px();
    }

    // Title and the two subtitle lines.
    const int textLeft = iconRect.right() + 1 + metrics::m.px();
    // QRect::right() is the last pixel inside, hence the + 1 for the left edge above. On a very
    // narrow card the limit can fall left of that edge, and the width is held at 0.
    const int width = std::max(0, textRight - textLeft);
    recordcard::paintTextBlock(
        *painter, textLeft, inner.center().y(), width, index.data(Qt::DisplayRole).toString(),
        {index.data(JobListModel::AddressRole).toString(), index.data(JobListModel::ScheduleRole).toString()});
    painter->restore();
}

// ---------------------------------------------------------------------------------------------------
// JobsScreen

JobsScreen::JobsScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_navigator(navigator), m_model(new JobListModel(this)),
      m_delegate(new JobCardDelegate(this)),
      m_frame(new ListScreenFrame({.name = QStringLiteral("jobs"),
                                   .title = QStringLiteral("Jobs"),
                                   .emptyIcon = QStringLiteral("event"),
                                   .emptyTitle = QStringLiteral("No jobs found"),
                                   .addName = QStringLiteral("Schedule job"),
                                   .addObjectName = QStringLiteral("addJobButton"),
                                   .menuName = QStringLiteral("Filter by status")},
                                  this))
{
    setObjectName(QStringLiteral("jobsScreen"));
    setAccessibleName(QStringLiteral("Jobs"));
    m_frame->list()->setModel(m_model);
    m_frame->followLoading(m_providers.jobListProvider()); // "Loading jobs…" while start-up loads the list
    // The overflow menu: the list as a spreadsheet file.
    addCsvExportAction(*m_frame, m_providers, CsvExportService::Table::jobs, seams.files);
    m_frame->list()->setItemDelegate(m_delegate);

    connect(m_frame->menuButton(), &QAbstractButton::clicked, this, &JobsScreen::showFilterMenu);
    connect(m_frame->addButton(), &QAbstractButton::clicked, this, &JobsScreen::showAddDialog);
    connect(m_frame->list(), &CardListView::partActivated, this, &JobsScreen::activate);
    // Pressing the chip goes through the same setter as the filter menu, which ends the today
    // filter, hides the chip and lists every job.
    connect(m_frame, &ListScreenFrame::filterChipPressed, this, [this] { setStatusFilter(std::nullopt); });
    // A row's menu request opens the status menu directly, without passing through activate().
    connect(m_frame, &ListScreenFrame::rowMenuRequested, this, &JobsScreen::showStatusMenu);
    // All four lists shape the cards: jobs give the rows, clients the titles, properties the
    // addresses, and cleaners decide on the assign button.
    for (ListNotifier* notifier :
         std::initializer_list<ListNotifier*>{&m_providers.jobListProvider(), &m_providers.clientListProvider(),
                                              &m_providers.propertyListProvider(), &m_providers.cleanerListProvider()})
        connect(notifier, &ListNotifier::changed, this, &JobsScreen::rebuild);

    // The connections report later changes only, so the first fill is done by hand.
    rebuild();
}

void JobsScreen::setStatusFilter(std::optional<JobStatus> status)
{
    // Both filters are settled before rebuild(), which reads them from the members. Choosing the
    // same status again just compares equal rows.
    m_filter = status;
    m_today.reset();
    m_frame->hideFilterChip();
    rebuild();
}

void JobsScreen::showTodaysJobs(const DateTime& now)
{
    m_filter.reset();
    // Set before the chip, whose text reads the date from it. The day is fixed by this call: later
    // rebuilds use these stored times and not the clock.
    m_today = dashboardTimes(now);
    m_frame->showFilterChip(QStringLiteral("Today's jobs: ") + DateFormat::format(skeleton::yMMMd, m_today->today),
                            QStringLiteral("jobsTodayChip"));
    rebuild();
}

// ---------------------------------------------------------------------------------------------------
// Slots

void JobsScreen::rebuild()
{
    // In place: the current card, the keyboard focus and the scroll position stay where they were.
    m_model->setLists(m_providers.jobListProvider(), m_providers.clientListProvider(),
                      m_providers.propertyListProvider(), m_providers.cleanerListProvider(), m_filter, m_today);
    // Counted after setLists, so a filter that matches nothing also passes false, even when the
    // job list itself has entries.
    m_frame->showList(m_model->rowCount() > 0);
}

// Handles each press on a card, by the part's id. Whatever is neither of the two buttons counts as
// the card itself and opens the job.
void JobsScreen::activate(const QModelIndex& index, int part, const QPoint& globalPos)
{
    switch (part) {
    case JobCardDelegate::assignPart:
        // Asks the model again, so a press that arrives after the offer has lapsed opens no menu.
        if (index.data(JobListModel::CanAssignRole).toBool())
            showAssignMenu(index, globalPos);
        break;
    case JobCardDelegate::statusPart:
        showStatusMenu(index, globalPos);
        break;
    default:
        openDetail(index);
        break;
    }
}

void JobsScreen::showFilterMenu()
{
    // The entry "All" relies on no JobStatus being named "all": enumFromName then yields nothing,
    // and an empty filter lists every job.
    ValueMenu::popup(m_frame->menuButton(),
                     QList<ValueEntry>{{QStringLiteral("All"), QStringLiteral("all")}} +
                         enumEntries<JobStatus>(&enumName),
                     [this](const QVariant& value) { setStatusFilter(enumFromName<JobStatus>(value.toString())); },
                     {QStringLiteral("jobsFilterMenu"), QStringLiteral("Filter by status")});
}

void JobsScreen::showAssignMenu(const QModelIndex& index, const QPoint& globalPos)
{
    // The id is kept rather than the index, because a rebuild while the menu is open may move or
    // remove the row. The menu's callback finds the job by this id.
    const QString jobId = index.data(JobListModel::JobIdRole).toString();
    // The job may have left the list since the press; then there is no menu.
    const JobPtr job = m_providers.jobListProvider().find(jobId);
    if (!job)
        return;
    // A cleaner whose weekly slots leave out the job's time, or who has another open job then, is marked,
    // and can still be chosen.
    const AssignAdvisor advisor(*job, m_providers.jobListProvider().state());
    QList<ValueEntry> entries;
    // One entry for each active cleaner, carrying the cleaner's id as its value. A poor fit adds
    // the warning icon and leaves the entry in place.
    for (const CleanerPtr& cleaner : activeCleaners(m_providers.cleanerListProvider().state())) {
        const CleanerFit fit = advisor.fitOf(*cleaner);
        entries.append({assignEntryText(cleanerMenuName(*cleaner), fit), cleaner->id,
                        fit.marked() ? QStringLiteral("warning") : QString()});
    }
    ValueMenu::popup(this, globalPos, entries,
                     [this, jobId](const QVariant& value) {
                         // The inner lambda captures jobId and value by reference, so guarded must
                         // run it before it returns.
                         guarded(this, QStringLiteral("Assigning"),
                                 [&] { m_providers.jobListProvider().assignCleaner(jobId, value.toString()); });
                     },
                     {QStringLiteral("jobAssignMenu"), assignName()});
}

// Serves both the card's status button and the row menu. It offers every status, the current one
// included, and takes the job by id for the same reason as the assign menu.
void JobsScreen::showStatusMenu(const QModelIndex& index, const QPoint& globalPos)
{
    const QString jobId = index.data(JobListModel::JobIdRole).toString();
    ValueMenu::popup(this, globalPos, enumEntries<JobStatus>(&enumName),
                     [this, jobId](const QVariant& value) {
                         // A value that names no status changes nothing.
                         if (const auto status = enumFromName<JobStatus>(value.toString()))
                             guarded(this, QStringLiteral("Status change"),
                                     [&] { m_providers.jobListProvider().updateStatus(jobId, *status); });
                     },
                     {QStringLiteral("jobStatusMenu"), statusMenuName()});
}

// Passes on the id alone; whether the job still exists is not checked here.
void JobsScreen::openDetail(const QModelIndex& index)
{
    const QString jobId = index.data(JobListModel::JobIdRole).toString();
    JobDetailScreen::open(m_providers, m_navigator, jobId);
}

// Adds no row itself: a new job shows up when the job list announces its change and rebuild()
// runs.
void JobsScreen::showAddDialog()
{
    openAddJob(m_providers, this);
}

} // namespace brightwick
