/*
 * Copies light settings between a scene object and a LightAttributes record, in both directions.
 * Reading and writing each classify the object with GetLightKind and branch to the code for that
 * kind, which builds parameter ids from the name of the light's node entry. On renderer and mesh
 * lights the temperature flag is checked before the shader-link record. Readers leave fields they
 * find no value for as they were, so callers should start from an initialised record. Writers
 * store a light's type before asking anything that depends on it.
 */
#include "plugin/aovs/LightAttributes.h"

#include <string>

#include "c4d_basedocument.h"
#include "c4d_baseobject.h"
#include "c4d_baseshader.h"
#include "c4d_basetag.h"
#include "c4d_hosttypes.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/objects/OstrelLight.h"
#include "plugin/objects/OstrelSky.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "plugin/util/documents/ShaderLinkIds.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The renderer entry name registered under the id; empty when none.
std::string EntryName(Int32 entryId) {
  // -1 is what GetHostLightEntry returns for a light without an entry; the empty name then makes
  // callers skip the entry's parameters.
  if (entryId == -1) return {};
  const NodeEntryInfo* info = C4DOxNodeEntries::GetInstance(true)->Find(entryId);
  return info ? info->name : std::string();
}

// Reads through the object's parameter interface, not its container; a parameter the light does
// not deliver comes back as an empty GeData.
GeData HostParameter(BaseObject* light, Int32 id) {
  GeData data;
  light->GetParameter(DescID(id), data);
  return data;
}

// Goes through SetParameter so that the element's own parameter handling sees the change, which a
// direct container write would bypass. It takes a BaseList2D because tags are written this way
// too.
void SetHostParameter(BaseList2D* element, Int32 id, const GeData& value) { element->SetParameter(DescID(id), value); }

// The values every renderer entry names alike, read from / written to one container.
void ReadEntryValues(const BaseContainer& bc, const std::string& entry, LightAttributes& a) {
  // Each field is passed as its own default, so a parameter missing from the container keeps the
  // value the caller had.
  a.intensity = bc.GetFloat(LightParamId(entry.c_str(), ParamNames::kIntensity), a.intensity);
  a.exposure = bc.GetFloat(LightParamId(entry.c_str(), ParamNames::kExposure), a.exposure);
  a.samples = bc.GetInt32(LightParamId(entry.c_str(), ParamNames::kSamples), a.samples);
  a.castShadows = bc.GetBool(LightParamId(entry.c_str(), ParamNames::kCastShadows), a.castShadows);
  a.shadowDensity = bc.GetFloat(LightParamId(entry.c_str(), ParamNames::kShadowDensity), a.shadowDensity);
  a.shadowColor = bc.GetVector(LightParamId(entry.c_str(), ParamNames::kShadowColor), a.shadowColor);
}

void WriteEntryValues(BaseContainer& bc, const std::string& entry, const LightAttributes& a) {
  bc.SetFloat(LightParamId(entry.c_str(), ParamNames::kIntensity), a.intensity);
  bc.SetFloat(LightParamId(entry.c_str(), ParamNames::kExposure), a.exposure);
  bc.SetInt32(LightParamId(entry.c_str(), ParamNames::kSamples), a.samples);
  bc.SetBool(LightParamId(entry.c_str(), ParamNames::kCastShadows), a.castShadows);
  bc.SetFloat(LightParamId(entry.c_str(), ParamNames::kShadowDensity), a.shadowDensity);
  bc.SetVector(LightParamId(entry.c_str(), ParamNames::kShadowColor), a.shadowColor);
}

// Kept apart from ReadEntryValues because a host light shares only these with the other kinds; its
// intensity and shadow settings live in its own parameters.
void ReadContributions(const BaseContainer& bc, const std::string& entry, LightAttributes& a) {
  a.diffuse = bc.GetFloat(LightParamId(entry.c_str(), ParamNames::kDiffuse), a.diffuse);
  a.specular = bc.GetFloat(LightParamId(entry.c_str(), ParamNames::kSpecular), a.specular);
  a.sss = bc.GetFloat(LightParamId(entry.c_str(), ParamNames::kSss), a.sss);
  a.indirect = bc.GetFloat(LightParamId(entry.c_str(), ParamNames::kIndirect), a.indirect);
  a.volume = bc.GetFloat(LightParamId(entry.c_str(), ParamNames::kVolume), a.volume);
}

void WriteContributions(BaseContainer& bc, const std::string& entry, const LightAttributes& a) {
  bc.SetFloat(LightParamId(entry.c_str(), ParamNames::kDiffuse), a.diffuse);
  bc.SetFloat(LightParamId(entry.c_str(), ParamNames::kSpecular), a.specular);
  bc.SetFloat(LightParamId(entry.c_str(), ParamNames::kSss), a.sss);
  bc.SetFloat(LightParamId(entry.c_str(), ParamNames::kIndirect), a.indirect);
  bc.SetFloat(LightParamId(entry.c_str(), ParamNames::kVolume), a.volume);
}

void ReadTemperature(const BaseContainer& bc, LightAttributes& a) {
  a.temperature = bc.GetInt32(LIGHT_TEMPERATURE, a.temperature);
  // Replaces the colour read so far with the one stored for the temperature. The writers store
  // only the temperature, never this colour.
  a.color = bc.GetVector(LIGHT_TEMPERATURE_COLOR, a.color);
}

// Enabled is written as MODE_UNDEF, while ReadLightAttributes takes everything except MODE_OFF as
// enabled. A light set to MODE_ON therefore reads as enabled and is written back as MODE_UNDEF.
void WriteRenderMode(BaseObject* light, const LightAttributes& a) { light->SetRenderMode(a.enabled ? MODE_UNDEF : MODE_OFF); }

void ReadHostLight(BaseObject* light, LightAttributes& a) {
  a.type = HostParameter(light, LIGHT_TYPE).GetInt32();
  a.color = HostParameter(light, LIGHT_COLOR).GetVector();
  a.intensity = HostParameter(light, LIGHT_BRIGHTNESS).GetFloat();
  a.castShadows = HostParameter(light, LIGHT_SHADOWTYPE).GetInt32() != 0;
  a.shadowDensity = HostParameter(light, LIGHT_SHADOW_DENSITY).GetFloat();
  a.shadowColor = HostParameter(light, LIGHT_SHADOW_COLOR).GetVector();
  BaseTag* tag = light->GetTag(kOstrelObjectTagId);
  // Without the tag there are no renderer settings to read, and the remaining fields keep the
  // caller's values.
  if (!tag) return;
  const BaseContainer& bc = *tag->GetDataInstance();
  // The source is changed only when the flag is set; otherwise the caller's value stands, normally
  // the constant default.
  if (bc.GetBool(LIGHT_USE_TEMPERATURE)) {
    a.colorSource = kColorTemperature;
    ReadTemperature(bc, a);
  }
  const std::string entry = EntryName(GetHostLightEntry(light));
  // A host light without an entry, such as an area light of an unmapped shape, has no parameter
  // names to read exposure, samples or contributions by.
  if (entry.empty()) return;
  a.exposure = bc.GetFloat(LightParamId(entry.c_str(), ParamNames::kExposure), a.exposure);
  a.samples = bc.GetInt32(LightParamId(entry.c_str(), ParamNames::kSamples), a.samples);
  ReadContributions(bc, entry, a);
}

void WriteHostLight(BaseObject* light, const LightAttributes& a) {
  BaseTag* tag = light->GetTag(kOstrelObjectTagId);
  if (!tag) tag = light->MakeTag(kOstrelObjectTagId);
  // The type has to be written first, because GetHostLightEntry below reads it back. When an omni
  // light becomes a spot light, exposure and samples then go under the spot entry's names.
  SetHostParameter(light, LIGHT_TYPE, GeData(a.type));
  // A texture or network source matches neither branch, so the light's colour and temperature flag
  // stay as they are.
  if (tag && a.colorSource == kColorTemperature) {
    tag->GetDataInstance()->SetBool(LIGHT_USE_TEMPERATURE, true);
    SetHostParameter(tag, LIGHT_TEMPERATURE, GeData(a.temperature));
  } else if (a.colorSource == kColorConstant) {
    if (tag) tag->GetDataInstance()->SetBool(LIGHT_USE_TEMPERATURE, false);
    SetHostParameter(light, LIGHT_COLOR, GeData(a.color));
  }
  SetHostParameter(light, LIGHT_BRIGHTNESS, GeData(a.intensity));
  // The tag can still be null if MakeTag failed; the empty name then skips everything stored on
  // it.
  const std::string entry = tag ? EntryName(GetHostLightEntry(light)) : std::string();
  if (!entry.empty()) {
    BaseContainer& bc = *tag->GetDataInstance();
    bc.SetFloat(LightParamId(entry.c_str(), ParamNames::kExposure), a.exposure);
    bc.SetInt32(LightParamId(entry.c_str(), ParamNames::kSamples), a.samples);
  }
  // Only on or off is kept: a shadow type of 3 reads as true and is written back as 1.
  SetHostParameter(light, LIGHT_SHADOWTYPE, GeData(Int32(a.castShadows ? 1 : 0)));
  SetHostParameter(light, LIGHT_SHADOW_DENSITY, GeData(a.shadowDensity));
  SetHostParameter(light, LIGHT_SHADOW_COLOR, GeData(a.shadowColor));
  if (!entry.empty()) WriteContributions(*tag->GetDataInstance(), entry, a);
  WriteRenderMode(light, a);
}

void ReadRendererLight(BaseObject* light, LightAttributes& a) {
  BaseContainer* bc = light->GetDataInstance();
  a.type = bc->GetInt32(OSTREL_LIGHT_TYPE);
  const std::string entry = EntryName(a.type);
  // A portal, or a type with no registered entry, yields nothing beyond its type and the enabled
  // state read earlier.
  if (a.type == EntryIds::kLightPortal || entry.empty()) return;
  const Int32 colorId = LightParamId(entry.c_str(), ParamNames::kColor);
  // The plain value is read first and stands unless the temperature or a shader-link record
  // replaces it below.
  a.color = bc->GetVector(colorId, a.color);
  if (bc->GetBool(LIGHT_USE_TEMPERATURE)) {
    a.colorSource = kColorTemperature;
    ReadTemperature(*bc, a);
  } else if (IsColorSourceLight(light)) {
    ReadColorSource(light, bc, colorId, a);
  }
  ReadEntryValues(*bc, entry, a);
  ReadContributions(*bc, entry, a);
}

void WriteRendererLight(BaseObject* light, const LightAttributes& a, BaseDocument* doc) {
  // Stored before the colour is handled, because IsColorSourceLight reads the type back from the
  // light.
  SetHostParameter(light, OSTREL_LIGHT_TYPE, GeData(a.type));
  WriteRenderMode(light, a);
  const std::string entry = EntryName(a.type);
  if (a.type == EntryIds::kLightPortal || entry.empty()) return;
  BaseContainer* bc = light->GetDataInstance();
  const Int32 colorId = LightParamId(entry.c_str(), ParamNames::kColor);
  if (a.colorSource == kColorTemperature) {
    bc->SetBool(LIGHT_USE_TEMPERATURE, true);
    SetHostParameter(light, LIGHT_TEMPERATURE, GeData(a.temperature));
  } else {
    // The flag must be cleared for the other sources, since the reader checks it first and would
    // report temperature again.
    bc->SetBool(LIGHT_USE_TEMPERATURE, false);
    // Lights without a shader-link record accept only a constant here; with a texture or network
    // source their colour stays unchanged.
    if (IsColorSourceLight(light))
      WriteColorSource(a, light, bc, colorId, doc);
    else if (a.colorSource == kColorConstant)
      bc->SetVector(colorId, a.color);
  }
  WriteEntryValues(*bc, entry, a);
  WriteContributions(*bc, entry, a);
}

void ReadEntryLight(BaseObject* light, BaseContainer* bc, const std::string& entry, LightAttributes& a) {
  const Int32 colorId = LightParamId(entry.c_str(), ParamNames::kColor);
  // Temperature is not considered here, so a caller whose light supports it must test the flag
  // first, as the mesh-light case does.
  ReadColorSource(light, bc, colorId, a);
  ReadEntryValues(*bc, entry, a);
  ReadContributions(*bc, entry, a);
}

void WriteEntryLight(BaseObject* light, BaseContainer* bc, const std::string& entry, const LightAttributes& a,
                     BaseDocument* doc) {
  WriteColorSource(a, light, bc, LightParamId(entry.c_str(), ParamNames::kColor), doc);
  WriteEntryValues(*bc, entry, a);
  WriteContributions(*bc, entry, a);
}

}  // namespace

// The tag is tested last, so a host light that also carries a mesh-light tag is still Host. A null
// light gives None.
LightKind GetLightKind(const BaseObject* light) {
  if (!light) return LightKind::None;
  const Int32 type = light->GetType();
  if (type == Olight) return LightKind::Host;
  if (type == kOstrelLightObjectId) return LightKind::Renderer;
  if (type == kOstrelSkyObjectId) return LightKind::Sky;
  return light->GetTag(kMeshLightTagId) ? LightKind::Mesh : LightKind::None;
}

// An area light is resolved in two steps: type area with a disc shape gives kDiskLight, and both
// cylinder shapes give kCylinderLight. A photometric light whose data parameter is zero counts as
// a point light. Types and shapes not listed give -1.
Int32 GetHostLightEntry(BaseObject* light) {
  if (GetLightKind(light) != LightKind::Host) return -1;
  Int32 entry = -1;
  switch (HostParameter(light, LIGHT_TYPE).GetInt32()) {
    case LIGHT_TYPE_OMNI: entry = EntryIds::kPointLight; break;
    case LIGHT_TYPE_SPOT: entry = EntryIds::kSpotLight; break;
    case LIGHT_TYPE_DISTANT: entry = EntryIds::kDistantLight; break;
    case LIGHT_TYPE_AREA:
      switch (HostParameter(light, LIGHT_AREADETAILS_SHAPE).GetInt32()) {
        case LIGHT_AREADETAILS_SHAPE_DISC: entry = EntryIds::kDiskLight; break;
        case LIGHT_AREADETAILS_SHAPE_RECTANGLE: entry = EntryIds::kQuadLight; break;
        case LIGHT_AREADETAILS_SHAPE_CYLINDER:
        case LIGHT_AREADETAILS_SHAPE_CYLINDER_PERPENDICULAR: entry = EntryIds::kCylinderLight; break;
        case LIGHT_AREADETAILS_SHAPE_OBJECT: entry = EntryIds::kMeshLight; break;
        default: break;
      }
      break;
    case LIGHT_TYPE_PHOTOMETRIC:
      entry = HostParameter(light, LIGHT_PHOTOMETRIC_DATA).GetInt32() ? EntryIds::kPhotometricLight
                                                                      : EntryIds::kPointLight;
      break;
    default: break;
  }
  return entry;
}

bool IsColorSourceLight(BaseObject* light) {
  switch (GetLightKind(light)) {
    case LightKind::Renderer: {
      // Read from the light on each call, so the answer changes as soon as another type is stored.
      const Int32 entry = light->GetDataInstance()->GetInt32(OSTREL_LIGHT_TYPE);
      return entry == EntryIds::kQuadLight || entry == EntryIds::kSkydomeLight || entry == EntryIds::kMeshLight;
    }
    case LightKind::Sky:
    case LightKind::Mesh: return true;
    default: return false;
  }
}

Int32 GetLightAttributeEntry(BaseObject* light) {
  switch (GetLightKind(light)) {
    case LightKind::Host: return GetHostLightEntry(light);
    case LightKind::Renderer: return light->GetDataInstance()->GetInt32(OSTREL_LIGHT_TYPE);
    // A sky reports the skydome entry whatever its SKY_KIND, although that kind is what its type
    // attribute holds.
    case LightKind::Sky: return EntryIds::kSkydomeLight;
    case LightKind::Mesh: return EntryIds::kMeshLight;
    default: return -1;
  }
}

void ReadLightAttributes(BaseObject* light, LightAttributes& a) {
  const LightKind kind = GetLightKind(light);
  // Also covers a null light, which must not reach the GetRenderMode call below.
  if (kind == LightKind::None) return;
  a.enabled = light->GetRenderMode() != MODE_OFF;
  switch (kind) {
    case LightKind::Host: ReadHostLight(light, a); break;
    case LightKind::Renderer: ReadRendererLight(light, a); break;
    case LightKind::Sky:
      // The meaning of type depends on the kind of light: the sky's own kind here, LIGHT_TYPE for
      // host lights and an entry id for renderer and mesh lights. Copying it between kinds would
      // mix up the numbers.
      a.type = light->GetDataInstance()->GetInt32(SKY_KIND);
      ReadEntryLight(light, light->GetDataInstance(), EntryNames::kSkydomeLight, a);
      break;
    case LightKind::Mesh: {
      a.type = EntryIds::kMeshLight;
      // The tag exists here, because its presence is what made GetLightKind return Mesh.
      BaseContainer* bc = light->GetTag(kMeshLightTagId)->GetDataInstance();
      if (bc->GetBool(LIGHT_USE_TEMPERATURE)) {
        a.colorSource = kColorTemperature;
        ReadTemperature(*bc, a);
        ReadEntryValues(*bc, EntryNames::kMeshLight, a);
        ReadContributions(*bc, EntryNames::kMeshLight, a);
      } else {
        ReadEntryLight(light, bc, EntryNames::kMeshLight, a);
      }
      break;
    }
    default: break;
  }
}

// A null or unknown object falls to the default branch and nothing is written. For mesh lights the
// type is not written either, as it is fixed.
void WriteLightAttributes(BaseObject* light, const LightAttributes& a, BaseDocument* doc) {
  switch (GetLightKind(light)) {
    case LightKind::Host: WriteHostLight(light, a); break;
    case LightKind::Renderer: WriteRendererLight(light, a, doc); break;
    case LightKind::Sky:
      light->GetDataInstance()->SetInt32(SKY_KIND, a.type);
      // There is no temperature branch for the sky: WriteColorSource ignores that source, so the
      // stored colour stays while the other values are written.
      WriteEntryLight(light, light->GetDataInstance(), EntryNames::kSkydomeLight, a, doc);
      WriteRenderMode(light, a);
      break;
    case LightKind::Mesh: {
      BaseTag* tag = light->GetTag(kMeshLightTagId);
      BaseContainer* bc = tag->GetDataInstance();
      if (a.colorSource == kColorTemperature) {
        bc->SetBool(LIGHT_USE_TEMPERATURE, true);
        SetHostParameter(tag, LIGHT_TEMPERATURE, GeData(a.temperature));
        // The values are written without WriteEntryLight, so the shader-link record keeps its
        // previous source for when temperature is turned off.
        WriteEntryValues(*bc, EntryNames::kMeshLight, a);
        WriteContributions(*bc, EntryNames::kMeshLight, a);
      } else {
        bc->SetBool(LIGHT_USE_TEMPERATURE, false);
        WriteEntryLight(light, bc, EntryNames::kMeshLight, a, doc);
      }
      WriteRenderMode(light, a);
      break;
    }
    default: break;
  }
}

void ReadColorSource(BaseObject* light, BaseContainer* settings, Int32 paramId, LightAttributes& a) {
  // The false argument asks for an existing record only, so reading does not add one to the
  // settings.
  const BaseContainer* record = GetObjectSubContainer(settings, paramId, false);
  if (!record) return;
  const BaseDocument* doc = light ? light->GetDocument() : nullptr;
  a.colorSource = record->GetInt32(SHADERLINK_MODE, kColorConstant);
  a.color = record->GetVector(SHADERLINK_VALUE, a.color);
  BaseList2D* texture = record->GetLink(SHADERLINK_SHADER, doc);
  // The link can point at any list element, so its type is checked before the cast; anything that
  // is not a shader reads as null.
  a.texture = texture && texture->IsInstanceOf(Xbase) ? static_cast<BaseShader*>(texture) : nullptr;
  a.network = record->GetLink(SHADERLINK_MATERIAL, doc);
}

void WriteColorSource(const LightAttributes& a, BaseObject* light, BaseContainer* settings, Int32 paramId,
                      BaseDocument* doc) {
  // Temperature is 4 and stops here, before the next line could create a record for it.
  if (a.colorSource < kColorConstant || a.colorSource > kColorNetwork) return;
  BaseContainer* record = GetObjectSubContainer(settings, paramId, true);
  if (!record) return;
  // Only the chosen source's value is updated below. Links of the other sources stay in the
  // record, so switching from texture to constant keeps the texture linked.
  record->SetInt32(SHADERLINK_MODE, a.colorSource);
  if (a.colorSource == kColorConstant) {
    record->SetVector(SHADERLINK_VALUE, a.color);
    // The constant is also stored as the plain parameter, so code that reads the colour without
    // the record sees the same value.
    settings->SetVector(paramId, a.color);
  } else if (a.colorSource == kColorTexture) {
    // Links are resolved in the light's own document, while doc serves only for undo. This branch
    // needs a non-null light, unlike ReadColorSource.
    BaseList2D* linked = record->GetLink(SHADERLINK_SHADER, light->GetDocument());
    BaseShader* current = linked && linked->IsInstanceOf(Xbase) ? static_cast<BaseShader*>(linked) : nullptr;
    // Leaves an unchanged shader in place; going on would remove, or without a document even free,
    // the very shader that is to be linked. The source has already been stored.
    if (current == a.texture) return;
    if (current) {
      // Undo owns a shader it recorded as deleted (freed here, its undo would crash); without
      // a document nothing else would free it.
      if (doc) doc->AddUndo(UNDOTYPE_DELETEOBJ, current);
      // Must follow the undo entry, which has to record the shader while it is still in the
      // light's list.
      current->Remove();
      if (!doc) BaseShader::Free(current);
    }
    if (a.texture) {
      // Insertion makes the light own the shader and has to precede its undo entry, since
      // UNDOTYPE_NEWOBJ is recorded for an object already in place.
      light->InsertShader(a.texture);
      if (doc) doc->AddUndo(UNDOTYPE_NEWOBJ, a.texture);
    }
    // With no new texture this stores null, so the record does not keep pointing at the removed
    // shader.
    record->SetLink(SHADERLINK_SHADER, a.texture);
  } else {
    // The network is only linked, not inserted under the light, so its ownership does not change.
    record->SetLink(SHADERLINK_MATERIAL, a.network);
  }
}
