/*
 * Shows the properties as cards, each with its address, owner and size, and runs adding, editing
 * and deleting them. The model keeps one row per property and looks the owner up in the client
 * list whenever a row is read, so a change in either list leads back through rebuild. Clicks, menu
 * entries and keys are turned into a property id first, and each action finds the property again
 * by that id before it works on it. An edit that gives a property another client goes on to offer
 * moving its open jobs there too.
 */
#include "ui/screens/properties_screen.h"

#include <QPointer>
#include <QToolButton>

#include "providers/providers.h"
#include "ui/dialogs/add_property_dialog.h"
#include "ui/screens/add_records.h"
#include "ui/screens/csv_actions.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/floating_action_button.h"
#include "ui/widgets/list_screen_frame.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/undo_bar.h"
#include "ui/widgets/value_menu.h"
#include "views/property_views.h"

namespace brightwick {

// ---------------------------------------------------------------------------------------------------
// PropertyListModel

RowUpdate PropertyListModel::setLists(const PropertyListNotifier& properties, const ClientListNotifier& clients)
{
    std::vector<PropertyRow> rows;
    rows.reserve(properties.state().size());
    // A row holds the property alone, in the order of the list. The owner's name is not part of
    // it, so comparing rows cannot show that a client was renamed.
    for (const PropertyPtr& property : properties.state())
        rows.push_back({property});
    // True on the first call, for another notifier object, or when the client list's generation
    // has moved on since the last call.
    const bool ownersChanged = m_clients != &clients || clients.generation() != m_clientsSeen;
    // Set before setRows, because the signals it sends can make a view call data() at once, which
    // must already see the new clients. Only the pointer is kept, so the notifier has to outlive
    // its use by this model.
    m_clients = &clients;
    m_clientsSeen = clients.generation();
    RowUpdate update = setRows(std::move(rows));
    // After a reset the views read every row anyway, and with no rows index(rowCount() - 1) would
    // be invalid. Otherwise all rows are announced, with just the two roles that contain the owner
    // line.
    if (ownersChanged && !update.reset && rowCount() > 0) {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {Qt::AccessibleTextRole, cardrole::Lines});
        // Replaces the count from setRows: with 5 rows, one edited property and a renamed client,
        // the result is 5, not 1 or 6.
        update.changed = rowCount();
    }
    return update;
}

// Gives null for a row that rowAt does not find.
PropertyPtr PropertyListModel::propertyAt(int row) const
{
    const PropertyRow* found = rowAt(row);
    return found ? found->property : nullptr;
}

QVariant PropertyListModel::data(const QModelIndex& index, int role) const
{
    // Guards the unchecked dereference of rowAt below: an index that is invalid, of another model
    // or out of range ends here with an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Property& property = *rowAt(index.row())->property;
    // Shared by the card's text and the accessible text, so both name the same address and owner.
    // The client list is null until setLists has run; the owner is then looked up as null.
    const auto lines = [&] {
        QStringList out{property.fullAddress()};
        const QString owner = propertyOwnerLine(m_clients ? m_clients->find(property.clientId).get() : nullptr);
        if (!owner.isEmpty())
            out << owner;
        return out;
    };
    switch (role) {
    case Qt::DisplayRole:
        return property.name;
    case Qt::AccessibleTextRole: {
        QStringList parts{property.name, enumName(property.propertyType)};
        parts << lines();
        // Only a squareFeet that tests true adds a part to the spoken text, while the Trailing
        // role passes the value on untested.
        if (property.squareFeet)
            parts << propertySizeText(property.squareFeet);
        return parts.join(QStringLiteral(", "));
    }
    case Qt::AccessibleDescriptionRole:
        return QStringLiteral("Button: Property actions. Right arrow moves to it, Enter presses; Enter on the card "
                              "edits the property; Delete asks to delete it.");
    case cardrole::Lines:
        return lines();
    case cardrole::LeadingIcon:
        return propertyIconName(property.propertyType);
    case cardrole::LeadingColor:
        return static_cast<int>(ColorRole::accent);
    case cardrole::Trailing:
        return propertySizeText(property.squareFeet);
    case cardrole::RecordId:
        return property.id;
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------------
// PropertiesScreen

PropertiesScreen::PropertiesScreen(ProviderContainer& providers, Navigator& /*navigator*/, ScreenSeams seams,
                                   QWidget* parent)
    : QWidget(parent), m_providers(providers), m_model(new PropertyListModel(this)),
      m_delegate(new RecordCardDelegate(2, QStringLiteral("Property actions"), this)),
      m_frame(new ListScreenFrame({.name = QStringLiteral("properties"),
                                   .title = QStringLiteral("Properties"),
                                   .emptyIcon = QStringLiteral("home_work"),
                                   .emptyTitle = QStringLiteral("No properties yet"),
                                   .addIcon = QStringLiteral("add_home"),
                                   .addName = QStringLiteral("Add property"),
                                   .addObjectName = QStringLiteral("addPropertyButton")},
                                  this))
{
    setObjectName(QStringLiteral("propertiesScreen"));
    setAccessibleName(QStringLiteral("Properties"));
    CardListView* list = m_frame->list();
    list->setModel(m_model);
    m_frame->followLoading(m_providers.propertyListProvider()); // "Loading properties…" while start-up loads the list
    // The overflow menu: the list as a spreadsheet file.
    addCsvExportAction(*m_frame, m_providers, CsvExportService::Table::properties, seams.files);
    list->setItemDelegate(m_delegate);

    connect(m_frame->addButton(), &QAbstractButton::clicked, this, &PropertiesScreen::showAddDialog);
    connect(list, &CardListView::partActivated, this, &PropertiesScreen::activate);
    // The id is read from the index right away, since an index may no longer fit its row once the
    // list changes.
    connect(m_frame, &ListScreenFrame::rowMenuRequested, this, [this](const QModelIndex& index, const QPoint& pos) {
        showRowMenu(index.data(cardrole::RecordId).toString(), pos);
    });
    // Clients are followed as well, because the cards show the owner's name.
    for (ListNotifier* notifier :
         std::initializer_list<ListNotifier*>{&m_providers.propertyListProvider(), &m_providers.clientListProvider()})
        connect(notifier, &ListNotifier::changed, this, &PropertiesScreen::rebuild);

    // Keys: Ctrl+N adds (the frame's), Delete on a card asks to delete it.
    connect(m_frame, &ListScreenFrame::rowDeleteRequested, this,
            [this](const QModelIndex& index) { askDelete(index.data(cardrole::RecordId).toString()); });

    // The connections above react to later changes only, so the first fill is done by hand.
    rebuild();
}

void PropertiesScreen::rebuild()
{
    // The model comes first: the row count read next decides between the list and the empty page.
    m_model->setLists(m_providers.propertyListProvider(), m_providers.clientListProvider());
    m_frame->showList(m_model->rowCount() > 0);
}

void PropertiesScreen::activate(const QModelIndex& index, int part, const QPoint& globalPos)
{
    const QString id = index.data(cardrole::RecordId).toString();
    // Any part other than the menu button, the card itself included, opens the editor.
    if (part == RecordCardDelegate::menuPart)
        showRowMenu(id, globalPos);
    else
        showEditDialog(id);
}

void PropertiesScreen::showRowMenu(const QString& propertyId, const QPoint& globalPos)
{
    // Both entries hold a copy of the id and look the property up when chosen, so an entry for a
    // property that is gone does nothing.
    popupEditDeleteMenu(
        this, globalPos, QStringLiteral("propertyRowMenu"), QStringLiteral("Property actions"),
        [this, propertyId] { showEditDialog(propertyId); }, [this, propertyId] { askDelete(propertyId); });
}

void PropertiesScreen::showAddDialog()
{
    openAddProperty(m_providers, this);
}

void PropertiesScreen::showEditDialog(const QString& propertyId)
{
    const PropertyPtr found = m_providers.propertyListProvider().find(propertyId);
    if (!found)
        return;
    // A copy of the values as the dialog opens. The save handler captures its own, so saveEdits
    // can compare the edit with what the user started from, even if the list changes meanwhile.
    const Property original = *found;
    openModal(new AddPropertyDialog(
        m_providers.clientListProvider().state(),
        [this, original](const NewProperty& p) {
            // Notes, photos and coordinates that the dialog does not show stay as they are.
            Property changed = original;
            // A field added to the dialog needs its line here too, or its edit is dropped without
            // notice.
            changed.clientId = p.clientId;
            changed.name = p.name;
            changed.address = p.address;
            changed.city = p.city;
            changed.state = p.state;
            changed.zipCode = p.zipCode;
            changed.propertyType = p.propertyType;
            changed.squareFeet = p.squareFeet;
            changed.bedrooms = p.bedrooms;
            changed.bathrooms = p.bathrooms;
            // Onto the property as stored now; a failure (deleted meanwhile) keeps the dialog open.
            m_providers.propertyListProvider().saveEdits(original, changed);
            // Compared with the client at opening, so a new name or address alone asks nothing.
            if (changed.clientId != original.clientId)
                offerToMoveJobs(changed);
        },
        this, &original));
}

void PropertiesScreen::offerToMoveJobs(const Property& moved)
{
    // The jobs still to be done at the property go where the property went, if the user says so; done and
    // cancelled ones stay with the client they were done for.
    const std::vector<RecordPtr<Job>> open =
        openJobsAt(m_providers.jobListProvider().state(), moved.id, moved.clientId);
    if (open.empty())
        return;
    const RecordPtr<Client> to = m_providers.clientListProvider().find(moved.clientId);
    // Ids are kept instead of records, as the jobs may change before the question is answered.
    QStringList ids;
    for (const RecordPtr<Job>& job : open)
        ids << job->id;
    // Becomes null if the screen is destroyed before the answer, and the handler then stops.
    QPointer<PropertiesScreen> self(this);
    ConfirmDialog::ask(this, QStringLiteral("Move Open Jobs?"),
                       moveJobsQuestion(moved, static_cast<int>(open.size()), to.get()),
                       [self, ids, clientId = moved.clientId] {
                           if (!self)
                               return;
                           guarded(self, QStringLiteral("Moving the jobs"), [&] {
                               JobListNotifier& jobs = self->m_providers.jobListProvider();
                               // Each job is fetched afresh, and one deleted meanwhile is skipped:
                               // of three ids with one gone, two jobs are saved.
                               for (const QString& id : ids)
                                   if (const RecordPtr<Job> job = jobs.find(id)) {
                                       // Only the client differs between the two records given to
                                       // saveEdits, so the job's other fields are not edited.
                                       Job changed = *job;
                                       changed.clientId = clientId;
                                       jobs.saveEdits(*job, changed);
                                   }
                           });
                       },
                       {QStringLiteral("Move Jobs"), QStringLiteral("Keep"), false});
}

void PropertiesScreen::askDelete(const QString& propertyId)
{
    // This record serves the check and the name in the question; the removal itself goes by id.
    const PropertyPtr property = m_providers.propertyListProvider().find(propertyId);
    if (!property)
        return;
    ConfirmDialog::ask(this, QStringLiteral("Delete Property?"),
                       QStringLiteral("Are you sure you want to delete \"") + property->name + QStringLiteral("\"?"),
                       [this, propertyId] {
                           deleteWithUndo(this, m_providers.undoProvider(),
                                          [&] { return m_providers.propertyListProvider().remove(propertyId); });
                       },
                       {QStringLiteral("Delete"), QStringLiteral("Cancel"), true});
}

} // namespace brightwick
