// The node space's run-time state: the icon locations of its nodes and the cache of the
// material-preview scenes ("<name>.c4d" in "library/materialpreview" of the host's startup
// folder, else of its startup-write folder). A scene is loaded once, on the host's main
// thread, and kept until Free; a request made while a scene is being loaded answers at once
// with code 4 instead of waiting, and a name that was not found or failed to load keeps its
// code for later requests. Cached hits may be served from any thread.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "c4d.h"
#include "maxon/url.h"

// Codes of LoadPreviewSceneFile.
enum : Int32 {
  kPreviewSceneLoaded = 0,
  kPreviewSceneLoadFailed = 1,
  kPreviewSceneNotFound = 2,  // also for a name that would leave the preview folder
  kPreviewSceneCloneFailed = 3,
  kPreviewSceneBusy = 4,      // another preview scene is being loaded
  kPreviewSceneNotMainThread = 5,
};

class OstrelNodeSpace {
public:
  // The one instance, made on first use; its destructor at exit calls nothing in the host.
  static OstrelNodeSpace* GetInstance();
  // Registers the node editor's eight commands (1059135 to 1059140, 1059166, 1059169; see
  // NodeEditorCommands.h), hidden from the plug-in menu; answers the last registration's result.
  static Bool RegisterCommands();

  // Sets the icon locations of material and shader nodes ("ostrel_material_icon.png",
  // "ostrel_shader_icon.png" in the plug-in's icon folder); an icon that cannot be located
  // leaves its location empty.
  void RegisterNodeSystem();
  const maxon::Url& GetMaterialIcon() const { return _materialIcon; }
  const maxon::Url& GetShaderIcon() const { return _shaderIcon; }

  // The cached document of the scene (loaded on first request), or with clone a copy the
  // caller owns. Null on failure, with the code in error (when given).
  BaseDocument* LoadPreviewSceneFile(const String& name, bool clone, Int32* error);
  BaseDocument* LoadPreviewScene(const String& name, bool clone);
  bool IsLoadingPreviewScene() const { return _loadingPreviewScene.load(); }
  // Frees the cached documents and empties the cache.
  void Free();

private:
  OstrelNodeSpace() = default;
  OstrelNodeSpace(const OstrelNodeSpace&) = delete;
  OstrelNodeSpace& operator=(const OstrelNodeSpace&) = delete;

  struct CachedScene {
    BaseDocument* document = nullptr;  // owned; null when the scene could not be had
    Int32 code = kPreviewSceneLoaded;
  };
  BaseDocument* Answer(const CachedScene& scene, bool clone, Int32& error) const;

  std::mutex _lock;
  std::map<std::string, CachedScene> _previewScenes;
  std::atomic<bool> _loadingPreviewScene{false};
  maxon::Url _materialIcon;
  maxon::Url _shaderIcon;
};
