#pragma once
// A strict reader of RFC 4180 text for tests, written from the RFC's grammar and sharing no code with the
// program's own CSV reader or writer:
//
//   file        = [bom] record *(CRLF record) [CRLF]
//   record      = field *(COMMA field)
//   field       = escaped / non-escaped
//   escaped     = DQUOTE *(TEXTDATA / COMMA / CR / LF / 2DQUOTE) DQUOTE
//   non-escaped = *TEXTDATA                (TEXTDATA: any byte but , " CR LF)
//
// Anything else (a bare CR or LF outside quotes, a quote inside an unquoted field, text after a closing
// quote, an unclosed quote) fails the test's expectation through Rfc4180Error.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brightwick::test {

class Rfc4180Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Rfc4180File {
    bool hasBom = false;
    std::vector<std::vector<std::string>> records; // UTF-8 bytes as they are
};

Rfc4180File readRfc4180(std::string_view bytes);

} // namespace brightwick::test
