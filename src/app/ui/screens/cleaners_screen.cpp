/*
 * Shows the cleaners as a filterable list of cards and turns what the user does on them into a
 * menu, a dialog or the detail page. Data flows one way: the cleaner or job list announces a
 * change, rebuild() counts the open jobs, filters the cleaners and hands both to CleanerListModel,
 * and the card delegate paints from the roles that model answers. Adding and deleting go to the
 * cleaner provider and not to the model, so the cards follow when the provider signals the change.
 * Menus and confirmations carry a cleaner's id instead of a row, because rows can move while they
 * are open.
 */
#include "ui/screens/cleaners_screen.h"

#include <QToolButton>

#include "providers/providers.h"
#include "ui/dialogs/add_cleaner_dialog.h"
#include "ui/screens/cleaner_detail_screen.h"
#include "ui/screens/csv_actions.h"
#include "ui/screens/list_figures.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/list_screen_frame.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/undo_bar.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {

namespace {

// Passed to the card delegate as its number of small lines. LinesRole fills up to two and JobsRole
// the third, so another line in data() needs a higher number here.
constexpr int kSubtitleLines = 3; // phone, e-mail, open jobs

} // namespace

// ---------------------------------------------------------------------------------------------------
// CleanerListModel

RowUpdate CleanerListModel::setCleaners(const std::vector<CleanerPtr>& cleaners, const QHash<QString, int>& openJobs)
{
    std::vector<CleanerRow> rows;
    rows.reserve(cleaners.size());
    // A cleaner missing from openJobs gets 0, QHash's default for an int. With counts {a: 2} and
    // cleaners a and b, the rows are (a, 2) and (b, 0).
    for (const CleanerPtr& cleaner : cleaners)
        rows.push_back({cleaner, openJobs.value(cleaner->id)});
    return setRows(std::move(rows));
}

CleanerPtr CleanerListModel::cleanerAt(int row) const
{
    // The result can be null, for a row the model does not have, so callers must test it.
    const CleanerRow* found = rowAt(row);
    return found ? found->cleaner : nullptr;
}

QVariant CleanerListModel::data(const QModelIndex& index, int role) const
{
    // Rejects an invalid index, one of another model, one out of range and one with a parent,
    // since the list is flat. The unchecked dereference of rowAt() below relies on this.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CleanerRow& row = *rowAt(index.row());
    const Cleaner& cleaner = *row.cleaner;
    switch (role) {
    case Qt::DisplayRole:
        return cleanerTitle(cleaner);
    // Parts that are not set, and a job count of 0, are left out before joining, so no stray
    // commas are read out. A cleaner with only an e-mail and no open jobs reads as title, e-mail,
    // status.
    case Qt::AccessibleTextRole: {
        QStringList parts{cleanerTitle(cleaner)};
        if (cleaner.phone)
            parts << *cleaner.phone;
        if (cleaner.email)
            parts << *cleaner.email;
        if (row.openJobs > 0)
            parts << activeJobsText(row.openJobs);
        parts << enumLabel(cleaner.status);
        return parts.join(QStringLiteral(", "));
    }
    // The menu button is painted by the delegate and is no widget of its own, so the row itself
    // has to tell a screen reader about it and about the keys.
    case Qt::AccessibleDescriptionRole:
        return QStringLiteral("Button: Cleaner actions. Right arrow moves to it, Enter presses; Enter on the card "
                              "opens the cleaner; Delete asks to delete it.");
    case IdRole:
        return cleaner.id;
    case InitialsRole:
        return cleanerInitials(cleaner);
    // A missing phone number moves the e-mail up to the first line instead of leaving a gap. The
    // open jobs have a role of their own because the card paints them in another colour.
    case LinesRole: {
        QStringList lines;
        if (cleaner.phone)
            lines << *cleaner.phone;
        if (cleaner.email)
            lines << *cleaner.email;
        return lines;
    }
    case JobsRole:
        return activeJobsText(row.openJobs);
    case StatusRole:
        return static_cast<int>(cleaner.status);
    // Avatar and badge share one case, so both take the colour of the status and cannot drift
    // apart.
    case cardrole::LeadingColor:
    case cardrole::ChipColor:
        return static_cast<int>(enumColor(cleaner.status));
    case cardrole::ChipText:
        return enumLabel(cleaner.status);
    default:
        return {};
    }
}

QHash<int, QByteArray> CleanerListModel::roleNames() const
{
    // Starts from the base names to keep those roles; insert() replaces the name where the base
    // already has one for the same role number.
    QHash<int, QByteArray> names = RowListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(InitialsRole, "initials");
    names.insert(LinesRole, "lines");
    names.insert(JobsRole, "jobs");
    names.insert(StatusRole, "status");
    return names;
}

// ---------------------------------------------------------------------------------------------------
// CleanersScreen

CleanersScreen::CleanersScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_navigator(navigator), m_model(new CleanerListModel(this)),
      m_delegate(new RecordCardDelegate(kSubtitleLines, QStringLiteral("Cleaner actions"), this)),
      m_frame(new ListScreenFrame({.name = QStringLiteral("cleaners"),
                                   .title = QStringLiteral("Cleaners"),
                                   .emptyIcon = QStringLiteral("people"),
                                   .emptyTitle = QStringLiteral("No cleaners yet"),
                                   .emptyMessage = QStringLiteral("Tap + to add your first cleaner"),
                                   .addIcon = QStringLiteral("person_add"),
                                   .addName = QStringLiteral("Add cleaner"),
                                   .addObjectName = QStringLiteral("addCleanerButton"),
                                   .menuName = QStringLiteral("Filter by status")},
                                  this))
{
    // The providers and the navigator are held by reference and must outlive this screen.
    setObjectName(QStringLiteral("cleanersScreen"));
    setAccessibleName(QStringLiteral("Cleaners"));
    m_delegate->setLeadingSize(metrics::avatar);
    CardListView* list = m_frame->list();
    list->setModel(m_model);
    m_frame->followLoading(m_providers.cleanerListProvider()); // "Loading cleaners…" while start-up loads the list
    // The overflow menu: the list as a spreadsheet file.
    addCsvExportAction(*m_frame, m_providers, CsvExportService::Table::cleaners, seams.files);
    list->setItemDelegate(m_delegate);

    connect(m_frame->menuButton(), &QAbstractButton::clicked, this, &CleanersScreen::showFilterMenu);
    connect(m_frame->addButton(), &QAbstractButton::clicked, this, &CleanersScreen::showAddDialog);
    connect(list, &CardListView::partActivated, this, &CleanersScreen::activate);
    connect(m_frame, &ListScreenFrame::rowMenuRequested, this, [this](const QModelIndex& index, const QPoint& pos) {
        showRowMenu(index.data(CleanerListModel::IdRole).toString(), pos);
    });
    // The job list is watched as well, because the cards show open-job counts that change without
    // any change to a cleaner.
    connect(&m_providers.cleanerListProvider(), &ListNotifier::changed, this, &CleanersScreen::rebuild);
    connect(&m_providers.jobListProvider(), &ListNotifier::changed, this, &CleanersScreen::rebuild);

    // Keys: Ctrl+N adds (the frame's), Delete on a card asks to delete it (Enter opens it: the list's own).
    connect(m_frame, &ListScreenFrame::rowDeleteRequested, this,
            [this](const QModelIndex& index) { askDelete(index.data(CleanerListModel::IdRole).toString()); });

    // First fill: the connections above react to later changes only, so without this call the
    // cards would wait for the next one.
    rebuild();
}

CardListView* CleanersScreen::listView() const
{
    return m_frame->list();
}

QToolButton* CleanersScreen::filterButton() const
{
    return m_frame->menuButton();
}

FloatingActionButton* CleanersScreen::addButton() const
{
    return m_frame->addButton();
}

EmptyState* CleanersScreen::emptyState() const
{
    return m_frame->emptyState();
}

void CleanersScreen::setStatusFilter(std::optional<CleanerStatus> status)
{
    // An empty optional lists everyone. The filter has to be stored first, as rebuild() reads it.
    m_filter = status;
    rebuild();
}

// ---------------------------------------------------------------------------------------------------
// Slots

void CleanersScreen::rebuild()
{
    // The open-job counts take one pass over the job list, kept with the list until it changes.
    m_openJobs = openJobCountsOf(m_providers.jobListProvider());
    // Kept unfiltered, because the empty text depends on whether there are cleaners at all, not on
    // what the filter leaves.
    const std::vector<CleanerPtr>& all = m_providers.cleanerListProvider().state();
    m_model->setCleaners(filterCleaners(all, m_filter), m_openJobs);
    if (all.empty())
        emptyState()->setTexts(QStringLiteral("No cleaners yet"), QStringLiteral("Tap + to add your first cleaner"));
    else
        emptyState()->setTexts(QStringLiteral("No cleaners match filter"), QString());
    // With five cleaners and a filter none of them matches, this passes false and the filter
    // button; with no cleaners it passes false and null, as there is no filter worth changing.
    m_frame->showList(m_model->rowCount() > 0, all.empty() ? nullptr : m_frame->menuButton());
}

void CleanersScreen::activate(const QModelIndex& index, int part, const QPoint& globalPos)
{
    // Only the menu part is singled out; a press on another part of the card opens the detail
    // page, and globalPos is then unused.
    const QString id = index.data(CleanerListModel::IdRole).toString();
    if (part == RecordCardDelegate::menuPart)
        showRowMenu(id, globalPos);
    else
        openDetail(id);
}

// "all" is not the name of a status, so enumFromName() gives nothing for it and setStatusFilter()
// drops the filter. A status of that name would break the entry.
void CleanersScreen::showFilterMenu()
{
    // No mark on the current choice: the list itself shows what is filtered.
    ValueMenu::popup(m_frame->menuButton(),
                     QList<ValueEntry>{{QStringLiteral("All"), QStringLiteral("all")}} + enumEntries<CleanerStatus>(),
                     [this](const QVariant& value) { setStatusFilter(enumFromName<CleanerStatus>(value.toString())); },
                     {QStringLiteral("cleanersFilterMenu"), QStringLiteral("Filter by status")});
}

void CleanersScreen::showRowMenu(const QString& cleanerId, const QPoint& globalPos)
{
    // The callbacks copy the id, since the caller's string may be gone by the time an entry is
    // chosen.
    popupEditDeleteMenu(
        this, globalPos, QStringLiteral("cleanerRowMenu"), QStringLiteral("Cleaner actions"),
        [this, cleanerId] { openDetail(cleanerId); }, [this, cleanerId] { askDelete(cleanerId); });
}

void CleanersScreen::showAddDialog()
{
    openModal(new AddCleanerDialog(
        [this](const NewCleaner& c) {
            // guarded() deals with a failed add under the name "Adding", so the failure does not
            // travel on into the dialog.
            guarded(this, QStringLiteral("Adding"), [&] {
                m_providers.cleanerListProvider().add(c.firstName, c.lastName, c.email, c.phone, c.hourlyRate);
            });
        },
        this));
}

void CleanersScreen::askDelete(const QString& cleanerId)
{
    // Looked up afresh, because the confirmation needs the cleaner's details and the cleaner may
    // have gone since the card was drawn; then nothing is asked.
    const CleanerPtr cleaner = m_providers.cleanerListProvider().find(cleanerId);
    if (!cleaner)
        return;
    // Jobs keep the id in their assigned cleaners; their pages show the cleaner as gone.
    ConfirmDialog::ask(this, QStringLiteral("Delete Cleaner?"), cleanerDeleteMessage(*cleaner),
                       [this, cleanerId] {
                           // Runs only once the user confirms, and removes by id, so it does not
                           // depend on the filter or the row still being the same.
                           deleteWithUndo(this, m_providers.undoProvider(),
                                          [&] { return m_providers.cleanerListProvider().remove(cleanerId); });
                       },
                       {QStringLiteral("Delete"), QStringLiteral("Cancel"), true});
}

void CleanersScreen::openDetail(const QString& cleanerId)
{
    CleanerDetailScreen::open(m_providers, m_navigator, cleanerId);
}

} // namespace brightwick
