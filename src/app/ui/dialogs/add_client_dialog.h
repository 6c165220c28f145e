#pragma once
// The dialog that collects a client: first and last name, e-mail, phone, an optional business name and
// the client type. Whoever opens it passes what to do with the values; Save checks the fields, hands the
// values over and closes the dialog at once. Given a client, it opens filled from that client as "Edit
// Client", for correcting a record.

#include <QDialog>

#include <functional>
#include <optional>

#include "models/client.h"
#include "ui/widgets/metrics.h"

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

// A caption above a field and a message under it in `danger`, shown only while the field fails its check.
// The form dialogs lay out their fields with it.
class FormField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormField)

public:
    FormField(const QString& caption, QWidget* input, QWidget* parent = nullptr);
    QWidget* input() const { return m_input; }
    void setError(const QString& message);
    QString error() const;

private:
    QWidget* m_input;
    ThemedLabel* m_error;
};

// The caption above a field, in small muted text; its buddy is the field.
ThemedLabel* fieldCaption(const QString& text, QWidget* buddy);
// The frame of a form dialog: the title as window title, accessible name and a heading of the object name
// `headingName`; returns the dialog's layout (`spacing` between its rows), the heading in it.
QVBoxLayout* formDialogLayout(QDialog* dialog, const QString& title, const QString& headingName,
                              metrics::Length spacing = metrics::m);
// A column of the dialogs' content width added to `layout`, for the fields (`spacing` between them).
QVBoxLayout* addFormColumn(QVBoxLayout* layout, metrics::Length spacing = metrics::s);
// At the bottom right: Cancel (a text button) and the default button that Enter in any field presses.
void addFormButtons(QVBoxLayout* layout, QPushButton* cancel, const QString& cancelName, QPushButton* accept,
                    const QString& acceptName);

} // namespace brightwick
