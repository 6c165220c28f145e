/*
 * Runs a ThemeAnimator three ways: on its own timing, on frames fed by hand, and behind a
 * ThemeNotifier. Results are read from the animator and from what it installed for the whole
 * application: palette, current colours, text scale and font. That state outlives a test, so a
 * test sets its own start with applyNow() or follow() before it checks anything.
 */
#include <QApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/theme/kit_colors.h"
#include "core/theme/theme_provider.h"
#include "ui/widgets/theme_animator.h"

using namespace brightwick;

namespace {

// The id has to be a known one, as the looked-up family is dereferenced directly.
TallowTheme themeOf(const char16_t* id, ThemeVariant variant)
{
    return buildTallowTheme(*themeById(id), variant, false);
}

QRgb windowColour()
{
    return QApplication::palette().color(QPalette::Window).rgba();
}

} // namespace

TEST(ThemeAnimator, ReachesTheTargetColoursThroughIntermediateFrames)
{
    ThemeAnimator animator;
    const TallowTheme from = themeOf(u"solarpunk", ThemeVariant::dark);
    const TallowTheme to = themeOf(u"nord", ThemeVariant::light);
    animator.applyNow(from);
    EXPECT_EQ(windowColour(), from.colors.background);

    // Spying starts after applyNow(), so the frames counted belong to the animated run.
    QSignalSpy frames(&animator, &ThemeAnimator::frameApplied);
    QSignalSpy finished(&animator, &ThemeAnimator::finished);
    animator.animateTo(to);
    EXPECT_TRUE(animator.isRunning());
    EXPECT_EQ(animator.target().colors, to.colors);
    ASSERT_TRUE(finished.wait(5000));

    EXPECT_FALSE(animator.isRunning());
    // One frame would be a jump to the end; two or more show a step between.
    EXPECT_GE(frames.count(), 2);
    EXPECT_EQ(animator.currentColors(), to.colors);
    EXPECT_EQ(currentTallowColors(), to.colors);
    EXPECT_EQ(windowColour(), to.colors.background);
    // Text on `accent`: black or white, whichever reads better on nord light's accent (black, 5.2:1).
    EXPECT_EQ(QApplication::palette().color(QPalette::HighlightedText), QColor(Qt::black));
}

TEST(ThemeAnimator, FramesFollowLerpAndARetargetStartsFromTheColoursOnScreen)
{
    ThemeAnimator animator;
    const TallowTheme a = themeOf(u"cyberpunk", ThemeVariant::dark);
    const TallowTheme b = themeOf(u"high-contrast", ThemeVariant::light);
    const TallowTheme c = themeOf(u"kde-breeze", ThemeVariant::highContrast);
    animator.applyNow(a);
    animator.animateTo(b);

    // The test does not run the event loop, so no timer moves the colours between these calls.
    animator.applyFrame(0.5);
    const TallowThemeExtension halfway = a.colors.lerp(b.colors, 0.5);
    EXPECT_EQ(animator.currentColors(), halfway);
    EXPECT_EQ(currentTallowColors(), halfway);
    EXPECT_EQ(windowColour(), halfway.background);

    // A new theme while the colours are halfway: no jump back to either end.
    animator.animateTo(c);
    // Frame 0 is the start of the second run: the mix of a and b that was on screen.
    animator.applyFrame(0.0);
    EXPECT_EQ(animator.currentColors(), halfway);
    animator.applyFrame(1.0);
    EXPECT_EQ(animator.currentColors(), c.colors);
}

TEST(ThemeAnimator, FollowsTheNotifier)
{
    ThemeNotifier notifier;
    ThemeAnimator animator;
    // follow() installs the notifier's present theme at once, without a run.
    animator.follow(notifier);
    EXPECT_EQ(currentTallowColors(), TallowThemeExtension::fromColors(themeById(u"solarpunk")->dark));
    EXPECT_FALSE(animator.isRunning());

    QSignalSpy finished(&animator, &ThemeAnimator::finished);
    notifier.setFamily("dracula");
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(currentTallowColors(), TallowThemeExtension::fromColors(themeById(u"dracula")->dark));

    // Only the text scale changes: installed at once, nothing to animate.
    notifier.setUiScale(2.0);
    EXPECT_FALSE(animator.isRunning());
    EXPECT_EQ(currentUiScale(), 2.0);
    // 14 px at scale 1, doubled.
    EXPECT_EQ(QApplication::font().pixelSize(), 28);
}
