// Renderer parameter type codes (0 to 18, the plug-in's numbering) and the node graphs'
// data types: the data type, editor widget and start value of a port of each code, and the
// code of a host data type.
#pragma once
#include <optional>

#include "c4d.h"
#include "maxon/data.h"

// The id of the data type of a code's ports: integers and enumerations "int64", floats
// "float64", colours, vectors, strings, links to Uuids, matrices, closures the node space's
// own type; any other code a colour with alpha.
maxon::Id DataTypeIdForParamType(Int32 code);
// The id of the editor widget of a code's ports; empty for codes without widget.
maxon::Id GuiIdForParamType(Int32 code);
// The start value of an output port of that data type (closures opaque black); empty for
// types without one.
maxon::Data ZeroValueForDataType(const maxon::Id& dataTypeId);
// The host's data type of an id, or of a code; none (logged) when the host has none.
std::optional<maxon::DataType> DataTypeFromId(const maxon::Id& id);
std::optional<maxon::DataType> DataTypeForParamType(Int32 code);
// The code of a host data type; 255 for any other.
Int32 ParamTypeForDataType(const maxon::DataType& type);
