// The started plug-in with a shader-network material in the active document, and helpers
// that build its network and sample it through the plug-in's own viewport shader.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "c4d.h"
#include "c4d_graphview.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/viewport/HostShaderSampling.h"
#include "plugin/viewport/OstrelViewportShader.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/StartedPluginFixture.h"

// Gives each test a started plug-in and a material whose shader network it can fill, then samples
// that network as the host would. The static helpers write straight into a node's container, while
// Add, Init and Sample work on the current material, master and shader, which a test may point at
// another material. Sample needs an earlier Init, and Init frees the previous shader, so at most
// one is alive.
class ViewportShaderTest : public StartedPluginTest {
public:
  void SetUp() override {
    StartedPluginTest::SetUp();
    ASSERT_TRUE(PluginStarted);
    // The reference node has no class of its own yet.
    shader_doubles::RegisterShaderNetworkDoubles();
    // With the workflow on, colours reach the shader as stored; tests of the conversion turn it
    // off.
    SetLinearWorkflow(true);
    material = AddMaterial("Net");
    ASSERT_NE(material, nullptr);
    master = OstrelShaderNetwork::GetNodeMaster(material);
    ASSERT_NE(master, nullptr);
  }
  void TearDown() override {
    // The shader stays null in a test that never calls Init. Its sampling state is released before
    // the shader itself, and both before the base class tears down.
    if (shader) {
      FreeHostShaderSampling(shader);
      BaseShader::Free(shader);
    }
    StartedPluginTest::TearDown();
  }

  void SetLinearWorkflow(bool on) {
    doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT)->SetInt32(DOCUMENT_LINEARWORKFLOW, on ? 1 : 0);
  }
  BaseMaterial* AddMaterial(const char* name, bool preview = true) {
    BaseMaterial* m = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
    if (!m) return nullptr;
    m->SetName(String(name));
    m->GetDataInstance()->SetBool(kMaterialViewportPreviewOption, preview);
    // From here on the document owns the material, so the fixture does not free it.
    doc->InsertMaterial(m);
    return m;
  }

  // Type names and parameter names such as "flat.color" go through the same hash, so a misspelt
  // name silently yields another ID.
  static Int32 Id(const std::string& name) { return static_cast<Int32>(HashName(name.c_str())); }
  GvNode* Add(const char* type, GvNodeMaster* in = nullptr) {
    GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(in ? in : master, kOstrelShaderNodeId, Id(type), 0, 0, nullptr);
    // ASSERT macros need a function returning void, so a failure is only recorded here and the
    // null node is still returned.
    EXPECT_NE(node, nullptr) << type;
    return node;
  }
  static BaseContainer& Data(GvNode* node) { return *node->GetOpContainerInstance(); }
  static void SetColor(GvNode* node, const std::string& param, const Vector& value) {
    Data(node).SetVector(Id(param), value);
  }
  static void SetVertexColor(GvNode* node, const std::string& param, const Vector& value, Int32 mode = 1) {
    OstrelVColorData data;
    data.mode = mode;
    data.color = value;
    Data(node).SetData(Id(param), GeData(kVertexColorDataTypeId, data));
  }
  static void SetFloat(GvNode* node, const std::string& param, Float value) { Data(node).SetFloat(Id(param), value); }
  static void SetInt(GvNode* node, const std::string& param, Int32 value) { Data(node).SetInt32(Id(param), value); }
  static void SetBool(GvNode* node, const std::string& param, bool value) { Data(node).SetBool(Id(param), value); }
  static void Connect(GvNode* source, GvNode* destination, const std::string& param) {
    // A non-empty result means success. On failure the assertion leaves only this helper, and the
    // calling test goes on.
    ASSERT_FALSE(OstrelShaderNetwork::ConnectGvNodes(source, 0, destination, Id(param)).IsEmpty()) << param;
  }
  static void ToRoot(GvNode* node, Int32 rootPort = OSTREL_ROOT_PORT_SHADER) {
    OstrelShaderNetwork::ConnectToGvRoot(node, 0, rootPort);
  }
  GvNode* Flat(const Vector& color) {
    GvNode* node = Add("flat");
    SetColor(node, "flat.color", color);
    return node;
  }

  // A viewport shader on the material, initialised for the channel (-2: setting absent).
  OstrelViewportShader& Init(Int32 channel, GvNode* node = nullptr, BaseMaterial* of = nullptr) {
    if (shader) {
      FreeHostShaderSampling(shader);
      BaseShader::Free(shader);
    }
    shader = BaseShader::Alloc(kOstrelViewportShaderId);
    EXPECT_NE(shader, nullptr);
    BaseContainer* settings = shader->GetDataInstance();
    // The settings have to be in place before sampling is initialised below.
    settings->SetLink(VIEWPORT_SHADER_MATERIAL, of ? of : material);
    if (channel != -2) settings->SetInt32(VIEWPORT_SHADER_CHANNEL, channel);
    if (node) settings->SetLink(VIEWPORT_SHADER_NODE, node);
    InitHostShaderSampling(master, shader);
    // The reference is valid until the next Init or TearDown, which free the shader.
    return *static_cast<OstrelViewportShader*>(shader->GetNodeData());
  }
  Vector Sample(Float u = 0.5, Float v = 0.5) { return SampleHostShader(shader, u, v); }

  BaseMaterial* material = nullptr;
  GvNodeMaster* master = nullptr;
  BaseShader* shader = nullptr;
};

// Colours compared per component.
inline void ExpectColor(const Vector& actual, const Vector& expected, double tolerance = 1e-5) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}
