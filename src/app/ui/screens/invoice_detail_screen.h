#pragma once
// One invoice: a summary (status, amount due, the status changes and "Record Payment"), the lines with
// subtotal, tax and total, the payments (each with a delete button), the client, the job when there is
// one, and the invoice's dates. The top bar carries the invoice number, "Print" and "Save as PDF". The page finds its
// invoice afresh whenever a watched list changes; once the invoice is gone it shows "Invoice not found".

#include <QString>

#include <functional>

#include "ui/widgets/detail_page.h"
#include "views/invoice_views.h"

class QToolButton;

namespace brightwick {

class Card;
class CardListView;
class CardRowModel;
class Navigator;
class NavigatorPage;
class ProviderContainer;
class SectionCard;
class ThemedLabel;
class ValueRow;

class InvoiceDetailScreen final : public DetailPage {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceDetailScreen)

public:
    // Answers the path to save a PDF at, given the suggested one; an empty text cancels.
    using PdfPathChooser = std::function<QString(QWidget* parent, const QString& suggestedPath)>;

    InvoiceDetailScreen(ProviderContainer& providers, Navigator& navigator, const QString& invoiceId,
                        QWidget* parent = nullptr);

    // Pushes the page for `invoiceId` above the shell, with its title and buttons in the top bar.
    static NavigatorPage* open(ProviderContainer& providers, Navigator& navigator, const QString& invoiceId);

    const QString& invoiceId() const { return m_invoiceId; }
    // The title is the invoice number, or "Invoice" when the invoice is not found.
    QToolButton* printButton() const { return m_printButton; }
    QToolButton* pdfButton() const { return m_pdfButton; }

    // Replaces the save dialog of "Save as PDF" (tests answer a path without a dialog).
    void setPdfPathChooser(PdfPathChooser chooser) { m_choosePdfPath = std::move(chooser); }
    // The clock the overdue test and the payment dialog's first day use.
    void setClock(std::function<DateTime()> clock);

    // "Save as PDF" and "Print", as the top bar's buttons do.
    void saveAsPdf();
    void print();
    // Opens the payment dialog, as "Record Payment" does.
    void showPaymentDialog();
    // The payments as cards ("$50.00" over "Jan 5, 2025 · Check · Ref. 1042"); part 1 deletes one.
    CardRowModel* paymentsModel() const { return m_paymentsModel; }
    CardListView* paymentsList() const { return m_paymentsList; }

protected:
    void rebuild() override;

private:
    void changeStatus(InvoiceStatus status);
    void confirmCancel();
    void confirmDeletePayment(const QString& paymentId);

    QWidget* buildSummary(const Invoice& invoice);
    QWidget* buildLines(const Invoice& invoice);
    QWidget* buildClient(const Invoice& invoice);
    QWidget* buildJob(const QString& jobId);
    QWidget* buildDetails(const Invoice& invoice);
    QWidget* buildNotes(const QString& notes);

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    QString m_invoiceId;
    std::function<DateTime()> m_clock;
    PdfPathChooser m_choosePdfPath;
    QToolButton* m_printButton;
    QToolButton* m_pdfButton;
    Card* m_summaryCard;
    RebuiltPart m_summary;
    SectionCard* m_linesCard;
    RebuiltPart m_lines;
    SectionCard* m_paymentsCard;
    CardRowModel* m_paymentsModel;
    CardListView* m_paymentsList;
    ThemedLabel* m_noPayments;
    ValueRow* m_amountPaid;
    ValueRow* m_amountDueRow;
    SectionCard* m_clientCard;
    RebuiltPart m_client;
    SectionCard* m_jobCard;
    RebuiltPart m_job;
    SectionCard* m_detailsCard;
    RebuiltPart m_details;
    SectionCard* m_notesCard;
    RebuiltPart m_notes;
};

} // namespace brightwick
