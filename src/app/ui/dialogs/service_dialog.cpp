/*
 * Edits one catalog service, or takes the values of a new one, as text fields that are read and
 * checked only on saving. save() turns price and hours into numbers, marks each field that fails,
 * and hands the values to the callback only when all pass. The Save button and Ctrl+Enter in the
 * checklist both lead there. The dialog stays open, with its input kept, after a failed check or a
 * failed save.
 */
#include "ui/dialogs/service_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/time/money.h"
#include "ui/widgets/form_dialog.h"
#include "ui/widgets/message_bar.h"
#include "views/checklist_views.h"
#include "views/invoice_views.h"
#include "views/property_views.h"

namespace brightwick {

// Without a service to edit, the fields start empty. Each input is wrapped in a FormField, which
// save() finds again through formFieldOf() to show an error at it.
ServiceDialog::ServiceDialog(const std::optional<CatalogService>& editing, OnSave onSave, QWidget* parent)
    : QDialog(parent), m_onSave(std::move(onSave)), m_name(formLineEdit(QStringLiteral("serviceName"))),
      m_description(formLineEdit(QStringLiteral("serviceDescription"))),
      m_price(formLineEdit(QStringLiteral("servicePrice"))), m_hours(formLineEdit(QStringLiteral("serviceHours"))),
      m_checklist(new QPlainTextEdit), m_cancel(new QPushButton(QStringLiteral("Cancel"))),
      m_save(new QPushButton(QStringLiteral("Save")))
{
    const QString title = editing ? QStringLiteral("Edit Service") : QStringLiteral("Add Service");
    setObjectName(QStringLiteral("serviceDialog"));
    QVBoxLayout* layout = formDialogLayout(this, title, QStringLiteral("serviceTitle"));
    QVBoxLayout* column = addFormColumn(layout);
    column->addWidget(new FormField(QStringLiteral("Name"), m_name));
    column->addWidget(new FormField(QStringLiteral("Description"), m_description));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(new FormField(QStringLiteral("Base Price ($)"), m_price));
    m_hours->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(new FormField(QStringLiteral("Estimated Hours"), m_hours));
    m_checklist->setObjectName(QStringLiteral("serviceDefaultChecklist"));
    m_checklist->setAccessibleName(QStringLiteral("Default checklist"));
    m_checklist->setPlaceholderText(QStringLiteral("Kitchen counters\nBathroom sink\nFloors"));
    m_checklist->setTabChangesFocus(true);
    m_checklist->setMinimumHeight(QFontMetrics(m_checklist->font()).lineSpacing() * 5);
    // The checklist takes Enter as a new line, so Ctrl+Enter has to be caught before the field
    // handles it.
    m_checklist->installEventFilter(this);
    column->addWidget(new FormField(QStringLiteral("Default checklist (one task per line)"), m_checklist));
    if (editing) {
        m_name->setText(editing->name);
        m_description->setText(editing->description);
        m_price->setText(QString::number(editing->basePrice, 'f', 2));
        // This format drops needless zeros: 2.5 hours shows as "2.5" and 2 as "2", while the price
        // always shows two decimals.
        m_hours->setText(QString::number(editing->estimatedHours, 'g', 6));
        // One task per line, the form that save() splits into tasks again.
        m_checklist->setPlainText(editing->defaultChecklist.join(QLatin1Char('\n')));
    }
    addFormButtons(layout, m_cancel, QStringLiteral("serviceCancel"), m_save, QStringLiteral("serviceSave"));
    // Each neighbouring pair is linked, so the list gives the whole Tab order from name to Save.
    // It comes after the widgets are placed, as setTabOrder() needs them in one window.
    const QList<QWidget*> chain{m_name, m_description, m_price, m_hours, m_checklist, m_cancel, m_save};
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    m_name->setFocus();
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ServiceDialog::save);
}

bool ServiceDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Enter in the checklist saves; Enter alone starts a new line.
    if (watched == m_checklist && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Covers the main Return key and the keypad's Enter; other modifiers held along with
        // Control make no difference.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            save();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString ServiceDialog::errorOf(const QLineEdit* field) const
{
    return formErrorOf(field);
}

void ServiceDialog::save()
{
    bool valid = true;
    // Sets the field's error or clears an old one, and lets `valid` only ever turn false. Each
    // check runs even after one has failed, so the user sees all the errors at once.
    const auto check = [&](QLineEdit* field, bool ok, const QString& message) {
        formFieldOf(field)->setError(ok ? QString() : message);
        valid = valid && ok;
    };
    // Both come back empty when the text cannot be read as a number, which the checks below tell
    // apart from a zero.
    const std::optional<double> price = readAmount(m_price->text());
    const std::optional<double> hours = parseRealNumber(m_hours->text());
    check(m_name, !m_name->text().trimmed().isEmpty(), QStringLiteral("Required"));
    // The limits are tested in whole cents: 100000.00 gives 10,000,000 and passes, 100000.01 gives
    // one more and is refused. A price of zero is allowed. The test for a value comes first, as an
    // empty optional must not be dereferenced.
    check(m_price, price && toCents(*price) >= 0 && toCents(*price) <= 10'000'000,
          QStringLiteral("A price from $0.00 to $100,000.00"));
    // Zero hours are refused, unlike a zero price; 0.25 and 24 both pass.
    check(m_hours, hours && *hours > 0 && *hours <= 24, QStringLiteral("Hours above 0, at most 24"));
    if (!valid)
        return;
    // Price and hours are known to hold values here, since an empty one would have failed its
    // check and returned above.
    const ServiceValues values{.name = m_name->text().trimmed(),
                               .description = m_description->text().trimmed(),
                               .basePrice = roundToCents(*price),
                               .estimatedHours = *hours,
                               .defaultChecklist = checklistTasksFromText(m_checklist->toPlainText())};
    // A save that guarded() reports as failed leaves the dialog open for another try; without a
    // callback the dialog simply closes.
    if (m_onSave && !guarded(this, QStringLiteral("Saving"), [&] { m_onSave(values); }))
        return;
    accept();
}

} // namespace brightwick
