/*
 * Builds the toolbar's item table, looks items up in it and breaks it into rows. The lookups and
 * the layout work on whatever table the caller passes, so a changed shown flag takes effect at the
 * next LayoutIprToolbarRows call. The rows hold indices into that table and fit it only while its
 * order stays the same.
 */
#include "plugin/iprwindow/IprToolbarItems.h"
#include "plugin/iprwindow/IprIsolationIds.h"
#include "plugin/iprwindow/IprWindowGadgetIds.h"

IprToolbarItems MakeIprToolbarItems() {
  return {
      {1001, "start button", 0, true},
      {1002, "pause button", 1083, false},
      {1174, "render button", 1175, true},
      {0, "", 0, true},
      {1027, "resolution", 1084, true},
      {0, "", 0, true},
      {1080, "zoom", 1088, true},
      {0, "", 0, true},
      {1159, "imager (post-processing) button", 1160, true},
      {1058, "display settings button", 1089, true},
      {1034, "debug button", 1090, true},
      {kIprIsolateEnabled, "isolate selected button", 1106, true},
      {1012, "render region button", 1091, true},
      {1035, "motion blur button", 1093, false},
      {1136, "auto Tx button", 1137, false},
      {0, "", 0, true},
      {1081, "AOV list", 1094, true},
      {1082, "camera list", 1095, true},
      {IprGadgets::kColourSpaceList, "color space list", 1040, true},
      {1102, "channel selector", 1100, false},
      {0, "", 0, true},
      {1079, "reload textures button", 1096, false},
      {1011, "snapshot button", 1097, true},
      {1172, "copy button", 1173, false},
  };
}

const IprToolbarItem& FindToolbarItem(const IprToolbarItems& items, Int32 gadgetId) {
  for (const IprToolbarItem& item : items)
    if (item.gadgetId == gadgetId) return item;
  static const IprToolbarItem empty{};
  return empty;
}

IprToolbarItem* FindToolbarItemByMenuId(IprToolbarItems& items, Int32 menuId) {
  // Separators carry menu id 0, so without this check a 0 would return the first of them.
  if (menuId == 0) return nullptr;
  for (IprToolbarItem& item : items)
    if (item.menuId == menuId) return &item;
  return nullptr;
}

IprToolbarRows LayoutIprToolbarRows(const IprToolbarItems& items, Int32 available,
                                    const std::function<Int32(Int32 gadgetId)>& gadgetWidth, Int32 arrowWidth) {
  IprToolbarRows rows;
  const Int32 count = static_cast<Int32>(items.size());
  // Stays 0 when no item is shown; all widths are then 0 as well.
  Int32 last = 0;
  for (Int32 i = 0; i < count; ++i)
    if (items[i].shown) last = i;

  std::vector<Int32> row;
  Int32 sum = 0;
  for (Int32 i = 0; i < count; ++i) {
    const IprToolbarItem& item = items[i];
    Int32 width = 0;
    if (item.shown) {
      if (item.IsSeparator()) {
        width = 4;
      } else {
        const Int32 gadget = gadgetWidth ? gadgetWidth(item.gadgetId) : 0;
        // An unknown width stays 0 instead of growing to 2.
        width = gadget != 0 ? gadget + 2 : 0;
      }
    }
    // The arrow group vanishes when everything fits one row, so from the last shown item on
    // an item may use the arrow's room instead of opening a new row.
    const bool overruns = sum + width >= available;
    // With available 100, arrowWidth 20 and sum 90, an item of width 12 overruns at 102. As the
    // last shown item it stays in the row, since 102 is below 120; an earlier item opens a new
    // row.
    const bool fitsWithoutArrow = i >= last && sum + width < available + arrowWidth;
    if (available != 0 && overruns && !fitsWithoutArrow) {
      rows.push_back(row);
      row.clear();
      sum = 0;
    }
    row.push_back(i);
    sum += width;
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}
