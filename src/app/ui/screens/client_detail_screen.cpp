#include "ui/screens/client_detail_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStylePainter>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/kit_colors.h"
#include "core/time/date_format.h"
#include "providers/providers.h"
#include "ui/dialogs/add_client_dialog.h"
#include "ui/dialogs/note_dialog.h"
#include "ui/screens/detail_page.h"
#include "ui/screens/record_cards.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/info_row.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/panel_button.h"
#include "ui/widgets/status_chip.h"
#include "ui/widgets/theme_follower.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"
#include "views/property_views.h"

namespace brightwick {

// ---------------------------------------------------------------------------------------------------
// Edit and delete, shared with the clients list

QDialog* editClientDialog(ProviderContainer& providers, const Client& client, QWidget* origin)
{
    const Client original = client;
    QPointer<QWidget> guard(origin);
    auto* dialog = new AddClientDialog(
        [&providers, original, guard](const NewClient& values) {
            Client changed = original;
            changed.firstName = values.firstName;
            changed.lastName = values.lastName;
            changed.email = values.email.toLower();
            changed.phone = values.phone;
            changed.businessName = values.businessName;
            changed.clientType = values.clientType;
            guarded(guard, QStringLiteral("Saving"), [&] { providers.clientListProvider().updateClient(changed); });
        },
        origin, &original);
    return dialog;
}

void askDeleteClient(ProviderContainer& providers, const Client& client, QWidget* origin, std::function<void()> deleted)
{
    const ClientLinks links = clientLinks(client.id, providers.propertyListProvider().state(),
                                          providers.jobListProvider().state(), providers.invoiceListProvider().state());
    const QString clientId = client.id;
    QPointer<QWidget> guard(origin);
    auto cascade = std::make_shared<QPointer<QCheckBox>>();
    ConfirmDialog* dialog =
        ConfirmDialog::ask(origin, QStringLiteral("Delete Client?"), clientDeleteMessage(client, links),
                           [&providers, clientId, links, guard, cascade, deleted = std::move(deleted)] {
                               const bool withRecords = *cascade && (*cascade)->isChecked();
                               const bool ok = guarded(guard, QStringLiteral("Delete"), [&] {
                                   providers.clientListProvider().remove(clientId);
                                   if (withRecords) {
                                       if (!links.jobIds.isEmpty())
                                           providers.jobListProvider().removeAll(links.jobIds);
                                       if (!links.propertyIds.isEmpty())
                                           providers.propertyListProvider().removeAll(links.propertyIds);
                                   }
                               });
                               if (ok && deleted)
                                   deleted();
                           },
                           {QStringLiteral("Delete"), QStringLiteral("Cancel"), true});
    const QString cascadeText = clientCascadeText(links);
    if (cascadeText.isEmpty())
        return;
    // The choice sits under the message, unticked: nothing else goes unless the user says so.
    auto* box = new QCheckBox(cascadeText);
    box->setObjectName(QStringLiteral("deleteClientCascade"));
    *cascade = box;
    if (auto* column = qobject_cast<QVBoxLayout*>(dialog->layout())) {
        const int at = column->indexOf(dialog->findChild<QWidget*>(QStringLiteral("confirmDialogMessage")));
        column->insertWidget(at + 1, box);
    }
    QWidget::setTabOrder(box, dialog->cancelButton());
    QWidget::setTabOrder(dialog->cancelButton(), dialog->confirmButton());
    dialog->adjustSize();
}

namespace {

// ---------------------------------------------------------------------------------------------------
// Painted pieces

// An icon in `accent`, a small label and the value, semi-bold, cut with an ellipsis.
class InfoCard final : public QWidget {
public:
    InfoCard(const QString& icon, const QString& label) : m_icon(icon), m_label(label)
    {
        setObjectName(QStringLiteral("clientInfoCard"));
        setAccessibleName(label);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(metrics::iconLarge.px() * 2);
    }
    void setValue(const QString& value)
    {
        if (value == m_value)
            return;
        m_value = value;
        setAccessibleDescription(value);
        setToolTip(value);
        update();
    }
    QString value() const { return m_value; }
    QSize sizeHint() const override
    {
        const int pad = metrics::m.px();
        const int height = metrics::icon.px() + metrics::xs.px() +
                           QFontMetrics(styleFont(TextStyle::bodySmall)).height() +
                           QFontMetrics(styleFont(TextStyle::bodyMedium)).height() + 2 * pad;
        return {metrics::iconLarge.px() * 4, height};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPanel(painter, rect(), {roleColor(ColorRole::surface), roleColor(ColorRole::border), metrics::cardRadius});
        const QRect inner = rect().marginsRemoved(QMargins(1, 1, 1, 1) * metrics::m.px());
        int y = inner.top();
        const int iconSize = metrics::icon.px();
        painter.setFont(icons::font(iconSize));
        painter.setPen(kitColor(iconOnSurface(currentTallowColors(), ColorRole::accent)));
        painter.drawText(QRect(inner.left(), y, iconSize, iconSize), Qt::AlignCenter, icons::glyph(m_icon));
        y += iconSize + metrics::xs.px();
        const QFont small = styleFont(TextStyle::bodySmall);
        const QFontMetrics smallMetrics(small);
        painter.setFont(small);
        painter.setPen(roleColor(ColorRole::textMuted));
        painter.drawText(QRect(inner.left(), y, inner.width(), smallMetrics.height()), Qt::AlignLeft,
                         smallMetrics.elidedText(m_label, Qt::ElideRight, inner.width()));
        y += smallMetrics.height();
        QFont value = styleFont(TextStyle::bodyMedium);
        value.setWeight(QFont::DemiBold);
        const QFontMetrics valueMetrics(value);
        painter.setFont(value);
        painter.setPen(roleColor(ColorRole::text));
        painter.drawText(QRect(inner.left(), y, inner.width(), valueMetrics.height()), Qt::AlignLeft,
                         valueMetrics.elidedText(m_value, Qt::ElideRight, inner.width()));
    }

private:
    QString m_icon;
    QString m_label;
    QString m_value;
};

// A figure large and bold in its colour over its label, on a 10 % wash outlined at 30 %.
class StatChip final : public QWidget {
public:
    StatChip(const QString& value, const QString& label, ColorRole role) : m_value(value), m_label(label), m_role(role)
    {
        setObjectName(QStringLiteral("clientStatChip"));
        setAccessibleName(label);
        setAccessibleDescription(value);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const int height = QFontMetrics(boldStyleFont(TextStyle::titleLarge)).height() +
                           QFontMetrics(styleFont(TextStyle::bodySmall)).height() + 2 * metrics::m.px();
        return {metrics::iconLarge.px() * 3, height};
    }
    QSize minimumSizeHint() const override { return {metrics::iconLarge.px() * 2, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPanel(painter, rect(), {roleColor(m_role, 0.10), roleColor(m_role, 0.30), metrics::cardRadius});
        const TintColors colors = statusChipColors(currentTallowColors(), m_role);
        const QFont big = boldStyleFont(TextStyle::titleLarge);
        const QFontMetrics bigMetrics(big);
        const QFont small = styleFont(TextStyle::bodySmall);
        const QFontMetrics smallMetrics(small);
        const int width = width_() - 2 * metrics::s.px();
        int y = (height() - bigMetrics.height() - smallMetrics.height()) / 2;
        painter.setFont(big);
        painter.setPen(kitColor(colors.label));
        painter.drawText(QRect(metrics::s.px(), y, width, bigMetrics.height()), Qt::AlignCenter,
                         bigMetrics.elidedText(m_value, Qt::ElideRight, width));
        y += bigMetrics.height();
        painter.setFont(small);
        painter.setPen(roleColor(ColorRole::textMuted));
        painter.drawText(QRect(metrics::s.px(), y, width, smallMetrics.height()), Qt::AlignCenter,
                         smallMetrics.elidedText(m_label, Qt::ElideRight, width));
    }

private:
    int width_() const { return QWidget::width(); }
    QString m_value;
    QString m_label;
    ColorRole m_role;
};

// A label in a fixed column and its value beside it.
QWidget* infoRow(const QString& label, const QString& value)
{
    return labelValueRow(label, value, {.name = QStringLiteral("clientInfoRow")});
}

// Tabs whose selected label and underline are in `accent`, the others in `textMuted`.
class DetailTabBar final : public QTabBar {
public:
    DetailTabBar()
    {
        setObjectName(QStringLiteral("clientDetailTabs"));
        setAccessibleName(QStringLiteral("Client sections"));
        setDrawBase(false);
        setExpanding(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        const QFontMetrics fm(styleFont(TextStyle::labelLarge));
        return {fm.horizontalAdvance(tabText(index)) + 2 * metrics::l.px(), fm.height() + 2 * metrics::m.px()};
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRect(0, height() - 1, width(), 1), roleColor(ColorRole::border));
        QFont font = styleFont(TextStyle::labelLarge);
        for (int i = 0; i < count(); ++i) {
            const QRect r = tabRect(i);
            const bool selected = i == currentIndex();
            font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
            painter.setFont(font);
            painter.setPen(roleColor(selected ? ColorRole::accent : ColorRole::textMuted));
            painter.drawText(r, Qt::AlignCenter, tabText(i));
            if (selected) {
                const int thickness = std::max(2, metrics::xxs.px());
                painter.fillRect(QRect(r.left(), r.bottom() - thickness + 1, r.width(), thickness),
                                 roleColor(ColorRole::accent));
                if (showsFocusRing(this))
                    paintFocusRing(painter, r.adjusted(2, 2, -2, -2), metrics::controlRadius);
            }
        }
    }
};

// A tab's list, or its centred "No ..." text when the list is empty.
QStackedWidget* listPage(CardRowModel* model, int lines, const QString& objectName, const QString& name,
                         const QString& emptyText)
{
    auto* stack = new QStackedWidget;
    stack->setObjectName(objectName + QStringLiteral("Page"));
    auto* list = makeRecordList(model, new RecordCardDelegate(lines, QString(), model), objectName, name);
    auto* empty = new ThemedLabel(emptyText, TextStyle::bodyMedium, ColorRole::textMuted);
    empty->setObjectName(objectName + QStringLiteral("Empty"));
    empty->setAlignment(Qt::AlignCenter);
    stack->addWidget(list);
    stack->addWidget(empty);
    return stack;
}

void showPage(QStackedWidget* page, int rows)
{
    page->setCurrentIndex(rows > 0 ? 0 : 1);
}

QScrollArea* scrollPage(const QString& objectName)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// Replaces a scroll area's body, keeping the reader's place; the old body may hold the button whose
// click started the change, so it goes later.
void replaceBody(QScrollArea* scroll, QWidget* body)
{
    const int scrolled = scroll->verticalScrollBar()->value();
    if (QWidget* old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    scroll->setWidget(body);
    if (scrolled > 0)
        QTimer::singleShot(0, scroll, [scroll, scrolled] { scroll->verticalScrollBar()->setValue(scrolled); });
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// ClientDetailScreen

ClientDetailScreen::ClientDetailScreen(ProviderContainer& providers, const QString& clientId, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_clientId(clientId), m_chip(new StatusChip),
      m_statusButton(new QToolButton), m_editButton(new QToolButton), m_deleteButton(new QToolButton),
      m_stack(new QStackedWidget),
      m_notFound(new ThemedLabel(QStringLiteral("Client not found"), TextStyle::bodyLarge, ColorRole::text)),
      m_content(new QWidget), m_infoCards{}, m_tabs(new DetailTabBar), m_pages(new QStackedWidget),
      m_overview(scrollPage(QStringLiteral("clientOverview"))), m_propertiesModel(new CardRowModel(this)),
      m_jobsModel(new CardRowModel(this)), m_invoicesModel(new CardRowModel(this)),
      m_propertiesPage(listPage(m_propertiesModel, 1, QStringLiteral("clientPropertiesList"),
                                QStringLiteral("Properties"), QStringLiteral("No properties"))),
      m_jobsPage(listPage(m_jobsModel, 2, QStringLiteral("clientJobsList"), QStringLiteral("Jobs"),
                          QStringLiteral("No jobs"))),
      m_invoicesPage(listPage(m_invoicesModel, 1, QStringLiteral("clientInvoicesList"), QStringLiteral("Invoices"),
                              QStringLiteral("No invoices"))),
      m_notes(scrollPage(QStringLiteral("clientNotes")))
{
    setObjectName(QStringLiteral("clientDetailScreen"));
    setAccessibleName(QStringLiteral("Client"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Top bar pieces (the page's bar holds them): the status chip, the status menu, edit and delete.
    m_chip->setObjectName(QStringLiteral("clientStatusChip"));
    const auto toolButton = [](QToolButton* button, const QString& name, const QString& tip) {
        button->setObjectName(name);
        button->setAccessibleName(tip);
        button->setToolTip(tip);
        button->setAutoRaise(true);
        button->setIconSize(metrics::icon.size());
    };
    toolButton(m_statusButton, QStringLiteral("clientStatusButton"), QStringLiteral("Change status"));
    toolButton(m_editButton, QStringLiteral("clientEditButton"), QStringLiteral("Edit client"));
    toolButton(m_deleteButton, QStringLiteral("clientDeleteButton"), QStringLiteral("Delete client"));
    connect(m_statusButton, &QToolButton::clicked, this, &ClientDetailScreen::showStatusMenu);
    connect(m_editButton, &QToolButton::clicked, this, &ClientDetailScreen::showEditDialog);
    connect(m_deleteButton, &QToolButton::clicked, this, &ClientDetailScreen::askDelete);

    // Body: the four cards, the tabs and the selected tab's page.
    auto* column = new QVBoxLayout(m_content);
    metrics::setLayoutMetrics(column, metrics::Insets{metrics::l, metrics::s, metrics::l, metrics::none}, metrics::m);
    auto* cards = new QHBoxLayout;
    metrics::setLayoutSpacing(cards, metrics::m);
    const std::pair<const char*, const char*> infos[] = {
        {"mail", "Email"}, {"phone", "Phone"}, {"home_work", "Properties"}, {"attach_money", "Revenue"}};
    for (int i = 0; i < 4; ++i) {
        auto* card = new InfoCard(QString::fromLatin1(infos[i].first), QString::fromLatin1(infos[i].second));
        m_infoCards[i] = card;
        cards->addWidget(card, 1);
    }
    column->addLayout(cards);
    for (const char* tab : {"Overview", "Properties", "Jobs", "Invoices", "Notes"})
        m_tabs->addTab(QString::fromLatin1(tab));
    column->addWidget(m_tabs);
    m_pages->setObjectName(QStringLiteral("clientDetailPages"));
    m_pages->addWidget(m_overview);
    m_pages->addWidget(m_propertiesPage);
    m_pages->addWidget(m_jobsPage);
    m_pages->addWidget(m_invoicesPage);
    m_pages->addWidget(m_notes);
    column->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    m_notFound->setObjectName(QStringLiteral("clientNotFound"));
    m_notFound->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_content);
    m_stack->addWidget(m_notFound);
    layout->addWidget(m_stack);

    for (ListNotifier* notifier : std::initializer_list<ListNotifier*>{
             &m_providers.clientListProvider(), &m_providers.propertyListProvider(), &m_providers.jobListProvider(),
             &m_providers.invoiceListProvider(), &m_providers.noteListProvider()})
        connect(notifier, &ListNotifier::changed, this, &ClientDetailScreen::rebuild);
    refreshIcons();
    new ThemeFollower(
        this, [this] { refreshIcons(); }, [this] { rebuild(); });
    rebuild();
}

NavigatorPage* ClientDetailScreen::open(ProviderContainer& providers, Navigator& navigator, const QString& clientId)
{
    auto* screen = new ClientDetailScreen(providers, clientId);
    return pushDetailPage(navigator, screen,
                          {screen->statusChip(), screen->statusButton(), screen->editButton(), screen->deleteButton()});
}

bool ClientDetailScreen::isShowingNotFound() const
{
    return m_stack->currentWidget() == m_notFound;
}

// ---------------------------------------------------------------------------------------------------
// Slots

void ClientDetailScreen::rebuild()
{
    const ClientPtr client = m_providers.clientListProvider().find(m_clientId);
    const QString title =
        client ? (client->businessName ? *client->businessName : client->fullName()) : QStringLiteral("Client");
    if (title != m_title) {
        m_title = title;
        Q_EMIT titleChanged(m_title);
    }
    for (QWidget* action : {static_cast<QWidget*>(m_chip), static_cast<QWidget*>(m_statusButton),
                            static_cast<QWidget*>(m_editButton), static_cast<QWidget*>(m_deleteButton)})
        action->setVisible(client != nullptr);
    if (!client) {
        m_stack->setCurrentWidget(m_notFound);
        return;
    }
    m_stack->setCurrentWidget(m_content);
    m_chip->setStatus(enumName(client->status), enumColor(client->status));
    m_chip->setAccessibleName(QStringLiteral("Status: ") + enumName(client->status));

    const auto& allProperties = m_providers.propertyListProvider().state();
    const auto& allJobs = m_providers.jobListProvider().state();
    const auto& allInvoices = m_providers.invoiceListProvider().state();
    const ClientFigures figures = clientFigures(client->id, allProperties, allJobs, allInvoices);
    static_cast<InfoCard*>(m_infoCards[0])->setValue(client->email);
    static_cast<InfoCard*>(m_infoCards[1])->setValue(client->phone);
    static_cast<InfoCard*>(m_infoCards[2])->setValue(QString::number(figures.propertyCount));
    static_cast<InfoCard*>(m_infoCards[3])->setValue(revenueText(figures.revenue));

    replaceBody(m_overview, buildOverview(*client, figures));

    std::vector<CardRow> properties;
    for (const PropertyPtr& property : propertiesOfClient(allProperties, client->id))
        properties.push_back({.id = property->id,
                              .icon = propertyIconName(property->propertyType),
                              .title = property->name,
                              .lines = {property->fullAddress()},
                              .trailing = enumName(property->propertyType)});
    m_propertiesModel->setCards(std::move(properties));
    showPage(m_propertiesPage, m_propertiesModel->rowCount());

    std::vector<CardRow> jobs;
    const PropertyListNotifier& propertyList = m_providers.propertyListProvider();
    for (const JobPtr& job : jobsOfClient(allJobs, client->id)) {
        const bool done = job->status == JobStatus::completed;
        CardRow row{.id = job->id,
                    .icon = done ? QStringLiteral("check_circle") : QStringLiteral("schedule"),
                    .iconColor = done ? ColorRole::success : ColorRole::accent,
                    .title = clientJobTitle(*job),
                    .lines = {clientJobSchedule(*job)}};
        if (const PropertyPtr property = propertyList.find(job->propertyId))
            row.lines << property->name;
        jobs.push_back(std::move(row));
    }
    m_jobsModel->setCards(std::move(jobs));
    showPage(m_jobsPage, m_jobsModel->rowCount());

    std::vector<CardRow> invoices;
    for (const InvoicePtr& invoice : invoicesOfClient(allInvoices, client->id)) {
        const ColorRole color = clientInvoiceColor(invoice->status);
        const bool paid = invoice->status == InvoiceStatus::paid;
        invoices.push_back({.id = invoice->id,
                            .icon = paid ? QStringLiteral("check_circle") : QStringLiteral("receipt"),
                            .iconColor = color,
                            .title = invoice->invoiceNumber,
                            .lines = {clientInvoiceSubtitle(*invoice)},
                            .chip = enumName(invoice->status),
                            .chipColor = color});
    }
    m_invoicesModel->setCards(std::move(invoices));
    showPage(m_invoicesPage, m_invoicesModel->rowCount());

    rebuildNotes(client->id);
}

void ClientDetailScreen::showStatusMenu()
{
    QList<ValueEntry> entries;
    for (const ClientStatus status : enumValues<ClientStatus>())
        entries.append({enumName(status), enumName(status)});
    ValueMenu::popup(this, m_statusButton->mapToGlobal(QPoint(0, m_statusButton->height())), entries,
                     [this](const QVariant& value) {
                         const auto status = enumFromName<ClientStatus>(value.toString());
                         const ClientPtr client = m_providers.clientListProvider().find(m_clientId);
                         if (!status || !client)
                             return;
                         guarded(this, QStringLiteral("Status change"), [&] {
                             m_providers.clientListProvider().updateClient(client->copyWith({.status = *status}));
                         });
                     },
                     {QStringLiteral("clientStatusMenu"), QStringLiteral("Change status")});
}

void ClientDetailScreen::showEditDialog()
{
    if (const ClientPtr client = m_providers.clientListProvider().find(m_clientId))
        openModal(editClientDialog(m_providers, *client, this));
}

void ClientDetailScreen::askDelete()
{
    const ClientPtr client = m_providers.clientListProvider().find(m_clientId);
    if (!client)
        return;
    QPointer<ClientDetailScreen> self(this);
    askDeleteClient(m_providers, *client, this, [self] {
        // Back to the list the page was opened from.
        if (self)
            if (Navigator* navigator = Navigator::of(self))
                navigator->pop();
    });
}

void ClientDetailScreen::showAddNoteDialog()
{
    const QString clientId = m_clientId;
    openModal(new NoteDialog(
        QString(),
        [this, clientId](const QString& text) {
            guarded(this, QStringLiteral("Adding note"), [&] { m_providers.noteListProvider().add(clientId, text); });
        },
        this));
}

// ---------------------------------------------------------------------------------------------------
// Tabs

QWidget* ClientDetailScreen::buildOverview(const Client& client, const ClientFigures& figures)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("clientOverviewBody"));
    auto* column = new QVBoxLayout(body);
    metrics::setLayoutMetrics(column, metrics::Insets{metrics::none, metrics::l, metrics::none, metrics::xxl},
                              metrics::l);
    auto* chips = new QHBoxLayout;
    metrics::setLayoutSpacing(chips, metrics::m);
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
    if (client.businessName)
        card->addWidget(infoRow(QStringLiteral("Business"), *client.businessName));
    if (client.leadSource)
        card->addWidget(infoRow(QStringLiteral("Lead Source"), *client.leadSource));
    card->addWidget(infoRow(QStringLiteral("Client Since"), DateFormat::format(skeleton::yMMMd, client.createdAt)));
    column->addWidget(card);
    column->addStretch(1);
    return body;
}

void ClientDetailScreen::rebuildNotes(const QString& clientId)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("clientNotesBody"));
    auto* column = new QVBoxLayout(body);
    metrics::setLayoutMetrics(column, metrics::Insets{metrics::none, metrics::l, metrics::none, metrics::xxl},
                              metrics::m);
    auto* add = new PanelButton(QStringLiteral("note_add"), QStringLiteral("Add Note"));
    add->setObjectName(QStringLiteral("addNoteButton"));
    connect(add, &PanelButton::clicked, this, &ClientDetailScreen::showAddNoteDialog);
    column->addWidget(add, 0, Qt::AlignLeft);

    const std::vector<NotePtr> notes = notesOfClient(m_providers.noteListProvider().state(), clientId);
    if (notes.empty()) {
        auto* none = new ThemedLabel(QStringLiteral("No notes yet"), TextStyle::bodyMedium, ColorRole::textMuted);
        none->setObjectName(QStringLiteral("noNotes"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    }
    for (const NotePtr& note : notes) {
        auto* card = new Card(nullptr, metrics::m);
        card->setObjectName(QStringLiteral("noteCard"));
        card->setAccessibleName(QStringLiteral("Note of ") + formatDateAndTime(note->createdAt));
        auto* top = new QHBoxLayout;
        metrics::setLayoutSpacing(top, metrics::xs);
        auto* date = new ThemedLabel(noteDateText(*note), TextStyle::bodySmall, ColorRole::textMuted);
        date->setObjectName(QStringLiteral("noteDate"));
        top->addWidget(date, 1);
        const auto button = [this](const QString& icon, const QString& name, ColorRole role) {
            auto* b = new QToolButton;
            b->setAutoRaise(true);
            b->setToolTip(name);
            b->setAccessibleName(name);
            b->setIconSize(metrics::iconSmall.size());
            b->setIcon(icons::icon(icon, roleColor(role)));
            return b;
        };
        auto* edit = button(QStringLiteral("edit"), QStringLiteral("Edit note"), ColorRole::textMuted);
        edit->setObjectName(QStringLiteral("editNoteButton"));
        auto* remove = button(QStringLiteral("delete"), QStringLiteral("Delete note"), ColorRole::danger);
        remove->setObjectName(QStringLiteral("deleteNoteButton"));
        top->addWidget(edit);
        top->addWidget(remove);
        card->contentLayout()->addLayout(top);
        auto* text = new ThemedLabel(note->text, TextStyle::bodyMedium, ColorRole::text);
        text->setObjectName(QStringLiteral("noteBody"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        card->addWidget(text);
        column->addWidget(card);

        const QString noteId = note->id;
        connect(edit, &QToolButton::clicked, this, [this, noteId] {
            const NotePtr current = m_providers.noteListProvider().find(noteId);
            if (!current)
                return;
            const Note original = *current;
            openModal(new NoteDialog(
                original.text,
                [this, original](const QString& text) {
                    guarded(this, QStringLiteral("Saving note"),
                            [&] { m_providers.noteListProvider().updateText(original, text); });
                },
                this));
        });
        connect(remove, &QToolButton::clicked, this, [this, noteId] {
            ConfirmDialog::ask(this, QStringLiteral("Delete Note?"),
                               QStringLiteral("Are you sure you want to delete this note? This cannot be undone."),
                               [this, noteId] {
                                   guarded(this, QStringLiteral("Delete"),
                                           [&] { m_providers.noteListProvider().remove(noteId); });
                               },
                               {QStringLiteral("Delete"), QStringLiteral("Cancel"), true});
        });
    }
    column->addStretch(1);
    replaceBody(m_notes, body);
}

void ClientDetailScreen::refreshIcons()
{
    m_statusButton->setIcon(icons::icon(u"edit", roleColor(ColorRole::text)));
    m_editButton->setIcon(icons::icon(u"manage_accounts", roleColor(ColorRole::text)));
    m_deleteButton->setIcon(icons::icon(u"delete", roleColor(ColorRole::danger)));
}

} // namespace brightwick
