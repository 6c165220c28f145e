#pragma once
// The dialog that collects a client: first and last name, e-mail, phone, an optional business name and
// the client type. Whoever opens it passes what to do with the values; Save checks the fields, hands the
// values over and closes the dialog at once. Given a client, it opens filled from that client as "Edit
// Client", for correcting a record.

#include <QDialog>

#include <functional>
#include <optional>

#include "models/client.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brightwick {

class ThemedLabel;

// The values Save hands over: the texts trimmed, the business name absent when nothing is left of it.
struct NewClient {
    QString email;
    QString firstName;
    QString lastName;
    QString phone;
    std::optional<QString> businessName;
    ClientType clientType = ClientType::residential;
};

class AddClientDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddClientDialog)

public:
    using OnSave = std::function<void(const NewClient&)>;

    explicit AddClientDialog(OnSave onSave, QWidget* parent = nullptr, const Client* editing = nullptr);

    QLineEdit* firstNameEdit() const { return m_first; }
    QLineEdit* lastNameEdit() const { return m_last; }
    QLineEdit* emailEdit() const { return m_email; }
    QLineEdit* phoneEdit() const { return m_phone; }
    QLineEdit* businessNameEdit() const { return m_business; }
    QComboBox* clientTypeBox() const { return m_type; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The message under a field ("Required", "Valid email required"), empty while the field is fine.
    QString errorOf(const QLineEdit* field) const;

private:
    void save();

    OnSave m_onSave;
    QLineEdit* m_first;
    QLineEdit* m_last;
    QLineEdit* m_email;
    QLineEdit* m_phone;
    QLineEdit* m_business;
    QComboBox* m_type;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace brightwick
