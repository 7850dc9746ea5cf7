// Ids of the plug-in's own registered elements and data types, named once for every helper,
// registration table, translator and test that refers to them.
#pragma once
#include "c4d_types.h"

// Render-settings video post; also the id of the plug-in's sub-container in document settings.
inline constexpr Int32 kRendererVideoPostId = 1029988;
// "ostrel_tag": the renderer tag of host objects.
inline constexpr Int32 kOstrelObjectTagId = 1029989;
// Driver object; Int32 101 holds its driver entry id.
inline constexpr Int32 kOstrelDriverObjectId = 1030141;
// AOV object, a child of a driver object.
inline constexpr Int32 kOstrelAovObjectId = 1030369;
// Thinking Particles object: exports one particle group and instances its children on it.
inline constexpr Int32 kOstrelTPObjectId = 1030371;
inline constexpr Int32 kOstrelLightObjectId = 1030424;
inline constexpr Int32 kMeshLightTagId = 1032418;
inline constexpr Int32 kOstrelProceduralObjectId = 1032509;
inline constexpr Int32 kOstrelVolumeObjectId = 1033693;
inline constexpr Int32 kOstrelSkyObjectId = 1034624;
inline constexpr Int32 kOstrelObjectMaskTagId = 1034693;
inline constexpr Int32 kOstrelCustomAovTagId = 1036856;
// Mesh-particles tag: its object renders as points; mesh-volume tag: as a volume.
inline constexpr Int32 kMeshParticlesTagId = 1036721;
inline constexpr Int32 kMeshVolumeTagId = 1039470;
inline constexpr Int32 kOstrelOperatorObjectId = 1040497;
inline constexpr Int32 kOstrelScatterObjectId = 1055097;
// Imager video post of the render settings and the imager shader it owns.
inline constexpr Int32 kOstrelImagerVideoPostId = 1055310;
inline constexpr Int32 kOstrelImagerShaderId = 1055723;
// Shader-network material and the generic renderer shader node of its graph-view networks.
inline constexpr Int32 kOstrelShaderNetworkMaterialId = 1033991;
inline constexpr Int32 kOstrelShaderNodeId = 1033990;
// The hidden shader that samples a network material for the viewport.
inline constexpr Int32 kOstrelViewportShaderId = 1037542;
// Custom data types of vertex-colour and closure parameters.
inline constexpr Int32 kVertexColorDataTypeId = 1035785;
inline constexpr Int32 kClosureDataTypeId = 1038804;
// The data type that marks renderer parameters in descriptions and its resource data type
// ("OXPARAM" in description resources).
inline constexpr Int32 kOstrelParamDataType = 1029991;
inline constexpr Int32 kOstrelParamResourceType = 1029992;
