// SceneExporter::ReplaceWithProcedurals: after a successful export with the replace switch,
// each written file takes the place of the objects written into it as a procedural object.
//
// The records hold the objects of the exported document as they were when the first frame
// was written; every object is looked up again in the document here, so one that was
// deleted (or moved to another document) since is skipped instead of being touched.
#include <vector>

#include "plugin/export/SceneExporter.h"
#include "plugin/procedural/OstrelProcedural.h"
#include "plugin/procedural/ProceduralCache.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The "filename" parameter of the "usd" procedural entry, by its hashed id.
constexpr Int32 kNoAnchorDepth = 1000000;

bool BelongsTo(BaseDocument* document, BaseObject* object) {
  bool found = false;
  auto walk = [&](auto&& self, BaseObject* from) -> void {
    for (BaseObject* o = from; o && !found; o = o->GetNext()) {
      if (o == object) {
        found = true;
        return;
      }
      self(self, o->GetDown());
    }
  };
  walk(walk, document->GetFirstObject());
  return found;
}

Int32 Depth(const BaseObject* object) {
  Int32 depth = 0;
  for (const BaseObject* up = object->GetUp(); up; up = up->GetUp()) ++depth;
  return depth;
}

// The object with the fewest ancestors, the first among siblings on a tie; null for none.
BaseObject* Anchor(const std::vector<BaseObject*>& objects) {
  if (objects.size() == 1) return objects.front();
  BaseObject* best = nullptr;
  Int32 bestDepth = kNoAnchorDepth;
  Int32 bestIndex = 0;
  for (BaseObject* object : objects) {
    const Int32 depth = Depth(object);
    const Int32 index = GetSiblingIndex(object);
    if (depth < bestDepth || (depth == bestDepth && index < bestIndex)) {
      best = object;
      bestDepth = depth;
      bestIndex = index;
    }
  }
  return best;
}

void WriteProceduralParameters(BaseObject* procedural, const SceneExportObjectRecord& record) {
  const GeData file(Filename(String(record.path)));
  if (record.formatId == OscSceneFormatId()) {
    // The procedural object reads a scene file as its type 1 (its "procedural" entry).
    procedural->SetParameter(DescID(PROCEDURAL_TYPE), GeData(kProceduralTypeFile), DESCFLAGS_SET_NONE);
    procedural->SetParameter(DescID(PROCEDURAL_FILENAME), file, DESCFLAGS_SET_NONE);
  } else if (record.formatId == UsdSceneFormatId()) {
    procedural->SetParameter(DescID(PROCEDURAL_TYPE), GeData(EntryIds::kUsd), DESCFLAGS_SET_NONE);
    procedural->SetParameter(DescID(ParamIds::kUsdFilename), file, DESCFLAGS_SET_NONE);
  }
}

// Moves an object to a new place, keeping where it is in the world.
void MoveKeepingPlace(BaseDocument* document, BaseObject* object, BaseObject* parent, BaseObject* predecessor) {
  document->AddUndo(UNDOTYPE_CHANGE, object);
  const Matrix global = object->GetMg();
  object->Remove();
  document->InsertObject(object, parent, predecessor);
  object->SetMg(global);
}

}  // namespace

void SceneExporter::ReplaceWithProcedurals(BaseDocument* document) {
  if (_objectRecords.empty() || !document) return;
  document->StartUndo();
  for (const SceneExportObjectRecord& record : _objectRecords) {
    std::vector<BaseObject*> objects;
    for (BaseObject* object : record.objects)
      if (object && BelongsTo(document, object)) objects.push_back(object);
    BaseObject* anchor = objects.empty() ? nullptr : Anchor(objects);
    BaseObject* parent = anchor ? anchor->GetUp() : nullptr;
    BaseObject* predecessor = anchor ? anchor->GetPred() : nullptr;

    BaseObject* procedural = BaseObject::Alloc(kOstrelProceduralObjectId);
    if (!procedural) continue;  // nothing of this record changes; the undo step stays balanced
    procedural->SetName(String(record.baseName));
    WriteProceduralParameters(procedural, record);
    document->AddUndo(UNDOTYPE_NEWOBJ, procedural);
    document->InsertObject(procedural, parent, predecessor);
    procedural->SetMg(Matrix());

    if (anchor) {
      // The anchor's children follow the procedural object, the last one nearest to it.
      while (BaseObject* child = anchor->GetDown()) MoveKeepingPlace(document, child, parent, procedural);
    }
    // An exported child goes with its parent's file; what was not exported below it is lifted
    // to the nearest level that stays, whichever of the two comes first.
    for (BaseObject* object : objects) {
      // The children take the object's place, in their order: each goes after the object's
      // previous sibling as it was before the first one moved, the last child first.
      BaseObject* parentOfObject = object->GetUp();
      BaseObject* predecessorOfObject = object->GetPred();
      while (BaseObject* child = object->GetDownLast())
        MoveKeepingPlace(document, child, parentOfObject, predecessorOfObject);
      const bool recorded = document->AddUndo(UNDOTYPE_DELETEOBJ, object);
      object->Remove();
      // A recorded deletion belongs to the undo step; otherwise nothing else keeps it.
      if (!recorded) BaseObject::Free(object);
    }
  }
  document->EndUndo();
  EventAdd();
  _objectRecords.clear();
  GetProceduralCache().Clear();
}
