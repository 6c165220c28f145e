#pragma once
// The dialog that adds a cleaner: first and last name, phone, e-mail and hourly rate. "Add" with both
// names blank does nothing; otherwise it hands the trimmed values over (e-mail and phone absent when
// blank, the rate absent when it is not a number) and closes at once.

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace brightwick {

// The values "Add" hands over.
struct NewCleaner {
    QString firstName;
    QString lastName;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<double> hourlyRate;
};

class AddCleanerDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddCleanerDialog)

public:
    using OnAdd = std::function<void(const NewCleaner&)>;

    explicit AddCleanerDialog(OnAdd onAdd, QWidget* parent = nullptr);

    QLineEdit* firstNameEdit() const { return m_first; }
    QLineEdit* lastNameEdit() const { return m_last; }
    QLineEdit* phoneEdit() const { return m_phone; }
    QLineEdit* emailEdit() const { return m_email; }
    QLineEdit* rateEdit() const { return m_rate; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void add();

    OnAdd m_onAdd;
    QLineEdit* m_first;
    QLineEdit* m_last;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QLineEdit* m_rate;
    QPushButton* m_cancel;
    QPushButton* m_add;
};

// The hourly rate's entry as the add dialog and the cleaner's editing form show it: the fixed prefix "$ "
// before the field (the prefix is not part of the text). The field gets the focus for the whole row.
QWidget* rateFieldRow(QLineEdit* rate);

} // namespace brightwick
