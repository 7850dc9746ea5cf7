// A document in a freshly started host with the renderer's tags, the driver and AOV objects
// and the plug-in's data types registered.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_hyperfile.h"
#include "host_testing.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererSession.h"
#include "support/RendererElements.h"
#include "support/ShaderNetworkDoubles.h"

namespace tag_fixture {

// Turns a parameter name such as "mesh_light.intensity" into the id its value is stored under, so
// the tests can address node parameters by name.
inline Int32 P(const char* name) { return ParamIdHash(name); }

// Registrations last for the whole process while fixtures come and go, so this runs in each SetUp
// but registers the tags once. The shader doubles are requested on each call, ahead of the guard.
inline void RegisterTagsOnce() {
  shader_doubles::RegisterShaderNetworkDoubles();
  // The mesh light tag stands for the whole set: once it is found, the renderer elements at the
  // end are skipped too.
  if (FindPlugin(kMeshLightTagId, PLUGINTYPE_TAG)) return;
  HostTestRegisterForProcess([] {
    RegisterCustomDataTypesAndGuis();
    RegisterDriver();
    RegisterAovObject();
    RegisterObjectTag();
    RegisterMeshTags();
    RegisterMaskAndAovTags();
    return true;
  });
  renderer_elements::RegisterRendererElements();
}

class RendererTagsTest : public ::testing::Test {
protected:
  // The order matters: the module folder and resources come before the registrations, and these
  // before the document whose objects carry the registered tags.
  void SetUp() override {
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    RegisterTagsOnce();
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    // Drops commands recorded by earlier tests, so a test can compare the whole list with its own
    // calls.
    HostTestClearCommandCalls();
    // The object tag asks the translator factories which entry its object has.
    ModuleManager::GetInstance().Clear();
    RegisterBuiltinModule();
  }
  // A test that kills the document itself must set `doc` to null, or it would be killed twice
  // here.
  void TearDown() override {
    if (doc) KillDocument(doc);
    ModuleManager::GetInstance().Clear();
    // Ends the sessions a test began and left open, such as one from a derived SetUp, before the
    // shared state is reset for the next test.
    RendererSessionState& state = RendererSessionState::Get(false);
    while (state.useCount > 0) EndRendererSession();
    state.Reset();
  }

  // Inserts the object at the top level, or under `parent` if one is given. The document then owns
  // it, so tests don't free it.
  BaseObject* AddObject(Int32 type = Opolygon, BaseObject* parent = nullptr) {
    BaseObject* op = BaseObject::Alloc(type);
    if (parent)
      op->InsertUnder(parent);
    else
      doc->InsertObject(op, nullptr, nullptr);
    return op;
  }
  // Imitates an edit in the interface: the value goes straight into the container, then the
  // message that follows a user's change lets the element react. Writing to the container alone
  // would skip that reaction.
  static void SetByUser(BaseList2D* element, Int32 id, const GeData& value) {
    element->GetDataInstance()->SetData(id, value);
    const DescID descId(id);
    DescriptionPostSetValue message;
    message.descid = &descId;
    element->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &message);
  }
  // Asks the node data directly with an empty value, so the answer has to come from what the
  // element's container holds.
  static bool Enabled(BaseList2D* element, Int32 id) {
    return element->GetNodeData()->GetDEnabling(element, DescID(id), GeData(), DESCFLAGS_ENABLE_NONE, nullptr);
  }
  // A tag of the type on the object, written with the container as given and read back at
  // the level through the host's Read.
  BaseTag* ReadAt(BaseObject* object, Int32 type, Int32 level, const std::function<void(BaseContainer&)>& fill) {
    // The source tag belongs to no object and is freed once written; only the file's bytes carry
    // its data on.
    BaseTag* source = BaseTag::Alloc(type);
    fill(*source->GetDataInstance());
    HyperFile file;
    EXPECT_TRUE(source->Write(&file));
    BaseTag::Free(source);
    // The tag is put on the object before it reads, so its Read can reach the object and the other
    // tags there.
    BaseTag* loaded = object->MakeTag(type);
    HyperFile reading(file.GetBytes());
    // The level is the caller's claim and needn't match the code that wrote the data; this is how
    // an older document is imitated.
    EXPECT_TRUE(loaded->Read(&reading, level));
    return loaded;
  }
  // The AOV objects' names under the document's drivers.
  std::vector<std::string> AovObjectNames() {
    std::vector<std::string> names;
    std::vector<BaseObject*> drivers;
    for (BaseObject* top = doc->GetFirstObject(); top; top = top->GetNext()) CollectDriverObjects(top, drivers, false);
    // "beauty" is left out, so a test's expected list names just the AOV objects its tags brought
    // about, in child order.
    for (BaseObject* driver : drivers)
      for (BaseObject* child = driver->GetDown(); child; child = child->GetNext())
        if (child->GetType() == kOstrelAovObjectId && child->GetName() != String("beauty"))
          names.push_back(StringToStdString(child->GetName()));
    return names;
  }

  // Owned by the fixture and freed in TearDown; null once a test has killed it.
  BaseDocument* doc = nullptr;
};

}  // namespace tag_fixture
