// One grid of preset thumbnails with their names, drawn in a user area of the preset dialog.
// The area takes no input itself: the dialog hit-tests clicks and cursor moves through it.
#pragma once

#include <vector>

#include "c4d.h"
#include "plugin/presets/OstrelPreset.h"

class OstrelPresetGui : public GeUserArea {
 public:
  Bool Init() override;
  Bool InitValues() override { return true; }
  Bool GetMinSize(Int32& width, Int32& height) override;
  void Sized(Int32 width, Int32 height) override;
  void DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, const BaseContainer& msg) override;

  // The key of the preset under a point of the dialog; 0 for none.
  Int32 HitTest(Int32 x, Int32 y) const;

  // The presets are borrowed from the dialog's lists.
  void SetPresets(const std::vector<OstrelPreset*>& list) { presets = list; }
  void SetThumbnailSize(Int32 size) { thumbnailSize = size; }
  void SetUserMark(bool on) { userMark = on; }
  void SetHoveredKey(Int32 key) { hoveredKey = key; }
  Int32 GetHoveredKey() const { return hoveredKey; }

  Int32 CellWidth() const { return thumbnailSize + 2 * margin; }
  Int32 CellHeight() const { return margin + thumbnailSize + textHeight; }
  // Columns that fit the width; at least one, so that a narrow area still lays out and hits.
  Int32 Columns(Int32 width) const;

  // The name shortened to fit the thumbnail with the suffix: characters are dropped before
  // "..", never the dots themselves nor the suffix.
  String FitLabel(const String& name, const String& suffix) const;

 private:
  std::vector<OstrelPreset*> presets;
  Int32 thumbnailSize = 80;
  Int32 margin = 2;
  Int32 textHeight = 12;
  Int32 lastWidth = 0;
  Int32 hoveredKey = 0;
  bool userMark = false;
};

// Message an area sends its dialog when its width changed (id 9, entry 1000).
inline constexpr Int32 kPresetGuiResizedMessage = 9;
inline constexpr Int32 kPresetGuiResizedEntry = 1000;
inline constexpr Int32 kPresetGuiResizedValue = 1024;
