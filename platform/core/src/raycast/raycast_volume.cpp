#include "raycast_volume.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include <sstream>

#include <openvdb/io/File.h>
#include <openvdb/io/Stream.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/Interpolation.h>
#include <openvdb/tools/RayIntersector.h>
#include <tbb/global_control.h>

namespace ox::raycast {

class DensityGrid {
 public:
  explicit DensityGrid(openvdb::FloatGrid::ConstPtr grid)
      : grid_(std::move(grid)), intersector_(std::in_place, *grid_) {}
  // The trees free their nodes through the library's worker threads unless told otherwise:
  // they go on the calling thread alone, as they were read.
  ~DensityGrid() {
    const tbb::global_control serial(tbb::global_control::max_allowed_parallelism, 1);
    intersector_.reset();
    grid_.reset();
  }
  DensityGrid(const DensityGrid&) = delete;
  DensityGrid& operator=(const DensityGrid&) = delete;
  const openvdb::FloatGrid& grid() const { return *grid_; }
  // Each ray marches with its own copy; copies share the grid's active topology.
  const openvdb::tools::VolumeRayIntersector<openvdb::FloatGrid>& intersector() const { return *intersector_; }

 private:
  openvdb::FloatGrid::ConstPtr grid_;
  std::optional<openvdb::tools::VolumeRayIntersector<openvdb::FloatGrid>> intersector_;
};

std::shared_ptr<const DensityGrid> LoadDensityGrid(const std::string& path, const std::vector<std::string>& grid_names,
                                                   std::string& error) {
  // Reading and preparing one grid is small work: it runs on the calling thread alone, not
  // on the library's worker threads beside the render.
  const tbb::global_control serial(tbb::global_control::max_allowed_parallelism, 1);
  openvdb::initialize();
  try {
    openvdb::io::File file(path);
    file.open(false);
    std::vector<std::string> wanted = grid_names;
    if (wanted.empty()) {
      wanted.push_back("density");
      for (auto it = file.beginName(); it != file.endName(); ++it) wanted.push_back(it.gridName());
    }
    for (const std::string& name : wanted) {
      if (!file.hasGrid(name)) continue;
      auto grid = openvdb::gridPtrCast<openvdb::FloatGrid>(file.readGrid(name));
      if (grid && grid->transform().isLinear()) return std::make_shared<const DensityGrid>(grid);
    }
    error = "has no float grid to draw";
  } catch (const std::exception& e) {
    error = std::string("cannot be read: ") + e.what();
  }
  return nullptr;
}

std::shared_ptr<const DensityGrid> LoadDensityGridFromBytes(const std::string& bytes, const std::vector<std::string>& grid_names,
                                                            std::string& error) {
  const tbb::global_control serial(tbb::global_control::max_allowed_parallelism, 1);
  openvdb::initialize();
  try {
    std::istringstream in(bytes, std::ios::binary);
    openvdb::io::Stream stream(in, false);
    const openvdb::GridPtrVecPtr grids = stream.getGrids();
    std::vector<std::string> wanted = grid_names;
    if (wanted.empty()) {
      wanted.push_back("density");
      for (const openvdb::GridBase::Ptr& grid : *grids) wanted.push_back(grid->getName());
    }
    for (const std::string& name : wanted)
      for (const openvdb::GridBase::Ptr& base : *grids) {
        if (base->getName() != name) continue;
        auto grid = openvdb::gridPtrCast<openvdb::FloatGrid>(base);
        if (grid && grid->transform().isLinear() && !grid->empty()) return std::make_shared<const DensityGrid>(grid);
      }
    error = "has no float grid to draw";
  } catch (const std::exception& e) {
    error = std::string("cannot be read: ") + e.what();
  }
  return nullptr;
}

std::shared_ptr<const DensityGrid> MakeDensityGrid(int nx, int ny, int nz, Vec3 min, Vec3 max, const std::vector<float>& values) {
  if (nx <= 0 || ny <= 0 || nz <= 0 || values.size() != std::size_t(nx) * std::size_t(ny) * std::size_t(nz)) return nullptr;
  const Vec3 size{(max.x - min.x) / static_cast<float>(nx), (max.y - min.y) / static_cast<float>(ny),
                  (max.z - min.z) / static_cast<float>(nz)};
  if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f)) return nullptr;
  const tbb::global_control serial(tbb::global_control::max_allowed_parallelism, 1);
  openvdb::initialize();
  auto grid = openvdb::FloatGrid::create(0.0f);
  // Index (i, j, k) is the voxel whose centre lies at min + (i + 0.5) x size.
  openvdb::math::Mat4d index_to_object = openvdb::math::Mat4d::identity();
  index_to_object.preScale(openvdb::Vec3d(size.x, size.y, size.z));
  index_to_object.postTranslate(openvdb::Vec3d(min.x + 0.5 * size.x, min.y + 0.5 * size.y, min.z + 0.5 * size.z));
  grid->setTransform(openvdb::math::Transform::createLinearTransform(index_to_object));
  auto accessor = grid->getAccessor();
  std::size_t at = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++at)
        if (values[at] > 0.0f) accessor.setValue(openvdb::Coord(i, j, k), values[at]);
  // Nothing to draw; the ray intersector refuses an empty grid, which stopped the render.
  if (grid->empty()) return nullptr;
  return std::make_shared<const DensityGrid>(grid);
}

float VolumeTransmittance(const Volume& volume, Vec3 origin, Vec3 direction, float t_max) {
  if (!volume.grid || !(t_max > 0.0f)) return 1.0f;
  Mat4 to_object;
  if (!Invert(volume.to_world, to_object)) return 1.0f;
  const openvdb::FloatGrid& grid = volume.grid->grid();
  // The ray in the grid's index space; an affine map keeps the ray parameter, so times along
  // it are distances along the world ray.
  const Vec3 o = TransformPoint(to_object, origin);
  const Vec3 p = TransformPoint(to_object, origin + direction);
  const openvdb::Vec3d index_origin = grid.transform().worldToIndex(openvdb::Vec3d(o.x, o.y, o.z));
  const openvdb::Vec3d index_end = grid.transform().worldToIndex(openvdb::Vec3d(p.x, p.y, p.z));
  const openvdb::Vec3d index_direction = index_end - index_origin;
  const double speed = index_direction.length();  // voxels per world unit
  if (!(speed > 0.0)) return 1.0f;
  const double far = std::min<double>(t_max, 1e30 / speed);
  // The ray's times must be positive, also where it starts inside the grid's bounds.
  openvdb::math::Ray<double> ray(index_origin, index_direction, 1e-9, far);
  auto intersector = volume.grid->intersector();
  if (!intersector.setIndexRay(ray)) return 1.0f;
  // Bucket threads sample the grid at once; an accessor of one call need not be registered
  // with the tree (registering goes through the tree's shared accessor table).
  const auto accessor = grid.getConstUnsafeAccessor();
  // Half a voxel per step; a long ray through a big grid stops adding after 4096 steps.
  const double step = 0.5 / speed;
  double depth = 0.0, t0 = 0.0, t1 = 0.0;
  int steps = 0;
  while (steps < 4096 && intersector.march(t0, t1)) {
    t0 = std::max(t0, 0.0);
    t1 = std::min(t1, far);
    for (double t = t0 + 0.5 * step; t < t1 && steps < 4096; t += step, ++steps) {
      const float density = openvdb::tools::BoxSampler::sample(accessor, ray(t));
      depth += static_cast<double>(std::max(density, 0.0f)) * std::min(step, t1 - t + 0.5 * step);
    }
  }
  return static_cast<float>(std::exp(-depth * static_cast<double>(volume.density)));
}

}  // namespace ox::raycast
