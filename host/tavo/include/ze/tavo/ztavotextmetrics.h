// Text metrics of the scene. There is no font engine: every glyph advances 0.6 em, a line is
// 1.2 em high, and the em is the font's pixel size (a point is 4/3 pixels; 14 pixels when the
// font sets neither). Every implicit size computed from text (Text, TextInput and the
// implementation items) goes through these functions, so the rule is written only here.
#pragma once

#include "ze/tavo/ztavovalues.h"

namespace ZTavoTextMetrics {
inline constexpr double DefaultPixelSize = 14.0;
inline constexpr double AdvancePerEm = 0.6;
inline constexpr double LineHeightPerEm = 1.2;

// The font's size in pixels: pixelSize when set (> 0), else pointSize * 4/3 when set, else 14.
double pixelSize(const ZFont &font);
// Width of the longest line of `text` (lines split at '\n'); 0 for empty text.
double textWidth(const ZString &text, const ZFont &font);
// Height of `text`: the number of lines (at least one) times the line height.
double textHeight(const ZString &text, const ZFont &font);
double lineHeight(const ZFont &font);
} // namespace ZTavoTextMetrics
