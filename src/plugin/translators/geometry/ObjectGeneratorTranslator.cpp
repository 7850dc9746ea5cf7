/*
 * Renders a generator through child translators, one for each cache object that gets a translator.
 * CollectCacheObjects flattens the cache trees into cacheObjects and notes dirty stamps, and
 * IsCacheListCurrent compares those stamps to decide on a rebuild. Init clears the children and
 * has CreateChildTranslators make them from the list. The graph owns the children, so RemoveLinked
 * only takes them out of childTranslators. cacheMutex guards checking and rebuilding the list, and
 * the snapshot methods watch for a replaced cache.
 */
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"

#include <algorithm>

#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/framework/TranslatorHostIds.h"

namespace {

// Host types and settings the generator tests read.
constexpr Int32 kClonerObjectListId = 2009;
constexpr Int32 kSimulationSourceId = 1019234;
constexpr Int32 kConnectorId = 5107;
// Element bit of objects that a generator hides from rendering on their own.
constexpr Int32 kGeneratorInputBit = 0x200;
// Cut of an explicit child name, in bytes.
constexpr size_t kMaxChildNameBytes = 1023;

}  // namespace

// A parameter that cannot be read counts as switched on.
bool ObjectGeneratorTranslator::IsGeneratorSwitchOn(BaseObject* object) {
  static const DescID kSwitch(ID_BASEOBJECT_GENERATOR_FLAG);
  GeData value;
  return !object->GetParameter(kSwitch, value) || value.GetBool();
}

ObjectGeneratorTranslator::ObjectGeneratorTranslator(BaseList2D* element, RenderContext* context)
    : AbstractGeometryTranslator("ObjectGeneratorTranslator", element, context) {}

// Child translators belong to the translation graph.
ObjectGeneratorTranslator::~ObjectGeneratorTranslator() = default;

// Climbs out of nested caches to the outermost object; an object that is in no cache is its own
// top.
BaseObject* ObjectGeneratorTranslator::TopCacheParent(BaseObject* object) {
  BaseObject* top = object;
  while (top && top->GetCacheParent()) top = top->GetCacheParent();
  return top;
}

// ---- Cache list ----

void ObjectGeneratorTranslator::AddCacheObject(BaseObject* object) {
  // The size before the push is the object's own position: the first object stores 0. The stored
  // number is thus the index GetPolygonObject takes.
  object->GetDataInstance()->SetInt32(kCacheIndexId, static_cast<Int32>(cacheObjects.size()));
  cacheObjects.push_back(object);
}

// Parents come before their children and siblings follow in order, which fixes the indices for a
// given cache.
void ObjectGeneratorTranslator::AddCacheObjectTree(BaseObject* object) {
  AddCacheObject(object);
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) AddCacheObjectTree(child);
}

// Takes no lock, so callers hold cacheMutex. Without a geometry object the old list is left as it
// is.
void ObjectGeneratorTranslator::CollectCacheObjects() {
  BaseObject* object = GetGeometryObject();
  if (!object) return;
  cacheObjects.clear();
  for (BaseObject* top = object->GetCache(); top; top = top->GetNext()) AddCacheObjectTree(top);
  // The stamps are read after the walk has written its indices into the objects. Those of the top
  // cache parent are kept as well, so a change further up a nested generator also makes the list
  // outdated.
  generatorDirtyStamp = static_cast<Int32>(object->GetDirty(DIRTYFLAGS_ALL));
  BaseObject* root = TopCacheParent(object);
  topHierarchyDirtyStamp = static_cast<Int32>(root->GetHDirty(HDIRTYFLAGS_ALL));
  topCacheDirtyStamp = static_cast<Int32>(root->GetDirty(DIRTYFLAGS_CACHE));
}

bool ObjectGeneratorTranslator::IsCacheListCurrent() {
  BaseObject* object = GetGeometryObject();
  if (!object) return false;
  BaseObject* root = TopCacheParent(object);
  if (generatorDirtyStamp != static_cast<Int32>(object->GetDirty(DIRTYFLAGS_ALL)) ||
      topHierarchyDirtyStamp != static_cast<Int32>(root->GetHDirty(HDIRTYFLAGS_ALL)) ||
      topCacheDirtyStamp != static_cast<Int32>(root->GetDirty(DIRTYFLAGS_CACHE)))
    return false;
  BaseObject* cache = object->GetCache();
  // Equal stamps are not enough: the list must be empty without a cache, and must otherwise begin
  // with the present first cache object.
  if (!cache) return cacheObjects.empty();
  return !cacheObjects.empty() && cacheObjects.front() == cache;
}

BaseObject* ObjectGeneratorTranslator::GetPolygonObject(Int32 index) {
  // Read under the lock as well: another caller may rebuild the list meanwhile.
  std::lock_guard<std::mutex> lock(cacheMutex);
  if (!IsCacheListCurrent()) CollectCacheObjects();
  // The unsigned cast covers negative indices too: -1 becomes 4294967295, fails the test and gives
  // null.
  return static_cast<UInt32>(index) < cacheObjects.size() ? cacheObjects[static_cast<size_t>(index)] : nullptr;
}

// ---- Children ----

void ObjectGeneratorTranslator::Init() {
  AbstractGeometryTranslator::Init();
  // CreateChildTranslator appends, so a second Init would otherwise list the children twice.
  childTranslators.clear();
  if (!CanCreateChildren()) return;
  BaseObject* object = GetGeometryObject();
  if (nodeName.empty() && !(object && object->GetType() == Ocube)) {
    nodeName = DefaultNodeName();
    // The empty case is tested because substr(1) throws on an empty string.
    childNamePrefix = nodeName.empty() ? std::string() : nodeName.substr(1);
  }
  RenderContext* context = GetRenderContext();
  if (context && context->GetRenderKind() == RenderContext::kIpr && NeedsDocumentPasses())
    context->UpdateDirtyTranslators();
  CreateChildTranslators();
}

void ObjectGeneratorTranslator::CreateChildTranslators() {
  if (!IsEnabled()) return;
  {
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (!IsCacheListCurrent()) CollectCacheObjects();
  }
  // The list is not rebuilt while the children are made on this thread.
  const std::vector<BaseObject*> objects = cacheObjects;
  for (size_t i = 0; i < objects.size(); ++i) CreateChildTranslator(objects[i], childTranslators, static_cast<Int32>(i));
}

void ObjectGeneratorTranslator::CreateChildTranslator(BaseObject* object, TranslatorList& children, Int32 index) {
  (void)index;
  if (!object) return;
  AbstractTranslator* child = nullptr;
  // A refresh makes a new translator and links it here; otherwise one is acquired through the
  // graph, and no separate AddLink is needed.
  if (NeedsRefresh()) {
    child = CreateTranslator(object, GetRenderContext(), true);
    if (child) AddLink(child, true);
  } else {
    child = AcquireLinkedTranslator(object, true);
  }
  // Objects without a translator are skipped, so positions in the child list need not match cache
  // indices.
  if (!child) return;
  BaseObject* generator = GetGeometryObject();
  std::string name;
  if (generator && generator->GetType() == Ocube)
    name = ElementPath(generator).GetUtf8();
  else
    name = childNamePrefix + "|" + ElementPath(object).GetUtf8();
  if (name.size() > kMaxChildNameBytes) {
    // Cut on a character boundary.
    size_t cut = kMaxChildNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80) --cut;
    // The byte at cut is the first one dropped. A two-byte character at bytes 1022 and 1023 moves
    // cut from 1023 back to 1022, so it goes as a whole instead of leaving half a character.
    name.resize(cut);
  }
  child->SetExplicitName(name.c_str());
  child->SetParentTranslator(this);
  children.push_back(child);
}

// An unlinked child is deleted with the graph's queued removals (or at once by ReleaseLinks),
// also when this translator is taken back into the graph afterwards: it leaves the list, and
// the next Init makes or finds the children again.
void ObjectGeneratorTranslator::RemoveLinked(AbstractTranslator* translator) {
  AbstractGeometryTranslator::RemoveLinked(translator);
  std::erase(childTranslators, translator);
}

void ObjectGeneratorTranslator::CollectSubTranslators(TranslatorList& translators) {
  // Links are restored first, so that the list handed out holds the present children.
  if (!AreLinksValid()) Relink();
  translators.insert(translators.end(), childTranslators.begin(), childTranslators.end());
}

void ObjectGeneratorTranslator::CollectNodeIds(std::set<Int32>& ids) {
  // A generator that makes children has no node id of its own to report, so the ids come from
  // them.
  if (!CanCreateChildren()) {
    AbstractGeometryTranslator::CollectNodeIds(ids);
    return;
  }
  for (AbstractTranslator* child : childTranslators)
    if (child) child->CollectNodeIds(ids);
}

void ObjectGeneratorTranslator::CollectNodes(std::set<OtNode*>* nodes) {
  for (AbstractTranslator* child : childTranslators)
    if (child) child->CollectNodes(nodes);
}

// One child that is a shape is enough; a generator without children is none.
bool ObjectGeneratorTranslator::IsShapeEntry() {
  for (AbstractTranslator* child : childTranslators)
    if (child && child->IsShapeEntry()) return true;
  return false;
}

// ---- Questions about the generator ----

bool ObjectGeneratorTranslator::IsRenderedAsPoints() {
  BaseObject* object = GetGeometryObject();
  if (!object) return false;
  // The tag counts on the generator itself or on the object whose cache directly holds it; caches
  // further out are not searched.
  if (object->GetTag(kMeshParticlesTagId)) return true;
  BaseObject* parent = object->GetCacheParent();
  return parent && parent->GetTag(kMeshParticlesTagId);
}

bool ObjectGeneratorTranslator::ShouldExportChild(BaseList2D* child) {
  BaseObject* object = GetGeometryObject();
  if (!object) return true;
  // An object that takes no input leaves its children visible, unless it is rendered as points.
  if (!(object->GetInfo() & OBJECT_INPUT)) return !IsRenderedAsPoints();
  // A switched-off generator consumes nothing, so its children render on their own.
  if (!IsGeneratorSwitchOn(object)) return true;
  if (!child || !child->IsInstanceOf(Obase)) return true;
  auto* childObject = static_cast<BaseObject*>(child);
  // A connector that has no cache yet does not hide a cloner below it.
  if (object->GetType() == kConnectorId && childObject->GetType() == Ocloner && !object->GetCache()) return true;
  // Plain objects are input and stay hidden. A child generator is exported only if it carries the
  // input bit and this object does not.
  if (!(childObject->GetInfo() & OBJECT_GENERATOR)) return false;
  if (object->GetBit(kGeneratorInputBit)) return false;
  return childObject->GetBit(kGeneratorInputBit);
}

bool ObjectGeneratorTranslator::IsGenerated() const {
  // The const_cast is needed because GetGeometryObject is not const; the object is only read here.
  BaseObject* object = const_cast<ObjectGeneratorTranslator*>(this)->GetGeometryObject();
  if (!object || object->GetType() != Ocloner) return false;
  const GeData& data = object->GetDataInstance()->GetData(kClonerObjectListId);
  const auto* list = static_cast<const InExcludeData*>(data.GetCustomDataType(CUSTOMDATATYPE_INEXCLUDE_LIST));
  if (!list) return false;
  BaseDocument* doc = GetRenderContext() ? GetRenderContext()->GetDocument() : nullptr;
  for (Int32 i = 0; i < list->GetObjectCount(); ++i) {
    // Entries with bit 0 of their flags unset are passed over, so a simulation source among them
    // does not count.
    if (!(list->GetFlags(i) & 1)) continue;
    BaseList2D* entry = list->ObjectFromIndex(doc, i);
    if (entry && entry->GetType() == kSimulationSourceId) return true;
  }
  return false;
}

// ---- Dirty state ----

void ObjectGeneratorTranslator::StoreDirtySnapshot() {
  AbstractGeometryTranslator::StoreDirtySnapshot();
  BaseObject* object = GetGeometryObject();
  if (!object) return;
  // Kept for comparing addresses in ComputeDirtyFlags; the cache itself is not read through it.
  cacheSnapshot = object->GetCache();
  // Enabled without a cache yet: report a change next time, so the children are made once
  // the cache exists.
  if (cacheObjects.empty() && object->GetCache() && _snapshotEnabled) cacheSnapshot = nullptr;
}

void ObjectGeneratorTranslator::ComputeDirtyFlags() {
  BaseObject* object = GetGeometryObject();
  if (!object) return;
  AbstractGeometryTranslator::ComputeDirtyFlags();
  if (object->GetCache() == cacheSnapshot) return;
  // The test below asks for the matrix bit alone: a cloner with a further bit set still gets the
  // data bit.
  Int32 dirty = GetDirtyFlags();
  // A cloner that only moved keeps its children; anything else rebuilds them.
  if (dirty == kDirtyMatrix && object->GetType() == Ocloner) return;
  SetDirtyFlags(dirty | kDirtyData);
}
