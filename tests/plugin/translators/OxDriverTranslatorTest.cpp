// The driver translator: which drivers make nodes, colour spaces, deep-EXR layers and the
// clones of routed outputs with their file names.
#include <memory>
#include <string>

#include "support/RendererElementDoubles.h"
#include "support/TranslatorFixture.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/customgui/OstrelSavePathData.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/translators/DriverTranslatorUtil.h"
#include "plugin/translators/OxDriverTranslator.h"

using namespace translator_fixture;

namespace {

// The EXR driver's "filename" descriptor made by hand, as the renderer's metadata would give it.
class FilenameUtil : public DriverTranslatorUtil {
public:
  FilenameUtil() : set("driver_exr") {
    auto param = std::make_unique<C4DOxParam>();
    param->SetFullName("driver_exr", "filename");
    param->name = OtString("filename");
    param->type = OX_TYPE_STRING;
    // The set takes over the parameter here, so every field has to be filled in before this line;
    // param is empty afterwards.
    set.AddParam(std::move(param));
  }
  // The pointer leads into this object's own member, so it stays valid only while the util lives.
  // Every entry name other than driver_exr gets null, and name itself must not be null because a
  // std::string is built from it.
  C4DOxParamSet* GetEntryParameters(const char* name) override {
    return std::string(name) == "driver_exr" ? &set : nullptr;
  }
  C4DOxParamSet set;
};

// The util is a member, so it lives exactly as long as its translator. The override takes effect
// only once the base constructor has finished; a call made from that constructor would still reach
// the base version.
class WithFilenameUtil : public OxDriverTranslator {
public:
  using OxDriverTranslator::OxDriverTranslator;
  TranslatorUtil* GetTranslatorUtil() override { return &util; }
  FilenameUtil util;
};

class OxDriverTranslatorTest : public TranslatorTest {
protected:
  // The entry name is the prefix of the parameter ids: "driver_png" stores its colour space under
  // the hash of "driver_png.color_space". The document holds the driver afterwards, so tests don't
  // free it.
  BaseObject* AddDriver(const char* name, const char* entry) {
    BaseObject* driver = element_doubles::AllocDriver(name, entry);
    // A driver object starts with its entry's colour space, as the real object sets it up.
    driver->GetDataInstance()->SetString(ParamIdHash(std::string(entry) + ".color_space"), String("auto"));
    doc->InsertObject(driver, nullptr, nullptr);
    return driver;
  }
  // Registers the translator with the graph, then makes the node, prepares one motion key and
  // exports key 0, in that order. Driver parameters and AOV children have to be in place before
  // the call, since the tests read the node's values straight after it.
  OxDriverTranslator* Translate(BaseObject* driver) {
    auto* translator = new OxDriverTranslator(driver, &context);
    graph.AddTranslator(translator);
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    translator->Export(0);
    return translator;
  }
  // The driver's save path under its entry's "filename" id.
  void SetSavePath(BaseObject* driver, const char* entry, const char* path) {
    // The data type has to be registered before a GeData is built with its id below.
    RegisterOstrelDataTypes();
    OstrelSavePathData value;
    value.mode = kSavePathOwn;
    value.file = Filename(path);
    driver->GetDataInstance()->SetData(ParamIdHash(std::string(entry) + ".filename"),
                                       GeData(kOstrelSavePathDataType, value));
  }
  static std::string Str(OtNode* node, const char* name) { return OxNodeGetStr(node, name).str(); }
};

TEST_F(OxDriverTranslatorTest, WhichDriversMakeNodes) {
  struct Case {
    const char* entry;
    Int32 kind;
    bool node;     // a node is made
    bool enabled;  // and exported
  } cases[] = {
      {"driver_exr", RenderContext::kPictureViewer, true, true},
      {"driver_exr", RenderContext::kIpr, false, false},
      {"driver_png", RenderContext::kIpr, false, false},
      {"driver_c4d_display", RenderContext::kIpr, true, true},
      {"driver_c4d_display", RenderContext::kSceneExport, false, true},
      {"driver_exr", RenderContext::kSceneExport, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entry << " " << c.kind);
    // The context is shared by all cases, so the kind set by the last one, kSceneExport, is still
    // in force for the unknown driver after the loop.
    context.SetRenderKind(c.kind);
    OxDriverTranslator translator(AddDriver("Driver", c.entry), &context);
    EXPECT_TRUE(translator.IsA("AbstractDriverTranslator"));
    translator.EnsureNode();
    EXPECT_EQ(translator.GetNode() != nullptr, c.node);
    EXPECT_EQ(translator.IsEnabled(), c.enabled);
  }
  // Scene export gives driver_exr a node, so the missing node here comes from the unknown entry
  // and not from the render kind. The entry name is an empty string rather than null, which
  // std::string could not take.
  OxDriverTranslator unknown(AddDriver("Unknown", "not_a_driver"), &context);
  EXPECT_EQ(std::string(unknown.GetNodeEntryName()), "");
  unknown.EnsureNode();
  EXPECT_EQ(unknown.GetNode(), nullptr);
}

TEST_F(OxDriverTranslatorTest, AutoColourSpaceBecomesTheDisplayView) {
  const std::string view = context.GetColorManager().GetDisplayView();
  ASSERT_FALSE(view.empty());
  EXPECT_EQ(Str(Translate(AddDriver("PNG", "driver_png"))->GetNode(), "color_space"), view);
  BaseObject* tiff = AddDriver("TIFF", "driver_tiff");
  // The same "auto" that becomes the view for PNG is kept for a TIFF with format 2, so the choice
  // depends on the format as well as on the entry.
  tiff->GetDataInstance()->SetInt32(ParamIdHash("driver_tiff.format"), 2);
  EXPECT_EQ(Str(Translate(tiff)->GetNode(), "color_space"), "auto");
  EXPECT_EQ(Str(Translate(AddDriver("EXR", "driver_exr"))->GetNode(), "color_space"), "auto");
}

TEST_F(OxDriverTranslatorTest, DeepExrLayersPerAov) {
  BaseObject* driver = AddDriver("Deep", "driver_deepexr");
  // Layers follow the order of the children: diffuse is element 0 and beauty element 1. The
  // settings of the beauty layer are stored under the suffix RGBA, not under its AOV name.
  element_doubles::AllocAovObject("diffuse")->InsertUnderLast(driver);
  element_doubles::AllocAovObject("beauty")->InsertUnderLast(driver);
  BaseContainer* settings = driver->GetDataInstance();
  settings->SetFloat(ParamIdHash("driver_deepexr.layer_tolerance_diffuse"), 0.5);
  settings->SetBool(ParamIdHash("driver_deepexr.layer_half_precision_RGBA"), true);
  settings->SetBool(105, true);
  OtNode* node = Translate(driver)->GetNode();
  OtArray* tolerance = OxNodeGetArray(node, "layer_tolerance");
  ASSERT_NE(tolerance, nullptr);
  ASSERT_EQ(OxArrayGetNumElements(tolerance), 2u);
  EXPECT_FLOAT_EQ(OxArrayGetFlt(tolerance, 0), 0.5f);
  EXPECT_FALSE(OxArrayGetBool(OxNodeGetArray(node, "layer_half_precision"), 0));
  EXPECT_TRUE(OxArrayGetBool(OxNodeGetArray(node, "layer_half_precision"), 1));

  settings->SetBool(105, false);
  BaseObject* single = AddDriver("Single", "driver_deepexr");
  single->GetDataInstance()->SetBool(ParamIdHash("driver_deepexr.layer_half_precision_RGBA"), true);
  // With beauty as the only child its value moves from element 1 to element 0: the index is the
  // child's position, not something fixed to the AOV.
  element_doubles::AllocAovObject("beauty")->InsertUnderLast(single);
  node = Translate(single)->GetNode();
  ASSERT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "layer_half_precision")), 1u);
  EXPECT_TRUE(OxArrayGetBool(OxNodeGetArray(node, "layer_half_precision"), 0));
}

TEST_F(OxDriverTranslatorTest, ClonesGetTheirOwnFileNames) {
  BaseObject* driver = AddDriver("EXR", "driver_exr");
  SetSavePath(driver, "driver_exr", "/renders/$AOV/shot_$AOV");
  // The filename descriptor comes from the hand-made util, so a lookup of driver_exr through the
  // translator finds it.
  auto* translator = new WithFilenameUtil(driver, &context);
  graph.AddTranslator(translator);
  // An empty last field means the driver's own save path is used: both $AOV tokens become
  // "diffuse" and the extension is added, giving /renders/diffuse/shot_diffuse.exr.
  translator->AddOutput({"/EXR_diffuse", "diffuse", "diffuse", ""});
  // An output with its own path ignores the driver's. The AOV name goes in before the frame digits
  // and #### becomes 0000, so own_####.exr turns into own_specular_0000.exr.
  translator->AddOutput({"/EXR_spec", "specular", "specular", "/renders/own_####.exr"});
  // Put in unchanged, this name would give /renders/../../x/shot_../../x, which climbs above
  // /renders.
  translator->AddOutput({"/EXR_escape", "x", "../../x", ""});
  translator->EnsureNode();
  translator->Export(0);
  OtNode* diffuse = OxNodeLookUpByName(universe, "/EXR_diffuse");
  ASSERT_NE(diffuse, nullptr);
  EXPECT_EQ(Str(diffuse, "filename"), "/renders/diffuse/shot_diffuse.exr");
  OtNode* specular = OxNodeLookUpByName(universe, "/EXR_spec");
  ASSERT_NE(specular, nullptr);
  EXPECT_EQ(Str(specular, "filename"), "/renders/own_specular_0000.exr");
  // An AOV name cannot lead the file out of the output's folder.
  OtNode* escape = OxNodeLookUpByName(universe, "/EXR_escape");
  ASSERT_NE(escape, nullptr);
  EXPECT_EQ(Str(escape, "filename").find("../"), std::string::npos) << Str(escape, "filename");
  // A result of 0 from rfind with start 0 means the name begins with /renders/; together with the
  // check for "../" this keeps the file below that folder.
  EXPECT_EQ(Str(escape, "filename").rfind("/renders/", 0), 0u) << Str(escape, "filename");

  // A new output pass replaces the clones instead of cloning again beside them.
  translator->ClearOutputs();
  // The clones go as soon as the outputs are cleared, before any new export, which frees their
  // names for the next pass.
  EXPECT_EQ(OxNodeLookUpByName(universe, "/EXR_diffuse"), nullptr);
  translator->AddOutput({"/EXR_diffuse", "diffuse", "diffuse", ""});
  translator->Export(0);
  EXPECT_NE(OxNodeLookUpByName(universe, "/EXR_diffuse"), nullptr);
  // Only diffuse was added again, so the specular clone must not come back from the first pass.
  EXPECT_EQ(OxNodeLookUpByName(universe, "/EXR_spec"), nullptr);
  EXPECT_EQ(RendererMessageCount("Failed to create driver"), 0);
}

}  // namespace
