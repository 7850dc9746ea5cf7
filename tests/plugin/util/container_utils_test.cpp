/*
 * Checks helpers that read and edit host containers, along with path, number, render setting and
 * rectangle helpers. Most tests fill a fresh container by numeric id, call one helper and read the
 * same ids back, so a case seldom depends on an earlier one. Where a step does build on the
 * previous state, as in the lock tests, the order of the calls matters. Searches return pointers
 * to entries inside the searched menu, and the tests compare those addresses with the entries
 * themselves.
 */
#include <gtest/gtest.h>

#include "c4d_basecontainer.h"
#include "plugin/util/ContainerUtils.h"
#include "plugin/util/RenderSettingsQueries.h"

namespace {

// The title sits under id 4, where the menu searches look for it; without that entry a sub-menu
// cannot be found by name.
BaseContainer SubMenu(const char* title) {
  BaseContainer menu;
  menu.SetString(4, String(title));
  return menu;
}

}  // namespace

TEST(ContainerUtils, MapParameterDataType) {
  // Several description types share one value type: 131 and 12 give 130, 3 and 1035785 give 23.
  // Others, such as 22 and 1038804, map to themselves.
  const std::pair<Int32, Int32> cases[] = {{131, 130}, {3, 23}, {1035785, 23}, {12, 130}, {1000000, 400006000},
                                           {400006001, 400006001}, {1038804, 1038804}, {22, 22}, {133, 400006000}};
  for (const auto& [description, value] : cases) EXPECT_EQ(MapParameterDataType(description), value) << description;
}

TEST(ContainerUtils, LockedVectorFollowsTheChangedComponent) {
  constexpr Int32 V = 10, L = 11;
  struct Case {
    Vector in, out;
  };
  // The component that differs from the other two is taken as the edited one and copied to all
  // three: in (1, 1, 5) that is 5.
  const Case cases[] = {{{1, 1, 5}, {5, 5, 5}}, {{7, 1, 1}, {7, 7, 7}}, {{1, 4, 1}, {4, 4, 4}}};
  for (const Case& c : cases) {
    BaseContainer data;
    data.SetBool(L, true);
    data.SetVector(V, c.in);
    SyncLockedVector(data, V, V, L);
    EXPECT_EQ(data.GetVector(V), c.out);
  }
  BaseContainer data;
  data.SetVector(V, Vector(2, 3, 4));
  SyncLockedVector(data, V, V, L);  // lock off: nothing changes
  EXPECT_EQ(data.GetVector(V), Vector(2, 3, 4));
  data.SetBool(L, true);
  // Here the changed id is the lock itself. No component of (2, 3, 4) stands out as edited, so x
  // fills the vector.
  SyncLockedVector(data, L, V, L);
  EXPECT_EQ(data.GetVector(V), Vector(2, 2, 2));
}

TEST(ContainerUtils, LockedFloatPair) {
  constexpr Int32 A = 1, B = 2, L = 3;
  BaseContainer data;
  data.SetFloat(A, 1.0);
  data.SetFloat(B, 2.0);
  // The second argument is the id that changed. With the lock off, B's 2.0 must not reach A.
  SyncLockedFloatPair(data, B, A, B, L);
  EXPECT_EQ(data.GetFloat(A), 1.0);
  data.SetBool(L, true);
  SyncLockedFloatPair(data, B, A, B, L);
  EXPECT_EQ(data.GetFloat(A), 2.0);
  data.SetFloat(A, 5.0);
  SyncLockedFloatPair(data, A, A, B, L);
  EXPECT_EQ(data.GetFloat(B), 5.0);
  data.SetFloat(A, 6.0);
  // Switching the lock on counts as a change of neither value; A then wins and B becomes 6.
  SyncLockedFloatPair(data, L, A, B, L);
  EXPECT_EQ(data.GetFloat(B), 6.0);
}

TEST(ContainerUtils, GraphLayoutDefaultsAndBounds) {
  BaseContainer data;
  EnsureGraphNodeLayout(data, 50.0f, 30.0f);
  const BaseContainer* layout = data.GetContainerInstance(1001)->GetContainerInstance(1000);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->GetFloat(104), 1.0);
  EXPECT_EQ(layout->GetInt32(105), 1);
  EXPECT_EQ(layout->GetFloat(108), 50.0);
  // The first size argument, 50, lands under 108; the second, 30, under both 111 and 117.
  EXPECT_EQ(layout->GetFloat(111), 30.0);
  EXPECT_EQ(layout->GetFloat(117), 30.0);
  EXPECT_EQ(layout->GetInt32(119), 1);
  EnsureGraphNodeLayout(data, 99.0f, 99.0f);  // an existing layout stays
  EXPECT_EQ(data.GetContainerInstance(1001)->GetContainerInstance(1000)->GetFloat(108), 50.0);
}

TEST(ContainerUtils, MenuSearches) {
  BaseContainer menu;
  menu.InsData(1, GeData(String("IDM_NEW")));
  menu.InsData(2, GeData(SubMenu("A")));
  menu.InsData(3, GeData(String("IDM_PLUGINS")));
  menu.InsData(4, GeData(SubMenu("K")));
  menu.InsData(5, GeData(String("IDM_X")));
  BaseContainer outer = SubMenu("T");
  outer.InsData(7, GeData(SubMenu("IDS_EDITOR_PLUGINS")));
  menu.InsData(6, GeData(outer));

  // Entry ids start at 1 but GetIndexData counts from 0, so index 2 is the entry with id 3.
  EXPECT_EQ(FindStringEntry(menu, "IDM_PLUGINS"), menu.GetIndexData(2));
  EXPECT_EQ(FindStringEntry(menu, "nothing"), nullptr);
  // Nothing precedes the first entry, so a match there gives null just as a failed search does.
  EXPECT_EQ(FindEntryBeforeString(menu, "IDM_NEW"), nullptr);
  EXPECT_EQ(FindEntryBeforeString(menu, "IDM_PLUGINS"), menu.GetIndexData(1));  // a sub-menu entry
  // The result is the entry to insert after, the one just before the first sub-menu whose title
  // sorts later. "M" falls before "T" at index 5, which gives the string entry at index 4; "Z"
  // sorts after all titles and gives the last entry.
  EXPECT_EQ(FindSubMenuInsertPosition(&menu, String("M")), menu.GetIndexData(4));
  EXPECT_EQ(FindSubMenuInsertPosition(&menu, String("Z")), menu.GetIndexData(5));
  EXPECT_EQ(FindSubMenuInsertPosition(&menu, String("0")), menu.GetIndexData(0));
  BaseContainer subFirst;
  subFirst.InsData(1, GeData(SubMenu("B")));
  // A null result also arises when the new menu belongs at the very front, since no entry comes
  // before "B".
  EXPECT_EQ(FindSubMenuInsertPosition(&subFirst, String("A")), nullptr);
  EXPECT_EQ(FindSubMenuInsertPosition(&subFirst, String("C")), subFirst.GetIndexData(0));
  EXPECT_EQ(FindSubMenuInsertPosition(static_cast<const BaseContainer*>(nullptr), String("C")), nullptr);
  // The plain search looks at direct children only; this title lies inside "T", so the deep
  // variant is needed.
  EXPECT_EQ(FindSubMenu(&menu, "IDS_EDITOR_PLUGINS"), nullptr);
  BaseContainer* deep = FindSubMenuDeep(&menu, "IDS_EDITOR_PLUGINS");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->GetString(4), String("IDS_EDITOR_PLUGINS"));
  EXPECT_EQ(FindSubMenu(&menu, "K"), menu.GetIndexData(3)->GetContainer());
  EXPECT_EQ(FindSubMenuEntry(static_cast<const BaseContainer*>(nullptr), "K"), nullptr);

  // A sub-menu without a title never matches but is still searched.
  BaseContainer untitled;
  untitled.InsData(1, GeData(SubMenu("inner")));
  BaseContainer top;
  top.InsData(1, GeData(untitled));
  EXPECT_EQ(FindSubMenuEntry(&top, ""), nullptr);
  EXPECT_NE(FindSubMenuDeep(&top, "inner"), nullptr);
}

TEST(ContainerUtils, StringsInContainers) {
  BaseContainer inner;
  inner.SetString(1, String("skipped"));
  inner.SetString(9, String("found"));
  BaseContainer data;
  data.SetContainer(1, inner);  // entry 1 is never searched
  data.SetContainer(2, inner);
  EXPECT_EQ(FindStringInContainer(data, 9), String("found"));
  data.SetString(9, String());
  EXPECT_EQ(FindStringInContainer(data, 9), String());  // present at the top: no deeper search
  EXPECT_EQ(FindStringInContainer(BaseContainer(), 9), String());

  const std::map<std::string, std::string> tokens{{"$A", "x$B"}, {"$B", "y"}, {"", "never"}};
  // Tokens are replaced one after another in the map's key order, so the "$B" brought in by "$A"
  // is replaced as well: "$A and $B", "x$B and $B", "xy and y". The empty key is skipped.
  EXPECT_EQ(ReplaceTokensInString(String("$A and $B"), tokens), String("xy and y"));
  EXPECT_EQ(ReplaceTokensInString(String(), tokens), String());
}

TEST(ContainerUtils, FileNamesAndFolders) {
  EXPECT_TRUE(FilenameFromCString(nullptr).IsEmpty());
  EXPECT_EQ(FilenameFromCString("/a/b.png"), Filename("/a/b.png"));
  EXPECT_TRUE(IsSameOrInsideFolder(Filename("/a"), Filename("/a/b/c.png")));
  EXPECT_TRUE(IsSameOrInsideFolder(Filename("/a/b"), Filename("/a/b")));
  // A shared text prefix is not enough: "/a/bc" begins with "/a/b" but is a different folder.
  EXPECT_FALSE(IsSameOrInsideFolder(Filename("/a/b"), Filename("/a/bc/d.png")));
  EXPECT_FALSE(IsSameOrInsideFolder(Filename(), Filename("/a")));
  EXPECT_FALSE(IsSameOrInsideFolder(Filename("x"), Filename("/a/b")));
}

TEST(ContainerUtils, NumberParsers) {
  Int32 i = 7;
  EXPECT_FALSE(ParseStdStringInt("", i));
  // A failed parse of empty text still writes the output, replacing the earlier 7 with 0.
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(ParseStdStringInt("-42", i));
  EXPECT_EQ(i, -42);
  // The whole text has to be a number, and it has to fit: 99999999999 exceeds the Int32 maximum of
  // 2147483647 but parses as Int64 below.
  EXPECT_FALSE(ParseStdStringInt("4x", i));
  EXPECT_FALSE(ParseStdStringInt("99999999999", i));
  Int64 l = 0;
  EXPECT_TRUE(ParseStdStringInt64("99999999999", l));
  EXPECT_EQ(l, 99999999999);
  UInt64 u = 0;
  EXPECT_TRUE(ParseStdStringUInt64("18446744073709551615", u));
  EXPECT_EQ(u, 18446744073709551615ull);
  Float f = 0;
  EXPECT_TRUE(ParseStdStringFloat("2.5", f));
  EXPECT_EQ(f, 2.5);
  Float32 f32 = 0;
  EXPECT_TRUE(ParseStdStringFloat32("0.1", f32));
  EXPECT_EQ(f32, 0.1f);
}

TEST(RenderSettingsQueries, GpuAndProgressiveTests) {
  EXPECT_FALSE(IsGpuRenderDevice(nullptr));
  EXPECT_FALSE(UsesGpuRendering(nullptr));
  BaseContainer settings;
  EXPECT_FALSE(IsGpuRenderDevice(&settings));
  settings.SetInt32(kRenderDeviceId, 2);
  EXPECT_FALSE(IsGpuRenderDevice(&settings));
  settings.SetInt32(kRenderDeviceId, 1);
  EXPECT_TRUE(IsGpuRenderDevice(&settings));
  settings.SetInt32(kRenderDeviceId, 0);
  settings.SetBool(kEnableProgressiveRenderId, true);
  EXPECT_FALSE(IsGpuRenderDevice(&settings));
  // UsesGpuRendering is the wider test: device 0 is no GPU, yet the progressive switch alone makes
  // it true.
  EXPECT_TRUE(UsesGpuRendering(&settings));
}

TEST(RenderSettingsQueries, NoDevicesOnThisMachine) {
  // This holds only where no GPU is listed, so the test depends on the machine that runs it.
  EXPECT_TRUE(GpuDeviceList::Get().GetDevices().empty());
  EXPECT_EQ(GpuDeviceList::Get().Find(0), nullptr);
  EXPECT_EQ(&GpuDeviceList::Get(), &GpuDeviceList::Get());
}

TEST(RenderSettingsQueries, LegacyVisibility) {
  constexpr Int32 glossy = 772462701, diffuse = 13484178, refractions = 1651046956;
  constexpr Int32 diffuseReflect = 807668489, diffuseTransmit = 2129293276, specularReflect = 281931664,
                  specularTransmit = 532226595;
  BaseContainer data;
  data.SetBool(glossy, true);
  ConvertLegacyVisibilityParams(data);
  EXPECT_TRUE(data.GetBool(specularReflect));
  // The default of true tells a stored false from an absent entry: the conversion has to write the
  // false values too.
  EXPECT_FALSE(data.GetBool(diffuseReflect, true));
  EXPECT_FALSE(data.GetBool(diffuseTransmit, true));
  EXPECT_FALSE(data.GetBool(specularTransmit, true));
  EXPECT_TRUE(data.GetBool(glossy));  // legacy entries stay

  BaseContainer other;
  other.SetBool(diffuse, true);
  other.SetBool(refractions, true);
  other.SetBool(specularReflect, true);
  ConvertLegacyVisibilityParams(other);
  EXPECT_TRUE(other.GetBool(diffuseReflect));
  EXPECT_TRUE(other.GetBool(diffuseTransmit));
  EXPECT_TRUE(other.GetBool(specularTransmit));
  // The earlier true is overwritten with false because the legacy glossy entry is not set.
  EXPECT_FALSE(other.GetBool(specularReflect, true));
}

TEST(RenderSettingsQueries, PixelRects) {
  PixelRect empty;
  EXPECT_TRUE(empty.IsEmpty());
  PixelRect result;
  // An empty operand adds nothing to a union, so the result is the other rectangle and not one
  // stretched to the origin.
  PixelRect::Union(result, empty, PixelRect{10, 20, 30, 40});
  EXPECT_EQ(result.x0, 10);
  EXPECT_EQ(result.y0, 20);
  EXPECT_EQ(result.x1, 30);
  EXPECT_EQ(result.y1, 40);
  EXPECT_FALSE(result.IsEmpty());
  // x1 and y1 are exclusive, so equal x edges enclose no pixel even though the height is 4.
  EXPECT_TRUE((PixelRect{5, 5, 5, 9}).IsEmpty());
  PixelRect::Intersect(result, PixelRect{0, 0, 10, 10}, PixelRect{5, 5, 20, 20});
  EXPECT_EQ(result.x0, 5);
  EXPECT_EQ(result.x1, 10);
  PixelRect::Intersect(result, PixelRect{0, 0, 1, 1}, PixelRect{5, 5, 20, 20});
  EXPECT_TRUE(result.IsEmpty());
  result.SetEmpty();
  // The upper edge of a cleared rectangle lies near the Int32 minimum, so taking the maximum with
  // an ordinary edge yields that edge.
  EXPECT_EQ(result.x1, -2147483647);
}
