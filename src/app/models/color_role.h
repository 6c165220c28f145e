#pragma once
// The nine colour roles of a theme. Every screen takes its colours from these, through the current theme.

namespace brightwick {

enum class ColorRole { background, text, surface, textMuted, accent, border, success, warning, danger };

} // namespace brightwick
