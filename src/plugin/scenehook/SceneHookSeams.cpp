#include "plugin/scenehook/SceneHookSeams.h"

#include "plugin/procedural/ProceduralCache.h"

void ClearProceduralCache() { GetProceduralCache().Clear(); }
void RegisterAovWriteShaderAov(OstrelShaderNode*) {}
void OpenShaderNetworkEditor(BaseList2D*, GvNodeMaster*) {}
