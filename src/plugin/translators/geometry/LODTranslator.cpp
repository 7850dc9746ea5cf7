/*
 * Picks which objects of a level-of-detail object are rendered, in one of two modes. In
 * first-level mode CreateChildTranslators only fills levelObjects, and ShouldExportChild answers
 * from that set. Otherwise the shown cache objects become children through the base class, and
 * storedLevel remembers the level they were made for. ComputeDirtyFlags follows the same split: it
 * refreshes the set and probes the affected translators, or sets the data bit when the level has
 * changed.
 */
#include "plugin/translators/geometry/LODTranslator.h"

#include <cmath>

#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "plugin/display/RenderContext.h"

namespace {

// LOD object settings.
// Node bits the host sets on objects of LOD caches: hidden by its level, and made by an LOD.
constexpr Int32 kHiddenLevelNodeBit = 94;
constexpr Int32 kLodCacheNodeBit = 93;

// Takes the object and its whole subtree but not its siblings, so callers loop over siblings
// themselves where they want them.
void AddWithDescendants(BaseObject* object, std::set<BaseObject*>& objects) {
  objects.insert(object);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) AddWithDescendants(child, objects);
}

LodObject* AsLod(BaseObject* object) {
  return object && object->GetType() == Olod ? static_cast<LodObject*>(object) : nullptr;
}

bool HidesInCache(BaseObject* lod) { return lod->GetDataInstance()->GetBool(LODOBJECT_HIDE_IN_CACHE, false); }

}  // namespace

LODTranslator::LODTranslator(BaseList2D* element, RenderContext* context) : ObjectGeneratorTranslator(element, context) {
  AddClassName("LODTranslator");
}

bool LODTranslator::RendersFirstLevel() {
  BaseObject* object = GetGeometryObject();
  return object && object->GetDataInstance()->GetBool(LODOBJECT_RENDER_FIRST, false);
}

bool LODTranslator::NeedsDocumentPasses() {
  BaseObject* object = GetGeometryObject();
  if (!object) return false;
  const Float blend = object->GetDataInstance()->GetFloat(LODOBJECT_BLEND, 0.0);
  return !RendersFirstLevel() && (blend != 0.0 || std::isnan(blend));
}

// First-level mode does not use the cache list, so it counts as current there. Otherwise the
// number of levels must match too, besides the base's dirty stamps.
bool LODTranslator::IsLevelListCurrent() {
  if (RendersFirstLevel()) return true;
  if (!IsCacheListCurrent()) return false;
  LodObject* lod = AsLod(GetGeometryObject());
  return storedLevelCount == (lod ? lod->GetLevelCount() : 0);
}

void LODTranslator::CollectCacheObjects() {
  ObjectGeneratorTranslator::CollectCacheObjects();
  LodObject* lod = AsLod(GetGeometryObject());
  storedLevelCount = lod ? lod->GetLevelCount() : 0;
}

void LODTranslator::CollectFirstLevelObjects(std::set<BaseObject*>& objects) {
  LodObject* lod = AsLod(GetGeometryObject());
  if (!lod) return;
  const BaseContainer* settings = lod->GetDataInstance();
  const bool shown = settings->GetBool(lod->GetShowSwitchId(0), true);
  switch (settings->GetInt32(LODOBJECT_MODE)) {
    case 0:
      // Mode 0 treats each direct child as a level, so the first level is the first child's branch
      // alone.
      if (lod->GetDown() && shown) AddWithDescendants(lod->GetDown(), objects);
      break;
    case 1: {
      if (!shown) break;
      const auto* list = settings->GetData(lod->GetObjectListId(0)).GetCustomDataType<InExcludeData>(
          CUSTOMDATATYPE_INEXCLUDE_LIST);
      if (!list) break;
      for (Int32 i = 0; i < list->GetObjectCount(); ++i) {
        BaseList2D* entry = list->ObjectFromIndex(lod->GetDocument(), i);
        if (!entry || !entry->IsInstanceOf(Obase)) continue;
        // Bit 0 of the entry's flags brings in its descendants: flags 3 take the whole subtree,
        // flags 2 just the entry.
        if (list->GetFlags(i) & 1)
          AddWithDescendants(static_cast<BaseObject*>(entry), objects);
        else
          objects.insert(static_cast<BaseObject*>(entry));
      }
      break;
    }
    case 2:
      // Here all children count, whatever the show switch of level 0 says.
      for (BaseObject* child = lod->GetDown(); child; child = child->GetNext()) AddWithDescendants(child, objects);
      break;
    default:
      break;
  }
}

bool LODTranslator::IsLevelCacheObjectShown(BaseObject* object) {
  if (!object || object->GetNBit(kHiddenLevelNodeBit)) return false;
  // Hiding is inherited: a hidden ancestor hides the object too. The walk stops at the next LOD
  // object above.
  for (BaseObject* up = object->GetUp(); up && up->GetType() != Olod; up = up->GetUp())
    if (up->GetNBit(kHiddenLevelNodeBit)) return false;
  const bool objectIsLodCache = object->GetNBit(kLodCacheNodeBit) && object->GetType() == Olod;
  // Continues through the enclosing caches. The nearest LOD cache decides by its hide setting,
  // unless the object is itself an LOD cache, whose own setting then counts.
  for (BaseObject* parent = object->GetCacheParent(); parent; parent = parent->GetCacheParent()) {
    if (parent->GetNBit(kHiddenLevelNodeBit)) return false;
    if (parent->GetNBit(kLodCacheNodeBit) && parent->GetType() == Olod)
      return !HidesInCache(objectIsLodCache ? object : parent);
  }
  if (objectIsLodCache) return !HidesInCache(object);
  return true;
}

void LODTranslator::CreateChildTranslators() {
  LodObject* lod = AsLod(GetGeometryObject());
  if (!IsEnabled() || !lod) return;
  // Cleared in both modes, so a switch away from first-level mode leaves no stale set behind.
  levelObjects.clear();
  if (RendersFirstLevel()) {
    CollectFirstLevelObjects(levelObjects);
    return;
  }
  {
    // CollectCacheObjects takes no lock itself, so cacheMutex has to be held around the check and
    // the rebuild.
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (!IsLevelListCurrent()) CollectCacheObjects();
  }
  const std::vector<BaseObject*> objects = cacheObjects;
  for (size_t i = 0; i < objects.size(); ++i)
    if (IsLevelCacheObjectShown(objects[i])) CreateChildTranslator(objects[i], childTranslators, static_cast<Int32>(i));
  // Stored once the children exist, so ComputeDirtyFlags reports the next level that differs from
  // theirs.
  storedLevel = lod->GetCurrentLevel();
}

bool LODTranslator::ShouldExportChild(BaseList2D* child) {
  BaseObject* object = GetGeometryObject();
  if (!object) return true;
  if (!RendersFirstLevel()) return ObjectGeneratorTranslator::ShouldExportChild(child);
  // With the generator switched off, the objects below it render as usual.
  if (!IsGeneratorSwitchOn(object)) return true;
  return child && child->IsInstanceOf(Obase) && levelObjects.count(static_cast<BaseObject*>(child)) != 0;
}

void LODTranslator::ComputeDirtyFlags() {
  LodObject* lod = AsLod(GetGeometryObject());
  if (!lod) return;
  if (!RendersFirstLevel()) {
    ObjectGeneratorTranslator::ComputeDirtyFlags();
    if (lod->GetCurrentLevel() != storedLevel) SetDirtyFlags(GetDirtyFlags() | kDirtyData);
    return;
  }
  // Goes past the direct base on purpose of this mode: no children come from the cache, so a new
  // cache need not set the data bit.
  AbstractGeometryTranslator::ComputeDirtyFlags();
  if (GetDirtyFlags() <= 0) return;
  std::set<BaseObject*> fresh;
  CollectFirstLevelObjects(fresh);
  if (fresh == levelObjects) return;
  // The union is built before the move, which leaves fresh unspecified. With A and B before and B
  // and C now, all three are probed. levelObjects has to hold the new set by then, as
  // ShouldExportChild reads it.
  std::set<BaseObject*> all = levelObjects;
  all.insert(fresh.begin(), fresh.end());
  levelObjects = std::move(fresh);
  // The objects that came into or left the first level are shown or hidden on their own:
  // their translators look at their enabled state again.
  RenderContext* context = GetRenderContext();
  for (BaseObject* object : all) {
    AbstractTranslator* translator = context ? context->FindTranslator(object) : nullptr;
    if (translator && !translator->NeedsRebuild()) translator->ProbeDirty();
  }
}
