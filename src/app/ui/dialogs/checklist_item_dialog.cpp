/*
 * Asks for the text of one checklist task, for a new item as well as for a rename. `renaming`
 * decides the title and the starting text and is then forgotten, so the callback must know which
 * item the text belongs to.
 */
#include "ui/dialogs/checklist_item_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/form_dialog.h"
#include "ui/widgets/message_bar.h"

namespace brightwick {

ChecklistItemDialog::ChecklistItemDialog(const std::optional<QString>& renaming, OnSave onSave, QWidget* parent)
    : QDialog(parent), m_onSave(std::move(onSave)),
      m_task(formLineEdit(QStringLiteral("checklistTaskField"), renaming.value_or(QString()))),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))), m_save(new QPushButton(QStringLiteral("Save")))
{
    // Only the presence of a value counts: an item whose task is an empty string still opens as
    // "Rename Item".
    const QString title = renaming ? QStringLiteral("Rename Item") : QStringLiteral("Add Item");
    setObjectName(QStringLiteral("checklistItemDialog"));
    QVBoxLayout* layout = formDialogLayout(this, title, QStringLiteral("checklistItemTitle"));
    QVBoxLayout* column = addFormColumn(layout);
    m_task->setAccessibleName(QStringLiteral("Task"));
    m_task->setPlaceholderText(QStringLiteral("e.g., Wipe kitchen counters"));
    column->addWidget(new FormField(QStringLiteral("Task"), m_task));
    addFormButtons(layout, m_cancel, QStringLiteral("checklistItemCancel"), m_save,
                   QStringLiteral("checklistItemSave"));
    setTabOrder(m_task, m_cancel);
    setTabOrder(m_cancel, m_save);
    // With the old task selected, the first key typed replaces it; an arrow key keeps it for a
    // small correction.
    m_task->selectAll();
    m_task->setFocus();
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ChecklistItemDialog::save);
}

QString ChecklistItemDialog::error() const
{
    return formErrorOf(m_task);
}

void ChecklistItemDialog::save()
{
    const QString task = m_task->text().trimmed();
    // The empty message also clears a "Required" left by an earlier try, before the callback runs.
    formFieldOf(m_task)->setError(task.isEmpty() ? QStringLiteral("Required") : QString());
    if (task.isEmpty())
        return;
    if (m_onSave && !guarded(this, QStringLiteral("Saving"), [&] { m_onSave(task); }))
        return;
    accept();
}

} // namespace brightwick
