// The invoices list, an invoice's page with a payment, the payment dialog, and one page of an invoice
// saved as PDF, rendered by pdftoppm (poppler-utils) when it is installed.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "app.h"
#include "providers/providers.h"
#include "shots.h"
#include "ui/dialogs/payment_dialog.h"
#include "ui/print/invoice_print.h"
#include "ui/screens/app_shell.h"
#include "ui/screens/invoice_detail_screen.h"
#include "ui/widgets/navigator.h"

namespace brightwick {
namespace {

void invoiceShots(ShotContext& shot)
{
    QWidget& window = shot.window;
    shot.app.shell()->setCurrentIndex(AppShell::invoices);
    shot.save(window, "invoices");

    // A sent invoice with part of it paid, shown and then put back as it was.
    ProviderContainer& container = shot.container;
    InvoiceListNotifier& invoices = container.invoiceListProvider();
    InvoicePtr sent;
    for (const InvoicePtr& invoice : invoices.state())
        if (invoice->status == InvoiceStatus::sent && invoice->payments.empty())
            sent = invoice;
    if (!sent)
        return;
    const Invoice partly = invoices.addPayment(sent->id, NewPayment{.amount = 100.0,
                                                                    .paymentMethod = PaymentMethod::check,
                                                                    .receivedAt = DateTime::now().addDays(-2),
                                                                    .transactionId = QStringLiteral("1042")});
    InvoiceDetailScreen::open(container, *shot.app.navigator(), partly.id);
    shot.save(window, "invoice-detail");

    auto* dialog = new PaymentDialog(
        partly, [](const NewPayment&) {}, DateTime::now(), &window);
    dialog->show();
    shot.save(*dialog, "payment-dialog");
    dialog->close();
    delete dialog;

    if (shot.theme == QLatin1String("solarpunk-dark") && !QStandardPaths::findExecutable("pdftoppm").isEmpty()) {
        const QString pdf = shot.out + QStringLiteral("/invoice.pdf");
        writeInvoicePdf(pdf, invoicePrintData(container, *invoices.find(partly.id)));
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                           QStringLiteral("-singlefile"), pdf, shot.out + QStringLiteral("/invoice-pdf-page")});
        QFile::remove(pdf);
    }

    shot.app.navigator()->pop();
    invoices.removePayment(partly.id, partly.payments.back().id);
}

} // namespace
} // namespace brightwick

BRIGHTWICK_SHOTS(invoices, brightwick::invoiceShots)
