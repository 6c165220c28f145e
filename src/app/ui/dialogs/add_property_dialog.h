#pragma once
// The dialog that collects a property: its client, name, address, city, state, ZIP, type and the optional
// size, bedrooms and bathrooms. Whoever opens it passes the clients it offers (as they are when it opens)
// and what to do with the values; Save checks the fields, hands the values over and closes the dialog at
// once. Given a property, it opens filled from it as "Edit Property".

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

#include "views/client_views.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace brightwick {

// The values Save hands over: texts trimmed; numbers absent when empty or unreadable.
struct NewProperty {
    QString clientId;
    QString name;
    QString address;
    QString city;
    QString state;
    QString zipCode;
    PropertyType propertyType = PropertyType::house;
    std::optional<int> squareFeet;
    std::optional<int> bedrooms;
    std::optional<double> bathrooms;
};

class AddPropertyDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddPropertyDialog)

public:
    using OnSave = std::function<void(const NewProperty&)>;

    AddPropertyDialog(std::vector<ClientPtr> clients, OnSave onSave, QWidget* parent = nullptr,
                      const Property* editing = nullptr);

    QComboBox* clientBox() const { return m_client; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* addressEdit() const { return m_address; }
    QLineEdit* cityEdit() const { return m_city; }
    QLineEdit* stateEdit() const { return m_state; }
    QLineEdit* zipEdit() const { return m_zip; }
    QComboBox* propertyTypeBox() const { return m_type; }
    QLineEdit* squareFeetEdit() const { return m_squareFeet; }
    QLineEdit* bedroomsEdit() const { return m_bedrooms; }
    QLineEdit* bathroomsEdit() const { return m_bathrooms; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The message under a field, empty while the field is fine.
    QString errorOf(const QWidget* field) const;

private:
    void save();

    std::vector<ClientPtr> m_clients;
    OnSave m_onSave;
    QComboBox* m_client;
    QLineEdit* m_name;
    QLineEdit* m_address;
    QLineEdit* m_city;
    QLineEdit* m_state;
    QLineEdit* m_zip;
    QComboBox* m_type;
    QLineEdit* m_squareFeet;
    QLineEdit* m_bedrooms;
    QLineEdit* m_bathrooms;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace brightwick
