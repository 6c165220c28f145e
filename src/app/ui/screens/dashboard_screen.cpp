/*
 * Builds the start page and keeps its figures and upcoming jobs in step with the job, client and
 * invoice lists. The constructor creates the widgets once; after that a list change, the end of a
 * load or a new day leads to rebuild, which reads the clock and the lists and writes the results
 * into the existing cards, the row model and the greeting. The delegate then draws the rows from
 * the model's roles alone. Clicks go the other way: a card emits figureActivated, and the action
 * buttons open dialogs or push a screen.
 */
#include "ui/screens/dashboard_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/kit_colors.h"
#include "providers/providers.h"
#include "ui/dialogs/dev_log_dialog.h"
#include "ui/screens/add_records.h"
#include "ui/screens/dashboard/stat_card.h"
#include "ui/screens/dashboard/stat_grid.h"
#include "ui/screens/invoices_screen.h"
#include "ui/screens/list_figures.h"
#include "ui/widgets/card.h"
#include "ui/widgets/day_watch.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/loading_state.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/settings_rows.h"
#include "ui/widgets/status_chip.h"
#include "ui/widgets/tallow_style.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/timer_source.h"
#include "views/job_views.h"
#include "views/record_names.h"

namespace brightwick {

namespace {

// Used by both rowHeight and paint, so a row stays at least as tall as the icon drawn in it.
constexpr metrics::Length kUpcomingIcon{28};
constexpr metrics::Length kEmptyIcon{48};
constexpr double kEmptyIconOpacity = 0.5;
constexpr double kHeadlinePixels = 28;
} // namespace

// ---------------------------------------------------------------------------------------------------
// UpcomingJobModel

QVariant UpcomingJobModel::data(const QModelIndex& index, int role) const
{
    // An index that is invalid or has a parent gets an empty value here, before its row is
    // dereferenced. The job in the row is dereferenced without a check, so setJobs must be given
    // rows that hold a job, as rebuild does.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const UpcomingJobRow& row = *rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole:
        // The row is drawn by the delegate and has no text widgets of its own, so this one string
        // carries what the eye sees: the client, the date line and the status.
        return QString(row.title + QStringLiteral(", ") + row.subtitle + QStringLiteral(", ") +
                       enumLabel(row.job->status));
    case JobIdRole:
        return row.job->id;
    case SubtitleRole:
        return row.subtitle;
    case StatusRole:
        // Sent as an int, which paint casts back to JobStatus; the two conversions have to stay in
        // step.
        return static_cast<int>(row.job->status);
    default:
        return {};
    }
}

QHash<int, QByteArray> UpcomingJobModel::roleNames() const
{
    // Starts from the base names so that the standard roles keep theirs beside the three added
    // here.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(JobIdRole, "jobId");
    names.insert(SubtitleRole, "subtitle");
    names.insert(StatusRole, "status");
    return names;
}

// ---------------------------------------------------------------------------------------------------
// UpcomingJobDelegate

int UpcomingJobDelegate::rowHeight()
{
    // The taller of the two text lines and the icon, plus the space above and below. The height
    // depends on fonts and metrics, not on the job, which is what lets rebuild multiply it by the
    // row count and the list treat its items as uniform.
    const QFontMetrics title(styleFont(TextStyle::bodyLarge));
    const QFontMetrics subtitle(styleFont(TextStyle::bodyMedium));
    const int text = title.height() + metrics::xxs.px() + subtitle.height();
    return std::max(text, kUpcomingIcon.px()) + 2 * metrics::s.px();
}

QSize UpcomingJobDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // A view that has not been laid out passes a rectangle without width; the dialog content width
    // stands in for it then.
    return {option.rect.width() > 0 ? option.rect.width() : metrics::dialogContent.px(), rowHeight()};
}

void UpcomingJobDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view uses one painter for all its rows, so the font, pen and render hint set here are
    // put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const TallowThemeExtension colors = currentTallowColors();
    const QRect row = option.rect.marginsRemoved(metrics::Insets::symmetric(metrics::none, metrics::s).px());
    const auto status = static_cast<JobStatus>(index.data(UpcomingJobModel::StatusRole).toInt());

    // Leading status icon.
    const int iconSize = kUpcomingIcon.px();
    const QRect iconRect(row.left(), row.center().y() - iconSize / 2, iconSize, iconSize);
    painter->setFont(icons::font(iconSize));
    painter->setPen(kitColor(iconOnSurface(colors, enumColor(status))));
    painter->drawText(iconRect, Qt::AlignCenter, icons::glyph(enumIcon(status)));

    // Trailing status chip.
    const QString chip = enumLabel(status);
    const QSize chipSize = StatusChip::chipSize(chip);
    // The chip is placed before the text because its width depends on the label. The text then
    // gets what is left between the icon and the chip, and is elided there.
    const QPoint chipAt(row.right() + 1 - chipSize.width(), row.center().y() - chipSize.height() / 2);
    StatusChip::paint(*painter, chipAt, chip, enumColor(status));

    // The client's name over the date line.
    const int left = iconRect.right() + 1 + metrics::l.px();
    // In a very narrow row the chip can reach past the text's left edge, which would make this
    // negative; zero leaves no room for text instead.
    const int width = std::max(0, chipAt.x() - metrics::m.px() - left);
    const QFont titleFont = styleFont(TextStyle::bodyLarge);
    const QFont subtitleFont = styleFont(TextStyle::bodyMedium);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int height = titleMetrics.height() + metrics::xxs.px() + subtitleMetrics.height();
    // Centres the two lines as one block, with the gap between them counted in, so they stay level
    // with the icon and the chip.
    int y = row.center().y() - height / 2;
    painter->setFont(titleFont);
    painter->setPen(roleColor(ColorRole::text));
    painter->drawText(QRect(left, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    y += titleMetrics.height() + metrics::xxs.px();
    painter->setFont(subtitleFont);
    painter->setPen(roleColor(ColorRole::textMuted));
    painter->drawText(
        QRect(left, y, width, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        subtitleMetrics.elidedText(index.data(UpcomingJobModel::SubtitleRole).toString(), Qt::ElideRight, width));
    painter->restore();
}

// ---------------------------------------------------------------------------------------------------
// DashboardScreen

DashboardScreen::DashboardScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_navigator(navigator), m_clock(seams.clockOrSystem()),
      m_upcoming(new UpcomingJobModel(this)), m_dayWatch(new DayWatch(this, m_clock))
{
    // A new day changes which jobs are today's and which invoices are overdue even when no list
    // changes, so it needs a rebuild of its own.
    connect(m_dayWatch, &DayWatch::dayChanged, this, &DashboardScreen::rebuild);
    setObjectName(QStringLiteral("dashboardScreen"));
    setAccessibleName(QStringLiteral("Dashboard"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());

    // The page: greeting, figures, upcoming jobs and quick actions, scrolling as one column.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("dashboardColumn"));
    auto* body = new QVBoxLayout(column);
    metrics::setLayoutMetrics(body, metrics::pageBody, metrics::l);
    auto* greeting = new QVBoxLayout;
    metrics::setLayoutSpacing(greeting, metrics::xs);
    m_welcome = new ThemedLabel(QStringLiteral("Welcome back!"), TextStyle::titleLarge, ColorRole::text);
    m_welcome->setObjectName(QStringLiteral("dashboardWelcome"));
    m_welcome->setLogicalPixelSize(kHeadlinePixels);
    greeting->addWidget(m_welcome);
    m_subtitle =
        new ThemedLabel(QStringLiteral("Here's what's happening today."), TextStyle::bodyLarge, ColorRole::textMuted);
    m_subtitle->setObjectName(QStringLiteral("dashboardSubtitle"));
    m_subtitle->setWordWrap(true);
    greeting->addWidget(m_subtitle);
    body->addLayout(greeting);
    // Always part of the layout but hidden at first; showGreeting decides whether it is seen.
    body->addWidget(buildFirstStartCard());
    body->addWidget(new LoadingState(
        {&m_providers.jobListProvider(), &m_providers.clientListProvider(), &m_providers.invoiceListProvider()},
        QStringLiteral("Loading your records…"), QStringLiteral("dashboard")));
    body->addWidget(buildStatGrid());
    body->addWidget(buildUpcomingCard());
    body->addWidget(buildQuickActions());
    body->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    // Lets the column follow the viewport's width, which is how the figure grid receives the
    // resizes that choose its number of columns.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus); // the page is no stop of its own: Tab goes to its controls
    scroll->setWidget(column);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, because QScrollArea turns the background fill on for the widget
    // it is given.
    column->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // Reading order: the title bar, the figures, the quick actions.
    QWidget* previous = m_devLogButton;
    for (QWidget* next : m_cards) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (QWidget* next : m_actions) {
        setTabOrder(previous, next);
        previous = next;
    }

    // The property list only feeds the scheduling dialog, which reads it when it opens.
    for (ListNotifier* notifier : std::initializer_list<ListNotifier*>{
             &m_providers.jobListProvider(), &m_providers.clientListProvider(), &m_providers.invoiceListProvider()}) {
        // A list that ends its load announces itself and then that it stopped loading: one rebuild, at
        // the second, since its figures show as unknown while it loads.
        connect(notifier, &ListNotifier::changed, this, [this, notifier] {
            if (!notifier->isLoading())
                rebuild();
        });
        // Both connections name this screen as their context, so they end with it and a later
        // change in a list does not call into a destroyed screen.
        connect(notifier, &ListNotifier::loadingChanged, this, &DashboardScreen::rebuild);
    }

    refreshIcons();
    // Comes last because it writes to the cards, the job list, the empty text and the greeting,
    // which must all exist by then. It also gives the page its first content, without waiting for
    // a list to change.
    rebuild();
}

DashboardScreen::~DashboardScreen() = default;

int DashboardScreen::statColumns() const
{
    return m_grid->columns();
}

QWidget* DashboardScreen::buildTitleBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    metrics::setLayoutMetrics(row, metrics::titleBar);
    auto* title = new ThemedLabel(QStringLiteral("Dashboard"), TextStyle::titleLarge);
    title->setObjectName(QStringLiteral("dashboardTitle"));
    row->addWidget(title, 1);
    row->addWidget(makeSearchButton());
    m_devLogButton = new QToolButton;
    m_devLogButton->setObjectName(QStringLiteral("devLogButton"));
    m_devLogButton->setToolTip(QStringLiteral("Dev Log"));
    m_devLogButton->setAccessibleName(QStringLiteral("Dev Log"));
    m_devLogButton->setAutoRaise(true);
    row->addWidget(m_devLogButton);
    connect(m_devLogButton, &QToolButton::clicked, this, &DashboardScreen::showDevLog);
    return bar;
}

QWidget* DashboardScreen::buildStatGrid()
{
    struct CardInfo {
        Figure figure;
        const char* objectName;
        const char* title;
        const char* icon;
        ColorRole role;
        const char* opens;
    };
    const CardInfo infos[] = {
        {Figure::todaysJobs, "todaysJobsCard", "Today's Jobs", "event", ColorRole::accent, "Show today's jobs"},
        {Figure::activeClients, "activeClientsCard", "Active Clients", "people", ColorRole::success,
         "Show the active clients"},
        {Figure::outstanding, "outstandingCard", "Outstanding", "attach_money", ColorRole::warning,
         "Show the invoices"},
        {Figure::overdue, "overdueCard", "Overdue", "warning", ColorRole::danger, "Show the overdue invoices"},
    };
    // The cards are stored by their Figure value, not by their place in this table, so reordering
    // the table does not move a card. The Figure values must cover 0 to 3, since they index an
    // array of four.
    for (const CardInfo& info : infos) {
        auto* card = new StatCard(QString::fromUtf8(info.title), QString::fromLatin1(info.icon), info.role,
                                  QString::fromUtf8(info.opens));
        card->setObjectName(QString::fromLatin1(info.objectName));
        // Copied out because the table is local to this function and is gone when the card is
        // clicked. The time is not copied: it is read from m_times at the click, so the receiver
        // gets the moment the shown figures were counted for.
        const Figure figure = info.figure;
        connect(card, &StatCard::clicked, this, [this, figure] { Q_EMIT figureActivated(figure, m_times.now); });
        m_cards[static_cast<std::size_t>(figure)] = card;
    }
    // Must wait until the loop has filled every slot, since the grid copies the array and adds
    // each card to its layout at once.
    m_grid = new StatGrid(m_cards);
    return m_grid;
}

QWidget* DashboardScreen::buildUpcomingCard()
{
    auto* card = new SectionCard(QStringLiteral("Upcoming Jobs"));
    card->setObjectName(QStringLiteral("upcomingJobsCard"));

    m_upcomingList = new QListView;
    m_upcomingList->setObjectName(QStringLiteral("upcomingJobsList"));
    m_upcomingList->setAccessibleName(QStringLiteral("Upcoming Jobs"));
    m_upcomingList->setModel(m_upcoming);
    // The view does not take ownership of a delegate, so the list is made its parent and deletes
    // it.
    m_upcomingList->setItemDelegate(new UpcomingJobDelegate(m_upcomingList));
    // Holds because sizeHint gives every row the same height; a row of varying height would break
    // it.
    m_upcomingList->setUniformItemSizes(true);
    m_upcomingList->setFrameShape(QFrame::NoFrame);
    m_upcomingList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list needs no scroll bar of its own: rebuild makes it as tall as its rows, and the page
    // around it scrolls.
    m_upcomingList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_upcomingList->setSelectionMode(QAbstractItemView::NoSelection);
    m_upcomingList->setFocusPolicy(Qt::NoFocus); // the rows do not react
    m_upcomingList->viewport()->setAutoFillBackground(false);
    m_upcomingList->setAutoFillBackground(false);

    m_upcomingEmpty = new QWidget;
    m_upcomingEmpty->setObjectName(QStringLiteral("upcomingJobsEmpty"));
    auto* empty = new QVBoxLayout(m_upcomingEmpty);
    metrics::setLayoutMetrics(empty, metrics::Insets::symmetric(metrics::none, metrics::l), metrics::s);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("upcomingJobsEmptyIcon"));
    icon->setAlignment(Qt::AlignCenter);
    empty->addWidget(icon);
    m_upcomingEmptyText =
        new ThemedLabel(QStringLiteral("No upcoming jobs"), TextStyle::bodyMedium, ColorRole::textMuted);
    m_upcomingEmptyText->setObjectName(QStringLiteral("upcomingJobsEmptyText"));
    m_upcomingEmptyText->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_upcomingEmptyText);

    // Two pages, the rows and the empty message, of which rebuild shows one according to the
    // number of upcoming jobs.
    m_upcomingStack = new QStackedWidget;
    m_upcomingStack->addWidget(m_upcomingList);
    m_upcomingStack->addWidget(m_upcomingEmpty);
    card->addWidget(m_upcomingStack);
    return card;
}

QWidget* DashboardScreen::buildQuickActions()
{
    auto* card = new SectionCard(QStringLiteral("Quick Actions"));
    card->setObjectName(QStringLiteral("quickActionsCard"));
    auto* row = new QWidget;
    auto* flow = new SettingsFlowLayout(row, metrics::s);
    struct ActionInfo {
        const char* objectName;
        const char* text;
        const char* icon;
        // A member function of this screen, so each button connects straight to its slot and a new
        // action needs only a slot and a line in the table.
        void (DashboardScreen::*action)();
    };
    const ActionInfo infos[] = {
        {"addClientAction", "Add Client", "person_add", &DashboardScreen::addClient},
        {"scheduleJobAction", "Schedule Job", "calendar_month", &DashboardScreen::scheduleJob},
        {"createInvoiceAction", "Create Invoice", "receipt", &DashboardScreen::createInvoice},
        {"addPropertyAction", "Add Property", "house", &DashboardScreen::addProperty},
    };
    for (const ActionInfo& info : infos) {
        QPushButton* button = makeActionButton(QString::fromLatin1(info.objectName), QString::fromLatin1(info.text),
                                               QString::fromLatin1(info.icon));
        connect(button, &QPushButton::clicked, this, info.action);
        flow->addWidget(button);
        // The order of this list is also the tab order, and refreshIcons goes through it to give
        // the buttons their icons.
        m_actions.push_back(button);
    }
    card->addWidget(row);
    return card;
}

QWidget* DashboardScreen::buildFirstStartCard()
{
    m_firstStartCard = new Card;
    m_firstStartCard->setObjectName(QStringLiteral("firstStartCard"));
    auto* row = new QWidget;
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(buttons, metrics::s);
    m_firstClientButton = makeActionButton(QStringLiteral("firstStartAddClient"),
                                           QStringLiteral("Add Your First Client"), QStringLiteral("person_add"));
    // Replaces the "outlined" kind that makeActionButton has just set, so this button stands out
    // from the demo data one.
    m_firstClientButton->setProperty(kButtonKindProperty, "filled");
    m_firstClientButton->setAccessibleName(QStringLiteral("Add your first client"));
    m_demoButton = makeActionButton(QStringLiteral("firstStartDemoData"), QStringLiteral("Load Demo Data"),
                                    QStringLiteral("auto_awesome"));
    m_demoButton->setAccessibleName(QStringLiteral("Load demo data to look around"));
    connect(m_firstClientButton, &QPushButton::clicked, this, &DashboardScreen::addClient);
    connect(m_demoButton, &QPushButton::clicked, this, &DashboardScreen::demoDataRequested);
    buttons->addWidget(m_firstClientButton);
    buttons->addWidget(m_demoButton);
    buttons->addStretch(1);
    m_firstStartCard->addWidget(row);
    m_firstStartCard->hide();
    return m_firstStartCard;
}

bool DashboardScreen::isFirstStartShown() const
{
    // Asks about the card's own hidden flag. isVisible() would also be false whenever the screen
    // around it is not on display.
    return !m_firstStartCard->isHidden();
}

void DashboardScreen::showGreeting()
{
    // A first start of an empty store: no records of any kind (a first start has none to load yet).
    const auto none = [](const auto& list) { return list.state().empty() && list.skippedCount() == 0; };
    // All five lists have to be empty, and a list that skipped anything does not count as empty,
    // so a store whose records were passed over is not greeted as new. Since this runs in each
    // rebuild, adding the first client turns the text back to the usual greeting and hides the
    // card.
    const bool first = m_providers.isFirstStart() && none(m_providers.clientListProvider()) &&
                       none(m_providers.propertyListProvider()) && none(m_providers.jobListProvider()) &&
                       none(m_providers.invoiceListProvider()) && none(m_providers.cleanerListProvider());
    m_welcome->setText(first ? QStringLiteral("Welcome to Brightwick") : QStringLiteral("Welcome back!"));
    m_subtitle->setText(first ? QStringLiteral("Your clients, jobs and invoices will show here. Start with your first "
                                               "client, or load demo data to look around first.")
                              : QStringLiteral("Here's what's happening today."));
    m_firstStartCard->setVisible(first);
}

QPushButton* DashboardScreen::makeActionButton(const QString& objectName, const QString& text, const QString& icon)
{
    // Made without a parent; the layout the caller adds it to gives it one.
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setProperty(kButtonKindProperty, "outlined");
    // The name is kept on the button because the icon is drawn in a theme colour and has to be
    // made again from the name when the theme changes. The button has no icon until refreshIcons
    // runs.
    button->setProperty("iconName", icon);
    button->setAutoDefault(false);
    return button;
}

void DashboardScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Icons are finished images in the old theme's colour and must be made anew. The job rows need
    // only a repaint, since the delegate looks up its colours each time it paints.
    if (event->type() == QEvent::ThemeChange) {
        refreshIcons();
        m_upcomingList->viewport()->update();
    }
}

// ---------------------------------------------------------------------------------------------------
// Slots

void DashboardScreen::rebuild()
{
    // The clock is read once, so today's jobs, the overdue count and the upcoming rows all agree
    // on the same moment, and a later click on a card passes on that moment too.
    m_times = dashboardTimes(m_clock());
    const JobListNotifier& jobs = m_providers.jobListProvider();
    const ClientListNotifier& clients = m_providers.clientListProvider();
    const InvoiceListNotifier& invoices = m_providers.invoiceListProvider();

    // The client and invoice figures are kept with their lists until they change; the overdue count
    // depends on now and is read afresh from the summary.
    m_figures.activeClients = activeClientCountOf(clients);
    const InvoiceSummary& invoiceSummary = invoiceSummaryOf(invoices);
    m_figures.todaysJobs = todaysJobCount(jobs.state(), m_times);
    m_figures.outstanding = invoiceSummary.outstanding;
    m_figures.overdue = invoiceSummary.overdueCount(m_times.now);

    // A figure whose list is still loading at start-up is not known yet: a dash, not a zero.
    const QString unknown = QStringLiteral("—");
    // Each card waits for its own list only, so slow invoices do not hold back the job and client
    // figures. m_figures takes the number counted so far even while the card shows the dash.
    statCard(Figure::todaysJobs)->setValue(jobs.isLoading() ? unknown : countText(m_figures.todaysJobs));
    statCard(Figure::activeClients)->setValue(clients.isLoading() ? unknown : countText(m_figures.activeClients));
    statCard(Figure::outstanding)->setValue(invoices.isLoading() ? unknown : dashboardMoneyText(m_figures.outstanding));
    statCard(Figure::overdue)->setValue(invoices.isLoading() ? unknown : countText(m_figures.overdue));

    std::vector<UpcomingJobRow> rows;
    // Names are looked up again in each rebuild, so a renamed client shows here once the client
    // list announces its change.
    for (const JobPtr& job : upcomingJobs(jobs.state(), m_times.now))
        rows.push_back({job, clientNameOrUnknownClient(clients.find(job->clientId).get()), jobScheduleText(*job)});
    // Taken before the move below, after which the vector can no longer be relied on for its size.
    const int count = static_cast<int>(rows.size());
    m_upcoming->setJobs(std::move(rows));
    // Three rows of 56 pixels make the list 168 high, so all rows show without scrolling inside
    // it. With no rows the height is 0 and the empty page is shown instead.
    m_upcomingList->setFixedHeight(count * UpcomingJobDelegate::rowHeight());
    m_upcomingStack->setCurrentWidget(count > 0 ? m_upcomingList : m_upcomingEmpty);
    m_upcomingEmptyText->setText(jobs.isLoading() ? QStringLiteral("Loading jobs…")
                                                  : QStringLiteral("No upcoming jobs"));

    showGreeting();
    // Armed again in each rebuild, including the one that a new day starts, so the watch carries
    // on from day to day.
    m_dayWatch->arm();
}

UiTimer* DashboardScreen::midnightTimer() const
{
    return m_dayWatch->midnightTimer();
}

void DashboardScreen::showDevLog()
{
    openModal(new DevLogDialog(this));
}

void DashboardScreen::addClient()
{
    openAddClient(m_providers, this);
}

void DashboardScreen::scheduleJob()
{
    openAddJob(m_providers, this);
}

void DashboardScreen::createInvoice()
{
    // Unlike the other three actions this opens no dialog: it pushes the invoices screen.
    m_navigator.push(new InvoicesScreen(m_providers, m_navigator), QStringLiteral("Invoices"));
}

void DashboardScreen::addProperty()
{
    openAddProperty(m_providers, this);
}

// ---------------------------------------------------------------------------------------------------
// Helpers

void DashboardScreen::refreshIcons()
{
    // Makes each icon again in the current theme's colours. It runs at the end of the constructor
    // and on a theme change, and needs the buttons and the empty page to exist.
    m_devLogButton->setIcon(icons::icon(u"terminal", roleColor(ColorRole::text)));
    m_devLogButton->setIconSize(metrics::icon.size());
    const auto iconOf = [](QPushButton* button, ColorRole role) {
        button->setIcon(icons::icon(button->property("iconName").toString(), roleColor(role)));
        button->setIconSize(metrics::iconSmall.size());
    };
    for (QPushButton* button : m_actions)
        iconOf(button, ColorRole::accent);
    iconOf(m_demoButton, ColorRole::accent); // the filled "Add Your First Client" goes without, as filled buttons do
    // No member keeps this label, so it is found by the object name set in buildUpcomingCard; if
    // the two names differ, the picture is left out without a message. The pixmap is made for the
    // screen's pixel ratio so that it stays sharp.
    if (auto* icon = m_upcomingEmpty->findChild<QLabel*>(QStringLiteral("upcomingJobsEmptyIcon")))
        icon->setPixmap(icons::pixmap(u"event", roleColor(ColorRole::textMuted, kEmptyIconOpacity), kEmptyIcon.px(),
                                      devicePixelRatioF()));
}

} // namespace brightwick
