// When a renderer shader node's ports are enabled: conditions over the values and
// connections of the node's other ports, found by the node's entry key (|djb2| of the entry
// name) and the parameter key (|djb2| of "<entry>.<parameter>", or a port id of the node's
// own); and a matrix parameter described as a mode choice, the matrix and four vectors.
#pragma once
#include "c4d.h"
#include "maxon/cstring.h"
#include "maxon/data.h"

class OstrelNodeBuilder;

// The enable condition of a port; empty when it has none.
maxon::CString PortConditionsByShader(Int32 entryKey, Int32 paramKey);

// Six finished entries: portId + "__matrix_mode" (0 the host's position-rotation-scale
// widget, 1 raw vectors) with the caller's conditions, the matrix shown in mode 0 and the
// offset and three axes shown in mode 1 (each also under the caller's show condition). None
// is connectable; the first failure is returned.
maxon::Result<void> DescribeMatrixParameter(OstrelNodeBuilder& builder, const std::string& portId,
                                            const maxon::String& label, const maxon::Id& groupId,
                                            const maxon::Id& parentFolderId, bool showInNodeGraph,
                                            const maxon::CString& enableCondition,
                                            const maxon::CString& showCondition, const Matrix& matrix);
