// Internal services of the element model shared by the host's units.
#pragma once
#include "c4d_baselist.h"
#include "c4d_registry.h"
#include <vector>

namespace maxon {
class GraphModelRef;
}

#pragma GCC visibility push(default)  // the SDK class keeps its exported visibility
class BaseMaterial;
#pragma GCC visibility pop

// Builds elements of registered types and attaches their plug-in objects.

class ElementFactory {
public:
  // A new element of the type (Init called with isCloneInit), or null.
  static BaseList2D* Create(Int32 type, Bool isCloneInit);
  static void AttachNodeData(GeListNode* node, NodeData* data);
  static void SetDirtyStamps(C4DAtom* atom);
  // The three below reach a material's node graphs, which the node-graph model above the
  // elements keeps: they are defined with it (nodegraphs/node_graphs.cpp).
  // Gives the copy of a material its own copies of the source's node graphs.
  static void CopyNodeSpaces(const BaseMaterial& source, BaseMaterial& copy);
  // Sets the material's node graphs to the states of the source's (a copy CopyNodeSpaces
  // made), each graph keeping its identity; graphs the source lacks are let go.
  static void RestoreNodeSpaces(const BaseMaterial& source, BaseMaterial& material);
  // The material's node graphs, one per node space (element documents store them).
  static std::vector<maxon::GraphModelRef> NodeGraphsOf(const BaseMaterial& material);
  // The parameters the element gives a state other than none (SetDescIDState), in the order set.
  static std::vector<DescID> StatedDescIDs(const BaseList2D& element);
};

namespace host_elements {
// Copies the elements of one list head into another (CopyList of elements.cpp).
Bool CopyListInto(const GeListHead* from, GeListHead* to, Int32 flags, AliasTrans* trans);
// A fresh value of the process-wide change counter.
UInt32 NextDirtyStamp();
// An element an undo step records as deleted (UNDOTYPE_DELETEOBJ). Out of every list it is
// gone for links (BaseLink::ForceGetLink answers null), as the host's undo buffer holds it,
// until it is put back into a list; `Forget` drops the mark (the element is freed).
void MarkDeletedByUndo(const BaseList2D* element);
void ForgetDeletedByUndo(const BaseList2D* element);
// A copy flag of the undo record: the element's own values alone (with COPYFLAGS_NO_HIERARCHY
// and COPYFLAGS_NO_BRANCHES), without its plug-in object's data, its node graphs or its graph
// ports, which keep their identity when an undo puts the values back.
constexpr Int32 kCopyOwnValuesOnly = 1 << 28;
}  // namespace host_elements

namespace host_container {
void TranslateContainerLinks(BaseContainer& bc, AliasTrans* trans);
}
