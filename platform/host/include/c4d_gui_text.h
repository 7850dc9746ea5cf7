// Text measures of a user area's font. The headless host draws every text in one fixed font:
// each character (UTF-8 code point) is kHostFontAdvance pixels wide, each line
// kHostFontHeight pixels high.
#pragma once
#pragma GCC visibility push(default)

#include "c4d_gui.h"
#include "c4d_string.h"

constexpr Int32 kHostFontAdvance = 7;
constexpr Int32 kHostFontHeight = 11;

// Width in pixels of the text drawn in the area's font.
Int32 DrawGetTextWidth(const GeUserArea& area, const String& text);
// Height in pixels of a line of the area's font.
Int32 DrawGetFontHeight(const GeUserArea& area);
#pragma GCC visibility pop
