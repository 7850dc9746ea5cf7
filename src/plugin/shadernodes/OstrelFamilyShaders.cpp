#include "plugin/shadernodes/OstrelFamilyShaders.h"

#include "c4d_basedocument.h"
#include "c4d_memory.h"
#include "plugin/shader/conversion/LegacyShaderUpgrades.h"

namespace {

// Parameter ids: name hashes of "<entry>.<parameter>".
enum : Int32 {
  RANDOM_INPUT_TYPE = 1496426245,
  RANDOM_INPUT_INT = 1346839150,
  RANDOM_INPUT_FLOAT = 2120354649,
  RANDOM_INPUT_COLOR = 2116901890,

  SHADOW_MATTE_INDIRECT_SPECULAR_ENABLE = 1193857655,
  SHADOW_MATTE_SPECULAR_COLOR = 454653520,
  SHADOW_MATTE_SPECULAR_INTENSITY = 1030521288,
  SHADOW_MATTE_SPECULAR_ROUGHNESS = 409630735,
  SHADOW_MATTE_SPECULAR_IOR = 102989733,
  SHADOW_MATTE_DIFFUSE_USE_BACKGROUND = 247245924,
  SHADOW_MATTE_DIFFUSE_COLOR = 1198608727,
  SHADOW_MATTE_BACKGROUND = 1607288755,
  SHADOW_MATTE_BACKGROUND_COLOR = 1681344465,
  SHADOW_MATTE_BACKGROUND_TYPE = 1900686092,
  SHADOW_MATTE_AOV = 1213361128,

  SPACE_TRANSFORM_FROM = 597086894,
  SPACE_TRANSFORM_TO = 718348605,
  SPACE_TRANSFORM_TANGENT = 89191755,

  TRIGO_FUNCTION = 22197726,
  TRIGO_UNITS = 805797557,

  VOLUME_COLLECTOR_SCATTERING_SOURCE = 1679176981,
  VOLUME_COLLECTOR_SCATTERING = 626462107,
  VOLUME_COLLECTOR_SCATTERING_CHANNEL = 91816669,
  VOLUME_COLLECTOR_ATTENUATION_SOURCE = 1162737011,
  VOLUME_COLLECTOR_ATTENUATION = 933134045,
  VOLUME_COLLECTOR_ATTENUATION_CHANNEL = 797935445,
  VOLUME_COLLECTOR_EMISSION_SOURCE = 1213783848,
  VOLUME_COLLECTOR_EMISSION = 314500136,
  VOLUME_COLLECTOR_EMISSION_CHANNEL = 1913712464,

  XPARTICLES_CHANNEL = 1157154571,
};

// Tangent space in the renderer's space enumeration.
constexpr Int32 kTangentSpace = 4;

// File levels up to which the stored values are rewritten.
constexpr Int32 kLevelShadowMatteAovNamed = 1000009;
constexpr Int32 kLevelShadowMatteBackgroundType = 1000102;
constexpr Int32 kLevelShadowMatteBackground = 1000110;
constexpr Int32 kLevelVolumeCollectorGrey = 1000105;

// The grey that marks a volume collector of an older scene as superseded (31/255).
constexpr Float kSupersededGrey = 31.0 / 255.0;

BaseContainer* OpData(GeListNode* node) {
  return node ? static_cast<GvNode*>(node)->GetOpContainerInstance() : nullptr;
}

}  // namespace

Bool OstrelRuleEnabledShader::GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data,
                                           DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc) const {
  if (node && id.GetDepth() > 0) {
    const BaseContainer& container = *static_cast<const GvNode*>(node)->GetOpContainerInstance();
    bool enabled = true;
    if (DecideEnabling(container, id[0].id, enabled)) return enabled;
  }
  return OstrelShaderGvOperatorData::GetDEnabling(node, id, data, flags, itemdesc);
}

// ---- blackbody

NodeData* OstrelBlackbodyShader::Alloc() { return NewObjClear<OstrelBlackbodyShader>(); }
String OstrelBlackbodyShader::GetNodeEntryName(GvNode*) { return String("blackbody"); }

// ---- random

NodeData* OstrelRandomShader::Alloc() { return NewObjClear<OstrelRandomShader>(); }
String OstrelRandomShader::GetNodeEntryName(GvNode*) { return String("random"); }

bool OstrelRandomShader::DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const {
  const Int32 inputType = data.GetInt32(RANDOM_INPUT_TYPE);
  switch (paramId) {
    case RANDOM_INPUT_INT: enabled = inputType == 0; return true;
    case RANDOM_INPUT_FLOAT: enabled = inputType == 1; return true;
    case RANDOM_INPUT_COLOR: enabled = inputType == 2; return true;
    default: return false;
  }
}

// ---- shadow matte

NodeData* OstrelShadowMatteShader::Alloc() { return NewObjClear<OstrelShadowMatteShader>(); }
String OstrelShadowMatteShader::GetNodeEntryName(GvNode*) { return String("shadow_matte"); }

bool OstrelShadowMatteShader::DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const {
  switch (paramId) {
    case SHADOW_MATTE_SPECULAR_COLOR:
    case SHADOW_MATTE_SPECULAR_INTENSITY:
    case SHADOW_MATTE_SPECULAR_ROUGHNESS:
    case SHADOW_MATTE_SPECULAR_IOR: enabled = data.GetBool(SHADOW_MATTE_INDIRECT_SPECULAR_ENABLE); return true;
    case SHADOW_MATTE_DIFFUSE_COLOR: enabled = !data.GetBool(SHADOW_MATTE_DIFFUSE_USE_BACKGROUND); return true;
    case SHADOW_MATTE_BACKGROUND_COLOR: enabled = data.GetInt32(SHADOW_MATTE_BACKGROUND) == 1; return true;
    default: return false;
  }
}

Bool OstrelShadowMatteShader::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  if (BaseContainer* data = OpData(node)) {
    if (level <= kLevelShadowMatteAovNamed && data->GetString(SHADOW_MATTE_AOV).IsEmpty())
      data->SetString(SHADOW_MATTE_AOV, String("shadow_matte"));
    if (level <= kLevelShadowMatteBackgroundType && data->GetInt32(SHADOW_MATTE_BACKGROUND_TYPE) != 1)
      data->SetInt32(SHADOW_MATTE_BACKGROUND_TYPE, 0);
    if (level <= kLevelShadowMatteBackground) data->SetInt32(SHADOW_MATTE_BACKGROUND, 0);
  }
  return OstrelShaderGvOperatorData::Read(node, hf, level);
}

// ---- space transform

NodeData* OstrelSpaceTransformShader::Alloc() { return NewObjClear<OstrelSpaceTransformShader>(); }
String OstrelSpaceTransformShader::GetNodeEntryName(GvNode*) { return String("space_transform"); }

bool OstrelSpaceTransformShader::DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const {
  if (paramId != SPACE_TRANSFORM_TANGENT) return false;
  enabled = data.GetInt32(SPACE_TRANSFORM_FROM) == kTangentSpace || data.GetInt32(SPACE_TRANSFORM_TO) == kTangentSpace;
  return true;
}

// ---- trigo

NodeData* OstrelTrigoShader::Alloc() { return NewObjClear<OstrelTrigoShader>(); }
String OstrelTrigoShader::GetNodeEntryName(GvNode*) { return String("trigo"); }

bool OstrelTrigoShader::DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const {
  if (paramId != TRIGO_UNITS) return false;
  const Int32 function = data.GetInt32(TRIGO_FUNCTION);
  enabled = function >= 6 && function <= 8;  // the functions taking an angle
  return true;
}

// ---- volume collector

NodeData* OstrelVolumeCollectorShader::Alloc() { return NewObjClear<OstrelVolumeCollectorShader>(); }
String OstrelVolumeCollectorShader::GetNodeEntryName(GvNode*) { return String("volume_collector"); }

bool OstrelVolumeCollectorShader::DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const {
  struct Rule {
    Int32 param;
    Int32 source;
    Int32 value;
  };
  static constexpr Rule kRules[] = {
      {VOLUME_COLLECTOR_SCATTERING, VOLUME_COLLECTOR_SCATTERING_SOURCE, 0},
      {VOLUME_COLLECTOR_SCATTERING_CHANNEL, VOLUME_COLLECTOR_SCATTERING_SOURCE, 1},
      {VOLUME_COLLECTOR_ATTENUATION, VOLUME_COLLECTOR_ATTENUATION_SOURCE, 0},
      {VOLUME_COLLECTOR_ATTENUATION_CHANNEL, VOLUME_COLLECTOR_ATTENUATION_SOURCE, 1},
      {VOLUME_COLLECTOR_EMISSION, VOLUME_COLLECTOR_EMISSION_SOURCE, 0},
      {VOLUME_COLLECTOR_EMISSION_CHANNEL, VOLUME_COLLECTOR_EMISSION_SOURCE, 1},
  };
  for (const Rule& rule : kRules)
    if (rule.param == paramId) {
      enabled = data.GetInt32(rule.source) == rule.value;
      return true;
    }
  return false;
}

void OstrelVolumeCollectorShader::InitDefaults(GvNode* node) {
  if (BaseContainer* data = OpData(node)) data->SetString(VOLUME_COLLECTOR_NOTICE, String(kVolumeCollectorNotice));
  OstrelShaderGvOperatorData::InitDefaults(node);
}

Bool OstrelVolumeCollectorShader::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  if (BaseContainer* data = OpData(node); data && level <= kLevelVolumeCollectorGrey) {
    node->SetParameter(DescID(GV_NODE_COLOR), GeData(Vector(kSupersededGrey)), DESCFLAGS_SET_NONE);
    data->SetString(VOLUME_COLLECTOR_NOTICE, String(kVolumeCollectorNotice));
  }
  return OstrelShaderGvOperatorData::Read(node, hf, level);
}

Bool OstrelVolumeCollectorShader::Message(GeListNode* element, Int32 type, void* data) {
  if (element && type == MSG_DESCRIPTION_COMMAND && data) {
    const auto* command = static_cast<const DescriptionCommand*>(data);
    if (command->_descId.GetDepth() > 0 && command->_descId[0].id == VOLUME_COLLECTOR_CONVERT) {
      auto* node = static_cast<GvNode*>(element);
      // The conversion replaces this node in its network; the base must not see it again.
      if (BaseDocument* doc = node->GetDocument()) {
        doc->StartUndo();
        UpgradeStandardVolumeShader(node);
        doc->EndUndo();
      } else {
        UpgradeStandardVolumeShader(node);
      }
      EventAdd(0);
      return true;
    }
  }
  return OstrelShaderGvOperatorData::Message(element, type, data);
}

// ---- X-Particles

NodeData* OstrelXparticlesShader::Alloc() { return NewObjClear<OstrelXparticlesShader>(); }
String OstrelXparticlesShader::GetNodeEntryName(GvNode*) { return String("xparticles"); }

void OstrelXparticlesShader::InitDefaults(GvNode* node) {
  if (BaseContainer* data = OpData(node)) data->SetInt32(XPARTICLES_CHANNEL, 0);
  applyEntryDefaults = false;
  OstrelShaderGvOperatorData::InitDefaults(node);
}
