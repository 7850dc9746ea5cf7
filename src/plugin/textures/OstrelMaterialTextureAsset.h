// A texture of a legacy shader-network material: the node is a graph-view node or a host
// shader inside one. gvNodeLink (owned) points at the graph-view node that carries the
// texture, so the owner can be selected and named by material and node.
#pragma once
#include "plugin/textures/OstrelTextureAsset.h"

class OstrelMaterialTextureAsset : public OstrelTextureAsset {
public:
  OstrelMaterialTextureAsset();
  ~OstrelMaterialTextureAsset() override;

  void CopyTo(OstrelAsset& target) const override;
  OstrelAsset* Clone() const override;
  // Activates the graph-view node in its network and the material that owns the network.
  void SelectOwner(BaseDocument* document) override;
  // "<material> | <node>"; "---" without graph-view node; empty without owning material.
  String GetOwnerText() const override;

  // The texture set-up, then gvNodeLink at the graph-view node: the wrapped element itself,
  // or the graph-view node that holds a wrapped host shader. A graph node leaves it alone.
  void Setup(const Filename& name, const OstrelShaderNode* shaderNode, const OstrelShaderParam& fileParam,
             const OstrelShaderParam& colorSpaceParameter, AssetScanState* state);

  BaseLink* gvNodeLink = nullptr;

private:
  // The graph-view node and the material that owns its network; null when gone.
  GvNode* GetGvNode() const;
  static BaseList2D* GetOwningMaterial(GvNode* gvNode);
};
