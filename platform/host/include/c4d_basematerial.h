// Materials of a document.
#pragma once
#include <memory>

#include "c4d_baselist.h"

namespace maxon {
class Id;
class GraphModelRef;
class NodePath;
template <typename T>
class Result;
}  // namespace maxon

// Channels of the standard material.
enum : Int32 { CHANNEL_COLOR = 0, CHANNEL_DISPLACEMENT = 11 };
// Data container entries of the standard material.
enum : Int32 {
  MATERIAL_DISPLACEMENT_SHADER = 8009,  // Link: the displacement channel's shader
};

class BaseMaterial : public BaseList2D {
public:
  static BaseMaterial* Alloc(Int32 type);
  static void Free(BaseMaterial*& material);

  BaseMaterial* GetNext() const { return static_cast<BaseMaterial*>(_next); }
  BaseMaterial* GetPred() const { return static_cast<BaseMaterial*>(_prev); }
  // Tells the material that its settings changed (preview and texture update).
  void Update(Bool preview, Bool rttm);
  Int32 GetUpdateCount() const { return _updates; }
  // Node-based materials keep their settings in a node graph instead of channels.
  Bool IsNodeBased() const { return _nodeBased; }
  void SetNodeBased(Bool nodeBased);

  // Node spaces: a node material holds one graph per node space it was given. Adding a
  // space makes the material node-based.
  maxon::Result<void> AddNodeSpace(const maxon::Id& space);
  Bool HasNodeSpace(const maxon::Id& space) const;
  // The material's graph of a node space; an error when it has none.
  maxon::Result<maxon::GraphModelRef> GetGraph(const maxon::Id& space) const;
  // The node soloed in the node editor for the graph of a node space; empty when none.
  maxon::Result<maxon::NodePath> GetSoloNodePath(const maxon::Id& space) const;

  ~BaseMaterial() override;

protected:
  BaseMaterial(Int32 type);
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  void OnDirty(Int32 flags) override;
  Bool _nodeBased = false;
  Int32 _updates = 0;
  struct NodeSpaces;
  std::unique_ptr<NodeSpaces> _nodeSpaces;
  friend class ElementFactory;
};

// The host's standard material (5703) with its channels.
class Material : public BaseMaterial {
public:
  static Material* Alloc();
  Bool GetChannelState(Int32 channel) const;
  void SetChannelState(Int32 channel, Bool enabled);

protected:
  Material(Int32 type) : BaseMaterial(type) {}
  friend class ElementFactory;
};
