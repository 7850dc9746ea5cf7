// The interactive-render window's toolbar items: a fixed table, each entry the
// outermost gadget of a control (0 for a separator), the name its "View" menu entry shows
// after "Show ", the id of that entry (also the item's key in the window settings; 0 when
// the item cannot be hidden) and whether it is shown. The row layout places every item,
// hidden ones with width 0, into rows that fit the toolbar's width.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "c4d_types.h"

struct IprToolbarItem {
  Int32 gadgetId = 0;
  std::string name;
  Int32 menuId = 0;  // the show entry's id
  bool shown = true;

  bool IsSeparator() const { return gadgetId == 0; }
};

using IprToolbarItems = std::vector<IprToolbarItem>;
// Rows of item indices in table order.
using IprToolbarRows = std::vector<std::vector<Int32>>;

// The table with its default visibility.
IprToolbarItems MakeIprToolbarItems();

// The first item with that gadget id; else one shared empty item (gadget 0, no name, no
// show entry, shown) that lives until the process ends. Id 0 finds the first separator.
const IprToolbarItem& FindToolbarItem(const IprToolbarItems& items, Int32 gadgetId);
// The item whose show entry is menuId, or null.
IprToolbarItem* FindToolbarItemByMenuId(IprToolbarItems& items, Int32 menuId);

// Lays the items into rows. available is the toolbar's visible width (0: not laid out
// yet, one row); gadgetWidth answers a gadget's current width (0 when unknown);
// arrowWidth is the width of the expand-arrow group, which only exists while the toolbar
// has more than one row and so may be overrun from the last shown item on.
IprToolbarRows LayoutIprToolbarRows(const IprToolbarItems& items, Int32 available,
                                    const std::function<Int32(Int32 gadgetId)>& gadgetWidth, Int32 arrowWidth);
