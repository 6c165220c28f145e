#pragma once
// Keeps the keyboard focus where it was when a screen rebuilds part of itself: take() notes the focused
// widget inside a root by its objectName and accessible name (and those of its named ancestors), and
// restore() gives the focus to the widget with the same names in the rebuilt root, or, when that one is
// gone, to the first focusable widget of its nearest named ancestor that is still there.
//
//     const FocusMemo focus = FocusMemo::take(m_scroll);
//     m_scroll->setWidget(buildBody(*job));
//     focus.restore(m_scroll, m_scroll);

#include <QString>
#include <QStringList>

class QWidget;

namespace brightwick {

class FocusMemo final {
public:
    // The focus inside `root`; an empty memo when the focus is elsewhere.
    static FocusMemo take(const QWidget* root);

    bool isEmpty() const { return m_names.isEmpty(); }

    // Focuses the matching widget inside `root`; `fallback` when nothing matches. Does nothing for an
    // empty memo.
    void restore(QWidget* root, QWidget* fallback) const;

private:
    QStringList m_names;      // objectName of the focused widget, then of its named ancestors up to the root
    QString m_accessibleName; // of the focused widget, to tell apart rows of the same objectName
};

} // namespace brightwick
