#include "ui/screens/jobs_screen.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/time/date_format.h"
#include "providers/providers.h"
#include "ui/dialogs/add_job_dialog.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"

namespace brightwick {

namespace {

// Card geometry in logical pixels (scaled with the UI scale).
constexpr double kOuterHorizontal = 16;
constexpr double kOuterVertical = 4;
constexpr double kPaddingHorizontal = 16;
constexpr double kPaddingVertical = 12;
constexpr double kStatusIcon = 32;
constexpr double kButton = 40;
constexpr double kButtonIcon = 22;
constexpr double kGap = 12;
constexpr double kLineGap = 2;

QRect cardRect(const QRect& rowRect)
{
    return rowRect.adjusted(scaledPixels(kOuterHorizontal), scaledPixels(kOuterVertical),
                            -scaledPixels(kOuterHorizontal), -scaledPixels(kOuterVertical));
}

QString statusName(JobStatus status)
{
    return enumName(status);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// JobListModel

JobListModel::JobListModel(QObject* parent) : RowListModel(parent) {}

RowUpdate JobListModel::setLists(const JobListNotifier& jobs, const ClientListNotifier& clients,
                                 const PropertyListNotifier& properties, const CleanerListNotifier& cleaners,
                                 std::optional<JobStatus> status)
{
    const bool anyActiveCleaner = !activeCleaners(cleaners.state()).empty();
    const std::vector<JobPtr> listed = filterJobs(jobs.state(), status);
    std::vector<JobRow> rows;
    rows.reserve(listed.size());
    for (const JobPtr& job : listed)
        rows.push_back({job, clients.find(job->clientId), properties.find(job->propertyId),
                        canAssignFromList(*job, anyActiveCleaner)});
    return setRows(std::move(rows));
}

JobPtr JobListModel::jobAt(int row) const
{
    const JobRow* found = rowAt(row);
    return found ? found->job : nullptr;
}

QVariant JobListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const JobRow& row = *rowAt(index.row());
    const Job& job = *row.job;
    const auto title = [&] { return jobRowTitle(job, row.client.get()); };
    const auto address = [&] { return jobRowAddress(row.property.get()); };
    switch (role) {
    case Qt::DisplayRole:
        return title();
    case Qt::AccessibleTextRole:
        return QString(title() + QStringLiteral(", ") + address() + QStringLiteral(", ") + jobRowSchedule(job) +
                       QStringLiteral(", ") + enumLabel(job.status));
    case Qt::ToolTipRole:
        return enumLabel(job.status);
    case JobIdRole:
        return job.id;
    case AddressRole:
        return address();
    case ScheduleRole:
        return jobRowSchedule(job);
    case StatusRole:
        return static_cast<int>(job.status);
    case CanAssignRole:
        return row.canAssign;
    default:
        return {};
    }
}

QHash<int, QByteArray> JobListModel::roleNames() const
{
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

JobCardDelegate::JobCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize JobCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QFontMetrics title(styleFont(TextStyle::bodyLarge));
    const QFontMetrics small(styleFont(TextStyle::bodySmall));
    const int text = title.height() + 2 * small.height() + 2 * scaledPixels(kLineGap);
    const int content = std::max({text, scaledPixels(kStatusIcon), scaledPixels(kButton)});
    const int height = content + 2 * scaledPixels(kPaddingVertical) + 2 * scaledPixels(kOuterVertical);
    return {option.rect.width() > 0 ? option.rect.width() : scaledPixels(400), height};
}

QRect JobCardDelegate::buttonRect(const QRect& rowRect, Area button)
{
    const QRect card = cardRect(rowRect);
    const int size = scaledPixels(kButton);
    const int right = card.right() - scaledPixels(kPaddingHorizontal) + scaledPixels(8);
    const int top = card.center().y() - size / 2;
    const QRect status(right - size + 1, top, size, size);
    if (button == Area::statusButton)
        return status;
    if (button == Area::assignButton)
        return status.translated(-size, 0);
    return {};
}

JobCardDelegate::Area JobCardDelegate::hitTest(const QRect& rowRect, const QPoint& point, bool canAssign)
{
    if (buttonRect(rowRect, Area::statusButton).contains(point))
        return Area::statusButton;
    if (canAssign && buttonRect(rowRect, Area::assignButton).contains(point))
        return Area::assignButton;
    return cardRect(rowRect).contains(point) ? Area::row : Area::none;
}

void JobCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool focused = option.state & QStyle::State_HasFocus;

    // The card: surface, a one-pixel border (accent when the row has the keyboard focus), radius 8.
    QPainterPath path;
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->fillPath(path, roleColor(ColorRole::surface));
    if (hovered)
        painter->fillPath(path, roleColor(ColorRole::text, 0.04));
    painter->setPen(QPen(focused ? roleColor(ColorRole::accent) : roleColor(ColorRole::border), 1));
    painter->drawPath(path);

    const auto status = static_cast<JobStatus>(index.data(JobListModel::StatusRole).toInt());
    const bool canAssign = index.data(JobListModel::CanAssignRole).toBool();
    const int padH = scaledPixels(kPaddingHorizontal);
    const int padV = scaledPixels(kPaddingVertical);
    const QRect inner = card.adjusted(padH, padV, -padH, -padV);

    // Leading status icon.
    const int iconSize = scaledPixels(kStatusIcon);
    const QRect iconRect(inner.left(), inner.center().y() - iconSize / 2, iconSize, iconSize);
    painter->setFont(icons::font(iconSize));
    painter->setPen(roleColor(enumColor(status)));
    painter->drawText(iconRect, Qt::AlignCenter, icons::glyph(enumIcon(status)));

    // Trailing buttons.
    const int glyphSize = scaledPixels(kButtonIcon);
    painter->setFont(icons::font(glyphSize));
    const QRect statusButton = buttonRect(option.rect, Area::statusButton);
    painter->setPen(roleColor(ColorRole::textMuted));
    painter->drawText(statusButton, Qt::AlignCenter, icons::glyph(u"more_vert"));
    int textRight = statusButton.left() - scaledPixels(4);
    if (canAssign) {
        const QRect assignButton = buttonRect(option.rect, Area::assignButton);
        painter->setPen(roleColor(ColorRole::accent));
        painter->drawText(assignButton, Qt::AlignCenter, icons::glyph(u"person_add"));
        textRight = assignButton.left() - scaledPixels(4);
    }

    // Title and the two subtitle lines.
    const int textLeft = iconRect.right() + 1 + scaledPixels(kGap);
    const int width = std::max(0, textRight - textLeft);
    const QFont titleFont = styleFont(TextStyle::bodyLarge);
    const QFont smallFont = styleFont(TextStyle::bodySmall);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics smallMetrics(smallFont);
    const int lineGap = scaledPixels(kLineGap);
    const int textHeight = titleMetrics.height() + 2 * smallMetrics.height() + 2 * lineGap;
    int y = inner.center().y() - textHeight / 2;

    painter->setFont(titleFont);
    painter->setPen(roleColor(ColorRole::text));
    painter->drawText(QRect(textLeft, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    y += titleMetrics.height() + lineGap;
    painter->setFont(smallFont);
    painter->setPen(roleColor(ColorRole::textMuted));
    for (const int role : {int(JobListModel::AddressRole), int(JobListModel::ScheduleRole)}) {
        painter->drawText(QRect(textLeft, y, width, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(index.data(role).toString(), Qt::ElideRight, width));
        y += smallMetrics.height() + lineGap;
    }
    painter->restore();
}

bool JobCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint pos = mouse->position().toPoint();
    const QPoint global = mouse->globalPosition().toPoint();
    switch (hitTest(option.rect, pos, index.data(JobListModel::CanAssignRole).toBool())) {
    case Area::statusButton:
        Q_EMIT statusClicked(index, global);
        return true;
    case Area::assignButton:
        Q_EMIT assignClicked(index, global);
        return true;
    case Area::row:
        Q_EMIT rowClicked(index);
        return true;
    case Area::none:
        return false;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// JobsScreen

JobsScreen::JobsScreen(ProviderContainer& providers, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_navigator(navigator), m_model(new JobListModel(this)),
      m_delegate(new JobCardDelegate(this)), m_filterButton(new QToolButton), m_stack(new QStackedWidget),
      m_list(new QListView), m_empty(new EmptyState(QStringLiteral("event"), QStringLiteral("No jobs found"), {})),
      m_addButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("jobsScreen"));
    setAccessibleName(QStringLiteral("Jobs"));

    // Title bar: "Jobs" and the filter button.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(16, 12, 8, 8);
    auto* title = new ThemedLabel(QStringLiteral("Jobs"), TextStyle::titleLarge);
    title->setObjectName(QStringLiteral("jobsTitle"));
    titleBar->addWidget(title, 1);
    m_filterButton->setObjectName(QStringLiteral("jobsFilterButton"));
    m_filterButton->setAccessibleName(QStringLiteral("Filter by status"));
    m_filterButton->setToolTip(QStringLiteral("Filter by status"));
    m_filterButton->setAutoRaise(true);
    titleBar->addWidget(m_filterButton);
    layout->addLayout(titleBar);

    // Body: the cards, or the empty state.
    m_list->setObjectName(QStringLiteral("jobsList"));
    m_list->setAccessibleName(QStringLiteral("Jobs"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->installEventFilter(this);
    if (auto* emptyTitle = m_empty->findChild<ThemedLabel*>(QStringLiteral("emptyStateTitle")))
        emptyTitle->setColorRole(ColorRole::textMuted);
    m_empty->setObjectName(QStringLiteral("jobsEmptyState"));
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);

    // The floating add button.
    m_addButton->setObjectName(QStringLiteral("addJobButton"));
    m_addButton->setAccessibleName(QStringLiteral("Schedule job"));
    m_addButton->setToolTip(QStringLiteral("Schedule job"));
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->raise();

    connect(m_filterButton, &QToolButton::clicked, this, &JobsScreen::showFilterMenu);
    connect(m_addButton, &QToolButton::clicked, this, &JobsScreen::showAddDialog);
    connect(m_delegate, &JobCardDelegate::rowClicked, this, &JobsScreen::openDetail);
    connect(m_delegate, &JobCardDelegate::assignClicked, this, &JobsScreen::showAssignMenu);
    connect(m_delegate, &JobCardDelegate::statusClicked, this, &JobsScreen::showStatusMenu);
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_list->indexAt(pos);
        if (index.isValid())
            showStatusMenu(index, m_list->viewport()->mapToGlobal(pos));
    });
    for (ListNotifier* notifier :
         std::initializer_list<ListNotifier*>{&m_providers.jobListProvider(), &m_providers.clientListProvider(),
                                              &m_providers.propertyListProvider(), &m_providers.cleanerListProvider()})
        connect(notifier, &ListNotifier::changed, this, &JobsScreen::rebuild);

    refreshIcons();
    rebuild();
}

void JobsScreen::setStatusFilter(std::optional<JobStatus> status)
{
    m_filter = status;
    rebuild();
}

void JobsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

void JobsScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationFontChange) {
        refreshIcons();
        m_list->viewport()->update();
    }
}

bool JobsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a focused card opens it, as a click does.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
            openDetail(m_list->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------
// Slots

void JobsScreen::rebuild()
{
    m_model->setLists(m_providers.jobListProvider(), m_providers.clientListProvider(),
                      m_providers.propertyListProvider(), m_providers.cleanerListProvider(), m_filter);
    m_stack->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget*>(m_list) : m_empty);
}

void JobsScreen::showFilterMenu()
{
    QList<ValueEntry> entries{{QStringLiteral("All"), QStringLiteral("all")}};
    for (const JobStatus status : enumValues<JobStatus>())
        entries.append({statusName(status), statusName(status)});
    popupMenu(QStringLiteral("jobsFilterMenu"), QStringLiteral("Filter by status"), entries,
              m_filterButton->mapToGlobal(QPoint(0, m_filterButton->height())),
              [this](const QVariant& value) { setStatusFilter(enumFromName<JobStatus>(value.toString())); });
}

void JobsScreen::showAssignMenu(const QModelIndex& index, const QPoint& globalPos)
{
    const QString jobId = index.data(JobListModel::JobIdRole).toString();
    QList<ValueEntry> entries;
    for (const CleanerPtr& cleaner : activeCleaners(m_providers.cleanerListProvider().state()))
        entries.append({cleanerMenuName(*cleaner), cleaner->id});
    popupMenu(
        QStringLiteral("jobAssignMenu"), QStringLiteral("Assign cleaner"), entries, globalPos,
        [this, jobId](const QVariant& value) { m_providers.jobListProvider().assignCleaner(jobId, value.toString()); });
}

void JobsScreen::showStatusMenu(const QModelIndex& index, const QPoint& globalPos)
{
    const QString jobId = index.data(JobListModel::JobIdRole).toString();
    QList<ValueEntry> entries;
    for (const JobStatus status : enumValues<JobStatus>())
        entries.append({statusName(status), statusName(status)});
    popupMenu(QStringLiteral("jobStatusMenu"), QStringLiteral("Change status"), entries, globalPos,
              [this, jobId](const QVariant& value) {
                  if (const auto status = enumFromName<JobStatus>(value.toString()))
                      guarded(QStringLiteral("Status change failed: "),
                              [&] { m_providers.jobListProvider().updateStatus(jobId, *status); });
              });
}

void JobsScreen::openDetail(const QModelIndex& index)
{
    const QString jobId = index.data(JobListModel::JobIdRole).toString();
    JobDetailScreen::open(m_providers, m_navigator, jobId);
}

void JobsScreen::showAddDialog()
{
    auto& clients = m_providers.clientListProvider();
    if (clients.state().empty()) {
        showMessage(QStringLiteral("Add a client first"));
        return;
    }
    auto* dialog = new AddJobDialog(
        clients.state(), m_providers.propertyListProvider().state(),
        [this](const NewJob& job) {
            m_providers.jobListProvider().add(job.clientId, job.propertyId, job.scheduledDate, job.scheduledTime,
                                              job.serviceType, job.estimatedHours);
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// ---------------------------------------------------------------------------------------------------
// Helpers

void JobsScreen::showMessage(const QString& text)
{
    // The add button moves up while the bar is shown, so the bar never covers it.
    m_bar = MessageBar::show(this, text);
    if (m_bar)
        connect(m_bar, &MessageBar::closed, this, [this] { QTimer::singleShot(0, this, &JobsScreen::placeAddButton); });
    placeAddButton();
}

void JobsScreen::placeAddButton()
{
    const int size = scaledPixels(56);
    const int margin = scaledPixels(16);
    int bottom = height() - margin;
    if (m_bar && m_bar->isVisible()) {
        const int barTop = mapFrom(m_bar->parentWidget(), m_bar->geometry().topLeft()).y();
        bottom = std::min(bottom, barTop - scaledPixels(8));
    }
    m_addButton->setFixedSize(size, size);
    m_addButton->move(width() - size - margin, bottom - size);
    m_addButton->raise();
}

void JobsScreen::refreshIcons()
{
    const int size = scaledPixels(24);
    m_filterButton->setIcon(icons::icon(u"filter_list", roleColor(ColorRole::text)));
    m_filterButton->setIconSize(QSize(size, size));
    // The theme's colour for icons on accent: black in dark themes, white in light ones.
    const QColor accent = roleColor(ColorRole::accent);
    const QColor onAccent = QApplication::palette().color(QPalette::HighlightedText);
    m_addButton->setIcon(icons::icon(u"add", onAccent));
    m_addButton->setIconSize(QSize(size, size));
    m_addButton->setStyleSheet(QStringLiteral("QToolButton#addJobButton { background: %1; border: none; "
                                              "border-radius: %2px; }")
                                   .arg(accent.name(QColor::HexArgb))
                                   .arg(scaledPixels(16)));
    placeAddButton();
}

void JobsScreen::guarded(const QString& failurePrefix, const std::function<void()>& change)
{
    // A change the store refuses (a job deleted meanwhile by a sync, a failed write) is reported here
    // instead of escaping into the event loop.
    try {
        change();
    } catch (const std::exception& error) {
        showMessage(failurePrefix + QString::fromUtf8(error.what()));
    }
}

void JobsScreen::popupMenu(const QString& objectName, const QString& accessibleName, const QList<ValueEntry>& entries,
                           const QPoint& globalPos, std::function<void(const QVariant&)> chosen)
{
    // One menu of a kind at a time; it deletes itself once closed.
    if (auto* old = findChild<ValueMenu*>(objectName, Qt::FindDirectChildrenOnly)) {
        old->setObjectName(QString());
        old->close();
    }
    auto* menu = new ValueMenu(this);
    menu->setObjectName(objectName);
    menu->setAccessibleName(accessibleName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addValues(entries);
    connect(menu, &ValueMenu::valueChosen, this, std::move(chosen));
    menu->QMenu::popup(globalPos);
}

} // namespace brightwick
