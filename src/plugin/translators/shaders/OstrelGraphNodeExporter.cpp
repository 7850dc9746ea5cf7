/*
 * Writes the input port values of one material graph node onto its renderer node, and finds the
 * renderer node that feeds an input through a graph connection. Export runs through the shown
 * parameters of the node's entry: each port value is read, converted to the type its parameter
 * expects and written by kind, while lists of linked objects take a path of their own. Errors
 * travel up as results and are logged per parameter, so one bad port does not stop the others. The
 * graph node is found again by its stored path within the current material, so both must be set,
 * and the renderer node must exist before Export does anything. The connection queries walk from
 * an input port back through groups to the node at the far end, then ask the material's translator
 * for that node's translator.
 */
#include "plugin/translators/shaders/OstrelGraphNodeExporter.h"

#include <vector>

#include "c4d_basematerial.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/registry/C4DOxParam.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/graph/NodeGraphPorts.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/customgui/conversion/OstrelCustomGuiConversion.h"
#include "plugin/customgui/conversion/NodeSpaceDataTypes.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/ShaderNodeExclusions.h"
#include "plugin/translators/shaders/AbstractShaderTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/translators/framework/TranslatorParamValues.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/core/ValueConversions.h"

namespace attr = maxon::graph_attributes;

namespace {

// Nested groups a connection may pass through before its source is reached.
constexpr int kMaxGroupCrossings = 256;

String ToClassic(const maxon::String& text) { return String(text.GetUtf8().c_str()); }

// The port id of a parameter: its renderer name, "_output" for a parameter named "output".
maxon::Id PortIdOf(const C4DOxParam& param) {
  const std::string name = param.name.str();
  return ToHostId(name == "output" ? std::string("_output") : name);
}

// The port of that id among the node's inputs; an error when it is not there.
maxon::Result<maxon::GraphNode> FindInputPort(const maxon::GraphNode& node, const maxon::Id& id) {
  // A lookup can fail in two ways: with an error, or with success and an invalid node. Both become
  // errors here, so callers need to test the result alone.
  const maxon::Result<maxon::GraphNode> inputs = node.FindChild(NodeSpaceIds::INPUTS, maxon::NODE_KIND::INPUTS);
  if (!inputs) return inputs.GetError();
  if (!inputs.GetValue().IsValid()) return maxon::Error(maxon::String("The node has no input ports"));
  const maxon::Result<maxon::GraphNode> port = inputs.GetValue().FindChild(id, maxon::NODE_KIND::INPORT);
  if (!port) return port.GetError();
  if (!port.GetValue().IsValid())
    return maxon::Error(maxon::String("Input port " + ToStdString(id.ToString()) + " not found"));
  return port.GetValue();
}

// A port value as another data type, where the host converts between the two; the host's
// type error otherwise. An invalid type keeps the value as it is.
maxon::Result<maxon::Data> ConvertData(const maxon::Data& value, const maxon::DataType& want) {
  using maxon::Data;
  // An empty value passes through untouched even when a type is wanted. ExportValue relies on this
  // and leaves the renderer parameter as it was.
  if (!want.IsValid() || value.IsEmpty() || value.GetType() == want) return value;
  // These pointers serve as type tests: a null one means the value holds another type, and the
  // branches below pick the conversion by whichever is set.
  const auto* i32 = value.GetTypedPtr<Int32>();
  const auto* i64 = value.GetTypedPtr<Int64>();
  const auto* b = value.GetTypedPtr<bool>();
  const auto* f = value.GetTypedPtr<Float64>();
  const auto* color = value.GetTypedPtr<maxon::Color>();
  const auto* colorA = value.GetTypedPtr<maxon::ColorA>();
  const auto* vector = value.GetTypedPtr<Vector>();
  // Any non-zero integer counts as true, so 2 becomes true. A float is not accepted as a switch
  // and ends in the type error.
  if (want == maxon::GetDataType<bool>()) {
    if (i32) return Data(*i32 != 0);
    if (i64) return Data(*i64 != 0);
  } else if (want == maxon::GetDataType<Int64>()) {
    // Widening loses nothing, and a bool becomes 0 or 1. Floats are refused rather than cut to an
    // integer.
    if (i32) return Data(static_cast<Int64>(*i32));
    if (b) return Data(static_cast<Int64>(*b));
  } else if (want == maxon::GetDataType<Float64>()) {
    if (i32) return Data(static_cast<Float64>(*i32));
    if (i64) return Data(static_cast<Float64>(*i64));
  } else if (want == maxon::GetDataType<maxon::Color>()) {
    // Alpha is dropped: (0.2, 0.4, 0.6, 0.5) becomes (0.2, 0.4, 0.6).
    if (colorA) return Data(maxon::Color{colorA->r, colorA->g, colorA->b});
    if (vector) return Data(maxon::Color{vector->x, vector->y, vector->z});
  } else if (want == maxon::GetDataType<maxon::ColorA>()) {
    // A plain colour gains an opaque alpha of 1. A vector is not accepted here, which is why
    // ReadColorAValue goes through Color for values that carry no alpha.
    if (color) return Data(maxon::ColorA{color->r, color->g, color->b, 1.0});
  } else if (want == maxon::GetDataType<Vector>()) {
    if (color) return Data(Vector(color->r, color->g, color->b));
  } else if (want == maxon::GetDataType<Vector2d>()) {
    // The first two components are kept and z is discarded, so (1, 2, 3) becomes (1, 2).
    if (vector) return Data(Vector2d{vector->x, vector->y});
  } else if (want == maxon::GetDataType<maxon::String>()) {
    // File ports of node materials hold URLs; string parameters take them as file names.
    if (value.GetTypedPtr<maxon::Url>()) return value;
  }
  (void)f;
  return maxon::DataTypeError(value.GetType(), want);
}

// Reads a value as T, converting first. The result is an error when ConvertData knows no way from
// the stored type to T.
template <class T>
maxon::Result<T> Read(const maxon::Data& value) {
  const maxon::Result<maxon::Data> converted = ConvertData(value, maxon::GetDataType<T>());
  if (!converted) return converted.GetError();
  return converted.GetValue().Get<T>();
}

// Integers of every width the graph stores.
maxon::Result<Int64> ReadInteger(const maxon::Data& value) {
  // Int32 is widened directly; Int64 and bool go through Read, where true becomes 1. Other types
  // give an error.
  if (const auto* i32 = value.GetTypedPtr<Int32>()) return static_cast<Int64>(*i32);
  return Read<Int64>(value);
}

// The node space gives a shader node no port for what only the classic node shows (the
// image's UV set): such a parameter keeps the renderer's default.
bool IsLeftOutOfNode(const maxon::GraphNode& node, const C4DOxParam& param, const std::string& entryName) {
  // Asked after an export has failed. When the port does exist the failure has some other cause,
  // so the answer is false and the caller logs it.
  if (FindInputPort(node, PortIdOf(param))) return false;
  C4DOxShaders* shaders = C4DOxShaders::GetInstance(false);
  NodeEntryInfo* entry = shaders ? shaders->FindByName(entryName.c_str(), false) : nullptr;
  return IsLeftOutOfShaderNode(entry, param.hostId, ShaderNodeExcludedIds());
}

// The null tests come first, so the parameter loop can pass on entries of the set unchecked.
bool IsShowable(TranslatorUtil* util, const C4DOxParam* param) { return util && param && util->IsParameterShown(param); }

}  // namespace

// Keeps the node's path next to the handle, because later lookups go by path. An empty node leaves
// the path empty, and then GetGraphNode finds nothing and Export returns at once. The entry name
// derived from the path is the key under which the parameter set is looked up.
OstrelGraphNodeExporter::OstrelGraphNodeExporter(AbstractShaderTranslator* owner, const maxon::GraphNode& node,
                                                 BaseMaterial* material, RenderContext* context)
    : _context(context), _owner(owner), _graphNode(node), _material(material) {
  if (!node.IsEmpty()) _nodePath = node.GetPath();
  _entryName = PortIdParamName(_nodePath.ToString());
}

OstrelGraphNodeExporter::~OstrelGraphNodeExporter() = default;

// An empty prefix switches prefixing off again.
void OstrelGraphNodeExporter::SetNamePrefix(const std::string& prefix) {
  _hasNamePrefix = !prefix.empty();
  _namePrefix = _hasNamePrefix ? String(prefix.c_str()) : String();
}

// The path stays the same, so the node at that path in the new material's graph is taken over. The
// material has to be assigned before the lookup, because GetGraphNode reads it. A null material
// clears the handle.
void OstrelGraphNodeExporter::SetMaterial(BaseMaterial* material) {
  _material = material;
  _graphNode = material ? GetGraphNode() : maxon::GraphNode();
}

// Looks the node up by path at each call instead of returning the stored handle, so it reflects
// the graph as it is now. No material, no graph in this node space, an empty path or a node that
// is gone all give an empty handle, which callers test with IsValid.
maxon::GraphNode OstrelGraphNodeExporter::GetGraphNode() const {
  if (!_material) return {};
  const maxon::Result<maxon::GraphModelRef> graph = _material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph || !graph.GetValue().IsValid() || _nodePath.IsEmpty()) return {};
  maxon::GraphNode node = graph.GetValue().GetNode(_nodePath);
  return node.IsValid() ? node : maxon::GraphNode();
}

maxon::GraphNode OstrelGraphNodeExporter::GetNodeSystemNode() const {
  maxon::GraphNode node = GetGraphNode();
  return node.IsValid() ? node : maxon::GraphNode();
}

// Builds "prefix|name": prefix "Mat" and node name "Noise" give "Mat|Noise", and without a prefix
// the result is "|Noise". The bar is written in both cases.
String OstrelGraphNodeExporter::GetElementPath() {
  const maxon::GraphNode node = GetGraphNode();
  String name;
  if (node.IsValid()) {
    const maxon::Result<maxon::Data> value = node.GetValue(attr::EFFECTIVE_NAME);
    // A node whose name cannot be read as a string leaves the name empty; the path text stands in
    // for it just when the node itself is not found.
    const auto* text = value ? value.GetValue().GetTypedPtr<maxon::String>() : nullptr;
    if (text) name = ToClassic(*text);
  } else {
    name = ToClassic(_nodePath.ToString());
  }
  return (_hasNamePrefix ? _namePrefix : String()) + String("|") + name;
}

// Does nothing without a renderer node or a graph path. The result is dropped because failures of
// single parameters are logged inside ExportParameters. The group path is extra data for a written
// scene, so it depends on the context's export flag.
void OstrelGraphNodeExporter::Export(Int32 step) {
  if (!_node || _nodePath.IsEmpty()) return;
  (void)ExportParameters(step);
  if (_context && _context->GetExportFlag()) WriteGroupPath();
}

// Nodes inside a group carry the group's path for re-import; nodes at the root none.
void OstrelGraphNodeExporter::WriteGroupPath() {
  const maxon::GraphNode node = GetGraphNode();
  if (!node.IsValid()) return;
  const maxon::GraphNode parent = node.GetParent();
  // Having child nodes is what marks a parent as a group here; the empty-path test below then
  // leaves out the graph's root.
  if (!parent.IsValid() || !HasChildNodes(parent)) return;
  const std::string path = ToStdString(parent.GetPath());
  if (path.empty()) return;
  static const OtString kGroup("c4d.group");
  // The user parameter must be declared before it can be set. On a repeated export it is found
  // again and just its value changes.
  if (!OxNodeLookUpUserParameter(_node, kGroup)) OxNodeDeclare(_node, kGroup, "constant STRING");
  OxNodeSetStr(_node, kGroup, OtString(path.c_str()));
}

// Gives an error when the graph or the node's inputs cannot be read. A missing material, node,
// utility or parameter set counts as nothing to do and returns OK.
maxon::Result<void> OstrelGraphNodeExporter::ExportParameters(Int32 step) {
  if (!_material) return maxon::OK;
  const maxon::Result<maxon::GraphModelRef> graph = _material->GetGraph(NodeSpaceIds::NODESPACE);
  if (!graph) return graph.GetError();
  if (!graph.GetValue().IsValid()) return maxon::OK;
  const maxon::GraphNode node = graph.GetValue().GetNode(_nodePath);
  if (!node.IsValid()) return maxon::OK;
  // Checked once ahead of the loop, so that a node with unreadable inputs fails here instead of
  // once per parameter. FindInputPort fetches the inputs again for itself.
  const maxon::Result<maxon::GraphNode> inputs = node.FindChild(NodeSpaceIds::INPUTS, maxon::NODE_KIND::INPUTS);
  if (!inputs) return inputs.GetError();

  // An exporter without an owning translator still needs parameter descriptions, so it falls back
  // to the shared utility.
  TranslatorUtil* util = _owner ? _owner->GetTranslatorUtil() : SharedTranslatorUtil();
  if (!util) return maxon::OK;
  const C4DOxParamSet* params = util->GetEntryParameters(_entryName.c_str());
  if (!params) return maxon::OK;
  for (const C4DOxParam* param : params->GetParams()) {
    if (!IsShowable(util, param)) continue;
    const maxon::Result<void> exported = ExportParameter(node, *param, step);
    // The exclusion test runs only after a failure. It silences parameters that have no port on
    // purpose; other failures are logged and the loop goes on to the next parameter.
    if (!exported && !IsLeftOutOfNode(node, *param, _entryName))
      RendererLogHostError(exported.GetError(), "Failed to export parameter %s.%s (%s)", OxNodeGetName(_node).c_str(),
                           param->name.c_str(), _entryName.c_str());
  }
  return maxon::OK;
}

// Takes one parameter from port to renderer node: find the port, read its value, convert it to the
// type from GetPortDataType, hand it to ExportValue. Lists branch off first because their port
// holds an entry count, not a value to write.
maxon::Result<void> OstrelGraphNodeExporter::ExportParameter(const maxon::GraphNode& node, const C4DOxParam& param,
                                                            Int32 step) {
  if (param.IsObjectList()) return ExportNodeList(node, param, step);
  const maxon::Result<maxon::GraphNode> port = FindInputPort(node, PortIdOf(param));
  if (!port) return port.GetError();
  const maxon::Result<maxon::Data> value = port.GetValue().GetValue(attr::EFFECTIVE_VALUE);
  if (!value) return value.GetError();
  const maxon::Result<maxon::Data> converted = ConvertData(value.GetValue(), GetPortDataType(param));
  if (!converted) return converted.GetError();
  return ExportValue(param, converted.GetValue(), step);
}

// Gives the type a port value is converted to before it is written. The gui kind is tested before
// the renderer type and wins over it: an integer parameter shown as a checkbox is read as bool,
// not as Int64. An invalid type tells ConvertData to leave the value alone.
maxon::DataType OstrelGraphNodeExporter::GetPortDataType(const C4DOxParam& param) {
  using maxon::GetDataType;
  if (param.guiKind == PARAM_GUI_CHECKBOX) return GetDataType<bool>();
  if (param.guiKind == PARAM_GUI_COMBOBOX) return GetDataType<Int64>();
  // The node space's vertex-colour values are read as they are stored.
  if (param.guiKind == PARAM_GUI_VCOLOR) return maxon::DataType();
  // Must come before the switch: a link whose renderer type is string would otherwise be asked for
  // as text, and the conversion would fail.
  if (param.IsObjectLink()) return GetDataType<maxon::ElementLink>();
  if (param.IsObjectList()) return GetDataType<Int64>();
  switch (param.type) {
    case OX_TYPE_BOOLEAN: return GetDataType<bool>();
    case OX_TYPE_FLOAT:
    case 18: return GetDataType<Float64>();
    case OX_TYPE_RGB: return GetDataType<maxon::Color>();
    // Closures share the colour type here, but ExportValue has no case for them and writes
    // nothing.
    case OX_TYPE_RGBA:
    case OX_TYPE_CLOSURE: return GetDataType<maxon::ColorA>();
    case OX_TYPE_VECTOR: return GetDataType<Vector>();
    case OX_TYPE_VECTOR2: return GetDataType<Vector2d>();
    // File name parameters expect a URL, other strings plain text. ConvertData lets a URL through
    // for both.
    case OX_TYPE_STRING: return param.hostDataType == DTYPE_FILENAME ? GetDataType<maxon::Url>() : GetDataType<maxon::String>();
    case OX_TYPE_NODE: return GetDataType<maxon::ElementLink>();
    case OX_TYPE_MATRIX: return GetDataType<Matrix>();
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_UINT:
    case OX_TYPE_ENUM:
    case 17: return GetDataType<Int64>();
    default: return maxon::DataType();  // 8, 11, 13 and above 18
  }
}

// Turns a link value into the scene element it points to, within this material's node space. A
// value of another type is an error. Success may still carry a null pointer, so callers test it
// before use.
maxon::Result<BaseList2D*> OstrelGraphNodeExporter::ResolveLink(const maxon::Data& value) const {
  if (!value.GetTypedPtr<maxon::ElementLink>())
    return maxon::DataTypeError(value.GetType(), maxon::GetDataType<maxon::ElementLink>());
  return maxon::ResolveLinkValue(_material, NodeSpaceIds::NODESPACE, value);
}

// An object link: the renderer node of the linked object's translator by pointer or name.
maxon::Result<void> OstrelGraphNodeExporter::ExportLink(const C4DOxParam& param, const maxon::Data& value,
                                                       bool recordConnection) {
  const maxon::Result<BaseList2D*> object = ResolveLink(value);
  if (!object) return object.GetError();
  AbstractTranslator* translator = object.GetValue() && _context ? _context->FindTranslator(object.GetValue()) : nullptr;
  OtNode* linked = translator ? translator->GetNode() : nullptr;
  // The parameter is written even when nothing is linked, as an empty name or a null pointer, so
  // clearing a link also clears the value of an earlier export. Parameters of other types return
  // here and record no connection.
  if (param.type == OX_TYPE_STRING)
    OxNodeSetStr(_node, param.name, linked ? OxNodeGetName(linked) : OtString(""));
  else if (param.type == OX_TYPE_NODE)
    OxNodeSetPtr(_node, param.name, linked);
  else
    return maxon::OK;
  TranslationGraph* graph = recordConnection && _context ? _context->GetTranslationGraph() : nullptr;
  if (graph) {
    // The interactive renderer links the input again when the linked object is rebuilt.
    graph->DropConnection(_node, param.name.c_str(), true);
    // Recorded after the old record is dropped, so a changed link leaves just the new one and a
    // cleared link leaves none. The translator is enough for this, even if it has no renderer node
    // yet.
    if (translator) graph->RecordConnection(translator, "", _node, param.name.c_str(), true);
  }
  return maxon::OK;
}

// Picks the way a value is written, from the most specific test to the least: arrays, object
// links, vertex colours, then gui kinds with their own setters, and last the plain renderer type.
// The order matters because a parameter can match several; a checkbox of integer type has to be
// caught before the integer case.
maxon::Result<void> OstrelGraphNodeExporter::ExportValue(const C4DOxParam& param, const maxon::Data& value, Int32 step) {
  if (value.IsEmpty() || !_node) return maxon::OK;
  if (param.type == OX_TYPE_ARRAY) return ExportArrayValue(param, value, step);
  if (param.IsObjectLink()) return ExportLink(param, value, true);
  // If the data does not yield a vertex colour, the value carries on to the type switch below as
  // an ordinary one.
  if (param.guiKind == PARAM_GUI_VCOLOR) {
    OstrelVColorData vcolor;
    if (GetVColorFromData(value, vcolor.color, vcolor.mode)) return ExportVColor(param, vcolor);
  }
  const double unitScale = _context ? _context->GetUnitScale() : 1.0;
  const OtString name = param.name;

  // These kinds decide the writing by themselves, so the helpers get the whole parameter and not
  // just its name.
  switch (param.guiKind) {
    case PARAM_GUI_COLOR_SPACE:
    case PARAM_GUI_COLOR_SPACE_NO_OPTIONS:
    case PARAM_GUI_COLOR_SPACE_AUTO: {
      const maxon::Result<maxon::String> text = Read<maxon::String>(value);
      if (!text) return text.GetError();
      SetColorSpaceString(_node, &param, text.GetValue().GetUtf8(), _context);
      return maxon::OK;
    }
    case PARAM_GUI_CHECKBOX: {
      const maxon::Result<bool> on = Read<bool>(value);
      if (!on) return on.GetError();
      SetCheckboxValue(_node, &param, on.GetValue());
      return maxon::OK;
    }
    case PARAM_GUI_COMBOBOX: {
      const maxon::Result<Int64> choice = ReadInteger(value);
      if (!choice) return choice.GetError();
      // Graph choices are stored as 64-bit integers and are narrowed to the 32 bits the helper
      // takes.
      SetComboboxValue(_node, &param, static_cast<Int32>(choice.GetValue()));
      return maxon::OK;
    }
    default: break;
  }

  switch (param.type) {
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_ENUM:
    case OX_TYPE_UINT:
    case 17: {
      const maxon::Result<Int64> number = ReadInteger(value);
      if (!number) return number.GetError();
      // A byte keeps the low eight bits, so 300 is written as 44 and -1 as 255.
      if (param.type == OX_TYPE_BYTE) OxNodeSetByte(_node, name, static_cast<uint8_t>(number.GetValue() & 0xff));
      else if (param.type == OX_TYPE_UINT || param.type == 17) OxNodeSetUInt(_node, name, static_cast<unsigned>(number.GetValue()));
      else OxNodeSetInt(_node, name, static_cast<int>(number.GetValue()));
      return maxon::OK;
    }
    case OX_TYPE_BOOLEAN: {
      const maxon::Result<bool> on = Read<bool>(value);
      if (!on) return on.GetError();
      OxNodeSetBool(_node, name, on.GetValue());
      return maxon::OK;
    }
    case OX_TYPE_FLOAT:
    case 18: {
      const maxon::Result<Float64> number = Read<Float64>(value);
      if (!number) return number.GetError();
      double v = number.GetValue();
      // Lengths are scaled to renderer units: with a unit scale of 0.01, 250 becomes 2.5. Angles
      // go from radians to degrees, so half of pi becomes 90. Type 18 gets neither treatment.
      if (param.type == OX_TYPE_FLOAT && param.guiKind == PARAM_GUI_METER) v *= unitScale;
      else if (param.type == OX_TYPE_FLOAT && param.guiKind == PARAM_GUI_DEGREE) v = RadToDeg(v);
      OxNodeSetFlt(_node, name, static_cast<float>(v));
      return maxon::OK;
    }
    case OX_TYPE_RGB: {
      double c[3];
      const maxon::Result<void> read = ReadColorValue(param, value, c);
      if (!read) return read;
      OxNodeSetRGB(_node, name, static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
      return maxon::OK;
    }
    case OX_TYPE_RGBA: {
      double c[4];
      const maxon::Result<void> read = ReadColorAValue(param, value, c);
      if (!read) return read;
      OxNodeSetRGBA(_node, name, static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                    static_cast<float>(c[3]));
      return maxon::OK;
    }
    case OX_TYPE_VECTOR: {
      const maxon::Result<Vector> v = Read<Vector>(value);
      if (!v) return v.GetError();
      double x = v.GetValue().x, y = v.GetValue().y, z = v.GetValue().z;
      // Converts the three components in place according to the parameter, and does so in double
      // before they are narrowed to float.
      C4DOxParam::ToRendererUnits(x, y, z, param, unitScale);
      OxNodeSetVec(_node, name, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
      return maxon::OK;
    }
    case OX_TYPE_VECTOR2: {
      const maxon::Result<Vector2d> v = Read<Vector2d>(value);
      if (!v) return v.GetError();
      // The conversion takes three components, so z is a filler that is never written.
      double x = v.GetValue().x, y = v.GetValue().y, z = 0.0;
      C4DOxParam::ToRendererUnits(x, y, z, param, unitScale);
      OxNodeSetVec2(_node, name, static_cast<float>(x), static_cast<float>(y));
      return maxon::OK;
    }
    case OX_TYPE_STRING: {
      GeData hostValue;
      // The URL test has to come first: ConvertData hands a URL back unchanged when a string is
      // wanted, so reading it as a string would find no string to take.
      if (const auto* url = value.GetTypedPtr<maxon::Url>()) {
        hostValue = GeData(UrlToFilename(*url));
      } else {
        const maxon::Result<maxon::String> text = Read<maxon::String>(value);
        if (!text) return text.GetError();
        hostValue = GeData(ToClassic(text.GetValue()));
      }
      // The text is wrapped as a classic host value so that the owner's own string handling can be
      // used on it. Without an owner an empty string is written.
      const std::string text = _owner ? _owner->GetParameterString(nullptr, &hostValue, &param, true) : std::string();
      OxNodeSetStr(_node, name, OtString(text.c_str()));
      return maxon::OK;
    }
    // Written like an object link, but with no connection recorded in the translation graph.
    case OX_TYPE_NODE: return ExportLink(param, value, false);
    case OX_TYPE_MATRIX: {
      const maxon::Result<Matrix> m = Read<Matrix>(value);
      if (!m) return m.GetError();
      OtMatrix out;
      ConvertMatrixToOx(m.GetValue(), out, true, unitScale);
      OxNodeSetMatrix(_node, name, out);
      return maxon::OK;
    }
    default: return maxon::OK;
  }
}

maxon::Result<void> OstrelGraphNodeExporter::ExportVColor(const C4DOxParam& param, const OstrelVColorData& value) {
  // A vector (type 2) is written as stored; a colour is colour-managed.
  Vector rgb = value.color;
  // Colour management needs both the context's colour manager and the owner's conversion mode; if
  // either is missing the colour is written as stored.
  if (value.mode != 2 && !param.noColorTransform && _context && _owner)
    rgb = _context->GetColorManager().ConvertVector(rgb, _owner->GetProfileConversionMode(), true);
  const float r = static_cast<float>(rgb.x), g = static_cast<float>(rgb.y), b = static_cast<float>(rgb.z);
  // The stored value has no alpha, so an RGBA parameter is given 1.
  if (param.type == OX_TYPE_RGBA) OxNodeSetRGBA(_node, param.name, r, g, b, 1.0f);
  else if (param.type == OX_TYPE_VECTOR) OxNodeSetVec(_node, param.name, r, g, b);
  else OxNodeSetRGB(_node, param.name, r, g, b);
  if (_context && _context->IsShaderGraphExport()) {
    // Shader-graph exports keep the value's type on the node for the reader.
    const OtString typeName(std::string("c4d.vcolor_type_") + param.name.c_str());
    if (!OxNodeLookUpUserParameter(_node, typeName)) OxNodeDeclare(_node, typeName, "constant INT");
    // The three numbers alone do not tell a vector from a colour, so the mode goes along in a user
    // parameter named after the input: for "color1" that is "c4d.vcolor_type_color1".
    OxNodeSetInt(_node, typeName, value.mode);
  }
  return maxon::OK;
}

// Writes one motion key of an array parameter whose layout is motion blur; other arrays are left
// alone. The array on the renderer node must already have its size and keys, because this method
// fills it but never allocates it.
maxon::Result<void> OstrelGraphNodeExporter::ExportArrayValue(const C4DOxParam& param, const maxon::Data& value,
                                                             Int32 step) {
  const auto* array = dynamic_cast<const C4DOxParamArray*>(&param);
  if (!_node || !array || array->arrayLayout != PARAM_LAYOUT_MOTION_BLUR) return maxon::OK;
  OtArray* target = OxNodeGetArray(_node, param.name);
  // A missing array counts as zero elements, so the next test also keeps a null pointer from being
  // used further down.
  const uint32_t count = target ? OxArrayGetNumElements(target) : 0;
  if (count == 0 || step < 0) return maxon::OK;
  // One value per key, at the first element of the step's key; steps past the array's keys
  // have no place and are left out.
  if (static_cast<uint32_t>(step) >= OxArrayGetNumKeys(target)) return maxon::OK;
  // Keys lie one after another, each as long as the element count: with 3 elements, step 2 starts
  // at index 6. A negative step was refused above, before this cast could turn it into a huge
  // index.
  const uint32_t index = count * static_cast<uint32_t>(step);
  const double unitScale = _context ? _context->GetUnitScale() : 1.0;
  switch (array->elementType) {
    case OX_TYPE_BYTE:
    case OX_TYPE_INT:
    case OX_TYPE_UINT: {
      const maxon::Result<Int64> number = ReadInteger(value);
      if (!number) return number.GetError();
      if (array->elementType == OX_TYPE_BYTE) OxArraySetByte(target, index, static_cast<uint8_t>(number.GetValue() & 0xff));
      else if (array->elementType == OX_TYPE_INT) OxArraySetInt(target, index, static_cast<int>(number.GetValue()));
      else OxArraySetUInt(target, index, static_cast<unsigned>(number.GetValue()));
      return maxon::OK;
    }
    case OX_TYPE_BOOLEAN: {
      const maxon::Result<bool> on = Read<bool>(value);
      if (!on) return on.GetError();
      OxArraySetBool(target, index, on.GetValue());
      return maxon::OK;
    }
    case OX_TYPE_FLOAT: {
      const maxon::Result<Float64> number = Read<Float64>(value);
      if (!number) return number.GetError();
      double v = number.GetValue();
      // The same unit rules as for a single float in ExportValue, so that animated and fixed
      // values agree.
      if (param.guiKind == PARAM_GUI_METER) v *= unitScale;
      else if (param.guiKind == PARAM_GUI_DEGREE) v = RadToDeg(v);
      OxArraySetFlt(target, index, static_cast<float>(v));
      return maxon::OK;
    }
    case OX_TYPE_RGB:
    case OX_TYPE_RGBA: {
      // Reads with alpha for both element types: a plain colour gets alpha 1 in ConvertData, and
      // RGB elements drop alpha again when written.
      const maxon::Result<maxon::ColorA> c = Read<maxon::ColorA>(value);
      if (!c) return c.GetError();
      ColorA color(c.GetValue().r, c.GetValue().g, c.GetValue().b, c.GetValue().a);
      if (!param.noColorTransform && _context && _owner)
        color = _context->GetColorManager().ConvertColorA(color, _owner->GetProfileConversionMode(), true);
      if (array->elementType == OX_TYPE_RGB)
        OxArraySetRGB(target, index, OtRGB{float(color.x), float(color.y), float(color.z)});
      else
        OxArraySetRGBA(target, index, OtRGBA{float(color.x), float(color.y), float(color.z), float(color.w)});
      return maxon::OK;
    }
    case OX_TYPE_VECTOR:
    case OX_TYPE_VECTOR2: {
      // For two-component elements z stays 0; it is passed through the unit conversion and then
      // ignored.
      double x = 0, y = 0, z = 0;
      if (array->elementType == OX_TYPE_VECTOR) {
        const maxon::Result<Vector> v = Read<Vector>(value);
        if (!v) return v.GetError();
        x = v.GetValue().x, y = v.GetValue().y, z = v.GetValue().z;
      } else {
        const maxon::Result<Vector2d> v = Read<Vector2d>(value);
        if (!v) return v.GetError();
        x = v.GetValue().x, y = v.GetValue().y;
      }
      C4DOxParam::ToRendererUnits(x, y, z, param, unitScale);
      if (array->elementType == OX_TYPE_VECTOR) OxArraySetVec(target, index, OtVector{float(x), float(y), float(z)});
      else OxArraySetVec2(target, index, OtVector2{float(x), float(y)});
      return maxon::OK;
    }
    default: return maxon::OK;
  }
}

// Writes a list of linked objects as an array of node pointers, an array of names or one joined
// string, depending on the parameter. The parameter's own port holds the number of entries, and
// each entry sits in a separate input port named from the parameter and its index.
maxon::Result<void> OstrelGraphNodeExporter::ExportNodeList(const maxon::GraphNode& node, const C4DOxParam& param,
                                                           Int32 step) {
  (void)step;
  const maxon::Id portId = PortIdOf(param);
  const maxon::Result<maxon::GraphNode> port = FindInputPort(node, portId);
  if (!port) return port.GetError();
  const maxon::Result<maxon::Data> countValue = port.GetValue().GetValue(attr::EFFECTIVE_VALUE);
  if (!countValue) return countValue.GetError();
  const maxon::Result<Int64> count = ReadInteger(countValue.GetValue());
  if (!count) return count.GetError();

  // Links are collected completely before anything is written, so an error on a later entry leaves
  // the renderer parameter as it was.
  std::vector<OtNode*> linked;
  const maxon::Result<maxon::GraphNode> inputs = node.FindChild(NodeSpaceIds::INPUTS, maxon::NODE_KIND::INPUTS);
  if (!inputs) return inputs.GetError();
  // A count of zero skips the loop, and the empty list is still written below, which clears the
  // entries of an earlier export.
  for (Int64 index = 0; index < count.GetValue(); ++index) {
    const maxon::Result<maxon::GraphNode> item =
        inputs.GetValue().FindChild(IndexedPortName(param.name.str(), index), maxon::NODE_KIND::INPORT);
    if (!item) return item.GetError();
    // Gaps are skipped and the list closes up: with slots A, empty and B the renderer gets two
    // entries, and B moves from index 2 to 1. Renderer indices therefore need not match port
    // indices.
    if (!item.GetValue().IsValid()) continue;
    const maxon::Result<maxon::Data> value = item.GetValue().GetValue(attr::EFFECTIVE_VALUE);
    if (!value) return value.GetError();
    if (value.GetValue().IsEmpty()) continue;
    const maxon::Result<BaseList2D*> object = ResolveLink(value.GetValue());
    if (!object) return object.GetError();
    AbstractTranslator* translator = object.GetValue() && _context ? _context->FindTranslator(object.GetValue()) : nullptr;
    // An object without a translator, or whose translator has no node, is left out instead of
    // being written as a null entry.
    if (OtNode* found = translator ? translator->GetNode() : nullptr) linked.push_back(found);
  }

  static const char* const kInvalid = "invalid parameter for node list gui: %s";
  if (param.type == OX_TYPE_ARRAY) {
    const auto* array = dynamic_cast<const C4DOxParamArray*>(&param);
    const Int32 elementType = array ? array->elementType : OX_TYPE_NONE;
    // Sized by the links that were found, not by the port's count, and with a single motion key.
    OtArray* nodes = CreateZeroedOxArray(static_cast<uint32_t>(linked.size()), 1, static_cast<uint8_t>(elementType));
    for (uint32_t i = 0; i < linked.size(); ++i) {
      if (elementType == OX_TYPE_NODE) OxArraySetPtr(nodes, i, linked[i]);
      else if (elementType == OX_TYPE_STRING) OxArraySetStr(nodes, i, OxNodeGetName(linked[i]));
      else RendererLogWarning(kInvalid, param.name.c_str());
    }
    OxNodeSetArray(_node, param.name, nodes);
  } else if (param.type == OX_TYPE_STRING) {
    std::string names;
    // The separator is added just when a name is already there, so "a" and "b" give "a;b" with
    // none at either end.
    for (OtNode* found : linked) names += (names.empty() ? "" : ";") + OxNodeGetName(found).str();
    OxNodeSetStr(_node, param.name, OtString(names.c_str()));
  } else {
    RendererLogWarning(kInvalid, param.name.c_str());
  }
  return maxon::OK;
}

// Uses the four-component reader and drops alpha, so both colour types share one conversion path.
// On failure the output is not touched.
maxon::Result<void> OstrelGraphNodeExporter::ReadColorValue(const C4DOxParam& param, const maxon::Data& value,
                                                           double color[3]) {
  double withAlpha[4];
  const maxon::Result<void> read = ReadColorAValue(param, value, withAlpha);
  if (!read) return read;
  for (int i = 0; i < 3; ++i) color[i] = withAlpha[i];
  return maxon::OK;
}

maxon::Result<void> OstrelGraphNodeExporter::ReadColorAValue(const C4DOxParam& param, const maxon::Data& value,
                                                            double color[4]) {
  // RGB parameters and values stored without alpha are read through Color and given alpha 1. This
  // also lets a vector serve as a colour, since ConvertData turns a vector into Color but not into
  // ColorA. Only a stored ColorA read for a parameter with alpha keeps its own.
  const maxon::Result<maxon::ColorA> read = param.type == OX_TYPE_RGB || !value.GetTypedPtr<maxon::ColorA>()
                                                ? [&]() -> maxon::Result<maxon::ColorA> {
                                                    const maxon::Result<maxon::Color> c = Read<maxon::Color>(value);
                                                    if (!c) return c.GetError();
                                                    return maxon::ColorA{c.GetValue().r, c.GetValue().g, c.GetValue().b, 1.0};
                                                  }()
                                                : Read<maxon::ColorA>(value);
  if (!read) return read.GetError();
  ColorA c(read.GetValue().r, read.GetValue().g, read.GetValue().b, read.GetValue().a);
  // The alpha goes into the colour manager together with the colour, and the four values it
  // returns are the ones passed on.
  if (!param.noColorTransform && _context && _owner)
    c = _context->GetColorManager().ConvertColorA(c, _owner->GetProfileConversionMode(), true);
  color[0] = c.x, color[1] = c.y, color[2] = c.z, color[3] = c.w;
  return maxon::OK;
}

// True when the port has exactly one incoming connection. A missing node, a missing port or a
// failed read all answer false without logging.
bool OstrelGraphNodeExporter::HasConnectedInput(const maxon::Id& portName) {
  const maxon::GraphNode node = GetNodeSystemNode();
  if (!node.IsValid()) return false;
  const maxon::Result<maxon::GraphNode> port = FindInputPort(node, portName);
  if (!port) return false;
  std::vector<maxon::GraphConnection> connections;
  if (!port.GetValue().GetConnections(maxon::PORT_DIR::INPUT, connections)) return false;
  return connections.size() == 1;
}

void OstrelGraphNodeExporter::GetInputSource(const maxon::Id& portName, OtNode*& source, std::string& output) {
  // Outputs are reset before any early return, so the caller sees a null source and an empty name
  // when nothing feeds the port.
  source = nullptr;
  output.clear();
  const maxon::GraphNode node = GetNodeSystemNode();
  if (!node.IsValid()) return;
  const maxon::Result<maxon::GraphNode> port = FindInputPort(node, portName);
  if (port) GetPortSource(port.GetValue(), source, output);
}

// Gives the translator behind an input instead of its renderer node, which also works while that
// node does not exist yet. The output name is optional.
AbstractTranslator* OstrelGraphNodeExporter::GetInputSourceTranslator(const maxon::Id& portName, std::string* output) {
  if (output) output->clear();
  const maxon::GraphNode node = GetNodeSystemNode();
  if (!node.IsValid()) return nullptr;
  const maxon::Result<maxon::GraphNode> port = FindInputPort(node, portName);
  return port ? GetPortSourceTranslator(port.GetValue(), output) : nullptr;
}

void OstrelGraphNodeExporter::GetPortSource(const maxon::GraphNode& port, OtNode*& source, std::string& output) {
  source = nullptr;
  output.clear();
  AbstractTranslator* translator = GetPortSourceTranslator(port, &output);
  if (translator) source = translator->GetNode();
  // A translator may be found that has no node yet; the output name is then cleared too, so no
  // name is returned without a source.
  if (!source) output.clear();
}

// Follows the connection into a port back to the node that really feeds it and returns that node's
// translator, or null when the port is unconnected, a read fails or no translator is known. Failed
// reads are logged under the path of the port the search began at.
AbstractTranslator* OstrelGraphNodeExporter::GetPortSourceTranslator(const maxon::GraphNode& port, std::string* output) {
  if (output) output->clear();
  std::vector<maxon::GraphConnection> connections;
  const maxon::Result<void> read = port.GetConnections(maxon::PORT_DIR::INPUT, connections);
  // Taken before the walk, because the port being looked at changes while the message should name
  // the input that was asked for.
  const std::string portText = ToStdString(port.GetPath());
  if (!read) {
    LogErrorResult(read.GetError(), "Failed to read input connection of %s", portText.c_str());
    return nullptr;
  }
  if (connections.empty()) return nullptr;
  // An input is taken to have one source, so the first connection is the one followed.
  maxon::GraphNode connected = connections.front().port;
  maxon::Result<maxon::GraphNode> owner = GetPortOwnerNode(connected);
  // A group's port passes the connection on: the source feeds it from the group's other side
  // (from inside through an output port, from outside through an input port). A group has no
  // translator of its own, so stopping at it would leave an input fed through a group
  // unlinked in the render. Each step leaves one group, so the walk ends; the bound only
  // guards a malformed graph.
  for (int crossed = 0; owner && HasChildNodes(owner.GetValue()) && crossed < kMaxGroupCrossings; ++crossed) {
    // For an input fed by a group's output port, the first owner is the group, which has child
    // nodes. The connection into that output port leads to a port of an inner node, and if that
    // node has no children the loop ends with it as the owner.
    std::vector<maxon::GraphConnection> through;
    if (const maxon::Result<void> passed = connected.GetConnections(maxon::PORT_DIR::INPUT, through); !passed) {
      LogErrorResult(passed.GetError(), "Failed to read input connection of %s", portText.c_str());
      return nullptr;
    }
    // The group's port is itself fed by nothing, so the input counts as unconnected and nothing is
    // logged.
    if (through.empty()) return nullptr;
    connected = through.front().port;
    owner = GetPortOwnerNode(connected);
  }
  // Catches a failed owner lookup from before the loop as well as from inside it, since the loop
  // condition stops on an error.
  if (!owner) {
    LogErrorResult(owner.GetError(), "Failed to read input connection of %s", portText.c_str());
    return nullptr;
  }
  // Translators of graph nodes are found through the material's translator by node path. Without a
  // context, a material or a translator for that material the result is null.
  AbstractTranslator* materialTranslator = _context && _material ? _context->FindTranslator(_material) : nullptr;
  AbstractTranslator* translator = materialTranslator ? materialTranslator->FindGraphNode(owner.GetValue().GetPath()) : nullptr;
  // The name comes from the last port reached, the one on the source node, and not from a group
  // port passed on the way.
  if (translator && output) *output = PortNameToParamName(connected.GetId().ToString().GetUtf8().c_str());
  return translator;
}

void OstrelGraphNodeExporter::GetGraphPortSource(const maxon::GraphNode& port, OtNode*& source, std::string& output) {
  // The graph model and the node system are one handle here.
  GetPortSource(port, source, output);
}
