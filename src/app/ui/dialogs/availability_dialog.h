#pragma once
// The dialog that adds or changes one weekly availability slot of a cleaner: the day of the week, the
// start and end as "HH:mm" and whether the cleaner is available then. "Save" checks the slot against the
// cleaner's other slots (a day, readable times, an end after the start, no overlap on the same day) and
// says what is wrong under the fields, or hands the slot over and closes. The slot keeps its id and any
// keys another build stored in it.

#include <QDialog>

#include <functional>
#include <vector>

#include "models/cleaner.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace brightwick {

class ThemedLabel;

class AvailabilityDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvailabilityDialog)

public:
    using OnSave = std::function<void(const CleanerAvailability&)>;

    // `slot` fills the fields ("Edit Availability"), or gives the new slot's id and first values when
    // `adding` ("Add Availability"). `others` are the slots the edited one must not overlap.
    AvailabilityDialog(const CleanerAvailability& slot, bool adding, std::vector<CleanerAvailability> others,
                       OnSave onSave, QWidget* parent = nullptr);

    QComboBox* dayBox() const { return m_day; }
    QLineEdit* startEdit() const { return m_start; }
    QLineEdit* endEdit() const { return m_end; }
    QCheckBox* availableBox() const { return m_available; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Why the slot was refused, empty while nothing was refused.
    QString error() const;

private:
    void save();

    CleanerAvailability m_slot;
    std::vector<CleanerAvailability> m_others;
    OnSave m_onSave;
    QComboBox* m_day;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QCheckBox* m_available;
    ThemedLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace brightwick
