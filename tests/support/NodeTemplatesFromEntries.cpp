/*
 * Builds a host node template from a renderer node entry and registers it.
 * RegisterEntryNodeTemplate walks the entry's parameters and outputs and has MakePort turn each
 * into a typed port; types it refuses get none. The ramps' curve ports are added by hand, and the
 * finished template is registered under a fixed prefix followed by the entry's name.
 */
#include "NodeTemplatesFromEntries.h"

#include <memory>
#include <string>

#include "host_testing_nodes.h"
#include "ox/ox.h"

namespace shader_doubles {
namespace {

using host_testing::NodeTemplatePort;

// T sets the port's data type as well as the type of its default, so callers convert to the host's
// type first; a plain int would give a different port than Int64.
template <class T>
NodeTemplatePort PortOf(const maxon::Id& id, const T& value) {
  return NodeTemplatePort{id, maxon::GetDataType<T>(), maxon::Data(value), {}, nullptr};
}
// A port that has a type but an empty default, for kinds whose core default is not carried over.
template <class T>
NodeTemplatePort TypedPortOf(const maxon::Id& id) {
  return NodeTemplatePort{id, maxon::GetDataType<T>(), maxon::Data(), {}, nullptr};
}

// The port of a parameter or output of a core type; false for types the graphs do not hold.
bool MakePort(const maxon::Id& id, uint8_t type, const OtParamValue* value, NodeTemplatePort& port) {
  // Outputs pass no default; `v` then refers to a default-constructed value, so the cases below
  // need no null checks.
  const OtParamValue none;
  const OtParamValue& v = value ? *value : none;
  // The core's number types collapse into the wider host ones: integers and enums of every listed
  // size become Int64, and half and float both become Float64. A BYTE default of 3 is thus an
  // Int64 3.
  switch (type) {
    case OX_TYPE_BYTE: port = PortOf(id, Int64(v.BYTE)); return true;
    case OX_TYPE_INT:
    case OX_TYPE_ENUM: port = PortOf(id, Int64(v.INT)); return true;
    case OX_TYPE_UINT:
    case OX_TYPE_USHORT: port = PortOf(id, Int64(v.UINT)); return true;
    case OX_TYPE_BOOLEAN: port = PortOf(id, v.BOOL); return true;
    case OX_TYPE_FLOAT:
    case OX_TYPE_HALF: port = PortOf(id, Float64(v.FLT)); return true;
    case OX_TYPE_RGB: port = PortOf(id, maxon::Color{v.RGB.r, v.RGB.g, v.RGB.b}); return true;
    case OX_TYPE_RGBA:
    case OX_TYPE_CLOSURE: port = PortOf(id, maxon::ColorA{v.RGBA.r, v.RGBA.g, v.RGBA.b, v.RGBA.a}); return true;
    case OX_TYPE_VECTOR: port = PortOf(id, Vector(v.VEC.x, v.VEC.y, v.VEC.z)); return true;
    case OX_TYPE_VECTOR2: port = PortOf(id, Vector2d{v.VEC2.x, v.VEC2.y}); return true;
    // c_str() may be null for an unset string, which becomes an empty text.
    case OX_TYPE_STRING: port = PortOf(id, maxon::String(v.STR.c_str() ? v.STR.c_str() : "")); return true;
    case OX_TYPE_MATRIX: port = TypedPortOf<Matrix>(id); return true;
    case OX_TYPE_NODE:
    case OX_TYPE_POINTER: port = TypedPortOf<maxon::ElementLink>(id); return true;
    default: return false;
  }
}

}  // namespace

bool RegisterEntryNodeTemplate(const char* entryName) {
  const OtNodeEntry* entry = OxNodeEntryLookUp(OtString(entryName));
  if (!entry) return false;
  host_testing::NodeTemplate node;
  OtParamIterator* params = OxNodeEntryGetParamIterator(entry);
  while (!OxParamIteratorFinished(params)) {
    const OtParamEntry* param = OxParamIteratorGetNext(params);
    const std::string name = OxParamGetName(param).c_str();
    NodeTemplatePort port;
    // `port` is filled by the condition itself, so past this line it is ready to be added or
    // replaced.
    if (name == "name" || !MakePort(maxon::Id(name.c_str()), OxParamGetType(param), OxParamGetDefault(param), port)) continue;
    // File parameters (those naming file extensions) are URL ports in node materials.
    OtString extensions;
    // Only the presence of the metadata counts, not its text. The string port just made is
    // replaced whole, so its default is dropped.
    if (OxParamGetType(param) == OX_TYPE_STRING &&
        OxMetaDataGetStr(entry, OxParamGetName(param), OtString("c4d_file_extension"), &extensions))
      port = TypedPortOf<maxon::Url>(maxon::Id(name.c_str()));
    node.inputs.push_back(port);
  }
  OxParamIteratorDestroy(params);
  const int outputs = OxNodeEntryGetNumOutputs(entry);
  for (int i = 0; i < outputs; ++i) {
    const OtParamEntry* output = OxNodeEntryGetOutput(entry, i);
    NodeTemplatePort port;
    if (MakePort(maxon::Id(OxParamGetName(output).c_str()), OxParamGetType(output), nullptr, port)) node.outputs.push_back(port);
  }
  // The ramps keep their knot arrays as a curve port whose child ports are the knots.
  const std::string entryText = entryName;
  // Three levels here: `spline` has the child `points`, which carries the knot as its last member.
  // The gradient of ramp_rgb carries its knot directly, with no port in between.
  if (entryText == "ramp_float") {
    auto knot = std::make_shared<NodeTemplatePort>();
    knot->children = {TypedPortOf<Float64>(maxon::Id("positionx")), TypedPortOf<Float64>(maxon::Id("positiony")),
                      TypedPortOf<Vector2d>(maxon::Id("tangentleft")), TypedPortOf<Vector2d>(maxon::Id("tangentright")),
                      TypedPortOf<maxon::Id>(maxon::Id("interpolation"))};
    const NodeTemplatePort points{maxon::Id("points"), maxon::DataType(), maxon::Data(), {}, knot};
    node.inputs.push_back(NodeTemplatePort{maxon::Id("spline"), maxon::DataType(), maxon::Data(), {points}, nullptr});
  } else if (entryText == "ramp_rgb") {
    auto knot = std::make_shared<NodeTemplatePort>();
    knot->children = {TypedPortOf<Float64>(maxon::Id("position")), TypedPortOf<maxon::Color>(maxon::Id("color")),
                      TypedPortOf<Float64>(maxon::Id("bias")), TypedPortOf<maxon::Id>(maxon::Id("interpolation"))};
    node.inputs.push_back(NodeTemplatePort{maxon::Id("gradient"), maxon::DataType(), maxon::Data(), {}, knot});
  }
  NodeTemplatePort main;
  // An entry that declares no outputs gets a single port named "output" of the entry's own type;
  // if MakePort refuses that type, the node has no outputs at all.
  if (outputs == 0 && MakePort(maxon::Id("output"), static_cast<uint8_t>(OxNodeEntryGetOutputType(entry)), nullptr, main))
    node.outputs.push_back(main);
  host_testing::RegisterNodeTemplate(maxon::Id((std::string("com.quandrel.ostrel.shader.") + entryName).c_str()), node);
  return true;
}

}  // namespace shader_doubles
