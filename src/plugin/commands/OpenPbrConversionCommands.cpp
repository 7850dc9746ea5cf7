/*
 * Both commands gather the materials into a vector and leave the choice of nodes to
 * ConvertMaterialsToOpenPBR.
 */
#include "plugin/commands/OpenPbrConversionCommands.h"

#include <vector>

#include "plugin/shader/conversion/StandardSurfaceToOpenPbr.h"

Bool OstrelConvertAllStandardSurfaceToOpenPBRCommand::Execute(BaseDocument* doc, GeDialog*) {
  if (!doc) return true;
  std::vector<BaseMaterial*> materials;
  // The list is complete before the conversion starts, so the walk along GetNext cannot be
  // disturbed by it.
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    materials.push_back(material);
  ConvertMaterialsToOpenPBR(doc, materials);
  return true;
}

Bool OstrelConvertSelectedStandardSurfaceToOpenPBRCommand::Execute(BaseDocument* doc, GeDialog*) {
  if (!doc) return true;
  AtomArray* selection = AtomArray::Alloc();
  if (!selection) return true;
  doc->GetActiveMaterials(*selection);
  std::vector<BaseMaterial*> materials;
  for (Int32 index = 0; index < selection->GetCount(); ++index)
    materials.push_back(static_cast<BaseMaterial*>(selection->GetIndex(index)));
  ConvertMaterialsToOpenPBR(doc, materials);
  // Frees the array alone; the materials belong to the document.
  AtomArray::Free(selection);
  return true;
}
