/*
 * Checks the theme choice as a plain value and as announced state. ThemeState carries a family id,
 * variant, font flag and scale, and resolves the id to a family and its colours; ThemeNotifier
 * changes one of these per setter and emits changed, which a signal spy counts.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/theme/theme_provider.h"

using namespace brightwick;

TEST(ThemeState, StartsWithSolarpunkDarkAtScaleOne)
{
    const ThemeNotifier notifier;
    const ThemeState& state = notifier.state();
    EXPECT_EQ(state.familyId, "solarpunk");
    EXPECT_EQ(state.variant, ThemeVariant::dark);
    EXPECT_FALSE(state.dyslexiaFont);
    EXPECT_EQ(state.uiScale, 1.0);
    EXPECT_EQ(&state.family(), themeById(u"solarpunk"));
    EXPECT_EQ(state.colors().background, 0xFF0F2E1Du);
}

TEST(ThemeState, CopyWithReplacesOnlyTheValuesGiven)
{
    const ThemeState initial;
    EXPECT_EQ(initial.copyWith({}), initial);

    const ThemeState changed = initial.copyWith({.variant = ThemeVariant::light, .uiScale = 1.25});
    EXPECT_EQ(changed.familyId, "solarpunk");
    EXPECT_EQ(changed.variant, ThemeVariant::light);
    EXPECT_FALSE(changed.dyslexiaFont);
    EXPECT_EQ(changed.uiScale, 1.25);
    // This copy starts from the changed state, so light and 1.25 must carry over although they are
    // not named here.
    EXPECT_EQ(changed.copyWith({.familyId = "nord", .dyslexiaFont = true}),
              (ThemeState{"nord", ThemeVariant::light, true, 1.25}));
}

TEST(ThemeNotifier, EachSetterChangesOneValueAndAlwaysAnnounces)
{
    ThemeNotifier notifier;
    // The spy counts only signals emitted after it is connected, so it has to come before the
    // first setter.
    QSignalSpy spy(&notifier, &ThemeNotifier::changed);

    notifier.setFamily("nord");
    notifier.setDyslexiaFont(true);
    notifier.setUiScale(1.5);
    notifier.setVariant(ThemeVariant::highContrast);
    EXPECT_EQ(notifier.state(), (ThemeState{"nord", ThemeVariant::highContrast, true, 1.5}));
    EXPECT_EQ(notifier.state().colors().accent, 0xFF81A1C1u);
    EXPECT_EQ(spy.count(), 4);

    notifier.setVariant(ThemeVariant::highContrast); // same value: still announced
    notifier.setUiScale(1.5);
    EXPECT_EQ(spy.count(), 6);
}

TEST(ThemeNotifier, UnknownFamilyIdIsKeptAndShowsTheFallbackFamily)
{
    ThemeNotifier notifier;
    notifier.setVariant(ThemeVariant::light);
    for (const QString id : {"Nord", "", "no-such-theme"}) {
        notifier.setFamily(id);
        // The id is stored as given; only the lookup falls back.
        EXPECT_EQ(notifier.state().familyId, id);
        EXPECT_EQ(notifier.state().family().id, "solarpunk");
        EXPECT_EQ(notifier.state().colors().background, 0xFFF5FAF4u); // solarpunk light
    }
}
