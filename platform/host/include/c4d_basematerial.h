// Materials of a document.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <vector>

#include "c4d_baselist.h"
#include "c4d_nodedata.h"

struct InitRenderStruct;

namespace maxon {
class Id;
class GraphModelRef;
class NodePath;
template <typename T>
class Result;
}  // namespace maxon

// Channels of the standard material.
enum : Int32 {
  CHANNEL_COLOR = 0,
  CHANNEL_LUMINANCE = 1,
  CHANNEL_TRANSPARENCY = 2,
  CHANNEL_REFLECTION = 3,
  CHANNEL_BUMP = 6,
  CHANNEL_ALPHA = 7,
  CHANNEL_DISPLACEMENT = 11,
  CHANNEL_NORMAL = 13,
};

// Flag word of a reflectance layer: the layer takes part in the material.
enum : Int32 { REFLECTION_FLAG_ACTIVE = 2 };

// One reflectance layer of the standard material. Its settings live in the material's data
// container at ids relative to the layer's data id base.
class ReflectionLayer {
public:
  Int32 GetFlags() const { return flags; }
  Int32 GetDataID() const { return dataId; }
  Int32 flags = REFLECTION_FLAG_ACTIVE;
  Int32 dataId = 0;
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
  // Prepares the material for sampling (its plug-in's InitRender); every successful call
  // needs a FreeRender.
  INITRENDERRESULT InitRender(const InitRenderStruct& irs);
  void FreeRender();
  Int32 GetPreparedCount() const { return _prepared; }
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
  // Also the element links held in the node graphs' values (a reference node's material).
  void TranslateLinks(AliasTrans* trans) override;
  void OnDirty(Int32 flags) override;
  Bool _nodeBased = false;
  Int32 _updates = 0;
  Int32 _prepared = 0;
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

  // Reflectance layers, in the order of the material's layer list.
  Int32 GetReflectionLayerCount() const { return static_cast<Int32>(_layers.size()); }
  ReflectionLayer* GetReflectionLayerIndex(Int32 index);
  // Appends an active layer; each layer's data ids start REFLECTION_LAYER_DATA_STRIDE after
  // the previous layer's, the first at REFLECTION_LAYER_DATA_FIRST.
  ReflectionLayer* AddReflectionLayer();
  static constexpr Int32 REFLECTION_LAYER_DATA_FIRST = 600000;
  static constexpr Int32 REFLECTION_LAYER_DATA_STRIDE = 1000;

protected:
  Material(Int32 type) : BaseMaterial(type) {}
  Bool CopyInto(C4DAtom* dest, Int32 flags, AliasTrans* trans) const override;
  std::vector<ReflectionLayer> _layers;
  friend class ElementFactory;
};
#pragma GCC visibility pop
