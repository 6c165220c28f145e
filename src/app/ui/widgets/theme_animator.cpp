/*
 * Blends the application's colours from one theme to the next, with an animation from 0 to 1
 * supplying the fraction. A state change reaches animateTo, which installs the theme outright or
 * starts a run. Each step of a run goes through applyFrame.
 */
#include "ui/widgets/theme_animator.h"

#include <QApplication>

#include "core/theme/theme_provider.h"

namespace brightwick {

ThemeAnimator::ThemeAnimator(QObject* parent) : QObject(parent)
{
    m_animation.setDuration(kDurationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyFrame(value.toDouble()); });
    connect(&m_animation, &QVariantAnimation::finished, this, &ThemeAnimator::onAnimationFinished);
}

void ThemeAnimator::follow(const ThemeNotifier& notifier)
{
    applyNow(buildTallowTheme(notifier.state()));
    connect(&notifier, &ThemeNotifier::changed, this,
            [this, &notifier] { animateTo(buildTallowTheme(notifier.state())); });
}

void ThemeAnimator::applyNow(const TallowTheme& theme)
{
    m_animation.stop();
    m_target = theme;
    m_from = theme.colors;
    m_current = theme.colors;
    m_installed = true;
    applyTallowTheme(theme);
    Q_EMIT frameApplied();
}

void ThemeAnimator::animateTo(const TallowTheme& theme)
{
    if (!m_installed || theme.colors == m_current) {
        applyNow(theme);
        return;
    }
    m_animation.stop();
    m_target = theme;
    // Starting from the colours on screen keeps a change made in mid-run from jumping: halfway
    // from 0 to 100 in a channel, the next run sets out from about 50.
    m_from = m_current;
    applyTallowFont(theme);
    m_animation.start();
}

void ThemeAnimator::applyFrame(double t)
{
    m_current = m_from.lerp(m_target.colors, t);
    applyTallowColors(m_current, m_target.dark, m_target.uiScale);
    Q_EMIT frameApplied();
}

void ThemeAnimator::onAnimationFinished()
{
    // A run cut short by stop() does not come here, so it emits no finished().
    if (m_current != m_target.colors)
        applyFrame(1.0);
    Q_EMIT finished();
}

} // namespace brightwick
