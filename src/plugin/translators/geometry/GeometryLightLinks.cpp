// Light linking of a shape: for every light of the render, whether its link list lights and
// shadows this shape, gathered into the shape's light and shadow groups; and the interactive
// render's test whether those groups must be written again.
#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_customdata.h"
#include "c4d_hosttypes.h"
#include "plugin/display/RenderContext.h"
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/translators/lights/AbstractLightTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/core/OxNodeGraph.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Flags of a light-link entry.
constexpr Int32 kLinkIllumination = 0x1;
constexpr Int32 kLinkShadows = 0x4;
constexpr Int32 kLinkChildren = 0x8;
// A selection object's own list of the objects it stands for, and its entries' flag.
constexpr Int32 kSelectionChildren = 0x1;

// Checks the type before the cast, so null and elements that are not objects both come out as
// null.
BaseObject* AsObject(BaseList2D* element) {
  return element && element->IsInstanceOf(Obase) ? static_cast<BaseObject*>(element) : nullptr;
}

}  // namespace

// Tells whether a listed object stands for this shape through one of its aliases. With children,
// an alias anywhere below the listed object counts as well; without, only the object itself does.
bool AbstractGeometryTranslator::IsLightLinkAlias(BaseObject* object, bool withChildren) const {
  if (!object) return false;
  if (!withChildren) return _lightLinkAliases.count(object) != 0;
  for (BaseObject* alias : _lightLinkAliases)
    if (IsSameOrChildOf(alias, object)) return true;
  return false;
}

bool AbstractGeometryTranslator::GetLightLinkFlags(AbstractLightTranslator* light, bool& lit, bool& shadowed,
                                                   bool& forced) {
  // Cleared up front, so every early exit leaves defined values for callers that read the flags
  // without looking at the result.
  lit = shadowed = forced = false;
  if (!light || !light->GetElement()) return false;
  const Int32 mode = light->GetLightLinkMode();
  const InExcludeData* list = light->GetLightLinkList();
  if (!list) {
    // A light without a link list restricts nothing, so it lights and shadows the shape.
    lit = shadowed = true;
    return true;
  }
  BaseDocument* document = light->GetElement()->GetDocument();
  BaseObject* self = AsObject(GetElement());
  // Compares one listed object with this shape. With children the shape may lie anywhere below it;
  // without, the shape must be the object itself or have it as its cache parent, which lets a
  // listed generator stand for the geometry in its cache.
  auto matches = [&](BaseObject* listed, bool withChildren, bool withAliases) {
    if (withChildren)
      return (self && IsSameOrChildOf(self, listed)) || (withAliases && IsLightLinkAlias(listed, true));
    return listed == self || (self && self->GetCacheParent() == listed) ||
           (withAliases && IsLightLinkAlias(listed, false));
  };
  bool found = false;
  Int32 kept = 0;
  // The search stops at the first matching entry, so when several entries match, the order of the
  // list decides whose flags count.
  for (Int32 i = 0; i < list->GetObjectCount() && !found; ++i) {
    BaseObject* listed = AsObject(list->ObjectFromIndex(document, i));
    if (!listed) continue;
    const Int32 flags = list->GetFlags(i);
    found = matches(listed, (flags & kLinkChildren) != 0, true);
    if (!found && listed->GetType() == Oselection) {
      // A selection object stands for the objects of its own list.
      const auto* members = static_cast<const InExcludeData*>(
          listed->GetDataInstance()->GetCustomDataType(SELECTIONOBJECT_LIST, CUSTOMDATATYPE_INEXCLUDE_LIST));
      // Members are compared without aliases, and the children flag is read from the member's own
      // entry, not from the light's.
      for (Int32 j = 0; members && j < members->GetObjectCount() && !found; ++j) {
        BaseObject* member = AsObject(members->ObjectFromIndex(document, j));
        if (member) found = matches(member, (members->GetFlags(j) & kSelectionChildren) != 0, false);
      }
    }
    // A match through a selection object still takes the flags of the light's entry, since only
    // those carry illumination and shadows.
    if (found) kept = flags;
  }
  // In mode 0 the entry's bits switch effects on, in mode 1 they switch them off. Flags of 0x1
  // give lit but unshadowed in mode 0, and unlit but shadowed in mode 1. Without a match kept is
  // 0, so mode 0 gives neither and mode 1 gives both.
  if (mode == 0) {
    lit = (kept & kLinkIllumination) != 0;
    shadowed = (kept & kLinkShadows) != 0;
    forced = true;
  } else if (mode == 1) {
    lit = (kept & kLinkIllumination) == 0;
    shadowed = (kept & kLinkShadows) == 0;
  }
  return found;
}

void AbstractGeometryTranslator::ComputeLightLinks(LightLinkRecord& record) {
  // Cleared before the context test, so without a context the record is left empty and not out of
  // date.
  record.Clear();
  RenderContext* context = GetRenderContext();
  if (!context) return;
  for (AbstractTranslator* translator : context->GetLightTranslators()) {
    // The class is checked here because the loop goes on to cast the translator to a light
    // translator.
    if (!translator || !translator->IsA("AbstractLightTranslator") || !translator->GetElement()) continue;
    OtNode* node = translator->GetNode();
    // The groups hold render nodes, so a light that has none yet cannot be a member.
    if (!node) continue;
    bool lit = false, shadowed = false, forced = false;
    if (!GetLightLinkFlags(static_cast<AbstractLightTranslator*>(translator), lit, shadowed, forced)) continue;
    ++record.linkedLightCount;
    if (lit) record.lightGroup.insert(node);
    if (shadowed) record.shadowGroup.insert(node);
    if (forced) record.forced = true;
  }
}

void AbstractGeometryTranslator::ExportLightGroups() {
  static const OtString kUseLightGroup(ParamNames::kUseLightGroup);
  static const OtString kLightGroup("light_group");
  static const OtString kUseShadowGroup(ParamNames::kUseShadowGroup);
  static const OtString kShadowGroup("shadow_group");
  OtNode* node = GetNode();
  if (!node) return;
  RenderContext* context = GetRenderContext();
  // Passed on to both array writes below; it is true only while the context is updating an
  // existing scene.
  const bool reset = context && context->IsSceneUpdate();
  // An instance source lit by an instanced light in include mode keeps its groups.
  auto instancedInclusion = [&](const std::set<OtNode*>& group) {
    if (!IsInstanceSource() || !context) return false;
    for (OtNode* member : group) {
      AbstractTranslator* owner = context->FindGeometryTranslator(member);
      if (owner && owner->IsInstanceSource() && owner->IsA("AbstractLightTranslator") &&
          static_cast<AbstractLightTranslator*>(owner)->GetLightLinkMode() == 0)
        return true;
    }
    return false;
  };
  const LightLinkRecord& links = _lightLinks;
  if (links.UsesLightGroup() || instancedInclusion(links.lightGroup)) {
    OxNodeSetBool(node, kUseLightGroup, true);
    SetNodeArray(node, kLightGroup, links.GetLightGroupArray(), reset);
  } else {
    // Only the switch is written here; the array on the node is left untouched. The shadow group
    // below works the same way.
    OxNodeSetBool(node, kUseLightGroup, false);
  }
  if (links.UsesShadowGroup() || instancedInclusion(links.shadowGroup)) {
    OxNodeSetBool(node, kUseShadowGroup, true);
    SetNodeArray(node, kShadowGroup, links.GetShadowGroupArray(), reset);
  } else {
    OxNodeSetBool(node, kUseShadowGroup, false);
  }
}

// Answers whether the given record still fits the lights as they are now. Known lights are tested
// first, then those found only in the graph; the first difference ends the search.
bool AbstractGeometryTranslator::HaveLightLinksChanged(const LightLinkRecord& record) {
  RenderContext* context = GetRenderContext();
  if (!context) return false;
  // An include-mode light recorded as forced makes both groups count, even where the record alone
  // would not use them.
  const bool useLightGroup = record.forced || record.UsesLightGroup();
  const bool useShadowGroup = record.forced || record.UsesShadowGroup();
  // A node counts as a member only through a group that is in use.
  auto member = [&](OtNode* node) {
    return (useLightGroup && record.lightGroup.count(node)) || (useShadowGroup && record.shadowGroup.count(node));
  };
  // Whether a linker of a light inside a generator cache changed (through further cache
  // elements).
  auto dirtyCacheLinker = [](AbstractTranslator* translator) {
    // Asked for every light on every shape's dirty test: a light outside any cache answers
    // at once, without the walk's lists.
    if (!translator || !translator->IsCacheElement()) return false;
    // Walks from linker to linker with an explicit stack. The seen set keeps translators that link
    // to each other in a circle from being visited forever.
    std::vector<AbstractTranslator*> pending{translator};
    std::set<AbstractTranslator*> seen;
    while (!pending.empty()) {
      AbstractTranslator* current = pending.back();
      pending.pop_back();
      if (!current || !current->IsCacheElement() || !seen.insert(current).second) continue;
      for (AbstractTranslator* linker : current->GetLinkers()) {
        // Linkers that do not propagate their changes to the current element are left out, along
        // with everything behind them.
        if (!linker || !current->IsPropagatingLinker(linker)) continue;
        if (linker->NeedsRebuild() || linker->IsDirty()) return true;
        pending.push_back(linker);
      }
    }
    return false;
  };
  BaseObject* geometry = GetGeometryObject();
  for (AbstractTranslator* translator : context->GetLightTranslators()) {
    if (!translator || !translator->IsLightTranslator()) continue;
    auto* light = static_cast<AbstractLightTranslator*>(translator);
    OtNode* node = light->GetNode();
    if (light->NeedsRebuild() || dirtyCacheLinker(light)) {
      // A light about to be rebuilt is not asked for its flags: being in a group in use is enough
      // to report a change, and otherwise it is passed over.
      if (member(node)) return true;
      continue;
    }
    bool dirty = false;
    if (light->IsMeshLightForDirtyTest() && light->GetMeshLightObject(false) == geometry) {
      // The guard is up only for the duration of the probe and must be lowered again straight
      // after it. This branch is for a mesh light whose source object is this very shape.
      light->SetLinkCheckGuard(true);
      dirty = light->ProbeDirty();
      light->SetLinkCheckGuard(false);
    } else {
      dirty = light->IsDirty();
    }
    // A clean light cannot have altered its link list, so the costlier comparison below is kept
    // for dirty ones.
    if (!dirty) continue;
    BaseList2D* lightObject = light->GetLightObject();
    // A light object that is not a scene object has no visibility to test and counts as
    // renderable.
    const bool renderable = !AsObject(lightObject) || IsObjectRenderable(AsObject(lightObject));
    if (!renderable || light->IsNodeEntryChanged() || light->IsMeshLightForDirtyTest()) {
      if (member(node)) return true;
      continue;
    }
    // Without a group in use the shape is expected to be lit by every light, so only a light that
    // now leaves it out differs.
    const bool expectLit = useLightGroup ? record.lightGroup.count(node) != 0 : true;
    const bool expectShadowed = useShadowGroup ? record.shadowGroup.count(node) != 0 : true;
    bool lit = false, shadowed = false, forced = false;
    GetLightLinkFlags(light, lit, shadowed, forced);
    if (lit != expectLit || shadowed != expectShadowed) return true;
  }
  if (!useLightGroup && !useShadowGroup) return false;
  // A light that reaches the shape but is not among the render's lights yet (added since)
  // must join the groups. Lights already tested above are left out: counting them again
  // would report every shape with groups as changed on every pass.
  const std::vector<AbstractTranslator*>& known = context->GetLightTranslators();
  TranslationGraph* graph = GetGraph();
  // The walk covers the whole graph, which also holds translators that are not lights; without a
  // graph it is skipped.
  for (size_t i = 0; graph && i < graph->Size(); ++i) {
    AbstractTranslator* translator = graph->At(i);
    if (!translator || !translator->IsLightTranslator()) continue;
    if (std::find(known.begin(), known.end(), translator) != known.end()) continue;
    bool lit = false, shadowed = false, forced = false;
    GetLightLinkFlags(static_cast<AbstractLightTranslator*>(translator), lit, shadowed, forced);
    if (lit || shadowed) return true;
  }
  return false;
}
