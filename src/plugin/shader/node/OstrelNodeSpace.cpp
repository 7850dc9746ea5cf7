#include "plugin/shader/node/OstrelNodeSpace.h"

#include "c4d_basedocument.h"
#include "c4d_documentload.h"
#include "c4d_file.h"
#include "c4d_general.h"
#include "c4d_thread.h"
#include "plugin/util/Logging.h"
#include "plugin/util/PluginFolders.h"

namespace {

maxon::Url IconUrl(const char* file) {
  const String path = GetIconFile(file).GetString();
  return path.GetUtf8().empty() ? maxon::Url() : maxon::Url(maxon::String(path));
}

// A scene name is a file name of the preview folder: no folder parts, no way out of it.
bool IsPlainSceneName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

Filename PreviewScenePath(const Filename& startup, const std::string& name) {
  return startup + Filename(String("library")) + Filename(String("materialpreview")) + Filename(String(name + ".c4d"));
}

}  // namespace

OstrelNodeSpace* OstrelNodeSpace::GetInstance() {
  static OstrelNodeSpace instance;
  return &instance;
}

void OstrelNodeSpace::RegisterNodeSystem() {
  _materialIcon = IconUrl("ostrel_material_icon.png");
  _shaderIcon = IconUrl("ostrel_shader_icon.png");
}

BaseDocument* OstrelNodeSpace::Answer(const CachedScene& scene, bool clone, Int32& error) const {
  error = scene.code;
  if (!scene.document || !clone) return scene.document;
  auto* copy = static_cast<BaseDocument*>(scene.document->GetClone(COPYFLAGS_DOCUMENT, nullptr));
  if (!copy) error = kPreviewSceneCloneFailed;
  return copy;
}

BaseDocument* OstrelNodeSpace::LoadPreviewSceneFile(const String& name, bool clone, Int32* error) {
  Int32 code = kPreviewSceneLoaded;
  BaseDocument* document = [&]() -> BaseDocument* {
    if (_loadingPreviewScene) return code = kPreviewSceneBusy, nullptr;
    const std::string key = name.GetUtf8();
    {
      std::lock_guard lock(_lock);
      if (const auto hit = _previewScenes.find(key); hit != _previewScenes.end()) return Answer(hit->second, clone, code);
    }
    if (!GeIsMainThread()) return code = kPreviewSceneNotMainThread, nullptr;
    if (!IsPlainSceneName(key)) {
      LogError("Material preview scene not found: %s", key.c_str());
      return code = kPreviewSceneNotFound, nullptr;
    }

    CachedScene scene;
    Filename path = PreviewScenePath(GeGetStartupPath(), key);
    if (!GeFExist(path)) path = PreviewScenePath(GeGetStartupWritePath(), key);
    if (!GeFExist(path)) {
      scene.code = kPreviewSceneNotFound;
      LogError("Material preview scene not found: %s", key.c_str());
    } else {
      // Loads run on the main thread only, one at a time; the cache stays readable meanwhile.
      maxon::String errorText;
      _loadingPreviewScene = true;
      scene.document = LoadDocument(path, SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, nullptr, &errorText);
      _loadingPreviewScene = false;
      if (!scene.document) {
        scene.code = kPreviewSceneLoadFailed;
        LogError("Failed to load material preview scene: %s", path.GetString().GetUtf8().c_str());
        if (errorText.IsPopulated()) LogError("  error: %s", errorText.GetCString());
      }
    }
    std::lock_guard lock(_lock);
    const CachedScene& cached = _previewScenes.emplace(key, scene).first->second;
    return Answer(cached, clone, code);
  }();
  if (error) *error = code;
  return document;
}

BaseDocument* OstrelNodeSpace::LoadPreviewScene(const String& name, bool clone) {
  return LoadPreviewSceneFile(name, clone, nullptr);
}

void OstrelNodeSpace::Free() {
  std::lock_guard lock(_lock);
  for (auto& [name, scene] : _previewScenes) BaseDocument::Free(scene.document);
  _previewScenes.clear();
}
