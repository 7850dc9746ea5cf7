// Colour-space keywords: their stored ids, resolution through the manager, labels and the
// upgrade of legacy names.
#include <string>

#include "support/ColorManagerFixture.h"
#include "plugin/colour/ColorSpaceKeywords.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "support/TempFolderTree.h"

namespace color_space_keywords_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

using ColorSpaceKeywordsTest = ColorManagerTest;

// Gives the label as a std::string, so it can be compared with a literal and is readable when a
// check fails.
std::string Label(OstrelColorManager& manager, const char* setting, bool markMissing = true) {
  return StringToStdString(ColorSpaceLabel(manager, setting, markMissing));
}

// Scenes store these ids, so they are spelled out as numbers: deriving them here would let a
// change of the hash pass unnoticed. Both directions are checked.
TEST_F(ColorSpaceKeywordsTest, KeywordIdsAreFixed) {
  struct Row {
    const char* keyword;
    Int32 id;
  };
  // The hash starts at 5381 and for each byte multiplies by 33 and adds it, within 32 bits. "raw"
  // gives ((5381 * 33 + 114) * 33 + 97) * 33 + 119 = 193504463.
  const Row rows[] = {{"auto", 2090090846},       {"raw", 193504463},   {"sRGB", 2090698067},
                      {"linear sRGB", 1383674459}, {"linear", 192299488}, {"view_default", 185444100}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keyword);
    EXPECT_EQ(manager.ColorSpaceIdFromName(row.keyword), row.id);
    EXPECT_EQ(manager.ColorSpaceNameFromId(row.id), row.keyword);
  }
  // The stored id of "linear sRGB" is the hash of "linear-sRGB".
  EXPECT_EQ(static_cast<Int32>(HashName("linear-sRGB")), 1383674459);
  // This is the hash of "linear sRGB" as spelled, with the space. It lies 13 * 33^4 = 15416973
  // below the stored id, as '-' is 45 and ' ' is 32, and it names nothing.
  EXPECT_EQ(manager.ColorSpaceNameFromId(1368257486), "");
}

// A hash cannot be turned back into a name, so the manager can answer only for names it lists.
// Others give 0 one way and an empty string the other.
TEST_F(ColorSpaceKeywordsTest, ListedNamesHashAndOthersGiveNothing) {
  const Int32 acescg = static_cast<Int32>(HashName("ACEScg"));
  EXPECT_EQ(manager.ColorSpaceIdFromName("ACEScg"), acescg);
  EXPECT_EQ(manager.ColorSpaceNameFromId(acescg), "ACEScg");
  EXPECT_EQ(manager.ColorSpaceIdFromName("not offered"), 0);
  EXPECT_EQ(manager.ColorSpaceNameFromId(static_cast<Int32>(HashName("not offered"))), "");
  // Bytes of 0x80 and above count as negative values.
  EXPECT_EQ(HashName("\xc3\xa9"), 5857809u);
}

// "raw" and an unset value both resolve to an empty name. "auto" and "view_default" come back
// unchanged, since a keyword alone does not settle them; a bitmap's colour profile does so for
// "auto" below.
TEST_F(ColorSpaceKeywordsTest, KeywordsResolveToRoles) {
  EXPECT_EQ(manager.ResolveColorSpaceKeyword(""), "");
  EXPECT_EQ(manager.ResolveColorSpaceKeyword("raw"), "");
  EXPECT_EQ(manager.ResolveColorSpaceKeyword("sRGB"), "sRGB");
  EXPECT_EQ(manager.ResolveColorSpaceKeyword("linear sRGB"), kSceneLinearRec709);
  EXPECT_EQ(manager.ResolveColorSpaceKeyword("linear"), kSceneLinearRec709);
  EXPECT_EQ(manager.ResolveColorSpaceKeyword("auto"), "auto");
  EXPECT_EQ(manager.ResolveColorSpaceKeyword("view_default"), "view_default");
  EXPECT_EQ(manager.ResolveColorSpaceKeyword("ACEScg"), "ACEScg");

  BaseBitmap* bitmap = BaseBitmap::Alloc();
  bitmap->Init(2, 2);
  bitmap->SetColorProfile(ColorProfile::GetDefaultSRGB());
  EXPECT_EQ(manager.ResolveBitmapColorSpace("auto", bitmap), "sRGB");
  bitmap->SetColorProfile(ColorProfile::GetDefaultLinearRGB());
  EXPECT_EQ(manager.ResolveBitmapColorSpace("auto", bitmap), kSceneLinearRec709);
  // Without a bitmap there is no profile to go by, and "auto" gives an empty name.
  EXPECT_EQ(manager.ResolveBitmapColorSpace("auto", nullptr), "");
  EXPECT_EQ(manager.ResolveBitmapColorSpace("raw", bitmap), "");
  BaseBitmap::Free(bitmap);
}

TEST_F(ColorSpaceKeywordsTest, AutoTexturesFollowTheirPixelFormat) {
  TempFolderTree folders;
  const std::string root = folders.AddFolder("textures");
  // Saves a small bitmap and returns its path. Both EXR files start from the same 96-bit bitmap,
  // so saveBits alone makes one hold 32-bit floats and the other halves.
  auto save = [&](const char* name, Int32 format, Int32 depth, Int32 saveBits) {
    BaseBitmap* bitmap = BaseBitmap::Alloc();
    bitmap->Init(4, 4, depth);
    const std::string path = root + "/" + name;
    EXPECT_EQ(bitmap->Save(Filename(path.c_str()), format, nullptr, saveBits), IMAGERESULT_OK) << name;
    BaseBitmap::Free(bitmap);
    return path;
  };
  const std::string floats = save("float.exr", FILTER_EXR, 96, SAVEBIT_32BITCHANNELS);
  const std::string halves = save("half.exr", FILTER_EXR, 96, SAVEBIT_NONE);
  const std::string bytes = save("bytes.png", FILTER_PNG, 24, SAVEBIT_NONE);
  BeginRendererSession(0, true, true, nullptr);
  EXPECT_EQ(manager.ResolveTextureColorSpace("auto", floats), kSceneLinearRec709);
  EXPECT_EQ(manager.ResolveTextureColorSpace("auto", bytes), "sRGB");
  EXPECT_EQ(manager.ResolveTextureColorSpace("auto", halves), "sRGB");  // only 32-bit floats are linear
  // A file that cannot be read falls back to "sRGB", whereas an empty path leaves the keyword
  // unresolved.
  EXPECT_EQ(manager.ResolveTextureColorSpace("auto", root + "/missing.exr"), "sRGB");
  EXPECT_EQ(manager.ResolveTextureColorSpace("auto", ""), "auto");
  EXPECT_EQ(manager.ResolveTextureColorSpace("linear", floats), kSceneLinearRec709);
  // The checks above are EXPECTs, which do not leave the function, so the session is closed even
  // when one fails.
  EndRendererSession();
}

// A label is the setting, followed in brackets by the space it resolves to where the two differ.
// The blocks build on each other: the manager kind set in one stays in force for the next.
TEST_F(ColorSpaceKeywordsTest, Labels) {
  EXPECT_EQ(Label(manager, ""), "");
  EXPECT_EQ(Label(manager, "view_default"), "scene (ACES 1.0 SDR-video (sRGB))");
  EXPECT_EQ(Label(manager, "auto"), "auto");
  EXPECT_EQ(Label(manager, "raw"), "raw");
  EXPECT_EQ(Label(manager, "sRGB"), "sRGB");  // the narrow space is "sRGB" itself
  EXPECT_EQ(Label(manager, "linear sRGB"), "linear sRGB (scene-linear Rec.709-sRGB)");
  EXPECT_EQ(Label(manager, "linear"), "linear (scene-linear Rec.709-sRGB)");
  EXPECT_EQ(Label(manager, "ACEScg"), "ACEScg");
  EXPECT_EQ(Label(manager, "gone"), "<<< missing: gone >>>");
  EXPECT_EQ(Label(manager, "gone", false), "gone");
  EXPECT_EQ(StringToStdString(ColorSpaceLabelFromId(manager, kColorSpaceLinearSrgbId, true)),
            "linear sRGB (scene-linear Rec.709-sRGB)");

  // With the built-in manager, and with the C4D one while the document's colour management is 0,
  // both linear keywords share the plain label "linear".
  SetKind(EntryIds::kColorManagerBuiltin);
  EXPECT_EQ(Label(manager, "linear sRGB"), "linear");
  EXPECT_EQ(Label(manager, "linear"), "linear");
  EXPECT_EQ(Label(manager, "view_default"), "scene (sRGB)");
  SetKind(EntryIds::kColorManagerC4d);
  DocumentColorSettings().SetInt32(DOCUMENT_COLOR_MANAGEMENT, 0);
  EXPECT_EQ(Label(manager, "linear sRGB"), "linear");

  EXPECT_EQ(ColorRoleKeyword(0), "linear");
  EXPECT_EQ(ColorRoleKeyword(1), "linear sRGB");
  EXPECT_EQ(ColorRoleKeyword(2), "sRGB");
  EXPECT_EQ(ColorRoleKeyword(3), "view");
  EXPECT_EQ(ColorRoleKeyword(4), "");
}

// The upgrade rewrites the stored string in place. "linear" counts as a legacy name here although
// it is also a current keyword, while names outside the table, such as "ACEScg", and empty strings
// stay as they are.
TEST_F(ColorSpaceKeywordsTest, LegacyNamesAreUpgraded) {
  constexpr Int32 kParameter = 10001;
  struct Row {
    const char* stored;
    const char* upgraded;
  };
  const Row rows[] = {
      {"<disabled>", "raw"},           {"linear", "linear sRGB"},
      {"Utility - sRGB - Texture", "sRGB"}, {"srgb_texture", "sRGB"},
      {"Utility - Linear - sRGB", "linear sRGB"}, {"scene-linear Rec.709-sRGB", "linear sRGB"},
      {"ACEScg", "ACEScg"},             {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    settings->SetString(kParameter, String(row.stored));
    UpgradeLegacyColorSpace(videoPost, kParameter);
    EXPECT_EQ(StringToStdString(settings->GetString(kParameter)), row.upgraded);
  }
  // Missing differs from empty: the type must still be DA_NIL afterwards, not an empty string.
  settings->RemoveData(kParameter);
  UpgradeLegacyColorSpace(videoPost, kParameter);
  EXPECT_EQ(settings->GetType(kParameter), DA_NIL);  // nothing written for a missing value
  // A null video post must be accepted; returning without a crash is the whole check.
  UpgradeLegacyColorSpace(nullptr, kParameter);
}

}  // namespace

}  // namespace color_space_keywords_test
