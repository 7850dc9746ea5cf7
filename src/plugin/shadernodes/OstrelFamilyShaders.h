// The small members of the plug-in's own shader node family: each stands for one renderer
// entry and differs from the generic base only in a few operations (enabling rules,
// upgrades of older files, defaults, a conversion button). Their larger siblings (ramps,
// value, object, reference, displacement, light blocker, OSL) have files of their own.
#pragma once
#include "plugin/shader/OstrelShaderGvOperatorData.h"

enum : Int32 {
  kOstrelBlackbodyNodeId = 1034217,
  kOstrelRandomNodeId = 1034221,
  kOstrelShadowMatteNodeId = 1034222,
  kOstrelSpaceTransformNodeId = 1034223,
  kOstrelTrigoNodeId = 1034226,
  kOstrelVolumeCollectorNodeId = 1031876,
};

// Operator-container ids of the volume collector's own controls.
enum : Int32 {
  VOLUME_COLLECTOR_NOTICE = 2066013475,   // String: static text of the description
  VOLUME_COLLECTOR_CONVERT = 198816872,   // button: converts the node into standard_volume
};

inline constexpr const char* kVolumeCollectorNotice = "There's no guarantee the look is preserved in all cases.";

// A member whose enabling follows a table of (parameter, rule) rows over its container.
class OstrelRuleEnabledShader : public OstrelShaderGvOperatorData {
public:
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;

protected:
  // Answers whether the rule of the member decides the parameter, and then its answer.
  virtual bool DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const = 0;
};

class OstrelBlackbodyShader : public OstrelShaderGvOperatorData {
public:
  static NodeData* Alloc();
  String GetNodeEntryName(GvNode* node) override;
};

class OstrelRandomShader : public OstrelRuleEnabledShader {
public:
  static NodeData* Alloc();
  String GetNodeEntryName(GvNode* node) override;

protected:
  bool DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const override;
};

class OstrelShadowMatteShader : public OstrelRuleEnabledShader {
public:
  static NodeData* Alloc();
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  String GetNodeEntryName(GvNode* node) override;

protected:
  bool DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const override;
};

class OstrelSpaceTransformShader : public OstrelRuleEnabledShader {
public:
  static NodeData* Alloc();
  String GetNodeEntryName(GvNode* node) override;

protected:
  bool DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const override;
};

class OstrelTrigoShader : public OstrelRuleEnabledShader {
public:
  static NodeData* Alloc();
  String GetNodeEntryName(GvNode* node) override;

protected:
  bool DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const override;
};

class OstrelVolumeCollectorShader : public OstrelRuleEnabledShader {
public:
  static NodeData* Alloc();
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  void InitDefaults(GvNode* node) override;
  String GetNodeEntryName(GvNode* node) override;

protected:
  bool DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const override;
};

// The X-Particles shader: an entry of the plug-in's own, so no entry defaults.
class OstrelXparticlesShader : public OstrelShaderGvOperatorData {
public:
  static NodeData* Alloc();
  void InitDefaults(GvNode* node) override;
  String GetNodeEntryName(GvNode* node) override;
};
