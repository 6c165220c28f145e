#pragma once
// What the sections of the settings screen share: the seams that tests put in place of the system's
// dialogs and services, the section base (a column of cards that reads what it shows again in refresh())
// and the card of rows.

#include <QWidget>

#include <functional>
#include <initializer_list>

#include "app.h"
#include "core/time/date_time.h"
#include "ui/screens/screen_seams.h"

class QVBoxLayout;

namespace brightwick {

class CalendarService;
class Card;

// What tests put in place of the system's dialogs and services; the clock (ScreenSeams) is the one of the
// "Last synced" text and the devices page.
struct SettingsSeams : ScreenSeams {
    // A chooser of a path: the chosen one, or an empty text when cancelled. `start` is the documents folder.
    using PathChooser = std::function<QString(QWidget* parent, const QString& start)>;

    // The folder chooser and the backup file chooser; without them, QFileDialog.
    PathChooser chooseFolder;
    PathChooser chooseBackupFile;
    // The calendar service; null: the container's.
    CalendarService* calendar = nullptr;
    // The desktop's URL opener and the update endpoint; without an opener, the desktop's own.
    PlatformServices platform{};
};

// A section of the settings screen: its cards one under another, as far apart as the screen's sections,
// under the label the screen puts above it.
class SettingsSection : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsSection)

public:
    // Reads again what the section shows and brings its rows up to date. A section that shows nothing
    // stored keeps this one, which does nothing.
    virtual void refresh() {}

protected:
    explicit SettingsSection(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

private:
    QVBoxLayout* m_column;
};

// A card of rows: no padding, the rows touching, a thin divider between each two.
Card* makeRowsCard(const QString& objectName, std::initializer_list<QWidget*> rows = {});

} // namespace brightwick
