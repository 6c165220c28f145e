// The printed invoice: "Save as PDF" from the invoice page and printing through a QPrinter give the same
// layout; the PDF's text (pdftotext, poppler-utils) holds the business, the client, the invoice number,
// the payments and the amount due, and a long invoice runs onto a second page.
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include "gui/invoices_fixture.h"
#include "services/business_settings.h"
#include "services/seed_service.h"
#include "ui/print/invoice_print.h"
#include "ui/screens/invoice_detail_screen.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/message_bar.h"

namespace brightwick {
namespace {

// Each test makes a PDF in its own way (the page's button, writeInvoicePdf, a QPrinter or the
// bytes of invoicePdf) and reads it back as text, so the checks cover the words on the page and
// not their fonts or exact places.
class InvoicePdfTest : public test::InvoiceFixture {
protected:
    void SetUp() override
    {
        InvoiceFixture::SetUp();
        // A skip in SetUp keeps the test body from running, so pdfText can rely on the tool being
        // there.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; scripts/setup installs it";
        ASSERT_TRUE(dir.isValid());
        // These are the keys that the last test removes again to print an invoice without a
        // business.
        for (const auto& [key, value] :
             {std::pair{"businessName", "Casco Bay Cleaning Co."},
              std::pair{"businessAddress", "12 Harbor St, Portland, ME 04101"},
              std::pair{"businessPhone", "(207) 555-0100"}, std::pair{"businessEmail", "info@cascobay.example"}})
            temp.store().setSetting(key, value);
    }
    // The text of a PDF (layout kept), and its page count.
    static QString pdfText(const QString& path)
    {
        // "-layout" keeps the columns side by side, so a label and its amount stay on one line;
        // the final "-" sends the text to standard output, where it is read below.
        QProcess process;
        process.start("pdftotext", {"-layout", path, "-"});
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a string.
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // pdftotext ends each page with a form feed, so two pages give 2, and empty output gives 0.
    static int pageCount(const QString& text) { return static_cast<int>(text.count(QChar('\f'))); }

    // Removed with its files when the fixture goes, so no test finds a PDF of another.
    QTemporaryDir dir;
};

TEST_F(InvoicePdfTest, SaveAsPdfWritesTheInvoiceWithItsNumberPaymentsAndAmountDue)
{
    Invoice invoice = addInvoice(100, 10);
    // The link to the job is what brings the job number onto the paper. It is stored before the
    // payment is added, because addPayment is given only the id and its result replaces the local
    // invoice.
    invoice.jobId = job.id;
    providers.invoiceServiceProvider().update(invoice);
    invoice = providers.invoiceListProvider().addPayment(invoice.id,
                                                         NewPayment{.amount = 40.0,
                                                                    .paymentMethod = PaymentMethod::creditCard,
                                                                    .receivedAt = DateTime::fromLocal(2025, 2, 3, 12),
                                                                    .transactionId = "AUTH-77"});
    show(new QWidget);
    auto* screen =
        qobject_cast<InvoiceDetailScreen*>(InvoiceDetailScreen::open(providers, navigator, invoice.id)->content());
    ASSERT_NE(screen, nullptr);
    QString suggested;
    const QString path = dir.filePath("chosen-name"); // ".pdf" is added
    // The chooser stands in for the file dialog. It captures this test's locals by reference, so
    // it may only be called while the test runs, which holds as each call comes from a click
    // below.
    screen->setPdfPathChooser([&](QWidget*, const QString& proposal) {
        suggested = proposal;
        return path;
    });
    QTest::mouseClick(screen->pdfButton(), Qt::LeftButton);
    // The leading slash makes sure that the number is the whole file name and not just its end.
    EXPECT_TRUE(suggested.endsWith("/" + invoice.invoiceNumber + ".pdf")) << suggested.toStdString();
    ASSERT_TRUE(QFile::exists(path + ".pdf"));
    ASSERT_NE(MessageBar::current(screen), nullptr);
    EXPECT_EQ(MessageBar::current(screen)->text(), "Saved chosen-name.pdf");

    const QString text = pdfText(path + ".pdf");
    // The total is $105.50, and with the $40.00 payment taken off, $65.50 is left as the amount
    // due.
    for (const QString& expected :
         {invoice.invoiceNumber, QString("INVOICE"), QString("Casco Bay Cleaning Co."), QString("(207) 555-0100"),
          QString("info@cascobay.example"), QString("Ada Lovelace"), QString("1 Elm St, Portland, ME 04101"),
          job.jobNumber, QString("Cleaning service"), QString("$105.50"), QString("Credit Card"), QString("AUTH-77"),
          QString("$40.00"), QString("Amount Due"), QString("$65.50")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("$-40.00")); // a payment is the amount received
    EXPECT_EQ(pageCount(text), 1);

    // The same name again, typed without ".pdf": the file that would be replaced is asked about first.
    const qint64 sizeBefore = QFileInfo(path + ".pdf").size();
    // Cut to 10 bytes so the size tells the two answers apart: Cancel has to leave 10, Replace has
    // to write the full file again.
    QFile::resize(path + ".pdf", 10);
    QTest::mouseClick(screen->pdfButton(), Qt::LeftButton);
    auto* ask = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(ask, nullptr);
    // The chooser still returns the name without the extension, so the question shows that ".pdf"
    // is added before looking for an existing file.
    EXPECT_EQ(ask->message(), "\"chosen-name.pdf\" already exists. Replace it?");
    QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(QFileInfo(path + ".pdf").size(), 10);
    QTest::mouseClick(screen->pdfButton(), Qt::LeftButton);
    ask = findDialog<ConfirmDialog>("confirmDialog");
    ASSERT_NE(ask, nullptr);
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(QFileInfo(path + ".pdf").size(), sizeBefore);

    // A chooser that cancels writes nothing; a folder that cannot be written is reported.
    screen->setPdfPathChooser([](QWidget*, const QString&) { return QString(); });
    QTest::mouseClick(screen->pdfButton(), Qt::LeftButton);
    // The parent folders don't exist, so the file can't be created there and the page has to
    // report it.
    screen->setPdfPathChooser([&](QWidget*, const QString&) { return dir.filePath("missing/folder/x.pdf"); });
    QTest::mouseClick(screen->pdfButton(), Qt::LeftButton);
    ASSERT_NE(MessageBar::current(screen), nullptr);
    EXPECT_TRUE(MessageBar::current(screen)->text().startsWith("Save as PDF failed: "))
        << MessageBar::current(screen)->text().toStdString();
}

// "Clear All Data" after the demo data: the demo's company heads no real invoice, and a business the user
// entered (the settings' business card) stays, with its payment terms under the totals.
TEST_F(InvoicePdfTest, AfterClearingAllDataTheDemoCompanyHeadsNoInvoice)
{
    SeedService seed(temp.store());
    // Both rounds use the same store, so the second one begins with what the first left behind and
    // clears it first.
    for (const bool ownBusiness : {false, true}) {
        SCOPED_TRACE(ownBusiness);
        seed.clearAll(); // "Load Demo Data"
        ASSERT_TRUE(seed.seed());
        // Makes sure that the demo company really was set; otherwise its absence from the PDF
        // below would prove nothing.
        ASSERT_EQ(businessDetails(temp.store()).name, "Tidewater Cleaning Co.");
        // Saved over the demo's details and before the clearing, so in this round the clearing
        // meets a business of the user's own. In the other round it meets the demo's, which has to
        // go.
        if (ownBusiness)
            saveBusinessDetails(temp.store(), {.name = "Brightside Home Care",
                                               .address = "4 Fore St, Portland, ME",
                                               .taxRate = 0.07,
                                               .paymentTerms = "Payment due within 14 days"});
        seed.clearAll(); // "Clear All Data"
        // The seed service was given only the store, so the loaded lists still hold the demo
        // records until they are reloaded.
        providers.refreshAllLists();
        EXPECT_EQ(providers.serviceCatalogProvider().state().size(), 7u); // the booking form has services
        const Client ada =
            providers.clientListProvider().add("Ada", "King", "ada@example.com", "1", ClientType::residential);
        const Invoice invoice =
            providers.invoiceListProvider().add(ada.id, DateTime::fromLocal(2025, 4, 1), {}, 100, 7, 107);
        // A file for each round, so the second can't read the first one's PDF by mistake.
        const QString path = dir.filePath(ownBusiness ? "own.pdf" : "none.pdf");
        writeInvoicePdf(path, invoicePrintData(providers, invoice));
        const QString text = pdfText(path);
        EXPECT_FALSE(text.contains("Tidewater")) << text.toStdString();
        // Comparing with ownBusiness covers both rounds: the name must be missing in the first and
        // present in the second.
        EXPECT_EQ(text.contains("Brightside Home Care"), ownBusiness) << text.toStdString();
        EXPECT_EQ(text.contains("Payment due within 14 days"), ownBusiness) << text.toStdString();
    }
}

TEST_F(InvoicePdfTest, PrintingThroughAPrinterUsesTheSameLayoutAndLongInvoicesRunOn)
{
    // The loop below adds Room 1 to Room 59, enough to fill more than a page. They go only into
    // this local copy, which is enough since invoicePrintData is handed the invoice itself.
    Invoice invoice = addInvoice(100, 10);
    for (int i = 1; i < 60; ++i)
        invoice.lineItems.push_back(InvoiceItem{.id = QString::number(i),
                                                .description = QString("Room %1").arg(i),
                                                .quantity = 2,
                                                .unitPrice = 10.0,
                                                .total = 20.0,
                                                .order = i});
    QPrinter printer(QPrinter::HighResolution);
    // With PDF output QPrinter writes to a file, so the printing path runs without a real printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    printInvoice(printer, invoicePrintData(providers, invoice));

    const QString text = pdfText(dir.filePath("printed.pdf"));
    EXPECT_TRUE(text.contains(invoice.invoiceNumber));
    // The space after the 1 matters: without it "Room 10" to "Room 19" would match too.
    EXPECT_TRUE(text.contains("Room 1 "));
    // The last line added; finding it shows that the table is carried on and not cut off at the
    // page's end.
    EXPECT_TRUE(text.contains("Room 59"));
    EXPECT_TRUE(text.contains("Amount Due"));
    EXPECT_GE(pageCount(text), 2);

    // Without business settings the page still carries a heading; a deleted client prints "Unknown".
    for (const char* key : {"businessName", "businessAddress", "businessPhone", "businessEmail"})
        temp.store().removeSetting(key);
    // The invoice still holds the removed client's id, so building the print data has to cope with
    // a lookup that finds nothing.
    providers.clientListProvider().remove(client.id);
    const QByteArray bytes = invoicePdf(invoicePrintData(providers, invoice));
    QFile file(dir.filePath("bare.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes to disk before pdftotext opens the file by its name.
    file.close();
    const QString bare = pdfText(file.fileName());
    EXPECT_TRUE(bare.contains("Unknown"));
    EXPECT_TRUE(bare.contains(invoice.invoiceNumber));
}

} // namespace
} // namespace brightwick
