/*
 * Reads parameter values from renderer nodes and writes them into host settings containers.
 * ImportNodeParameters goes through the parameter descriptions of the node's entry and hands each
 * shown one to ImportParameter, which chooses the treatment by GUI kind and type. Arrays take a
 * path of their own, but their elements and plain values meet in ImportValue, where units, angles
 * and colours are converted. Links and node lists are emptied, not read. User parameters bypass
 * the descriptions and are read by host data type. The functions keep no state between calls.
 */
#include "plugin/translators/framework/TranslatorParamImport.h"

#include <vector>

#include "c4d_customdata.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/datatypes/OstrelArrayData.h"
#include "plugin/datatypes/OstrelFloatPerChannelData.h"
#include "plugin/datatypes/OstrelSavePathData.h"
#include "plugin/datatypes/OstrelVColorData.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/translators/framework/TranslatorParamValues.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

bool IsIntegerType(Int32 type) { return type == OX_TYPE_BYTE || type == OX_TYPE_INT || type == OX_TYPE_UINT; }

// Values read either from the node's parameter or from one element of an array.
struct Source {
  const OtNode* node;
  // When set, the array wins: values come from its element at the index, and the node and name are
  // not used.
  const OtArray* array;
  uint32_t index;
  OtString name;

  // Brings the integer-like types to the host's 32-bit signed integer. Unsigned values above
  // 2147483647 turn negative, so 4294967295 arrives as -1. Enums take the default branch and are
  // read as integers.
  Int32 Int(Int32 type) const {
    switch (type) {
      case OX_TYPE_BYTE: return array ? OxArrayGetByte(array, index) : OxNodeGetByte(node, name);
      case OX_TYPE_UINT: return static_cast<Int32>(array ? OxArrayGetUInt(array, index) : OxNodeGetUInt(node, name));
      case OX_TYPE_BOOLEAN: return (array ? OxArrayGetBool(array, index) : OxNodeGetBool(node, name)) ? 1 : 0;
      default: return array ? OxArrayGetInt(array, index) : OxNodeGetInt(node, name);
    }
  }
  float Flt() const { return array ? OxArrayGetFlt(array, index) : OxNodeGetFlt(node, name); }
  // RGB values get an alpha of 1, so the caller can handle both colour types as one.
  OtRGBA Color(Int32 type) const {
    if (type == OX_TYPE_RGBA) return array ? OxArrayGetRGBA(array, index) : OxNodeGetRGBA(node, name);
    const OtRGB rgb = array ? OxArrayGetRGB(array, index) : OxNodeGetRGB(node, name);
    return OtRGBA{rgb.r, rgb.g, rgb.b, 1.0f};
  }
  OtVector Vec() const { return array ? OxArrayGetVec(array, index) : OxNodeGetVec(node, name); }
  OtVector2 Vec2() const { return array ? OxArrayGetVec2(array, index) : OxNodeGetVec2(node, name); }
  OtString Str() const { return array ? OxArrayGetStr(array, index) : OxNodeGetStr(node, name); }
  OtMatrix Mtx() const { return array ? OxArrayGetMtx(array, index) : OxNodeGetMatrix(node, name); }
};

// The colour passes through unchanged if there is no colour manager or the parameter opts out of
// the transform.
Vector FromRenderingSpace(const Vector& color, const C4DOxParam* param, OstrelColorManager* colorManager, Int32 mode) {
  if (!colorManager || param->noColorTransform) return color;
  return colorManager->ConvertVector(color, mode, false);
}

// ToHostUnits works on the three doubles in place, hence the local copies.
Vector ToHost(const Vector& value, const C4DOxParam* param, Float scale) {
  double x = value.x, y = value.y, z = value.z;
  C4DOxParam::ToHostUnits(x, y, z, *param, scale);
  return Vector(x, y, z);
}

}  // namespace

GeData ImportStringValue(const C4DOxParam* param, const char* text) {
  const String value(text ? text : "");
  // The comparison relies on the order of the GUI kinds: whatever lies from PARAM_GUI_FILENAME to
  // PARAM_GUI_TEXTURE becomes a file name. A kind inserted between them would be treated the same
  // way.
  if (param && param->guiKind >= PARAM_GUI_FILENAME && param->guiKind <= PARAM_GUI_TEXTURE) return GeData(Filename(value));
  if (param && param->guiKind == PARAM_GUI_SAVEPATH) {
    OstrelSavePathData path;
    // The node supplies nothing but a text, so the path is stored under the custom mode.
    path.mode = kSavePathCustom;
    path.path = Filename(value);
    return GeData(kOstrelSavePathDataType, path);
  }
  return GeData(value);
}

// The type is an argument of its own because for an array it is the element's type, not the
// parameter's. A missing parameter, a missing source or an unhandled type gives an empty GeData,
// which ImportParameter takes as a sign to leave the setting alone.
GeData ImportValue(const OtNode* node, const OtArray* array, uint32_t index, const C4DOxParam* param, Int32 type,
                   Float scale, OstrelColorManager* colorManager, Int32 mode) {
  if (!param || (!node && !array)) return GeData();
  const Source source{node, array, index, param->name};
  switch (type) {
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_ENUM:
    case OX_TYPE_UINT:
    case OX_TYPE_BOOLEAN: return GeData(source.Int(type));
    case OX_TYPE_FLOAT: {
      double value = source.Flt();
      // With a scale of 100 a metre value of 2 becomes 200; a degree value of 180 becomes about
      // 3.14159 radians. Other floats are passed on as they are.
      if (param->guiKind == PARAM_GUI_METER) value *= scale;
      else if (param->guiKind == PARAM_GUI_DEGREE) value = DegToRad(value);
      return GeData(value);
    }
    case OX_TYPE_RGB:
    case OX_TYPE_RGBA: {
      const OtRGBA c = source.Color(type);
      // Returns before the colour transform: the channels are taken over as plain numbers.
      if (param->guiKind == PARAM_GUI_FLOAT_PER_CHANNEL) {
        return GeData(kOstrelFloatPerChannelDataType, type == OX_TYPE_RGB ? FloatPerChannelFromVector(Vector(c.r, c.g, c.b))
                                                                          : FloatPerChannelFromColorA(ColorA(c.r, c.g, c.b, c.a)));
      }
      const Vector color(c.r, c.g, c.b);
      if (param->guiKind == PARAM_GUI_VCOLOR) {
        OstrelVColorData vcolor;
        const OtString typeName("c4d.vcolor_type_" + param->name.str());
        // The mode lies in a user parameter beside the colour: for a parameter named "color" it is
        // "c4d.vcolor_type_color". Without a node or that parameter the mode is 1, the only one
        // whose colour is converted from rendering space.
        vcolor.mode = node && OxNodeLookUpUserParameter(node, typeName) ? OxNodeGetInt(node, typeName) : 1;
        vcolor.color = vcolor.mode == 1 ? FromRenderingSpace(color, param, colorManager, mode) : color;
        return GeData(kVertexColorDataTypeId, vcolor);
      }
      return GeData(FromRenderingSpace(color, param, colorManager, mode));
    }
    case OX_TYPE_VECTOR: {
      const OtVector v = source.Vec();
      return GeData(ToHost(Vector(v.x, v.y, v.z), param, scale));
    }
    case OX_TYPE_VECTOR2: {
      const OtVector2 v = source.Vec2();
      return GeData(ToHost(Vector(v.x, v.y, 0), param, scale));
    }
    case OX_TYPE_STRING: return ImportStringValue(param, source.Str().c_str());
    case OX_TYPE_MATRIX: {
      Matrix matrix;
      // The scale argument plays no part here: matrices are converted with a fixed scale of 1.0.
      ConvertMatrixToC4D(source.Mtx(), matrix, false, 1.0);
      return GeData(matrix);
    }
    default: return GeData();
  }
}

// An empty or missing array, or a parameter without an array description, leaves the container's
// former value in place.
void ImportArrayParameter(const OtNode* node, BaseContainer* container, const C4DOxParam* param,
                          OstrelColorManager* colorManager, Int32 mode, Float scale) {
  const auto* descriptor = dynamic_cast<const C4DOxParamArray*>(param);
  const OtArray* array = node && descriptor ? OxNodeGetArray(node, param->name) : nullptr;
  const uint32_t count = array ? OxArrayGetNumElements(array) : 0;
  if (!container || count == 0) return;
  // Taken from the node's array rather than from the description, so the getters match what is
  // really stored.
  const Int32 elementType = OxArrayGetType(array);
  // Each element becomes one spline knot from its x and y; the z of a three-component vector is
  // ignored. Other element types are logged and the setting keeps its value.
  if (param->guiKind == PARAM_GUI_CURVE_EDITOR) {
    if (elementType != OX_TYPE_VECTOR && elementType != OX_TYPE_VECTOR2) {
      RendererLogWarning("invalid parameter for curve editor gui: %s", param->name.c_str());
      return;
    }
    SplineData spline;
    for (uint32_t i = 0; i < count; ++i) {
      const Float x = elementType == OX_TYPE_VECTOR ? OxArrayGetVec(array, i).x : OxArrayGetVec2(array, i).x;
      const Float y = elementType == OX_TYPE_VECTOR ? OxArrayGetVec(array, i).y : OxArrayGetVec2(array, i).y;
      spline.InsertKnot(x, y);
    }
    container->SetData(param->hostId, GeData(CUSTOMDATATYPE_SPLINE, spline));
    return;
  }
  if (descriptor->arrayLayout == PARAM_LAYOUT_MOTION_BLUR) return;  // keys are not imported
  OstrelArrayData data;
  data.elementDataType = descriptor->elementHostDataType;
  data.SetCount(static_cast<Int32>(count));
  // The values come from the array. The node goes along only for the vertex colour mode, which all
  // elements of the array therefore share.
  for (uint32_t i = 0; i < count; ++i)
    data.values[i] = ImportValue(node, array, i, param, elementType, scale, colorManager, mode);
  data.defaultValue = param->defaultValue;
  container->SetData(param->hostId, GeData(kOstrelArrayDataType, data));
}

// The order of the tests matters: node lists may be arrays as well, so they are caught before the
// array branch, and visibility is settled before the GUI kinds below it. What no branch claims is
// converted by ImportValue.
void ImportParameter(const OtNode* node, BaseContainer* container, const C4DOxParam* param,
                     OstrelColorManager* colorManager, Int32 mode, Float scale) {
  if (!node || !container || !param) return;
  const bool array = dynamic_cast<const C4DOxParamArray*>(param) != nullptr;
  const Int32 type = array ? OX_TYPE_ARRAY : param->type;
  const Int32 kind = param->guiKind;
  const Int32 id = param->hostId;
  if (kind == PARAM_GUI_MATERIAL_LIST || kind == PARAM_GUI_OBJECT_LIST || kind == PARAM_GUI_CAMERA_LIST) {
    // The type test only decides on the warning; the list is reset to an empty one in either case.
    if (type != OX_TYPE_ARRAY && type != OX_TYPE_STRING)
      RendererLogWarning("invalid parameter for node list gui: %s", param->name.c_str());
    container->SetData(id, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, DEFAULTVALUE));
  } else if (type == OX_TYPE_ARRAY) {
    ImportArrayParameter(node, container, param, colorManager, mode, scale);
  } else if (param->IsVisibility()) {
    ImportVisibilityBits(container, param, OxNodeGetByte(node, param->name));
  } else if (kind == PARAM_GUI_OSTREL_SHADER_LINK) {
    // The connection is the shader's; the value stays as it is.
  } else if (kind == PARAM_GUI_CHECKBOX) {
    bool value = false;
    if (IsIntegerType(type)) value = GetIntegerValue(node, param) != 0;
    else if (type == OX_TYPE_FLOAT) value = OxNodeGetFlt(node, param->name) != 0.0f;
    container->SetBool(id, value);
  } else if (kind == PARAM_GUI_COMBOBOX) {
    container->SetInt32(id, GetIntegerValue(node, param));
  } else if (kind == PARAM_GUI_SHADER_LINK || kind == PARAM_GUI_MATERIAL_LINK || kind == PARAM_GUI_OBJECT_LINK ||
             kind == PARAM_GUI_CAMERA_LINK) {
    // Clears the host link, so an element set earlier does not remain after the import.
    container->SetLink(id, nullptr);
  } else {
    const GeData value = ImportValue(node, nullptr, 0, param, type, scale, colorManager, mode);
    // An empty result means the type has no conversion, and writing it would replace the existing
    // setting.
    if (!value.IsNil()) container->SetData(id, value);
  }
}

void ImportNodeParameters(const OtNode* node, BaseContainer* container, TranslatorUtil* util,
                          OstrelColorManager* colorManager, Int32 mode, Float scale) {
  if (!node || !container || !util) return;
  const std::string entry = OxNodeEntryGetName(OxNodeGetNodeEntry(node)).str();
  C4DOxParamSet* params = util->GetEntryParameters(entry.c_str(), true);
  // A node whose entry has no parameter set changes nothing. Parameters that are not shown are
  // skipped below and keep the container's values.
  if (!params) return;
  for (const C4DOxParam* param : params->GetParams())
    if (util->IsParameterShown(param)) ImportParameter(node, container, param, colorManager, mode, scale);
}

// The host data type picks both the getter and the setter, and the node's declared type is not
// compared with it, so the caller must pass a type that fits the parameter. Types outside the
// switch are ignored.
void ImportUserParameter(Int32 dataType, BaseContainer* container, Int32 hostId, const char* name, const OtNode* node) {
  if (!container || !node || !name) return;
  const OtString param(name);
  // A parameter the node does not declare leaves the host setting as it was, instead of
  // overwriting it with a value read from nothing.
  if (!OxNodeLookUpUserParameter(node, param)) return;
  switch (dataType) {
    case DTYPE_LONG: container->SetInt32(hostId, OxNodeGetInt(node, param)); break;
    case DTYPE_REAL: container->SetFloat(hostId, OxNodeGetFlt(node, param)); break;
    case DTYPE_STRING: container->SetString(hostId, String(OxNodeGetStr(node, param).c_str())); break;
    case DTYPE_FILENAME: container->SetFilename(hostId, Filename(String(OxNodeGetStr(node, param).c_str()))); break;
    case DTYPE_BOOL: container->SetBool(hostId, OxNodeGetBool(node, param)); break;
    default: break;
  }
}
