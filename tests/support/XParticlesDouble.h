// A test double of the X-Particles plug-in: its object types (bare), its gaseous material
// (answering the blackbody bitmap request) and its host library
// 1055351, installed through InstallLibrary as the plug-in would, answering a version text
// and the grid channels of ExplosiaFX objects from data the test sets. Entries can be nulled
// and the table cut short; grid reads are counted. Install / Uninstall per test.
#pragma once
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/translators/XPLibrary.h"
#include "plugin/translators/XPTrailLineTranslator.h"

namespace xp_double {

struct Grid {
  XPGridShape shape;
  std::vector<Float32> values;
};

// Registers the object types (once per process) and installs the library.
void Install(const char* version = "4.0.641");
// Removes the library and forgets the data.
void Uninstall();
// An object of an X-Particles type in the document.
BaseObject* AddObject(BaseDocument* doc, Int32 type, const char* name);
// The grid a channel number of an ExplosiaFX object answers (none: a null pointer).
void SetGrid(BaseObject* explosia, Int32 channel, Grid grid);
// The blackbody bitmap gaseous materials answer (width pixels of one row, RGB 0..255);
// none: an empty answer.
void SetBlackbodyBitmap(std::vector<std::array<int, 3>> row);
int BlackbodyRequests();
// The trail point records a trail data tag answers.
void SetTrail(BaseTag* trailData, std::vector<XPTrailPoint> points);
void NullEntry(std::size_t offset);
void CutTableAt(std::size_t offset);
int GridReads();

}  // namespace xp_double
