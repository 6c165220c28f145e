/*
 * Paints a centred icon with one muted line of text below it as a calendar placeholder, using no
 * child widgets or layout.
 */
#include "ui/screens/calendar/no_jobs_view.h"

#include <QPainter>

#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr metrics::Length kNoJobsIcon{48};

} // namespace

NoJobsView::NoJobsView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("calendarNoJobs"));
    // The words are only painted, so assistive tools can read them only through this name.
    setAccessibleName(text());
}

QString NoJobsView::text()
{
    return QStringLiteral("No jobs scheduled");
}

void NoJobsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int iconSize = kNoJobsIcon.px();
    const QFont font = styleFont(TextStyle::bodyMedium);
    const int textHeight = QFontMetrics(font).height();
    const int total = iconSize + metrics::s.px() + textHeight;
    // Icon, gap and text are centred as one block; in a view shorter than the block, y goes
    // negative and both ends are clipped.
    int y = (height() - total) / 2;
    painter.setFont(icons::font(iconSize));
    painter.setPen(roleColor(ColorRole::textMuted, 0.4));
    painter.drawText(QRect(0, y, width(), iconSize), Qt::AlignCenter, icons::glyph(u"event_available"));
    y += iconSize + metrics::s.px();
    painter.setFont(font);
    painter.setPen(roleColor(ColorRole::textMuted));
    painter.drawText(QRect(0, y, width(), textHeight), Qt::AlignCenter, text());
}

} // namespace brightwick
