/*
 * Converts the host's standard materials in a document to renderer materials within one undo step.
 * MaterialsToConvert first gathers the sources in a vector, because Execute then inserts into and
 * removes from the same material list that it walks. Each source gets its own translator, and what
 * that builds is inserted and recorded for undo before the source is replaced.
 */
#include "plugin/commands/C4DMaterialConvertCommand.h"

#include <vector>

#include "plugin/translators/materials/C4DMaterialTranslator.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/documents/MaterialReplacement.h"

namespace {

std::vector<BaseMaterial*> MaterialsToConvert(BaseDocument* doc, bool selectedOnly) {
  std::vector<BaseMaterial*> materials;
  if (selectedOnly) {
    AtomArray* selection = AtomArray::Alloc();
    // Without a selection array the result is empty, and Execute then changes no material.
    if (!selection) return materials;
    doc->GetActiveMaterials(*selection);
    for (Int32 index = 0; index < selection->GetCount(); ++index) {
      auto* material = static_cast<BaseMaterial*>(selection->GetIndex(index));
      if (IsClassicStandardMaterial(material)) materials.push_back(material);
    }
    AtomArray::Free(selection);
  } else {
    for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
      if (IsClassicStandardMaterial(material)) materials.push_back(material);
  }
  return materials;
}

}  // namespace

Bool C4DMaterialConvertCommand::Execute(BaseDocument* doc, GeDialog*) {
  if (!doc) return true;
  doc->StartUndo();
  for (BaseMaterial* source : MaterialsToConvert(doc, _selectedOnly)) {
    BaseMaterial* companion = nullptr;
    BaseMaterial* converted = nullptr;
    {
      // The inner block ends the translator's life before the document is changed.
      C4DMaterialTranslator translator(source, nullptr);
      converted = translator.BuildShaderNetwork(source, doc, companion);
    }
    if (!converted) continue;
    // Each goes right after the source, the companion first: source, new, companion.
    if (companion) {
      doc->InsertMaterial(companion, source);
      doc->AddUndo(UNDOTYPE_NEWOBJ, companion);
    }
    doc->InsertMaterial(converted, source);
    doc->AddUndo(UNDOTYPE_NEWOBJ, converted);
    if (!_keepOriginals) {
      ReplaceMaterialInTextureTags(doc, source, converted);
      // The deletion is recorded while the source is still in the document, since the undo step
      // needs its position; new materials are recorded after their insertion instead.
      doc->AddUndo(UNDOTYPE_DELETEOBJ, source);
      source->Remove();  // the undo step keeps it
    }
  }
  doc->EndUndo();
  EventAdd();
  return true;
}
