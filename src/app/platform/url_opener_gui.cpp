/*
 * Passes addresses to QDesktopServices and returns its answer unchanged to the caller.
 */
#include "platform/url_opener_gui.h"

#include <QDesktopServices>

namespace brightwick {

bool DesktopUrlOpener::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace brightwick
