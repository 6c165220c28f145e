/*
 * Edits one weekly slot and refuses it while slotProblem objects. The constructor copies the slot
 * and its neighbours and fills the widgets. save() works on a fresh copy of that slot, writes the
 * fields into it, brings the times to one format and then checks it against the neighbours. A
 * refusal appears in the single error label, which error() reads back; an accepted slot goes to
 * the callback and the dialog closes.
 */
#include "ui/dialogs/availability_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/widgets/form_dialog.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"
#include "views/cleaner_views.h"

namespace brightwick {

namespace {

// Days count from 1 for Monday to 7 for Sunday, so 3 reads kNames[2], "Wednesday". The index is
// not checked here: callers must stay within 1 to 7, as the constructor's loop does.
QString dayLongName(int day)
{
    static const char* const kNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    return QString::fromLatin1(kNames[day - 1]);
}

QLineEdit* timeEdit(const QString& objectName, const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(QStringLiteral("HH:mm"));
    edit->setInputMethodHints(Qt::ImhPreferNumbers);
    // Leaves room for a few blanks around "HH:mm", which save() trims. Qt also cuts text already
    // in the field to this limit.
    edit->setMaxLength(8);
    return edit;
}

} // namespace

AvailabilityDialog::AvailabilityDialog(const CleanerAvailability& slot, bool adding,
                                       std::vector<CleanerAvailability> others, OnSave onSave, QWidget* parent)
    : QDialog(parent), m_slot(slot), m_others(std::move(others)), m_onSave(std::move(onSave)), m_day(new QComboBox),
      m_start(timeEdit(QStringLiteral("slotStart"), slot.startTime)),
      m_end(timeEdit(QStringLiteral("slotEnd"), slot.endTime)), m_available(new QCheckBox(QStringLiteral("Available"))),
      m_error(new ThemedLabel(QString(), TextStyle::bodySmall, ColorRole::danger)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))), m_save(new QPushButton(QStringLiteral("Save")))
{
    const QString title = adding ? QStringLiteral("Add Availability") : QStringLiteral("Edit Availability");
    setObjectName(QStringLiteral("availabilityDialog"));
    QVBoxLayout* layout = formDialogLayout(this, title, QStringLiteral("availabilityTitle"));

    m_day->setObjectName(QStringLiteral("slotDay"));
    QList<ValueEntry> days;
    for (int day = 1; day <= 7; ++day)
        days.append({dayLongName(day), day});
    // A stored day outside 1 to 7, such as 0, has no entry in the list, so the form starts on
    // Monday.
    fillValueCombo(m_day, days, slot.dayOfWeek >= 1 && slot.dayOfWeek <= 7 ? slot.dayOfWeek : 1);
    layout->addWidget(new FormField(QStringLiteral("Day"), m_day));
    auto* times = new QHBoxLayout;
    metrics::setLayoutSpacing(times, metrics::m);
    times->addWidget(new FormField(QStringLiteral("Start (HH:mm)"), m_start), 1);
    times->addWidget(new FormField(QStringLiteral("End (HH:mm)"), m_end), 1);
    layout->addLayout(times);
    m_available->setObjectName(QStringLiteral("slotAvailable"));
    m_available->setChecked(slot.available);
    m_available->setToolTip(QStringLiteral("Clear it to mark a time when the cleaner cannot work"));
    layout->addWidget(m_available);
    m_error->setObjectName(QStringLiteral("slotError"));
    m_error->setWordWrap(true);
    m_error->setMaximumWidth(metrics::dialogContent.px());
    // While hidden the label takes no room in the layout, and error() takes hidden to mean that
    // nothing was refused.
    m_error->hide();
    layout->addWidget(m_error);

    // Enter in any field saves.
    addFormButtons(layout, m_cancel, QStringLiteral("slotCancel"), m_save, QStringLiteral("slotSave"));

    setTabOrder(m_day, m_start);
    setTabOrder(m_start, m_end);
    setTabOrder(m_end, m_available);
    setTabOrder(m_available, m_cancel);
    setTabOrder(m_cancel, m_save);
    m_day->setFocus();

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AvailabilityDialog::save);
}

// isVisibleTo asks whether the label would show if the dialog did, so the answer is right even
// while the dialog itself is not on screen.
QString AvailabilityDialog::error() const
{
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

// m_slot is left untouched, so a refused try leaves no trace and the next one starts from the slot
// as it was given.
void AvailabilityDialog::save()
{
    CleanerAvailability slot = m_slot; // id and other builds' keys stay
    slot.dayOfWeek = comboValue(m_day).toInt();
    slot.startTime = m_start->text().trimmed();
    slot.endTime = m_end->text().trimmed();
    slot.available = m_available->isChecked();
    // Times are stored as "HH:mm" however they were typed ("9:00" becomes "09:00").
    if (const std::optional<int> start = minutesOfDay(slot.startTime))
        slot.startTime = timeText(*start);
    // A text that does not read as a time stays as typed, which lets the check below refuse it.
    if (const std::optional<int> end = minutesOfDay(slot.endTime))
        slot.endTime = timeText(*end);
    // Runs after the times are rewritten, so what is checked is exactly what the callback
    // receives.
    if (const std::optional<QString> problem = slotProblem(slot, m_others)) {
        m_error->setText(*problem);
        m_error->show();
        setAccessibleDescription(*problem);
        // The label has just appeared and may wrap over several lines, so the dialog grows to fit
        // it.
        adjustSize();
        return;
    }
    if (m_onSave)
        m_onSave(slot);
    accept();
}

} // namespace brightwick
