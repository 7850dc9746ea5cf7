// The node-graph editor window: a graph-view network (a node master owned by a plug-in
// element) shown in a graph area between a node list and an attributes panel. Concrete
// editors (one per kind of network) give the editor id, title and a few hooks; this class
// follows the active document, keeps the window settings, offers the Edit, View and Help
// menus, copy, paste and delete, and tracks every change the user makes in the graph area
// (it compares the network with the snapshot of the previous change), bypassing deleted
// nodes, compacting ports and telling the owner (request 1013).
//
// Ownership: the shapes and the node GUI are the editor's (freed through the graph-view
// world); the copy buffer's clones are freed through the host. The owner is held by link,
// so the editor finds it again when the user comes back to its document. Main thread only.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "c4d.h"
#include "plugin/dialog/NodeTreeEntry.h"
#include "plugin/shader/OstrelGvConnection.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"

class GvNode;
class GvNodeGUI;
class GvNodeMaster;
class GvShape;
class DescriptionCustomGui;
class OstrelNodeTreeGui;

// Gadgets of the editor window.
enum : Int32 {
  NODE_EDITOR_OUTER_GROUP = 1000,
  NODE_EDITOR_NODE_TREE = 1001,
  NODE_EDITOR_GRAPH_AREA = 1002,
  NODE_EDITOR_ATTRIBUTES = 1004,
  NODE_EDITOR_EMPTY_GROUP = 1006,
  NODE_EDITOR_EMPTY_TEXT = 1007,
  NODE_EDITOR_COLUMNS = 1008,
  NODE_EDITOR_ATTRIBUTES_COLUMN = 1012,
  NODE_EDITOR_NODE_LIST_COLUMN = 1013,
  NODE_EDITOR_GRAPH_COLUMN = 1014,
};

// Menu commands of the editor window.
enum : Int32 {
  NODE_EDITOR_MENU_AUTO_OPTIMIZE = 2000,
  NODE_EDITOR_MENU_INFO = 2001,
  NODE_EDITOR_MENU_USER_GUIDE = 2002,
  NODE_EDITOR_MENU_AUTO_CONNECT = 2003,
  NODE_EDITOR_MENU_SHOW_ATTRIBUTES = 2008,
  NODE_EDITOR_MENU_SHOW_NODE_LIST = 2009,
  NODE_EDITOR_MENU_ALIGN = 4001,
  NODE_EDITOR_MENU_OPTIMIZE = 4002,
};

// Window settings in the plug-in settings container of the editor id.
enum : Int32 {
  NODE_EDITOR_SETTING_VERSION = 1,
  NODE_EDITOR_SETTING_X = 12000,
  NODE_EDITOR_SETTING_Y = 12001,
  NODE_EDITOR_SETTING_WIDTH = 12002,
  NODE_EDITOR_SETTING_HEIGHT = 12003,
  NODE_EDITOR_SETTING_WEIGHTS = 12004,
  NODE_EDITOR_SETTING_AUTO_OPTIMIZE = 12007,
  NODE_EDITOR_SETTING_AUTO_CONNECT = 12008,
  NODE_EDITOR_SETTING_SHOW_ATTRIBUTES = 120014,
  NODE_EDITOR_SETTING_SHOW_NODE_LIST = 120015,
};

// Core-event commands addressed to an editor (the event id is the editor id).
enum : Int32 { NODE_EDITOR_EVENT_SYNC = 1012, NODE_EDITOR_EVENT_CONNECT = 1069 };
// The graph view changed (core event); an owner's Bool 999300 asks for one alignment.
enum : Int32 { EVMSG_GRAPHVIEW_CHANGED = 400008000, NODE_EDITOR_OWNER_ALIGN_REQUEST = 999300 };
// Change flags of NotifyNetworkChanged.
enum : Int32 { NODE_EDITOR_CHANGE_ROOT = 8, NODE_EDITOR_CHANGE_NETWORK = 0x20 };
// The selection-order list in the node master's data: count under 100, links from 1000.
enum : Int32 { NODE_EDITOR_SELECTION_ORDER = 900000 };

class OstrelNodeEditor : public GeDialog {
public:
  OstrelNodeEditor();
  ~OstrelNodeEditor() override;

  // ---- host dialog operations
  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  // ---- the editor kind's operations
  virtual void UpdateGadgets(Bool relayout);
  virtual Int32 GetEditorId() const = 0;
  virtual String GetTitle() const = 0;
  virtual String GetEmptyText() const;
  virtual String GetUserGuideUrl() const;
  virtual void GetShortcutCommandIds(std::vector<Int32>& ids) const;
  virtual void OnOwnerLost(BaseDocument* activeDocument);
  virtual void InitNewNode(GvNode* node, const NodeTreeEntry& entry);
  virtual Bool RootConnectionsChanged(const OstrelGvShaderNetwork& now, const OstrelGvShaderNetwork& before) const;
  virtual Int32 GetRootChangeFlags(const OstrelGvShaderNetwork& now, const OstrelGvShaderNetwork& before) const;
  virtual void OnNodeAdded(GvNode* node);
  virtual void OnConnectionAdded(const OstrelGvConnection& connection);
  virtual void OnConnectionRemoved(const OstrelGvConnection& connection, Bool sourceExists, Bool destinationExists);
  virtual void CreateNodeFromPreset(const String& preset, Int32 x, Int32 y);
  virtual GvNode* CreateNode(const NodeTreeEntry& entry, Int32 x, Int32 y, Bool redraw);
  virtual void AttachToDocument(BaseDocument* doc);
  virtual void NotifyNetworkChanged(Int32 flags);
  virtual void SetNodeMaster(GvNodeMaster* master);
  // A new node tree for the node list; the editor owns it.
  virtual std::unique_ptr<OstrelNodeTreeGui> CreateNodeTreeGui() = 0;
  virtual void UpdateMenuChecks();
  virtual void CreateMenus();
  virtual Bool IsNodeListGroupVisible() const { return _showNodeList; }
  virtual Bool IsAttributesVisible() const { return _showAttributes; }
  virtual Bool IsNodeListVisible() const { return _showNodeList; }
  virtual void CreateNodeListGroup();
  virtual void CreateGraphArea();
  virtual void CreateAttributesArea();
  virtual void OnFirstOpen() {}
  virtual void OnReopen() {}
  virtual void SaveSettings();
  virtual void LoadSettings();
  virtual void AddAllowedId(Int32 id) { _allowedRootPorts.push_back(id); }
  virtual Bool IsRequiredRootPort(Int32 id) const;
  virtual void RememberNodeInputs(GvNode* node);
  virtual void AddToSelectionOrder(GvNode* node);
  virtual void RemoveFromSelectionOrder(GvNode* node);

  // ---- opening and following documents
  // Opens or raises the window and shows master (null: none yet). Always true.
  Bool OpenEditor(GvNodeMaster* master, Bool reopen);
  // Re-finds the owner in the active document: true when a network is shown and nothing
  // changed, or when the editor re-attached.
  Bool SyncWithActiveDocument();

  // ---- editing
  void CopySelectedNodes();
  void PasteNodes(Bool atOriginalPositions);
  void DeleteSelectedNodes();
  void AlignNodes();
  void OptimizeNodes();
  void DeleteUnusedNodes();
  void SetRootFromSelection(Int32 rootPortId);
  void ClearCopyBuffer();
  GvNode* CreateNodeFromEntry(const NodeTreeEntry* entry, Int32 x, Int32 y, Bool redraw);
  String MakeUniqueNodeName(const String& name) const;
  void FindFreeNodePosition(Int32& x, Int32& y) const;
  // The node list's choice: a new node at a free spot near the view centre (one undo step).
  void OnNodeTreeChoice(const NodeTreeEntry& entry);
  // Page Up (previous) and Page Down (next) through the nodes in root order.
  void SelectNeighbourNode(Bool next);

  // ---- state for callers and tests
  GvNodeMaster* GetNodeMaster() const { return _master; }
  BaseList2D* GetOwner() const { return _owner; }
  GvNodeGUI* GetNodeGui() const { return _nodeGui; }
  OstrelNodeTreeGui* GetNodeTreeGui() const { return _nodeTreeGui.get(); }
  const OstrelGvShaderNetwork& GetLastSnapshot() const { return _lastSnapshot; }
  Bool IsAutoOptimize() const { return _autoOptimize; }
  Bool IsAutoConnect() const { return _autoConnect; }
  const std::vector<Int32>& GetAllowedRootPorts() const { return _allowedRootPorts; }
  Int32 CopyBufferSize() const { return static_cast<Int32>(_copyNodes.size()); }

protected:
  // The document change (604, 1685218156): the difference to the last snapshot.
  void HandleDocumentChange();
  void HandleGraphViewChanged();
  void RefreshRoot();
  void UpdateRootPorts();
  GvNode* ResolveSurvivingSource(GvNode* node) const;
  void ReplicateAddedConnection(const OstrelGvConnection& added);
  void ReplicateRemovedConnection(const OstrelGvConnection& removed);
  void ShowSelectionAttributes(Bool refresh);
  void ShowHelp();
  void ForgetOwner() { _owner = nullptr; }
  void AddUndoStep();
  void RedrawGraph();
  void ViewCentre(Int32& x, Int32& y) const;

private:
  GvNodeMaster* _master = nullptr;
  GvShape* _shape = nullptr;
  GvShape* _groupShape = nullptr;
  GvNodeGUI* _nodeGui = nullptr;
  BaseList2D* _owner = nullptr;
  std::unique_ptr<BaseLink> _ownerLink;
  std::unique_ptr<OstrelNodeTreeGui> _nodeTreeGui;
  DescriptionCustomGui* _attributesGui = nullptr;
  BaseContainer _groupWeights;
  OstrelGvShaderNetwork _lastSnapshot;
  std::vector<GvNode*> _copyNodes;
  std::vector<std::unique_ptr<OstrelGvConnection>> _copyConnections;
  Bool _opening = false;
  Bool _autoOptimize = true;
  Bool _autoConnect = false;
  std::map<GvNode*, std::vector<OstrelGvConnection>> _removedNodeInputs;
  Bool _showAttributes = true;
  Bool _showNodeList = true;
  std::vector<Int32> _allowedRootPorts;
};

// The open editors, by address; one per process, made on first use.
class OstrelNodeEditorRegistry {
public:
  virtual ~OstrelNodeEditorRegistry() = default;
  void Add(OstrelNodeEditor* editor) { _editors.insert(editor); }
  void Remove(OstrelNodeEditor* editor) { _editors.erase(editor); }
  OstrelNodeEditor* FindEditor(Int32 editorId) const;
  OstrelNodeEditor* FindEditorByNodeMaster(const GvNodeMaster* master) const;

private:
  std::set<OstrelNodeEditor*> _editors;
};

OstrelNodeEditorRegistry* GetNodeEditorRegistry();
void FreeNodeEditorRegistry();
