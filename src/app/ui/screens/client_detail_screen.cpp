/*
 * Shows one client as a page of tabs, and provides the edit and delete dialogs for a client. The
 * page keeps the client's id, not the client: rebuild() looks it up again after a change in a
 * watched list and refills the title, the fact cards, the overview and the card models from the
 * current lists. Actions write to the list providers and leave the widgets alone, so what the user
 * sees changes through rebuild(). Dialog callbacks run later, when records may have changed or
 * gone, so they work from ids, copies and guarded pointers. Deletions gather undo records, which
 * are then offered on an undo bar.
 */
#include "ui/screens/client_detail_screen.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/kit_colors.h"
#include "core/time/date_format.h"
#include "providers/providers.h"
#include "ui/dialogs/add_client_dialog.h"
#include "ui/dialogs/note_dialog.h"
#include "ui/screens/client_detail/detail_tab_bar.h"
#include "ui/screens/client_detail/info_card.h"
#include "ui/screens/client_detail/note_card_delegate.h"
#include "ui/screens/client_detail/stat_chip.h"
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
#include "ui/widgets/record_cards.h"
#include "ui/widgets/status_chip.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/undo_bar.h"
#include "ui/widgets/value_menu.h"
#include "views/card_rows.h"
#include "views/series_views.h"

namespace brightwick {

// ---------------------------------------------------------------------------------------------------
// Edit and delete, shared with the clients list

QDialog* editClientDialog(ProviderContainer& providers, const Client& client, QWidget* origin)
{
    // Copied because the dialog outlives this call and the caller's reference. The copy is also
    // the baseline that saveEdits() compares the new values with.
    const Client original = client;
    auto* dialog = new AddClientDialog(
        [&providers, original](const NewClient& values) {
            // What the form changed goes onto the client as stored now (another device may have changed it
            // while the form was open); a failure keeps the dialog open.
            Client changed = original;
            // Starting from a full copy keeps fields the form does not offer, such as the status,
            // equal on both sides, so they do not count as edits.
            changed.firstName = values.firstName;
            changed.lastName = values.lastName;
            // Lower-cased on every save, so "Ann" and "ann" typed in an address are stored alike.
            changed.email = values.email.toLower();
            changed.phone = values.phone;
            changed.businessName = values.businessName;
            changed.clientType = values.clientType;
            // Not wrapped in guarded(), unlike the status change below: the dialog has to see the
            // failure itself in order to stay open.
            providers.clientListProvider().saveEdits(original, changed);
        },
        origin, &original);
    // Returned unopened; the caller passes it to openModal(), as showEditDialog() does.
    return dialog;
}

// Asks first, then removes the client with its notes and, if the box is ticked, its jobs and
// properties. Invoices are looked up for the links but are not removed here. `deleted` may be
// empty and runs only when the whole removal succeeded. barOrigin is the widget for the undo bar
// when origin closes with the client; null means origin itself.
void askDeleteClient(ProviderContainer& providers, const Client& client, QWidget* origin, std::function<void()> deleted,
                     QWidget* barOrigin)
{
    // A snapshot taken when the question is asked. The callback removes exactly these ids, so what
    // goes is what the message and the checkbox described.
    const ClientLinks links =
        clientLinks(client.id, providers.propertyListProvider().state(), providers.jobListProvider().state(),
                    providers.invoiceListProvider().state(), providers.noteListProvider().state());
    const QString clientId = client.id;
    // The answer comes later, when either widget may have been destroyed; a QPointer turns null
    // then instead of dangling.
    QPointer<QWidget> guard(origin);
    QPointer<QWidget> barGuard(barOrigin ? barOrigin : origin);
    // The callback is handed to ask() before the checkbox exists, so both sides share this slot
    // and the code below fills it in. It stays null when there is nothing more to delete, and the
    // callback takes null as unticked.
    auto cascade = std::make_shared<QPointer<QCheckBox>>();
    ConfirmDialog* dialog =
        ConfirmDialog::ask(origin, QStringLiteral("Delete Client?"), clientDeleteMessage(client, links),
                           [&providers, clientId, links, guard, barGuard, cascade, deleted = std::move(deleted)] {
                               const bool withRecords = *cascade && (*cascade)->isChecked();
                               // One undo for everything that goes with the client.
                               UndoRecord undo;
                               // The steps run in order and stop at the first failure. Each one
                               // adds to `undo` as soon as it is done, so the record matches what
                               // has really gone.
                               const bool ok = guarded(guard, QStringLiteral("Delete"), [&] {
                                   undo = providers.clientListProvider().remove(clientId);
                                   if (!links.noteIds.isEmpty())
                                       undo.add(providers.noteListProvider().removeAll(links.noteIds));
                                   // For a client with three notes and two jobs, an unticked box
                                   // removes the client and the notes and leaves the jobs; a
                                   // ticked one removes the jobs as well. Empty id lists are
                                   // skipped.
                                   if (withRecords) {
                                       if (!links.jobIds.isEmpty())
                                           undo.add(providers.jobListProvider().removeAll(links.jobIds));
                                       if (!links.propertyIds.isEmpty())
                                           undo.add(providers.propertyListProvider().removeAll(links.propertyIds));
                                   }
                               });
                               // Also after a failure part way: what did go can come back.
                               showUndoBar(barGuard, providers.undoProvider(), std::move(undo));
                               // After a partial failure the callback is not run, so the detail
                               // page, for one, stays open.
                               if (ok && deleted)
                                   deleted();
                           },
                           {QStringLiteral("Delete"), QStringLiteral("Cancel"), true});
    // With no further records to offer, the dialog stays as ask() made it, without a checkbox.
    const QString cascadeText = clientCascadeText(links);
    if (cascadeText.isEmpty())
        return;
    // The choice sits under the message, unticked: nothing else goes unless the user says so.
    auto* box = new QCheckBox(cascadeText);
    // Set after the dialog was made, yet in time: the callback reads the slot only when the user
    // confirms.
    box->setObjectName(QStringLiteral("deleteClientCascade"));
    *cascade = box;
    if (auto* column = qobject_cast<QVBoxLayout*>(dialog->layout())) {
        // Finds the message by its object name, so renaming it in the dialog would misplace the
        // box. With the message at index 1 the box goes in at 2, directly below it.
        const int at = column->indexOf(dialog->findChild<QWidget*>(QStringLiteral("confirmDialogMessage")));
        column->insertWidget(at + 1, box);
    }
    // The box was created after the buttons and would come last in the Tab order. These two calls
    // make it box, Cancel, Delete.
    QWidget::setTabOrder(box, dialog->cancelButton());
    QWidget::setTabOrder(dialog->cancelButton(), dialog->confirmButton());
    // The dialog got its size before the box was there, so it is measured again to make room.
    dialog->adjustSize();
}

namespace {

// A label in a fixed column and its value beside it.
QWidget* infoRow(const QString& label, const QString& value)
{
    return labelValueRow(label, value, {.name = QStringLiteral("clientInfoRow")});
}

// A tab's list, or its centred "No ..." text when the list is empty.
QStackedWidget* listPage(CardListView* list, const QString& emptyText)
{
    // The stack and the text take their object names from the list: "clientJobsList" gives
    // "clientJobsListPage" and "clientJobsListEmpty".
    auto* stack = new QStackedWidget;
    stack->setObjectName(list->objectName() + QStringLiteral("Page"));
    auto* empty = new ThemedLabel(emptyText, TextStyle::bodyMedium, ColorRole::textMuted);
    empty->setObjectName(list->objectName() + QStringLiteral("Empty"));
    empty->setAlignment(Qt::AlignCenter);
    // The order matters: showPage() counts on the list being index 0 and the text index 1. Adding
    // them also makes the stack their parent.
    stack->addWidget(list);
    stack->addWidget(empty);
    return stack;
}

// Properties, jobs and invoices share this card and differ in the number of small lines: two for
// jobs, one for the others.
QStackedWidget* recordListPage(CardRowModel* model, int lines, const QString& objectName, const QString& name,
                               const QString& emptyText)
{
    return listPage(makeRecordList(model, new RecordCardDelegate(lines, QString()), objectName, name), emptyText);
}

void showPage(QStackedWidget* page, int rows)
{
    // The indexes are those given out by listPage(); it must be called after the model was filled,
    // or the row count is the old one.
    page->setCurrentIndex(rows > 0 ? 0 : 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// ClientDetailScreen

ClientDetailScreen::ClientDetailScreen(ProviderContainer& providers, Navigator& navigator, const QString& clientId,
                                       QWidget* parent)
    : DetailPage(QStringLiteral("client"), QStringLiteral("Client not found"), parent), m_providers(providers),
      m_navigator(navigator), m_clientId(clientId), m_chip(new StatusChip),
      m_statusButton(new TopBarButton(QStringLiteral("clientStatusButton"), QStringLiteral("edit"),
                                      QStringLiteral("Change status"))),
      m_editButton(new TopBarButton(QStringLiteral("clientEditButton"), QStringLiteral("manage_accounts"),
                                    QStringLiteral("Edit client"))),
      m_deleteButton(new TopBarButton(QStringLiteral("clientDeleteButton"), QStringLiteral("delete"),
                                      QStringLiteral("Delete client"), ColorRole::danger)),
      m_tabs(new DetailTabBar), m_pages(new QStackedWidget), m_overview(new QScrollArea),
      m_propertiesModel(new CardRowModel(this)), m_jobsModel(new CardRowModel(this)),
      m_invoicesModel(new CardRowModel(this)), m_notesModel(new CardRowModel(this)),
      m_propertiesPage(recordListPage(m_propertiesModel, 1, QStringLiteral("clientPropertiesList"),
                                      QStringLiteral("Properties"), QStringLiteral("No properties"))),
      m_jobsPage(recordListPage(m_jobsModel, 2, QStringLiteral("clientJobsList"), QStringLiteral("Jobs"),
                                QStringLiteral("No jobs"))),
      m_invoicesPage(recordListPage(m_invoicesModel, 1, QStringLiteral("clientInvoicesList"),
                                    QStringLiteral("Invoices"), QStringLiteral("No invoices"))),
      m_notesList(makeNoteList(m_notesModel, QStringLiteral("clientNotesList"), QStringLiteral("Notes"))),
      m_notesPage(listPage(m_notesList, QStringLiteral("No notes yet")))
{
    // The pages are built from the models, and m_notesPage from m_notesList. C++ initialises
    // members in the order the class declares them, whatever the list above says, so the header
    // must keep models before pages and the notes list before its page.
    setObjectName(QStringLiteral("clientDetailScreen"));
    setAccessibleName(QStringLiteral("Client"));

    // Top bar pieces (the page's bar holds them): the status chip, the status menu, edit and delete.
    m_chip->setObjectName(QStringLiteral("clientStatusChip"));
    // The casts give the braced list one element type, which the loop needs since the pointers are
    // of different classes.
    for (QWidget* action : {static_cast<QWidget*>(m_chip), static_cast<QWidget*>(m_statusButton),
                            static_cast<QWidget*>(m_editButton), static_cast<QWidget*>(m_deleteButton)})
        addTopBarAction(action);
    connect(m_statusButton, &QToolButton::clicked, this, &ClientDetailScreen::showStatusMenu);
    connect(m_editButton, &QToolButton::clicked, this, &ClientDetailScreen::showEditDialog);
    connect(m_deleteButton, &QToolButton::clicked, this, &ClientDetailScreen::askDelete);

    // Body: the four cards, the tabs and the selected tab's page.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    metrics::setLayoutMetrics(column, metrics::Insets{metrics::l, metrics::s, metrics::l, metrics::none}, metrics::m);
    auto* cards = new QHBoxLayout;
    metrics::setLayoutSpacing(cards, metrics::m);
    // The order fixes what m_infoCards[0] to [3] mean, and rebuild() fills them by number. The
    // table needs an entry for each element of m_infoCards, as the loop runs over that array.
    const std::pair<const char*, const char*> infos[] = {
        {"mail", "Email"}, {"phone", "Phone"}, {"home_work", "Properties"}, {"attach_money", "Revenue"}};
    for (std::size_t i = 0; i < m_infoCards.size(); ++i) {
        m_infoCards[i] = new InfoCard(QString::fromLatin1(infos[i].first), QString::fromLatin1(infos[i].second));
        // The same stretch for each card lets them share the width equally.
        cards->addWidget(m_infoCards[i], 1);
    }
    column->addLayout(cards);
    // The tab order must match the order in which the pages are added to m_pages, because a tab's
    // index is used directly as the page's index.
    for (const char* tab : {"Overview", "Properties", "Jobs", "Invoices", "Notes"})
        m_tabs->addTab(QString::fromLatin1(tab));
    column->addWidget(m_tabs);

    m_overview->setObjectName(QStringLiteral("clientOverview"));
    m_overview->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the width of the view. With the horizontal bar switched off, a body
    // that kept its own width could be cut off at the side.
    m_overview->setWidgetResizable(true);
    m_overview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Notes: "Add Note", then the notes as cards, newest first.
    auto* notes = new QWidget;
    notes->setObjectName(QStringLiteral("clientNotes"));
    auto* notesColumn = new QVBoxLayout(notes);
    metrics::setLayoutMetrics(notesColumn, metrics::Insets{metrics::none, metrics::l, metrics::none, metrics::none},
                              metrics::m);
    auto* add = new PanelButton(QStringLiteral("note_add"), QStringLiteral("Add Note"));
    add->setObjectName(QStringLiteral("addNoteButton"));
    connect(add, &PanelButton::clicked, this, &ClientDetailScreen::showAddNoteDialog);
    notesColumn->addWidget(add, 0, Qt::AlignLeft);
    notesColumn->addWidget(m_notesPage, 1);
    // The id is read from the row at once and passed on, as the dialogs outlast the index. A press
    // outside the two buttons does nothing.
    connect(m_notesList, &CardListView::partActivated, this, [this](const QModelIndex& index, int part) {
        const QString noteId = index.data(cardrole::RecordId).toString();
        if (part == NoteCardDelegate::editPart)
            showEditNoteDialog(noteId);
        else if (part == NoteCardDelegate::deletePart)
            askDeleteNote(noteId);
    });
    // Ctrl+C copies the note under the keyboard.
    auto* copy = new QShortcut(QKeySequence::Copy, m_notesList);
    // Limits the shortcut to the moment the list itself has the focus, so Ctrl+C elsewhere on the
    // page keeps its usual meaning.
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] {
        // Copies the first entry of the row's lines; value(0) gives an empty string when there is
        // none, where plain indexing would fail.
        if (const QModelIndex current = m_notesList->currentIndex(); current.isValid())
            QGuiApplication::clipboard()->setText(current.data(cardrole::Lines).toStringList().value(0));
    });

    m_pages->setObjectName(QStringLiteral("clientDetailPages"));
    // Same order as the tab labels above: overview, properties, jobs, invoices, notes. Insert a
    // new page at the same position in both.
    for (QWidget* page : {static_cast<QWidget*>(m_overview), static_cast<QWidget*>(m_propertiesPage),
                          static_cast<QWidget*>(m_jobsPage), static_cast<QWidget*>(m_invoicesPage), notes})
        m_pages->addWidget(page);
    column->addWidget(m_pages, 1);
    // Both sides start at index 0, so tab and page already agree before the first change.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    setContent(content);

    // Names the lists that rebuild() and buildOverview() read. One that is read but not named here
    // would leave its part of the page out of date until another list changes.
    watch({&m_providers.clientListProvider(), &m_providers.propertyListProvider(), &m_providers.jobListProvider(),
           &m_providers.invoiceListProvider(), &m_providers.noteListProvider(), &m_providers.seriesListProvider()});
    // Fills the page for the first time, after the widgets and models it writes to are in place.
    rebuild();
}

NavigatorPage* ClientDetailScreen::open(ProviderContainer& providers, Navigator& navigator, const QString& clientId)
{
    return pushDetailPage(navigator, new ClientDetailScreen(providers, navigator, clientId));
}

QTabBar* ClientDetailScreen::tabBar() const
{
    return m_tabs;
}

// ---------------------------------------------------------------------------------------------------
// Slots

void ClientDetailScreen::rebuild()
{
    // Looked up on each rebuild, so the page shows the stored client and notices when it has been
    // deleted.
    const ClientPtr client = m_providers.clientListProvider().find(m_clientId);
    // A business name takes precedence over the person's name; a client that is gone leaves the
    // plain word "Client".
    setTitle(client ? (client->businessName ? *client->businessName : client->fullName()) : QStringLiteral("Client"));
    // Has to return here, since everything below dereferences the client.
    if (!client) {
        showNotFound();
        return;
    }
    // Needed on each successful pass: a deleted client can come back through undo while this page
    // still shows the not-found text.
    showFound();
    m_chip->setStatus(enumName(client->status), enumColor(client->status));
    m_chip->setAccessibleName(QStringLiteral("Status: ") + enumName(client->status));

    const auto& allProperties = m_providers.propertyListProvider().state();
    const auto& allJobs = m_providers.jobListProvider().state();
    const auto& allInvoices = m_providers.invoiceListProvider().state();
    // Worked out once and used twice, by the fact cards here and by the chips in buildOverview(),
    // so the two agree.
    const ClientFigures figures = clientFigures(client->id, allProperties, allJobs, allInvoices);
    m_infoCards[0]->setValue(client->email);
    m_infoCards[1]->setValue(client->phone);
    m_infoCards[2]->setValue(QString::number(figures.propertyCount));
    m_infoCards[3]->setValue(revenueText(figures.revenue));

    // The overview is built anew from plain widgets and swapped in whole, while the other tabs
    // keep their lists and only get new rows in their models.
    swapScrollBody(m_overview, buildOverview(*client, figures));

    m_propertiesModel->setCards(clientPropertyRows(allProperties, client->id));
    showPage(m_propertiesPage, m_propertiesModel->rowCount());
    const PropertyListNotifier& propertyList = m_providers.propertyListProvider();
    // The lookup returns a bare pointer, null for an unknown property. It stays good because the
    // property list holds the object during this call, so the row builder may read it but must not
    // keep it.
    m_jobsModel->setCards(
        clientJobRows(allJobs, client->id, [&propertyList](const QString& id) { return propertyList.find(id).get(); }));
    showPage(m_jobsPage, m_jobsModel->rowCount());
    m_invoicesModel->setCards(clientInvoiceRows(allInvoices, client->id));
    showPage(m_invoicesPage, m_invoicesModel->rowCount());
    // Notes pass through two steps: notesOfClient() picks this client's notes from the full list,
    // and noteRows() turns them into cards.
    m_notesModel->setCards(noteRows(notesOfClient(m_providers.noteListProvider().state(), client->id)));
    showPage(m_notesPage, m_notesModel->rowCount());
}

void ClientDetailScreen::showStatusMenu()
{
    // The point (0, height) in the button's own coordinates is its lower left corner, so the menu
    // opens directly under it.
    ValueMenu::popup(this, m_statusButton->mapToGlobal(QPoint(0, m_statusButton->height())),
                     enumEntries<ClientStatus>(&enumName),
                     [this](const QVariant& value) {
                         const auto status = enumFromName<ClientStatus>(value.toString());
                         // Found again when an entry is chosen, as the client may have changed or
                         // gone while the menu was open.
                         const ClientPtr client = m_providers.clientListProvider().find(m_clientId);
                         if (!status || !client)
                             return;
                         guarded(this, QStringLiteral("Status change"), [&] {
                             // The two clients passed differ in the status alone, so that is the
                             // one edit to be saved.
                             m_providers.clientListProvider().saveEdits(*client, client->copyWith({.status = *status}));
                         });
                     },
                     {QStringLiteral("clientStatusMenu"), QStringLiteral("Change status")});
}

void ClientDetailScreen::showEditDialog()
{
    // If the client has gone, the page already shows the not-found text and no dialog opens.
    if (const ClientPtr client = m_providers.clientListProvider().find(m_clientId))
        openModal(editClientDialog(m_providers, *client, this));
}

void ClientDetailScreen::askDelete()
{
    const ClientPtr client = m_providers.clientListProvider().find(m_clientId);
    if (!client)
        return;
    // The page may be closed before the delete is confirmed; self is then null and the navigator
    // is left alone, so no other page is popped by mistake.
    QPointer<ClientDetailScreen> self(this);
    // The undo bar goes over the navigator: the page closes.
    askDeleteClient(
        m_providers, *client, this,
        [self] {
            // Back to the list the page was opened from.
            if (self)
                self->m_navigator.pop();
        },
        &m_navigator);
}

void ClientDetailScreen::showAddNoteDialog()
{
    const QString clientId = m_clientId;
    openModal(new NoteDialog(
        QString(),
        [this, clientId](const QString& text) {
            // guarded() handles a failure here, in contrast to editing a note, where the failure
            // is left to the dialog.
            guarded(this, QStringLiteral("Adding note"), [&] { m_providers.noteListProvider().add(clientId, text); });
        },
        this));
}

void ClientDetailScreen::showEditNoteDialog(const QString& noteId)
{
    // The note may have been deleted since its card was drawn; then there is nothing to edit.
    const NotePtr current = m_providers.noteListProvider().find(noteId);
    if (!current)
        return;
    // A copy, because it must keep the state the user started from until saving, even if the
    // stored note is replaced meanwhile.
    const Note original = *current;
    openModal(new NoteDialog(
        original.text,
        [this, original](const QString& text) {
            // Onto the note as stored now; a failure (the note was deleted meanwhile) keeps the dialog open.
            Note changed = original;
            changed.text = text;
            // Both versions are passed so that the edit is the difference between them. Wrapping
            // this in guarded() would hide the failure from the dialog.
            m_providers.noteListProvider().saveEdits(original, changed);
        },
        this));
}

void ClientDetailScreen::askDeleteNote(const QString& noteId)
{
    // No lookup beforehand, unlike askDelete(): the message names nothing from the note, so the id
    // is enough.
    ConfirmDialog::ask(this, QStringLiteral("Delete Note?"),
                       QStringLiteral("Are you sure you want to delete this note?"),
                       [this, noteId] {
                           // remove() runs only after the user confirms, and deleteWithUndo() gets
                           // it as a callback so that the removal can be offered for undo.
                           deleteWithUndo(this, m_providers.undoProvider(),
                                          [&] { return m_providers.noteListProvider().remove(noteId); });
                       },
                       {QStringLiteral("Delete"), QStringLiteral("Cancel"), true});
}

// ---------------------------------------------------------------------------------------------------
// The overview tab

QWidget* ClientDetailScreen::buildOverview(const Client& client, const ClientFigures& figures)
{
    // Returned without a parent; rebuild() hands it straight to swapScrollBody(), which puts it
    // into the scroll area.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("clientOverviewBody"));
    auto* column = new QVBoxLayout(body);
    metrics::setLayoutMetrics(column, metrics::Insets{metrics::none, metrics::l, metrics::none, metrics::xxl},
                              metrics::l);
    auto* chips = new QHBoxLayout;
    metrics::setLayoutSpacing(chips, metrics::m);
    // The four chips have equal stretch and so equal widths, however long their figures are.
    chips->addWidget(new StatChip(QString::number(figures.totalJobs), QStringLiteral("Total Jobs"), ColorRole::accent),
                     1);
    chips->addWidget(
        new StatChip(QString::number(figures.completedJobs), QStringLiteral("Completed"), ColorRole::success), 1);
    chips->addWidget(
        new StatChip(QString::number(figures.scheduledJobs), QStringLiteral("Scheduled"), ColorRole::warning), 1);
    chips->addWidget(
        new StatChip(outstandingText(figures.outstanding), QStringLiteral("Outstanding"), ColorRole::danger), 1);
    column->addLayout(chips);

    auto* card = new SectionCard(QStringLiteral("Client Information"));
    card->setObjectName(QStringLiteral("clientInformation"));
    card->addWidget(infoRow(QStringLiteral("Type"), enumName(client.clientType)));
    card->addWidget(infoRow(QStringLiteral("Status"), enumName(client.status)));
    // Business and lead source are optional, and a row appears only when the value is set, so no
    // label stands without a value.
    if (client.businessName)
        card->addWidget(infoRow(QStringLiteral("Business"), *client.businessName));
    if (client.leadSource)
        card->addWidget(infoRow(QStringLiteral("Lead Source"), *client.leadSource));
    card->addWidget(infoRow(QStringLiteral("Client Since"), DateFormat::format(skeleton::yMMMd, client.createdAt)));
    column->addWidget(card);

    // The client's recurring series, each opening its page.
    const auto series = seriesOfClient(m_providers.seriesListProvider().state(), client.id);
    // Without a series the whole card is left out, where the other tabs show a "No ..." text.
    if (!series.empty()) {
        auto* repeats = new SectionCard(QStringLiteral("Recurring series"));
        repeats->setObjectName(QStringLiteral("clientSeries"));
        // Taken once, in local time, so the summaries are all worked out for the same day even if
        // midnight passes during the loop.
        const QDate today = DateTime::now().toLocal().date();
        for (const SeriesPtr& one : series) {
            // The property can be missing from the list; the button then ends after the time. With
            // one it reads summary, 09:00, property name, parted by dots; without one just
            // summary, 09:00.
            const PropertyPtr property = m_providers.propertyListProvider().find(one->propertyId);
            auto* open = new PanelButton(QStringLiteral("event_repeat"),
                                         seriesSummaryText(*one, today) + QStringLiteral(" · ") + one->scheduledTime +
                                             (property ? QStringLiteral(" · ") + property->name : QString()));
            open->setObjectName(QStringLiteral("clientSeriesButton"));
            // Copied for the click handler, which runs long after `one` and the local series list
            // are gone.
            const QString id = one->id;
            connect(open, &PanelButton::clicked, this,
                    [this, id] { SeriesDetailScreen::open(m_providers, m_navigator, id); });
            repeats->addWidget(open);
        }
        column->addWidget(repeats);
    }
    // Takes up the spare height, so that the cards stay together at the top of a tall window.
    column->addStretch(1);
    return body;
}

} // namespace brightwick
