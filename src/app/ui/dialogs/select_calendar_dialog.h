#pragma once
// "Select Calendar": one option per calendar, in the order given, with a dot in the calendar's colour
// (opaque blue when it has none), its name ("Unnamed Calendar" when it has none) and a check mark in
// `accent` at the calendar chosen now. Choosing an option closes the dialog with that calendar's id;
// closing it otherwise answers nothing.

#include <QDialog>
#include <QList>

#include <functional>

#include "platform/calendar_bridge.h"

class QPushButton;

namespace brightwick {

class SelectCalendarDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectCalendarDialog)

public:
    static constexpr QRgb kNoCalendarColor = 0xFF2196F3;

    SelectCalendarDialog(const QList<DeviceCalendar>& calendars, const QString& current, QWidget* parent = nullptr);

    // Opens the dialog window-modal over `parent`'s window without blocking; `chosen` gets the id of the
    // calendar the user picks, and is not called when the dialog is closed without a choice.
    static SelectCalendarDialog* ask(QWidget* parent, const QList<DeviceCalendar>& calendars, const QString& current,
                                     std::function<void(const QString& id)> chosen);

    // The options, in the order of the calendars (objectName "calendarOption").
    const QList<QPushButton*>& options() const { return m_options; }
    // The chosen calendar's id; null until one is chosen.
    QString chosen() const { return m_chosen; }

private:
    QList<QPushButton*> m_options;
    QString m_chosen;
};

} // namespace brightwick
