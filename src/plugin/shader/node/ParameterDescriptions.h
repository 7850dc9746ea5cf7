// A renderer parameter described as one input port of a node: its data type and editor
// widget by type code and GUI kind, label, group, default, enable and show conditions, and
// what the widget needs besides (limits, slider, step and unit; enum entries; accepted link
// types; text, colour-space, vertex-colour and preset-popup options). Nothing is logged
// here: the first host failure is returned and the callers log.
#pragma once
#include <string>

#include "c4d.h"
#include "maxon/data.h"

class C4DOxParam;
class FloatGuiProperties;
class IntGuiProperties;
class OstrelNodeBuilder;
class TranslatorUtil;

// Describes and finalizes the port of param (nothing for none or a parameter util does not
// export). entryKey (|djb2| of the entry name, 0 for none) selects entry-specific enable
// conditions; hostSettings is the parameter's classic description settings when the caller
// has them; an empty displayName takes the descriptor's label, else the name made readable.
// An object list is put into a "Nodes" group of its own first; a matrix becomes the mode,
// matrix and vector ports of DescribeMatrixParameter.
maxon::Result<void> DescribeRendererParameter(OstrelNodeBuilder& builder, Int32 entryKey, const C4DOxParam* param,
                                              const TranslatorUtil& util, const BaseContainer* hostSettings,
                                              const maxon::String& displayName, const maxon::Id& groupId,
                                              const maxon::Id& parentFolderId, const std::string& portPrefix);

// The limits of the current entry (not finalized): "both" with minimum and maximum when a
// hard limit is set, else "none"; a slider with soft limits when both ends are bounded; the
// step; for floats and vectors the unit. None gives no limits, no slider and unit "none".
maxon::Result<void> DescribeIntLimits(OstrelNodeBuilder& builder, const IntGuiProperties* properties);
maxon::Result<void> DescribeFloatLimits(OstrelNodeBuilder& builder, const FloatGuiProperties* properties);
maxon::Result<void> DescribeVectorLimits(OstrelNodeBuilder& builder, const FloatGuiProperties& properties);

// The unit Id of a classic four-character unit code: "meter", "percent", "degree", else "none".
maxon::Id UnitIdForCode(Int32 code);
