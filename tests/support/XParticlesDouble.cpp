/*
 * Stands in for the X-Particles plug-in by registering bare node types and installing two function
 * tables whose entries answer from file-level maps and counters. Install builds both tables and
 * resets the counters, then a test fills the maps through the setters, and code that looks the
 * libraries up reaches the callbacks here. Particles, the blackbody row and changes to a table
 * must be set after Install, because Install clears or rebuilds them. The state is shared by the
 * whole process, with no locking, so one test's data stays until Install or Uninstall drops it.
 */
#include "support/XParticlesDouble.h"

#include <cstring>

#include "c4d_bitmap.h"
#include "c4d_basematerial.h"
#include "c4d_description.h"
#include "c4d_videopost.h"
#include "c4d_registry.h"
#include "host_testing.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "support/DocFixture.h"

namespace xp_double {
namespace {

struct BareObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<BareObject>(); }
};
struct BareTag : TagData {
  static NodeData* Alloc() { return NewObjClear<BareTag>(); }
};

// One pixel per element, left to right; the element count becomes the bitmap width.
std::vector<std::array<int, 3>> g_blackbody;
int g_blackbodyRequests = 0;

struct GaseousMaterial : MaterialData {
  static NodeData* Alloc() { return NewObjClear<GaseousMaterial>(); }
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    // Other messages, and a bitmap request without data, go to the base class and are not counted.
    if (type != MSG_DESCRIPTION_GETBITMAP || !data) return MaterialData::Message(node, type, data);
    auto* request = static_cast<DescriptionGetBitmap*>(data);
    // Counted before the bitmap is looked at, so a request that gets no pixels still shows in
    // BlackbodyRequests.
    ++g_blackbodyRequests;
    // With an empty row the bitmap is left uninitialised, yet the message still returns true: the
    // request is handled, but its answer is empty. A row of three colours gives a 3 x 1 bitmap.
    if (request->bitmap && !g_blackbody.empty() &&
        request->bitmap->Init(static_cast<Int32>(g_blackbody.size()), 1) == IMAGERESULT_OK)
      for (size_t x = 0; x < g_blackbody.size(); ++x)
        request->bitmap->SetPixel(static_cast<Int32>(x), 0, g_blackbody[x][0], g_blackbody[x][1], g_blackbody[x][2]);
    return true;
  }
};

struct XPMaterial : MaterialData {
  static NodeData* Alloc() { return NewObjClear<XPMaterial>(); }
  // Defined further down, because the counter it raises is declared after this struct.
  INITRENDERRESULT InitRender(BaseMaterial*, const void*) override;
};
struct XPVideoPost : VideoPostData {
  static NodeData* Alloc() { return NewObjClear<XPVideoPost>(); }
};

XPLibraryTable g_table;
std::string g_version;
// Grids by object, then by channel number. Lookups go through find, so asking for an unknown
// object or channel adds no entry.
std::map<const BaseObject*, std::map<Int32, Grid>> g_grids;
int g_gridReads = 0;

std::map<const BaseTag*, std::vector<XPTrailPoint>> g_trails;

String GetVersionString() { return String(g_version.c_str()); }
// The pointer refers to g_version's own buffer, so it holds only until the next Install assigns a
// new version.
const char* GetVersionText() { return g_version.c_str(); }

// ---- Particles: a handle is the address of a stored particle; its emitter's list gives the next.

struct StoredParticle {
  Particle data;
  // Points at the vector that holds this particle, which lets NextParticle step on from a bare
  // handle without knowing the emitter.
  const std::vector<StoredParticle>* list = nullptr;
  std::size_t index = 0;
};
// Each StoredParticle keeps a pointer to its vector here. A std::map does not move its values when
// other emitters are added, so those pointers stay valid; a container that relocates its values
// would break them.
std::map<const BaseObject*, std::vector<StoredParticle>> g_particles;
XPParticleLibraryTable g_particleTable;
int g_materialInitRenders = 0;
int g_materialSamples = 0;
VolumeData* g_lastSampleContext = nullptr;
BaseVideoPost* g_lastSampleVideoPost = nullptr;

INITRENDERRESULT XPMaterial::InitRender(BaseMaterial*, const void*) {
  ++g_materialInitRenders;
  return INITRENDERRESULT_OK;
}

// Turns a handle back into the stored particle. There is no null check, so the handle must come
// from FirstParticle or NextParticle and its list must not have been replaced since.
const Particle& Of(XPParticle* particle) { return reinterpret_cast<StoredParticle*>(particle)->data; }

Int32 ParticleCount(BaseObject* emitter) {
  const auto it = g_particles.find(emitter);
  return it == g_particles.end() ? 0 : static_cast<Int32>(it->second.size());
}

XPParticle* FirstParticle(BaseObject* emitter) {
  auto it = g_particles.find(emitter);
  if (it == g_particles.end() || it->second.empty()) return nullptr;
  return reinterpret_cast<XPParticle*>(&it->second.front());
}

// The successor is found by index: in a list of three, index 1 leads to index 2, and there 2 + 1
// >= 3 ends the walk with null. A null handle also gives null.
XPParticle* NextParticle(XPParticle* particle) {
  auto* stored = reinterpret_cast<StoredParticle*>(particle);
  if (!stored || stored->index + 1 >= stored->list->size()) return nullptr;
  // The cast only removes the const that the list pointer adds; the vector in g_particles is not
  // const itself.
  return reinterpret_cast<XPParticle*>(const_cast<StoredParticle*>(&(*stored->list)[stored->index + 1]));
}

// Each of the three samplers calls this, so the count covers radius, colour and transparency
// together, and the context and video post are those of the latest call of any kind.
void NoteSample(VolumeData* context, BaseVideoPost* videoPost) {
  ++g_materialSamples;
  g_lastSampleContext = context;
  g_lastSampleVideoPost = videoPost;
}

// A particle of radius 3 samples as 6, so a test can tell a sampled radius from the particle's
// own.
Float SampleRadius(BaseMaterial*, XPParticle* p, Vector, VolumeData* context, BaseVideoPost* videoPost) {
  NoteSample(context, videoPost);
  return Of(p).radius * kSampledRadiusFactor;
}

Vector SampleColor(BaseMaterial*, XPParticle* p, Vector, VolumeData* context, BaseVideoPost* videoPost, Float) {
  NoteSample(context, videoPost);
  return Of(p).color * kSampledColorFactor;
}

// Scales the radius argument, not the particle's own radius, so the result shows what the caller
// passed: 4 gives 1.0.
Float SampleTransparency(BaseMaterial*, XPParticle*, Vector, VolumeData* context, BaseVideoPost* videoPost,
                         Float radius) {
  NoteSample(context, videoPost);
  return radius * kSampledTransparencyFactor;
}

void InstallParticleTable() {
  XPParticleLibraryTable& t = g_particleTable;
  // Starting from a fresh table undoes entries nulled or a size cut by an earlier test.
  t = XPParticleLibraryTable();
  t.GetVersion = &GetVersionText;
  t.GetParticleCount = &ParticleCount;
  t.GetFirstParticle = &FirstParticle;
  t.GetNextParticle = &NextParticle;
  // The getters capture nothing, which is what lets them convert to the plain function pointers of
  // the table.
  t.GetGroup = [](XPParticle* p) { return Of(p).group; };
  t.GetId = [](XPParticle* p) { return Of(p).id; };
  t.GetPosition = [](XPParticle* p) { return Of(p).position; };
  t.GetVelocity = [](XPParticle* p) { return Of(p).velocity; };
  t.GetAge = [](XPParticle* p) { return Of(p).age; };
  t.GetLife = [](XPParticle* p) { return Of(p).life; };
  t.GetColor = [](XPParticle* p) { return Of(p).color; };
  t.GetMass = [](XPParticle* p) { return Of(p).mass; };
  t.GetRadius = [](XPParticle* p) { return Of(p).radius; };
  t.GetSpeed = [](XPParticle* p) { return Of(p).speed; };
  t.GetDensity = [](XPParticle* p) { return Of(p).density; };
  t.GetMatrix = [](XPParticle* p) { return Of(p).matrix; };
  t.GetDistance = [](XPParticle* p) { return Of(p).distance; };
  t.GetSpin = [](XPParticle* p) { return Of(p).spin; };
  t.GetSpinState = [](XPParticle* p) { return Of(p).spinState; };
  t.GetTemperature = [](XPParticle* p) { return Of(p).temperature; };
  t.GetFuel = [](XPParticle* p) { return Of(p).fuel; };
  t.GetFire = [](XPParticle* p) { return Of(p).fire; };
  t.GetSmoke = [](XPParticle* p) { return Of(p).smoke; };
  t.GetUV = [](XPParticle* p) { return Of(p).uv; };
  t.SampleMaterialRadius = &SampleRadius;
  t.SampleMaterialColor = &SampleColor;
  t.SampleMaterialTransparency = &SampleTransparency;
  // Removed first so that a repeated Install does not add a second table under the same id.
  hosttest::RemoveLibrary(kXParticlesLibraryId);
  InstallLibrary(kXParticlesLibraryId, &t.header, 1, sizeof(t));
}

Int32 GetTrailPointCount(BaseTag* trailData) {
  const auto it = g_trails.find(trailData);
  return it == g_trails.end() ? 0 : static_cast<Int32>(it->second.size());
}

const void* GetTrailPoints(BaseTag* trailData) {
  const auto it = g_trails.find(trailData);
  return it == g_trails.end() ? nullptr : it->second.data();
}

const Float32* GetGridChannel(BaseObject* explosia, Int32 channel, Float64* voxelSize, Int64* originX, Int64* originY,
                              Int64* originZ, Int64* sizeX, Int64* sizeY, Int64* sizeZ) {
  // Counts every call, including those that find no grid.
  ++g_gridReads;
  const auto object = g_grids.find(explosia);
  if (object == g_grids.end()) return nullptr;
  const auto grid = object->second.find(channel);
  if (grid == object->second.end()) return nullptr;
  // The outputs are written only once a grid is found; on a null return they keep the caller's
  // values. The returned pointer leads into the stored vector, so replacing that grid or calling
  // Uninstall ends its validity.
  const XPGridShape& shape = grid->second.shape;
  *voxelSize = shape.voxelSize;
  *originX = shape.origin[0];
  *originY = shape.origin[1];
  *originZ = shape.origin[2];
  *sizeX = shape.size[0];
  *sizeY = shape.size[1];
  *sizeZ = shape.size[2];
  return grid->second.values.data();
}

}  // namespace

// Registers the types still missing, then rebuilds both tables and resets counters, particles and
// the blackbody row. The FindPlugin checks let it run once per test although registrations outlast
// the test. The version must not be null, as it is assigned to a std::string.
void Install(const char* version) {
  for (Int32 type : {kXpSystemId, kXpGroupId, kXpExplosiaFxId, kXpTrailId, kXpGeneratorId})
    if (!FindPlugin(type))
      HostTestRegisterForProcess([type] {
        return RegisterObjectPlugin(type, String("X-Particles"), 0, &BareObject::Alloc, String(), nullptr, 0);
      });
  for (Int32 type : {kXpTrailTagId, kXpNotGeneratedTagId})
    if (!FindPlugin(type))
      HostTestRegisterForProcess([type] {
        return RegisterTagPlugin(type, String("X-Particles Tag"), 0, &BareTag::Alloc, String(), nullptr, 0);
      });
  if (!FindPlugin(kXpMaterialId))
    HostTestRegisterForProcess([] {
      return RegisterMaterialPlugin(kXpMaterialId, String("X-Particles Material"), 0, &XPMaterial::Alloc, String(), 0);
    });
  if (!FindPlugin(kXpVideoPostId))
    HostTestRegisterForProcess([] {
      return RegisterVideoPostPlugin(kXpVideoPostId, String("X-Particles"), 0, &XPVideoPost::Alloc, String(), 0, 0);
    });
  if (!FindPlugin(kXpGaseousMaterialId))
    HostTestRegisterForProcess([] {
      return RegisterMaterialPlugin(kXpGaseousMaterialId, String("Gaseous"), 0, &GaseousMaterial::Alloc, String(), 0);
    });
  g_blackbody.clear();
  g_blackbodyRequests = 0;
  g_table = XPLibraryTable();
  g_table.GetVersionString = &GetVersionString;
  g_table.GetGridChannel = &GetGridChannel;
  g_table.GetTrailPointCount = &GetTrailPointCount;
  g_table.GetTrailPoints = &GetTrailPoints;
  g_version = version;
  g_gridReads = 0;
  hosttest::RemoveLibrary(XPLibrary::kLibraryId);
  InstallLibrary(XPLibrary::kLibraryId, &g_table.header, 1, sizeof(g_table));
  g_particles.clear();
  g_materialInitRenders = 0;
  g_materialSamples = 0;
  g_lastSampleContext = nullptr;
  g_lastSampleVideoPost = nullptr;
  InstallParticleTable();
}

// Takes both tables out before dropping the data their callbacks read. The registered node types
// stay for the next Install.
void Uninstall() {
  hosttest::RemoveLibrary(XPLibrary::kLibraryId);
  hosttest::RemoveLibrary(kXParticlesLibraryId);
  g_particles.clear();
  g_grids.clear();
  g_trails.clear();
}

BaseObject* AddObject(BaseDocument* doc, Int32 type, const char* name) {
  return doc_fixture::AddObject(doc, type, name, nullptr);
}

void SetGrid(BaseObject* explosia, Int32 channel, Grid grid) { g_grids[explosia][channel] = std::move(grid); }

void SetTrail(BaseTag* trailData, std::vector<XPTrailPoint> points) { g_trails[trailData] = std::move(points); }

void SetBlackbodyBitmap(std::vector<std::array<int, 3>> row) { g_blackbody = std::move(row); }

int BlackbodyRequests() { return g_blackbodyRequests; }

// The offset is in bytes from the start of the table and must be that of a pointer entry, such as
// offsetof gives. It changes the table in place, so call it after Install.
void NullEntry(std::size_t offset) { std::memset(reinterpret_cast<char*>(&g_table) + offset, 0, sizeof(void*)); }

// Lowers only the size the header states; the entries beyond it keep their pointers, so the effect
// depends on the reader checking the size.
void CutTableAt(std::size_t offset) { g_table.header.size = static_cast<Int32>(offset); }

int GridReads() { return g_gridReads; }

// Replaces the emitter's whole list, which makes handles taken from the old one unusable. Index
// and list pointer are stored with each particle, since NextParticle relies on both. An empty
// vector leaves an emitter with count 0 and no first particle.
void SetParticles(BaseObject* emitter, std::vector<Particle> particles) {
  std::vector<StoredParticle>& list = g_particles[emitter];
  list.clear();
  list.reserve(particles.size());
  for (std::size_t i = 0; i < particles.size(); ++i) list.push_back(StoredParticle{particles[i], &list, i});
}

// Needs Install to have run, since Alloc relies on the material type registered there. The
// document owns the material once it is inserted.
BaseMaterial* AddMaterial(BaseDocument* doc, const char* name) {
  BaseMaterial* material = BaseMaterial::Alloc(kXpMaterialId);
  material->SetName(String(name));
  doc->InsertMaterial(material);
  return material;
}

int MaterialInitRenders() { return g_materialInitRenders; }
int MaterialSamples() { return g_materialSamples; }
VolumeData* LastSampleContext() { return g_lastSampleContext; }
BaseVideoPost* LastSampleVideoPost() { return g_lastSampleVideoPost; }

void NullParticleEntry(std::size_t offset) {
  std::memset(reinterpret_cast<char*>(&g_particleTable) + offset, 0, sizeof(void*));
}

void CutParticleTableAt(std::size_t offset) { g_particleTable.header.size = static_cast<Int32>(offset); }

}  // namespace xp_double
