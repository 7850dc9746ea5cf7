/*
 * These bodies do nothing; the empty file list makes the load command return early.
 */
#include "plugin/shader/node/NodeEditorServices.h"

std::vector<std::string> LoadTexturesFromFolder() { return {}; }
void WriteTexture(BaseMaterial*, Int32, Int32) {}
void CreateNodeMaterialReference(BaseMaterial*) {}
