// A test double of the X-Particles plug-in: its object types (bare), its material (counting
// render initialisations), its gaseous material (answering the blackbody bitmap request),
// its video post (bare) and its host libraries 1055351 and 1029633, installed through
// InstallLibrary as the plug-in would. They answer a version text (in both), the grid
// channels of ExplosiaFX objects, trail records and the particles of emitters from data the
// test sets; material samples are derived from the particle (see SetParticles). Entries can
// be nulled and the tables cut short; reads are counted. Install / Uninstall per test.
#pragma once
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/translators/particles/XPLibrary.h"
#include "plugin/translators/particles/XPParticleLibrary.h"
#include "plugin/translators/particles/XPTrailLineTranslator.h"

namespace xp_double {

// One particle of an emitter, in host space and units.
struct Particle {
  Int32 id = 0;
  Int32 group = 0;
  Vector position;
  Vector velocity;
  Float age = 0.0;
  Float life = 0.0;
  Vector color;
  Float mass = 0.0;
  Float radius = 0.0;
  Float speed = 0.0;
  Float density = 0.0;
  Matrix matrix;
  Float distance = 0.0;
  Vector spin;
  Int32 spinState = 0;
  Float temperature = 0.0;
  Float fuel = 0.0;
  Float fire = 0.0;
  Float smoke = 0.0;
  Vector uv;
};

// What the material sampling answers for a particle: radius x 2, colour x 0.5 and
// transparency 0.25 x the radius passed in.
inline constexpr Float kSampledRadiusFactor = 2.0;
inline constexpr Float kSampledColorFactor = 0.5;
inline constexpr Float kSampledTransparencyFactor = 0.25;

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

// The particles of an emitter, in the library's order.
void SetParticles(BaseObject* emitter, std::vector<Particle> particles);
// An X-Particles material (1027417) in the document, and how often any was prepared for
// rendering (InitRender) or sampled.
BaseMaterial* AddMaterial(BaseDocument* doc, const char* name);
int MaterialInitRenders();
int MaterialSamples();
// The render-sample context and video post the last material sample was given.
VolumeData* LastSampleContext();
BaseVideoPost* LastSampleVideoPost();
// The particle library's table (1029633): an entry nulled, the table cut at a length.
void NullParticleEntry(std::size_t offset);
void CutParticleTableAt(std::size_t offset);

}  // namespace xp_double
