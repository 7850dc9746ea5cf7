// A shader-network material as users get it from the started plug-in, in a final render.
#include <gtest/gtest.h>

#include "c4d_basetag.h"
#include "c4d_documentload.h"
#include "c4d_graphview.h"
#include "c4d_render.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/ids/HashName.h"
#include "support/RenderScript.h"
#include "support/StartedPluginFixture.h"

namespace network_material_render_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The test calls RenderCube once per colour and judges the pixel it hands back. RenderCube returns
// void because gtest's ASSERT macros need that, so the pixel travels through a reference.
class NetworkMaterialRender : public StartedPluginTest {
protected:
  void SetUp() override {
    StartedPluginTest::SetUp();
    // A fatal failure in SetUp keeps gtest from running the test body.
    ASSERT_TRUE(PluginStarted);
  }
  void RenderCube(const Vector& colour, Vector& centre);
};

Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }

// The cube's centre pixel after a final render with its material replaced by a network
// of one lambert of that colour.
TEST_F(NetworkMaterialRender, ACubeWithALambertNetworkRendersInItsColour) {
  for (const Vector& colour : {Vector(1, 0, 0), Vector(0, 0, 1)}) {
    SCOPED_TRACE(colour.z);
    Vector centre;
    RenderCube(colour, centre);
    // For red (1, 0, 0) the wanted channel is x and the other is z; for blue they swap. Green must
    // stay low in both passes.
    const Float wanted = colour.x > 0 ? centre.x : centre.z;
    const Float other = colour.x > 0 ? centre.z : centre.x;
    // The floor rules out a black picture and gives the ratios below something to measure: a
    // wanted value of 0.4 allows less than 0.04 in the other channels.
    EXPECT_GT(wanted, 0.05);
    EXPECT_LT(centre.y, wanted * 0.1);
    EXPECT_LT(other, wanted * 0.1);
  }
}

void NetworkMaterialRender::RenderCube(const Vector& colour, Vector& centre) {
  // A failed ASSERT leaves this helper but not the calling test, which then judges the vector it
  // passed in.
  ASSERT_TRUE(LoadFile(Filename(String(testsupport::kCubeExample))));
  BaseDocument* scene = GetActiveDocument();
  BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  ASSERT_NE(material, nullptr) << "the plug-in registers the shader-network material";
  material->SetName(String("Network"));
  // From here the document owns the material, so it is not freed at the end.
  scene->InsertMaterial(material);
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(material);
  GvNode* lambert = OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelShaderNodeId, Id("lambert"), 0, 0, nullptr);
  ASSERT_NE(lambert, nullptr);
  lambert->GetOpContainerInstance()->SetVector(Id("lambert.Kd_color"), colour);
  lambert->GetOpContainerInstance()->SetFloat(Id("lambert.Kd"), 1.0);
  OstrelShaderNetwork::ConnectToGvRoot(lambert, 0, OSTREL_ROOT_PORT_SHADER);
  BaseObject* cube = scene->SearchObject(String("Cube"));
  ASSERT_NE(cube, nullptr);
  auto* tag = static_cast<TextureTag*>(cube->GetTag(Ttexture));
  ASSERT_NE(tag, nullptr);
  tag->SetMaterial(material);

  // Works on a copy, so the small size does not change the scene's own render data.
  BaseContainer settings = *scene->GetActiveRenderData()->GetDataInstance();
  settings.SetFloat(RDATA_XRES, 64);
  settings.SetFloat(RDATA_YRES, 48);
  // The bitmap has the same 64 x 48 as the settings, and float channels keep dark values from
  // being rounded to bytes.
  MultipassBitmap* image = MultipassBitmap::Alloc(64, 48, COLORMODE_ARGBf);
  const RENDERRESULT result = RenderDocument(scene, settings, nullptr, nullptr, image, RENDERFLAGS_EXTERNAL, nullptr);
  Float32 r = 0, g = 0, b = 0;
  image->GetPixelFloat(32, 24, &r, &g, &b);
  // Freed before the result is checked, because a failing ASSERT returns at once and would leak
  // the bitmap.
  MultipassBitmap::Free(image);
  ASSERT_EQ(result, RENDERRESULT_OK);
  centre = Vector(r, g, b);
}

}  // namespace

}  // namespace network_material_render_test
