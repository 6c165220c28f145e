/*
 * Shows the clients as cards, narrowed by a search text and a status filter that apply together. A
 * change of the client list runs listChanged, which hands the new list to the search index and
 * then calls rebuild; typing and filter changes call rebuild alone. rebuild puts the index's
 * matches into the model, and the frame then shows the cards or the empty state. Actions on a card
 * travel by client id rather than by row, because rows can shift while a menu is open. Editing and
 * deleting look the client up again by that id.
 */
#include "ui/screens/clients_screen.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "providers/providers.h"
#include "ui/dialogs/add_client_dialog.h"
#include "ui/screens/add_records.h"
#include "ui/screens/client_detail_screen.h"
#include "ui/screens/csv_actions.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/list_screen_frame.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {

// ---------------------------------------------------------------------------------------------------
// ClientListModel

RowUpdate ClientListModel::setClients(const std::vector<ClientPtr>& clients)
{
    // Each row takes the ClientPtr, so the clients' fields are not copied on every rebuild.
    std::vector<ClientRow> rows;
    rows.reserve(clients.size());
    for (const ClientPtr& client : clients)
        rows.push_back({client});
    return setRows(std::move(rows));
}

// Gives null when there is no such row, so callers check the result before using it.
ClientPtr ClientListModel::clientAt(int row) const
{
    const ClientRow* found = rowAt(row);
    return found ? found->client : nullptr;
}

QVariant ClientListModel::data(const QModelIndex& index, int role) const
{
    // Has to come before the lookup below, which uses rowAt's result without a null check.
    // ParentIsInvalid holds because the list is flat.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Client& client = *rowAt(index.row())->client;
    switch (role) {
    case Qt::DisplayRole:
        return client.displayName();
    // Name, subtitle and status are joined in one string, as a screen reader cannot see that the
    // card draws them as separate pieces.
    case Qt::AccessibleTextRole:
        return QString(client.displayName() + QStringLiteral(", ") + clientRowSubtitle(client) + QStringLiteral(", ") +
                       enumName(client.status));
    case Qt::AccessibleDescriptionRole:
        return QStringLiteral("Button: Client actions. Right arrow moves to it, Enter presses; Enter on the card "
                              "opens the client; Delete asks to delete it.");
    case cardrole::Lines:
        return QStringList{clientRowSubtitle(client)};
    case cardrole::Avatar:
        return clientInitials(client);
    // Colours go out as role numbers, not finished colours, so whoever draws the card picks the
    // shade of the current theme.
    case cardrole::LeadingColor:
        return static_cast<int>(ColorRole::accent);
    case cardrole::ChipText:
        return enumName(client.status);
    case cardrole::ChipColor:
        return static_cast<int>(enumColor(client.status));
    // The screen's slots read this role back from an index to learn which client a menu, a delete
    // or a tap is meant for.
    case cardrole::RecordId:
        return client.id;
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------------
// ClientsScreen

ClientsScreen::ClientsScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_navigator(navigator), m_model(new ClientListModel(this)),
      m_delegate(new RecordCardDelegate(1, QStringLiteral("Client actions"), this)),
      m_frame(new ListScreenFrame({.name = QStringLiteral("clients"),
                                   .title = QStringLiteral("Clients"),
                                   .emptyIcon = QStringLiteral("people"),
                                   .emptyTitle = QStringLiteral("No clients found"),
                                   .addIcon = QStringLiteral("person_add"),
                                   .addName = QStringLiteral("Add client"),
                                   .addObjectName = QStringLiteral("addClientButton"),
                                   .menuName = QStringLiteral("Filter")},
                                  this)),
      m_search(new QLineEdit), m_searchIcon(nullptr), m_clear(nullptr)
{
    setObjectName(QStringLiteral("clientsScreen"));
    setAccessibleName(QStringLiteral("Clients"));
    CardListView* list = m_frame->list();
    list->setModel(m_model);
    m_frame->followLoading(m_providers.clientListProvider()); // "Loading clients…" while start-up loads the list
    // The overflow menu: the list as a spreadsheet file.
    addCsvExportAction(*m_frame, m_providers, CsvExportService::Table::clients, seams.files);
    // The chooser pointer is copied into the lambda because `seams` is a constructor parameter and
    // is gone by the time the entry is chosen. A null pointer is allowed and means the system's
    // file dialogs.
    m_frame->addMoreAction(QStringLiteral("Import CSV…"), QStringLiteral("upload_file"),
                           [this, files = seams.files] { startClientImport(this, m_providers, files); });
    list->setItemDelegate(m_delegate);

    // The search field; the chip of the status filter goes under it while one is set.
    auto* searchRow = new QVBoxLayout;
    metrics::setLayoutMetrics(searchRow, metrics::Insets::symmetric(metrics::l, metrics::xs), metrics::s);
    m_search->setObjectName(QStringLiteral("clientsSearch"));
    m_search->setAccessibleName(QStringLiteral("Search clients"));
    m_search->setPlaceholderText(QStringLiteral("Search clients..."));
    // Both actions start with empty icons; refreshIcons at the end of the constructor fills them
    // in, and does so again after a theme change.
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_clear = m_search->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("clientsSearchClear"));
    m_clear->setToolTip(QStringLiteral("Clear search"));
    m_clear->setVisible(false);
    searchRow->addWidget(m_search);
    m_frame->addHeaderLayout(searchRow);

    // Focus goes from the filter button to the overflow button, the search field and the list.
    // Each call starts from the widget the previous one ended with, which setTabOrder needs to
    // form one chain. The search field was made without a parent, so the header layout has to be
    // in the frame first: only widgets of one window can be linked.
    setTabOrder(m_frame->menuButton(), m_frame->moreButton());
    setTabOrder(m_frame->moreButton(), m_search);
    setTabOrder(m_search, list);

    connect(m_frame->menuButton(), &QAbstractButton::clicked, this, &ClientsScreen::showFilterMenu);
    // Pressing the chip removes the filter, and the chip goes with it.
    connect(m_frame, &ListScreenFrame::filterChipPressed, this, [this] { setStatusFilter(std::nullopt); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        rebuild();
    });
    // Clearing the field emits textChanged, so the handler above hides this action and rebuilds
    // the list; only the focus is left to do.
    connect(m_clear, &QAction::triggered, this, [this] {
        m_search->clear();
        m_search->setFocus(Qt::OtherFocusReason);
    });
    connect(m_frame->addButton(), &QAbstractButton::clicked, this, &ClientsScreen::showAddDialog);
    connect(list, &CardListView::partActivated, this, &ClientsScreen::activate);
    connect(m_frame, &ListScreenFrame::rowMenuRequested, this, [this](const QModelIndex& index, const QPoint& pos) {
        showRowMenu(index.data(cardrole::RecordId).toString(), pos);
    });
    // The signal reports later changes only, which is why the constructor ends by calling
    // listChanged itself for the first fill.
    connect(&m_providers.clientListProvider(), &ListNotifier::changed, this, &ClientsScreen::listChanged);

    // Keys: Ctrl+N adds, Ctrl+F searches, Escape clears the search, Delete on a card asks to delete it.
    m_frame->setSearchField(m_search);
    connect(m_frame, &ListScreenFrame::rowDeleteRequested, this,
            [this](const QModelIndex& index) { askDelete(index.data(cardrole::RecordId).toString()); });

    refreshIcons();
    listChanged();
}

void ClientsScreen::setStatusFilter(std::optional<ClientStatus> status)
{
    // Stored before rebuild runs, since rebuild takes the filter from this member.
    m_filter = status;
    if (status)
        m_frame->showFilterChip(QStringLiteral("Status: ") + enumName(*status), QStringLiteral("clientsStatusChip"));
    else
        m_frame->hideFilterChip();
    rebuild();
}

// The icons are tinted with a theme colour when they are made, so a theme change needs new ones.
void ClientsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refreshIcons();
}

// ---------------------------------------------------------------------------------------------------
// Slots

void ClientsScreen::listChanged()
{
    // The index gets the new list before rebuild filters it; the other way round the cards would
    // lag one change behind.
    m_index.setClients(m_providers.clientListProvider().state());
    rebuild();
    // The search texts are worked out once the screen is idle, not on the first keystroke.
    if (!m_preparing) {
        // Joins several changes into one preparation: three changes before the event loop runs
        // again cause three rebuilds but a single prepare.
        m_preparing = true;
        // With `this` as the context object, Qt drops the call if the screen is destroyed first.
        QTimer::singleShot(0, this, [this] {
            m_preparing = false;
            m_index.prepare();
        });
    }
}

void ClientsScreen::rebuild()
{
    m_model->setClients(m_index.filter(m_search->text(), m_filter));
    // False covers both an empty client list and a search or filter that nothing matches.
    m_frame->showList(m_model->rowCount() > 0, m_search);
}

// Only the menu part opens the menu; any other part value opens the detail page.
void ClientsScreen::activate(const QModelIndex& index, int part, const QPoint& globalPos)
{
    const QString id = index.data(cardrole::RecordId).toString();
    if (part == RecordCardDelegate::menuPart)
        showRowMenu(id, globalPos);
    else
        openDetail(id);
}

void ClientsScreen::showFilterMenu()
{
    const auto entry = [this](const QString& text, const QString& value, bool current) {
        return ValueEntry{text, value, current ? QStringLiteral("check") : QString()};
    };
    // "all" must never become the name of a status: the callback below turns the chosen value back
    // into a status by name, and this entry has to end up as no filter. With no filter set,
    // `!m_filter` ticks this entry and the comparison in the loop is false for every status.
    QList<ValueEntry> entries{entry(QStringLiteral("All Statuses"), QStringLiteral("all"), !m_filter)};
    for (const ClientStatus status : enumValues<ClientStatus>())
        entries.append(entry(enumName(status), enumName(status), m_filter == status));
    ValueMenu::popup(m_frame->menuButton(), entries,
                     [this](const QVariant& value) { setStatusFilter(enumFromName<ClientStatus>(value.toString())); },
                     {QStringLiteral("clientsFilterMenu"), QStringLiteral("Filter")});
}

// The lambdas keep their own copy of the id, and the client is looked up only when an entry is
// chosen.
void ClientsScreen::showRowMenu(const QString& clientId, const QPoint& globalPos)
{
    popupEditDeleteMenu(
        this, globalPos, QStringLiteral("clientRowMenu"), QStringLiteral("Client actions"),
        [this, clientId] { showEditDialog(clientId); }, [this, clientId] { askDelete(clientId); });
}

void ClientsScreen::showAddDialog()
{
    openAddClient(m_providers, this);
}

void ClientsScreen::showEditDialog(const QString& clientId)
{
    // The client may have been removed since the menu opened; then nothing happens.
    const ClientPtr client = m_providers.clientListProvider().find(clientId);
    if (!client)
        return;
    openModal(editClientDialog(m_providers, *client, this));
}

// No separate bar origin is passed, so the message with Undo shows over this screen. The cards
// follow through the list's change signal, which is why no `deleted` callback is needed.
void ClientsScreen::askDelete(const QString& clientId)
{
    const ClientPtr client = m_providers.clientListProvider().find(clientId);
    if (client)
        askDeleteClient(m_providers, *client, this);
}

// The id is not checked first, because the detail page has its own state for a client that is
// gone.
void ClientsScreen::openDetail(const QString& clientId)
{
    ClientDetailScreen::open(m_providers, m_navigator, clientId);
}

// ---------------------------------------------------------------------------------------------------
// Helpers

void ClientsScreen::refreshIcons()
{
    m_searchIcon->setIcon(icons::icon(u"search", roleColor(ColorRole::textMuted)));
    m_clear->setIcon(icons::icon(u"close", roleColor(ColorRole::textMuted)));
}

} // namespace brightwick
