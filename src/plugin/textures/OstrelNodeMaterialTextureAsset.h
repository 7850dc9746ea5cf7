// A texture of a node-material graph node. Every edit of the node runs inside a graph
// transaction; the owner is the node's material.
#pragma once
#include "plugin/textures/OstrelTextureAsset.h"

class BaseMaterial;

class OstrelNodeMaterialTextureAsset : public OstrelTextureAsset {
public:
  OstrelAsset* Clone() const override;
  void ApplyPendingFile() override;
  // Activates the node's material (the graph's own selection is the node editor's).
  void SelectOwner(BaseDocument* document) override;
  // "<material> | <node>"; "---" without node or material.
  String GetOwnerText() const override;
  void SetColorSpace(const String& name) override;

private:
  BaseMaterial* GetMaterial() const;
};
