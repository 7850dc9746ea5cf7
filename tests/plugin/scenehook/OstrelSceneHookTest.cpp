// The scene hook's document messages and requests: version query, colour conversion, load
// conversions by stored level, the missing-plug-in report, viewport shaders around a write,
// renders of document copies and element insertions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ColorManagerFixture.h"
#include "support/ShaderNetworkDoubles.h"
#include "support/TempFolderTree.h"
#include "c4d_messagedata.h"
#include "c4d_projectsave.h"
#include "host_testing_app.h"
#include "host_testing_registry.h"
#include "hostapp/document_json.h"
#include "hostapp/host.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/scatter/OstrelScatter.h"
#include "plugin/scatter/ScatterParameters.h"
#include "plugin/scenehook/OstrelSceneHook.h"
#include "plugin/translators/shaders/SubstanceTextureCache.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/documents/RenderSettingsQueries.h"

namespace ostrel_scene_hook_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

namespace fs = std::filesystem;

constexpr Int32 kXParticlesGroupId = 1029007;
// Ids made up for this test program: a shader type the hook must leave in place when it strips
// viewport shaders, and the plug-in that listens for events.
constexpr Int32 kOtherShaderId = 1999301;
constexpr Int32 kEventRecorderId = 1999302;

// Bare types carry an id and no behaviour. That is enough for allocating an element, storing
// settings in its container and letting the hook find it by type.
struct BareObject : ObjectData {
  static NodeData* Alloc() { return NewObjClear<BareObject>(); }
};
// An object of the effector base type (1018560).
constexpr Int32 kTestEffectorId = 1999303;
struct BareEffector : ObjectData {
  static NodeData* Alloc() { return NewObjClear<BareEffector>(); }
  // The test's effector id means nothing to the hook, so this answer to the base type is what
  // makes the object count as an effector.
  Bool IsInstanceOf(const GeListNode*, Int32 type) const override { return type == 1018560; }
};
struct BareShader : ShaderData {
  static NodeData* Alloc() { return NewObjClear<BareShader>(); }
};

// Global because the recorder is registered once per process and outlives each fixture. SetUp
// empties the list, so a test reads its own events alone.
std::vector<std::pair<Int32, Int64>> g_events;
struct EventRecorder : MessageData {
  Bool CoreMessage(Int32 id, const BaseContainer& bc) override {
    // An event is kept as its id and its first parameter, which is enough for tests to compare
    // whole sequences by value and order.
    g_events.emplace_back(id, bc.GetInt64(BFM_CORE_PAR1));
    return true;
  }
};

// The element types the hook looks for, as bare plug-ins unless registered already.
void RegisterElementTypes() {
  const Int32 objects[] = {kOstrelLightObjectId, kOstrelSkyObjectId, kOstrelOperatorObjectId, kXParticlesGroupId,
                           kOstrelDriverObjectId};
  // Registrations last for the whole process, and another test may have made a fuller plug-in
  // under the same id. An id that is already taken is therefore left as it is.
  for (Int32 id : objects)
    if (!FindPlugin(id)) RegisterObjectPlugin(id, String("bare"), 0, &BareObject::Alloc, String(), nullptr, 0);
  // The network material other tests of this program share (a bare one would lack its graph).
  shader_doubles::RegisterShaderNetworkDoubles();
  // The plug-in's own viewport shader, as the start registers it.
  if (!FindPlugin(kOstrelViewportShaderId)) RegisterViewportShader();
  if (!FindPlugin(kOtherShaderId)) RegisterShaderPlugin(kOtherShaderId, String("shader"), 0, &BareShader::Alloc, String(), 0);
}

// Gives each test a document with the hook in it, a recorder for the events the hook sends and a
// user interface without earlier console lines or dialogs.
class SceneHookTest : public ColorManagerTest {
protected:
  void SetUp() override {
    // The plug-in types are registered before the base fixture sets up, so that whatever it builds
    // can already use them.
    if (!FindPlugin(kOstrelSceneHookId)) RegisterSceneHookPlugin(kOstrelSceneHookId, String("hook"), 0, &OstrelSceneHook::Alloc, 3000, kTamrikDataLevel);
    RegisterElementTypes();
    if (!FindPlugin(kEventRecorderId)) RegisterMessagePlugin(kEventRecorderId, String("events"), 0, new EventRecorder());
    ColorManagerTest::SetUp();
    hosttest::ResetUserInterface();
    // Delivering comes before clearing: events still queued from the setup land in the list and
    // are dropped with it. In the other order they would turn up in the first call of Events.
    hostapp::DeliverSpecialEvents();
    g_events.clear();
  }
  void TearDown() override {
    // The base fixture goes first, so events and messages raised while it shuts down are also
    // covered by the resets that follow.
    ColorManagerTest::TearDown();
    hosttest::ResetEvents();
    hosttest::ResetUserInterface();
  }

  BaseSceneHook* HookElement() { return doc->FindSceneHook(kOstrelSceneHookId); }
  // Dereferences without a check, so it needs the registration done in SetUp and a document that
  // holds the hook.
  OstrelSceneHook& Hook() { return *HookElement()->GetNodeData<OstrelSceneHook>(); }

  // The object belongs to its parent or to the document afterwards. Without a parent it becomes
  // the first top-level object; with one it goes below the parent's last child.
  BaseObject* Add(Int32 type, const char* name, BaseObject* parent = nullptr) {
    BaseObject* op = BaseObject::Alloc(type);
    op->SetName(String(name));
    if (parent)
      op->InsertUnderLast(parent);
    else
      doc->InsertObject(op, nullptr, nullptr);
    return op;
  }
  // Plays a document load without a file: the hook first reads the stored level, then gets the
  // message that starts the conversions. The order matters because the conversions depend on that
  // level.
  void Load(Int32 level) {
    Hook().Read(HookElement(), nullptr, level);
    hosttest::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_LOAD);
  }
  // Special events wait in a queue, so they are delivered before the list is read. The result is a
  // copy and holds everything since SetUp, not just what came after the previous call.
  std::vector<std::pair<Int32, Int64>> Events() {
    hostapp::DeliverSpecialEvents();
    return g_events;
  }
};

TEST_F(SceneHookTest, VersionQueryAnswersEveryVersionPart) {
  OstrelRequest request(kHookRequestVersion);
  EXPECT_TRUE(request.Send(HookElement()));
  const BaseContainer& answer = request.Data();
  EXPECT_EQ(answer.GetString(2011).GetUtf8(), "4.7.7.1");
  EXPECT_EQ(answer.GetString(2012).GetUtf8(), "7.3.4.1");
  const Int32 parts[] = {4, 7, 7, 1, 7, 3, 4};
  const Int32 ids[] = {3000, 3001, 3002, 3003, 4000, 4001, 4002};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(answer.GetInt32(ids[i]), parts[i]) << ids[i];
  EXPECT_EQ(answer.GetString(4003).GetUtf8(), "1");
}

TEST_F(SceneHookTest, ColourConversionBetweenTheDefaultProfiles) {
  const Vector colour(0.2, 0.5, 0.8);
  // Each call sends a fresh request, so no answer is left over from the one before. The colour
  // goes in under 2001, the source and target profiles under 2002 and 2003 (0 is sRGB, 1 is
  // linear), and the result comes back under 2011.
  auto convert = [&](Int32 from, Int32 to) {
    OstrelRequest request(kHookRequestConvertColor);
    request.Data().SetVector(2001, colour);
    request.Data().SetInt32(2002, from);
    request.Data().SetInt32(2003, to);
    request.Send(HookElement());
    return request.Data().GetVector(2011);
  };
  EXPECT_EQ(convert(1, 1), colour);  // linear to linear
  // By the sRGB curve, 0.2 becomes about 0.033: ((0.2 + 0.055) / 1.055) to the power 2.4.
  const Vector linear = convert(0, 1);
  EXPECT_LT(linear.x, colour.x);  // sRGB values are darker in linear light
  // The way back for the green part: 1.055 * 0.5^(1 / 2.4) - 0.055 is about 0.735.
  EXPECT_NEAR(convert(1, 0).y, 0.735, 0.01);
}

TEST_F(SceneHookTest, TrackingFollowsTheIprUpdateMessages) {
  EXPECT_TRUE(Hook().IsTrackingEnabled());
  HookElement()->Message(kSceneHookTrackingOff);
  EXPECT_FALSE(Hook().IsTrackingEnabled());
  HookElement()->Message(kSceneHookTrackingOn);
  EXPECT_TRUE(Hook().IsTrackingEnabled());
}

TEST_F(SceneHookTest, LoadConversionsFollowTheStoredLevel) {
  struct Case {
    Int32 level;
    bool oldDocumentMark;
    bool operatorBitCleared;
  };
  // The levels bracket two limits. The document mark is set at 1000156 but no longer at 1000158;
  // the operator conversion still runs at 1000158 but not at 1000162. Level 0 converts nothing,
  // although it is the lowest number.
  const Case cases[] = {{0, false, false}, {1000156, true, true}, {1000158, false, true}, {1000162, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // All cases share one document, so a mark set by the case before would otherwise be taken for
    // this one's.
    if (BaseContainer* settings = GetDocumentPluginSettings(doc, false)) settings->RemoveData(1003);
    BaseObject* op = Add(kOstrelOperatorObjectId, "operator");
    BaseObject* child = Add(Onull, "child", op);
    // The bit is set by hand on the operator's child, so finding it cleared after the load proves
    // that the conversion reached below the operator.
    child->ChangeNBit(NBIT_GENERATOR_INPUT, true);
    Load(c.level);
    EXPECT_EQ(Hook().GetFileLevel(), c.level);
    BaseContainer* settings = GetDocumentPluginSettings(doc, false);
    // A document without plug-in settings counts as unmarked, since the load need not create them.
    EXPECT_EQ(settings && settings->GetBool(1003), c.oldDocumentMark);
    EXPECT_EQ(!child->GetNBit(NBIT_GENERATOR_INPUT), c.operatorBitCleared);
    // Freeing the operator frees its child too, so the next case starts without objects from this
    // one.
    BaseObject::Free(op);
  }
}

// Where the host says so, a loaded document's renderer search paths replace the session's.
TEST_F(SceneHookTest, LoadReadsTheSearchPathsAgainOnlyWhereTheHostAsks) {
  struct Case {
    Int32 versionType, answer9, answer8;
    bool reloaded;
  };
  // Either version type 11 or a non-zero answer to code 9 is enough for a reload. The negative
  // answer guards against a test for greater than zero, the answer to code 8 against asking for
  // the wrong code.
  const Case cases[] = {
      {VERSIONTYPE_INTERACTIVE, 0, 0, false},
      {11, 0, 0, true},
      {VERSIONTYPE_INTERACTIVE, 1, 0, true},
      {VERSIONTYPE_INTERACTIVE, -3, 0, true},  // any answer but 0
      {VERSIONTYPE_INTERACTIVE, 0, 1, false},  // another code does not count
      {VERSIONTYPE_COMMANDLINE, 0, 0, false},
  };
  RendererSessionState& state = RendererSessionState::Get(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version type " << c.versionType << ", code 9 " << c.answer9);
    hosttest::SetVersionType(c.versionType);
    hosttest::SetSystemQueryAnswer(9, c.answer9);
    hosttest::SetSystemQueryAnswer(8, c.answer8);
    // A marker no real search path would produce: it survives when the paths are left alone and
    // disappears when they are read again.
    state.pluginFolders = {"/stale"};
    Load(0);
    EXPECT_EQ(state.pluginFolders.count("/stale") == 0, c.reloaded);
  }
  // These answers belong to the simulated host, not to the document, so later tests would see them
  // if they were not put back.
  hosttest::SetVersionType(VERSIONTYPE_INTERACTIVE);
  hosttest::SetSystemQueryAnswer(9, 0);
  hosttest::SetSystemQueryAnswer(8, 0);
}

TEST_F(SceneHookTest, LoadTurnsLightsOfOldVersionsAQuarterAboutY) {
  BaseObject* old = Add(kOstrelLightObjectId, "old");
  BaseObject* recent = Add(kOstrelSkyObjectId, "recent");
  const Matrix placed(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
  old->SetMg(placed);
  recent->SetMg(placed);
  // The two levels sit on either side of the limit: 1000146 is still turned, 1000147 is not. Both
  // are stored on the light itself and the document loads with level 0, so the light's own number
  // decides.
  old->GetDataInstance()->SetInt32(199999, 1000146);
  recent->GetDataInstance()->SetInt32(199999, 1000147);
  Load(0);
  const Matrix turned = old->GetMg();
  // The turn goes through floating-point arithmetic, so the axes are compared within a small
  // distance instead of exactly.
  auto near = [](const Vector& a, const Vector& b) { return (a - b).GetLength() < 1e-9; };
  EXPECT_TRUE(near(turned.off, placed.off));
  // A quarter turn about Y sends the X axis to -Z and the Z axis to X. Y and the position stay.
  EXPECT_TRUE(near(turned.v1, Vector(0, 0, -1)));
  EXPECT_TRUE(near(turned.v2, Vector(0, 1, 0)));
  EXPECT_TRUE(near(turned.v3, Vector(1, 0, 0)));
  // The turned light loses its stored integer level, while the light left alone keeps its own.
  EXPECT_FALSE(old->GetDataInstance()->GetData(199999).GetType() == DA_LONG);
  EXPECT_EQ(recent->GetMg(), placed);
  EXPECT_EQ(recent->GetDataInstance()->GetInt32(199999), 1000147);
}

TEST_F(SceneHookTest, MissingPluginsAreReportedVerbatimWithDuplicatesInOrder) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // folder.
  const fs::path folder = fs::temp_directory_path() / ("scene_hook_plugins_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The library is an empty file; the text file beside it lists the one node it offers. With both
  // in the search path, extra_lib counts as present.
  std::ofstream(folder / "extra_lib.so") << "";
  std::ofstream(folder / "extra_lib.entries") << "entry scene_hook_extra shader RGB\n";
  settings->SetString(static_cast<Int32>(HashName("options.plugin_searchpath")), String(folder.string()));
  // Five entries: a missing name, a found one, an empty one, a found one and the missing name
  // again. The %s would be altered if the text were ever used as a format string.
  GetDocumentPluginSettings(doc, true)->SetString(1000, String("a%s;extra_lib;;common_shaders;a%s"));
  RendererSessionState& state = RendererSessionState::Get(false);
  // The session state is emptied and read again after the search path was set; without this the
  // check would not know the new folder.
  state.Reset();
  state.LoadSearchPaths(doc);

  OstrelSceneHook::CheckMissingPlugins(doc);
  // The found names drop out and three lines stay: the missing name, a blank line for the empty
  // entry, and the missing name once more. Nothing is sorted or merged.
  const std::string expected = "Following Ostrel plugins used in this scene are missing:\n\n  a%s\n  \n  a%s";
  const auto lines = hosttest::ConsoleLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "[tamrik] ERROR | " + expected);
  const auto boxes = hosttest::Dialogs();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, expected);
  fs::remove_all(folder);
}

TEST_F(SceneHookTest, NoReportWhenEveryNamedPluginIsThere) {
  GetDocumentPluginSettings(doc, true)->SetString(1000, String("common_shaders"));
  OstrelSceneHook::CheckMissingPlugins(doc);
  // An entirely empty list names no plug-in and gives no report, unlike an empty entry between two
  // separators.
  GetDocumentPluginSettings(doc, true)->SetString(1000, String());
  OstrelSceneHook::CheckMissingPlugins(doc);
  EXPECT_TRUE(hosttest::Dialogs().empty());
  EXPECT_EQ(OstrelSceneHook::MissingPluginsText({}), "");
}

class ViewportShaders : public SceneHookTest {
protected:
  // A network material with shaders V1, other, V2 (V: viewport shaders).
  BaseMaterial* MakeMaterial() {
    BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
    doc->InsertMaterial(material);
    const std::pair<Int32, const char*> shaders[] = {{kOstrelViewportShaderId, "V1"}, {kOtherShaderId, "other"}, {kOstrelViewportShaderId, "V2"}};
    BaseShader* last = nullptr;
    for (auto [type, name] : shaders) {
      BaseShader* shader = BaseShader::Alloc(type);
      shader->SetName(String(name));
      // Each shader goes in behind the one before it, so the list order matches the table. The
      // restore tests depend on this starting order.
      material->InsertShader(shader, last);
      last = shader;
    }
    return material;
  }
  static std::vector<std::string> Names(BaseMaterial* material) {
    std::vector<std::string> names;
    for (BaseShader* s = material->GetFirstShader(); s; s = s->GetNext()) names.push_back(s->GetName().GetUtf8());
    return names;
  }
};

TEST_F(ViewportShaders, StrippedBeforeAWriteAndPutBackAfterIt) {
  BaseMaterial* material = MakeMaterial();
  hosttest::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_SAVE_BEFORE);
  EXPECT_EQ(Names(material), std::vector<std::string>{"other"});
  // The save also stamps the current data level into the document's settings, under 1001.
  EXPECT_EQ(GetDocumentPluginSettings(doc, false)->GetInt32(1001), kTamrikDataLevel);
  hosttest::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_AFTER);
  // The restored shaders stand in front of the one that stayed, in reverse: putting V1 first and
  // then V2 before it gives V2, V1, other. Tests must not expect the original order back.
  EXPECT_EQ(Names(material), (std::vector<std::string>{"V2", "V1", "other"}));
  EXPECT_EQ(Hook().GetStrippedMaterialCount(), 0u);
}

TEST_F(ViewportShaders, ASecondStripBeforeTheRestoreLosesNothing) {
  BaseMaterial* material = MakeMaterial();
  hosttest::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_SAVE_BEFORE);
  // By now the material has no viewport shaders left. This second strip must not replace the two
  // already held with an empty set.
  hosttest::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_BEFORE);
  hosttest::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_AFTER);
  auto names = Names(material);
  // Sorted because the point here is that both shaders survive, not where they end up.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"V1", "V2", "other"}));
}

// The host's project save: the project's document goes without the viewport shaders and
// without the plain save's stamp; the live material gets them back.
TEST_F(ViewportShaders, AProjectSaveWritesTheMaterialWithoutThemAndPutsThemBack) {
  BaseMaterial* material = MakeMaterial();
  TempFolderTree folder;
  doc->SetDocumentName(Filename(String("scene.json")));
  ASSERT_TRUE(SaveProject(doc, Filename(String(folder.Path("project"))), hostapp::kJsonDocumentFormat, nullptr, nullptr));
  std::ifstream in(folder.Path("project") + "/scene.json");
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Finding the shader that stays proves that the material was written at all; without this, the
  // two checks below would also pass on an empty file.
  EXPECT_NE(written.find("\"other\""), std::string::npos) << written;
  EXPECT_EQ(written.find("\"V1\""), std::string::npos) << written;
  EXPECT_EQ(written.find("\"V2\""), std::string::npos) << written;
  EXPECT_EQ(Names(material), (std::vector<std::string>{"V2", "V1", "other"}));
  EXPECT_EQ(Hook().GetStrippedMaterialCount(), 0u);
  const BaseContainer* settings = GetDocumentPluginSettings(doc, false);
  EXPECT_TRUE(!settings || !settings->GetDataPointer(1001));
}

TEST_F(ViewportShaders, HeldShadersOfAWriteThatNeverEndedAreFreedWithTheDocument) {
  MakeMaterial();
  hosttest::SendDocumentInfo(doc, MSG_DOCUMENTINFO_TYPE_SAVE_BEFORE);
  // The count is of materials, not shaders: one material holds back two shaders here.
  EXPECT_EQ(Hook().GetStrippedMaterialCount(), 1u);
  // The document (and its hook) go in TearDown; the leak checker of the sanitizer build
  // reports the two held shaders if the hook dropped them.
}

TEST_F(SceneHookTest, RendersOfDocumentCopiesForceTheEmitterValueWhileTheyRun) {
  BaseDocument* copy = static_cast<BaseDocument*>(doc->GetClone(COPYFLAGS_NONE, nullptr));
  BaseObject* group = BaseObject::Alloc(kXParticlesGroupId);
  // Two groups with the same source value 7 under 34020. The first has no entry under 12312344;
  // the second already holds a 3 there.
  group->GetDataInstance()->SetInt32(34020, 7);
  copy->InsertObject(group, nullptr, nullptr);
  BaseObject* preset = BaseObject::Alloc(kXParticlesGroupId);
  preset->GetDataInstance()->SetInt32(34020, 7);
  preset->GetDataInstance()->SetInt32(12312344, 3);
  copy->InsertObject(preset, nullptr, nullptr);
  BaseSceneHook* copyHook = copy->FindSceneHook(kOstrelSceneHookId);
  ASSERT_NE(copyHook, nullptr);

  RenderNotificationData notification;
  notification.doc = copy;
  notification.start = true;
  notification.flags = 1;  // not a render of a copy
  copyHook->Message(MSG_MULTI_RENDERNOTIFICATION, &notification);
  // The default of -1 tells a missing entry from one that was set.
  EXPECT_EQ(group->GetDataInstance()->GetInt32(12312344, -1), -1);
  notification.flags = RENDERNOTIFICATION_FLAG_DOCUMENTCOPY;
  copyHook->Message(MSG_MULTI_RENDERNOTIFICATION, &notification);
  // At the start of the render the first group takes over its 7 from 34020, while the entry that
  // was already there keeps its 3.
  EXPECT_EQ(group->GetDataInstance()->GetInt32(12312344, -1), 7);
  EXPECT_EQ(preset->GetDataInstance()->GetInt32(12312344, -1), 3);
  notification.start = false;
  copyHook->Message(MSG_MULTI_RENDERNOTIFICATION, &notification);
  // The end of the render removes the entry from both groups, including the one that had its own
  // value before the start.
  EXPECT_EQ(group->GetDataInstance()->GetInt32(12312344, -1), -1);
  EXPECT_EQ(preset->GetDataInstance()->GetInt32(12312344, -1), -1);

  BaseObject* own = Add(kXParticlesGroupId, "own");
  own->GetDataInstance()->SetInt32(34020, 7);
  // The flag still says document copy and start is true again, so the document is the one thing
  // that keeps the hook from acting here.
  notification.doc = doc;  // the active document itself
  notification.start = true;
  HookElement()->Message(MSG_MULTI_RENDERNOTIFICATION, &notification);
  EXPECT_EQ(own->GetDataInstance()->GetInt32(12312344, -1), -1);
  BaseDocument::Free(copy);
}

TEST_F(SceneHookTest, InsertedDriversAndCamerasTellTheIprWindow) {
  Add(kOstrelDriverObjectId, "driver");
  Add(Ocamera, "camera");
  BaseDocument* other = BaseDocument::Alloc();
  BaseObject* camera = BaseObject::Alloc(Ocamera);
  other->InsertObject(camera, nullptr, nullptr);
  other->InsertObject(BaseObject::Alloc(kOstrelDriverObjectId), nullptr, nullptr);  // not the active document
  const auto events = Events();
  using E = std::pair<Int32, Int64>;
  // The driver gives 1020 and each of the two cameras gives 1048. The second driver is missing
  // because its document is not active; for cameras that makes no difference.
  EXPECT_EQ(events, (std::vector<E>{{kOstrelSceneHookId, 1020}, {kOstrelSceneHookId, 1048}, {kOstrelSceneHookId, 1048}}));
  BaseDocument::Free(other);
}

TEST_F(SceneHookTest, ActivationTellsTheWindowsAndTakesNewBaselines) {
  // A Substance texture written for the previous document is written again afterwards.
  BaseShader* asset = BaseShader::Alloc(Xbitmap);
  {
    SubstanceTextureCache& cache = SubstanceTextureCache::GetInstance();
    // The lock is held for the cache calls and ends with the block, so it is not held while the
    // document switch below runs.
    const auto lock = cache.Lock();
    cache.MarkWritten(asset, 0, "/tmp/substance_cache/a.png");
    EXPECT_TRUE(cache.IsUpToDate(asset, 0));
  }
  BaseDocument* second = BaseDocument::Alloc();
  InsertBaseDocument(second);
  SetActiveDocument(second);
  const auto events = Events();
  using E = std::pair<Int32, Int64>;
  // The order is part of the check: the hook's own event comes first, then those to the three
  // other ids.
  EXPECT_EQ(events, (std::vector<E>{{kOstrelSceneHookId, 1047}, {1039255, 1065}, {1038998, 1063}, {1032195, 1063}}));
  {
    SubstanceTextureCache& cache = SubstanceTextureCache::GetInstance();
    const auto lock = cache.Lock();
    EXPECT_FALSE(cache.IsUpToDate(asset, 0));
  }
  BaseShader::Free(asset);
  // The fixture's document becomes active again before the second one is destroyed, so that the
  // active document is never one that is gone.
  SetActiveDocument(doc);
  KillDocument(second);
}

TEST_F(SceneHookTest, ActivationLeavesTheWorkingDirectoryAlone) {
  // Files named relative to the working directory stay where the user started the host,
  // whichever document becomes active.
  const fs::path before = fs::current_path();
  TempFolderTree tree;
  BaseDocument* saved = BaseDocument::Alloc();
  // The path is a folder that exists, so an attempt to change into it would succeed and show in
  // the comparison.
  saved->SetDocumentPath(Filename(String(tree.Path(""))));
  InsertBaseDocument(saved);
  SetActiveDocument(saved);
  EXPECT_EQ(fs::current_path(), before);
  SetActiveDocument(doc);
  KillDocument(saved);
}

TEST_F(SceneHookTest, AnInsertedNetworkMaterialsPreviewNamesItAndKeepsItsSettings) {
  BaseMaterial* original = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  doc->InsertMaterial(original);
  if (!GetMatPreviewData(original)) ResetMatPreviewData(original);
  OstrelMatPreviewData* stored = GetMatPreviewData(original);
  ASSERT_NE(stored, nullptr);
  stored->size = 2004;  // chosen in the gadget, not yet applied to the host's preview
  BaseMaterial* copy = static_cast<BaseMaterial*>(original->GetClone(COPYFLAGS_NONE, nullptr));
  ASSERT_NE(copy, nullptr);
  doc->InsertMaterial(copy);
  const OstrelMatPreviewData* copied = GetMatPreviewData(copy);
  ASSERT_NE(copied, nullptr);
  // A clone of the preview data could still point at the original material, so the link is checked
  // apart from the settings. The size must be the chosen 2004, which a reset on insertion would
  // lose.
  EXPECT_EQ(copied->material, copy);
  EXPECT_EQ(copied->size, 2004);
}

TEST_F(SceneHookTest, ActivationForgetsTheSharedColourConfigurations) {
  BaseVideoPost* loose = BaseVideoPost::Alloc(kRendererVideoPostId);
  loose->GetDataInstance()->SetInt32(kColorManagerKindId, EntryIds::kColorManagerOcio);
  // A spelling of the path no other test uses.
  loose->GetDataInstance()->SetFilename(kOcioConfigId, Filename((kSupportConfigs + "././snapping.ocio").c_str()));
  OstrelColorManager manager;
  manager.SetRenderSettings(loose);
  manager.GetColorSpaces();
  // The baseline is taken after the first reading. Invalidate makes the manager start over, yet
  // the count stays the same, so the second answer came from the shared configuration.
  int queries = OxTestingColorManagerListQueries();
  manager.Invalidate();
  manager.GetColorSpaces();
  EXPECT_EQ(OxTestingColorManagerListQueries(), queries);
  BaseDocument* second = BaseDocument::Alloc();
  InsertBaseDocument(second);
  SetActiveDocument(second);
  manager.Invalidate();
  manager.GetColorSpaces();
  // The same two calls now need a new query, because the activation in between dropped the shared
  // configuration.
  EXPECT_GT(OxTestingColorManagerListQueries(), queries);
  SetActiveDocument(doc);
  KillDocument(second);
  BaseVideoPost::Free(loose);
}

TEST_F(SceneHookTest, TheViewportSkyIsTheFirstVisibleEnabledSkyOfTheTopLevelObjects) {
  struct Case {
    const char* name;
    std::vector<std::pair<Int32, int>> tops;  // type; 0 plain, 1 disabled, 2 editor-invisible; under a null when negative type
    int expected;  // index of the top-level object whose sky is drawn; -1 none
  };
  // A visible host sky ends the search without a result even when a renderer sky follows. Disabled
  // or invisible skies are passed over, and a null is searched for a sky below it.
  const Case cases[] = {
      {"a disabled renderer sky, then an enabled one", {{kOstrelSkyObjectId, 1}, {kOstrelSkyObjectId, 0}}, 1},
      {"a visible host sky before a renderer sky", {{Osky, 0}, {kOstrelSkyObjectId, 0}}, -1},
      {"an invisible host sky is passed over", {{Osky, 2}, {kOstrelSkyObjectId, 0}}, 1},
      {"a renderer sky below a null", {{-kOstrelSkyObjectId, 0}}, 0},
      {"no sky", {{Onull, 0}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseDocument* scene = BaseDocument::Alloc();
    std::vector<BaseObject*> skies;
    BaseObject* last = nullptr;
    for (auto [type, state] : c.tops) {
      BaseObject* sky = BaseObject::Alloc(type < 0 ? -type : type);
      if (state == 1) sky->GetDataInstance()->SetBool(906, false);
      if (state == 2) sky->SetEditorMode(MODE_OFF);
      BaseObject* top = sky;
      if (type < 0) {
        top = BaseObject::Alloc(Onull);
        sky->InsertUnder(top);
      }
      // Inserting behind the previous object keeps the table's order, which decides which sky is
      // found first.
      scene->InsertObject(top, nullptr, last);
      last = top;
      // The sky itself is recorded, not its top-level object, so the expected index also works for
      // a sky below a null.
      skies.push_back(sky);
    }
    BaseObject* found = OstrelSceneHook::FindViewportSky(scene);
    EXPECT_EQ(found, c.expected < 0 ? nullptr : skies[static_cast<size_t>(c.expected)]);
    BaseDocument::Free(scene);
  }
}

}  // namespace

TEST_F(SceneHookTest, ANewEffectorJoinsTheSelectedScatterObjectsAtFullStrength) {
  if (!FindPlugin(kOstrelScatterObjectId))
    RegisterObjectPlugin(kOstrelScatterObjectId, String("Scatter"), OBJECT_GENERATOR | OBJECT_INPUT,
                         &OstrelScatter::Alloc, String(), nullptr, 0);
  if (!FindPlugin(kTestEffectorId))
    RegisterObjectPlugin(kTestEffectorId, String("Effector"), 0, &BareEffector::Alloc, String(), nullptr, 0);
  BaseObject* selected = Add(kOstrelScatterObjectId, "selected");
  BaseObject* other = Add(kOstrelScatterObjectId, "other");
  BaseObject* first = Add(kTestEffectorId, "first");  // nothing selected yet
  // With no scatter object selected, the new effector joins none and no list is created.
  EXPECT_EQ(selected->GetDataInstance()->GetCustomDataType(SCATTER_EFFECTORS, CUSTOMDATATYPE_INEXCLUDE_LIST), nullptr);

  doc->SetActiveObject(selected);
  BaseObject* second = Add(kTestEffectorId, "second");
  // The strength is changed between the two insertions, so the third effector's arrival has to
  // carry an edited value over, not a default.
  selected->GetDataInstance()->SetFloat(SCATTER_EFFECTOR_STRENGTH, 0.3);
  BaseObject* third = Add(kTestEffectorId, "third");
  const BaseContainer* bc = selected->GetDataInstance();
  const auto* list = static_cast<const InExcludeData*>(bc->GetCustomDataType(SCATTER_EFFECTORS, CUSTOMDATATYPE_INEXCLUDE_LIST));
  ASSERT_NE(list, nullptr);
  // Two entries, not three: the effector added before the selection was made does not join later.
  ASSERT_EQ(list->GetObjectCount(), 2);
  EXPECT_EQ(list->ObjectFromIndex(doc, 1), third);
  EXPECT_EQ(list->GetFlags(1), 1);
  // The strength table follows the list: the earlier effector keeps its strength.
  const BaseContainer table = bc->GetContainer(SCATTER_EFFECTOR_TABLE);
  EXPECT_EQ(table.GetInt32(SCATTER_EFFECTOR_TABLE_COUNT), 2);
  EXPECT_EQ(table.GetLink(SCATTER_EFFECTOR_TABLE_LINK, doc), second);
  // Strengths sit at consecutive ids in list order: the earlier effector keeps 0.3 at the first
  // id, and the new one starts at 1.0 at the next.
  EXPECT_EQ(bc->GetFloat(SCATTER_EFFECTOR_STRENGTH), 0.3);
  EXPECT_EQ(bc->GetFloat(SCATTER_EFFECTOR_STRENGTH + 1), 1.0);
  // The scatter object that was not selected stays without a list throughout.
  EXPECT_EQ(other->GetDataInstance()->GetCustomDataType(SCATTER_EFFECTORS, CUSTOMDATATYPE_INEXCLUDE_LIST), nullptr);
  (void)first;
}

}  // namespace ostrel_scene_hook_test
