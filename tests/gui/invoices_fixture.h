#pragma once
// What the invoice GUI tests share: a store with a client, a property and a job, invoices made through
// the list holder, the page or screen shown in a navigator, and finders for dialogs and menus.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "providers/providers.h"
#include "support/screen_fixture_gui.h"
#include "support/temp_store.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/value_menu.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace brightwick::test {

class InvoiceFixture : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        addClientAndHome();
        job = providers.jobListProvider().add(client.id, property.id, DateTime::fromLocal(2025, 1, 5, 9), "09:00-11:00",
                                              ServiceType::deepClean, 4.0);
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An invoice of one line; `dueInDays` from now (negative: past due).
    Invoice addInvoice(double amount, int dueInDays, const QString& clientId = {})
    {
        const double tax = amount * 0.055;
        const InvoiceItem item{.id = "1",
                               .description = "Cleaning service",
                               .quantity = 1,
                               .unitPrice = amount,
                               .total = amount,
                               .order = 0};
        return providers.invoiceListProvider().add(clientId.isEmpty() ? client.id : clientId,
                                                   DateTime::now().addDays(dueInDays), {item}, amount, tax,
                                                   amount + tax);
    }
    Invoice stored(const QString& id) { return *providers.invoiceServiceProvider().getById(id); }
    NewPayment payment(double amount)
    {
        return NewPayment{.amount = amount, .paymentMethod = PaymentMethod::cash, .receivedAt = DateTime::now()};
    }

    void show(QWidget* root) { showRoot(root, 760, 900); }

    static void saveShot(QWidget* widget, const char* name)
    {
        if (qEnvironmentVariableIsSet("BRIGHTWICK_SCREENSHOTS"))
            widget->grab().save(qEnvironmentVariable("BRIGHTWICK_SCREENSHOTS") + "/" + name + ".png");
    }

    Job job;
};

} // namespace brightwick::test
