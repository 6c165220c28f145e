#pragma once
// The one way to show a message bar: a short text at the bottom of the window of the widget that asked
// (its "origin"), for 4 seconds unless told otherwise, or persistent with an action until the user
// presses the action or dismisses it.
//
// A bar is shown only while its origin is shown: nothing is shown when the origin is gone or hidden at
// the time of asking, the bar hides while the origin is hidden (a page pushed above it, another shell
// destination chosen) and it closes when the origin is destroyed. One bar per window: a new one replaces
// the bar on screen. The duration runs on the window's TimerSource (timer_source.h), so tests need not
// wait for it.
//
// Every write a screen starts goes through guarded(): a change the store refuses (a record deleted by a
// sync meanwhile, a full disk) becomes "<action> failed: <reason>" in a bar instead of an exception that
// reaches the event loop.
//
//     guarded(this, QStringLiteral("Status change"), [&] { jobs.updateStatus(id, status); });

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QKeySequence;
class QLabel;
class QPushButton;
class QShortcut;

namespace brightwick {

class UiTimer;

class MessageBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBar)

public:
    static constexpr std::chrono::milliseconds kDefaultDuration{4000};

    // A transient bar. Answers the bar, or nullptr when the origin is null or not shown.
    static MessageBar* show(QWidget* origin, const QString& text,
                            std::chrono::milliseconds duration = kDefaultDuration);

    // A persistent bar with an action (e.g. "Download") and a dismiss control. Pressing the action runs
    // `action` and closes the bar. `duration` is kept as the bar's nominal duration but does not close it.
    static MessageBar* showPersistent(QWidget* origin, const QString& text, const QString& actionText,
                                      std::function<void()> action,
                                      std::chrono::milliseconds duration = kDefaultDuration);

    // A transient bar with an action (e.g. "Undo") that closes after `duration`; pressing the action runs
    // `action` and closes the bar. While the bar shows, `shortcut` (when given) on its window does the same.
    static MessageBar* showWithAction(QWidget* origin, const QString& text, const QString& actionText,
                                      std::function<void()> action, std::chrono::milliseconds duration,
                                      const QKeySequence& shortcut = {});

    // "Deleted <what>" with "Undo" for ten seconds, and Ctrl+Z (the platform's undo keys) while it shows.
    static constexpr std::chrono::milliseconds kUndoDuration{10000};
    static MessageBar* showUndo(QWidget* origin, const QString& text, std::function<void()> undo);

    // The bar currently on `window` (or the window of the widget), or nullptr.
    static MessageBar* current(const QWidget* widget);

    QString text() const;
    bool isPersistent() const { return m_persistent; }
    std::chrono::milliseconds duration() const { return m_duration; }
    QWidget* origin() const { return m_origin; }
    QPushButton* actionButton() const { return m_action; }   // objectName "messageBarAction"
    QPushButton* dismissButton() const { return m_dismiss; } // objectName "messageBarDismiss"
    QShortcut* shortcut() const { return m_shortcut; }       // objectName "messageBarShortcut"

    // Closes the bar now (it deletes itself).
    void dismiss();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    MessageBar(QWidget* origin, const QString& text, bool persistent, std::chrono::milliseconds duration);
    static MessageBar* install(MessageBar* bar);
    // The action button (and the dismiss control, for a persistent bar) that runs m_run and closes.
    void addAction(const QString& actionText, std::function<void()> action, bool withDismiss);
    void runAction();
    void place();
    void followOrigin();
    void refreshColors();

    QPointer<QWidget> m_origin;
    QPointer<QWidget> m_window;
    QLabel* m_label;
    QPushButton* m_action = nullptr;
    QPushButton* m_dismiss = nullptr;
    QShortcut* m_shortcut = nullptr;
    std::unique_ptr<UiTimer> m_timer;
    bool m_persistent;
    std::chrono::milliseconds m_duration;
    std::function<void()> m_run;
    bool m_closing = false;
    bool m_refreshing = false;
};

// Runs `change`; when it throws, shows "<action> failed: <reason>" in a bar over `origin` and answers
// false. Nothing it throws goes further.
bool guarded(QWidget* origin, const QString& action, const std::function<void()>& change);

} // namespace brightwick
