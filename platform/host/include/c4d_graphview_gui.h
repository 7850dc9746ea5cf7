// The graph area of a graph-view editor window: a node GUI that shows one master inside a
// dialog's user area. The world makes the shapes the nodes are drawn with and the node
// GUIs; the GUI selects nodes, finds the node under a point, places a node at a point of
// the view, compacts a node's ports, deletes the selected nodes and counts its redraws.
// Area (view) coordinates are the node positions of the master plus the view's pan.
// Main thread only.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include "c4d_graphview.h"
#include "c4d_gui.h"

class GeDialog;

// How nodes (or group nodes) are drawn; opaque to plug-ins.
class GvShape {
public:
  explicit GvShape(Bool group) : _group(group) {}
  Bool IsGroupShape() const { return _group; }

private:
  Bool _group;
};

class GvNodeGUI {
public:
  GvNodeGUI(GvShape* shape, GvShape* groupShape, Int32 userAreaId);
  ~GvNodeGUI();
  GvNodeGUI(const GvNodeGUI&) = delete;
  GvNodeGUI& operator=(const GvNodeGUI&) = delete;

  // Shows the master in the dialog (null: nothing). True.
  Bool Attach(GeDialog* dialog, GvNodeMaster* master);
  GvNodeMaster* GetMaster() const { return _master; }
  GeDialog* GetDialog() const { return _dialog; }
  Int32 GetUserAreaId() const { return _userAreaId; }
  // The drawing area that the dialog attaches to its user-area gadget.
  GeUserArea* GetUserArea() const;

  void Redraw();
  Int32 GetRedrawCount() const { return _redraws; }

  // Selects node: alone (every other node of its master deselected) unless add.
  void SelectNode(GvNode* node, Bool add);
  // The topmost node whose box (body and ports) holds the view point; null when none.
  GvNode* GetNodeAt(Int32 x, Int32 y) const;
  // Moves the node so that its top-left corner lies at the view point.
  void PlaceNodeAt(GvNode* node, Int32 x, Int32 y);
  // The view's scroll: view point = node position + pan.
  void SetPan(Int32 x, Int32 y) { _panX = x; _panY = y; }
  Int32 GetPanX() const { return _panX; }
  Int32 GetPanY() const { return _panY; }
  // The graph area's compaction of a node: input ports that nothing feeds are dropped.
  void OptimizeNode(GvNode* node);
  // Frees every selected node below root (with its connections). Answers how many.
  Int32 DeleteSelectedNodes(GvNode* root);
  // Whether the user may remove the port: any port but an operator's fixed ones (flag 1 in
  // its description).
  Bool MayRemovePort(GvNode* node, GvPort* port) const;
  // The view the world answers for the master this GUI shows (GvWorld::GetMasterDisplay).
  GvDisplay* GetDisplay() { return &_display; }
  // The GUIs alive now, as a list: the world walks it to find the one showing a master.
  static GvNodeGUI* FirstAlive();
  GvNodeGUI* NextAlive() const { return _nextAlive; }

private:
  GvDisplay _display{this};
  // Links of the list of live GUIs. The list's head is a plain pointer, which outlives every
  // GUI, so a GUI freed while the program exits still unlinks itself safely.
  GvNodeGUI* _previousAlive = nullptr;
  GvNodeGUI* _nextAlive = nullptr;
  GvNodeMaster* _master = nullptr;
  GeDialog* _dialog = nullptr;
  Int32 _userAreaId;
  Int32 _redraws = 0;
  Int32 _panX = 0, _panY = 0;
  std::unique_ptr<GeUserArea> _area;
};

// The world's allocation of shapes and node GUIs; the Free calls take null and clear the
// pointer.
GvShape* GvWorldAllocShape();
GvShape* GvWorldAllocGroupShape();
void GvWorldFreeShape(GvShape*& shape);
GvNodeGUI* GvWorldAllocNodeGUI(GvShape* shape, GvShape* groupShape, Int32 userAreaId);
void GvWorldFreeNodeGUI(GvNodeGUI*& gui);

// The core event the graph-view world sends when an editor's network changed in its view.
constexpr Int32 EVMSG_GRAPHVIEW_CHANGED = 400008000;

// ---- hooks of the graph-view world
// Editor events the world reports to its hooks.
enum : Int32 {
  GV_HOOK_NODE_REMOVE = 400000008,      // a node is about to be removed
  GV_HOOK_NODE_SELECTED = 400000009,    // a node was selected
  GV_HOOK_NODE_DESELECTED = 400000010,  // a node was deselected
  GV_HOOK_VIEW_CHANGED = 400000013,     // an editor's view of a network changed
};
// One event as a hook receives it: the network and its document, and the event's data
// (the node as link 100).
struct GvHookMessage {
  Int32 type = 0;
  GvNodeMaster* master = nullptr;
  BaseDocument* doc = nullptr;
  const BaseContainer* event = nullptr;
};
// The record a plug-in registers a hook with (136 bytes; the world copies what it keeps).
// The fields not named here are the world's own and zero.
struct GV_HOOK_REGISTER {
  char reserved0[72];
  Bool (*hook)(const GvHookMessage* message);
  char reserved1[32];
  Int32 id;
  Int32 kind;
  const String* name;
  const String* owner;
};
static_assert(sizeof(GV_HOOK_REGISTER) == 136, "the world reads the record by its offsets");
// A hook is registered with GvWorld::RegisterHook and removed with GvWorld::RemoveHook.
#pragma GCC visibility pop
