// Volume files through OpenVDB. The only unit that includes its headers (they are heavy).
#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include <openvdb/io/File.h>
#include <openvdb/openvdb.h>
#include <tbb/global_control.h>

#include "base/core_internal.h"
#include "ox/volume.h"
#include "ox_testing.h"

namespace {

// Answers which grids a volume file holds and what world box their active voxels fill, and writes
// small volume files for tests. Both queries log themselves in a list guarded by this mutex before
// opening anything, then work under a one-thread limit and read the file inside a try block, so
// that the library's exceptions become messages and a null or default result. Tests get the list
// as a copy, and the reset empties it under the same lock.
std::mutex g_query_mutex;
std::vector<OxTestingVolumeQuery> g_queries;

// The library's own worker threads are not needed for the small reads of a query and would
// run beside the core thread that asked: each call runs on its caller's thread alone.
class SingleThreaded {
public:
  SingleThreaded() : _control(tbb::global_control::max_allowed_parallelism, 1) {}

private:
  // The limit is process-wide and lasts as long as this object, so callers hold it as a named
  // local until they return.
  tbb::global_control _control;
};

void InitializeLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { openvdb::initialize(); });
}

// Called before the path is checked, so a refused or failing query is listed too, a null path as
// an empty string. Thread and session state are sampled on the caller's thread.
void RecordQuery(const char* path, int kind, std::vector<std::string> grids) {
  OxTestingVolumeQuery query{path ? path : "", kind, std::move(grids), ox::OnCoreThread(), OxOstrelIsActive()};
  std::lock_guard<std::mutex> lock(g_query_mutex);
  g_queries.push_back(std::move(query));
}

std::vector<std::string> ArrayStrings(const OtArray* names) {
  std::vector<std::string> out;
  if (!names) return out;
  for (uint32_t i = 0; i < OxArrayGetNumElements(names); ++i) out.emplace_back(OxArrayGetStr(names, i).c_str());
  return out;
}

// The world box of a grid's active voxels; false when it has none.
bool ActiveWorldBox(const openvdb::GridBase& grid, openvdb::Vec3d& lo, openvdb::Vec3d& hi) {
  const openvdb::CoordBBox box = grid.evalActiveVoxelBoundingBox();
  if (box.empty()) return false;
  const openvdb::Vec3d a = box.min().asVec3d();
  // The box's maximum is inclusive, so one is added to reach the far side of the last voxel: a
  // single voxel at index 0 with voxel size 0.5 spans 0 to 1 in index space and 0 to 0.5 in the
  // world.
  const openvdb::Vec3d b = box.max().asVec3d() + openvdb::Vec3d(1.0);
  lo = openvdb::Vec3d(std::numeric_limits<double>::max());
  hi = openvdb::Vec3d(std::numeric_limits<double>::lowest());
  // A transform may rotate or mirror, so mapping the two extreme corners is not enough. Each bit
  // of the counter picks the low or high end of one axis: 5 (binary 101) takes b.x, a.y and b.z.
  for (int corner = 0; corner < 8; ++corner) {
    const openvdb::Vec3d index((corner & 1) ? b.x() : a.x(), (corner & 2) ? b.y() : a.y(), (corner & 4) ? b.z() : a.z());
    const openvdb::Vec3d world = grid.transform().indexToWorld(index);
    lo = openvdb::math::minComponent(lo, world);
    hi = openvdb::math::maxComponent(hi, world);
  }
  return true;
}

}  // namespace

OtArray* OxVolumeFileGetChannels(const char* path) {
  RecordQuery(path, 1, {});
  const SingleThreaded serial;
  if (!path || !*path) {
    OxMsgError("OxVolumeFileGetChannels: no volume file given");
    return nullptr;
  }
  InitializeLibrary();
  std::vector<std::string> names;
  try {
    openvdb::io::File file(path);
    file.open(false);
    for (auto it = file.beginName(); it != file.endName(); ++it) names.push_back(it.gridName());
    file.close();
  } catch (const std::exception& e) {
    OxMsgError("OxVolumeFileGetChannels: cannot read volume file \"%s\": %s", path, e.what());
    return nullptr;
  }
  OtArray* array = OxArrayAllocate(uint32_t(names.size()), 1, OX_TYPE_STRING);
  if (!array) return nullptr;
  for (uint32_t i = 0; i < names.size(); ++i) OxArraySetStr(array, i, OtString(names[i]));
  return array;
}

OtBBox OxVolumeFileGetBBox(const char* path, const OtArray* grid_names) {
  const std::vector<std::string> wanted = ArrayStrings(grid_names);
  RecordQuery(path, 2, wanted);
  const SingleThreaded serial;
  OtBBox result;
  bool found = false;
  openvdb::Vec3d lo(0.0), hi(0.0);
  if (path && *path && !wanted.empty()) {
    InitializeLibrary();
    try {
      openvdb::io::File file(path);
      // False turns delayed loading off, so voxel data is read with its grid instead of on first
      // access.
      file.open(false);
      for (const std::string& name : wanted) {
        if (!file.hasGrid(name)) continue;
        openvdb::Vec3d gridLo, gridHi;
        if (!ActiveWorldBox(*file.readGrid(name), gridLo, gridHi)) continue;
        // The first box found replaces the zero start values; merging with them would stretch the
        // result to the origin. Boxes of 2 to 3 and 5 to 6 on an axis give 2 to 6, not 0 to 6.
        lo = found ? openvdb::math::minComponent(lo, gridLo) : gridLo;
        hi = found ? openvdb::math::maxComponent(hi, gridHi) : gridHi;
        found = true;
      }
      file.close();
    } catch (const std::exception& e) {
      OxMsgWarning("OxVolumeFileGetBBox: cannot read volume file \"%s\": %s", path, e.what());
      // Boxes merged before the failure are dropped: the result stays as constructed.
      return result;
    }
  }
  if (!found) {
    OxMsgWarning("OxVolumeFileGetBBox: no active voxels in the named grids of \"%s\"", path ? path : "");
    return result;
  }
  result.min = OtVector{float(lo.x()), float(lo.y()), float(lo.z())};
  result.max = OtVector{float(hi.x()), float(hi.y()), float(hi.z())};
  return result;
}

bool OxTestingWriteVolumeFile(const std::string& path, const std::vector<OxTestingVolumeGrid>& grids) {
  const SingleThreaded serial;
  InitializeLibrary();
  openvdb::GridPtrVec out;
  for (const OxTestingVolumeGrid& wanted : grids) {
    const openvdb::CoordBBox box(openvdb::Coord(wanted.min[0], wanted.min[1], wanted.min[2]),
                                 openvdb::Coord(wanted.max[0], wanted.max[1], wanted.max[2]));
    openvdb::GridBase::Ptr grid;
    if (wanted.vector) {
      auto vectorGrid = openvdb::Vec3SGrid::create(openvdb::Vec3s(0.0f));
      // A dense fill stores leaf voxels rather than tiles. The box includes both ends, so 0 to 1
      // on each axis makes 8 active voxels.
      vectorGrid->denseFill(box, openvdb::Vec3s(1.0f, 0.0f, 0.0f), true);
      grid = vectorGrid;
    } else {
      auto floatGrid = openvdb::FloatGrid::create(0.0f);
      floatGrid->denseFill(box, 1.0f, true);
      grid = floatGrid;
    }
    grid->setName(wanted.name);
    grid->setTransform(openvdb::math::Transform::createLinearTransform(wanted.voxel_size));
    out.push_back(grid);
  }
  try {
    openvdb::io::File file(path);
    file.write(out);
    file.close();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::vector<OxTestingVolumeQuery> OxTestingVolumeQueries() {
  std::lock_guard<std::mutex> lock(g_query_mutex);
  return g_queries;
}

namespace ox {
void ResetVolumeQueries() {
  std::lock_guard<std::mutex> lock(g_query_mutex);
  g_queries.clear();
}
}  // namespace ox
