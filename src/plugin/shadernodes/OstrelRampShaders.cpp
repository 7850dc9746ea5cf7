/*
 * Implements both ramps in one base class, with IsColorRamp choosing between gradient and spline
 * and Ids supplying the parameter ids of the concrete ramp. The knot count of the stored curve
 * drives the port list and the input menu, so the two offer the same knots, while port
 * descriptions are worked out from the port id alone. Knot ports are numbered from three fixed
 * bases, one for each kind, and show the user numbers that start at 1. New nodes get their curve
 * in InitDefaults, and files of older levels get fixed mapping values in Read.
 */
#include "plugin/shadernodes/OstrelRampShaders.h"

#include <cstdio>
#include <string>

#include "c4d_customdata.h"
#include "c4d_memory.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shadernodes/RampTextureFolderLoader.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/util/host/ContainerCustomData.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Files up to this level get fixed values for the ramp's mapping parameters.
constexpr Int32 kLevelRampMappingDefaults = 1000166;
constexpr Int32 kDefaultSampleRate = 20;
// The host gradient's interpolation code given to every knot the node makes.
constexpr Int32 kGradientKnotInterpolation = 2;
// Longest port name in bytes; Numbered adds one for the terminator, and snprintf cuts longer text
// instead of overrunning the buffer.
constexpr std::size_t kPortNameBytes = 31;
// Sub-menu ids of the knot ports in the input menu.
enum : Int32 { kPositionsMenu = 10000, kValuesMenu = 10001, kInterpolationsMenu = 10002 };

// Joins both parts with a dot before hashing: entry "a" and parameter "type" give the hash of
// "a.type".
Int32 Hash(const std::string& entry, const char* param) {
  return static_cast<Int32>(HashName((entry + "." + param).c_str()));
}

String Numbered(const char* format, Int32 number) {
  char text[kPortNameBytes + 1];
  std::snprintf(text, sizeof text, format, number);
  return String(text);
}

// Builds a knot of any colour, not just grey. Full brightness leaves the colour unscaled and a
// bias of 0.5 puts the blend's midpoint halfway to the next knot.
GradientKnot GreyKnot(const Vector& color, Float position) {
  GradientKnot knot;
  knot.col = color;
  knot.brightness = 1.0;
  knot.pos = position;
  knot.bias = 0.5;
  knot.index = 0;
  knot.interpolation = kGradientKnotInterpolation;
  return knot;
}

// Answers null for a missing set, an unknown name or a parameter that is no array; DefaultCount
// turns that null into 0, so InitDefaults needs no further test.
const C4DOxParamArray* ArrayParam(const C4DOxParamSet* params, const char* name) {
  const C4DOxParam* param = params ? params->FindParamByName(OtString(name)) : nullptr;
  if (!param || param->type != OX_TYPE_ARRAY) return nullptr;
  return dynamic_cast<const C4DOxParamArray*>(param);
}

Int32 DefaultCount(const C4DOxParamArray* param) { return param && param->defaultValues ? param->defaultCount : 0; }

}  // namespace

// ---- both ramps

Int32 OstrelRampShader::GetKnotCount(GvNode* node) const {
  // The custom data type asked for must match the cast, and both follow from IsColorRamp. A curve
  // that was never stored counts as no knots.
  if (!node) return 0;
  const BaseContainer& data = *node->GetOpContainerInstance();
  if (IsColorRamp()) {
    const auto* gradient = static_cast<const Gradient*>(GetContainerCustomData(data, RAMP_CURVE, CUSTOMDATATYPE_GRADIENT));
    return gradient ? gradient->GetKnotCount() : 0;
  }
  const auto* spline = static_cast<const SplineData*>(GetContainerCustomData(data, RAMP_CURVE, CUSTOMDATATYPE_SPLINE));
  return spline ? spline->GetKnotCount() : 0;
}

void OstrelRampShader::GetPortList(GvNode* node, GvPortIO port, std::vector<Int32>& ids) {
  OstrelShaderGvOperatorData::GetPortList(node, port, ids);
  if (port != GV_PORT_INPUT) return;
  // The cap keeps each kind of port inside its own id range. With three knots the loops below
  // append nine ids: three positions, three values and three interpolations, each counted up from
  // its base.
  const Int32 count = std::min(GetKnotCount(node), kMaxRampKnotPorts);
  for (Int32 first : {RAMP_POSITION_PORTS, RAMP_VALUE_PORTS, RAMP_INTERPOLATION_PORTS})
    for (Int32 i = 0; i < count; ++i) ids.push_back(first + i);
}

// Tests the id against the whole range of each kind and not against the current knot count, so a
// port whose knot was removed still has a name and type. On a colour ramp RAMP_VALUE_PORTS + 2
// becomes "Color 3" with a vector type, on a float ramp "Value 3" with a real.
Bool OstrelRampShader::GetPortDescription(GvNode* node, GvPortIO port, Int32 id, GvPortDescription* pd) {
  OstrelShaderGvOperatorData::GetPortDescription(node, port, id, pd);
  if (!pd || port != GV_PORT_INPUT) return true;
  if (id >= RAMP_POSITION_PORTS && id < RAMP_POSITION_PORTS + kMaxRampKnotPorts) {
    pd->name = Numbered("Position %d", id - RAMP_POSITION_PORTS + 1);
    pd->data_id = DTYPE_REAL;
  } else if (id >= RAMP_VALUE_PORTS && id < RAMP_VALUE_PORTS + kMaxRampKnotPorts) {
    pd->name = Numbered(IsColorRamp() ? "Color %d" : "Value %d", id - RAMP_VALUE_PORTS + 1);
    pd->data_id = IsColorRamp() ? DTYPE_VECTOR : DTYPE_REAL;
  } else if (id >= RAMP_INTERPOLATION_PORTS && id < RAMP_INTERPOLATION_PORTS + kMaxRampKnotPorts) {
    pd->name = Numbered("Interpolation %d", id - RAMP_INTERPOLATION_PORTS + 1);
    pd->data_id = DTYPE_LONG;
  }
  return true;
}

void OstrelRampShader::FillNodeInputPortsMenu(GvNode* node, BaseContainer& names, Int32& counter, BaseContainer* ids,
                                              Int32 valueType) {
  OstrelShaderGvOperatorData::FillNodeInputPortsMenu(node, names, counter, ids, valueType);
  const Int32 count = std::min(GetKnotCount(node), kMaxRampKnotPorts);
  if (count <= 0) return;
  struct SubMenu {
    const char* title;
    const char* item;
    Int32 firstPort;
    Int32 menuId;
  };
  const SubMenu menus[] = {
      {"Positions", "Position %d", RAMP_POSITION_PORTS, kPositionsMenu},
      {IsColorRamp() ? "Colors" : "Values", IsColorRamp() ? "Color %d" : "Value %d", RAMP_VALUE_PORTS, kValuesMenu},
      {"Interpolation types", "Interpolation %d", RAMP_INTERPOLATION_PORTS, kInterpolationsMenu},
  };
  // Knots take no closures: asked for one, their entries are shown disabled.
  const String disabled = valueType == kClosureDataTypeId ? String(POPUP_MARK_DISABLED) : String();
  // Items and sub-menus draw on one counter, so no menu id occurs twice. With two knots and a
  // counter of 5, the positions take 5 and 6 and their sub-menu 7, the values 8 to 10 and the
  // interpolations 11 to 13, which leaves the counter at 14.
  for (const SubMenu& menu : menus) {
    BaseContainer sub;
    sub.SetString(POPUP_SUBMENU_TITLE, String(menu.title));
    for (Int32 i = 1; i <= count; ++i) {
      sub.SetString(counter, Numbered(menu.item, i) + disabled);
      // The item number i starts at 1 but knot ports count from 0, hence the minus one.
      if (ids) ids->SetInt32(counter, menu.firstPort + i - 1);
      ++counter;
    }
    if (ids) ids->SetInt32(counter, menu.menuId);
    names.SetContainer(counter, sub);
    ++counter;
  }
}

// Builds the starting curve from the entry's default arrays. The positions decide how many knots
// there are: with three positions and two values the third knot becomes black or 0.0, and surplus
// values are ignored. Without default positions the curve runs from 0 at position 0 to 1 at
// position 1.
void OstrelRampShader::InitDefaults(GvNode* node) {
  if (!node) return;
  BaseContainer& data = *node->GetOpContainerInstance();
  const std::string entry = GetNodeEntryName(node).GetUtf8();
  const C4DOxParamSet* params = GetTranslatorUtil()->GetEntryParameters(entry.c_str());
  const C4DOxParamArray* positions = ArrayParam(params, "position");
  const C4DOxParamArray* values = ArrayParam(params, IsColorRamp() ? "color" : "value");
  const Int32 count = DefaultCount(positions);
  const Int32 valueCount = DefaultCount(values);

  if (IsColorRamp()) {
    Gradient gradient;
    if (count > 0) {
      for (Int32 i = 0; i < count; ++i)
        gradient.InsertKnot(GreyKnot(i < valueCount ? values->defaultValues[i].GetVector() : Vector(),
                                     positions->defaultValues[i].GetFloat()));
    } else {
      gradient.InsertKnot(GreyKnot(Vector(0.0), 0.0));
      gradient.InsertKnot(GreyKnot(Vector(1.0), 1.0));
    }
    data.SetData(RAMP_CURVE, GeData(CUSTOMDATATYPE_GRADIENT, gradient));
  } else {
    SplineData spline;
    if (count > 0) {
      for (Int32 i = 0; i < count; ++i)
        spline.InsertKnot(positions->defaultValues[i].GetFloat(), i < valueCount ? values->defaultValues[i].GetFloat() : 0.0);
    } else {
      spline.InsertKnot(0.0, 0.0);
      spline.InsertKnot(1.0, 1.0);
    }
    data.SetData(RAMP_CURVE, GeData(CUSTOMDATATYPE_SPLINE, spline));
  }
  data.SetBool(RAMP_SAMPLING, false);
  data.SetInt32(RAMP_SAMPLE_RATE, kDefaultSampleRate);
  if (IsColorRamp()) data.SetFilename(RAMP_TEXTURE_FOLDER, Filename());
  // The base runs last, when the curve and the sampling settings are already in the container.
  OstrelShaderGvOperatorData::InitDefaults(node);
}

Bool OstrelRampShader::Read(GeListNode* element, HyperFile* hf, Int32 level) {
  auto* node = static_cast<GvNode*>(element);
  // The limit is inclusive: a file of exactly this level still gets the fixed values, a later one
  // is left alone. They are written before the base class does its own reading.
  if (node && level <= kLevelRampMappingDefaults) {
    const ParamIds& ids = Ids();
    BaseContainer& data = *node->GetOpContainerInstance();
    data.SetInt32(ids.wrap, 1);
    data.SetFloat(ids.offset, 0.0);
    data.SetFloat(ids.offsetScale, 1.0);
    data.SetVector(ids.start, Vector(0.0));
    data.SetVector(ids.end, Vector(100.0));
    data.SetFloat(ids.radius, 100.0);
    data.SetInt32(ids.coordSpace, 1);
  }
  return OstrelShaderGvOperatorData::Read(element, hf, level);
}

// The ramp type decides which mapping parameters can be edited: 0 enables the input, 1 to 6 the UV
// settings, 8 to 10 the start point and coordinate space. The end point also needs 8 or 10 and the
// radius 9 or 10, so type 9 offers start and radius but no end. Type 7 enables none of them. Ids
// not listed here are left to the base class.
Bool OstrelRampShader::GetDEnabling(const GeListNode* element, const DescID& id, const GeData& value,
                                    DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc) const {
  if (element && id.GetDepth() > 0) {
    const BaseContainer& data = *static_cast<const GvNode*>(element)->GetOpContainerInstance();
    const Int32 type = data.GetInt32(Ids().type);
    const Int32 param = id[0].id;
    const ParamIds& ids = Ids();
    if (param == RAMP_SAMPLE_RATE) return data.GetBool(RAMP_SAMPLING);
    if (param == ids.input) return type == 0;
    if (param == ids.uvset || param == ids.useImplicitUvs || param == ids.wrapUvs) return type >= 1 && type <= 6;
    if (param == ids.start || param == ids.coordSpace) return type >= 8 && type <= 10;
    if (param == ids.end) return type == 8 || type == 10;
    if (param == ids.radius) return type == 9 || type == 10;
  }
  return OstrelShaderGvOperatorData::GetDEnabling(element, id, value, flags, itemdesc);
}

namespace {

// The values fill ParamIds by position. All members are Int32, so a changed order here or in the
// struct would still compile and silently swap parameters.
OstrelRampShader::ParamIds MakeIds(const std::string& entry) {
  return {Hash(entry, "type"),        Hash(entry, "input"),       Hash(entry, "uvset"),
          Hash(entry, "use_implicit_uvs"), Hash(entry, "wrap_uvs"), Hash(entry, "coord_space"),
          Hash(entry, "start"),       Hash(entry, "end"),         Hash(entry, "radius"),
          Hash(entry, "wrap"),        Hash(entry, "offset"),      Hash(entry, "offset_scale")};
}

}  // namespace

// ---- float ramp

NodeData* OstrelRampFloatShader::Alloc() { return NewObjClear<OstrelRampFloatShader>(); }
String OstrelRampFloatShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kRampFloat); }

const OstrelRampShader::ParamIds& OstrelRampFloatShader::Ids() const {
  // Hashed once, on the first call; the static keeps the returned reference valid for callers such
  // as GetDEnabling.
  static const ParamIds ids = MakeIds(EntryNames::kRampFloat);
  return ids;
}

// ---- colour ramp

NodeData* OstrelRampRgbShader::Alloc() { return NewObjClear<OstrelRampRgbShader>(); }
String OstrelRampRgbShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kRampRgb); }

const OstrelRampShader::ParamIds& OstrelRampRgbShader::Ids() const {
  static const ParamIds ids = MakeIds(EntryNames::kRampRgb);
  return ids;
}

Bool OstrelRampRgbShader::Message(GeListNode* element, Int32 type, void* data) {
  if (element && type == MSG_DESCRIPTION_COMMAND && data) {
    const DescID& id = static_cast<const DescriptionCommand*>(data)->_descId;
    if (id.GetDepth() > 0 && id[0].id == RAMP_LOAD_TEXTURES) {
      // The wrapper is needed only while the textures are loaded and lives on the stack. The
      // command still goes on to the base class afterwards.
      OstrelGvShaderNode node(static_cast<GvNode*>(element));
      LoadTexturesIntoRamp(&node);
    }
  }
  return OstrelShaderGvOperatorData::Message(element, type, data);
}
