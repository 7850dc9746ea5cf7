// The operator object (1040497): owns an operator graph (a graph-view node master whose
// root collects the result on its operator input), offers the operator picker, and serves
// the private requests through which the shader-network helpers read and change the graph.
#pragma once
#include "c4d.h"
#include "plugin/util/ids/PluginSharedIds.h"

class GvNodeMaster;

enum : Int32 {
  OPERATOR_EDIT = 200,    // button: opens the operator network editor
  OPERATOR_PICKER = 201,  // Int32: index of the chosen node (depth-first), 1000 for none
  OPERATOR_PICKED = 202,  // link: the chosen node
};
enum : Int32 { kOperatorPickerNone = 1000, kOperatorRootInputPort = 537911716 };
// Requests served (MSG_OSTREL_REQUEST).
enum : Int32 {
  OPERATOR_REQUEST_MARK_CHANGED = 1013,
  OPERATOR_REQUEST_MASTER = 1014,
  OPERATOR_REQUEST_SNAPSHOT = 1028,
  OPERATOR_REQUEST_CREATE_NODE = 1029,
  OPERATOR_REQUEST_REMOVE_NODE = 1030,
  OPERATOR_REQUEST_CONNECT = 1031,
  OPERATOR_REQUEST_REMOVE_INPUT = 1032,
  OPERATOR_REQUEST_CONNECT_ROOT = 1033,
  OPERATOR_REQUEST_REMOVE_ROOT_INPUT = 1034,
};

class OstrelOperator : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelOperator>(); }
  ~OstrelOperator() override;

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode* node) override;
  // The graph is stored after the object's settings.
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Write(const GeListNode* node, HyperFile* hf) const override;
  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags, AliasTrans* trans) const override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  // The graph is a branch of the object; none without a master.
  Bool GetBranchInfo(const GeListNode* node, maxon::BaseArray<BranchInfo>& info, GETBRANCHINFO flags) const override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) override;

  GvNodeMaster* GetMaster() const { return _master; }

private:
  Bool HandleRequest(BaseObject* op, BaseContainer& request);
  GvNodeMaster* _master = nullptr;  // owned
};
