// A document with a shader-network material in a freshly started host: the renderer shader
// graph node registered as the plug-in registers it, the registries built from the core's
// entries with the test's metadata, and helpers to make nodes and talk to them as the host
// and the network editor do.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "c4d.h"
#include "c4d_basematerial.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "host_testing.h"
#include "ox_testing.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shadernodes/OstrelShaderGvOperator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/RendererSession.h"
#include "support/RegistryFixture.h"
#include "support/ShaderNetworkDoubles.h"

// The render settings' video post, only as the holder of its settings.
struct RendererSettingsDouble : VideoPostData {
  static NodeData* Alloc() { return NewObjClear<RendererSettingsDouble>(); }
};

// A description that frees itself.
class OwnedDescription {
public:
  OwnedDescription() : description(Description::Alloc()) {}
  ~OwnedDescription() { Description::Free(description); }
  OwnedDescription(const OwnedDescription&) = delete;
  OwnedDescription& operator=(const OwnedDescription&) = delete;
  Description* operator->() const { return description; }
  operator Description*() const { return description; }

private:
  Description* description;
};

class ShaderGraphNodeTest : public RegistryTest {
protected:
  void SetUp() override {
    RegistryTest::SetUp();
    AddMetadata(R"(
node image
c4d_helpURL STRING "https://example.org/image"
node flat
c4d_helpURL STRING "file:///usr/bin/launcher"
node noise
c4d_label STRING "Noise"
c4d_use_label_as_alias BOOL true
)");
    static const int malformed = OxTestingAddEntryTable("shadernodes_test", R"(
entry my_shader shader RGBA
  param amount FLOAT 1
  output out_color RGB
  output out_uv VECTOR2
  output out_mask FLOAT
entry legacy_aov_shader shader CLOSURE
  param aov_specular STRING ""
  param AOV_diffuse STRING ""
  param aov_unknown_thing STRING ""
)");
    ASSERT_EQ(malformed, 0);
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    HostTestRegisterForProcess([] {
      RegisterCustomDataTypesAndGuis();
      if (!FindPlugin(kRendererVideoPostId, PLUGINTYPE_VIDEOPOST))
        RegisterVideoPostPlugin(kRendererVideoPostId, String("Renderer"), 0, &RendererSettingsDouble::Alloc, String(), 0, 0);
      // The plug-in's own nodes, each on its own, as another fixture of the process may have
      // registered one of them already.
      if (!FindPlugin(kOstrelShaderNodeId, PLUGINTYPE_GVOPERATOR) && !RegisterShaderGvNode()) return false;
      if (!FindPlugin(ID_C4D_SHADER_GV_OPERATOR, PLUGINTYPE_GVOPERATOR) && !RegisterC4DShaderGvNode()) return false;
      // The own node family (ramps and reference node among them).
      if (!FindPlugin(kOstrelRampFloatNodeId, PLUGINTYPE_GVOPERATOR) && !RegisterShaderGvNodes()) return false;
      return true;
    });
    shader_doubles::RegisterShaderNetworkDoubles();
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    material = shader_doubles::AllocNetworkMaterial("Net");
    doc->InsertMaterial(material);
    master = OstrelShaderNetwork::GetNodeMaster(material);
    hosttest::ClearConsole();
  }
  void TearDown() override {
    KillDocument(doc);
    hosttest::ResetEvents();
    hosttest::ResetUserInterface();
    RendererSessionState& state = RendererSessionState::Get(false);
    while (state.useCount > 0) EndRendererSession();
    RegistryTest::TearDown();
  }

  // A generic renderer shader node of that entry in the material's network, made as the
  // network editor makes one.
  GvNode* Node(const char* entry, const char* name = nullptr) {
    GvNode* node = OstrelShaderNetwork::CreateGvNode(master, kOstrelShaderNodeId, ParamIdHash(entry), 0, 0, nullptr);
    EXPECT_NE(node, nullptr) << entry;
    if (node && name) node->SetName(String(name));
    return node;
  }
  static OstrelShaderGvOperator* Op(GvNode* node) { return node->GetNodeData<OstrelShaderGvOperator>(); }
  static BaseContainer& Data(GvNode* node) { return *node->GetOpContainerInstance(); }
  static Int32 Id(const std::string& name) { return ParamIdHash(name); }

  // The user sets a parameter in the attribute manager: the host stores it and tells the node.
  static void SetByUser(GvNode* node, Int32 id, const GeData& value) {
    node->SetParameter(DescID(id), value, DESCFLAGS_SET_NONE);
  }
  static void Press(GvNode* node, Int32 id) {
    DescriptionCommand command;
    command._descId = DescID(id);
    node->Message(MSG_DESCRIPTION_COMMAND, &command);
  }
  static bool Enabled(GvNode* node, Int32 id) {
    return node->GetNodeData()->GetDEnabling(node, DescID(id), GeData(), DESCFLAGS_ENABLE_NONE, nullptr);
  }
  static BaseContainer Request(GvNode* node, Int32 code, const BaseContainer& arguments = BaseContainer()) {
    OstrelRequest request(code);
    request.Data().MergeContainer(arguments);
    request.Data().SetInt32(OSTREL_REQUEST_CODE, code);
    request.Send(node);
    return request.Data();
  }
  // Connects output 0 of source to the input port of dest (added when missing).
  static void Connect(GvNode* source, GvNode* dest, Int32 inputId) {
    OstrelShaderNetwork::ConnectGvNodes(source, 0, dest, inputId);
  }

  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
};
