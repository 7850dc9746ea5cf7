// The display settings of the interactive-render window that are plain fields of the guides
// and the display filter: one row per field with its id, which is both the window's gadget
// and the key under which the window's settings keep the value, and the gadget's range.
#pragma once
#include "c4d_types.h"
#include "plugin/display/IPRDisplayFilter.h"
#include "plugin/display/IPRGuides.h"

struct IprGuideBoolField {
  Int32 id;
  bool IprGuides::*member;
};
inline constexpr IprGuideBoolField kIprGuideBools[] = {
    {1232, &IprGuides::safeFrameAOn},  {1236, &IprGuides::safeFrameBOn},     {1240, &IprGuides::gridOn},
    {1244, &IprGuides::diagonalOn},    {1245, &IprGuides::diagonalMirrored}, {1248, &IprGuides::slantsOn},
    {1250, &IprGuides::slantsFlipped}, {1251, &IprGuides::slantsSplitHeight}, {1254, &IprGuides::sectionsOn},
    {1256, &IprGuides::sectionsUpper}, {1257, &IprGuides::sectionsRight},    {1258, &IprGuides::sectionsLower},
    {1259, &IprGuides::sectionsLeft},  {1262, &IprGuides::spiralOn},         {1263, &IprGuides::spiralFlipX},
    {1264, &IprGuides::spiralFlipY},   {1267, &IprGuides::centerMarksOn},
};

// Each number has two ranges: what the user may type (min, max) and what its slider spans
// (sliderMin, sliderMax). A percent field holds the fraction (1 = 100 %) and shows it in percent.
struct IprGuideNumberField {
  Int32 id;
  double IprGuides::*member;
  Float min, max, sliderMin, sliderMax, step;
  bool percent;
};
inline constexpr IprGuideNumberField kIprGuideNumbers[] = {
    {1233, &IprGuides::safeFrameAScale, 0.0, 1.0, 0.0, 1.0, 0.01, true},
    {1237, &IprGuides::safeFrameBScale, 0.0, 1.0, 0.0, 1.0, 0.01, true},
    {1268, &IprGuides::centerMarksSize, 0.0, 2.0, 0.0, 10.0, 0.01, true},
};

struct IprGuideIntField {
  Int32 id;
  Int32 IprGuides::*member;
  Int32 min, max, sliderMin, sliderMax;
};
inline constexpr IprGuideIntField kIprGuideInts[] = {
    {1241, &IprGuides::gridDivisions, 2, 20, 2, 100},
    {1249, &IprGuides::slantsMode, 0, 1, 0, 1},
    {1255, &IprGuides::sectionsLevels, 1, 5, 1, 10},
};

struct IprGuideColourField {
  Int32 id;
  IprGuideColor IprGuides::*member;
};
inline constexpr IprGuideColourField kIprGuideColours[] = {
    {1234, &IprGuides::safeFrameAColor}, {1238, &IprGuides::safeFrameBColor}, {1242, &IprGuides::gridColor},
    {1246, &IprGuides::diagonalColor},   {1252, &IprGuides::slantsColor},     {1260, &IprGuides::sectionsColor},
    {1265, &IprGuides::spiralColor},     {1269, &IprGuides::centerMarksColor},
};

// The fallback is what a window without stored settings starts with.
struct IprFilterField {
  Int32 id;
  float IprDisplayFilter::*member;
  Float fallback, min, max, step;
  bool percent;
};
inline constexpr IprFilterField kIprFilterFields[] = {
    {1047, &IprDisplayFilter::saturation, 0.0, -1.0, 1.0, 0.01, true},
    {1048, &IprDisplayFilter::offset, 0.0, -1.0, 1.0, 0.01, true},
    {1049, &IprDisplayFilter::contrast, 0.0, -1.0, 1.0, 0.01, true},
    {1050, &IprDisplayFilter::exposure, 0.0, -10.0, 10.0, 0.1, false},
    {1051, &IprDisplayFilter::gamma, 1.0, 0.1, 10.0, 0.01, false},
};
