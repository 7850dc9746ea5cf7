/*
 * Keeps one fixed table of exportable host shaders and searches it by host id, renderer type id or
 * renderer name. Type ids and noise parameter ids are hashes of the names beside them, so a row
 * cannot carry an id that disagrees with its name. The lookups scan the same table in order and
 * hand out pointers into it.
 */
#include "plugin/shader/C4DShaderTable.h"

#include "plugin/shader/OstrelShaderNetwork.h"

#include "c4d_hosttypes.h"
#include "c4d_substance.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

constexpr Int32 kTextureFlags = 64;
constexpr Int32 kGenericFlags = 256;

// Renderer parameters of the host noise shader by host parameter id.
std::map<Int32, C4DShaderParam> NoiseParams() {
  // Keys are the host's parameter ids: 1007, for example, leads to the renderer's "octaves".
  const std::pair<Int32, const char*> rows[] = {
      {1009, "color1"},          {1010, "color2"},         {1007, "octaves"},   {1002, "global_scale"},
      {1003, "relative_scale"},  {1005, "animation_speed"}, {1023, "loop_period"}, {1019, "movement"},
      {1020, "speed"},           {1012, "cycles"},          {1013, "low_clip"},  {1014, "high_clip"},
      {1015, "brightness"},      {1016, "contrast"},
  };
  std::map<Int32, C4DShaderParam> params;
  for (const auto& [hostId, name] : rows) {
    // The hash covers the entry name, a dot and the parameter name, while the stored name is the
    // short one without the prefix.
    const std::string full = std::string(EntryNames::kC4dNoise) + "." + name;
    params[hostId] = C4DShaderParam{static_cast<Int32>(HashName(full.c_str())), name};
  }
  return params;
}

// The type id follows from the name, so renaming a row changes its type id too. The editor value
// is 1 for each row.
C4DShaderEntry Row(Int32 hostShaderId, const char* name, const char* label, Int32 flags, Int32 group,
                   std::map<Int32, C4DShaderParam> params = {}) {
  return C4DShaderEntry{hostShaderId, static_cast<Int32>(HashName(name)), String(name), String(label), flags, 1, group,
                        std::move(params)};
}

}  // namespace

const std::vector<C4DShaderEntry>& OstrelShaderNetwork::GetC4DShaderTable() {
  // Built on the first call and constant afterwards, so the row pointers returned by the lookups
  // stay valid while the plug-in runs.
  static const std::vector<C4DShaderEntry> table = {
      Row(Xbitmap, "c4d_bitmap", "Bitmap", kTextureFlags, C4D_SHADER_NODE_BITMAP_GROUP),
      Row(Xvertexmap, EntryNames::kC4dVertexMap, "Vertex Map", kGenericFlags, 0),
      Row(Xsubstance, EntryNames::kSubstanceShader, "Substance Shader", kTextureFlags, C4D_SHADER_NODE_SUBSTANCE_GROUP),
      Row(Xnoise, EntryNames::kC4dNoise, "C4D Noise", kTextureFlags, 0, NoiseParams()),
  };
  return table;
}

const C4DShaderEntry* OstrelShaderNetwork::FindC4DShaderEntry(Int32 hostShaderId) {
  for (const C4DShaderEntry& row : GetC4DShaderTable())
    if (row.hostShaderId == hostShaderId) return &row;
  return nullptr;
}

bool OstrelShaderNetwork::IsC4DShaderId(Int32 hostShaderId) { return FindC4DShaderEntry(hostShaderId) != nullptr; }

const C4DShaderEntry* OstrelShaderNetwork::FindC4DShaderEntryByTypeId(Int32 typeId) {
  for (const C4DShaderEntry& row : GetC4DShaderTable())
    if (row.typeId == typeId) return &row;
  return nullptr;
}

const C4DShaderEntry* OstrelShaderNetwork::FindC4DShaderEntryByName(const String& name) {
  for (const C4DShaderEntry& row : GetC4DShaderTable())
    if (row.name == name) return &row;
  return nullptr;
}

Vector GetC4DShaderNodeColor() {
  const BaseContainer* world = GetWorldContainerInstance();
  // Without a world container the preferences stay null and are passed on as such, leaving the
  // fallback colour to GetShaderCategoryColor.
  const BaseContainer* preferences = world ? world->GetContainerInstance(ID_OSTREL_PREFERENCES) : nullptr;
  return GetShaderCategoryColor(preferences, kHostShaderCategory);
}
