// The reference node: stands for another material's shading. It links a material (200); the
// translators follow the link to that material's root shader. Links that would make a cycle
// (a material referencing itself, directly or through further reference nodes) are cleared;
// every accepted link appends this node to the referenced material's back-link list (300,
// 301...). A copy carries a private clone of the referenced material (pending), inserted
// into the copy's document when the referenced material is not there.
#pragma once
#include <memory>

#include "plugin/shader/OstrelShaderGvOperatorData.h"

class BaseMaterial;

// Operator-container id of the node besides REFERENCE_NODE_MATERIAL (200, the link).
enum : Int32 {
  REFERENCE_COPIED_MATERIAL = 201,  // Link: on a copy, what the source referenced
};

class OstrelReferenceShader : public OstrelShaderGvOperatorData {
public:
  OstrelReferenceShader();
  ~OstrelReferenceShader() override;
  static NodeData* Alloc();

  void Free(GeListNode* node) override;
  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags, AliasTrans* trans) const override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  String GetTitle(GvNode* node) override;
  Bool GetBodyColor(GvNode* node, Vector* color) override;
  void FillNodeInputPortsMenu(GvNode* node, BaseContainer& names, Int32& counter, BaseContainer* ids,
                              Int32 valueType) override;
  void InitDefaults(GvNode* node) override;
  void BuildInputPorts(GvNode* node) override;
  BaseList2D* GetPortSource(GvNode* node) override;
  BaseList2D* GetReferencedElement(GvNode* node) override;
  String GetNodeEntryName(GvNode* node) override;

  // The clone a copy carries (tests read it).
  const BaseMaterial* GetPendingMaterial() const { return pending.get(); }

private:
  struct MaterialDeleter {
    void operator()(BaseMaterial* material) const;
  };
  // Clears a link that would make a cycle, else registers the back-link.
  void Validate(GvNode* node);
  // Inserts the pending clone when the link does not resolve in the node's document; answers
  // the inserted material (null when nothing was inserted).
  BaseMaterial* InsertPending(GvNode* node, Int32 type, void* data);

  std::unique_ptr<BaseMaterial, MaterialDeleter> pending;
};
