#pragma once
// One cleaner: a status banner, the contact details, the weekly availability, the hours worked this week
// and last week (from the start and end times of the cleaner's jobs; the page follows the day, so a page
// left open into a new week moves on), and the cleaner's active and completed jobs. The page switches in place between
// viewing and editing: "Edit" fills the form from the stored cleaner, "Cancel" drops what was typed and every slot
// change, "Save" writes the form and the slots through the cleaner list. In editing mode weekly slots are added,
// changed and removed; a slot that overlaps another of its day, or ends before it starts, is refused. The page follows
// every change of the lists it shows; once the cleaner is gone it shows "Cleaner not found". Job rows open the job's
// page.

#include <QString>

#include <optional>
#include <vector>

#include "models/cleaner.h"
#include "ui/screens/screen_seams.h"
#include "ui/widgets/detail_page.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace brightwick {

class CardListView;
class CardRowModel;
class CleanerStatusBanner;
class DayWatch;
class Navigator;
class NavigatorPage;
class PanelButton;
class ProviderContainer;
class FlatRowDelegate;
class SectionCard;
class ThemedLabel;

class CleanerDetailScreen final : public DetailPage {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CleanerDetailScreen)

public:
    // The seams' clock says which week is this week.
    CleanerDetailScreen(ProviderContainer& providers, Navigator& navigator, const QString& cleanerId,
                        ScreenSeams seams = {}, QWidget* parent = nullptr);

    // Pushes the page for `cleanerId` above the shell, with its title and actions in the top bar.
    static NavigatorPage* open(ProviderContainer& providers, Navigator& navigator, const QString& cleanerId,
                               ScreenSeams seams = {});

    const QString& cleanerId() const { return m_cleanerId; }
    // The title: the full name, "Cleaner Details" when it is empty, "Cleaner" when the cleaner is not found.
    bool isEditing() const { return m_editing; }

    // Top bar: "Edit" in viewing mode, "Cancel" and "Save" in editing mode.
    QToolButton* editButton() const { return m_editButton; }
    QToolButton* cancelButton() const { return m_cancelButton; }
    QToolButton* saveButton() const { return m_saveButton; }

    QLineEdit* firstNameEdit() const { return m_firstName; }
    QLineEdit* lastNameEdit() const { return m_lastName; }
    QLineEdit* phoneEdit() const { return m_phone; }
    QLineEdit* emailEdit() const { return m_email; }
    QLineEdit* rateEdit() const { return m_rate; }
    QComboBox* statusBox() const { return m_status; }
    // The slots as edited so far (editing mode).
    const std::vector<CleanerAvailability>& slotDraft() const { return m_draft; }

    // The weekly slots shown (the draft while editing); in editing mode each card has a change (part 1)
    // and a remove button (part 2).
    CardRowModel* slotsModel() const { return m_slotsModel; }
    CardListView* slotsList() const { return m_slotsList; }
    CardRowModel* activeJobsModel() const { return m_activeModel; }
    CardRowModel* completedJobsModel() const { return m_completedModel; }
    CardListView* activeJobsList() const { return m_activeList; }
    CardListView* completedJobsList() const { return m_completedList; }
    // "This week: 6h 30m · Last week: 12h 00m" (objectName "cleanerWeekHours").
    ThemedLabel* weekHoursLabel() const { return m_weekHours; }

    // The top bar's actions.
    void startEditing();
    void cancelEditing();
    void save();
    // Slot changes of the editing mode, kept until "Save" or "Cancel".
    void showAddSlotDialog();
    void showEditSlotDialog(int index);
    void removeSlot(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void rebuild() override;

private:
    void setEditing(bool editing);
    // Back to viewing mode after "Save" or "Cancel": the draft dropped, the page rebuilt, focus on "Edit".
    void leaveEditing();
    void loadForm(const Cleaner& cleaner);
    void rebuildContact(const Cleaner& cleaner);
    void rebuildAvailability(const Cleaner& cleaner);
    void rebuildJobs(const Cleaner& cleaner);
    void rebuildHours(const Cleaner& cleaner);
    void openJob(const QString& jobId);

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    QString m_cleanerId;
    ScreenSeams::Clock m_clock;
    DayWatch* m_dayWatch;
    bool m_editing = false;
    // The cleaner as the form opened with it: "Save" applies what the form changed against it onto the
    // cleaner as stored now.
    std::optional<Cleaner> m_opened;
    std::vector<CleanerAvailability> m_draft;

    QToolButton* m_editButton;
    QToolButton* m_cancelButton;
    QToolButton* m_saveButton;
    CleanerStatusBanner* m_banner;
    SectionCard* m_contactCard;
    RebuiltPart m_contactRows;
    SectionCard* m_editCard;
    QLineEdit* m_firstName;
    QLineEdit* m_lastName;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QLineEdit* m_rate;
    QComboBox* m_status;
    SectionCard* m_availabilityCard;
    CardRowModel* m_slotsModel;
    FlatRowDelegate* m_slotsDelegate;
    CardListView* m_slotsList;
    ThemedLabel* m_noSlots;
    PanelButton* m_addSlot;
    SectionCard* m_hoursCard;
    ThemedLabel* m_weekHours;
    SectionCard* m_activeCard;
    ThemedLabel* m_activeCount;
    CardRowModel* m_activeModel;
    CardListView* m_activeList;
    ThemedLabel* m_noActive;
    SectionCard* m_completedCard;
    ThemedLabel* m_completedCount;
    CardRowModel* m_completedModel;
    CardListView* m_completedList;
    ThemedLabel* m_noCompleted;
    ThemedLabel* m_moreCompleted;
};

} // namespace brightwick
