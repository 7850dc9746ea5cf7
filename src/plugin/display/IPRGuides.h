// Composition guides of the interactive render's view: settings drawn over the image by
// the image area (safe frames, grid, diagonal, golden slants, sections and spiral, centre
// marks), colours as RGB in 0..1.
#pragma once
#include "c4d_types.h"

struct IprGuideColor {
  double r, g, b;
};

// The colour of a new guide (the safe frames have their own grey).
inline constexpr IprGuideColor kIprGuideDefaultColor{0.76, 0.87, 0.81};

struct IprGuides {
  bool guidesOn = false;  // the master switch with at least one guide on
  bool safeFrameAOn = false;
  double safeFrameAScale = 0.95;
  IprGuideColor safeFrameAColor{0.4, 0.4, 0.4};
  bool safeFrameBOn = false;
  double safeFrameBScale = 0.965;
  IprGuideColor safeFrameBColor{0.4, 0.4, 0.4};
  bool gridOn = false;
  Int32 gridDivisions = 3;
  IprGuideColor gridColor = kIprGuideDefaultColor;
  bool diagonalOn = false;
  bool diagonalMirrored = false;
  IprGuideColor diagonalColor = kIprGuideDefaultColor;
  bool slantsOn = false;
  Int32 slantsMode = 0;
  bool slantsFlipped = false;
  bool slantsSplitHeight = false;
  IprGuideColor slantsColor = kIprGuideDefaultColor;
  bool sectionsOn = false;
  Int32 sectionsLevels = 1;
  bool sectionsUpper = true;
  bool sectionsRight = true;
  bool sectionsLower = true;
  bool sectionsLeft = true;
  IprGuideColor sectionsColor = kIprGuideDefaultColor;
  bool spiralOn = false;
  bool spiralFlipX = false;
  bool spiralFlipY = false;
  IprGuideColor spiralColor = kIprGuideDefaultColor;
  bool centerMarksOn = false;
  double centerMarksSize = 1.0;
  IprGuideColor centerMarksColor = kIprGuideDefaultColor;
};
