#pragma once
// The scheduling dialog: a client, one of that client's properties, a service type, a day, a time slot
// and the estimated hours. Whoever opens it passes the clients and properties it offers and what to do
// with the values; "Schedule" hands them over and closes the dialog at once.

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

#include "models/recurring_series.h"
#include "views/job_views.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace brightwick {

// The values "Schedule" hands over.
struct NewJob {
    QString clientId;
    QString propertyId;
    ServiceType serviceType = ServiceType::standardClean;
    DateTime scheduledDate;
    QString scheduledTime; // the time slot as typed
    double estimatedHours = 2.0;
    // Set when "Repeats" is chosen: the rule, the start day (the date above) and the end.
    std::optional<RecurringSeries> repeat;
};

class RepeatFields;

class AddJobDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddJobDialog)

public:
    using OnSave = std::function<void(const NewJob&)>;

    AddJobDialog(std::vector<ClientPtr> clients, std::vector<PropertyPtr> properties, OnSave onSave,
                 QWidget* parent = nullptr);

    std::optional<QString> clientId() const { return m_clientId; }
    std::optional<QString> propertyId() const { return m_propertyId; }
    const DateTime& scheduledDate() const { return m_scheduledDate; }
    double estimatedHours() const;

    // The controls, for tests and screen readers.
    QComboBox* clientBox() const { return m_client; }
    QComboBox* propertyBox() const { return m_property; }
    QComboBox* serviceTypeBox() const { return m_serviceType; }
    QPushButton* dateButton() const { return m_date; }
    QLineEdit* timeSlotEdit() const { return m_timeSlot; }
    QSlider* hoursSlider() const { return m_hours; }
    QPushButton* scheduleButton() const { return m_schedule; }
    QPushButton* cancelButton() const { return m_cancel; }

    RepeatFields* repeatFields() const { return m_repeatFields; }
    // Opens on a visit of a series for "this and following visits": the series' client, property, service,
    // time and hours, the visit's day and the series' rule; "Save" hands them over, always repeating.
    void startFromSeries(const RecurringSeries& series, QDate from);

    // Where the estimated hours' tooltip shows while the handle moves: above the handle (global).
    QPoint hoursHandleTipPosition() const;

    // The earliest and latest days the date picker offers, from `now`: today and 365 days on.
    static QDate firstPickableDay(const DateTime& now);
    static QDate lastPickableDay(const DateTime& now);

private:
    void chooseClient(int index);
    void chooseProperty(int index);
    void pickDate();
    void setScheduledDay(const QDate& day);
    void showHours();
    void schedule();
    void fillProperties();
    void refreshEnabled();

    std::vector<ClientPtr> m_clients;
    std::vector<PropertyPtr> m_properties;
    OnSave m_onSave;
    std::optional<QString> m_clientId;
    std::optional<QString> m_propertyId;
    DateTime m_scheduledDate;

    QComboBox* m_client;
    QComboBox* m_property;
    QComboBox* m_serviceType;
    QPushButton* m_date;
    QLineEdit* m_timeSlot;
    QSlider* m_hours;
    QLabel* m_hoursValue;
    QPushButton* m_cancel;
    QPushButton* m_schedule;
    RepeatFields* m_repeatFields;
    bool m_mustRepeat = false;
};

} // namespace brightwick
