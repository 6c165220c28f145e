/*
 * Turns the service catalog into a list of cards and the presses on their buttons into catalog
 * changes. No handler touches the cards themselves: changes go to the catalog provider, and its
 * changed signal runs rebuild(), which makes every row anew from the provider's state. What links
 * a card to its service is the record id, so handlers look services up by id and not by row.
 * Adding and editing pass through a dialog that hands its values to a callback; moving and
 * switching on or off act at once.
 */
#include "ui/screens/services_screen.h"

#include <QVBoxLayout>

#include "core/time/money.h"
#include "providers/providers.h"
#include "ui/dialogs/service_dialog.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel_button.h"
#include "ui/widgets/record_cards.h"
#include "ui/widgets/theme_text.h"
#include "views/job_views.h"

namespace brightwick {

// m_list is built from m_model and m_delegate. Members are initialized in the order the class
// declares them, not in the order written here, so those two must stay declared ahead of m_list.
ServicesScreen::ServicesScreen(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_model(new CardRowModel(this)),
      m_delegate(new RecordCardDelegate(
          2,
          QList<CardButton>{{moveUpPart, QStringLiteral("arrow_upward"), QStringLiteral("Move up")},
                            {moveDownPart, QStringLiteral("arrow_downward"), QStringLiteral("Move down")},
                            {editPart, QStringLiteral("edit"), QStringLiteral("Edit service")},
                            {activePart, QStringLiteral("visibility_off"), QStringLiteral("Offer or stop offering")}},
          this)),
      m_list(makeRecordList(m_model, m_delegate, QStringLiteral("servicesList"), QStringLiteral("Services"))),
      m_add(new PanelButton(QStringLiteral("add"), QStringLiteral("Add Service")))
{
    setObjectName(QStringLiteral("servicesScreen"));
    setAccessibleName(QStringLiteral("Services"));
    auto* layout = new QVBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::pageBody, metrics::m);
    auto* hint = new ThemedLabel(QStringLiteral("The booking form offers the active services, in this order."),
                                 TextStyle::bodyMedium, ColorRole::textMuted);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_add->setObjectName(QStringLiteral("addServiceButton"));
    layout->addWidget(m_add, 0, Qt::AlignLeft);
    layout->addWidget(m_list, 1);
    connect(m_add, &QPushButton::clicked, this, &ServicesScreen::showAddDialog);
    // The id is copied out of the index first, because the action can lead to rebuild(), which
    // replaces the rows the index points into.
    connect(m_list, &CardListView::partActivated, this, [this](const QModelIndex& index, int part) {
        const QString id = index.data(cardrole::RecordId).toString();
        switch (part) {
        case moveUpPart:
            move(id, -1);
            break;
        case moveDownPart:
            move(id, +1);
            break;
        case activePart:
            toggleActive(id);
            break;
        // editPart has no case of its own: it lands here, as would a part number added later
        // without a case.
        default:
            showEditDialog(id);
            break;
        }
    });
    // The signal covers later changes only, so the first filling needs the direct call below.
    connect(&m_providers.serviceCatalogProvider(), &ListNotifier::changed, this, &ServicesScreen::rebuild);
    rebuild();
}

NavigatorPage* ServicesScreen::open(ProviderContainer& providers, Navigator& navigator)
{
    // The screen is made without a parent and handed to the navigator with its page title.
    return navigator.push(new ServicesScreen(providers), QStringLiteral("Services"));
}

void ServicesScreen::rebuild()
{
    std::vector<CardRow> rows;
    for (const auto& entry : m_providers.serviceCatalogProvider().state()) {
        CardRow row{
            .id = entry->id,
            .icon = QStringLiteral("cleaning_services"),
            .iconColor = entry->active ? ColorRole::accent : ColorRole::textMuted,
            .title = entry->name,
            .lines = {formatMoney(entry->basePrice) + QStringLiteral(" \u00b7 ") + hoursText(entry->estimatedHours),
                      entry->description}};
        // An inactive service keeps its card, muted and with a chip, because the button that
        // offers it again sits on that card.
        if (!entry->active) {
            row.chip = QStringLiteral("Inactive");
            row.chipColor = ColorRole::textMuted;
        }
        rows.push_back(std::move(row));
    }
    m_model->setCards(std::move(rows));
}

void ServicesScreen::showAddDialog()
{
    // std::nullopt means there is no service to start from; the edit dialog passes the existing
    // one here.
    openModal(new ServiceDialog(
        std::nullopt,
        [this](const ServiceValues& values) {
            m_providers.serviceCatalogProvider().add(values.name, values.description, values.basePrice,
                                                     values.estimatedHours, values.defaultChecklist);
        },
        this));
}

void ServicesScreen::showEditDialog(const QString& id)
{
    // The id may no longer be in the catalog; then no dialog opens.
    const auto found = m_providers.serviceCatalogProvider().find(id);
    if (!found)
        return;
    // A copy, because the callback runs after this function has returned and `found` is gone. It
    // is also the "before" that saveEdits() receives: the service as it was when the dialog
    // opened.
    const CatalogService original = *found;
    openModal(new ServiceDialog(
        original,
        [this, original](const ServiceValues& values) {
            // Starting from the original keeps what the dialog does not return, such as the id and
            // the active flag.
            CatalogService changed = original;
            changed.name = values.name;
            changed.description = values.description;
            changed.basePrice = values.basePrice;
            changed.estimatedHours = values.estimatedHours;
            changed.defaultChecklist = values.defaultChecklist;
            m_providers.serviceCatalogProvider().saveEdits(original, changed);
        },
        this));
}

void ServicesScreen::toggleActive(const QString& id)
{
    const auto found = m_providers.serviceCatalogProvider().find(id);
    if (!found)
        return;
    // The change is made on a copy so that *found still holds the old values when both go to
    // saveEdits().
    CatalogService changed = *found;
    changed.active = !changed.active;
    guarded(this, QStringLiteral("Saving"), [&] { m_providers.serviceCatalogProvider().saveEdits(*found, changed); });
}

// `by` is a step in catalog order: -1 is one place towards the top, +1 one towards the bottom. It
// is passed on as it is, also for the first and last card.
void ServicesScreen::move(const QString& id, int by)
{
    guarded(this, QStringLiteral("Moving"), [&] { m_providers.serviceCatalogProvider().move(id, by); });
}

} // namespace brightwick
