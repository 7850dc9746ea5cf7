// Material-preview values and the material-preview library that reads and writes them.
#include <atomic>
#include <memory>
#include "c4d_materialpreview.h"
#include "host_testing_materials.h"

namespace {

// One switch for all preview data in the process. As a local static it exists from its first use,
// whatever the order in which other statics are initialised, and being atomic it can be flipped
// while other threads read it.
std::atomic<bool>& LibraryAvailable() {
  static std::atomic<bool> available{true};
  return available;
}

template <typename T>
Bool Get(const T& stored, T& out) {
  // On failure out keeps the caller's value, so the result has to be checked before out is used.
  if (!LibraryAvailable()) return false;
  out = stored;
  return true;
}

template <typename T>
Bool Set(T& stored, const T& value) {
  // A refused write leaves the stored value as it was, and it can be read again once the library
  // is available.
  if (!LibraryAvailable()) return false;
  stored = value;
  return true;
}

// Taking the array by reference fixes its size at two, so a field of another length does not
// compile.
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

}  // namespace

// The accessors only pass on the result of the helpers above. Values are stored as given, without
// a range check: SetFrameRate(0) returns true and GetFrameRate then gives 0.
Bool MaterialPreviewData::GetObjectRotation(Float64& h, Float64& p) const { return GetPair(_objectRotation, h, p); }
Bool MaterialPreviewData::SetObjectRotation(Float64 h, Float64 p) { return SetPair(_objectRotation, h, p); }
Bool MaterialPreviewData::GetLightRotation(Float64& h, Float64& p) const { return GetPair(_lightRotation, h, p); }
Bool MaterialPreviewData::SetLightRotation(Float64 h, Float64 p) { return SetPair(_lightRotation, h, p); }
Bool MaterialPreviewData::GetCameraOffset(Float64& x, Float64& y) const { return GetPair(_cameraOffset, x, y); }
Bool MaterialPreviewData::SetCameraOffset(Float64 x, Float64 y) { return SetPair(_cameraOffset, x, y); }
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

// Compares the fields directly, so it works even while the library is unavailable and the getters
// fail. Floating-point values must match exactly: a zoom of 0.1 + 0.2 differs from 0.3. A field
// added to the class has to be added here too, or changes to it go unnoticed.
Bool operator==(const MaterialPreviewData& a, const MaterialPreviewData& b) {
  return a._objectRotation[0] == b._objectRotation[0] && a._objectRotation[1] == b._objectRotation[1] &&
         a._lightRotation[0] == b._lightRotation[0] && a._lightRotation[1] == b._lightRotation[1] &&
         a._cameraOffset[0] == b._cameraOffset[0] && a._cameraOffset[1] == b._cameraOffset[1] && a._previewType == b._previewType &&
         a._zoom == b._zoom && a._animated == b._animated && a._frameRate == b._frameRate && a._quality == b._quality &&
         a._background == b._background && a._userScene == b._userScene && a._updateMode == b._updateMode;
}

namespace host_registry {
// Has to run before values of this type are handled through the custom data type registry, which
// finds the handler by this id.
void RegisterMaterialPreviewDataType() {
  RegisterCustomDataTypeHandler(CUSTOMDATATYPE_MATPREVIEW, std::make_shared<SimpleCustomDataTypeHandler<MaterialPreviewData>>());
}
}  // namespace host_registry

namespace host_testing {
// Affects every MaterialPreviewData at once, including existing ones, but keeps their contents:
// after false and then true, the getters return the same values as before.
void SetMaterialPreviewLibraryAvailable(bool available) { LibraryAvailable() = available; }
}  // namespace host_testing
