// A document in a started host with the plug-in's shader-network material registered as
// the plug-in registers it (and the graph-view shader operators of the doubles).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "c4d.h"
#include "c4d_graphview.h"
#include "host_testing.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/material/OstrelShaderNetworkMaterial.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "support/ShaderNetworkDoubles.h"

// Plug-ins stay registered for the life of the process while SetUp runs for each test, so the
// material is registered only if the host does not know it yet.
inline void RegisterNetworkMaterialOnce() {
  if (!FindPlugin(kOstrelShaderNetworkMaterialId, PLUGINTYPE_MATERIAL))
    HostTestRegisterForProcess([] {
      RegisterCustomDataTypesAndGuis();
      return RegisterShaderNetworkMaterial();
    });
  // This stands outside the check and runs for every test, so it has to bear repeated calls.
  shader_doubles::RegisterShaderNetworkDoubles();
}

class NetworkMaterialTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The module folder must be set before g_resource.Init, which loads the plug-in's resources
    // from it.
    hosttest::SetModuleFolder(TAMRIK_PLUGIN_DIR);
    ASSERT_TRUE(g_resource.Init());
    RegisterNetworkMaterialOnce();
    doc = BaseDocument::Alloc();
    InsertBaseDocument(doc);
    SetActiveDocument(doc);
    material = AddMaterial("Net");
    ASSERT_NE(material, nullptr);
    master = OstrelShaderNetwork::GetNodeMaster(material);
    ASSERT_NE(master, nullptr);
    // Cleared last, so that tests counting error lines see only their own output.
    hosttest::ClearConsole();
    hosttest::ClearPostedSpecialEvents();
  }
  // The document owns the inserted materials, so material and master dangle after this.
  void TearDown() override { KillDocument(doc); }

  BaseMaterial* AddMaterial(const char* name) {
    BaseMaterial* m = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
    if (!m) return nullptr;
    m->SetName(String(name));
    doc->InsertMaterial(m);
    return m;
  }
  static Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }
  // Without a master the node goes into the fixture's own material, and without a name it is named
  // after its type. A failure is reported with EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  GvNode* Add(const char* type, GvNodeMaster* in = nullptr, const char* name = nullptr) {
    GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(in ? in : master, kOstrelShaderNodeId, Id(type), 0, 0, nullptr);
    EXPECT_NE(node, nullptr) << type;
    if (node) node->SetName(String(name ? name : type));
    return node;
  }
  // A connection as an older version stored it: the host reads stored ports back whatever
  // the node offers today, so the input is added without asking the node.
  static void ConnectAsStored(GvNode* source, GvNode* dest, Int32 inputId) {
    GvPort* input = dest->GetInPortFirstMainID(inputId);
    if (!input) input = dest->AddPort(GV_PORT_INPUT, inputId, false);
    GvPort* output = OstrelShaderNetwork::FindOrAddGvPort(source, GV_PORT_OUTPUT, 0);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(input && output);
    ASSERT_TRUE(dest->CreateConnection(source, output, dest, input));
  }
  // Gives null when nothing is connected, which Name turns into "-".
  static GvNode* Source(GvNode* node, Int32 portId) {
    GvNode* source = nullptr;
    GvPort* port = nullptr;
    OstrelShaderNetwork::GetGvInputSource(node, portId, source, port);
    return source;
  }
  // The arguments are a copy; the element receives its address, so whatever it writes there comes
  // back in the returned container.
  static BaseContainer Request(BaseList2D* element, Int32 code, BaseContainer arguments = BaseContainer()) {
    arguments.SetInt32(OSTREL_REQUEST_CODE, code);
    element->Message(MSG_OSTREL_REQUEST, &arguments);
    return arguments;
  }
  static std::string Name(const BaseList2D* element) { return element ? StringToStdString(element->GetName()) : "-"; }
  static int ErrorLinesWith(const std::string& text) {
    int count = 0;
    // Adds 0 or 1 per line, so a line holding the text twice counts once.
    for (const std::string& line : hosttest::ConsoleLines()) count += line.find(text) != std::string::npos;
    return count;
  }

  BaseDocument* doc = nullptr;
  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
};
