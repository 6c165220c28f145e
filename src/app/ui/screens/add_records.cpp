/*
 * Opens the dialogs that add clients, properties, jobs and invoices, and stores their results
 * through the providers. Each function hands its dialog a callback that makes the provider call
 * inside guarded(), with `origin` as the widget it reports on. Properties, jobs and invoices
 * belong to a client, so those functions stop with a message while there are none. The callbacks
 * hold `providers` by reference and `origin` as a plain pointer, so both must still exist when a
 * dialog saves.
 */
#include "ui/screens/add_records.h"

#include <QWidget>

#include "providers/providers.h"
#include "ui/dialogs/add_client_dialog.h"
#include "ui/dialogs/add_invoice_dialog.h"
#include "ui/dialogs/add_job_dialog.h"
#include "ui/dialogs/add_property_dialog.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal.h"
#include "views/checklist_views.h"

namespace brightwick {

namespace {

// False, with the message on `origin`, while there are no clients.
bool haveClients(ProviderContainer& providers, QWidget* origin)
{
    if (!providers.clientListProvider().state().empty())
        return true;
    MessageBar::show(origin, QStringLiteral("Add a client first"));
    return false;
}

} // namespace

RecurringSeries seriesOfNewJob(ProviderContainer& providers, const NewJob& job)
{
    // The repeat settings supply whatever is not overwritten below; without them a default series
    // is the base. Client, property, service, time and hours come from the job itself, and its
    // scheduled day becomes the start date.
    RecurringSeries series = job.repeat.value_or(RecurringSeries{});
    series.clientId = job.clientId;
    series.propertyId = job.propertyId;
    series.serviceType = job.serviceType;
    series.scheduledTime = job.scheduledTime;
    series.estimatedHours = job.estimatedHours;
    series.startDate = job.scheduledDate.date();
    // Each visit starts with the default checklist of its service in the catalog.
    series.checklist = defaultChecklistFor(job.serviceType, providers.serviceCatalogProvider().state());
    return series;
}

// Needs no check for existing clients, since this is the way the first one is added.
void openAddClient(ProviderContainer& providers, QWidget* origin)
{
    openModal(new AddClientDialog(
        [&providers, origin](const NewClient& c) {
            guarded(origin, QStringLiteral("Adding"), [&] {
                providers.clientListProvider().add(c.firstName, c.lastName, c.email, c.phone, c.clientType,
                                                   c.businessName);
            });
        },
        origin));
}

void openAddProperty(ProviderContainer& providers, QWidget* origin)
{
    if (!haveClients(providers, origin))
        return;
    openModal(new AddPropertyDialog(
        providers.clientListProvider().state(),
        [&providers, origin](const NewProperty& p) {
            guarded(origin, QStringLiteral("Adding"), [&] {
                providers.propertyListProvider().add(p.clientId, p.name, p.address, p.city, p.state, p.zipCode,
                                                     p.propertyType, p.squareFeet, p.bedrooms, p.bathrooms);
            });
        },
        origin));
}

void openAddJob(ProviderContainer& providers, QWidget* origin)
{
    if (!haveClients(providers, origin))
        return;
    openModal(new AddJobDialog(
        providers.clientListProvider().state(), providers.propertyListProvider().state(),
        [&providers, origin](const NewJob& job) {
            guarded(origin, QStringLiteral("Scheduling"), [&] {
                // A repeating job is stored as a series only, with today's local date passed
                // along; the return keeps the same visit from also being added as a single job
                // below.
                if (job.repeat) {
                    providers.seriesListProvider().add(seriesOfNewJob(providers, job),
                                                       DateTime::now().toLocal().date());
                    return;
                }
                // The job starts with the default checklist of its service in the catalog.
                providers.jobListProvider().add(job.clientId, job.propertyId, job.scheduledDate, job.scheduledTime,
                                                job.serviceType, job.estimatedHours,
                                                checklistFromTemplate(defaultChecklistFor(
                                                    job.serviceType, providers.serviceCatalogProvider().state())));
            });
        },
        origin));
}

void openAddInvoice(ProviderContainer& providers, QWidget* origin, const InvoicePreset& preset)
{
    if (!haveClients(providers, origin))
        return;
    // Works on a copy because the preset is const. The tax rate is always taken from the business
    // details, so a rate set by the caller has no effect, while the other preset values pass
    // through.
    InvoicePreset withRate = preset;
    withRate.taxRate = businessDetails(providers.storageProvider()).taxRate;
    openModal(new AddInvoiceDialog(
        providers.clientListProvider().state(),
        [&providers, origin](const NewInvoice& invoice) {
            guarded(origin, QStringLiteral("Create"), [&] {
                providers.invoiceListProvider().add(invoice.clientId, invoice.dueDate, invoice.lineItems,
                                                    invoice.subtotal, invoice.tax, invoice.total, invoice.jobId);
            });
        },
        withRate, origin));
}

// Starts from an empty preset; the other overload still checks for clients and fills in the tax
// rate.
void openAddInvoice(ProviderContainer& providers, QWidget* origin)
{
    openAddInvoice(providers, origin, InvoicePreset{});
}

} // namespace brightwick
