/*
 * Converts the views' font and colours between Qt's types and the plain numbers kept in the
 * settings. ViewFont() and StoreViewFont() are counterparts that share the family table and the
 * pitch constants, so a change to one side needs the same change in the other. The two colour
 * functions mirror each other in the same way.
 */
#include "views/view_font.h"

#include <QFontInfo>
#include <algorithm>
#include <cstdlib>

#include "controls/qt_text.h"
#include "storage/settings.h"

namespace kavlor {
namespace {

constexpr int kFaceNameLength = 31;
// The font's character set: the code page of every text the views show.
constexpr int kEastEuropeCharSet = 238;
constexpr int kFixedPitch = 1;
constexpr int kVariablePitch = 2;

// The family sits in the high four bits of lfPitchAndFamily and the pitch in the lowest two: 0x31
// is a fixed-pitch TypeWriter font.
struct FamilyBits {
  QFont::StyleHint hint;
  int bits;
};
constexpr FamilyBits kFamilies[] = {
    {QFont::Serif, 0x10},   {QFont::SansSerif, 0x20},  {QFont::TypeWriter, 0x30},
    {QFont::Cursive, 0x40}, {QFont::Decorative, 0x50},
};

}  // namespace

std::optional<QFont> ViewFont(const Settings& settings) {
  if (!settings.FontChosen || settings.lfFaceName.empty()) return std::nullopt;
  QFont font(ToQString(settings.lfFaceName));
  // A negative height is the character height, a positive one the cell's;
  // both are taken as the pixel size.
  if (settings.lfHeight != 0) font.setPixelSize(std::abs(settings.lfHeight));
  // A weight of 0 leaves the font's default; others are clamped to the 1 to 1000 that Qt accepts.
  if (settings.lfWeight > 0) {
    font.setWeight(static_cast<QFont::Weight>(std::clamp(settings.lfWeight, 1, 1000)));
  }
  font.setItalic(settings.lfItalic != 0);
  font.setUnderline(settings.lfUnderline != 0);
  font.setStrikeOut(settings.lfStrikeOut != 0);
  font.setFixedPitch((settings.lfPitchAndFamily & 3) == kFixedPitch);
  for (const FamilyBits& family : kFamilies) {
    if ((settings.lfPitchAndFamily & 0xF0) == family.bits) font.setStyleHint(family.hint);
  }
  return font;
}

void StoreViewFont(Settings& settings, const QFont& font) {
  // QFontInfo gives the pixel size in use, where QFont::pixelSize() returns -1 for a font set in
  // points. It is stored negative, as a character height: 16 pixels become -16, which ViewFont()
  // reads back as 16.
  settings.lfHeight = -QFontInfo(font).pixelSize();
  settings.lfWidth = 0;
  settings.lfEscapement = 0;
  settings.lfOrientation = 0;
  settings.lfWeight = font.weight();
  settings.lfItalic = font.italic() ? 1 : 0;
  settings.lfUnderline = font.underline() ? 1 : 0;
  settings.lfStrikeOut = font.strikeOut() ? 1 : 0;
  settings.lfCharSet = kEastEuropeCharSet;
  settings.lfOutPrecision = 0;
  settings.lfClipPrecision = 0;
  settings.lfQuality = 0;
  int family = 0;
  for (const FamilyBits& bits : kFamilies) {
    if (font.styleHint() == bits.hint) family = bits.bits;
  }
  settings.lfPitchAndFamily =
      family | (QFontInfo(font).fixedPitch() ? kFixedPitch : kVariablePitch);
  // Text has one byte per character, so the cut cannot split one. An empty name counts as no font
  // chosen.
  settings.lfFaceName = ToText(font.family()).substr(0, kFaceNameLength);
  settings.FontChosen = !settings.lfFaceName.empty();
}

QColor SettingColour(int32_t value) {
  // Unsigned, so that shifting a negative setting brings in no sign bits. 0x00FF8000 gives red 0,
  // green 128, blue 255; the top byte is ignored.
  auto bits = static_cast<uint32_t>(value);
  return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

int32_t ColourSetting(const QColor& colour) {
  return static_cast<int32_t>(uint32_t(colour.red()) | uint32_t(colour.green()) << 8 |
                              uint32_t(colour.blue()) << 16);
}

}  // namespace kavlor
