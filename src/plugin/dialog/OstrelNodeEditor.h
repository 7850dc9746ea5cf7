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
#include "c4d_graphview_gui.h"
#include "plugin/dialog/NodeTreeEntry.h"
#include "plugin/dialog/OstrelNodeListDialog.h"
#include "plugin/shader/OstrelGvConnection.h"
#include "plugin/shader/OstrelGvShaderNetwork.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/shader/ShaderNetworkIds.h"

class GvNode;
class GvNodeGUI;
class GvNodeMaster;
class GvShape;
class DescriptionCustomGui;
class OstrelNodeTreeGui;
class OstrelNodeSearchDialog;
struct RelativesDragState;
struct DuplicateDragState;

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
// The node editors' own id with the host: the input context they make active while the user
// works in them and the attribute manager's mode that shows their nodes.
inline constexpr Int32 NODE_EDITOR_CONTEXT = 1055914;
// On the graph view's changed event (EVMSG_GRAPHVIEW_CHANGED) an owner's Bool
// NODE_EDITOR_OWNER_ALIGN_REQUEST (plugin/shader/ShaderNetworkIds.h) asks for one alignment.
// The selection-order list in the node master's data: count under 100, links from 1000.
enum : Int32 { NODE_EDITOR_SELECTION_ORDER = 900000 };
// Keyboard qualifiers of input and drag messages.
enum : Int32 { NODE_EDITOR_QUALIFIER_SHIFT = 1, NODE_EDITOR_QUALIFIER_CTRL = 2, NODE_EDITOR_QUALIFIER_ALT = 4 };
// Pop-ups of the editor: the node search, the connect command's node list.
enum : Int32 {
  NODE_EDITOR_NODE_LIST_DIALOG = 1039774,
};
// The Alt-drop menu's actions.
enum : Int32 {
  NODE_EDITOR_DROP_INSERT_AFTER = 100,
  NODE_EDITOR_DROP_INSERT_BEFORE = 101,
  NODE_EDITOR_DROP_REPLACE = 102,
  NODE_EDITOR_DROP_MOVE_OUTPUTS = 103,
};
// Entries of the output question of InsertAfter: every connection, or one of them.
enum : Int32 { NODE_EDITOR_OUTPUT_ALL = 1000, NODE_EDITOR_OUTPUT_FIRST = 100 };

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
  // Frees the nodes the editor keeps copied and forgets them.
  void FreeKeptElements();
  GvNode* CreateNodeFromEntry(const NodeTreeEntry* entry, Int32 x, Int32 y, Bool redraw);
  String MakeUniqueNodeName(const String& name) const;
  void FindFreeNodePosition(Int32& x, Int32& y) const;
  // The node list's choice: a new node at a free spot near the view centre (one undo step).
  void OnNodeTreeChoice(const NodeTreeEntry& entry);
  // Page Up (previous) and Page Down (next) through the nodes in root order.
  void SelectNeighbourNode(Bool next);
  // The Ctrl+TAB pop-up and its choice: a new node at the pop-up, inserted after the node
  // that was selected.
  void OpenNodeSearch();
  void OnNodeSearchChoice(const NodeTreeEntry& entry);
  // Centres the view on the node by moving every node; RestorePan undoes what the connect
  // command's focusing moved.
  void FocusNode(GvNode* node);
  void RestorePan();

  // ---- wiring without wires: drops of a node onto another, and the Connect command
  // The first node other than exclude under the dialog point (body or port); null when none.
  GvNode* FindNodeAtPoint(Int32 x, Int32 y, GvNode* exclude, const OstrelGvShaderNetwork* snapshot = nullptr);
  // A node dropped in the graph area; true when a drop action took it.
  Bool HandleNodeDrop(GvNode* dragged, const BaseContainer& msg);
  // source -> node -> source's former destinations (all, or the one the user picks).
  void InsertAfter(GvNode* node, GvNode* source, const OstrelGvShaderNetwork& snapshot, Int32 x, Int32 y);
  // dragged -> target.
  void InsertBefore(GvNode* dragged, GvNode* target, const OstrelGvShaderNetwork& snapshot, Int32 x, Int32 y);
  // dragged takes target's outputs (and its inputs, for the same shader); target is deleted.
  void ReplaceNode(GvNode* dragged, GvNode* target, const OstrelGvShaderNetwork& snapshot);
  // target feeds what dragged fed (and takes its inputs, for the same shader).
  void MoveOutputs(GvNode* target, GvNode* dragged, const OstrelGvShaderNetwork& snapshot);
  // Pushes the node left of the nodes it overlaps; recursive: those pushed push in turn.
  void MakeRoom(GvNode* node, const OstrelGvShaderNetwork& snapshot, Bool recursive);
  // The Connect command: wires the selected (or first selected) node into others.
  void BeginConnect();
  void ConnectSourceTo(GvNode* target);
  void OnNodeListHighlight(GvNode* node);
  void OnNodeListChoice(GvNode* node);
  OstrelNodeListDialog& GetNodeListDialog() { return _nodeList; }
  OstrelNodeSearchDialog* GetNodeSearchDialog() const { return _nodeSearch.get(); }

  // ---- state for callers and tests
  GvNodeMaster* GetNodeMaster() const { return _master; }
  // Whether the editor was given its network since it was made (a document synchronisation,
  // an opening with a network, a layout restore): a restored layout synchronises only an
  // editor that never was.
  Bool IsDocumentSynced() const { return _documentSynced; }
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
  // Takes the network as it is now as the last snapshot: edits made by the editor itself
  // (an import) are not seen as the user's changes later.
  const OstrelGvShaderNetwork& ReadLastSnapshot();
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
  // The menu items every editor shares: the Edit menu's node items (inside an open Edit menu,
  // so an editor may add its own after them) and the whole View and Help menus.
  void AddNodeEditItems();
  void AddViewAndHelpMenus();
  // The input port of receiver that the user takes for source's output (asked when several
  // fit, or always); 0 when none.
  Int32 ChooseInputPort(GvNode* receiver, GvNode* source, Int32 x, Int32 y, Bool alwaysAsk);
  // Dialog points to screen points and back, through the graph area.
  void DialogToScreen(Int32& x, Int32& y) const;
  void ScreenToDialog(Int32& x, Int32& y) const;

  // ---- drags over the graph area
  Int32 HandleDragReceive(const BaseContainer& msg, BaseContainer& result);
  void BeginDuplicateDrag(const AtomArray& atoms, GvNode* dragged, const BaseContainer& msg);
  void UpdateDuplicateDrag(const AtomArray& atoms, GvNode* dragged, const BaseContainer& msg);
  void BeginRelativesDrag(const AtomArray& atoms, GvNode* dragged, Bool upstream);
  void MoveRelatives(GvNode* dragged);
  // Frees the drag records; the duplicates are removed from the network unless kept.
  void EndDrag(Bool keepDuplicates);
  // Where the graph area would put the node's top-left corner for a dialog point.
  void PlacedPosition(GvNode* node, Int32 x, Int32 y, Int32& px, Int32& py);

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
  Bool _documentSynced = false;
  Bool _autoOptimize = true;
  Bool _autoConnect = false;
  std::map<GvNode*, std::vector<OstrelGvConnection>> _removedNodeInputs;
  Bool _showAttributes = true;
  Bool _showNodeList = true;
  std::vector<Int32> _allowedRootPorts;
  std::unique_ptr<OstrelNodeSearchDialog> _nodeSearch;
  OstrelNodeListDialog _nodeList;
  GvNode* _connectSource = nullptr;
  Int32 _connectX = 0, _connectY = 0;
  Int32 _popupX = 0, _popupY = 0;
  GvNode* _dragStartCopy = nullptr;
  std::unique_ptr<RelativesDragState> _relativesDrag;
  std::unique_ptr<DuplicateDragState> _duplicateDrag;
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

// The editors that elements below them open (a material's and an operator object's "Edit"
// button): the entry sets the getters of the shader network editor and the operator network
// editor when it registers the material and the operator object at start; each getter makes
// its one editor on first use. Null while a getter is not set.
enum class NodeEditorKind { kShaderNetwork, kOperatorNetwork };
void SetNodeEditorGetter(NodeEditorKind kind, OstrelNodeEditor* (*getter)());
OstrelNodeEditor* GetNodeEditor(NodeEditorKind kind);
