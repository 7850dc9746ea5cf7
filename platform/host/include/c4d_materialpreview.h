// Material-preview values (custom data type 1011153): how a material's preview swatch is set
// up. Every setting is read and written through the host's material-preview library
// (1011152); while the library is unavailable the getters and setters fail.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_gedata.h"
#include "c4d_nodedata.h"
#include "c4d_string.h"

enum : Int32 {
  LIBRARY_MATERIALPREVIEW = 1011152,
  CUSTOMDATATYPE_MATPREVIEW = 1011153,
  MATERIAL_PREVIEW_SETTINGS = 520000000,  // a material's own preview settings (this type)
};

class MaterialPreviewData : public CustomDataType {
public:
  static MaterialPreviewData* Alloc() { return new MaterialPreviewData(); }
  static void Free(MaterialPreviewData*& data) { delete data; data = nullptr; }

  // Rotation of the preview object and of the preview light (heading, pitch, radians) and the
  // camera's offset in the swatch (x, y).
  Bool GetObjectRotation(Float64& heading, Float64& pitch) const;
  Bool SetObjectRotation(Float64 heading, Float64 pitch);
  Bool GetLightRotation(Float64& heading, Float64& pitch) const;
  Bool SetLightRotation(Float64 heading, Float64 pitch);
  Bool GetCameraOffset(Float64& x, Float64& y) const;
  Bool SetCameraOffset(Float64 x, Float64 y);
  // The preview object's rotation kept for the swatch: false while none was stored.
  Bool GetRotationMatrix(Matrix& rotation) const;
  Bool SetRotationMatrix(const Matrix& rotation);

  // The preview scene kind (maxon::MatPreview* of maxon/materialpreviewtypes.h).
  Bool GetPreviewType(Int32& type) const;
  Bool SetPreviewType(Int32 type);
  Bool GetZoom(Float64& zoom) const;
  Bool SetZoom(Float64 zoom);
  Bool GetAnimated(Bool& animated) const;
  Bool SetAnimated(Bool animated);
  Bool GetFrameRate(Int32& fps) const;
  Bool SetFrameRate(Int32 fps);
  Bool GetQuality(Int32& quality) const;
  Bool SetQuality(Int32 quality);
  Bool GetBackground(Bool& background) const;
  Bool SetBackground(Bool background);
  // The name of the user preview scene.
  Bool GetUserScene(String& name) const;
  Bool SetUserScene(const String& name);
  // When the swatch is rendered again (0 on every change, 1 on request).
  Bool GetUpdateMode(Int32& mode) const;
  Bool SetUpdateMode(Int32 mode);

  friend Bool operator==(const MaterialPreviewData& a, const MaterialPreviewData& b);

private:
  Float64 _objectRotation[2] = {0.0, 0.0};
  Float64 _lightRotation[2] = {0.0, 0.0};
  Float64 _cameraOffset[2] = {0.0, 0.0};
  Matrix _rotation;
  Bool _hasRotation = false;
  Int32 _previewType = 0;
  Float64 _zoom = 1.0;
  Bool _animated = false;
  Int32 _frameRate = 30;
  Int32 _quality = 0;
  Bool _background = true;
  String _userScene;
  Int32 _updateMode = 0;
};
// Declared outside the class too: a friend declaration alone leaves it hidden in the library.
Bool operator==(const MaterialPreviewData& a, const MaterialPreviewData& b);

class BaseBitmap;
class BaseDocument;
class BaseThread;

// The host's request for a material's preview swatch: the preview scene's document, the
// bitmap to render into and the host thread that renders it (test it for a stop). The
// renderer writes the result: RENDERRESULT_OK, RENDERRESULT_USERBREAK or RENDERRESULT_FAILED
// (c4d_render.h).
struct MaterialPreviewRenderRequest {
  BaseDocument* doc = nullptr;
  BaseBitmap* bitmap = nullptr;
  BaseThread* thread = nullptr;
  Int32 result = RENDERRESULT_OK;
};
#pragma GCC visibility pop
