/*
 * Draws presets row by row in a grid of equal cells and maps points back to preset keys. Columns,
 * CellWidth and CellHeight are shared by drawing and hit testing, so a change to the cell geometry
 * must go through them or clicks land on the wrong preset. The owner supplies the presets and the
 * hovered key; the area reports width changes back so that its height can be recalculated.
 */
#include "plugin/presets/OstrelPresetGui.h"

#include <algorithm>
#include <memory>

#include "c4d_gedialog.h"
#include "c4d_gui.h"
#include "c4d_gui_text.h"

namespace {
constexpr Int32 kColorHoveredText = 1157;

// Lets a unique_ptr release a bitmap through the host's own Free, which host objects need in place
// of delete.
struct BitmapFree {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

// The first count characters (UTF-8 code points) of text.
String Prefix(const String& text, Int32 count) {
  const std::string utf8 = text.GetUtf8();
  std::size_t end = 0;
  for (Int32 seen = 0; end < utf8.size(); ++end) {
    // Bytes of the form 10xxxxxx continue a character. Stopping only at the next lead byte keeps
    // the last character whole: for "aéb" and a count of 2 the loop ends at byte 3, after both
    // bytes of "é".
    if ((static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80) {
      if (seen == count) break;
      ++seen;
    }
  }
  return String(utf8.substr(0, end).c_str());
}

Int32 CharacterCount(const String& text) {
  Int32 count = 0;
  for (const unsigned char c : text.GetUtf8())
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}
}  // namespace

Bool OstrelPresetGui::Init() {
  // The label starts 2 pixels below the thumbnail, so the 4 extra pixels leave 2 above and 2 below
  // the text.
  textHeight = DrawGetFontHeight(*this) + 4;
  return true;
}

Int32 OstrelPresetGui::Columns(Int32 width) const { return std::max<Int32>(1, width / CellWidth()); }

Bool OstrelPresetGui::GetMinSize(Int32& width, Int32& height) {
  width = 100;
  const Int32 columns = GetWidth() / CellWidth();
  if (columns >= 1) {
    const Int32 count = static_cast<Int32>(presets.size());
    // Rounds the rows up: with thumbnails of 100 and a margin of 2 a cell is 104 wide, so a width
    // of 430 gives 4 columns, and 10 presets need (10 + 3) / 4 = 3 rows.
    height = CellHeight() * ((count + columns - 1) / columns) + 10;
  } else {
    height = 10;
  }
  return true;
}

void OstrelPresetGui::Sized(Int32 width, Int32 height) {
  // Height changes are not reported; otherwise the layout pass that this message triggers could
  // set off another one.
  if (width != lastWidth) {
    lastWidth = width;
    BaseContainer message(kPresetGuiResizedMessage);
    message.SetInt32(kPresetGuiResizedEntry, kPresetGuiResizedValue);
    SendParentMessage(message);
  }
  GeUserArea::Sized(width, height);
}

Int32 OstrelPresetGui::HitTest(Int32 x, Int32 y) const {
  Global2Local(&x, &y);
  const Int32 columns = Columns(GetWidth());
  // Space right of the last column has to be rejected: with 4 columns of 104, x = 420 would give
  // column 4, which is the first cell of the next row.
  if (x < 0 || y < 0 || y > GetHeight() || x >= columns * CellWidth()) return 0;
  const std::size_t index = static_cast<std::size_t>(columns) * (y / CellHeight()) + x / CellWidth();
  if (index >= presets.size() || !presets[index]) return 0;
  return presets[index]->GetKey();
}

String OstrelPresetGui::FitLabel(const String& name, const String& suffix) const {
  const Int32 suffixWidth = DrawGetTextWidth(*this, suffix);
  if (DrawGetTextWidth(*this, name) + suffixWidth <= thumbnailSize) return name;
  // Drop one character after another before the dots; stop at ".." alone.
  for (Int32 kept = CharacterCount(name) - 2; kept > 0; --kept) {
    const String label = Prefix(name, kept) + String("..");
    if (DrawGetTextWidth(*this, label) + suffixWidth <= thumbnailSize) return label;
  }
  return String("..");
}

void OstrelPresetGui::DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, const BaseContainer&) {
  OffScreenOn(x1, y1, x2 - x1, y2 - y1);
  DrawSetPen(COLOR_BG);
  DrawRectangle(x1, y1, x2, y2);
  if (presets.empty()) {
    const String text("No presets are available");
    DrawSetTextCol(COLOR_TEXT, COLOR_TEXTFOCUS_BG);
    DrawText(text, GetWidth() / 2 - DrawGetTextWidth(*this, text) / 2, GetHeight() / 2 - DrawGetFontHeight(*this) / 2);
    return;
  }
  const Int32 columns = Columns(GetWidth());
  const Int32 cellWidth = CellWidth();
  const Int32 cellHeight = CellHeight();
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const OstrelPreset* preset = presets[i];
    // A null entry still takes up its cell, which matches the index HitTest computes.
    if (!preset) continue;
    const Int32 index = static_cast<Int32>(i);
    const Int32 x = cellWidth * (index % columns);
    const Int32 y = cellHeight * (index / columns);
    // Cells outside the redrawn region are skipped before their preview is fetched.
    if (x + cellWidth < x1 || x > x2 || y + cellHeight < y1 || y > y2) continue;
    const Int32 squareX = x + margin;
    const Int32 squareY = y + margin;
    if (std::unique_ptr<BaseBitmap, BitmapFree> preview{preset->GetPreview()}) {
      DrawBitmap(preview.get(), squareX, squareY, thumbnailSize, thumbnailSize, 0, 0, preview->GetBw(), preview->GetBh(), BMP_NORMALSCALED);
    }
    const String suffix = userMark && !preset->IsBuiltIn() ? String(" (User)") : String();
    const String text = FitLabel(preset->GetName(), suffix) + suffix;
    const bool hovered = preset->GetKey() == hoveredKey;
    DrawSetTextCol(hovered ? kColorHoveredText : COLOR_TEXT, COLOR_TEXTFOCUS_BG);
    DrawText(text, squareX + thumbnailSize / 2 - DrawGetTextWidth(*this, text) / 2, squareY + thumbnailSize + 2);
    if (hovered) {
      DrawSetPen(0.05f, 0.05f, 0.05f);
      DrawSetOpacity(0.5);
      // The corners are inclusive, so the -1 makes the shade cover exactly the thumbnail.
      DrawRectangle(squareX, squareY, squareX + thumbnailSize - 1, squareY + thumbnailSize - 1);
      // Without this reset the following cells would be drawn half transparent.
      DrawSetOpacity(1.0);
    }
  }
}
