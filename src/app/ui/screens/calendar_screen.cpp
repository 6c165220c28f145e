/*
 * Shows the jobs on a calendar and the chosen day's jobs as painted cards below it. A change of
 * the job, client or property list runs rebuild(), which renews the day index if the job list's
 * generation moved, then the markers and the selected day's cards. Picking a day only refills the
 * cards: showSelectedDay() takes the day's jobs through the index, hands them to the model and
 * switches between list and empty page. The delegate draws from the model's roles, which look
 * names up on request. The index holds positions in the job list, so the two must match when read
 * together.
 */
#include "ui/screens/calendar_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/kit_colors.h"
#include "core/time/date_format.h"
#include "providers/providers.h"
#include "ui/screens/calendar/no_jobs_view.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/day_watch.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/status_chip.h"
#include "ui/widgets/theme_text.h"
#include "views/record_names.h"

namespace brightwick {

namespace {

constexpr metrics::Length kStatusBarWidth{4};
// Also the least height of a card's content: sizeHint() goes no lower, so the bar fits beside
// small text.
constexpr metrics::Length kStatusBarHeight{56};
constexpr metrics::Length kLineGap = metrics::xxs;

QRect innerRect(const QRect& card)
{
    return card.marginsRemoved(metrics::cardInner.px());
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// DayJobListModel

DayJobListModel::DayJobListModel(QObject* parent) : RowListModel(parent) {}

void DayJobListModel::setJobs(std::vector<JobPtr> jobs, const ClientListNotifier& clients,
                              const PropertyListNotifier& properties)
{
    // Only the addresses are kept, without ownership: both notifiers must outlive the model,
    // because data() reads them whenever a view asks.
    m_clients = &clients;
    m_properties = &properties;
    std::vector<DayJobRow> rows;
    rows.reserve(jobs.size());
    for (JobPtr& job : jobs)
        rows.push_back({std::move(job)});
    // A reset makes views read each row again by itself, so only an in-place update needs the
    // signal below. With no rows, rowCount() - 1 would be -1, which is no valid index.
    const RowUpdate update = setRows(std::move(rows));
    // Names are looked up when painted: a new client or property list may change any card.
    if (!update.reset && rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

// Null when rowAt() finds no such row.
JobPtr DayJobListModel::jobAt(int row) const
{
    const DayJobRow* found = rowAt(row);
    return found ? found->job : nullptr;
}

QVariant DayJobListModel::data(const QModelIndex& index, int role) const
{
    // Turns away invalid indexes and those of another model, so the row looked up next exists and
    // can be dereferenced unchecked. Its job must not be null either.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Job& job = *rowAt(index.row())->job;
    // m_clients is null until the first setJobs(); a missing list and a client that is gone both
    // end in the "unknown" name. The raw pointer is used within this one expression only.
    const auto clientName = [&] {
        return clientNameOrUnknownClient(m_clients ? m_clients->find(job.clientId).get() : nullptr);
    };
    // The local pointer holds the property while its name is copied. An empty result makes the
    // card and the accessible text leave the property out.
    const auto propertyName = [&] {
        const PropertyPtr property = m_properties ? m_properties->find(job.propertyId) : nullptr;
        return property ? property->name : QString();
    };
    switch (role) {
    case Qt::DisplayRole:
        return clientName();
    case Qt::AccessibleTextRole: {
        QString text = clientName() + QStringLiteral(", ") + dayJobSubtitle(job);
        if (job.recurringJobId)
            text += QStringLiteral(", repeats");
        const QString property = propertyName();
        if (!property.isEmpty())
            text += QStringLiteral(", ") + property;
        // The explicit QString matters when Qt's string builder is enabled: the sum is then a
        // proxy type that QVariant can't be made from.
        return QString(text + QStringLiteral(", ") + enumLabel(job.status));
    }
    case Qt::AccessibleDescriptionRole:
        return QStringLiteral("Enter opens the job.");
    case JobIdRole:
        return job.id;
    case SubtitleRole:
        return dayJobSubtitle(job);
    case PropertyRole:
        return propertyName();
    case StatusRole:
        // Stored as int; the delegate's paint() casts it back to JobStatus.
        return static_cast<int>(job.status);
    case RecurringRole:
        return job.recurringJobId.has_value();
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------------
// DayJobCardDelegate

DayJobCardDelegate::DayJobCardDelegate(QObject* parent) : CardDelegate(parent) {}

QSize DayJobCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QFontMetrics title(styleFont(TextStyle::bodyMedium));
    const QFontMetrics small(styleFont(TextStyle::bodySmall));
    // Room for both small lines even when the property is missing, so a card's height doesn't
    // depend on its job. With a 20 px title, 16 px small lines and 2 px gaps the text takes 20 +
    // 32 + 4 = 56 px.
    const int text = title.height() + 2 * small.height() + 2 * kLineGap.px();
    const int content = std::max(text, kStatusBarHeight.px());
    const QMargins outer = metrics::cardOuter.px();
    const QMargins inner = metrics::cardInner.px();
    // Without a usable width in the option, the dialog content width stands in.
    return {option.rect.width() > 0 ? option.rect.width() : metrics::dialogContent.px(),
            content + inner.top() + inner.bottom() + outer.top() + outer.bottom()};
}

QRect DayJobCardDelegate::cardRect(const QRect& rowRect) const
{
    return rowRect.marginsRemoved(metrics::cardOuter.px());
}

// No separate parts inside the card: paint() draws the focus ring around the whole card for part
// 0.
QList<CardPart> DayJobCardDelegate::parts(const QRect&, const QModelIndex&) const
{
    return {};
}

void DayJobCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view's painter goes from row to row, so the font, pen and render hint set here are
    // undone by restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const TallowThemeExtension colors = currentTallowColors();
    const QRect card = cardRect(option.rect);
    paintPanel(*painter, card, {roleColor(ColorRole::surface), roleColor(ColorRole::border), metrics::cardRadius});
    if (option.state & QStyle::State_MouseOver)
        paintPanel(*painter, card, {roleColor(ColorRole::text, 0.04), Qt::transparent, metrics::cardRadius});
    if (focusedPart(option, index) == 0)
        paintFocusRing(*painter, card, metrics::cardRadius);

    const auto status = static_cast<JobStatus>(index.data(DayJobListModel::StatusRole).toInt());
    const ColorRole role = enumColor(status);
    const QRect inner = innerRect(card);

    // The status bar at the left, rounded at its ends.
    const QRect bar(inner.left(), inner.center().y() - kStatusBarHeight.px() / 2, kStatusBarWidth.px(),
                    kStatusBarHeight.px());
    paintPanel(*painter, bar, {kitColor(iconOnSurface(colors, role)), Qt::transparent, metrics::pillRadius});

    // The status chip at the right.
    const QString label = enumLabel(status);
    const QSize chip = StatusChip::chipSize(label);
    // QRect::right() is left + width - 1, hence the + 1. With an inner rect from x = 12 and 300
    // wide, right() is 311; an 80 px chip starts at 312 - 80 = 232 and covers 232 to 311.
    const QPoint chipAt(inner.right() + 1 - chip.width(), inner.center().y() - chip.height() / 2);
    StatusChip::paint(*painter, chipAt, label, role);

    // A visit of a recurring series: the repeat icon before the chip.
    int textRight = chipAt.x() - metrics::s.px();
    if (index.data(DayJobListModel::RecurringRole).toBool()) {
        const int size = metrics::iconSmall.px();
        const QRect repeat(textRight - size, inner.center().y() - size / 2, size, size);
        // Asks for the pixmap at the device's pixel ratio, so the icon stays sharp on scaled
        // displays.
        painter->drawPixmap(repeat, icons::pixmap(u"repeat", roleColor(ColorRole::textMuted), size,
                                                  painter->device()->devicePixelRatioF()));
        // The text gives way to the icon. For a chip at 232, a gap of 8 and an icon of 16, the
        // icon starts at 208 and the text must end by 200; without the icon it could run to 224.
        textRight = repeat.left() - metrics::s.px();
    }

    // The three lines between them.
    const int textLeft = bar.right() + 1 + metrics::m.px();
    // On a very narrow card the chip and icon can reach past the text's left edge; the width then
    // stays at 0 instead of going negative.
    const int width = std::max(0, textRight - textLeft);
    QFont titleFont = styleFont(TextStyle::bodyMedium);
    titleFont.setWeight(QFont::DemiBold);
    const QFont smallFont = styleFont(TextStyle::bodySmall);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics smallMetrics(smallFont);
    const QString property = index.data(DayJobListModel::PropertyRole).toString();
    // Counts the small lines to centre the block. With a 20 px title, 16 px lines and 2 px gaps it
    // is 20 + 2 * 18 = 56 px high, or 38 px without a property, so the shorter text still sits in
    // the middle.
    const int lines = property.isEmpty() ? 1 : 2;
    const int textHeight = titleMetrics.height() + lines * (smallMetrics.height() + kLineGap.px());
    int y = inner.center().y() - textHeight / 2;
    painter->setFont(titleFont);
    painter->setPen(roleColor(ColorRole::text));
    painter->drawText(QRect(textLeft, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    y += titleMetrics.height() + kLineGap.px();
    painter->setFont(smallFont);
    painter->setPen(roleColor(ColorRole::textMuted));
    for (const QString& line : {index.data(DayJobListModel::SubtitleRole).toString(), property}) {
        // A skipped line must not advance y, or it would leave a hole in the block.
        if (line.isEmpty())
            continue;
        painter->drawText(QRect(textLeft, y, width, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(line, Qt::ElideRight, width));
        y += smallMetrics.height() + kLineGap.px();
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------------
// CalendarScreen

CalendarScreen::CalendarScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_navigator(navigator), m_clock(seams.clockOrSystem()),
      m_todayButton(new QToolButton), m_calendar(new CalendarView),
      m_dayTitle(new ThemedLabel(QString(), TextStyle::bodyLarge, ColorRole::text)),
      m_dayCount(new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::textMuted)), m_stack(new QStackedWidget),
      m_dayList(new CardListView), m_noJobs(new NoJobsView), m_dayModel(new DayJobListModel(this)),
      m_dayWatch(new DayWatch(this, m_clock))
{
    setObjectName(QStringLiteral("calendarScreen"));
    setAccessibleName(QStringLiteral("Calendar"));
    // The widgets made in the initializer list have no parent yet. Adding them to this page's
    // layouts and stack gives them one, so Qt deletes them with the page.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Title bar: "Calendar" and "Go to today".
    auto* titleBar = new QHBoxLayout;
    metrics::setLayoutMetrics(titleBar, metrics::titleBar);
    auto* title = new ThemedLabel(QStringLiteral("Calendar"), TextStyle::titleLarge);
    title->setObjectName(QStringLiteral("calendarScreenTitle"));
    titleBar->addWidget(title, 1);
    titleBar->addWidget(makeSearchButton());
    m_todayButton->setObjectName(QStringLiteral("calendarTodayButton"));
    m_todayButton->setToolTip(QStringLiteral("Go to today"));
    m_todayButton->setAccessibleName(QStringLiteral("Go to today"));
    m_todayButton->setAutoRaise(true);
    m_todayButton->setIconSize(metrics::icon.size());
    titleBar->addWidget(m_todayButton);
    layout->addLayout(titleBar);

    layout->addWidget(m_calendar);

    // The selected day's header, a divider, then its jobs or the empty day.
    auto* dayHeader = new QHBoxLayout;
    metrics::setLayoutMetrics(dayHeader, metrics::Insets{metrics::l, metrics::m, metrics::l, metrics::s});
    m_dayTitle->setObjectName(QStringLiteral("calendarDayTitle"));
    m_dayTitle->setBold(true);
    m_dayCount->setObjectName(QStringLiteral("calendarDayCount"));
    dayHeader->addWidget(m_dayTitle, 1);
    dayHeader->addWidget(m_dayCount);
    layout->addLayout(dayHeader);
    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("calendarDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(metrics::outlineWidth.px());
    layout->addWidget(divider);

    m_stack->setObjectName(QStringLiteral("calendarDayStack"));
    m_dayList->setObjectName(QStringLiteral("calendarDayList"));
    m_dayList->setAccessibleName(QStringLiteral("Jobs of the day"));
    m_dayList->setModel(m_dayModel);
    // A view doesn't take ownership of its delegate, so the list is made its parent.
    m_dayList->setItemDelegate(new DayJobCardDelegate(m_dayList));
    m_stack->addWidget(m_dayList);
    m_stack->addWidget(m_noJobs);
    layout->addWidget(m_stack, 1);

    // Qt can chain only widgets of the same window, so this comes after the layouts have adopted
    // them.
    setTabOrder(m_todayButton, m_calendar->previousButton());
    setTabOrder(m_calendar->grid(), m_dayList);

    // Read once, so that today, the range and the first selection agree even if midnight passes
    // meanwhile.
    const DateTime now = m_clock();
    m_selected = now.date();
    m_calendar->setToday(m_selected);
    m_calendar->setRange(calendarFirstDay(now), calendarLastDay(now));
    m_calendar->setFocusedDay(m_selected);
    m_calendar->setSelectedDay(m_selected);
    m_calendar->setMarkerSource([this](QDate day) { return markersFor(day); });

    // Connected after the first selection is set, so setSelectedDay() above can't run selectDay()
    // while the page is half built.
    connect(m_todayButton, &QToolButton::clicked, this, &CalendarScreen::goToToday);
    connect(m_dayWatch, &DayWatch::dayChanged, this, &CalendarScreen::dayChanged);
    connect(m_calendar, &CalendarView::daySelected, this, &CalendarScreen::selectDay);
    connect(m_dayList, &CardListView::partActivated, this,
            [this](const QModelIndex& index, int, const QPoint&) { openJob(index); });
    // The three notifiers have different types, so the list's element type is spelled out as their
    // common base; plain deduction would fail.
    for (ListNotifier* notifier : std::initializer_list<ListNotifier*>{
             &m_providers.jobListProvider(), &m_providers.clientListProvider(), &m_providers.propertyListProvider()})
        connect(notifier, &ListNotifier::changed, this, &CalendarScreen::rebuild);

    refreshIcons();
    // The first run builds the index, which is empty until now, fills the day's list and arms the
    // day watch.
    rebuild();
}

QString CalendarScreen::dayTitle() const
{
    return m_dayTitle->text();
}

QString CalendarScreen::dayCountText() const
{
    return m_dayCount->text();
}

DayMarkers CalendarScreen::markersFor(QDate day) const
{
    DayMarkers markers;
    const auto& jobs = m_providers.jobListProvider().state();
    const std::vector<int> positions = m_index.positions(day);
    for (const int position : positions) {
        // Dots stop at the limit while the count below covers the whole day: with a limit of
        // three, five jobs give three dots and a count of 5.
        if (markers.dots.size() == CalendarDayModel::kMaxDots)
            break;
        // The index is renewed only in rebuild(), so if the calendar asks between a list change
        // and that call, a position may lie past the end of a shortened list.
        if (position < static_cast<int>(jobs.size()))
            markers.dots.append(enumColor(jobs[static_cast<std::size_t>(position)]->status));
    }
    markers.count = static_cast<int>(positions.size());
    if (markers.count > 0)
        markers.description = dayJobCountText(markers.count);
    return markers;
}

void CalendarScreen::goToToday()
{
    const DateTime now = m_clock();
    m_calendar->setToday(now.date());
    m_calendar->setRange(calendarFirstDay(now), calendarLastDay(now));
    m_calendar->setFocusedDay(now.date());
    m_calendar->setSelectedDay(now.date());
    m_selected = now.date();
    // Called directly, so the cards are right whether or not the calendar reported the selection
    // through daySelected.
    showSelectedDay();
}

void CalendarScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The button's icon carries the colour it was made with and must be made again. The cards take
    // their colours while painting, so a repaint is enough.
    if (event->type() == QEvent::ThemeChange) {
        refreshIcons();
        m_dayList->viewport()->update();
    }
}

// ---------------------------------------------------------------------------------------------------
// Slots

void CalendarScreen::rebuild()
{
    // The day index follows the job list (it reads the list, so making it costs nothing); client and
    // property changes only rename cards.
    const JobListNotifier& jobs = m_providers.jobListProvider();
    // The flag covers the first run: a list still at generation 0 would equal the initial
    // m_indexedGeneration and the index would never be built.
    if (!m_indexed || jobs.generation() != m_indexedGeneration) {
        m_index = JobDayIndex(jobs.state());
        m_indexedGeneration = jobs.generation();
        m_indexed = true;
    }
    const DateTime now = m_clock();
    m_calendar->setToday(now.date());
    m_calendar->setRange(calendarFirstDay(now), calendarLastDay(now));
    // Must follow the index renewal, because markersFor() reads m_index.
    m_calendar->refreshMarkers();
    showSelectedDay();
    m_dayWatch->arm();
}

void CalendarScreen::dayChanged()
{
    // Taken before rebuild(), which arms the watch again.
    const QDate before = m_dayWatch->day();
    const QDate today = m_clock().date();
    // Only a selection on the old today moves. When the 5th turns into the 6th, a selected 5th
    // becomes the 6th, while a selected 9th stays. An invalid clock date moves nothing.
    if (m_selected == before && today.isValid() && today != before) {
        m_selected = today;
        m_calendar->setFocusedDay(m_selected);
        m_calendar->setSelectedDay(m_selected);
    }
    rebuild();
}

void CalendarScreen::showSelectedDay()
{
    const auto& jobs = m_providers.jobListProvider().state();
    std::vector<JobPtr> dayJobs = m_index.jobs(jobs, m_selected);
    // Counted before the vector is moved into the model, after which its content can't be relied
    // on.
    const int count = static_cast<int>(dayJobs.size());
    // Needs a valid m_selected; selectDay() and dayChanged() both keep invalid dates out of it.
    m_dayTitle->setText(DateFormat::format(
        skeleton::yMMMMd, DateTime::fromLocal(m_selected.year(), m_selected.month(), m_selected.day())));
    m_dayCount->setText(dayJobCountText(count));
    // Asked before the stack switches pages: hiding the list takes the focus from it, and the
    // check below would then miss it.
    const bool listHadFocus = m_dayList->hasFocus();
    m_dayModel->setJobs(std::move(dayJobs), m_providers.clientListProvider(), m_providers.propertyListProvider());
    // The cast gives both branches a common type; the two widget classes don't convert to each
    // other.
    m_stack->setCurrentWidget(count > 0 ? static_cast<QWidget*>(m_dayList) : m_noJobs);
    if (listHadFocus && count == 0)
        m_calendar->grid()->setFocus(Qt::OtherFocusReason); // the list went empty under the focus
}

void CalendarScreen::selectDay(QDate day)
{
    // An invalid day leaves the current selection and its cards as they are.
    if (!day.isValid())
        return;
    m_selected = day;
    showSelectedDay();
}

void CalendarScreen::openJob(const QModelIndex& index)
{
    // An invalid index yields an empty id, and no page is opened.
    const QString id = index.data(DayJobListModel::JobIdRole).toString();
    if (!id.isEmpty())
        JobDetailScreen::open(m_providers, m_navigator, id);
}

void CalendarScreen::refreshIcons()
{
    m_todayButton->setIcon(icons::icon(u"today", roleColor(ColorRole::text)));
}

} // namespace brightwick
