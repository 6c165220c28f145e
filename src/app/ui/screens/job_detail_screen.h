#pragma once
// Everything known about one job: status banner, details, checklist, client, property, assigned cleaners,
// notes, photo slots and time stamps. The page finds its job afresh whenever one of the watched
// lists changes, so it follows status changes, assignments and syncs; once the job is gone it shows
// "Job not found" and stays open. The top bar carries the job number and the status menu button.
//
// Work on the job: "Start" records the start time (a scheduled or assigned job goes in progress),
// "Finish" the end time (the job is completed); the details then show the time spent. The checklist's
// items are ticked, added, renamed, moved and removed on the page, each change saved at once onto the job
// as stored now (JobListNotifier::updateChecklist), so that a change that arrived meanwhile stays. On a
// tick box, F2 renames the item, Delete removes it and Alt+Up / Alt+Down move it; its "more" button
// offers the same in a menu.

#include <QPointer>
#include <QString>

#include <optional>

#include <functional>
#include <vector>

#include "ui/widgets/detail_page.h"
#include "views/job_views.h"

class QToolButton;

namespace brightwick {

class Navigator;
class NavigatorPage;
class ProviderContainer;
class ThemedLabel;

class JobDetailScreen final : public DetailPage {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JobDetailScreen)

public:
    JobDetailScreen(ProviderContainer& providers, Navigator& navigator, const QString& jobId,
                    QWidget* parent = nullptr);

    // Pushes the page for `jobId` above the shell, with its title and status button in the top bar.
    static NavigatorPage* open(ProviderContainer& providers, Navigator& navigator, const QString& jobId);

    const QString& jobId() const { return m_jobId; }
    // The top bar's "Change status" button (hidden while the job is not found).
    QToolButton* statusButton() const { return m_statusButton; }
    // The top bar's "Delete job" button: asks, deletes the job and goes back, with "Undo" in the bar.
    QToolButton* deleteButton() const { return m_deleteButton; }

protected:
    // The title is the job number, or "Job" when the job is not found.
    void rebuild() override;
    // The tick boxes' keys, and a click on an item's task ticks it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStatusMenu();
    void askDelete();
    void showAssignMenu();
    // "Reschedule": a new day, then a new start time; the window keeps its length.
    void reschedule();

    QWidget* buildBody(const Job& job);
    QWidget* buildStatusBanner(const Job& job);
    QWidget* buildDetailsSection(const Job& job);
    QWidget* buildClientSection(const Client* client);
    QWidget* buildPropertySection(const Property* property);
    QWidget* buildAssignedCleanersSection(const Job& job, const std::vector<CleanerPtr>& cleaners);
    QWidget* buildNotesSection(const Job& job);
    QWidget* buildPhotosSection();
    QWidget* buildChecklistSection(const Job& job);
    QWidget* buildChecklistRow(const ChecklistItem& item);

    // The checklist's changes, each saved at once onto the job as stored now; a failure is shown in a bar
    // and the page shows the stored list again.
    void changeChecklist(const QString& action, const std::function<bool(std::vector<ChecklistItem>&)>& edit);
    void setItemDone(const QString& itemId, bool done);
    void showAddItemDialog();
    // The task of the job's checklist item, or nothing when the job or the item is gone.
    std::optional<QString> checklistTaskOf(const QString& itemId) const;
    void showRenameItemDialog(const QString& itemId);
    void moveItem(const QString& itemId, int by);
    // Asks before the item goes.
    void askRemoveItem(const QString& itemId);
    void showItemMenu(const QString& itemId, QWidget* anchor);
    // Gives the focus to the control of this object name in the row of the item (after a rename).
    void focusChecklistItem(const QString& itemId, const QString& objectName);

    // "Start" and "Finish".
    void startWork();
    void finishWork();
    QWidget* buildTimestamps(const Job& job);
    // "Create invoice" on a completed job: the create dialog filled in from the job, linked to it.
    // The job's invoices (each opens its page) and, on a completed job, "Create invoice"; null when
    // there is neither.
    QWidget* buildInvoicing(const Job& job);
    // "Create invoice": asks first when the job already has an invoice.
    void showCreateInvoiceDialog();
    void openCreateInvoice();

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    QString m_jobId;
    QToolButton* m_statusButton;
    QToolButton* m_deleteButton;
    QPointer<QWidget> m_assignButton;
};

} // namespace brightwick
