// The legacy shader-network node of the renderer's "complex_ior" shader (operator 1038388):
// the shader's parameters come from its entry through the base; the node keeps the two
// parameter sets of the shader in step (n and k, reflectivity and edge tint: editing one
// recomputes the other) and offers the presets of ComplexIorPresets: built-in metals to
// copy, user presets to apply, save and delete.
#pragma once
#include "plugin/shader/OstrelShaderGvOperatorData.h"
#include "plugin/util/ids/RendererIds.h"

inline constexpr Int32 kOstrelComplexIorNodeId = 1038388;
// The node's description resource.
inline constexpr char kOstrelComplexIorResource[] = "oxnode_complex_ior";

// Operator-container ids of the node (name hashes of "complex_ior.<parameter>").
enum : Int32 {
  COMPLEX_IOR_MATERIAL = ParamIds::kComplexIorMaterial,
  COMPLEX_IOR_MODE = ParamIds::kComplexIorMode,
  COMPLEX_IOR_REFLECTIVITY = ParamIds::kComplexIorReflectivity,
  COMPLEX_IOR_EDGETINT = ParamIds::kComplexIorEdgetint,
  COMPLEX_IOR_N = ParamIds::kComplexIorN,
  COMPLEX_IOR_K = ParamIds::kComplexIorK,
  COMPLEX_IOR_CUSTOM_PRESET = 649345407,
  COMPLEX_IOR_SAVE_PRESET = 692508203,
  COMPLEX_IOR_SAVEAS_PRESET = 2053996809,
  COMPLEX_IOR_DELETE_PRESET = 464327225,
  COMPLEX_IOR_EDIT_PRESET = 2058309684,
};

class OstrelComplexIORShader : public OstrelShaderGvOperatorData {
public:
  static NodeData* Alloc();

  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  void InitDefaults(GvNode* node) override;
  String GetNodeEntryName(GvNode* node) override;
};
