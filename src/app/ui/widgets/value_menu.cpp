/*
 * Attaches a QVariant to each menu action or combo item and hands it back when that entry is
 * chosen. A pop-up is built, filled, connected and shown in one call; the choice then travels from
 * QMenu::triggered through valueChosen to the caller's function. The combo helpers share the same
 * idea, with the value kept as item data.
 */
#include "ui/widgets/value_menu.h"

#include "ui/widgets/icons.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

ValueMenu::ValueMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("valueMenu"));
    connect(this, &QMenu::triggered, this, [this](QAction* action) { Q_EMIT valueChosen(action->data()); });
}

QAction* ValueMenu::addValue(const ValueEntry& entry)
{
    QAction* action = addAction(entry.text);
    action->setData(entry.value);
    // A value with no string form leaves just the prefix as the name.
    action->setObjectName(QStringLiteral("valueMenuEntry_") + entry.value.toString());
    if (!entry.iconName.isEmpty())
        action->setIcon(icons::icon(entry.iconName, roleColor(entry.danger ? ColorRole::danger : ColorRole::text)));
    return action;
}

void ValueMenu::addValues(const QList<ValueEntry>& entries)
{
    for (const ValueEntry& entry : entries)
        addValue(entry);
}

ValueMenu* ValueMenu::popup(QWidget* anchor, const QList<ValueEntry>& entries, std::function<void(QVariant)> chosen,
                            const MenuNames& names)
{
    // Without an anchor the menu opens at the mouse pointer and has no owner, so no open menu is
    // looked up or replaced.
    const QPoint at = anchor != nullptr ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos();
    return popup(anchor, at, entries, std::move(chosen), names);
}

ValueMenu* ValueMenu::popup(QWidget* owner, const QPoint& globalPos, const QList<ValueEntry>& entries,
                            std::function<void(QVariant)> chosen, const MenuNames& names)
{
    // One menu of a name per owner: a new one replaces the one still open.
    if (owner != nullptr && !names.objectName.isEmpty()) {
        if (auto* old = owner->findChild<ValueMenu*>(names.objectName, Qt::FindDirectChildrenOnly)) {
            // WA_DeleteOnClose deletes through deleteLater, so the old menu is still a child after
            // close(). Clearing its name first keeps a later lookup from finding it instead of the
            // new one.
            old->setObjectName(QString());
            old->close();
        }
    }
    auto* menu = new ValueMenu(owner);
    if (!names.objectName.isEmpty())
        menu->setObjectName(names.objectName);
    if (!names.accessibleName.isEmpty())
        menu->setAccessibleName(names.accessibleName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addValues(entries);
    // The menu is also the connection's context, so the stored function goes away with it.
    connect(menu, &ValueMenu::valueChosen, menu, [chosen = std::move(chosen)](const QVariant& value) {
        if (chosen)
            chosen(value);
    });
    // The static overloads hide QMenu's own popup, hence the qualified call.
    menu->QMenu::popup(globalPos);
    return menu;
}

void fillValueCombo(QComboBox* combo, const QList<ValueEntry>& entries, const QVariant& current)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const ValueEntry& entry : entries) {
        if (entry.iconName.isEmpty())
            combo->addItem(entry.text, entry.value);
        else
            combo->addItem(icons::icon(entry.iconName, roleColor(ColorRole::text)), entry.text, entry.value);
    }
    // An empty combo has no row 0 to fall back on and stays without a selection.
    if (!setComboValue(combo, current) && combo->count() > 0)
        combo->setCurrentIndex(0);
}

bool setComboValue(QComboBox* combo, const QVariant& value)
{
    // An invalid value counts as not found without a search.
    const int index = value.isValid() ? combo->findData(value) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

QVariant comboValue(const QComboBox* combo)
{
    return combo->currentData();
}

} // namespace brightwick
