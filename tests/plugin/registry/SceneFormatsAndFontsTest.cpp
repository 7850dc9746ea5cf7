// The scene-format and font registries.
#include <gtest/gtest.h>

#include "ox_testing.h"
#include "ox_testing_fonts.h"
#include "plugin/registry/C4DOxSceneFormats.h"
#include "plugin/registry/OstrelFonts.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/core/RendererSession.h"

namespace scene_formats_and_fonts_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// Ids are compared as signed Int32 here, so the hash is cast once in one place.
Int32 Id(const char* name) { return static_cast<Int32>(HashName(name)); }

}  // namespace

// Apart from one optional leading dot the match is exact: case counts, and the whole extension
// must be given. "osc.gz" matches ".osc.gz", but "gz", its last part alone, does not.
TEST(SceneFormatInfo, MatchesExtensionsWithOrWithoutTheDot) {
  SceneFormatInfo format;
  format.extensions = {".osc", ".osc.gz"};
  EXPECT_TRUE(format.MatchesExtension("osc"));
  EXPECT_TRUE(format.MatchesExtension(".osc"));
  EXPECT_TRUE(format.MatchesExtension("osc.gz"));
  EXPECT_FALSE(format.MatchesExtension("OSC"));
  EXPECT_FALSE(format.MatchesExtension(""));
  EXPECT_FALSE(format.MatchesExtension(nullptr));
  EXPECT_FALSE(format.MatchesExtension("gz"));
}

TEST(C4DOxSceneFormats, ListsTheCoresFormats) {
  // GetInstance(false) returns the shared instance without building it, so the unbuilt state can
  // be seen first. The same pointer shows the result after GetInstance(true).
  C4DOxSceneFormats* formats = C4DOxSceneFormats::GetInstance(false);
  EXPECT_FALSE(formats->IsBuilt());
  C4DOxSceneFormats::GetInstance(true);
  ASSERT_TRUE(formats->IsBuilt());

  SceneFormatInfo* osc = formats->FindByExtension("osc");
  ASSERT_NE(osc, nullptr);
  EXPECT_EQ(osc, formats->FindByExtension(".osc"));
  // A format's id is the hash of its name, which is what lets Get find it again.
  EXPECT_EQ(osc->id, Id(osc->name.c_str()));
  EXPECT_TRUE(osc->canRead);
  EXPECT_TRUE(osc->canWrite);
  EXPECT_EQ(formats->Get(osc->id), osc);
  EXPECT_EQ(formats->FindByExtension(""), nullptr);
  EXPECT_EQ(formats->FindByExtension("OSC"), nullptr);
  // This lookup compares against the upper-cased name and does not convert its argument, so the
  // caller must pass upper case: "OSC" finds the format and "osc" does not.
  EXPECT_EQ(formats->FindByUpperCaseName("OSC"), osc);
  EXPECT_EQ(formats->FindByUpperCaseName("osc"), nullptr);
  EXPECT_EQ(formats->FindByUpperCaseName(""), nullptr);
  EXPECT_EQ(formats->Get(Id("no_such_format")), nullptr);

  // The session's reset clears the formats.
  RendererSessionState::Get(false).Reset();
  EXPECT_FALSE(formats->IsBuilt());
  EXPECT_EQ(formats->FindByExtension("osc"), nullptr);
}

TEST(OstrelFonts, FamilyListStartsWithTheDefaultAndASeparator) {
  OxTestingSetFonts({{"Sans", {"Regular", "Bold"}}, {"Mono", {"Regular"}}, {"", {}}});
  OstrelFonts* fonts = OstrelFonts::GetInstance(false);
  EXPECT_EQ(fonts->GetFontList(), nullptr);
  // Taken before the build, so that a session begun while reading the fonts would show in the
  // comparison below.
  const int begun = OxTestingBeginCount();
  OstrelFonts::GetInstance(true);
  const BaseContainer* list = fonts->GetFontList();
  ASSERT_NE(list, nullptr);
  // Two fixed rows come first, id 100 for the default and id 0 for the separator, so the font
  // families start at index 2.
  EXPECT_EQ(list->GetIndexId(0), 100);
  EXPECT_EQ(list->GetIndexData(0)->GetString().GetUtf8(), "default");
  EXPECT_EQ(list->GetIndexId(1), 0);
  EXPECT_EQ(list->GetIndexId(2), Id("Sans"));
  EXPECT_EQ(list->GetIndexId(3), Id("Mono"));
  EXPECT_EQ(list->GetIndexId(4), -1);  // the empty family is left out
  EXPECT_EQ(fonts->GetFontName(Id("Mono")).GetUtf8(), "Mono");

  const BaseContainer styles = fonts->GetStyleChoices(String("Sans"));
  EXPECT_EQ(styles.GetIndexId(0), Id("Regular"));
  EXPECT_EQ(styles.GetIndexId(1), Id("Bold"));
  EXPECT_EQ(fonts->GetStyleName(String("Sans"), Id("Bold")).GetUtf8(), "Bold");
  // A style is looked up within its family: "Bold" exists under "Sans", yet an unknown family
  // gives an empty name rather than a style from elsewhere.
  EXPECT_TRUE(fonts->GetStyleName(String(), Id("Bold")).IsEmpty());
  EXPECT_TRUE(fonts->GetStyleName(String("Unknown"), Id("Bold")).IsEmpty());
  EXPECT_EQ(fonts->GetStyleChoices(String("Unknown")).GetIndexId(0), -1);
  EXPECT_EQ(OxTestingBeginCount(), begun) << "the font lists open no renderer session of their own";

  // Not reset with the renderer registries; cleared at plug-in end.
  RendererSessionState::Get(false).Reset();
  EXPECT_NE(fonts->GetFontList(), nullptr);
  // The instance is shared between tests, so its list is dropped before the test fonts are
  // withdrawn.
  fonts->Clear();
  EXPECT_EQ(fonts->GetFontList(), nullptr);
  OxTestingResetFonts();
}

TEST(OstrelFonts, WithoutFontsOnlyTheDefaultRemains) {
  OxTestingSetFonts({});
  OstrelFonts* fonts = OstrelFonts::GetInstance(true);
  const BaseContainer* list = fonts->GetFontList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetIndexId(0), 100);
  EXPECT_EQ(list->GetIndexId(1), 0);
  // Index 2 is where the first family would stand; -1 marks the end of the list.
  EXPECT_EQ(list->GetIndexId(2), -1);
  fonts->Clear();
  OxTestingResetFonts();
}

}  // namespace scene_formats_and_fonts_test
