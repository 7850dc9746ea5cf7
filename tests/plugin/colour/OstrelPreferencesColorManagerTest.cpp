// The preference-driven colour manager, the renderer video post's own manager and the
// document's manager.
#include <algorithm>
#include <string>
#include <thread>

#include "support/ColorManagerFixture.h"
#include "c4d_basedocument.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "support/ScopedEnvironment.h"

namespace ostrel_preferences_color_manager_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// The preference manager is one object shared by all tests in the process, so its tables and the
// preferences are reset both before and after each test.
class PreferencesColorManagerTest : public ColorManagerTest {
protected:
  void SetUp() override {
    ColorManagerTest::SetUp();
    hosttest::ResetLibrariesAndPreferences();
    // Comes after the reset, so that the next question reads the restored preferences and not what
    // an earlier test left behind.
    Manager().Invalidate();
  }
  void TearDown() override {
    Manager().Invalidate();
    hosttest::ResetLibrariesAndPreferences();
    ColorManagerTest::TearDown();
  }
  static OstrelPreferencesColorManager& Manager() { return OstrelPreferencesColorManager::Get(); }
  BaseContainer& Preferences() { return *GetOstrelPreferences(); }
  // Turns the override on and sets values that differ from the video post's defaults, so a test
  // can tell what was copied. Invalidate comes last, because the preferences are read only when
  // the manager rebuilds.
  void UsePreferences(Int32 kind) {
    Preferences().SetInt32(POSTREL_COLOR_MANAGER_OVERRIDE, 1);
    Preferences().SetInt32(POSTREL_COLOR_MANAGER, kind);
    Preferences().SetString(POSTREL_DISPLAY_VIEW, String("preferred view"));
    Preferences().SetInt32(POSTREL_APPLY_DISPLAY_VIEW, 0);
    Preferences().SetString(POSTREL_ALTERNATE_VIEW, String("preferred alternate"));
    Preferences().SetFilename(POSTREL_OCIO_CONFIG, Filename("$OCIO"));
    Preferences().SetString(POSTREL_OCIO_COLOR_SPACE_NARROW, String("preferred narrow"));
    Manager().Invalidate();
  }
  // Fetched anew on each call, because after Invalidate the manager works with another temporary
  // video post.
  const BaseContainer& Copied() { return *Manager().GetRenderSettings()->GetDataInstance(); }

  // As a member it is in place before SetUp and lasts until after TearDown, so a variable set on
  // the machine cannot reach the tests.
  const ScopedEnvironment ocio_{"OCIO", nullptr};
};

TEST_F(PreferencesColorManagerTest, ANewRendererVideoPostCarriesItsDefaultsAndItsManager) {
  EXPECT_EQ(settings->GetInt32(kColorManagerKindId), EntryIds::kColorManagerDefault);
  EXPECT_EQ(settings->GetString(kDisplayViewId), String("ACES 1.0 SDR-video (sRGB)"));
  EXPECT_TRUE(settings->GetBool(kApplyDisplayViewId));
  EXPECT_EQ(settings->GetString(kAlternateViewId), String("Un-tone-mapped (sRGB)"));
  OstrelColorManager* own = GetVideoPostColorManager(videoPost);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetRenderSettings(), videoPost);
  EXPECT_EQ(GetDocumentColorManager(doc), own);
  EXPECT_EQ(GetDocumentColorManager(nullptr), own);  // the active document
  // A null document falls back to the active one, but a null video post has no fallback.
  EXPECT_EQ(GetVideoPostColorManager(nullptr), nullptr);
}

TEST_F(PreferencesColorManagerTest, TheVideoPostInvalidatesOnColourSettingsOnly) {
  OstrelColorManager* own = GetVideoPostColorManager(videoPost);
  ASSERT_NE(own, nullptr) << "the renderer's own video post answers";
  EXPECT_EQ(own->GetDisplayView(), "ACES 1.0 SDR-video (sRGB)");
  // Imitates an edit in the host's interface: the value is stored first, then the message with the
  // changed id is sent. Writing to the container alone tells the video post nothing.
  auto setByUser = [&](Int32 id, const GeData& value) {
    settings->SetData(id, value);
    const DescID descId(id);
    DescriptionPostSetValue posted;
    posted.descid = &descId;
    videoPost->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &posted);
  };
  setByUser(kApplyDisplayViewId, GeData(Int32(0)));
  // A silent change used as a probe: it shows up only if something makes the manager rebuild. The
  // switch edited around it is no reason to do so, hence the old view in the next check.
  settings->SetString(kDisplayViewId, String("edited quietly"));
  setByUser(kApplyDisplayViewId, GeData(Int32(1)));
  EXPECT_EQ(own->GetDisplayView(), "ACES 1.0 SDR-video (sRGB)");
  // The display view is one of the settings the tables are built from, so this edit does
  // invalidate them.
  setByUser(kDisplayViewId, GeData(String("edited view")));
  EXPECT_EQ(own->GetDisplayView(), "edited view");
  // No id is filled in here, and the message must still be answered with true.
  DescriptionPostSetValue withoutId;
  EXPECT_TRUE(videoPost->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &withoutId));
}

TEST_F(PreferencesColorManagerTest, DocumentsWithoutTheRendererUseThePreferences) {
  BaseDocument* other = BaseDocument::Alloc();
  // A newly allocated document has no renderer video post to supply a manager.
  EXPECT_EQ(GetDocumentColorManager(other), &Manager());
  BaseDocument::Free(other);
  EXPECT_EQ(Manager().GetDocument(), GetActiveDocument());
}

TEST_F(PreferencesColorManagerTest, WithoutTheSwitchTheVideoPostDefaultsApply) {
  // The override switch is off after the reset, so this preference must have no effect.
  Preferences().SetInt32(POSTREL_COLOR_MANAGER, EntryIds::kColorManagerBuiltin);
  Manager().Invalidate();
  EXPECT_EQ(Manager().GetKind(), EntryIds::kColorManagerDefault);
  EXPECT_EQ(Manager().GetDisplayView(), "ACES 1.0 SDR-video (sRGB)");
  EXPECT_EQ(Manager().GetAlternateView(), "Un-tone-mapped (sRGB)");
  EXPECT_EQ(Manager().GetRenderSettings()->GetDocument(), nullptr);
}

TEST_F(PreferencesColorManagerTest, WhatIsCopiedFollowsTheKind) {
  UsePreferences(EntryIds::kColorManagerBuiltin);
  EXPECT_EQ(Manager().GetKind(), EntryIds::kColorManagerBuiltin);
  EXPECT_EQ(Manager().GetColorSpaces(), (ColorSpaceList{"sRGB", "linear"}));
  // The views mean nothing to this kind, so the preferred ones are not copied and the defaults
  // stay.
  EXPECT_EQ(Copied().GetString(kDisplayViewId), String("ACES 1.0 SDR-video (sRGB)"));

  UsePreferences(EntryIds::kColorManagerC4d);  // this host is 2024 or later
  EXPECT_EQ(Copied().GetInt32(kColorManagerKindId), EntryIds::kColorManagerC4d);
  EXPECT_EQ(Copied().GetString(kDisplayViewId), String("ACES 1.0 SDR-video (sRGB)"));

  UsePreferences(EntryIds::kColorManagerDefault);
  EXPECT_EQ(Copied().GetString(kDisplayViewId), String("preferred view"));
  // The fallback is true, so a missing entry would fail the check: false means that the 0 was
  // really copied.
  EXPECT_FALSE(Copied().GetBool(kApplyDisplayViewId, true));
  EXPECT_EQ(Copied().GetString(kAlternateViewId), String("preferred alternate"));
  // The video post holds the OCIO entry's own default; the preference is not copied.
  EXPECT_NE(Copied().GetString(kOcioNarrowSpaceId), String("preferred narrow"));
  EXPECT_EQ(Manager().GetDisplayView(), "preferred view");

  UsePreferences(EntryIds::kColorManagerOcio);
  EXPECT_EQ(Copied().GetString(kOcioNarrowSpaceId), String("preferred narrow"));
  // The copy keeps the text "$OCIO" as written; it turns into a path only when GetOcioConfigPath
  // is asked.
  EXPECT_EQ(Copied().GetFilename(kOcioConfigId), Filename("$OCIO"));
  {
    const ScopedEnvironment variable("OCIO", "/studio/config.ocio");
    EXPECT_EQ(Manager().GetOcioConfigPath(), "/studio/config.ocio");
  }

  // A kind that is neither fixed nor registered keeps the default kind; the views still come.
  UsePreferences(12345);
  // The number 12345 is not taken over, but the views are, as for the default kind.
  EXPECT_EQ(Copied().GetInt32(kColorManagerKindId), EntryIds::kColorManagerDefault);
  EXPECT_EQ(Copied().GetString(kDisplayViewId), String("preferred view"));
  // The video post holds the OCIO entry's own default; the preference is not copied.
  EXPECT_NE(Copied().GetString(kOcioNarrowSpaceId), String("preferred narrow"));
}

TEST_F(PreferencesColorManagerTest, HostKindAsksTheCoreWithTheActiveDocument) {
  // The temporary video post belongs to no document; its colour-manager node follows the
  // active document's own OCIO settings.
  BaseContainer* documentSettings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  documentSettings->SetContainer(DOCUMENT_COLORMANAGEMENT, BaseContainer());
  // The pointer is fetched after SetContainer, so the edits below go into the container stored in
  // the document.
  BaseContainer* colour = documentSettings->GetContainerInstance(DOCUMENT_COLORMANAGEMENT);
  colour->SetInt32(DOCUMENT_COLOR_MANAGEMENT, 1);
  colour->SetFilename(DOCUMENT_OCIO_CONFIG, Filename((kSupportConfigs + "families.ocio").c_str()));
  colour->SetString(DOCUMENT_OCIO_RENDER_COLORSPACE, String("ACEScg"));
  UsePreferences(EntryIds::kColorManagerC4d);
  EXPECT_EQ(Manager().GetRenderSettings()->GetDocument(), nullptr);
  const int before = OxTestingColorManagerListQueries();
  const ColorSpaceList& spaces = Manager().GetColorSpaces();
  // The name comes from families.ocio, so finding it shows that the active document's
  // configuration was used.
  EXPECT_NE(std::find(spaces.begin(), spaces.end(), "Output - sRGB"), spaces.end());
  EXPECT_EQ(Manager().GetLinearSpace(), "ACEScg");
  const int afterFirst = OxTestingColorManagerListQueries();
  EXPECT_GT(afterFirst, before);
  Manager().Invalidate();
  Manager().GetKind();
  EXPECT_GT(OxTestingColorManagerListQueries(), afterFirst);  // never cached
}

TEST_F(PreferencesColorManagerTest, InvalidateReadsThePreferencesAgain) {
  UsePreferences(EntryIds::kColorManagerDefault);
  EXPECT_EQ(Manager().GetDisplayView(), "preferred view");
  BaseVideoPost* first = Manager().GetRenderSettings();
  Preferences().SetString(POSTREL_DISPLAY_VIEW, String("changed"));
  EXPECT_EQ(Manager().GetDisplayView(), "preferred view");  // not seen before Invalidate
  Manager().Invalidate();
  EXPECT_EQ(Manager().GetDisplayView(), "changed");
  // Only the addresses are compared, so nothing here relies on the first video post still being
  // alive.
  EXPECT_NE(Manager().GetRenderSettings(), first);
}

TEST_F(PreferencesColorManagerTest, QueriesAndInvalidationsFromSeveralThreads) {
  UsePreferences(EntryIds::kColorManagerDefault);
  // Manager() is static, so both threads reach the same object without capturing the fixture.
  std::thread invalidating([] {
    for (int i = 0; i < 30; ++i) Manager().Invalidate();
  });
  std::thread reading([] {
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(Manager().GetDisplayView().empty());
  });
  invalidating.join();
  reading.join();
  // The preferences did not change while the threads ran, so the result is the same whichever
  // invalidation came last.
  EXPECT_EQ(Manager().GetDisplayView(), "preferred view");
}

}  // namespace

}  // namespace ostrel_preferences_color_manager_test
