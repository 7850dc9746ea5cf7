#include "plugin/shader/node/OstrelNodeSpace.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "c4d_basedocument.h"
#include "c4d_documentload.h"
#include "c4d_file.h"
#include "c4d_general.h"
#include "c4d_thread.h"
#include "maxon/datadescriptiondatabase.h"
#include "maxon/nodespaces.h"
#include "plugin/customgui/conversion/OstrelCustomGuiConversion.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/node/NodeCommandRegistration.h"
#include "plugin/shader/node/OstrelNodeSystemClass.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/files/PluginFolders.h"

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

// The scene's file in the first preview-scene folder that has it; empty when none does.
Filename FindPreviewSceneFile(const std::string& name) {
  for (const Filename& folder : GetPreviewSceneFolders()) {
    const Filename path = folder + Filename(String(name + ".c4d"));
    if (GeFExist(path)) return path;
  }
  return Filename();
}

// The node commands: one module initialisation per registration function, init only (the
// host keeps the commands until it ends).
const maxon::ModuleInitialization nodeCommandModules[] = {
    {kNodeCommandRegistrations[0], nullptr},  {kNodeCommandRegistrations[1], nullptr},
    {kNodeCommandRegistrations[2], nullptr},  {kNodeCommandRegistrations[3], nullptr},
    {kNodeCommandRegistrations[4], nullptr},  {kNodeCommandRegistrations[5], nullptr},
    {kNodeCommandRegistrations[6], nullptr},  {kNodeCommandRegistrations[7], nullptr},
    {kNodeCommandRegistrations[8], nullptr},  {kNodeCommandRegistrations[9], nullptr},
    {kNodeCommandRegistrations[10], nullptr}, {kNodeCommandRegistrations[11], nullptr},
    {kNodeCommandRegistrations[12], nullptr}, {kNodeCommandRegistrations[13], nullptr},
};
static_assert(std::size(nodeCommandModules) == std::size(kNodeCommandRegistrations));

// The module initialisation the host runs around the plug-in's life, after the one of the
// data types its descriptions write.
const maxon::ModuleInitialization nodeSpaceModule(NodeSpaceIds::NODESPACE.GetCString(), {kUiConversionsModuleId},
                                                  &OstrelNodeSpace::DescribeMaterialNode, &FreeNodeSpaceModule);

}  // namespace

OstrelNodeSpace* OstrelNodeSpace::GetInstance() {
  static OstrelNodeSpace instance;
  return &instance;
}

OstrelNodeSpace::~OstrelNodeSpace() {
  // Only a module that was never freed leaves registrations here. At process exit the host's
  // registries may be gone before this instance, so releasing them could reach destroyed
  // objects: they stay behind with the ending process instead.
  if (_registrations.empty() && !_nodeSpaceRegistration.IsRegistered()) return;
  _registrations.push_back(std::move(_nodeSpaceRegistration));
  (void)std::make_unique<std::vector<maxon::RegistrationHandle>>(std::move(_registrations)).release();
}

void OstrelNodeSpace::SetNodeSystemClass(std::shared_ptr<const OstrelNodeSystemClass> nodeSystemClass) {
  _nodeSystemClass = std::move(nodeSystemClass);
}

void OstrelNodeSpace::AddRegistration(maxon::RegistrationHandle handle) { _registrations.push_back(std::move(handle)); }

void OstrelNodeSpace::ReleaseRegistrations(maxon::Int keep) {
  while (static_cast<maxon::Int>(_registrations.size()) > std::max<maxon::Int>(keep, 0)) {
    _registrations.back().Release();
    _registrations.pop_back();
  }
}

void OstrelNodeSpace::SetNodeSpaceRegistration(maxon::RegistrationHandle handle) {
  _nodeSpaceRegistration = std::move(handle);  // the earlier registration is released first
}

void FreeNodeSpaceModule() {
  OstrelNodeSpace* nodeSpace = OstrelNodeSpace::GetInstance();
  nodeSpace->_nodeSpaceRegistration.Release();
  if (std::exchange(nodeSpace->_resourceDatabaseRegistered, false)) {
    // A database the host still holds may still be read through the registrations: they stay
    // with the instance rather than go under a live database.
    if (maxon::Result<void> unregistered = maxon::DataDescriptionDefinitionDatabaseInterface::UnregisterDatabase(
            NodeSpaceRegistrationIds::RESOURCE_DATABASE);
        !unregistered) {
      unregistered.GetError().DiagOutput();
      return;
    }
  }
  nodeSpace->ReleaseRegistrations();
}

void OstrelNodeSpace::RegisterNodeSystem() {
  _materialIcon = IconUrl("ostrel_material_icon.png");
  _shaderIcon = IconUrl("ostrel_shader_icon.png");
  if (maxon::Result<void> registered = RegisterShaderNodes(_nodeSystemClass); !registered)
    LogErrorResult(registered.GetError(), "Failed to register Ostrel node system");
}

BaseDocument* OstrelNodeSpace::Answer(BaseDocument* cached, bool clone, Int32& error) const {
  if (!cached || !clone) return cached;
  auto* copy = static_cast<BaseDocument*>(cached->GetClone(COPYFLAGS_DOCUMENT, nullptr));
  if (!copy) error = kPreviewSceneCloneFailed;
  return copy;
}

BaseDocument* OstrelNodeSpace::LoadPreviewSceneFile(const String& name, bool clone, Int32* error) {
  Int32 code = kPreviewSceneLoaded;
  BaseDocument* document = [&]() -> BaseDocument* {
    if (_loadingPreviewScene) return code = kPreviewSceneBusy, nullptr;
    const std::string key = name.GetUtf8();
    // Held to the end: a request of another thread waits for a load under way and then finds
    // its scene (a load on this thread answers busy above without taking the lock).
    std::lock_guard lock(_lock);
    // A name cached without a document was reported when it failed; later requests get no
    // document and no error.
    if (const auto hit = _previewScenes.find(key); hit != _previewScenes.end()) return Answer(hit->second, clone, code);
    if (!GeIsMainThread()) return code = kPreviewSceneNotMainThread, nullptr;
    if (!IsPlainSceneName(key)) {
      LogError("Material preview scene not found: %s", key.c_str());
      return code = kPreviewSceneNotFound, nullptr;
    }

    BaseDocument* scene = nullptr;
    const Filename path = FindPreviewSceneFile(key);
    if (path.GetString().IsEmpty()) {
      code = kPreviewSceneNotFound;
      LogError("Material preview scene not found: %s", key.c_str());
    } else {
      // Loads run on the main thread only, one at a time.
      maxon::String errorText;
      _loadingPreviewScene = true;
      scene = LoadDocument(path, SCENEFILTER_OBJECTS | SCENEFILTER_MATERIALS, nullptr, &errorText);
      _loadingPreviewScene = false;
      if (!scene) {
        code = kPreviewSceneLoadFailed;
        LogError("Failed to load material preview scene: %s", path.GetString().GetUtf8().c_str());
        if (errorText.IsPopulated()) LogError("  error: %s", errorText.GetCString());
      }
    }
    return Answer(_previewScenes.emplace(key, scene).first->second, clone, code);
  }();
  if (error) *error = code;
  return document;
}

BaseDocument* OstrelNodeSpace::LoadPreviewScene(const String& name, bool clone) {
  return LoadPreviewSceneFile(name, clone, nullptr);
}

void OstrelNodeSpace::Free() {
  std::lock_guard lock(_lock);
  for (auto& [name, scene] : _previewScenes) BaseDocument::Free(scene);
  _previewScenes.clear();
  _nodeSystemClass.reset();
}
