// The imager video post and its imager shader: what a new imager holds, defaults written
// once (never over stored values), copies and unique ids, the enabling rules, kind changes
// and their names, requests passed from the video post, token insertion and the events.
#include <string>
#include <vector>

#include "support/RendererElements.h"
#include "support/TranslatorFixture.h"
#include "c4d_baseshader.h"
#include "c4d_messagedata.h"
#include "c4d_videopost.h"
#include "host_testing.h"
#include "host_testing_app.h"
#include "hostapp/host.h"
#include "plugin/entry/OstrelMessage.h"
#include "plugin/translators/scene/ImagerTranslatorUtil.h"
#include "plugin/translators/scene/LightGroupLayers.h"
#include "plugin/imagers/OstrelImager.h"
#include "plugin/imagers/OstrelImagerVP.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/host/NodeUniqueId.h"

namespace ostrel_imager_test {  // this file's helpers and tests, apart from its neighbours'

using namespace translator_fixture;

namespace {

// The tests put imager video posts into the fixture document's active render data and work on the
// shader each one holds. They change that shader in two ways: writing its container directly sets
// up a state, while parameters, requests and messages go through the plugin's own handling.
// Results are read back from the container, the names, the description or the host's special
// events. Those events are queued, so a recorder shared by the whole process collects them, and
// the fixture delivers and clears them around each test. Parameter ids are hashes of renderer
// names such as "imager_tonemap.mode".
Int32 Id(const char* name) { return ParamIdHash(name); }

constexpr Int32 kEventRecorderId = 1999411;
// Pairs of core message id and first parameter, in order of arrival. The list outlives a single
// test, so the fixture empties it before and after each one.
std::vector<std::pair<Int32, Int64>> g_events;
// Records core messages without filtering, since other parts of the host may send some too;
// Events() picks out the ids that matter here.
struct EventRecorder : MessageData {
  Bool CoreMessage(Int32 id, const BaseContainer& bc) override {
    g_events.emplace_back(id, bc.GetInt64(BFM_CORE_PAR1));
    return true;
  }
};

class OstrelImagerTest : public TranslatorTest {
protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    renderer_elements::RegisterRendererElements();
    // The plugin stays registered for the whole process, so only the first test registers it and
    // later ones find it by its id.
    if (!FindPlugin(kEventRecorderId)) RegisterMessagePlugin(kEventRecorderId, String("events"), 0, new EventRecorder());
    // Events still queued from earlier work are delivered now and then dropped by the clear.
    // Clearing alone would leave them in the queue, and they would turn up in this test's first
    // Events() call.
    hostapp::DeliverSpecialEvents();
    g_events.clear();
  }
  void TearDown() override {
    // The queue is drained before the base class tears down, so that nothing from this test
    // reaches the next one.
    hostapp::DeliverSpecialEvents();
    g_events.clear();
    TranslatorTest::TearDown();
  }
  // Adds one more imager on each call. The render data owns it after the insertion, so tests must
  // not free it, and tests that call this in a loop gather several imagers in one document.
  BaseVideoPost* NewImager() {
    BaseVideoPost* imager = BaseVideoPost::Alloc(kOstrelImagerVideoPostId);
    doc->GetActiveRenderData()->InsertVideoPostLast(imager);
    return imager;
  }
  // The host tells the element after every parameter it sets (message 19).
  static void SetByUser(BaseList2D* element, Int32 id, const GeData& value) {
    // The user interaction flag marks the change as made by hand in the interface.
    element->SetParameter(DescID(id), value, DESCFLAGS_SET_USERINTERACTION);
  }
  // Returns the shader and IPR window events since the last call. Reading also empties the record,
  // so two calls in a row never report the same event twice.
  static std::vector<std::pair<Int32, Int64>> Events() {
    // Without this delivery the events would still be waiting in the host's queue and the list
    // would look empty.
    hostapp::DeliverSpecialEvents();
    std::vector<std::pair<Int32, Int64>> own;
    for (const auto& event : g_events)
      if (event.first == kOstrelImagerShaderId || event.first == kIprWindowId) own.push_back(event);
    // Events with other ids go too, not just the ones returned.
    g_events.clear();
    return own;
  }
  static std::string Name(const BaseList2D* element) { return StringToStdString(element->GetName()); }
};

TEST_F(OstrelImagerTest, ANewImagerHoldsOneColourCorrectShaderWithEveryKindsDefaults) {
  BaseVideoPost* imager = NewImager();
  BaseShader* shader = imager->GetFirstShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetType(), kOstrelImagerShaderId);
  // No sibling follows, so the video post holds exactly one shader.
  EXPECT_EQ(shader->GetNext(), nullptr);
  // The link must name the very shader in the child list, not a second one.
  EXPECT_EQ(imager->GetDataInstance()->GetLink(IMAGER_VP_SHADER_LINK, nullptr), shader);
  const BaseContainer* bc = shader->GetDataInstance();
  EXPECT_EQ(bc->GetInt32(IMAGER_TYPE), Id("imager_color_correct"));
  EXPECT_TRUE(bc->GetBool(IMAGER_DEFAULTS_INITIALIZED));
  EXPECT_EQ(Name(imager), Name(shader));
  EXPECT_EQ(Name(shader), "Ostrel color_correct");
  // Host-side defaults and a renderer default of another kind.
  EXPECT_EQ(StringToStdString(bc->GetString(IMAGER_LAYER_CUSTOM)), "*");
  // The tone map default is present although the kind is colour correct: a new shader holds values
  // for kinds other than its own.
  EXPECT_EQ(bc->GetInt32(Id("imager_tonemap.mode")), 2);
  EXPECT_EQ(StringToStdString(bc->GetString(Id("imager_light_mixer.output_name"))), "beauty_mixed");
  EXPECT_EQ(StringToStdString(bc->GetString(Id("imager_denoiser_optix.output_suffix"))), "_denoised");
  // The font family is stored as the hash of its name, not as a string.
  EXPECT_EQ(bc->GetInt32(Id("imager_overlay.font_family")), Id("Arial"));
  EXPECT_EQ(bc->GetFloat(Id("imager_color_correct.gamma")), 1.0);
  EXPECT_NE(bc->GetCustomDataType(1839072930, CUSTOMDATATYPE_SPLINE), nullptr);
}

// An imager stored without the defaults flag keeps what it holds, its kind above all; only
// ids it lacks get their defaults.
TEST_F(OstrelImagerTest, LateDefaultsFillOnlyMissingIdsAndKeepTheKind) {
  BaseVideoPost* imager = NewImager();
  BaseShader* shader = imager->GetFirstShader();
  BaseContainer* bc = shader->GetDataInstance();
  // Lowering the flag makes the shader look like one whose defaults were never written, so
  // InitDefaults has work to do again.
  bc->SetBool(IMAGER_DEFAULTS_INITIALIZED, false);
  // This differs from the colour correct kind of a new imager, so a default written over it would
  // show.
  bc->SetInt32(IMAGER_TYPE, Id("imager_light_mixer"));
  // The default is 2, so reading back 0 proves that the stored value was kept. A stored zero
  // counts as a value, not as a missing one.
  bc->SetInt32(Id("imager_tonemap.mode"), 0);
  // Removing the id, rather than storing an empty string, is what makes it missing; it should come
  // back as "*".
  bc->RemoveData(IMAGER_LAYER_CUSTOM);
  OstrelImager::InitDefaults(shader);
  EXPECT_EQ(bc->GetInt32(IMAGER_TYPE), Id("imager_light_mixer"));
  EXPECT_EQ(bc->GetInt32(Id("imager_tonemap.mode")), 0);
  EXPECT_EQ(StringToStdString(bc->GetString(IMAGER_LAYER_CUSTOM)), "*");
  EXPECT_TRUE(bc->GetBool(IMAGER_DEFAULTS_INITIALIZED));

  // Request 1006 on such an element: the kind it sets stays.
  bc->SetBool(IMAGER_DEFAULTS_INITIALIZED, false);
  // The flag is low again when this request arrives. If defaults were written after the kind and
  // over it, the shader would end as something other than an overlay.
  OstrelRequest request(OSTREL_REQUEST_SET_KIND);
  request.Data().SetInt32(OSTREL_REQUEST_KIND, Id("imager_overlay"));
  request.Send(shader);
  EXPECT_EQ(bc->GetInt32(IMAGER_TYPE), Id("imager_overlay"));
}

TEST_F(OstrelImagerTest, CopiesGetANewUniqueIdUnlessTheCopyKeepsIdentity) {
  BaseVideoPost* imager = NewImager();
  imager->SetName(String("Grade"));
  // Zero is not a valid id for a node in the document, and a second read must give the same number
  // rather than make a new one.
  const UInt32 id = GetNodeUniqueId(imager);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(GetNodeUniqueId(imager), id);
  struct Case {
    Int32 flags;
    bool sameId;
  };
  // A plain copy is a new node and needs its own id, while a copy made with flag 0x1000 keeps the
  // identity of its source.
  for (const Case c : {Case{COPYFLAGS_NONE, false}, Case{0x1000, true}}) {
    SCOPED_TRACE(c.flags);
    auto* copy = static_cast<BaseVideoPost*>(imager->GetClone(c.flags));
    ASSERT_NE(copy, nullptr);
    // Comparing the equality with the flag covers both cases: equal ids are required for one and
    // forbidden for the other.
    EXPECT_EQ(GetNodeUniqueId(copy) == id, c.sameId);
    EXPECT_EQ(Name(copy), "Grade");
    ASSERT_NE(copy->GetFirstShader(), nullptr);
    // The copied link must lead to the copy's own shader. If it still named the source's shader,
    // edits to the copy would change the original.
    EXPECT_EQ(copy->GetDataInstance()->GetLink(IMAGER_VP_SHADER_LINK, nullptr), copy->GetFirstShader());
    // The copy was never inserted into a document, so the test still owns it and frees it.
    BaseVideoPost::Free(copy);
  }
}

TEST_F(OstrelImagerTest, EnablingRules) {
  struct Case {
    const char* kind;
    const char* setting;  // null: none
    Int32 value;
    Int32 parameter;
    bool enabled;
  };
  // The rows below expect this id to be enabled in tone map mode 3 and disabled in mode 2.
  const Int32 mode3Only = 636476562;
  // Most rows test a rule from both sides. With layer selection 2 the custom layer field is
  // enabled for the tone map, with 0 it is not, and for the light mixer it stays disabled even
  // with 2. Likewise tone map mode 1 turns the filmic toe off and the Reinhard shadows on.
  const Case cases[] = {
      {"imager_light_mixer", nullptr, 0, IMAGER_LAYER_SELECTION, false},
      {"imager_light_mixer", "200", 2, IMAGER_LAYER_CUSTOM, false},
      {"imager_tonemap", nullptr, 0, IMAGER_LAYER_SELECTION, true},
      {"imager_tonemap", "200", 2, IMAGER_LAYER_CUSTOM, true},
      {"imager_tonemap", "200", 0, IMAGER_LAYER_CUSTOM, false},
      {"imager_white_balance", "imager_white_balance.mode", 0, Id("imager_white_balance.illuminant"), true},
      {"imager_white_balance", "imager_white_balance.mode", 0, Id("imager_white_balance.custom"), false},
      {"imager_white_balance", "imager_white_balance.mode", 2, Id("imager_white_balance.custom"), true},
      {"imager_white_balance", "imager_white_balance.mode", 1, Id("imager_white_balance.temperature"), true},
      {"imager_tonemap", "imager_tonemap.mode", 0, Id("imager_tonemap.filmic_toe_strength"), true},
      {"imager_tonemap", "imager_tonemap.mode", 1, Id("imager_tonemap.filmic_toe_strength"), false},
      {"imager_tonemap", "imager_tonemap.mode", 1, Id("imager_tonemap.reinhard_shadows"), true},
      {"imager_tonemap", "imager_tonemap.mode", 2, Id("imager_tonemap.lut_file"), true},
      {"imager_tonemap", "imager_tonemap.mode", 3, Id("imager_tonemap.lut_file"), false},
      {"imager_tonemap", "imager_tonemap.mode", 3, mode3Only, true},
      {"imager_tonemap", "imager_tonemap.mode", 2, mode3Only, false},
      {"imager_overlay", "imager_overlay.use_suffix", 1, Id("imager_overlay.output_suffix"), true},
      {"imager_overlay", "imager_overlay.use_suffix", 0, Id("imager_overlay.output_suffix"), false},
      {"imager_denoiser_oidn", "imager_denoiser_oidn.use_suffix", 0, Id("imager_denoiser_oidn.output_suffix"), false},
      {"imager_light_mixer", "imager_light_mixer.use_output_name", 1, Id("imager_light_mixer.output_name"), true},
      {"imager_denoiser_optix", "imager_denoiser_optix.clamp", 0, Id("imager_denoiser_optix.clamp_max"), false},
      {"imager_denoiser_optix", "imager_denoiser_optix.clamp", 1, Id("imager_denoiser_optix.clamp_min"), true},
  };
  BaseShader* shader = NewImager()->GetFirstShader();
  BaseContainer* bc = shader->GetDataInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << (c.setting ? c.setting : "-") << "=" << c.value);
    // All rows share one shader, so its container is saved here and put back at the end of the
    // row. Otherwise a mode set by one row would decide the result of the next.
    BaseContainer saved = *bc;
    bc->SetInt32(IMAGER_TYPE, Id(c.kind));
    if (c.setting) {
      // The text "200" selects the layer selection id itself; the other names are hashed like
      // renderer parameters.
      const Int32 setting = std::string(c.setting) == "200" ? IMAGER_LAYER_SELECTION : Id(c.setting);
      // The type of the value already stored decides how the new one is written: a DA_LONG setting
      // takes the number, anything else takes a Bool, so that 1 becomes true.
      if (bc->GetType(setting) == DA_LONG)
        bc->SetInt32(setting, c.value);
      else
        bc->SetBool(setting, c.value != 0);
    }
    // The value passed in is empty, so the answer has to come from what the container holds.
    EXPECT_EQ(shader->GetEnabling(DescID(c.parameter), GeData(), DESCFLAGS_ENABLE_NONE, nullptr), c.enabled);
    *bc = saved;
  }
}

TEST_F(OstrelImagerTest, AnAutomaticNameFollowsTheKindAndTheVideoPostFollowsTheShader) {
  struct Case {
    const char* name;  // the shader's name before the change
    const char* kind;
    const char* expected;
  };
  // A name counts as automatic even with a number added, as in "Ostrel color_correct.2", or in the
  // short form "Ostrel denoiser"; both are replaced. "My grade" was chosen by the user and
  // survives the kind change.
  const Case cases[] = {
      {nullptr, "imager_tonemap", "Ostrel tonemap"},
      {"Ostrel color_correct.2", "imager_overlay", "Ostrel overlay"},
      {"Ostrel denoiser", "imager_exposure", "Ostrel exposure"},
      {"My grade", "imager_tonemap", "My grade"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A fresh imager for each row starts from the automatic name again, which the row without a
    // name relies on.
    BaseVideoPost* imager = NewImager();
    BaseShader* shader = imager->GetFirstShader();
    if (c.name) shader->SetName(String(c.name));
    // The change goes through SetParameter because renaming is a reaction to the host's message; a
    // direct write to the container would not send it.
    SetByUser(shader, IMAGER_TYPE, GeData(Id(c.kind)));
    EXPECT_EQ(Name(shader), c.expected);
    // Only the shader was renamed above, so for "My grade" this also shows that the video post
    // takes over the shader's name when that name does not change.
    EXPECT_EQ(Name(imager), c.expected);
  }
}

TEST_F(OstrelImagerTest, LightGroupRequestsReachTheMixerThroughTheVideoPost) {
  BaseVideoPost* imager = NewImager();
  BaseShader* shader = imager->GetFirstShader();
  shader->GetDataInstance()->SetInt32(IMAGER_TYPE, Id("imager_light_mixer"));
  // Reads the layers back through the video post, keeping their order, since the checks below
  // depend on it.
  auto names = [&] {
    std::vector<LightGroupLayer> layers;
    ReadLightGroupLayers(imager, layers);
    std::vector<std::string> out;
    for (const LightGroupLayer& layer : layers) out.push_back(layer.name);
    return out;
  };
  std::vector<LightGroupLayer> layers(3);
  layers[0].name = "key";
  layers[1].name = "rim";
  layers[2].name = "default";
  WriteLightGroupLayers(imager, layers);

  LightGroupRename rename{"rim", "back"};
  OstrelRequest renamed(OSTREL_REQUEST_GROUP_RENAMED);
  // The request carries a bare pointer, so the rename must stay alive until Send returns. The same
  // holds for the strings sent below.
  renamed.Data().SetVoid(OSTREL_REQUEST_ARG1, &rename);
  renamed.Send(imager);
  // "rim" was written after "key", but under its new name "back" it comes before it, while
  // "default" stays last.
  EXPECT_EQ(names(), (std::vector<std::string>{"back", "key", "default"}));

  String added("fill");
  OstrelRequest add(OSTREL_REQUEST_GROUP_ADDED);
  add.Data().SetVoid(OSTREL_REQUEST_ARG1, &added);
  add.Send(imager);
  // A new group does not add a layer by itself: "fill" is not in the list.
  EXPECT_EQ(names(), (std::vector<std::string>{"back", "key", "default"}));

  String removed("key");
  OstrelRequest remove(OSTREL_REQUEST_GROUP_REMOVED);
  remove.Data().SetVoid(OSTREL_REQUEST_ARG1, &removed);
  remove.Send(imager);
  // Only the layer of the removed group goes; the others keep their order.
  EXPECT_EQ(names(), (std::vector<std::string>{"back", "default"}));

  // Another kind keeps its layers on a rename.
  shader->GetDataInstance()->SetInt32(IMAGER_TYPE, Id("imager_tonemap"));
  LightGroupRename other{"back", "front"};
  // The earlier request is used again with its argument replaced, so it now points to the second
  // rename.
  renamed.Data().SetVoid(OSTREL_REQUEST_ARG1, &other);
  renamed.Send(imager);
  EXPECT_EQ(names(), (std::vector<std::string>{"back", "default"}));

  // A video post without its shader answers no request.
  BaseShader* own = imager->GetFirstShader();
  // The shader is taken out of the video post's list before it is freed, so that the list does not
  // keep a dangling entry.
  own->Remove();
  BaseShader::Free(own);
  EXPECT_FALSE(remove.Send(imager));
}

TEST_F(OstrelImagerTest, SettingsThatRenameOutputsOrChangeSelectionsTellTheIprWindow) {
  BaseShader* shader = NewImager()->GetFirstShader();
  struct Case {
    Int32 id;
    GeData value;
    Int64 event;  // 0: none
  };
  // The shader remains a colour correct imager throughout, so the events for denoiser and mixer
  // ids depend on the id that was set, not on the current kind. The overlay's suffix expects no
  // event.
  const Case cases[] = {
      {Id("imager_denoiser_optix.use_suffix"), GeData(true), kImagerOutputsChanged},
      {Id("imager_light_mixer.output_name"), GeData(String("mix")), kImagerOutputsChanged},
      {Id("imager_overlay.output_suffix"), GeData(String("_t")), 0},
      {IMAGER_LAYER_CUSTOM, GeData(String("N")), kImagerSelectionChanged},
      {IMAGER_DRIVER_MODE, GeData(Int32(1)), kImagerSelectionChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SetByUser(shader, c.id, c.value);
    // Reading empties the record, so each row sees only the events of its own change.
    const auto events = Events();
    if (c.event == 0) {
      EXPECT_TRUE(events.empty());
    } else {
      // Exactly one event is allowed, since a repeated one would make the window do its work
      // twice. The assertion also guards the access to the first element.
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0], std::make_pair(Int32(kOstrelImagerShaderId), c.event));
    }
  }
  shader->Message(kMsgImagerNotifyIpr);
  // This event goes out under the window's id instead of the shader's, which is why Events() lets
  // both through.
  EXPECT_EQ(Events(), (std::vector<std::pair<Int32, Int64>>{{kIprWindowId, kIprEventRedraw}}));
}

TEST_F(OstrelImagerTest, OverlayTokensJoinTheTextWithOneBlankWhereNeeded) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // A blank is added only after text that does not already end in white space. "Shot" gains one,
  // "Shot " and "Shot\n" do not, and empty text gets no leading blank.
  const Case cases[] = {
      {"", "<frame>"}, {"Shot", "Shot <frame>"}, {"Shot ", "Shot <frame>"}, {"Shot\n", "Shot\n<frame>"}};
  for (const Case& c : cases)
    EXPECT_EQ(StringToStdString(OstrelImager::AppendOverlayToken(String(c.text), String("<frame>"))), c.expected);

  // The button shows the token menu; the chosen entry lands in the text.
  BaseShader* shader = NewImager()->GetFirstShader();
  shader->GetDataInstance()->SetString(Id("imager_overlay.text"), String("Frame"));
  // The answer has to be set before the command is sent, because the menu opens while the message
  // is being handled.
  hosttest::ScriptPopupAnswer(109);  // "<frame>"
  DescriptionCommand command;
  command._descId = DescID(IMAGER_INSERT_OVERLAY_TOKEN);
  shader->Message(MSG_DESCRIPTION_COMMAND, &command);
  EXPECT_EQ(StringToStdString(shader->GetDataInstance()->GetString(Id("imager_overlay.text"))), "Frame <frame>");
}

TEST_F(OstrelImagerTest, TheDescriptionShowsTheKindsParametersAndHidesByMode) {
  BaseShader* shader = NewImager()->GetFirstShader();
  BaseContainer* bc = shader->GetDataInstance();
  bc->SetInt32(IMAGER_TYPE, Id("imager_tonemap"));
  bc->SetInt32(Id("imager_tonemap.lut_mode"), 0);
  Description* description = Description::Alloc();
  ASSERT_TRUE(shader->GetDescription(description, DESCFLAGS_DESC_NONE));
  // GetParameterI returns null for an id that the description lacks, which lets the test tell an
  // absent parameter from a hidden one.
  const BaseContainer* kinds = description->GetParameterI(DescID(IMAGER_TYPE));
  ASSERT_NE(kinds, nullptr);
  EXPECT_NE(kinds->GetContainerInstance(DESC_CYCLE), nullptr);
  EXPECT_NE(description->GetParameterI(DescID(Id("imager_tonemap.mode"))), nullptr);
  // Parameters of another kind are left out altogether, not just hidden.
  EXPECT_EQ(description->GetParameterI(DescID(Id("imager_overlay.text"))), nullptr);
  const BaseContainer* drivers = description->GetParameterI(DescID(IMAGER_DRIVERS));
  ASSERT_NE(drivers, nullptr);
  // The driver list, in contrast, stays in the description and is only marked as hidden.
  EXPECT_TRUE(drivers->GetBool(DESC_HIDE));
  Description::Free(description);
}

// The denoisers, the overlay, the tone map and the light mixer describe their host-side
// switches, notes and helpers next to their renderer parameters; the parameters the
// translator sets by itself stay out.
TEST_F(OstrelImagerTest, EachKindDescribesItsHostSideItemsWithItsParameters) {
  struct Case {
    const char* kind;
    // Shown ids must be present and visible, hidden ids present with DESC_HIDE set, and absent ids
    // not described at all.
    std::vector<Int32> shown;
    std::vector<Int32> hidden;
    std::vector<Int32> absent;
  };
  const Case cases[] = {
      {"imager_denoiser_optix",
       {Id("imager_denoiser_optix.use_suffix"), Id("imager_denoiser_optix.output_suffix"), 856072865,
        Id("imager_denoiser_optix.clamp_min"), Id("imager_denoiser_optix.blend")},
       {Id("imager_denoiser_optix.warning")},
       {}},
      {"imager_denoiser_oidn",
       {Id("imager_denoiser_oidn.use_suffix"), Id("imager_denoiser_oidn.output_suffix"), 385045685,
        Id("imager_denoiser_oidn.quality")},
       {},
       {}},
      {"imager_denoiser_vexel",
       {Id("imager_denoiser_vexel.use_suffix"), Id("imager_denoiser_vexel.output_suffix"), 1141426791,
        Id("imager_denoiser_vexel.warning"), Id("imager_denoiser_vexel.temporal")},
       {},
       {}},
      {"imager_overlay",
       {Id("imager_overlay.text"), IMAGER_INSERT_OVERLAY_TOKEN, Id("imager_overlay.font_family"),
        Id("imager_overlay.font_style"), Id("imager_overlay.margin_bottom"), Id("imager_overlay.use_suffix"),
        Id("imager_overlay.output_suffix"), 1642964277},
       {},
       {Id("imager_overlay.font")}},
      {"imager_tonemap",
       {Id("imager_tonemap.mode"), Id("imager_tonemap.lut_mode"), Id("imager_tonemap.lut_folder"),
        Id("imager_tonemap.lut_file"), Id("imager_tonemap.reinhard_shadows"), Id("imager_tonemap.filmic_toe_length")},
       {Id("imager_tonemap.lut_filename")},
       {}},
      {"imager_light_mixer",
       {Id("imager_light_mixer.use_output_name"), Id("imager_light_mixer.output_name")},
       {},
       {Id("imager_light_mixer.layer_name")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    BaseShader* shader = NewImager()->GetFirstShader();
    shader->SetParameter(DescID(IMAGER_TYPE), GeData(Id(c.kind)), DESCFLAGS_SET_NONE);
    Description* description = Description::Alloc();
    ASSERT_TRUE(shader->GetDescription(description, DESCFLAGS_DESC_NONE));
    // The returned container belongs to the description, so it must not be used after the
    // description is freed.
    auto item = [&](Int32 id) { return description->GetParameterI(DescID(id)); };
    for (Int32 id : c.shown) {
      // The assertion stops the test before the next line would read through a null pointer.
      ASSERT_NE(item(id), nullptr) << id;
      EXPECT_FALSE(item(id)->GetBool(DESC_HIDE)) << id;
    }
    for (Int32 id : c.hidden) {
      ASSERT_NE(item(id), nullptr) << id;
      EXPECT_TRUE(item(id)->GetBool(DESC_HIDE)) << id;
    }
    for (Int32 id : c.absent) EXPECT_EQ(item(id), nullptr) << id;
    // Builds names such as "imager_overlay.input"; these three must be missing for every kind in
    // the table.
    const std::string entry = c.kind;
    for (const char* own : {"input", "enable", "layer_selection"})
      EXPECT_EQ(item(Id((entry + "." + own).c_str())), nullptr) << own;
    Description::Free(description);
  }
}

}  // namespace

}  // namespace ostrel_imager_test
