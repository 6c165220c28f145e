/*
 * Builds the property form and turns its fields into a NewProperty on Save. The constructor
 * creates the widgets, fills them from the property being edited if there is one, and connects the
 * buttons. save() sets or clears the message of each field it checks, and builds the value only
 * when the checks all pass. The form closes after the callback has succeeded, so the typed text is
 * still there for another try. NewProperty carries no id of the property, so when editing the
 * callback must know by itself which one to change.
 */
#include "ui/dialogs/add_property_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/time/money.h"
#include "ui/widgets/form_dialog.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/value_menu.h"
#include "views/property_views.h"

namespace brightwick {

namespace {

// An absent number becomes an empty field, not "0": nothing gives "", 1200 gives "1200". save()
// treats the empty field as absent again, so an unknown size stays unknown through an edit.
QString numberText(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QString();
}

} // namespace

// `editing` is read only during construction and its pointer is not stored, so it need not outlive
// this call. The "ME" given to the state field is a starting text for a new property; an edited
// one overwrites it further down.
AddPropertyDialog::AddPropertyDialog(std::vector<ClientPtr> clients, OnSave onSave, QWidget* parent,
                                     const Property* editing)
    : QDialog(parent), m_clients(std::move(clients)), m_onSave(std::move(onSave)), m_client(new QComboBox),
      m_name(formLineEdit(QStringLiteral("propertyName"))), m_address(formLineEdit(QStringLiteral("propertyAddress"))),
      m_city(formLineEdit(QStringLiteral("propertyCity"))),
      m_state(formLineEdit(QStringLiteral("propertyState"), "ME")), m_zip(formLineEdit(QStringLiteral("propertyZip"))),
      m_type(new QComboBox), m_squareFeet(formLineEdit(QStringLiteral("propertySquareFeet"))),
      m_bedrooms(formLineEdit(QStringLiteral("propertyBedrooms"))),
      m_bathrooms(formLineEdit(QStringLiteral("propertyBathrooms"))),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))), m_save(new QPushButton(QStringLiteral("Save")))
{
    const QString title = editing ? QStringLiteral("Edit Property") : QStringLiteral("Add Property");
    setObjectName(QStringLiteral("addPropertyDialog"));
    QVBoxLayout* layout = formDialogLayout(this, title, QStringLiteral("addPropertyTitle"));
    QVBoxLayout* column = addFormColumn(layout);

    // The clients by their person's name, in the order given; none chosen at first.
    m_client->setObjectName(QStringLiteral("propertyClient"));
    // Reads m_clients because `clients` was moved from in the initializer list and is empty by
    // now.
    fillClientCombo(m_client, m_clients, editing ? std::optional<QString>(editing->clientId) : std::nullopt);
    column->addWidget(new FormField(QStringLiteral("Client"), m_client));
    column->addWidget(new FormField(QStringLiteral("Property Name"), m_name));
    column->addWidget(new FormField(QStringLiteral("Address"), m_address));

    auto* place = new QHBoxLayout;
    metrics::setLayoutSpacing(place, metrics::m);
    // The stretch factors 2, 1 and 1 divide the row: of 400 pixels City gets about 200, State and
    // ZIP about 100 each, as far as their minimum sizes allow.
    place->addWidget(new FormField(QStringLiteral("City"), m_city), 2);
    place->addWidget(new FormField(QStringLiteral("State"), m_state), 1);
    place->addWidget(new FormField(QStringLiteral("ZIP"), m_zip), 1);
    column->addLayout(place);

    m_type->setObjectName(QStringLiteral("propertyType"));
    // The entry chosen at first is given by its enum name, and save() turns the chosen value back
    // with enumFromName, so both directions must keep to the same names.
    fillValueCombo(m_type, enumEntries<PropertyType>(),
                   enumName(editing ? editing->propertyType : PropertyType::house));
    // Must come after the fill: count() is 0 before it. With the limit at the number of types, the
    // list need not scroll.
    m_type->setMaxVisibleItems(m_type->count());
    column->addWidget(new FormField(QStringLiteral("Property Type"), m_type));

    auto* sizes = new QHBoxLayout;
    metrics::setLayoutSpacing(sizes, metrics::m);
    // Hints only steer an on-screen keyboard and do not stop letters typed on a real one, so
    // save() still has to parse these texts.
    for (QLineEdit* number : {m_squareFeet, m_bedrooms})
        number->setInputMethodHints(Qt::ImhDigitsOnly);
    m_bathrooms->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    sizes->addWidget(new FormField(QStringLiteral("Sq Ft"), m_squareFeet), 1);
    sizes->addWidget(new FormField(QStringLiteral("Beds"), m_bedrooms), 1);
    sizes->addWidget(new FormField(QStringLiteral("Baths"), m_bathrooms), 1);
    column->addLayout(sizes);

    if (editing) {
        m_name->setText(editing->name);
        m_address->setText(editing->address);
        m_city->setText(editing->city);
        m_state->setText(editing->state);
        m_zip->setText(editing->zipCode);
        m_squareFeet->setText(numberText(editing->squareFeet));
        m_bedrooms->setText(numberText(editing->bedrooms));
        // This text is parsed again on Save even if nobody touched the field, so formatReal must
        // write what parseRealNumber can read.
        m_bathrooms->setText(editing->bathrooms ? formatReal(*editing->bathrooms) : QString());
    }

    // Enter in any field saves.
    addFormButtons(layout, m_cancel, QStringLiteral("addPropertyCancel"), m_save, QStringLiteral("addPropertySave"));

    // setTabOrder links two widgets at a time, so the 12 entries give 11 links. It needs both in
    // the same window, which is why it runs after the layouts have taken them in. A new field
    // belongs here at its place on the form.
    QWidget* order[] = {m_client, m_name,       m_address,  m_city,      m_state,  m_zip,
                        m_type,   m_squareFeet, m_bedrooms, m_bathrooms, m_cancel, m_save};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_client->setFocus();

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AddPropertyDialog::save);
}

// The dialog keeps no copy of the messages; they stay with the form fields where save() put them.
QString AddPropertyDialog::errorOf(const QWidget* field) const
{
    return formErrorOf(field);
}

void AddPropertyDialog::save()
{
    bool valid = true;
    // Carries on after a failure so that all messages show at once, and clears the message of a
    // field put right since the last try. One failed check keeps `valid` false whatever follows.
    const auto check = [&](QWidget* field, bool ok, const QString& message = QStringLiteral("Required")) {
        formFieldOf(field)->setError(ok ? QString() : message);
        valid = valid && ok;
    };
    // A combo box without a choice has the index -1.
    check(m_client, m_client->currentIndex() >= 0);
    check(m_name, !m_name->text().isEmpty());
    check(m_address, !m_address->text().isEmpty());
    check(m_city, !m_city->text().isEmpty());
    check(m_zip, !m_zip->text().isEmpty());
    // The numbers may stay empty; a number that does not read is said, not dropped.
    const auto readsOrEmpty = [](const QLineEdit* field, bool reads) {
        return field->text().trimmed().isEmpty() || reads;
    };
    // Only whether the text parses matters here; the number itself is read below, once the whole
    // form has passed.
    check(m_squareFeet, readsOrEmpty(m_squareFeet, parseWholeNumber(m_squareFeet->text()).has_value()),
          QStringLiteral("A whole number"));
    check(m_bedrooms, readsOrEmpty(m_bedrooms, parseWholeNumber(m_bedrooms->text()).has_value()),
          QStringLiteral("A whole number"));
    check(m_bathrooms, readsOrEmpty(m_bathrooms, parseRealNumber(m_bathrooms->text()).has_value()),
          QStringLiteral("A number"));
    if (!valid)
        return;
    // The numbers are parsed from the same texts the checks accepted, so an absent one means a
    // field left blank, not an unreadable entry. A type value that names no known type falls back
    // to house.
    const NewProperty property{
        .clientId = m_client->currentData().toString(),
        .name = m_name->text().trimmed(),
        .address = m_address->text().trimmed(),
        .city = m_city->text().trimmed(),
        .state = m_state->text().trimmed(),
        .zipCode = m_zip->text().trimmed(),
        .propertyType = enumFromName<PropertyType>(comboValue(m_type).toString()).value_or(PropertyType::house),
        .squareFeet = parseWholeNumber(m_squareFeet->text()),
        .bedrooms = parseWholeNumber(m_bedrooms->text()),
        .bathrooms = parseRealNumber(m_bathrooms->text()),
    };
    // A save that fails (the property was deleted meanwhile, a full disk) keeps the form open with what
    // was typed; the bar over the dialog says why.
    if (m_onSave && !guarded(this, QStringLiteral("Saving"), [&] { m_onSave(property); }))
        return;
    // Also reached without a callback: an empty std::function must not be called, so the form just
    // closes.
    accept();
}

} // namespace brightwick
