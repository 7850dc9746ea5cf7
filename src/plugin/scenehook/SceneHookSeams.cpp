#include "plugin/scenehook/SceneHookSeams.h"

#include "plugin/procedural/ProceduralCache.h"

void ClearProceduralCache() { GetProceduralCache().Clear(); }
void ConvertLegacyDenoiserAovs(BaseDocument*) {}
void ConvertDocumentTextOverlay(BaseDocument*) {}
void NodeMaterialPortQuery(BaseContainer&) {}
void NodeMaterialPortUpdate(BaseContainer&) {}
void RegisterAovWriteShaderAov(OstrelShaderNode*) {}
void OpenShaderNetworkEditor(BaseList2D*, GvNodeMaster*) {}
void DrawSkyViewport(BaseObject*, BaseDraw*, BaseDrawHelp*) {}
