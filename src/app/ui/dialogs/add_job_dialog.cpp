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
#include <QToolTip>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/time/date_format.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/picker_dialogs.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr int kContentWidth = 400;
constexpr std::int64_t kDaySeconds = 86400;
constexpr std::int64_t kPickerRangeSeconds = 365 * kDaySeconds;
constexpr int kHalfHoursMin = 1;  // 0.5 h
constexpr int kHalfHoursMax = 16; // 8 h
constexpr int kHalfHoursStart = 4;

ThemedLabel* caption(const QString& text, QWidget* buddy)
{
    auto* label = new ThemedLabel(text, TextStyle::bodySmall, ColorRole::textMuted);
    label->setBuddy(buddy);
    return label;
}

} // namespace

AddJobDialog::AddJobDialog(std::vector<ClientPtr> clients, std::vector<PropertyPtr> properties, OnSave onSave,
                           QWidget* parent)
    : QDialog(parent), m_clients(std::move(clients)), m_properties(std::move(properties)), m_onSave(std::move(onSave)),
      m_scheduledDate(DateTime::now().addSecs(kDaySeconds)), m_client(new QComboBox), m_property(new QComboBox),
      m_serviceType(new QComboBox), m_date(new QPushButton), m_timeSlot(new QLineEdit),
      m_hours(new QSlider(Qt::Horizontal)), m_hoursValue(new QLabel),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))), m_schedule(new QPushButton(QStringLiteral("Schedule")))
{
    setObjectName(QStringLiteral("addJobDialog"));
    setWindowTitle(QStringLiteral("Schedule Job"));
    setAccessibleName(QStringLiteral("Schedule Job"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto* title = new ThemedLabel(QStringLiteral("Schedule Job"), TextStyle::titleLarge, ColorRole::text);
    title->setObjectName(QStringLiteral("addJobTitle"));
    layout->addWidget(title);

    // The inputs, in a scrolling column 400 pixels wide.
    auto* content = new QWidget;
    content->setFixedWidth(kContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_client->setObjectName(QStringLiteral("addJobClient"));
    m_client->setAccessibleName(QStringLiteral("Client"));
    for (const ClientPtr& client : m_clients)
        m_client->addItem(client->fullName(), client->id);
    m_client->setCurrentIndex(-1);
    column->addWidget(caption(QStringLiteral("Client"), m_client));
    column->addWidget(m_client);
    column->addSpacing(10);

    m_property->setObjectName(QStringLiteral("addJobProperty"));
    m_property->setAccessibleName(QStringLiteral("Property"));
    column->addWidget(caption(QStringLiteral("Property"), m_property));
    column->addWidget(m_property);
    column->addSpacing(10);

    m_serviceType->setObjectName(QStringLiteral("addJobServiceType"));
    m_serviceType->setAccessibleName(QStringLiteral("Service Type"));
    for (const ServiceType type : enumValues<ServiceType>())
        m_serviceType->addItem(enumName(type), static_cast<int>(type));
    m_serviceType->setCurrentIndex(static_cast<int>(ServiceType::standardClean));
    column->addWidget(caption(QStringLiteral("Service Type"), m_serviceType));
    column->addWidget(m_serviceType);
    column->addSpacing(10);

    // The date row: the day as text with a calendar icon at its right.
    m_date->setObjectName(QStringLiteral("addJobDate"));
    m_date->setProperty(kButtonKindProperty, "text");
    m_date->setCursor(Qt::PointingHandCursor);
    auto* dateRow = new QHBoxLayout(m_date);
    dateRow->setContentsMargins(4, 0, 4, 0);
    auto* dateText = new ThemedLabel(QString(), TextStyle::bodyLarge, ColorRole::text);
    dateText->setObjectName(QStringLiteral("addJobDateText"));
    dateText->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* dateIcon = new QLabel;
    dateIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int iconSize = scaledPixels(22);
    dateIcon->setPixmap(
        icons::pixmap(u"calendar_today", roleColor(ColorRole::textMuted), iconSize, devicePixelRatioF()));
    dateRow->addWidget(dateText, 1);
    dateRow->addWidget(dateIcon);
    m_date->setMinimumHeight(std::max(dateText->sizeHint().height(), iconSize) + 16);
    column->addWidget(m_date);
    column->addSpacing(4);

    m_timeSlot->setObjectName(QStringLiteral("addJobTimeSlot"));
    m_timeSlot->setAccessibleName(QStringLiteral("Time Slot (e.g. 09:00-11:00)"));
    m_timeSlot->setText(QStringLiteral("09:00-11:00"));
    column->addWidget(caption(QStringLiteral("Time Slot (e.g. 09:00-11:00)"), m_timeSlot));
    column->addWidget(m_timeSlot);
    column->addSpacing(10);

    // Estimated hours in halves of an hour.
    auto* hoursRow = new QHBoxLayout;
    hoursRow->setSpacing(8);
    hoursRow->addWidget(
        new ThemedLabel(QStringLiteral("Estimated Hours: "), TextStyle::bodyMedium, ColorRole::textMuted));
    m_hours->setObjectName(QStringLiteral("addJobHours"));
    m_hours->setAccessibleName(QStringLiteral("Estimated Hours"));
    m_hours->setRange(kHalfHoursMin, kHalfHoursMax);
    m_hours->setSingleStep(1);
    m_hours->setPageStep(2);
    m_hours->setValue(kHalfHoursStart);
    hoursRow->addWidget(m_hours, 1);
    auto* hoursValue = new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::text);
    m_hoursValue = hoursValue;
    m_hoursValue->setObjectName(QStringLiteral("addJobHoursValue"));
    m_hoursValue->setMinimumWidth(
        QFontMetrics(styleFont(TextStyle::bodyMedium)).horizontalAdvance(QStringLiteral("8.0h")) + 4);
    hoursRow->addWidget(m_hoursValue);
    column->addLayout(hoursRow);
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("addJobScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->setMinimumWidth(kContentWidth + scroll->verticalScrollBar()->sizeHint().width());
    // Tall enough for every input; on a small screen the column scrolls.
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), 520));
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    // Buttons.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("addJobCancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->setProperty(kButtonKindProperty, "text");
    m_cancel->setAutoDefault(false);
    m_schedule->setObjectName(QStringLiteral("addJobSchedule"));
    m_schedule->setAccessibleName(QStringLiteral("Schedule"));
    m_schedule->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_schedule);
    layout->addLayout(buttons);

    connect(m_client, &QComboBox::currentIndexChanged, this, &AddJobDialog::chooseClient);
    connect(m_property, &QComboBox::currentIndexChanged, this, &AddJobDialog::chooseProperty);
    connect(m_date, &QPushButton::clicked, this, &AddJobDialog::pickDate);
    connect(m_hours, &QSlider::valueChanged, this, &AddJobDialog::showHours);
    connect(m_hours, &QSlider::sliderMoved, this, [this] {
        QToolTip::showText(m_hours->mapToGlobal(QPoint(0, -m_hours->height())), m_hoursValue->text(), m_hours);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_schedule, &QPushButton::clicked, this, &AddJobDialog::schedule);

    setScheduledDay(QDate()); // shows the starting date
    showHours();
    refreshEnabled();
}

double AddJobDialog::estimatedHours() const
{
    return m_hours->value() / 2.0;
}

QDate AddJobDialog::firstPickableDay(const DateTime& now)
{
    return now.date();
}

QDate AddJobDialog::lastPickableDay(const DateTime& now)
{
    return now.addSecs(kPickerRangeSeconds).date();
}

// ---------------------------------------------------------------------------------------------------
// Slots

void AddJobDialog::chooseClient(int index)
{
    if (index < 0)
        return;
    m_clientId = m_client->itemData(index).toString();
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
    const DateTime now = DateTime::now();
    DatePickerDialog::pick(
        this, m_scheduledDate.date(), [this](QDate day) { setScheduledDay(day); }, firstPickableDay(now),
        lastPickableDay(now));
}

void AddJobDialog::setScheduledDay(const QDate& day)
{
    if (day.isValid())
        m_scheduledDate = DateTime::fromLocal(day.year(), day.month(), day.day());
    const QString text = QStringLiteral("Date: ") + formatIsoDay(m_scheduledDate);
    if (auto* label = m_date->findChild<ThemedLabel*>(QStringLiteral("addJobDateText")))
        label->setText(text);
    m_date->setAccessibleName(text);
}

void AddJobDialog::showHours()
{
    const QString text = hoursText(estimatedHours());
    m_hoursValue->setText(text);
    m_hours->setToolTip(text);
    m_hours->setAccessibleDescription(text);
}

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
    };
    if (m_onSave)
        m_onSave(job);
    accept();
}

// ---------------------------------------------------------------------------------------------------
// Helpers

void AddJobDialog::fillProperties()
{
    const QSignalBlocker blocker(m_property);
    m_property->clear();
    if (m_clientId)
        for (const PropertyPtr& property : m_properties)
            if (property->clientId == *m_clientId)
                m_property->addItem(property->name, property->id);
    m_property->setCurrentIndex(-1);
}

void AddJobDialog::refreshEnabled()
{
    m_schedule->setEnabled(m_clientId.has_value() && m_propertyId.has_value());
}

} // namespace brightwick
