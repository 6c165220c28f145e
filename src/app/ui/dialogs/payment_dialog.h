#pragma once
// Recording a payment against an invoice: the amount (starting at the amount due), the method, the day
// it was received (today to start with, through the date picker) and a reference such as a check number.
// "Record Payment" is enabled while the amount is above $0.00 and not above the amount due; it hands the
// payment over and closes the dialog.

#include <QDialog>

#include <functional>

#include "services/collection_services.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace brightwick {

class ThemedLabel;

class PaymentDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentDialog)

public:
    using OnSave = std::function<void(const NewPayment&)>;

    // `today` is the day the date starts at (the caller's clock).
    PaymentDialog(const Invoice& invoice, OnSave onSave, const DateTime& today, QWidget* parent = nullptr);

    QLineEdit* amountEdit() const { return m_amount; }
    QComboBox* methodBox() const { return m_method; }
    QPushButton* dateButton() const { return m_date; }
    QLineEdit* referenceEdit() const { return m_reference; }
    ThemedLabel* hintLabel() const { return m_hint; }
    QPushButton* recordButton() const { return m_record; }
    QPushButton* cancelButton() const { return m_cancel; }
    const DateTime& receivedAt() const { return m_receivedAt; }

    // Same as choosing the day in the date picker.
    void setReceivedDay(const QDate& day);
    // The payment "Record Payment" hands over.
    NewPayment payment() const;

private:
    void pickDate();
    void validate();
    void record();

    double m_amountDue;
    OnSave m_onSave;
    DateTime m_receivedAt;
    QLineEdit* m_amount;
    QComboBox* m_method;
    QPushButton* m_date;
    QLineEdit* m_reference;
    ThemedLabel* m_hint;
    QPushButton* m_cancel;
    QPushButton* m_record;
};

} // namespace brightwick
