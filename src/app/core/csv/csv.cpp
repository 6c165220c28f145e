/*
 * Converts between rows of cells and the bytes of a CSV file, keeping no state between calls.
 * Writing passes each cell through encodeField, which settles the guard and the quotes. Reading
 * checks size and encoding first, picks the separator from the first record, then makes one pass
 * over the characters, in which endField and endRecord close what has been collected. A failure
 * throws, so the records gathered so far are dropped.
 */
#include "core/csv/csv.h"

#include <QStringDecoder>

namespace brightwick::csv {

namespace {

bool needsQuotes(const QString& text)
{
    for (const QChar c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}

std::string where(std::size_t line)
{
    return "line " + std::to_string(line) + ": ";
}

// The separator of the file: what the first record uses (see read()).
QChar separatorOf(const QString& text)
{
    // A doubled quote flips this twice and so leaves it as it was. A comma settles the answer at
    // once, but a semicolon or tab is only noted, since a comma may still follow: "a;b,c" gives
    // the comma.
    bool quoted = false;
    bool semicolon = false;
    bool tab = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            break;
        else if (c == QLatin1Char(','))
            return QLatin1Char(',');
        else if (c == QLatin1Char(';'))
            semicolon = true;
        else if (c == QLatin1Char('\t'))
            tab = true;
    }
    if (semicolon)
        return QLatin1Char(';');
    return tab ? QLatin1Char('\t') : QLatin1Char(',');
}

} // namespace

bool startsFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
           first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

std::string encodeField(const Cell& cell)
{
    const bool guard = cell.guarded && startsFormula(cell.text);
    const QString text = guard ? QLatin1Char('\'') + cell.text : cell.text;
    if (!guard && !needsQuotes(text))
        return text.toStdString();
    // Inner quotes are doubled before the outer pair is added, or the outer ones would be doubled
    // too. A guarded cell comes here even without a comma: -a"b becomes "'-a""b".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return "\"" + quoted.toStdString() + "\"";
}

std::string write(const std::vector<Row>& rows)
{
    std::string out(kByteOrderMark);
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += ',';
            out += encodeField(row[i]);
        }
        out += "\r\n";
    }
    return out;
}

std::vector<QStringList> read(std::string_view bytes, const Limits& limits)
{
    // Checked before decoding, so that an oversized input is never copied into a QString.
    if (bytes.size() > limits.maxBytes)
        throw FormatError("The file is larger than " + std::to_string(limits.maxBytes / (1024 * 1024)) + " MB");
    if (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The decoding happens when the result becomes a QString, so hasError() has an answer only
    // after that.
    if (decoder.hasError())
        throw FormatError("The file is not UTF-8 text (save it from the spreadsheet as \"CSV UTF-8\")");
    if (text.contains(QChar(0)))
        throw FormatError("The file holds a NUL character: it is not a text file");

    const QChar separator = separatorOf(text);
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool inQuotes = false;
    bool wasQuoted = false; // the current field was quoted and its closing quote read
    // Tells a quote that opens a field from one inside it: in 5" pipe the quote is kept as text.
    bool fieldStarted = false;
    std::size_t line = 1;
    // A quoted field can span lines, so the line where the record began is kept apart from the
    // current one.
    std::size_t recordLine = 1;

    const auto endField = [&] {
        if (field.size() > static_cast<qsizetype>(limits.maxFieldChars))
            throw FormatError(where(recordLine) + "a field is longer than " + std::to_string(limits.maxFieldChars) +
                              " characters");
        if (static_cast<std::size_t>(record.size()) >= limits.maxFields)
            throw FormatError(where(recordLine) + "more than " + std::to_string(limits.maxFields) + " columns");
        record.append(field);
        field.clear();
        wasQuoted = false;
        fieldStarted = false;
    };
    // A line with one empty field is dropped and does not count towards maxRecords, while a line
    // holding just a separator has two fields and is kept. Callers raise line first, because it
    // becomes the start of the next record.
    const auto endRecord = [&] {
        endField();
        const bool blank = record.size() == 1 && record.front().isEmpty();
        if (!blank) {
            // The header counts as a record, so a limit of 10,000 is reported as 9,999 rows.
            if (records.size() >= limits.maxRecords)
                throw FormatError("The file has more than " + std::to_string(limits.maxRecords - 1) + " rows");
            records.push_back(record);
        }
        record.clear();
        recordLine = line;
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Two quotes inside a quoted field stand for one, and the second is skipped:
                // "a""b" reads as a"b.
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(QLatin1Char('"'));
                    ++i;
                } else {
                    inQuotes = false;
                    wasQuoted = true;
                }
            } else {
                // CR LF counts as one line, at its LF, though both characters stay in the field.
                if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(i + 1 < n && text.at(i + 1) == '\n')))
                    ++line;
                field.append(c);
                // Checked at each character, so that a quote left open fails early instead of
                // collecting the rest of the file.
                if (field.size() > static_cast<qsizetype>(limits.maxFieldChars))
                    throw FormatError(where(recordLine) + "a field is longer than " +
                                      std::to_string(limits.maxFieldChars) + " characters");
            }
            continue;
        }
        if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++line;
            // The order of these branches matters: after a closing quote only a separator or a
            // line break is accepted, so even a space there throws.
            endRecord();
        } else if (wasQuoted) {
            throw FormatError(where(line) + "text after the closing quote of a field");
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            inQuotes = true;
            fieldStarted = true;
        } else {
            fieldStarted = true;
            field.append(c);
            if (field.size() > static_cast<qsizetype>(limits.maxFieldChars))
                throw FormatError(where(recordLine) + "a field is longer than " + std::to_string(limits.maxFieldChars) +
                                  " characters");
        }
    }
    if (inQuotes)
        throw FormatError(where(recordLine) + "a quoted field is not closed before the end of the file");
    // Closes a last record that has no line break. "a," still gets its empty second field, and a
    // file that ended with a break adds nothing.
    if (!field.isEmpty() || !record.isEmpty() || wasQuoted)
        endRecord();
    return records;
}

} // namespace brightwick::csv
