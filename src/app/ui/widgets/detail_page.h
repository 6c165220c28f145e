#pragma once
// A page about one record, pushed above the shell (a job, an invoice, a client, a cleaner). The page owns
// what every such page shares:
//  * the title, announced with titleChanged() when it changes, so the navigator's top bar follows a rename;
//  * the "… not found" view that replaces the body once the record is gone (a sync deleted it), hiding
//    the page's top-bar actions, while the page stays open;
//  * the body: either made anew at each rebuild inside the page's scroll area (showBody), the old body
//    going later, with the reader's scroll position and keyboard focus kept, or a body kept for the page's
//    life whose parts update in place, inside the scroll area (setBody) or in place of it (setContent);
//  * the rebuild: after a change of any list the page watches, and once after a theme change. The top
//    bar's buttons are TopBarButtons (ui/widgets/navigator.h), which redraw their icons themselves.
//
//     JobDetailScreen::JobDetailScreen(...) : DetailPage(QStringLiteral("job"), QStringLiteral("Job not found"))
//     {
//         addTopBarAction(m_statusButton);
//         watch({&providers.jobListProvider(), &providers.clientListProvider()});
//         rebuild();
//     }
//     void JobDetailScreen::rebuild()
//     {
//         const JobPtr job = ...find(m_jobId);
//         setTitle(job ? job->jobNumber : QStringLiteral("Job"));
//         if (!job)
//             return showNotFound();
//         showBody(buildBody(*job));
//     }
//     JobDetailScreen::open: pushDetailPage(navigator, new JobDetailScreen(...));
//
// Object names: "<name>DetailScroll" (the scroll area), "<name>NotFound".

#include <QList>
#include <QPointer>
#include <QWidget>

#include <initializer_list>

class QBoxLayout;
class QScrollArea;
class QStackedWidget;

namespace brightwick {

class ListNotifier;
class Navigator;
class NavigatorPage;
class ThemedLabel;

class DetailPage : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailPage)

public:
    DetailPage(const QString& name, const QString& notFoundText, QWidget* parent = nullptr);

    // The record's title, or the kind's name ("Job") while the record is not found.
    QString title() const { return m_title; }
    bool isShowingNotFound() const;
    // The widgets the page puts into the navigator's top bar, in order.
    const QList<QWidget*>& topBarActions() const { return m_actions; }
    QScrollArea* scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void titleChanged(const QString& title);

protected:
    // Reads the record again and brings the page up to date (also once after a theme change: list heights
    // and pixmaps follow the theme).
    virtual void rebuild() = 0;

    void setTitle(const QString& title);
    void addTopBarAction(QWidget* action);
    // Rebuilds after every change of these lists.
    void watch(std::initializer_list<ListNotifier*> lists);

    // Shows `body` in the scroll area in place of the last one. The old body is hidden at once and
    // deleted later (it may hold the button whose click started the change); the focus goes to the
    // control of the same name in the new body, or to the nearest one left in its section, and the
    // scroll position stays.
    void showBody(QWidget* body);
    // A body for the page's life inside the scroll area; its parts update in place (lists, RebuiltPart).
    void setBody(QWidget* body);
    // A content widget for the page's life, shown in place of the scroll area; its parts update in place.
    void setContent(QWidget* content);
    // The body or the content, and the top-bar actions.
    void showFound();
    // The "not found" view; the top-bar actions hide.
    void showNotFound();

private:
    QString m_title;
    QStackedWidget* m_stack;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    bool m_keepsBody = false;
    ThemedLabel* m_notFound;
    QList<QWidget*> m_actions;
};

// A part of a page made anew at each rebuild inside a card or column that stays (a section's rows): the
// old part is hidden at once and deleted later (it may hold the button whose click started the change),
// the new one takes its place in the layout, and the keyboard focus goes to the control of the same name
// in it, or to `fallback`.
//
//     m_rows = RebuiltPart(m_contactCard->contentLayout());
//     m_rows.replace(buildRows(cleaner));
class RebuiltPart final {
public:
    RebuiltPart() = default;
    explicit RebuiltPart(QBoxLayout* layout) : m_layout(layout) {}

    void replace(QWidget* next, QWidget* fallback = nullptr);
    QWidget* widget() const { return m_current; }

private:
    QBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_current;
};

// Puts `body` into `scroll` in place of its widget, keeping the scroll position and the keyboard focus
// (the focus goes to the control of the same name in the new body, else `fallback`).
void swapScrollBody(QScrollArea* scroll, QWidget* body, QWidget* fallback = nullptr);

// Pushes a detail page above the shell under its title, its top-bar actions in the bar, the bar's title
// following titleChanged().
NavigatorPage* pushDetailPage(Navigator& navigator, DetailPage* page);

} // namespace brightwick
