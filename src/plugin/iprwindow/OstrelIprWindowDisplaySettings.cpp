// The IPR window's display settings: the master switch over the colour adjustments and the
// composition guides, the reaction to their gadgets and the display-settings popup menu.
#include <string>

#include "c4d_basecontainer.h"
#include "c4d_general.h"
#include "c4d_resource.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/display/IPRBuffer.h"
#include "plugin/display/IPRImageArea.h"

namespace {

// Carries gadget and menu choices into the display state of the image area. The gadgets hold the
// values; the read steps take them over, then the sidebar is updated and the image refreshed. A
// colour change also filters the whole current buffer again, while a guide change needs only the
// refresh. The popup menu has no path of its own for toggles: it sets the gadget and sends the
// gadget's id through Command.
constexpr Int32 kGuidesMenu = 99000;
constexpr Int32 kSettingsEntry = 99001;

// The guide enables in guide order, with their entry texts (string resource).
struct GuideRow {
  Int32 gadget;
  Int32 text;
};
// The gadget ids double as menu entry ids, so a chosen entry goes straight to GetBool, SetBool and
// Command. A row added here needs its case in GuideEnabled too, or its entry never shows a check
// mark.
constexpr GuideRow kGuideRows[] = {{1232, 100044}, {1236, 100048}, {1240, 100052}, {1244, 100056},
                                   {1248, 100060}, {1254, 100066}, {1262, 100074}, {1267, 100079}};

bool GuideEnabled(const IprGuides& guides, Int32 gadget) {
  switch (gadget) {
    case 1232: return guides.safeFrameAOn;
    case 1236: return guides.safeFrameBOn;
    case 1240: return guides.gridOn;
    case 1244: return guides.diagonalOn;
    case 1248: return guides.slantsOn;
    case 1254: return guides.sectionsOn;
    case 1262: return guides.spiralOn;
    case 1267: return guides.centerMarksOn;
    default: return false;
  }
}

String MenuText(Int32 stringId, bool checked) {
  std::string text = GeLoadString(stringId).GetUtf8();
  if (checked) text += POPUP_MARK_CHECKED;
  return String(text);
}

void RefilterWholeImage(IPRImageArea& area) {
  // Without a current buffer there is nothing to filter and the call does nothing.
  if (IPRBuffer* buffer = area.GetCurrentBuffer()) area.FilterBitmap(0, 0, buffer->width, buffer->height, true);
}

}  // namespace

void OstrelIprWindow::ToggleDisplaySettings() {
  displaySwitch = !displaySwitch;
  SetBool(kDisplaySwitch, displaySwitch);
  UpdateToolbar();
  ReadDisplayFilterGadgets();
  UpdateSidebar();
  RefilterWholeImage(*GetImageArea());
  GetImageArea()->Refresh();
  ReadGuideGadgets();
  UpdateSidebar();
  GetImageArea()->Refresh();
}

void OstrelIprWindow::OnDisplayFilterChanged() {
  ReadDisplayFilterGadgets();
  UpdateSidebar();
  RefilterWholeImage(*GetImageArea());
  GetImageArea()->Refresh();
}

void OstrelIprWindow::OnGuidesChanged() {
  ReadGuideGadgets();
  UpdateSidebar();
  GetImageArea()->Refresh();
}

void OstrelIprWindow::ShowDisplaySettingsMenu() {
  const IPRImageArea& area = *GetImageArea();
  BaseContainer menu;
  menu.InsData(kColourAdjust, GeData(MenuText(100083, displaySwitch && area.GetFilter().on)));
  BaseContainer guidesMenu;
  guidesMenu.SetString(POPUP_SUBMENU_TITLE, GeLoadString(100042));
  // A check mark needs the entry's own flag and the switches above it: with gridOn set but
  // guidesOn off, the grid entry shows unchecked.
  for (const GuideRow& row : kGuideRows)
    guidesMenu.InsData(row.gadget, GeData(MenuText(row.text, displaySwitch && area.guides.guidesOn &&
                                                                 GuideEnabled(area.guides, row.gadget))));
  menu.InsData(kGuidesMenu, GeData(guidesMenu));
  menu.InsData(0, GeData(String()));
  menu.InsData(kSettingsEntry, GeData(String("Settings")));

  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu);
  bool isToggle = chosen == kColourAdjust;
  for (const GuideRow& row : kGuideRows) isToggle = isToggle || chosen == row.gadget;
  if (isToggle) {
    if (displaySwitch) {
      Bool value = false;
      GetBool(chosen, value);
      SetBool(chosen, !value);
    } else {
      // Switching on from the menu shows only the chosen item.
      displaySwitch = true;
      SetBool(kDisplaySwitch, true);
      UpdateToolbar();
      // Everything is cleared before the chosen gadget is set, as the loop would otherwise clear a
      // chosen guide again: for 1240 all eight guides go off, then 1240 alone goes on.
      SetBool(kColourAdjust, false);
      ReadDisplayFilterGadgets();
      for (const GuideRow& row : kGuideRows) SetBool(row.gadget, false);
      ReadGuideGadgets();
      SetBool(chosen, true);
    }
    // Setting a gadget from code sends no command, so it is sent here.
    Command(chosen, BaseContainer(chosen));
    EventAdd();
  } else if (chosen == kSettingsEntry) {
    ShowSidebarPage(kDisplayFilterPage);
    EventAdd();
  } else if (chosen > 0) {
    EventAdd();
  }
}
