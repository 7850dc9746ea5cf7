// The light manager's model: the tree of light groups and their lights built from the
// active document, the mute and solo rules, the group operations and the attribute edits
// of the grid. The window (OstrelLightManagerDialog) owns one model and is its view.
//
// A light's group is its String 9011 (on a host light's OstrelTag, on a renderer light or
// sky, on a mesh light's tag); empty is "default". Group records (with their mute and solo)
// live in the document through LightGroupTable. Light rows take mute and solo from their
// objects' render modes at every build: muting and soloing lights works through render
// modes alone. The mode (0 none, 1 solo, 2 mute) is mirrored into the document's plug-in
// settings entry 1002.
//
// Group changes post core message 1039255 with 1087 (a LightGroupRename), 1088 or 1089 (a
// String), each followed by 1067 (util/ids/PluginMessages.h names the codes); the message
// handler frees the payloads. Every operation
// acts on the active document and runs without one, skipping undo. Main thread only.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "c4d.h"
#include "plugin/aovs/LightManagerItem.h"
#include "plugin/registry/LightGroupTable.h"
#include "plugin/util/ids/PluginSharedIds.h"

// What the model asks of the window that shows it.
class LightManagerView {
 public:
  virtual ~LightManagerView() = default;
  // Hands a new tree to the tree view and refreshes it.
  virtual void ShowTree(TreeItem* root) = 0;
  virtual void RefreshTree() = 0;
  // Lays the attribute grid out again for the rows now shown.
  virtual void BuildGrid() = 0;
  // Focuses a row and scrolls it into view.
  virtual void ShowItem(TreeItem* item) = 0;
  // Grid column 0 of a light row.
  virtual void SetAsCamera(LightManagerItem* item) = 0;
};

enum MuteSoloMode : Int32 { kMuteSoloNone = 0, kMuteSoloSolo = 1, kMuteSoloMute = 2 };

// Grid columns (offsets within a row's ids).
enum LightGridColumn : Int32 {
  kColumnCamera = 0,
  kColumnType = 1,
  kColumnColorGroup = 2,
  kColumnColor = 3,
  kColumnTemperature = 4,
  kColumnColorSource = 5,
  kColumnIntensity = 6,
  kColumnExposure = 7,
  kColumnSamples = 8,
  kColumnCastShadows = 9,
  kColumnShadowDensity = 10,
  kColumnShadowColor = 11,
  kColumnDiffuse = 12,
  kColumnSpecular = 13,
  kColumnSss = 14,
  kColumnIndirect = 15,
  kColumnVolume = 16,
  kColumnMuteSoloGroup = 17,
  kColumnMute = 18,
  kColumnSolo = 19,
  kGridColumns = 20,
};

// Writes a light's group name where its kind keeps it (a host light's OstrelTag is made
// when missing; a mesh light without its tag is left alone).
void SetLightGroupName(BaseObject* light, const std::string& name);

class LightManagerModel {
 public:
  explicit LightManagerModel(LightManagerView* view = nullptr);
  ~LightManagerModel();
  LightManagerModel(const LightManagerModel&) = delete;
  LightManagerModel& operator=(const LightManagerModel&) = delete;

  // Frees the tree, then builds it anew from the active document; groups whose keys are
  // in closed start closed.
  void BuildTree(const std::set<void*>* closed = nullptr);
  // BuildTree keeping the closed groups and, with keepSelection, the selected rows.
  void RebuildTree(bool keepSelection);

  // A grid gadget changed: value is its new value. The edit applies to the row and every
  // selected row; ctrl is the Ctrl key at the click (mute and solo).
  void ApplyGridEdit(LightManagerItem* row, Int32 column, const GeData& value, bool ctrl);
  void ToggleMute(LightManagerItem* item, bool ctrl) { ToggleFlag(item, false, ctrl); }
  void ToggleSolo(LightManagerItem* item, bool ctrl) { ToggleFlag(item, true, ctrl); }

  // Writes the group into every light of the array (doc: undo entries, may be null).
  void AssignLightsToGroup(LightManagerItem* group, const AtomArray* atoms, BaseDocument* doc);
  // Asks for a name ("group01", ... proposed); the new group row, or null when cancelled
  // or the name is empty.
  LightManagerItem* AddLightGroup();
  void RenameItem(LightManagerItem* item, const String& name);
  // Moves the group's lights to "default" and forgets the group ("default" stays).
  void RemoveGroup(LightManagerItem* group, BaseDocument* doc);
  // index: of the group row under the root; -1 makes a new group first.
  void MoveSelectedLightsToGroup(Int32 index);
  void DeleteSelected();
  // Every light of "default" gets a group named after it.
  void CreateDefaultGroups();

  void SetMuteSoloMode(Int32 mode);
  Int32 GetMuteSoloMode() const { return mode_; }
  // Reads the mode back from the active document (0 when absent).
  void LoadMuteSoloMode();

  LightManagerItem* GetRoot() const { return root_; }
  LightGroupTable& GetTable() { return table_; }
  // The group rows under the root, in tree order.
  std::vector<LightManagerItem*> GetGroupItems() const;
  // The light rows of the whole tree, in tree order.
  std::vector<LightManagerItem*> GetLightItems() const;
  // The shown row at a position (0: the root's first child), children of closed rows
  // skipped; null when there is none.
  LightManagerItem* FindVisibleRow(Int32 row) const;
  static bool IsDefaultGroup(const LightManagerItem* item);
  static Int32 DefaultGroupId();

 private:
  LightManagerItem* MakeItem(Int32 kind, void* key, const String& name);
  void AppendLights(LightManagerItem* group, std::vector<BaseObject*> lights);
  void DeriveFlags();
  void ToggleFlag(LightManagerItem* item, bool solo, bool ctrl);
  void ClearMuteSolo();
  void PushGroupFlagsToLights();
  void ApplyMuteSoloToLights();
  void StoreGroupFlags();
  void FreeTree();

  LightManagerView* view_;
  LightGroupTable table_;
  LightManagerItem* root_ = nullptr;
  Int32 mode_ = kMuteSoloNone;
};
