// AOV presets: a driver object with its AOV children, kept under the category "AOVs" and
// found again by name.
#include <memory>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "plugin/objects/OstrelAovObjects.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/PresetLists.h"
#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Lets unique_ptr release host objects through BaseObject::Free, which they require in place of
// delete.
struct ObjectFree {
  void operator()(BaseObject* object) const { BaseObject::Free(object); }
};
using OwnedObject = std::unique_ptr<BaseObject, ObjectFree>;

bool IsDriver(const BaseObject* object) { return object && object->GetType() == kOstrelDriverObjectId; }
bool IsAov(const BaseObject* object) { return object && object->GetType() == kOstrelAovObjectId; }

// Removes the object; when the removal is recorded in an undo step of its document the step
// owns it, otherwise nothing does and it is freed.
void RemoveRecorded(BaseObject* object) {
  // The document is read and the undo recorded while the object is still in the hierarchy: once
  // removed it has no document, and the undo step needs its old position.
  BaseDocument* doc = object->GetDocument();
  const bool recorded = doc && doc->AddUndo(UNDOTYPE_DELETEOBJ, object);
  object->Remove();
  if (!recorded) BaseObject::Free(object);
}

}  // namespace

void OstrelAssetBrowserPresetManager::ListAovPresets(PresetLists& lists) {
  const std::vector<std::string> paths{GetAovCategory()};
  FindPresets(kBuiltInPresets, paths, lists.builtIn);
  FindPresets(kUserPresets, paths, lists.user);
}

void OstrelAssetBrowserPresetManager::GetAovPresetNames(std::vector<std::string>& names) {
  PresetLists lists;
  ListAovPresets(lists);
  // Built-in presets come before the user's, and a name present in both lists appears twice.
  for (const auto* list : {&lists.builtIn, &lists.user})
    for (const OstrelPreset* preset : *list) names.push_back(StringToStdString(preset->GetName()));
}

// The loaded objects pass to the caller, who must insert or free them. A preset that fails to load
// is left out, so the result can be shorter than the list of names.
void OstrelAssetBrowserPresetManager::GetAovPresets(std::vector<std::pair<std::string, BaseObject*>>& presets) {
  PresetLists lists;
  ListAovPresets(lists);
  for (const auto* list : {&lists.builtIn, &lists.user})
    for (const OstrelPreset* preset : *list)
      if (BaseObject* object = preset->LoadObject())
        presets.emplace_back(StringToStdString(preset->GetName()), object);
}

// A missing document or an empty name counts as nothing to do and returns true; false means that
// the preset was not found or did not load.
Bool OstrelAssetBrowserPresetManager::InsertAovPreset(BaseDocument* doc, const char* name) {
  if (!doc || !name || !*name) return true;
  PresetLists lists;
  ListAovPresets(lists);
  const OstrelPreset* preset = lists.FindByName(String(name));
  BaseObject* object = preset ? preset->LoadObject() : nullptr;
  if (!object) return false;
  doc->InsertObject(object, nullptr, nullptr);
  // A new object is recorded after its insertion, the reverse of a deletion, which is recorded
  // before the removal.
  doc->AddUndo(UNDOTYPE_NEWOBJ, object);
  return true;
}

Bool OstrelAssetBrowserPresetManager::SaveAovPreset(BaseObject* driver, const char* name) {
  if (!IsDriver(driver) || !name || !*name) return true;
  return SavePreset(driver, String(JoinPresetPath(GetAovCategory(), name).c_str()));
}

Bool OstrelAssetBrowserPresetManager::ApplyAovPreset(BaseObject* driver, const char* name) {
  if (!IsDriver(driver) || !name || !*name) return true;
  PresetLists lists;
  ListAovPresets(lists);
  const OstrelPreset* preset = lists.FindByName(String(name));
  if (!preset) return false;
  // Owns the loaded driver until the method returns. Both failure exits lie before the first
  // change to the target, so a false result leaves its AOVs untouched.
  const OwnedObject loaded(preset->LoadObject());
  if (!loaded) return false;

  // The display driver always keeps its beauty AOV, first.
  if (driver->GetDataInstance()->GetInt32(DRIVER_TYPE) == kDisplayDriverEntryId && !FindAovObject(loaded.get(), BeautyAovId())) {
    // The beauty AOV has to be cloned now, since the loop below removes the driver's children.
    // InsertUnder makes the clone the first child of the loaded preset, and the copying loop keeps
    // that order.
    BaseObject* beauty = FindAovObject(driver, BeautyAovId());
    BaseObject* copy = beauty ? static_cast<BaseObject*>(beauty->GetClone()) : nullptr;
    if (copy) copy->InsertUnder(loaded.get());
    else CreateAovObject(loaded.get(), String("RGBA"), false);
  }

  // The preset replaces everything below the driver; the removals are recorded in the
  // caller's undo step, which owns what it removes.
  BaseDocument* doc = driver->GetDocument();
  for (BaseObject* child = driver->GetDown(); child;) {
    // The sibling is read first because RemoveRecorded unlinks the child and may free it.
    BaseObject* next = child->GetNext();
    RemoveRecorded(child);
    child = next;
  }
  for (BaseObject* aov = loaded->GetDown(); aov; aov = aov->GetNext()) {
    if (!IsAov(aov)) continue;
    // Copies are inserted because the originals are freed together with the loaded driver.
    // Children that are not AOVs are skipped above.
    auto* copy = static_cast<BaseObject*>(aov->GetClone());
    if (!copy) continue;
    // Appending keeps the preset's order: A, B, C stay A, B, C, where inserting each as first
    // child would give C, B, A.
    copy->InsertUnderLast(driver);
    if (doc) doc->AddUndo(UNDOTYPE_NEWOBJ, copy);
  }
  return true;
}

Bool OstrelAssetBrowserPresetManager::DeleteAovPreset(const char* name) {
  if (!name || !*name) return true;
  PresetLists lists;
  ListAovPresets(lists);
  const OstrelPreset* preset = lists.FindByName(String(name));
  // Deletion goes by identifier, the name serving only to find the preset. A name that matches
  // nothing is a success, as there is nothing left to delete.
  return preset ? DeletePreset(preset->GetIdentifier()) : true;
}
