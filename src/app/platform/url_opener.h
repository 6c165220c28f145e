#pragma once

#include <QUrl>

namespace brightwick {

// Hands an address to the operating system's default handler (the web browser for http and https).
// The host program registers the desktop implementation; tests use a recording fake.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the address could not be handed on (no handler accepted it).
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace brightwick
