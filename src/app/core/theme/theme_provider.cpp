/*
 * Keeps the appearance state and changes it along one path: each setter passes a Changes with a
 * single value set to replace, which builds the next state from the current one and announces it.
 */
#include "core/theme/theme_provider.h"

namespace brightwick {

ThemeState ThemeState::copyWith(const Changes& changes) const
{
    ThemeState next = *this;
    if (changes.familyId)
        next.familyId = *changes.familyId;
    if (changes.variant)
        next.variant = *changes.variant;
    if (changes.dyslexiaFont)
        next.dyslexiaFont = *changes.dyslexiaFont;
    if (changes.uiScale)
        next.uiScale = *changes.uiScale;
    return next;
}

const ThemeFamily& ThemeState::family() const
{
    const ThemeFamily* found = themeById(familyId);
    return found != nullptr ? *found : fallbackThemeFamily();
}

ThemeNotifier::ThemeNotifier(QObject* parent) : QObject(parent) {}

void ThemeNotifier::setFamily(const QString& familyId)
{
    replace({.familyId = familyId});
}

void ThemeNotifier::setVariant(ThemeVariant variant)
{
    replace({.variant = variant});
}

void ThemeNotifier::setDyslexiaFont(bool on)
{
    replace({.dyslexiaFont = on});
}

void ThemeNotifier::setUiScale(double scale)
{
    replace({.uiScale = scale});
}

void ThemeNotifier::replace(const ThemeState::Changes& changes)
{
    // The new state is stored before the signal goes out, so a directly connected slot that calls
    // state() reads the new values.
    m_state = m_state.copyWith(changes);
    Q_EMIT changed();
}

} // namespace brightwick
