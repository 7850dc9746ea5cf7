/*
 * Holds the settings of a sky object that acts as either a dome light or a physical sky, and keeps
 * its colour consistent. The colour exists as a plain value, as companion parameters for type,
 * shader and material, and as a shader-link record in a sub-container. Init sets the starting
 * values, and Read upgrades settings from older files step by step. GetVirtualObjects returns no
 * geometry but watches the texture tags, writing their material into the colour record.
 * GetDEnabling then locks the colour while such a material is in charge.
 */
#include "plugin/objects/OstrelSky.h"

#include <memory>
#include <string>

#include "c4d_baselist.h"
#include "c4d_description.h"
#include "plugin/objects/LightFilterMenu.h"
#include "plugin/objects/OstrelLight.h"
#include "plugin/datatypes/ShaderLinks.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/documents/LightSettingEnabling.h"
#include "plugin/util/ids/HostElementIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/VisibilitySwitchIds.h"

namespace {

// The closing null marks the end of the list, which is passed on without a count.
constexpr const char* kSkyEntries[] = {EntryNames::kPhysicalSky, EntryNames::kSkydomeLight, EntryNames::kColorCorrect, nullptr};

// A Description has to go back through the host's Free, so a unique_ptr holding one needs this in
// place of delete.
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};

// Brings the colour record in line with the companion parameters. It is needed after either an
// upgrade or a user edit has written those parameters directly.
void RebuildSkyColorLink(BaseObject* op) {
  GatherShaderLinkCompanions(op, SkyColorId(), EntryNames::kSkydomeLight, ParamNames::kColor, SHADERLINK_VALUE_COLOR);
}

bool IsColorLinkCompanion(Int32 param) {
  return GetShaderLinkCompanionIds(EntryNames::kSkydomeLight, ParamNames::kColor).Contains(param);
}

bool IsColorParam(Int32 param) { return param == SkyColorId() || IsColorLinkCompanion(param); }

// Sets the mark bit on the materials linked from the sky's settings, so that a removal of unused
// materials keeps them.
void MarkUsedMaterials(BaseObject* op) {
  const BaseContainer* bc = op->GetDataInstance();
  BaseDocument* doc = op->GetDocument();
  NodeSet materials;
  CollectLinkedMaterials(*bc, doc, materials);
  for (BaseList2D* material : materials) material->SetBit(BIT_MATMARK);
  // The light-filter list too, as the light marks its own: otherwise removing unused
  // materials would delete the sky's filters.
  if (const auto* filters =
          static_cast<const InExcludeData*>(bc->GetCustomDataType(LIGHT_FILTERS, CUSTOMDATATYPE_INEXCLUDE_LIST)))
    for (Int32 i = 0; i < filters->GetObjectCount(); ++i)
      if (BaseList2D* element = filters->ObjectFromIndex(doc, i)) element->SetBit(BIT_MATMARK);
}

}  // namespace

Int32 SkyColorId() { return ParamIds::kSkydomeLightColor; }

// The entry defaults are written midway; the colour record and camera weight follow them so that
// the values set here win.
Bool OstrelSky::Init(GeListNode* node, Bool isCloneInit) {
  auto* op = static_cast<BaseObject*>(node);
  BaseContainer* bc = op->GetDataInstance();
  bc->SetInt32(SKY_KIND, kSkyKindDome);
  bc->SetString(SKY_ATTRIBUTES, String());
  bc->SetInt32(LIGHT_LINK_MODE, 1);
  bc->SetString(LIGHT_GROUP, String());
  bc->SetBool(LIGHT_SKYDOME_MIRROR, false);
  bc->SetBool(SKY_CAMERA_ENABLED, true);
  TranslatorUtil* util = SharedTranslatorUtil();
  for (const char* entry : {EntryNames::kPhysicalSky, EntryNames::kSkydomeLight, EntryNames::kColorCorrect})
    util->SetObjectDefaults(op, entry);
  // The record may not exist yet. In that case GetVirtualObjects creates one when a material first
  // appears.
  if (BaseContainer* record = GetObjectSubContainer(bc, SkyColorId(), false)) {
    record->SetInt32(SHADERLINK_MODE, SHADERLINK_MODE_TEXTURE);
    record->SetLink(SHADERLINK_SHADER, nullptr);
  }
  bc->SetFloat(ParamIds::kSkydomeLightCamera, 1.0);
  // With -1 as the remembered count, the first evaluation searches the tags instead of relying on
  // the empty tag pointer.
  _lastDirty = -1;
  _textureTag = nullptr;
  _textureMaterial = nullptr;
  return ObjectData::Init(node, isCloneInit);
}

void OstrelSky::Free(GeListNode*) {}

// Each threshold is the last file level that still needs its step, and an old file passes through
// several in order. A file of level 1000101 skips the visibility conversion but gets the colour
// move, the record rebuild and the later steps.
Bool OstrelSky::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  auto* op = static_cast<BaseObject*>(node);
  BaseContainer* bc = op->GetDataInstance();
  const BaseDocument* doc = op->GetDocument();
  const Int32 kind = bc->GetInt32(SKY_KIND);
  // Has to come before the next block, which reads visibility switches.
  if (level <= 1000099) ConvertLegacyVisibilityParams(*bc);
  if (level <= 1000101) {
    // Moves the colour of the older sky entry to the dome light entry: first the plain value, then
    // the type, shader and material companions.
    bc->SetVector(SkyColorId(), bc->GetVector(ParamIds::kSkyColor));
    const ShaderLinkCompanionIds dome = GetShaderLinkCompanionIds(EntryNames::kSkydomeLight, ParamNames::kColor);
    const ShaderLinkCompanionIds legacy = GetShaderLinkCompanionIds(EntryNames::kSky, ParamNames::kColor);
    bc->SetInt32(dome.type, bc->GetInt32(legacy.type));
    bc->SetLink(dome.shader, bc->GetLink(legacy.shader, doc));
    bc->SetLink(dome.material, bc->GetLink(legacy.material, doc));
    // The intensity is carried over only when this old switch is on, from the physical sky's own
    // parameter or from the older sky entry, depending on the kind.
    if (bc->GetBool(SKY_LEGACY_INTENSITY))
      bc->SetFloat(ParamIds::kSkydomeLightIntensity,
                   kind == kSkyKindPhysical ? bc->GetFloat(ParamIds::kPhysicalSkyIntensity) : bc->GetFloat(ParamIds::kSkyIntensity));
    bc->SetInt32(ParamIds::kSkydomeLightFormat, bc->GetInt32(ParamIds::kSkyFormat));
    // Former on/off switches become weights: on gives 1.0 and off gives 0.0.
    bc->SetFloat(ParamIds::kSkydomeLightCamera, bc->GetBool(VisibilitySwitchIds::kPrimary) ? 1.0 : 0.0);
    bc->SetFloat(ParamIds::kSkydomeLightSpecular, bc->GetBool(VisibilitySwitchIds::kSpecularReflect) ? 1.0 : 0.0);
    bc->SetFloat(ParamIds::kSkydomeLightTransmission, bc->GetBool(VisibilitySwitchIds::kSpecularTransmit) ? 1.0 : 0.0);
    // A sky whose old light switch was off stops lighting the scene through these five weights.
    // The camera and transmission weights keep the values set above, so it can still be seen
    // directly.
    if (!bc->GetBool(SKY_LEGACY_ENABLED))
      for (Int32 id : {ParamIds::kSkydomeLightDiffuse, ParamIds::kSkydomeLightSpecular, ParamIds::kSkydomeLightIndirect,
                       ParamIds::kSkydomeLightSss, ParamIds::kSkydomeLightVolume})
        bc->SetFloat(id, 0.0);
  }
  // Must follow the block above, which writes the companions the record is rebuilt from; in the
  // other order the record would keep the earlier values.
  if (level <= 1000107) RebuildSkyColorLink(op);
  // The file's level is kept as a mark on skies from this period. Physical skies do not get it.
  if (level <= LIGHT_LAST_UNROTATED_LEVEL && kind != kSkyKindPhysical) bc->SetInt32(LIGHT_UNROTATED_LEVEL, level);
  if (level <= 1000151) ShaderLinkSetAutoColorSpace(op, SkyColorId());
  // Older files get the switch turned on, which leaves their camera weight editable in
  // GetDEnabling.
  if (level <= 1000164) bc->SetBool(SKY_CAMERA_ENABLED, true);
  return ObjectData::Read(node, hf, level);
}

// Loads the sky's own resource into a scratch description, from which the translator builds the
// entries into the host's one. The scratch copy is freed on every way out. After that, the group
// belonging to the other sky kind is hidden.
Bool OstrelSky::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  auto* op = static_cast<BaseObject*>(const_cast<GeListNode*>(node));
  std::unique_ptr<Description, DescriptionDeleter> scratch(Description::Alloc());
  if (!description || !scratch->LoadDescription(String("ostrel_sky"))) return false;
  SharedTranslatorUtil()->BuildEntriesDescription(op, scratch.get(), description, kSkyEntries);
  const Int32 kind = op->GetDataInstance()->GetInt32(SKY_KIND);
  if (BaseContainer* item = description->GetParameterI(DescID(SKY_PHYSICAL_GROUP)))
    item->SetBool(DESC_HIDE, kind != kSkyKindPhysical);
  if (BaseContainer* item = description->GetParameterI(DescID(SKY_DOME_GROUP)))
    item->SetBool(DESC_HIDE, kind != kSkyKindDome);
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return ObjectData::GetDDescription(node, description, flags);
}

Bool OstrelSky::GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const {
  // Only ids that reach into a part of a parameter, with a positive second level, go to the
  // translator. For plain ids the flags stay untouched, which leaves the access to the host.
  if (id.GetDepth() > 1 && id[1].id > 0) {
    Int32 answered = flags;
    SharedTranslatorUtil()->GetDParameter(static_cast<BaseList2D*>(const_cast<GeListNode*>(node)), id, data, answered,
                                          EntryNames::kSkydomeLight);
    flags = DESCFLAGS_GET(answered);
  }
  return true;
}

Bool OstrelSky::SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) {
  if (id.GetDepth() > 1 && id[1].id > 0) {
    // The translator reports through an integer reference, so the flags pass through a local copy
    // and are converted back.
    Int32 answered = flags;
    SharedTranslatorUtil()->SetDParameter(static_cast<BaseList2D*>(node), id, data, answered, EntryNames::kSkydomeLight);
    flags = DESCFLAGS_SET(answered);
  }
  return true;
}

Bool OstrelSky::GetDEnabling(const GeListNode* node, const DescID& id, const GeData&, DESCFLAGS_ENABLE,
                             const BaseContainer*) const {
  const BaseContainer* bc = static_cast<const BaseList2D*>(node)->GetDataInstance();
  // An empty id becomes 0, which matches none of the special cases meant below.
  const Int32 param = id.GetDepth() > 0 ? id[0].id : 0;
  const Int32 kind = bc->GetInt32(SKY_KIND);
  if (param == SKY_COLOR_CORRECT_GROUP) return bc->GetBool(LIGHT_COLOR_CORRECT) && kind == kSkyKindDome;
  // Colour correction can be edited only on a dome, and only while its switch is on.
  if (IsLightColorCorrectParam(param)) return bc->GetBool(LIGHT_COLOR_CORRECT) && kind == kSkyKindDome;
  // A dome with "aov_indirect" on belongs to the group "default", whatever its group name says.
  if (param == LIGHT_GROUP) return !bc->GetBool(ParamIds::kSkydomeLightAovIndirect);
  // While a texture tag supplies the material, GetVirtualObjects controls the colour link, so
  // manual edits are locked. A physical sky does not use this colour either.
  if (IsColorParam(param)) return !_textureMaterial && kind != kSkyKindPhysical;
  if (param == ParamIds::kSkydomeLightCamera) return bc->GetBool(SKY_CAMERA_ENABLED);
  return true;
}

Bool OstrelSky::Message(GeListNode* node, Int32 type, void* data) {
  auto* op = static_cast<BaseObject*>(node);
  switch (type) {
    case MSG_DESCRIPTION_POSTSETPARAMETER: {
      const DescID* id = data ? static_cast<DescriptionPostSetValue*>(data)->descid : nullptr;
      if (!id) return true;
      const Int32 param = id->GetDepth() > 0 ? (*id)[0].id : 0;
      // Renaming the group can leave the previous one without members, so the clean-up command
      // runs straight away. An edit to a colour companion instead updates the record.
      if (param == LIGHT_GROUP)
        CallCommand(kRemoveUnusedLightGroupsCommandId);
      else if (IsColorLinkCompanion(param))
        RebuildSkyColorLink(op);
      break;
    }
    case MSG_MARK_MATERIALS:
      // Marking is done only when the message carries no data.
      if (!data) MarkUsedMaterials(op);
      break;
    case MSG_DESCRIPTION_COMMAND:
      if (data && static_cast<DescriptionCommand*>(data)->_descId[0].id == LIGHT_ADD_FILTER)
        ShowLightFilterMenu(op, LIGHT_FILTERS);
      break;
    default:
      break;
  }
  return ObjectData::Message(node, type, data);
}

DRAWRESULT OstrelSky::Draw(BaseObject*, DRAWPASS, BaseDraw*, BaseDrawHelp*) { return DRAWRESULT_SKIP; }

// Serves as the evaluation hook that follows the sky's texture tags; the returned null means there
// is no generated object.
BaseObject* OstrelSky::GetVirtualObjects(BaseObject* op, const HierarchyHelp*) {
  const Int32 dirty = static_cast<Int32>(op->GetDirty(DIRTYFLAGS_CACHE));
  BaseTag* tag = nullptr;
  BaseMaterial* material = nullptr;
  // An unchanged dirty count lets the remembered tag be used without a search. Its material is
  // still asked for again, since the tag may have been given another one.
  if (dirty == _lastDirty) {
    tag = _textureTag;
    material = tag ? static_cast<TextureTag*>(tag)->GetMaterial() : nullptr;
  } else {
    // The loop does not stop at the first hit, so the last texture tag with a material wins. With
    // tags A (material), B (none) and C (material), C is used.
    for (BaseTag* candidate = op->GetFirstTag(); candidate; candidate = candidate->GetNext())
      if (candidate->GetType() == Ttexture)
        if (BaseMaterial* tagMaterial = static_cast<TextureTag*>(candidate)->GetMaterial()) {
          tag = candidate;
          material = tagMaterial;
        }
  }
  // Writing only on a change leaves the user's own link mode alone on a sky that never had a tag
  // material. When the material goes away, the mode returns to texture and the material link is
  // cleared.
  if (material != _textureMaterial) {
    BaseContainer* bc = op->GetDataInstance();
    const Int32 mode = material ? SHADERLINK_MODE_MATERIAL : SHADERLINK_MODE_TEXTURE;
    if (BaseContainer* record = GetObjectSubContainer(bc, SkyColorId(), false)) {
      record->SetInt32(SHADERLINK_MODE, mode);
      record->SetLink(SHADERLINK_MATERIAL, material);
    } else {
      // A new record keeps the plain colour as its constant: the plain value mirrors it, and a
      // record without one turned the user's colour black.
      BaseContainer fresh;
      fresh.SetInt32(SHADERLINK_MODE, mode);
      fresh.SetVector(SHADERLINK_VALUE, bc->GetVector(SkyColorId()));
      if (material) fresh.SetLink(SHADERLINK_MATERIAL, material);
      // The parent container has to exist first, as the next line uses its instance without a
      // check.
      if (!bc->GetContainerInstance(kObjectRecordsId)) bc->SetContainer(kObjectRecordsId, BaseContainer());
      bc->GetContainerInstance(kObjectRecordsId)->SetContainer(SkyColorId(), fresh);
      bc->SetVector(SkyColorId(), fresh.GetVector(SHADERLINK_VALUE));
    }
  }
  // Remembered for the next evaluation; GetDEnabling also reads the material to decide whether the
  // colour is locked.
  _lastDirty = dirty;
  _textureTag = tag;
  _textureMaterial = material;
  return nullptr;
}
