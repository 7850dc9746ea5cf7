/*
 * Keeps a mesh light's settings on a tag and connects them to the renderer's parameter entries.
 * Init and GetDDescription take defaults and interface from those entries, while reads and writes
 * of ids with a second level go through the shared translator util. Message reacts to edits, the
 * filter command and material marking. Two settings are derived: the temperature colour follows
 * the kelvin value, and the colour's shader link is gathered again when one of its companions
 * changes.
 */
#include "plugin/tag/OstrelMeshLightTag.h"

#include <memory>
#include <optional>

#include "c4d_baselist.h"
#include "c4d_basetag.h"
#include "c4d_description.h"
#include "plugin/objects/LightFilterMenu.h"
#include "plugin/objects/OstrelLight.h"
#include "plugin/datatypes/ShaderLinks.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/translators/lights/OstrelMeshLightTagTranslatorUtil.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/documents/LightSettingEnabling.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/colour/ColorTemperature.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/HostElementIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/documents/LightSettingIds.h"

namespace {


// Lets unique_ptr give the description back through Description::Free, the counterpart of Alloc,
// on every way out.
struct DescriptionDeleter {
  void operator()(Description* description) const { Description::Free(description); }
};

// An empty id gives 0, so callers can compare the result without checking the depth first.
Int32 FirstLevel(const DescID& id) { return id.GetDepth() > 0 ? id[0].id : 0; }

void RebuildColorLink(BaseTag* tag) {
  GatherShaderLinkCompanions(tag, ParamIds::kMeshLightColor, EntryNames::kMeshLight, ParamNames::kColor, SHADERLINK_VALUE_COLOR);
}

// Also runs after an edit of the colour itself, which is then overwritten by the colour of the
// kelvin value.
void StoreTemperatureColor(BaseTag* tag) {
  BaseContainer* bc = tag->GetDataInstance();
  // Init stores the temperature as an integer, so the integer reading serves as the fallback for
  // the float one.
  const Float kelvin = bc->GetFloat(LIGHT_TEMPERATURE, bc->GetInt32(LIGHT_TEMPERATURE));
  SetColorInDocumentProfile(*bc, LIGHT_TEMPERATURE_COLOR, Vector(TemperatureToRGB(Float32(kelvin))), true,
                            tag->GetDocument());
}

// Sets the mark bit on the light filters and on the materials linked from the container, so the
// host counts them as used.
void MarkUsedMaterials(BaseTag* tag) {
  const BaseContainer* bc = tag->GetDataInstance();
  BaseDocument* doc = tag->GetDocument();
  if (const auto* filters =
          static_cast<const InExcludeData*>(bc->GetCustomDataType(LIGHT_FILTERS, CUSTOMDATATYPE_INEXCLUDE_LIST)))
    for (Int32 i = 0; i < filters->GetObjectCount(); ++i)
      if (BaseList2D* element = filters->ObjectFromIndex(doc, i)) element->SetBit(BIT_MATMARK);
  NodeSet materials;
  CollectLinkedMaterials(*bc, doc, materials);
  for (BaseList2D* material : materials) material->SetBit(BIT_MATMARK);
}

}  // namespace

Bool OstrelMeshLightTag::Init(GeListNode* node, Bool) {
  auto* tag = static_cast<BaseTag*>(node);
  tag->SetName(String("Ostrel Mesh Light"));
  OstrelMeshLightTagTranslatorUtil* util = SharedMeshLightTagTranslatorUtil();
  // The renderer defaults go in first; the explicit values below are written afterwards and win
  // where both touch the same id.
  util->SetObjectDefaults(tag, EntryNames::kMeshLight);
  util->SetObjectDefaults(tag, EntryNames::kColorCorrect);
  BaseContainer* bc = tag->GetDataInstance();
  bc->SetBool(LIGHT_MESH_EMIT, false);
  bc->SetBool(LIGHT_MESH_OVERRIDE, false);
  bc->SetFloat(LIGHT_MESH_INTENSITY, 1.0);
  bc->SetFloat(LIGHT_MESH_EXPOSURE, 0.0);
  bc->SetString(LIGHT_GROUP, String());
  bc->SetInt32(LIGHT_LINK_MODE, 1);
  bc->SetBool(LIGHT_USE_TEMPERATURE, false);
  bc->SetInt32(LIGHT_TEMPERATURE, kDefaultLightTemperature);
  SetColorInDocumentProfile(*bc, LIGHT_TEMPERATURE_COLOR, kDefaultLightTemperatureColor, true, tag->GetDocument());
  bc->SetBool(LIGHT_TEMPERATURE_MULTIPLY, false);
  bc->SetString(LIGHT_ATTRIBUTES, String());
  return true;
}

Bool OstrelMeshLightTag::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  auto* tag = static_cast<BaseTag*>(node);
  BaseContainer* bc = tag->GetDataInstance();
  // In these older files mode 0 with a missing or empty link list becomes 1, the value Init gives
  // a new tag. A list with entries keeps mode 0.
  if (level <= 1000002 && bc->GetInt32(LIGHT_LINK_MODE) == 0) {
    const auto* links =
        static_cast<const InExcludeData*>(bc->GetCustomDataType(LIGHT_LINKS, CUSTOMDATATYPE_INEXCLUDE_LIST));
    if (!links || links->GetObjectCount() == 0) bc->SetInt32(LIGHT_LINK_MODE, 1);
  }
  // The level checks are independent, so an old file passes through several: level 1000050 runs
  // this step and the next, level 1000120 only the next.
  if (level <= 1000107) RebuildColorLink(tag);
  if (level <= 1000151) ShaderLinkSetAutoColorSpace(tag, ParamIds::kMeshLightColor);
  return TagData::Read(node, hf, level);
}

Bool OstrelMeshLightTag::GetDDescription(const GeListNode* node, Description* description,
                                         DESCFLAGS_DESC& flags) const {
  const auto* tag = static_cast<const BaseTag*>(node);
  std::unique_ptr<Description, DescriptionDeleter> scratch(Description::Alloc());
  // The resource is loaded into the scratch description, and the util receives it together with
  // the host's own. A failed load returns false before the host's description is touched.
  if (!description || !scratch || !scratch->LoadDescription(String("ostrel_mesh_light_tag"))) return false;
  // No count is passed along, so the closing nullptr marks the end of the list.
  const char* names[] = {EntryNames::kMeshLight, EntryNames::kColorCorrect, nullptr};
  SharedMeshLightTagTranslatorUtil()->BuildEntriesDescription(tag->GetObject(), scratch.get(), description, names);
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return TagData::GetDDescription(node, description, flags);
}

Bool OstrelMeshLightTag::GetDParameter(const GeListNode* node, const DescID& id, GeData& data,
                                       DESCFLAGS_GET& flags) const {
  if (id.GetDepth() > 1 && id[1].id > 0) {
    // The util reports through an Int32, so the flags are copied out and back; without the copy
    // back the host would not see that the value was answered.
    Int32 answered = flags;
    SharedTranslatorUtil()->GetDParameter(static_cast<BaseList2D*>(const_cast<GeListNode*>(node)), id, data, answered,
                                          EntryNames::kMeshLight);
    flags = DESCFLAGS_GET(answered);
  }
  return true;
}

Bool OstrelMeshLightTag::SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) {
  // Mirrors GetDParameter and needs the same condition, so that an id is written and read through
  // the same util.
  if (id.GetDepth() > 1 && id[1].id > 0) {
    Int32 answered = flags;
    SharedTranslatorUtil()->SetDParameter(static_cast<BaseList2D*>(node), id, data, answered, EntryNames::kMeshLight);
    flags = DESCFLAGS_SET(answered);
  }
  return true;
}

Bool OstrelMeshLightTag::GetDEnabling(const GeListNode* node, const DescID& id, const GeData&, DESCFLAGS_ENABLE,
                                      const BaseContainer*) const {
  const BaseContainer* bc = static_cast<const BaseList2D*>(node)->GetDataInstance();
  const Int32 param = FirstLevel(id);
  // This tests whether the shared rules know the parameter, not whether it is enabled: a contained
  // false also returns here. Only unknown parameters reach the colour check, and the rest are
  // enabled.
  if (const std::optional<bool> enabled = SharedLightSettingEnabled(*bc, param)) return *enabled;
  if (param == ParamIds::kMeshLightColor) return IsLightColorEnabled(*bc);
  return true;
}

Bool OstrelMeshLightTag::Message(GeListNode* node, Int32 type, void* data) {
  auto* tag = static_cast<BaseTag*>(node);
  switch (type) {
    case MSG_DESCRIPTION_POSTSETPARAMETER: {
      const DescID* id = data ? static_cast<DescriptionPostSetValue*>(data)->descid : nullptr;
      if (!id) return true;
      const Int32 param = FirstLevel(*id);
      // A changed group name can leave the old group without lights, hence the clean-up command.
      if (param == LIGHT_GROUP)
        CallCommand(kRemoveUnusedLightGroupsCommandId);
      else if (param == LIGHT_TEMPERATURE || param == LIGHT_TEMPERATURE_COLOR)
        StoreTemperatureColor(tag);
      else if (GetShaderLinkCompanionIds(EntryNames::kMeshLight, ParamNames::kColor).Contains(param))
        RebuildColorLink(tag);
      break;
    }
    case MSG_DESCRIPTION_COMMAND:
      if (data && FirstLevel(static_cast<DescriptionCommand*>(data)->_descId) == LIGHT_ADD_FILTER)
        ShowLightFilterMenu(tag, LIGHT_FILTERS);
      break;
    case MSG_MARK_MATERIALS:
      if (!data) MarkUsedMaterials(tag);
      break;
    default:
      break;
  }
  // Messages handled above still go on to the base class, apart from a parameter edit that carries
  // no id.
  return TagData::Message(node, type, data);
}

EXECUTIONRESULT OstrelMeshLightTag::Execute(BaseTag*, BaseDocument*, BaseObject*, BaseThread*, Int32, EXECUTIONFLAGS) {
  return EXECUTIONRESULT_OK;
}
