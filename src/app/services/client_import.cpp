/*
 * Turns the bytes of a CSV file into client and property records that the user can look over
 * before anything is stored. The constructor of Preview reads the file, guesses which column feeds
 * which field from the header names and gives each row its ids. evaluate() then rebuilds every
 * row's client, property, problems, duplicate note and chosen state from the raw records, and runs
 * again whenever setColumn() changes the mapping. User choices are held apart from the rows so
 * that they outlast such a rebuild. Finally write() hands the chosen rows to the store.
 */
#include "services/client_import.h"

#include <QHash>
#include <QRegularExpression>

#include "core/storage/storage_service.h"
#include "services/collection_services.h"
#include "views/client_views.h"

namespace brightwick::clientimport {

namespace {

// One importable field, with its label and the header spellings recognised for it. The spellings
// must already be in the form foldHeader() produces, lowercase letters and digits only, or they
// can never match.
struct FieldInfo {
    Field field;
    const char* label;
    std::initializer_list<const char*> names; // folded
};

// Entries must stand in the order of the Field values, because fieldLabel() picks its entry by the
// enum's number. A spelling listed under two fields would go to the earlier entry.
const std::array<FieldInfo, kFieldCount>& infos()
{
    static const std::array<FieldInfo, kFieldCount> table{{
        {Field::fullName,
         "Full name",
         {"name", "fullname", "clientname", "customername", "contactname", "client", "customer", "contact",
          "displayname"}},
        {Field::firstName, "First name", {"firstname", "first", "givenname", "forename"}},
        {Field::lastName, "Last name", {"lastname", "last", "surname", "familyname"}},
        {Field::businessName,
         "Business name",
         {"businessname", "business", "company", "companyname", "organization", "organisation"}},
        {Field::email, "E-mail", {"email", "emailaddress", "mail"}},
        {Field::phone,
         "Phone",
         {"phone", "phonenumber", "mobile", "mobilephone", "mobilenumber", "cell", "cellphone", "telephone", "tel"}},
        {Field::leadSource, "Lead source", {"leadsource", "source", "referral", "referredby"}},
        {Field::address, "Street address", {"address", "street", "streetaddress", "address1", "addressline1"}},
        {Field::city, "City", {"city", "town"}},
        {Field::state, "State", {"state", "statecode", "province", "region"}},
        {Field::zipCode, "ZIP code", {"zip", "zipcode", "postcode", "postalcode"}},
    }};
    return table;
}

std::size_t indexOf(Field field)
{
    return static_cast<std::size_t>(field);
}

QString emailKey(const QString& email)
{
    return email.trimmed().toCaseFolded();
}

// Phone digits that can identify a client: seven or more.
QString phoneKey(const QString& phone)
{
    const QString digits = phoneDigits(phone);
    // A shorter number yields an empty key, which evaluate() neither stores nor looks up, so short
    // extensions do not make two clients look alike.
    return digits.size() >= 7 ? digits : QString();
}

} // namespace

const std::array<Field, kFieldCount>& fields()
{
    static const std::array<Field, kFieldCount> all = [] {
        std::array<Field, kFieldCount> out{};
        for (std::size_t i = 0; i < kFieldCount; ++i)
            out[i] = infos()[i].field;
        return out;
    }();
    return all;
}

QString fieldLabel(Field field)
{
    return QString::fromLatin1(infos()[indexOf(field)].label);
}

// Reduces a header to case-folded letters and digits. Compatibility decomposition splits an accent
// from its letter and the filter then drops it: "E-mail Address" becomes "emailaddress" and
// "Téléphone" becomes "telephone".
QString foldHeader(const QString& header)
{
    const QString decomposed = header.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.isLetterOrNumber())
            out.append(c.toCaseFolded());
    return out;
}

std::optional<Field> fieldForHeader(const QString& header)
{
    const QString folded = foldHeader(header);
    // A header of blanks or punctuation alone names no field.
    if (folded.isEmpty())
        return std::nullopt;
    for (const FieldInfo& info : infos())
        for (const char* name : info.names)
            if (folded == QLatin1String(name))
                return info.field;
    return std::nullopt;
}

bool isReadableEmail(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[^\s@<>(),;:"\[\]]+@[^\s@<>(),;:"\[\]]+\.[^\s@<>(),;:"\[\]]+$)"));
    return pattern.match(text).hasMatch();
}

// Accepts 7 to 15 ASCII digits mixed with the listed separators; any other character fails the
// whole text. "+1 (207) 555-0100" has 11 digits and passes, while "555-0100 ext 4" fails at the
// "e".
bool isReadablePhone(const QString& text)
{
    int digits = 0;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (!QStringLiteral(" +-().//").contains(c))
            return false;
    }
    return digits >= 7 && digits <= 15;
}

// Throws csv::FormatError when there is no header row or nothing under it, so a finished preview
// has at least one row.
Preview::Preview(std::string_view bytes, const std::vector<Client>& existing, const DateTime& now,
                 const csv::Limits& limits)
    : m_existing(existing), m_now(now)
{
    std::vector<QStringList> records = csv::read(bytes, limits);
    if (records.empty())
        throw csv::FormatError("The file is empty");
    if (records.size() < 2)
        throw csv::FormatError("The file has a header row but no clients under it");
    m_headers = records.front();
    for (QString& header : m_headers)
        header = header.trimmed();
    records.erase(records.begin());
    m_records = std::move(records);

    // A field at -1 has no column, and its cells read as empty.
    m_columns.fill(-1);
    std::vector<bool> used(static_cast<std::size_t>(m_headers.size()), false);
    for (int column = 0; column < m_headers.size(); ++column) {
        const auto field = fieldForHeader(m_headers.at(column));
        // The leftmost matching column wins: with "Email" and "E-mail" both present, the second
        // stays unmapped until the user assigns it.
        if (field && m_columns[indexOf(*field)] < 0 && !used[static_cast<std::size_t>(column)]) {
            m_columns[indexOf(*field)] = column;
            used[static_cast<std::size_t>(column)] = true;
        }
    }
    // A new id for each row's client and property, kept whatever the mapping becomes.
    m_rows.resize(m_records.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // Rows are numbered as in a spreadsheet, the header being row 1, so the first client at
        // index 0 is row 2.
        m_rows[i].line = static_cast<int>(i) + 2;
        m_rows[i].client.id = newRecordId();
        m_rows[i].chosen = true;
    }
    m_propertyIds.reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_propertyIds.push_back(newRecordId());
    // An empty entry means the user has not decided, and evaluate() then picks the default.
    m_userChoice.assign(m_rows.size(), std::nullopt);
    evaluate();
}

// Maps a field to a column and rebuilds all rows. A column past the last header unmaps the field.
void Preview::setColumn(Field field, int column)
{
    if (column >= m_headers.size())
        column = -1;
    // A column feeds one field at most, so whichever field held it before loses it.
    if (column >= 0)
        for (int& other : m_columns)
            if (other == column)
                other = -1;
    m_columns[indexOf(field)] = column;
    evaluate();
}

// No rebuild is needed here, because duplicate notes compare against rows whether or not they are
// chosen.
void Preview::setChosen(std::size_t row, bool chosen)
{
    if (row >= m_rows.size() || !m_rows[row].canChoose())
        return;
    m_userChoice[row] = chosen;
    m_rows[row].chosen = chosen;
}

int Preview::chosenCount() const
{
    int count = 0;
    for (const Row& row : m_rows)
        count += row.chosen ? 1 : 0;
    return count;
}

// Recomputes every row from m_records. Existing clients enter the lookup tables first and rows
// follow in file order, so a duplicate note names the earliest holder of an e-mail or phone.
void Preview::evaluate()
{
    QHash<QString, QString> byEmail; // key -> who has it
    QHash<QString, QString> byPhone;
    for (const Client& client : m_existing) {
        const QString name = client.displayName().trimmed();
        if (const QString key = emailKey(client.email); !key.isEmpty() && !byEmail.contains(key))
            byEmail.insert(key, name);
        if (const QString key = phoneKey(client.phone); !key.isEmpty() && !byPhone.contains(key))
            byPhone.insert(key, name);
    }

    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const QStringList& record = m_records[i];
        const auto cell = [&](Field field) {
            const int column = m_columns[indexOf(field)];
            // A record may have fewer cells than the header; the absent ones read as empty.
            QString text = column >= 0 && column < record.size() ? record.at(column).simplified() : QString();
            // The formula guard of a spreadsheet file (this program's export among them) comes off again:
            // "'+1 207 555 0100" is the phone "+1 207 555 0100".
            if (text.size() > 1 && text.front() == QLatin1Char('\'') && csv::startsFormula(text.mid(1)))
                text.remove(0, 1);
            return text;
        };
        QString first = cell(Field::firstName);
        QString last = cell(Field::lastName);
        const QString full = cell(Field::fullName);
        // A full name is split only when neither name part has text. The last space divides it:
        // "Mary Ann Smith" gives "Mary Ann" and "Smith", and a single word becomes the first name.
        if (first.isEmpty() && last.isEmpty() && !full.isEmpty()) {
            const qsizetype space = full.lastIndexOf(QLatin1Char(' '));
            first = space < 0 ? full : full.left(space);
            last = space < 0 ? QString() : full.mid(space + 1);
        }
        const QString business = cell(Field::businessName);
        const QString email = cell(Field::email);
        const QString phone = cell(Field::phone);

        Row& row = m_rows[i];
        const QString id = row.client.id;
        row.client = ClientService::make(first, last, email, phone,
                                         business.isEmpty() ? ClientType::residential : ClientType::commercial,
                                         business.isEmpty() ? std::nullopt : std::optional<QString>(business), m_now);
        // The row's own id goes back on after the rebuild, since the property below refers to the
        // client by it.
        row.client.id = id;
        if (const QString source = cell(Field::leadSource); !source.isEmpty())
            row.client.leadSource = source;

        const QString street = cell(Field::address);
        row.property.reset();
        // Without a street no property is made, even if city or ZIP code are filled in. The street
        // serves as both the second and third argument.
        if (!street.isEmpty()) {
            const QString state = cell(Field::state);
            Property property = PropertyService::make(
                id, street, street, cell(Field::city), state.isEmpty() ? QStringLiteral("ME") : state,
                cell(Field::zipCode), PropertyType::house, std::nullopt, std::nullopt, std::nullopt);
            property.id = m_propertyIds[i];
            property.createdAt = m_now;
            property.updatedAt = m_now;
            row.property = property;
        }

        QStringList problems;
        if (first.isEmpty() && last.isEmpty() && business.isEmpty())
            problems.append(QStringLiteral("Missing name"));
        if (!email.isEmpty() && !isReadableEmail(email))
            problems.append(QStringLiteral("Unreadable e-mail"));
        if (!phone.isEmpty() && !isReadablePhone(phone))
            problems.append(QStringLiteral("Unreadable phone"));
        row.problem = problems.join(QStringLiteral(", "));

        row.duplicate.clear();
        const QString mailKey = email.isEmpty() ? QString() : emailKey(email);
        const QString telKey = phone.isEmpty() ? QString() : phoneKey(phone);
        // A matching e-mail is reported ahead of a matching phone; only one note is kept.
        if (!mailKey.isEmpty() && byEmail.contains(mailKey))
            row.duplicate = QStringLiteral("Same e-mail as ") + byEmail.value(mailKey);
        else if (!telKey.isEmpty() && byPhone.contains(telKey))
            row.duplicate = QStringLiteral("Same phone as ") + byPhone.value(telKey);
        // Later rows are compared with this one too.
        if (row.problem.isEmpty()) {
            const QString rowName = QStringLiteral("row ") + QString::number(row.line);
            if (!mailKey.isEmpty() && !byEmail.contains(mailKey))
                byEmail.insert(mailKey, rowName);
            if (!telKey.isEmpty() && !byPhone.contains(telKey))
                byPhone.insert(telKey, rowName);
        }

        if (!row.canChoose())
            row.chosen = false;
        else
            row.chosen = m_userChoice[i].value_or(row.duplicate.isEmpty());
    }
}

std::vector<Client> Preview::chosenClients() const
{
    std::vector<Client> out;
    for (const Row& row : m_rows)
        if (row.chosen)
            out.push_back(row.client);
    return out;
}

// Filters by the same flag as chosenClients(), so each property's client is among the chosen ones.
std::vector<Property> Preview::chosenProperties() const
{
    std::vector<Property> out;
    for (const Row& row : m_rows)
        if (row.chosen && row.property)
            out.push_back(*row.property);
    return out;
}

// Answers the number of clients handed to the store; properties are not counted. With no row
// chosen the store is not called.
int write(StorageService& store, const Preview& preview)
{
    CollectionContent clients{QStringLiteral("clients"), {}};
    for (const Client& client : preview.chosenClients())
        clients.records.emplace_back(client.id, client.toJson());
    CollectionContent properties{QStringLiteral("properties"), {}};
    for (const Property& property : preview.chosenProperties())
        properties.records.emplace_back(property.id, property.toJson());
    if (clients.records.empty())
        return 0;
    std::vector<CollectionContent> additions{std::move(clients)};
    if (!properties.records.empty())
        additions.push_back(std::move(properties));
    // Clients and their properties go in one call, clients first.
    store.putManyTogether(additions);
    // Counted through additions, because the local clients was moved from above.
    return static_cast<int>(additions.front().records.size());
}

} // namespace brightwick::clientimport
