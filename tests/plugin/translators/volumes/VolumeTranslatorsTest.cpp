// The host's volume loader, volume object, volume set and Pyro output as renderer "volume"
// nodes: tag utilities, loader frames and files, grids handed over in memory as VDB data
// (read back through OpenVDB), velocity grids, matrices per host version, failures.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "c4d_volume.h"
#include "ox_testing.h"
#include "support/TranslatorFixture.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/volumes/PyroTranslator.h"
#include "plugin/translators/volumes/VolumeGridExport.h"
#include "plugin/translators/volumes/VolumeLoaderTranslator.h"
#include "plugin/translators/volumes/VolumeObjectTranslator.h"
#include "plugin/translators/volumes/VolumeSetTranslator.h"
#include "plugin/translators/volumes/VolumeTagTranslatorUtils.h"
#include "plugin/util/documents/RenderSettingsQueries.h"

namespace volume_translators_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

maxon::Volume Grid(const char* name, std::vector<Float32> values, std::array<Int32, 3> dims = {2, 1, 1}) {
  return maxon::Volume::CreateFloatGrid(maxon::String(name), {0, 0, 0}, dims, std::move(values));
}

std::vector<std::string> Names(OtNode* node, const char* name) {
  std::vector<std::string> out;
  const OtArray* array = OxNodeGetArray(node, name);
  for (uint32_t i = 0; array && i < OxArrayGetNumElements(array); ++i) out.push_back(OxArrayGetStr(array, i).str());
  return out;
}

class VolumeTranslatorsTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    context.SetUnitScale(1.0);
    hosttest::SetVersion(2024400);
  }
  void TearDown() override {
    hosttest::SetVersion(2024400);
    std::error_code error;
    if (!folder.empty()) std::filesystem::remove_all(folder, error);
    TranslatorTest::TearDown();
  }

  BaseObject* AddVolume(maxon::Volume volume, BaseObject* parent = nullptr, const char* name = "Volume") {
    auto* object = static_cast<VolumeObject*>(Add(Ovolume, name, parent));
    object->SetVolume(volume);
    return object;
  }
  // A generator of the type whose cache holds the objects (the first one and its siblings).
  BaseObject* AddWithCache(Int32 type, const char* name, BaseObject* cache) {
    BaseObject* object = Add(type, name);
    object->SetCache(cache);
    return object;
  }
  template <typename T>
  T* Translate(BaseObject* object) {
    auto* translator = new T(object, &context);
    translator->Init();
    graph.AddTranslator(translator);
    translator->EnsureNode();
    if (translator->GetNode()) {
      translator->PrepareMotionKeys(1);
      translator->Export(0);
    }
    return translator;
  }
  std::string Folder() {
    if (folder.empty()) {
      folder = std::filesystem::temp_directory_path() / ("volumes_" + std::to_string(::getpid()));
      std::filesystem::create_directories(folder);
    }
    return folder.string();
  }

  std::filesystem::path folder;
};

TEST_F(VolumeTranslatorsTest, TagUtilsChooseTheExportedParameters) {
  // Ids of "volume" parameters as the tag descriptions store them.
  EXPECT_EQ(ParamIdHash("volume.visibility"), 1078559245);
  EXPECT_EQ(ParamIdHash("volume.step_scale"), 572648658);
  EXPECT_EQ(ParamIdHash("volume.velocity_outlier_threshold"), 2031227145);

  enum Answer { kBase, kYes, kNo };
  struct Case {
    Int32 id;
    Answer loader, object, set;
  } cases[] = {
      {ParamIdHash("volume.visibility"), kYes, kYes, kYes},
      {ParamIdHash("volume.trace_sets"), kYes, kYes, kYes},
      {ParamIdHash("volume.volume_padding"), kYes, kYes, kYes},
      {ParamIdHash("volume.step_scale"), kBase, kYes, kYes},
      {ParamIdHash("volume.velocity_scale"), kBase, kNo, kYes},
      {kVolumeTagVelocityMotionId, kBase, kNo, kYes},
      {ParamIdHash("volume.compress"), kBase, kBase, kBase},
  };
  const TagTranslatorUtil* utils[] = {GetVolumeLoaderTagTranslatorUtil(), GetVolumeObjectTagTranslatorUtil(),
                                      GetVolumeSetTagTranslatorUtil()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Answer answers[] = {c.loader, c.object, c.set};
    for (int u = 0; u < 3; ++u) {
      // A parameter the tag hides: only the util's own list exports it.
      C4DOxParam param;
      param.hostId = c.id;
      param.visibleInTag = false;
      EXPECT_EQ(utils[u]->IsParameterExported(&param), answers[u] == kYes) << u;
      param.visibleInTag = true;
      EXPECT_EQ(utils[u]->IsParameterExported(&param), answers[u] != kNo) << u;
    }
  }

  BaseContainer loader, object, set;
  GetVolumeLoaderTagTranslatorUtil()->SetTagDefaults(&loader);
  GetVolumeObjectTagTranslatorUtil()->SetTagDefaults(&object);
  GetVolumeSetTagTranslatorUtil()->SetTagDefaults(&set);
  EXPECT_EQ(loader.GetIndexId(0), -1);
  for (const BaseContainer* c : {&object, &set}) {
    EXPECT_TRUE(c->GetBool(kVolumeTagVelocityMotionId));
    EXPECT_TRUE(c->GetBool(kVolumeTagDefaultOnId));
  }
  // The same instance on every request.
  EXPECT_EQ(GetVolumeSetTagTranslatorUtil(), GetVolumeSetTagTranslatorUtil());
}

TEST_F(VolumeTranslatorsTest, LoaderFrameMapping) {
  struct Case {
    VolumeLoaderTiming timing;
    Int32 documentFrame;
    std::optional<Int32> frame;
  } cases[] = {
      // The loop's period is last - first: frame 10 wraps to 0.
      {{0, 10, 0, 1.0, true}, 10, 0},
      {{0, 10, 0, 1.0, true}, 9, 9},
      {{0, 10, 0, 1.0, false}, 10, 10},
      {{0, 10, 0, 1.0, false}, 11, std::nullopt},
      {{0, 10, 0, 1.0, false}, -1, std::nullopt},
      {{0, 10, 2, 1.0, false}, 5, 3},
      {{0, 10, 0, 2.0, true}, 7, 4},
      // A single-frame loop shows its frame (no division by zero).
      {{5, 5, 0, 1.0, true}, 17, 5},
      // An offset past the document frame still wraps into [first, last).
      {{0, 10, 3, 1.0, true}, 0, 7},
      {{4, 8, 0, 1.0, true}, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.documentFrame) + (c.timing.loop ? " loop" : ""));
    EXPECT_EQ(MapLoaderFrame(c.timing, c.documentFrame), c.frame);
  }
}

TEST_F(VolumeTranslatorsTest, LoaderChoosesTheFileOfTheFrame) {
  struct Case {
    const char* file;
    bool animated;
    Int32 fixedFrame;
    Int32 renderKind;
    bool relativePaths;    // a scene export asked for relative paths (the job resolves none)
    const char* filename;  // the node's file name
    bool disabled;         // a sequence of which no frame applies
  } cases[] = {
      {"/vol/smoke_0012.vdb", false, 12, RenderContext::kPictureViewer, false, "/vol/smoke_0012.vdb", false},
      {"/vol/smoke_0012.vdb", false, 7, RenderContext::kPictureViewer, false, "/vol/smoke_0007.vdb", false},
      {"/vol/smoke_0012.vdb", false, -1, RenderContext::kPictureViewer, false, "", true},
      {"/vol/smoke_####.vdb", true, 0, RenderContext::kPictureViewer, false, "/vol/smoke_0003.vdb", false},
      {"/vol/cloud01.vdb", false, -1, RenderContext::kPictureViewer, false, "/vol/cloud01.vdb", false},
      // Scene files written with relative paths keep a relative name bare, to be found beside
      // the scene; with absolute paths (the exporter's default) the name is resolved as in a render.
      {"caches/fog.vdb", false, 0, RenderContext::kSceneExport, true, "fog.vdb", false},
      {"caches/fog.vdb", false, 0, RenderContext::kSceneExport, false, "caches/fog.vdb", false},
      // A frame outside the sequence hides the volume in a scene file too.
      {"caches/smoke_0012.vdb", false, -1, RenderContext::kSceneExport, true, "smoke_0012.vdb", true},
  };
  doc->SetTime(BaseTime(3, 30));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.relativePaths ? " relative" : ""));
    context.SetRenderKind(c.renderKind);
    // As the scene exporter and the renderers set it: relative paths turn the path search off.
    context.SetPathSearch(!c.relativePaths);
    BaseObject* loader = Add(Ovolumeloader, "Loader");
    BaseContainer* data = loader->GetDataInstance();
    data->SetFilename(VOLUMELOADER_FILENAME, Filename(c.file));
    data->SetBool(VOLUMELOADER_ANIMATED, c.animated);
    data->SetInt32(VOLUMELOADER_FRAME, c.fixedFrame);
    OtNode* node = Translate<VolumeLoaderTranslator>(loader)->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(OxNodeGetStr(node, "filename").str(), c.filename);
    EXPECT_EQ(OxNodeIsDisabled(node), c.disabled);
    EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "step_size"), 0.0f);
  }
}

TEST_F(VolumeTranslatorsTest, LoaderGridsFromTheListOrTheFile) {
  // The list's ticked entries, cut before their type note.
  BaseObject* loader = Add(Ovolumeloader, "Loader");
  BaseContainer* data = loader->GetDataInstance();
  data->SetFilename(VOLUMELOADER_FILENAME, Filename("/nowhere/fire.vdb"));
  VolumeGridList list;
  list.Add(String("density [float]"), true);
  list.Add(String("temperature [float]"), false);
  list.Add(String("flame"), true);
  list.Add(String(" [vec3s]"), true);
  data->SetData(VOLUMELOADER_GRIDS, GeData(CUSTOMDATATYPE_VOLUMEGRIDLIST, list));
  EXPECT_EQ(Names(Translate<VolumeLoaderTranslator>(loader)->GetNode(), "grids"),
            (std::vector<std::string>{"density", "flame"}));

  // Without a list, an existing file names its own grids, in file order.
  const std::string file = Folder() + "/fire_0001.vdb";
  OxTestingVolumeGrid density, heat;
  density.name = "density";
  heat.name = "heat";
  ASSERT_TRUE(OxTestingWriteVolumeFile(file, {density, heat}));
  BaseObject* onDisk = Add(Ovolumeloader, "On disk");
  onDisk->GetDataInstance()->SetFilename(VOLUMELOADER_FILENAME, Filename(file.c_str()));
  onDisk->GetDataInstance()->SetBool(VOLUMELOADER_ANIMATED, false);
  onDisk->GetDataInstance()->SetInt32(VOLUMELOADER_FRAME, 1);
  OtNode* node = Translate<VolumeLoaderTranslator>(onDisk)->GetNode();
  EXPECT_EQ(OxNodeGetStr(node, "filename").str(), file);
  EXPECT_EQ(Names(node, "grids"), (std::vector<std::string>{"density", "heat"}));

  // Without a list, a missing file still names "density".
  BaseObject* bare = Add(Ovolumeloader, "Bare");
  bare->GetDataInstance()->SetFilename(VOLUMELOADER_FILENAME, Filename("/nowhere/fire.vdb"));
  EXPECT_EQ(Names(Translate<VolumeLoaderTranslator>(bare)->GetNode(), "grids"), (std::vector<std::string>{"density"}));
}

TEST_F(VolumeTranslatorsTest, LoaderVelocityGrids) {
  EnableMotionBlur();
  doc->SetFps(30);
  BaseObject* loader = Add(Ovolumeloader, "Loader");
  loader->GetDataInstance()->SetFilename(VOLUMELOADER_FILENAME, Filename("/nowhere/a.vdb"));
  BaseTag* tag = loader->MakeTag(kOstrelObjectTagId);
  tag->GetDataInstance()->SetString(kVolumeTagVelocityGridsId, String("vel.x  vel.y"));
  auto* translator = Translate<VolumeLoaderTranslator>(loader);
  OtNode* node = translator->GetNode();
  EXPECT_EQ(Names(node, "velocity_grids"), (std::vector<std::string>{"vel.x", "vel.y"}));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "velocity_fps"), 30.0f);

  // No names: null.
  tag->GetDataInstance()->SetString(kVolumeTagVelocityGridsId, String(""));
  EXPECT_TRUE(Names(Translate<VolumeLoaderTranslator>(loader)->GetNode(), "velocity_grids").empty());
}

// A loader whose file is in centimetres, 10 document units from the origin: the renderer gets
// the offset as a mesh's (document units times the render's unit scale) and axes that turn
// the file's centimetres into the render's units, in any document unit.
TEST_F(VolumeTranslatorsTest, LoaderMatrixTurnsTheFilesUnitIntoTheRenders) {
  struct Case {
    const char* name;
    DOCUMENT_UNIT document;
    Float unitScale;  // document units to the render's
    Float axis;       // the file's centimetres in the render's units
  } cases[] = {
      {"metre document", DOCUMENT_UNIT_M, 1.0, 0.01},
      {"centimetre document rendered in metres", DOCUMENT_UNIT_CM, 0.01, 0.01},
      {"centimetre document rendered in centimetres", DOCUMENT_UNIT_CM, 1.0, 1.0},
      {"millimetre document rendered in metres", DOCUMENT_UNIT_MM, 0.001, 0.01},
  };
  UnitScaleData* unit = UnitScaleData::Alloc();
  unit->SetUnitScale(1.0, DOCUMENT_UNIT_CM);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseUnit(doc, c.document);
    context.SetUnitScale(c.unitScale);
    BaseObject* loader = Add(Ovolumeloader, "Loader");
    loader->SetMg(Matrix(Vector(10, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    loader->GetDataInstance()->SetFilename(VOLUMELOADER_FILENAME, Filename("/nowhere/a.vdb"));
    loader->GetDataInstance()->SetData(VOLUMELOADER_UNITS, GeData(CUSTOMDATATYPE_UNITSCALE, *unit));
    const OtMatrix m = OxArrayGetMtx(OxNodeGetArray(Translate<VolumeLoaderTranslator>(loader)->GetNode(), "matrix"), 0);
    EXPECT_NEAR(m.data[3][0], 10.0 * c.unitScale, 1e-6);
    EXPECT_NEAR(m.data[0][0], c.axis, 1e-6);
    EXPECT_NEAR(m.data[1][1], c.axis, 1e-6);
    EXPECT_NEAR(m.data[2][2], c.axis, 1e-6);
  }
  UnitScaleData::Free(unit);
}

TEST_F(VolumeTranslatorsTest, VolumeObjectHandsItsGridOverAsVdbData) {
  maxon::Volume unnamed = Grid("", {0.25f, 0.75f});
  BaseObject* object = AddVolume(unnamed);
  auto* translator = Translate<VolumeObjectTranslator>(object);
  OtNode* node = translator->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(translator->GetNodeEntryName(), "volume");
  EXPECT_TRUE(translator->IsVolume());
  EXPECT_EQ(translator->GetTagNodeEntryId(), 1041675);
  // An unnamed grid is "density", on the host volume as well.
  EXPECT_EQ(unnamed.GetGridName().GetUtf8(), "density");
  EXPECT_EQ(Names(node, "grids"), (std::vector<std::string>{"density"}));
  const std::vector<OxTestingVdbGrid> grids = OxTestingReadVdb(OxNodeGetArray(node, "filedata"));
  ASSERT_EQ(grids.size(), 1u);
  EXPECT_EQ(grids[0].name, "density");
  EXPECT_FLOAT_EQ(grids[0].voxels.at({0, 0, 0}), 0.25f);
  EXPECT_FLOAT_EQ(grids[0].voxels.at({1, 0, 0}), 0.75f);
  EXPECT_DOUBLE_EQ(grids[0].voxelSize, 1.0);
  // The export keeps no reference of its own once done.
  EXPECT_EQ(unnamed.GetReferenceCount(), 2);
  EXPECT_EQ(RendererMessageCount("Failed"), 0);
}

TEST_F(VolumeTranslatorsTest, InMemoryMatricesPerHostVersion) {
  struct Case {
    Int32 version;
    Float objectZ, pyroZ;
  } cases[] = {{2023099, -0.5, 0.5}, {2023100, 0.5, 0.5}, {2024400, 0.5, 0.5}};
  context.SetUnitScale(0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    hosttest::SetVersion(c.version);
    BaseObject* object = AddVolume(Grid("density", {1, 1}));
    BaseObject* set = Add(Ovolumeset, "Set");
    BaseObject* pyro = Add(Opyrooutput, "Pyro");
    for (AbstractTranslator* t : std::initializer_list<AbstractTranslator*>{
             Translate<VolumeObjectTranslator>(object), Translate<VolumeSetTranslator>(set)}) {
      const Matrix m = t->GetGlobalMatrix();
      EXPECT_DOUBLE_EQ(m.v1.x, 0.5);
      EXPECT_DOUBLE_EQ(m.v2.y, 0.5);
      EXPECT_DOUBLE_EQ(m.v3.z, c.objectZ);
      EXPECT_EQ(m.off, Vector());
    }
    EXPECT_DOUBLE_EQ(Translate<PyroTranslator>(pyro)->GetGlobalMatrix().v3.z, c.pyroZ);
  }
}

TEST_F(VolumeTranslatorsTest, InMemoryExportFailures) {
  struct Case {
    void (*inject)(Int32);
    bool fileDataNull;
  } cases[] = {
      {hosttest::FailNextInMemoryFiles, false},
      {hosttest::FailNextVolumeSaves, false},
      {hosttest::FailNextInMemoryFileReads, true},
  };
  for (const Case& c : cases) {
    BaseObject* object = AddVolume(Grid("smoke", {1, 2}), nullptr, "Smoke");
    auto* translator = new VolumeObjectTranslator(object, &context);
    translator->Init();
    graph.AddTranslator(translator);
    translator->EnsureNode();
    translator->PrepareMotionKeys(1);
    translator->Export(0);
    OtNode* node = translator->GetNode();
    ASSERT_NE(OxArrayGetNumElements(OxNodeGetArray(node, "filedata")), 0u);
    rendererMessages.clear();
    c.inject(1);
    translator->Export(0);
    EXPECT_EQ(RendererMessageCount("Failed to export volume object: Smoke: "), 1);
    EXPECT_EQ(OxArrayGetNumElements(OxNodeGetArray(node, "filedata")) == 0, c.fileDataNull);
    // The rest of the node was exported all the same.
    EXPECT_EQ(OxNodeGetArray(node, "matrix") != nullptr, true);
  }
  // Sizes the renderer's 32-bit byte count cannot hold are refused, never cut.
  struct SizeCase {
    Int64 size;
    bool fits;
  } sizes[] = {{0, true}, {4294967295LL, true}, {4294967296LL, false}, {-1, false}};
  for (const SizeCase& s : sizes) EXPECT_EQ(FitsByteArray(s.size), s.fits) << s.size;
}

TEST_F(VolumeTranslatorsTest, VolumeSetCollectsItsCacheInOrder) {
  // Cache: group { a, inner { b } }, c  →  a, b, c.
  BaseObject* group = BaseObject::Alloc(Onull);
  BaseObject* a = VolumeObject::Alloc();
  BaseObject* inner = BaseObject::Alloc(Onull);
  BaseObject* b = VolumeObject::Alloc();
  BaseObject* c = VolumeObject::Alloc();
  static_cast<VolumeObject*>(a)->SetVolume(Grid("a", {1, 1}));
  static_cast<VolumeObject*>(b)->SetVolume(Grid("b", {2, 2}));
  static_cast<VolumeObject*>(c)->SetVolume(Grid("c", {3, 3}));
  a->InsertUnder(group);
  inner->InsertUnderLast(group);
  b->InsertUnder(inner);
  c->InsertAfter(group);
  BaseObject* set = AddWithCache(Ovolumeset, "Set", group);
  std::vector<BaseObject*> found;
  CollectCacheVolumes(set, found);
  EXPECT_EQ(found, (std::vector<BaseObject*>{a, b, c}));

  OtNode* node = Translate<VolumeSetTranslator>(set)->GetNode();
  EXPECT_EQ(Names(node, "grids"), (std::vector<std::string>{"a", "b", "c"}));
  const std::vector<OxTestingVdbGrid> grids = OxTestingReadVdb(OxNodeGetArray(node, "filedata"));
  ASSERT_EQ(grids.size(), 3u);
  EXPECT_EQ(grids[2].name, "c");
  EXPECT_FLOAT_EQ(grids[1].voxels.at({1, 0, 0}), 2.0f);
  // Without motion blur no velocity grids.
  EXPECT_TRUE(Names(node, "velocity_grids").empty());
}

TEST_F(VolumeTranslatorsTest, VolumeSetVelocityFollowsMotionAndTag) {
  EnableMotionBlur();
  doc->SetFps(24);
  BaseObject* set = AddWithCache(Ovolumeset, "Set", VolumeObject::Alloc());
  OtNode* node = Translate<VolumeSetTranslator>(set)->GetNode();
  EXPECT_EQ(Names(node, "velocity_grids"), (std::vector<std::string>{"velocity"}));
  EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "velocity_fps"), 24.0f);
  // A cache volume without a grid is skipped: no grid names.
  EXPECT_TRUE(Names(node, "grids").empty());

  // The tag's velocity switch: absent or off means no velocity motion.
  BaseTag* tag = set->MakeTag(kOstrelObjectTagId);
  auto* translator = Translate<VolumeSetTranslator>(set);
  EXPECT_FALSE(translator->IsMotionBlurred());
  EXPECT_TRUE(Names(translator->GetNode(), "velocity_grids").empty());
  tag->GetDataInstance()->SetBool(kVolumeTagVelocityMotionId, true);
  EXPECT_TRUE(Translate<VolumeSetTranslator>(set)->IsMotionBlurred());
}

TEST_F(VolumeTranslatorsTest, PyroWithLoaderCacheLinksTheLoader) {
  // The loader's translator comes from the built-in factory.
  ModuleManager::GetInstance().Clear();
  RegisterBuiltinModule();
  BaseObject* loader = BaseObject::Alloc(Ovolumeloader);
  loader->GetDataInstance()->SetFilename(VOLUMELOADER_FILENAME, Filename("/cache/pyro_0001.vdb"));
  BaseObject* pyro = AddWithCache(Opyrooutput, "Pyro", loader);
  auto* translator = Translate<PyroTranslator>(pyro);
  EXPECT_EQ(translator->GetNode(), nullptr);
  ASSERT_EQ(translator->GetLinkedTranslators().size(), 1u);
  AbstractTranslator* linked = translator->GetLinkedTranslators()[0];
  EXPECT_EQ(linked->GetClassName(), "VolumeLoaderTranslator");
  EXPECT_EQ(linked->GetElement(), loader);
  EXPECT_EQ(translator->GetPolygonObject(0), loader);
  ModuleManager::GetInstance().Clear();
}

TEST_F(VolumeTranslatorsTest, PyroVolumesInMemoryAndVelocityScale) {
  struct Case {
    Int32 version;
    bool withTag;
    float velocityScale;
  } cases[] = {{2023199, true, 20000.0f}, {2023199, false, 10000.0f}, {2023200, true, 2.0f}};
  EnableMotionBlur();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    hosttest::SetVersion(c.version);
    // The Pyro object's cache is an object whose own cache holds the volumes.
    BaseObject* holder = BaseObject::Alloc(kTestGenerator);
    holder->SetCache(VolumeObject::Alloc());
    static_cast<VolumeObject*>(holder->GetCache())->SetVolume(Grid("density", {0.5f, 1.0f}));
    BaseObject* pyro = AddWithCache(Opyrooutput, "Pyro", holder);
    if (c.withTag) {
      BaseContainer* settings = pyro->MakeTag(kOstrelObjectTagId)->GetDataInstance();
      settings->SetBool(kVolumeTagVelocityMotionId, true);
      settings->SetFloat(ParamIdHash("volume.velocity_scale"), 2.0);
    }
    auto* translator = Translate<PyroTranslator>(pyro);
    OtNode* node = translator->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Names(node, "grids"), (std::vector<std::string>{"density"}));
    EXPECT_EQ(Names(node, "velocity_grids"), (std::vector<std::string>{"velocity"}));
    EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "velocity_scale"), c.velocityScale);
    // Exporting again gives the same value: the factor never compounds.
    translator->Export(0);
    EXPECT_FLOAT_EQ(OxNodeGetFlt(node, "velocity_scale"), c.velocityScale);
  }
}

TEST_F(VolumeTranslatorsTest, PyroSharesItsDefaultShader) {
  context.SetUnitScale(0.01);
  BaseObject* first = AddWithCache(Opyrooutput, "Pyro 1", BaseObject::Alloc(Onull));
  BaseObject* second = AddWithCache(Opyrooutput, "Pyro 2", BaseObject::Alloc(Onull));
  OtNode* shader = Translate<PyroTranslator>(first)->AssignDefaultShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(OxNodeGetName(shader).str(), "default_pyro_shader");
  EXPECT_EQ(Translate<PyroTranslator>(second)->AssignDefaultShader(), shader);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(shader, "density"), 100.0f);
  EXPECT_FLOAT_EQ(OxNodeGetFlt(shader, "emission"), 100.0f);

  // The document setting switches to the general volume fall-back.
  GetDocumentPluginSettings(doc, true)->SetBool(1003, true);
  OtNode* general = Translate<PyroTranslator>(first)->AssignDefaultShader();
  ASSERT_NE(general, nullptr);
  EXPECT_EQ(OxNodeGetName(general).str(), "default_volume_shader");
}

TEST_F(VolumeTranslatorsTest, PyroIsDirtyOnEveryNewFrame) {
  BaseObject* pyro = AddWithCache(Opyrooutput, "Pyro", BaseObject::Alloc(Onull));
  auto* translator = Translate<PyroTranslator>(pyro);
  context.SetLastExportedFrame(context.GetDocumentFrame());
  translator->StoreDirtySnapshot();
  EXPECT_FALSE(translator->IsDirty());
  doc->SetTime(BaseTime(5, doc->GetFps()));
  translator->InvalidateDirtyState();
  EXPECT_TRUE(translator->IsDirtyFor(kDirtyMatrix));
}

}  // namespace

}  // namespace volume_translators_test
