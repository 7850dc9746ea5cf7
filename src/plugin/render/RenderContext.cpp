#include "plugin/render/RenderContext.h"

#include "plugin/util/HashName.h"

namespace {

constexpr Int32 kPreviewMaterialNameId = 9100100;

}  // namespace

BaseDocument* RenderContext::GetDocument() const { return _document ? _document : GetActiveDocument(); }

BaseContainer* RenderContext::GetVideoPostSettings() const {
  return _videoPost ? _videoPost->GetDataInstance() : nullptr;
}

bool RenderContext::IsGpuRender() const {
  if (_deviceOverride != -1) return _deviceOverride == 1;
  static const Int32 kRenderDevice = static_cast<Int32>(HashName("options.render_device"));
  const BaseContainer* settings = GetVideoPostSettings();
  return settings && settings->GetInt32(kRenderDevice) == 1;
}

String RenderContext::GetRenderKindName() const {
  switch (_renderKind) {
    case kPictureViewer: return String("Picture Viewer");
    case kViewport: return String("viewport");
    case kMaterialPreview:
    case kNodeMaterialPreview: {
      String name("material preview render");
      const BaseDocument* doc = _document ? _document : GetActiveDocument();
      const BaseContainer* data = doc ? doc->GetDataInstance() : nullptr;
      const String material = data ? data->GetString(kPreviewMaterialNameId) : String();
      if (material.IsPopulated()) name += String(" of '") + material + String("'");
      return name;
    }
    case kIpr: return String("IPR");
    case kSceneExport: return String("scene export");
    case kCommandLine: return String("command line render");
    case kFlushCaches: return String("flush caches");
    case kTeamRender: return String("Team Render");
    case kBakeTexture: return String("bake texture");
    case kMaterialXExport: return String("MaterialX export");
    case kBakeGeometry: return String("bake geometry");
    case kTestRender: return String("test render (IPR)");
    default: return String();
  }
}
