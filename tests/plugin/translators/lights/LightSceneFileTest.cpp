// A reference export of lights, sky, background and volume written as a scene file: the
// file names every node it refers to, raises no renderer warning, and loads into a fresh
// universe with the same nodes and links.
#include <map>
#include <string>

#include "support/RendererElements.h"
#include "support/ShaderLinkedColour.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"
#include "plugin/objects/OstrelSky.h"
#include "plugin/objects/OstrelVolume.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/scene/BackgroundTranslator.h"
#include "plugin/translators/lights/C4DLightTranslator.h"
#include "plugin/translators/scene/OstrelSkyTranslator.h"
#include "plugin/translators/volumes/OstrelVolumeTranslator.h"
#include "plugin/translators/lights/OxLightTranslator.h"

namespace light_scene_file_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

Int32 Id(const char* name) { return ParamIdHash(name); }

class LightSceneFileTest : public TranslatorTest {
protected:
  // The renderer elements are registered before a test creates its objects, since the test adds
  // light, sky and volume objects by their plugin ids.
  void SetUp() override {
    TranslatorTest::SetUp();
    renderer_elements::RegisterRendererElements();
    context.SetUnitScale(0.01);
  }
  // Linked translators are made and exported before the object's own node, so that nodes it refers
  // to already exist when its export looks for them. The graph takes the translator over, and the
  // returned pointer is for reading.
  template <class T>
  T* Translate(BaseObject* object) {
    auto* translator = new T(object, &context);
    translator->Init();
    graph.AddTranslator(translator);
    for (AbstractTranslator* linked : translator->GetLinkedTranslators()) {
      linked->EnsureNode();
      linked->Export(0);
    }
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    translator->Export(0);
    return translator;
  }
  // Node names by entry, over every node of the universe.
  static std::map<std::string, std::string> Nodes(OtUniverse* u) {
    // Keyed by name, so the order in which the universe lists its nodes plays no part in a
    // comparison. Two nodes with the same name would fall together into one entry.
    std::map<std::string, std::string> nodes;
    OtNodeIterator* it = OxUniverseGetNodeIterator(u, OX_NODE_ALL);
    while (!OxNodeIteratorFinished(it)) {
      OtNode* node = OxNodeIteratorGetNext(it);
      nodes[OxNodeGetName(node).str()] = OxNodeEntryGetName(OxNodeGetNodeEntry(node)).str();
    }
    OxNodeIteratorDestroy(it);
    return nodes;
  }
};

TEST_F(LightSceneFileTest, ReferenceExportLoadsBackWithTheSameNodes) {
  // A quad with colour correction and a temperature multiplying its textured colour.
  BaseObject* quad = Add(kOstrelLightObjectId, "Quad");
  BaseContainer* q = quad->GetDataInstance();
  // The light type is stored as the hash of its entry name, and the parameters below are addressed
  // by hashes of "entry.parameter" in the same way.
  q->SetInt32(101, Id("quad_light"));
  q->SetFloat(Id("quad_light.width"), 200.0);
  q->SetFloat(Id("quad_light.height"), 100.0);
  q->SetBool(Id("color_correct.enable"), true);
  q->SetBool(LIGHT_USE_TEMPERATURE, true);
  q->SetBool(LIGHT_TEMPERATURE_MULTIPLY, true);
  q->SetFloat(LIGHT_TEMPERATURE, 4000.0);
  // Made by hand because the texture is fed to the colour between EnsureNode and Export, which the
  // Translate helper runs in one go.
  auto* quadTranslator = new OxLightTranslator(quad, &context);
  graph.AddTranslator(quadTranslator);
  quadTranslator->EnsureNode();
  OtNode* texture = OxNode(universe, "image", "/QuadTexture");
  shader_linked_colour::FeedColour(quad, Id("quad_light.color"), texture, graph, context);
  quadTranslator->Export(0);

  BaseObject* spot = Add(Olight, "Spot");
  spot->GetDataInstance()->SetInt32(LIGHT_TYPE, LIGHT_TYPE_SPOT);
  Translate<C4DLightTranslator>(spot);

  // Both kinds of sky go into the same scene under different names. Only the one named "Sky" is
  // expected to bring a physical sky node with it.
  for (Int32 mode : {0, 1}) {
    BaseObject* sky = Add(kOstrelSkyObjectId, mode == 0 ? "Dome" : "Sky");
    sky->GetDataInstance()->SetInt32(SKY_KIND, mode);
    Translate<OstrelSkyTranslator>(sky);
  }

  BaseObject* background = Add(Obackground, "Background");
  BaseMaterial* material = BaseMaterial::Alloc(Mmaterial);
  doc->InsertMaterial(material);
  // The background object gets its material through a texture tag, so the material is put into the
  // document first and then set on the tag.
  static_cast<TextureTag*>(background->MakeTag(Ttexture))->SetMaterial(material);
  Translate<BackgroundTranslator>(background);

  BaseObject* volume = Add(kOstrelVolumeObjectId, "Smoke");
  volume->GetDataInstance()->SetInt32(VOLUME_KIND, Id("box"));
  Translate<OstrelVolumeTranslator>(volume);

  TempFolderTree folder;
  const std::string file = folder.Path("lights.osc");
  ASSERT_TRUE(OxSceneWrite(universe, file.c_str(), nullptr, nullptr));
  // A second, empty universe keeps the comparison honest: whatever is found in it must have come
  // from the file. It has to be destroyed at the end, after the last check on its nodes.
  OtUniverse* loaded = OxUniverse();
  ASSERT_TRUE(OxSceneLoad(loaded, file.c_str(), nullptr));
  const auto written = Nodes(universe);
  // Comparing whole maps catches nodes that are missing, added, renamed or of another entry. The
  // list of names below is still needed, because two equally incomplete maps would also match.
  EXPECT_EQ(Nodes(loaded), written);
  for (const char* name : {"/Quad", "/Quad_color_correct", "/Quad_mult", "/Spot", "/Dome", "/Sky",
                           "/Sky_physical_sky", "/Background", "/Smoke"})
    EXPECT_TRUE(written.count(name)) << name;

  // The links survive the file: texture → correction → multiply → quad; physical sky → sky.
  OtNode* loadedQuad = OxNodeLookUpByName(loaded, "/Quad");
  OtNode* loadedMult = OxNodeLookUpByName(loaded, "/Quad_mult");
  OtNode* loadedCorrect = OxNodeLookUpByName(loaded, "/Quad_color_correct");
  ASSERT_TRUE(loadedQuad && loadedMult && loadedCorrect);
  // The links are followed backwards from the light, and each must point to a node of the loaded
  // universe. A pointer from the written one would not compare equal.
  EXPECT_EQ(OxNodeGetLink(loadedQuad, "color"), loadedMult);
  EXPECT_EQ(OxNodeGetLink(loadedMult, "input1"), loadedCorrect);
  EXPECT_EQ(OxNodeGetLink(loadedCorrect, "input"), OxNodeLookUpByName(loaded, "/QuadTexture"));
  EXPECT_EQ(OxNodeGetLink(OxNodeLookUpByName(loaded, "/Sky"), "color"), OxNodeLookUpByName(loaded, "/Sky_physical_sky"));
  const OtArray* vertices = OxNodeGetArray(loadedQuad, "vertices");
  ASSERT_NE(vertices, nullptr);
  // The width of 200 at scale 0.01 is 2, and the quad is centred, so its first corner lies at x =
  // -1.
  EXPECT_FLOAT_EQ(OxArrayGetVec(vertices, 0).x, -1.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(OxNodeLookUpByName(loaded, "/Smoke"), "step_size"), 0.1f);
  OxUniverseDestroy(loaded);
  // Counted after writing and loading, so messages from the export and from both file steps are
  // included.
  EXPECT_EQ(RendererMessageCount("WARNING"), 0);
  EXPECT_EQ(RendererMessageCount("ERROR"), 0);
}

}  // namespace

}  // namespace light_scene_file_test
