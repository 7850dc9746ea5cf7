// Standard materials: the settings read from the host material's channels, the
// "standard_surface" node and the channel translators around it (layers, bump, normal,
// displacement graph, alpha network material), and their updates in place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ShaderNetworkDoubles.h"
#include "support/TranslatorFixture.h"
#include "c4d_basematerial.h"
#include "c4d_baseshader.h"
#include "c4d_graphview.h"
#include "c4d_nodedata.h"
#include "c4d_registry.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/translators/materials/C4DMaterialBumpTranslator.h"
#include "plugin/translators/materials/C4DMaterialDisplacementTranslator.h"
#include "plugin/translators/materials/C4DMaterialLayerColorMaskTranslator.h"
#include "plugin/translators/materials/C4DMaterialLayerColorTranslator.h"
#include "plugin/translators/materials/C4DMaterialNormalTranslator.h"
#include "plugin/translators/materials/C4DMaterialTranslator.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/materials/MaterialInfoRecord.h"
#include "plugin/translators/materials/StandardMaterialSettings.h"
#include "plugin/translators/framework/TranslatorHostIds.h"

namespace standard_material_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// A reflectance layer's parameters form a block in the material's container, addressed as the
// layer's base ID plus a REFLECTION_LAYER_ offset. Blocks lie one stride apart, so the second
// layer's roughness is at FIRST + STRIDE + REFLECTION_LAYER_ROUGHNESS.
constexpr Int32 kLayer0 = Material::REFLECTION_LAYER_DATA_FIRST;
constexpr Int32 kLayer1 = Material::REFLECTION_LAYER_DATA_FIRST + Material::REFLECTION_LAYER_DATA_STRIDE;

// ---- settings read from the host material ----

struct SettingsCase {
  const char* name;
  // The texture is already inserted in the material but linked to nothing; a case that wants it
  // links it to a channel itself.
  std::function<void(Material*, BaseContainer*, BaseList2D* texture)> setUp;
  // Gets the same texture again, so that a case can check that the settings point at the shader
  // itself.
  std::function<void(const StandardMaterialSettings&, BaseList2D* texture)> check;
};

class StandardMaterialSettingsTest : public TranslatorTest {};

// Each case is a pair of functions run on a new material, one to fill it and one to check what was
// read. Values that a case does not set keep the material's defaults, and some checks rest on
// those. The settings are read with a null context, that is, without a render.
TEST_F(StandardMaterialSettingsTest, ReadsChannelsAsTheRendererTakesThem) {
  const SettingsCase cases[] = {
      {"plain colour",
       [](Material*, BaseContainer* bc, BaseList2D*) {
         bc->SetVector(MATERIAL_COLOR_COLOR, Vector(0.8, 0.1, 0.1));
         bc->SetFloat(MATERIAL_COLOR_BRIGHTNESS, 0.5);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         EXPECT_EQ(s.baseColor.color, Vector(0.8, 0.1, 0.1));
         // Colour and brightness stay separate: the colour is not multiplied by 0.5, and the
         // brightness goes into base.
         EXPECT_EQ(s.base, 0.5);
         EXPECT_EQ(s.baseColor.texture, nullptr);
         // This case does not switch the reflection channel on. These are the values that hold
         // when no reflectance layer is read, and the case without an active layer expects them
         // again.
         EXPECT_EQ(s.specular, 0.0);
         EXPECT_DOUBLE_EQ(s.specularRoughness, 0.467);
         EXPECT_EQ(s.specularAnisotropy, 0.5);
         EXPECT_DOUBLE_EQ(s.specularIOR, 1.52);
       }},
      {"texture, mode 0, strength 1",
       [](Material*, BaseContainer* bc, BaseList2D* texture) {
         bc->SetLink(MATERIAL_COLOR_SHADER, texture);
         bc->SetFloat(MATERIAL_COLOR_TEXTURESTRENGTH, 1.0);
       },
       [](const StandardMaterialSettings& s, BaseList2D* texture) {
         EXPECT_EQ(s.baseColor.texture, texture);
         EXPECT_EQ(s.base, 1.0);
         // At strength 1 in mode 0 the texture covers the colour completely, so it can be
         // connected directly without a layer node.
         EXPECT_FALSE(s.baseColor.NeedsLayer());
       }},
      {"texture, mode 0, strength 0.4",
       [](Material*, BaseContainer* bc, BaseList2D* texture) {
         bc->SetLink(MATERIAL_COLOR_SHADER, texture);
         bc->SetFloat(MATERIAL_COLOR_BRIGHTNESS, 0.8);
         bc->SetFloat(MATERIAL_COLOR_TEXTURESTRENGTH, 0.4);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         // In mode 0 the brightness becomes mix1 and the strength mix2, both unchanged. A strength
         // below 1 lets the colour show through, which takes a layer.
         EXPECT_DOUBLE_EQ(s.baseColor.mix1, 0.8);
         EXPECT_DOUBLE_EQ(s.baseColor.mix2, 0.4);
         EXPECT_EQ(s.baseColor.operation, 0);
         EXPECT_TRUE(s.baseColor.NeedsLayer());
       }},
      {"mode 2 (subtract) swaps the inputs",
       [](Material*, BaseContainer* bc, BaseList2D* texture) {
         bc->SetLink(MATERIAL_COLOR_SHADER, texture);
         bc->SetInt32(MATERIAL_COLOR_TEXTUREMIXING, 2);
         bc->SetFloat(MATERIAL_COLOR_BRIGHTNESS, 0.8);
         bc->SetFloat(MATERIAL_COLOR_TEXTURESTRENGTH, 0.25);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         // For subtraction the texture becomes the first input at full weight and the colour's
         // weight moves to mix2. The strength does not enter linearly: 0.8 times 0.25 would be
         // 0.2, but 0.4, half of the brightness, is expected.
         EXPECT_TRUE(s.baseColor.swapInputs);
         EXPECT_EQ(s.baseColor.mix1, 1.0);
         EXPECT_DOUBLE_EQ(s.baseColor.mix2, 0.4);
         EXPECT_EQ(s.baseColor.operation, 22);
       }},
      {"mode 3 (multiply)",
       [](Material*, BaseContainer* bc, BaseList2D* texture) {
         bc->SetLink(MATERIAL_COLOR_SHADER, texture);
         bc->SetInt32(MATERIAL_COLOR_TEXTUREMIXING, 3);
         bc->SetFloat(MATERIAL_COLOR_BRIGHTNESS, 0.8);
         bc->SetFloat(MATERIAL_COLOR_TEXTURESTRENGTH, 0.25);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         // Multiplying keeps the order of the inputs, so the same 0.4 lands in mix1 and the
         // texture has full weight.
         EXPECT_FALSE(s.baseColor.swapInputs);
         EXPECT_DOUBLE_EQ(s.baseColor.mix1, 0.4);
         EXPECT_EQ(s.baseColor.mix2, 1.0);
         EXPECT_EQ(s.baseColor.operation, 23);
       }},
      {"unknown mixing mode",
       [](Material*, BaseContainer* bc, BaseList2D* texture) {
         bc->SetLink(MATERIAL_COLOR_SHADER, texture);
         bc->SetInt32(MATERIAL_COLOR_TEXTUREMIXING, 7);
         bc->SetFloat(MATERIAL_COLOR_BRIGHTNESS, 0.7);
         bc->SetFloat(MATERIAL_COLOR_TEXTURESTRENGTH, 0.3);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         // Mode 7 is treated like mode 0: the same operation, with the brightness in mix1 and the
         // strength in mix2.
         EXPECT_EQ(s.baseColor.operation, 0);
         EXPECT_DOUBLE_EQ(s.baseColor.mix1, 0.7);
         EXPECT_DOUBLE_EQ(s.baseColor.mix2, 0.3);
       }},
      {"first active reflectance layer",
       [](Material* m, BaseContainer* bc, BaseList2D*) {
         m->SetChannelState(CHANNEL_REFLECTION, true);
         // Clearing the flags makes the first layer inactive. All values below go into the second
         // layer's block, so reading the first layer by mistake would miss every one of them.
         m->AddReflectionLayer()->flags = 0;
         m->AddReflectionLayer();
         bc->SetInt32(kLayer1 + REFLECTION_LAYER_TYPE, 2);
         bc->SetFloat(kLayer1 + REFLECTION_LAYER_ROUGHNESS, 0.3);
         bc->SetVector(kLayer1 + REFLECTION_LAYER_COLOR_COLOR, Vector(0.5));
         bc->SetFloat(kLayer1 + REFLECTION_LAYER_COLOR_BRIGHTNESS, 1.0);
         bc->SetFloat(kLayer1 + REFLECTION_LAYER_SPECULAR_STRENGTH, 0.5);
         bc->SetFloat(kLayer1 + REFLECTION_LAYER_COAT_STRENGTH, 0.25);
         bc->SetFloat(kLayer1 + REFLECTION_LAYER_MASK_BRIGHTNESS, 0.8);
         bc->SetInt32(kLayer1 + REFLECTION_LAYER_FRESNEL_MODE, 1);
         bc->SetFloat(kLayer1 + REFLECTION_LAYER_IOR, 1.33);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         EXPECT_EQ(s.specularColor.color.color, Vector(0.5));
         // Colour brightness 1.0, specular strength 0.5 and mask brightness 0.8 multiply to 0.4.
         // The coat follows the same pattern with its own strength, 0.25 * 1.0 * 0.8 = 0.2, and
         // shares the layer's roughness.
         EXPECT_DOUBLE_EQ(s.specular, 1.0 * 0.5 * 0.8);
         EXPECT_EQ(s.specularColor.color.operation, 30);
         EXPECT_EQ(s.specularColor.maskMix, 1.0);
         EXPECT_DOUBLE_EQ(s.specularRoughness, 0.3);
         EXPECT_DOUBLE_EQ(s.specularIOR, 1.33);
         EXPECT_DOUBLE_EQ(s.coat, 0.25 * 1.0 * 0.8);
         EXPECT_DOUBLE_EQ(s.coatRoughness, 0.3);
       }},
      {"no active layer keeps the defaults",
       [](Material* m, BaseContainer*, BaseList2D*) {
         m->SetChannelState(CHANNEL_REFLECTION, true);
         m->AddReflectionLayer()->flags = 0;
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         // A layer that is present but inactive has to count as no layer at all.
         EXPECT_EQ(s.specular, 0.0);
         EXPECT_DOUBLE_EQ(s.specularRoughness, 0.467);
         EXPECT_EQ(s.specularAnisotropy, 0.5);
         EXPECT_EQ(s.specularRotation, 0.0);
         EXPECT_DOUBLE_EQ(s.specularIOR, 1.52);
       }},
      {"layer type 1 has no coat",
       [](Material* m, BaseContainer* bc, BaseList2D*) {
         m->SetChannelState(CHANNEL_REFLECTION, true);
         m->AddReflectionLayer();
         // In a type with a coat these values would multiply to a coat of 1.0, so the 0.0 expected
         // below comes from the type alone. The roughness is still taken from the layer.
         bc->SetInt32(kLayer0 + REFLECTION_LAYER_TYPE, 1);
         bc->SetFloat(kLayer0 + REFLECTION_LAYER_ROUGHNESS, 0.2);
         bc->SetFloat(kLayer0 + REFLECTION_LAYER_COAT_STRENGTH, 1.0);
         bc->SetFloat(kLayer0 + REFLECTION_LAYER_COLOR_BRIGHTNESS, 1.0);
         bc->SetFloat(kLayer0 + REFLECTION_LAYER_MASK_BRIGHTNESS, 1.0);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         EXPECT_DOUBLE_EQ(s.specularRoughness, 0.2);
         EXPECT_EQ(s.coat, 0.0);
       }},
      {"anisotropic layer: rotation 0.75",
       [](Material* m, BaseContainer* bc, BaseList2D*) {
         m->SetChannelState(CHANNEL_REFLECTION, true);
         m->AddReflectionLayer();
         bc->SetInt32(kLayer0 + REFLECTION_LAYER_TYPE, 6);
         bc->SetFloat(kLayer0 + REFLECTION_LAYER_ANISOTROPY, -0.5);
         bc->SetFloat(kLayer0 + REFLECTION_LAYER_ORIENTATION, 0.0);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         EXPECT_EQ(s.specularAnisotropy, -0.5);
         // Orientation 0 is not rotation 0: the two scales start in different directions, and the
         // host's zero lies at 0.75. The anisotropy keeps its negative sign.
         EXPECT_DOUBLE_EQ(s.specularRotation, 0.75);
       }},
      {"transparency: refraction index and extra roughness",
       [](Material* m, BaseContainer* bc, BaseList2D*) {
         m->SetChannelState(CHANNEL_TRANSPARENCY, true);
         m->SetChannelState(CHANNEL_REFLECTION, true);
         m->AddReflectionLayer();
         bc->SetFloat(MATERIAL_TRANSPARENCY_BRIGHTNESS, 0.9);
         bc->SetFloat(MATERIAL_TRANSPARENCY_REFRACTION, 1.6);
         bc->SetFloat(MATERIAL_TRANSPARENCY_ROUGHNESS, 0.5);
         bc->SetInt32(kLayer0 + REFLECTION_LAYER_FRESNEL_MODE, 1);
         bc->SetFloat(kLayer0 + REFLECTION_LAYER_IOR, 1.33);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         EXPECT_DOUBLE_EQ(s.transmission, 0.9);
         // The transparency's refraction of 1.6 wins over the layer's index of 1.33, although the
         // layer has the same Fresnel mode as in the earlier case where its index was taken.
         EXPECT_DOUBLE_EQ(s.specularIOR, 1.6);
         // The transparency's roughness is kept as the excess over the specular roughness, not as
         // an absolute value: 0.5 - 0.467 = 0.033.
         EXPECT_DOUBLE_EQ(s.transmissionExtraRoughness, 0.5 - 0.467);
       }},
      {"centred displacement: scale 20, zero value 0.5",
       [](Material* m, BaseContainer* bc, BaseList2D* texture) {
         m->SetChannelState(CHANNEL_DISPLACEMENT, true);
         bc->SetLink(MATERIAL_DISPLACEMENT_SHADER, texture);
         bc->SetInt32(MATERIAL_DISPLACEMENT_TYPE, 1);
         bc->SetFloat(MATERIAL_DISPLACEMENT_HEIGHT, 10.0);
       },
       [](const StandardMaterialSettings& s, BaseList2D* texture) {
         EXPECT_TRUE(s.displacement.enabled);
         EXPECT_EQ(s.displacement.texture, texture);
         EXPECT_FALSE(s.displacement.vector);
         // The zero value is subtracted before scaling, so with height 10 black gives (0 - 0.5) *
         // 20 = -10 and white (1 - 0.5) * 20 = 10: the full height in both directions.
         EXPECT_EQ(s.displacement.scale, 20.0);
         EXPECT_EQ(s.displacement.zeroValue, 0.5);
       }},
      {"intensity displacement: a quarter of the height",
       [](Material* m, BaseContainer* bc, BaseList2D*) {
         m->SetChannelState(CHANNEL_DISPLACEMENT, true);
         bc->SetFloat(MATERIAL_DISPLACEMENT_HEIGHT, 10.0);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         // No type is set, so the material's default applies. With a zero value of 0, black stays
         // in place and white moves by 2.5. The scale is read even though no texture is linked.
         EXPECT_EQ(s.displacement.scale, 2.5);
         EXPECT_EQ(s.displacement.zeroValue, 0.0);
       }},
      {"tangent vector displacement",
       [](Material* m, BaseContainer* bc, BaseList2D*) {
         m->SetChannelState(CHANNEL_DISPLACEMENT, true);
         bc->SetInt32(MATERIAL_DISPLACEMENT_TYPE, 3);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         // The type alone decides the space, the axis order and the flip of Z; the case sets
         // nothing else for the displacement.
         EXPECT_TRUE(s.displacement.vector);
         EXPECT_EQ(s.displacement.vectorSpace, 2);
         EXPECT_EQ(s.displacement.vectorOrder, 1);
         EXPECT_FALSE(s.displacement.vectorInvertX);
         EXPECT_FALSE(s.displacement.vectorInvertY);
         EXPECT_TRUE(s.displacement.vectorInvertZ);
       }},
      {"bump strength is a tenth of the height",
       [](Material* m, BaseContainer* bc, BaseList2D*) {
         m->SetChannelState(CHANNEL_BUMP, true);
         bc->SetFloat(MATERIAL_BUMP_STRENGTH, 0.2);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         EXPECT_TRUE(s.bumpEnabled);
         // The host's 0.2 stands for a height of 2.0, so the value is multiplied by ten when it is
         // read.
         EXPECT_DOUBLE_EQ(s.bumpStrength, 2.0);
       }},
      {"object-space normal map",
       [](Material* m, BaseContainer* bc, BaseList2D*) {
         m->SetChannelState(CHANNEL_NORMAL, true);
         bc->SetInt32(MATERIAL_NORMAL_SPACE, 1);
         bc->SetBool(MATERIAL_NORMAL_REVERSEY, true);
         bc->SetBool(MATERIAL_NORMAL_REVERSEZ, true);
         bc->SetBool(MATERIAL_NORMAL_SWAP, true);
       },
       [](const StandardMaterialSettings& s, BaseList2D*) {
         EXPECT_FALSE(s.normalTangentSpace);
         // The host's flags do not carry over one to one. With reverse Y, reverse Z and swap all
         // set in object space, Y comes out without inversion and Z with it, while the swap shows
         // in the order.
         EXPECT_FALSE(s.normalInvertY);
         EXPECT_TRUE(s.normalInvertZ);
         EXPECT_EQ(s.normalOrder, 1);
       }},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new material for each case keeps channels and layers of one case out of the next.
    auto* material = static_cast<Material*>(BaseMaterial::Alloc(Mmaterial));
    doc->InsertMaterial(material);
    BaseShader* texture = BaseShader::Alloc(Xnoise);
    // Inserted even for cases that ignore it, so that the material owns the shader and frees it
    // along with itself.
    material->InsertShader(texture);
    c.setUp(material, material->GetDataInstance(), texture);
    StandardMaterialSettings settings;
    ReadStandardMaterialSettings(nullptr, material, settings, doc);
    c.check(settings, texture);
    // Taken out of the document first, since the document would otherwise keep a freed material in
    // its list.
    material->Remove();
    // Free takes a reference to a BaseMaterial pointer, which a Material pointer cannot bind to,
    // hence the second variable.
    BaseMaterial* freed = material;
    BaseMaterial::Free(freed);
  }
}

TEST_F(StandardMaterialSettingsTest, UnsupportedAlphaShaderIsKeptWithOneWarning) {
  auto* material = static_cast<Material*>(BaseMaterial::Alloc(Mmaterial));
  material->SetName(String("Glass"));
  doc->InsertMaterial(material);
  BaseShader* shader = BaseShader::Alloc(Xvertexmap);
  ASSERT_NE(shader, nullptr);
  material->InsertShader(shader);
  material->SetChannelState(CHANNEL_ALPHA, true);
  material->GetDataInstance()->SetLink(MATERIAL_ALPHA_SHADER, shader);
  // Set so that the check below shows the inversion being dropped and not merely absent.
  material->GetDataInstance()->SetBool(MATERIAL_ALPHA_INVERT, true);
  StandardMaterialSettings settings;
  // Both logs are emptied after the setup, so that the checks see only what the read itself
  // reports. The console is compared as a whole, and a second line would fail the test.
  hosttest::ClearConsole();
  rendererMessages.clear();
  ReadStandardMaterialSettings(nullptr, material, settings, doc);
  EXPECT_EQ(settings.alpha.texture, shader);
  EXPECT_FALSE(settings.alpha.invert);
  EXPECT_EQ(hosttest::ConsoleLines(),
            std::vector<std::string>{"[tamrik] WARNING | Glass: the alpha channel's shader is neither a bitmap nor a "
                                     "noise; it is used as the alpha without inversion or the image's own alpha"});
  // The warning goes to the host's console and not through the renderer's messages.
  EXPECT_TRUE(rendererMessages.empty());

  StandardMaterialSettings untouched;
  // An unusual value, to show that a null material leaves the settings as they were instead of
  // resetting them.
  untouched.base = 7.0;
  ReadStandardMaterialSettings(nullptr, nullptr, untouched, doc);
  EXPECT_EQ(untouched.base, 7.0);
}

// ---- the translator ----

class StandardMaterialTranslatorTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // The module manager is a shared instance, so it is emptied before the built-in module is
    // registered. Translate depends on that registration, because it gets its translator from
    // CreateTranslator.
    ModuleManager::GetInstance().Clear();
    RegisterBuiltinModule();
    shader_doubles::RegisterShaderNetworkDoubles();
    material = static_cast<Material*>(BaseMaterial::Alloc(Mmaterial));
    material->SetName(String("Red"));
    doc->InsertMaterial(material);
  }

  void TearDown() override {
    // The translators go first, while the modules and the material they were made for still exist.
    graph.Clear(true);
    ModuleManager::GetInstance().Clear();
    TranslatorTest::TearDown();
  }

  BaseContainer* Data() { return material->GetDataInstance(); }
  // A shader of the material with a translator (and an "image" node) of its own.
  BaseShader* AddTexture(Int32 type = Xnoise) {
    BaseShader* shader = BaseShader::Alloc(type);
    material->InsertShader(shader);
    // Added before the material is translated, so that a lookup of the shader finds this
    // translator and its node becomes the source of the input.
    auto* translator = Make(shader, "image");
    graph.AddTranslator(translator);
    translator->EnsureNode();
    return shader;
  }

  // Gets the material's translator from the factory, adds it to the graph and makes the nodes of
  // all translators the graph then holds. Tests that look at values and links of the nodes call
  // ExportAll afterwards.
  C4DMaterialTranslator* Translate() {
    AbstractTranslator* translator = CreateTranslator(material, &context, true);
    EXPECT_NE(translator, nullptr);
    graph.AddTranslator(translator);
    // Nodes are made for all translators before the first export, because an export links to nodes
    // of other translators.
    for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->EnsureNode();
    auto* result = static_cast<C4DMaterialTranslator*>(translator);
    return result;
  }
  void ExportAll(Int32 step = 0) {
    for (auto it = graph.Begin(); it != graph.End(); ++it) (*it)->Export(step);
  }

  static OtRGB Rgb(const OtNode* node, const char* param) { return OxNodeGetRGB(node, OtString(param)); }
  static OtRGBA Rgba(const OtNode* node, const char* param) { return OxNodeGetRGBA(node, OtString(param)); }
  static float Flt(const OtNode* node, const char* param) { return OxNodeGetFlt(node, OtString(param)); }
  static int Int(const OtNode* node, const char* param) { return OxNodeGetInt(node, OtString(param)); }
  // Gives the node connected to an input, which lets a test walk a chain backwards from its end.
  static OtNode* Source(const OtNode* node, const char* param) { return OxNodeGetLink(node, OtString(param)); }

  Material* material = nullptr;
};

TEST_F(StandardMaterialTranslatorTest, PlainColourMaterialIsOneStandardSurfaceNode) {
  Data()->SetVector(MATERIAL_COLOR_COLOR, Vector(0.8, 0.1, 0.1));
  C4DMaterialTranslator* translator = Translate();
  ASSERT_NE(translator, nullptr);
  EXPECT_TRUE(translator->IsA("AbstractMaterialTranslator"));
  EXPECT_EQ(translator->GetClassName(), "C4DMaterialTranslator");
  ExportAll();
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(OxNodeIs(node, OtString("standard_surface")));
  // The renderer's node name is the element path with a slash in front: "Red|main" becomes
  // "/Red|main".
  EXPECT_STREQ(OxNodeGetName(node).c_str(), "/Red|main");
  EXPECT_EQ(translator->GetNameSuffix(), "/Red");
  EXPECT_EQ(translator->GetElementPath().GetUtf8(), "Red|main");
  // The job's colour manager converts nothing here: the colour arrives as it is.
  const Vector expected = context.GetColorManager().ConvertVector(Vector(0.8, 0.1, 0.1), translator->GetProfileConversionMode(), true);
  const OtRGB color = Rgb(node, "base_color");
  EXPECT_FLOAT_EQ(color.r, static_cast<float>(expected.x));
  EXPECT_FLOAT_EQ(color.g, static_cast<float>(expected.y));
  EXPECT_FLOAT_EQ(color.b, static_cast<float>(expected.z));
  EXPECT_FLOAT_EQ(Flt(node, "base"), 1.0f);
  // The colour has to be a plain value on the node, with no connection in its place.
  EXPECT_FALSE(OxNodeIsLinked(node, OtString("base_color")));
  EXPECT_FLOAT_EQ(Flt(node, "specular"), 0.0f);
  EXPECT_FLOAT_EQ(Flt(node, "specular_roughness"), 0.467f);
  EXPECT_FLOAT_EQ(Flt(node, "coat_IOR"), 1.5f);
  EXPECT_EQ(translator->GetBaseColorLink(), nullptr);
  EXPECT_EQ(translator->GetRootShaderTranslator(), nullptr);
  // A plain colour needs no helpers, so the material's translator is the only one in the graph.
  EXPECT_EQ(graph.Size(), 1u);

  MaterialInfoRecord record;
  translator->FillMaterialInfo(&record);
  // There is no alpha to record, so both fields stay null.
  EXPECT_EQ(record.element, nullptr);
  EXPECT_EQ(record.translator, nullptr);
}

TEST_F(StandardMaterialTranslatorTest, ElementPathBeforeInitIsThePlainPath) {
  // Built directly, because a translator from Translate already answers "Red|main" and the state
  // before Init could not be seen.
  C4DMaterialTranslator translator(material, &context);
  EXPECT_EQ(translator.GetElementPath().GetUtf8(), "Red");
  translator.Init();
  EXPECT_EQ(translator.GetElementPath().GetUtf8(), "Red|main");
}

TEST_F(StandardMaterialTranslatorTest, PlainTextureFeedsTheInputThroughItsOwnTranslator) {
  BaseShader* texture = AddTexture();
  Data()->SetLink(MATERIAL_COLOR_SHADER, texture);
  Data()->SetFloat(MATERIAL_COLOR_TEXTURESTRENGTH, 1.0);
  C4DMaterialTranslator* translator = Translate();
  ExportAll();
  AbstractTranslator* textureTranslator = context.FindTranslator(texture);
  // The link is the texture's own translator with no layer in between, and the texture takes the
  // name of the input it feeds.
  EXPECT_EQ(translator->GetBaseColorLink(), textureTranslator);
  EXPECT_EQ(textureTranslator->GetExplicitName(), "Red|base_color");
  EXPECT_EQ(Source(translator->GetNode(), "base_color"), textureTranslator->GetNode());
  EXPECT_FLOAT_EQ(Flt(translator->GetNode(), "base"), 1.0f);
}

TEST_F(StandardMaterialTranslatorTest, SwappedLayerMixesTheTextureFirstAndIsUpdatedInPlace) {
  BaseShader* texture = AddTexture();
  Data()->SetLink(MATERIAL_COLOR_SHADER, texture);
  Data()->SetInt32(MATERIAL_COLOR_TEXTUREMIXING, 2);
  Data()->SetFloat(MATERIAL_COLOR_TEXTURESTRENGTH, 0.25);
  Data()->SetFloat(MATERIAL_COLOR_BRIGHTNESS, 0.8);
  C4DMaterialTranslator* translator = Translate();
  ExportAll();
  AbstractTranslator* layer = translator->GetBaseColorLink();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(layer->IsA("C4DMaterialLayerColorTranslator"));
  EXPECT_EQ(layer->GetExplicitName(), "Red|base_color");
  // With a layer in between, the layer takes the input's name and the texture gets that name with
  // "_tex", so the two stay distinct.
  EXPECT_EQ(context.FindTranslator(texture)->GetExplicitName(), "Red|base_color_tex");
  OtNode* node = layer->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Source(translator->GetNode(), "base_color"), node);
  // Mode 2 swaps the inputs: the texture sits on input1 at full weight, and input2 is the unlinked
  // plain colour with a weight of 0.4, half of the brightness 0.8.
  EXPECT_EQ(Source(node, "input1"), context.FindTranslator(texture)->GetNode());
  EXPECT_FALSE(OxNodeIsLinked(node, OtString("input2")));
  EXPECT_FLOAT_EQ(Flt(node, "mix1"), 1.0f);
  EXPECT_FLOAT_EQ(Flt(node, "mix2"), 0.4f);
  EXPECT_EQ(Int(node, "operation2"), 22);
  EXPECT_EQ(Int(node, "alpha_operation1"), 2);

  Data()->SetFloat(MATERIAL_COLOR_TEXTURESTRENGTH, 1.0);
  Update(translator);
  // The pointer is the same as before: the change goes into the existing layer translator instead
  // of a new one.
  EXPECT_EQ(translator->GetBaseColorLink(), layer);
  // Read from the translator and not from the node, because nothing is exported after the update.
  // At strength 1 the colour's weight is the full brightness of 0.8, and mode 2 still needs the
  // layer.
  EXPECT_DOUBLE_EQ(static_cast<C4DMaterialLayerColorTranslator*>(layer)->channel.mix2, 0.8);

  // Strength 1 in mode 0 needs no layer: the texture feeds the input directly.
  Data()->SetInt32(MATERIAL_COLOR_TEXTUREMIXING, 0);
  Update(translator);
  EXPECT_EQ(translator->GetBaseColorLink(), context.FindTranslator(texture));
}

TEST_F(StandardMaterialTranslatorTest, SpecularWithOnlyAMaskTextureMultipliesTheMaskOverBlack) {
  BaseShader* mask = AddTexture();
  material->SetChannelState(CHANNEL_REFLECTION, true);
  material->AddReflectionLayer();
  Data()->SetVector(kLayer0 + REFLECTION_LAYER_COLOR_COLOR, Vector(1.0));
  Data()->SetFloat(kLayer0 + REFLECTION_LAYER_COLOR_BRIGHTNESS, 1.0);
  Data()->SetFloat(kLayer0 + REFLECTION_LAYER_SPECULAR_STRENGTH, 1.0);
  Data()->SetFloat(kLayer0 + REFLECTION_LAYER_MASK_BRIGHTNESS, 1.0);
  Data()->SetVector(kLayer0 + REFLECTION_LAYER_MASK_COLOR, Vector(1.0));
  // Only the mask has a texture. The specular colour is plain white and the other factors are 1,
  // so the mask alone shapes the result.
  Data()->SetLink(kLayer0 + REFLECTION_LAYER_MASK_TEXTURE, mask);
  Data()->SetFloat(kLayer0 + REFLECTION_LAYER_MASK_MIX_STRENGTH, 1.0);
  C4DMaterialTranslator* translator = Translate();
  ExportAll();
  AbstractTranslator* layer = translator->GetSpecularColorLink();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(layer->IsA("C4DMaterialLayerColorMaskTranslator"));
  EXPECT_TRUE(layer->IsEnabled());
  OtNode* node = layer->GetNode();
  ASSERT_NE(node, nullptr);
  const OtRGBA black = Rgba(node, "input2");
  EXPECT_EQ(black.r, 0.0f);
  EXPECT_EQ(black.a, 1.0f);
  EXPECT_EQ(Int(node, "operation2"), 30);
  // Operation 23 is the number that the settings use for multiplying in mixing mode 3. Here it
  // applies the mask on input3 at full weight.
  EXPECT_EQ(Int(node, "operation3"), 23);
  EXPECT_FLOAT_EQ(Flt(node, "mix3"), 1.0f);
  EXPECT_EQ(Source(node, "input3"), context.FindTranslator(mask)->GetNode());
  EXPECT_EQ(context.FindTranslator(mask)->GetExplicitName(), "Red|specular_color_mask");
}

TEST_F(StandardMaterialTranslatorTest, BumpTakesTheNormalMapAndTheUnitScale) {
  BaseShader* bumpTexture = AddTexture(Xbitmap);
  // The bump gets a bitmap and the normal map a noise, so that the colour space checks below cover
  // both kinds of texture.
  BaseShader* normalTexture = AddTexture();
  material->SetChannelState(CHANNEL_BUMP, true);
  material->SetChannelState(CHANNEL_NORMAL, true);
  Data()->SetLink(MATERIAL_BUMP_SHADER, bumpTexture);
  Data()->SetFloat(MATERIAL_BUMP_STRENGTH, 0.2);
  Data()->SetLink(MATERIAL_NORMAL_SHADER, normalTexture);
  // Set before the translation, because the bump height depends on it: 0.2 is read as 2.0, and 2.0
  // * 0.01 gives the 0.02 expected below.
  context.SetUnitScale(0.01);
  C4DMaterialTranslator* translator = Translate();
  ExportAll();
  C4DMaterialBumpTranslator* bump = translator->GetBumpTranslator();
  C4DMaterialNormalTranslator* normal = translator->GetNormalTranslator();
  ASSERT_NE(bump, nullptr);
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(bump->GetNode(), nullptr);
  ASSERT_NE(normal->GetNode(), nullptr);
  EXPECT_STREQ(OxNodeGetName(bump->GetNode()).c_str(), "/Red|bump");
  // The surface has a single "normal" input, so bump and normal map are put in series: the surface
  // takes the bump node, and the bump node takes the normal map's.
  EXPECT_EQ(Source(translator->GetNode(), "normal"), bump->GetNode());
  EXPECT_EQ(Source(bump->GetNode(), "normal"), normal->GetNode());
  EXPECT_EQ(Source(bump->GetNode(), "bump_map"), context.FindTranslator(bumpTexture)->GetNode());
  EXPECT_FLOAT_EQ(Flt(bump->GetNode(), "bump_height"), 0.02f);
  EXPECT_EQ(Source(normal->GetNode(), "input"), context.FindTranslator(normalTexture)->GetNode());
  EXPECT_TRUE(OxNodeGetBool(normal->GetNode(), OtString("color_to_signed")));
  // A bitmap bump is data, a procedural one gets no colour space.
  EXPECT_EQ(context.FindTranslator(bumpTexture)->GetAttributeText().GetUtf8(), "color_space \"linear\"");
  EXPECT_TRUE(context.FindTranslator(normalTexture)->GetAttributeText().IsEmpty());

  material->SetChannelState(CHANNEL_NORMAL, false);
  Update(translator);
  EXPECT_EQ(translator->GetNormalTranslator(), nullptr);
  // The material no longer has a normal translator, so the bump has to drop its pointer to it too.
  EXPECT_EQ(bump->normalInput, nullptr);
  // The update changes the translator; the node is checked only after another export, which has to
  // remove the old link.
  bump->Export(0);
  EXPECT_FALSE(OxNodeIsLinked(bump->GetNode(), OtString("normal")));
}

TEST_F(StandardMaterialTranslatorTest, LongNamesAreCutOnACharacterForTextures) {
  // 125 ASCII bytes and a two-byte character reach past 127 bytes after "|base_color".
  const std::string name = std::string(120, 'm') + "\xC3\xA9";
  material->SetName(String(name));
  BaseShader* texture = AddTexture();
  Data()->SetLink(MATERIAL_COLOR_SHADER, texture);
  // Half strength forces a layer, so that the texture's name has to be derived from the layer's
  // name.
  Data()->SetFloat(MATERIAL_COLOR_TEXTURESTRENGTH, 0.5);
  C4DMaterialTranslator* translator = Translate();
  AbstractTranslator* layer = translator->GetBaseColorLink();
  ASSERT_NE(layer, nullptr);
  const std::string base = layer->GetExplicitName();
  ASSERT_GT(base.size(), 127u);
  const std::string textureName = context.FindTranslator(texture)->GetExplicitName();
  // The first 127 bytes hold the 122 bytes of the material's name and "|base", so the texture's
  // name ends in "|base_tex". The suffix is added after the cut and therefore cannot be cut off
  // itself.
  EXPECT_EQ(textureName, base.substr(0, 127) + "_tex");
}

// ---- displacement ----

struct DisplacementOperator : GvOperatorData {
  static NodeData* Alloc() { return NewObjClear<DisplacementOperator>(); }
  // Answers alike for every port ID, including inputs, which GetPortList does not report.
  Bool GetPortDescription(GvNode*, GvPortIO, Int32, GvPortDescription* pd) override {
    pd->name = String("port");
    return true;
  }
  void GetPortList(GvNode*, GvPortIO io, std::vector<Int32>& ids) override {
    if (io == GV_PORT_OUTPUT) ids.push_back(0);
  }
};

class StandardMaterialDisplacementTest : public StandardMaterialTranslatorTest {
protected:
  void SetUp() override {
    StandardMaterialTranslatorTest::SetUp();
    // The registration outlives a single test, so the next test of this class must not register
    // the same ID again.
    if (!FindPlugin(kOstrelDisplacementNodeId, PLUGINTYPE_GVOPERATOR))
      GvRegisterOperatorPlugin(kOstrelDisplacementNodeId, String("Displacement"), 0, &DisplacementOperator::Alloc,
                               String(), 0, 0, 0, 0, nullptr);
    material->SetChannelState(CHANNEL_DISPLACEMENT, true);
    Data()->SetFloat(MATERIAL_DISPLACEMENT_HEIGHT, 10.0);
    // Type 1 with height 10 is the common starting point: scale 20 and zero value 0.5. A test that
    // needs another type sets it afterwards.
    Data()->SetInt32(MATERIAL_DISPLACEMENT_TYPE, 1);
  }
};

TEST_F(StandardMaterialDisplacementTest, RootShaderIsAnInMemoryDisplacementGraph) {
  // Inserted without a translator, unlike in AddTexture: the displacement works on a copy, and it
  // is the copy's translator that is checked below.
  BaseShader* texture = BaseShader::Alloc(Xbitmap);
  material->InsertShader(texture);
  Data()->SetLink(MATERIAL_DISPLACEMENT_SHADER, texture);
  C4DMaterialTranslator* translator = Translate();
  auto* displacement = static_cast<C4DMaterialDisplacementTranslator*>(translator->GetRootShaderTranslator());
  ASSERT_NE(displacement, nullptr);
  EXPECT_EQ(displacement->GetClassName(), "C4DMaterialDisplacementTranslator");
  EXPECT_EQ(displacement->GetExplicitName(), "Red|displacement");
  GvNode* node = displacement->GetDisplacementNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetName().GetUtf8(), "displacement");
  const BaseContainer* op = node->GetOpContainerInstance();
  // 0 is the height mode; the update test below finds 1 under the same ID after the change to a
  // vector type.
  EXPECT_EQ(op->GetInt32(1127687121), 0);
  EXPECT_DOUBLE_EQ(op->GetFloat(748850620), 20.0);
  EXPECT_DOUBLE_EQ(op->GetFloat(1762879056), 0.5);
  // The map node holds a copy of the texture and feeds the height input.
  GvNode* map = displacement->GetMapNode();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetName().GetUtf8(), "Red|displacement_map");
  BaseList2D* copy = displacement->GetTextureCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, texture);
  // The map node refers to the shader through a link, so the link has to lead to the copy and not
  // to the material's own texture.
  EXPECT_EQ(map->GetOpContainerInstance()->GetLink(C4D_SHADER_NODE_SHADER, nullptr), copy);
  GvNode* source = nullptr;
  GvPort* sourcePort = nullptr;
  // 737403364 is the height input. The vector input has an ID of its own, 382360462, which the
  // update test checks after the type has changed.
  OstrelShaderNetwork::GetGvInputSource(node, 737403364, source, sourcePort);
  EXPECT_EQ(source, map);
  AbstractTranslator* nodeTranslator = displacement->GetDisplacementNodeTranslator();
  ASSERT_NE(nodeTranslator, nullptr);
  // The name joins the displacement translator's name and the node's name: "Red|displacement" and
  // "_displacement".
  EXPECT_EQ(nodeTranslator->GetExplicitName(), "Red|displacement_displacement");
  AbstractTranslator* copyTranslator = context.FindTranslator(copy);
  ASSERT_NE(copyTranslator, nullptr);
  EXPECT_EQ(copyTranslator->GetExplicitName(), "Red|displacement_map");
  // A displacement bitmap gets the linear colour space like a bump bitmap, and a mipmap bias in
  // addition.
  EXPECT_EQ(copyTranslator->GetAttributeText().GetUtf8(), "mipmap_bias -100\ncolor_space \"linear\"\n");
  // The displacement translator hands out the node of the displacement node's translator instead
  // of one of its own.
  EXPECT_EQ(displacement->GetNode(), nodeTranslator->GetNode());
  EXPECT_EQ(displacement->GetNodeEntryName(), std::string());

  // A change of the material is passed on to the displacement node.
  const UInt32 before = node->GetDirty(DIRTYFLAGS_DESCRIPTION);
  displacement->SetDirtyFlags(-1);
  Data()->SetFloat(MATERIAL_DISPLACEMENT_HEIGHT, 4.0);
  // Computing the flags is more than a query here: it also raises the dirty count of the
  // displacement node.
  displacement->ComputeDirtyFlags();
  EXPECT_GT(node->GetDirty(DIRTYFLAGS_DESCRIPTION), before);
}

// What reaches the renderer: the height map through the zero value and the scale of the
// material (height 10 in type 1: scale 20, zero value 0.5) into the displacement's node.
TEST_F(StandardMaterialDisplacementTest, HeightDisplacementExportsTheMapOffsetAndScaled) {
  BaseShader* texture = BaseShader::Alloc(Xnoise);
  material->InsertShader(texture);
  Data()->SetLink(MATERIAL_DISPLACEMENT_SHADER, texture);
  C4DMaterialTranslator* translator = Translate();
  auto* displacement = static_cast<C4DMaterialDisplacementTranslator*>(translator->GetRootShaderTranslator());
  ASSERT_NE(displacement, nullptr);
  ExportAll();
  AbstractTranslator* map = context.FindTranslator(displacement->GetTextureCopy());
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->GetNode(), nullptr);
  OtNode* height = displacement->GetNode();
  ASSERT_NE(height, nullptr);
  // The chain is walked from its end back to the map. A map value of 0.75 becomes (0.75 - 0.5) *
  // 20 = 5. The order matters, since scaling first would give 0.75 * 20 - 0.5 = 14.5.
  EXPECT_TRUE(OxNodeIs(height, OtString("rgb_to_float")));
  OtNode* multiply = Source(height, "input");
  ASSERT_NE(multiply, nullptr) << "the scale of 20 needs a multiply stage";
  EXPECT_TRUE(OxNodeIs(multiply, OtString("multiply")));
  EXPECT_EQ(Rgb(multiply, "input2"), (OtRGB{20.0f, 20.0f, 20.0f}));
  OtNode* subtract = Source(multiply, "input1");
  ASSERT_NE(subtract, nullptr) << "the zero value of 0.5 needs a subtract stage";
  EXPECT_TRUE(OxNodeIs(subtract, OtString("subtract")));
  EXPECT_EQ(Rgb(subtract, "input2"), (OtRGB{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(Source(subtract, "input1"), map->GetNode()) << "the height comes from the map";
}

TEST_F(StandardMaterialDisplacementTest, ReinitUpdatesTheGraphInPlace) {
  BaseShader* texture = BaseShader::Alloc(Xnoise);
  material->InsertShader(texture);
  Data()->SetLink(MATERIAL_DISPLACEMENT_SHADER, texture);
  C4DMaterialTranslator* translator = Translate();
  auto* displacement = static_cast<C4DMaterialDisplacementTranslator*>(translator->GetRootShaderTranslator());
  ASSERT_NE(displacement, nullptr);
  // The map node, the copy and the copy's translator are remembered here, so that equal pointers
  // after the update prove that nothing was rebuilt.
  GvNode* map = displacement->GetMapNode();
  BaseList2D* copy = displacement->GetTextureCopy();
  ASSERT_NE(copy, nullptr);
  AbstractTranslator* copyTranslator = context.FindTranslator(copy);

  // The same texture: the nodes and the copy stay (their translators stay valid) and the
  // copy follows the texture.
  texture->GetDataInstance()->SetFloat(SLA_NOISE_OCTAVES, 2.0);
  // Changed together with the octaves: the copy has to take the new octaves while the node
  // switches to vector mode.
  Data()->SetInt32(MATERIAL_DISPLACEMENT_TYPE, 4);
  // The material's translator is updated first and the displacement translator it holds after it,
  // each by its own call.
  Update(translator);
  Update(displacement);
  EXPECT_EQ(translator->GetRootShaderTranslator(), displacement);
  EXPECT_EQ(displacement->GetMapNode(), map);
  EXPECT_EQ(displacement->GetTextureCopy(), copy);
  EXPECT_EQ(copy->GetDataInstance()->GetFloat(SLA_NOISE_OCTAVES), 2.0);
  EXPECT_EQ(context.FindTranslator(copy), copyTranslator);
  EXPECT_EQ(displacement->GetDisplacementNode()->GetOpContainerInstance()->GetInt32(1127687121), 1);
  GvNode* source = nullptr;
  GvPort* sourcePort = nullptr;
  OstrelShaderNetwork::GetGvInputSource(displacement->GetDisplacementNode(), 382360462, source, sourcePort);
  EXPECT_EQ(source, map);
  // source still holds the map from the call before, so a null here shows that the height input
  // was really disconnected when the type changed.
  OstrelShaderNetwork::GetGvInputSource(displacement->GetDisplacementNode(), 737403364, source, sourcePort);
  EXPECT_EQ(source, nullptr);

  // Another texture: a new map node; the old copy lives on for its translator.
  BaseShader* other = BaseShader::Alloc(Xnoise);
  material->InsertShader(other);
  // The first update changed only parameters of the same shader. Linking a different shader is
  // what calls for a new map node and a new copy.
  Data()->SetLink(MATERIAL_DISPLACEMENT_SHADER, other);
  Update(translator);
  Update(displacement);
  EXPECT_NE(displacement->GetMapNode(), map);
  EXPECT_NE(context.FindTranslator(displacement->GetTextureCopy()), nullptr);
  EXPECT_EQ(copy->GetType(), Xnoise) << "the old copy stays alive with the network";

  material->SetChannelState(CHANNEL_DISPLACEMENT, false);
  Update(translator);
  EXPECT_EQ(translator->GetRootShaderTranslator(), nullptr);
}

// ---- alpha ----

TEST_F(StandardMaterialTranslatorTest, InvertedAlphaGetsANetworkMaterialKeptAcrossUpdates) {
  BaseShader* alpha = BaseShader::Alloc(Xnoise);
  material->InsertShader(alpha);
  material->SetChannelState(CHANNEL_ALPHA, true);
  Data()->SetLink(MATERIAL_ALPHA_SHADER, alpha);
  // The inversion is what calls for a network material; with the flag off again further down, none
  // is left.
  Data()->SetBool(MATERIAL_ALPHA_INVERT, true);
  C4DMaterialTranslator* translator = Translate();
  BaseMaterial* network = translator->GetAlphaNetworkMaterial();
  ASSERT_NE(network, nullptr);
  EXPECT_EQ(network->GetType(), kOstrelShaderNetworkMaterialId);
  EXPECT_EQ(network->GetName().GetUtf8(), "Red|alpha_network");
  GvNodeMaster* master = OstrelShaderNetwork::GetNodeMaster(network);
  GvNode* root = OstrelShaderNetwork::GetGvShaderRootNode(master);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName().GetUtf8(), "alpha_inv");
  AbstractTranslator* alphaTranslator = translator->GetAlphaTranslator();
  ASSERT_NE(alphaTranslator, nullptr);
  // The alpha's translator belongs to the network material and not to the noise shader, whose
  // inversion is done inside that network.
  EXPECT_EQ(alphaTranslator->GetElement(), network);
  EXPECT_EQ(alphaTranslator->GetExplicitName(), "Red|alpha");
  MaterialInfoRecord record;
  translator->FillMaterialInfo(&record);
  // The record names the element that supplies the alpha: the network material while the alpha is
  // inverted, the shader itself afterwards.
  EXPECT_EQ(record.element, network);
  EXPECT_FALSE(record.useAlpha);

  // Unchanged settings keep the material; changed ones build a new one while the old one
  // stays alive for the translator still made for it.
  Update(translator);
  // A translator belongs to one element, so a new material at every update would leave the alpha's
  // translator with the old one.
  EXPECT_EQ(translator->GetAlphaNetworkMaterial(), network);
  Data()->SetBool(MATERIAL_ALPHA_INVERT, false);
  Update(translator);
  EXPECT_EQ(translator->GetAlphaNetworkMaterial(), nullptr);
  // Without inversion the shader supplies the alpha directly, through a translator of its own.
  EXPECT_EQ(translator->GetAlphaTranslator(), context.FindTranslator(alpha));
  // network was fetched before the update and is read through here, so it must still exist
  // although the translator no longer returns it.
  EXPECT_EQ(network->GetName().GetUtf8(), "Red|alpha_network") << "kept alive until the translator goes";
  translator->FillMaterialInfo(&record);
  // The same record is filled a second time, so the earlier element has to be overwritten.
  EXPECT_EQ(record.element, alpha);
}

}  // namespace

}  // namespace standard_material_translator_test
