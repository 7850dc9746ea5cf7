/*
 * Fills the node list of the shader network editor in a fixed order: visible registry shaders,
 * then the host shader table, the material reference and last the material presets. NewEntry gives
 * a row its identity, name, ids and category path, and FillEntries adds what differs by kind, such
 * as the letter code or the preset identifier. Preset rows point at strings owned by this object,
 * so a new fill first sets the strings of the last one aside.
 */
#include "plugin/networkeditor/OstrelShaderTreeGui.h"

#include <cstdint>
#include <cstdlib>

#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/OstrelPreset.h"
#include "plugin/presets/PresetLists.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/ids/HashName.h"

namespace {

// The key whose name hash is the material reference entry's identity in the list.
constexpr char kReferenceEntryKey[] = "material_reference";

struct ClassificationLetter {
  Int32 flag;
  char letter;
};
// The row order fixes the order of the letters in a code; flag 1 has no row and so no letter.
const ClassificationLetter kLetters[] = {{2, 'S'}, {4, 'E'}, {8, 'A'}, {16, 'L'}, {32, 'D'}, {64, 'T'}, {128, 'V'}};

NodeTreeEntry* NewEntry(Int64 identity, const String& name, Int32 typeId, Int32 operatorId, const std::string& path) {
  NodeTreeEntry* entry = TreeItem::Alloc<NodeTreeEntry>();
  if (!entry) return nullptr;
  // The identity is a number carried in a pointer field; it addresses no object and must not be
  // dereferenced.
  entry->object = reinterpret_cast<void*>(static_cast<intptr_t>(identity));
  entry->name = name;
  entry->nodeTypeId = typeId;
  entry->gvOperatorId = operatorId;
  entry->categoryPath = path;
  return entry;
}

}  // namespace

std::string OstrelShaderTreeGui::ClassificationLetters(Int32 classification) {
  if (classification == 0) return "?";
  std::string code;
  // Bits without a row are skipped: 66 (2 + 64) gives "ST", while 1 alone gives an empty string,
  // not "?".
  for (const ClassificationLetter& row : kLetters)
    if (classification & row.flag) code += row.letter;
  return code;
}

Bool OstrelShaderTreeGui::IsCategoryOpen(const std::string& path) const { return path == kOstrelShaderCategory; }

const BaseContainer* OstrelShaderTreeGui::GetCategoryColors() const {
  BaseContainer* preferences = GetOstrelPreferences();
  if (!preferences) return nullptr;
  // An empty container is stored on first use, so the pointer returned below refers to data inside
  // the preferences, not to a temporary.
  if (!preferences->GetContainerInstance(POSTREL_SHADER_CATEGORY_COLORS))
    preferences->SetContainer(POSTREL_SHADER_CATEGORY_COLORS, BaseContainer());
  return preferences->GetContainerInstance(POSTREL_SHADER_CATEGORY_COLORS);
}

void OstrelShaderTreeGui::FillEntries(std::vector<NodeTreeEntry*>& entries) {
  _previousPresetValues = std::move(_presetValues);
  _presetValues.clear();

  C4DOxShaders::GetInstance(true)->ForEach([&entries](const NodeEntryInfo* info) {
    const auto* shader = dynamic_cast<const C4DOxShaderInfo*>(info);
    if (!shader || !shader->visibleInEditor) return;
    // A shader without a host id of its own is made through the general shader node operator.
    const Int32 operatorId = shader->hostId != 0 ? shader->hostId : kOstrelShaderNodeId;
    NodeTreeEntry* entry = NewEntry(info->id, String(info->GetDisplayName()), info->id, operatorId,
                                    std::string(kOstrelShaderCategory) + "/" + shader->menuPath);
    if (!entry) return;
    entry->secondText = String(ClassificationLetters(shader->GetClassification()).c_str());
    entry->deprecated = info->deprecated;
    entries.push_back(entry);
  });

  for (const C4DShaderEntry& row : OstrelShaderNetwork::GetC4DShaderTable()) {
    NodeTreeEntry* entry = NewEntry(row.hostShaderId, row.label, row.hostShaderId, ID_C4D_SHADER_GV_OPERATOR,
                                    kHostShaderCategory);
    if (!entry) continue;
    entry->secondText = String(ClassificationLetters(row.flags).c_str());
    entries.push_back(entry);
  }

  // The hash is read as a signed 32-bit number and widened before the sign is dropped, so even the
  // lowest Int32 has a positive counterpart: -5 becomes 5.
  const Int64 referenceIdentity = std::llabs(static_cast<Int32>(HashName(kReferenceEntryKey)));
  if (NodeTreeEntry* reference =
          NewEntry(referenceIdentity, String("Material Reference"), 1, kReferenceGvOperatorId, std::string()))
    entries.push_back(reference);

  PresetLists presets;
  GetPresetManager()->GetMaterialPresets(std::string(), presets, true);
  const std::pair<const std::vector<OstrelPreset*>*, const char*> groups[] = {
      {&presets.builtIn, "Presets (built-in)"}, {&presets.user, "Presets (user)"}};
  for (const auto& [list, category] : groups) {
    for (const OstrelPreset* preset : *list) {
      NodeTreeEntry* entry = NewEntry(preset->GetKey(), preset->GetName(), 0, 0, category);
      if (!entry) continue;
      entry->preset = true;
      _presetValues.push_back(preset->GetIdentifier());
      // Adding to the end of a deque leaves its existing elements in place, so pointers from
      // earlier rows stay valid; a vector could move them.
      entry->extra = &_presetValues.back();
      entries.push_back(entry);
    }
  }
}
