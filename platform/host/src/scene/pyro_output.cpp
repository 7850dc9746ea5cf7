/*
 * Produces the output object's cache in one of two ways, chosen by whether its cache file setting
 * is empty. With a file it returns a volume loader given that file name; without one it fills two
 * float grids with a ball and puts them as volume objects in the cache of a volume set. The
 * fallbacks used when reading the settings repeat the values written for new objects, so both
 * places must change together.
 */
#include "pyro_output_internal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "c4d_baseobject.h"
#include "c4d_memory.h"
#include "c4d_volume.h"

namespace host_scene {
namespace {

// The simulated grids of the output at its place: "density" and "temperature".
BaseObject* SimulatedGrids(const BaseObject* op) {
  const BaseContainer* data = op->GetDataInstance();
  // The cost grows with the cube of n: at the limit of 256, each grid has 16,777,216 voxels.
  const Int32 n = std::clamp<Int32>(data->GetInt32(kPyroResolution, 32), 1, 256);
  // The lower bound keeps the divisions below from dividing by zero.
  const Float voxel = std::max(data->GetFloat(kPyroVoxelSize, 4.0), 1e-6);
  const auto smoke = static_cast<Float32>(data->GetFloat(kPyroDensity, 1.0));
  const Vector centre = op->GetMg().off;
  // The grid's lowest corner, in whole voxels. A centre at x = 10 with voxel 4 and n = 32 gives
  // floor(2.5) - 16 = -14. floor also rounds negative positions down, where the cast alone would
  // round towards zero.
  const std::array<Int32, 3> origin{static_cast<Int32>(std::floor(centre.x / voxel)) - n / 2,
                                    static_cast<Int32>(std::floor(centre.y / voxel)) - n / 2,
                                    static_cast<Int32>(std::floor(centre.z / voxel)) - n / 2};
  const size_t count = static_cast<size_t>(n) * static_cast<size_t>(n) * static_cast<size_t>(n);
  std::vector<Float32> density(count, 0.0f), temperature(count, 0.0f);
  const Float half = 0.5 * n, radius = 0.4 * n;
  size_t at = 0;
  // x runs fastest. at advances in the loop header, so the continue below still moves on to the
  // next voxel.
  for (Int32 z = 0; z < n; ++z)
    for (Int32 y = 0; y < n; ++y)
      for (Int32 x = 0; x < n; ++x, ++at) {
        const Float dx = x + 0.5 - half, dy = y + 0.5 - half, dz = z + 0.5 - half;
        const Float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (distance >= radius) continue;
        density[at] = smoke;
        if (distance < 0.5 * radius) temperature[at] = 1.0f;
      }
  auto* set = BaseObject::Alloc(Ovolumeset);
  if (!set) return nullptr;
  set->SetName(op->GetName());
  BaseObject* last = nullptr;
  for (auto& [name, values] : {std::pair<const char*, std::vector<Float32>*>{"density", &density}, {"temperature", &temperature}}) {
    VolumeObject* volume = VolumeObject::Alloc();
    if (!volume) continue;
    volume->SetName(String(name));
    volume->SetVolume(maxon::Volume::CreateFloatGrid(String(name), origin, {n, n, n}, std::move(*values), voxel));
    // The first volume made becomes the set's cache and the next one its sibling; a grid whose
    // volume could not be allocated is left out.
    if (last)
      volume->InsertAfter(last);
    else
      set->SetCache(volume);
    last = volume;
  }
  return set;
}

class PyroOutputGenerator : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<PyroOutputGenerator>(); }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp*) override {
    const Filename file = op->GetDataInstance()->GetFilename(kPyroCacheFile);
    if (file.IsEmpty()) return SimulatedGrids(op);
    BaseObject* loader = BaseObject::Alloc(Ovolumeloader);
    if (!loader) return nullptr;
    loader->SetName(op->GetName());
    loader->GetDataInstance()->SetFilename(VOLUMELOADER_FILENAME, file);
    return loader;
  }
};

}  // namespace

DataAllocator* PyroOutputAllocator() { return &PyroOutputGenerator::Alloc; }

void InitPyroOutputDefaults(BaseList2D* element) {
  BaseContainer* data = element->GetDataInstance();
  data->SetFilename(kPyroCacheFile, Filename());
  data->SetInt32(kPyroResolution, 32);
  data->SetFloat(kPyroVoxelSize, 4.0);
  data->SetFloat(kPyroDensity, 1.0);
}

}  // namespace host_scene
