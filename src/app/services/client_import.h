#pragma once
// Clients (and each one's first property) read from a spreadsheet file, in two steps: a preview that reads
// the file, maps its columns to client fields by their header names and judges every row, and a write of
// the rows the user chose, all in one change of the store or none.
//
// Mapping: a header is compared with its case, accents, spaces and punctuation folded away ("E-mail",
// "e mail" and "Émail" all read "email"), against each field's names and common synonyms ("Full name",
// "Mobile", "Street", "Zip code", ...). Each column serves one field at most; the user may map any column
// to any field afterwards (setColumn).
//
// Cells: white space is simplified, and a single quote that guards a formula character ("'+1 207 ...", as
// spreadsheet exports write it) is taken off, so a file this program exported imports back as it was.
//
// Rows: a row without any name (first, last, full or business) cannot be imported; nor can one whose
// e-mail or phone is given but unreadable. A row that looks like a client already stored (the same e-mail,
// case folded, or the same phone digits) or like an earlier row of the file is a duplicate: shown, and left
// out unless the user chooses it. Every other row is chosen to begin with.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/csv/csv.h"
#include "models/models.h"

namespace brightwick {

class StorageService;

namespace clientimport {

enum class Field {
    fullName,
    firstName,
    lastName,
    businessName,
    email,
    phone,
    leadSource,
    address,
    city,
    state,
    zipCode,
};
inline constexpr int kFieldCount = 11;
const std::array<Field, kFieldCount>& fields();
QString fieldLabel(Field field); // "Full name", "E-mail", "Street address", ...

// A header folded for comparison: lower case, accents removed, only letters and digits kept.
QString foldHeader(const QString& header);
// The field a header names, if any.
std::optional<Field> fieldForHeader(const QString& header);

// Whether an e-mail address is readable: one "@" with text before it, a domain with a dot after it, no
// white space or characters that no address holds.
bool isReadableEmail(const QString& text);
// Whether a phone number is readable: 7 to 15 digits, and besides them only spaces and + - ( ) . /
bool isReadablePhone(const QString& text);

// One row of the file as it would be imported.
struct Row {
    int line = 0;                     // the row's number in the file, the header being row 1
    Client client;                    // made as the client service makes one
    std::optional<Property> property; // when the row gives a street address
    QString problem;                  // why the row cannot be imported; empty when it can
    QString duplicate;                // what it looks like ("Same e-mail as Jane Doe"); empty when nothing
    bool chosen = false;
    bool canChoose() const { return problem.isEmpty(); }
};

class Preview final {
public:
    // Reads the file; throws csv::FormatError (also for a file without a header and a data row). Only
    // `existing` is looked at for duplicates.
    Preview(std::string_view bytes, const std::vector<Client>& existing, const DateTime& now,
            const csv::Limits& limits = {});

    const QStringList& headers() const { return m_headers; }
    // The column a field is read from, or -1.
    int column(Field field) const { return m_columns[static_cast<std::size_t>(field)]; }
    // Maps a column (-1: none) to the field. A column already serving another field leaves it. The rows
    // are judged again; the choices of rows that stay importable are kept.
    void setColumn(Field field, int column);

    const std::vector<Row>& rows() const { return m_rows; }
    // Chooses a row or leaves it out; a row with a problem cannot be chosen.
    void setChosen(std::size_t row, bool chosen);
    int chosenCount() const;

    // The chosen rows as records: the clients and their properties.
    std::vector<Client> chosenClients() const;
    std::vector<Property> chosenProperties() const;

private:
    void evaluate();

    QStringList m_headers;
    std::vector<QStringList> m_records; // the data rows, as read
    std::array<int, kFieldCount> m_columns{};
    std::vector<Client> m_existing;
    DateTime m_now;
    std::vector<Row> m_rows;
    std::vector<QString> m_propertyIds;            // one per row, kept across mappings
    std::vector<std::optional<bool>> m_userChoice; // what the user chose per row, if anything
};

// Writes the chosen rows' clients and properties in one change of the store: all of them or, when the
// store fails part way, none. Answers the number of clients written.
int write(StorageService& store, const Preview& preview);

} // namespace clientimport
} // namespace brightwick
