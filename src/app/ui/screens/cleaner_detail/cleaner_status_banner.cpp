/*
 * Paints a cleaner's status banner in a single widget without child labels. setCleaner() stores
 * the values, sets the texts for screen readers and asks for a new layout and a repaint;
 * paintEvent() then draws from the stored values. The size hint and the painting use the same
 * fonts, gaps and avatar size, so a change to one needs the same change in the other.
 */
#include "ui/screens/cleaner_detail/cleaner_status_banner.h"

#include <QPainter>

#include "core/theme/app_theme.h"
#include "core/theme/kit_colors.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr metrics::Length kBannerAvatar{56};

QString bannerIcon(CleanerStatus status)
{
    switch (status) {
    case CleanerStatus::active:
        return QStringLiteral("check_circle");
    case CleanerStatus::inactive:
        return QStringLiteral("pause_circle");
    case CleanerStatus::onLeave:
        return QStringLiteral("beach_access");
    }
    // Reached only by a value outside the enum, which then gets the icon of an active cleaner. The
    // switch has no default, so a compiler can warn when a new status lacks a case.
    return QStringLiteral("check_circle");
}

} // namespace

CleanerStatusBanner::CleanerStatusBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cleanerStatusBanner"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CleanerStatusBanner::setCleaner(const QString& initials, const QString& name, CleanerStatus status)
{
    m_initials = initials;
    m_name = name;
    m_status = status;
    setAccessibleName(name);
    // The texts are only painted, so assistive tools can learn the initials and status from here
    // alone.
    setAccessibleDescription(initials + QStringLiteral(", ") + enumLabel(status));
    updateGeometry();
    update();
}

QSize CleanerStatusBanner::sizeHint() const
{
    // The status line is as high as the taller of its label and icon. With a name of 28, a gap of
    // 4 and a line of 20 the text needs 52 pixels, so an avatar of 56 decides the height, plus the
    // padding above and below.
    const int text = QFontMetrics(boldStyleFont(TextStyle::titleLarge)).height() + metrics::xs.px() +
                     std::max(QFontMetrics(styleFont(TextStyle::bodyMedium)).height(), metrics::iconSmall.px());
    return {metrics::dialogContent.px(), std::max(text, kBannerAvatar.px()) + 2 * metrics::l.px()};
}

// The width may shrink to two avatars, since the name is elided when painted; the height may not
// shrink.
QSize CleanerStatusBanner::minimumSizeHint() const
{
    return {kBannerAvatar.px() * 2, sizeHint().height()};
}

void CleanerStatusBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TallowThemeExtension colors = currentTallowColors();
    const ColorRole role = enumColor(m_status);
    const TintColors tint = statusBannerColors(colors, role);
    paintPanel(painter, rect(), {roleColor(role, 0.10), roleColor(role, 0.30), metrics::bannerRadius});

    const int pad = metrics::l.px();
    const int size = kBannerAvatar.px();
    const QRect avatar(pad, (height() - size) / 2, size, size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(roleColor(role, 0.20));
    painter.drawEllipse(QRectF(avatar));
    QFont initials = styleFont(TextStyle::titleLarge);
    initials.setBold(true);
    painter.setFont(initials);
    painter.setPen(kitColor(tint.label));
    painter.drawText(avatar, Qt::AlignCenter, m_initials);

    const int left = avatar.right() + 1 + pad;
    // Zero instead of a negative width when the banner is narrower than the avatar and its
    // padding.
    const int width = std::max(0, this->width() - left - pad);
    const QFont name = boldStyleFont(TextStyle::titleLarge);
    const QFontMetrics nameMetrics(name);
    const QFont label = styleFont(TextStyle::bodyMedium);
    const QFontMetrics labelMetrics(label);
    const int iconSize = metrics::iconSmall.px();
    const int lineHeight = std::max(labelMetrics.height(), iconSize);
    // The name, gap and status line are centred as one block, so y is the top of the name.
    int y = (height() - nameMetrics.height() - metrics::xs.px() - lineHeight) / 2;
    painter.setFont(name);
    painter.setPen(roleColor(ColorRole::text));
    painter.drawText(QRect(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_name, Qt::ElideRight, width));
    y += nameMetrics.height() + metrics::xs.px();
    // The icon is a glyph of the icon font, so that font has to be replaced by the label font
    // before the status text is drawn. The pen stays the same for both.
    painter.setFont(icons::font(iconSize));
    painter.setPen(kitColor(tint.label));
    painter.drawText(QRect(left, y, iconSize, lineHeight), Qt::AlignCenter, icons::glyph(bannerIcon(m_status)));
    painter.setFont(label);
    const int textLeft = left + iconSize + metrics::xs.px();
    painter.drawText(QRect(textLeft, y, std::max(0, width - iconSize - metrics::xs.px()), lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, enumLabel(m_status));
}

} // namespace brightwick
