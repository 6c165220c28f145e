#pragma once
// Menus and drop-downs whose entries carry values. ValueMenu is a pop-up menu that answers the value of
// the chosen entry; fillValueCombo puts labelled values into a QComboBox (Qt::UserRole item data) and
// comboValue reads the current one back. Every menu of a screen opens through ValueMenu::popup:
//
//     ValueMenu::popup(m_filterButton, entries, [this](const QVariant& v) { ... },
//                      {QStringLiteral("jobsFilterMenu"), QStringLiteral("Filter by status")});
//     ValueMenu::popup(this, globalPos, entries, chosen, {QStringLiteral("jobStatusMenu"), QStringLiteral("Change
//     status")});

#include <QComboBox>
#include <QMenu>
#include <QVariant>

#include <functional>

#include "models/enums.h"

class QPoint;

namespace brightwick {

struct ValueEntry {
    QString text;
    QVariant value;
    QString iconName = {}; // Material Icons name; empty for none
    bool danger = false;   // drawn in `danger` (e.g. "Delete")
};

// The menu's objectName (for tests; a new menu of the same name and owner replaces an open one) and
// its accessible name.
struct MenuNames {
    QString objectName = {};
    QString accessibleName = {};
};

class ValueMenu final : public QMenu {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ValueMenu)

public:
    explicit ValueMenu(QWidget* parent = nullptr);

    QAction* addValue(const ValueEntry& entry);
    void addValues(const QList<ValueEntry>& entries);

    // Opens the menu below `anchor`, which owns it, without blocking; `chosen` runs with the value of the
    // entry the user picks (not when the menu is dismissed). The menu deletes itself when closed.
    static ValueMenu* popup(QWidget* anchor, const QList<ValueEntry>& entries, std::function<void(QVariant)> chosen,
                            const MenuNames& names = {});
    // The same at a point on the screen (a painted button, a context menu), owned by `owner`.
    static ValueMenu* popup(QWidget* owner, const QPoint& globalPos, const QList<ValueEntry>& entries,
                            std::function<void(QVariant)> chosen, const MenuNames& names = {});

Q_SIGNALS:
    void valueChosen(const QVariant& value);
};

// Replaces the combo's items by the entries and selects the one whose value equals `current` (the first
// when none does), without emitting the combo's change signals.
void fillValueCombo(QComboBox* combo, const QList<ValueEntry>& entries, const QVariant& current = {});
// Selects the item whose value equals `value`; false when there is none.
bool setComboValue(QComboBox* combo, const QVariant& value);
QVariant comboValue(const QComboBox* combo);

// One entry per value of an enumeration, in declaration order, the stored name as the value: its text the
// label (enumLabel), or what `text` gives (a screen that lists values by their names passes enumName).
template <typename E> QList<ValueEntry> enumEntries(QString (*text)(E) = &enumLabel<E>)
{
    QList<ValueEntry> entries;
    for (const E value : enumValues<E>())
        entries.append({text(value), enumName(value)});
    return entries;
}

} // namespace brightwick
