#include "raycast_volume.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <sstream>
#include <utility>

#include <openvdb/io/File.h>
#include <openvdb/io/Stream.h>
#include <openvdb/openvdb.h>
#include <openvdb/tools/Interpolation.h>
#include <openvdb/tools/RayIntersector.h>
#include <tbb/global_control.h>

namespace ox::raycast {

class VoxelGrid {
 public:
  explicit VoxelGrid(openvdb::FloatGrid::ConstPtr grid) : grid_(std::move(grid)), intersector_(std::in_place, *grid_) {}
  // The trees free their nodes through the library's worker threads unless told otherwise:
  // they go on the calling thread alone, as they were read.
  ~VoxelGrid() {
    const tbb::global_control serial(tbb::global_control::max_allowed_parallelism, 1);
    intersector_.reset();
    grid_.reset();
  }
  VoxelGrid(const VoxelGrid&) = delete;
  VoxelGrid& operator=(const VoxelGrid&) = delete;
  const openvdb::FloatGrid& grid() const { return *grid_; }
  // Each ray marches with its own copy; copies share the grid's active topology.
  const openvdb::tools::VolumeRayIntersector<openvdb::FloatGrid>& intersector() const { return *intersector_; }

 private:
  openvdb::FloatGrid::ConstPtr grid_;
  std::optional<openvdb::tools::VolumeRayIntersector<openvdb::FloatGrid>> intersector_;
};

namespace {

// A grid to draw or sample: linear and holding voxels (the ray intersector refuses an
// empty grid).
std::shared_ptr<const VoxelGrid> Usable(openvdb::FloatGrid::ConstPtr grid) {
  if (!grid || !grid->transform().isLinear() || grid->empty()) return nullptr;
  return std::make_shared<const VoxelGrid>(std::move(grid));
}

// The components of a vector grid as float grids of its transform (an empty component:
// null).
std::vector<std::shared_ptr<const VoxelGrid>> Components(const openvdb::Vec3SGrid& vectors) {
  std::array<openvdb::FloatGrid::Ptr, 3> parts;
  for (auto& part : parts) {
    part = openvdb::FloatGrid::create(0.0f);
    part->setTransform(vectors.transform().copy());
  }
  std::array<openvdb::FloatGrid::Accessor, 3> accessors{parts[0]->getAccessor(), parts[1]->getAccessor(),
                                                         parts[2]->getAccessor()};
  for (auto it = vectors.cbeginValueOn(); it; ++it) {
    if (!it.isVoxelValue()) continue;
    const openvdb::Vec3s value = *it;
    for (int c = 0; c < 3; ++c)
      if (value[c] != 0.0f) accessors[static_cast<std::size_t>(c)].setValue(it.getCoord(), value[c]);
  }
  return {Usable(parts[0]), Usable(parts[1]), Usable(parts[2])};
}

// The names of the grids a volume may draw, in the order they are tried: those asked for, else
// "density" and then every grid of the file.
std::vector<std::string> GridsToTry(const std::vector<std::string>& asked, const std::vector<std::string>& present) {
  if (!asked.empty()) return asked;
  std::vector<std::string> wanted{"density"};
  wanted.insert(wanted.end(), present.begin(), present.end());
  return wanted;
}

std::vector<std::shared_ptr<const VoxelGrid>> ChannelOf(const openvdb::GridBase::Ptr& base) {
  if (auto floats = openvdb::gridPtrCast<openvdb::FloatGrid>(base)) {
    if (auto grid = Usable(floats)) return {grid};
    return {};
  }
  if (auto vectors = openvdb::gridPtrCast<openvdb::Vec3SGrid>(base))
    if (vectors->transform().isLinear()) return Components(*vectors);
  return {};
}

}  // namespace

std::shared_ptr<const VoxelGrid> LoadVoxelGrid(const std::string& path, const std::vector<std::string>& grid_names,
                                               std::string& error) {
  // Reading and preparing one grid is small work: it runs on the calling thread alone, not
  // on the library's worker threads beside the render.
  const tbb::global_control serial(tbb::global_control::max_allowed_parallelism, 1);
  openvdb::initialize();
  try {
    openvdb::io::File file(path);
    file.open(false);
    std::vector<std::string> present;
    for (auto it = file.beginName(); it != file.endName(); ++it) present.push_back(it.gridName());
    for (const std::string& name : GridsToTry(grid_names, present)) {
      if (!file.hasGrid(name)) continue;
      // An empty grid is passed over, as the bytes' reader does: the ray intersector refuses it.
      if (auto grid = Usable(openvdb::gridPtrCast<openvdb::FloatGrid>(file.readGrid(name)))) return grid;
    }
    error = "has no float grid to draw";
  } catch (const std::exception& e) {
    error = std::string("cannot be read: ") + e.what();
  }
  return nullptr;
}

std::shared_ptr<const VoxelGrid> LoadVoxelGridFromBytes(const std::string& bytes, const std::vector<std::string>& grid_names,
                                                        std::string& error) {
  const tbb::global_control serial(tbb::global_control::max_allowed_parallelism, 1);
  openvdb::initialize();
  try {
    std::istringstream in(bytes, std::ios::binary);
    openvdb::io::Stream stream(in, false);
    const openvdb::GridPtrVecPtr grids = stream.getGrids();
    std::vector<std::string> present;
    for (const openvdb::GridBase::Ptr& grid : *grids) present.push_back(grid->getName());
    for (const std::string& name : GridsToTry(grid_names, present))
      for (const openvdb::GridBase::Ptr& base : *grids)
        if (base->getName() == name)
          if (auto grid = Usable(openvdb::gridPtrCast<openvdb::FloatGrid>(base))) return grid;
    error = "has no float grid to draw";
  } catch (const std::exception& e) {
    error = std::string("cannot be read: ") + e.what();
  }
  return nullptr;
}

std::shared_ptr<const VoxelGrid> MakeVoxelGrid(int nx, int ny, int nz, Vec3 min, Vec3 max, const std::vector<float>& values) {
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
  return std::make_shared<const VoxelGrid>(grid);
}

std::vector<std::shared_ptr<const VoxelGrid>> LoadChannel(const std::string& path, const std::string& bytes,
                                                          const std::string& name) {
  if (name.empty()) return {};
  const tbb::global_control serial(tbb::global_control::max_allowed_parallelism, 1);
  openvdb::initialize();
  try {
    if (!bytes.empty()) {
      std::istringstream in(bytes, std::ios::binary);
      openvdb::io::Stream stream(in, false);
      for (const openvdb::GridBase::Ptr& grid : *stream.getGrids())
        if (grid->getName() == name) return ChannelOf(grid);
      return {};
    }
    openvdb::io::File file(path);
    file.open(false);
    if (!file.hasGrid(name)) return {};
    return ChannelOf(file.readGrid(name));
  } catch (const std::exception&) {
    return {};  // the density's own read says what is wrong with the file
  }
}

namespace {

float SampleAt(const VoxelGrid* channel, const openvdb::Vec3d& object) {
  if (!channel) return 0.0f;
  const openvdb::FloatGrid& grid = channel->grid();
  const auto accessor = grid.getConstUnsafeAccessor();
  return openvdb::tools::BoxSampler::sample(accessor, grid.transform().worldToIndex(object));
}

}  // namespace

void MarchVolume(const Volume& volume, Vec3 origin, Vec3 direction, float t_max,
                 const std::function<bool(const VolumePoint&, float, float)>& visit) {
  if (!volume.grid || !(t_max > 0.0f)) return;
  Mat4 to_object;
  if (!Invert(volume.to_world, to_object)) return;
  const openvdb::FloatGrid& grid = volume.grid->grid();
  // The ray in the grid's index space; an affine map keeps the ray parameter, so times along
  // it are distances along the world ray.
  const Vec3 o = TransformPoint(to_object, origin);
  const Vec3 p = TransformPoint(to_object, origin + direction);
  const openvdb::Vec3d index_origin = grid.transform().worldToIndex(openvdb::Vec3d(o.x, o.y, o.z));
  const openvdb::Vec3d index_end = grid.transform().worldToIndex(openvdb::Vec3d(p.x, p.y, p.z));
  const openvdb::Vec3d index_direction = index_end - index_origin;
  const double speed = index_direction.length();  // voxels per world unit
  if (!(speed > 0.0)) return;
  const double far = std::min<double>(t_max, 1e30 / speed);
  // The ray's times must be positive, also where it starts inside the grid's bounds.
  openvdb::math::Ray<double> ray(index_origin, index_direction, 1e-9, far);
  auto intersector = volume.grid->intersector();
  if (!intersector.setIndexRay(ray)) return;
  // Bucket threads sample the grids at once; an accessor of one call need not be registered
  // with the tree (registering goes through the tree's shared accessor table).
  const auto accessor = grid.getConstUnsafeAccessor();
  const bool colour = volume.has_scatter_color;
  // Half a voxel per step; a long ray through a big grid stops after kMaxSteps.
  constexpr int kMaxSteps = 4096;
  const double step = 0.5 / speed;
  double t0 = 0.0, t1 = 0.0;
  int steps = 0;
  VolumePoint point;
  while (steps < kMaxSteps && intersector.march(t0, t1)) {
    t0 = std::max(t0, 0.0);
    t1 = std::min(t1, far);
    for (double t = t0 + 0.5 * step; t < t1 && steps < kMaxSteps; t += step, ++steps) {
      const openvdb::Vec3d index = ray(t);
      point.density = std::max(openvdb::tools::BoxSampler::sample(accessor, index), 0.0f);
      point.position = origin + direction * static_cast<float>(t);
      if (volume.emission || volume.temperature || colour) {
        const openvdb::Vec3d object = grid.transform().indexToWorld(index);
        point.emission = SampleAt(volume.emission.get(), object);
        point.temperature = SampleAt(volume.temperature.get(), object);
        if (colour)
          point.scatter_color = {std::max(SampleAt(volume.scatter_color[0].get(), object), 0.0f),
                                 std::max(SampleAt(volume.scatter_color[1].get(), object), 0.0f),
                                 std::max(SampleAt(volume.scatter_color[2].get(), object), 0.0f)};
      }
      const double length = std::min(step, t1 - t + 0.5 * step);
      if (!visit(point, static_cast<float>(t), static_cast<float>(length))) return;
    }
  }
}

Vec3 BlackbodyColour(float kelvin) {
  // The Planckian locus in CIE 1960 (u, v) (Krystek's fit), to xy, to XYZ of Y = 1, to
  // linear Rec. 709.
  const double t = std::clamp(static_cast<double>(kelvin), 1000.0, 15000.0);
  const double u = (0.860117757 + 1.54118254e-4 * t + 1.28641212e-7 * t * t) / (1.0 + 8.42420235e-4 * t + 7.08145163e-7 * t * t);
  const double v = (0.317398726 + 4.22806245e-5 * t + 4.20481691e-8 * t * t) / (1.0 - 2.89741816e-5 * t + 1.61456053e-7 * t * t);
  const double d = 2.0 * u - 8.0 * v + 4.0;
  const double x = 3.0 * u / d, y = 2.0 * v / d;
  const Vec3 linear = XyzToRgb({static_cast<float>(x / y), 1.0f, static_cast<float>((1.0 - x - y) / y)});
  const Vec3 rgb{std::max(linear.x, 0.0f), std::max(linear.y, 0.0f), std::max(linear.z, 0.0f)};
  // Clipping the negative blue of low temperatures raised nothing; what was lost of the
  // luminance is given back.
  const float luminance = Luminance(rgb);
  return luminance > 0.0f ? rgb * (1.0f / luminance) : rgb;
}

Vec3 VolumeEmission(const VolumeShading& shading, const VolumePoint& point) {
  switch (shading.emission_mode) {
    case VolumeShading::Emission::None:
      return {};
    case VolumeShading::Emission::Channel:
      return shading.emission_color * (shading.emission * std::max(point.emission, 0.0f));
    case VolumeShading::Emission::Density:
      return shading.emission_color * (shading.emission * std::max(point.emission, 0.0f) * point.density * shading.density);
    case VolumeShading::Emission::Blackbody: {
      const float relative = std::max(point.temperature, 0.0f) * shading.temperature;  // T / blackbody_kelvin
      const float kelvin = relative * shading.blackbody_kelvin;
      // Below about 800 K a blackbody gives no light the eye sees; it comes in by 1000 K.
      const float visible = std::clamp((kelvin - 800.0f) / 200.0f, 0.0f, 1.0f);
      if (!(visible > 0.0f)) return {};
      return BlackbodyColour(kelvin) * (shading.blackbody_intensity * relative * visible * visible * (3.0f - 2.0f * visible));
    }
  }
  return {};
}

}  // namespace ox::raycast
