/*
 * Turns an image file into a shader that renders can sample point by point. InitRender loads the
 * picture and notes the document's colour mode, Output reads single pixels from that state, and
 * FreeRender releases the picture. Init and free calls are counted under a mutex, while Output
 * takes no lock and so belongs between a render's InitRender and its FreeRender.
 */
#include "bitmap_shader_internal.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "c4d_basedocument.h"
#include "c4d_baseshader.h"
#include "c4d_bitmap.h"
#include "c4d_hosttypes.h"
#include "c4d_memory.h"
#include "base/srgb_internal.h"

namespace host_scene {
namespace {

class BitmapShaderData : public ShaderData {
public:
  static NodeData* Alloc() { return NewObjClear<BitmapShaderData>(); }
  void Free(GeListNode*) override { BaseBitmap::Free(_bitmap); }

  // Renders prepare a shader once each and may overlap: the picture stays until the last one
  // is done with it.
  INITRENDERRESULT InitRender(BaseShader* shader, const void* setUp) override {
    const std::lock_guard lock(_mutex);
    // Only the first of overlapping renders reads the file name and settings; the others share its
    // result. The count rises even if loading fails, so each InitRender needs its FreeRender.
    if (_prepared++ > 0) return INITRENDERRESULT_OK;
    const auto* irs = static_cast<const InitRenderStruct*>(setUp);
    const BaseDocument* doc = irs ? irs->doc : nullptr;
    _linear = true;
    if (doc)
      if (const BaseContainer* settings = const_cast<BaseDocument*>(doc)->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT))
        _linear = settings->GetInt32(DOCUMENT_LINEARWORKFLOW, 1) != 0;
    std::filesystem::path file(shader->GetDataInstance()->GetFilename(BITMAPSHADER_FILENAME).GetString().GetUtf8());
    if (file.empty()) return INITRENDERRESULT_OK;
    if (file.is_relative() && doc) file = std::filesystem::path(doc->GetDocumentPath().GetString().GetUtf8()) / file;
    _bitmap = BaseBitmap::Alloc();
    if (_bitmap && _bitmap->InitFromFile(Filename(file.string().c_str())) != IMAGERESULT_OK) BaseBitmap::Free(_bitmap);
    return INITRENDERRESULT_OK;  // a picture that cannot be read renders black, as an empty name does
  }

  void FreeRender(BaseShader*) override {
    const std::lock_guard lock(_mutex);
    // A call without a matching InitRender leaves the count at zero instead of making it negative.
    if (_prepared == 0 || --_prepared > 0) return;
    BaseBitmap::Free(_bitmap);
  }

  Vector Output(BaseShader*, ChannelData* cd) override {
    if (!_bitmap || !cd || _bitmap->GetBw() <= 0 || _bitmap->GetBh() <= 0) return Vector();
    const auto texel = [](Float at, Int32 size) {
      // Taking off the floor also wraps negative positions: -0.25 becomes 0.75, texel 3 in a
      // picture 4 wide.
      const Float wrapped = at - std::floor(at);
      // A tiny negative position can round to exactly 1.0 here, which would index one past the
      // last texel without the limit.
      return std::min(static_cast<Int32>(wrapped * size), size - 1);
    };
    Float32 r = 0, g = 0, b = 0;
    _bitmap->GetPixelFloat(texel(cd->p.x, _bitmap->GetBw()), texel(cd->p.y, _bitmap->GetBh()), &r, &g, &b);
    if (!_linear) return Vector(r, g, b);
    using host_srgb::SrgbToLinear;
    return Vector(SrgbToLinear<Float>(r), SrgbToLinear<Float>(g), SrgbToLinear<Float>(b));
  }

private:
  std::mutex _mutex;
  Int32 _prepared = 0;
  bool _linear = true;
  BaseBitmap* _bitmap = nullptr;
};

}  // namespace

DataAllocator* BitmapShaderAllocator() { return &BitmapShaderData::Alloc; }

}  // namespace host_scene
