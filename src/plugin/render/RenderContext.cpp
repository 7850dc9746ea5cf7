/*
 * Answers what the rest of the plugin asks about one render job, from the values set on it and
 * from fallbacks. The document falls back to the host's active one, and the device choice to the
 * video-post settings. FinishSetup turns document, settings and kind into the path resolver's
 * search folders and frame, so it has to run after those are set. Lookups return null or false
 * when their source is absent, and only the node-name counters are guarded by a lock.
 */
#include "plugin/render/RenderContext.h"

#include <string>
#include <vector>

#include "plugin/translators/TranslationGraph.h"
#include "plugin/util/HashName.h"
#include "plugin/util/NodeParameters.h"
#include "plugin/util/SearchPaths.h"

namespace {

constexpr Int32 kPreviewMaterialNameId = 9100100;
constexpr Int32 kMotionBlurSettingId = 1200;

}  // namespace

BaseDocument* RenderContext::GetDocument() const { return _document ? _document : GetActiveDocument(); }

BaseDocument* RenderContext::GetPreviewDocument() const {
  if (IsMaterialPreview())
    if (BaseDocument* active = GetActiveDocument()) return active;
  return GetDocument();
}

void RenderContext::FinishSetup() {
  BaseDocument* document = GetDocument();
  const BaseContainer* settings = GetVideoPostSettings();
  std::vector<std::string> textureFolders;
  // Texture folders come from the preview document, procedural folders from the job's own. The two
  // differ only in material previews, where the host's active document supplies the textures.
  CollectTextureSearchFolders(GetPreviewDocument(), settings, true, textureFolders);
  std::vector<std::string> proceduralFolders;
  CollectProceduralSearchFolders(document, settings, true, proceduralFolders);
  const std::int32_t frame = document ? document->GetTime().GetFrame(document->GetFps()) : 0;
  _pathResolver.InitWithFolders(document, _renderKind == kTeamRender, frame, textureFolders, proceduralFolders);
}

BaseContainer* RenderContext::GetVideoPostSettings() const {
  return _videoPost ? _videoPost->GetDataInstance() : nullptr;
}

bool RenderContext::IsGpuRender() const {
  // Any override but -1 decides alone: 0 forces the CPU even when the settings ask for the GPU.
  // Without settings the answer is CPU.
  if (_deviceOverride != -1) return _deviceOverride == 1;
  // Hashed once, on the first call that gets past the override.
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
    // kObjectMask has no case of its own, so it ends here with an empty name, as an unknown kind
    // does.
    default: return String();
  }
}

bool RenderContext::GetVideoPostSettingAt(Int32 id) const {
  const BaseContainer* settings = GetVideoPostSettings();
  return settings && settings->GetBool(id);
}

bool RenderContext::IsMotionBlurEnabledAt() const { return GetVideoPostSettingAt(kMotionBlurSettingId); }

BaseList2D* RenderContext::ResolveLink(Int32 id, BaseList2D* element) const {
  if (!element) return nullptr;
  const BaseContainer* data = GetNodeDataContainer(element);
  return data ? data->GetLink(id, element->GetDocument()) : nullptr;
}

AbstractTranslator* RenderContext::FindTranslator(const BaseList2D* element) const {
  return _translationGraph ? _translationGraph->FindByElement(element) : nullptr;
}

AbstractTranslator* RenderContext::FindGeometryTranslator(const OtNode* node) const {
  return _translationGraph ? _translationGraph->FindByNode(node) : nullptr;
}

std::string RenderContext::MakeUniqueName(const char* base) {
  const std::string name = base ? base : "";
  std::lock_guard lock(_nameMutex);
  // A base not seen before is inserted with count 0, so the increment gives 1 and the plain name.
  // Three requests for "mesh" return "mesh", "mesh_2" and "mesh_3". Lookup and increment stay
  // under one lock, otherwise two threads could read the same count and get equal names.
  uint32_t& count = _nodeNameCounters[name];
  if (++count == 1) return name;
  return name + "_" + std::to_string(count);
}

void RenderContext::ClearNodeNames() {
  std::lock_guard lock(_nameMutex);
  _nodeNameCounters.clear();
}
