/*
 * Implements the light object, which can act as any of the renderer's light types: its container
 * keeps the parameters of them all, and a type parameter selects the active one. Ids are hashes of
 * "entry.parameter", so a setting is found by first turning the type into its entry name. Defaults
 * are written once, and Read brings older documents up to date. After that, Message keeps derived
 * data in step with edits: the automatic name, the colour of the temperature and the companions of
 * colour links. The functions at the end create lights through the host's command.
 */
#include "plugin/objects/OstrelLight.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "c4d_baselist.h"
#include "c4d_filerequest.h"
#include "c4d_projectsave.h"
#include "plugin/objects/AutomaticNames.h"
#include "plugin/objects/LightFilterMenu.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/datatypes/ShaderLinks.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxLights.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/documents/LightSettingEnabling.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/colour/ColorTemperature.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/host/HostTexts.h"
#include "plugin/util/documents/NodeParameters.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/HostElementIds.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/documents/LightSettingIds.h"

namespace {



// False for the portal and for a type that is not in the light table, whose entry name comes back
// empty.
bool HasOwnColor(Int32 type) { return type != EntryIds::kLightPortal && LightEntryName(type)[0] != '\0'; }

Int32 Id(const std::string& name) { return ParamIdHash(name); }

const BaseContainer* Data(const GeListNode* node) { return static_cast<const BaseList2D*>(node)->GetDataInstance(); }

void StoreTemperatureColor(BaseObject* op) {
  BaseContainer* bc = op->GetDataInstance();
  // The temperature may be stored as an integer, as InitDefaults writes it, or as a float. The
  // integer reading serves as the fallback of the float reading, so both kinds give a value.
  const Vector32 color = TemperatureToRGB(static_cast<Float32>(bc->GetFloat(LIGHT_TEMPERATURE, bc->GetInt32(LIGHT_TEMPERATURE))));
  SetColorInDocumentProfile(*bc, LIGHT_TEMPERATURE_COLOR, Vector(color), true, op->GetDocument());
}

void RebuildColorLink(BaseObject* op, Int32 type) {
  const char* entry = LightEntryName(type);
  GatherShaderLinkCompanions(op, LightParamId(type, ParamNames::kColor), entry, ParamNames::kColor, SHADERLINK_VALUE_COLOR);
}

// Renaming on a type change: the name is automatic when it is "Ostrel " and another
// entry's name, followed by the end, a blank, a full stop or a digit (letter case counts).
bool HasAutomaticLightName(const BaseObject* op, Int32 newType) {
  // The name and each candidate are cut to the same 255 bytes, so an overlong name can still
  // match.
  const std::string name = StringToStdString(op->GetName()).substr(0, 255);
  bool automatic = false;
  C4DOxLights::GetInstance(true)->ForEach([&](const NodeEntryInfo* info) {
    // The new type's own entry is passed over: a light that already bears that name needs no
    // renaming. After the first match the remaining entries are skipped as well.
    if (automatic || info->id == newType) return;
    const std::string candidate = ("Ostrel " + info->name).substr(0, 255);
    if (!StartsWith(name.c_str(), candidate.c_str(), true)) return;
    const char next = name.size() > candidate.size() ? name[candidate.size()] : '\0';
    // The character after the match separates a numbered copy from a longer word. With an entry
    // called "quad_light", the names "Ostrel quad_light" and "Ostrel quad_light.1" are automatic,
    // while "Ostrel quad_lights" is not.
    automatic = next == '\0' || next == ' ' || next == '.' || (next >= '0' && next <= '9');
  });
  // The portal is tested apart from the registry entries and by its beginning alone, so any text
  // may follow it.
  return automatic || StartsWith(name.c_str(), "Ostrel light_portal", true);
}

void CollectPhotometricFile(BaseObject* op, FileListRequest* request) {
  BaseContainer* bc = op->GetDataInstance();
  const Int32 fileId = LightParamId(EntryIds::kPhotometricLight, ParamNames::kFilename);
  const Filename file = bc->GetFilename(fileId);
  if (file.GetString().IsEmpty()) return;
  auto resolver = ActivePathResolver::Get(op->GetDocument());
  // The stored text may need resolving against the document, so the resolver's result is what gets
  // handed to the request.
  const std::string resolved = resolver->Resolve(StringToStdString(file.GetString()), PathResolveOptions::Texture());
  SetFilenameParameter(bc, fileId, Filename(String(resolved.c_str())), request, true);
}

void MakePhotometricFileLocal(BaseObject* op) {
  BaseContainer* bc = op->GetDataInstance();
  const Int32 fileId = LightParamId(EntryIds::kPhotometricLight, ParamNames::kFilename);
  const Filename file = bc->GetFilename(fileId);
  // A bare file name has no folder to strip and returns here, as does an empty one.
  if (file.GetString().IsEmpty() || file.GetDirectory().GetString().IsEmpty()) return;
  const Filename local = AssetPathToFilename(file.GetString());
  // An asset reference that resolves to no file stays as it is: an empty name lost it.
  if (!local.IsEmpty()) bc->SetFilename(fileId, local);
}

void MarkUsedMaterials(BaseObject* op) {
  const BaseContainer* bc = op->GetDataInstance();
  BaseDocument* doc = op->GetDocument();
  // The filter list may be missing from the container; the materials below are marked in either
  // case.
  if (const auto* filters =
          static_cast<const InExcludeData*>(bc->GetCustomDataType(LIGHT_FILTERS, CUSTOMDATATYPE_INEXCLUDE_LIST)))
    for (Int32 i = 0; i < filters->GetObjectCount(); ++i)
      if (BaseList2D* element = filters->ObjectFromIndex(doc, i)) element->SetBit(BIT_MATMARK);
  // A set is filled first, so a material linked from several parameters is marked once.
  NodeSet materials;
  CollectLinkedMaterials(*bc, doc, materials);
  for (BaseList2D* material : materials) material->SetBit(BIT_MATMARK);
}

}  // namespace

// An unknown type gives an empty string and not null, so callers can look at the first character
// or build a std::string without a check.
const char* LightEntryName(Int32 type) {
  for (const LightEntry& row : kLightEntries)
    if (row.id == type) return row.name;
  return "";
}

Int32 LightParamId(Int32 type, const char* parameter) {
  std::string entry = LightEntryName(type);
  // Types outside the table fall back to the registry's name, so their parameters get ids as well.
  if (entry.empty()) entry = StringToStdString(C4DOxLights::GetInstance(true)->GetEntryName(type));
  return LightParamId(entry.c_str(), parameter);
}

// The entry "a" with the parameter "b" gives the hash of "a.b". The spelling has to match the
// renderer's names exactly, or the id points to another slot.
Int32 LightParamId(const char* entry, const char* parameter) { return Id(std::string(entry) + "." + parameter); }

AbstractOxNodeEntries* OstrelLight::GetNodeEntries() const { return C4DOxLights::GetInstance(true); }

Bool OstrelLight::Init(GeListNode* node, Bool isCloneInit) {
  // These two values live in the instance and not in the container, so they need a start value
  // here. CopyTo passes on the display scale only; a copy keeps the mesh stamp of its own Init.
  _displayScale = 1.0;
  _meshStamp = 0;
  return AbstractOstrelNode::Init(node, isCloneInit);
}

void OstrelLight::InitDefaults(BaseObject* op) const {
  // The mark set on the last line makes any later call return here, so edited values are not
  // reset.
  if (!op || AreDefaultsInitialized(op)) return;
  TranslatorUtil* util = GetTranslatorUtil();
  C4DOxNodeEntries* entries = C4DOxNodeEntries::GetInstance(true);
  // Building comes first, because the defaults of an entry are taken from what was built.
  if (!util->IsAllBuilt()) util->BuildAllEntries(*entries);
  std::vector<std::string> lights;
  entries->ForEach([&](const NodeEntryInfo* info) {
    if (info->nodeType == OX_NODE_LIGHT) lights.push_back(info->name);
  });
  BaseContainer* bc = op->GetDataInstance();
  // Each light entry gets its defaults, whatever the active type, so switching the type later
  // finds usable values.
  for (const std::string& entry : lights) util->SetEntryDefaults(bc, entry.c_str());
  // The colour correction is a shader entry, yet its parameters share the light's container and
  // need defaults too.
  util->SetEntryDefaults(bc, EntryNames::kColorCorrect);

  // From here on come the object's own settings and a few sizes. They follow the entry defaults
  // because for an id written by both the later value stays.
  bc->SetInt32(OSTREL_LIGHT_TYPE, EntryIds::kPointLight);
  bc->SetBool(OSTREL_LIGHT_PREVIEW, true);
  bc->SetFloat(OSTREL_LIGHT_PREVIEW_BRIGHTNESS, 1.0);
  bc->SetString(LIGHT_GROUP, String());
  bc->SetLink(OSTREL_LIGHT_TARGET, nullptr);
  bc->SetFloat(OSTREL_LIGHT_DISPLAY_LENGTH, 500.0);
  bc->SetBool(LIGHT_USE_TEMPERATURE, false);
  bc->SetInt32(LIGHT_TEMPERATURE, kDefaultLightTemperature);
  SetColorInDocumentProfile(*bc, LIGHT_TEMPERATURE_COLOR, kDefaultLightTemperatureColor, true, op->GetDocument());
  bc->SetBool(LIGHT_TEMPERATURE_MULTIPLY, false);
  bc->SetInt32(LIGHT_LINK_MODE, 1);
  bc->SetString(LIGHT_ATTRIBUTES, String());
  bc->SetFloat(ParamIds::kCylinderLightCustomRadius, 100.0);
  bc->SetFloat(ParamIds::kCylinderLightHeight, 200.0);
  bc->SetFloat(ParamIds::kDiskLightCustomRadius, 100.0);
  bc->SetFloat(ParamIds::kQuadLightWidth, 200.0);
  bc->SetFloat(ParamIds::kQuadLightHeight, 200.0);
  bc->SetBool(LIGHT_MESH_EMIT, false);
  bc->SetBool(LIGHT_MESH_OVERRIDE, false);
  bc->SetFloat(LIGHT_MESH_INTENSITY, 1.0);
  bc->SetFloat(LIGHT_MESH_EXPOSURE, 0.0);
  bc->SetBool(OSTREL_LIGHT_PHOTOMETRIC_ORIENTATION, true);
  bc->SetBool(LIGHT_SKYDOME_MIRROR, false);
  bc->SetFloat(ParamIds::kLightPortalWidth, 200.0);
  bc->SetFloat(ParamIds::kLightPortalHeight, 200.0);
  SetDefaultsInitialized(op);
}

EntryNameList OstrelLight::GetDescriptionEntryNames(const BaseObject* op) const {
  const Int32 type = op->GetDataInstance()->GetInt32(OSTREL_LIGHT_TYPE);
  // Only these three types show the colour correction next to their own parameters; the others get
  // a null list.
  if (type != EntryIds::kQuadLight && type != EntryIds::kSkydomeLight && type != EntryIds::kMeshLight) return nullptr;
  NodeEntryInfo* light = GetNodeEntryInfo(op);
  NodeEntryInfo* colorCorrect = C4DOxShaders::GetInstance(true)->Find(EntryIds::kColorCorrect);
  if (!light || !colorCorrect) return nullptr;
  // Three slots: the light, the colour correction and the closing null that ends the list. The
  // list owns the array but not the strings, which belong to the registry entries, so it must not
  // outlive them.
  EntryNameList names(new const char*[3]);
  names[0] = light->name.c_str();
  names[1] = colorCorrect->name.c_str();
  names[2] = nullptr;
  return names;
}

// Each step applies to documents up to its own level, so an old one collects several. At level
// 1000107 a quad light gets its colour link rebuilt, the three radii scaled and its colour space
// set.
Bool OstrelLight::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  auto* op = static_cast<BaseObject*>(node);
  BaseContainer* bc = op->GetDataInstance();
  const Int32 type = bc->GetInt32(OSTREL_LIGHT_TYPE);
  if (level <= 1000001) {
    const Int32 fileId = ParamIds::kPhotometricLightFilename;
    // Checking the stored type keeps a value that is already a Filename out of the conversion.
    if (bc->GetType(fileId) == DA_STRING) {
      const String file = bc->GetString(fileId);
      if (!file.IsEmpty()) bc->SetFilename(fileId, Filename(file));
    }
  }
  if (level <= 1000010) bc->SetBool(OSTREL_LIGHT_PREVIEW, true);
  // Portals are left out, as they have no colour to link.
  if (level <= 1000107 && HasOwnColor(type)) RebuildColorLink(op, type);
  if (level <= 1000133)
    for (const Int32 radius : {ParamIds::kPointLightRadius, ParamIds::kPhotometricLightRadius, ParamIds::kSpotLightRadius})
      bc->SetFloat(radius, bc->GetFloat(radius) * 100.0);
  // Only skydome lights from such documents get this entry, so its absence means there is no old
  // level to consider.
  if (level <= LIGHT_LAST_UNROTATED_LEVEL && type == EntryIds::kSkydomeLight) bc->SetInt32(LIGHT_UNROTATED_LEVEL, level);
  if (level <= 1000151 && (type == EntryIds::kQuadLight || type == EntryIds::kSkydomeLight || type == EntryIds::kMeshLight))
    ShaderLinkSetAutoColorSpace(op, LightParamId(type, ParamNames::kColor));
  if (level <= 1000160 && type == EntryIds::kSpotLight)
    for (const Int32 angle : {ParamIds::kSpotLightConeAngle, ParamIds::kSpotLightPenumbraAngle})
      bc->SetFloat(angle, DegToRad(bc->GetFloat(angle)));
  // The base class gets the file's original level, so it can apply its own upgrades.
  return AbstractOstrelNode::Read(node, hf, level);
}

Bool OstrelLight::CopyTo(NodeData* dest, const GeListNode*, GeListNode*, Int32, AliasTrans*) const {
  // A destination of another class is left alone, and the copy still counts as successful.
  if (auto* light = dynamic_cast<OstrelLight*>(dest)) light->_displayScale = _displayScale;
  return true;
}

Bool OstrelLight::IsInstanceOf(const GeListNode* node, Int32 type) const {
  // Also answers to the host's own light type, so code that asks for Olight finds this object.
  return type == Olight || AbstractOstrelNode::IsInstanceOf(node, type);
}

Bool OstrelLight::GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const {
  AbstractOstrelNode::GetDDescription(node, description, flags);
  return true;
}

Bool OstrelLight::GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const {
  GetEntryParameter(node, id, data, flags);
  return true;
}

Bool OstrelLight::SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) {
  SetEntryParameter(node, id, data, flags);
  return true;
}

// The checks run from the specific to the general: fixed ids first, then the rules shared with
// other light settings, then the colour correction group, the colours and the spot light. An id
// that nothing claims stays enabled.
Bool OstrelLight::GetDEnabling(const GeListNode* node, const DescID& id, const GeData&, DESCFLAGS_ENABLE,
                               const BaseContainer*) const {
  const BaseContainer* bc = Data(node);
  const Int32 param = id.GetDepth() > 0 ? id[0].id : 0;
  switch (param) {
    case OSTREL_LIGHT_PREVIEW:
    case OSTREL_LIGHT_PREVIEW_BRIGHTNESS:
      return IsLightViewportPreviewEnabled();
    case OSTREL_LIGHT_COLOR_CORRECT_GROUP:
      return bc->GetBool(LIGHT_COLOR_CORRECT);
    case LIGHT_GROUP:
      return !bc->GetBool(ParamIds::kSkydomeLightAovIndirect);  // as the sky's
    case LIGHT_TEMPERATURE_COLOR:
      return bc->GetBool(LIGHT_USE_TEMPERATURE);
    default:
      break;
  }
  // An empty optional means the shared rules say nothing about this parameter, which differs from
  // a plain false; only then do the later checks run.
  if (const std::optional<bool> enabled = SharedLightSettingEnabled(*bc, param)) return *enabled;
  if (IsLightColorCorrectParam(param)) return bc->GetBool(LIGHT_COLOR_CORRECT);
  // The colour has a different id for each light type, so the ids are derived entry by entry and
  // compared.
  for (const LightEntry& row : kLightEntries)
    if (row.id != EntryIds::kLightPortal && param == LightParamId(row.id, ParamNames::kColor))
      return IsLightColorEnabled(*bc);
  if (param == ParamIds::kSpotLightPenumbraAngle || param == ParamIds::kSpotLightRoundness)
    return bc->GetFloat(ParamIds::kSpotLightCosinePower) == 0.0;
  return true;
}

Bool OstrelLight::Message(GeListNode* node, Int32 type, void* data) {
  auto* op = static_cast<BaseObject*>(node);
  BaseContainer* bc = op->GetDataInstance();
  switch (type) {
    case MSG_DESCRIPTION_COMMAND:
      if (data && static_cast<DescriptionCommand*>(data)->_descId[0].id == LIGHT_ADD_FILTER)
        ShowLightFilterMenu(op, LIGHT_FILTERS);
      break;
    case MSG_DESCRIPTION_POSTSETPARAMETER: {
      const DescID* id = data ? static_cast<DescriptionPostSetValue*>(data)->descid : nullptr;
      // Without a parameter id there is nothing to react to, and the base class does not see this
      // message.
      if (!id) return true;
      const Int32 param = id->GetDepth() > 0 ? (*id)[0].id : 0;
      if (param == OSTREL_LIGHT_TYPE) {
        const Int32 lightType = bc->GetInt32(OSTREL_LIGHT_TYPE);
        // Only a name that still looks automatic for another type is replaced, so a name the user
        // chose survives a change of type.
        if (HasAutomaticLightName(op, lightType)) SetDefaultLightName(op, lightType);
      } else if (param == LIGHT_GROUP) {
        // Moving this light to another group may leave the old group without members, so the
        // clean-up command runs after each such edit.
        CallCommand(kRemoveUnusedLightGroupsCommandId);
      } else if (param == LIGHT_TEMPERATURE || param == LIGHT_TEMPERATURE_COLOR) {
        // The colour is derived from the temperature. An edit of the colour itself also lands here
        // and is overwritten with the computed value.
        StoreTemperatureColor(op);
      } else {
        for (const LightEntry& row : kLightEntries) {
          if (row.id == EntryIds::kLightPortal) continue;
          // The edited parameter may belong to the colour link of any light type, not just the
          // active one, so the tables are searched. The first entry that claims it has its link
          // rebuilt and the search ends.
          if (GetShaderLinkCompanionIds(row.name, ParamNames::kColor).Contains(param)) {
            RebuildColorLink(op, row.id);
            break;
          }
        }
      }
      break;
    }
    case MSG_COLLECT_FILES: {
      auto* request = static_cast<FileListRequest*>(data);
      // The photometric file is not a texture, so a request for textures only passes it by.
      if (request && !(request->flags & FILELIST_FLAG_TEXTURESONLY) && bc->GetInt32(OSTREL_LIGHT_TYPE) == EntryIds::kPhotometricLight)
        CollectPhotometricFile(op, request);
      break;
    }
    case MSG_STRIP_FILE_FOLDERS:
      if (bc->GetInt32(OSTREL_LIGHT_TYPE) == EntryIds::kPhotometricLight) MakePhotometricFileLocal(op);
      break;
    case MSG_MARK_MATERIALS:
      // Acts only on the form of the message that carries no data.
      if (!data) MarkUsedMaterials(op);
      break;
    default:
      break;
  }
  return AbstractOstrelNode::Message(node, type, data);
}

void SetDefaultLightName(BaseObject* light, Int32 type) {
  if (!light) return;
  // The "Ostrel " prefix and the entry name must stay in the form that HasAutomaticLightName looks
  // for. If they drift apart, lights are no longer renamed when their type changes.
  const std::string name = "Ostrel " + StringToStdString(C4DOxLights::GetInstance(true)->GetEntryName(type));
  light->SetName(UniqueObjectName(light->GetDocument(), name));
}

BaseObject* CreateLightOfType(BaseDocument* doc, Int32 type) {
  if (!doc) return nullptr;
  CallCommand(kOstrelLightObjectId);
  BaseObject* light = doc->GetActiveObject();
  // If the command failed, the active object may be null or something else; it is then left
  // untouched and null is returned.
  if (!light || light->GetType() != kOstrelLightObjectId) return nullptr;
  light->GetDataInstance()->SetInt32(OSTREL_LIGHT_TYPE, type);
  // Writing to the container directly sends no parameter message, so the renaming in Message does
  // not happen and the name has to be set here.
  SetDefaultLightName(light, type);
  // The host offers no placement for new objects here: they start at the origin.
  if (doc->GetActiveBaseDraw()) light->SetMg(Matrix());
  doc->SetActiveObject(light, SELECTION_NEW);
  EventAdd(0);
  return light;
}
