/*
 * Feeds the render graph either from the generator's own cache or, in an interactive render with
 * the private-copy switch on, from a detached clone of the object. Init picks the path. On the
 * clone path it gathers tags from ancestors, puts clones of them on the copy, evaluates it and
 * links an inner generator translator that handles the resulting cache. The materials and tag
 * stamps recorded while building are what ComputeDirtyFlags later compares with the live scene.
 * Export moves the copy before the base class exports, and ClearLinked tears everything down while
 * the links still exist.
 */
#include "plugin/translators/geometry/AlembicTranslator.h"

#include <functional>
#include <memory>
#include <set>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/ids/PluginIds.h"

namespace {
constexpr Int32 kTextureShadingBit = 0x8;

// What the prepare message carries.
struct PrepareCopyData {
  // The message hands this struct over as an untyped pointer, so field order and types are a
  // contract with the receiver.
  BaseDocument* doc = nullptr;
  Bool first = true;
  Bool second = false;
  Bool third = true;
  void* reserved = nullptr;
  Int32 value = 0;
};

// Tags without a material are dropped, so the result can be shorter than the input; the order is
// kept.
std::vector<BaseMaterial*> MaterialsOf(const std::vector<BaseTag*>& tags) {
  std::vector<BaseMaterial*> materials;
  for (BaseTag* tag : tags)
    if (BaseMaterial* material = static_cast<TextureTag*>(tag)->GetMaterial(true)) materials.push_back(material);
  return materials;
}

}  // namespace

AlembicTranslator::AlembicTranslator(BaseList2D* element, RenderContext* context)
    : ObjectGeneratorTranslator(element, context) {
  AddClassName("AlembicTranslator");
}

AlembicTranslator::~AlembicTranslator() {
  if (privateCopy) BaseObject::Free(privateCopy);
}

void AlembicTranslator::CollectInheritedTextureTags(std::vector<BaseTag*>& tags) {
  BaseObject* object = GetGeometryObject();
  // One texture tag on the object itself blocks inheritance completely; tags of object and
  // ancestors are not mixed.
  if (!object || object->GetTag(Ttexture)) return;
  for (BaseObject* ancestor = GetParentObject(object); ancestor; ancestor = GetParentObject(ancestor)) {
    const size_t before = tags.size();
    CollectTextureTagsOf(ancestor, tags);  // last tag first
    // The nearest ancestor that adds something wins. Comparing sizes rather than testing for empty
    // lets callers pass a list that already has entries.
    if (tags.size() != before) return;
  }
}

void AlembicTranslator::CollectInheritedAovTags(std::vector<BaseTag*>& tags) {
  BaseObject* object = GetGeometryObject();
  if (!object) return;
  // The object's own tags go into a scratch list, because they only decide whether to inherit and
  // must not reach the caller.
  std::vector<BaseTag*> own;
  AbstractGeometryTranslator::CollectShaderTags(object, own);
  if (!own.empty()) return;
  for (BaseObject* ancestor = GetParentObject(object); ancestor; ancestor = GetParentObject(ancestor)) {
    const size_t before = tags.size();
    AbstractGeometryTranslator::CollectShaderTags(ancestor, tags);  // in tag order
    if (tags.size() != before) return;
  }
}

void AlembicTranslator::Init() {
  BaseObject* object = GetGeometryObject();
  if (!object) return;
  const bool usePrivateCopy = object->GetDataInstance()->GetBool(ALEMBICOBJECT_PRIVATE_COPY, false);
  RenderContext* context = GetRenderContext();
  if (context && context->IsIpr() && usePrivateCopy) {
    if (IsEnabled()) BuildPrivateCopy();
    // The base Init is skipped even when the translator is disabled and no copy is built;
    // otherwise the original's cache would be rendered as well.
    return;
  }
  ObjectGeneratorTranslator::Init();
}

void AlembicTranslator::BuildPrivateCopy() {
  FreePrivateCopy();  // a copy of an earlier Init without ClearLinked
  BaseObject* object = GetGeometryObject();
  RenderContext* context = GetRenderContext();
  BaseDocument* doc = context ? context->GetDocument() : nullptr;
  privateCopy = static_cast<BaseObject*>(object->GetClone(COPYFLAGS_NONE));
  if (!privateCopy) return;
  std::vector<BaseTag*> textureTags;
  CollectInheritedTextureTags(textureTags);
  for (auto it = textureTags.rbegin(); it != textureTags.rend(); ++it)
    if (auto* clone = static_cast<BaseTag*>((*it)->GetClone(COPYFLAGS_NONE))) privateCopy->InsertTag(clone);
  inheritedMaterials = MaterialsOf(textureTags);
  std::vector<BaseTag*> aovTags;
  CollectInheritedAovTags(aovTags);
  // InsertTag without a predecessor puts the tag in front, so walking backwards keeps the
  // collected order: for A, B the clone of B goes in first, then A before it.
  for (auto it = aovTags.rbegin(); it != aovTags.rend(); ++it) {
    if (auto* clone = static_cast<BaseTag*>((*it)->GetClone(COPYFLAGS_NONE))) privateCopy->InsertTag(clone);
    // The stamp belongs to the original tag, not the clone, since the user edits the original.
    inheritedTagStamps[*it] = static_cast<Int32>((*it)->GetHDirty(HDIRTYFLAGS_ALL));
  }
  privateCopy->SetMg(object->GetMg());
  PrepareCopyData data;
  data.doc = doc;
  privateCopy->MultiMessage(MULTIMSG_ROUTE_BROADCAST, ALEMBICOBJECT_MSG_PREPARE_COPY, &data);
  ApplyObjectCommand({privateCopy}, doc);
  BaseObject* cache = privateCopy->GetCache();
  // With no cache, or just an empty null, there is nothing to render. The copy stays, so dirty
  // checks go on and can react when the inherited tags change.
  if (!cache || (cache->GetType() == Onull && !cache->GetDown() && !cache->GetNext())) return;
  auto inner = std::make_unique<ObjectGeneratorTranslator>(privateCopy, context);
  inner->Init();
  innerGenerator = inner.release();
  AddLink(innerGenerator, true);
}

void AlembicTranslator::FreePrivateCopy() {
  if (!privateCopy) return;
  BaseObject::Free(privateCopy);  // clears every link to the copy and its cache
  if (innerGenerator) {
    // The translators of the copy's cache look their elements up again: through the now empty
    // links, never through the freed objects; the generator first, so that its children find
    // no cache behind it.
    std::set<AbstractTranslator*> visited;
    std::function<void(AbstractTranslator*)> refresh = [&](AbstractTranslator* translator) {
      // Translators can be reached by several links; the visited set refreshes each once and ends
      // the recursion on cycles.
      if (!translator || !visited.insert(translator).second) return;
      translator->RefreshElement();
      for (AbstractTranslator* linked : translator->GetLinkedTranslators()) refresh(linked);
    };
    refresh(innerGenerator);
  }
  privateCopy = nullptr;
  innerGenerator = nullptr;
  inheritedMaterials.clear();
  inheritedTagStamps.clear();
}

void AlembicTranslator::ClearLinked() {
  // Must come before the base call: the refresh walks the links that the base clears.
  FreePrivateCopy();
  ObjectGeneratorTranslator::ClearLinked();
}

// Unlinked, the inner generator is deleted with the graph's queued removals (this translator
// may be taken back afterwards); the next Init builds a new copy and inner generator.
void AlembicTranslator::RemoveLinked(AbstractTranslator* translator) {
  ObjectGeneratorTranslator::RemoveLinked(translator);
  if (translator == innerGenerator) innerGenerator = nullptr;
}

void AlembicTranslator::StoreDirtySnapshot() {
  ObjectGeneratorTranslator::StoreDirtySnapshot();
  if (BaseObject* object = GetGeometryObject()) cacheSnapshot = object->GetCache();
}

void AlembicTranslator::ComputeDirtyFlags() {
  ObjectGeneratorTranslator::ComputeDirtyFlags();
  if (GetDirtyFlags() > 0 || !GetGeometryObject() || !privateCopy) return;
  // A negative value from the base counts as no bits. From -1, a moved object with changed
  // materials ends as kDirtyMatrix | 0x8.
  Int32 dirty = GetDirtyFlags() < 0 ? 0 : GetDirtyFlags();
  if (!MatrixEqual(GetGlobalMatrix(), GetSnapshotMatrix())) dirty |= kDirtyMatrix;
  std::vector<BaseTag*> textureTags;
  CollectInheritedTextureTags(textureTags);
  // Compares pointers in order: recorded A, B against B, A is a change, while an added tag without
  // a material is not.
  if (textureTags.empty() ? !inheritedMaterials.empty() : MaterialsOf(textureTags) != inheritedMaterials)
    dirty |= kTextureShadingBit;
  std::vector<BaseTag*> aovTags;
  CollectInheritedAovTags(aovTags);
  std::map<BaseTag*, Int32> stamps;
  for (BaseTag* tag : aovTags) stamps[tag] = static_cast<Int32>(tag->GetHDirty(HDIRTYFLAGS_ALL));
  // The map is keyed by tag, so an added, removed or edited tag differs, but a mere reordering
  // does not.
  if (aovTags.empty() ? !inheritedTagStamps.empty() : stamps != inheritedTagStamps) dirty |= kTextureShadingBit;
  SetDirtyFlags(dirty);
}

void AlembicTranslator::Export(Int32 step) {
  const uint64_t started = OxProfileCounter();
  if (privateCopy) {
    BaseObject* source = GetOverrideObject() ? GetOverrideObject() : GetGeometryObject();
    // The copy has no ancestors to move it, so it takes the global matrix, from the override
    // object if there is one, before the base exports this step.
    if (source) privateCopy->SetMg(source->GetMg());
  }
  ObjectGeneratorTranslator::Export(step);
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void AlembicTranslator::Export(int)", nullptr);
}
