#pragma once
// "Add Item" / "Rename Item": the task of one item of a job's checklist. The task is required (nothing but
// blanks is refused with "Required") and saved trimmed; Enter saves, Escape or "Cancel" closes without
// saving. What `onSave` throws keeps the dialog open with a bar saying why.

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace brightwick {

class ChecklistItemDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChecklistItemDialog)

public:
    using OnSave = std::function<void(const QString&)>;

    // `renaming` the item's task now; nothing for a new item.
    ChecklistItemDialog(const std::optional<QString>& renaming, OnSave onSave, QWidget* parent = nullptr);

    QLineEdit* taskEdit() const { return m_task; }         // objectName "checklistTaskField"
    QPushButton* saveButton() const { return m_save; }     // objectName "checklistItemSave"
    QPushButton* cancelButton() const { return m_cancel; } // objectName "checklistItemCancel"
    QString error() const;

private:
    void save();

    OnSave m_onSave;
    QLineEdit* m_task;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace brightwick
