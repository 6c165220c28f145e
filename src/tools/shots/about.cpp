// "About Brightwick": the version, a data folder and the licences.
#include "platform/url_opener.h"
#include "shots.h"
#include "ui/dialogs/about_dialog.h"

namespace brightwick {
namespace {

class NoUrlOpener final : public UrlOpener {
public:
    bool openUrl(const QUrl&) override { return true; }
};

void aboutShots(ShotContext& shot)
{
    NoUrlOpener opener;
    auto* about = new AboutDialog(opener, QStringLiteral("/home/maria/Documents"), &shot.window);
    about->show();
    shot.save(*about, "about-dialog");
    about->close();
    delete about;
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(about, brightwick::aboutShots)
