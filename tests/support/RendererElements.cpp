#include "RendererElements.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "c4d_videopost.h"
#include "host_testing.h"
#include "host_testing_registry.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/AovNames.h"
#include "plugin/util/documents/OstrelRequest.h"

namespace renderer_elements {

void RegisterRendererElements() {
  // The plug-in's own objects and tags, as its start registers them (kept over registry
  // resets). A fixture may have registered some ids already (a routine then adds the rest:
  // taken ids are refused).
  struct Routine {
    std::vector<std::pair<Int32, PLUGINTYPE>> ids;
    bool (*registration)();
  };
  static const Routine routines[] = {
      {{{kOstrelDriverObjectId, PLUGINTYPE_OBJECT}}, &RegisterDriver},
      {{{kOstrelAovObjectId, PLUGINTYPE_OBJECT}}, &RegisterAovObject},
      {{{kOstrelLightObjectId, PLUGINTYPE_OBJECT}}, &RegisterLight},
      {{{kOstrelSkyObjectId, PLUGINTYPE_OBJECT}}, &RegisterSkyObject},
      {{{kOstrelVolumeObjectId, PLUGINTYPE_OBJECT}}, &RegisterVolumeObject},
      {{{kOstrelObjectTagId, PLUGINTYPE_TAG}}, &RegisterObjectTag},
      {{{kMeshLightTagId, PLUGINTYPE_TAG}, {kMeshParticlesTagId, PLUGINTYPE_TAG}, {kMeshVolumeTagId, PLUGINTYPE_TAG}},
       &RegisterMeshTags},
      {{{kOstrelObjectMaskTagId, PLUGINTYPE_TAG}, {kOstrelCustomAovTagId, PLUGINTYPE_TAG}}, &RegisterMaskAndAovTags},
  };
  for (const Routine& routine : routines) {
    const bool missing = std::any_of(routine.ids.begin(), routine.ids.end(),
                                     [](const auto& id) { return !FindPlugin(id.first, id.second); });
    if (!missing) continue;
    // Registered from the plug-in's folder, as its start does (icons come from there).
    const Filename previous = GeGetPluginPath();
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    HostTestRegisterForProcess([&routine] {
      RegisterCustomDataTypesAndGuis();
      return routine.registration();
    });
    hosttest::SetModuleFolder(previous.GetString().GetUtf8().c_str());
  }
  // The imager plug-in goes with a registry reset (tests of a host without it reset the
  // registry), so it is registered again whenever it is missing.
  if (!FindPlugin(kOstrelImagerShaderId, PLUGINTYPE_SHADER) || !FindPlugin(kOstrelImagerVideoPostId, PLUGINTYPE_VIDEOPOST)) {
    const Filename previous = GeGetPluginPath();
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    RegisterImagers();
    hosttest::SetModuleFolder(previous.GetString().GetUtf8().c_str());
  }
}

BaseObject* AllocDriver(const char* name, const char* entryName) {
  RegisterRendererElements();
  BaseObject* driver = BaseObject::Alloc(kOstrelDriverObjectId);
  driver->SetName(String(name));
  driver->GetDataInstance()->SetInt32(101, ParamIdHash(entryName));
  return driver;
}

BaseObject* AllocAovObject(const char* name, Int32 type) {
  RegisterRendererElements();
  BaseObject* aov = BaseObject::Alloc(kOstrelAovObjectId);
  aov->SetName(String(name));
  aov->GetDataInstance()->SetInt32(AOV_OBJECT_TYPE, type);
  return aov;
}

namespace {
BaseTag* AddAovTag(BaseObject* object, Int32 tagType, Int32 nameSetting, Int32 typeSetting, const char* aovName,
                   Int32 typeIndex) {
  RegisterRendererElements();
  BaseTag* tag = object->MakeTag(tagType);
  tag->GetDataInstance()->SetString(nameSetting, String(aovName));
  tag->GetDataInstance()->SetInt32(typeSetting, typeIndex);
  return tag;
}
}  // namespace

BaseTag* AddCustomAovTag(BaseObject* object, const char* aovName, Int32 typeIndex) {
  return AddAovTag(object, kOstrelCustomAovTagId, CUSTOM_AOV_NAME, CUSTOM_AOV_TYPE, aovName, typeIndex);
}

BaseTag* AddObjectMaskTag(BaseObject* object, const char* aovName, Int32 typeIndex) {
  BaseTag* tag = AddAovTag(object, kOstrelObjectMaskTagId, OBJECT_MASK_AOV_NAME, OBJECT_MASK_TYPE, aovName, typeIndex);
  // Named by the given name (a new tag takes its object's).
  tag->GetDataInstance()->SetInt32(OBJECT_MASK_MODE, OBJECT_MASK_NAMED_BY_TAG);
  return tag;
}

BaseVideoPost* AllocImager(const char* name, const char* entryName, BaseContainer** settings) {
  RegisterRendererElements();
  BaseVideoPost* videoPost = BaseVideoPost::Alloc(kOstrelImagerVideoPostId);
  videoPost->SetName(String(name));
  BaseShader* shader = videoPost->GetFirstShader();
  shader->GetDataInstance()->SetInt32(101, ParamIdHash(entryName));
  if (settings) *settings = shader->GetDataInstance();
  return videoPost;
}

}  // namespace renderer_elements
