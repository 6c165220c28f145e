#pragma once
// How a detail page goes onto the navigator: pushed under its record's title, its own buttons in the top
// bar, and the bar's title following the page's `titleChanged` (a rename, a record that went away).

#include <initializer_list>

#include "ui/widgets/navigator.h"

namespace brightwick {

template <typename Page>
NavigatorPage* pushDetailPage(Navigator& navigator, Page* screen, std::initializer_list<QWidget*> actions)
{
    NavigatorPage* page = navigator.push(screen, screen->title());
    for (QWidget* action : actions)
        page->addAction(action);
    QObject::connect(screen, &Page::titleChanged, page, &NavigatorPage::setTitle);
    return page;
}

} // namespace brightwick
