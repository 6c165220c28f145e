/*
 * Reads the bytes in one forward pass, collecting fields into a record and records into the file.
 * The error lambda shares the read offset, so a message names the byte where reading stopped,
 * counted after any byte order mark.
 */
#include "support/rfc4180_reader.h"

namespace brightwick::test {

Rfc4180File readRfc4180(std::string_view bytes)
{
    Rfc4180File file;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        file.hasBom = true;
        bytes.remove_prefix(3);
    }
    std::size_t at = 0;
    const std::size_t size = bytes.size();
    const auto fail = [&](const std::string& why) { throw Rfc4180Error(why + " at byte " + std::to_string(at)); };
    std::vector<std::string> record;
    while (at < size) {
        std::string field;
        if (bytes[at] == '"') {
            ++at;
            for (;;) {
                if (at >= size)
                    fail("unclosed quote");
                if (bytes[at] == '"') {
                    // A doubled quote is one literal quote, so "a""b" reads as a"b.
                    if (at + 1 < size && bytes[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += bytes[at++];
            }
        } else {
            while (at < size && bytes[at] != ',' && bytes[at] != '\r' && bytes[at] != '\n') {
                if (bytes[at] == '"')
                    fail("quote inside an unquoted field");
                field += bytes[at++];
            }
        }
        record.push_back(std::move(field));
        if (at == size)
            break;
        if (bytes[at] == ',') {
            ++at;
            // The outer loop would end here without reading the empty field: "a," gives two
            // fields.
            if (at == size)
                record.emplace_back(); // a last empty field
            continue;
        }
        // Text after a closing quote also ends up here and fails.
        if (bytes.substr(at, 2) != "\r\n")
            fail("a record must end with CR LF");
        at += 2;
        file.records.push_back(std::move(record));
        record.clear();
    }
    // Keeps a last record that has no CR LF; after a final CR LF, nothing is added.
    if (!record.empty())
        file.records.push_back(std::move(record));
    return file;
}

} // namespace brightwick::test
