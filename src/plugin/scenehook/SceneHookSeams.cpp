#include "plugin/scenehook/SceneHookSeams.h"

#include "plugin/procedural/ProceduralCache.h"

void ClearProceduralCache() { GetProceduralCache().Clear(); }
void ConvertDocumentTextOverlay(BaseDocument*) {}
void RegisterAovWriteShaderAov(OstrelShaderNode*) {}
void OpenShaderNetworkEditor(BaseList2D*, GvNodeMaster*) {}
