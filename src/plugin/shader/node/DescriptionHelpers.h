// Small decisions the node description builders share: the start value of a renderer
// parameter's port and of a classic host description parameter, the visibility conditions
// that depend on one node's settings, and the menu category of a shader's menu path.
// Condition texts are host expressions over the node's port names; an empty text means no
// condition.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "c4d.h"
#include "maxon/cstring.h"
#include "maxon/data.h"

class C4DOxParam;
class OstrelNodeBuilder;

// What a classic parameter's folder setting (DESC_PARENT_COLLAPSE) is read as when it is absent:
// no folder.
inline constexpr Int32 kNoFolder = -2;

// One input parameter port of a type code's data type and editor widget, through the
// builder's DescribeParameter (so either builder class); the caller finalizes.
maxon::Result<void> DescribeParameterByType(OstrelNodeBuilder& builder, const maxon::Id& portId,
                                            const maxon::String& name, Int32 typeCode, const maxon::Id& parentGroupId,
                                            const maxon::Id& parentFolderId, bool showInNodeGraph,
                                            const maxon::CString& enableCondition, const maxon::CString& showCondition,
                                            const maxon::Data& defaultValue, bool connectable, bool isConverterPort);
// The choices of the current entry's enum port: (name, value) pairs in order.
maxon::Result<void> SetEnumList(OstrelNodeBuilder& builder, const std::vector<std::pair<maxon::Id, Int64>>& entries);
// The choices of a classic cycle container in its order; an entry without id and text is a
// separator ("---", -1). Walks the container's entries, nothing beyond them.
maxon::Result<void> SetEnumListFromContainer(OstrelNodeBuilder& builder, const BaseContainer& cycle);

// Typed attributes of the builder's current entry: a read-only text ("gui"), a variadic
// port and its start count ("data").
maxon::Result<void> SetStringReadOnly(OstrelNodeBuilder& builder, bool readOnly);
maxon::Result<void> SetIsVariadic(OstrelNodeBuilder& builder, bool variadic);
maxon::Result<void> SetVariadicCount(OstrelNodeBuilder& builder, Int64 count);

// "(x < 1 || IsConnected(x))" and "(x > 0 || IsConnected(x))" for a port named x.
std::string ConnectedOrBelowOneCondition(const char* name);
std::string ConnectedOrAboveZeroCondition(const char* name);
// The condition of a group of a node's classic description (node: |djb2| of the entry name).
const char* PortConditionsModeAndColorCorrect(Int32 nodeTypeId, Int32 groupId);
// The condition of a parameter (its id: |djb2| of "<entry>.<parameter>").
const char* PortConditionsDataType(Int32 nodeTypeId, Int32 parameterId);

// The default of a renderer parameter as its port's value. Integer ports hold Int64, so
// integer defaults (also of combo boxes: the index, or the hash of a text choice) are Int64;
// a vertex colour whose type is not registered is reported and left empty.
maxon::Data SetPortDefaultValue(const C4DOxParam& param);
// The default of a classic description parameter, read from the container of defaults by
// its classic data type; empty for a type without a port value or without a container.
maxon::Data DefaultValueFromHostContainer(Int32 parameterId, Int32 hostDataType, const BaseContainer* container);

// The node category of a shader's menu path: the host's categories for the five known
// paths, else "com.quandrel.ostrel.category." and the path with "/" and "\" as "." and
// every other character but letters, digits and "_" as "_", lower-cased.
std::string CategoryIdForMenuPath(const std::string& path);
