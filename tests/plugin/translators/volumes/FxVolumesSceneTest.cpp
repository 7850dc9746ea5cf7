// A document with every kind of simulation and volume the plug-in renders (host volume
// object, volume loader on a VDB file, volume set, Pyro in both forms, a TurbulenceFD
// container, an X-Particles emitter with two groups and a trail, an ExplosiaFX object and a
// gaseous material) made by the built-in factory,
// exported, written to a scene file and read back; and the same document without the outside
// plug-ins' libraries.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "c4d_basematerial.h"
#include "c4d_volume.h"
#include "ox_testing.h"
#include "support/TempFolderTree.h"
#include "support/TranslatorFixture.h"
#include "support/TurbulenceFdDouble.h"
#include "support/XParticlesDouble.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/translators/particles/XPGroupTranslator.h"
#include "plugin/translators/particles/XPTrailLineTranslator.h"

namespace fx_volumes_scene_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// Gives each source a small, recognisable value and follows it through translator and node into
// the written scene. The fixture registers the built-in factory and installs doubles of the
// outside libraries; BuildDocument() then fills the document, and ExportDocument() makes the
// translators, their nodes and the exported data in separate passes. NodeOf() and
// EmitterTranslator() find the results by element name or class. The second test removes the
// libraries between building and exporting, so the elements are the same and just the access to
// their data is gone. Grid() makes a float grid with a single voxel at the origin.
maxon::Volume Grid(const char* name, Float32 value) {
  return maxon::Volume::CreateFloatGrid(maxon::String(name), {0, 0, 0}, {1, 1, 1}, {value});
}

// Parameter of a group object that holds the number its particles carry.
constexpr Int32 kXpGroupIdParam = 12312344;
constexpr Int32 kRenderAsCurvesId = 1156761653;
constexpr Int32 kTrailWidthFactorId = 1587027400;

// The factory's modules and the library doubles are shared state, so SetUp() and TearDown() put
// them in place and remove them around each test. The translators made by ExportDocument() are in
// the base fixture's graph, where the lookups below search for them.
class FxVolumesSceneTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    // A scale of 1 lets positions and radii be compared with the numbers put in.
    context.SetUnitScale(1.0);
    // Starts from an empty manager, so the built-in module is not registered on top of an earlier
    // registration.
    ModuleManager::GetInstance().Clear();
    RegisterBuiltinModule();
    tfd_double::Install();
    xp_double::Install();
  }
  // The doubles go in the reverse order of their installation, and the modules last, after the
  // base fixture has finished with its document and translators.
  void TearDown() override {
    xp_double::Uninstall();
    tfd_double::Uninstall();
    TranslatorTest::TearDown();
    ModuleManager::GetInstance().Clear();
  }

  // One of each kind, named after its kind.
  void BuildDocument() {
    auto* object = static_cast<VolumeObject*>(Add(Ovolume, "object"));
    object->SetVolume(Grid("density", 0.5f));

    OxTestingVolumeGrid density;
    density.name = "density";
    const std::string file = folder.Path("smoke_0001.vdb");
    ASSERT_TRUE(OxTestingWriteVolumeFile(file, {density}));
    BaseObject* loader = Add(Ovolumeloader, "loader");
    loader->GetDataInstance()->SetFilename(VOLUMELOADER_FILENAME, Filename(file.c_str()));
    // Animation is off, so the loader stands for this one file, whose name is later looked for in
    // the scene text.
    loader->GetDataInstance()->SetBool(VOLUMELOADER_ANIMATED, false);
    loader->GetDataInstance()->SetInt32(VOLUMELOADER_FRAME, 1);

    BaseObject* set = Add(Ovolumeset, "set");
    auto* member = VolumeObject::Alloc();
    member->SetVolume(Grid("heat", 2.0f));
    // The member hangs in the set's cache and not below it as a child, so the translator has to
    // take its grids from what the set generated.
    set->SetCache(member);

    // The volume lies two caches deep, in the cache of a generator that is itself the cache of the
    // Pyro object. The translator has to go down through both to find it.
    BaseObject* pyroHolder = BaseObject::Alloc(kTestGenerator);
    auto* pyroVolume = VolumeObject::Alloc();
    pyroVolume->SetVolume(Grid("flame", 3.0f));
    pyroHolder->SetCache(pyroVolume);
    Add(Opyrooutput, "pyro")->SetCache(pyroHolder);
    // The second form of Pyro has a loader as its cache. It points to the same file as the loader
    // above.
    BaseObject* cachedLoader = BaseObject::Alloc(Ovolumeloader);
    cachedLoader->GetDataInstance()->SetFilename(VOLUMELOADER_FILENAME, Filename(file.c_str()));
    Add(Opyrooutput, "pyro_files")->SetCache(cachedLoader);

    tfd_double::ContainerData tfd;
    tfd.cacheFolder = folder.Path("tfd");
    // This channel name must come out as the node's smoke_color_channel_name.
    tfd.texts = {{0, "smoke"}};
    tfd_double::AddContainer(doc, "tfd", tfd);
    HostTestSetPluginModuleFile(kTurbulenceFdContainerId, PLUGINTYPE_OBJECT, "/plugins/tfd/tfd.so");

    BaseObject* explosia = xp_double::AddObject(doc, kXpExplosiaFxId, "explosia");
    xp_double::Grid smoke;
    // The grid has 1 x 1 x 1 cells, so it needs exactly one value.
    smoke.shape.voxelSize = 1.0;
    smoke.shape.size[0] = smoke.shape.size[1] = smoke.shape.size[2] = 1;
    smoke.values = {4.0f};
    // Channel 1 is the one that arrives on the node as ch_smoke.
    xp_double::SetGrid(explosia, 1, smoke);

    // Particles of no group, of group 1 (with a group object) and of group 2 (without one).
    BaseObject* emitter = xp_double::AddObject(doc, kXpSystemId, "xparticles");
    std::vector<xp_double::Particle> particles(4);
    // Each particle's x is its index, so x tells them apart later: group 0 has x 0, group 1 has 1
    // and 3, and group 2 has 2.
    const Int32 groups[] = {0, 1, 2, 1};
    for (Int32 i = 0; i < 4; ++i) {
      particles[i].id = i + 1;
      particles[i].group = groups[i];
      particles[i].position = Vector(i, 0, 0);
      particles[i].radius = 1.0;
    }
    xp_double::SetParticles(emitter, particles);
    xp_double::AddObject(doc, kXpGroupId, "xpgroup")->GetDataInstance()->SetInt32(kXpGroupIdParam, 1);
    auto* trail = static_cast<SplineObject*>(Add(Oline, "trail"));
    trail->ResizePoints(2);
    trail->GetPointW()[1] = Vector(1, 0, 0);
    BaseTag* trailData = trail->MakeTag(kXpTrailTagId);
    XPTrailPoint point{};
    point.width = 2.0f;
    // One trail point for each of the spline's two points, which lie at x 0 and x 1.
    xp_double::SetTrail(trailData, {point, point});
    BaseContainer* trailSettings = trail->MakeTag(kOstrelObjectTagId)->GetDataInstance();
    trailSettings->SetBool(kRenderAsCurvesId, true);
    trailSettings->SetFloat(kTrailWidthFactorId, 1.0);

    BaseMaterial* gaseous = BaseMaterial::Alloc(kXpGaseousMaterialId);
    gaseous->SetName(String("gaseous"));
    doc->InsertMaterial(gaseous);
  }

  // Every object and material through the factory, exported at key 0.
  void ExportDocument() {
    // Collects the top-level objects and then the materials. Volumes that sit in caches are not
    // listed; they are reached through the object that owns them.
    std::vector<BaseList2D*> elements;
    for (BaseObject* o = doc->GetFirstObject(); o; o = o->GetNext()) elements.push_back(o);
    for (BaseMaterial* m = doc->GetFirstMaterial(); m; m = m->GetNext()) elements.push_back(m);
    std::vector<AbstractTranslator*> made;
    // All translators are in the graph before the first node is made, and all nodes exist before
    // the first export, so the order of the elements in the document does not matter for lookups
    // between them.
    for (BaseList2D* element : elements) {
      AbstractTranslator* translator = CreateTranslator(element, &context, false);
      ASSERT_NE(translator, nullptr) << element->GetName().GetUtf8();
      translator->Init();
      graph.AddTranslator(translator);
      made.push_back(translator);
    }
    for (AbstractTranslator* translator : made) translator->EnsureNode();
    for (AbstractTranslator* translator : made) {
      // An element may have a translator and no node, as Pyro over a loader does; there is nothing
      // to export for it.
      if (!translator->GetNode()) continue;
      Export(translator);
      // Particle groups render through their emitter's linked translators.
      if (auto* emitter = dynamic_cast<XPTranslator*>(translator))
        for (XPGroupTranslator* group : emitter->GetGroupTranslators()) {
          // The emitter's group translators are not in the list made above, so they get their
          // nodes here, after the emitter's own export.
          group->EnsureNode();
          if (group->GetNode()) Export(group);
        }
    }
  }
  // The motion keys and PreExport() come before the data is written for key 0.
  static void Export(AbstractTranslator* translator) {
    translator->PrepareMotionKeys(1);
    translator->PreExport();
    translator->Export(0);
  }
  // The class name is compared exactly before the cast. Null means that the graph has no emitter.
  XPTranslator* EmitterTranslator() {
    for (size_t i = 0; i < graph.Size(); ++i)
      if (graph.At(i)->GetClassName() == "XPTranslator") return static_cast<XPTranslator*>(graph.At(i));
    return nullptr;
  }
  // The x of each point in the order of the array. A missing node or array gives an empty list,
  // the same as an emitter without particles.
  static std::vector<float> Xs(OtNode* node) {
    std::vector<float> out;
    const OtArray* points = node ? OxNodeGetArray(node, "points") : nullptr;
    for (uint32_t i = 0; points && i < OxArrayGetNumElements(points); ++i) out.push_back(OxArrayGetVec(points, i).x);
    return out;
  }
  // Null means either that no element has this name or that its translator made no node. The names
  // given in BuildDocument() are unique, so the first match is the right one.
  OtNode* NodeOf(const char* elementName) {
    for (size_t i = 0; i < graph.Size(); ++i) {
      AbstractTranslator* t = graph.At(i);
      if (t->GetElement() && t->GetElement()->GetName().GetUtf8() == elementName) return t->GetNode();
    }
    return nullptr;
  }
  // Returns the whole file as text. A file that cannot be opened gives an empty string, in which
  // the later searches find nothing.
  std::string WriteScene() {
    const std::string path = folder.Path("fx.osc");
    EXPECT_TRUE(OxSceneWrite(universe, path.c_str(), nullptr, nullptr));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempFolderTree folder;
};

TEST_F(FxVolumesSceneTest, EveryKindExportsAndWritesToASceneFile) {
  BuildDocument();
  ExportDocument();
  for (const char* name : {"object", "loader", "set", "pyro", "tfd", "xparticles", "trail", "explosia", "gaseous"})
    EXPECT_NE(NodeOf(name), nullptr) << name;
  // Pyro over a loader has no node of its own; the loader's translator renders the files.
  EXPECT_EQ(NodeOf("pyro_files"), nullptr);

  struct Grids {
    const char* element;
    const char* grid;
    float value;
  } grids[] = {{"object", "density", 0.5f}, {"set", "heat", 2.0f}, {"pyro", "flame", 3.0f}};
  for (const Grids& g : grids) {
    // The grids travel inside the node as the bytes of a VDB file; reading them back checks name
    // and value together.
    const std::vector<OxTestingVdbGrid> read = OxTestingReadVdb(OxNodeGetArray(NodeOf(g.element), "filedata"));
    ASSERT_EQ(read.size(), 1u) << g.element;
    EXPECT_EQ(read[0].name, g.grid);
    EXPECT_FLOAT_EQ(read[0].voxels.at({0, 0, 0}), g.value);
  }
  OtNode* loader = NodeOf("loader");
  EXPECT_EQ(OxNodeGetArray(loader, "grids") ? OxArrayGetStr(OxNodeGetArray(loader, "grids"), 0).str() : "", "density");
  EXPECT_EQ(OxNodeGetStr(NodeOf("tfd"), "smoke_color_channel_name").str(), "smoke");
  EXPECT_FLOAT_EQ(OxArrayGetFlt(OxNodeGetArray(NodeOf("explosia"), "ch_smoke"), 0), 4.0f);

  // The emitter keeps the particles of no group and of the group without an object; its group
  // translator renders group 1.
  XPTranslator* emitter = EmitterTranslator();
  ASSERT_NE(emitter, nullptr);
  // Indices 0 and 2 remain with the emitter. Group 2 has no object that could render it, so its
  // particle must not get lost.
  EXPECT_EQ(Xs(emitter->GetNode()), (std::vector<float>{0.0f, 2.0f}));
  ASSERT_EQ(emitter->GetGroupTranslators().size(), 1u);
  EXPECT_EQ(Xs(emitter->GetGroupTranslators()[0]->GetNode()), (std::vector<float>{1.0f, 3.0f}));
  EXPECT_NE(OxNodeGetArray(NodeOf("xparticles"), "xp_color"), nullptr);
  // A width of 2 times the factor of 1 is a diameter of 2, and so a radius of 1.
  EXPECT_EQ(OxArrayGetFlt(OxNodeGetArray(NodeOf("trail"), "radius"), 0), 1.0f);

  const std::string scene = WriteScene();
  // Entry names are searched with a line break on both sides, so "volume" is not found inside
  // volume_tfd or volume_voxel_field.
  for (const char* text : {"\npoints\n", "\ncurves\n", "xp_color", "\nvolume\n", "\nvolume_tfd\n", "\nvolume_voxel_field\n", "\nxp_gaseous\n", "filedata", "ch_smoke",
                           "smoke_0001.vdb"})
    EXPECT_NE(scene.find(text), std::string::npos) << text;
  EXPECT_EQ(RendererMessageCount("ERROR"), 0);
}

TEST_F(FxVolumesSceneTest, WithoutTheOutsideLibrariesNothingOfTheirsIsExported) {
  BuildDocument();
  // The libraries go after the document is built, so the elements still carry their data and the
  // translators must do without the calls that read it.
  hosttest::RemoveLibrary(TFDLibrary::kLibraryId);
  hosttest::RemoveLibrary(XPLibrary::kLibraryId);
  hosttest::RemoveLibrary(kXParticlesLibraryId);
  ExportDocument();
  OtNode* tfd = NodeOf("tfd");
  ASSERT_NE(tfd, nullptr);
  EXPECT_EQ(OxNodeGetStr(tfd, "cache_base_path").str(), "");
  EXPECT_EQ(OxNodeGetStr(tfd, "smoke_color_channel_name").str(), "");
  OtNode* explosia = NodeOf("explosia");
  ASSERT_NE(explosia, nullptr);
  // The parameter is not even declared on the node, which differs from one that is present but
  // empty.
  EXPECT_EQ(OxNodeLookUpUserParameter(explosia, "ch_smoke"), nullptr);
  // The doubles count the calls they receive; zero shows that nothing reached the removed
  // libraries through a pointer kept from before.
  EXPECT_EQ(tfd_double::CallCounts().settings, 0);
  EXPECT_EQ(xp_double::GridReads(), 0);
  // The emitter has no particles and no groups; the trail keeps its line without widths.
  XPTranslator* emitter = EmitterTranslator();
  ASSERT_NE(emitter, nullptr);
  EXPECT_TRUE(Xs(emitter->GetNode()).empty());
  EXPECT_TRUE(emitter->GetGroupTranslators().empty());
  // Without the library the width is unknown and counts as 0, so the radius is 0 while the curve
  // itself remains.
  EXPECT_EQ(OxArrayGetFlt(OxNodeGetArray(NodeOf("trail"), "radius"), 0), 0.0f);
  EXPECT_EQ(RendererMessageCount("ERROR"), 0);
  // The host's own volumes are unaffected.
  EXPECT_EQ(OxTestingReadVdb(OxNodeGetArray(NodeOf("object"), "filedata")).size(), 1u);
  // The text is not needed here; WriteScene() itself checks that a scene with these reduced nodes
  // can be written.
  WriteScene();
}

}  // namespace

}  // namespace fx_volumes_scene_test
