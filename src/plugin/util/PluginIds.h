// Ids of the plug-in's own element and data types, named once for every helper, registration
// table and test that refers to them.
#pragma once
#include "c4d_types.h"

// Render-settings video post; also the id of the plug-in's sub-container in document settings.
inline constexpr Int32 kRendererVideoPostId = 1029988;
inline constexpr Int32 kOstrelLightObjectId = 1030424;
inline constexpr Int32 kOstrelSkyObjectId = 1034624;
inline constexpr Int32 kOstrelObjectTagId = 1029989;
inline constexpr Int32 kMeshLightTagId = 1032418;
// Custom data types of vertex-colour and closure parameters.
inline constexpr Int32 kVertexColorDataTypeId = 1035785;
inline constexpr Int32 kClosureDataTypeId = 1038804;
