#pragma once
// The pieces every form dialog is built from (clients, properties, jobs, invoices, payments, cleaners,
// weekly slots): the frame with its heading, a column of the dialogs' content width for the fields, a field
// with its caption and the message of its failed check, the client drop-down, and Cancel beside the
// default button that Enter in any field presses.
//
//     QVBoxLayout* layout = formDialogLayout(this, QStringLiteral("Add Property"), QStringLiteral("propertyTitle"));
//     QVBoxLayout* column = addFormColumn(layout);
//     fillClientCombo(m_client, clients, editing ? std::optional(editing->clientId) : std::nullopt);
//     column->addWidget(new FormField(QStringLiteral("Client"), m_client));
//     addFormButtons(layout, m_cancel, QStringLiteral("addPropertyCancel"), m_save, QStringLiteral("addPropertySave"));

#include <QDialog>

#include <optional>
#include <vector>

#include "models/client.h"
#include "services/record_cache.h"
#include "ui/widgets/metrics.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brightwick {

class ThemedLabel;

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

// A line edit of the given object name and text, for a FormField.
QLineEdit* formLineEdit(const QString& objectName, const QString& text = {});
// The FormField an input was placed in (null when none), and the message shown under the input while it
// fails its check (empty otherwise).
FormField* formFieldOf(const QWidget* input);
QString formErrorOf(const QWidget* input);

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

// The clients of a form's drop-down, by full name in list order, the id as each item's value; nothing
// chosen ("Choose a client") unless `current` names one of them.
void fillClientCombo(QComboBox* combo, const std::vector<RecordPtr<Client>>& clients,
                     const std::optional<QString>& current = std::nullopt);

} // namespace brightwick
