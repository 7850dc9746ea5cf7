// A document in a freshly started host with the plug-in's scene objects registered, its
// resources loaded, and the renderer registries built from the core's entries.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "c4d.h"
#include "host_testing.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "support/ShaderNetworkDoubles.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/RendererSession.h"

inline void RegisterSceneObjectsOnce() {
  // Light-filter materials are shader-network materials whose first node may be one of the
  // plug-in's own nodes (the light blocker), registered with the network material.
  shader_doubles::RegisterShaderNetworkDoubles();
  if (FindPlugin(1030424, PLUGINTYPE_OBJECT)) return;
  HostTestRegisterForProcess([] {
    RegisterCustomDataTypesAndGuis();
    RegisterDriver();
    RegisterOperatorObject();
    RegisterOperatorGvNode();
    RegisterAovObject();
    RegisterTPObject();
    RegisterLight();
    RegisterSkyObject();
    RegisterVolumeObject();
    return true;
  });
}

class SceneObjectsTest : public ::testing::Test {
protected:
  void SetUp() override {
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    RegisterSceneObjectsOnce();
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    hosttest::ClearConsole();
    hosttest::ResetEvents();
  }
  void TearDown() override {
    KillDocument(doc);
    hosttest::ResetEvents();
    hosttest::ResetUserInterface();
    RendererSessionState& state = RendererSessionState::Get(false);
    while (state.useCount > 0) EndRendererSession();
    state.Reset();
  }

  BaseObject* Add(Int32 type, const char* name = nullptr, BaseObject* parent = nullptr) {
    BaseObject* op = BaseObject::Alloc(type);
    EXPECT_NE(op, nullptr) << type;
    if (!op) return nullptr;
    if (name) op->SetName(String(name));
    if (parent)
      op->InsertUnderLast(parent);
    else
      doc->InsertObject(op, nullptr, doc->GetFirstObject() ? LastTop() : nullptr);
    return op;
  }
  BaseObject* LastTop() const {
    BaseObject* last = doc->GetFirstObject();
    while (last && last->GetNext()) last = last->GetNext();
    return last;
  }
  // Sets a parameter as the user would: stores it, then tells the element.
  static void SetByUser(BaseList2D* element, Int32 id, const GeData& value) {
    element->GetDataInstance()->SetData(id, value);
    const DescID descId(id);
    DescriptionPostSetValue message;
    message.descid = &descId;
    element->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &message);
  }
  static void Press(BaseList2D* element, Int32 id) {
    DescriptionCommand command;
    command._descId = DescID(id);
    element->Message(MSG_DESCRIPTION_COMMAND, &command);
  }
  static bool Enabled(BaseList2D* element, Int32 id) {
    return element->GetNodeData()->GetDEnabling(element, DescID(id), GeData(), DESCFLAGS_ENABLE_NONE, nullptr);
  }
  static std::string Name(const BaseList2D* element) { return StringToStdString(element->GetName()); }

  BaseDocument* doc = nullptr;
};
