#pragma once
// Everything known about one job: status banner, details, client, property, assigned cleaners, notes,
// photo slots, checklist and time stamps. The page finds its job afresh whenever one of the watched
// lists changes, so it follows status changes, assignments and syncs; once the job is gone it shows
// "Job not found" and stays open. The top bar carries the job number and the status menu button.

#include <QPointer>
#include <QString>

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

protected:
    // The title is the job number, or "Job" when the job is not found.
    void rebuild() override;

private:
    void showStatusMenu();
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
    QPointer<QWidget> m_assignButton;
};

} // namespace brightwick
