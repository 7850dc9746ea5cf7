/*
 * Supplies the plugin's own shaders and some host shaders to two separate stores.
 * AddOwnShaderInfos puts the descriptions of own shaders into a node registry. The two Register
 * functions instead fill the parameter names of entry records held by the shared translator
 * utility, and mark each record as built once its names are in. Both work from static tables and
 * skip an entry that has no record or no parameter set.
 */
#include "plugin/shadernodes/OwnShaderEntries.h"

#include <algorithm>
#include <string>
#include <vector>

#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/graph/NodeSpaceIds.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/translators/framework/TranslatorHostIds.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/util/ids/RendererIds.h"
#include "c4d_substance.h"
#include "c4d_hosttypes.h"

namespace {

// What the registry needs to know about one shader: its node id, output type, classification and
// place in the menu.
struct OwnInfoRow {
  const char* name;
  Int32 nodeId;
  Int32 outputType;
  const char* classification;
  const char* menuPath;
};

// kReference has parameter names further down but no row here, so this table doesn't add it to the
// registry.
const OwnInfoRow kOwnInfos[] = {
    {EntryNames::kValue, kOstrelValueNodeId, OX_TYPE_RGB, "generic", "math"},
    {EntryNames::kObject, kOstrelObjectNodeId, OX_TYPE_RGB, "generic", "user data"},
    {EntryNames::kXparticles, kXpShaderNodeId, OX_TYPE_RGBA, "surface", "surface"},
    {EntryNames::kDisplacement, kOstrelDisplacementNodeId, OX_TYPE_VECTOR, "displacement surface", "displacement"},
};

namespace sp = ShaderParamTable;

// A parameter's id and its name.
struct ParamNameRow {
  Int32 id;
  // A borrowed pointer. The rows live in static tables, so the string it points to must last as
  // long as they do.
  const char* name;
};

// The row of a key of the parameter table.
ParamNameRow Row(const OstrelShaderParam& key) { return {key.id, key.name.GetCString()}; }

// Pairs an entry with the names that RegisterOwnShaderParams writes into its record.
struct OwnEntryRow {
  const char* entry;
  std::vector<ParamNameRow> names;
};

// Built on the first call, not at load time, so reading the parameter keys doesn't depend on the
// order in which static objects of different source files are constructed.
const std::vector<OwnEntryRow>& OwnEntryNames() {
  static const std::vector<OwnEntryRow> rows = {
      {EntryNames::kValue,
       {Row(sp::value::DATA_TYPE), Row(sp::value::INPUT_INT), Row(sp::value::INPUT_FLOAT),
        Row(sp::value::INPUT_VECTOR), Row(sp::value::INPUT_VECTOR_METER), Row(sp::value::INPUT_COLOR),
        Row(sp::value::INPUT_STRING)}},
      {EntryNames::kObject,
       {Row(sp::object::REF), Row(sp::object::PARAM), Row(sp::object::PARAM_NAME), Row(sp::object::PARAM_DATATYPE),
        {ParamIds::kObjectParamPopup, NodeSpaceIds::PARAM_MENU.GetCString()}}},
      {EntryNames::kXparticles, {Row(sp::xparticles::CHANNEL)}},
      {EntryNames::kDisplacement,
       {Row(sp::displacement::MODE), Row(sp::displacement::NORMAL_INPUT), Row(sp::displacement::NORMAL_SCALE),
        Row(sp::displacement::NORMAL_ZERO_VALUE), Row(sp::displacement::VECTOR_INPUT),
        Row(sp::displacement::VECTOR_SCALE), Row(sp::displacement::VECTOR_COLOR_TO_SIGNED),
        Row(sp::displacement::VECTOR_TANGENT), Row(sp::displacement::VECTOR_SPACE),
        Row(sp::displacement::VECTOR_ORDER), Row(sp::displacement::VECTOR_INVERT_X),
        Row(sp::displacement::VECTOR_INVERT_Y), Row(sp::displacement::VECTOR_INVERT_Z)}},
      {EntryNames::kReference, {Row(sp::reference::REF)}},
  };
  return rows;
}

struct HostShaderNames {
  const char* entry;
  // Used to find the host-shader table that completes the names listed here.
  Int32 hostShaderId;
  std::vector<ParamNameRow> names;
};

// These names take precedence: RegisterC4DShaderParams writes them first and lets the host-shader
// table fill only the gaps.
const std::vector<HostShaderNames>& HostShaderEntryNames() {
  static const std::vector<HostShaderNames> rows = {
      {EntryNames::kC4dNoise,
       Xnoise,
       {Row(sp::c4d_noise::COLOR1),          Row(sp::c4d_noise::COLOR2),
        Row(sp::c4d_noise::SEED),            Row(sp::c4d_noise::NOISE),
        Row(sp::c4d_noise::OCTAVES),         Row(sp::c4d_noise::SPACE),
        Row(sp::c4d_noise::GLOBAL_SCALE),    Row(sp::c4d_noise::RELATIVE_SCALE),
        Row(sp::c4d_noise::ANIMATION_SPEED), Row(sp::c4d_noise::LOOP_PERIOD),
        Row(sp::c4d_noise::DETAIL_ATTENUATION), Row(sp::c4d_noise::DELTA),
        Row(sp::c4d_noise::MOVEMENT),        Row(sp::c4d_noise::SPEED),
        Row(sp::c4d_noise::ABSOLUTE),        Row(sp::c4d_noise::CYCLES),
        Row(sp::c4d_noise::LOW_CLIP),        Row(sp::c4d_noise::HIGH_CLIP),
        Row(sp::c4d_noise::BRIGHTNESS),      Row(sp::c4d_noise::CONTRAST),
        Row(sp::c4d_noise::USE_AS_ENVIRONMENT), Row(sp::c4d_noise::PROJECT_ENVIRONMENT),
        Row(sp::c4d_noise::COMPATIBILITY)}},
      {EntryNames::kC4dVertexMap, Xvertexmap, {Row(sp::host_shaders::OBJECT), Row(sp::host_shaders::INVERT)}},
      {EntryNames::kSubstanceShader, Xsubstance, {Row(sp::host_shaders::ASSET), Row(sp::host_shaders::CHANNEL)}},
  };
  return rows;
}

// Returns the parameter set and hands back the record through the reference. A null result can
// mean a missing record or a record without a set, so callers may use the record only after the
// result proved non-null.
C4DOxParamSet* NamesOf(const char* entry, TranslatorUtilEntry*& record) {
  record = SharedGVShaderTranslatorUtil()->GetEntryRecord(entry, false);
  return record ? record->params.get() : nullptr;
}

}  // namespace

// Each info is created with new and handed to Insert; nothing here keeps or deletes it. The row's
// name is passed twice, so both name arguments are the same.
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
    // Marked only after the last name is set, so a record flagged as built already holds its
    // names.
    record->SetBuilt(true);
  }
}

// Works in two passes for each entry. The listed names go in first, then the host-shader table
// adds its own for parameters whose name is still empty, so a listed name is never replaced.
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
    // Reached even when the host-shader table has no entry for the id; the record then holds just
    // the listed names.
    record->SetBuilt(true);
  }
}
