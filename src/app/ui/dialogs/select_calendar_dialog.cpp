/*
 * Lists calendars as buttons and remembers the id of the one clicked. A click stores the id and
 * then accepts the dialog, and ask() turns that acceptance into a call of its callback; a rejected
 * dialog never reaches it. The id has to be stored before accept(), since the callback's handler
 * reads it from the dialog.
 */
#include "ui/dialogs/select_calendar_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

// Draws a filled circle `size` pixels across. The pixmap is cleared first because a new one has
// undefined contents, which would show in the corners around the circle.
QIcon colourDot(QColor colour, int size)
{
    QPixmap swatch(size, size);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, size, size));
    painter.end();
    return QIcon(swatch);
}

} // namespace

SelectCalendarDialog::SelectCalendarDialog(const QList<DeviceCalendar>& calendars, const QString& current,
                                           QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("selectCalendarDialog"));
    setWindowTitle(QStringLiteral("Select Calendar"));
    setAccessibleName(QStringLiteral("Select Calendar"));
    auto* layout = new QVBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::dialogPadding, metrics::s);
    layout->addWidget(new ThemedLabel(QStringLiteral("Select Calendar"), TextStyle::titleLarge));
    const int dot = metrics::m.px();
    for (const DeviceCalendar& calendar : calendars) {
        auto* option = new QPushButton(calendar.name.value_or(QStringLiteral("Unnamed Calendar")));
        option->setObjectName(QStringLiteral("calendarOption"));
        option->setProperty(kButtonKindProperty, "text");
        option->setAutoDefault(false);
        // fromRgba() keeps the colour's alpha, which the QColor constructor taking a QRgb would
        // drop.
        option->setIcon(colourDot(QColor::fromRgba(calendar.color.value_or(kNoCalendarColor)), dot));
        m_options.append(option);
        // Only the current calendar needs a row of its own, to hold the check mark beside its
        // button. The description tells screen readers what the mark shows; when no id matches, no
        // option is marked.
        if (calendar.id == current) {
            option->setAccessibleDescription(QStringLiteral("Selected"));
            auto* row = new QHBoxLayout;
            row->addWidget(option, 1);
            auto* check = new QLabel;
            check->setPixmap(
                icons::pixmap(u"check", roleColor(ColorRole::accent), metrics::iconMedium.px(), devicePixelRatioF()));
            row->addWidget(check);
            layout->addLayout(row);
        } else {
            layout->addWidget(option);
        }
        // The id is captured by value: `calendar` refers into the caller's list, which may be gone
        // by the time of the click.
        connect(option, &QPushButton::clicked, this, [this, id = calendar.id] {
            m_chosen = id;
            accept();
        });
    }
    setMinimumWidth(metrics::confirmTextWidth.px());
}

SelectCalendarDialog* SelectCalendarDialog::ask(QWidget* parent, const QList<DeviceCalendar>& calendars,
                                                const QString& current, std::function<void(const QString& id)> chosen)
{
    auto* dialog = new SelectCalendarDialog(calendars, current, parent ? parent->window() : nullptr);
    // The dialog is also the context of the connection, so the handler goes away with it. It is
    // connected before the dialog opens, and a null id, meaning no option was clicked, is not
    // passed on.
    connect(dialog, &QDialog::accepted, dialog, [dialog, chosen = std::move(chosen)] {
        if (!dialog->chosen().isNull() && chosen)
            chosen(dialog->chosen());
    });
    openModal(dialog);
    return dialog;
}

} // namespace brightwick
