#pragma once

#include <QList>
#include <QUrl>

#include "platform/url_opener.h"

namespace brightwick::test {

// Records every address it is asked to open and answers `accepts`.
class FakeUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;

    QList<QUrl> opened;
    bool accepts = true;
};

} // namespace brightwick::test
