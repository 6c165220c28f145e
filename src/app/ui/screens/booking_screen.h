#pragma once
// The "Book" destination: a form in five numbered steps (client, property, a service of the catalog,
// day and start time, instructions) that stores a scheduled job, then the confirmation page with the
// job's reference number and the booking's details. The catalog entry gives the price and the duration;
// the job's time window runs from the start time for that duration ("09:00-12:30").

#include <QPointer>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/models.h"
#include "services/record_cache.h"
#include "ui/screens/screen_seams.h"
#include "views/row_list_model.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace brightwick {

class Card;
class Navigator;
class NavigatorPage;
class ProviderContainer;
class ThemedLabel;

struct ClientPickRow {
    RecordPtr<Client> client;

    const QString& key() const { return client->id; }
    bool operator==(const ClientPickRow&) const = default;
};

// The clients the booking form offers, in list order: the full name (Qt::DisplayRole) and the id
// (Qt::UserRole) read from the client when the picker asks, updated in place, so twenty thousand clients
// cost a pointer each and the picker keeps its choice across a reload.
class ClientPickerModel final : public RowListModel<ClientPickRow> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientPickerModel)

public:
    explicit ClientPickerModel(QObject* parent = nullptr);
    RowUpdate setClients(const std::vector<RecordPtr<Client>>& clients);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class BookingScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BookingScreen)

public:
    using Clock = ScreenSeams::Clock;

    // `clock` gives "now" (the system clock when empty); tests pass a fixed one.
    BookingScreen(ProviderContainer& providers, Navigator& navigator, ScreenSeams seams = {},
                  QWidget* parent = nullptr);

    // The form's state.
    const std::optional<QString>& clientId() const { return m_clientId; }
    const std::optional<QString>& propertyId() const { return m_propertyId; }
    const std::optional<CatalogService>& service() const { return m_service; }
    const DateTime& date() const { return m_date; }
    QTime startTime() const { return m_start; }
    // The window the job would get now ("09:00-12:30"), or empty without a service.
    QString timeSlot() const;

    // The form's controls, for tests.
    QComboBox* clientCombo() const { return m_clientCombo; }
    QComboBox* propertyCombo() const { return m_propertyCombo; }
    QPushButton* dateButton() const { return m_dateButton; }
    QPushButton* timeButton() const { return m_timeButton; }
    QPlainTextEdit* instructionsEdit() const { return m_instructions; }
    QPushButton* submitButton() const { return m_submit; }
    // Why the filled form may not be booked (a time that has passed, a blocked client), shown above
    // "Request Booking"; hidden otherwise. objectName "bookingRefusal".
    ThemedLabel* refusalLabel() const { return m_refusal; }

    // Chooses a catalog entry by id as a tap on its card does; false when no active entry has the id.
    bool chooseService(const QString& id);
    void setDate(QDate day);
    void setStartTime(QTime time);

    // "Request Booking": stores the job and opens the confirmation page; does nothing while a client, a
    // property or a service is missing.
    void submit();

Q_SIGNALS:
    // The confirmation page was pushed for the stored job.
    void booked(const brightwick::Job& job, brightwick::NavigatorPage* page);
    // "Back to Dashboard" on the confirmation page: the confirmation is gone, the dashboard is wanted.
    void dashboardRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcons();
    QWidget* buildForm();
    void rebuildClients();
    void rebuildProperties();
    void rebuildServices();
    void refreshSummary();
    std::optional<QString> refusal() const;
    void resetForm();
    void refreshSubmit();
    void refreshDateTime();
    void chooseClient(const std::optional<QString>& id);
    void pickDate();
    void pickTime();
    void backToDashboard();

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    Clock m_clock;

    std::optional<QString> m_clientId;
    std::optional<QString> m_propertyId;
    std::optional<CatalogService> m_service;
    DateTime m_date;
    QTime m_start{9, 0};
    bool m_submitting = false;

    QStackedWidget* m_stack;
    QLabel* m_headerIcon = nullptr;
    QComboBox* m_clientCombo = nullptr;
    ClientPickerModel* m_clientModel = nullptr;
    QStackedWidget* m_propertyStack = nullptr;
    QComboBox* m_propertyCombo = nullptr;
    QWidget* m_services = nullptr;
    QVBoxLayout* m_servicesLayout = nullptr;
    QPushButton* m_dateButton = nullptr;
    QPushButton* m_timeButton = nullptr;
    QPlainTextEdit* m_instructions = nullptr;
    Card* m_summary = nullptr;
    QPushButton* m_submit = nullptr;
    ThemedLabel* m_refusal = nullptr;
};

// The page after a booking: the reference number with a copy button, the booking's details, the pending
// note, and the ways back.
class BookingConfirmationScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BookingConfirmationScreen)

public:
    BookingConfirmationScreen(const Job& job, const QString& serviceName, double price, QWidget* parent = nullptr);

    // Pushes the page (titled "Booking Confirmed", without a back control).
    static NavigatorPage* open(Navigator& navigator, const Job& job, const QString& serviceName, double price);

    QToolButton* copyButton() const { return m_copy; }
    QPushButton* dashboardButton() const { return m_dashboard; }
    QPushButton* bookAnotherButton() const { return m_another; }

Q_SIGNALS:
    void backToDashboardRequested();
    void bookAnotherRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcons();

    QString m_reference;
    QLabel* m_pendingIcon = nullptr;
    QToolButton* m_copy;
    QPushButton* m_dashboard;
    QPushButton* m_another;
};

} // namespace brightwick
