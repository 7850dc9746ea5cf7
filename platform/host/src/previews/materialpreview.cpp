// Material-preview values and the material-preview library that reads and writes them.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "c4d_materialpreview.h"
#include "c4d_materialpreview_library.h"
#include "maxon/materialpreviewtypes.h"
#include "host_testing_materials.h"
#include "host_testing_swatch.h"
#include "elements/registry_internal.h"

namespace {

// Holds the accessors of the material-preview settings, the handler of their data type and the
// scene menu. Each getter and setter first checks one availability flag shared by the process and
// answers false, leaving its target alone, while the flag is off. Swatch sizes live outside the
// values in a map guarded by a mutex, which the handler keeps in step as values are allocated,
// copied and freed. The menu and the translation of its ids rely on the same built-in table and
// sorted list of user scenes.
std::atomic<bool>& LibraryAvailable() {
  static std::atomic<bool> available{true};
  return available;
}

// On failure the output keeps the caller's value, so callers either initialise it or check the
// answer.
template <typename T>
Bool Get(const T& stored, T& out) {
  if (!LibraryAvailable()) return false;
  out = stored;
  return true;
}

template <typename T>
Bool Set(T& stored, const T& value) {
  if (!LibraryAvailable()) return false;
  stored = value;
  return true;
}

Bool GetPair(const Float64 (&stored)[2], Float64& a, Float64& b) {
  if (!LibraryAvailable()) return false;
  a = stored[0];
  b = stored[1];
  return true;
}

Bool SetPair(Float64 (&stored)[2], Float64 a, Float64 b) {
  if (!LibraryAvailable()) return false;
  stored[0] = a;
  stored[1] = b;
  return true;
}

// The swatch size of each preview-data value lives beside the value (keyed by its address):
// the handler gives a new value the default and carries it along with every copy.
constexpr Int32 kDefaultPreviewSize = 2000;

struct PreviewSizes {
  std::mutex mutex;
  std::map<const MaterialPreviewData*, Int32> sizes;
};

PreviewSizes& Sizes() {
  static PreviewSizes sizes;
  return sizes;
}

// No entry means the default size, so a value whose size was never set needs no row in the table.
Int32 SizeOf(const MaterialPreviewData* data) {
  PreviewSizes& table = Sizes();
  const std::lock_guard lock(table.mutex);
  const auto found = table.sizes.find(data);
  return found == table.sizes.end() ? kDefaultPreviewSize : found->second;
}

void SetSizeOf(const MaterialPreviewData* data, Int32 size) {
  PreviewSizes& table = Sizes();
  const std::lock_guard lock(table.mutex);
  // Storing the default removes the row: setting 512 adds one, and setting 2000 afterwards erases
  // it. The table thus holds only sizes that differ from the default.
  if (size == kDefaultPreviewSize)
    table.sizes.erase(data);
  else
    table.sizes[data] = size;
}

// Ties each size to the lifetime of its value. Since the key is an address, and memory can be
// reused, the row has to be cleared when a value is made and when it goes.
class MaterialPreviewDataHandler : public SimpleCustomDataTypeHandler<MaterialPreviewData> {
public:
  CustomDataType* Alloc() const override {
    CustomDataType* data = SimpleCustomDataTypeHandler<MaterialPreviewData>::Alloc();
    SetSizeOf(static_cast<MaterialPreviewData*>(data), kDefaultPreviewSize);
    return data;
  }
  void Free(CustomDataType* data) const override {
    // Erased before the memory is released. Afterwards another thread could be given the same
    // address, and a late erase would drop the size of its new value.
    SetSizeOf(static_cast<MaterialPreviewData*>(data), kDefaultPreviewSize);
    SimpleCustomDataTypeHandler<MaterialPreviewData>::Free(data);
  }
  Bool Copy(const CustomDataType* s, CustomDataType* d) const override {
    SimpleCustomDataTypeHandler<MaterialPreviewData>::Copy(s, d);
    // SizeOf has released the table's mutex by the time SetSizeOf locks it, so the nested call
    // does not deadlock. A default-sized source clears any size the target had.
    SetSizeOf(static_cast<MaterialPreviewData*>(d), SizeOf(static_cast<const MaterialPreviewData*>(s)));
    return true;
  }
  Int32 Compare(const CustomDataType* a, const CustomDataType* b) const override {
    // Differing sizes answer 1 in either argument order, so this result means "not equal" and
    // gives no ordering.
    if (SizeOf(static_cast<const MaterialPreviewData*>(a)) != SizeOf(static_cast<const MaterialPreviewData*>(b)))
      return 1;
    return SimpleCustomDataTypeHandler<MaterialPreviewData>::Compare(a, b);
  }
};

struct BuiltinScene {
  Int32 type;
  const char* name;
};
// The library's built-in scenes, each the shape its preview type names.
constexpr BuiltinScene kBuiltinScenes[] = {{maxon::MatPreviewCube, "Cube"},
                                           {maxon::MatPreviewPlane, "Plane"},
                                           {maxon::MatPreviewCylinder, "Cylinder"},
                                           {maxon::MatPreviewTorus, "Torus"}};

// The user scenes: the scene files of the preview-scene folder, in name order.
std::vector<std::string> UserScenes() {
  std::vector<std::string> names;
  const std::string folder = hosttest::PreviewSceneFolder();
  std::error_code error;
  // Without a scene folder, or with one that is not a directory, there are no user scenes and the
  // menu shows the built-in ones alone.
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  // The directory iterator promises no order, and a user scene's id is its position in this list,
  // so the menu and the translation need the same sorting.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The size is found by the address of the object passed in, so callers should pass the stored
// value itself.
Bool MaterialPreviewGetPreviewSize(const MaterialPreviewData& data, Int32& size) {
  if (!LibraryAvailable()) return false;
  size = SizeOf(&data);
  return true;
}

Bool MaterialPreviewSetPreviewSize(MaterialPreviewData& data, Int32 size) {
  if (!LibraryAvailable()) return false;
  SetSizeOf(&data, size);
  return true;
}

// Built-in scenes get the base id plus their preview type, user scenes the first user id plus
// their position. The three unnamed arguments have no effect.
Bool MaterialPreviewGetSceneMenu(BaseContainer& menu, Bool, Bool, Int32) {
  if (!LibraryAvailable()) return false;
  for (const BuiltinScene& scene : kBuiltinScenes) menu.SetString(MATPREVIEW_SCENE_ID_BASE + scene.type, String(scene.name));
  const std::vector<std::string> scenes = UserScenes();
  for (size_t i = 0; i < scenes.size(); ++i)
    menu.SetString(MATPREVIEW_FIRST_USER_SCENE_ID + static_cast<Int32>(i), String(scenes[i].c_str()));
  return true;
}

// The reverse of the scene menu's numbering. User scenes are listed again from the folder, so an
// id stays valid only while the folder's scene files are unchanged. With "Brick" and "Wood" there,
// the first user id plus 1 gives "Wood" and plus 2 answers false, with both outputs left alone.
Bool MaterialPreviewTranslateSceneId(Int32 id, Int32& previewType, String& sceneName) {
  if (!LibraryAvailable()) return false;
  // Ids from here up are treated purely as user scenes, which also keeps the subtraction below
  // from going negative before the cast.
  if (id >= MATPREVIEW_FIRST_USER_SCENE_ID) {
    const std::vector<std::string> scenes = UserScenes();
    const size_t index = static_cast<size_t>(id - MATPREVIEW_FIRST_USER_SCENE_ID);
    if (index >= scenes.size()) return false;
    previewType = maxon::MatPreviewUser;
    sceneName = String(scenes[index].c_str());
    return true;
  }
  for (const BuiltinScene& scene : kBuiltinScenes)
    if (id == MATPREVIEW_SCENE_ID_BASE + scene.type) {
      previewType = scene.type;
      sceneName = String(scene.name);
      return true;
    }
  return false;
}

Bool MaterialPreviewData::GetObjectRotation(Float64& h, Float64& p) const { return GetPair(_objectRotation, h, p); }
Bool MaterialPreviewData::SetObjectRotation(Float64 h, Float64 p) { return SetPair(_objectRotation, h, p); }
Bool MaterialPreviewData::GetLightRotation(Float64& h, Float64& p) const { return GetPair(_lightRotation, h, p); }
Bool MaterialPreviewData::SetLightRotation(Float64 h, Float64 p) { return SetPair(_lightRotation, h, p); }
Bool MaterialPreviewData::GetCameraOffset(Float64& x, Float64& y) const { return GetPair(_cameraOffset, x, y); }
Bool MaterialPreviewData::SetCameraOffset(Float64 x, Float64 y) { return SetPair(_cameraOffset, x, y); }
Bool MaterialPreviewData::GetRotationMatrix(Matrix& rotation) const {
  // Also false until a matrix has been set, so callers can tell "no rotation stored" from a stored
  // identity matrix.
  if (!LibraryAvailable() || !_hasRotation) return false;
  rotation = _rotation;
  return true;
}
Bool MaterialPreviewData::SetRotationMatrix(const Matrix& rotation) {
  if (!LibraryAvailable()) return false;
  _rotation = rotation;
  _hasRotation = true;
  return true;
}
Bool MaterialPreviewData::GetPreviewType(Int32& type) const { return Get(_previewType, type); }
Bool MaterialPreviewData::SetPreviewType(Int32 type) { return Set(_previewType, type); }
Bool MaterialPreviewData::GetZoom(Float64& zoom) const { return Get(_zoom, zoom); }
Bool MaterialPreviewData::SetZoom(Float64 zoom) { return Set(_zoom, zoom); }
Bool MaterialPreviewData::GetAnimated(Bool& animated) const { return Get(_animated, animated); }
Bool MaterialPreviewData::SetAnimated(Bool animated) { return Set(_animated, animated); }
Bool MaterialPreviewData::GetFrameRate(Int32& fps) const { return Get(_frameRate, fps); }
Bool MaterialPreviewData::SetFrameRate(Int32 fps) { return Set(_frameRate, fps); }
Bool MaterialPreviewData::GetQuality(Int32& quality) const { return Get(_quality, quality); }
Bool MaterialPreviewData::SetQuality(Int32 quality) { return Set(_quality, quality); }
Bool MaterialPreviewData::GetBackground(Bool& background) const { return Get(_background, background); }
Bool MaterialPreviewData::SetBackground(Bool background) { return Set(_background, background); }
Bool MaterialPreviewData::GetUserScene(String& name) const { return Get(_userScene, name); }
Bool MaterialPreviewData::SetUserScene(const String& name) { return Set(_userScene, name); }
Bool MaterialPreviewData::GetUpdateMode(Int32& mode) const { return Get(_updateMode, mode); }
Bool MaterialPreviewData::SetUpdateMode(Int32 mode) { return Set(_updateMode, mode); }

// Floats are compared exactly. The matrix counts only if both values have one, so leftover
// contents without the flag make no difference. The swatch size is not part of this comparison;
// the handler's Compare checks it separately.
Bool operator==(const MaterialPreviewData& a, const MaterialPreviewData& b) {
  return a._objectRotation[0] == b._objectRotation[0] && a._objectRotation[1] == b._objectRotation[1] &&
         a._lightRotation[0] == b._lightRotation[0] && a._lightRotation[1] == b._lightRotation[1] &&
         a._cameraOffset[0] == b._cameraOffset[0] && a._cameraOffset[1] == b._cameraOffset[1] &&
         a._hasRotation == b._hasRotation && (!a._hasRotation || a._rotation == b._rotation) && a._previewType == b._previewType &&
         a._zoom == b._zoom && a._animated == b._animated && a._frameRate == b._frameRate && a._quality == b._quality &&
         a._background == b._background && a._userScene == b._userScene && a._updateMode == b._updateMode;
}

namespace host_registry {
void RegisterMaterialPreviewDataType() {
  // One handler serves every value of the type; it needs no members of its own because the sizes
  // are in the shared table.
  RegisterCustomDataTypeHandler(CUSTOMDATATYPE_MATPREVIEW, std::make_shared<MaterialPreviewDataHandler>());
}
}  // namespace host_registry

namespace host_testing {
// Switches the accessors and the scene menu on or off at once. The handler does not look at the
// flag, so copying and freeing values keep the size table right even while the library is off.
void SetMaterialPreviewLibraryAvailable(bool available) { LibraryAvailable() = available; }
}  // namespace host_testing
