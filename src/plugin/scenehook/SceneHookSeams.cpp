#include "plugin/scenehook/SceneHookSeams.h"

#include "plugin/procedural/ProceduralCache.h"

void ClearProceduralCache() { GetProceduralCache().Clear(); }
void ConvertLegacyDenoiserAovs(BaseDocument*) {}
void ConvertDocumentTextOverlay(BaseDocument*) {}
void OpenShaderNetworkEditor(BaseList2D*, GvNodeMaster*) {}
