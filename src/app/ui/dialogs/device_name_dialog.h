#pragma once
// "Name This Device": a text field with the stored device name, "Cancel" and "Save". Saving (or Enter in
// the field) answers the text trimmed of blanks at both ends; "Cancel", Escape or closing answer nothing.
// Capitalises the first letter of each word as it is typed.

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

    // Each word's first letter in upper case, the rest as typed.
    static QString capitaliseWords(const QString& text);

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
