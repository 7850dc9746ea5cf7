// Menu and string searches in host containers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "c4d_basecontainer.h"
#include "plugin/util/host/ContainerSearch.h"
#include "plugin/util/host/HostTexts.h"

namespace container_search_test {  // this file's helpers and tests, apart from its neighbours'

namespace {

// A menu keeps its title as the string under id 4, which is where the searches look for it.
BaseContainer SubMenu(const char* title) {
  BaseContainer menu;
  menu.SetString(4, String(title));
  return menu;
}

}  // namespace

// Ids 1 to 6 sit at indices 0 to 5, and the expected results are given by index. The sub-menus A,
// K and T stand at indices 1, 3 and 5 with plain string entries between them.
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

  EXPECT_EQ(FindStringEntry(menu, "IDM_PLUGINS"), menu.GetIndexData(2));
  EXPECT_EQ(FindStringEntry(menu, "nothing"), nullptr);
  EXPECT_EQ(FindEntryBeforeString(menu, "IDM_NEW"), nullptr);
  EXPECT_EQ(FindEntryBeforeString(menu, "IDM_PLUGINS"), menu.GetIndexData(1));  // a sub-menu entry
  // The result is the entry after which a new sub-menu belongs to keep titles in alphabetical
  // order. M sorts before T, so it is the entry just ahead of T, at index 4; Z follows everything
  // and gets the last entry.
  EXPECT_EQ(FindSubMenuInsertPosition(&menu, String("M")), menu.GetIndexData(4));
  EXPECT_EQ(FindSubMenuInsertPosition(&menu, String("Z")), menu.GetIndexData(5));
  EXPECT_EQ(FindSubMenuInsertPosition(&menu, String("0")), menu.GetIndexData(0));
  BaseContainer subFirst;
  subFirst.InsData(1, GeData(SubMenu("B")));
  // A sorts before B, which is the first entry, so there is nothing to insert after and the result
  // is null.
  EXPECT_EQ(FindSubMenuInsertPosition(&subFirst, String("A")), nullptr);
  EXPECT_EQ(FindSubMenuInsertPosition(&subFirst, String("C")), subFirst.GetIndexData(0));
  EXPECT_EQ(FindSubMenuInsertPosition(static_cast<const BaseContainer*>(nullptr), String("C")), nullptr);
  // The plain search looks at direct entries only; the wanted menu lies inside T, where only the
  // deep search reaches it.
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
  // Tokens are replaced one after another in map order, so text put in by one is seen by the next:
  // "$A and $B" becomes "x$B and $B", then "xy and y". The empty token is skipped.
  EXPECT_EQ(ReplaceTokensInString(String("$A and $B"), tokens), String("xy and y"));
  EXPECT_EQ(ReplaceTokensInString(String(), tokens), String());
}

}  // namespace container_search_test
