#pragma once
// "Your Business": the sender printed at the head of every invoice (name, address, phone, e-mail), the
// tax rate the invoice dialog applies, in percent, and a line of payment terms printed under the totals.
// The tax rate must read as a number from 0 to under 100; an e-mail, when given, needs an "@". Enter in
// any field saves.

#include <QDialog>

#include <functional>

#include "services/business_settings.h"

class QLineEdit;
class QPushButton;

namespace brightwick {

class BusinessDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessDialog)

public:
    // Runs on "Save" with the checked details; what it throws keeps the dialog open with a bar saying why.
    using OnSave = std::function<void(const BusinessDetails&)>;

    BusinessDialog(const BusinessDetails& current, OnSave onSave, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* addressEdit() const { return m_address; }
    QLineEdit* phoneEdit() const { return m_phone; }
    QLineEdit* emailEdit() const { return m_email; }
    QLineEdit* taxRateEdit() const { return m_taxRate; }
    QLineEdit* termsEdit() const { return m_terms; }
    QPushButton* saveButton() const { return m_save; }
    // The message under a field while it fails its check, else empty.
    QString errorOf(const QLineEdit* field) const;

private:
    void save();

    OnSave m_onSave;
    QLineEdit* m_name;
    QLineEdit* m_address;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QLineEdit* m_taxRate;
    QLineEdit* m_terms;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace brightwick
