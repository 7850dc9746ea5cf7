/*
 * Collects the selected Substance assets, converts them one after another and inserts the results,
 * all between one StartUndo and EndUndo.
 */
#include "plugin/commands/SubstanceAssetConvertCommand.h"

#include <memory>

#include "plugin/material/SubstanceAssetConversion.h"

namespace {

struct AtomArrayDeleter {
  void operator()(AtomArray* array) const { AtomArray::Free(array); }
};

}  // namespace

Bool SubstanceAssetConvertCommand::Execute(BaseDocument* doc, GeDialog*) {
  if (!doc) return true;
  doc->StartUndo();
  const std::unique_ptr<AtomArray, AtomArrayDeleter> assets(AtomArray::Alloc());
  if (assets) GetSubstances(doc, assets.get(), true);
  // A failed array allocation skips the loop, and the undo step is still closed.
  for (Int32 i = 0; assets && i < assets->GetCount(); ++i) {
    BaseMaterial* material = ConvertSubstanceAsset(static_cast<BaseList2D*>(assets->GetIndex(i)), doc);
    if (!material) continue;
    // Inserted before AddUndo: UNDOTYPE_NEWOBJ is for an object already in the document.
    doc->InsertMaterial(material);
    doc->AddUndo(UNDOTYPE_NEWOBJ, material);
  }
  doc->EndUndo();
  EventAdd(0);
  return true;
}
