#pragma once
// A deletion a screen starts, with its way back: the deletion runs through guarded(), and once it has
// removed something the message bar says "Deleted <what>" with "Undo" for ten seconds (Ctrl+Z while the
// bar shows). Undo puts back what went through the undo notifier (guarded too), and says so.
//
//     deleteWithUndo(this, providers.undoProvider(), [&] { return providers.noteListProvider().remove(id); });

#include <QWidget>

#include <functional>

#include "services/undo_record.h"

namespace brightwick {

class MessageBar;
class UndoNotifier;

// The bar for a deletion already made; nullptr when `barOrigin` is not shown or nothing went.
MessageBar* showUndoBar(QWidget* barOrigin, UndoNotifier& undo, UndoRecord record);

// Runs `deletion` (failures shown over `origin` as "Delete failed: ..."), then shows its undo bar over
// `barOrigin` (`origin` when null: a page that closes after the deletion passes the page below it).
// Answers whether the deletion went through.
bool deleteWithUndo(QWidget* origin, UndoNotifier& undo, const std::function<UndoRecord()>& deletion,
                    QWidget* barOrigin = nullptr);

} // namespace brightwick
