#pragma once
// Comma-separated tables as spreadsheets exchange them (RFC 4180), written and read without widgets.
//
// Writing: UTF-8 after a byte order mark (EF BB BF), so that spreadsheet programs that otherwise guess a
// legacy code page read non-ASCII names right; every record ends with CR LF; a field that holds a comma,
// a double quote, a CR or an LF is put in double quotes with its quotes doubled.
//
// Formula guard: a text cell that begins with "=", "+", "-", "@", a tab or a CR would be run as a formula
// by a spreadsheet that opens the file (CSV injection). Such a cell is written with a single quote in
// front ("'=1+2") and in double quotes. Cells made with Cell::number (amounts, counts, hours) are real
// numbers the program wrote itself, so they are never guarded: -5.00 stays a number a spreadsheet can add.
//
// Reading: the byte order mark is passed over; records end with CR LF, LF or CR; quoted fields may hold
// commas, quotes and line breaks; a quote inside an unquoted field is taken as it is. The input is bounded
// (Limits) and must be UTF-8; a file that passes a bound or cannot be read throws FormatError saying why
// and where, and nothing of it is given back.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brightwick::csv {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Cell {
    QString text;
    bool guarded = true; // a text cell: the formula guard applies

    Cell(QString value = {}) : text(std::move(value)) {} // NOLINT: a text converts to a text cell
    static Cell number(QString value)
    {
        Cell cell(std::move(value));
        cell.guarded = false;
        return cell;
    }
};
using Row = std::vector<Cell>;

// Whether a text cell would begin a formula: its first character is one of = + - @ TAB CR.
bool startsFormula(const QString& text);
// One field as written: guarded when it is a text cell that starts a formula, quoted when needed.
std::string encodeField(const Cell& cell);
// The whole file: the byte order mark, then each row's fields joined by commas, each row ended by CR LF.
std::string write(const std::vector<Row>& rows);

// The bounds on what is read.
struct Limits {
    std::size_t maxBytes = 5 * 1024 * 1024;
    std::size_t maxRecords = 10'000; // the header included
    std::size_t maxFields = 100;     // in one record
    std::size_t maxFieldChars = 2'000;
};

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The records of a file, each a list of fields, in file order. The separator is the comma, unless the
// first line holds no comma outside quotes but a semicolon or a tab (as some spreadsheets save "CSV"):
// then that. Records that are wholly empty (a blank line) are left out.
std::vector<QStringList> read(std::string_view bytes, const Limits& limits = {});

} // namespace brightwick::csv
