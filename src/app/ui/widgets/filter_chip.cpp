/*
 * A tool button showing the filter's label and an accent-coloured cross. It changes no list
 * itself: the owner listens to the inherited clicked(), which mouse and keyboard both reach.
 */
#include "ui/widgets/filter_chip.h"

#include <QEvent>
#include <QKeyEvent>

#include "ui/widgets/icons.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

ListFilterChip::ListFilterChip(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setLayoutDirection(Qt::RightToLeft); // the remove cross after the label
    setToolTip(QStringLiteral("Remove the filter"));
    refreshIcon();
}

// The cross has no text of its own, so "Overdue" is announced as "Overdue, remove".
void ListFilterChip::setLabel(const QString& label)
{
    setText(label);
    setAccessibleName(label + QStringLiteral(", remove"));
}

void ListFilterChip::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::ThemeChange)
        refreshIcon();
}

void ListFilterChip::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the chip as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        // click() emits the same signals as a mouse press; returning afterwards keeps Enter from
        // also reaching the base class.
        click();
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void ListFilterChip::refreshIcon()
{
    setIcon(icons::icon(u"close", roleColor(ColorRole::accent)));
}

} // namespace brightwick
