#include "support/XParticlesDouble.h"

#include <cstring>

#include "c4d_bitmap.h"
#include "c4d_description.h"
#include "c4d_registry.h"
#include "host_testing.h"
#include "plugin/translators/TranslatorHostIds.h"
#include "support/DocFixture.h"

namespace xp_double {
namespace {

struct BareObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<BareObject>(); }
};
struct BareTag : TagData {
  static NodeData* Alloc() { return NewObjClear<BareTag>(); }
};

std::vector<std::array<int, 3>> g_blackbody;
int g_blackbodyRequests = 0;

struct GaseousMaterial : MaterialData {
  static NodeData* Alloc() { return NewObjClear<GaseousMaterial>(); }
  Bool Message(GeListNode* node, Int32 type, void* data) override {
    if (type != MSG_DESCRIPTION_GETBITMAP || !data) return MaterialData::Message(node, type, data);
    auto* request = static_cast<DescriptionGetBitmap*>(data);
    ++g_blackbodyRequests;
    if (request->bitmap && !g_blackbody.empty() &&
        request->bitmap->Init(static_cast<Int32>(g_blackbody.size()), 1) == IMAGERESULT_OK)
      for (size_t x = 0; x < g_blackbody.size(); ++x)
        request->bitmap->SetPixel(static_cast<Int32>(x), 0, g_blackbody[x][0], g_blackbody[x][1], g_blackbody[x][2]);
    return true;
  }
};

XPLibraryTable g_table;
std::string g_version;
std::map<const BaseObject*, std::map<Int32, Grid>> g_grids;
int g_gridReads = 0;

std::map<const BaseTag*, std::vector<XPTrailPoint>> g_trails;

String GetVersionString() { return String(g_version.c_str()); }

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
  ++g_gridReads;
  const auto object = g_grids.find(explosia);
  if (object == g_grids.end()) return nullptr;
  const auto grid = object->second.find(channel);
  if (grid == object->second.end()) return nullptr;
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

void Install(const char* version) {
  for (Int32 type : {kXpSystemId, kXpGroupId, kXpExplosiaFxId, kXpTrailId, kXpGeneratorId})
    if (!FindPlugin(type))
      HostTestRegisterForProcess([type] {
        return RegisterObjectPlugin(type, String("X-Particles"), 0, &BareObject::Alloc, String(), nullptr, 0);
      });
  if (!FindPlugin(kXpTrailTagId))
    HostTestRegisterForProcess([] {
      return RegisterTagPlugin(kXpTrailTagId, String("Trail Data"), 0, &BareTag::Alloc, String(), nullptr, 0);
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
  InstallLibrary(XPLibrary::kLibraryId, &g_table, 1, sizeof(g_table));
}

void Uninstall() {
  hosttest::RemoveLibrary(XPLibrary::kLibraryId);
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

void NullEntry(std::size_t offset) { std::memset(reinterpret_cast<char*>(&g_table) + offset, 0, sizeof(void*)); }

void CutTableAt(std::size_t offset) { g_table.size = static_cast<Int32>(offset); }

int GridReads() { return g_gridReads; }

}  // namespace xp_double
