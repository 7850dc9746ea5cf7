// The ramp nodes of legacy shader networks (ramp_float and ramp_rgb): the knots live in a
// host spline (float) or gradient (colour) under RAMP_CURVE; every knot's position, value
// and interpolation are input ports (RAMP_POSITION_PORTS, RAMP_VALUE_PORTS and
// RAMP_INTERPOLATION_PORTS + knot index, for the first kMaxRampKnotPorts knots) offered in
// three sub-menus of the input menu. A new node takes the knots the entry declares as
// defaults; the type enables its parameters. The colour ramp fills its colour knots with the
// textures of a folder (RampTextureFolderLoader).
#pragma once
#include "plugin/shader/OstrelShaderGvOperatorData.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelRampShader : public OstrelShaderGvOperatorData {
public:
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  void GetPortList(GvNode* node, GvPortIO port, std::vector<Int32>& ids) override;
  Bool GetPortDescription(GvNode* node, GvPortIO port, Int32 id, GvPortDescription* pd) override;
  void FillNodeInputPortsMenu(GvNode* node, BaseContainer& names, Int32& counter, BaseContainer* ids,
                              Int32 valueType) override;
  void InitDefaults(GvNode* node) override;

  // The knot count of the node's curve; 0 without one.
  Int32 GetKnotCount(GvNode* node) const;

  // The renderer parameter ids of one ramp (name hashes of "<entry>.<parameter>").
  struct ParamIds {
    Int32 type, input, uvset, useImplicitUvs, wrapUvs, coordSpace, start, end, radius, wrap, offset, offsetScale;
  };

protected:
  virtual const ParamIds& Ids() const = 0;
  virtual bool IsColorRamp() const = 0;
};

class OstrelRampFloatShader : public OstrelRampShader {
public:
  static NodeData* Alloc();
  String GetNodeEntryName(GvNode* node) override;

protected:
  const ParamIds& Ids() const override;
  bool IsColorRamp() const override { return false; }
};

class OstrelRampRgbShader : public OstrelRampShader {
public:
  static NodeData* Alloc();
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  String GetNodeEntryName(GvNode* node) override;

protected:
  const ParamIds& Ids() const override;
  bool IsColorRamp() const override { return true; }
};
