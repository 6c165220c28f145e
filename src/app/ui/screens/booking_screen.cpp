/*
 * Builds the booking form, keeps the chosen client, property, service, date and start time, and
 * turns them into a stored job followed by a confirmation page. When a provider's list changes,
 * the rebuild methods match the chosen ids against the new entries and drop a choice that is gone.
 * They and the setters end in refreshSubmit(), which decides whether the button is offered.
 * buildForm() has to run before them, since they write to its widgets without a null check.
 * submit() creates the job, opens BookingConfirmationScreen for it and empties the form
 * underneath.
 */
#include "ui/screens/booking_screen.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/kit_colors.h"
#include "core/time/date_format.h"
#include "core/time/money.h"
#include "providers/providers.h"
#include "ui/screens/booking/service_card.h"
#include "ui/screens/booking/success_badge.h"
#include "ui/widgets/card.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/info_row.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/picker_dialogs.h"
#include "ui/widgets/tallow_style.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/tinted_panel.h"
#include "ui/widgets/value_menu.h"
#include "views/calendar_views.h"
#include "views/checklist_views.h"

namespace brightwick {

namespace {

// The client picker is wide enough for this many characters at least; the form makes it wider.
constexpr int kClientPickerChars = 16;

// Upper limits for centred(), not fixed widths: in a narrower window the column shrinks with it.
constexpr metrics::Length kFormMaxWidth{600};
constexpr metrics::Length kConfirmationMaxWidth{500};
// Shared by "Request Booking" and both buttons of the confirmation, so a change here resizes all
// three.
constexpr metrics::Length kSubmitHeight{48};
constexpr metrics::Length kReferenceSize{24};
constexpr std::chrono::milliseconds kCopiedBarDuration{2000};

// The date button and the summary row both take their text from here, so the two read the same.
QString dayText(const DateTime& value)
{
    return DateFormat::format(skeleton::yMMMEd, value);
}

// The formatter wants a full DateTime, so the time is put on an arbitrary day. The skeleton asks
// for hour and minute alone, and the day never reaches the text.
QString startText(QTime time)
{
    return DateFormat::format(skeleton::jm, DateTime::fromLocal(2000, 1, 1, time.hour(), time.minute()));
}

// A column at most `maxWidth` wide, centred in whatever width it gets.
QWidget* centred(QWidget* column, metrics::Length maxWidth)
{
    // The cap works together with the stretches 1 : 100 : 1 below. With 510 px to share, the
    // column gets 500 and each side 5; once the column reaches its maximum, the layout hands the
    // rest to the two sides, so that 1000 px with a cap of 600 leaves 200 on each side.
    column->setMaximumWidth(maxWidth.px());
    // Made without a parent: the caller hands it to a scroll area, which takes ownership. Adding
    // the column to the row makes it a child of this host.
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    metrics::setLayoutMetrics(row, metrics::pageBody);
    row->addStretch(1);
    row->addWidget(column, 100);
    row->addStretch(1);
    return host;
}

// Without a role the box has the default tint and muted text, for plain hints; with one, both the
// wash and the text colour follow that role. The text is also the accessible name, and the label
// inside is named after the box with "Text" appended: "bookingNoClient" holds
// "bookingNoClientText".
TintedPanel* messageBox(std::optional<ColorRole> role, const QString& text, const QString& objectName)
{
    auto* box = new TintedPanel(role ? PanelTint::wash(*role, 0.08, 0.30) : PanelTint{});
    box->setObjectName(objectName);
    box->setAccessibleName(text);
    auto* layout = new QVBoxLayout(box);
    metrics::setLayoutMetrics(layout, metrics::Insets::all(metrics::l));
    auto* label = new ThemedLabel(text, TextStyle::bodyMedium, role.value_or(ColorRole::textMuted));
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setWordWrap(true);
    // The role is captured by value because the label keeps the function after this call has
    // returned. It reads the current theme colours each time it is run instead of holding on to
    // one colour.
    if (role)
        label->setColorSource([r = *role] { return kitColor(statusBannerColors(currentTallowColors(), r).label); });
    layout->addWidget(label);
    return box;
}

// All step headings share one object name, so a lookup by that name finds the whole set and not a
// particular step.
ThemedLabel* stepLabel(const QString& text)
{
    auto* label = new ThemedLabel(text, TextStyle::titleSmall, ColorRole::text);
    label->setObjectName(QStringLiteral("bookingStepLabel"));
    label->setBold(true);
    return label;
}

// An icon beside a control, the way the form's drop-downs and fields carry theirs.
QWidget* withIcon(QStringView iconName, QWidget* control)
{
    // The icon label stays empty here. BookingScreen::refreshIcons() finds it by its object name,
    // reads "iconName" back from the property and sets the pixmap, so neither string can change in
    // one place alone.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    metrics::setLayoutMetrics(layout, metrics::Insets::all(metrics::none), metrics::s);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("bookingFieldIcon"));
    icon->setProperty("iconName", iconName.toString());
    // Fixed at the icon's size, so the row keeps its width while the label has no pixmap yet.
    icon->setFixedSize(metrics::iconMedium.size());
    layout->addWidget(icon);
    layout->addWidget(control, 1);
    return row;
}

// A summary row: the label in `textMuted` at the left, the value in `text` at the right.
QWidget* summaryRow(const QString& label, const QString& value, bool large = false)
{
    // The row carries label and value as its accessible name and description, so the pair can be
    // read from one widget.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("bookingSummaryRow"));
    row->setAccessibleName(label);
    row->setAccessibleDescription(value);
    auto* layout = new QHBoxLayout(row);
    metrics::setLayoutMetrics(layout, metrics::Insets::symmetric(metrics::none, metrics::xxs), metrics::m);
    layout->addWidget(
        new ThemedLabel(label, large ? TextStyle::titleMedium : TextStyle::bodyMedium, ColorRole::textMuted));
    auto* valueLabel = new ThemedLabel(value, large ? TextStyle::titleLarge : TextStyle::bodyMedium, ColorRole::text);
    valueLabel->setObjectName(QStringLiteral("bookingSummaryValue"));
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Values include the service name from the catalogue; as plain text, a name with markup in it
    // shows exactly as typed.
    valueLabel->setTextFormat(Qt::PlainText);
    if (large)
        valueLabel->setBold(true);
    layout->addWidget(valueLabel, 1);
    return row;
}

// Empties a layout for a rebuild. It handles widgets placed directly in the layout; those inside a
// nested layout would stay with their parent, so the layouts passed here should hold widgets only.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the tree at once (tests and focus chains see only the new ones), deleted later: the
            // widget may be the one whose click started the change.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() gives up ownership of the item, so it has to be deleted here. Deleting the item
        // does not delete the widget, which goes by deleteLater() above.
        delete item;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// ClientPickerModel

ClientPickerModel::ClientPickerModel(QObject* parent) : RowListModel(parent) {}

// Rows keep the client pointers in the order of the list given; names and ids are read through
// them when the view asks. The result tells the caller what setRows() did.
RowUpdate ClientPickerModel::setClients(const std::vector<ClientPtr>& clients)
{
    std::vector<ClientPickRow> rows;
    rows.reserve(clients.size());
    for (const ClientPtr& client : clients)
        rows.push_back({client});
    return setRows(std::move(rows));
}

// The name serves both display and edit roles. The id sits under Qt::UserRole, the role
// QComboBox::currentData() reads by default. An index that is invalid or has a parent yields an
// empty QVariant, which also keeps rowAt() from being called with a bad row.
QVariant ClientPickerModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Client& client = *rowAt(index.row())->client;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return client.fullName();
    case Qt::UserRole:
        return client.id;
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------------
// BookingScreen

BookingScreen::BookingScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_navigator(navigator), m_clock(seams.clockOrSystem()),
      m_stack(new QStackedWidget)
{
    setObjectName(QStringLiteral("bookingScreen"));
    setAccessibleName(QStringLiteral("Book a Cleaning"));
    m_stack->setObjectName(QStringLiteral("bookingStack"));
    // Has to be set before the refresh calls at the end of the constructor, which show m_date on
    // the button and pass it to refusal().
    m_date = bookingInitialDate(m_clock());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleBar = new QHBoxLayout;
    metrics::setLayoutMetrics(titleBar, metrics::titleBar);
    auto* title = new ThemedLabel(QStringLiteral("Book a Cleaning"), TextStyle::titleLarge);
    title->setObjectName(QStringLiteral("bookingTitle"));
    titleBar->addWidget(title, 1);
    titleBar->addWidget(makeSearchButton());
    layout->addLayout(titleBar);

    auto* empty =
        new EmptyState(QStringLiteral("person_add"), QStringLiteral("Add a client first to book a cleaning"), {});
    empty->setObjectName(QStringLiteral("bookingEmptyState"));
    if (auto* emptyTitle = empty->findChild<ThemedLabel*>(QStringLiteral("emptyStateTitle")))
        emptyTitle->setColorRole(ColorRole::textMuted);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("bookingScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(centred(buildForm(), kFormMaxWidth));
    // The order of these two calls fixes the page numbers that rebuildClients() uses: 0 is the
    // form, 1 the empty state.
    m_stack->addWidget(scroll);
    m_stack->addWidget(empty);
    layout->addWidget(m_stack, 1);

    // A changed client list also refills the properties, because rebuildClients() ends in
    // rebuildProperties(). A changed property list needs the second step only.
    connect(&m_providers.clientListProvider(), &ListNotifier::changed, this, &BookingScreen::rebuildClients);
    connect(&m_providers.propertyListProvider(), &ListNotifier::changed, this, &BookingScreen::rebuildProperties);
    connect(&m_providers.serviceCatalogProvider(), &ListNotifier::changed, this, &BookingScreen::rebuildServices);
    // The lists were possibly filled before the connections above existed, so the first fill is
    // done by hand. By now buildForm() has created every widget these calls write to.
    rebuildClients();
    rebuildServices();
    refreshDateTime();
    refreshIcons();
}

// Icons are drawn in a fixed colour when they are made, so a theme change has to make them again.
void BookingScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refreshIcons();
}

// Redraws everything whose picture depends on the theme. The icons of the date, time and submit
// buttons are set by the two refresh methods called at the end, which keeps their colours in one
// place.
void BookingScreen::refreshIcons()
{
    const TallowThemeExtension colors = currentTallowColors();
    const qreal ratio = devicePixelRatioF();
    m_headerIcon->setPixmap(icons::pixmap(u"calendar_month", kitColor(iconOnSurface(colors, ColorRole::accent)),
                                          metrics::iconLarge.px(), ratio));
    // Finds the labels made by withIcon(); a new field that uses that helper is picked up here
    // without further code.
    for (QLabel* icon : findChildren<QLabel*>(QStringLiteral("bookingFieldIcon")))
        icon->setPixmap(icons::pixmap(icon->property("iconName").toString(), roleColor(ColorRole::textMuted),
                                      metrics::iconMedium.px(), ratio));
    refreshDateTime();
    refreshSubmit();
}

// Creates the widgets once, from the constructor, and stores those that change later in members.
// Client, property and service contents are left empty here and filled by the rebuild methods, so
// this must not read the providers' lists or the selection.
QWidget* BookingScreen::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("bookingForm"));
    auto* column = new QVBoxLayout(form);
    metrics::setLayoutMetrics(column, metrics::Insets::all(metrics::none), metrics::m);

    // Header box.
    auto* header = new TintedPanel(PanelTint::wash(ColorRole::accent, 0.08, 0.20));
    header->setObjectName(QStringLiteral("bookingHeader"));
    auto* headerLayout = new QVBoxLayout(header);
    metrics::setLayoutMetrics(headerLayout, metrics::Insets::all(metrics::xl), metrics::s);
    m_headerIcon = new QLabel;
    m_headerIcon->setObjectName(QStringLiteral("bookingHeaderIcon"));
    m_headerIcon->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(m_headerIcon);
    auto* headline = new ThemedLabel(QStringLiteral("Request a Cleaning"), TextStyle::titleLarge, ColorRole::text);
    headline->setAlignment(Qt::AlignCenter);
    headline->setBold(true);
    headerLayout->addWidget(headline);
    auto* intro = new ThemedLabel(QStringLiteral("Fill out the details below and we'll get you scheduled."),
                                  TextStyle::bodyMedium, ColorRole::textMuted);
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    headerLayout->addWidget(intro);
    column->addWidget(header);

    // 1. Client.
    column->addWidget(stepLabel(QStringLiteral("1. Select Client")));
    m_clientCombo = new QComboBox;
    m_clientCombo->setObjectName(QStringLiteral("bookingClientCombo"));
    m_clientCombo->setAccessibleName(QStringLiteral("Client"));
    m_clientCombo->setPlaceholderText(QStringLiteral("Client"));
    // The combo box is the model's parent, because setModel() does not take ownership; the two are
    // destroyed together.
    m_clientModel = new ClientPickerModel(m_clientCombo);
    m_clientCombo->setModel(m_clientModel);
    // Its width comes from the form, not from measuring every client's name (twenty thousand of them).
    m_clientCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The size policy above works out the width from this number of characters alone, so adding
    // clients does not change it.
    m_clientCombo->setMinimumContentsLength(kClientPickerChars);
    column->addWidget(withIcon(u"person", m_clientCombo));
    // activated is sent for a choice by the user and not for setCurrentIndex(), so the rebuild
    // methods can move the current row without ending up here. A row without a valid value counts
    // as no client.
    connect(m_clientCombo, &QComboBox::activated, this, [this] {
        const QVariant value = comboValue(m_clientCombo);
        chooseClient(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    });

    // 2. Property.
    column->addWidget(stepLabel(QStringLiteral("2. Select Property")));
    m_propertyStack = new QStackedWidget;
    m_propertyStack->setObjectName(QStringLiteral("bookingPropertyStep"));
    // Pages are addressed by number in rebuildProperties(): 0 asks for a client, 1 holds the
    // drop-down, 2 says the client has no properties. Keep the order in which they are added.
    m_propertyStack->addWidget(
        messageBox(std::nullopt, QStringLiteral("Select a client first"), QStringLiteral("bookingNoClient")));
    m_propertyCombo = new QComboBox;
    m_propertyCombo->setObjectName(QStringLiteral("bookingPropertyCombo"));
    m_propertyCombo->setAccessibleName(QStringLiteral("Property"));
    m_propertyCombo->setPlaceholderText(QStringLiteral("Property"));
    m_propertyStack->addWidget(withIcon(u"house", m_propertyCombo));
    m_propertyStack->addWidget(messageBox(ColorRole::warning,
                                          QStringLiteral("No properties found for this client. Add a property first."),
                                          QStringLiteral("bookingNoProperties")));
    column->addWidget(m_propertyStack);
    connect(m_propertyCombo, &QComboBox::activated, this, [this] {
        const QVariant value = comboValue(m_propertyCombo);
        // Nothing but the submit button depends on the property; the summary does not show it, so
        // no other part is refreshed.
        m_propertyId = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        refreshSubmit();
    });

    // 3. Service.
    column->addWidget(stepLabel(QStringLiteral("3. Choose Service")));
    m_services = new QWidget;
    m_services->setObjectName(QStringLiteral("bookingServices"));
    m_servicesLayout = new QVBoxLayout(m_services);
    metrics::setLayoutMetrics(m_servicesLayout, metrics::Insets::all(metrics::none), metrics::s);
    column->addWidget(m_services);

    // 4. Date and start time.
    column->addWidget(stepLabel(QStringLiteral("4. Date & Time")));
    auto* when = new QHBoxLayout;
    metrics::setLayoutSpacing(when, metrics::m);
    m_dateButton = new QPushButton;
    m_dateButton->setObjectName(QStringLiteral("bookingDateButton"));
    m_timeButton = new QPushButton;
    m_timeButton->setObjectName(QStringLiteral("bookingTimeButton"));
    // Both buttons get the same treatment here; their texts, accessible names and icons come from
    // refreshDateTime(), as these change with the value and the theme.
    for (auto [button, caption] :
         {std::pair{m_dateButton, QStringLiteral("Date")}, std::pair{m_timeButton, QStringLiteral("Start Time")}}) {
        button->setProperty(kButtonKindProperty, QStringLiteral("outlined"));
        button->setIconSize(metrics::iconMedium.size());
        auto* field = new QVBoxLayout;
        metrics::setLayoutSpacing(field, metrics::xxs);
        auto* captionLabel = new ThemedLabel(caption, TextStyle::labelMedium, ColorRole::textMuted);
        captionLabel->setBuddy(button);
        field->addWidget(captionLabel);
        field->addWidget(button);
        when->addLayout(field, 1);
    }
    column->addLayout(when);
    connect(m_dateButton, &QPushButton::clicked, this, &BookingScreen::pickDate);
    connect(m_timeButton, &QPushButton::clicked, this, &BookingScreen::pickTime);

    // 5. Instructions.
    column->addWidget(stepLabel(QStringLiteral("5. Special Instructions (optional)")));
    m_instructions = new QPlainTextEdit;
    m_instructions->setObjectName(QStringLiteral("bookingInstructions"));
    m_instructions->setAccessibleName(QStringLiteral("Special Instructions (optional)"));
    m_instructions->setPlaceholderText(QStringLiteral("Any specific requests or areas of focus..."));
    // Tab moves on to the submit button instead of typing a tab character, which keeps the order
    // set in rebuildServices() usable from the keyboard.
    m_instructions->setTabChangesFocus(true);
    {
        const QFontMetrics lines(m_instructions->font());
        // Room for three lines plus padding above and below: a line spacing of 16 px gives 48 px
        // and twice metrics::m. The height is fixed, so longer text scrolls inside the field.
        m_instructions->setFixedHeight(3 * lines.lineSpacing() + 2 * metrics::m.px());
    }
    column->addWidget(m_instructions);

    // Summary, once a service is chosen.
    m_summary = new Card;
    m_summary->setObjectName(QStringLiteral("bookingSummary"));
    m_summary->setAccessibleName(QStringLiteral("Booking Summary"));
    column->addWidget(m_summary);

    // Submit.
    // Why "Request Booking" is not offered when the form is filled but the booking may not be made.
    m_refusal = new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::danger);
    m_refusal->setObjectName(QStringLiteral("bookingRefusal"));
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    column->addWidget(m_refusal);
    m_submit = new QPushButton(QStringLiteral("Request Booking"));
    m_submit->setObjectName(QStringLiteral("bookingSubmit"));
    m_submit->setFixedHeight(kSubmitHeight.px());
    m_submit->setIconSize(metrics::iconMedium.size());
    column->addWidget(m_submit);
    connect(m_submit, &QPushButton::clicked, this, &BookingScreen::submit);
    column->addStretch(1);
    return form;
}

// Empty as long as no service is chosen, because the end of the slot depends on the service's
// estimated hours.
QString BookingScreen::timeSlot() const
{
    return m_service ? bookingTimeSlot(m_start, m_service->estimatedHours) : QString();
}

// Selects a service by id and copies its catalogue entry into m_service. An id that is unknown or
// belongs to an inactive service returns false and leaves the earlier choice as it was.
bool BookingScreen::chooseService(const QString& id)
{
    for (const auto& entry : m_providers.serviceCatalogProvider().state()) {
        if (entry->active && entry->id == id) {
            m_service = *entry;
            // Cards are matched by object name, "serviceCard_" followed by the id. Setting the
            // state on each of them clears the card chosen before, and keeps the chosen one
            // checked when it is clicked a second time.
            for (auto* card : m_services->findChildren<QAbstractButton*>())
                card->setChecked(card->objectName() == QStringLiteral("serviceCard_") + id);
            refreshSummary();
            refreshSubmit();
            return true;
        }
    }
    return false;
}

// An invalid date is ignored and the old one stays. Only the day is stored; the time of day lives
// in m_start, and refusal() joins the two.
void BookingScreen::setDate(QDate day)
{
    if (!day.isValid())
        return;
    m_date = DateTime::fromLocal(day.year(), day.month(), day.day());
    refreshDateTime();
}

void BookingScreen::setStartTime(QTime time)
{
    if (!time.isValid())
        return;
    // Seconds are dropped, so 14:30:45 becomes 14:30, the same precision that the button shows and
    // refusal() checks.
    m_start = QTime(time.hour(), time.minute());
    refreshDateTime();
}

// Gives the reason why this booking may not be made, or nothing when there is no objection.
// Without a client there is nothing to judge yet. The check uses the full start, so 12 May with
// 09:00 is passed on as 12 May, 09:00 local time, next to the current time.
std::optional<QString> BookingScreen::refusal() const
{
    if (!m_clientId)
        return std::nullopt;
    // The result of find() lives until the end of this statement, so the raw pointer from get() is
    // good for the call and must not be kept beyond it.
    return bookingRefusal(
        m_providers.clientListProvider().find(*m_clientId).get(),
        DateTime::fromLocal(m_date.year(), m_date.month(), m_date.day(), m_start.hour(), m_start.minute()), m_clock());
}

void BookingScreen::resetForm()
{
    // A booking made: the form starts afresh, so that going back to it cannot book the same again.
    m_clientId.reset();
    // The choices are cleared before the rebuild methods run, because those restore whatever is
    // still set: a remaining id would select its row or card again.
    m_propertyId.reset();
    m_service.reset();
    m_instructions->clear();
    m_date = bookingInitialDate(m_clock());
    // The new start time reaches the button through refreshDateTime() below, which has to stay
    // after this line.
    m_start = QTime(9, 0);
    rebuildClients();
    rebuildServices();
    refreshDateTime();
}

// Runs from check to confirmation in one call. If no job comes out of create(), the form keeps its
// entries and the button is offered again, so the user can retry without typing anything twice.
void BookingScreen::submit()
{
    // Repeats the button's own conditions for a call that does not come from a click, and
    // m_submitting stops a second call from inside the first. The dereferences below depend on
    // this check.
    if (!m_clientId || !m_propertyId || !m_service || m_submitting)
        return;
    // The answer depends on the current time, so it can differ from the one given when the button
    // was last refreshed. In that case refreshSubmit() shows the reason and nothing is created.
    if (refusal()) {
        refreshSubmit();
        return;
    }
    m_submitting = true;
    refreshSubmit();
    // Copies, because the form's own state can change before they are last used: a catalogue
    // change resets or replaces m_service through rebuildServices().
    const CatalogService service = *m_service;
    const QString instructions = m_instructions->toPlainText();
    // Stays empty unless create() returns, and is the sign of success for everything below.
    std::optional<Job> job;
    guarded(this, QStringLiteral("Booking"), [&] {
        // The slot text is worked out from the same start and hours as the summary's, so the job
        // carries the time the user saw. Empty instructions are stored as no value instead of an
        // empty string.
        job = m_providers.jobServiceProvider().create(
            *m_clientId, *m_propertyId, serviceTypeForName(service.name), m_date,
            bookingTimeSlot(m_start, service.estimatedHours), service.estimatedHours,
            instructions.isEmpty() ? std::nullopt : std::optional<QString>(instructions),
            checklistFromTemplate(service.defaultChecklist));
    });
    if (job) {
        // The job is stored: every list shows it after the reload, and the confirmation opens even if
        // the reload itself failed (its bar says so).
        guarded(this, QStringLiteral("Booking"), [&] { m_providers.jobListProvider().refresh(); });
        NavigatorPage* page = BookingConfirmationScreen::open(m_navigator, *job, service.name, service.basePrice);
        // The connections below rely on content() being the very screen that open() pushed.
        auto* confirmation = qobject_cast<BookingConfirmationScreen*>(page->content());
        QPointer<BookingScreen> self(this);
        connect(confirmation, &BookingConfirmationScreen::bookAnotherRequested, this, [self] {
            if (self)
                self->m_navigator.pop();
        });
        connect(confirmation, &BookingConfirmationScreen::backToDashboardRequested, this,
                &BookingScreen::backToDashboard);
        // Comes after open(), and while m_submitting is still true, so the refreshes it triggers
        // cannot enable the button halfway.
        resetForm();
        // Members are still used after this signal, so a directly connected slot must not delete
        // this screen.
        Q_EMIT booked(*job, page);
    }
    // Reached with and without a job; an early return added above would have to clear the flag
    // itself, or the button would stay disabled.
    m_submitting = false;
    refreshSubmit();
}

// Pops the confirmation first, so the navigator is back at its root when the dashboard is asked
// for. The signal stays the last statement, since no member may be used after it.
void BookingScreen::backToDashboard()
{
    m_navigator.popToRoot();
    // Whoever shows this screen (the shell) goes to the dashboard; this screen may go with the change.
    Q_EMIT dashboardRequested();
}

// ---------------------------------------------------------------------------------------------------
// Rebuilding the parts

void BookingScreen::rebuildClients()
{
    const auto& clients = m_providers.clientListProvider().state();
    // Page 1 is the empty state, shown as long as there is no client at all.
    m_stack->setCurrentIndex(clients.empty() ? 1 : 0);
    {
        // Replacing the rows can move the combo's current index. Its signals are blocked until the
        // row is right again, so listeners do not see the steps in between.
        const QSignalBlocker blocker(m_clientCombo);
        m_clientModel->setClients(clients);
        // The choice is tied to the id, not the row: a client who moves from row 3 to row 4 stays
        // chosen. One who is no longer in the list is dropped, along with the property, which
        // belonged to that client.
        if (m_clientId && m_clientModel->rowOfKey(*m_clientId) < 0) {
            m_clientId.reset();
            m_propertyId.reset();
        }
        // -1 means no current row, which makes the combo box show its placeholder.
        const int current = m_clientId ? m_clientModel->rowOfKey(*m_clientId) : -1;
        if (m_clientCombo->currentIndex() != current)
            m_clientCombo->setCurrentIndex(current);
    }
    // Runs even when the client is unchanged, since it also brings the submit button up to date.
    rebuildProperties();
}

// A property belongs to one client, so the choice of property is dropped with each call, also when
// the same client is picked again.
void BookingScreen::chooseClient(const std::optional<QString>& id)
{
    m_clientId = id;
    m_propertyId.reset();
    rebuildProperties();
}

// Lists the chosen client's properties and keeps the chosen property if it is still among them.
// Without a client the list stays empty, so a property id that is left over is cleared too.
void BookingScreen::rebuildProperties()
{
    QList<ValueEntry> entries;
    bool found = false;
    if (m_clientId) {
        for (const auto& property : m_providers.propertyListProvider().state()) {
            if (property->clientId != *m_clientId)
                continue;
            entries.append({property->name + QStringLiteral(" \u2014 ") + property->address, property->id});
            // Stays true once a match is seen; the properties that follow must not undo it.
            found = found || (m_propertyId && property->id == *m_propertyId);
        }
    }
    // Covers a property that was removed and one that now belongs to another client.
    if (!found)
        m_propertyId.reset();
    fillValueCombo(m_propertyCombo, entries, m_propertyId ? QVariant(*m_propertyId) : QVariant());
    // No row may look chosen while m_propertyId is empty, or the form would show a property that
    // submit() does not have.
    if (!m_propertyId)
        m_propertyCombo->setCurrentIndex(-1);
    // No client gives page 0, a client without properties page 2, and a client with at least one
    // property page 1.
    m_propertyStack->setCurrentIndex(!m_clientId ? 0 : entries.isEmpty() ? 2 : 1);
    // The page shown decides the height: the others do not reserve theirs.
    for (int i = 0; i < m_propertyStack->count(); ++i)
        m_propertyStack->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == m_propertyStack->currentIndex()
                                                                              ? QSizePolicy::Preferred
                                                                              : QSizePolicy::Ignored);
    // Pages with an Ignored policy count as height 0 in the stack's size hint, so this has to
    // follow the loop to take up the new height.
    m_propertyStack->adjustSize();
    refreshSubmit();
}

// Replaces all service cards with new ones for the active entries. The choice survives by id; a
// service that was removed or made inactive is dropped, which also hides the summary.
void BookingScreen::rebuildServices()
{
    clearLayout(m_servicesLayout);
    bool found = false;
    // Reading order: the drop-downs, the cards, then the rest of the form.
    QList<QWidget*> chain{m_clientCombo, m_propertyCombo};
    for (const auto& entry : m_providers.serviceCatalogProvider().state()) {
        if (!entry->active)
            continue;
        auto* card = new ServiceCard(*entry);
        const bool chosen = m_service && m_service->id == entry->id;
        if (chosen) {
            m_service = *entry; // the newest price and hours
            found = true;
        }
        card->setChecked(chosen);
        // The click handler outlives this loop, so it keeps a copy of the id and looks the service
        // up again when clicked, finding the entry as it is then.
        const QString id = entry->id;
        connect(card, &QAbstractButton::clicked, this, [this, id] { chooseService(id); });
        m_servicesLayout->addWidget(card);
        chain.append(card);
    }
    // The cards are new widgets after each rebuild, so the whole chain is set again and not just
    // its middle.
    chain << m_dateButton << m_timeButton << m_instructions << m_submit;
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    if (!found)
        m_service.reset();
    // The count is taken after inactive entries were skipped, so a catalogue with nothing but
    // inactive services shows this message as well.
    if (m_servicesLayout->count() == 0)
        m_servicesLayout->addWidget(
            messageBox(std::nullopt, QStringLiteral("No services configured"), QStringLiteral("bookingNoServices")));
    refreshSummary();
    refreshSubmit();
}

// Writes the date and start time to their buttons and passes the change on: the summary shows both
// values, and whether the booking is refused depends on them.
void BookingScreen::refreshDateTime()
{
    m_dateButton->setText(dayText(m_date));
    m_dateButton->setAccessibleName(QStringLiteral("Date: ") + dayText(m_date));
    m_dateButton->setIcon(icons::icon(u"calendar_today", roleColor(ColorRole::accent)));
    m_timeButton->setText(startText(m_start));
    m_timeButton->setAccessibleName(QStringLiteral("Start Time: ") + startText(m_start));
    m_timeButton->setIcon(icons::icon(u"access_time", roleColor(ColorRole::accent)));
    refreshSummary();
    refreshSubmit();
}

// Builds the rows anew on each call instead of updating them, so no row can keep an old value.
// Call it after a change of service, date or start time.
void BookingScreen::refreshSummary()
{
    clearLayout(m_summary->contentLayout());
    // The old rows are already gone at this point; without a service the card is hidden and left
    // empty.
    m_summary->setVisible(m_service.has_value());
    if (!m_service)
        return;
    auto* heading = new ThemedLabel(QStringLiteral("Booking Summary"), TextStyle::titleMedium, ColorRole::text);
    heading->setObjectName(QStringLiteral("bookingSummaryTitle"));
    m_summary->addWidget(heading);
    m_summary->addWidget(summaryRow(QStringLiteral("Service"), m_service->name));
    m_summary->addWidget(summaryRow(QStringLiteral("Date"), dayText(m_date)));
    m_summary->addWidget(summaryRow(QStringLiteral("Time"), timeSlot()));
    m_summary->addWidget(summaryRow(QStringLiteral("Est. Duration"), hoursText(m_service->estimatedHours)));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(metrics::outlineWidth.px());
    m_summary->addWidget(divider);
    m_summary->addWidget(summaryRow(QStringLiteral("Estimated Price"), formatMoney(m_service->basePrice), true));
}

// Works out the button and the refusal text from the current state and changes none of it, so it
// can be called at any time. Whatever changes a choice, the date, the time or m_submitting has to
// end up here.
void BookingScreen::refreshSubmit()
{
    const bool ready = m_clientId && m_propertyId && m_service;
    // Asked for even when the form is incomplete: refusal() needs a client only, so the reason can
    // appear before a property or service is chosen.
    const std::optional<QString> refused = refusal();
    m_refusal->setText(refused.value_or(QString()));
    m_refusal->setVisible(refused.has_value());
    // With a client and a service but no property, the button is disabled and no reason is shown,
    // unless the booking is refused as well.
    m_submit->setEnabled(ready && !refused && !m_submitting);
    m_submit->setText(m_submitting ? QStringLiteral("Submitting...") : QStringLiteral("Request Booking"));
    m_submit->setIcon(m_submitting ? QIcon() : icons::icon(u"check_circle", kitColor(onAccent(currentTallowColors()))));
}

void BookingScreen::pickDate()
{
    // The clock is read once, so both dates passed below belong to the same moment, even around
    // midnight.
    const DateTime now = m_clock();
    DatePickerDialog::pick(
        this, m_date.date(), [this](QDate day) { setDate(day); }, now.date(),
        now.addSecs(kCalendarRangeSeconds).date());
}

void BookingScreen::pickTime()
{
    // The result goes through setStartTime(), which drops seconds and refreshes whatever depends
    // on the time.
    TimePickerDialog::pick(this, m_start, [this](QTime time) { setStartTime(time); });
}

// ---------------------------------------------------------------------------------------------------
// BookingConfirmationScreen

BookingConfirmationScreen::BookingConfirmationScreen(const Job& job, const QString& serviceName, double price,
                                                     QWidget* parent)
    : QWidget(parent), m_reference(job.jobNumber), m_copy(new QToolButton),
      m_dashboard(new QPushButton(QStringLiteral("Back to Dashboard"))),
      m_another(new QPushButton(QStringLiteral("Book Another Cleaning")))
{
    setObjectName(QStringLiteral("bookingConfirmationScreen"));
    setAccessibleName(QStringLiteral("Booking Confirmed"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    // The texts are written once from the job and do not follow later changes to it; only the
    // icons are set again, by refreshIcons().
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    metrics::setLayoutMetrics(layout, metrics::Insets::all(metrics::none), metrics::l);

    layout->addWidget(new SuccessBadge, 0, Qt::AlignHCenter);
    auto* headline = new ThemedLabel(QStringLiteral("Booking Submitted!"), TextStyle::titleLarge, ColorRole::text);
    headline->setObjectName(QStringLiteral("bookingSubmittedTitle"));
    headline->setAlignment(Qt::AlignCenter);
    headline->setBold(true);
    layout->addWidget(headline);
    auto* message =
        new ThemedLabel(QStringLiteral("Your cleaning request has been received. We'll assign a cleaner and "
                                       "confirm your appointment shortly."),
                        TextStyle::bodyMedium, ColorRole::textMuted);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    layout->addWidget(message);

    // The reference number and its copy button.
    auto* reference = new TintedPanel(PanelTint::wash(ColorRole::accent, 0.08, 0.20));
    reference->setObjectName(QStringLiteral("bookingReferenceBox"));
    auto* referenceRow = new QHBoxLayout(reference);
    metrics::setLayoutMetrics(referenceRow, metrics::Insets::all(metrics::l), metrics::m);
    auto* referenceText = new QVBoxLayout;
    metrics::setLayoutSpacing(referenceText, metrics::xxs);
    referenceText->addWidget(
        new ThemedLabel(QStringLiteral("Reference Number"), TextStyle::bodySmall, ColorRole::textMuted));
    auto* number = new ThemedLabel(job.jobNumber, TextStyle::titleLarge, ColorRole::accent);
    number->setObjectName(QStringLiteral("bookingReference"));
    number->setLogicalPixelSize(kReferenceSize.logical);
    number->setBold(true);
    number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    number->setColorSource([] { return kitColor(statusBannerColors(currentTallowColors(), ColorRole::accent).label); });
    // Read after the size and weight were set, so the copy starts from their result and adds
    // nothing but the letter spacing.
    QFont spaced = number->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    number->setFont(spaced);
    referenceText->addWidget(number);
    referenceRow->addLayout(referenceText, 1);
    m_copy->setObjectName(QStringLiteral("bookingCopyReference"));
    m_copy->setToolTip(QStringLiteral("Copy reference number"));
    m_copy->setAccessibleName(QStringLiteral("Copy reference number"));
    m_copy->setAutoRaise(true);
    m_copy->setIconSize(metrics::icon.size());
    referenceRow->addWidget(m_copy);
    layout->addWidget(reference);

    // The booking's details.
    auto* details = new SectionCard(QStringLiteral("Booking Details"));
    details->setObjectName(QStringLiteral("bookingDetails"));
    details->addWidget(new InfoRow(QStringLiteral("cleaning_services"), QStringLiteral("Service"), serviceName));
    details->addWidget(new InfoRow(QStringLiteral("event"), QStringLiteral("Date"),
                                   DateFormat::format(skeleton::yMMMMEEEEd, job.scheduledDate)));
    // Shows the slot text stored in the job, not one worked out again from the hours.
    details->addWidget(new InfoRow(QStringLiteral("schedule"), QStringLiteral("Time"), job.scheduledTime));
    details->addWidget(
        new InfoRow(QStringLiteral("timer"), QStringLiteral("Est. Duration"), hoursText(job.estimatedHours)));
    details->addWidget(new InfoRow(QStringLiteral("payments"), QStringLiteral("Est. Price"), formatMoney(price)));
    // submit() passes no notes when the field is empty; a missing note and an empty one both leave
    // the row out.
    if (job.clientNotes && !job.clientNotes->isEmpty())
        details->addWidget(new InfoRow(QStringLiteral("notes"), QStringLiteral("Notes"), *job.clientNotes));
    // Applies to the rows that exist by now, so any further InfoRow has to be added above this
    // loop to wrap as well.
    for (auto* row : details->findChildren<InfoRow*>())
        row->valueLabel()->setWordWrap(true);
    layout->addWidget(details);

    // The pending note.
    auto* pending = new TintedPanel(PanelTint::wash(ColorRole::warning, 0.08, 0.20));
    pending->setObjectName(QStringLiteral("bookingPendingBox"));
    auto* pendingRow = new QHBoxLayout(pending);
    metrics::setLayoutMetrics(pendingRow, metrics::Insets::all(metrics::l), metrics::m);
    // Has no picture until refreshIcons() runs at the end of the constructor; the fixed size
    // reserves its place.
    m_pendingIcon = new QLabel;
    m_pendingIcon->setObjectName(QStringLiteral("bookingPendingIcon"));
    m_pendingIcon->setFixedSize(metrics::iconMedium.size());
    pendingRow->addWidget(m_pendingIcon);
    auto* pendingText = new ThemedLabel(QStringLiteral("Status: Pending \u2014 awaiting cleaner assignment"),
                                        TextStyle::bodyMedium, ColorRole::warning);
    pendingText->setObjectName(QStringLiteral("bookingPendingText"));
    pendingText->setWordWrap(true);
    pendingText->setColorSource(
        [] { return kitColor(statusBannerColors(currentTallowColors(), ColorRole::warning).label); });
    pendingRow->addWidget(pendingText, 1);
    layout->addWidget(pending);

    // The ways back.
    m_dashboard->setObjectName(QStringLiteral("bookingBackToDashboard"));
    m_another->setObjectName(QStringLiteral("bookingBookAnother"));
    m_another->setProperty(kButtonKindProperty, QStringLiteral("outlined"));
    for (QPushButton* button : {m_dashboard, m_another}) {
        button->setFixedHeight(kSubmitHeight.px());
        button->setIconSize(metrics::iconMedium.size());
        layout->addWidget(button);
    }
    layout->addStretch(1);
    scroll->setWidget(centred(column, kConfirmationMaxWidth));

    connect(m_copy, &QToolButton::clicked, this, [this] {
        // Uses the copy in m_reference, since the job passed to the constructor is only a
        // reference and may be gone by the time of the click.
        QGuiApplication::clipboard()->setText(m_reference);
        MessageBar::show(this, QStringLiteral("Reference number copied"), kCopiedBarDuration);
    });
    // The screen does not navigate by itself: both buttons are passed on as signals, and
    // BookingScreen::submit() connects them to the navigator.
    connect(m_dashboard, &QPushButton::clicked, this, &BookingConfirmationScreen::backToDashboardRequested);
    connect(m_another, &QPushButton::clicked, this, &BookingConfirmationScreen::bookAnotherRequested);
    refreshIcons();
}

// Creates the screen, pushes it and returns its page, from which the caller reaches the screen
// through content() to connect its signals.
NavigatorPage* BookingConfirmationScreen::open(Navigator& navigator, const Job& job, const QString& serviceName,
                                               double price)
{
    auto* screen = new BookingConfirmationScreen(job, serviceName, price);
    NavigatorPage* page = navigator.push(screen, QStringLiteral("Booking Confirmed"));
    // With the back button hidden, the page leads on through its own two buttons, whose signals
    // the caller handles.
    page->backButton()->hide();
    // Done after the push, when the screen is part of its page, so the keyboard starts at "Back to
    // Dashboard".
    screen->m_dashboard->setFocus(Qt::OtherFocusReason);
    return page;
}

void BookingConfirmationScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refreshIcons();
}

// Needs m_pendingIcon, which is created in the constructor's body and not in its initializer list,
// so the first call stands at the constructor's end. Later calls come from theme changes.
void BookingConfirmationScreen::refreshIcons()
{
    const TallowThemeExtension colors = currentTallowColors();
    m_copy->setIcon(icons::icon(u"content_copy", kitColor(iconOnSurface(colors, ColorRole::accent))));
    m_pendingIcon->setPixmap(icons::pixmap(u"schedule", kitColor(statusBannerColors(colors, ColorRole::warning).icon),
                                           metrics::iconMedium.px(), devicePixelRatioF()));
    // Coloured to stand on the accent fill, while the outlined button below takes the accent
    // colour itself.
    m_dashboard->setIcon(icons::icon(u"home", kitColor(onAccent(colors))));
    m_another->setIcon(icons::icon(u"add_circle_outline", roleColor(ColorRole::accent)));
}

} // namespace brightwick
