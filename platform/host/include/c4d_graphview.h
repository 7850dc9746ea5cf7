// Graph-view networks: a node master owns a tree of graph nodes below its root. Every node
// runs an operator (a registered operator plug-in), keeps the operator's settings in an
// operator container of its own (apart from the node's data container, which holds the
// node's layout in the editor) and has input and output ports. What a port carries is
// described by the node's operator.
#pragma once
#include <memory>
#include <vector>
#include "c4d_baselist.h"
#include "c4d_nodedata.h"

class BaseBitmap;
class GvNode;
class GvNodeMaster;

// The element types of graph nodes (whatever their operator) and of node masters.
enum : Int32 { ID_GV_NODEMASTER = 1001100, ID_GV_NODE = 1001101 };
// The host's own group operator: a node that holds nodes; the root of every master is one.
// Its ports that face the nodes inside are on its output side.
enum : Int32 { ID_GV_OPERATOR_GROUP = 1001102 };

// Sides of a node's ports.
enum GvPortIO : Int32 { GV_PORT_INVALID = 0, GV_PORT_INPUT = 1, GV_PORT_OUTPUT = 2 };

// What an operator tells about one of its ports.
struct GvPortDescription {
  String name;
  Int32 data_id = 0;  // the value type the port carries
  Int32 flags = 0;
  Int32 parent_id = -1;
};

// A port of a node: its description id (main id) on one side.
class GvPort {
public:
  Int32 GetMainID() const { return _mainId; }
  // Unique among the ports of its node.
  Int32 GetSubID() const { return _subId; }
  GvPortIO GetIO() const { return _io; }
  GvNode* GetNode() const { return _node; }

private:
  GvPort(GvNode* node, GvPortIO io, Int32 mainId, Int32 subId) : _node(node), _io(io), _mainId(mainId), _subId(subId) {}
  GvNode* _node;
  GvPortIO _io;
  Int32 _mainId;
  Int32 _subId;
  friend class GvNode;
};

// The plug-in class behind a graph node's operator.
class GvOperatorData : public NodeData {
public:
  // Fills the description of the port with that id on that side; false when the operator
  // has no such port.
  virtual Bool GetPortDescription(GvNode* node, GvPortIO port, Int32 id, GvPortDescription* pd);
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
  // Adds a port for the description id on a side; null for an invalid side.
  GvPort* AddPort(GvPortIO io, Int32 id, Bool message = true);
  // Removes one of the node's ports (the port is freed); false when it is not the node's.
  Bool RemovePort(GvPort* port, Bool message = true);
  // Asks the node's operator for the description of a port.
  Bool GetPortDescription(GvPortIO io, Int32 id, GvPortDescription* pd);

protected:
  explicit GvNode(Int32 operatorId);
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
  // A new node inserted under parent (the root when null), after insert when given, else last.
  GvNode* CreateNode(GvNode* parent, Int32 operatorId, GvNode* insert = nullptr);

protected:
  C4DAtom* MakeEmptyCopy() const override { return nullptr; }

private:
  explicit GvNodeMaster(BaseList2D* owner);
  BaseList2D* _owner;
  std::unique_ptr<GeListHead> _head;
  std::unique_ptr<GeListHead> _place;  // holds the master itself, owned by the owner
};

// Registers an operator plug-in; graph nodes of that operator get its plug-in object.
Bool GvRegisterOperatorPlugin(Int32 id, const String& name, Int32 info, DataAllocator* allocator, const String& description,
                              Int32 level, Int32 opClass, Int32 opGroup, Int32 opOwner, BaseBitmap* icon);
