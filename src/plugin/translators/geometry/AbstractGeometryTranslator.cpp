/*
 * Turns a host object into the common part of a renderer shape node and finds out when that part
 * must be exported again. Init links the materials, AOV inputs and mesh light the shape depends
 * on, and PrepareMotionKeys sizes the matrix array. Export then writes the settings at step 0 and
 * only the per-key parts at later steps. StoreDirtySnapshot keeps pointers and change counts that
 * ComputeDirtyFlags later compares with the scene; the update flags in turn select which parts
 * Export repeats. Polygon lookups prefer the host's own caches and convert a clone only when those
 * do not serve.
 */
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"

#include <algorithm>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_modeling.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/RenderContext.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParamExtensions.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/translators/shaders/DefaultShaderTranslator.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/util/documents/AovTagIds.h"
#include "plugin/util/documents/RenderSettingIds.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/core/OxValueTypes.h"

namespace {

// Compositing tag booleans.
constexpr Int32 kCompositingReceiveShadowsId = 1001;
constexpr Int32 kCompositingSelfShadowsId = 1126;
// Integer that generators write on cache clones: the clone's instance index.
constexpr Int32 kInstanceIndexId = 440000062;
// Sub-container of an element's settings that holds its user data.
constexpr Int32 kUserDataContainerId = 700;

bool IsInteractive(const RenderContext* context) {
  return context && context->GetRenderKind() == RenderContext::kIpr;
}

// A missing object counts as 0, which an existing one may also return, so ComputeDirtyFlags
// compares the object pointer as well as this count.
UInt32 PolygonDirty(const BaseObject* object) { return object ? object->GetDirty(DIRTYFLAGS_DATA) : 0; }

// Hands the change counts of the user-data containers of the object's user-data tags and
// logical parents to `visit`, in walk order, until it answers false.
template <typename Visit>
void VisitInheritedUserDataDirty(BaseObject* object, Visit&& visit) {
  // An element without user data counts as 0, so it still takes a place in the sequence and the
  // later counts keep their positions.
  auto userDataCount = [](const BaseList2D* element) {
    const BaseContainer* userData = element->GetDataInstance()->GetContainerInstance(kUserDataContainerId);
    return userData ? userData->GetDirty() : 0u;
  };
  // Answers false once the visitor has had enough, which lets the walk over the parents stop too.
  auto tagsOf = [&](const BaseObject* o) {
    for (BaseTag* tag = o->GetFirstTag(); tag; tag = tag->GetNext())
      if (tag->GetType() == Tuserdata && !visit(userDataCount(tag))) return false;
    return true;
  };
  // The object itself contributes only its tags. Each parent contributes its tags first and then
  // its own container, and this order must stay fixed because the counts are compared by position.
  if (!object || !tagsOf(object)) return;
  for (BaseObject* parent = GetParentObject(object); parent; parent = GetParentObject(parent))
    if (!tagsOf(parent) || !visit(userDataCount(parent))) return;
}

// Hands the data counts of the object's tags without a translator of their own to `visit`,
// in tag order, until it answers false.
template <typename Visit>
void VisitTagDataDirty(const RenderContext* context, const BaseObject* object, Visit&& visit) {
  if (!object) return;
  // Without a context there is nothing to look translators up in, so all the tags are counted.
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
    if ((!context || !context->FindTranslator(tag)) && !visit(tag->GetDirty(DIRTYFLAGS_DATA))) return;
}

// Whether the counts a visitor hands over differ from `snapshot`; stops at the first difference.
template <typename Walk>
bool CountsDiffer(const std::vector<UInt32>& snapshot, Walk&& walk) {
  // Counts are matched by position. With a snapshot of 4, 7 the walk 4, 7 is equal; 4, 8 differs
  // at the second count; 4, 7, 9 differs because the third has no partner; and 4 alone differs
  // through the final length test, since next is 1 and the size 2.
  size_t next = 0;
  bool differ = false;
  walk([&](UInt32 count) {
    differ = next >= snapshot.size() || snapshot[next] != count;
    ++next;
    return !differ;
  });
  return differ || next != snapshot.size();
}

}  // namespace

AbstractGeometryTranslator::AbstractGeometryTranslator(const char* className, BaseList2D* element,
                                                       RenderContext* context)
    : AbstractTranslator("AbstractGeometryTranslator", element, context) {
  AddClassName(className);
}

// The converted polygon object lies in no document, so it has to be freed here.
AbstractGeometryTranslator::~AbstractGeometryTranslator() {
  ReleaseConvertedPolygonObject();
  DestroyTagShaderTranslators();
}

UInt32 AbstractGeometryTranslator::NodeNameId(const char* name) { return name ? HashName(name) : 0; }

// Null for an element that is not a host object, so callers have to test the result.
BaseObject* AbstractGeometryTranslator::GetGeometryObject() {
  BaseList2D* element = GetElement();
  return element && element->IsInstanceOf(Obase) ? static_cast<BaseObject*>(element) : nullptr;
}

bool AbstractGeometryTranslator::NeedsAovShaders() {
  RenderContext* context = GetRenderContext();
  if (!context) return false;
  const Int32 kind = context->GetRenderKind();
  if (kind == RenderContext::kMaterialPreview || kind == RenderContext::kNodeMaterialPreview ||
      kind == RenderContext::kViewport)
    return false;
  // The interactive view shows tag AOVs only when it shows more than the beauty.
  if (kind == RenderContext::kIpr) return !RenderContext::GetSharedDisplayData()->HasSingleRgbaOutput();
  return true;
}

void AbstractGeometryTranslator::WalkTags() {
  BaseObject* object = GetGeometryObject();
  if (!object) return;
  // Only the first mesh light tag is linked; the return ends the walk even if the object carries
  // more.
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (tag->GetType() != kMeshLightTagId) continue;
    AbstractTranslator* light = AcquireLinkedTranslator(tag, true);
    if (light && GetGraph()) GetGraph()->AddDependencyPair(this, light);
    return;
  }
}

bool AbstractGeometryTranslator::HasTransformMotion() {
  return IsMotionBlurred() && GetRenderSetting(RS_TRANSFORM_MOTION);
}

bool AbstractGeometryTranslator::HasDeformationMotion() {
  return IsMotionBlurred() && GetRenderSetting(RS_DEFORM_MOTION) && GetGeometryObject() != nullptr;
}

// Without a compositing tag the node's shadow flags are left as they are; they are not reset to a
// default.
void AbstractGeometryTranslator::ExportShapeFlags(BaseObject* object) {
  static const OtString kReceiveShadows(ParamNames::kReceiveShadows);
  static const OtString kSelfShadows(ParamNames::kSelfShadows);
  BaseTag* tag = object ? object->GetTag(Tcompositing) : nullptr;
  OtNode* node = GetNode();
  if (!tag || !node) return;
  const BaseContainer* settings = tag->GetDataInstance();
  OxNodeSetBool(node, kReceiveShadows, settings->GetBool(kCompositingReceiveShadowsId, false));
  OxNodeSetBool(node, kSelfShadows, settings->GetBool(kCompositingSelfShadowsId, false));
}

bool AbstractGeometryTranslator::IsEnabled() {
  if (!AbstractTranslator::IsEnabled()) return false;
  BaseObject* object = GetGeometryObject();
  return object && IsObjectRenderable(object);
}

Int32 AbstractGeometryTranslator::GetObjectKind() const {
  // The cast is needed only because GetGeometryObject is not const; nothing is changed through it.
  BaseObject* object = const_cast<AbstractGeometryTranslator*>(this)->GetGeometryObject();
  if (!object) return kObjectKindOther;
  if (object->GetTag(kMeshLightTagId) || object->GetTag(kMeshParticlesTagId)) return kObjectKindLight;
  return kObjectKindGeometry;
}

// Returns only the deformed form, or null if there is none. Unlike ResolvePolygonObject it neither
// falls back to the plain cache nor converts.
BaseObject* AbstractGeometryTranslator::GetPolygonObject(Int32 index) {
  (void)index;
  return GetDeformedPolygonObject();
}

void AbstractGeometryTranslator::CollectNodeIds(std::set<Int32>& ids) {
  static const OtString kId("id");
  OtNode* node = GetNode();
  if (!node || !OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(node), kId)) return;
  // The renderer id is unsigned and the set holds signed values, so an id of 2147483648 or more
  // appears as a negative number.
  ids.insert(static_cast<Int32>(OxNodeGetUInt(node, kId)));
}

void AbstractGeometryTranslator::Init() {
  // Shading: the materials, then the translators whose nodes feed custom AOVs.
  MaterialAssignment record;
  BuildMaterialAssignment(record, true, true);
  _materialAssignment = record;
  if (NeedsAovShaders()) {
    std::vector<BaseTag*> tags;
    CollectInheritedShaderTags(tags);
    RenderContext* context = GetRenderContext();
    BaseDocument* document = context ? context->GetDocument() : nullptr;
    for (BaseTag* tag : tags) {
      if (tag->GetType() != kOstrelCustomAovTagId) continue;
      // The link is resolved in the render context's document, and a tag with no material linked
      // is passed over.
      BaseList2D* input = tag->GetDataInstance()->GetLink(CUSTOM_AOV_MATERIAL, document);
      if (input) AcquireLinkedTranslator(input, false);
    }
  }
  WalkTags();
  AbstractTranslator::Init();
}

// ---- Polygon form ----

PolygonObject* AbstractGeometryTranslator::GetDeformedPolygonObject() {
  // An override object takes the place of the element's own object. The deform cache is looked for
  // on the source first and then on its generator cache, and anything but a polygon object there
  // gives null. The result belongs to the host and must not be freed.
  BaseObject* source = GetOverrideObject() ? GetOverrideObject() : GetGeometryObject();
  if (!source) return nullptr;
  BaseObject* deformed = source->GetDeformCache();
  if (!deformed && source->GetCache()) deformed = source->GetCache()->GetDeformCache();
  return deformed && deformed->GetType() == Opolygon ? static_cast<PolygonObject*>(deformed) : nullptr;
}

// Clearing the pointer makes repeated calls harmless, as happens when a resolve is followed by the
// destructor.
void AbstractGeometryTranslator::ReleaseConvertedPolygonObject() {
  if (_convertedPolygonObject) BaseObject::Free(_convertedPolygonObject);
  _convertedPolygonObject = nullptr;
}

// Releases the previous conversion first, so a pointer obtained from an earlier call may be
// dangling after this one. The deformed form wins over the plain one, since only it holds the
// points as deformers leave them.
PolygonObject* AbstractGeometryTranslator::ResolvePolygonObject() {
  ReleaseConvertedPolygonObject();
  BaseObject* source = GetOverrideObject() ? GetOverrideObject() : GetGeometryObject();
  if (!source) return nullptr;
  if (PolygonObject* deformed = GetDeformedPolygonObject()) return deformed;
  return FindOrConvertPolygonObject(source);
}

// The result is either the host's (the source or its cache) or this translator's (the conversion
// kept in _convertedPolygonObject). Callers therefore never free it.
PolygonObject* AbstractGeometryTranslator::FindOrConvertPolygonObject(BaseObject* source) {
  if (source->GetType() == Opolygon) return static_cast<PolygonObject*>(source);
  BaseObject* cache = source->GetCache();
  // The cache is used directly only if it is a lone polygon object; with children or siblings,
  // taking it alone would drop the rest of the generator's geometry.
  if (cache && cache->GetType() == Opolygon && !cache->GetDown() && !cache->GetNext())
    return static_cast<PolygonObject*>(cache);

  // Anything else (a cache of several objects, a generator without cache) is turned into
  // one polygon object by evaluating a clone in a private document.
  BaseDocument* scratch = BaseDocument::Alloc();
  if (!scratch) return nullptr;
  // Working on a clone keeps the command from touching the user's scene. The scratch document owns
  // the clone once it is inserted, so there is no separate free for it.
  BaseObject* clone = static_cast<BaseObject*>(source->GetClone(COPYFLAGS_NONE));
  PolygonObject* result = nullptr;
  if (clone) {
    scratch->InsertObject(clone, nullptr, nullptr);
    ModelingCommandData command;
    command.doc = scratch;
    command.op = clone;
    if (SendModelingCommand(MCOMMAND_CURRENTSTATETOOBJECT, command) && command.result) {
      // The objects made by the command belong to the caller. The first is kept if it is a polygon
      // object and the others are freed; a first result of another type leaves the method
      // returning null.
      for (Int32 i = 0; i < command.result->GetCount(); ++i) {
        BaseObject* made = static_cast<BaseObject*>(command.result->GetIndex(i));
        if (!made) continue;
        if (i == 0 && made->IsInstanceOf(Opolygon))
          result = static_cast<PolygonObject*>(made);
        else
          BaseObject::Free(made);
      }
    }
  }
  BaseDocument::Free(scratch);  // frees the clone with the document
  // Remembered so that the next resolve or the destructor can free it.
  _convertedPolygonObject = result;
  return result;
}

void AbstractGeometryTranslator::ExportSidedness(BaseList2D* element, Int32 booleanId) {
  static const OtString kSidedness(ParamNames::kSidedness);
  OtNode* node = GetNode();
  if (!node) return;
  // No element to ask means two-sided, but an element that lacks the setting counts as one-sided.
  // The node stores this as a byte mask: 255 or 0.
  const bool twoSided = !element || element->GetDataInstance()->GetBool(booleanId, false);
  OxNodeSetByte(node, kSidedness, twoSided ? 255 : 0);
}

void AbstractGeometryTranslator::AddLightLinkAlias(BaseObject* object) {
  if (object) _lightLinkAliases.insert(object);
}

// ---- Motion keys and export ----

void AbstractGeometryTranslator::PrepareMotionKeys(Int32 keyCount) {
  static const OtString kMatrix(ParamNames::kMatrix);
  AbstractTranslator::PrepareMotionKeys(keyCount);
  OtNode* node = GetNode();
  if (!node || !GetGeometryObject()) return;
  // At least one key is needed for the matrix at step 0. With transform motion a keyCount of 3
  // gives 3 keys and 0 gives 1; without it the result is 1 whatever the count.
  const Int32 keys = HasTransformMotion() ? std::max<Int32>(keyCount, 1) : 1;
  OxNodeSetArray(node, kMatrix, CreateZeroedOxArray(1, static_cast<uint8_t>(keys), OX_TYPE_MATRIX));
  // The object tag's per-object renderer parameters (arrays sized for the keys).
  if (GetUpdateFlags() & kGeometryRebuildMask) ExportObjectTagParameters(static_cast<uint8_t>(keys));
}

void AbstractGeometryTranslator::GetStepMatrix(Int32 key) {
  // Without transform motion PrepareMotionKeys made room for a single matrix, so a later key would
  // have no slot to go to.
  if (key > 0 && !HasTransformMotion()) return;
  AbstractTranslator::GetStepMatrix(key);
}

void AbstractGeometryTranslator::Export(Int32 step) {
  static const OtString kId("id");
  static const OtString kName(ParamNames::kName);
  static const OtString kVisibility(ParamNames::kVisibility);
  static const OtString kMotionStart(ParamNames::kMotionStart);
  static const OtString kMotionEnd(ParamNames::kMotionEnd);
  AbstractTranslator::Export(step);
  OtNode* node = GetNode();
  BaseObject* object = GetGeometryObject();
  if (!node || !object) return;
  const bool rebuild = (GetUpdateFlags() & kGeometryRebuildMask) != 0;
  // Later motion steps add only what varies by key: the tag parameters on a rebuild, and the
  // matrix. Everything below is written once, at step 0.
  if (step > 0) {
    if (rebuild) ExportUserIds(step);
    GetStepMatrix(step);
    return;
  }
  const Int32 update = GetUpdateFlags();
  ExportShapeFlags(object);
  if (update & (kGeometryDirtyMainShading | kGeometryRebuildMask)) ExportShading();
  if (update & (kGeometryDirtyLightLinks | kGeometryRebuildMask)) {
    ComputeLightLinks(_lightLinks);
    ExportLightGroups();
  }
  // The id is hashed from the name read back from the node, so it follows the node's current name.
  const OtString name = OxNodeGetStr(node, kName);
  OxNodeSetUInt(node, kId, NodeNameId(name.data()));
  ExportInstanceIndex(object);
  ExportDisplayColor(object);
  if (IsMotionBlurred()) {
    if (RenderContext* context = GetRenderContext()) {
      OxNodeSetFlt(node, kMotionStart, static_cast<float>(context->GetShutterStart()));
      OxNodeSetFlt(node, kMotionEnd, static_cast<float>(context->GetShutterEnd()));
    }
  }
  ExportElementValueParameter();
  // Comes after the user data, so a user_id or toon_id declared there is found and overwritten by
  // the object tag's value instead of being declared twice.
  if (rebuild) ExportUserIds(step);
  if ((update & kGeometryDirtyVisibility) && !(update & kDirtyData)) ExportVisibilityOnly();
  GetStepMatrix(0);
  // Has to stay last: it overrides the visibility written by the steps above, so a shape whose
  // object is not renderable stays hidden.
  if (!IsObjectRenderable(object)) OxNodeSetByte(node, kVisibility, 0);
}

// Goes from the object up through its parents, at each level the user-data tags before the
// element's own entries. An entry name used at several levels is set several times, the topmost
// holder last, so the order of this walk matters.
void AbstractGeometryTranslator::ExportElementValueParameter() {
  for (BaseObject* o = GetGeometryObject(); o; o = GetParentObject(o)) {
    for (BaseTag* tag = o->GetFirstTag(); tag; tag = tag->GetNext())
      if (tag->GetType() == Tuserdata) ExportValueParameter(tag);
    ExportValueParameter(o);
  }
}

void AbstractGeometryTranslator::DeclareUserParameter(OtNode* node, const char* name, const char* declaration) {
  // In an interactive render the same node is exported again after edits and may still carry the
  // parameter, so it is declared only if absent. Other render kinds declare it outright.
  if (IsInteractive(GetRenderContext()) && OxNodeLookUpUserParameter(node, name)) return;
  OxNodeDeclare(node, name, declaration);
}

void AbstractGeometryTranslator::ExportVisibilityOnly() {
  OtNode* node = GetNode();
  const char* entry = GetNodeEntryName();
  TranslatorUtil* util = GetTranslatorUtil();
  if (!node || !entry || !*entry || !util) return;
  C4DOxParamSet* params = util->GetEntryParameters(entry);
  // Parameters are looked up by a hash of the entry name, a dot and the parameter name, so both
  // parts must match the registered spelling.
  const C4DOxParam* param = params ? params->GetParam(ParamIdHash(std::string(entry) + "." + ParamNames::kVisibility)) : nullptr;
  if (!param) return;
  // The value lives in the renderer object tag when the shape has one, else in the element's
  // own settings: ray switches for a visibility-kind parameter, else the plain mask.
  BaseList2D* source = GetHostObject(false);
  if (!source) source = GetElement();
  const BaseContainer* values = source ? source->GetDataInstance() : nullptr;
  if (param->IsVisibility()) {
    const auto* rays = dynamic_cast<const C4DOxParamVisibilityExtension*>(param->extension.get());
    // The first ray switch stands for the whole group: if it is present the switches are exported,
    // otherwise the default below applies.
    if (values && rays && values->GetDataPointer(rays->rayIds[0])) {
      ExportEnumParameter(node, source, param, 0, values);
      return;
    }
  } else if (values && values->GetDataPointer(param->hostId)) {
    ExportParameterWithId(node, source, param, false, 0, values);
    return;
  }
  // Settings without the switches choose nothing: the shape sees every ray, as a fresh node
  // of its entry does (a mesh light that let go of the mesh leaves its own value behind).
  const OtParamEntry* definition = OxNodeEntryLookUpParameter(OxNodeGetNodeEntry(node), param->name);
  const OtParamValue* fallback = definition ? OxParamGetDefault(definition) : nullptr;
  OxNodeSetByte(node, param->name, fallback ? fallback->BYTE : 255);
}

void AbstractGeometryTranslator::ExportInstanceIndex(BaseObject* object) {
  static const OtString kIndex("index");
  OtNode* node = GetNode();
  // Only objects inside a generator's cache can have an index, so the walk ends at the first one
  // without a cache parent. It climbs through the parents within a cache and then to the
  // generator, which covers nested generators. The nearest index wins; -1 marks a missing value,
  // so 0 is a valid index.
  for (BaseObject* o = object; o && o->GetCacheParent();) {
    const Int32 index = o->GetDataInstance()->GetInt32(kInstanceIndexId, -1);
    if (index >= 0) {
      DeclareUserParameter(node, "index", "constant INT");
      OxNodeSetInt(node, kIndex, index);
      return;
    }
    o = o->GetUp() ? o->GetUp() : o->GetCacheParent();
  }
}

// Reads the colour as ExportDisplayColor stores it: unconverted, and black if the object's colour
// is not in use. The two must agree on which modes count, or ComputeDirtyFlags would report a
// change that never settles.
std::array<Float, 3> AbstractGeometryTranslator::CurrentDisplayColor(BaseObject* object) const {
  if (!object) return {0.0, 0.0, 0.0};
  ObjectColorProperties properties;
  object->GetColorProperties(&properties);
  if (properties.usecolor != ID_BASEOBJECT_USECOLOR_AUTOMATIC && properties.usecolor != ID_BASEOBJECT_USECOLOR_ALWAYS)
    return {0.0, 0.0, 0.0};
  return {properties.color.x, properties.color.y, properties.color.z};
}

void AbstractGeometryTranslator::ExportDisplayColor(BaseObject* object) {
  static const OtString kDisplayColor("display_color");
  OtNode* node = GetNode();
  ObjectColorProperties properties;
  object->GetColorProperties(&properties);
  if (properties.usecolor == ID_BASEOBJECT_USECOLOR_AUTOMATIC || properties.usecolor == ID_BASEOBJECT_USECOLOR_ALWAYS) {
    // The colour is remembered before colour conversion because CurrentDisplayColor returns the
    // raw value; storing the converted one would make unchanged objects look dirty.
    _displayColor = {properties.color.x, properties.color.y, properties.color.z};
    DeclareUserParameter(node, "display_color", "constant RGB");
    Vector color = properties.color;
    if (RenderContext* context = GetRenderContext())
      color = context->GetColorManager().ConvertVector(color, GetProfileConversionMode(), true);
    OxNodeSetRGB(node, kDisplayColor, static_cast<float>(color.x), static_cast<float>(color.y),
                 static_cast<float>(color.z));
    return;
  }
  // A node kept by the interactive render may still hold the colour of an earlier export, so it is
  // set to black. A node without the parameter is left without it.
  if (IsInteractive(GetRenderContext()) && OxNodeLookUpUserParameter(node, kDisplayColor))
    OxNodeSetRGB(node, kDisplayColor, 0.0f, 0.0f, 0.0f);
  _displayColor = {0.0, 0.0, 0.0};
}

// ---- Dirty state ----

std::vector<UInt32> AbstractGeometryTranslator::CollectInheritedUserDataDirty(BaseObject* object) const {
  std::vector<UInt32> counts;
  // Answering true each time makes the walk run to its end. The same visitor serves the later
  // comparison, which keeps both sequences in the same order.
  VisitInheritedUserDataDirty(object, [&](UInt32 count) {
    counts.push_back(count);
    return true;
  });
  return counts;
}

bool AbstractGeometryTranslator::HasInheritedUserDataChanged(BaseObject* object) const {
  return CountsDiffer(_inheritedUserDataDirty, [&](auto&& visit) { VisitInheritedUserDataDirty(object, visit); });
}

// Records what ComputeDirtyFlags compares against. Two values are kept elsewhere: the display
// colour by ExportDisplayColor and the light links by Export. A new comparison there needs its
// reference value stored in one of these places.
void AbstractGeometryTranslator::StoreDirtySnapshot() {
  AbstractTranslator::StoreDirtySnapshot();
  PolygonObject* deformed = GetDeformedPolygonObject();
  _snapshotPolygonObject = deformed;
  _snapshotPolygonDirty = PolygonDirty(deformed);
  BaseObject* object = GetGeometryObject();
  _needsPolling = object && object->GetTag(Tpolling);
  _inheritedUserDataDirty = CollectInheritedUserDataDirty(object);
  _tagDataDirty = CollectTagDataDirty(object);
}

std::vector<UInt32> AbstractGeometryTranslator::CollectTagDataDirty(const BaseObject* object) const {
  std::vector<UInt32> counts;
  VisitTagDataDirty(GetRenderContext(), object, [&](UInt32 count) {
    counts.push_back(count);
    return true;
  });
  return counts;
}

bool AbstractGeometryTranslator::HasTagDataChanged(const BaseObject* object) const {
  return CountsDiffer(_tagDataDirty, [&](auto&& visit) { VisitTagDataDirty(GetRenderContext(), object, visit); });
}

void AbstractGeometryTranslator::ComputeDirtyFlags() {
  AbstractTranslator::ComputeDirtyFlags();
  if (!GetNode()) return;
  BaseObject* object = GetGeometryObject();
  // Works on a local copy that is written back only at the end, so a helper that needs the flags
  // found so far must be given them, as ComputeShadingDirtyFlags is.
  Int32 dirty = GetDirtyFlags();
  // The framework counts these as structure (with the matrix); for a shape they change the
  // exported data: another host object behind the element, or other object-tag parameters.
  if (_element != _snapshotElement || _currentTagCount != _snapshotTagCount) dirty |= kDirtyData;
  if (!(dirty & kDirtyData)) {
    PolygonObject* deformed = GetDeformedPolygonObject();
    // A rebuilt cache may be a new object with the same count, or the same object with a new
    // count; either one marks the data dirty.
    if (deformed != _snapshotPolygonObject || PolygonDirty(deformed) != _snapshotPolygonDirty)
      dirty |= kDirtyData;
  }
  if (!(dirty & kDirtyMatrix) && !MatrixEqual(GetGlobalMatrix(), GetSnapshotMatrix()))
    dirty |= kDirtyMatrix;
  // Motion keys exported for another time than the document's now (the frame changed under
  // a motion-blurred render) are stale: the matrix keys, and the deformed points with them.
  if (const RenderContext* context = GetRenderContext(); context && context->HasMotionSteps())
    if (const BaseDocument* doc = context->GetDocument(); doc && doc->GetTime() != context->GetRenderTime()) {
      dirty |= kDirtyMatrix;
      // Undeformed points do not depend on the render time here, so without a deformed object only
      // the matrix is marked.
      if (GetDeformedPolygonObject()) dirty |= kDirtyData;
    }
  if (CurrentDisplayColor(object) != _displayColor) dirty |= kDirtyData;
  if (!(dirty & kGeometryDirtySelectionShading)) dirty = ComputeShadingDirtyFlags(dirty);
  // Light links are compared only if neither the data nor the selection shading is already dirty,
  // which spares the comparison when a larger update is due.
  if (!(dirty & (kDirtyData | kGeometryDirtySelectionShading)) && HaveLightLinksChanged(_lightLinks))
    dirty |= kGeometryDirtyLightLinks;
  if (HasInheritedUserDataChanged(object)) dirty |= kDirtyData;
  // The host marks only the tag when a tag is edited; its shape's translator must see it.
  if (!(dirty & kDirtyData) && HasTagDataChanged(object)) dirty |= kDirtyData;
  SetDirtyFlags(dirty);
}
