#include "ui/screens/cleaner_detail_screen.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/kit_colors.h"
#include "core/time/date_format.h"
#include "providers/providers.h"
#include "ui/dialogs/add_cleaner_dialog.h"
#include "ui/dialogs/add_client_dialog.h"
#include "ui/dialogs/availability_dialog.h"
#include "ui/screens/detail_page.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/screens/record_cards.h"
#include "ui/widgets/card.h"
#include "ui/widgets/focus_memo.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/info_row.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/panel_button.h"
#include "ui/widgets/theme_follower.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"
#include "views/cleaner_views.h"

namespace brightwick {

namespace {

constexpr metrics::Length kInfoLabelColumn{100}; // the label column of the contact rows
constexpr metrics::Length kDayColumn{50};        // the day names of the availability rows
constexpr metrics::Length kBannerAvatar{56};

QString bannerIcon(CleanerStatus status)
{
    switch (status) {
    case CleanerStatus::active:
        return QStringLiteral("check_circle");
    case CleanerStatus::inactive:
        return QStringLiteral("pause_circle");
    case CleanerStatus::onLeave:
        return QStringLiteral("beach_access");
    }
    return QStringLiteral("check_circle");
}

// The status banner: a 10 % wash of the status colour outlined at 30 %, a round avatar at 20 % with the
// initials, the name large and bold, and under it the status icon and label in the status colour.
class StatusBanner final : public QWidget {
public:
    StatusBanner()
    {
        setObjectName(QStringLiteral("cleanerStatusBanner"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setCleaner(const QString& initials, const QString& name, CleanerStatus status)
    {
        m_initials = initials;
        m_name = name;
        m_status = status;
        setAccessibleName(name);
        setAccessibleDescription(initials + QStringLiteral(", ") + enumLabel(status));
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const int text = QFontMetrics(boldStyleFont(TextStyle::titleLarge)).height() + metrics::xs.px() +
                         std::max(QFontMetrics(styleFont(TextStyle::bodyMedium)).height(), metrics::iconSmall.px());
        return {metrics::dialogContent.px(), std::max(text, kBannerAvatar.px()) + 2 * metrics::l.px()};
    }
    QSize minimumSizeHint() const override { return {kBannerAvatar.px() * 2, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const TallowThemeExtension colors = currentTallowColors();
        const ColorRole role = enumColor(m_status);
        const TintColors tint = statusBannerColors(colors, role);
        paintPanel(painter, rect(), {roleColor(role, 0.10), roleColor(role, 0.30), metrics::bannerRadius});

        const int pad = metrics::l.px();
        const int size = kBannerAvatar.px();
        const QRect avatar(pad, (height() - size) / 2, size, size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(roleColor(role, 0.20));
        painter.drawEllipse(QRectF(avatar));
        QFont initials = styleFont(TextStyle::titleLarge);
        initials.setBold(true);
        painter.setFont(initials);
        painter.setPen(kitColor(tint.label));
        painter.drawText(avatar, Qt::AlignCenter, m_initials);

        const int left = avatar.right() + 1 + pad;
        const int width = std::max(0, this->width() - left - pad);
        const QFont name = boldStyleFont(TextStyle::titleLarge);
        const QFontMetrics nameMetrics(name);
        const QFont label = styleFont(TextStyle::bodyMedium);
        const QFontMetrics labelMetrics(label);
        const int iconSize = metrics::iconSmall.px();
        const int lineHeight = std::max(labelMetrics.height(), iconSize);
        int y = (height() - nameMetrics.height() - metrics::xs.px() - lineHeight) / 2;
        painter.setFont(name);
        painter.setPen(roleColor(ColorRole::text));
        painter.drawText(QRect(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         nameMetrics.elidedText(m_name, Qt::ElideRight, width));
        y += nameMetrics.height() + metrics::xs.px();
        painter.setFont(icons::font(iconSize));
        painter.setPen(kitColor(tint.label));
        painter.drawText(QRect(left, y, iconSize, lineHeight), Qt::AlignCenter, icons::glyph(bannerIcon(m_status)));
        painter.setFont(label);
        const int textLeft = left + iconSize + metrics::xs.px();
        painter.drawText(QRect(textLeft, y, std::max(0, width - iconSize - metrics::xs.px()), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, enumLabel(m_status));
    }

private:
    QString m_initials;
    QString m_name;
    CleanerStatus m_status = CleanerStatus::active;
};

// A contact row: the label in `textMuted` in a 100-pixel column, the value in `text` beside it.
QWidget* infoRow(const QString& label, const QString& value)
{
    return labelValueRow(
        label, value, {.name = QStringLiteral("cleanerInfoRow"), .nameLabel = false, .labelColumn = kInfoLabelColumn});
}

QToolButton* iconButton(const QString& objectName, const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// A card's content (its last part) that is made anew at each rebuild: the old one goes later (it may hold
// the button whose click started the change).
void replaceContent(QVBoxLayout* layout, QWidget*& current, QWidget* next)
{
    if (current) {
        layout->removeWidget(current);
        current->hide();
        current->deleteLater();
    }
    current = next;
    layout->addWidget(next);
    next->show(); // at once, not on the next turn of the event loop
}

// A list of job rows inside a card: as tall as its rows, so the page scrolls, not the list.
CardListView* jobList(CardRowModel* model, const QString& objectName, const QString& name)
{
    CardListView* list = makeRecordList(model, new RecordCardDelegate(1, QString(), model), objectName, name);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return list;
}

void fitListHeight(CardListView* list, int rows)
{
    const int row = rows > 0 ? list->sizeHintForRow(0) : 0;
    list->setFixedHeight(std::max(0, row * rows) + 2 * list->frameWidth());
}

CardRow jobRow(const Job& job, const QString& clientName, const QString& subtitle, const QString& icon, ColorRole role)
{
    return {.id = job.id,
            .icon = icon,
            .iconColor = role,
            .title = clientName + QStringLiteral(" - ") + job.jobNumber,
            .lines = {subtitle}};
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// CleanerDetailScreen

CleanerDetailScreen::CleanerDetailScreen(ProviderContainer& providers, const QString& cleanerId, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_cleanerId(cleanerId),
      m_editButton(iconButton(QStringLiteral("cleanerEditButton"), QStringLiteral("Edit"))),
      m_cancelButton(iconButton(QStringLiteral("cleanerCancelButton"), QStringLiteral("Cancel"))),
      m_saveButton(iconButton(QStringLiteral("cleanerSaveButton"), QStringLiteral("Save"))),
      m_stack(new QStackedWidget),
      m_notFound(new ThemedLabel(QStringLiteral("Cleaner not found"), TextStyle::bodyLarge, ColorRole::text)),
      m_scroll(new QScrollArea), m_banner(new StatusBanner),
      m_contactCard(new SectionCard(QStringLiteral("Contact Information"))),
      m_editCard(new SectionCard(QStringLiteral("Edit Cleaner"))), m_firstName(new QLineEdit),
      m_lastName(new QLineEdit), m_phone(new QLineEdit), m_email(new QLineEdit), m_rate(new QLineEdit),
      m_status(new QComboBox), m_availabilityCard(new SectionCard(QStringLiteral("Availability"))),
      m_activeCard(new SectionCard(QStringLiteral("Active Jobs"))),
      m_activeCount(new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::accent)),
      m_activeModel(new CardRowModel(this)),
      m_activeList(jobList(m_activeModel, QStringLiteral("cleanerActiveJobs"), QStringLiteral("Active Jobs"))),
      m_noActive(
          new ThemedLabel(QStringLiteral("No active jobs assigned"), TextStyle::bodyMedium, ColorRole::textMuted)),
      m_completedCard(new SectionCard(QStringLiteral("Completed Jobs"))),
      m_completedCount(new ThemedLabel(QString(), TextStyle::bodyMedium, ColorRole::success)),
      m_completedModel(new CardRowModel(this)),
      m_completedList(
          jobList(m_completedModel, QStringLiteral("cleanerCompletedJobs"), QStringLiteral("Completed Jobs"))),
      m_noCompleted(
          new ThemedLabel(QStringLiteral("No completed jobs yet"), TextStyle::bodyMedium, ColorRole::textMuted)),
      m_moreCompleted(new ThemedLabel(QString(), TextStyle::bodySmall, ColorRole::textMuted))
{
    setObjectName(QStringLiteral("cleanerDetailScreen"));
    setAccessibleName(QStringLiteral("Cleaner"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Top bar actions (the page's bar holds them).
    for (QToolButton* button : {m_editButton, m_cancelButton, m_saveButton})
        button->setIconSize(metrics::icon.size());
    connect(m_editButton, &QToolButton::clicked, this, &CleanerDetailScreen::startEditing);
    connect(m_cancelButton, &QToolButton::clicked, this, &CleanerDetailScreen::cancelEditing);
    connect(m_saveButton, &QToolButton::clicked, this, &CleanerDetailScreen::save);

    // The scrolling column: banner, contact details or the form, availability, active and completed jobs.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("cleanerDetailBody"));
    auto* column = new QVBoxLayout(body);
    metrics::setLayoutMetrics(column, metrics::pageBody, metrics::l);
    column->addWidget(m_banner);

    m_contactCard->setObjectName(QStringLiteral("cleanerContactCard"));
    column->addWidget(m_contactCard);

    m_editCard->setObjectName(QStringLiteral("cleanerEditCard"));
    const auto field = [this](QLineEdit* edit, const QString& objectName, const QString& caption,
                              Qt::InputMethodHints hints) {
        edit->setObjectName(objectName);
        edit->setInputMethodHints(hints);
        m_editCard->addWidget(new FormField(caption, edit));
        connect(edit, &QLineEdit::returnPressed, this, &CleanerDetailScreen::save);
    };
    auto* names = new QHBoxLayout;
    metrics::setLayoutSpacing(names, metrics::m);
    m_firstName->setObjectName(QStringLiteral("cleanerFirstName"));
    m_lastName->setObjectName(QStringLiteral("cleanerLastName"));
    names->addWidget(new FormField(QStringLiteral("First Name"), m_firstName), 1);
    names->addWidget(new FormField(QStringLiteral("Last Name"), m_lastName), 1);
    connect(m_firstName, &QLineEdit::returnPressed, this, &CleanerDetailScreen::save);
    connect(m_lastName, &QLineEdit::returnPressed, this, &CleanerDetailScreen::save);
    m_editCard->contentLayout()->addLayout(names);
    field(m_phone, QStringLiteral("cleanerPhone"), QStringLiteral("Phone"), Qt::ImhDialableCharactersOnly);
    field(m_email, QStringLiteral("cleanerEmail"), QStringLiteral("Email"), Qt::ImhEmailCharactersOnly);
    m_rate->setObjectName(QStringLiteral("cleanerRate"));
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_editCard->addWidget(new FormField(QStringLiteral("Hourly Rate"), rateFieldRow(m_rate)));
    m_rate->setAccessibleName(QStringLiteral("Hourly Rate"));
    connect(m_rate, &QLineEdit::returnPressed, this, &CleanerDetailScreen::save);
    m_status->setObjectName(QStringLiteral("cleanerStatus"));
    QList<ValueEntry> statuses;
    for (const CleanerStatus status : enumValues<CleanerStatus>())
        statuses.append({enumLabel(status), enumName(status)});
    fillValueCombo(m_status, statuses, enumName(CleanerStatus::active));
    m_editCard->addWidget(new FormField(QStringLiteral("Status"), m_status));
    m_editCard->hide();
    column->addWidget(m_editCard);

    m_availabilityCard->setObjectName(QStringLiteral("cleanerAvailabilityCard"));
    column->addWidget(m_availabilityCard);

    const auto jobsCard = [column](SectionCard* card, const QString& objectName, ThemedLabel* count, CardListView* list,
                                   ThemedLabel* none) {
        card->setObjectName(objectName);
        count->setObjectName(objectName + QStringLiteral("Count"));
        count->setBold(true);
        card->setHeaderTrailing(count);
        none->setObjectName(objectName + QStringLiteral("Empty"));
        card->addWidget(list);
        card->addWidget(none);
        column->addWidget(card);
    };
    jobsCard(m_activeCard, QStringLiteral("cleanerActiveCard"), m_activeCount, m_activeList, m_noActive);
    jobsCard(m_completedCard, QStringLiteral("cleanerCompletedCard"), m_completedCount, m_completedList, m_noCompleted);
    m_moreCompleted->setObjectName(QStringLiteral("cleanerMoreCompleted"));
    m_completedCard->addWidget(m_moreCompleted);
    column->addStretch(1);
    for (CardListView* list : {m_activeList, m_completedList})
        connect(list, &CardListView::partActivated, this,
                [this](const QModelIndex& index) { openJob(index.data(cardrole::RecordId).toString()); });

    m_scroll->setObjectName(QStringLiteral("cleanerDetailScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(body);
    m_notFound->setObjectName(QStringLiteral("cleanerNotFound"));
    m_notFound->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_notFound);
    layout->addWidget(m_stack);

    for (ListNotifier* notifier :
         std::initializer_list<ListNotifier*>{&m_providers.cleanerListProvider(), &m_providers.jobListProvider(),
                                              &m_providers.clientListProvider(), &m_providers.propertyListProvider()})
        connect(notifier, &ListNotifier::changed, this, &CleanerDetailScreen::rebuild);
    refreshIcons();
    new ThemeFollower(
        this, [this] { refreshIcons(); }, [this] { rebuild(); });
    setEditing(false);
    rebuild();
}

NavigatorPage* CleanerDetailScreen::open(ProviderContainer& providers, Navigator& navigator, const QString& cleanerId)
{
    auto* screen = new CleanerDetailScreen(providers, cleanerId);
    return pushDetailPage(navigator, screen, {screen->editButton(), screen->cancelButton(), screen->saveButton()});
}

bool CleanerDetailScreen::isShowingNotFound() const
{
    return m_stack->currentWidget() == m_notFound;
}

void CleanerDetailScreen::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves the editing mode as "Cancel" does; in viewing mode it goes back (the navigator's).
    if (m_editing && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelEditing();
        event->accept();
        return;
    }
    if (m_editing && event->matches(QKeySequence::Save)) {
        save();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------------
// Slots

void CleanerDetailScreen::startEditing()
{
    const CleanerPtr cleaner = m_providers.cleanerListProvider().find(m_cleanerId);
    if (!cleaner)
        return;
    loadForm(*cleaner);
    setEditing(true);
    rebuild();
    m_firstName->setFocus(Qt::OtherFocusReason);
}

void CleanerDetailScreen::cancelEditing()
{
    // What was typed stays in the fields until the next "Edit" fills them afresh.
    leaveEditing();
}

void CleanerDetailScreen::leaveEditing()
{
    setEditing(false);
    m_draft.clear();
    rebuild();
    if (m_editButton->isVisible())
        m_editButton->setFocus(Qt::OtherFocusReason);
}

void CleanerDetailScreen::save()
{
    if (!m_editing)
        return;
    const CleanerPtr stored = m_providers.cleanerListProvider().find(m_cleanerId);
    if (!stored) {
        setEditing(false);
        rebuild();
        return;
    }
    // The form's values replace the stored ones (an absent value clears the field), over the cleaner as
    // stored now; id, userId and createdAt stay.
    const std::optional<QString> email = optionalText(m_email->text());
    const std::optional<QString> phone = optionalText(m_phone->text());
    const std::optional<double> rate = parseRate(m_rate->text());
    Cleaner changed = stored->copyWith(
        {.firstName = m_firstName->text().trimmed(),
         .lastName = m_lastName->text().trimmed(),
         .email = email,
         .clearEmail = !email,
         .phone = phone,
         .clearPhone = !phone,
         .hourlyRate = rate,
         .clearHourlyRate = !rate,
         .status = enumFromName<CleanerStatus>(comboValue(m_status).toString()).value_or(CleanerStatus::active)});
    changed.availability = m_draft;
    const bool saved =
        guarded(this, QStringLiteral("Saving"), [&] { m_providers.cleanerListProvider().updateCleaner(changed); });
    // A write that failed keeps the form, so nothing typed is lost; the bar says why.
    if (!saved)
        return;
    leaveEditing();
}

void CleanerDetailScreen::showAddSlotDialog()
{
    if (!m_editing)
        return;
    // A new slot starts on the day after the last one, nine to five.
    const int day = m_draft.empty() ? 1 : std::clamp(m_draft.back().dayOfWeek % 7 + 1, 1, 7);
    const CleanerAvailability fresh{.id = newRecordId(),
                                    .dayOfWeek = day,
                                    .startTime = QStringLiteral("09:00"),
                                    .endTime = QStringLiteral("17:00"),
                                    .available = true};
    QPointer<CleanerDetailScreen> self(this);
    openModal(new AvailabilityDialog(
        fresh, true, m_draft,
        [self](const CleanerAvailability& slot) {
            if (!self || !self->m_editing)
                return;
            self->m_draft.push_back(slot);
            self->rebuild();
        },
        this));
}

void CleanerDetailScreen::showEditSlotDialog(int index)
{
    if (!m_editing || index < 0 || index >= static_cast<int>(m_draft.size()))
        return;
    std::vector<CleanerAvailability> others = m_draft;
    others.erase(others.begin() + index);
    const QString slotId = m_draft[static_cast<std::size_t>(index)].id;
    QPointer<CleanerDetailScreen> self(this);
    openModal(new AvailabilityDialog(
        m_draft[static_cast<std::size_t>(index)], false, std::move(others),
        [self, index, slotId](const CleanerAvailability& slot) {
            if (!self || !self->m_editing || index >= static_cast<int>(self->m_draft.size()) ||
                self->m_draft[static_cast<std::size_t>(index)].id != slotId)
                return;
            self->m_draft[static_cast<std::size_t>(index)] = slot;
            self->rebuild();
        },
        this));
}

void CleanerDetailScreen::removeSlot(int index)
{
    if (!m_editing || index < 0 || index >= static_cast<int>(m_draft.size()))
        return;
    m_draft.erase(m_draft.begin() + index);
    rebuild();
}

void CleanerDetailScreen::openJob(const QString& jobId)
{
    if (Navigator* navigator = Navigator::of(this))
        JobDetailScreen::open(m_providers, *navigator, jobId);
}

// ---------------------------------------------------------------------------------------------------
// Building

void CleanerDetailScreen::rebuild()
{
    const CleanerPtr cleaner = m_providers.cleanerListProvider().find(m_cleanerId);
    QString title = QStringLiteral("Cleaner");
    if (cleaner) {
        title = cleaner->fullName();
        if (title.isEmpty())
            title = QStringLiteral("Cleaner Details");
    }
    if (title != m_title) {
        m_title = title;
        Q_EMIT titleChanged(m_title);
    }
    if (!cleaner) {
        m_editing = false;
        for (QToolButton* button : {m_editButton, m_cancelButton, m_saveButton})
            button->hide();
        m_stack->setCurrentWidget(m_notFound);
        return;
    }
    m_editButton->setVisible(!m_editing);
    m_cancelButton->setVisible(m_editing);
    m_saveButton->setVisible(m_editing);
    m_stack->setCurrentWidget(m_scroll);

    static_cast<StatusBanner*>(m_banner)->setCleaner(cleanerInitials(*cleaner), cleanerTitle(*cleaner),
                                                     cleaner->status);
    m_contactCard->setVisible(!m_editing);
    m_editCard->setVisible(m_editing);
    if (!m_editing)
        rebuildContact(*cleaner);
    rebuildAvailability(*cleaner);
    rebuildJobs(*cleaner);
    fixTabOrder();
}

void CleanerDetailScreen::setEditing(bool editing)
{
    m_editing = editing;
}

void CleanerDetailScreen::loadForm(const Cleaner& cleaner)
{
    m_firstName->setText(cleaner.firstName);
    m_lastName->setText(cleaner.lastName);
    m_email->setText(cleaner.email.value_or(QString()));
    m_phone->setText(cleaner.phone.value_or(QString()));
    m_rate->setText(rateFieldText(cleaner.hourlyRate));
    setComboValue(m_status, enumName(cleaner.status));
    m_draft = cleaner.availability;
}

void CleanerDetailScreen::rebuildContact(const Cleaner& cleaner)
{
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("cleanerContactRows"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(column, metrics::xxs);
    const QString name = cleaner.fullName();
    column->addWidget(infoRow(QStringLiteral("Name"), name.isEmpty() ? QStringLiteral("Not set") : name));
    if (cleaner.phone)
        column->addWidget(infoRow(QStringLiteral("Phone"), *cleaner.phone));
    if (cleaner.email)
        column->addWidget(infoRow(QStringLiteral("Email"), *cleaner.email));
    if (cleaner.hourlyRate)
        column->addWidget(infoRow(QStringLiteral("Hourly Rate"), hourlyRateText(*cleaner.hourlyRate)));
    column->addWidget(infoRow(QStringLiteral("Since"), DateFormat::format(skeleton::yMMMd, cleaner.createdAt)));
    replaceContent(m_contactCard->contentLayout(), m_contactRows, rows);
}

void CleanerDetailScreen::rebuildAvailability(const Cleaner& cleaner)
{
    const FocusMemo focus = FocusMemo::take(m_availabilityCard);
    const std::vector<CleanerAvailability>& slots = m_editing ? m_draft : cleaner.availability;
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("cleanerAvailabilityRows"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(column, metrics::xs);
    if (slots.empty()) {
        auto* none =
            new ThemedLabel(QStringLiteral("No availability set"), TextStyle::bodyMedium, ColorRole::textMuted);
        none->setObjectName(QStringLiteral("noAvailability"));
        column->addWidget(none);
    }
    const int iconSize = metrics::iconMedium.px();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const CleanerAvailability& slot = slots[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("availabilityRow"));
        const QString spoken =
            slotText(slot) + (slot.available ? QStringLiteral(", available") : QStringLiteral(", not available"));
        row->setAccessibleName(spoken);
        auto* line = new QHBoxLayout(row);
        metrics::setLayoutMetrics(line, metrics::Insets::symmetric(metrics::none, metrics::xxs), metrics::s);
        auto* day = new ThemedLabel(dayName(slot.dayOfWeek), TextStyle::bodyMedium, ColorRole::text);
        day->setObjectName(QStringLiteral("availabilityDay"));
        day->setBold(true);
        day->setFixedWidth(kDayColumn.px());
        line->addWidget(day);
        auto* mark = new QLabel;
        mark->setObjectName(slot.available ? QStringLiteral("availableMark") : QStringLiteral("unavailableMark"));
        const ColorRole role = slot.available ? ColorRole::success : ColorRole::danger;
        mark->setPixmap(icons::pixmap(slot.available ? u"check_circle" : u"cancel",
                                      kitColor(iconOnSurface(currentTallowColors(), role)), iconSize,
                                      devicePixelRatioF()));
        mark->setFixedSize(iconSize, iconSize);
        mark->setToolTip(slot.available ? QStringLiteral("Available") : QStringLiteral("Not available"));
        line->addWidget(mark);
        auto* times = new ThemedLabel(slotTimesText(slot), TextStyle::bodyMedium, ColorRole::textMuted);
        times->setObjectName(QStringLiteral("availabilityTimes"));
        times->setTextFormat(Qt::PlainText);
        line->addWidget(times, 1);
        if (m_editing) {
            const int index = static_cast<int>(i);
            auto* edit = iconButton(QStringLiteral("editSlotButton"), QStringLiteral("Change ") + slotText(slot));
            edit->setIcon(icons::icon(u"edit", roleColor(ColorRole::textMuted)));
            edit->setIconSize(metrics::iconSmall.size());
            auto* remove = iconButton(QStringLiteral("removeSlotButton"), QStringLiteral("Remove ") + slotText(slot));
            remove->setIcon(icons::icon(u"delete", roleColor(ColorRole::danger)));
            remove->setIconSize(metrics::iconSmall.size());
            connect(edit, &QToolButton::clicked, this, [this, index] { showEditSlotDialog(index); });
            connect(remove, &QToolButton::clicked, this, [this, index] { removeSlot(index); });
            line->addWidget(edit);
            line->addWidget(remove);
        }
        column->addWidget(row);
    }
    if (m_editing) {
        auto* add = new PanelButton(QStringLiteral("more_time"), QStringLiteral("Add Slot"));
        add->setObjectName(QStringLiteral("addSlotButton"));
        add->setAccessibleName(QStringLiteral("Add availability slot"));
        connect(add, &PanelButton::clicked, this, &CleanerDetailScreen::showAddSlotDialog);
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    replaceContent(m_availabilityCard->contentLayout(), m_availabilityRows, rows);
    focus.restore(m_availabilityCard,
                  m_editing ? static_cast<QWidget*>(rows->findChild<QWidget*>(QStringLiteral("addSlotButton")))
                            : static_cast<QWidget*>(m_editButton));
}

void CleanerDetailScreen::rebuildJobs(const Cleaner& cleaner)
{
    const CleanerJobs jobs = cleanerJobs(m_providers.jobListProvider().state(), cleaner.id);
    const ClientListNotifier& clients = m_providers.clientListProvider();
    const PropertyListNotifier& properties = m_providers.propertyListProvider();
    const auto clientName = [&clients](const Job& job) {
        const ClientPtr client = clients.find(job.clientId);
        return client ? client->fullName() : QStringLiteral("Unknown");
    };

    std::vector<CardRow> active;
    active.reserve(jobs.active.size());
    for (const JobPtr& job : jobs.active) {
        const PropertyPtr property = properties.find(job->propertyId);
        active.push_back(jobRow(*job, clientName(*job),
                                DateFormat::format(skeleton::yMMMd, job->scheduledDate) + QStringLiteral(" | ") +
                                    (property ? property->name : QStringLiteral("Unknown")),
                                enumIcon(job->status), enumColor(job->status)));
    }
    m_activeModel->setCards(std::move(active));
    m_activeCount->setText(QString::number(jobs.active.size()));
    m_activeList->setVisible(!jobs.active.empty());
    m_noActive->setVisible(jobs.active.empty());
    fitListHeight(m_activeList, m_activeModel->rowCount());

    std::vector<CardRow> completed;
    const std::size_t shown = std::min<std::size_t>(jobs.completed.size(), kCompletedJobsShown);
    for (std::size_t i = 0; i < shown; ++i) {
        const Job& job = *jobs.completed[i];
        completed.push_back(jobRow(job, clientName(job), DateFormat::format(skeleton::yMMMd, job.scheduledDate),
                                   QStringLiteral("check_circle"), ColorRole::success));
    }
    m_completedModel->setCards(std::move(completed));
    m_completedCount->setText(QString::number(jobs.completed.size()));
    m_completedList->setVisible(!jobs.completed.empty());
    m_noCompleted->setVisible(jobs.completed.empty());
    fitListHeight(m_completedList, m_completedModel->rowCount());
    const QString more = moreJobsText(static_cast<int>(jobs.completed.size()));
    m_moreCompleted->setText(more);
    m_moreCompleted->setVisible(!more.isEmpty());
}

void CleanerDetailScreen::fixTabOrder()
{
    // Reading order: the form (editing), the slot buttons, then the two job lists. Rebuilt parts are made
    // after the rest, so the chain is set again after each rebuild.
    QList<QWidget*> chain;
    if (m_editing)
        chain << m_firstName << m_lastName << m_phone << m_email << m_rate << m_status;
    if (m_availabilityRows)
        for (QWidget* w : m_availabilityRows->findChildren<QWidget*>())
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w;
    chain << m_activeList << m_completedList;
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void CleanerDetailScreen::refreshIcons()
{
    m_editButton->setIcon(icons::icon(u"edit", roleColor(ColorRole::text)));
    m_cancelButton->setIcon(icons::icon(u"close", roleColor(ColorRole::text)));
    m_saveButton->setIcon(icons::icon(u"check", roleColor(ColorRole::accent)));
}

} // namespace brightwick
