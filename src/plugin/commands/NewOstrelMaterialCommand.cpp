/*
 * Allocates the material and inserts it without a predecessor, which makes it first; the document
 * then owns it.
 */
#include "plugin/commands/NewOstrelMaterialCommand.h"

#include "plugin/util/ids/PluginIds.h"

Bool NewOstrelMaterialCommand::Execute(BaseDocument* doc, GeDialog*) {
  if (!doc) return false;
  BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  if (!material) return false;
  doc->InsertMaterial(material, nullptr);
  EventAdd();
  return true;
}
