#include "plugin/shadernodes/OwnShaderEntries.h"

#include <algorithm>
#include <string>
#include <vector>

#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/util/ids/RendererIds.h"
#include "c4d_substance.h"
#include "c4d_hosttypes.h"

namespace {

struct OwnInfoRow {
  const char* name;
  Int32 nodeId;
  Int32 outputType;
  const char* classification;
  const char* menuPath;
};

const OwnInfoRow kOwnInfos[] = {
    {EntryNames::kValue, kOstrelValueNodeId, OX_TYPE_RGB, "generic", "math"},
    {EntryNames::kObject, kOstrelObjectNodeId, OX_TYPE_RGB, "generic", "user data"},
    {EntryNames::kXparticles, kXpShaderNodeId, OX_TYPE_RGBA, "surface", "surface"},
    {EntryNames::kDisplacement, kOstrelDisplacementNodeId, OX_TYPE_VECTOR, "displacement surface", "displacement"},
};

// A parameter's id and its name.
struct ParamNameRow {
  Int32 id;
  const char* name;
};

struct OwnEntryRow {
  const char* entry;
  std::vector<ParamNameRow> names;
};

const std::vector<OwnEntryRow>& OwnEntryNames() {
  static const std::vector<OwnEntryRow> rows = {
      {EntryNames::kValue,
       {{ParamIds::kValueDataType, "data_type"},
        {ParamIds::kValueInputInt, "input_int"},
        {ParamIds::kValueInputFloat, "input_float"},
        {ParamIds::kValueInputVector, "input_vector"},
        {ParamIds::kValueInputVectorMeter, "input_vector_meter"},
        {ParamIds::kValueInputColor, "input_color"},
        {ParamIds::kValueInputString, "input_string"}}},
      {EntryNames::kObject,
       {{ParamIds::kObjectRef, "ref"},
        {ParamIds::kObjectParam, "param"},
        {ParamIds::kObjectParamStr, "param_name"},
        {ParamIds::kObjectParamDatatype, "param_datatype"},
        {ParamIds::kObjectParamPopup, "param_menu"}}},
      {EntryNames::kXparticles, {{ParamIds::kXparticlesChannel, "channel"}}},
      {EntryNames::kDisplacement,
       {{ParamIds::kDisplacementMode, "mode"},
        {ParamIds::kNormalDisplacementInput, "normal_displacement_input"},
        {ParamIds::kNormalDisplacementScale, "normal_displacement_scale"},
        {ParamIds::kNormalDisplacementZeroValue, "normal_displacement_zero_value"},
        {ParamIds::kVectorDisplacementInput, "vector_displacement_input"},
        {ParamIds::kVectorDisplacementScale, "vector_displacement_scale"},
        {ParamIds::kVectorDisplacementColorToSigned, "vector_displacement_color_to_signed"},
        {ParamIds::kVectorDisplacementTangent, "vector_displacement_tangent"},
        {ParamIds::kVectorDisplacementSpace, "vector_displacement_space"},
        {ParamIds::kVectorDisplacementOrder, "vector_displacement_order"},
        {ParamIds::kVectorDisplacementInvertX, "vector_displacement_invert_x"},
        {ParamIds::kVectorDisplacementInvertY, "vector_displacement_invert_y"},
        {ParamIds::kVectorDisplacementInvertZ, "vector_displacement_invert_z"}}},
      {EntryNames::kReference, {{REFERENCE_NODE_MATERIAL, "ref"}}},
  };
  return rows;
}

struct HostShaderNames {
  const char* entry;
  Int32 hostShaderId;
  std::vector<ParamNameRow> names;
};

const std::vector<HostShaderNames>& HostShaderEntryNames() {
  static const std::vector<HostShaderNames> rows = {
      {EntryNames::kC4dNoise,
       Xnoise,
       {{1009, "color1"},        {1010, "color2"},          {1024, "seed"},
        {1001, "noise"},         {1007, "octaves"},         {1022, "space"},
        {1002, "global_scale"},  {1003, "relative_scale"},  {1005, "animation_speed"},
        {1023, "loop_period"},   {1006, "detail_attenuation"}, {1008, "delta"},
        {1019, "movement"},      {1020, "speed"},           {1011, "absolute"},
        {1012, "cycles"},        {1013, "low_clip"},        {1014, "high_clip"},
        {1015, "brightness"},    {1016, "contrast"},        {1017, "use_as_environment"},
        {1018, "project_environment"}, {3000, "compatibility"}}},
      {EntryNames::kC4dVertexMap, Xvertexmap, {{1001, "object"}, {1002, "invert"}}},
      {EntryNames::kSubstanceShader, Xsubstance, {{1000, "asset"}, {1001, "channel"}}},
  };
  return rows;
}

C4DOxParamSet* NamesOf(const char* entry, TranslatorUtilEntry*& record) {
  record = SharedGVShaderTranslatorUtil()->GetEntryRecord(entry, false);
  return record ? record->params.get() : nullptr;
}

}  // namespace

void AddOwnShaderInfos(AbstractOxNodeEntries* registry) {
  if (!registry) return;
  for (const OwnInfoRow& row : kOwnInfos)
    registry->Insert(
        new GvCustomShaderInfo(row.nodeId, row.name, row.name, row.outputType, row.classification, row.menuPath));
}

void RegisterOwnShaderParams() {
  for (const OwnEntryRow& entry : OwnEntryNames()) {
    TranslatorUtilEntry* record = nullptr;
    C4DOxParamSet* names = NamesOf(entry.entry, record);
    if (!names) continue;
    for (const ParamNameRow& row : entry.names) names->SetParamName(row.id, row.name);
    record->SetBuilt(true);
  }
}

void RegisterC4DShaderParams() {
  for (const HostShaderNames& entry : HostShaderEntryNames()) {
    TranslatorUtilEntry* record = nullptr;
    C4DOxParamSet* names = NamesOf(entry.entry, record);
    if (!names) continue;
    for (const ParamNameRow& row : entry.names) names->SetParamName(row.id, row.name);
    // Then the renderer ids of the host-shader table, where no name was given.
    if (const C4DShaderEntry* table = OstrelShaderNetwork::FindC4DShaderEntry(entry.hostShaderId))
      for (const auto& [hostId, param] : table->params)
        if (names->GetParamName(param.id).empty()) names->SetParamName(param.id, param.name);
    record->SetBuilt(true);
  }
}
