/*
 * Reads and writes the parameters of one graph node by converting between the host's classic value
 * types and the typed data of graph ports. Typed reads mostly pass through ReadPort, which turns a
 * failure into a neutral value and a log entry, and writes end in SetData. Where a classic type
 * can stand for several port types, the port's fixed type is looked up first and decides what is
 * stored. Links are made and resolved against the object that owns the graph, so they need a graph
 * with an owner. Edits expect a transaction opened by the caller.
 */
#include "plugin/shader/OstrelGraphShaderNode.h"

#include <cmath>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_customdata.h"
#include "plugin/shader/OstrelGraphTransaction.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"

namespace attr = maxon::graph_attributes;

namespace {

// Graph times are seconds; classic times are rebuilt over this denominator.
constexpr Float64 kTimeDenominator = 30.0;

// Both conversions go through UTF-8, the form the two string classes share.
String ToClassic(const maxon::String& text) { return String(text.GetUtf8().c_str()); }
maxon::String ToMaxon(const String& text) { return maxon::String(text.GetUtf8()); }

}  // namespace

std::string OstrelGraphShaderNode::ParamText(const Param& param) const { return param.name.ToString().GetUtf8(); }

std::string OstrelGraphShaderNode::NodeIdText() const { return _graphNode.GetPath().GetLastId().ToString().GetUtf8(); }

// The single place where the effective mode takes effect; writes do not depend on it.
maxon::Result<maxon::Data> OstrelGraphShaderNode::ReadRaw(const Param& param) const {
  return _readEffectiveValue ? GetPortEffectiveValue(_graphNode, param.name) : GetPortValue(_graphNode, param.name);
}

// Answers zero in three cases: the port cannot be read, it holds no value, or its value cannot be
// had as T. The first and last are logged.
template <class T>
T OstrelGraphShaderNode::ReadPort(const Param& param, const T& zero) const {
  const maxon::Result<maxon::Data> read = ReadRaw(param);
  if (!read) {
    LogErrorResult(read.GetError(), "Failed to read parameter %s of node %s", ParamText(param).c_str(), NodeIdText().c_str());
    return zero;
  }
  // An empty port is a normal state and not an error, so it passes without a message.
  if (read.GetValue().IsEmpty()) return zero;
  const maxon::Result<T> value = read.GetValue().template Get<T>();
  if (!value) {
    LogErrorResult(value.GetError(), "Failed to read parameter %s value of node %s", ParamText(param).c_str(),
                   NodeIdText().c_str());
    return zero;
  }
  return value.GetValue();
}

// Stores the value as given, without looking at the port's type; callers must bring it into the
// right type first. A failure is only logged, so callers do not learn of it.
void OstrelGraphShaderNode::SetData(const Param& param, const maxon::Data& value) {
  const maxon::Result<void> written = SetGraphPortValue(_graphNode, param.name, value);
  if (!written)
    LogErrorResult(written.GetError(), "Failed to set parameter %s of node %s", ParamText(param).c_str(),
                   StringToStdString(GetName()).c_str());
}

// Stays silent on failure, unlike GetParameter and ReadPort, which log it.
maxon::Data OstrelGraphShaderNode::GetData(const Param& param) const {
  const maxon::Result<maxon::Data> read = ReadRaw(param);
  return read ? read.GetValue() : maxon::Data();
}

maxon::ColorA OstrelGraphShaderNode::GetTypedData(const Param& param) const {
  return ReadPort<maxon::ColorA>(param, maxon::ColorA{0.0, 0.0, 0.0, 1.0});
}

// ---- identity

bool OstrelGraphShaderNode::IsEqual(const OstrelShaderNode& other) const {
  // Must come first: the cast below is valid only for a node of the same kind.
  if (other.GetKind() != kind) return false;
  const auto& node = static_cast<const OstrelGraphShaderNode&>(other)._graphNode;
  // Comparing the graphs before the empty check means that two empty nodes are equal only if they
  // also refer to the same graph.
  if (!(node.GetGraph() == _graphNode.GetGraph())) return false;
  if (node.IsEmpty() && _graphNode.IsEmpty()) return true;
  return node == _graphNode;
}

// Computed on first use and then kept; 0 stands for "not computed yet". An invalid node or an
// empty id answers 0 without being cached, so a later call tries again. A clone takes the cached
// value along.
uint32_t OstrelGraphShaderNode::GetHash() {
  if (_cachedHash != 0) return _cachedHash;
  if (!IsValid()) return 0;
  const std::string id = NodeIdText();
  if (id.empty()) return 0;
  _cachedHash = HashName(id.c_str());
  return _cachedHash;
}

BaseMaterial* OstrelGraphShaderNode::GetMaterial() const {
  if (!IsValid()) return nullptr;
  BaseList2D* owner = maxon::GetGraphOwner(_graphNode.GetGraph());
  // The owner of a graph need not be a material; the type check makes the downcast valid and
  // answers null for other owners.
  return owner && owner->IsInstanceOf(Mbase) ? static_cast<BaseMaterial*>(owner) : nullptr;
}

BaseDocument* OstrelGraphShaderNode::GetDocument() const {
  BaseMaterial* material = GetMaterial();
  return material ? material->GetDocument() : nullptr;
}

void OstrelGraphShaderNode::TriggerUpdate() {
  if (!IsValid()) return;
  if (!TouchPrimaryOutputDefault(_graphNode)) LogError("Failed to trigger update of graph node %s", ToStdString(_graphNode.GetPath()).c_str());
}

// Compares the asset id without its version, so end nodes of different versions are recognised
// alike. A node whose asset id is missing or of another type is not a root.
bool OstrelGraphShaderNode::IsRootNode() const {
  const maxon::Result<maxon::Data> asset = _graphNode.GetValue(attr::ASSET_ID);
  const auto* value = asset ? asset.GetValue().GetTypedPtr<maxon::AssetIdWithVersion>() : nullptr;
  return value && value->id == NodeSpaceIds::MATERIAL;
}

// Looks for the port directly below the node's output list, so an input of the same name does not
// count.
bool OstrelGraphShaderNode::HasOutputPort(const Param& param) const {
  if (!IsValid()) return false;
  const maxon::Result<maxon::GraphNode> outputs = _graphNode.FindChild(NodeSpaceIds::OUTPUTS, maxon::NODE_KIND::OUTPUTS);
  if (!outputs || !outputs.GetValue().IsValid()) return false;
  const maxon::Result<maxon::GraphNode> port = outputs.GetValue().FindChild(param.name, maxon::NODE_KIND::ALL_MASK);
  return port && port.GetValue().IsValid();
}

Int32 OstrelGraphShaderNode::GetTypeId() const {
  return IsValid() ? ParamIdOfPortId(_graphNode.GetPath().ToString()) : 0;
}

// Reads the name in force, while SetName writes the node's own name attribute; the two are
// separate attributes.
String OstrelGraphShaderNode::GetName() const {
  if (!IsValid()) return String();
  const maxon::Result<maxon::Data> name = _graphNode.GetValue(attr::EFFECTIVE_NAME);
  const auto* text = name ? name.GetValue().GetTypedPtr<maxon::String>() : nullptr;
  return text ? ToClassic(*text) : String();
}

void OstrelGraphShaderNode::SetName(const String& name) {
  if (!IsValid()) return;
  const maxon::Result<void> set = _graphNode.SetValue(attr::NAME, maxon::Data(ToMaxon(name)));
  if (!set) LogErrorResult(set.GetError(), "Failed to set name of node %s", ToStdString(_graphNode.GetPath()).c_str());
}

// ---- generic values

GeData OstrelGraphShaderNode::GetParameter(const Param& param) const {
  const maxon::Result<maxon::Data> read = ReadRaw(param);
  if (!read) {
    LogErrorResult(read.GetError(), "Failed to read parameter %s of node %s", ParamText(param).c_str(), NodeIdText().c_str());
    return GeData();
  }
  return DataToGeData(read.GetValue());
}

// The id of the type the input port is fixed to, wrapped in data. Empty when the port or the
// attribute is missing; GetTypedPtr then gives null and callers fall back to their default type.
// Only input ports are searched.
maxon::Data OstrelGraphShaderNode::FixedTypeOf(const Param& param) const {
  const maxon::Result<maxon::GraphNode> inputs = _graphNode.FindChild(NodeSpaceIds::INPUTS, maxon::NODE_KIND::INPUTS);
  if (!inputs || !inputs.GetValue().IsValid()) return maxon::Data();
  const maxon::Result<maxon::GraphNode> port = inputs.GetValue().FindChild(param.name, maxon::NODE_KIND::ALL_MASK);
  if (!port || !port.GetValue().IsValid()) return maxon::Data();
  const maxon::Result<maxon::Data> type = port.GetValue().GetValue(attr::FIXED_TYPE);
  return type ? type.GetValue() : maxon::Data();
}

// Chooses the stored type from both the classic value's type and the port's fixed type. The
// generic conversion stays in place when no special case matches, for example when the fixed type
// is unknown.
void OstrelGraphShaderNode::SetParameter(const Param& param, const GeData& value) {
  if (!IsValid()) return;
  maxon::Data converted = GeDataToData(value);
  const maxon::Data fixed = FixedTypeOf(param);
  // Points into the data held by fixed, which therefore has to live as long as fixedIs is used.
  const auto* fixedType = fixed.GetTypedPtr<maxon::Id>();
  auto fixedIs = [fixedType](const maxon::DataType& type) { return fixedType && *fixedType == type.GetId(); };
  switch (value.GetType()) {
    // A value of 5 becomes true on a bool port and a 64-bit 5 on an Int64 port.
    case DA_LONG:
      // Integer ports of the renderer hold "int64"; a classic Int32 is widened for them.
      if (fixedIs(maxon::GetDataType<bool>())) converted = maxon::Data(value.GetInt32() != 0);
      else if (fixedIs(maxon::GetDataType<Int64>())) converted = maxon::Data(static_cast<Int64>(value.GetInt32()));
      SetData(param, converted);
      return;
    // Rounds to the nearest integer, halves away from zero: 2.6 is stored as 3 and -2.5 as -3. On
    // a bool port anything but 0.0 is true, so 0.2 is true although it would round to 0.
    case DA_REAL:
      // Classic containers may hold an integer parameter as a float; the port keeps its type.
      if (fixedIs(maxon::GetDataType<Int64>())) converted = maxon::Data(static_cast<Int64>(std::llround(value.GetFloat())));
      else if (fixedIs(maxon::GetDataType<bool>())) converted = maxon::Data(value.GetFloat() != 0.0);
      SetData(param, converted);
      return;
    // One classic vector serves three narrower port types: a colour, a colour with alpha, which is
    // written opaque, and a 2-vector. Other ports get the generic conversion.
    case DA_VECTOR: {
      const Vector v = value.GetVector();
      if (fixedIs(maxon::GetDataType<maxon::Color>())) converted = maxon::Data(maxon::Color{v.x, v.y, v.z});
      else if (fixedIs(maxon::GetDataType<maxon::ColorA>())) converted = maxon::Data(maxon::ColorA{v.x, v.y, v.z, 1.0});
      // Classic nodes hold a 2-vector in a vector whose z is unused.
      else if (fixedIs(maxon::GetDataType<Vector2d>())) converted = maxon::Data(Vector2d{v.x, v.y});
      SetData(param, converted);
      return;
    }
    // Links, curves and object lists are not stored as one converted value; their setters build
    // the port contents themselves.
    case DA_ALIASLINK: SetLink(param, value.GetLink(nullptr)); return;
    case CUSTOMDATATYPE_GRADIENT: SetGradient(param, value.GetCustomDataType<Gradient>(CUSTOMDATATYPE_GRADIENT)); return;
    case CUSTOMDATATYPE_SPLINE: SetSpline(param, value.GetCustomDataType<SplineData>(CUSTOMDATATYPE_SPLINE)); return;
    case CUSTOMDATATYPE_INEXCLUDE_LIST: {
      BaseMaterial* owner = GetMaterial();
      // The list's entries are resolved in a document. A material that is in none falls back to
      // the active document.
      BaseDocument* doc = owner && owner->GetDocument() ? owner->GetDocument() : GetActiveDocument();
      std::vector<BaseList2D*> objects;
      // Entries that do not resolve are left out and the rest close up: A, a lost object and C are
      // stored as A and C with a count of 2.
      if (const auto* list = value.GetCustomDataType<InExcludeData>(CUSTOMDATATYPE_INEXCLUDE_LIST))
        for (Int32 i = 0; i < list->GetObjectCount(); ++i)
          if (BaseList2D* object = list->ObjectFromIndex(doc, i)) objects.push_back(object);
      SetLinkList(param, objects);
      return;
    }
    default: SetData(param, converted); return;
  }
}

// ---- typed values

bool OstrelGraphShaderNode::GetBool(const Param& param) const { return ReadPort<bool>(param, false); }
void OstrelGraphShaderNode::SetBool(const Param& param, bool value) { SetData(param, maxon::Data(value)); }

// Going through UInt32 keeps the low 32 bits: a stored 4294967295 reads as -1 and 4294967296 as 0.
// A negative value written by SetInt32 thus comes back unchanged.
Int32 OstrelGraphShaderNode::GetInt32(const Param& param) const {
  return static_cast<Int32>(static_cast<UInt32>(ReadPort<Int64>(param, 0)));
}
// Widened because GetInt32 and GetLinkList read the port as Int64. The fixed type is not consulted
// here, unlike in SetParameter.
void OstrelGraphShaderNode::SetInt32(const Param& param, Int32 value) { SetData(param, maxon::Data(static_cast<Int64>(value))); }
Int64 OstrelGraphShaderNode::GetInt64(const Param& param) const { return ReadPort<Int64>(param, 0); }
void OstrelGraphShaderNode::SetInt64(const Param& param, Int64 value) { SetData(param, maxon::Data(value)); }
Float OstrelGraphShaderNode::GetFloat(const Param& param) const { return ReadPort<Float64>(param, 0.0); }
void OstrelGraphShaderNode::SetFloat(const Param& param, Float value) { SetData(param, maxon::Data(static_cast<Float64>(value))); }

// Colour ports of RGBA parameters hold a colour with alpha: read its colour, write it opaque
// (as a classic vector value is written).
Vector OstrelGraphShaderNode::GetColor(const Param& param) const {
  // A failed read is not logged here, since ReadPort below reads the port again and logs it then.
  if (const maxon::Result<maxon::Data> read = ReadRaw(param); read)
    if (const auto* withAlpha = read.GetValue().GetTypedPtr<maxon::ColorA>()) return Vector(withAlpha->r, withAlpha->g, withAlpha->b);
  const maxon::Color c = ReadPort<maxon::Color>(param, maxon::Color{});
  return Vector(c.r, c.g, c.b);
}
// The port's type decides between the two colour types; when it is unknown, a colour without alpha
// is written.
void OstrelGraphShaderNode::SetColor(const Param& param, const Vector& value) {
  const maxon::Data fixed = FixedTypeOf(param);
  const auto* fixedType = fixed.GetTypedPtr<maxon::Id>();
  if (fixedType && *fixedType == maxon::GetDataType<maxon::ColorA>().GetId()) {
    SetData(param, maxon::Data(maxon::ColorA{value.x, value.y, value.z, 1.0}));
    return;
  }
  SetData(param, maxon::Data(maxon::Color{value.x, value.y, value.z}));
}
// A colour port (the standard surface's subsurface radius) reads and writes as a vector of its
// components, as the graph-view node's colour parameter does.
Vector OstrelGraphShaderNode::GetVector(const Param& param) const {
  // Tries both colour types before the plain vector, because asking ReadPort for a Vector first
  // would log an error on ports holding a colour. A failed read falls through and is logged there.
  if (const maxon::Result<maxon::Data> read = ReadRaw(param); read) {
    if (const auto* color = read.GetValue().GetTypedPtr<maxon::Color>()) return Vector(color->r, color->g, color->b);
    if (const auto* withAlpha = read.GetValue().GetTypedPtr<maxon::ColorA>()) return Vector(withAlpha->r, withAlpha->g, withAlpha->b);
  }
  return ReadPort<Vector>(param, Vector());
}
// SetColor looks the fixed type up again to pick the colour type; here it only matters that the
// port is one of the two.
void OstrelGraphShaderNode::SetVector(const Param& param, const Vector& value) {
  const maxon::Data fixed = FixedTypeOf(param);
  const auto* fixedType = fixed.GetTypedPtr<maxon::Id>();
  if (fixedType && (*fixedType == maxon::GetDataType<maxon::Color>().GetId() ||
                    *fixedType == maxon::GetDataType<maxon::ColorA>().GetId())) {
    SetColor(param, value);
    return;
  }
  SetData(param, maxon::Data(value));
}
Vector2d OstrelGraphShaderNode::GetVector2(const Param& param) const { return ReadPort<Vector2d>(param, Vector2d{}); }
void OstrelGraphShaderNode::SetVector2(const Param& param, const Vector2d& value) { SetData(param, maxon::Data(value)); }
Matrix OstrelGraphShaderNode::GetMatrix(const Param& param) const { return ReadPort<Matrix>(param, Matrix()); }
void OstrelGraphShaderNode::SetMatrix(const Param& param, const Matrix& value) { SetData(param, maxon::Data(value)); }

String OstrelGraphShaderNode::GetString(const Param& param) const {
  return ToClassic(ReadPort<maxon::String>(param, maxon::String()));
}
void OstrelGraphShaderNode::SetString(const Param& param, const String& value) { SetData(param, maxon::Data(ToMaxon(value))); }

// File names are kept as URLs in the port, so both accessors convert and leave the reading and
// writing to the URL pair.
Filename OstrelGraphShaderNode::GetFilename(const Param& param) const { return UrlToFilename(GetUrl(param)); }
void OstrelGraphShaderNode::SetFilename(const Param& param, const Filename& value) {
  SetUrl(param, maxon::Url(ToMaxon(value.GetString())));
}
maxon::Url OstrelGraphShaderNode::GetUrl(const Param& param) const { return ReadPort<maxon::Url>(param, maxon::Url()); }
void OstrelGraphShaderNode::SetUrl(const Param& param, const maxon::Url& value) { SetData(param, maxon::Data(value)); }

// 1.5 seconds become 45 over 30. An unreadable port gives 0 over 30.
BaseTime OstrelGraphShaderNode::GetTime(const Param& param) const {
  const maxon::TimeValue time = ReadPort<maxon::TimeValue>(param, maxon::TimeValue{});
  return BaseTime(time.seconds * kTimeDenominator, kTimeDenominator);
}
// Only the seconds are stored and the denominator is lost: 50 over 25 is written as 2 seconds and
// reads back as 60 over 30.
void OstrelGraphShaderNode::SetTime(const Param& param, const BaseTime& value) {
  SetData(param, maxon::Data(maxon::TimeValue{SafeRatio(value)}));
}

// ---- links

BaseList2D* OstrelGraphShaderNode::GetLink(const Param& param) const {
  const maxon::ElementLink link = ReadPort<maxon::ElementLink>(param, maxon::ElementLink{});
  BaseList2D* owner = maxon::GetGraphOwner(_graphNode.GetGraph());
  if (!owner) return nullptr;
  const maxon::Result<BaseList2D*> resolved = maxon::ResolveLinkValue(owner, NodeSpaceIds::NODESPACE, maxon::Data(link));
  return resolved ? resolved.GetValue() : nullptr;
}

// Without an owner there is nothing to relate the link to, so the port keeps its old value.
void OstrelGraphShaderNode::SetLink(const Param& param, BaseList2D* value) {
  BaseList2D* owner = maxon::GetGraphOwner(_graphNode.GetGraph());
  if (!owner) return;
  maxon::Result<maxon::Data> link = maxon::MakeLinkValue(owner, NodeSpaceIds::NODESPACE, value);
  if (!link) LogErrorResult(link.GetError(), nullptr);
  // If no link can be made, an empty one is written, so that the port does not go on pointing at
  // the previous object.
  SetData(param, link ? link.GetValue() : maxon::Data(maxon::ElementLink{}));
}

// The count port limits how many link ports are read, and a count of 0 or less gives an empty
// list. Links that do not resolve are skipped, so the result can be shorter than the count and an
// object's position may differ from its port's index.
std::vector<BaseList2D*> OstrelGraphShaderNode::GetLinkList(const Param& param) const {
  std::vector<BaseList2D*> objects;
  const Int32 count = GetInt32(param);
  const std::string name = ParamText(param);
  for (Int32 i = 0; i < count; ++i)
    if (BaseList2D* object = GetLink(Param(-1, IndexedPortName(name, i)))) objects.push_back(object);
  return objects;
}

void OstrelGraphShaderNode::SetLinkList(const Param& param, const std::vector<BaseList2D*>& value) {
  {
    // The inner block ends this transaction once the count is set and before a link port is
    // written; the link writes below depend on the caller's transaction.
    OstrelGraphTransaction transaction(this);
    SetInt32(param, static_cast<Int32>(value.size()));
  }
  const std::string name = ParamText(param);
  // Three objects set the count to 3 and fill the ports with the indices 0 to 2. Ports beyond a
  // shortened list are not cleared, but GetLinkList stops at the count and does not read them.
  for (size_t i = 0; i < value.size(); ++i) SetLink(Param(-1, IndexedPortName(name, static_cast<Int>(i))), value[i]);
}
