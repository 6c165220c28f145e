/*
 * Supplies the texts of the About list: a table built once and shared by reference, and a version
 * line joined at compile time.
 */
#include "views/about_views.h"

namespace brightwick {

const std::vector<ShippedPart>& shippedParts()
{
    // Built on the first call and kept until the program exits, so callers can hold the reference
    // without copying; C++ makes this initialisation thread-safe.
    static const std::vector<ShippedPart> parts{
        {QStringLiteral("Qt 6"), QStringLiteral("windows and controls"), QStringLiteral("LGPL-3.0-only")},
        {QStringLiteral("Atkinson Hyperlegible"), QStringLiteral("dyslexia-friendly font"), QStringLiteral("OFL-1.1")},
        {QStringLiteral("JetBrains Mono"), QStringLiteral("monospace font"), QStringLiteral("OFL-1.1")},
        {QStringLiteral("Material Icons"), QStringLiteral("icons"), QStringLiteral("Apache-2.0")},
        {QStringLiteral("JSON for Modern C++"), QStringLiteral("JSON files"), QStringLiteral("MIT")},
        {QStringLiteral("simdjson"), QStringLiteral("fast JSON reading"), QStringLiteral("Apache-2.0")},
        {QStringLiteral("libsodium"), QStringLiteral("device signatures"), QStringLiteral("ISC")},
        {QStringLiteral("QtKeychain"), QStringLiteral("secret store"), QStringLiteral("BSD-3-Clause")},
        {QStringLiteral("ICU"), QStringLiteral("date formats"), QStringLiteral("Unicode-DFS-2016")},
        {QStringLiteral("OpenSSL"), QStringLiteral("secure connections"), QStringLiteral("Apache-2.0")},
        {QStringLiteral("zlib"), QStringLiteral("checksums"), QStringLiteral("Zlib")},
    };
    return parts;
}

QString aboutVersionText()
{
    // BRIGHTWICK_VERSION has to expand to a quoted literal, since adjacent literals are what the
    // compiler joins: "1.0.8" gives "Version 1.0.8".
    return QStringLiteral("Version " BRIGHTWICK_VERSION);
}

} // namespace brightwick
