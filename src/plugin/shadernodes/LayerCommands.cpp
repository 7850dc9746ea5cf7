/*
 * Finds, switches on, moves and exchanges the numbered layers of the layer shaders. One static
 * table ties each shader's entry name and type id to its per-layer prefixes, and the lookups by
 * entry or by type read it. The menu commands work out the pressed layer from the button id, let
 * the user pick another layer, and exchange parameters through keys made by LayerParam, which suit
 * either kind of node. A dismissed menu changes nothing.
 */
#include "plugin/shadernodes/LayerCommands.h"

#include <cstring>
#include <string>

#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Added to the layer number to form a menu id: layer 3 is 2003, so the entries span 2001 to 2008
// and a result of 0 cannot be mistaken for a layer.
constexpr Int32 kMenuIdBase = 2000;

// Per-layer prefixes of each layer shader, in the order a move exchanges them.
struct LayerShader {
  // The strings are held as bare pointers, so they must outlive the table; literals and constants
  // do.
  const char* entry;
  Int32 id;
  std::vector<const char*> prefixes;
};

const std::vector<LayerShader>& LayerShaders() {
  // Built on the first call and constant afterwards, so the pointers and references the lookups
  // hand out stay valid.
  static const std::vector<LayerShader> shaders = {
      {EntryNames::kLayerRgba, EntryIds::kLayerRgba,
       {kLayerEnablePrefix, "name", kLayerInputPrefix, "mix", "operation", "alpha_operation"}},
      {EntryNames::kLayerFloat, EntryIds::kLayerFloat, {kLayerEnablePrefix, "name", kLayerInputPrefix, "mix"}},
      {EntryNames::kLayerShader, EntryIds::kLayerShader, {kLayerEnablePrefix, "name", kLayerInputPrefix, "mix"}},
  };
  return shaders;
}

const LayerShader* FindByEntry(const char* entry) {
  for (const LayerShader& shader : LayerShaders())
    if (std::strcmp(shader.entry, entry) == 0) return &shader;
  return nullptr;
}

const LayerShader* FindByType(Int32 typeId) {
  for (const LayerShader& shader : LayerShaders())
    if (shader.id == typeId) return &shader;
  return nullptr;
}

// The layer the user picks among the others; 0 when the menu is dismissed.
Int32 PickOtherLayer(Int32 current) {
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, OtherLayersMenu(current), POPUP_EXECUTECOMMANDS);
  return chosen > kMenuIdBase && chosen <= kMenuIdBase + kLayerShaderLayers ? chosen - kMenuIdBase : 0;
}

}  // namespace

std::vector<const char*> LayerShaderEntries() {
  std::vector<const char*> entries;
  for (const LayerShader& shader : LayerShaders()) entries.push_back(shader.entry);
  return entries;
}

const std::vector<const char*>& LayerShaderPrefixes(const char* entry) {
  // Static because the function returns a reference, which must outlive the call for an unknown
  // entry too.
  static const std::vector<const char*> none;
  const LayerShader* shader = FindByEntry(entry);
  return shader ? shader->prefixes : none;
}

BaseContainer OtherLayersMenu(Int32 current) {
  BaseContainer menu;
  for (Int32 layer = kLayerShaderLayers; layer >= 1; --layer)
    if (layer != current) menu.SetString(kMenuIdBase + layer, String("layer ") + String::IntToString(layer));
  return menu;
}

// For the entry "layer_rgba", prefix "input" and layer 3, a graph-view node gets the hash of
// "layer_rgba.input3" and any other node the name "input3", where the entry plays no part.
OstrelShaderParam LayerParam(const OstrelShaderNode& node, const char* entry, const char* prefix, Int32 layer) {
  const std::string name = prefix + std::to_string(layer);
  if (node.GetKind() == OSTREL_NODE_KIND_GV)
    return OstrelShaderParam(static_cast<Int32>(HashName((std::string(entry) + "." + name).c_str())));
  return OstrelShaderParam(name.c_str());
}

void EnableLayerOfInput(OstrelShaderNode& node, const OstrelShaderParam& input) {
  if (!node.IsValid()) return;
  const char* name = input.name.GetCString();
  if (!StartsWith(name, kLayerInputPrefix, false)) {
    LogWarning("Failed to enable layer_rgba layer, invalid input parameter: %s", name);
    return;
  }
  // Any other node has no layers to switch on.
  const LayerShader* shader = FindByType(node.GetTypeId());
  if (!shader) return;
  // The text after the "input" prefix is carried over, so "input3" gives "enable3". The key holds
  // both the hashed id and the plain name, so the node's kind need not be tested here.
  const std::string enable = kLayerEnablePrefix + std::string(name + std::strlen(kLayerInputPrefix));
  const std::string full = std::string(shader->entry) + "." + enable;
  node.SetBool(OstrelShaderParam(static_cast<Int32>(HashName(full.c_str())), enable.c_str()), true);
}

// The neighbour's number is not checked against the layer range, so the caller must not step below
// 1 or above the last layer. A null or empty prefix ends the list early.
void SwapLayers(OstrelShaderNode& node, const char* entry, const std::vector<const char*>& prefixes, Int32 layer,
                bool towardsNext) {
  const Int32 other = towardsNext ? layer + 1 : layer - 1;
  for (const char* prefix : prefixes) {
    if (!prefix || !*prefix) break;
    OstrelShaderNetwork::SwapInputs(&node, LayerParam(node, entry, prefix, layer), LayerParam(node, entry, prefix, other));
  }
}

// Moves by swapping neighbours, so the layers passed on the way shift by one and keep their order.
// Moving layer 2 to 5 swaps 2 with 3, 3 with 4 and 4 with 5: the old layers 3, 4 and 5 end up as
// 2, 3 and 4. Since the target comes from the menu, the steps stay in range as long as the pressed
// layer is in range.
void MoveLayer(OstrelShaderNode& node, const char* entry, Int32 pressedId, Int32 firstId) {
  Int32 current = pressedId - firstId + 1;
  const Int32 target = PickOtherLayer(current);
  if (target == 0) return;
  const LayerShader* shader = FindByEntry(entry);
  if (!shader) return;
  while (current < target) SwapLayers(node, entry, shader->prefixes, current++, true);
  while (current > target) SwapLayers(node, entry, shader->prefixes, current--, false);
}

// A single exchange of the inputs alone: switch, name and mix stay with their layer numbers, and
// the layers between the two are not touched.
void SwapLayerInputs(OstrelShaderNode& node, const char* entry, Int32 pressedId, Int32 firstId) {
  const Int32 current = pressedId - firstId + 1;
  const Int32 target = PickOtherLayer(current);
  if (target == 0) return;
  OstrelShaderNetwork::SwapInputs(&node, LayerParam(node, entry, "input", current), LayerParam(node, entry, "input", target));
}
