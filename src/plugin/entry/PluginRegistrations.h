// The registration routines of the plug-in's element classes, called by `PluginStart` in
// its order. Each registers its rows of the tables in PluginRegistrations.cpp (one table per
// kind, each row naming the routine that registers it) and returns true; host results are
// not examined.
#pragma once

bool RegisterShaderNetworkMaterial();
// Driver command and object, and the no-output image format.
bool RegisterDriver();
// The bitmap loader of .tx textures.
bool RegisterTxLoader();
bool RegisterImagers();
bool RegisterOperatorObject();
bool RegisterAovObject();
bool RegisterTPObject();
bool RegisterLight();
bool RegisterSkyObject();
bool RegisterProceduralObject();
bool RegisterVolumeObject();
// The object tag; the mesh-light, mesh-particles and mesh-volume tags; the object-mask and
// custom-AOV tags (three points of the start).
bool RegisterObjectTag();
bool RegisterMeshTags();
bool RegisterMaskAndAovTags();
// The hidden viewport shader, before the shader nodes.
bool RegisterViewportShader();
bool RegisterShaderGvNode();
bool RegisterC4DShaderGvNode();
bool RegisterOperatorGvNode();
bool RegisterScatterObject();
// The renderer-shader graph-view nodes, the light-blocker object and the custom shader nodes.
bool RegisterShaderGvNodes();
