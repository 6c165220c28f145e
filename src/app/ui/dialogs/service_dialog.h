#pragma once
// "Add Service" / "Edit Service": a service the booking form offers, with its name, a description, the
// base price, the hours it takes and the checklist a new job of it starts with (one task per line; blank
// lines are left out). The name is required; the price from $0.00 to $100,000 and the hours above 0 and
// at most 24, read as people type them. Enter in a one-line field saves; in the checklist Enter starts a
// new line and Ctrl+Enter saves.

#include <QDialog>

#include <functional>
#include <optional>

#include "models/catalog_service.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace brightwick {

struct ServiceValues {
    QString name;
    QString description;
    double basePrice = 0.0;
    double estimatedHours = 0.0;
    QStringList defaultChecklist;
};

class ServiceDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceDialog)

public:
    // What `onSave` throws keeps the dialog open with a bar saying why.
    using OnSave = std::function<void(const ServiceValues&)>;

    ServiceDialog(const std::optional<CatalogService>& editing, OnSave onSave, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QLineEdit* priceEdit() const { return m_price; }
    QLineEdit* hoursEdit() const { return m_hours; }
    QPlainTextEdit* checklistEdit() const { return m_checklist; } // objectName "serviceDefaultChecklist"
    QPushButton* saveButton() const { return m_save; }
    QString errorOf(const QLineEdit* field) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();

    OnSave m_onSave;
    QLineEdit* m_name;
    QLineEdit* m_description;
    QLineEdit* m_price;
    QLineEdit* m_hours;
    QPlainTextEdit* m_checklist;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace brightwick
