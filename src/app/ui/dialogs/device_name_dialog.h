#pragma once
// "Name This Device": a text field with the stored device name, "Cancel" and "Save". Saving (or Enter in
// the field) answers the text trimmed of blanks at both ends; "Cancel", Escape or closing answer nothing.
// The field keeps every letter as typed ("iPad"): capitals are left to the input method, which may
// suggest one at the start, and predictive text, which would "correct" such names, is asked to stay off.

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace brightwick {

class DeviceNameDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceNameDialog)

public:
    DeviceNameDialog(const QString& current, QWidget* parent = nullptr);

    // Opens the dialog window-modal over `parent`'s window without blocking; `done` gets the trimmed text
    // on "Save" and nothing on "Cancel".
    static DeviceNameDialog* ask(QWidget* parent, const QString& current,
                                 std::function<void(std::optional<QString>)> done);

    QLineEdit* field() const { return m_field; }           // objectName "deviceNameField"
    QPushButton* saveButton() const { return m_save; }     // objectName "deviceNameSave"
    QPushButton* cancelButton() const { return m_cancel; } // objectName "deviceNameCancel"
    QString result() const;

private:
    QLineEdit* m_field;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace brightwick
