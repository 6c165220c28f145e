#pragma once
// The printed invoice: one page layout (business details, bill-to, the lines, subtotal, tax, total, the
// payments and the amount due) painted by paintInvoice() onto any paged device. Printing hands it a
// QPrinter (after QPrintDialog); "Save as PDF" hands it a QPdfWriter and writes the file whole.
//
//     const InvoicePrintData data = invoicePrintData(providers, invoice);
//     writeInvoicePdf(path, data);             // or: printInvoice(printer, data);

#include <QString>

#include "views/invoice_views.h"

class QPagedPaintDevice;
class QPrinter;

namespace brightwick {

class ProviderContainer;

struct InvoicePrintData {
    BusinessDetails business;
    Invoice invoice;
    QString clientName;    // "Unknown" when the client was deleted
    QString clientEmail;   // empty when unknown
    QString clientPhone;   // empty when unknown
    QString clientAddress; // the billed job's property address, else the client's first property's; may be empty
    QString jobLine;       // "JOB-2025-123456 · Deep Clean · January 5, 2025"; empty without a job
};

// The data of an invoice as the lists hold them now.
InvoicePrintData invoicePrintData(ProviderContainer& providers, const Invoice& invoice);

// Paints the invoice onto the device's pages (Letter-sized or whatever the device holds), starting new
// pages when the lines or payments run past the bottom. Throws std::runtime_error when painting cannot
// start on the device.
void paintInvoice(QPagedPaintDevice& device, const InvoicePrintData& data);
void printInvoice(QPrinter& printer, const InvoicePrintData& data);

// Renders the invoice as PDF bytes (US Letter).
QByteArray invoicePdf(const InvoicePrintData& data);
// Writes the PDF whole to `path` (temporary file, flush, rename). Throws on failure.
void writeInvoicePdf(const QString& path, const InvoicePrintData& data);

// "INV-2025-123456.pdf": the file name "Save as PDF" suggests.
QString suggestedPdfName(const Invoice& invoice);

} // namespace brightwick
