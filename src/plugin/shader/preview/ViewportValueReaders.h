// How the viewport material reads one input port of a shader node and writes one parameter
// of its dictionary.
//
// Readers: a port fed by a connection (its link, through groups and reroute nodes, has at
// least one element) is read for its own value, a free port for its effective value. A read
// error, and a value of another type than the reader's, are logged ("Failed to read value
// for viewport display: <node path>.<port>") with the host error; a wrong type gives the
// reader's fallback, a failed read leaves the caller's default. The link slot, when given,
// takes the link found (also an empty one) after a good read.
//
// Writers: each parameter is stored under its key as a packed material parameter {value,
// flag, time stamp}; the dictionary is copy on write, so other holders keep their content.
#pragma once
#include "maxon/data.h"
#include "maxon/graph.h"
#include "maxon/result.h"

class OstrelShaderNode;
class OstrelViewportMaterial;

// Keys of the viewport-material dictionary. "transmissivity " ends with a blank.
namespace ViewportKeys {
inline const maxon::Id TYPE("type");
inline const maxon::Id DIELECTRIC("dielectric");
inline const maxon::Id METAL("metal");
inline const maxon::Id BASE_COLOR("base.color");
inline const maxon::Id BASE_COLOR_WEIGHT("base.color_weight");
inline const maxon::Id SPECULAR_COLOR("specular.color");
inline const maxon::Id SPECULAR_COLOR_WEIGHT("specular.color_weight");
inline const maxon::Id SPECULAR_ROUGHNESS("specular.roughness");
inline const maxon::Id SPECULAR_IOR("specular.ior");
inline const maxon::Id EMISSION_COLOR("emission.color");
inline const maxon::Id EMISSION_COLOR_WEIGHT("emission.color_weight");
inline const maxon::Id TRANSMISSIVITY("transmissivity ");
inline const maxon::Id ALPHA("alpha");
inline const maxon::Id BASE_NORMAL("base.normal");
inline const maxon::Id BASE_NORMAL_WEIGHT("base.normal_weight");
inline const maxon::Id SPECULAR_NORMAL("specular.normal");
inline const maxon::Id SPECULAR_NORMAL_WEIGHT("specular.normal_weight");
}  // namespace ViewportKeys

// A port's own value, or its effective value when it stores none of its own: a linked port
// that was never given a value would otherwise read as a type mismatch, log an error on every
// viewport update and show the readers' black fallback.
maxon::Result<maxon::Data> GetPortOwnOrEffectiveValue(const maxon::GraphNode& node, const maxon::Id& port);

void ReadViewportFloat(const OstrelViewportMaterial& material, const OstrelShaderNode& node, const maxon::Id& port,
                       Float64& value, maxon::NodePath* link);
void ReadViewportVector(const OstrelViewportMaterial& material, const OstrelShaderNode& node, const maxon::Id& port,
                        Vector& value, maxon::NodePath* link);
void ReadViewportColor(const OstrelViewportMaterial& material, const OstrelShaderNode& node, const maxon::Id& port,
                       maxon::Color& value, maxon::NodePath* link);
void ReadViewportColorAlpha(const OstrelViewportMaterial& material, const OstrelShaderNode& node,
                            const maxon::Id& port, maxon::ColorA& value, maxon::NodePath* link);

maxon::Result<void> SetViewportParameter(maxon::DataDictionary& dictionary, const maxon::Id& key,
                                         const maxon::Color& value, bool flag, UInt64 stamp);
maxon::Result<void> SetViewportParameter(maxon::DataDictionary& dictionary, const maxon::Id& key, Float64 value,
                                         bool flag, UInt64 stamp);
maxon::Result<void> SetViewportParameter(maxon::DataDictionary& dictionary, const maxon::Id& key, const Vector& value,
                                         bool flag, UInt64 stamp);
// The "type" entry: "metal" or "dielectric".
maxon::Result<void> SetViewportMaterialType(maxon::DataDictionary& dictionary, bool metal, bool flag, UInt64 stamp);
