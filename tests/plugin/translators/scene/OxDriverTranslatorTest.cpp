// The driver translator: which drivers make nodes, colour spaces, deep-EXR layers and the
// clones of routed outputs with their file names.
#include <memory>
#include <string>

#include "support/RendererElements.h"
#include "support/TranslatorFixture.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/datatypes/OstrelSavePathData.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/objects/DriverTranslatorUtil.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/translators/scene/OstrelImagerTranslator.h"
#include "plugin/translators/scene/OxDriverTranslator.h"
#include "plugin/util/text/FileNames.h"
#include "c4d_videopost.h"

namespace ox_driver_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// The EXR driver's "filename" descriptor made by hand, as the renderer's metadata would give it.
class FilenameUtil : public DriverTranslatorUtil {
public:
  // The set is filled once, with a single string parameter, and is a plain member, so the pointer
  // handed out by GetEntryParameters stays good for as long as the utility itself lives. A test
  // that needs another driver parameter described has to add it here.
  FilenameUtil() : set("driver_exr") {
    auto param = std::make_unique<C4DOxParam>();
    param->SetFullName("driver_exr", "filename");
    param->name = OtString("filename");
    param->type = OX_TYPE_STRING;
    set.AddParam(std::move(param));
  }
  // The entry name is compared by its text, not by its pointer, and must not be null because a
  // std::string is built from it. Any entry other than driver_exr gets null, which means no
  // parameter set.
  C4DOxParamSet* GetEntryParameters(const char* name) override {
    return std::string(name) == "driver_exr" ? &set : nullptr;
  }
  C4DOxParamSet set;
};

// An OxDriverTranslator with its parameter descriptions swapped for the handmade set. The utility
// is held by value, so GetTranslatorUtil never returns a pointer that outlives the translator. The
// override takes effect once construction is over; a call made from the base constructor would
// still reach the base version.
class WithFilenameUtil : public OxDriverTranslator {
public:
  using OxDriverTranslator::OxDriverTranslator;
  TranslatorUtil* GetTranslatorUtil() override { return &util; }
  FilenameUtil util;
};

class OxDriverTranslatorTest : public TranslatorTest {
protected:
  // The new driver goes to the top level of the document, which owns it from then on. Parameter
  // ids are the hash of "entry.parameter", so the entry passed here must be the same one a test
  // later uses in its own ParamIdHash calls.
  BaseObject* AddDriver(const char* name, const char* entry) {
    BaseObject* driver = renderer_elements::AllocDriver(name, entry);
    // A driver object starts with its entry's colour space, as the real object sets it up.
    driver->GetDataInstance()->SetString(ParamIdHash(std::string(entry) + ".color_space"), String("auto"));
    doc->InsertObject(driver, nullptr, nullptr);
    return driver;
  }
  // Runs one complete export the way most tests here need it. The translator is handed to the
  // graph and not deleted by the caller; the node is made first, then a single motion key is
  // announced, and so key 0 is the one key exported. A driver without a node also passes through
  // here, and the caller then sees GetNode() return null.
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
    // The custom data type is registered before a GeData with its id is built, since the value is
    // stored through that type. Each test that sets a path comes through here, so the registration
    // may run more than once in a process.
    RegisterCustomDataTypesAndGuis();
    OstrelSavePathData value;
    value.mode = kSavePathCustom;
    value.path = Filename(path);
    driver->GetDataInstance()->SetData(ParamIdHash(std::string(entry) + ".filename"),
                                       GeData(kOstrelSavePathDataType, value));
  }
  static std::string Str(OtNode* node, const char* name) { return OxNodeGetStr(node, name).str(); }
};

// Having a node and being enabled are checked apart, because they can differ: the display driver
// in a scene export stays enabled although it gets no node, while an EXR driver in the interactive
// render has neither.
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
    // The render kind is set before the translator exists, so whatever the translator asks of the
    // context already sees the row's kind. The translator is a local of the pass and is not given
    // to the graph, so nothing but EnsureNode runs on it.
    context.SetRenderKind(c.kind);
    OxDriverTranslator translator(AddDriver("Driver", c.entry), &context);
    EXPECT_TRUE(translator.IsA("AbstractDriverTranslator"));
    translator.EnsureNode();
    EXPECT_EQ(translator.GetNode() != nullptr, c.node);
    EXPECT_EQ(translator.IsEnabled(), c.enabled);
  }
  // An unknown entry gives an empty name, not a null one; a null would already fail in the
  // std::string built here. EnsureNode then leaves the translator without a node.
  OxDriverTranslator unknown(AddDriver("Unknown", "not_a_driver"), &context);
  EXPECT_EQ(std::string(unknown.GetNodeEntryName()), "");
  unknown.EnsureNode();
  EXPECT_EQ(unknown.GetNode(), nullptr);
}

TEST_F(OxDriverTranslatorTest, AutoColourSpaceBecomesTheDisplayView) {
  const std::string view = context.GetColorManager().GetDisplayView();
  // The view must have a name before it is compared. With an empty one, a PNG node whose colour
  // space was never written could match by accident.
  ASSERT_FALSE(view.empty());
  EXPECT_EQ(Str(Translate(AddDriver("PNG", "driver_png"))->GetNode(), "color_space"), view);
  // The same "auto" setting has two results: the PNG gets the display view's name, while a TIFF
  // with format 2 and an EXR keep "auto". The format is set before Translate, since the colour
  // space is read during that export.
  BaseObject* tiff = AddDriver("TIFF", "driver_tiff");
  tiff->GetDataInstance()->SetInt32(ParamIdHash("driver_tiff.format"), 2);
  EXPECT_EQ(Str(Translate(tiff)->GetNode(), "color_space"), "auto");
  EXPECT_EQ(Str(Translate(AddDriver("EXR", "driver_exr"))->GetNode(), "color_space"), "auto");
}

TEST_F(OxDriverTranslatorTest, DeepExrLayersPerAov) {
  BaseObject* driver = AddDriver("Deep", "driver_deepexr");
  // InsertUnderLast appends, so the child order is diffuse, then beauty. The indexes checked below
  // depend on it: element 0 belongs to diffuse and element 1 to beauty.
  renderer_elements::AllocAovObject("diffuse")->InsertUnderLast(driver);
  renderer_elements::AllocAovObject("beauty")->InsertUnderLast(driver);
  BaseContainer* settings = driver->GetDataInstance();
  settings->SetFloat(ParamIdHash("driver_deepexr.layer_tolerance_diffuse"), 0.5);
  // The setting's name ends in the layer's name, and for the beauty AOV that is RGBA, not
  // "beauty". Diffuse gets no half-precision setting, so the array should read false, true.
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
  // A second driver with its own container and just one AOV. Its arrays shrink to one element, and
  // the RGBA setting that was at index 1 for the first driver is now found at index 0.
  BaseObject* single = AddDriver("Single", "driver_deepexr");
  single->GetDataInstance()->SetBool(ParamIdHash("driver_deepexr.layer_half_precision_RGBA"), true);
  renderer_elements::AllocAovObject("beauty")->InsertUnderLast(single);
  node = Translate(single)->GetNode();
  ASSERT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "layer_half_precision")), 1u);
  EXPECT_TRUE(OxArrayGetBool(OxNodeGetArray(node, "layer_half_precision"), 0));
}

// The saved path is a pattern for outputs without a path of their own. For
// "/renders/$AOV/shot_$AOV" and the AOV diffuse, both tokens are replaced and the extension is
// added, which gives "/renders/diffuse/shot_diffuse.exr".
TEST_F(OxDriverTranslatorTest, ClonesGetTheirOwnFileNames) {
  BaseObject* driver = AddDriver("EXR", "driver_exr");
  SetSavePath(driver, "driver_exr", "/renders/$AOV/shot_$AOV");
  auto* translator = new WithFilenameUtil(driver, &context);
  graph.AddTranslator(translator);
  translator->AddOutput({"/EXR_diffuse", "diffuse", "diffuse", ""});
  // An output with its own path ignores the driver's pattern. As the path has no $AOV token, the
  // AOV name is put in before the frame number, and the four # signs become four digits:
  // "own_####.exr" turns into "own_specular_0000.exr".
  translator->AddOutput({"/EXR_spec", "specular", "specular", "/renders/own_####.exr"});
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
  // rfind with position 0 looks at the start of the string alone, so this is a test for the
  // prefix. Together with the search for "../" it shows that the name begins in the output folder
  // and has no step upwards after that.
  EXPECT_EQ(Str(escape, "filename").rfind("/renders/", 0), 0u) << Str(escape, "filename");

  // A new output pass replaces the clones instead of cloning again beside them.
  translator->ClearOutputs();
  // The clones are gone as soon as ClearOutputs returns, before another export. The node pointers
  // fetched above must not be used from here on, so the checks below look the names up again.
  EXPECT_EQ(OxNodeLookUpByName(universe, "/EXR_diffuse"), nullptr);
  translator->AddOutput({"/EXR_diffuse", "diffuse", "diffuse", ""});
  // Export alone makes the clones of the new pass; EnsureNode is not needed a second time. The
  // specular output was not added again and therefore stays absent, and reusing the name of the
  // diffuse clone raises no creation error.
  translator->Export(0);
  EXPECT_NE(OxNodeLookUpByName(universe, "/EXR_diffuse"), nullptr);
  EXPECT_EQ(OxNodeLookUpByName(universe, "/EXR_spec"), nullptr);
  EXPECT_EQ(RendererMessageCount("Failed to create driver"), 0);
}

// The job's path switch decides whether a clone's relative file name is made absolute: a
// scene exported with relative paths keeps it relative, as the driver node's own.
TEST_F(OxDriverTranslatorTest, ClonesFollowTheJobsRelativePaths) {
  // A relative save path needs a folder to be resolved against, and the document's path supplies
  // it. The absolute case below depends on this.
  doc->SetDocumentPath(Filename(String(::testing::TempDir().c_str())));
  BaseObject* driver = AddDriver("EXR", "driver_exr");
  SetSavePath(driver, "driver_exr", "shot_$AOV");
  auto* translator = new WithFilenameUtil(driver, &context);
  graph.AddTranslator(translator);
  translator->AddOutput({"/EXR_diffuse", "diffuse", "diffuse", ""});
  translator->EnsureNode();
  for (const bool search : {true, false}) {
    context.SetPathSearch(search);
    translator->Export(0);
    OtNode* clone = OxNodeLookUpByName(universe, "/EXR_diffuse");
    ASSERT_NE(clone, nullptr);
    const std::string name = Str(clone, "filename");
    EXPECT_EQ(IsAbsolutePath(name), search) << name;
    EXPECT_NE(name.find("shot_diffuse"), std::string::npos) << name;
    // Clearing and adding the output again makes the next pass build its clone afresh under the
    // same name, with the path switch that is then in force.
    translator->ClearOutputs();
    translator->AddOutput({"/EXR_diffuse", "diffuse", "diffuse", ""});
  }
  context.SetPathSearch(true);
}

// Imager chains: the render settings' imagers that apply to a driver, in order.
class DriverImagerChainTest : public OxDriverTranslatorTest {
protected:
  // Appends the imager to the active render settings, so the order of the calls is the order of
  // the chain. When settings is given, it receives the imager's container for later edits; the
  // container belongs to the imager.
  BaseVideoPost* AddImager(const char* name, BaseContainer** settings = nullptr) {
    BaseVideoPost* imager = renderer_elements::AllocImager(name, "imager_exposure", settings);
    doc->GetActiveRenderData()->InsertVideoPostLast(imager);
    return imager;
  }
  // The node this one reads from, or null where the chain begins.
  static OtNode* Input(OtNode* node) { return static_cast<OtNode*>(OxNodeGetPtr(node, "input")); }
  // Null when the driver has no translator for the imager, so a test can check for a missing node
  // without a crash.
  static OtNode* NodeOf(OxDriverTranslator* driver, BaseList2D* imager) {
    OstrelImagerTranslator* translator = driver->FindImagerTranslator(imager);
    return translator ? translator->GetNode() : nullptr;
  }
  // One interactive pass: the dirty test, then a re-export with what it found.
  Int32 Update(OxDriverTranslator* driver) {
    // Marking the flags as not computed makes IsDirty work them out afresh instead of reusing an
    // earlier answer. The flags are read before the export, and the snapshot is taken last, so a
    // further Update with no change in between returns 0.
    driver->SetDirtyFlags(kDirtyNotComputed);
    driver->IsDirty();
    const Int32 flags = driver->GetDirtyFlags();
    driver->AddUpdateFlags(0);
    driver->AddUpdateFlags(flags);
    driver->Export(0);
    driver->StoreDirtySnapshot();
    return flags;
  }
  // The snapshot follows the export, so the first Update reports only what the test changed after
  // this call.
  OxDriverTranslator* TranslateAndSnapshot(BaseObject* driver) {
    OxDriverTranslator* translator = Translate(driver);
    translator->StoreDirtySnapshot();
    return translator;
  }
};

// Each node's input is the imager before it, and the driver takes the last one: A has no input, B
// reads A, C reads B and the driver reads C. The node names are the driver's name followed by the
// imager's.
TEST_F(DriverImagerChainTest, ImagersChainInRenderSettingsOrder) {
  BaseVideoPost* a = AddImager("A");
  BaseVideoPost* b = AddImager("B");
  BaseVideoPost* c = AddImager("C");
  OxDriverTranslator* driver = Translate(AddDriver("EXR", "driver_exr"));
  ASSERT_EQ(driver->GetImagerTranslators().size(), 3u);
  OtNode* nodeA = NodeOf(driver, a);
  OtNode* nodeB = NodeOf(driver, b);
  OtNode* nodeC = NodeOf(driver, c);
  ASSERT_TRUE(nodeA && nodeB && nodeC);
  EXPECT_EQ(Input(nodeA), nullptr);
  EXPECT_EQ(Input(nodeB), nodeA);
  EXPECT_EQ(Input(nodeC), nodeB);
  EXPECT_EQ(Input(driver->GetNode()), nodeC);
  EXPECT_EQ(Str(nodeA, "name"), "/EXR/A");
  EXPECT_EQ(Str(nodeC, "name"), "/EXR/C");
  // Owned by the driver, not by the graph.
  EXPECT_EQ(graph.FindByElement(a), nullptr);
}

TEST_F(DriverImagerChainTest, ScopeAndDriverFilterChooseTheImagers) {
  BaseContainer* interactiveOnly = nullptr;
  BaseContainer* otherDriver = nullptr;
  BaseVideoPost* ipr = AddImager("IPR", &interactiveOnly);
  interactiveOnly->SetInt32(IMAGER_SCOPE, IMAGER_SCOPE_INTERACTIVE);
  BaseVideoPost* elsewhere = AddImager("Elsewhere", &otherDriver);
  BaseObject* other = AddDriver("Other", "driver_png");
  // The list names the PNG driver alone, and driver mode 1 makes the imager apply to listed
  // drivers. The EXR and display drivers below are not on it, so this imager stays out of both
  // chains.
  InExcludeData list;
  list.InsertObject(other, 0);
  otherDriver->SetInt32(IMAGER_DRIVER_MODE, 1);
  otherDriver->SetData(IMAGER_DRIVERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));

  OxDriverTranslator* final = Translate(AddDriver("EXR", "driver_exr"));
  EXPECT_TRUE(final->GetImagerTranslators().empty());
  EXPECT_EQ(Input(final->GetNode()), nullptr);
  // The kind changes only after the EXR driver was translated, so the interactive-only imager was
  // left out there and is picked up by the display driver here.
  context.SetRenderKind(RenderContext::kIpr);
  OxDriverTranslator* display = Translate(AddDriver("Display", "driver_c4d_display"));
  EXPECT_NE(display->FindImagerTranslator(ipr), nullptr);
  EXPECT_EQ(display->FindImagerTranslator(elsewhere), nullptr);
  // File drivers make no node in the interactive render, and so no chain.
  OxDriverTranslator* exr = Translate(AddDriver("EXR2", "driver_exr"));
  EXPECT_EQ(exr->GetNode(), nullptr);
  EXPECT_TRUE(exr->GetImagerTranslators().empty());
}

TEST_F(DriverImagerChainTest, ReorderedImagersKeepTheirTranslators) {
  BaseVideoPost* a = AddImager("A");
  BaseVideoPost* b = AddImager("B");
  OxDriverTranslator* driver = TranslateAndSnapshot(AddDriver("EXR", "driver_exr"));
  OstrelImagerTranslator* translatorA = driver->FindImagerTranslator(a);
  OstrelImagerTranslator* translatorB = driver->FindImagerTranslator(b);
  EXPECT_EQ(Update(driver), 0);

  // Remove only unlinks the imager and does not free it. The same object goes back in, and that is
  // how the driver can find its existing translator by element.
  b->Remove();
  doc->GetActiveRenderData()->InsertVideoPost(b);  // B first
  EXPECT_EQ(Update(driver), OxDriverTranslator::kImagerChainChanged);
  EXPECT_EQ(driver->FindImagerTranslator(a), translatorA);
  EXPECT_EQ(driver->FindImagerTranslator(b), translatorB);
  // After the move B comes first and has no input, A reads B and the driver reads A. The nodes are
  // the old ones with their links rewritten.
  EXPECT_EQ(Input(translatorB->GetNode()), nullptr);
  EXPECT_EQ(Input(translatorA->GetNode()), translatorB->GetNode());
  EXPECT_EQ(Input(driver->GetNode()), translatorA->GetNode());
}

// Switching an imager off counts as an edit, not as a change of the chain: its node stays in place
// with "enable" set to false.
TEST_F(DriverImagerChainTest, SwitchedOffOrEditedImagersOnlyMarkTheImagers) {
  BaseContainer* settings = nullptr;
  BaseVideoPost* a = AddImager("A", &settings);
  AddImager("B");
  OxDriverTranslator* driver = TranslateAndSnapshot(AddDriver("EXR", "driver_exr"));
  OtNode* nodeA = NodeOf(driver, a);

  a->SetBit(BIT_VPDISABLED);
  EXPECT_EQ(Update(driver), OxDriverTranslator::kImagerEdited);
  EXPECT_EQ(NodeOf(driver, a), nodeA);
  EXPECT_FALSE(OxNodeGetBool(nodeA, "enable"));
  EXPECT_EQ(Update(driver), 0);

  settings->SetFloat(ParamIdHash("imager_exposure.exposure"), 2.0);
  // Writing into the container directly does not announce a change, so the shader is marked dirty
  // by hand. The imager is still switched off at this point, and its new exposure is written all
  // the same.
  GetImagerShader(a)->SetDirty(DIRTYFLAGS_DATA);
  EXPECT_EQ(Update(driver), OxDriverTranslator::kImagerEdited);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(nodeA, "exposure"), 2.0f);
}

TEST_F(DriverImagerChainTest, RemovedImagersLoseTheirNodes) {
  BaseVideoPost* a = AddImager("A");
  BaseVideoPost* b = AddImager("B");
  OxDriverTranslator* driver = TranslateAndSnapshot(AddDriver("EXR", "driver_exr"));
  OtNode* nodeB = NodeOf(driver, b);
  a->Remove();
  EXPECT_EQ(Update(driver), OxDriverTranslator::kImagerChainChanged);
  EXPECT_EQ(driver->GetImagerTranslators().size(), 1u);
  EXPECT_EQ(OxNodeLookUpByName(universe, "/EXR/A"), nullptr);
  EXPECT_EQ(Input(nodeB), nullptr);
  EXPECT_EQ(Input(driver->GetNode()), nodeB);
  // After Remove the document no longer owns the imager, so the test frees it. This waits until
  // Update has dropped the translator that referred to it.
  BaseVideoPost::Free(a);

  // Disconnecting the driver takes the rest of the chain with it.
  driver->DisconnectNode();
  EXPECT_TRUE(driver->GetImagerTranslators().empty());
  EXPECT_EQ(OxNodeLookUpByName(universe, "/EXR/B"), nullptr);
}

}  // namespace

}  // namespace ox_driver_translator_test
