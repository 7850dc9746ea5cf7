// Values of the node space's own data types. The vertex-colour value (classic custom data
// type 1035785) is stored on graph ports as the node-space type
// "com.quandrel.ostrel.datatype.vcolor", a copy of the whole value (its type, 1 colour or 2
// vector, and its three components); every other classic value goes through the node's
// generic parameter write. Requests 1093 and 1094 of the scene hook read and write the
// vertex-colour value of one port of a node material.
#pragma once
#include <optional>

#include "c4d.h"
#include "maxon/data.h"
#include "plugin/datatypes/OstrelVColorData.h"

class OstrelShaderNode;
class OstrelShaderParam;

// Request container of 1093 and 1094.
inline constexpr Int32 kVColorRequestMaterial = 2001;   // link
inline constexpr Int32 kVColorRequestNodePath = 2002;   // String, the node's path text
inline constexpr Int32 kVColorRequestPortId = 2003;     // String, an input port of the node
inline constexpr Int32 kVColorRequestValue = 2004;      // Vector to write
inline constexpr Int32 kVColorRequestType = 2005;       // Int32 type to write
inline constexpr Int32 kVColorReplyValue = 2011;        // Vector read
inline constexpr Int32 kVColorReplyType = 2012;         // Int32 type read

// Writes one classic value to a shader node's parameter. A vertex-colour value without
// payload is ignored; one whose node-space type the host does not know is reported
// ("Failed to set parameter %s (vcolor)") and not written. Nodes other than graph nodes
// take the classic value as it is.
void ConvertVColorData(OstrelShaderNode* node, const OstrelShaderParam& param, const GeData& value);

// Request 1093: writes the port's value and type into 2011 and 2012. Request 1094: writes
// 2004 and 2005 into the port in one transaction; without 2005 the port keeps its type.
// A request that names no vertex-colour port of an Ostrel node material leaves the
// container as it is; host errors are logged ("Failed to get custom data of %s.%s in
// material %s").
void GetVColorPortValue(BaseContainer& request);
void SetVColorPortValue(BaseContainer& request);
