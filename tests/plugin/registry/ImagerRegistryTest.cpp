// The imager registry, the imager chain of a document's render settings, and the layer
// selections of imagers.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/RegistryFixture.h"
#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "c4d_memory.h"
#include "c4d_nodedata.h"
#include "c4d_regexparser.h"
#include "c4d_registry.h"
#include "c4d_renderdata.h"
#include "c4d_videopost.h"
#include "host_testing.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/registry/C4DOxImagers.h"
#include "support/RendererElements.h"

namespace imager_registry_test {  // this file's helpers and tests, apart from its neighbours'

using namespace renderer_elements;

namespace {

// Id of a video post type that is not an imager. The chain functions must pass over such posts
// when collecting and leave them in place when replacing.
constexpr Int32 kOtherVideoPost = 1999777;

// Has no behaviour of its own: it just has to be a video post the host can allocate.
struct OtherVideoPost : VideoPostData {
  static NodeData* Alloc() { return NewObjClear<OtherVideoPost>(); }
};

// Returns the console lines that contain "WARNING", in the order they were printed. SetUp clears
// the console, so they stem from the running test.
std::vector<std::string> Warnings() {
  std::vector<std::string> warnings;
  for (const std::string& line : hosttest::ConsoleLines())
    if (line.find("WARNING") != std::string::npos) warnings.push_back(line);
  return warnings;
}

// Fixture with a document and its active render settings. Tests append imagers and other video
// posts, adjust the settings held by an imager's shader, and compare the collected chains by
// pointer.
class ImagerChainTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterRendererElements();
    // A registration outlives the single test, so the type is registered just when it is not
    // found.
    if (!FindPlugin(kOtherVideoPost))
      RegisterVideoPostPlugin(kOtherVideoPost, String("Other"), 0, &OtherVideoPost::Alloc, String(), 0, 0);
    doc = BaseDocument::Alloc();
    // Belongs to the document, so it is not freed separately.
    renderData = doc->GetActiveRenderData();
    // Cleared after the registrations, so that nothing they may print is counted by Warnings().
    hosttest::ClearConsole();
  }
  void TearDown() override { BaseDocument::Free(doc); }

  // An imager appended to the render settings; settings of its shader through `settings`.
  BaseVideoPost* Add(const char* name, const char* entry, BaseContainer** settings = nullptr) {
    BaseVideoPost* imager = AllocImager(name, entry, settings);
    // Appending keeps the order of the calls, and the expected chains are written in that order.
    renderData->InsertVideoPostLast(imager);
    return imager;
  }
  BaseVideoPost* AddOther() {
    BaseVideoPost* other = BaseVideoPost::Alloc(kOtherVideoPost);
    renderData->InsertVideoPostLast(other);
    return other;
  }
  // Inserted without a predecessor; the tests compare drivers by pointer, so their order in the
  // document does not matter.
  BaseObject* AddDriver(const char* name, const char* entry) {
    BaseObject* driver = AllocDriver(name, entry);
    doc->InsertObject(driver, nullptr, nullptr);
    return driver;
  }
  // Limits an imager to the listed drivers. Mode and list are written together; imagers that never
  // get this call apply to all drivers in these tests.
  static void LimitToDrivers(BaseContainer* settings, std::initializer_list<BaseObject*> drivers) {
    InExcludeData list;
    for (BaseObject* driver : drivers) list.InsertObject(driver, 0);
    settings->SetInt32(IMAGER_DRIVER_MODE, 1);
    settings->SetData(IMAGER_DRIVERS, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list));
  }
  // Mode 2 makes the custom text count as the layer selection; the modes 0 and 1 stand for fixed
  // texts.
  static void Select(BaseContainer* settings, const char* text) {
    settings->SetInt32(IMAGER_LAYER_SELECTION, 2);
    settings->SetString(IMAGER_LAYER_CUSTOM, String(text));
  }
  // Returns the chain as a value. With `filterDriver` false the driver limits are ignored; scope 0
  // applies no scope filter.
  std::vector<BaseVideoPost*> Chain(bool filterDriver, BaseObject* driver, Int32 scope, bool skipDisabled) {
    std::vector<BaseVideoPost*> chain;
    C4DOxImagers::CollectImagerChain(doc, chain, filterDriver, driver, scope, skipDisabled);
    return chain;
  }
  // Lists the video posts of the render settings, imagers or not, so it also shows where a foreign
  // post ended up.
  std::vector<BaseVideoPost*> VideoPosts() {
    std::vector<BaseVideoPost*> all;
    for (BaseVideoPost* vp = renderData->GetFirstVideoPost(); vp; vp = vp->GetNext()) all.push_back(vp);
    return all;
  }

  BaseDocument* doc = nullptr;
  RenderData* renderData = nullptr;
};

std::vector<std::string> AovNames(const std::vector<OstrelAovData>& layers) {
  std::vector<std::string> names;
  for (const OstrelAovData& layer : layers) names.push_back(layer.aovName);
  return names;
}

std::vector<OstrelAovData> Layers(std::initializer_list<const char*> names) {
  std::vector<OstrelAovData> layers;
  for (const char* name : names) layers.emplace_back(nullptr, name, name);
  return layers;
}

}  // namespace

// Metadata keys come in two spellings, "c4d_" and "c4d.", and the first wins when both are given.
// The categories then decide the groups of the choice list, with a separator between neighbouring
// groups.
TEST_F(RegistryTest, ImagerMetadataAndGroupedChoices) {
  AddMetadata(R"(
node imager_denoiser_oidn
c4d_category STRING "Denoise"
c4d_imager_fullframe BOOL true
c4d_imager_scope INT 2
node imager_denoiser_optix
c4d.category STRING "Denoise"
c4d.imager_scope INT 1
node imager_color_correct
c4d_category STRING "Color"
c4d_imager_scope INT 1
c4d.imager_scope INT 2
node imager_color_curves
c4d.category STRING "Color"
node imager_exposure
c4d_category STRING ""
c4d.category STRING "Color"
node imager_tonemap
c4d_category STRING "zzzzzz late"
node imager_overlay
c4d_visible BOOL false
c4d_category STRING "Color"
)");
  // The metadata has to be in place before this call builds the entries from it.
  C4DOxImagers* imagers = C4DOxImagers::GetInstance(true);
  auto info = [&](const char* name) { return static_cast<C4DOxImagerInfo*>(imagers->Find(ParamIdHash(name))); };
  EXPECT_EQ(info("imager_denoiser_oidn")->scope, 2);
  EXPECT_TRUE(info("imager_denoiser_oidn")->fullFrame);
  EXPECT_EQ(info("imager_denoiser_optix")->scope, 1);
  // Both spellings are given here, 1 with the underscore and 2 with the dot; the underscore
  // decides.
  EXPECT_EQ(info("imager_color_correct")->scope, 1);
  // An empty value in the winning spelling still counts as given, so "Color" is not used as a
  // fallback. The imager therefore ends up among the uncategorised ones below.
  EXPECT_EQ(info("imager_exposure")->category, "");
  EXPECT_FALSE(info("imager_light_mixer")->fullFrame);

  std::vector<std::string> listed;
  // Entries with id 0 are separators, written as "|" here, because a separator has no registry
  // entry to take a name from.
  const BaseContainer* choices = imagers->GetChoices();
  for (Int i = 0; i < choices->GetCount(); ++i)
    listed.push_back(choices->GetIndexId(i) == 0 ? "|" : imagers->GetEntryName(choices->GetIndexId(i)).GetUtf8());
  // Starts with one open group, so three separators give four groups.
  std::vector<std::vector<std::string>> groups(1);
  for (const std::string& name : listed) {
    if (name == "|")
      groups.emplace_back();
    else
      groups.back().push_back(name);
  }
  using Names = std::vector<std::string>;
  ASSERT_EQ(groups.size(), 4u);
  // "imager_overlay" has the category "Color" too, but its visibility is false, so it is missing
  // here.
  EXPECT_EQ(groups[0], (Names{"imager_color_correct", "imager_color_curves"}));
  EXPECT_EQ(groups[1], (Names{"imager_denoiser_oidn", "imager_denoiser_optix"}));
  // The uncategorised ones ("zzzzz"), sorted; a category after "zzzzz" comes last.
  EXPECT_TRUE(std::is_sorted(groups[2].begin(), groups[2].end()));
  EXPECT_NE(std::find(groups[2].begin(), groups[2].end(), "imager_exposure"), groups[2].end());
  // The hidden imager must not slip into the uncategorised group either.
  EXPECT_EQ(std::find(groups[2].begin(), groups[2].end(), "imager_overlay"), groups[2].end());
  EXPECT_EQ(groups[3], Names{"imager_tonemap"});
}

// Each imager differs in one respect or two: scope, driver limit, disabled bit or missing shader.
// The calls below switch the filters on one after another, so a wrong result points to the filter
// at fault.
TEST_F(ImagerChainTest, ChainFiltersByDriverScopeAndState) {
  BaseObject* display = AddDriver("display", "driver_c4d_display");
  BaseObject* exr = AddDriver("exr", "driver_exr");
  BaseContainer* settings = nullptr;
  BaseVideoPost* every = Add("every", "imager_tonemap");
  AddOther();
  BaseVideoPost* interactive = Add("interactive", "imager_exposure", &settings);
  // Each Add with `settings` redirects the pointer to the new imager, so an imager's settings must
  // be written before the next one is added.
  settings->SetInt32(IMAGER_SCOPE, IMAGER_SCOPE_INTERACTIVE);
  BaseVideoPost* finalOnly = Add("final", "imager_exposure", &settings);
  settings->SetInt32(IMAGER_SCOPE, IMAGER_SCOPE_OTHER);
  LimitToDrivers(settings, {exr});
  BaseVideoPost* disabled = Add("disabled", "imager_exposure", &settings);
  disabled->SetBit(BIT_VPDISABLED);
  LimitToDrivers(settings, {exr, display});
  BaseVideoPost* shaderless = BaseVideoPost::Alloc(kOstrelImagerVideoPostId);
  // If the new imager came with a shader, it is unlinked before it is freed, so that the video
  // post keeps no pointer to it. The settings live in the shader, so this post has none and
  // appears in no chain.
  if (BaseShader* element = shaderless->GetFirstShader()) {
    element->Remove();
    BaseShader::Free(element);
  }
  renderData->InsertVideoPostLast(shaderless);

  using Posts = std::vector<BaseVideoPost*>;
  // Without filters the disabled imager stays in. Just the foreign post and the one without a
  // shader are missing.
  EXPECT_EQ(Chain(false, nullptr, 0, false), (Posts{every, interactive, finalOnly, disabled}));
  EXPECT_EQ(Chain(false, nullptr, 1, false), (Posts{every, interactive, disabled}));
  // Scope 2 drops "interactive" and the last argument drops "disabled". "every" has no scope set
  // and passes both scopes.
  EXPECT_EQ(Chain(false, nullptr, 2, true), (Posts{every, finalOnly}));
  // "final" is limited to "exr" and drops out; "disabled" lists both drivers and stays.
  EXPECT_EQ(Chain(true, display, 0, false), (Posts{every, interactive, disabled}));
  // Filtering with no driver leaves just the imagers without a driver limit, since a null driver
  // is in no list.
  EXPECT_EQ(Chain(true, nullptr, 0, false), (Posts{every, interactive}));

  Posts displayImagers;
  // No driver is passed: the function takes the document's display driver itself, so the result
  // equals filtering for "display" with scope 1.
  C4DOxImagers::CollectDisplayImagers(doc, displayImagers, 1, false);
  EXPECT_EQ(displayImagers, (Posts{every, interactive, disabled}));
  Posts exrImagers;
  C4DOxImagers::CollectDriverImagers(doc, exr, exrImagers);
  // This call filters by driver alone, so both scopes and the disabled imager are included.
  EXPECT_EQ(exrImagers, (Posts{every, interactive, finalOnly, disabled}));
  // The shader and the video post are both accepted as the imager, here and in the next line.
  EXPECT_TRUE(ImagerAppliesToDriver(GetImagerShader(finalOnly), exr));
  EXPECT_FALSE(ImagerAppliesToDriver(finalOnly, display));
  EXPECT_FALSE(ImagerAppliesToDriver(shaderless, exr));

  Posts none;
  C4DOxImagers::GetImagerChain(nullptr, none);
  C4DOxImagers::CollectImagerChainChecked(nullptr, none, false, nullptr, 0, false);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(GetImagerVideoPost(GetImagerShader(every)), every);
  EXPECT_EQ(GetImagerName(GetImagerShader(every)), String("every"));
  // A driver object is no imager, so there are no settings to return.
  EXPECT_EQ(GetImagerSettings(display), nullptr);
}

// The new chain is given as the wanted imagers in their wanted order. Imagers left out of it are
// deleted, and foreign posts survive.
TEST_F(ImagerChainTest, ReplacingTheChainReordersAndDeletesThroughTheUndoStep) {
  BaseVideoPost* first = Add("first", "imager_tonemap");
  BaseVideoPost* other = AddOther();
  BaseVideoPost* second = Add("second", "imager_exposure");
  BaseVideoPost* third = Add("third", "imager_exposure");

  doc->StartUndo();
  C4DOxImagers::ReplaceImagerChain(doc, {third, first});
  doc->EndUndo();
  // The chain was first, other, second, third. The foreign post stays while the imagers are taken
  // out, and the wanted ones are appended behind it.
  EXPECT_EQ(VideoPosts(), (std::vector<BaseVideoPost*>{other, third, first}));
  // "second" is kept by the undo step and freed with the document (checked by the
  // sanitizer builds); the reinserted posts belong to the render settings again.
  ASSERT_EQ(doc->GetUndoSteps().size(), 1u);
  // Five entries match three imagers taken out and two put back.
  EXPECT_EQ(doc->GetUndoSteps()[0].entries.size(), 5u);
  // The post is out of the render settings, yet the pointer may still be read, because the undo
  // step owns the object.
  EXPECT_EQ(second->GetListHead(), nullptr);

  // Without an undo step the removed posts are freed at once; an empty vector clears.
  C4DOxImagers::ReplaceImagerChain(doc, {});
  // "first" and "third" no longer exist at this point, so the check must not touch them.
  EXPECT_EQ(VideoPosts(), std::vector<BaseVideoPost*>{other});
}

// Result 1 is a match, 0 no match, and 2 a term whose expression can't be parsed. The parser needs
// no document, so this test does without the fixture.
TEST(AovSelectionTest, TermsAndTheParser) {
  RegularExprParser* parser = RegularExprParser::Alloc();
  struct Row {
    const char* term;
    const char* name;
    Int32 result;
  };
  // A plain term must cover the whole name: "RGBA" rejects "RGBA_key", and "*" stands for any run
  // of characters, even an empty one. A dot is literal there. A term in r'...' or R'...' is a
  // regular expression that must also cover the whole name. Without the closing quote, "r'abc" is
  // plain text and matches itself.
  const Row rows[] = {
      {"", "RGBA", 0},
      {"RGBA", "RGBA", 1},
      {"RGBA", "RGBA_denoise", 0},
      {"RGBA", "RGBA_key", 0},
      {"RGBA_*", "RGBA_key", 1},
      {"RGBA_*", "RGBA_", 1},
      {"*", "anything", 1},
      {"diff*e", "diffuse", 1},
      {"r'diffuse_.*'", "diffuse_albedo", 1},
      {"r'diffuse_.*'", "diffuse_", 1},
      {"r'diffuse_.*'", "diffuse", 0},
      {"R'gloss.'", "glossX", 1},
      {"R'gloss.'", "gloss", 0},
      {"r'abc", "r'abc", 1},
      {"r'abc", "abc", 0},
      {"r'*abc'", "abc", 2},
      {"r'a**'", "a", 2},
      {"a.c", "abc", 0},
      {"a.c", "a.c", 1},
      {"r'", "r'", 0},
  };
  for (const Row& row : rows)
    EXPECT_EQ(MatchSelectionTerm(parser, row.term, row.name), row.result) << row.term << " / " << row.name;
  // Without a parser even an equal name does not match.
  EXPECT_EQ(MatchSelectionTerm(nullptr, "RGBA", "RGBA"), 0);

  // The parser itself: searches anywhere (leftmost, longest), and case folding.
  Int32 pos = -1, length = -1;
  ASSERT_TRUE(parser->Init(String("b\x02*d")));
  // A shorter hit, "bcd" with length 3, starts at the same position; the expected length of 5 for
  // "bcdbd" shows that the longest one is taken.
  EXPECT_TRUE(parser->FindFirst(String("abcdbd"), REGEXPARSER_SEARCH_ANYWHERE, true, pos, length));
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(length, 5);
  EXPECT_FALSE(parser->FindFirst(String("ABCD"), REGEXPARSER_SEARCH_WHOLE, true, pos, length));
  // The star has nothing before it to repeat, so Init fails, and a search after that finds
  // nothing.
  EXPECT_FALSE(parser->Init(String("*")));
  EXPECT_FALSE(parser->FindFirst(String(""), REGEXPARSER_SEARCH_WHOLE, true, pos, length));
  RegularExprParser::Free(parser);
  // Free takes the pointer by reference and sets it to null.
  EXPECT_EQ(parser, nullptr);
}

// FilterAovData tests a whole list and ImagerSelectsAov a single name. Both must give the same
// answer for the same settings, so each row is run through both.
TEST_F(ImagerChainTest, SelectionTextsAndBothMatchersAgree) {
  BaseContainer* settings = nullptr;
  BaseVideoPost* imager = Add("Grade", "imager_exposure", &settings);
  // A layer is named "or" on purpose: in a selection text the word is an ordinary term and not an
  // operator.
  const std::vector<OstrelAovData> layers = Layers({"RGBA", "RGBA_key", "RGBA_denoise", "diffuse", "or", "N"});

  struct Row {
    Int32 mode;
    const char* text;
    const char* selection;
    std::vector<std::string> kept;
  };
  // In a custom text, "beauty" at the start of a term is replaced by "RGBA": "beauty_*" becomes
  // "RGBA_*", which keeps "RGBA_key" but not plain "RGBA". In "xbeauty" it is left alone. The
  // expected texts are exact down to the spaces.
  const Row rows[] = {
      {0, "", "RGBA", {"RGBA"}},
      {1, "", "*", {"RGBA", "RGBA_key", "RGBA_denoise", "diffuse", "or", "N"}},
      {2, "beauty_* diffuse", "RGBA_* diffuse", {"RGBA_key", "RGBA_denoise", "diffuse"}},
      {2, "RGBA or diffuse", "RGBA or diffuse", {"RGBA", "diffuse", "or"}},
      {2, " *", " *", {"RGBA", "RGBA_key", "RGBA_denoise", "diffuse", "or", "N"}},
      {2, "", "", {}},
      {2, "  beauty  xbeauty beauty*", "RGBA  xbeauty RGBA*", {"RGBA", "RGBA_key", "RGBA_denoise"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    settings->SetInt32(IMAGER_LAYER_SELECTION, row.mode);
    settings->SetString(IMAGER_LAYER_CUSTOM, String(row.text));
    EXPECT_EQ(C4DOxImagers::GetLayerSelection(imager), String(row.selection));
    // The result follows the order of the layers, not of the terms: "RGBA or diffuse" gives
    // "diffuse" before "or".
    EXPECT_EQ(AovNames(C4DOxImagers::FilterAovData(imager, layers)), row.kept);
    // One name at a time, the same layers are selected.
    std::vector<std::string> accepted;
    for (const OstrelAovData& layer : layers)
      if (C4DOxImagers::ImagerSelectsAov(GetImagerShader(imager), String(layer.aovName))) accepted.push_back(layer.aovName);
    EXPECT_EQ(accepted, row.kept);
  }
  // An empty name belongs to no layer and is never selected, whatever the text.
  EXPECT_FALSE(C4DOxImagers::ImagerSelectsAov(imager, String()));
  EXPECT_TRUE(C4DOxImagers::FilterAovData(nullptr, layers).empty());
  // All texts above can be parsed, and a term that matches nothing is no reason to warn.
  EXPECT_TRUE(Warnings().empty());
}

// A term that can't be parsed is reported and passed over, so one bad term does not disable the
// rest of the selection.
TEST_F(ImagerChainTest, MalformedTermsWarnEachTimeAndOthersStillMatch) {
  BaseContainer* settings = nullptr;
  BaseVideoPost* imager = Add("Broken", "imager_exposure", &settings);
  Select(settings, "r'*x' diffuse");
  EXPECT_TRUE(C4DOxImagers::ImagerSelectsAov(imager, String("diffuse")));
  EXPECT_EQ(Warnings(), std::vector<std::string>{
                            "[tamrik] WARNING | Failed to parse AOV selection expression of imager 'Broken': r'*x'"});
  // Emptied so that the count below covers the FilterAovData call alone.
  hosttest::ClearConsole();
  EXPECT_EQ(AovNames(C4DOxImagers::FilterAovData(imager, Layers({"RGBA", "diffuse", "N"}))),
            std::vector<std::string>{"diffuse"});
  EXPECT_EQ(Warnings().size(), 3u);  // once per layer tested
}

// A denoiser with a suffix and a light mixer with an output name leave their input alone and write
// new layers. Later imagers in the chain see those layers as well, so the order of the posts
// decides which names appear.
TEST_F(ImagerChainTest, DenoisersAndTheLightMixerWriteLayersOfTheirOwn) {
  BaseObject* driver = AddDriver("exr", "driver_exr");
  BaseContainer* first = nullptr;
  BaseContainer* second = nullptr;
  BaseContainer* mixer = nullptr;
  BaseVideoPost* d1 = Add("d1", "imager_denoiser_oidn", &first);
  // Selection 1 takes all layers, including those written by imagers earlier in the chain.
  first->SetInt32(IMAGER_LAYER_SELECTION, 1);
  first->SetBool(ParamIdHash("imager_denoiser_oidn.use_suffix"), true);
  first->SetString(ParamIdHash("imager_denoiser_oidn.output_suffix"), String("_d1"));
  Add("d2", "imager_denoiser_optix", &second);
  second->SetInt32(IMAGER_LAYER_SELECTION, 1);
  second->SetBool(ParamIdHash("imager_denoiser_optix.use_suffix"), true);
  second->SetString(ParamIdHash("imager_denoiser_optix.output_suffix"), String("_d2"));
  // The mixer keeps the default selection, which is "RGBA" alone, so its layer has one source.
  BaseVideoPost* mix = Add("mix", "imager_light_mixer", &mixer);
  mixer->SetBool(ParamIdHash("imager_light_mixer.use_output_name"), true);
  mixer->SetString(ParamIdHash("imager_light_mixer.output_name"), String("mix"));
  BaseVideoPost* plain = Add("plain", "imager_tonemap");

  const std::vector<OstrelAovData> written = C4DOxImagers::CollectImagerAovData(doc, driver, Layers({"RGBA", "N"}));
  // Traced: "d1" turns RGBA and N into RGBA_d1 and N_d1. "d2" then sees four layers and adds its
  // suffix to each, the driver's own first. The mixer adds "mix", the tonemapper writes in place
  // and adds none. The input layers are not part of the result.
  EXPECT_EQ(AovNames(written), (std::vector<std::string>{"RGBA_d1", "N_d1", "RGBA_d2", "N_d2", "RGBA_d1_d2",
                                                         "N_d1_d2", "mix"}));
  ASSERT_EQ(written[0].children.size(), 1u);
  EXPECT_EQ(written[0].children[0].aovName, "RGBA");
  EXPECT_TRUE(written[0].fromImager);
  EXPECT_EQ(written[0].layerName, "RGBA_d1");
  // The id is the hash of the complete new name, suffix included.
  EXPECT_EQ(written[0].id, ParamIdHash("RGBA_d1"));
  // The source is the layer "d1" wrote, not the driver's "RGBA", so the children record one step
  // of the chain at a time.
  EXPECT_EQ(written[4].children[0].aovName, "RGBA_d1");
  EXPECT_EQ(written.back().type, 6);
  ASSERT_EQ(written.back().children.size(), 1u);
  EXPECT_EQ(written.back().children[0].aovName, "RGBA");
  // The source is the driver's own layer, so it lacks the mark that its parent carries.
  EXPECT_FALSE(written.back().children[0].fromImager);
  // With no layers to read, nothing is written, not even the mixer's named output.
  EXPECT_TRUE(C4DOxImagers::CollectImagerAovData(doc, driver, {}).empty());

  EXPECT_TRUE(C4DOxImagers::ImagerAffectsAov(d1, String("RGBA_d1")));
  // "d1" reads "RGBA" but writes elsewhere, so it selects this layer without affecting it.
  EXPECT_FALSE(C4DOxImagers::ImagerAffectsAov(d1, String("RGBA")));
  EXPECT_TRUE(C4DOxImagers::ImagerAffectsAov(mix, String("mix")));
  EXPECT_FALSE(C4DOxImagers::ImagerAffectsAov(mix, String("RGBA")));
  EXPECT_TRUE(C4DOxImagers::ImagerAffectsAov(plain, String("RGBA")));
  // Without the suffix the denoiser writes in place and now affects the layers it reads. The
  // collection below depends on this change.
  first->SetBool(ParamIdHash("imager_denoiser_oidn.use_suffix"), false);
  EXPECT_TRUE(C4DOxImagers::ImagerAffectsAov(d1, String("RGBA")));

  std::vector<BaseVideoPost*> affecting;
  C4DOxImagers::CollectAovImagers(doc, driver, String("RGBA"), affecting);
  // "d2" still has its suffix and the mixer its output name, so neither changes "RGBA" itself.
  EXPECT_EQ(affecting, (std::vector<BaseVideoPost*>{d1, plain}));
  std::vector<BaseVideoPost*> selecting;
  C4DOxImagers::CollectSelectingImagers(doc, String("N"), selecting);
  EXPECT_EQ(selecting.size(), 2u);  // d1 and d2 select every layer; mixer and tonemap only "RGBA"
}

}  // namespace imager_registry_test
