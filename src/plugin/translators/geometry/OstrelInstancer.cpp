/*
 * Turns a list of prototype objects, one per instance, into the arrays of a single renderer
 * instancer node. Gathering clones each distinct prototype, acquires translators for the clone's
 * objects and flattens them into records (a translator and its matrix relative to the clone) and
 * entries (an instance number and a record number). Export writes the node from these lists,
 * everything at step 0 and just the matrices at later motion steps. The dirty check compares the
 * live prototypes with stamps taken at cloning time and asks for a new gathering when a copy is
 * out of date. Reset has to come before gathering again, and lifetime keys work on the arrays
 * Export has already written.
 */
#include "plugin/translators/geometry/OstrelInstancer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/display/ProfileScope.h"
#include "plugin/display/RenderContext.h"
#include "plugin/registry/AovNames.h"
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/translators/geometry/OstrelInstanceProperties.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/core/OxValueTypes.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/core/ValueConversions.h"

namespace {

bool IsLightTranslator(const AbstractTranslator* t) { return t && t->IsA("AbstractLightTranslator"); }

BaseDocument* JobDocument(RenderContext* context) { return context ? context->GetDocument() : nullptr; }

// Tags without a material are skipped, and the order of the others is kept. ComputeDirtyFlags
// compares whole lists, so a changed order counts as a change too.
std::vector<BaseList2D*> MaterialsOf(const std::vector<BaseTag*>& tags, BaseDocument* doc) {
  std::vector<BaseList2D*> materials;
  for (BaseTag* tag : tags)
    if (BaseList2D* material = static_cast<TextureTag*>(tag)->GetMaterial(doc)) materials.push_back(material);
  return materials;
}

// Keyed by tag address, so comparing two of these maps reveals added and removed tags as well as
// edited ones.
std::map<BaseTag*, UInt32> DirtyCountsOf(const std::vector<BaseTag*>& tags) {
  std::map<BaseTag*, UInt32> counts;
  for (BaseTag* tag : tags) counts[tag] = tag->GetDirty(DIRTYFLAGS_ALL);
  return counts;
}

// What a copy of the prototype holds, as the host's change counts: the data, children and
// description of every object of its hierarchy, the placement of each object below the top
// (the top's own placement is the instancer's business), and the data of their tags. The
// caches that generators build are left out: a copy builds its own.
UInt64 ContentStamp(const BaseObject* object, bool top) {
  Int32 classes = DIRTYFLAGS_DATA | DIRTYFLAGS_CHILDREN | DIRTYFLAGS_DESCRIPTION;
  if (!top) classes |= DIRTYFLAGS_MATRIX;
  UInt64 stamp = object->GetDirty(classes);
  // The extra 1 per tag, and per child below, makes a new member show even when its own count is
  // 0: an object at 5 that gains a tag at 0 goes from 5 to 6.
  for (const BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) stamp += tag->GetDirty(DIRTYFLAGS_DATA) + 1;
  for (const BaseObject* child = object->GetDown(); child; child = child->GetNext())
    stamp += ContentStamp(child, false) + 1;
  return stamp;
}

// Copies the tags onto the object's front, keeping their order.
void CopyTagsToFront(BaseObject* object, const std::vector<BaseTag*>& tags, const String* sourceName) {
  // InsertTag puts each tag in front of the others, so the list is walked backwards: for tags A, B
  // the copy of B goes in first and A then lands before it, giving A, B ahead of the object's own
  // tags.
  for (auto it = tags.rbegin(); it != tags.rend(); ++it) {
    auto* copy = static_cast<BaseTag*>((*it)->GetClone(COPYFLAGS_NONE));
    if (!copy) continue;
    if (sourceName) copy->GetDataInstance()->SetString(RENDER_COPY_SOURCE_NAME, *sourceName);
    object->InsertTag(copy);
  }
}

}  // namespace

// The light flag is derived here and read all through the export, so a record's translator should
// be changed through this method and not by assigning the field. A null translator counts as not a
// light.
void InstanceNodeRecord::SetTranslator(AbstractTranslator* t) {
  translator = t;
  isLight = IsLightTranslator(t);
  // Its light groups look at the lights instanced with it.
  if (t) t->SetInstanceSource(true);
}

OstrelInstancer::OstrelInstancer(AbstractGeometryTranslator* owner)
    : _owner(owner), _context(owner ? owner->GetRenderContext() : nullptr) {}

OstrelInstancer::~OstrelInstancer() {
  // The owner is being destroyed: its element and links are not refreshed.
  _owner = nullptr;
  // Outside a scene update the node is left alone. The context is read here, so it has to outlive
  // the instancer.
  Reset(_context && _context->IsSceneUpdate());
}

BaseList2D* OstrelInstancer::GetOwnerElement() const { return _owner ? _owner->GetElement() : nullptr; }

// The clone remains owned by the instancer and is valid until the next Reset. Null means the
// prototype was not gathered or could not be copied.
BaseObject* OstrelInstancer::GetClone(BaseObject* prototype) const {
  auto it = _clones.find(prototype);
  return it == _clones.end() ? nullptr : it->second;
}

void OstrelInstancer::CreateNode() {
  if (_node || !_owner || !_context) return;
  _node = OxNode(_context->GetUniverse(), OtString(EntryNames::kInstancer));
  if (_node) OxNodeSetStr(_node, OtString(ParamNames::kName), OtString(_owner->DefaultNodeName().c_str()));
}

void OstrelInstancer::DestroyNode() {
  if (!_node) return;
  OxNodeDestroy(_node);
  _node = nullptr;
}

// ---- Gathering ----

void OstrelInstancer::CollectInstanceNodes(Int32 instanceCount, BaseObject* const* prototypes) {
  // Clones and translator lists are not emptied here. A prototype still present in _clones from an
  // earlier run would be skipped below and get no records, which is why Reset has to come first.
  _records.clear();
  _entries.clear();
  _nodeValuesRead = false;
  if (!prototypes || !_owner || !_owner->IsEnabled() || instanceCount <= 0) return;
  _instanceCount = instanceCount;
  BaseDocument* doc = JobDocument(_context);

  std::string baseName = _owner->GetNameSuffix();
  if (!baseName.empty() && baseName[0] == '/') baseName.erase(0, 1);
  if (baseName.empty()) baseName = _owner->GetSourceName().GetUtf8();

  std::vector<BaseTag*> textureTags;
  _owner->CollectTextureTags(textureTags);
  // The materials, and the tag counts below, are kept as the state the copies were made with;
  // ComputeDirtyFlags collects both again and compares.
  _materials = MaterialsOf(textureTags, doc);
  std::vector<BaseTag*> aovTags;
  _owner->CollectAovTags(aovTags);
  _aovTagDirty = DirtyCountsOf(aovTags);

  std::map<BaseObject*, RecordList> gathered;  // by prototype address
  UInt32 recordCount = 0, entryCount = 0;
  // First pass: each distinct prototype is cloned and gathered once, while every placement adds to
  // the entry count. For prototypes A, B, A with two records for A and one for B this gives 3
  // records and 2 + 1 + 2 = 5 entries.
  for (Int32 i = 0; i < instanceCount; ++i) {
    BaseObject* prototype = prototypes[i];
    if (!prototype) continue;
    if (!_clones.count(prototype)) {
      AcquirePrototypeTranslators(prototype);
      BaseObject* clone = ClonePrototype(prototype, textureTags, aovTags, baseName);
      // A prototype the host cannot copy is left out: no records, no entries.
      if (!clone) continue;
      RecordList& records = gathered[prototype];
      CollectCloneRecords(clone, clone, records);
      for (const InstanceNodeRecord& record : records) {
        if (!record.translator) continue;
        record.translator->SetInstanced(true);
        if (record.translator->IsA("AbstractGeometryTranslator")) {
          auto* geometry = static_cast<AbstractGeometryTranslator*>(record.translator);
          // The translator's own element belongs to a clone that exists only for this instancer,
          // so the owner's object and the prototype are registered as aliases for it.
          geometry->AddLightLinkAlias(_owner->GetGeometryObject());
          geometry->AddLightLinkAlias(prototype);
        }
      }
      recordCount += static_cast<UInt32>(records.size());
    }
    auto it = gathered.find(prototype);
    if (it != gathered.end()) entryCount += static_cast<UInt32>(it->second.size());
  }

  _records.reserve(recordCount);
  // Second pass: records are numbered across all prototypes. The map is ordered by address, so
  // record order says nothing about instance order; only the index lists connect the two. A
  // record's index has to equal its position in _records.
  std::map<BaseObject*, std::vector<UInt32>> indices;
  for (auto& [prototype, records] : gathered) {
    for (InstanceNodeRecord& record : records) {
      record.index = static_cast<UInt32>(_records.size());
      indices[prototype].push_back(record.index);
      _records.push_back(record);
    }
  }
  _entries.reserve(entryCount);
  // Entries run by instance and, within it, by record. If A holds records 0 and 1 and B holds 2,
  // the placements A, B, A become (0,0), (0,1), (1,2), (2,0), (2,1).
  for (Int32 i = 0; i < instanceCount; ++i) {
    auto it = indices.find(prototypes[i]);
    // A skipped placement does not shift the later ones: in A, null, A the second A is still
    // instance 2, so matrices and property values supplied per instance keep matching.
    if (!prototypes[i] || it == indices.end()) continue;
    for (UInt32 index : it->second) _entries.push_back({static_cast<UInt32>(i), index});
  }
  if (TranslationGraph* graph = _owner->GetGraph())
    for (const InstanceNodeRecord& record : _records) graph->AddDependencyPair(record.translator, _owner);
}

// These translators belong to the live prototype hierarchy and are what ComputeDirtyFlags watches
// for changes. The records are gathered from the clone instead.
void OstrelInstancer::AcquirePrototypeTranslators(BaseObject* object) {
  if (AbstractTranslator* t = _owner->AcquireLinkedTranslator(object, false)) {
    t->SetInstanceSource(true);
    _prototypeTranslators.push_back(t);
  }
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) AcquirePrototypeTranslators(child);
}

BaseObject* OstrelInstancer::ClonePrototype(BaseObject* prototype, const std::vector<BaseTag*>& textureTags,
                                            const std::vector<BaseTag*>& aovTags, const std::string& baseName) {
  // Links inside the copy point into the copy.
  BaseObject* clone = nullptr;
  AliasTrans* trans = AliasTrans::Alloc();
  // If the alias table cannot be set up, a plain clone is made, whose links are not redirected.
  // Translation has to wait until the clone exists.
  if (trans && trans->Init(prototype->GetDocument())) {
    clone = static_cast<BaseObject*>(prototype->GetClone(COPYFLAGS_NONE, trans));
    if (clone) trans->Translate(true);
  } else {
    clone = static_cast<BaseObject*>(prototype->GetClone(COPYFLAGS_NONE));
  }
  AliasTrans::Free(trans);
  if (!clone) return nullptr;
  // The clone has no parent, so it gets the prototype's world matrix directly. Its records are
  // relative to the clone, so this placement does not enter them.
  clone->SetMg(prototype->GetMg());
  _clones[prototype] = clone;
  CopiedContent& content = _copiedContent[prototype];
  // The map key is a bare address that may outlive its object. The link lets AnyPrototypeChanged
  // find out whether the prototype still exists before it reads anything from it.
  content.prototype = std::make_unique<BaseLink>();
  content.prototype->SetLink(prototype);
  // Taken from the prototype and not from the clone, which is about to receive further tags, names
  // and render modes.
  content.stamp = ContentStamp(prototype, true);

  // Both calls insert at the front, so the AOV tags end up first, then the texture tags, then the
  // tags the clone brought along.
  CopyTagsToFront(clone, textureTags, nullptr);
  BaseObject* geometry = _owner->GetGeometryObject();
  const String ownerName = geometry ? geometry->GetName() : String();
  CopyTagsToFront(clone, aovTags, geometry ? &ownerName : nullptr);

  // This list owns the clones and is what FreeClones walks; _clones merely maps prototypes to
  // them.
  _cloneObjects.push_back(clone);
  // Stores the prototype's own name, because the clone is renamed on the next line, for example to
  // "Cloner|Cube".
  clone->GetDataInstance()->SetString(RENDER_COPY_SOURCE_NAME, prototype->GetName());
  clone->SetName(String((baseName + "|" + prototype->GetName().GetUtf8()).c_str()));
  // A prototype hidden in the scene is still instanced.
  ObjectArray hierarchy;
  CollectObjectHierarchy(clone, hierarchy, false);
  for (BaseObject* object : hierarchy) object->SetRenderMode(MODE_ON);
  ApplyObjectCommandToGenerators(clone, JobDocument(_context));
  return clone;
}

void OstrelInstancer::CollectCloneRecords(BaseObject* root, BaseObject* object, RecordList& out) {
  InstanceNodeRecord record;
  // The translator may be null. CollectNodeRecords then adds nothing, but the walk still goes on
  // to the object's children.
  record.SetTranslator(_owner->AcquireLinkedTranslator(object, true));
  CollectNodeRecords(root, Matrix(), record, out);
  const Int32 info = object->GetInfo();
  if ((info & OBJECT_GENERATOR) && (info & OBJECT_INPUT)) return;  // its cache stands for its children
  for (BaseObject* child = object->GetDown(); child; child = child->GetNext()) CollectCloneRecords(root, child, out);
}

// Adds the record for one translator and then, recursively, those of its sub-translators. The base
// matrix is the identity for objects of the clone itself and the matrix of the instance object for
// objects reached through a host instance.
void OstrelInstancer::CollectNodeRecords(BaseObject* root, const Matrix& base, InstanceNodeRecord record,
                                         RecordList& out) {
  AbstractTranslator* translator = record.translator;
  if (!translator) return;
  auto* element = static_cast<BaseObject*>(translator->GetElement());
  // A translator whose element is not an object, a tag for instance, has no placement of its own
  // and keeps the identity, so it ends up at base.
  if (element && !element->IsInstanceOf(Obase)) element = nullptr;
  Matrix relative;
  if (element && element != root) {
    relative = element->GetMl();
    // Multiplies the local matrices from the element up to, but not including, the root, whose
    // place is taken by the instance matrix at export. An object at x = 10 below a null at x = 5
    // below the root gets x = 15.
    for (BaseObject* parent = GetParentObject(element); parent && parent != root; parent = GetParentObject(parent))
      relative = parent->GetMl() * relative;
  }
  record.matrix = base * relative;
  const Float scale = translator->GetUnitScale();
  // The scale goes into the three axes and leaves the offset alone: at scale 2 an object at x = 10
  // doubles in size but stays at x = 10.
  if (scale != 1.0) {
    record.matrix.v1 *= scale;
    record.matrix.v2 *= scale;
    record.matrix.v3 *= scale;
  }
  // A host instance gets no record of its own; the records of what it refers to take its place.
  if (element && element->IsInstanceOf(Oinstance)) {
    CollectReferenceRecords(root, record, out);
    return;
  }
  (record.isLight ? _lightTranslators : _geometryTranslators).push_back(translator);
  // With a mesh light tag the record switches to the tag's translator and keeps the matrix, so the
  // light is instanced in place of the shape. The shape's translator is already in
  // _geometryTranslators and goes on being watched for changes.
  if (BaseTag* meshLight = element ? element->GetTag(kMeshLightTagId) : nullptr) {
    if (AbstractTranslator* tagTranslator = _context ? _context->FindTranslator(meshLight) : nullptr) {
      record.SetTranslator(tagTranslator);
      _lightTranslators.push_back(tagTranslator);
    }
  }
  out.push_back(record);
  AbstractTranslator::TranslatorList subs;
  translator->CollectSubTranslators(subs);
  for (AbstractTranslator* sub : subs) {
    InstanceNodeRecord subRecord;
    subRecord.SetTranslator(sub);
    // Passes base and not record.matrix: the recursion works out the sub-translator's whole path
    // to the root again, so the parent's placement would otherwise be applied twice.
    CollectNodeRecords(root, base, subRecord, out);
  }
}

// Expands a host instance into records for the linked object and its descendants. The linked
// object becomes the root, so its own placement drops out: with an instance at x = 100 and unit
// scale 1, a child at x = 3 inside the linked object lands at x = 103. A hidden instance or an
// empty link adds nothing.
void OstrelInstancer::CollectReferenceRecords(BaseObject* root, const InstanceNodeRecord& instanceRecord,
                                              RecordList& out) {
  (void)root;
  auto* instance = static_cast<BaseObject*>(instanceRecord.translator->GetElement());
  if (!IsObjectRenderable(instance)) return;
  BaseObject* referenced = static_cast<BaseObject*>(
      instance->GetDataInstance()->GetLink(INSTANCEOBJECT_LINK, instance->GetDocument(), Obase));
  if (!referenced) return;
  // An instance that leads back to itself would expand forever.
  if (std::find(_referencePath.begin(), _referencePath.end(), instance) != _referencePath.end()) {
    BaseObject* geometry = _owner->GetGeometryObject();
    RendererLogWarning("%s: instance loop through %s skipped",
                       geometry ? geometry->GetName().GetUtf8().c_str() : "<null>",
                       instance->GetName().GetUtf8().c_str());
    return;
  }
  // The path holds just the instances being expanded at this moment, not those already finished.
  // Two instances may therefore link to the same object, while one that is nested within itself is
  // stopped.
  _referencePath.push_back(instance);
  ObjectArray objects{referenced};
  CollectDescendants(referenced, objects);
  for (BaseObject* object : objects) {
    InstanceNodeRecord record;
    record.SetTranslator(_owner->AcquireLinkedTranslator(object, true));
    if (record.translator) CollectNodeRecords(referenced, instanceRecord.matrix, record, out);
  }
  _referencePath.pop_back();
}

void OstrelInstancer::RelinkTranslators() {
  if (!_owner) return;
  for (AbstractTranslator* t : _prototypeTranslators) _owner->AddLink(t, false);
  TranslationGraph* graph = _owner->GetGraph();
  // Geometry translators are also queued for an update in the graph; light translators get the
  // link and the dirty bits alone.
  const auto relink = [&](AbstractTranslator* t, bool queue) {
    _owner->AddLink(t, true);
    const Int32 dirty = t->GetDirtyFlags();
    // Re-exported with their placement; the attribute-text bit makes them re-read it.
    constexpr Int32 kRelinked = 0x8000 | kDirtyMatrix;
    // A value of -1 already has every bit set, so OR-ing would change nothing; it is replaced by
    // the two bits that matter here.
    t->SetDirtyFlags(dirty == -1 ? kRelinked : (dirty | kRelinked));
    t->PropagateUpdateFlags();
    if (queue && graph) graph->QueueUpdate(t);
  };
  for (AbstractTranslator* t : _geometryTranslators) relink(t, true);
  for (AbstractTranslator* t : _lightTranslators) relink(t, false);
}

void OstrelInstancer::FreeClones() {
  // Without clones nothing is freed, so the owner and its links need no refresh either.
  if (_cloneObjects.empty()) return;
  for (auto it = _cloneObjects.rbegin(); it != _cloneObjects.rend(); ++it) BaseObject::Free(*it);
  // Afterwards _clones still holds the addresses of the freed objects, so the caller has to clear
  // it, as Reset does.
  _cloneObjects.clear();
  // The owner's linked translators may have stood for parts of the freed clones.
  if (_owner) {
    _owner->RefreshElement();
    for (AbstractTranslator* linked : _owner->GetLinkedTranslators()) RefreshLinkedTree(linked);
  }
}

// Walks the links with an explicit stack. The set of visited translators makes the walk end when
// links form a cycle and refreshes a translator reached by several paths just once.
void OstrelInstancer::RefreshLinkedTree(AbstractTranslator* translator) {
  std::set<AbstractTranslator*> seen;
  std::vector<AbstractTranslator*> stack{translator};
  while (!stack.empty()) {
    AbstractTranslator* t = stack.back();
    stack.pop_back();
    if (!t || !seen.insert(t).second) continue;
    t->RefreshElement();
    for (AbstractTranslator* linked : t->GetLinkedTranslators()) stack.push_back(linked);
  }
}

void OstrelInstancer::Reset(bool destroyNode) {
  // The clones go first; the translator lists below are then simply forgotten, as the instancer
  // does not destroy translators.
  FreeClones();
  _clones.clear();
  _copiedContent.clear();
  _prototypeTranslators.clear();
  _geometryTranslators.clear();
  _lightTranslators.clear();
  _records.clear();
  _entries.clear();
  _nodeValuesRead = false;
  if (destroyNode) DestroyNode();
  // With the count at 0, the next dirty check asks for a rebuild as soon as the owner reports any
  // instances.
  _instanceCount = 0;
}

// ---- Dirty state ----

void OstrelInstancer::ComputeDirtyFlags(Int32& dirty, Int32 instanceCount) {
  if (instanceCount != _instanceCount) dirty |= kRebuildInstances;
  BaseList2D* element = GetOwnerElement();
  // The stamp compared here is the one stored by the last Export call, so a cache rebuilt since
  // then leads to a new gathering.
  if (element && element->GetDirty(DIRTYFLAGS_CACHE) != _elementCacheDirty) {
    dirty |= kRebuildInstances;
  } else if (dirty & kDirtySelection) {
    dirty |= kRebuildInstances;
  } else if (!(dirty & kRebuildInstances)) {
    for (AbstractTranslator* t : _prototypeTranslators) {
      if (t->NeedsRebuild()) {
        dirty |= kRebuildInstances;
        break;
      }
      if (!t->IsDirty()) continue;
      // A change gathers again when it reached what the copies hold; a translator also
      // reports changes of its own making (a generator whose cache came after the translator
      // was made), which leave the copies as they are. The matrix bit also stands for a new
      // child or tag, so it is read only after the copies are compared: a prototype that only
      // moved (also to another parent) changes no copy, and the owner re-exports its placements.
      if (AnyPrototypeChanged()) {
        dirty |= kRebuildInstances;
        break;
      }
      const Int32 flags = t->GetDirtyFlags();
      // Reached only when the content stamps still match, so no copy is out of date. If a
      // top-level prototype moved, writing the matrices again is enough; a move further down would
      // have changed the stamp and asked for a rebuild above.
      const bool movedOnly = (flags & ~(kDirtyMatrix | kDirtyParent)) == 0;
      if (movedOnly && _clones.count(static_cast<BaseObject*>(t->GetElement()))) dirty |= kDirtyMatrix;
    }
    // This also covers objects reached through host instances. They may lie outside the
    // prototype's hierarchy, where the content stamps do not see them.
    if (!(dirty & kRebuildInstances))
      for (AbstractTranslator* t : _geometryTranslators)
        if (t->NeedsRebuild() || t->IsDirty()) {
          dirty |= kRebuildInstances;
          break;
        }
  }
  if (!_owner) return;
  std::vector<BaseTag*> textureTags;
  _owner->CollectTextureTags(textureTags);
  // Compares which materials are assigned and in what order; an edit inside a material does not
  // show here. The AOV tags below are compared by change count, so edits to them do.
  if (MaterialsOf(textureTags, JobDocument(_context)) != _materials) dirty |= 0x4008;
  std::vector<BaseTag*> aovTags;
  _owner->CollectAovTags(aovTags);
  if (DirtyCountsOf(aovTags) != _aovTagDirty) dirty |= 0x4008;
}

// Checks every copied prototype and not just the one whose translator reported a change, since a
// single outdated copy already calls for a new gathering.
bool OstrelInstancer::AnyPrototypeChanged() const {
  for (const auto& [prototype, content] : _copiedContent) {
    // A prototype that no longer exists is never read.
    if (content.prototype->ForceGetLink() != prototype) return true;
    if (ContentStamp(prototype, true) != content.stamp) return true;
  }
  return false;
}

// Only geometry translators contribute ids, and the same goes for CollectNodes below; the
// instanced lights are not reported.
void OstrelInstancer::CollectNodeIds(std::set<Int32>& ids) {
  for (AbstractTranslator* t : _geometryTranslators) t->CollectNodeIds(ids);
}

void OstrelInstancer::CollectNodes(std::set<OtNode*>* nodes) {
  if (!nodes) return;
  if (_node) nodes->insert(_node);
  for (AbstractTranslator* t : _geometryTranslators) t->CollectNodes(nodes);
}

// ---- Export ----

void OstrelInstancer::Export(Int32 step, OstrelInstanceProperties& properties) {
  ProfileScope scope("void OstrelInstancer::Export(int, OstrelInstanceProperties&)", _owner ? _owner->GetNode() : nullptr);
  BaseList2D* element = GetOwnerElement();
  if (!element) return;
  // Stored before the early returns, so that an owner with nothing to export does not report the
  // same cache change at every check.
  _elementCacheDirty = element->GetDirty(DIRTYFLAGS_CACHE);
  if (!_node || _instanceCount == 0 || _entries.empty()) return;
  static const OtString kInstanceMatrix("instance_matrix");
  // Later motion steps only fill their own key in the array that step 0 created with room for all
  // keys, so step 0 has to be exported first. If there is no array, the write returns without
  // doing anything.
  if (step > 0) {
    WriteInstanceMatrices(OxNodeGetArray(_node, kInstanceMatrix), properties, step);
    return;
  }
  // Has to come before any array is built, because it renumbers the records that "nodes" and
  // "node_idxs" refer to.
  DropRecordsWithoutNodes();
  if (_entries.empty()) return;
  const auto recordCount = static_cast<UInt32>(_records.size());
  const auto entryCount = static_cast<UInt32>(_entries.size());
  OtArray* nodes = CreateZeroedOxArray(recordCount, 1, OX_TYPE_NODE);
  for (UInt32 r = 0; r < recordCount; ++r)
    OxArraySetPtr(nodes, r, _records[r].translator ? _records[r].translator->GetNode() : nullptr);
  OxNodeSetArray(_node, OtString("nodes"), nodes);

  // A property supplied by the owner wins; otherwise the values are collected from the instanced
  // nodes themselves.
  if (!properties.HasProperty("visibility")) {
    // The nodes are read just once per gathering: HideInstancedNodes later sets their visibility
    // and intensity to 0, so a second read would return 0 instead of the real value. Repeated
    // exports use the values kept in the records.
    if (!_nodeValuesRead) ReadNodeVisibility();
    AddVisibilityProperty(properties);
  }
  if (!properties.HasProperty("intensity")) {
    if (!_nodeValuesRead) ReadLightIntensity();
    AddIntensityProperty(properties);
  }
  _nodeValuesRead = true;
  // Must follow both reads above, since it overwrites the values they collect.
  HideInstancedNodes();

  // With a single record every entry shows node 0, so the index array is left out.
  if (recordCount >= 2) {
    OtArray* indices = CreateZeroedOxArray(entryCount, 1, OX_TYPE_UINT);
    for (UInt32 k = 0; k < entryCount; ++k) OxArraySetUInt(indices, k, _entries[k].record);
    OxNodeSetArray(_node, OtString("node_idxs"), indices);
  }
  // The key count is passed on as a uint8_t, so it is limited to 1 to 255 first: 0 becomes 1, and
  // 300 becomes 255 where a bare cast would give 44.
  const Int32 keys = std::clamp<Int32>(_context ? _context->GetMotionKeyCount() : 1, 1, 255);
  OtArray* matrices = CreateZeroedOxArray(entryCount, static_cast<uint8_t>(keys), OX_TYPE_MATRIX);
  WriteInstanceMatrices(matrices, properties, 0);
  OxNodeSetArray(_node, kInstanceMatrix, matrices);
  for (const InstancePropertyArray& property : properties.properties) ExportProperty(property);
  if (_owner->IsMotionBlurred() && _context) {
    OxNodeSetFlt(_node, OtString(ParamNames::kMotionStart), static_cast<float>(_context->GetShutterStart()));
    OxNodeSetFlt(_node, OtString(ParamNames::kMotionEnd), static_cast<float>(_context->GetShutterEnd()));
  }
}

// A translated object without a renderer node of its own (a generator whose cache has the
// node, a null) shows nothing: its record and the entries that would place it are left out,
// so that every entry of the node shows something.
void OstrelInstancer::DropRecordsWithoutNodes() {
  constexpr UInt32 kDropped = UINT32_MAX;
  // Maps old record numbers to new ones. If record 1 of three has no node, kept is {0, dropped,
  // 1}: entry (4,2) becomes (4,1) and entry (4,1) disappears. The change is made in place, so a
  // dropped record returns only with the next gathering.
  std::vector<UInt32> kept(_records.size(), kDropped);
  std::vector<InstanceNodeRecord> records;
  for (size_t r = 0; r < _records.size(); ++r) {
    if (!_records[r].translator || !_records[r].translator->GetNode()) continue;
    kept[r] = static_cast<UInt32>(records.size());
    records.push_back(_records[r]);
    records.back().index = kept[r];
  }
  if (records.size() == _records.size()) return;
  std::vector<InstanceEntry> entries;
  for (const InstanceEntry& entry : _entries)
    if (kept[entry.record] != kDropped) entries.push_back({entry.instance, kept[entry.record]});
  _records = std::move(records);
  _entries = std::move(entries);
}

void OstrelInstancer::WriteInstanceMatrices(OtArray* array, const OstrelInstanceProperties& properties, Int32 key) {
  const ::Matrix* placed = properties.matrices.As<::Matrix>();
  // Without matrices from the owner the array keeps its present content.
  if (!array || !placed) return;
  const Float scale = _context ? _context->GetUnitScale() : 1.0;
  const auto entryCount = static_cast<UInt32>(_entries.size());
  const size_t available = OxArrayGetNumElements(array) * size_t(OxArrayGetNumKeys(array));
  for (UInt32 k = 0; k < entryCount; ++k) {
    const InstanceEntry& entry = _entries[k];
    // Matrices are read by instance: a short set leaves the missing entries as they are.
    if (entry.instance >= properties.matrices.count) continue;
    // The array stores one full block of entries per motion key: with 3 entries, entry 1 at key 2
    // lies at 2 * 3 + 1 = 7. A step beyond the allocated keys falls outside the array and ends the
    // loop.
    const size_t at = size_t(key) * entryCount + k;
    if (at >= available) return;
    OtMatrix out;
    // The instance matrix stands on the left, so the record's placement inside the prototype is
    // applied first and the instance's placement after it.
    ConvertMatrixToOx(placed[entry.instance] * _records[entry.record].matrix, out, true, scale);
    OxArraySetMtx(array, static_cast<uint32_t>(at), out);
  }
}

void OstrelInstancer::ReadNodeVisibility() {
  static const OtString kVisibility(ParamNames::kVisibility);
  for (InstanceNodeRecord& record : _records) {
    // Lights are passed over here; AddVisibilityProperty enters 255 for them.
    OtNode* node = record.translator && !record.isLight ? record.translator->GetNode() : nullptr;
    if (node) record.visibility = OxNodeGetByte(node, kVisibility);
  }
}

void OstrelInstancer::ReadLightIntensity() {
  static const OtString kIntensity(ParamNames::kIntensity);
  for (InstanceNodeRecord& record : _records) {
    OtNode* node = record.translator && record.isLight ? record.translator->GetNode() : nullptr;
    if (node) record.intensity = OxNodeGetFlt(node, kIntensity);
  }
}

// Lights do not count when deciding whether the value is uniform. Two shapes at 255 plus a light
// give the single value 255, while records at 255 and 3 with entries pointing to records 0, 1, 0
// give 255, 3, 255. When only lights are instanced, no property is added.
void OstrelInstancer::AddVisibilityProperty(OstrelInstanceProperties& properties) {
  std::vector<UChar> values;
  bool anyShape = false, uniform = true;
  UChar shared = 255;
  for (const InstanceNodeRecord& record : _records) {
    values.push_back(record.isLight ? 255 : record.visibility);
    if (record.isLight) continue;
    if (anyShape && record.visibility != shared) uniform = false;
    if (!anyShape) shared = record.visibility;
    anyShape = true;
  }
  if (!anyShape) return;
  if (uniform) {
    *static_cast<UChar*>(properties.AddValue("visibility", InstancePropertyType::Byte)) = shared;
    return;
  }
  auto* perEntry = static_cast<UChar*>(
      properties.AddArray("visibility", static_cast<UInt32>(_entries.size()), InstancePropertyType::Byte));
  for (size_t k = 0; k < _entries.size(); ++k) perEntry[k] = values[_entries[k].record];
}

// One value per entry, as for visibility: every instanced light keeps its own intensity
// (1.0 for the entries that show shapes); a single value when the lights agree.
void OstrelInstancer::AddIntensityProperty(OstrelInstanceProperties& properties) {
  bool anyLight = false, uniform = true;
  Float32 shared = 1.0f;
  for (const InstanceNodeRecord& record : _records) {
    if (!record.isLight) continue;
    if (anyLight && record.intensity != shared) uniform = false;
    if (!anyLight) shared = record.intensity;
    anyLight = true;
  }
  if (!anyLight) return;
  const bool allLights = std::all_of(_records.begin(), _records.end(), [](const auto& r) { return r.isLight; });
  // A single value would also reach the entries that show shapes, which are to have 1.0. Lights
  // agreeing on 5.0 can thus share one value only when no shape is instanced; next to a mesh the
  // array holds 5.0 for light entries and 1.0 for mesh entries.
  if (uniform && (allLights || shared == 1.0f)) {
    *static_cast<Float32*>(properties.AddValue("intensity", InstancePropertyType::Float)) = shared;
    return;
  }
  auto* perEntry = static_cast<Float32*>(
      properties.AddArray("intensity", static_cast<UInt32>(_entries.size()), InstancePropertyType::Float));
  for (size_t k = 0; k < _entries.size(); ++k) {
    const InstanceNodeRecord& record = _records[_entries[k].record];
    perEntry[k] = record.isLight ? record.intensity : 1.0f;
  }
}

// The source nodes stay in the scene and would render once more at their own place beside the
// instances. Their real values are carried by the instance properties written from the records.
void OstrelInstancer::HideInstancedNodes() {
  static const OtString kVisibility(ParamNames::kVisibility), kIntensity(ParamNames::kIntensity);
  static const OtString kMesh(ParamNames::kMesh), kMatrix(ParamNames::kMatrix);
  for (const InstanceNodeRecord& record : _records) {
    OtNode* node = record.translator ? record.translator->GetNode() : nullptr;
    if (!node) continue;
    const OtNodeEntry* entry = OxNodeGetNodeEntry(node);
    const int type = OxNodeEntryGetType(entry);
    if (type == OX_NODE_SHAPE) {
      OxNodeSetByte(node, kVisibility, 0);
    } else if (type == OX_NODE_LIGHT) {
      OxNodeSetFlt(node, kIntensity, 0.0f);
      if (OxNodeIs(node, EntryNames::kMeshLight))
        if (auto* mesh = static_cast<OtNode*>(OxNodeGetPtr(node, kMesh))) OxNodeSetMatrix(mesh, kMatrix, OtMatrix{});
    }
  }
}

void OstrelInstancer::ExportProperty(const InstancePropertyArray& property) {
  if (property.name.empty() || property.count == 0 || !property.data) return;
  const Int32 oxType = property.GetOxType();
  if (oxType < 0) return;
  const auto entryCount = static_cast<UInt32>(_entries.size());
  const auto instances = static_cast<UInt32>(_instanceCount);
  // Which value entry k takes: the single value, (plain kinds) its own value, or the value of
  // its instance. A per-instance count wins over a per-entry one: when a null prototype and a
  // prototype of two nodes make the counts equal, the values still belong to instances.
  enum { kSingle, kPerInstance, kPerEntry } layout;
  // Take 2 instances of a prototype with 3 records, so 6 entries. A plain property with 6 values
  // is read per entry; with 2 values, entry 4 takes the value of instance 1; with 4 values it is
  // also read per instance and the last two are ignored. String and host kinds are never read per
  // entry.
  if (property.count == 1)
    layout = kSingle;
  else if (property.IsPlainType() && property.count == entryCount && property.count != instances)
    layout = kPerEntry;
  else if (property.count >= instances)
    layout = kPerInstance;
  else
    return;  // fewer values than instances: never read past the end
  const auto source = [&](UInt32 k) -> UInt32 {
    return layout == kSingle ? 0 : layout == kPerEntry ? k : _entries[k].instance;
  };

  const std::string param = "instance_" + property.name;
  const OtString name(param.c_str());
  // These two are set as parameters the node already has, while any other name must be declared as
  // a user parameter first.
  if (property.name != "matrix" && property.name != "visibility") {
    const bool interactive = _context && _context->IsIpr();
    // In an interactive render the node may still carry the parameter from an earlier export, in
    // which case it is not declared a second time.
    if (!(interactive && OxNodeLookUpUserParameter(_node, name)))
      OxNodeDeclare(_node, name, property.GetDeclaration().c_str());
  }
  const UInt32 n = layout == kSingle ? 1 : entryCount;
  OtArray* array = CreateZeroedOxArray(n, 1, static_cast<uint8_t>(oxType));
  if (!array) return;
  const Float scale = _context ? _context->GetUnitScale() : 1.0;
  if (property.IsPlainType()) {
    // The values are copied as raw bytes, so a plain kind's element type must have the same size
    // and layout as the renderer's array element.
    const size_t size = InstancePropertyArray::PlainElementSize(property.type);
    auto* out = static_cast<unsigned char*>(OxArrayMap(array));
    const auto* in = static_cast<const unsigned char*>(property.data);
    if (layout == kPerInstance) {
      for (UInt32 k = 0; k < n; ++k) std::memcpy(out + size_t(k) * size, in + size_t(source(k)) * size, size);
    } else {
      // A single value and per-entry values line up one to one with the target array, so one block
      // copy is enough.
      std::memcpy(out, in, size_t(n) * size);
    }
    OxArrayUnmap(array);
  } else {
    for (UInt32 k = 0; k < n; ++k) {
      const UInt32 i = source(k);
      switch (property.type) {
        case InstancePropertyType::String: {
          const std::string& text = property.As<std::string>()[i];
          OxArraySetStr(array, k, text.empty() ? OtString() : OtString(text.c_str()));
          break;
        }
        case InstancePropertyType::StringList: {
          // One array of strings per entry ("trace_sets"), owned by the outer array.
          const std::vector<std::string>& list = property.As<std::vector<std::string>>()[i];
          OtArray* strings = OxArrayAllocate(static_cast<uint32_t>(list.size()), 1, OX_TYPE_STRING);
          for (size_t j = 0; strings && j < list.size(); ++j)
            OxArraySetStr(strings, static_cast<uint32_t>(j), list[j].empty() ? OtString() : OtString(list[j].c_str()));
          // An inner array that the outer one did not accept has no owner and is destroyed here.
          if (strings && !OxArraySetArray(array, k, strings)) OxArrayDestroy(strings);
          break;
        }
        case InstancePropertyType::HostVector: {
          const ::Vector& v = property.As<::Vector>()[i];
          OxArraySetVec(array, k, OtVector{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)});
          break;
        }
        case InstancePropertyType::HostPoint: {
          OtVector out;
          ConvertVectorToOx(property.As<::Vector>()[i], out, true, scale);
          OxArraySetVec(array, k, out);
          break;
        }
        case InstancePropertyType::HostMatrix: {
          OtMatrix out;
          ConvertMatrixToOx(property.As<::Matrix>()[i], out, true, scale);
          OxArraySetMtx(array, k, out);
          break;
        }
        case InstancePropertyType::HostColor: {
          ::Vector c = property.As<::Vector>()[i];
          // Without a context there is no colour manager, and the colour is written unconverted.
          if (_context) c = _context->GetColorManager().ConvertVector(c, _owner->GetProfileConversionMode(), true);
          OxArraySetRGB(array, k, OtRGB{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)});
          break;
        }
        default: break;
      }
    }
  }
  OxNodeSetArray(_node, name, array);
}

// Limits instances to a range of motion keys, from first up to but not including last. Outside
// that range an entry gets a collapsed matrix; a negative first hides it completely. The result
// counts the entries with a restricted range, not the instances, so one instance of a prototype
// with 3 records counts 3 times.
Int32 OstrelInstancer::ApplyLifetimeKeys(const InstanceLifetimes& keys) {
  if (!_node || keys.empty() || _instanceCount == 0 || _entries.empty()) return 0;
  // The matrices are edited in place, so all motion steps have to be exported before this runs; a
  // later step would write over the collapsed keys.
  OtArray* matrices = OxNodeGetArray(_node, OtString("instance_matrix"));
  if (!matrices) return 0;
  const Int32 keyCount = OxArrayGetNumKeys(matrices);
  const auto entryCount = static_cast<UInt32>(_entries.size());
  const OtString kVisibility("instance_visibility");
  OtArray* visibility = nullptr;
  // Builds the per-entry visibility only when the first entry has to be hidden; otherwise the
  // node's existing array is left as it is.
  const auto prepareVisibility = [&]() {
    if (visibility) return;
    const OtArray* existing = OxNodeGetArray(_node, kVisibility);
    if (existing && OxArrayGetNumElements(existing) >= entryCount) {
      // Works on a copy, because the existing array belongs to the node and is replaced at the
      // end.
      visibility = OxArrayCopy(existing);
      return;
    }
    // Entries not hidden keep what they had: the single value of a one-value array, else 255.
    const UChar fill = existing && OxArrayGetNumElements(existing) == 1 ? OxArrayGetByte(existing, 0) : 255;
    visibility = CreateZeroedOxArray(entryCount, 1, OX_TYPE_BYTE);
    for (UInt32 k = 0; k < entryCount; ++k) OxArraySetByte(visibility, k, fill);
  };
  // Copies the matrix of one key to another with its first three rows zeroed, which leaves just
  // the fourth row of the source key.
  const auto collapse = [&](Int32 fromKey, Int32 key, UInt32 k) {
    OtMatrix m = OxArrayGetMtx(matrices, static_cast<uint32_t>(fromKey) * entryCount + k);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) m[row][col] = 0.0f;
    OxArraySetMtx(matrices, static_cast<uint32_t>(key) * entryCount + k, m);
  };
  Int32 touched = 0;
  for (UInt32 k = 0; k < entryCount; ++k) {
    const UInt32 instance = _entries[k].instance;
    // Instances beyond the end of the list have no restriction and stay as exported.
    if (instance >= keys.size()) continue;
    const auto [first, last] = keys[instance];
    if (first == 0 && last == keyCount) continue;
    if (first < 0) {
      prepareVisibility();
      OxArraySetByte(visibility, k, 0);
    } else {
      // With 5 keys and the range 1 to 3, key 0 is derived from key 1, and keys 3 and 4 from key
      // 2. The source key lies inside the range and is not overwritten by either loop.
      if (first > 0 && first < keyCount)
        for (Int32 j = first - 1; j >= 0; --j) collapse(first, j, k);
      // Requiring last to be above 0 keeps the source key last - 1 from becoming negative.
      if (last > 0 && last < keyCount)
        for (Int32 j = last; j < keyCount; ++j) collapse(last - 1, j, k);
    }
    ++touched;
  }
  if (visibility) OxNodeSetArray(_node, kVisibility, visibility);
  return touched;
}
