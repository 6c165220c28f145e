/*
 * Logs each address before replying, so refused ones are kept too.
 */
#include "support/fake_url_opener.h"

namespace brightwick::test {

bool FakeUrlOpener::openUrl(const QUrl& url)
{
    opened.append(url);
    return accepts;
}

} // namespace brightwick::test
