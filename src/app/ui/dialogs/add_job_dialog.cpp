/*
 * Builds the scheduling form and keeps the chosen client, property and day in members, while the
 * other values are read from their controls when the job is handed over. Choosing a client refills
 * the property combo and drops the earlier property. Changes of client, property or repeat
 * settings lead to refreshEnabled(), which decides whether the schedule button can be pressed.
 * startFromSeries() reuses the same form for an existing series: it is called after construction,
 * fills the controls in an order that depends on their signals, and from then on requires a
 * repeat.
 */
#include "ui/dialogs/add_job_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/time/date_format.h"
#include "ui/dialogs/repeat_fields.h"
#include "ui/widgets/form_dialog.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/picker_dialogs.h"
#include "ui/widgets/theme_text.h"
#include "views/calendar_views.h"

namespace brightwick {

namespace {

constexpr std::int64_t kDaySeconds = 86400;
// 365 × 86,400 = 31,536,000 seconds.
constexpr std::int64_t kPickerRangeSeconds = 365 * kDaySeconds;
constexpr int kHalfHoursMin = 1;  // 0.5 h
constexpr int kHalfHoursMax = 16; // 8 h
// 4 halves are 2.0 h, the same as the default in NewJob.
constexpr int kHalfHoursStart = 4;
constexpr int kMaxScrollHeight = 640; // taller dialogs scroll their column

} // namespace

// Controls are filled first and connected afterwards, so setting their starting values runs none
// of the slots. The calls at the end then bring the date text, the hours text and the button's
// state into line with those values.
AddJobDialog::AddJobDialog(std::vector<ClientPtr> clients, std::vector<PropertyPtr> properties, OnSave onSave,
                           QWidget* parent)
    : QDialog(parent), m_clients(std::move(clients)), m_properties(std::move(properties)), m_onSave(std::move(onSave)),
      m_scheduledDate(bookingInitialDate(DateTime::now())), m_client(new QComboBox), m_property(new QComboBox),
      m_serviceType(new QComboBox), m_date(new QPushButton), m_timeSlot(new QLineEdit),
      m_hours(new QSlider(Qt::Horizontal)), m_hoursValue(new QLabel),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))), m_schedule(new QPushButton(QStringLiteral("Schedule"))),
      m_repeatFields(new RepeatFields)
{
    setObjectName(QStringLiteral("addJobDialog"));
    QVBoxLayout* layout =
        formDialogLayout(this, QStringLiteral("Schedule Job"), QStringLiteral("addJobTitle"), metrics::l);

    // The inputs, in a scrolling column of the dialogs' content width. Every field has its caption above it,
    // always shown (a screen reader reads it as the field's name through the buddy), and an empty field says
    // what it waits for in its placeholder.
    auto* content = new QWidget;
    content->setFixedWidth(metrics::dialogContent.px());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(column, metrics::xs);

    m_client->setObjectName(QStringLiteral("addJobClient"));
    m_client->setAccessibleName(QStringLiteral("Client"));
    fillClientCombo(m_client, m_clients);
    column->addWidget(fieldCaption(QStringLiteral("Client"), m_client));
    column->addWidget(m_client);
    metrics::addSpacing(column, metrics::sm);

    m_property->setObjectName(QStringLiteral("addJobProperty"));
    m_property->setAccessibleName(QStringLiteral("Property"));
    // The box has no items until a client is chosen, so it has no current index and shows this
    // text.
    m_property->setPlaceholderText(QStringLiteral("Choose a client first"));
    column->addWidget(fieldCaption(QStringLiteral("Property"), m_property));
    column->addWidget(m_property);
    metrics::addSpacing(column, metrics::sm);

    m_serviceType->setObjectName(QStringLiteral("addJobServiceType"));
    m_serviceType->setAccessibleName(QStringLiteral("Service Type"));
    // The enum's value travels as the item's data; schedule() casts it back and startFromSeries()
    // searches for it.
    for (const ServiceType type : enumValues<ServiceType>())
        m_serviceType->addItem(enumName(type), static_cast<int>(type));
    m_serviceType->setMaxVisibleItems(m_serviceType->count()); // every type in view, no scrolling
    // Uses the enum's value as a position, which holds only while enumValues() lists the types in
    // value order from 0.
    m_serviceType->setCurrentIndex(static_cast<int>(ServiceType::standardClean));
    column->addWidget(fieldCaption(QStringLiteral("Service Type"), m_serviceType));
    column->addWidget(m_serviceType);
    metrics::addSpacing(column, metrics::sm);

    // The date row: the day as text with a calendar icon at its right.
    m_date->setObjectName(QStringLiteral("addJobDate"));
    m_date->setProperty(kButtonKindProperty, "text");
    m_date->setCursor(Qt::PointingHandCursor);
    // A layout inside the button places text and icon. QPushButton's own size hint does not count
    // such a layout, hence the minimum height set below.
    auto* dateRow = new QHBoxLayout(m_date);
    metrics::setLayoutMetrics(dateRow, metrics::Insets::symmetric(metrics::xs, metrics::none));
    auto* dateText = new ThemedLabel(QString(), TextStyle::bodyLarge, ColorRole::text);
    dateText->setObjectName(QStringLiteral("addJobDateText"));
    // The label lies over the button; letting the mouse through keeps the whole row clickable.
    dateText->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* dateIcon = new QLabel;
    dateIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int iconSize = metrics::iconButton.px();
    dateIcon->setPixmap(
        icons::pixmap(u"calendar_today", roleColor(ColorRole::textMuted), iconSize, devicePixelRatioF()));
    dateRow->addWidget(dateText, 1);
    dateRow->addWidget(dateIcon);
    // The taller of text and icon, plus the `s` spacing above and below.
    m_date->setMinimumHeight(std::max(dateText->sizeHint().height(), iconSize) + 2 * metrics::s.px());
    column->addWidget(m_date);
    metrics::addSpacing(column, metrics::xs);

    column->addWidget(m_repeatFields);
    metrics::addSpacing(column, metrics::sm);

    m_timeSlot->setObjectName(QStringLiteral("addJobTimeSlot"));
    m_timeSlot->setAccessibleName(QStringLiteral("Time Slot (e.g. 09:00-11:00)"));
    m_timeSlot->setPlaceholderText(QStringLiteral("09:00-11:00"));
    m_timeSlot->setText(QStringLiteral("09:00-11:00"));
    column->addWidget(fieldCaption(QStringLiteral("Time Slot (e.g. 09:00-11:00)"), m_timeSlot));
    column->addWidget(m_timeSlot);
    metrics::addSpacing(column, metrics::sm);

    // Estimated hours in halves of an hour.
    auto* hoursRow = new QHBoxLayout;
    metrics::setLayoutSpacing(hoursRow, metrics::s);
    hoursRow->addWidget(
        new ThemedLabel(QStringLiteral("Estimated Hours: "), TextStyle::bodyMedium, ColorRole::textMuted));
    m_hours->setObjectName(QStringLiteral("addJobHours"));
    m_hours->setAccessibleName(QStringLiteral("Estimated Hours"));
    // A slider holds whole numbers only, so it counts half hours: 1 to 16 stands for 0.5 h to 8 h.
    // A single step is half an hour, a page step a full hour.
    m_hours->setRange(kHalfHoursMin, kHalfHoursMax);
    m_hours->setSingleStep(1);
    m_hours->setPageStep(2);
    m_hours->setValue(kHalfHoursStart);
    hoursRow->addWidget(m_hours, 1);
    auto* hoursValue = new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::text);
    m_hoursValue = hoursValue;
    m_hoursValue->setObjectName(QStringLiteral("addJobHoursValue"));
    // Room for "8.0h" plus 4 pixels is kept free from the start, so the slider beside it need not
    // change its length as the text changes.
    m_hoursValue->setMinimumWidth(
        QFontMetrics(styleFont(TextStyle::bodyMedium)).horizontalAdvance(QStringLiteral("8.0h")) + 4);
    hoursRow->addWidget(m_hoursValue);
    column->addLayout(hoursRow);
    // Takes up spare height, so the fields stay together at the top when the scroll area is taller
    // than they need.
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("addJobScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->setFocusPolicy(Qt::NoFocus); // no tab stop of its own: Tab goes from field to field
    // The content has a fixed width and sideways scrolling is off, so without the extra width a
    // vertical bar would cut off the right edge of the fields.
    scroll->setMinimumWidth(metrics::dialogContent.px() + scroll->verticalScrollBar()->sizeHint().width());
    // Tall enough for every input; on a small screen the column scrolls.
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), kMaxScrollHeight));
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns automatic background filling on for the widget it
    // takes. With both off, the dialog's own background shows through.
    content->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // Buttons: Enter anywhere in the form schedules (the date button is no default of its own).
    m_date->setAutoDefault(false);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_schedule->setAccessibleName(QStringLiteral("Schedule"));
    addFormButtons(layout, m_cancel, QStringLiteral("addJobCancel"), m_schedule, QStringLiteral("addJobSchedule"));

    connect(m_client, &QComboBox::currentIndexChanged, this, &AddJobDialog::chooseClient);
    connect(m_property, &QComboBox::currentIndexChanged, this, &AddJobDialog::chooseProperty);
    connect(m_date, &QPushButton::clicked, this, &AddJobDialog::pickDate);
    connect(m_hours, &QSlider::valueChanged, this, &AddJobDialog::showHours);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_schedule, &QPushButton::clicked, this, &AddJobDialog::schedule);
    // Connected before the resizing below; both react to the same signal but do not depend on each
    // other.
    connect(m_repeatFields, &RepeatFields::changed, this, &AddJobDialog::refreshEnabled);
    // The column grows when "Repeats" shows its parts: so does the dialog, as far as the screen allows.
    connect(m_repeatFields, &RepeatFields::changed, this, [this, scroll, content] {
        // The content is brought to its new size first, then the scroll area's minimum follows it
        // up to the limit: a column of 700 pixels still gives 640, and the rest scrolls.
        content->adjustSize();
        scroll->setMinimumHeight(std::min(content->sizeHint().height(), kMaxScrollHeight));
        // Before the dialog is shown there is no size on screen to correct; the new minimum counts
        // when it opens.
        if (isVisible())
            adjustSize();
    });

    // An invalid day leaves m_scheduledDate as it is and only refreshes what depends on it.
    setScheduledDay(QDate()); // shows the starting date
    showHours();
    refreshEnabled();
}

// Turns the slider's halves back into hours: 5 gives 2.5.
double AddJobDialog::estimatedHours() const
{
    return m_hours->value() / 2.0;
}

QDate AddJobDialog::firstPickableDay(const DateTime& now)
{
    return now.date();
}

// Counts seconds, not a calendar year. With a 29 February in between, the range ends a day short
// of the same date: from noon on 10 January 2028 it reaches 9 January 2029.
QDate AddJobDialog::lastPickableDay(const DateTime& now)
{
    return now.addSecs(kPickerRangeSeconds).date();
}

// ---------------------------------------------------------------------------------------------------
// Slots

void AddJobDialog::chooseClient(int index)
{
    // No selection leaves the client and property ids as they were, unlike chooseProperty(), which
    // clears its id.
    if (index < 0)
        return;
    m_clientId = m_client->itemData(index).toString();
    // The property belonged to the former client. It must be cleared here because fillProperties()
    // blocks the combo's signals, so chooseProperty() does not run to do it.
    m_propertyId.reset();
    fillProperties();
    refreshEnabled();
}

void AddJobDialog::chooseProperty(int index)
{
    if (index < 0)
        m_propertyId.reset();
    else
        m_propertyId = m_property->itemData(index).toString();
    refreshEnabled();
}

void AddJobDialog::pickDate()
{
    // One reading of the clock serves both limits, so they cannot fall on either side of midnight.
    // The picked day comes back through the callback.
    const DateTime now = DateTime::now();
    DatePickerDialog::pick(
        this, m_scheduledDate.date(), [this](QDate day) { setScheduledDay(day); }, firstPickableDay(now),
        lastPickableDay(now));
}

// The one place that brings the date's dependents up to date: the repeat fields' start day, the
// row's text and the accessible name. A valid day replaces the stored date; an invalid one asks
// for the refresh alone.
void AddJobDialog::setScheduledDay(const QDate& day)
{
    if (day.isValid())
        m_scheduledDate = DateTime::fromLocal(day.year(), day.month(), day.day());
    m_repeatFields->setStartDay(m_scheduledDate.date());
    const QString text = QStringLiteral("Date: ") + formatIsoDay(m_scheduledDate);
    // The label is no member and is found by its object name, which has to match the one given in
    // the constructor.
    if (auto* label = m_date->findChild<ThemedLabel*>(QStringLiteral("addJobDateText")))
        label->setText(text);
    // The button has no text of its own, only a child label, so the date is given to screen
    // readers this way.
    m_date->setAccessibleName(text);
}

// Runs on each change of the slider's value and once from the constructor, when the slider is
// neither held down nor focused and so no tip appears.
void AddJobDialog::showHours()
{
    const QString text = hoursText(estimatedHours());
    // Has to come before the tip is placed: hoursHandleTipPosition() measures the text of this
    // label.
    m_hoursValue->setText(text);
    m_hours->setToolTip(text);
    m_hours->setAccessibleDescription(text);
    // While the handle is dragged or moved by the keys, its value shows above it: the new value, the
    // same text as the label.
    if (m_hours->isSliderDown() || m_hours->hasFocus())
        QToolTip::showText(hoursHandleTipPosition(), text, m_hours);
}

// Asks the style where it draws the handle, then works back from the wanted place of the tip to
// the point QToolTip needs. The option is filled by hand because QSlider's initStyleOption() is
// protected.
QPoint AddJobDialog::hoursHandleTipPosition() const
{
    QStyleOptionSlider option;
    option.initFrom(m_hours);
    option.orientation = m_hours->orientation();
    option.minimum = m_hours->minimum();
    option.maximum = m_hours->maximum();
    option.sliderPosition = m_hours->sliderPosition();
    option.sliderValue = m_hours->value();
    option.singleStep = m_hours->singleStep();
    option.pageStep = m_hours->pageStep();
    option.upsideDown = m_hours->invertedAppearance();
    const QRect handle = m_hours->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_hours);
    // QToolTip shows its tip below and right of the point it gets (kTipOffset); the point is chosen so
    // that the tip is centred over the handle, just above it.
    constexpr QPoint kTipOffset(2, 16);
    // This local has the same name as the namespace. `metrics::xs` below still compiles, because a
    // name in front of `::` is looked up among namespaces and types only.
    const QFontMetrics metrics(QToolTip::font());
    // The tip's size is estimated from its font, its text and this frame on each side, since the
    // tip is not on screen yet.
    const int frame = m_hours->style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth) + 1;
    const QSize tip(metrics.horizontalAdvance(m_hoursValue->text()) + 2 * frame, metrics.height() + 2 * frame);
    // With a handle centred at x 100 with its top at y 10, a tip of 30 × 20 and a gap of 4, the
    // corner is (85, -14), above the slider. Less the offset it is (83, -30), and QToolTip adds
    // the offset back.
    const QPoint topLeft(handle.center().x() - tip.width() / 2, handle.top() - metrics::xs.px() - tip.height());
    return m_hours->mapToGlobal(topLeft - kTipOffset);
}

// Repeats only the check for the two ids it dereferences. That the repeat settings are complete,
// and present when m_mustRepeat is set, rests on the button being disabled by refreshEnabled().
void AddJobDialog::schedule()
{
    if (!m_clientId || !m_propertyId)
        return;
    const NewJob job{
        .clientId = *m_clientId,
        .propertyId = *m_propertyId,
        .serviceType = static_cast<ServiceType>(m_serviceType->currentData().toInt()),
        .scheduledDate = m_scheduledDate,
        .scheduledTime = m_timeSlot->text(),
        .estimatedHours = estimatedHours(),
        .repeat = m_repeatFields->repeats() ? std::optional(m_repeatFields->series()) : std::nullopt,
    };
    // The callback has returned before the dialog is accepted; its outcome is not looked at, so it
    // cannot keep the dialog open.
    if (m_onSave)
        m_onSave(job);
    accept();
}

// ---------------------------------------------------------------------------------------------------
// Helpers

void AddJobDialog::fillProperties()
{
    // Adding the first item to an empty combo selects it and emits a change. Unblocked, that would
    // run chooseProperty() and pick a property nobody chose.
    const QSignalBlocker blocker(m_property);
    m_property->clear();
    if (m_clientId)
        for (const PropertyPtr& property : m_properties)
            if (property->clientId == *m_clientId)
                m_property->addItem(property->name, property->id);
    // Undoes that automatic selection, so the placeholder shows and the user has to choose, even
    // when there is a single property.
    m_property->setCurrentIndex(-1);
    if (!m_clientId)
        m_property->setPlaceholderText(QStringLiteral("Choose a client first"));
    else if (m_property->count() == 0)
        m_property->setPlaceholderText(QStringLiteral("This client has no properties"));
    else
        m_property->setPlaceholderText(QStringLiteral("Choose a property"));
}

// Has to be called after any change to the values it reads. With m_mustRepeat set, turning the
// repeat off disables the button, so a change to a series cannot be handed over as a single visit.
void AddJobDialog::refreshEnabled()
{
    m_schedule->setEnabled(m_clientId.has_value() && m_propertyId.has_value() && m_repeatFields->isComplete() &&
                           (!m_mustRepeat || m_repeatFields->repeats()));
}

// The order matters: the client goes first, because its change signal fills the property combo and
// clears the property id; only then can the series' property be found in it. Set the other way
// round, the property would be searched for in an empty list or lost again.
void AddJobDialog::startFromSeries(const RecurringSeries& series, QDate from)
{
    // Set before the controls, so the refreshes their signals cause already apply the rule.
    m_mustRepeat = true;
    if (auto* title = findChild<QLabel*>(QStringLiteral("addJobTitle")))
        title->setText(QStringLiteral("Change This and Following Visits"));
    m_schedule->setText(QStringLiteral("Save"));
    m_schedule->setAccessibleName(QStringLiteral("Save"));
    m_client->setCurrentIndex(m_client->findData(series.clientId));
    m_property->setCurrentIndex(m_property->findData(series.propertyId));
    m_serviceType->setCurrentIndex(m_serviceType->findData(static_cast<int>(series.serviceType)));
    m_timeSlot->setText(series.scheduledTime);
    // Rounded to the nearest half hour, halves away from zero: 2.25 h gives 4.5, so 5, shown as
    // 2.5 h. The slider keeps values within its range, so 9 h gives 18 and ends at 16, which is 8
    // h.
    m_hours->setValue(static_cast<int>(std::lround(series.estimatedHours * 2)));
    RecurringSeries shape = series;
    // Only the copy gets the new start, so the rule runs from this visit on while the caller's
    // series stays unchanged.
    shape.startDate = from;
    m_scheduledDate = DateTime::fromLocal(from.year(), from.month(), from.day());
    // The date was stored just above, so this call only updates the row and the repeat fields'
    // start day, ahead of setFrom() loading the rule.
    setScheduledDay(QDate());
    m_repeatFields->setFrom(shape);
    // m_mustRepeat sends no signal of its own, so the button's state is worked out once more with
    // everything in place.
    refreshEnabled();
}

} // namespace brightwick
