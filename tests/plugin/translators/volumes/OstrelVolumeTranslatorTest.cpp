// The renderer volume object's translator: entries per kind, shape values, visibility,
// grids, the implicit volume's settings and the file of a sequence in the interactive render.
#include <string>
#include <vector>

#include "support/RendererElements.h"
#include "support/TranslatorFixture.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/objects/OstrelVolume.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/customgui/OstrelDataTypes.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/volumes/OstrelVolumeTranslator.h"

namespace ostrel_volume_translator_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Checks how the translator turns a renderer volume object into a node: a test stores values in
// the object's container, translates it and reads the node's parameters back. AddVolume makes the
// object and Translate takes a new translator through graph, Init, node creation and one export.
// Settings of the object, the document and the context therefore have to be in place before
// Translate is called. The sequence test also keeps its translator for a second export, to follow
// a frame change.
Int32 Id(const char* name) { return ParamIdHash(name); }

// Lets a test decide about motion blur itself instead of setting up a blurred render. The flag has
// to be set before Export, which is why Translate assigns it straight after construction.
class BlurredVolumeTranslator : public OstrelVolumeTranslator {
public:
  using OstrelVolumeTranslator::OstrelVolumeTranslator;
  bool IsMotionBlurred() override { return blurred; }
  bool blurred = false;
};

class OstrelVolumeTranslatorTest : public TranslatorTest {
protected:
  // A unit scale of 1 passes lengths to the node unchanged, so a test that wants scaling sets its
  // own value afterwards.
  void SetUp() override {
    TranslatorTest::SetUp();
    renderer_elements::RegisterRendererElements();
    context.SetUnitScale(1.0);
  }
  // The kind is stored as the hash of its name, so a name that belongs to no entry, such as
  // "not_a_shape", can be stored just as well. A source of 1 turns a "volume" into the implicit
  // one.
  BaseObject* AddVolume(const char* kind, Int32 source = 0) {
    BaseObject* volume = Add(kOstrelVolumeObjectId, "Volume");
    volume->GetDataInstance()->SetInt32(VOLUME_KIND, Id(kind));
    volume->GetDataInstance()->SetInt32(VOLUME_SOURCE, source);
    return volume;
  }
  // Makes a new translator on each call, even for an object translated before, and hands it to the
  // graph; the tests never delete it. Without a node the export is skipped, yet the translator is
  // still returned so that its entry name can be checked. The motion keys are prepared before
  // Export(0), the export of the first key.
  BlurredVolumeTranslator* Translate(BaseObject* volume, bool blurred = false) {
    auto* translator = new BlurredVolumeTranslator(volume, &context);
    translator->blurred = blurred;
    graph.AddTranslator(translator);
    translator->Init();
    translator->EnsureNode();
    if (translator->GetNode()) {
      translator->PrepareMotionKeys(1);
      translator->Export(0);
    }
    return translator;
  }
  // A null array gives an empty list, just as an array without elements does, so a test for
  // emptiness accepts both.
  static std::vector<std::string> Names(OtNode* node, const char* name) {
    std::vector<std::string> out;
    const OtArray* array = OxNodeGetArray(node, name);
    for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) out.push_back(OxArrayGetStr(array, i).str());
    return out;
  }
};

// An unknown kind gives an empty entry name and no node, but still reports itself as a volume.
// Only the implicit volume answers false there, although its kind is "volume" too.
TEST_F(OstrelVolumeTranslatorTest, KindsChooseTheEntry) {
  struct Case {
    const char* kind;
    Int32 source;
    const char* entry;
    bool volume;
  } cases[] = {
      {"box", 0, "box", true},          {"sphere", 0, "sphere", true},
      {"volume", 0, "volume", true},    {"volume", 1, "volume_implicit", false},
      {"not_a_shape", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.source));
    BlurredVolumeTranslator* translator = Translate(AddVolume(c.kind, c.source));
    EXPECT_EQ(std::string(translator->GetNodeEntryName()), c.entry);
    // The first character of the expected name is zero only for the empty name, the one case in
    // which no node may exist.
    EXPECT_EQ(translator->GetNode() != nullptr, *c.entry != 0);
    EXPECT_EQ(translator->IsVolume(), c.volume);
    EXPECT_EQ(translator->GetHostObject(false), nullptr);
  }
}

TEST_F(OstrelVolumeTranslatorTest, BoxAndSphereShapes) {
  struct Case {
    const char* kind;
    double stepSize, unitScale;
    float exported;
  } cases[] = {{"box", 0.0, 0.01, 0.1f}, {"box", 2.0, 0.01, 0.02f}, {"sphere", 5.0, 1.0, 5.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.stepSize));
    context.SetUnitScale(c.unitScale);
    BaseObject* volume = AddVolume(c.kind);
    volume->GetDataInstance()->SetFloat(VOLUME_SHAPE_STEP_SIZE, c.stepSize);
    volume->GetDataInstance()->SetFloat(VOLUME_PADDING, 100.0);
    OtNode* node = Translate(volume)->GetNode();
    EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "step_size"), c.exported);
    EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "volume_padding"), static_cast<float>(100.0 * c.unitScale));
    // The shape keeps its unit size around the origin, from -0.5 to 0.5, even in the cases with a
    // unit scale of 0.01.
    if (std::string(c.kind) == "box") {
      EXPECT_FLOAT_EQ(OxNodeGetVec(node, "min").x, -0.5f);
      EXPECT_FLOAT_EQ(OxNodeGetVec(node, "max").z, 0.5f);
    } else {
      EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "radius"), 0.5f);
    }
  }
}

// With no flag on, the byte is still 144. Camera and shadow together add 3, giving 147, and
// diffuse reflection alone adds 32, giving 176. All six flags fill the byte to 255.
TEST_F(OstrelVolumeTranslatorTest, VisibilityFlagsAndTraceSets) {
  struct Case {
    std::vector<Int32> on;
    int visibility;
  } cases[] = {
      {{}, 144},
      {{VOLUME_VISIBLE_CAMERA, VOLUME_VISIBLE_SHADOW}, 147},
      {{VOLUME_VISIBLE_CAMERA, VOLUME_VISIBLE_SHADOW, VOLUME_VISIBLE_DIFFUSE_REFLECT, VOLUME_VISIBLE_DIFFUSE_TRANSMIT,
        VOLUME_VISIBLE_SPECULAR_REFLECT, VOLUME_VISIBLE_SPECULAR_TRANSMIT},
       255},
      {{VOLUME_VISIBLE_DIFFUSE_REFLECT}, 176},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visibility);
    // The loop that follows clears the flags by counting from the camera id to the specular
    // transmit id, so a flag is reached only if its id lies in that range.
    BaseObject* volume = AddVolume("box");
    // A new volume sees every ray: each case starts from none.
    for (Int32 id = VOLUME_VISIBLE_CAMERA; id <= VOLUME_VISIBLE_SPECULAR_TRANSMIT; ++id)
      volume->GetDataInstance()->SetBool(id, false);
    for (Int32 id : c.on) volume->GetDataInstance()->SetBool(id, true);
    EXPECT_EQ(OxNodeGetByte(Translate(volume)->GetNode(), "visibility"), c.visibility);
  }

  // The array type is registered first, because the trace sets below are stored as a custom data
  // type of the plug-in.
  RegisterCustomDataTypesAndGuis();
  BaseObject* volume = AddVolume("sphere");
  BaseContainer* data = volume->GetDataInstance();
  data->SetBool(VOLUME_MATTE, true);
  data->SetBool(VOLUME_OPAQUE, false);
  OstrelArrayData sets;
  sets.elementDataType = DTYPE_STRING;
  sets.values = {GeData(String("smoke")), GeData(String("fx"))};
  data->SetData(VOLUME_TRACE_SETS, GeData(kOstrelArrayDataType, sets));
  OtNode* node = Translate(volume)->GetNode();
  EXPECT_TRUE(OxNodeGetBool(node, "matte"));
  EXPECT_FALSE(OxNodeGetBool(node, "opaque"));
  EXPECT_EQ(Names(node, "trace_sets"), (std::vector<std::string>{"smoke", "fx"}));
  // Switched off, the array still holds both names, but none of them may reach the node.
  sets.enabled = 0;
  data->SetData(VOLUME_TRACE_SETS, GeData(kOstrelArrayDataType, sets));
  EXPECT_TRUE(Names(Translate(volume)->GetNode(), "trace_sets").empty());
}

// Mode 0 takes one name per line from the file's grids and drops the blank after "temperature".
// Mode 1 splits the typed text at every single space, so the two spaces in "density  heat" leave
// an empty name between the two. An empty text gives no names at all, not one empty name.
TEST_F(OstrelVolumeTranslatorTest, GridNamesPerMode) {
  struct Case {
    Int32 mode;
    const char* fileGrids;
    const char* grids;
    std::vector<std::string> expected;
  } cases[] = {
      {0, "density\ntemperature \n", "ignored", {"density", "temperature"}},
      {1, "ignored", "density  heat", {"density", "", "heat"}},
      {1, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grids);
    BaseObject* volume = AddVolume("volume");
    BaseContainer* data = volume->GetDataInstance();
    data->SetInt32(VOLUME_GRID_MODE, c.mode);
    data->SetString(VOLUME_FILE_GRIDS, String(c.fileGrids));
    data->SetString(VOLUME_GRIDS, String(c.grids));
    data->SetString(VOLUME_VELOCITY_GRIDS, String("vel.x vel.y vel.z"));
    OtNode* node = Translate(volume)->GetNode();
    EXPECT_EQ(Names(node, "grids"), c.expected);
    EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "step_size"), 0.0f);
    // Velocity grids only with motion blur.
    EXPECT_TRUE(Names(node, "velocity_grids").empty());
  }
  // The rate is set before the translation because velocity_fps is taken from the document.
  doc->SetFps(25);
  BaseObject* volume = AddVolume("volume");
  volume->GetDataInstance()->SetString(VOLUME_VELOCITY_GRIDS, String("vel.x vel.y vel.z"));
  OtNode* node = Translate(volume, true)->GetNode();
  EXPECT_EQ(Names(node, "velocity_grids"), (std::vector<std::string>{"vel.x", "vel.y", "vel.z"}));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "velocity_fps"), 25.0f);
}

TEST_F(OstrelVolumeTranslatorTest, ImplicitVolumeSettings) {
  BaseObject* field = Add(Onull, "Field");
  // The linked object needs a translator with a node in the graph before the volume is exported,
  // since the volume's "field" parameter has to point to that node.
  auto* fieldTranslator = new TestTranslator(field, &context, "noise");
  graph.AddTranslator(fieldTranslator);
  fieldTranslator->EnsureNode();
  BaseObject* volume = AddVolume("volume", 1);
  BaseContainer* data = volume->GetDataInstance();
  // Velocity scale and step scale are stored under the "volume." prefix even for the implicit
  // volume, while its own settings use "volume_implicit.".
  data->SetFloat(Id("volume.velocity_scale"), 2.0);
  data->SetFloat(Id("volume.step_scale"), 0.5);
  data->SetInt32(Id("volume_implicit.solver"), 1);
  data->SetFloat(Id("volume_implicit.threshold"), 0.25);
  data->SetInt32(Id("volume_implicit.samples"), 7);
  data->SetString(Id("volume_implicit.field_channel"), String("field"));
  data->SetLink(Id("volume_implicit.field"), field);
  // A padding other than zero is stored so that the 0.0 expected below proves it was left out.
  data->SetFloat(VOLUME_PADDING, 3.0);
  OtNode* node = Translate(volume)->GetNode();
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "velocity_scale"), 2.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "step_scale"), 0.5f);
  EXPECT_EQ(OxNodeGetInt(node, "solver"), 1);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "threshold"), 0.25f);
  EXPECT_EQ(OxNodeGetUInt(node, "samples"), 7u);
  EXPECT_EQ(OxNodeGetStr(node, "field_channel").str(), "field");
  EXPECT_EQ(OxNodeGetPtr(node, "field"), fieldTranslator->GetNode());
  // Neither padding nor, without motion blur, velocity grids.
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "volume_padding"), 0.0f);
  EXPECT_TRUE(Names(node, "velocity_grids").empty());
  EXPECT_EQ(RendererMessageCount("WARNING"), 0);
}

// The digits in the file name are replaced by the sequence's frame and keep their width of four.
// With first file and offset both 1, scene frame 3 gives 1 + (3 - 1) = 3, hence smoke_0003.
TEST_F(OstrelVolumeTranslatorTest, SequenceFileFollowsTheFrame) {
  BaseObject* volume = AddVolume("volume");
  BaseContainer* data = volume->GetDataInstance();
  data->SetFilename(VOLUME_FILENAME, Filename("/caches/smoke_0001.vdb"));
  data->SetBool(VOLUME_USE_SEQUENCE, true);
  data->SetInt32(VOLUME_SEQUENCE_FIRST, 1);
  data->SetInt32(VOLUME_SEQUENCE_LAST, 10);
  data->SetInt32(VOLUME_SEQUENCE_STEP, 1);
  data->SetInt32(VOLUME_SEQUENCE_OFFSET, 1);  // scene frame 1 shows file 1
  // The resolver must know the frame before the export, which writes the file name for it.
  context.GetPathResolver().InitForFrame(doc, false, 3);
  BlurredVolumeTranslator* translator = Translate(volume);
  EXPECT_EQ(OxNodeGetStr(translator->GetNode(), "filename").str(), "/caches/smoke_0003.vdb");
  // The snapshot is the state later dirty tests compare with. Setting the flags to "not computed"
  // makes IsDirty work out its answer again instead of returning an earlier one.
  translator->StoreDirtySnapshot();
  translator->SetDirtyFlags(kDirtyNotComputed);
  EXPECT_FALSE(translator->IsDirty());

  context.GetPathResolver().SetFrame(4);
  translator->SetDirtyFlags(kDirtyNotComputed);
  // Nothing in the object was edited: the new frame alone, through the file it selects, must make
  // the data dirty.
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyData));
  translator->Export(0);
  EXPECT_EQ(translator->GetExportedFilename(), "/caches/smoke_0004.vdb");
}

}  // namespace

}  // namespace ostrel_volume_translator_test
