// Port readers and dictionary writers of the viewport material.
#include "plugin/shader/preview/ViewportValueReaders.h"

#include "maxon/previewimageprovider.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/graph/NodeGraphUtils.h"
#include "plugin/shader/NodeGraphValues.h"
#include "plugin/shader/preview/OstrelViewportMaterial.h"
#include "plugin/util/logging/Logging.h"

namespace {

const maxon::GraphNode& GraphNodeOf(const OstrelShaderNode& node) {
  // Static, because the function returns a reference: a node of another class gets this empty
  // graph node, which outlives the call.
  static const maxon::GraphNode none;
  const auto* graphNode = dynamic_cast<const OstrelGraphShaderNode*>(&node);
  return graphNode ? graphNode->GetGraphNode() : none;
}

void LogReadFailure(const maxon::GraphNode& node, const maxon::Id& port, const maxon::Error& error) {
  LogErrorResult(error, "Failed to read value for viewport display: %s.%s", ToStdString(node.GetPath()).c_str(),
                 port.GetCString());
}

// The common body of the typed readers. The link is looked up first because it decides which value
// of the port is read. The value and the link slot are written separately, so a caller can tell a
// good read from a failed one only by the log, not by a return code.
template <class T>
void ReadViewportValue(const OstrelViewportMaterial& material, const OstrelShaderNode& node, const maxon::Id& port,
                       T& value, maxon::NodePath* link, const T& fallback) {
  maxon::NodePath found;
  material.GetPortLink(node, port, found);
  const maxon::GraphNode& graphNode = GraphNodeOf(node);
  const maxon::Result<maxon::Data> read =
      found.GetCount() > 0 ? GetPortOwnOrEffectiveValue(graphNode, port) : GetPortEffectiveValue(graphNode, port);
  if (!read) {
    LogReadFailure(graphNode, port, read.GetError());
    // Neither the value nor the link slot has been touched at this point.
    return;
  }
  const T* typed = read.GetValue().GetTypedPtr<T>();
  if (!typed) {
    // The types must match exactly, nothing is converted: a colour port that yields a Float64
    // gives black here, and the link slot keeps what it had.
    value = fallback;
    LogReadFailure(graphNode, port,
                   maxon::Error(maxon::String("Illegal state: ") +
                                maxon::DataTypeError(read.GetValue().GetType(), maxon::GetDataType<T>()).GetMessage()));
    return;
  }
  value = *typed;
  if (link) *link = found;
}

// Behind all the setters below, which differ only in the type they wrap. It reports success in
// every case; the result type lets callers treat the setters like other host calls.
maxon::Result<void> SetPacked(maxon::DataDictionary& dictionary, const maxon::Id& key, maxon::Data value, bool flag,
                              UInt64 stamp) {
  dictionary.Set(key, maxon::PackMaterialParameter(maxon::PackedMaterialParameter{std::move(value), flag, stamp}));
  return maxon::OK;
}

}  // namespace

maxon::Result<maxon::Data> GetPortOwnOrEffectiveValue(const maxon::GraphNode& node, const maxon::Id& port) {
  maxon::Result<maxon::Data> own = GetPortValue(node, port);
  // Only a successful but empty read falls back to the effective value. An error is returned as it
  // is, so the reader logs the first cause.
  if (own && own.GetValue().IsEmpty()) return GetPortEffectiveValue(node, port);
  return own;
}

void ReadViewportFloat(const OstrelViewportMaterial& material, const OstrelShaderNode& node, const maxon::Id& port,
                       Float64& value, maxon::NodePath* link) {
  ReadViewportValue<Float64>(material, node, port, value, link, 0.0);
}

void ReadViewportVector(const OstrelViewportMaterial& material, const OstrelShaderNode& node, const maxon::Id& port,
                        Vector& value, maxon::NodePath* link) {
  ReadViewportValue<Vector>(material, node, port, value, link, Vector(0.0, 0.0, 0.0));
}

void ReadViewportColor(const OstrelViewportMaterial& material, const OstrelShaderNode& node, const maxon::Id& port,
                       maxon::Color& value, maxon::NodePath* link) {
  ReadViewportValue<maxon::Color>(material, node, port, value, link, maxon::Color{0.0, 0.0, 0.0});
}

void ReadViewportColorAlpha(const OstrelViewportMaterial& material, const OstrelShaderNode& node,
                            const maxon::Id& port, maxon::ColorA& value, maxon::NodePath* link) {
  // The fallback is opaque black: alpha 1 keeps a port of the wrong type from making the material
  // transparent.
  ReadViewportValue<maxon::ColorA>(material, node, port, value, link, maxon::ColorA{0.0, 0.0, 0.0, 1.0});
}

maxon::Result<void> SetViewportParameter(maxon::DataDictionary& dictionary, const maxon::Id& key,
                                         const maxon::Color& value, bool flag, UInt64 stamp) {
  return SetPacked(dictionary, key, maxon::Data(value), flag, stamp);
}

maxon::Result<void> SetViewportParameter(maxon::DataDictionary& dictionary, const maxon::Id& key, Float64 value,
                                         bool flag, UInt64 stamp) {
  return SetPacked(dictionary, key, maxon::Data(value), flag, stamp);
}

maxon::Result<void> SetViewportParameter(maxon::DataDictionary& dictionary, const maxon::Id& key, const Vector& value,
                                         bool flag, UInt64 stamp) {
  return SetPacked(dictionary, key, maxon::Data(value), flag, stamp);
}

maxon::Result<void> SetViewportMaterialType(maxon::DataDictionary& dictionary, bool metal, bool flag, UInt64 stamp) {
  // The type is stored as an Id, not as text or a Bool, and packed with flag and stamp like the
  // other parameters.
  return SetPacked(dictionary, ViewportKeys::TYPE, maxon::Data(metal ? ViewportKeys::METAL : ViewportKeys::DIELECTRIC),
                   flag, stamp);
}
