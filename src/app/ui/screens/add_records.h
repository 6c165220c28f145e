#pragma once
// The add dialogs as every screen that offers them opens them (the lists, the dashboard's quick actions):
// each writes the new record through its list holder, a failure shown on `origin` ("Adding failed: …",
// "Scheduling failed: …", "Create failed: …"). A property, a job or an invoice needs a client: with none,
// "Add a client first" is shown on `origin` instead of the dialog.

class QWidget;

namespace brightwick {

class ProviderContainer;
struct InvoicePreset;
struct NewJob;
struct RecurringSeries;

// The series that the scheduling dialog's values make when "Repeats" is chosen.
RecurringSeries seriesOfNewJob(ProviderContainer& providers, const NewJob& job);

void openAddClient(ProviderContainer& providers, QWidget* origin);
void openAddProperty(ProviderContainer& providers, QWidget* origin);
void openAddJob(ProviderContainer& providers, QWidget* origin);
// The create dialog of an invoice, starting from `preset` (a job's page fills it in from the job).
void openAddInvoice(ProviderContainer& providers, QWidget* origin, const InvoicePreset& preset);
void openAddInvoice(ProviderContainer& providers, QWidget* origin);

} // namespace brightwick
