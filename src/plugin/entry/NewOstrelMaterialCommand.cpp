/*
 * Adds a fresh shader network material to the given document and posts an event so the host
 * refreshes.
 */
#include "plugin/entry/NewOstrelMaterialCommand.h"

#include "plugin/util/PluginIds.h"

Bool NewOstrelMaterialCommand::Execute(BaseDocument* doc, GeDialog*) {
  if (!doc) return false;
  BaseMaterial* material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  if (!material) return false;
  doc->InsertMaterial(material, nullptr);
  EventAdd();
  return true;
}
