// Graph-view networks: a node master owns a tree of graph nodes below its root. Every node
// runs an operator (a registered operator plug-in), keeps the operator's settings in an
// operator container of its own (apart from the node's data container, which holds the
// node's layout in the editor) and has input and output ports. What a port carries is
// described by the node's operator.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <vector>
#include "c4d_baselist.h"
#include "c4d_nodedata.h"

class BaseBitmap;
class GvNode;
class HyperFile;
class GvNodeMaster;

// The element types of graph nodes (whatever their operator) and of node masters.
enum : Int32 { ID_GV_NODEMASTER = 1001100, ID_GV_NODE = 1001101 };
// The host's own group operator: a node that holds nodes; the root of every master is one.
// Its ports that face the nodes inside are on its output side.
enum : Int32 { ID_GV_OPERATOR_GROUP = 1001102 };
// The host's graph-view value types that a custom data type lists among the types it converts
// from or to; their meanings are the host's.
enum : Int32 {
  ID_GV_VALUE_TYPE_1 = 400007001,
  ID_GV_VALUE_TYPE_2 = 400007002,
  ID_GV_VALUE_TYPE_3 = 400007003,
  ID_GV_VALUE_TYPE_4 = 400007004,
  ID_GV_VALUE_TYPE_6 = 400007006,
};

// State records of the graph-view engine's evaluation of a network (opaque here: shader
// networks are evaluated by their renderer, not by the engine).
class GvQuery;
class GvCalc;
class GvRun;
class GvValue;

// Sides of a node's ports.
enum GvPortIO : Int32 { GV_PORT_INVALID = 0, GV_PORT_INPUT = 1, GV_PORT_OUTPUT = 2 };

// Port description flag: the operator's port cannot be removed.
enum : Int32 { GV_PORTDESCRIPTION_FIXED = 1 };

// What an operator tells about one of its ports.
struct GvPortDescription {
  String name;
  Int32 data_id = 0;  // the value type the port carries
  Int32 flags = 0;
  Int32 parent_id = -1;
};

// A port of a node: its description id (main id) on one side. A port that receives (an
// input, or a group node's port on its inside face) has at most one incoming connection; a
// port that sends keeps its outgoing connections in the order they were made.
class GvPort {
public:
  ~GvPort();
  GvPort(const GvPort&) = delete;
  GvPort& operator=(const GvPort&) = delete;

  Int32 GetMainID() const { return _mainId; }
  // Unique among the ports of its node.
  Int32 GetSubID() const { return _subId; }
  GvPortIO GetIO() const { return _io; }
  GvNode* GetNode() const { return _node; }

  Bool IsIncomingConnected() const { return _source != nullptr; }
  // The node and port that feed this port; false (both null) when none.
  Bool GetIncomingSource(GvNode*& node, GvPort*& port) const;
  Int32 GetNrOfConnections() const { return static_cast<Int32>(_targets.size()); }
  // The index-th outgoing connection's destination; false past the end.
  Bool GetOutgoing(GvNode*& node, GvPort*& port, Int32 index) const;
  // Drops the port's connections (incoming and outgoing); the port stays on its node.
  void Remove();
  // The engine's evaluation of the port for its node (value may be null); false when the
  // node is not the port's.
  Bool Calculate(GvNode* node, GvValue* value, GvRun* run, GvCalc* calc);

private:
  GvPort(GvNode* node, GvPortIO io, Int32 mainId, Int32 subId) : _node(node), _io(io), _mainId(mainId), _subId(subId) {}
  void Connect(GvPort* source);
  GvNode* _node;
  GvPortIO _io;
  Int32 _mainId;
  Int32 _subId;
  GvPort* _source = nullptr;
  std::vector<GvPort*> _targets;
  friend class GvNode;
  friend class GvNodeMaster;
};

// The plug-in class behind a graph node's operator.
class GvOperatorData : public NodeData {
public:
  // Fills the description of the port with that id on that side; false when the operator
  // has no such port.
  virtual Bool GetPortDescription(GvNode* node, GvPortIO port, Int32 id, GvPortDescription* pd);
  // Whether a port of that id may be added on that side (by default: when described).
  virtual Bool AddPortIsOK(GvNode* node, GvPortIO port, Int32 id);
  // Appends the ids of the ports a user may add on that side (none by default).
  virtual void GetPortList(GvNode* node, GvPortIO port, std::vector<Int32>& ids);

  // Builds the operator's own part of a new node (default: nothing, true).
  virtual Bool CreateOperator(GvNode* node);
  // Texts the editor shows: the node's title, its short text and its detailed text
  // (default: the node's name for all three).
  virtual String GetTitle(GvNode* node);
  virtual String GetText(GvNode* node);
  virtual String GetDetailedText(GvNode* node);
  // The colour the editor paints the node's body in; false (the default) keeps the host's own.
  virtual Bool GetBodyColor(GvNode* node, Vector* color);

  // The engine's evaluation of a network. The queries answer whether the node takes part
  // (default false); Calculate evaluates one port; FreeCalculation ends a run.
  virtual Bool IsSetupOK(GvNode* node);
  virtual Bool QueryCalculation(GvNode* node, GvQuery* query);
  virtual Bool InitCalculation(GvNode* node, GvCalc* calc, GvRun* run);
  virtual Bool AddToCalculationTable(GvNode* node, GvRun* run);
  virtual Bool SetRecalculate(GvNode* node, GvPort* port, GvRun* run, Bool forceSet);
  virtual Bool InitPortCalculation(GvNode* node, GvPort* port, GvCalc* calc, GvRun* run);
  virtual Bool CanCalculateInPlace(GvNode* node);
  virtual Bool IsCalculationValid(GvNode* node, GvRun* run);
  virtual void FreeCalculation(GvNode* node, GvCalc* calc);
  virtual Bool Calculate(GvNode* node, GvPort* port, GvRun* run, GvCalc* calc);

  // The node's context menu in the editor: entries added from firstId on (true when any
  // was added); NodeMenuCommand runs the entry of that index (default: false).
  virtual Bool AddNodeMenuEntries(GvNode* node, BaseContainer& menu, Int32 firstId);
  virtual Bool NodeMenuCommand(GvNode* node, Int32 index);
  // The menu of ports offered when the user drags a connection onto a node's side: names
  // (texts or sub-menus) and, by the same menu id, the port ids; ids count from
  // firstMenuId. Answers the number of entries added (default: none).
  virtual Int32 FillPortsMenu(GvNode* node, BaseContainer& names, BaseContainer& ids, Int32 valueType, GvPortIO port,
                              Int32 firstMenuId);
};

class GvNode : public BaseList2D {
public:
  ~GvNode() override;

  GvNode* GetNext() const { return static_cast<GvNode*>(_next); }
  GvNode* GetPred() const { return static_cast<GvNode*>(_prev); }
  GvNode* GetUp() const { return static_cast<GvNode*>(_up); }
  GvNode* GetDown() const { return static_cast<GvNode*>(_down); }

  // The operator plug-in id the node runs (ID_GV_OPERATOR_GROUP for a master's root).
  Int32 GetOperatorID() const { return _operatorId; }
  Bool IsGroupNode() const { return _operatorId == ID_GV_OPERATOR_GROUP; }
  // The master whose network holds the node; null for a node outside any network.
  GvNodeMaster* GetNodeMaster() const;
  GvOperatorData* GetOperatorData() const;
  // The operator's settings (the stored instance) and a copy of them.
  BaseContainer* GetOpContainerInstance() { return &_opData; }
  const BaseContainer* GetOpContainerInstance() const { return &_opData; }
  BaseContainer GetOperatorContainer() const { return _opData; }
  void SetOperatorContainer(const BaseContainer& bc);

  Int32 GetInPortCount() const { return static_cast<Int32>(_inPorts.size()); }
  GvPort* GetInPort(Int32 index) const;
  Int32 GetOutPortCount() const { return static_cast<Int32>(_outPorts.size()); }
  GvPort* GetOutPort(Int32 index) const;
  // The first port with that main id on a side; null when none.
  GvPort* GetInPortFirstMainID(Int32 id) const;
  GvPort* GetOutPortFirstMainID(Int32 id) const;
  // Whether the node may get a port of that id on a side: any id on a group node, else
  // what the operator says.
  Bool AddPortIsOK(GvPortIO io, Int32 id);
  // The ids of the ports the operator offers on a side.
  void GetPortList(GvPortIO io, std::vector<Int32>& ids);
  // Adds a port for the description id on a side; null for an invalid side.
  GvPort* AddPort(GvPortIO io, Int32 id, Bool message = true);
  // Whether the port may be removed: one of the node's own ports that its operator does not
  // describe as fixed (GV_PORTDESCRIPTION_FIXED); any port of a group node.
  Bool RemovePortIsOK(GvPort* port);
  // Removes one of the node's ports (the port is freed); false when it is not the node's.
  Bool RemovePort(GvPort* port, Bool message = true);
  // Asks the node's operator for the description of a port.
  Bool GetPortDescription(GvPortIO io, Int32 id, GvPortDescription* pd);
  // Joins sourcePort of sourceNode to destPort of destNode (this node being one of the
  // two); a connection that fed destPort before is replaced. False when a port does not
  // belong to its node or does not face the right way.
  Bool CreateConnection(GvNode* sourceNode, GvPort* sourcePort, GvNode* destNode, GvPort* destPort);

  // Whether the node is listed in the host's node table, from which the editor offers a
  // network's result to its owner (a network's root, set up by its owner); off for new
  // nodes and not stored (owners set it up again when they are made).
  void SetInNodeTable(Bool on) { _inNodeTable = on; }
  Bool IsInNodeTable() const { return _inNodeTable; }

  // Selection in the graph view.
  Bool GetSelectState() const { return _selected; }
  void Select() { _selected = true; }
  void Deselect() { _selected = false; }

protected:
  explicit GvNode(Int32 operatorId);
  // The operator's parameters live in the operator container; the node's colour
  // (GV_NODE_COLOR) in the node's own data container.
  Bool GetBuiltinParameter(Int32 id, GeData& data) const override;
  Bool SetBuiltinParameter(Int32 id, const GeData& data) override;
  C4DAtom* MakeEmptyCopy() const override;
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  void TranslateLinks(AliasTrans* trans) override;

private:
  std::vector<std::unique_ptr<GvPort>>& Ports(GvPortIO io) { return io == GV_PORT_INPUT ? _inPorts : _outPorts; }

  Int32 _operatorId;
  BaseContainer _opData;
  std::vector<std::unique_ptr<GvPort>> _inPorts;
  std::vector<std::unique_ptr<GvPort>> _outPorts;
  Int32 _nextSubId = 1;
  GvNodeMaster* _rootOf = nullptr;  // set on a master's root only
  Bool _selected = false;
  Bool _inNodeTable = false;

  friend class GvNodeMaster;
};

// Owns a network of graph nodes for an owner element (a material, a tag, ...). The master
// is an element of its own (links may point at it) and, like the nodes below its root,
// belongs to the owner's document.
class GvNodeMaster : public BaseList2D {
public:
  static GvNodeMaster* Alloc(BaseList2D* owner);
  static void Free(GvNodeMaster*& master);
  ~GvNodeMaster() override;

  BaseList2D* GetOwner() const { return _owner; }
  GvNode* GetRoot() const;
  // A new node of a registered operator, not yet in the network (the caller owns it); null
  // for an unknown operator or when the operator refuses to initialise.
  GvNode* AllocNode(Int32 operatorId);
  // A new node inserted under parent (the root when null), after insert when given, else
  // last, placed in the editor at (x, y).
  GvNode* CreateNode(GvNode* parent, Int32 operatorId, GvNode* insert = nullptr, Int32 x = 0, Int32 y = 0);
  // Takes a node of this master out of the network and frees it (with its connections).
  void FreeNode(GvNode* node);
  // Replaces the destination's network by a copy of this one: the nodes below the root
  // (with their settings and ports), the root's ports and every connection.
  using BaseList2D::CopyTo;
  Bool CopyTo(GvNodeMaster* dest, Int32 flags, AliasTrans* trans) const;
  // The network in a file (after the owner's own data): nodes with their names, settings
  // and ports, the root's ports and the connections. ReadObject replaces the network; it
  // fails on damaged data (and then leaves an empty network), and skips nodes of operators
  // that are not registered, with their connections.
  Bool WriteObject(HyperFile* hf) const;
  Bool ReadObject(HyperFile* hf);
  // Checks a connection between two ports of nodes of this master and answers the ends to
  // be joined (here the ends as given). Refused when a port does not belong to its node,
  // a node is of another master, both ends are one node, or a test control refuses.
  Bool IsConnectionValid(GvNode* sourceNode, GvPort* sourcePort, GvNode* destNode, GvPort* destPort,
                         GvNode*& sourceNodeOut, GvPort*& sourcePortOut, GvNode*& destNodeOut, GvPort*& destPortOut);

protected:
  C4DAtom* MakeEmptyCopy() const override { return nullptr; }
  // The network as one branch "Nodes" (id ID_GV_NODE): the list that holds the root. An
  // owner reports it (NodeData::GetBranchInfo) so that the host sees the nodes as its branch.
  Bool AppendOwnBranches(maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags) const override;

private:
  explicit GvNodeMaster(BaseList2D* owner);
  BaseList2D* _owner;
  std::unique_ptr<GeListHead> _head;
  std::unique_ptr<GeListHead> _place;  // holds the master itself, owned by the owner
};

// Parameters of every graph node: its enable switch (Bool, kept in the node's own data
// container, on until switched off) and the colour of its body.
enum : Int32 { GV_NODE_ENABLE = 200000002, GV_NODE_COLOR = 200000004 };

// Editor geometry of a node: sub-container GV_NODE_LAYOUT of sub-container
// GV_NODE_LAYOUT_GROUP of its data container, its entries below (floats); the layout's other
// entries (102 to 107, 112 to 119) carry the editor's own state.
enum : Int32 { GV_NODE_LAYOUT_GROUP = 1001, GV_NODE_LAYOUT = 1000 };
enum : Int32 {
  GV_NODE_LAYOUT_X = 100,
  GV_NODE_LAYOUT_Y = 101,
  GV_NODE_LAYOUT_WIDTH = 108,
  GV_NODE_LAYOUT_HEIGHT = 109,
  GV_NODE_LAYOUT_WIDTH_COPY = 110,  // the width and height again, as the editor keeps them
  GV_NODE_LAYOUT_HEIGHT_COPY = 111,
};
enum : Int32 { GV_DEFAULT_NODE_WIDTH = 90, GV_DEFAULT_NODE_HEIGHT = 40 };

class GvNodeGUI;

// The view of a graph-view editor that shows a master (c4d_graphview_gui.h's node GUI).
class GvDisplay {
public:
  explicit GvDisplay(GvNodeGUI* gui) : _gui(gui) {}
  // Selects node; with only, every other node of its master is deselected.
  void SelectNode(GvNode* node, Bool only, Bool add, Bool message);
  // The view's update call: the editor draws the master as it is now.
  void Update();

private:
  GvNodeGUI* _gui;
};

struct GV_HOOK_REGISTER;

// The application's graph-view services.
class GvWorld {
public:
  // The view of an editor whose node GUI shows the master now; null when none does.
  GvDisplay* GetMasterDisplay(GvNodeMaster* master);
  // Hooks that hear the editors' events (c4d_graphview_gui.h). RegisterHook is false for a
  // null record or function, or an id already registered; RemoveHook when no hook has the id.
  Bool RegisterHook(const GV_HOOK_REGISTER* record, Int32 flags);
  Bool RemoveHook(Int32 id);
};
GvWorld* GvGetWorld();

// Operator classes and groups: the editor's node menus list operators by their class and
// group. A record lives as long as the registering library; its functions give its name
// and icon. ID_GV_OPGROUP_TYPE_GENERAL is the host's own group of general operators.
enum : Int32 { ID_GV_OPGROUP_TYPE_GENERAL = 1001112 };
struct GV_OPCLASS_HANDLER {
  Int32 class_id = 0;
  const String* (*GetName)() = nullptr;
  BaseBitmap* (*GetIcon)() = nullptr;
};
struct GV_OPGROUP_HANDLER {
  Int32 group_id = 0;
  const String* (*GetName)() = nullptr;
  BaseBitmap* (*GetIcon)() = nullptr;
};
// False for a null record or an id already registered.
Bool GvRegisterOpClassType(GV_OPCLASS_HANDLER* data, Int32 struct_size);
Bool GvRegisterOpGroupType(GV_OPGROUP_HANDLER* data, Int32 struct_size);

// Registers an operator plug-in; graph nodes of that operator get its plug-in object.
Bool GvRegisterOperatorPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description,
                              Int32 level, Int32 opClass, Int32 opGroup, Int32 opOwner, BaseBitmap* icon);
#pragma GCC visibility pop
