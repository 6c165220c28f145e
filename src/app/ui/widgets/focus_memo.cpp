#include "ui/widgets/focus_memo.h"

#include <QWidget>

namespace brightwick {

namespace {

bool canFocus(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden();
}

QWidget* firstFocusable(QWidget* root)
{
    if (canFocus(root))
        return root;
    for (QWidget* child : root->findChildren<QWidget*>())
        if (canFocus(child))
            return child;
    return nullptr;
}

} // namespace

FocusMemo FocusMemo::take(const QWidget* root)
{
    FocusMemo memo;
    // The window's focus widget: while a menu opened from it is up, the focus is still noted there.
    QWidget* focused = root != nullptr ? root->window()->focusWidget() : nullptr;
    if (root == nullptr || focused == nullptr || !root->isAncestorOf(focused))
        return memo;
    memo.m_accessibleName = focused->accessibleName();
    for (QWidget* w = focused; w != nullptr && w != root; w = w->parentWidget())
        if (!w->objectName().isEmpty())
            memo.m_names.append(w->objectName());
    return memo;
}

void FocusMemo::restore(QWidget* root, QWidget* fallback) const
{
    if (isEmpty() || root == nullptr)
        return;
    QWidget* target = nullptr;
    // The same widget: same objectName, and the same accessible name when several share it.
    const QList<QWidget*> same = root->findChildren<QWidget*>(m_names.front());
    for (QWidget* candidate : same)
        if (canFocus(candidate) && candidate->accessibleName() == m_accessibleName)
            target = candidate;
    if (target == nullptr && !same.isEmpty() && canFocus(same.front()))
        target = same.front();
    // Gone: the nearest ancestor that is still there.
    for (qsizetype i = 1; target == nullptr && i < m_names.size(); ++i)
        if (QWidget* ancestor = root->findChild<QWidget*>(m_names[i]))
            target = firstFocusable(ancestor);
    if (target == nullptr)
        target = fallback;
    if (target != nullptr)
        target->setFocus(Qt::OtherFocusReason);
}

} // namespace brightwick
