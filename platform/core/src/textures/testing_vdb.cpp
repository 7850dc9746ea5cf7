// Reads VDB byte arrays back for tests. The core's one unit that includes OpenVDB for this.
#include <mutex>
#include <sstream>

#include <openvdb/io/Stream.h>
#include <openvdb/openvdb.h>

#include "ox_testing_vdb.h"

// Turns a byte array holding a serialised VDB stream into plain structs, one per grid, with active
// voxel values keyed by coordinate. A null array, another element type or a stream that throws
// gives an empty result. The bytes are copied into the stream's string, so the array can be
// unmapped before parsing starts.
std::vector<OxTestingVdbGrid> OxTestingReadVdb(const OtArray* bytes) {
  std::vector<OxTestingVdbGrid> out;
  if (!bytes || OxArrayGetType(bytes) != OX_TYPE_BYTE) return out;
  static std::once_flag initialised;
  std::call_once(initialised, [] { openvdb::initialize(); });
  const auto* data = static_cast<const char*>(OxArrayMapConst(bytes));
  std::istringstream stream(std::string(data, OxArrayGetNumElements(bytes)), std::ios::binary);
  OxArrayUnmap(bytes);
  try {
    openvdb::io::Stream reader(stream);
    openvdb::GridPtrVecPtr grids = reader.getGrids();
    for (const openvdb::GridBase::Ptr& base : *grids) {
      OxTestingVdbGrid grid;
      grid.name = base->getName();
      grid.voxelSize = base->voxelSize()[0];
      if (auto floats = openvdb::gridPtrCast<openvdb::FloatGrid>(base))
        for (auto it = floats->cbeginValueOn(); it; ++it) {
          // The iterator also visits active tiles, which stand for whole blocks under one
          // coordinate; only leaf voxels are kept.
          if (!it.isVoxelValue()) continue;
          const openvdb::Coord c = it.getCoord();
          grid.voxels[{c.x(), c.y(), c.z()}] = *it;
        }
      out.push_back(std::move(grid));
    }
  } catch (const std::exception&) {
    out.clear();
  }
  return out;
}
