#pragma once

#include "platform/url_opener.h"

namespace brightwick {

// Opens addresses through QDesktopServices.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace brightwick
