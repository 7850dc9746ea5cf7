// The light blocker node of legacy shader networks and its geometry object. The blocker's
// shape is placed either by the node's own matrix and shape parameters or, with
// "use_geometry", by a scene object of the plug-in's type OstrelLightBlockerGeo that the node
// links ("geometry") and that draws the shape in the viewport. CreateLightBlockerGeometry
// makes and links that object for nodes of either network kind.
#pragma once
#include "plugin/shader/OstrelShaderGvOperatorData.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelShaderNode;

inline constexpr Int32 kOstrelLightBlockerGeoId = 1035772;

// Creates, inserts (top of the node's document, in the open undo step) and links the
// geometry object when "use_geometry" is on and no object is linked.
void CreateLightBlockerGeometry(OstrelShaderNode* node);

class OstrelLightBlockerShader : public OstrelShaderGvOperatorData {
public:
  static NodeData* Alloc();

  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  void InitDefaults(GvNode* node) override;
  String GetNodeEntryName(GvNode* node) override;
};

// The geometry object: the blocker's shape as a wireframe, in the object's global space.
class OstrelLightBlockerGeo : public ObjectData {
public:
  static NodeData* Alloc();

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  DRAWRESULT Draw(BaseObject* op, DRAWPASS drawpass, BaseDraw* bd, BaseDrawHelp* bh) override;
};
