/*
 * Runs a deletion and hands the record it returns to the message bar's callback, which restores
 * from it.
 */
#include "ui/widgets/undo_bar.h"

#include <QPointer>

#include "providers/list_notifiers.h"
#include "ui/widgets/message_bar.h"

namespace brightwick {

MessageBar* showUndoBar(QWidget* barOrigin, UndoNotifier& undo, UndoRecord record)
{
    if (record.empty())
        return nullptr;
    const QString text = QStringLiteral("Deleted ") + record.what;
    QPointer<QWidget> where(barOrigin);
    // This runs later, so it owns the record and tracks the widget by QPointer; `undo` is held by
    // reference and must outlive the bar.
    return MessageBar::showUndo(barOrigin, text, [&undo, where, record = std::move(record)] {
        if (guarded(where, QStringLiteral("Undo"), [&] { undo.restore(record); }))
            MessageBar::show(where, QStringLiteral("Restored ") + record.what);
    });
}

bool deleteWithUndo(QWidget* origin, UndoNotifier& undo, const std::function<UndoRecord()>& deletion,
                    QWidget* barOrigin)
{
    // Reads null if the deletion destroys the widget.
    QPointer<QWidget> bar(barOrigin ? barOrigin : origin);
    UndoRecord record;
    if (!guarded(origin, QStringLiteral("Delete"), [&] { record = deletion(); }))
        return false;
    showUndoBar(bar, undo, std::move(record));
    return true;
}

} // namespace brightwick
