// The node space's run-time state: the icon locations of its nodes and the cache of the
// material-preview scenes ("<name>.c4d" in "library/materialpreview" of the host's startup
// folder, else of its startup-write folder). A scene is loaded once, on the host's main
// thread, and kept until Free; a request made while a scene is being loaded answers at once
// with code 4 instead of waiting, and a name that was not found or failed to load is cached
// without a document: later requests get null with code 0 and no message. Cached hits may be
// served from any thread.
//
// It also keeps what the module registers with the host (node templates, description
// databases), released last first when the module is freed (FreeNodeSpaceModule), and the
// node-system class object that every node template of the space captures.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "c4d.h"
#include "maxon/id.h"
#include "maxon/registration.h"
#include "maxon/result.h"
#include "maxon/url.h"

class OstrelNodeSystemClass;

// What the space registers with the host beside its nodes.
namespace NodeSpaceRegistrationIds {
inline const maxon::Id NODES_DATABASE("com.quandrel.ostrel.nodes");
inline const maxon::Id ENDNODES_DATABASE("com.quandrel.ostrel.endnodes");
inline const maxon::Id RESOURCE_DATABASE("com.quandrel.ostrel");
inline const maxon::Id CATEGORY_MATERIAL("com.quandrel.ostrel.category.material");
inline const maxon::Id CATEGORY_TEXTURE("com.quandrel.ostrel.category.texture");
inline const maxon::Id SHADER_PREVIEW_PROVIDER("com.quandrel.ostrel.shaderpreviewprovider");
inline const maxon::Id GRADIENT_PREVIEW_PROVIDER("com.quandrel.ostrel.gradientpreviewprovider");
inline const maxon::Id VIEWPORT_MATERIAL("com.quandrel.ostrel.viewportmaterial");
inline const maxon::Id IMPORT_ADAPTER("com.quandrel.ostrel.adapter");
}  // namespace NodeSpaceRegistrationIds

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
  // The one instance, made on first use; its destructor at exit calls nothing in the host:
  // registrations the module free did not release are left to the ending process.
  static OstrelNodeSpace* GetInstance();
  // Registers the node editor's eight commands (1059135 to 1059140, 1059166, 1059169; see
  // NodeEditorCommands.h), hidden from the plug-in menu; answers the last registration's result.
  static Bool RegisterCommands();

  // The module initialisation, run by the host before the plug-in starts: the node-system
  // class object, the material end node "com.quandrel.ostrel.material" with its description
  // database, the resource description database "com.quandrel.ostrel" and the node space
  // itself. The first failure is logged ("LoadResources failed") and returned; what was
  // registered before it stays. It registers the previews' component classes too, which sit
  // above the node space (they render its nodes), so it is defined with them
  // (shader/preview/MaterialEndNode.cpp).
  static maxon::Result<void> DescribeMaterialNode();

  const std::shared_ptr<const OstrelNodeSystemClass>& GetNodeSystemClass() const { return _nodeSystemClass; }
  void SetNodeSystemClass(std::shared_ptr<const OstrelNodeSystemClass> nodeSystemClass);
  // Keeps a registration until the module is freed.
  void AddRegistration(maxon::RegistrationHandle handle);
  maxon::Int GetRegistrationCount() const { return static_cast<maxon::Int>(_registrations.size()); }
  // Releases the registrations, last first, down to the first count kept.
  void ReleaseRegistrations(maxon::Int keep = 0);
  // The node space's own registration, replaced (the earlier one released first) by the
  // next initialisation.
  void SetNodeSpaceRegistration(maxon::RegistrationHandle handle);
  // Set once the resource description database is registered; the module free unregisters it.
  void SetResourceDatabaseRegistered() { _resourceDatabaseRegistered = true; }

  // Sets the icon locations of material and shader nodes ("ostrel_material_icon.png",
  // "ostrel_shader_icon.png" in the plug-in's icon folder; an icon that cannot be located
  // leaves its location empty) and registers the shader nodes (a failure is logged).
  void RegisterNodeSystem();
  // One node per visible renderer shader entry (deprecated ones marked, "composite" and
  // "thin_film" left out) and the "reference" node, in their menu categories, described
  // into the database "com.quandrel.ostrel.nodes", which is then registered. A shader whose
  // description fails is logged and left out; any other failure is logged ("Ostrel node
  // registration failed"), releases the nodes this pass registered and is returned.
  static maxon::Result<void> RegisterShaderNodes(const std::shared_ptr<const OstrelNodeSystemClass>& nodeSystemClass);
  const maxon::Url& GetMaterialIcon() const { return _materialIcon; }
  const maxon::Url& GetShaderIcon() const { return _shaderIcon; }

  // The cached document of the scene (loaded on first request), or with clone a copy the
  // caller owns. Null on failure, with the code in error (when given).
  BaseDocument* LoadPreviewSceneFile(const String& name, bool clone, Int32* error);
  BaseDocument* LoadPreviewScene(const String& name, bool clone);
  bool IsLoadingPreviewScene() const { return _loadingPreviewScene.load(); }
  // Frees the cached documents, empties the cache and drops the node-system class object.
  void Free();

private:
  friend void FreeNodeSpaceModule();
  OstrelNodeSpace() = default;
  ~OstrelNodeSpace();
  OstrelNodeSpace(const OstrelNodeSpace&) = delete;
  OstrelNodeSpace& operator=(const OstrelNodeSpace&) = delete;

  BaseDocument* Answer(BaseDocument* cached, bool clone, Int32& error) const;

  std::mutex _lock;
  // Scene name -> its document, owned; null when the scene could not be had.
  std::map<std::string, BaseDocument*> _previewScenes;
  std::atomic<bool> _loadingPreviewScene{false};
  maxon::Url _materialIcon;
  maxon::Url _shaderIcon;
  std::shared_ptr<const OstrelNodeSystemClass> _nodeSystemClass;
  // Released by the module free; what a module never freed leaves at exit is not released
  // (see the destructor).
  std::vector<maxon::RegistrationHandle> _registrations;
  maxon::RegistrationHandle _nodeSpaceRegistration;
  bool _resourceDatabaseRegistered = false;
};

// The module's free function: releases the node space's registration, unregisters the
// resource description database (a failure is logged and ends the free: the module's other
// registrations stay with the instance) and releases every registration of the module, last
// first.
void FreeNodeSpaceModule();
