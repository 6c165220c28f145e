#pragma once
// Installs the theme of the current ThemeState on the application and, on every change, moves the nine
// colours from the ones on screen to the new theme's over 200 ms, frame by frame.

#include <QObject>
#include <QVariantAnimation>

#include "core/theme/app_theme.h"
#include "core/theme/tallow_theme_extension.h"

namespace brightwick {

class ThemeNotifier;

class ThemeAnimator final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeAnimator)

public:
    static constexpr int kDurationMs = 200;

    explicit ThemeAnimator(QObject* parent = nullptr);

    // Installs the notifier's current theme at once, then animates to the theme of every later state.
    void follow(const ThemeNotifier& notifier);

    // Installs a whole theme at once, stopping a running animation.
    void applyNow(const TallowTheme& theme);
    // Installs the theme's font, text scale and brightness at once and animates the colours from those
    // on screen to the theme's. With no theme installed yet, or no colour to change, it applies at once.
    void animateTo(const TallowTheme& theme);

    // Installs the colours at fraction t of the way from where the animation started (0) to the target
    // (1): one frame, which sets the current colours and the palette and nothing else (no style sheet,
    // no re-polish). The running animation calls it; a benchmark can call it directly.
    void applyFrame(double t);

    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }
    const TallowThemeExtension& currentColors() const { return m_current; }
    const TallowTheme& target() const { return m_target; }

Q_SIGNALS:
    void frameApplied();
    void finished();

private:
    void onAnimationFinished();

    QVariantAnimation m_animation;
    TallowTheme m_target;
    TallowThemeExtension m_from;
    TallowThemeExtension m_current;
    bool m_installed = false;
};

} // namespace brightwick
