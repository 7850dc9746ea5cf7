// The displacement channel of a standard material: the material's root shader. It makes no
// node of its own; it builds, in memory, a graph-view network holding a renderer
// displacement node fed by a host-shader node with a copy of the channel's texture, and
// lets their translators make the renderer nodes. GetNode is the displacement node's
// renderer node, which geometry takes as the material's displacement.
// Dirty state: the material's checksums; a change is passed on to the displacement node.
// No motion keys.
//
// Ownership: the holder object, its node master and the nodes in it are owned and freed by
// the destructor. Updates keep the nodes (and the texture copy, refreshed in place) while
// the texture stays the same element; a replaced map node stays, disconnected, in the
// master until then, since its translators may still be registered.
#pragma once
#include <string>

#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/materials/StandardMaterialSettings.h"

class BaseObject;
class GvNode;
class GvNodeMaster;

class C4DMaterialDisplacementTranslator : public AbstractTranslator {
public:
  C4DMaterialDisplacementTranslator(BaseList2D* material, RenderContext* context);
  ~C4DMaterialDisplacementTranslator() override;

  bool IsEnabled() override { return settings.enabled; }
  void Init() override;
  OtNode* GetNode() const override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return ""; }
  void Export(Int32 step) override { (void)step; }
  // Passed on to the standard material's translator.
  void FillMaterialInfo(void* info) override;

  GvNode* GetDisplacementNode() const { return _displacementNode; }
  GvNode* GetMapNode() const { return _mapNode; }
  BaseList2D* GetTextureCopy() const { return _textureCopy; }
  AbstractTranslator* GetDisplacementNodeTranslator() const { return _displacementNodeTranslator; }

  DisplacementSettings settings;

private:
  bool BuildNetwork();
  void WriteNodeSettings();
  void UpdateMapNode(const std::string& source);

  BaseObject* _holder = nullptr;  // owned
  GvNodeMaster* _nodeMaster = nullptr;  // owned
  GvNode* _displacementNode = nullptr;
  GvNode* _mapNode = nullptr;
  BaseList2D* _textureCopy = nullptr;  // under _mapNode
  BaseList2D* _mapTexture = nullptr;   // the texture _textureCopy was made from
  bool _mapVector = false;             // the map feeds the vector input
  AbstractTranslator* _displacementNodeTranslator = nullptr;
};
