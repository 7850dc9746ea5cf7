// The colour manager's tables: kinds, paths, the shared queries and the role rules.
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ColorManagerFixture.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolderTree.h"

namespace ostrel_color_manager_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using Names = std::vector<std::string>;

// Five colour spaces and two views in one list, in byte order: capitals sort before small letters,
// so "sRGB" comes ahead of "scene-linear" because 'R' is less than 'c'. The comparisons check this
// order too.
const Names kShippedSpaces = {"ACES 1.0 SDR-video (sRGB)", "ACEScg", "Raw", "Un-tone-mapped (sRGB)",
                              "sRGB",  "sRGB - Display", "scene-linear Rec.709-sRGB"};

// A manager that was given no render settings must still answer everything, with no pointer to
// settings or document and an empty configuration path.
TEST_F(ColorManagerTest, WithoutSettingsTheDefaultKindAnswers) {
  OstrelColorManager fresh;
  EXPECT_EQ(fresh.GetKind(), EntryIds::kColorManagerDefault);
  EXPECT_EQ(fresh.GetNarrowSpace(), "sRGB");
  EXPECT_EQ(fresh.GetLinearSpace(), kSceneLinearRec709);
  EXPECT_EQ(fresh.GetRenderingSpace(), kSceneLinearRec709);
  EXPECT_EQ(fresh.GetDisplayView(), "ACES 1.0 SDR-video (sRGB)");
  EXPECT_EQ(fresh.GetAlternateView(), "Un-tone-mapped (sRGB)");
  // Views first, then the core's families in byte order.
  EXPECT_EQ(fresh.GetFamilies(), (Names{"View (Display)", "ACES", "Display", "Linear", "Texture", "Utility"}));
  EXPECT_EQ(fresh.GetColorSpaces(), kShippedSpaces);
  // An empty family name stands for no filter and returns the whole list, whereas an unknown
  // family returns an empty one.
  EXPECT_EQ(fresh.GetFamilyColorSpaces(""), kShippedSpaces);
  EXPECT_EQ(fresh.GetFamilyColorSpaces("View (Display)"), (Names{"ACES 1.0 SDR-video (sRGB)", "Un-tone-mapped (sRGB)"}));
  EXPECT_TRUE(fresh.GetFamilyColorSpaces("No family").empty());
  EXPECT_EQ(fresh.GetRenderSettings(), nullptr);
  EXPECT_EQ(fresh.GetDocument(), nullptr);
  EXPECT_TRUE(fresh.GetOcioConfigPath().empty());
}

TEST_F(ColorManagerTest, BuiltinKindNeverAsksTheCore) {
  SetKind(EntryIds::kColorManagerBuiltin);
  // The reset puts the query count at 0, so the check after the getters can compare with 0
  // directly.
  OxTestingReset();
  EXPECT_EQ(manager.GetKind(), EntryIds::kColorManagerBuiltin);
  // This kind has a fixed pair of names and no families, and both views fall back to "sRGB". None
  // of it needs the core.
  EXPECT_EQ(manager.GetColorSpaces(), (Names{"sRGB", "linear"}));
  EXPECT_TRUE(manager.GetFamilies().empty());
  EXPECT_EQ(manager.GetNarrowSpace(), "sRGB");
  EXPECT_EQ(manager.GetRenderingSpace(), kSceneLinearRec709);
  EXPECT_EQ(manager.GetLinearSpace(), kSceneLinearRec709);
  EXPECT_EQ(manager.GetDisplayView(), "sRGB");
  EXPECT_EQ(manager.GetAlternateView(), "sRGB");
  EXPECT_EQ(OxTestingColorManagerListQueries(), 0);
  // The kind still has a configuration path, although its tables are not read from that file.
  EXPECT_EQ(manager.GetOcioConfigPath(), StringToStdString(GetBuiltinOcioConfigFile().GetString()));
  EXPECT_EQ(manager.GetDocument(), doc);
}

TEST_F(ColorManagerTest, HostKindFollowsTheDocument) {
  SetKind(EntryIds::kColorManagerC4d);
  // With the document's colour management at 0 the host kind offers the same fixed pair as the
  // built-in kind.
  DocumentColorSettings().SetInt32(DOCUMENT_COLOR_MANAGEMENT, 0);
  EXPECT_EQ(manager.GetColorSpaces(), (Names{"sRGB", "linear"}));

  BaseContainer& colour = DocumentColorSettings();
  colour.SetInt32(DOCUMENT_COLOR_MANAGEMENT, 1);
  // A spelling of its own: the OCIO-kind test shares no cached query with this one.
  colour.SetFilename(DOCUMENT_OCIO_CONFIG, Filename((kSupportConfigs + "../ocio/families.ocio").c_str()));
  // The display space becomes the narrow role and the render space the linear one. Each view is
  // joined with the display space in parentheses, so "ACES 1.0 SDR-video" and "sRGB" give "ACES
  // 1.0 SDR-video (sRGB)". The rendering space follows none of these settings.
  colour.SetString(DOCUMENT_OCIO_RENDER_COLORSPACE, String("ACEScg"));
  colour.SetString(DOCUMENT_OCIO_DISPLAY_COLORSPACE, String("sRGB"));
  colour.SetString(DOCUMENT_OCIO_VIEW_TRANSFORM, String("ACES 1.0 SDR-video"));
  colour.SetString(DOCUMENT_OCIO_VIEW_TRANSFORM_THUMBNAILS, String("Un-tone-mapped"));
  // The manager has already built its tables for the basic mode above; without this call the new
  // document settings would go unseen.
  manager.Invalidate();
  EXPECT_EQ(manager.GetNarrowSpace(), "sRGB");
  EXPECT_EQ(manager.GetLinearSpace(), "ACEScg");
  EXPECT_EQ(manager.GetRenderingSpace(), kSceneLinearRec709);
  EXPECT_EQ(manager.GetDisplayView(), "ACES 1.0 SDR-video (sRGB)");
  EXPECT_EQ(manager.GetAlternateView(), "Un-tone-mapped (sRGB)");
  EXPECT_EQ(manager.GetOcioConfigPath(), kSupportConfigs + "../ocio/families.ocio");

  // Without a document the core is asked afresh, and the views come from the settings.
  BaseVideoPost* loose = BaseVideoPost::Alloc(kRendererVideoPostId);
  // This video post is not inserted into any render data, so its manager finds no document to read
  // the views from.
  loose->GetDataInstance()->SetInt32(kColorManagerKindId, EntryIds::kColorManagerC4d);
  loose->GetDataInstance()->SetString(kDisplayViewId, String("view from settings"));
  OstrelColorManager detached;
  detached.SetRenderSettings(loose);
  const int before = OxTestingColorManagerListQueries();
  // The first getter builds the tables, which is what raises the query count.
  EXPECT_EQ(detached.GetDisplayView(), "view from settings");
  EXPECT_EQ(detached.GetAlternateView(), "Un-tone-mapped (sRGB)");
  const int afterFirst = OxTestingColorManagerListQueries();
  EXPECT_GT(afterFirst, before);
  detached.Invalidate();
  // Any getter is enough to trigger the rebuild. The count must rise again, which shows that the
  // first answer was not taken from a cache.
  detached.GetKind();
  EXPECT_GT(OxTestingColorManagerListQueries(), afterFirst);
  BaseVideoPost::Free(loose);
}

TEST_F(ColorManagerTest, OneQueryPerConfigurationPath) {
  // Two spellings of one path: the cache is keyed by the path as written.
  const std::string first = kSupportConfigs + "./snapping.ocio";
  const std::string second = kSupportConfigs + "../ocio/snapping.ocio";
  // Makes a video post of the OCIO kind for the given path and puts it into the document. The
  // render data owns it from then on, so the test does not free it.
  auto managerFor = [&](const std::string& path, BaseVideoPost*& videoPostOut) {
    videoPostOut = BaseVideoPost::Alloc(kRendererVideoPostId);
    doc->GetActiveRenderData()->InsertVideoPostLast(videoPostOut);
    videoPostOut->GetDataInstance()->SetInt32(kColorManagerKindId, EntryIds::kColorManagerOcio);
    videoPostOut->GetDataInstance()->SetFilename(kOcioConfigId, Filename(path.c_str()));
  };
  BaseVideoPost *a = nullptr, *b = nullptr, *c = nullptr;
  managerFor(first, a);
  managerFor(first, b);
  managerFor(second, c);
  OstrelColorManager ma, mb, mc;
  ma.SetRenderSettings(a);
  mb.SetRenderSettings(b);
  mc.SetRenderSettings(c);
  int queries = OxTestingColorManagerListQueries();
  ma.GetColorSpaces();
  // Only a rise is checked, not an exact number, so the test does not depend on how many list
  // queries one rebuild makes.
  EXPECT_GT(OxTestingColorManagerListQueries(), queries);
  queries = OxTestingColorManagerListQueries();
  mb.GetColorSpaces();
  // Invalidate drops this manager's own tables but not the shared answer for the path, so the
  // rebuild runs without the core. The second manager profits from the same entry.
  ma.Invalidate();
  ma.GetColorSpaces();
  EXPECT_EQ(OxTestingColorManagerListQueries(), queries);
  // The file is the same but its path is spelled differently, which makes a new key and a new
  // query.
  mc.GetColorSpaces();
  EXPECT_GT(OxTestingColorManagerListQueries(), queries);
  // A cleared cache asks the core again on the next rebuild.
  OstrelColorManager::ClearConfigCache();
  queries = OxTestingColorManagerListQueries();
  // Clearing the shared cache does not touch tables a manager has already built. Both levels have
  // to be emptied before the core is asked again.
  ma.Invalidate();
  ma.GetColorSpaces();
  EXPECT_GT(OxTestingColorManagerListQueries(), queries);
}

TEST_F(ColorManagerTest, OcioKindPicksItsRolesFromTheConfiguration) {
  // The OCIO entry's settings reach its node through the translator utility's entry record.
  ASSERT_NE(SharedTranslatorUtil()->GetEntryParameters("color_manager_ocio"), nullptr);
  SetKind(EntryIds::kColorManagerOcio);
  settings->SetFilename(kOcioConfigId, Filename((kSupportConfigs + "families.ocio").c_str()));
  // A new video post carries default view names, and these would win over the configuration. They
  // are emptied so that the manager has to choose.
  settings->SetString(kDisplayViewId, String());
  settings->SetString(kAlternateViewId, String());
  manager.Invalidate();
  EXPECT_EQ(manager.GetFamilies(), (Names{"View (Display)", "ACES", "Output", "utility"}));
  EXPECT_EQ(manager.GetNarrowSpace(), "Output - sRGB");
  EXPECT_EQ(manager.GetLinearSpace(), "ACEScg");
  EXPECT_EQ(manager.GetRenderingSpace(), "Utility - Linear - sRGB");
  EXPECT_EQ(manager.GetDisplayView(), "Output - sRGB");  // wins over "ACES 1.0 SDR-video (sRGB)"
  // An empty alternate view takes the display view; the second half shows this again with "Raw
  // (sRGB)".
  EXPECT_EQ(manager.GetAlternateView(), "Output - sRGB");

  // Names given in the settings come before those picked from the configuration.
  settings->SetString(kOcioNarrowSpaceId, String("Raw"));
  settings->SetString(kOcioRenderingSpaceId, String("ACEScg"));
  settings->SetString(kDisplayViewId, String("Raw (sRGB)"));
  manager.Invalidate();
  EXPECT_EQ(manager.GetNarrowSpace(), "Raw");
  EXPECT_EQ(manager.GetRenderingSpace(), "ACEScg");
  EXPECT_EQ(manager.GetDisplayView(), "Raw (sRGB)");
  EXPECT_EQ(manager.GetAlternateView(), "Raw (sRGB)");
}

// A configuration that cannot be read answers no colour space and is not remembered: once
// the file is mended, the next rebuild reads it.
TEST_F(ColorManagerTest, AnUnreadableConfigurationIsAskedAgain) {
  ASSERT_NE(SharedTranslatorUtil()->GetEntryParameters("color_manager_ocio"), nullptr);
  const TempFolderTree folder;
  // The stream below is a temporary that closes at the end of its statement, so the text is on
  // disk before the manager reads the file.
  const std::string path = folder.Path("mended.ocio");
  { std::ofstream(path) << "ocio_profile_version: 2\nthis is : not [ a configuration\n"; }
  SetKind(EntryIds::kColorManagerOcio);
  settings->SetFilename(kOcioConfigId, Filename(path.c_str()));
  manager.Invalidate();
  EXPECT_TRUE(manager.GetColorSpaces().empty());
  // The path stays the same, so an empty answer remembered under it would come back here. The file
  // already exists, and copy_file would fail without overwrite_existing.
  std::filesystem::copy_file(kSupportConfigs + "families.ocio", path, std::filesystem::copy_options::overwrite_existing);
  manager.Invalidate();
  EXPECT_FALSE(manager.GetColorSpaces().empty());
  EXPECT_EQ(manager.GetNarrowSpace(), "Output - sRGB");
}

TEST_F(ColorManagerTest, OcioPathComesFromTheSettingsOrTheEnvironment) {
  SetKind(EntryIds::kColorManagerOcio);
  settings->SetFilename(kOcioConfigId, Filename("/configs/studio.ocio"));
  EXPECT_EQ(manager.GetOcioConfigPath(), "/configs/studio.ocio");
  // "$OCIO" stands for the environment variable and is resolved at each call: the answers below
  // change with the variable, with no Invalidate between them.
  settings->SetFilename(kOcioConfigId, Filename("$OCIO"));
  {
    const ScopedEnvironment ocio("OCIO", "/from/environment.ocio");
    EXPECT_EQ(GetOcioConfigPathForKind(manager, EntryIds::kColorManagerOcio), "/from/environment.ocio");
  }
  // The inner override has ended with its block. This one removes the variable for the rest of the
  // test, and the path becomes empty.
  const ScopedEnvironment unset("OCIO", nullptr);
  EXPECT_EQ(GetOcioConfigPathForKind(manager, EntryIds::kColorManagerOcio), "");
  // Kinds other than the OCIO one do not take the path from that setting: the default kind and an
  // unknown number both give an empty path.
  EXPECT_EQ(GetOcioConfigPathForKind(manager, EntryIds::kColorManagerDefault), "");
  EXPECT_EQ(GetOcioConfigPathForKind(manager, 12345), "");
}

TEST_F(ColorManagerTest, DefaultKindTakesTheViewsOfTheSettings) {
  settings->SetString(kDisplayViewId, String("my view"));
  manager.Invalidate();
  EXPECT_EQ(manager.GetDisplayView(), "my view");
  // Only the display view was changed, so the alternate view keeps the default of the video post.
  EXPECT_EQ(manager.GetAlternateView(), "Un-tone-mapped (sRGB)");
  // Pointing at other settings alone does not rebuild.
  BaseVideoPost* other = BaseVideoPost::Alloc(kRendererVideoPostId);
  // The getter goes on answering from the tables built for the old settings until Invalidate is
  // called.
  manager.SetRenderSettings(other);
  EXPECT_EQ(manager.GetDisplayView(), "my view");
  manager.Invalidate();
  EXPECT_EQ(manager.GetDisplayView(), "ACES 1.0 SDR-video (sRGB)");
  // The manager holds a plain pointer to its settings, so it is moved back before the other video
  // post is freed.
  manager.SetRenderSettings(videoPost);
  BaseVideoPost::Free(other);
}

TEST_F(ColorManagerTest, DisplayViewIsAppliedOnlyWhereTheRendererHasViews) {
  settings->SetBool(kApplyDisplayViewId, true);
  manager.Invalidate();
  EXPECT_TRUE(manager.IsDisplayViewEnabled());
  EXPECT_EQ(GetActiveDisplayView(manager), "ACES 1.0 SDR-video (sRGB)");
  // The switch is read at the time of the question, not from the tables, so no Invalidate is
  // needed here.
  settings->SetBool(kApplyDisplayViewId, false);
  EXPECT_FALSE(manager.IsDisplayViewEnabled());
  EXPECT_EQ(GetActiveDisplayView(manager), "");
  // Turned on again, so that the refusals below can only come from the kind and not from the
  // switch.
  settings->SetBool(kApplyDisplayViewId, true);
  SetKind(EntryIds::kColorManagerBuiltin);
  EXPECT_FALSE(manager.IsDisplayViewEnabled());
  SetKind(EntryIds::kColorManagerC4d);  // this host is 2024 or later
  EXPECT_FALSE(manager.IsDisplayViewEnabled());
  OstrelColorManager withoutSettings;
  EXPECT_FALSE(withoutSettings.IsDisplayViewEnabled());
}

TEST_F(ColorManagerTest, KindPredicates) {
  // The columns overlap: the OCIO kind is neither plain nor custom, and both the built-in and the
  // host kind count as host kinds.
  struct Row {
    Int32 kind;
    bool plain, custom, nonHost, views;
  };
  // 12345 belongs to no installed entry. It still counts as custom, since that only means a kind
  // outside the fixed four; IsKnownColorManagerKind is what asks for a registered entry.
  const Row rows[] = {
      {EntryIds::kColorManagerBuiltin, true, false, false, false},
      {EntryIds::kColorManagerDefault, true, false, true, true},
      {EntryIds::kColorManagerOcio, false, false, true, true},
      {EntryIds::kColorManagerC4d, true, false, false, false},
      {12345, false, true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    EXPECT_EQ(IsPlainColorManagerKind(row.kind), row.plain);
    EXPECT_EQ(IsCustomColorManagerKind(row.kind), row.custom);
    EXPECT_EQ(IsNonHostColorManagerKind(row.kind), row.nonHost);
    EXPECT_EQ(HasRendererDisplayViews(row.kind), row.views);
  }
  // The fixed ids have to equal the hashes of the entry names, since custom kinds are formed in
  // the same way.
  EXPECT_EQ(static_cast<Int32>(HashName("color_manager_ocio")), EntryIds::kColorManagerOcio);
  EXPECT_EQ(static_cast<Int32>(HashName("color_manager_c4d")), EntryIds::kColorManagerC4d);
  EXPECT_EQ(static_cast<Int32>(HashName("color_manager_builtin")), EntryIds::kColorManagerBuiltin);
  EXPECT_TRUE(IsKnownColorManagerKind(EntryIds::kColorManagerOcio));  // a registered entry
  EXPECT_TRUE(IsKnownColorManagerKind(EntryIds::kColorManagerC4d));
  EXPECT_FALSE(IsKnownColorManagerKind(12345));

  DocumentColorSettings().SetInt32(DOCUMENT_COLOR_MANAGEMENT, 1);
  EXPECT_TRUE(UsesHostOcioColorManagement(EntryIds::kColorManagerC4d, doc));
  EXPECT_FALSE(UsesHostBasicColorManagement(EntryIds::kColorManagerC4d, doc));
  EXPECT_FALSE(UsesHostOcioColorManagement(EntryIds::kColorManagerOcio, doc));
  // The host's OCIO mode is a document setting, so without a document the answer is false even for
  // the host kind.
  EXPECT_FALSE(UsesHostOcioColorManagement(EntryIds::kColorManagerC4d, nullptr));
}

TEST(ColorManagerText, ParenthesesSplitAtTheLastPair) {
  EXPECT_EQ(AppendInParentheses("ACES 1.0 SDR-video", "sRGB"), "ACES 1.0 SDR-video (sRGB)");
  struct Row {
    const char* text;
    const char* name;
    const char* detail;
  };
  // The split needs an opening parenthesis with a closing one after it; otherwise the name is the
  // whole text and the detail is left alone. For "(only)" the part in front would be empty, so the
  // name keeps the full text while the detail is still set.
  const Row rows[] = {
      {"ACES 1.0 SDR-video (sRGB)", "ACES 1.0 SDR-video", "sRGB"},
      {"a (b) (c)", "a (b)", "c"},
      {"no detail", "no detail", "kept"},
      {"closed) before (open", "closed) before (open", "kept"},
      {"(only)", "(only)", "only"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The detail starts as "kept" to reveal whether it was written. The name starts empty, so it
    // has to be assigned in every row.
    std::string name, detail = "kept";
    SplitParentheses(row.text, name, detail);
    EXPECT_EQ(name, row.name);
    EXPECT_EQ(detail, row.detail);
  }
}

TEST_F(ColorManagerTest, ReadersKeepTheirTablesWhileAnotherThreadRebuilds) {
  // These references are taken before the rebuilds and read after them. The manager must therefore
  // keep replaced tables alive and unchanged; overwriting or freeing them would leave the
  // references stale.
  const std::string& before = manager.GetDisplayView();
  const Names& spaces = manager.GetColorSpaces();
  std::thread rebuilder([this] {
    for (int i = 0; i < 50; ++i) {
      manager.Invalidate();
      manager.GetKind();
    }
  });
  std::thread reader([this] {
    // A reader that met a half-built table could see an empty list, so it checks for names on each
    // turn.
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(manager.GetColorSpaces().empty());
  });
  rebuilder.join();
  reader.join();
  EXPECT_EQ(before, "ACES 1.0 SDR-video (sRGB)");
  EXPECT_EQ(spaces, kShippedSpaces);
}

}  // namespace

}  // namespace ostrel_color_manager_test
