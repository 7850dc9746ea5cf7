/*
 * Implements the small shader nodes, whose enabling rules all run through one shared path.
 * OstrelRuleEnabledShader::GetDEnabling hands the operator container and the parameter id to the
 * member's DecideEnabling and falls back to the generic base when no rule applies. Read overrides
 * adjust stored values by file level before they call the base. The volume collector also answers
 * its convert button, after which its node must not be used again.
 */
#include "plugin/shadernodes/OstrelFamilyShaders.h"

#include "c4d_basedocument.h"
#include "c4d_memory.h"
#include "plugin/shader/conversion/LegacyShaderUpgrades.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Tangent space in the renderer's space enumeration.
constexpr Int32 kTangentSpace = 4;

// File levels up to which the stored values are rewritten.
constexpr Int32 kLevelShadowMatteAovNamed = 1000009;
constexpr Int32 kLevelShadowMatteBackgroundType = 1000102;
constexpr Int32 kLevelShadowMatteBackground = 1000110;
constexpr Int32 kLevelVolumeCollectorGrey = 1000105;

// The grey that marks a volume collector of an older scene as superseded (31/255).
constexpr Float kSupersededGrey = 31.0 / 255.0;

// A null node gives a null container, which callers test before writing. The cast requires that a
// node passed here really is a GvNode.
BaseContainer* OpData(GeListNode* node) {
  return node ? static_cast<GvNode*>(node)->GetOpContainerInstance() : nullptr;
}

}  // namespace

// A true result from DecideEnabling makes its answer final, even when that answer is "disabled";
// false means the member has no rule for this id and the base decides.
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
String OstrelBlackbodyShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kBlackbody); }

// ---- random

NodeData* OstrelRandomShader::Alloc() { return NewObjClear<OstrelRandomShader>(); }
String OstrelRandomShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kRandom); }

// One input is active per type: with input type 1 the float input is enabled and the integer and
// colour inputs are disabled. Ids outside these three are left to the base.
bool OstrelRandomShader::DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const {
  const Int32 inputType = data.GetInt32(ParamIds::kRandomInputType);
  switch (paramId) {
    case ParamIds::kRandomInputInt: enabled = inputType == 0; return true;
    case ParamIds::kRandomInputFloat: enabled = inputType == 1; return true;
    case ParamIds::kRandomInputColor: enabled = inputType == 2; return true;
    default: return false;
  }
}

// ---- shadow matte

NodeData* OstrelShadowMatteShader::Alloc() { return NewObjClear<OstrelShadowMatteShader>(); }
String OstrelShadowMatteShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kShadowMatte); }

bool OstrelShadowMatteShader::DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const {
  switch (paramId) {
    // The four specular parameters share one switch and are enabled or disabled together.
    case ParamIds::kShadowMatteSpecularColor:
    case ParamIds::kShadowMatteSpecularIntensity:
    case ParamIds::kShadowMatteSpecularRoughness:
    case ParamIds::kShadowMatteSpecularIOR: enabled = data.GetBool(ParamIds::kShadowMatteIndirectSpecularEnable); return true;
    // Inverted on purpose of the rule: the colour is editable while the background is not used in
    // its place.
    case ParamIds::kShadowMatteDiffuseColor: enabled = !data.GetBool(ParamIds::kShadowMatteDiffuseUseBackground); return true;
    case ParamIds::kShadowMatteBackgroundColor: enabled = data.GetInt32(ParamIds::kShadowMatteBackground) == 1; return true;
    default: return false;
  }
}

// The limits are inclusive and independent, so an old file can pass through several steps. Level
// 1000009 meets all three conditions on level; level 1000105 skips the first two and has only its
// background reset.
Bool OstrelShadowMatteShader::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  if (BaseContainer* data = OpData(node)) {
    // Fills in a missing name only; a name already stored in the file is kept.
    if (level <= kLevelShadowMatteAovNamed && data->GetString(ParamIds::kShadowMatteAovShadowMatte).IsEmpty())
      data->SetString(ParamIds::kShadowMatteAovShadowMatte, String(EntryNames::kShadowMatte));
    // Leaves 1 as it is and folds every other stored value into 0.
    if (level <= kLevelShadowMatteBackgroundType && data->GetInt32(ParamIds::kShadowMatteBackgroundType) != 1)
      data->SetInt32(ParamIds::kShadowMatteBackgroundType, 0);
    // Unconditional within these levels, so a stored 1 is lost too, and the background colour is
    // then disabled by DecideEnabling.
    if (level <= kLevelShadowMatteBackground) data->SetInt32(ParamIds::kShadowMatteBackground, 0);
  }
  return OstrelShaderGvOperatorData::Read(node, hf, level);
}

// ---- space transform

NodeData* OstrelSpaceTransformShader::Alloc() { return NewObjClear<OstrelSpaceTransformShader>(); }
String OstrelSpaceTransformShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kSpaceTransform); }

bool OstrelSpaceTransformShader::DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const {
  if (paramId != ParamIds::kSpaceTransformTangent) return false;
  // One side in tangent space is enough: from 4 to 0 enables the parameter, from 0 to 1 disables
  // it.
  enabled = data.GetInt32(ParamIds::kSpaceTransformFrom) == kTangentSpace || data.GetInt32(ParamIds::kSpaceTransformTo) == kTangentSpace;
  return true;
}

// ---- trigo

NodeData* OstrelTrigoShader::Alloc() { return NewObjClear<OstrelTrigoShader>(); }
String OstrelTrigoShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kTrigo); }

bool OstrelTrigoShader::DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const {
  if (paramId != ParamIds::kTrigoUnits) return false;
  const Int32 function = data.GetInt32(ParamIds::kTrigoFunction);
  // Both ends are included, so 6, 7 and 8 enable the units while 5 and 9 do not.
  enabled = function >= 6 && function <= 8;  // the functions taking an angle
  return true;
}

// ---- volume collector

NodeData* OstrelVolumeCollectorShader::Alloc() { return NewObjClear<OstrelVolumeCollectorShader>(); }
String OstrelVolumeCollectorShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kVolumeCollector); }

bool OstrelVolumeCollectorShader::DecideEnabling(const BaseContainer& data, Int32 paramId, bool& enabled) const {
  // One row says that a parameter is enabled while the given source parameter holds the given
  // value.
  struct Rule {
    Int32 param;
    Int32 source;
    Int32 value;
  };
  // Rows come in pairs per source: 0 enables the value itself, 1 enables the channel name, and any
  // other source value disables both. A source of 1 for scattering, for example, greys out the
  // scattering value.
  static constexpr Rule kRules[] = {
      {ParamIds::kVolumeCollectorScattering, ParamIds::kVolumeCollectorScatteringSource, 0},
      {ParamIds::kVolumeCollectorScatteringChannel, ParamIds::kVolumeCollectorScatteringSource, 1},
      {ParamIds::kVolumeCollectorAttenuation, ParamIds::kVolumeCollectorAttenuationSource, 0},
      {ParamIds::kVolumeCollectorAttenuationChannel, ParamIds::kVolumeCollectorAttenuationSource, 1},
      {ParamIds::kVolumeCollectorEmission, ParamIds::kVolumeCollectorEmissionSource, 0},
      {ParamIds::kVolumeCollectorEmissionChannel, ParamIds::kVolumeCollectorEmissionSource, 1},
  };
  for (const Rule& rule : kRules)
    if (rule.param == paramId) {
      // Parameter ids are unique in the table, so the first matching row settles the answer.
      enabled = data.GetInt32(rule.source) == rule.value;
      return true;
    }
  return false;
}

void OstrelVolumeCollectorShader::InitDefaults(GvNode* node) {
  // The notice is kept as a string in the container, so a new node has to be given its text here.
  if (BaseContainer* data = OpData(node)) data->SetString(VOLUME_COLLECTOR_NOTICE, String(kVolumeCollectorNotice));
  OstrelShaderGvOperatorData::InitDefaults(node);
}

Bool OstrelVolumeCollectorShader::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  if (BaseContainer* data = OpData(node); data && level <= kLevelVolumeCollectorGrey) {
    // The node cannot be null at this point, because OpData returned a container for it.
    node->SetParameter(DescID(GV_NODE_COLOR), GeData(Vector(kSupersededGrey)), DESCFLAGS_SET_NONE);
    // Rewrites the text as well, so that a node from such a file carries the same notice as a new
    // one.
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
      // Returning here keeps the base call below from receiving the replaced node.
      return true;
    }
  }
  return OstrelShaderGvOperatorData::Message(element, type, data);
}

// ---- X-Particles

NodeData* OstrelXparticlesShader::Alloc() { return NewObjClear<OstrelXparticlesShader>(); }
String OstrelXparticlesShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kXparticles); }

void OstrelXparticlesShader::InitDefaults(GvNode* node) {
  if (BaseContainer* data = OpData(node)) data->SetInt32(ParamIds::kXparticlesChannel, 0);
  // As in the displacement node, the flag has to be false before the base InitDefaults runs.
  applyEntryDefaults = false;
  OstrelShaderGvOperatorData::InitDefaults(node);
}
