/*
 * Shows a month, two weeks or one week of days as a grid, under a header that turns pages and
 * switches the layout. The model derives a first day and a number of whole weeks from the focused
 * day and the layout, and maps cells to days by counting from that first day. The grid only asks
 * for a day or a page by signal; the view checks the request against the range and carries it out.
 * showPage() then updates the model, the keyboard cursor, the height and the header in that order,
 * because the later steps read the model.
 */
#include "ui/widgets/calendar_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/kit_colors.h"
#include "core/time/date_format.h"
#include "ui/widgets/choice_controls.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr metrics::Length kCellHeight{48};
constexpr metrics::Length kDayCircle{34};
constexpr metrics::Length kDotSize{6};
constexpr metrics::Length kDotSpace{1}; // either side of a dot, and below the row of dots
constexpr int kDaysPerWeek = 7;

// Days back from `day` to the first day of its week.
int daysSinceWeekStart(QDate day)
{
    // Qt counts Monday as 1 and Sunday as 7. In a week that starts on Sunday, a Wednesday gives (3
    // - 7 + 7) % 7 = 3; without the added seven the remainder could be negative.
    return (day.dayOfWeek() - kFirstDayOfWeek + kDaysPerWeek) % kDaysPerWeek;
}

// A run of whole weeks. Its last day is inclusive: five weeks end 34 days after the first. The
// default value, with an invalid first day and no weeks, stands for an empty page.
struct PageSpan {
    QDate first;
    int weeks = 0;
    QDate last() const { return first.addDays(static_cast<qint64>(weeks) * kDaysPerWeek - 1); }
};

PageSpan pageSpan(QDate focused, CalendarLayout layout)
{
    if (!focused.isValid())
        return {};
    switch (layout) {
    case CalendarLayout::month: {
        const QDate firstOfMonth(focused.year(), focused.month(), 1);
        const int offset = daysSinceWeekStart(firstOfMonth);
        // Rounds up to whole weeks. With Sunday first, August 2025 starts on a Friday, so the
        // offset is 5 and (5 + 31 + 6) / 7 = 6 weeks, from July 27 to September 6. February 2026
        // starts on a Sunday and needs (0 + 28 + 6) / 7 = 4.
        return {firstOfMonth.addDays(-offset), (offset + firstOfMonth.daysInMonth() + kDaysPerWeek - 1) / kDaysPerWeek};
    }
    // The focused day's week is the first of the two, so the second row looks ahead.
    case CalendarLayout::twoWeeks:
        return {focused.addDays(-daysSinceWeekStart(focused)), 2};
    case CalendarLayout::week:
        return {focused.addDays(-daysSinceWeekStart(focused)), 1};
    }
    return {};
}

QString layoutName(CalendarLayout layout)
{
    switch (layout) {
    case CalendarLayout::month:
        return QStringLiteral("month");
    case CalendarLayout::twoWeeks:
        return QStringLiteral("two weeks");
    case CalendarLayout::week:
        return QStringLiteral("week");
    }
    return {};
}

// Centres the circle in what the dots leave of the cell. In a 48 by 48 cell with 8 pixels for the
// dots, the size is min(34, 48, 48 - 16) = 32 and the centre lies 20 down, so the circle covers 4
// to 36 and the dots start at 41.
QRect dayCircleRect(const QRect& cell)
{
    const int dotsArea = kDotSize.px() + 2 * kDotSpace.px();
    const int size = std::min({kDayCircle.px(), cell.width(), std::max(1, cell.height() - 2 * dotsArea)});
    const int centerY = cell.top() + (cell.height() - dotsArea) / 2;
    // center() rounds down in a cell of even width, hence the added pixel: 23 - 16 + 1 = 8 leaves
    // 8 on both sides of a circle of 32.
    return {cell.center().x() - size / 2 + 1, centerY - size / 2, size, size};
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// CalendarDayModel

CalendarDayModel::CalendarDayModel(QObject* parent) : QAbstractTableModel(parent) {}

int CalendarDayModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_weeks;
}

int CalendarDayModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kDaysPerWeek;
}

// Row 1, column 2 is nine days after the first shown day. An index from another model gives an
// invalid date rather than a wrong day.
QDate CalendarDayModel::dayAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || !m_first.isValid())
        return {};
    return m_first.addDays(static_cast<qint64>(index.row()) * kDaysPerWeek + index.column());
}

// The reverse of dayAt(): an offset of nine days gives row 1, column 2. Callers take the invalid
// index as the sign that a day is not on the page.
QModelIndex CalendarDayModel::indexOf(QDate day) const
{
    if (!day.isValid() || !m_first.isValid() || day < m_first || day > lastShownDay())
        return {};
    const qint64 offset = m_first.daysTo(day);
    return index(static_cast<int>(offset / kDaysPerWeek), static_cast<int>(offset % kDaysPerWeek));
}

// Both limits are inclusive, and an invalid limit leaves its side open. An invalid day is never in
// range.
bool CalendarDayModel::inRange(QDate day) const
{
    return day.isValid() && (!m_rangeFirst.isValid() || day >= m_rangeFirst) &&
           (!m_rangeLast.isValid() || day <= m_rangeLast);
}

// Painting asks for a day's markers again and again, so the source's answer is kept, an empty one
// too, until the page changes or the markers are refreshed.
DayMarkers CalendarDayModel::markers(QDate day) const
{
    if (!m_markers)
        return {};
    const auto cached = m_markerCache.constFind(day);
    if (cached != m_markerCache.cend())
        return *cached;
    return *m_markerCache.insert(day, m_markers(day));
}

QVariant CalendarDayModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QDate day = dayAt(index);
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(day.day());
    case Qt::AccessibleTextRole: {
        QString text =
            DateFormat::format(skeleton::yMMMMEEEEd, DateTime::fromLocal(day.year(), day.month(), day.day()));
        if (day == m_today)
            text += QStringLiteral(", today");
        if (day == m_selected)
            text += QStringLiteral(", selected");
        if (!inRange(day))
            text += QStringLiteral(", not available");
        const DayMarkers marks = markers(day);
        if (!marks.description.isEmpty())
            text += QStringLiteral(", ") + marks.description;
        return text;
    }
    case DateRole:
        return day;
    case InFocusedMonthRole:
        // Compares with the focused day's month, so a week that spans two months shows the days of
        // the other one muted.
        return day.month() == m_focused.month() && day.year() == m_focused.year();
    case TodayRole:
        return day == m_today;
    case SelectedRole:
        return day == m_selected;
    case InRangeRole:
        return inRange(day);
    case DotsRole: {
        QVariantList dots;
        const DayMarkers marks = markers(day);
        // Only the dots are capped; CountRole reports the source's own count.
        for (qsizetype i = 0; i < marks.dots.size() && i < kMaxDots; ++i)
            dots.append(static_cast<int>(marks.dots[i]));
        return dots;
    }
    case CountRole:
        return markers(day).count;
    default:
        return {};
    }
}

Qt::ItemFlags CalendarDayModel::flags(const QModelIndex& index) const
{
    // Cells are not selectable for Qt: the chosen day lives in m_selected, so it outlasts a change
    // of page, which would clear a view's selection.
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Days outside the range stay enabled for the keyboard cursor; choosing them does nothing.
    return Qt::ItemIsEnabled;
}

// Moves the page to hold the focused day. An invalid day leaves a page without weeks.
void CalendarDayModel::setPage(QDate focused, CalendarLayout layout)
{
    const PageSpan span = pageSpan(focused, layout);
    const bool sameDays = span.first == m_first && span.weeks == m_weeks;
    const bool sameMonth = focused.month() == m_focused.month() && focused.year() == m_focused.year();
    m_layout = layout;
    // A reset would drop the view's current cell, so moving within the same page skips it. The
    // month is compared as well: going from January 31 to February 1 in one week keeps the days
    // but changes which of them are muted.
    if (sameDays && sameMonth) {
        m_focused = focused;
        return;
    }
    // The first day and the number of weeks change together inside the reset, so that the view
    // does not read one with the old value of the other.
    beginResetModel();
    m_markerCache.clear();
    m_focused = focused;
    m_first = span.first;
    m_weeks = span.weeks;
    endResetModel();
}

// A day outside the page has no cell to repaint, and an invalid day none either.
void CalendarDayModel::announce(QDate day)
{
    const QModelIndex at = indexOf(day);
    if (at.isValid())
        Q_EMIT dataChanged(at, at);
}

void CalendarDayModel::setSelectedDay(QDate day)
{
    if (day == m_selected)
        return;
    // The day that loses the mark needs repainting as much as the one that gains it. An invalid
    // new day clears the selection.
    const QDate old = m_selected;
    m_selected = day;
    announce(old);
    announce(day);
}

void CalendarDayModel::setToday(QDate day)
{
    if (day == m_today)
        return;
    const QDate old = m_today;
    m_today = day;
    announce(old);
    announce(day);
}

void CalendarDayModel::setRange(QDate first, QDate last)
{
    if (first == m_rangeFirst && last == m_rangeLast)
        return;
    m_rangeFirst = first;
    m_rangeLast = last;
    // A new limit can change the state of any cell, so the whole page is announced, with no roles
    // named, which stands for all of them.
    if (m_weeks > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_weeks - 1, kDaysPerWeek - 1));
}

void CalendarDayModel::setMarkerSource(std::function<DayMarkers(QDate)> source)
{
    m_markers = std::move(source);
    m_markerCache.clear();
    refreshMarkers();
}

// Has to be called when the data behind the source changes: until then the cache gives the old
// answers. The source itself is asked again when a view reads the cells.
void CalendarDayModel::refreshMarkers()
{
    m_markerCache.clear();
    if (m_weeks > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_weeks - 1, kDaysPerWeek - 1), {DotsRole, CountRole});
}

// ---------------------------------------------------------------------------------------------------
// CalendarDayDelegate

CalendarDayDelegate::CalendarDayDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

int CalendarDayDelegate::cellHeight()
{
    return kCellHeight.px();
}

QSize CalendarDayDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {kCellHeight.px(), kCellHeight.px()};
}

// Places the dots side by side, centred at the bottom of the cell. Two dots in a cell 48 wide take
// slots of 6 + 2 = 8, so they start at (48 - 16) / 2 + 1 = 17 and at 25. A count out of bounds is
// clamped.
QList<QRect> CalendarDayDelegate::dotRects(const QRect& cell, int count)
{
    QList<QRect> out;
    count = std::clamp(count, 0, CalendarDayModel::kMaxDots);
    const int dot = kDotSize.px();
    const int space = kDotSpace.px();
    const int slot = dot + 2 * space;
    const int left = cell.left() + (cell.width() - count * slot) / 2 + space;
    const int top = cell.bottom() + 1 - space - dot;
    for (int i = 0; i < count; ++i)
        out.append(QRect(left + i * slot, top, dot, dot));
    return out;
}

void CalendarDayDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const TallowThemeExtension colors = currentTallowColors();
    const QRect cell = option.rect;
    const QRect circle = dayCircleRect(cell);
    const bool selected = index.data(CalendarDayModel::SelectedRole).toBool();
    const bool today = index.data(CalendarDayModel::TodayRole).toBool();
    const bool inRange = index.data(CalendarDayModel::InRangeRole).toBool();
    const bool inMonth = index.data(CalendarDayModel::InFocusedMonthRole).toBool();

    // The filled circle of the selected day replaces both today's outline and the hover tint. For
    // other days these two can be drawn over each other.
    if (selected) {
        paintPanel(*painter, circle, {roleColor(ColorRole::accent), Qt::transparent, metrics::pillRadius});
    } else {
        if (today)
            paintPanel(*painter, circle,
                       {roleColor(ColorRole::accent, 0.15), roleColor(ColorRole::accent), metrics::pillRadius});
        if (inRange && (option.state & QStyle::State_MouseOver))
            paintPanel(*painter, circle, {roleColor(ColorRole::text, 0.08), Qt::transparent, metrics::pillRadius});
    }
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The cell with the cursor gets a ring only when the view should show one, so keyboard focus
    // and the selected day remain separate marks.
    if ((option.state & QStyle::State_HasFocus) && view && showsFocusRing(view)) {
        const int ring = metrics::xxs.px(); // the ring stands just outside the day's circle
        paintFocusRing(*painter, circle.adjusted(-ring, -ring, ring, ring), metrics::pillRadius);
    }

    QFont font = styleFont(TextStyle::bodyMedium);
    QColor pen = roleColor(ColorRole::text);
    // The first match decides: selected, then out of range, then another month, then today. Today
    // out of range is therefore struck through and not bold, though it keeps its outline.
    if (selected) {
        pen = kitColor(onAccent(colors));
        font.setWeight(QFont::DemiBold);
    } else if (!inRange) {
        pen = roleColor(ColorRole::textMuted, 0.45);
        font.setStrikeOut(true);
    } else if (!inMonth) {
        pen = roleColor(ColorRole::textMuted);
    } else if (today) {
        font.setWeight(QFont::DemiBold);
    }
    painter->setFont(font);
    painter->setPen(pen);
    painter->drawText(circle, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());

    const QVariantList dots = index.data(CalendarDayModel::DotsRole).toList();
    // dotRects() gives at most as many rectangles as there are dots, so the index below stays
    // inside both lists.
    const QList<QRect> rects = dotRects(cell, static_cast<int>(dots.size()));
    painter->setPen(Qt::NoPen);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        painter->setBrush(kitColor(iconOnSurface(colors, static_cast<ColorRole>(dots[i].toInt()))));
        painter->drawEllipse(rects[i]);
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------------
// CalendarGrid

CalendarGrid::CalendarGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("calendarGrid"));
    setAccessibleName(QStringLiteral("Days"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Columns share the width, while rows keep the height that fitHeight() sets. The grid is made
    // exactly as tall as its rows, so both scroll bars can stay off.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Otherwise the style's own minimum could make rows taller than the height asked for.
    verticalHeader()->setMinimumSectionSize(1);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Tab leaves the grid for the next control instead of walking through the days.
    setTabKeyNavigation(false);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

// Arrows are not left to the table, which would stop at the edge of the page: Left on the first
// cell asks for the day before, and the view turns the page to it. Keys with Ctrl, Alt or Meta go
// to the base class.
void CalendarGrid::keyPressEvent(QKeyEvent* event)
{
    auto* days = qobject_cast<CalendarDayModel*>(model());
    if (!days || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Without a current cell the keys count from the selected day, and without that from the
    // focused day.
    QDate at = days->dayAt(currentIndex());
    if (!at.isValid())
        at = days->selectedDay().isValid() ? days->selectedDay() : days->focusedDay();
    switch (event->key()) {
    case Qt::Key_Left:
        // Nothing is checked here: selectDay() refuses a day outside the range, so the cursor then
        // stays where it is. An arrow chooses the day at once, just as a click does.
        Q_EMIT dayActivated(at.addDays(-1));
        break;
    case Qt::Key_Right:
        Q_EMIT dayActivated(at.addDays(1));
        break;
    case Qt::Key_Up:
        Q_EMIT dayActivated(at.addDays(-kDaysPerWeek));
        break;
    case Qt::Key_Down:
        Q_EMIT dayActivated(at.addDays(kDaysPerWeek));
        break;
    case Qt::Key_Home:
        Q_EMIT dayActivated(days->firstShownDay());
        break;
    case Qt::Key_End:
        Q_EMIT dayActivated(days->lastShownDay());
        break;
    case Qt::Key_PageUp:
        Q_EMIT pageRequested(-1);
        break;
    case Qt::Key_PageDown:
        Q_EMIT pageRequested(1);
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Space:
        Q_EMIT dayActivated(at);
        break;
    default:
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---------------------------------------------------------------------------------------------------
// CalendarView

CalendarView::CalendarView(QWidget* parent)
    : QWidget(parent), m_model(new CalendarDayModel(this)), m_grid(new CalendarGrid),
      m_title(new ThemedLabel(QString(), TextStyle::titleMedium)), m_previous(new QToolButton), m_next(new QToolButton),
      m_layoutControl(new SegmentedControl)
{
    setObjectName(QStringLiteral("calendarView"));
    setAccessibleName(QStringLiteral("Calendar"));
    // The height is not stretched by a parent layout; it follows the rows through fitHeight().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    metrics::setLayoutMetrics(column, metrics::Insets::symmetric(metrics::l, metrics::none), metrics::xs);

    // Header: the page's title, the paging buttons, the layout choice.
    auto* header = new QHBoxLayout;
    metrics::setLayoutSpacing(header, metrics::xs);
    m_title->setObjectName(QStringLiteral("calendarTitle"));
    header->addWidget(m_title);
    for (QToolButton* button : {m_previous, m_next}) {
        button->setAutoRaise(true);
        button->setIconSize(metrics::icon.size());
        header->addWidget(button);
    }
    m_previous->setObjectName(QStringLiteral("calendarPrevious"));
    m_next->setObjectName(QStringLiteral("calendarNext"));
    header->addStretch(1);
    m_layoutControl->setObjectName(QStringLiteral("calendarLayout"));
    m_layoutControl->setAccessibleName(QStringLiteral("Calendar layout"));
    // Each segment carries its layout's number, which the handler of currentChanged casts back.
    m_layoutControl->addSegment(QStringLiteral("Month"), static_cast<int>(CalendarLayout::month));
    m_layoutControl->addSegment(QStringLiteral("2 weeks"), static_cast<int>(CalendarLayout::twoWeeks));
    m_layoutControl->addSegment(QStringLiteral("Week"), static_cast<int>(CalendarLayout::week));
    header->addWidget(m_layoutControl);
    column->addLayout(header);

    // Weekday names from the first day of the week ("E": Sun, Mon, ...); 2025-01-05 is a Sunday.
    auto* weekdays = new QHBoxLayout;
    metrics::setLayoutSpacing(weekdays, metrics::none);
    for (int i = 0; i < kDaysPerWeek; ++i) {
        auto* name = new ThemedLabel(
            DateFormat::format(skeleton::E, DateTime::fromLocal(2025, 1, 5 + (i + kFirstDayOfWeek) % kDaysPerWeek)),
            TextStyle::labelMedium, ColorRole::textMuted);
        name->setObjectName(QStringLiteral("calendarWeekday"));
        name->setAlignment(Qt::AlignCenter);
        weekdays->addWidget(name, 1);
        m_weekdays.append(name);
    }
    column->addLayout(weekdays);

    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new CalendarDayDelegate(m_grid));
    column->addWidget(m_grid);

    // Follows the layout calls above, since tab order needs widgets that share a window.
    setTabOrder(m_previous, m_next);
    setTabOrder(m_next, m_layoutControl);
    setTabOrder(m_layoutControl, m_grid);

    connect(m_previous, &QToolButton::clicked, this, [this] { page(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { page(1); });
    connect(m_grid, &CalendarGrid::pageRequested, this, [this](int step) { page(step); });
    connect(m_grid, &CalendarGrid::dayActivated, this, [this](QDate day) { selectDay(day); });
    connect(m_grid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { selectDay(m_model->dayAt(index)); });
    connect(m_layoutControl, &SegmentedControl::currentChanged, this, [this] {
        const auto layout = static_cast<CalendarLayout>(m_layoutControl->currentValue().toInt());
        // setCalendarLayout() also moves the control, after the model has its layout. Stopping
        // here keeps calendarLayoutChanged for choices made in the control.
        if (layout == m_model->layout())
            return;
        setCalendarLayout(layout);
        Q_EMIT calendarLayoutChanged(layout);
    });

    refreshIcons();
    showPage(QDate::currentDate());
}

QString CalendarView::title() const
{
    return m_title->text();
}

// Does not move the page, even when it now lies outside the range; only the paging buttons are set
// again.
void CalendarView::setRange(QDate first, QDate last)
{
    m_model->setRange(first, last);
    updateHeader();
}

void CalendarView::setToday(QDate day)
{
    m_model->setToday(day);
}

void CalendarView::setFocusedDay(QDate day)
{
    showPage(day);
}

// Neither turns the page nor emits a signal, and does not check the range. A day off the page is
// remembered and gets its mark once its page is shown.
void CalendarView::setSelectedDay(QDate day)
{
    m_model->setSelectedDay(day);
    const QModelIndex at = m_model->indexOf(day);
    if (at.isValid())
        m_grid->setCurrentIndex(at);
}

void CalendarView::setCalendarLayout(CalendarLayout layout)
{
    if (layout != m_model->layout()) {
        // The new page shows the selected day when the old page showed it, else the focused day.
        const QDate selected = m_model->selectedDay();
        const bool selectedShown = m_model->indexOf(selected).isValid();
        // From a month focused on the 1st with the 20th selected, the week layout opens at the
        // week of the 20th. The month layout keeps the focused day.
        const QDate focused = selectedShown && layout != CalendarLayout::month ? selected : m_model->focusedDay();
        // Must come before showPage(), which passes on the layout it finds in the model.
        m_model->setPage(focused, layout);
        showPage(focused);
    }
    m_layoutControl->setCurrentValue(static_cast<int>(layout)); // no signal: the model has the layout already
}

void CalendarView::setMarkerSource(std::function<DayMarkers(QDate)> source)
{
    m_model->setMarkerSource(std::move(source));
}

void CalendarView::refreshMarkers()
{
    m_model->refreshMarkers();
}

// Moves by whole pages, back for a negative step, and returns false when nothing moved because the
// step is zero or the target page lies outside the range.
bool CalendarView::page(int step)
{
    if (step == 0)
        return false;
    const QDate focused = m_model->focusedDay();
    QDate target;
    switch (m_model->layout()) {
    case CalendarLayout::month: {
        // Goes through the 1st because addMonths() shortens days that a month lacks: January 31
        // would become February 28 and then March 28.
        const QDate month = QDate(focused.year(), focused.month(), 1).addMonths(step);
        target = month;
        break;
    }
    case CalendarLayout::twoWeeks:
        target = focused.addDays(static_cast<qint64>(step) * 14);
        break;
    case CalendarLayout::week:
        target = focused.addDays(static_cast<qint64>(step) * kDaysPerWeek);
        break;
    }
    const PageSpan span = pageSpan(target, m_model->layout());
    const QDate first = m_model->rangeFirst();
    const QDate last = m_model->rangeLast();
    // One shared day is enough to allow the page. The focused day is then pulled into the range:
    // with a range from March 10, paging to March focuses the 10th and not the 1st.
    if ((last.isValid() && span.first > last) || (first.isValid() && span.last() < first))
        return false;
    if (first.isValid() && target < first)
        target = first;
    if (last.isValid() && target > last)
        target = last;
    showPage(target);
    Q_EMIT pageChanged(target);
    return true;
}

// A day on another page turns to it without pageChanged; only daySelected is emitted. A day
// outside the range changes nothing.
bool CalendarView::selectDay(QDate day)
{
    if (!m_model->inRange(day))
        return false;
    // Comes before showPage(), which puts the cursor on the selected day and would otherwise find
    // the old one.
    m_model->setSelectedDay(day);
    showPage(day);
    Q_EMIT daySelected(day);
    return true;
}

void CalendarView::showPage(QDate focused)
{
    if (!focused.isValid())
        return;
    // A reset in here clears the grid's current cell and may change the number of rows, so the
    // cursor and the height are set after it.
    m_model->setPage(focused, m_model->layout());
    // The keyboard cursor: the selected day when it is shown, else the focused day.
    const QModelIndex selected = m_model->indexOf(m_model->selectedDay());
    m_grid->setCurrentIndex(selected.isValid() ? selected : m_model->indexOf(focused));
    fitHeight();
    updateHeader();
}

void CalendarView::updateHeader()
{
    const QDate focused = m_model->focusedDay();
    if (focused.isValid())
        m_title->setText(
            DateFormat::format(skeleton::yMMMM, DateTime::fromLocal(focused.year(), focused.month(), focused.day())));
    const QString unit = layoutName(m_model->layout());
    m_previous->setToolTip(QStringLiteral("Previous ") + unit);
    m_previous->setAccessibleName(m_previous->toolTip());
    m_next->setToolTip(QStringLiteral("Next ") + unit);
    m_next->setAccessibleName(m_next->toolTip());
    const PageSpan span = pageSpan(focused, m_model->layout());
    const QDate first = m_model->rangeFirst();
    const QDate last = m_model->rangeLast();
    // A button works while the range goes on beyond the shown days. With a range from August 10
    // and a page that starts on July 27, there is nothing earlier to reach, so Previous is off.
    m_previous->setEnabled(!first.isValid() || span.first > first);
    m_next->setEnabled(!last.isValid() || span.last() < last);
}

// Six weeks of cells 48 high make a grid of 288, one week 48. An empty model still gets the height
// of one row.
void CalendarView::fitHeight()
{
    const int cell = CalendarDayDelegate::cellHeight();
    m_grid->verticalHeader()->setDefaultSectionSize(cell);
    m_grid->setFixedHeight(cell * std::max(1, m_model->rowCount()));
}

// The colour is fixed when an icon is made, so a new theme needs new icons.
void CalendarView::refreshIcons()
{
    m_previous->setIcon(icons::icon(u"chevron_left", roleColor(ColorRole::text)));
    m_next->setIcon(icons::icon(u"chevron_right", roleColor(ColorRole::text)));
}

void CalendarView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange) {
        // Pixel sizes are read again along with the colours. The model has not changed and so
        // announces nothing, which is why the cells are repainted by hand.
        refreshIcons();
        fitHeight();
        m_grid->viewport()->update();
    }
}

} // namespace brightwick
