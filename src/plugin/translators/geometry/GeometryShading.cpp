// Shading of a shape: which host materials it uses (texture tags with the host's precedence,
// restriction to polygon selections, sides and coverage), how they become one translator per
// selection (layer stacks, two-sided shading, the default shader), and how "shader" and
// "disp_map" are written.
#include <algorithm>
#include <cstring>
#include <map>

#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/display/RenderContext.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/translators/geometry/AbstractGeometryTranslator.h"
#include "plugin/translators/framework/AbstractMaterialTranslator.h"
#include "plugin/translators/tags/AbstractTagTranslator.h"
#include "plugin/translators/framework/CreateTranslator.h"
#include "plugin/translators/shaders/DefaultShaderTranslator.h"
#include "plugin/translators/materials/MaterialStackTranslator.h"
#include "plugin/translators/tags/OstrelObjectMaskTagTranslator.h"
#include "plugin/translators/materials/TwoSidedMatTranslator.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/documents/ObjectHierarchy.h"
#include "plugin/util/ids/PluginIds.h"

namespace {

// Texture tag settings.
constexpr Int32 kTagOffsetU = 1000;
constexpr Int32 kTagOffsetV = 1001;
constexpr Int32 kTagLengthU = 1002;
constexpr Int32 kTagLengthV = 1003;
constexpr Int32 kTagRepetitionsU = 1201;
constexpr Int32 kTagRepetitionsV = 1202;
// Projections that show on one side of the object only when a side is chosen: spherical,
// frontal (flat) and camera mapping.
bool IsOneSidedProjection(Int32 projection) { return projection == 2 || projection == 5 || projection == 8; }

// Shader classification bits of the renderer's node entries.
constexpr Int32 kSurfaceShader = 2;
constexpr Int32 kSurfaceClosure = 64;
// The limit counts bytes of the UTF-8 form, not characters, because ShortName applies it after the
// conversion.
constexpr size_t kMaxNameLength = 127;

// A null element gives an empty string, so ValidateShader can pass the result of GetElement or
// GetGeometryObject without testing it first.
std::string ShortName(const BaseList2D* element) {
  std::string name = element ? StringToUtf8(element->GetName()) : std::string();
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
  return name;
}

// Whether a texture tag covers the whole object, so that nothing shows through under it.
bool CoversObject(const TextureTag* tag) {
  const BaseContainer* data = tag->GetDataInstance();
  // The side matters here only for the one-sided projections. With any other projection a tag
  // limited to one side can still count as covering; CollectTagShaders then sorts it into the
  // front or back list by the same setting.
  const Int32 side = data->GetInt32(TEXTURETAG_SIDE, 0);
  if (IsOneSidedProjection(data->GetInt32(TEXTURETAG_PROJECTION, TEXTURETAG_PROJECTION_UVW)) && side != 0) return false;
  const bool tile = data->GetBool(TEXTURETAG_TILE, true);
  // Tiling with zero repetitions on both axes counts as endless, and it is tested before the
  // placement below. A tag of length 0.5 with tiling on and repetitions 0 and 0 covers the object;
  // with repetitions 1 and 1 the same length makes it partial.
  const bool endlessTiles = tile && data->GetFloat(kTagRepetitionsU, 1.0) == 0.0 &&
                            data->GetFloat(kTagRepetitionsV, 1.0) == 0.0;
  if (endlessTiles) return true;
  // Any one of these leaves part of the object bare: a length under 1, an offset on either axis,
  // or a rotated tag matrix. Length 2 with no offset and no rotation still covers.
  const bool partial = data->GetFloat(kTagLengthU, 1.0) < 1.0 || data->GetFloat(kTagLengthV, 1.0) < 1.0 ||
                       data->GetFloat(kTagOffsetU, 0.0) != 0.0 || data->GetFloat(kTagOffsetV, 0.0) != 0.0 ||
                       !IsIdentityRotation(tag->GetMl());
  return !partial;
}

// Whether a material displaces: a node at a node material's displacement root, else a legacy
// displacement shader (or, for the plug-in's own materials, their answer to the displacement
// request).
bool MaterialHasDisplacement(BaseList2D* material, BaseDocument* document) {
  return OstrelShaderNetwork::HasDisplacement(static_cast<BaseMaterial*>(material), document);
}

// Whether a texture tag's material clips geometry (a shader network whose surface root is a
// "clip_geo").
bool IsClipGeometryMaterial(const TextureTag* tag) {
  return OstrelShaderNetwork::IsClipGeoMaterial(const_cast<TextureTag*>(tag));
}

BaseDocument* JobDocument(const RenderContext* context) { return context ? context->GetDocument() : nullptr; }

}  // namespace

// ---- Material assignment ----

void AbstractGeometryTranslator::CollectSelectionNames(BaseObject* object, std::vector<std::string>& names) {
  if (!object) return;
  // The order of the tags fixes the order of the names, which becomes the index into the record's
  // selections and, one higher, the slot in the "shader" array. Unnamed selections are left out,
  // since an empty restriction on a texture tag means the whole object. Duplicate names are kept,
  // and each of them gets its own entry.
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (tag->GetType() != Tpolygonselection) continue;
    std::string name = StringToUtf8(tag->GetName());
    if (!name.empty()) names.push_back(std::move(name));
  }
}

// Looks for materials on the deformed mesh if there is one, then on the object itself, then on its
// ancestors, and stops at the first that yields a shader. The material lists in the record keep
// growing over the objects tried, and sourceObject ends as the last one tried.
// CollectAssignedMaterials repeats this walk for the dirty test, so a change to the order here has
// to be made there too.
void AbstractGeometryTranslator::BuildMaterialAssignment(MaterialAssignment& record, bool firstBuild, bool report) {
  (void)firstBuild;
  record.Clear();
  BaseObject* geometry = GetGeometryObject();
  BaseObject* deformed = GetDeformedPolygonObject();
  BaseObject* poly = deformed ? deformed : geometry;
  if (!poly) return;
  std::vector<std::string> names;
  // The names are taken from the mesh that is exported, also when the tags come from an ancestor:
  // an inherited restriction is resolved against the selections of this shape.
  CollectSelectionNames(poly, names);
  AssignMaterialsFromObject(poly, record, names, report, nullptr);
  if (record.HasAnyShader()) return;
  if (geometry && poly != geometry) AssignMaterialsFromObject(geometry, record, names, report, nullptr);
  if (record.HasAnyShader()) return;
  std::vector<BaseObject*> ancestors;
  CollectAncestors(ancestors);
  for (BaseObject* ancestor : ancestors) {
    AssignMaterialsFromObject(ancestor, record, names, report, poly);
    if (record.HasAnyShader()) return;
  }
}

void AbstractGeometryTranslator::AssignMaterialsFromObject(BaseObject* object, MaterialAssignment& record,
                                                           const std::vector<std::string>& names, bool report,
                                                           BaseObject* poly) {
  if (!object) return;
  // Only the ancestor calls pass poly. For the shape's own tags it is null, and the restriction
  // names are not filtered while they are collected.
  const bool inherited = poly && poly != object;
  BaseDocument* document = JobDocument(GetRenderContext());
  // Set before it is known whether this object yields a shader, so that the dirty test knows how
  // far the search went even when nothing was found.
  record.sourceObject = object;
  std::vector<BaseTag*> unrestricted;
  // Per selection name: the tags that shade it, the unrestricted ones before it included.
  std::map<std::string, std::vector<BaseTag*>> restricted;
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (tag->GetType() != Ttexture) continue;
    auto* textureTag = static_cast<TextureTag*>(tag);
    BaseList2D* material = textureTag->GetMaterial();
    const std::string restriction = StringToUtf8(tag->GetDataInstance()->GetString(TEXTURETAG_RESTRICTION));
    if (!restriction.empty()) {
      // An inherited tag counts only if this mesh has a selection of that name. On the object
      // itself an unknown name is still collected, but it has no effect on the shading, because
      // the loop at the end looks up only the names of the mesh.
      const bool usable = !inherited || std::find(names.begin(), names.end(), restriction) != names.end();
      if (usable) {
        // A selection's list starts as a copy of the unrestricted tags met so far, and later
        // unrestricted tags are appended to it, so tag order is kept per selection. With the tags
        // A (whole object), B (selection "x") and C (whole object), the unrestricted list is A, C
        // and the list of "x" is A, B, C. A clip geometry material makes the entry but adds no
        // layer to it.
        auto it = restricted.find(restriction);
        if (it == restricted.end()) it = restricted.emplace(restriction, unrestricted).first;
        if (!IsClipGeometryMaterial(textureTag)) it->second.push_back(tag);
      }
    } else {
      unrestricted.push_back(tag);
      for (auto& entry : restricted) entry.second.push_back(tag);
    }
    // A tag without a material stays in the tag lists above but not in the record.
    // ComputeShadingDirtyFlags compares these lists with the ones from CollectObjectMaterials
    // element by element, so both must skip the same tags and keep tag order and duplicates.
    if (!material) continue;
    (restriction.empty() ? record.unrestrictedMaterials : record.restrictedMaterials).push_back(material);
    if (MaterialHasDisplacement(material, document)) record.displacementMaterials.push_back(material);
  }

  const char* entry = GetNodeEntryName();
  const bool isPolymesh = entry && std::strcmp(entry, EntryNames::kPolymesh) == 0;
  std::vector<AbstractTranslator*> all, front, back;
  // If no tag is limited to a side, the front and back lists are equal and one stack serves both.
  // With A on both sides and B on the front only, front ends in A, B and back in A, and a
  // two-sided shader is needed. Without unrestricted tags all lists stay empty and the shader is
  // null.
  CollectTagShaders(unrestricted, all, &front, &back, report);
  record.shader = front == back ? GetMaterialStack(all) : GetTwoSidedMaterial(front, back);
  record.displacement = isPolymesh ? BuildDisplacementStack(all) : nullptr;

  // One entry per name, in the order of the names, so that index i means the same selection here
  // and in the export. Entries of the right number are kept when the next object is tried.
  if (record.selections.size() != names.size()) {
    record.selections.clear();
    for (const std::string& name : names) record.selections.push_back(SelectionShading{name, nullptr, nullptr, true});
  }
  for (size_t i = 0; i < names.size(); ++i) {
    auto it = restricted.find(names[i]);
    if (it == restricted.end()) continue;
    std::vector<AbstractTranslator*> selectionAll, selectionFront, selectionBack;
    CollectTagShaders(it->second, selectionAll, &selectionFront, &selectionBack, report);
    AbstractTranslator* shader = selectionFront == selectionBack ? GetMaterialStack(selectionAll)
                                                                 : GetTwoSidedMaterial(selectionFront, selectionBack);
    // The entry stays without a shader, and ExportShading then fills its slot with the main
    // shader.
    if (!shader) continue;
    record.selections[i].shader = shader;
    record.selections[i].displacement = isPolymesh ? BuildDisplacementStack(selectionAll) : nullptr;
  }
}

void AbstractGeometryTranslator::CollectTagShaders(const std::vector<BaseTag*>& tags,
                                                   std::vector<AbstractTranslator*>& all,
                                                   std::vector<AbstractTranslator*>* front,
                                                   std::vector<AbstractTranslator*>* back, bool report) {
  // No tags means no layers, not even the default shader: the null result lets
  // BuildMaterialAssignment go on to the next object.
  if (tags.empty()) return;
  bool covered = false;
  for (BaseTag* tag : tags) {
    auto* textureTag = static_cast<TextureTag*>(tag);
    // A tag's own translator is preferred while it is enabled, since it carries the projection.
    // One that is waiting for a rebuild drops the tag altogether instead of falling back to the
    // bare material.
    AbstractTranslator* tagTranslator = AcquireLinkedTranslator(tag, false);
    if (tagTranslator && tagTranslator->NeedsRebuild()) continue;
    AbstractTranslator* chosen = nullptr;
    if (tagTranslator && tagTranslator->IsEnabled()) {
      chosen = tagTranslator;
    } else {
      // The material shades directly (a plain UV mapping needs no projection shader); it is
      // linked so that the job registers and exports it.
      BaseList2D* material = textureTag->GetMaterial();
      chosen = material ? AcquireLinkedTranslator(material, false) : nullptr;
      if (!chosen || !chosen->IsEnabled()) continue;
    }
    if (!ValidateShader(chosen, report)) continue;
    all.push_back(chosen);
    // Side 0 goes into both lists, 1 into the front only and 2 into the back only, while the list
    // of all shaders ignores sides; the displacement is built from that one, as it is not split by
    // side.
    const Int32 side = tag->GetDataInstance()->GetInt32(TEXTURETAG_SIDE, 0);
    if (front && (side == 0 || side == 1)) front->push_back(chosen);
    if (back && (side == 0 || side == 2)) back->push_back(chosen);
    // One covering layer is enough, wherever it lies. Tags skipped above never get here, so a
    // covering tag whose shader was rejected does not keep the default shader out.
    if (!covered) covered = CoversObject(textureTag);
  }
  if (covered) return;
  // Something shows through under the tags: the default shader lies beneath them.
  if (!_defaultShaderTranslator) {
    _defaultShaderTranslator = std::make_unique<DefaultShaderTranslator>(this, GetRenderContext());
    _defaultShaderTranslator->SetRegistered(false);
  } else {
    _defaultShaderTranslator->SetElement(GetElement());
  }
  AbstractTranslator* fallback = _defaultShaderTranslator.get();
  // The lists run from the bottom layer to the top, hence the insertion at the front: A, B becomes
  // default, A, B. If every tag was skipped, the default shader is the only layer, so an object
  // with texture tags still gets a shader of its own.
  all.insert(all.begin(), fallback);
  if (front) front->insert(front->begin(), fallback);
  if (back) back->insert(back->begin(), fallback);
}

// Finds a helper translator that already does the job, first among the current links and then in
// the reuse set, so that a rebuilt assignment can keep its stacks and projections instead of
// making new ones. The class name must be that of Helper, because the casts rely on the IsA test
// alone.
template <typename Helper, typename Match>
Helper* AbstractGeometryTranslator::FindLinkedHelper(const char* className, Match match) {
  for (AbstractTranslator* linked : GetLinkedTranslators())
    if (linked && linked->IsA(className) && match(static_cast<Helper*>(linked))) return static_cast<Helper*>(linked);
  if (const TranslatorOrderedSet* earlier = GetReuseSet())
    for (AbstractTranslator* linked : *earlier)
      if (linked && linked->IsA(className) && match(static_cast<Helper*>(linked))) return static_cast<Helper*>(linked);
  return nullptr;
}

// No shaders give null and a single one is returned as it is, without a stack around it. A stack
// is reused only if its inputs are the same translators in the same order, since the order is the
// layering.
AbstractTranslator* AbstractGeometryTranslator::GetMaterialStack(const std::vector<AbstractTranslator*>& shaders) {
  if (shaders.empty()) return nullptr;
  if (shaders.size() == 1) return shaders.front();
  MaterialStackTranslator* stack = FindLinkedHelper<MaterialStackTranslator>(
      "MaterialStackTranslator",
      [&](MaterialStackTranslator* s) { return s->IsShaderMode() && s->GetInputs() == shaders; });
  if (!stack) {
    stack = new MaterialStackTranslator(shaders, GetGeometryObject(), GetRenderContext());
    stack->Init();
  }
  AddLink(stack, true);
  stack->SetRegistered(false);
  return stack;
}

// Either side may be null when its list is empty. Helpers are matched by the two resulting
// shaders; this works because GetMaterialStack hands back the same stack for the same inputs as
// long as it finds it among the links or in the reuse set.
AbstractTranslator* AbstractGeometryTranslator::GetTwoSidedMaterial(const std::vector<AbstractTranslator*>& front,
                                                                    const std::vector<AbstractTranslator*>& back) {
  AbstractTranslator* frontShader = GetMaterialStack(front);
  AbstractTranslator* backShader = GetMaterialStack(back);
  TwoSidedMatTranslator* twoSided = FindLinkedHelper<TwoSidedMatTranslator>(
      "TwoSidedMatTranslator", [&](TwoSidedMatTranslator* t) { return t->Matches(frontShader, backShader); });
  if (!twoSided)
    twoSided = new TwoSidedMatTranslator(this, frontShader, backShader, GetGeometryObject(), GetRenderContext());
  AddLink(twoSided, true);
  twoSided->SetRegistered(false);
  return twoSided;
}

// Takes the surface layers, replaces each by the displacement of its material and stacks the
// results in the same order. Layers without a displacement, such as a default shader whose element
// is no material, drop out; null means that nothing displaces.
AbstractTranslator* AbstractGeometryTranslator::BuildDisplacementStack(const std::vector<AbstractTranslator*>& shaders) {
  std::vector<AbstractTranslator*> displacements;
  for (AbstractTranslator* shader : shaders) {
    AbstractTranslator* displacement = GetTranslatorDisplacement(shader, false);
    if (!displacement) continue;
    BaseList2D* element = shader->GetElement();
    if (element && element->GetType() == Ttexture) {
      // The displacement is projected through the tag like the surface.
      AbstractTagTranslator* projected = FindLinkedHelper<AbstractTagTranslator>(
          "AbstractTagTranslator", [&](AbstractTagTranslator* t) {
            // The tag alone does not identify the helper: the tag's surface translator belongs to
            // the same element. Only one whose input is this displacement may be reused, otherwise
            // the input of another projection would be overwritten below.
            AbstractTranslator* input = nullptr;
            std::string output;
            t->GetInput(input, output);
            return t->GetElement() == element && input == displacement;
          });
      if (!projected) {
        AbstractTranslator* created = CreateTranslator(element, GetRenderContext(), true);
        if (created && created->IsA("AbstractTagTranslator")) {
          projected = static_cast<AbstractTagTranslator*>(created);
        } else if (created) {
          // A translator of another kind cannot take the displacement as its input. Nothing has
          // linked it yet, so it is let go here, links first; the displacement is then used
          // without a projection.
          created->ReleaseLinks(false);
          delete created;
        }
      }
      if (projected) {
        projected->SetRegistered(false);
        projected->SetInput(displacement, std::string());
        projected->SetRgbaOutput(false);
        AddLink(projected, true);
        displacement = projected;
      }
    }
    displacements.push_back(displacement);
  }
  if (displacements.empty()) return nullptr;
  if (displacements.size() == 1) return displacements.front();
  MaterialStackTranslator* stack = FindLinkedHelper<MaterialStackTranslator>(
      "MaterialStackTranslator",
      [&](MaterialStackTranslator* s) { return !s->IsShaderMode() && s->GetInputs() == displacements; });
  if (!stack) {
    stack = new MaterialStackTranslator(displacements, GetGeometryObject(), GetRenderContext());
    // The mode is set before Init, and the search above tests it as well: a surface stack with
    // equal inputs must not be taken for a displacement stack, nor the other way round.
    stack->SetShaderMode(false);
    stack->Init();
  }
  AddLink(stack, true);
  stack->SetRegistered(false);
  return stack;
}

// Accepts a material or a texture tag, which stands for the material it links to. The result is
// null for any other element and for a material that has no translator in this context.
AbstractTranslator* AbstractGeometryTranslator::GetElementDisplacement(BaseList2D* element, bool refresh) {
  if (element && element->GetType() == Ttexture) element = static_cast<TextureTag*>(element)->GetMaterial();
  if (!element || !element->IsInstanceOf(Mbase)) return nullptr;
  AbstractMaterialTranslator* material = FindMaterialTranslator(GetRenderContext(), element);
  if (!material) return nullptr;
  if (refresh) {
    if (material->NeedsRebuild()) return nullptr;
    material->IsDirty();  // computes the dirty state now, while the links are checked
  }
  return material->GetRootShaderTranslator();
}

AbstractTranslator* AbstractGeometryTranslator::GetTranslatorDisplacement(AbstractTranslator* translator,
                                                                          bool refresh) {
  return translator ? GetElementDisplacement(translator->GetElement(), refresh) : nullptr;
}

// A volume shape accepts only the volume bit; any other shape accepts a surface shader or a
// surface closure. A null shader fails without a message, and the warning for a wrong kind appears
// only if the caller asks for reports.
bool AbstractGeometryTranslator::ValidateShader(AbstractTranslator* shader, bool report) {
  if (!shader) return false;
  const bool volume = IsVolume();
  if (volume ? shader->HasShaderClassification(SHADER_CLASS_VOLUME)
             : shader->HasShaderClassification(kSurfaceShader) || shader->HasShaderClassification(kSurfaceClosure))
    return true;
  if (report) {
    const std::string objectName = ShortName(GetGeometryObject());
    const std::string shaderName = ShortName(shader->GetElement());
    RendererLogWarning(volume ? "%s.%s is not a valid volume shader" : "%s.%s is not a valid surface shader",
                       objectName.c_str(), shaderName.c_str());
  }
  return false;
}

void AbstractGeometryTranslator::CollectTextureTagsOf(BaseObject* object, std::vector<BaseTag*>& tags) {
  if (!object) return;
  std::vector<BaseTag*> found;
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
    if (tag->GetType() == Ttexture) found.push_back(tag);
  // Appended in reverse, so the last tag of the object comes first: tags A, B, C are added as C,
  // B, A.
  tags.insert(tags.end(), found.rbegin(), found.rend());
}

void AbstractGeometryTranslator::CollectTextureTags(std::vector<BaseTag*>& tags) {
  // The vector may already hold tags from the caller, so its growth, not its being empty, tells
  // whether an object had texture tags. The search ends at the first object that adds some,
  // whether or not they have a material.
  const size_t before = tags.size();
  CollectTextureTagsOf(GetGeometryObject(), tags);
  if (tags.size() != before) return;
  std::vector<BaseObject*> ancestors;
  CollectAncestors(ancestors);
  for (BaseObject* ancestor : ancestors) {
    CollectTextureTagsOf(ancestor, tags);
    if (tags.size() != before) return;
  }
}

void AbstractGeometryTranslator::CollectAovTags(std::vector<BaseTag*>& tags) {
  CollectAovTagsOf(GetGeometryObject(), tags);
}

void AbstractGeometryTranslator::CollectObjectMaterials(BaseObject* object, std::vector<BaseList2D*>& unrestricted,
                                                        std::vector<BaseList2D*>& restricted,
                                                        std::vector<BaseList2D*>* displacement) {
  if (!object) return;
  RenderContext* context = GetRenderContext();
  BaseDocument* document = JobDocument(context);
  // Outside a change scan nothing is kept: every tag is read as it is now.
  const uint64_t scan = context ? context->GetChangeScan() : 0;
  // The first call of a new scan starts again at the first slot and reads the document's material
  // stamp once for the whole scan.
  if (scan != 0 && scan != _tagReadingScan) {
    _tagReadingScan = scan;
    _tagReadingAt = 0;
    _tagReadingMaterials = document ? document->GetHDirty(HDIRTYFLAGS_MTRL) : 0;
  }
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) {
    if (tag->GetType() != Ttexture) continue;
    const BaseContainer* settings = tag->GetDataInstance();
    TagReading* reading = nullptr;
    if (scan != 0) {
      // Slots are matched by position: the n-th texture tag met in a walk gets the n-th slot. As
      // long as the tags stay the same, each meets its own reading. After an insertion or a
      // removal the tag pointers no longer agree, and the slots from there on are read afresh.
      if (_tagReadingAt == _tagReadings.size()) _tagReadings.emplace_back();
      reading = &_tagReadings[_tagReadingAt++];
    }
    // A material removed from the document, deleted or put back raises the document's
    // material stamp; another link or restriction raises the tag's count.
    const bool tagRead = reading && reading->tag == tag && reading->tagStamp == tag->GetHDirty(HDIRTYFLAGS_ALL) &&
                         reading->tagDirty == settings->GetDirty() && reading->materials == _tagReadingMaterials;
    BaseList2D* material = tagRead ? reading->material : static_cast<TextureTag*>(tag)->GetMaterial();
    bool isRestricted = tagRead && reading->restricted;
    if (!tagRead && material) {
      // Read in place: a copy of the selection's name is not needed to see whether there is one.
      const GeData* restriction = settings->GetDataPointer(TEXTURETAG_RESTRICTION);
      isRestricted = restriction && (restriction->GetType() == DA_STRING
                                         ? !restriction->GetString().IsEmpty()
                                         : !settings->GetString(TEXTURETAG_RESTRICTION).IsEmpty());
    }
    if (reading && !tagRead) {
      *reading = TagReading{};
      // The entry has just been replaced as a whole, so a displacement answer kept for the tag
      // that held this slot before does not carry over to this one.
      reading->tag = tag;
      reading->tagStamp = tag->GetHDirty(HDIRTYFLAGS_ALL);
      reading->tagDirty = settings->GetDirty();
      reading->materials = _tagReadingMaterials;
      reading->material = material;
      reading->restricted = isRestricted;
    }
    if (!material) continue;
    (isRestricted ? restricted : unrestricted).push_back(material);
    if (!displacement) continue;
    // Without a slot there is nowhere to keep an answer, so the material is asked directly.
    if (!reading) {
      if (MaterialHasDisplacement(material, document)) displacement->push_back(material);
      continue;
    }
    // A material that displaces is asked again on every scan: its answer may rest on a shader
    // that the material's counts do not follow. One that does not can only begin to through
    // its own settings, its node graph or what it holds, each of which raises a count below.
    const UInt32 dataDirty = static_cast<const BaseList2D*>(material)->GetDataInstance()->GetDirty();
    const UInt32 heldDirty = material->GetHDirty(HDIRTYFLAGS_ALL);
    if (!reading->displacementRead || reading->displaces || reading->materialDirty != dataDirty ||
        reading->materialHDirty != heldDirty) {
      reading->displaces = MaterialHasDisplacement(material, document);
      reading->displacementRead = true;
      // These counts were taken before the question was asked. Should the question itself raise
      // one, the next scan sees a difference and asks again instead of trusting an old answer.
      reading->materialDirty = dataDirty;
      reading->materialHDirty = heldDirty;
    }
    if (reading->displaces) displacement->push_back(material);
  }
}

// Collects the materials as BuildMaterialAssignment met them, up to the object where it stopped,
// so that the result can be compared with the record. Suppose the mesh and its parent P have none
// and the grandparent has M: the record holds M and lastObject is the grandparent. If P now gets
// X, the walk collects X, M, and the lists differ.
void AbstractGeometryTranslator::CollectAssignedMaterials(std::vector<BaseList2D*>& unrestricted,
                                                          std::vector<BaseList2D*>& restricted,
                                                          std::vector<BaseList2D*>* displacement,
                                                          BaseObject* lastObject) {
  if (!lastObject) return;
  BaseObject* geometry = GetGeometryObject();
  BaseObject* deformed = GetDeformedPolygonObject();
  BaseObject* poly = deformed ? deformed : geometry;
  if (!poly) return;
  auto found = [&] { return !unrestricted.empty() || !restricted.empty(); };
  CollectObjectMaterials(poly, unrestricted, restricted, displacement);
  // The assignment came from the shape itself. If its materials are gone, the walk goes on to the
  // parents, so that what the shape would now inherit is found.
  if (lastObject == geometry || lastObject == poly) {
    if (found()) return;
    if (geometry != poly) {
      CollectObjectMaterials(geometry, unrestricted, restricted, displacement);
      if (lastObject == geometry && found()) return;
    }
  } else if (geometry != poly) {
    CollectObjectMaterials(geometry, unrestricted, restricted, displacement);
  }
  for (BaseObject* parent = geometry ? GetParentObject(geometry) : nullptr; parent; parent = GetParentObject(parent)) {
    CollectObjectMaterials(parent, unrestricted, restricted, displacement);
    // Stops at the recorded object only if something was found by then; otherwise it climbs to the
    // top, because a material may since have been assigned higher up.
    if (parent == lastObject && found()) return;
  }
}

// ---- Export ----

void AbstractGeometryTranslator::SetShader() {
  static const OtString kShader(ParamNames::kShader);
  if (OtNode* node = GetNode()) OxNodeSetPtr(node, kShader, AssignDefaultShader());
}

void AbstractGeometryTranslator::ExportShading() {
  static const OtString kShader(ParamNames::kShader);
  OtNode* node = GetNode();
  if (!node) return;
  RenderContext* context = GetRenderContext();
  if (context && context->IsSceneUpdate() && (GetUpdateFlags() & kGeometryDirtyMainShading))
    OxNodeSetPtr(node, kShader, nullptr);
  const MaterialAssignment& record = _materialAssignment;
  const size_t count = record.selections.size();
  AbstractTranslator* main = record.shader;
  if (!main && count == 0) {
    SetShader();
  } else if (count == 0) {
    OtNode* shader = main->GetNode();
    OxNodeSetPtr(node, kShader, shader ? shader : AssignDefaultShader());
  } else {
    // Slot 0 is the main shader and slot i + 1 belongs to selection i. Two selections, of which
    // only the second has a shader S, give main, main, S. A translator without a node is treated
    // like a missing one.
    OtArray* shaders = OxArrayAllocate(static_cast<uint32_t>(count + 1), 1, OX_TYPE_NODE);
    OtNode* mainNode = main ? main->GetNode() : nullptr;
    if (!mainNode) mainNode = AssignDefaultShader();
    OxArraySetPtr(shaders, 0, mainNode);
    for (size_t i = 0; i < count; ++i) {
      AbstractTranslator* shader = record.selections[i].shader;
      OtNode* entry = shader ? shader->GetNode() : nullptr;
      OxArraySetPtr(shaders, static_cast<uint32_t>(i + 1), entry ? entry : mainNode);
    }
    OxNodeSetArray(node, kShader, shaders);
  }
  if (OxNodeIs(node, EntryNames::kPolymesh)) ExportDisplacement(record);
  // The wrappers of the previous export go only now, after "shader" has been written anew and no
  // longer names their nodes. ApplyTagShaders must come last, since it reads the parameter just
  // written and wraps what it finds there.
  DestroyTagShaderTranslators();
  if (NeedsAovShaders()) ApplyTagShaders();
}

void AbstractGeometryTranslator::ExportDisplacement(const MaterialAssignment& record) {
  static const OtString kDisplacement("disp_map");
  OtNode* node = GetNode();
  if (!node) return;
  // Cleared first, so that a displacement from an earlier export does not remain when none is set
  // below.
  OxNodeSetPtr(node, kDisplacement, nullptr);
  RenderContext* context = GetRenderContext();
  auto remember = [&](OtNode* displacement) {
    if (displacement && context) context->GetDisplacementShaders().insert(displacement);
  };
  auto nodeOf = [](AbstractTranslator* translator) { return translator ? translator->GetNode() : nullptr; };
  const size_t count = record.selections.size();
  if (((count == 0 && record.shader) || (count == 1 && !record.shader)) && record.displacement) {
    OtNode* displacement = nodeOf(record.displacement);
    OxNodeSetPtr(node, kDisplacement, displacement);
    remember(displacement);
    return;
  }
  // The slots run parallel to the "shader" array. A selection with its own displacement uses that;
  // one without a shader follows the main displacement, as it follows the main shader; one with a
  // shader but no displacement does not take over the main one. With main D0 and the selections x
  // (shader and D1) and y (nothing), the array is D0, D1, D0.
  OtArray* displacements = OxArrayAllocate(static_cast<uint32_t>(count + 1), 1, OX_TYPE_NODE);
  bool any = false;
  auto set = [&](size_t index, OtNode* displacement) {
    OxArraySetPtr(displacements, static_cast<uint32_t>(index), displacement);
    remember(displacement);
    any = any || displacement;
  };
  OtNode* mainDisplacement = nodeOf(record.displacement);
  set(0, mainDisplacement);
  for (size_t i = 0; i < count; ++i) {
    const SelectionShading& entry = record.selections[i];
    if (entry.displacement)
      set(i + 1, nodeOf(entry.displacement));
    else if (!entry.shader)
      set(i + 1, mainDisplacement);
  }
  // The array passes to the node only if a slot received a real node. Otherwise it is still held
  // here and has to be destroyed.
  if (any)
    OxNodeSetArray(node, kDisplacement, displacements);
  else
    OxArrayDestroy(displacements);
}

// ---- Dirty tests ----

Int32 AbstractGeometryTranslator::ComputeShadingDirtyFlags(Int32 dirty) {
  const MaterialAssignment& record = _materialAssignment;
  // With anyBit false, only the kDirtySelection bit of the translator counts; with true, any
  // change does. A pending rebuild counts in both cases, and a null translator never does.
  auto changed = [](AbstractTranslator* t, bool anyBit) {
    return t && (t->NeedsRebuild() || (anyBit ? t->IsDirty() : t->IsDirtyFor(kDirtySelection)));
  };
  if (changed(record.shader, false)) dirty |= kGeometryDirtyMainShading;
  for (const SelectionShading& entry : record.selections)
    if (changed(entry.shader, false)) dirty |= kGeometryDirtySelectionShading;
  const char* entry = GetNodeEntryName();
  const bool isPolymesh = entry && std::strcmp(entry, EntryNames::kPolymesh) == 0;
  std::vector<BaseList2D*>& unrestricted = _collectedMaterials.unrestricted;
  std::vector<BaseList2D*>& restricted = _collectedMaterials.restricted;
  std::vector<BaseList2D*>& displacement = _collectedMaterials.displacement;
  unrestricted.clear();
  restricted.clear();
  displacement.clear();
  // Back to the first slot, because the walk below visits the tags from the start; without this a
  // second test in the same scan would compare each tag with a slot further on.
  _tagReadingAt = 0;
  CollectAssignedMaterials(unrestricted, restricted, isPolymesh ? &displacement : nullptr, record.sourceObject);
  // The lists are compared as pointers in order, so exchanging two texture tags counts as a change
  // just like assigning another material.
  if (unrestricted != record.unrestrictedMaterials) dirty |= kGeometryDirtyMainShading;
  if (restricted != record.restrictedMaterials) dirty |= kGeometryDirtySelectionShading;
  if (isPolymesh && displacement != record.displacementMaterials) dirty |= kGeometryDirtySelectionShading;
  RenderContext* context = GetRenderContext();
  // A displacing material is asked for any change, not just the selection bit as for the shaders
  // above. There is no flag of its own for displacement here; it shares the one for selection
  // shading.
  if (isPolymesh && context)
    for (BaseList2D* material : record.displacementMaterials)
      if (changed(context->FindTranslator(material), true)) dirty |= kGeometryDirtySelectionShading;
  BaseObject* geometry = GetGeometryObject();
  if (context && geometry) {
    for (BaseLink* link : context->GetKeptLinks()) {
      BaseList2D* kept = link ? link->ForceGetLink() : nullptr;
      if (!kept || kept->GetType() != kOstrelObjectMaskTagId) continue;
      BaseObject* owner = static_cast<BaseTag*>(kept)->GetObject();
      // Mask tags are inherited, so one on any ancestor concerns this shape as much as one on the
      // shape itself.
      if (owner && IsSameOrChildOf(geometry, owner)) dirty |= kGeometryDirtySelectionShading;
    }
  }
  for (const auto& wrapper : _tagShaderTranslators)
    if (changed(wrapper.get(), true)) dirty |= kGeometryDirtySelectionShading;
  return dirty;
}

// ---- Tag shaders: custom-AOV and object-mask tags wrap the shape's shaders ----

void AbstractGeometryTranslator::CollectShaderTags(BaseObject* object, std::vector<BaseTag*>& tags) {
  if (!object) return;
  for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext())
    if (tag->GetType() == kOstrelCustomAovTagId || tag->GetType() == kOstrelObjectMaskTagId) tags.push_back(tag);
}

void AbstractGeometryTranslator::CollectInheritedShaderTags(std::vector<BaseTag*>& tags) {
  BaseObject* geometry = GetGeometryObject();
  // The shape's own tags come first, then those of each parent going up. WrapWithTagShaders wraps
  // in this order: with T1 on the object and T2 on its parent, the result is T2 around T1 around
  // the shader.
  CollectShaderTags(geometry, tags);
  for (BaseObject* parent = geometry ? GetParentObject(geometry) : nullptr; parent; parent = GetParentObject(parent))
    CollectShaderTags(parent, tags);
}

OtNode* AbstractGeometryTranslator::WrapWithTagShaders(const std::vector<BaseTag*>& tags, OtNode* shader) {
  // A clip geometry shader must stay the node that the shape refers to directly, so it is returned
  // without any wrapper.
  if (shader && OxNodeIs(shader, EntryNames::kClipGeo)) return shader;
  for (BaseTag* tag : tags) {
    std::unique_ptr<OstrelCustomAOVTagTranslator> wrapper;
    if (tag->GetType() == kOstrelCustomAovTagId)
      wrapper = std::make_unique<OstrelCustomAOVTagTranslator>(tag, GetRenderContext());
    else if (tag->GetType() == kOstrelObjectMaskTagId)
      wrapper = std::make_unique<OstrelObjectMaskTagTranslator>(tag, GetRenderContext());
    else
      continue;
    // The wrapper is exported on the spot, at step 0 with one motion key. The input has to be set
    // and the node made before the export, and the snapshot follows it so that later dirty tests
    // compare with what was written.
    wrapper->SetRegistered(false);
    wrapper->SetInputShader(shader);
    wrapper->EnsureNode();
    wrapper->PrepareMotionKeys(1);
    wrapper->Export(0);
    wrapper->StoreDirtySnapshot();
    // The wrapper's node becomes the input of the next tag. The translator is kept in the member
    // list, as ComputeShadingDirtyFlags asks it for changes.
    shader = wrapper->GetNode();
    _tagShaderTranslators.push_back(std::move(wrapper));
  }
  return shader;
}

void AbstractGeometryTranslator::ApplyTagShaders() {
  static const OtString kShader(ParamNames::kShader);
  OtNode* node = GetNode();
  if (IsVolume() || !node) return;
  DestroyTagShaderTranslators();
  std::vector<BaseTag*> tags;
  CollectInheritedShaderTags(tags);
  if (tags.empty()) return;
  // ExportShading writes either an array or a single pointer, so the array is tried first and the
  // pointer is read only if there is none or it is empty.
  const OtArray* shaders = OxNodeGetArray(node, kShader);
  if (shaders && OxArrayGetNumElements(shaders) > 0) {
    const uint32_t count = OxArrayGetNumElements(shaders);
    OtArray* wrapped = OxArrayAllocate(count, 1, OX_TYPE_NODE);
    // Each slot gets its own chain of wrappers, also where slots share a shader: three slots and
    // two tags make six, apart from clip geometry and empty slots.
    for (uint32_t i = 0; i < count; ++i) {
      auto* entry = static_cast<OtNode*>(OxArrayGetPtr(shaders, i));
      OxArraySetPtr(wrapped, i, entry ? WrapWithTagShaders(tags, entry) : nullptr);
    }
    OxNodeSetArray(node, kShader, wrapped);
    return;
  }
  if (auto* single = static_cast<OtNode*>(OxNodeGetPtr(node, kShader)))
    OxNodeSetPtr(node, kShader, WrapWithTagShaders(tags, single));
}

void AbstractGeometryTranslator::DestroyTagShaderTranslators() {
  RenderContext* context = GetRenderContext();
  const bool update = context && context->IsSceneUpdate();
  // During a scene update the wrapper's node is disconnected before its translator is destroyed;
  // outside an update the translators are simply released. Calling this with no wrappers does
  // nothing, so the repeated call in ApplyTagShaders is harmless.
  for (auto& wrapper : _tagShaderTranslators)
    if (wrapper && update) wrapper->DisconnectNode();
  _tagShaderTranslators.clear();
}
