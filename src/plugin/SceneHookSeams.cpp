/*
 * Defines nine free functions with empty bodies: they can be linked and called, but do nothing and
 * leave their arguments untouched.
 */
#include "plugin/SceneHookSeams.h"

void ClearProceduralCache() {}
void ClearSubstanceTextureCache() {}
void ConvertLegacyDenoiserAovs(BaseDocument*) {}
void ConvertDocumentTextOverlay(BaseDocument*) {}
void NodeMaterialPortQuery(BaseContainer&) {}
void NodeMaterialPortUpdate(BaseContainer&) {}
void RegisterAovWriteShaderAov(OstrelShaderNode*) {}
void OpenShaderNetworkEditor(BaseList2D*, GvNodeMaster*) {}
void DrawSkyViewport(BaseObject*, BaseDraw*, BaseDrawHelp*) {}
