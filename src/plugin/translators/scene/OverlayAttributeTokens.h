// Overlay attribute tokens: "<object:path.attribute>", "<render_settings:attribute>" and
// "<active_camera:attribute>" print the current value of a host parameter, found by its
// name in the element's description (optionally under "Group/Sub/" names) or by its id.
// A backslash escapes '\', '/' and '.' in names. A trailing ".x", ".y", ".z", ".r", ".g",
// ".b" or ".a" selects one component of a vector or colour. Failures log one error naming
// the token and give empty text.
//
// The evaluation only reads the document, so it may run on a render job's export thread.
#pragma once
#include <string>

#include "c4d.h"

std::string EvaluateObjectToken(const std::string& token, BaseDocument* doc);
std::string EvaluateRenderSettingsToken(const std::string& token, BaseDocument* doc);
std::string EvaluateActiveCameraToken(const std::string& token, BaseDocument* doc);
// The value of a parameter as text; found tells whether the parameter exists.
std::string FindParameterValue(BaseList2D* element, const std::string& path, const std::string& component,
                               BaseDocument* doc, bool& found);
std::string FormatParameterValue(const GeData& value, const BaseContainer* description, BaseList2D* element,
                                 Int32 id, const std::string& component, BaseDocument* doc);
std::string FormatVectorValue(const Vector& value, const std::string& component);
