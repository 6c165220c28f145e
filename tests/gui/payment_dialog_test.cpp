// The payment dialog on its own: its starting values, the method labels, the date picker, and which
// amounts it accepts.
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/time/date_format.h"
#include "gui/invoices_fixture.h"
#include "ui/dialogs/payment_dialog.h"
#include "ui/widgets/picker_dialogs.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {
namespace {

// Opens a PaymentDialog on an invoice from the fixture, works it by mouse and key, then compares
// its widgets and the payments it hands back with fixed values. The dialog reports through a
// callback that appends to a vector owned by the test, so an empty vector proves nothing was
// recorded. The clock is passed in as March 14, 2025, 9:00, so the date checks hold on whatever
// day the tests run.
class PaymentDialogTest : public test::InvoiceFixture {
protected:
    // The callback keeps a reference to saved, so the vector must outlive the dialog. With
    // WA_DeleteOnClose the dialog frees itself once closed, and the returned pointer must not be
    // used after that.
    PaymentDialog* openDialog(const Invoice& invoice, std::vector<NewPayment>& saved)
    {
        show(new QWidget);
        auto* dialog = new PaymentDialog(
            invoice, [&saved](const NewPayment& p) { saved.push_back(p); }, DateTime::fromLocal(2025, 3, 14, 9),
            navigator.root());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        return dialog;
    }
};

TEST_F(PaymentDialogTest, StartsAtTheAmountDueTodayAndCashWithReadableMethods)
{
    // The same invoice without a payment has 105.50 due, as the next test shows; 105.50 - 5.50
    // leaves the 100.00 expected in the field.
    const Invoice invoice = providers.invoiceListProvider().addPayment(addInvoice(100, 10).id, payment(5.5));
    std::vector<NewPayment> saved;
    PaymentDialog* dialog = openDialog(invoice, saved);
    EXPECT_EQ(dialog->amountEdit()->text(), "100.00");
    EXPECT_EQ(dialog->dateButton()->text(), "Fri, Mar 14, 2025");
    QStringList methods;
    for (int i = 0; i < dialog->methodBox()->count(); ++i)
        methods << dialog->methodBox()->itemText(i);
    EXPECT_EQ(methods, QStringList({"Cash", "Check", "Credit Card", "Debit Card", "Bank Transfer", "Venmo", "PayPal",
                                    "Zelle", "Other"}));
    EXPECT_EQ(dialog->methodBox()->currentText(), "Cash");
    saveShot(dialog, "payment_dialog");

    // The date picker sets the day the payment was received.
    QTest::mouseClick(dialog->dateButton(), Qt::LeftButton);
    // Looked up by object name first, then as a child of the dialog.
    auto* picker = findDialog<DatePickerDialog>("datePickerDialog");
    if (picker == nullptr)
        picker = dialog->findChild<DatePickerDialog*>();
    ASSERT_NE(picker, nullptr);
    picker->calendar()->setSelectedDate(QDate(2025, 3, 10));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->receivedAt().date(), QDate(2025, 3, 10));

    QTest::keyClick(dialog->amountEdit(), Qt::Key_Return); // Enter records
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].amount, 100.0);
    EXPECT_EQ(saved[0].paymentMethod, PaymentMethod::cash);
    EXPECT_EQ(saved[0].receivedAt.date(), QDate(2025, 3, 10));
    EXPECT_FALSE(saved[0].transactionId.has_value());
}

TEST_F(PaymentDialogTest, RecordsOnlyAmountsAboveZeroAndUpToTheAmountDue)
{
    std::vector<NewPayment> saved;
    PaymentDialog* dialog = openDialog(addInvoice(100, 10), saved);
    // 105.50 is the exact limit and passes, one cent more does not. Spaces around a number are
    // ignored. Zero, negative, unreadable and empty input share one hint.
    const struct {
        const char* typed;
        bool accepted;
        const char* hint;
    } cases[] = {
        {"105.50", true, ""},
        {" 20 ", true, ""},
        {"105.51", false, "At most the amount due, $105.50"},
        {"0", false, "Enter an amount above $0.00"},
        {"-5", false, "Enter an amount above $0.00"},
        {"abc", false, "Enter an amount above $0.00"},
        {"", false, "Enter an amount above $0.00"},
    };
    // One dialog serves all cases, so the button and hint must follow each change of text: 105.51
    // has to disable the button that " 20 " left enabled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog->amountEdit()->setText(c.typed);
        EXPECT_EQ(dialog->recordButton()->isEnabled(), c.accepted);
        EXPECT_EQ(dialog->hintLabel()->text(), c.hint);
    }
    // Escape closes without recording.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(saved.empty());
}

} // namespace
} // namespace brightwick
