// Node-material reference node (graph form only) → no renderer node of its own: it stands
// for the translator of the element its "ref" port links (another material or a shader),
// whose node it hands out wherever the reference is connected.
// Dirty state: kDirtySelection when the linked element changes, or when the target's
// translator is dirty for kDirtySelection (its node was rebuilt). No motion keys.
//
// A chain of references that reaches back to a material on it (a material referencing
// itself, A → B → A) would resolve forever: a reference met again while it is resolving
// answers null, and says so in one warning.
#pragma once
#include <string>

#include "plugin/translators/shaders/AbstractOstrelShaderTranslator.h"

class ReferenceShaderTranslator : public AbstractOstrelShaderTranslator {
public:
  ReferenceShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  // The empty name: no node is made.
  const char* GetNodeEntryName() override { return ""; }
  // Finds or creates the target's translator and links it (the base Init does not run).
  void Init() override;
  // The target translator's node.
  OtNode* GetNode() const override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;

  // The element the "ref" port links; null without one.
  virtual BaseList2D* GetTarget() const;
  // The node to connect for an output port of the reference: "shader" the target's node,
  // "displacement" of a material its root shader's node, any other port the target's node.
  OtNode* GetOutputNode(const std::string& portId) const;
  // The root shader translator of the referenced material; null for other targets.
  AbstractTranslator* GetReferencedRootShaderTranslator() const;

private:
  AbstractTranslator* FindTargetTranslator() const;
  // Marks the reference as resolving; false (after one warning) when it is already, that
  // is when the chain of references came back to it.
  bool EnterResolving() const;

  BaseList2D* _storedTarget = nullptr;
  mutable bool _resolving = false;
  mutable bool _cycleReported = false;
};
