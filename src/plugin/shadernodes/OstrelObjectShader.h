// The object node: reads one parameter of a linked host element at render time. The user
// links an element and picks one of its parameters (or, for an object, its global position
// or a part of its global matrix) from a popup built from the element's description. The
// choice is kept three ways, always together: the menu id (OBJECT_PARAM), its display name
// (OBJECT_PARAM_STR) and its host data type (OBJECT_PARAM_DATATYPE); every change of the
// choice ends in SelectParam through the host's change message for OBJECT_PARAM.
#pragma once
#include "plugin/shader/OstrelShaderGvOperatorData.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/RendererIds.h"

// Parameter ids: name hashes of "object.<parameter>".
enum : Int32 {
  OBJECT_REF = ParamIds::kObjectRef,
  OBJECT_PARAM = ParamIds::kObjectParam,
  OBJECT_PARAM_STR = ParamIds::kObjectParamStr,
  OBJECT_PARAM_DATATYPE = ParamIds::kObjectParamDatatype,
  OBJECT_PARAM_POPUP = ParamIds::kObjectParamPopup,
};

// Fixed entries of the parameter menu of a host object.
enum : Int32 {
  OBJECT_MENU_GLOBAL_MATRIX = 100,  // the sub-menu; its entries are OBJECT_MENU_* of util/ids/PluginSharedIds.h
};

class OstrelObjectShader : public OstrelShaderGvOperatorData {
public:
  static NodeData* Alloc();

  Bool Message(GeListNode* node, Int32 type, void* data) override;
  void InitDefaults(GvNode* node) override;
  String GetNodeName(GvNode* node) override;
  String GetNodeEntryName(GvNode* node) override;
  void IsPortParameter(GvNode* node, const DescID& id, const BaseContainer& settings, bool& isPort,
                       Int32& portId) override;

  // The linked element's parameter menu (empty without one).
  void BuildParamMenu(GvNode* node, BaseContainer& menu);
  // Stores the display name and data type of a menu id.
  void SelectParam(GvNode* node, Int32 id);
};
