/*
 * Keeps the two descriptions of a metal on the complex_ior node in step and runs its preset
 * buttons. Message is the hub: button commands go to the save, delete and edit helpers, and a
 * changed parameter recomputes the other pair or applies the chosen preset. The helpers work
 * directly on the node's operator container and on the process-wide preset list. Saving or
 * deleting rebuilds that list, so pointers into it must not be used afterwards. The description
 * and enabling methods show the user presets and grey out what the current material and mode do
 * not use.
 */
#include "plugin/shadernodes/OstrelComplexIORShader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "c4d_description.h"
#include "c4d_memory.h"
#include "plugin/dialog/OstrelTextInputDialog.h"
#include "plugin/shadernodes/ComplexIorPresets.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/maths/MathUtils.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

constexpr size_t kMaxNameBytes = 255;
// Reflectivity 1 has no finite n and k.
constexpr Float kMaxReflectivity = 1.0 - 1e-6;

// A reference to the node's own container, not a copy, so what the helpers set needs no writing
// back.
BaseContainer& Data(GvNode* node) { return *node->GetOpContainerInstance(); }

// NaN needs its own test: comparisons with it are false, so std::max and std::min would hand it
// through unchanged.
Float Clamp(Float value, Float low, Float high) { return std::isnan(value) ? low : std::min(std::max(value, low), high); }

bool IsFinite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The computed colours are converted to the document's profile before they are stored, and
// UpdateIorFromReflectivity converts them back. The n and k vectors are plain numbers and are
// stored unconverted; both directions must keep to this or the pairs drift apart.
void UpdateReflectivityFromIor(GvNode* node) {
  BaseContainer& data = Data(node);
  Vector reflectivity, edgeTint;
  ComplexIorToReflectivity(data.GetVector(COMPLEX_IOR_N), data.GetVector(COMPLEX_IOR_K), reflectivity, edgeTint);
  BaseDocument* doc = node->GetDocument();
  data.SetVector(COMPLEX_IOR_REFLECTIVITY, ConvertColorToDocumentProfile(reflectivity, true, doc));
  data.SetVector(COMPLEX_IOR_EDGETINT, ConvertColorToDocumentProfile(edgeTint, true, doc));
}

// Reflectivity is kept below 1 and edge tint within [0, 1], so that n and k stay finite.
void UpdateIorFromReflectivity(GvNode* node) {
  BaseContainer& data = Data(node);
  BaseDocument* doc = node->GetDocument();
  Vector reflectivity = ConvertColorFromDocumentProfile(data.GetVector(COMPLEX_IOR_REFLECTIVITY), doc);
  Vector edgeTint = ConvertColorFromDocumentProfile(data.GetVector(COMPLEX_IOR_EDGETINT), doc);
  // A reflectivity of 1 is computed as 0.999999, an edge tint of 1.2 as 1, and NaN as 0. The
  // limits apply to these local copies; the values the user entered stay in the container.
  for (int channel = 0; channel < 3; ++channel) {
    reflectivity[channel] = Clamp(reflectivity[channel], 0.0, kMaxReflectivity);
    edgeTint[channel] = Clamp(edgeTint[channel], 0.0, 1.0);
  }
  Vector n, k;
  ReflectivityToComplexIor(reflectivity, edgeTint, n, k);
  // If any channel is still not finite, the previous n and k are kept together rather than half
  // replaced.
  if (!IsFinite(n) || !IsFinite(k)) return;
  data.SetVector(COMPLEX_IOR_N, n);
  data.SetVector(COMPLEX_IOR_K, k);
}

void ApplyCustomPreset(GvNode* node) {
  BaseContainer& data = Data(node);
  const Int32 selected = data.GetInt32(COMPLEX_IOR_CUSTOM_PRESET);
  // 0 stands for no preset chosen, so choosing it leaves the current values alone.
  if (selected == 0) return;
  const ComplexIorPreset* preset = GetComplexIorPresets().Find(selected);
  if (!preset) {
    ShowWarningBox("Preset not found");
    return;
  }
  data.SetInt32(COMPLEX_IOR_MODE, preset->mode);
  data.SetVector(COMPLEX_IOR_N, preset->n);
  data.SetVector(COMPLEX_IOR_K, preset->k);
  // A preset holds n and k but no colours, so reflectivity and edge tint are derived here,
  // whichever mode the preset sets.
  UpdateReflectivityFromIor(node);
}

// Copies a built-in metal into the editable values. Material 0 means custom and material N is list
// entry N - 1, so 3 reads presets[2]; the material choice and the start of the preset list must
// therefore keep the same order.
void EditMaterialPreset(GvNode* node) {
  BaseContainer& data = Data(node);
  const Int32 material = data.GetInt32(COMPLEX_IOR_MATERIAL);
  const auto& presets = GetComplexIorPresets().GetPresets();
  if (material <= 0 || material > static_cast<Int32>(presets.size())) return;
  data.SetVector(COMPLEX_IOR_N, presets[material - 1].n);
  data.SetVector(COMPLEX_IOR_K, presets[material - 1].k);
  UpdateReflectivityFromIor(node);
  // Set last, since the material number is what selects the preset above. From here on
  // GetDEnabling treats the node as custom and unlocks the values.
  data.SetInt32(COMPLEX_IOR_MATERIAL, 0);
}

void SaveCustomPreset(GvNode* node, const std::string& name) {
  if (name.empty()) return;
  const BaseContainer& data = Data(node);
  ComplexIorPreset preset;
  preset.name = name;
  // The same name hash identifies the preset in the reloaded list, so the selection stored below
  // finds it again.
  preset.id = static_cast<Int32>(HashName(name.c_str()));
  preset.mode = data.GetInt32(COMPLEX_IOR_MODE);
  preset.n = data.GetVector(COMPLEX_IOR_N);
  preset.k = data.GetVector(COMPLEX_IOR_K);
  preset.user = true;
  // A failed save leaves the node's current selection as it was.
  if (!SaveComplexIorPreset(GetComplexIorPresets(), &preset)) return;
  Data(node).SetInt32(COMPLEX_IOR_CUSTOM_PRESET, preset.id);
  StatusSetText(String(("complex_ior preset " + name + " has been saved").c_str()));
}

void SaveCustomPresetAs(GvNode* node) {
  OstrelTextInputDialog dialog(String("Preset"), String(), String("Save preset"));
  // The dialog is modal, so Open returns once it is closed and the result and text can be read at
  // once.
  dialog.Open(DLG_TYPE::MODAL, kTextInputDialogId, -1, -1, 300, 20);
  if (!dialog.GetResult()) return;
  // A name longer than a file name may be is refused whole, never shortened into another.
  const std::string name = StringToStdString(dialog.GetText());
  if (name.size() > kMaxNameBytes) {
    ShowWarningBox("Invalid complex_ior preset name\n\n%s", name.c_str());
    return;
  }
  SaveCustomPreset(node, name);
}

void SaveSelectedCustomPreset(GvNode* node) {
  const ComplexIorPreset* preset = GetComplexIorPresets().Find(Data(node).GetInt32(COMPLEX_IOR_CUSTOM_PRESET));
  // The name is copied because saving reloads the list and destroys the preset it belongs to,
  // while SaveCustomPreset still needs the name for its status text. When the selection matches no
  // preset, the user is asked for a name instead.
  if (preset) SaveCustomPreset(node, std::string(preset->name));
  else SaveCustomPresetAs(node);
}

void DeleteCustomPreset(GvNode* node) {
  const Int32 selected = Data(node).GetInt32(COMPLEX_IOR_CUSTOM_PRESET);
  if (selected == 0) return;
  ComplexIorPresets& presets = GetComplexIorPresets();
  const ComplexIorPreset* preset = presets.Find(selected);
  if (!preset) return;
  const ComplexIorPreset doomed = *preset;  // the reload drops the list's copy
  // The selection is cleared after a successful delete, so it does not keep the id of a preset
  // that is gone.
  if (DeleteComplexIorPreset(presets, &doomed)) Data(node).SetInt32(COMPLEX_IOR_CUSTOM_PRESET, 0);
}

}  // namespace

NodeData* OstrelComplexIORShader::Alloc() { return NewObjClear<OstrelComplexIORShader>(); }

String OstrelComplexIORShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kComplexIor); }

void OstrelComplexIORShader::InitDefaults(GvNode* node) {
  Data(node).SetInt32(COMPLEX_IOR_CUSTOM_PRESET, 0);
  OstrelShaderGvOperatorData::InitDefaults(node);
}

// Material 0 unlocks the custom controls, and mode then decides which pair can be edited: 0 gives
// reflectivity and edge tint, 1 gives n and k. With material 4, for example, the edit button is
// the one control of this group left enabled. Other parameters are left to the base class.
Bool OstrelComplexIORShader::GetDEnabling(const GeListNode* element, const DescID& id, const GeData& value,
                                          DESCFLAGS_ENABLE flags, const BaseContainer* itemdesc) const {
  const auto* node = static_cast<const GvNode*>(element);
  if (!node || id.GetDepth() == 0)
    return OstrelShaderGvOperatorData::GetDEnabling(element, id, value, flags, itemdesc);
  // The cast is needed because the container accessor is not const; the data is just read here.
  const BaseContainer& data = *const_cast<GvNode*>(node)->GetOpContainerInstance();
  const bool custom = data.GetInt32(COMPLEX_IOR_MATERIAL) == 0;
  const Int32 mode = data.GetInt32(COMPLEX_IOR_MODE);
  switch (id[0].id) {
    case COMPLEX_IOR_MODE:
    case COMPLEX_IOR_CUSTOM_PRESET:
    case COMPLEX_IOR_SAVE_PRESET:
    case COMPLEX_IOR_SAVEAS_PRESET: return custom;
    case COMPLEX_IOR_DELETE_PRESET: return custom && data.GetInt32(COMPLEX_IOR_CUSTOM_PRESET) != 0;
    case COMPLEX_IOR_REFLECTIVITY:
    case COMPLEX_IOR_EDGETINT: return custom && mode == 0;
    case COMPLEX_IOR_N:
    case COMPLEX_IOR_K: return custom && mode == 1;
    case COMPLEX_IOR_EDIT_PRESET: return !custom;
    default: return OstrelShaderGvOperatorData::GetDEnabling(element, id, value, flags, itemdesc);
  }
}

// The entry gives the shader's parameters; the node's resource adds the preset controls and
// the metal names of the material choice. The user presets fill the preset choice.
Bool OstrelComplexIORShader::GetDDescription(const GeListNode* node, Description* description,
                                             DESCFLAGS_DESC& flags) const {
  const Bool built = OstrelShaderGvOperatorData::GetDDescription(node, description, flags);
  if (!built) return built;
  // The deleter returns the description through the host's own Free on every way out of the
  // function.
  std::unique_ptr<Description, void (*)(Description*)> resource(Description::Alloc(),
                                                                 [](Description* d) { Description::Free(d); });
  if (resource && resource->LoadDescription(String(kOstrelComplexIorResource))) {
    void* handle = resource->BrowseInit();
    const BaseContainer* settings = nullptr;
    DescID id, group;
    while (resource->GetNext(handle, &settings, id, group)) {
      if (!settings || id.GetDepth() == 0) continue;
      // Parameters the entry already supplied are not replaced, so their other settings survive;
      // those missing from it are added in the resource's group.
      if (BaseContainer* existing = description->GetParameterI(id)) {
        // An entry parameter keeps its place and gains the resource's choices.
        if (const BaseContainer* cycle = settings->GetContainerInstance(DESC_CYCLE)) existing->SetContainer(DESC_CYCLE, *cycle);
        continue;
      }
      description->SetParameter(id, *settings, group);
    }
    resource->BrowseFree(handle);
  }
  if (BaseContainer* choice = description->GetParameterI(DescID(COMPLEX_IOR_CUSTOM_PRESET))) {
    // The list is extended on a copy and put back, so choices from the resource are kept. Each
    // user preset is entered under its name hash rather than its position, so a stored selection
    // still means the same preset after the list is rebuilt and is what Find expects.
    BaseContainer cycle = choice->GetContainer(DESC_CYCLE);
    for (const ComplexIorPreset& preset : GetComplexIorPresets().GetPresets())
      if (preset.user) cycle.SetString(preset.id, String(preset.name.c_str()));
    choice->SetContainer(DESC_CYCLE, cycle);
  }
  return built;
}

Bool OstrelComplexIORShader::Message(GeListNode* element, Int32 type, void* data) {
  auto* node = static_cast<GvNode*>(element);
  // The handling further down reads through data for this message type, so a null pointer has to
  // be turned away first; this message does not reach the base class.
  if (type == MSG_DESCRIPTION_POSTSETPARAMETER && !data) return true;
  if (node && type == MSG_DESCRIPTION_COMMAND && data) {
    const auto* command = static_cast<const DescriptionCommand*>(data);
    if (command->_descId.GetDepth() > 0) {
      switch (command->_descId[0].id) {
        case COMPLEX_IOR_DELETE_PRESET: DeleteCustomPreset(node); break;
        case COMPLEX_IOR_SAVE_PRESET: SaveSelectedCustomPreset(node); break;
        case COMPLEX_IOR_SAVEAS_PRESET: SaveCustomPresetAs(node); break;
        case COMPLEX_IOR_EDIT_PRESET: EditMaterialPreset(node); break;
        default: break;
      }
    }
  }
  if (node && type == MSG_DESCRIPTION_POSTSETPARAMETER) {
    const auto* post = static_cast<const DescriptionPostSetValue*>(data);
    if (post->descid && post->descid->GetDepth() > 0) {
      const Int32 changed = (*post->descid)[0].id;
      // An edit rewrites the opposite pair and leaves the edited one as typed, so rounding and
      // clamping do not alter the user's input.
      if (changed == COMPLEX_IOR_N || changed == COMPLEX_IOR_K) UpdateReflectivityFromIor(node);
      if (changed == COMPLEX_IOR_REFLECTIVITY || changed == COMPLEX_IOR_EDGETINT) UpdateIorFromReflectivity(node);
      if (changed == COMPLEX_IOR_CUSTOM_PRESET) ApplyCustomPreset(node);
    }
  }
  // The base class sees the message last, when the container already holds the recomputed values.
  return OstrelShaderGvOperatorData::Message(element, type, data);
}
