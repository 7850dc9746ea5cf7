// The AOV-list GUI (1038980): what the AOV-list parameter shows in a description and what
// the "Setup AOVs" window embeds. Three trees: the document's drivers, the AOVs on the
// selected drivers ("active") and the AOVs that can still be added ("available", grouped by
// the shaders that declare them). It edits only the driver and AOV objects, keeps nothing
// beyond its tree rows, makes a display driver while open when the document has none and
// tidies drivers left without AOVs when it closes.
#pragma once
#include <set>
#include <vector>

#include "c4d.h"
#include "plugin/datatypes/OstrelAOVListDataTypeClass.h"
#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/util/host/TreeItem.h"

class LightGroupsGui;
class TreeViewCustomGui;

// Settings of the GUI, read once when it is made.
enum : Int32 {
  AOVLIST_DRIVER = 1000,             // link: the one driver shown (none: every driver)
  AOVLIST_SHOW_DRIVERS = 1001,       // Bool, default on: the driver tree and its group
  AOVLIST_SHOW_CLOSE_BUTTON = 1002,  // Bool, default off
  AOVLIST_DISPLAY_DRIVER = 1003,     // Bool, default on: the GUI manages the display driver
};

// Gadgets of the GUI's dialog resource.
enum : Int32 {
  AOVLIST_GROUP = 1000,
  AOVLIST_DRIVER_TREE = 1001,
  AOVLIST_AVAILABLE_TREE = 1003,
  AOVLIST_CLOSE = 1004,
  AOVLIST_NEW_CUSTOM_AOV = 1005,
  AOVLIST_ADD_DRIVER = 1006,
  AOVLIST_ACTIVE_TREE = 1007,
  AOVLIST_CLEAR_AVAILABLE_FILTER = 1010,
  AOVLIST_AVAILABLE_FILTER = 1011,
  AOVLIST_CLEAR_ACTIVE_FILTER = 1012,
  AOVLIST_ACTIVE_FILTER = 1013,
  AOVLIST_DRIVER_GROUP = 1014,
  AOVLIST_SECTION_FIRST = 1015,
  AOVLIST_SECTION_LAST = 1018,
  AOVLIST_SECTION_CONTENT = 1019,
  AOVLIST_LIGHT_MANAGER = 1020,
  AOVLIST_EXPAND = 1021,
  AOVLIST_COLLAPSE = 1022,
  AOVLIST_LIGHT_GROUPS = 1023,      // the light-groups GUI of the selected AOVs (setting 203)
  AOVLIST_IMAGE_LAYER = 1024,       // check box: setting 201 of the selected AOVs
  AOVLIST_ALL_LIGHT_GROUPS = 1025,  // check box: setting 202 of the selected AOVs
  AOVLIST_PRESETS = 1026,           // button: the AOV preset menu
  AOVLIST_LIGHT_GROUPS_PLACE = 1027,  // the group that receives the light-groups GUI
};

// A driver row: the driver object and its label, "<name> (<driver entry>)".
struct DriverTreeItem : TreeItem {
  String label;
  BaseObject* Driver() const { return static_cast<BaseObject*>(object); }
};

// An AOV row: object holds the AOV id, name the registry entry's name.
struct AovTreeItem : TreeItem {
  enum : Int32 { kAov = 0, kGroup = 1 };
  Int32 kind = kAov;
  bool active = false;   // in the active tree (and its root)
  bool partial = false;  // on only some of the selected drivers
  String label;
  Int32 AovId() const { return static_cast<Int32>(reinterpret_cast<Int>(object)); }
};

class iOstrelAOVListCustomGui : public BaseCustomGui, public GeDialog {
public:
  iOstrelAOVListCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);
  ~iOstrelAOVListCustomGui() override;

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  void BuildDriverTree();
  void BuildAovTrees(bool keepActiveSelection, bool keepAvailableSelection);
  // The drivers of the selected driver rows, in document order.
  std::vector<BaseObject*> CollectSelectedDrivers() const;
  // The drivers listed in the driver tree (all of the document, or the linked one).
  std::vector<BaseObject*> CollectDrivers() const;
  // Adds (activate) or removes the AOVs of the rows on the selected drivers in one undo
  // step, then rebuilds the trees keeping the selection of the tree the rows came from.
  void ActivateAovs(const std::vector<AovTreeItem*>& rows);
  void DeactivateAovs(const std::vector<AovTreeItem*>& rows);
  void DeleteDrivers(const std::vector<BaseObject*>& drivers);
  void DeleteAllDrivers();
  void RefreshAll();
  // The AOV settings section: shows the settings of the selected AOVs that have an
  // expression, and writes a changed gadget (1023, 1024 or 1025) into them. Both need the
  // light-groups GUI and do nothing without it.
  void UpdateAovSettings();
  void ApplyAovSettings(Int32 gadget);
  // The AOV objects under the selected drivers whose AOV is selected in the active tree.
  std::vector<BaseObject*> CollectSelectedAovObjects() const;
  LightGroupsGui* GetLightGroupsGui() const { return _lightGroups; }

  // The AOV preset menu (button 1026): load a preset into the selected drivers (one undo
  // step), save theirs as one, delete one; indices count the names the menu lists. Errors
  // are shown in message boxes; with no driver selected loading and saving do nothing.
  void ShowAovPresetMenu();
  bool LoadAovPreset(Int32 index);
  bool SaveAovPreset();
  bool DeleteAovPreset(Int32 index);

  // The document that was active when the GUI was made; null once it is gone.
  BaseDocument* GetDocument() const { return static_cast<BaseDocument*>(_doc.ForceGetLink()); }
  TreeViewCustomGui* GetDriverTree() const { return _driverTree; }
  TreeViewCustomGui* GetAvailableTree() const { return _availableTree; }
  TreeViewCustomGui* GetActiveTree() const { return _activeTree; }
  TreeItem* GetDriverRoot() const { return _driverRoot; }
  TreeItem* GetActiveRoot() const { return _activeRoot; }
  TreeItem* GetAvailableRoot() const { return _availableRoot; }

private:
  void SetAovs(const std::vector<AovTreeItem*>& rows, bool add);
  // The add-driver and custom-AOV dialogs, and what a confirmed one adds.
  void AskForDriver();
  void AskForCustomAov();
  void UpdateSectionVisibility(bool relayout);
  BaseObject* LinkedDriver() const;
  static void FreeTree(TreeItem*& root);
  // Places the light-groups GUI in the settings section when that GUI is registered.
  void AddLightGroupsGui();

  BaseLink _doc;
  BaseLink _driver;
  bool _expanded = true;
  bool _manageDisplayDriver = true;
  bool _showDrivers = true;
  bool _showCloseButton = false;
  TreeViewCustomGui* _driverTree = nullptr;
  TreeViewCustomGui* _availableTree = nullptr;
  TreeViewCustomGui* _activeTree = nullptr;
  TreeItem* _driverRoot = nullptr;
  TreeItem* _availableRoot = nullptr;
  TreeItem* _activeRoot = nullptr;
  LightGroupsGui* _lightGroups = nullptr;
};

class OstrelAOVListCustomGuiData : public OstrelCustomGuiDataOf<iOstrelAOVListCustomGui> {
public:
  Int32 GetId() override { return kOstrelAovListGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_AOVLIST"; }
};
