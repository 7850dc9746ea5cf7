/*
 * Reads a container's placement, cache folder, shown frame and shading settings on demand, and
 * offers these readers as function pointers at fixed byte offsets in one static table.
 * InstallLibrary hands the table to the host; a caller then passes the container and, for all but
 * the frame, the storage to fill. Each reader first asks IsContainer, and for anything else leaves
 * the storage as it was or returns 0.
 */
#include "library.h"

#include <algorithm>
#include <string>

#include "c4d.h"
#include "container.h"
#include "tfd_api.h"
#include "turbulencefd_ids.h"

namespace turbulencefd {
namespace {

// A text handed to a caller's text objects, which copy it.
class LibraryText : public tfd::api::String {
public:
  explicit LibraryText(std::string text) : _text(std::move(text)) {}
  void release() override { delete this; }
  const char* data() const override { return _text.c_str(); }
  std::size_t length() const override { return _text.size(); }
  void assign(const tfd::api::String* other) override {
    // Assigning a text to itself changes nothing. A source whose data is null counts as length 0,
    // since std::string::assign must not be given a null pointer.
    if (other && other != this) _text.assign(other->data() ? other->data() : "", other->data() ? other->length() : 0);
  }

private:
  std::string _text;
};

void Assign(tfd::api::String* target, const std::string& text) {
  if (!target) return;
  // The source lives on the stack for this call alone, so the target has to copy the characters
  // before it returns.
  const LibraryText source(text);
  target->assign(&source);
}

// The box's corners in the world, and the world-to-voxel transform whose voxel (0, 0, 0) is
// the box's lowest corner.
void GetContainerTransform(BaseObject* container, Matrix* voxelTransform, Vector* boundsMin, Vector* boundsMax) {
  if (!IsContainer(container)) return;
  const BaseContainer* data = container->GetDataInstance();
  const Vector half = data->GetVector(kDomainSize) * 0.5;
  const Float voxel = data->GetFloat(kVoxelSize);
  const Matrix mg = container->GetMg();
  Vector low(1e300, 1e300, 1e300), high(-1e300, -1e300, -1e300);
  // Bits 0, 1 and 2 of the corner number pick the sign along x, y and z, so corner 5 is (+x, -y,
  // +z). A rotated box can have its world extremes at any corner.
  for (int corner = 0; corner < 8; ++corner) {
    const Vector local((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y, (corner & 4) ? half.z : -half.z);
    const Vector world = mg * local;
    low = Vector(std::min(low.x, world.x), std::min(low.y, world.y), std::min(low.z, world.z));
    high = Vector(std::max(high.x, world.x), std::max(high.y, world.y), std::max(high.z, world.z));
  }
  if (boundsMin) *boundsMin = low;
  if (boundsMax) *boundsMax = high;
  // Read right to left: world to container axes, a shift by half the box, then division by the
  // voxel size. With size 100 and voxel 2, local x = -50 gives 0 and x = 50 gives 50. A voxel size
  // of zero or less leaves the transform unwritten.
  if (voxelTransform && voxel > 0.0)
    *voxelTransform = MatrixScale(Vector(1.0 / voxel, 1.0 / voxel, 1.0 / voxel)) * (MatrixMove(half) * ~mg);
}

void GetCacheBasePath(::String* path, BaseObject* container) {
  if (path && IsContainer(container)) *path = ::String(CacheFolder(container).c_str());
}

// Fields not set here keep what the caller put in the record, and Assign skips a null text object.
void GetShaderSettings(BaseObject* container, ShaderSettings* settings) {
  if (!settings || !IsContainer(container)) return;
  const BaseContainer* data = container->GetDataInstance();
  const BaseDocument* doc = container->GetDocument();
  settings->fps = doc ? doc->GetFps() : 24.0;
  settings->cameraStepSize = data->GetFloat(kCameraStepSize, 0.5);
  settings->shadowStepSize = data->GetFloat(kShadowStepSize, 0.5);
  settings->smokeThickness = static_cast<float>(data->GetFloat(kSmokeThickness, 1.0));
  settings->fireOpacity = static_cast<float>(data->GetFloat(kFireOpacity, 1.0));
  const std::string smoke = data->GetString(kSmokeChannel).GetUtf8();
  const std::string fire = data->GetString(kFireChannel).GetUtf8();
  Assign(settings->smokeColorChannelName, smoke);
  Assign(settings->smokeOpacityChannelName, smoke);
  Assign(settings->fireColorChannelName, fire);
  Assign(settings->fireOpacityChannelName, fire);
}

Int32 GetCacheFrame(BaseObject* container) { return IsContainer(container) ? CacheFrame(container) : 0; }

struct Table {
  C4DLibrary header;
  void (*getContainerTransform)(BaseObject*, Matrix*, Vector*, Vector*) = &GetContainerTransform;
  // Six pointers of 8 bytes fill offsets 16 to 63, which puts getCacheBasePath at 64.
  void* sharedObjects[6] = {};  // channel and shader objects for other uses, none here
  void (*getCacheBasePath)(::String*, BaseObject*) = &GetCacheBasePath;
  void (*getShaderSettings)(BaseObject*, ShaderSettings*) = &GetShaderSettings;
  Int32 (*getCacheFrame)(BaseObject*) = &GetCacheFrame;
};
static_assert(offsetof(Table, getContainerTransform) == 8);
static_assert(offsetof(Table, getCacheBasePath) == 64);
static_assert(offsetof(Table, getShaderSettings) == 72);
static_assert(offsetof(Table, getCacheFrame) == 80);

Table g_table;

}  // namespace

bool InstallLibrary() { return ::InstallLibrary(kLibraryId, &g_table.header, kInterfaceVersion, sizeof(g_table)); }

}  // namespace turbulencefd
