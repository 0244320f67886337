#pragma once
// The views' font as the settings keep it: a complete logical font
// description (lfHeight .. lfPitchAndFamily, lfFaceName).
#include <QColor>
#include <QFont>
#include <optional>

namespace kavlor {

struct Settings;

// Nothing while no font has been chosen: the views use the system font.
std::optional<QFont> ViewFont(const Settings& settings);
void StoreViewFont(Settings& settings, const QFont& font);

// The settings' colours hold red in the low byte, then green, then blue.
QColor SettingColour(int32_t value);
int32_t ColourSetting(const QColor& colour);

}  // namespace kavlor
