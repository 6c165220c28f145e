#pragma once
// The create dialog of the invoices screen: a client, a description and an amount, with the tax at 5.5 %
// and the total worked out at every keystroke. "Create" hands over one line item, the due date 30 days
// on, subtotal, tax and total, and closes the dialog at once. A job's page opens it filled in from the
// job (its client, its service and the catalog price) and linked to the job; for a job with its actual
// hours it offers to bill those hours instead, the description and amount following the choice.

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

#include "views/invoice_views.h"
#include "views/job_views.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace brightwick {

class SegmentedControl;
class ThemedLabel;

// What "Create" hands over, in the order InvoiceListNotifier::add takes it.
struct NewInvoice {
    QString clientId;
    DateTime dueDate;
    std::vector<InvoiceItem> lineItems;
    double subtotal = 0.0;
    double tax = 0.0;
    double total = 0.0;
    std::optional<QString> jobId;
};

// The starting values of the dialog; the defaults are those of the invoices screen's add button.
struct InvoicePreset {
    std::optional<QString> clientId;
    QString description = QStringLiteral("Cleaning service");
    QString amount = QStringLiteral("150.00");
    std::optional<QString> jobId;
    // The business's tax rate (settings).
    double taxRate = BusinessDetails::kDefaultTaxRate;

    // A choice between the catalog price (the description and amount above) and the hours worked.
    struct HoursChoice {
        QString priceText;   // "Bill the catalog price ($150.00)"
        QString hoursText;   // "Bill actual hours (2.25 h × $50.00/h = $112.50)"
        QString description; // "Standard Clean — 2.25 h"
        QString amount;      // "112.50"
    };
    std::optional<HoursChoice> hours;
};

class AddInvoiceDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddInvoiceDialog)

public:
    using OnSave = std::function<void(const NewInvoice&)>;

    // The due date is 30 days (2,592,000 seconds) after the moment "Create" is pressed.
    static constexpr std::int64_t kDueAfterSeconds = 2592000;

    AddInvoiceDialog(std::vector<ClientPtr> clients, OnSave onSave, const InvoicePreset& preset = {},
                     QWidget* parent = nullptr);

    std::optional<QString> clientId() const { return m_clientId; }
    InvoiceAmounts amounts() const;

    QComboBox* clientBox() const { return m_client; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QLineEdit* amountEdit() const { return m_amount; }
    // With a preset with hours (null otherwise): the choice "Catalog price" (chosen first) or "Actual
    // hours" (objectName "addInvoiceBilling", segments "addInvoiceBilling_segment0" and "_segment1", each
    // with its full text as accessible name), and under it the full text of the choice made
    // ("addInvoiceBillingDetail").
    SegmentedControl* billingChoice() const { return m_billing; }
    ThemedLabel* billingDetail() const { return m_billingDetail; }
    ThemedLabel* taxLabel() const { return m_tax; }
    ThemedLabel* totalLabel() const { return m_total; }
    // The reason under the amount when "Create" refused it (hidden otherwise); objectName "addInvoiceAmountError".
    ThemedLabel* amountError() const { return m_amountError; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The values "Create" hands over when pressed at `now`.
    NewInvoice newInvoice(const DateTime& now) const;

private:
    void chooseClient(int index);
    // Fills the description and amount from the choice: the hours when `hours`, else the catalog price.
    void chooseBilling(bool hours);
    void recompute();
    void create();

    std::vector<ClientPtr> m_clients;
    OnSave m_onSave;
    std::optional<QString> m_clientId;
    std::optional<QString> m_jobId;
    double m_taxRate;
    InvoicePreset m_preset;

    QComboBox* m_client;
    SegmentedControl* m_billing = nullptr;
    ThemedLabel* m_billingDetail = nullptr;
    QLineEdit* m_description;
    QLineEdit* m_amount;
    ThemedLabel* m_amountError;
    ThemedLabel* m_tax;
    ThemedLabel* m_total;
    QPushButton* m_cancel;
    QPushButton* m_create;
};

} // namespace brightwick
