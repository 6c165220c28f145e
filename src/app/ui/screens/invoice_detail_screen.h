#pragma once
// One invoice: a summary (status, amount due, the status changes and "Record Payment"), the lines with
// subtotal, tax and total, the payments (each with a delete button), the client, the job when there is
// one, and the invoice's dates. The top bar carries the invoice number, "Print" and "Save as PDF". The page finds its
// invoice afresh whenever a watched list changes; once the invoice is gone it shows "Invoice not found".

#include <QString>
#include <QWidget>

#include <functional>

#include "views/invoice_views.h"

class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace brightwick {

class Navigator;
class NavigatorPage;
class ProviderContainer;
class ThemedLabel;

class InvoiceDetailScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceDetailScreen)

public:
    // Answers the path to save a PDF at, given the suggested one; an empty text cancels.
    using PdfPathChooser = std::function<QString(QWidget* parent, const QString& suggestedPath)>;

    InvoiceDetailScreen(ProviderContainer& providers, const QString& invoiceId, QWidget* parent = nullptr);

    // Pushes the page for `invoiceId` above the shell, with its title and buttons in the top bar.
    static NavigatorPage* open(ProviderContainer& providers, Navigator& navigator, const QString& invoiceId);

    const QString& invoiceId() const { return m_invoiceId; }
    // The invoice number, or "Invoice" when the invoice is not found.
    QString title() const { return m_title; }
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

Q_SIGNALS:
    void titleChanged(const QString& title);

private:
    void rebuild();
    void changeStatus(InvoiceStatus status);
    void confirmCancel();
    void confirmDeletePayment(const Payment& payment);
    void refreshIcons();

    QWidget* buildBody(const Invoice& invoice);
    QWidget* buildSummary(const Invoice& invoice);
    QWidget* buildDetailsSection(const Invoice& invoice);
    QWidget* buildClientSection(const Invoice& invoice);
    QWidget* buildJobSection(const QString& jobId);
    QWidget* buildLinesSection(const Invoice& invoice);
    QWidget* buildPaymentsSection(const Invoice& invoice);
    QWidget* buildNotesSection(const QString& notes);

    ProviderContainer& m_providers;
    QString m_invoiceId;
    QString m_title;
    std::function<DateTime()> m_clock;
    PdfPathChooser m_choosePdfPath;
    QToolButton* m_printButton;
    QToolButton* m_pdfButton;
    QStackedWidget* m_stack;
    QScrollArea* m_scroll;
    ThemedLabel* m_notFound;
};

} // namespace brightwick
