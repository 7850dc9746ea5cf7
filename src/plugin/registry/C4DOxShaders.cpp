/*
 * Turns the renderer's shader entries into records for the editors. Build stores a record for each
 * entry, has ReadShaderMetadata fill it, then runs the build callbacks through which the plug-in's
 * own nodes join. The lookups scan the shared entries under the registry mutex and return pointers
 * to records the registry owns. PickShader joins these steps: it builds if needed, collects by
 * classification, sorts and asks the user.
 */
#include "plugin/registry/C4DOxShaders.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

struct ClassificationWord {
  const char* word;
  Int32 bit;
};

constexpr ClassificationWord kClassifications[] = {
    {"surface", SHADER_CLASS_SURFACE},         {"environment", SHADER_CLASS_ENVIRONMENT},
    {"atmosphere", SHADER_CLASS_ATMOSPHERE},   {"light_filter", SHADER_CLASS_LIGHT_FILTER},
    {"displacement", SHADER_CLASS_DISPLACEMENT}, {"texture", SHADER_CLASS_TEXTURE},
    {"volume", SHADER_CLASS_VOLUME},           {"generic", SHADER_CLASS_GENERIC},
    {"aov_shader", SHADER_CLASS_AOV_SHADER},   {"hair", SHADER_CLASS_HAIR},
    {"toon", SHADER_CLASS_TOON},
};

// The index of a word is stored as the preview type, so the order must follow the SHADER_PREVIEW
// values.
constexpr const char* kPreviewTypes[] = {"none", "surface", "texture", "hair", "volume"};

}  // namespace

// ---- C4DOxShaderInfo ----

void C4DOxShaderInfo::SetMenuPath(const char* text) {
  menuPath = text ? text : "";
  if (menuPath.size() <= kMenuPathCapacity) return;
  // Starts at the first byte to be dropped and steps back over UTF-8 continuation bytes. If a
  // two-byte character fills bytes 126 and 127, byte 127 is a continuation, end becomes 126 and
  // the whole character goes.
  std::size_t end = kMenuPathCapacity;
  while (end > 0 && (static_cast<unsigned char>(menuPath[end]) & 0xC0) == 0x80) --end;  // inside a character
  // Logged before the resize so that the message reports the original size.
  LogWarning("Shader \"%s\": its menu path of %zu bytes is cut to its first %zu", name.c_str(), menuPath.size(), end);
  menuPath.resize(end);
}

void C4DOxShaderInfo::ParseClassification(const char* text) {
  if (!text || !*text) return;
  // Words must match the table exactly and unknown ones are ignored: "surface texture" gives 2 |
  // 64 = 66, while a text of unknown words only leaves 0, unclassified. Double blanks yield empty
  // pieces that match nothing.
  classification = 0;
  std::string_view rest(text);
  while (true) {
    const std::size_t space = rest.find(' ');
    const std::string_view piece = rest.substr(0, space);
    for (const ClassificationWord& row : kClassifications)
      if (piece == row.word) classification |= row.bit;
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
}

bool C4DOxShaderInfo::HasClassification(Int32 mask) const {
  // Bits 66 match mask 64, but not mask 8, because 66 & (8 | 256) is 0.
  return classification == 0 || (classification & (mask | SHADER_CLASS_GENERIC)) != 0;
}

Vector C4DOxShaderInfo::GetNodeColor() const {
  const BaseContainer* preferences = GetOstrelPreferences();
  if (menuPath.empty()) return DefaultShaderNodeColor();
  // Colours are looked up by the menu path below the plug-in's own category, so two shaders with
  // the same path get the same colour.
  return GetShaderCategoryColor(preferences, std::string(kOstrelShaderCategory) + "/" + menuPath);
}

// Receives as arguments the main values that ReadShaderMetadata takes from a renderer entry; the
// remaining fields keep their defaults. The base constructor must get the name first, since
// SetMenuPath uses it in its warning.
GvCustomShaderInfo::GvCustomShaderInfo(Int32 hostNodeId, const char* name, const char* label, Int32 output,
                                       const char* classificationText, const char* menu)
    : C4DOxShaderInfo(name) {
  hostId = hostNodeId;
  isCustom = true;
  SetLabel(label);
  useLabelAsAlias = true;
  outputType = output;
  ParseClassification(classificationText);
  SetMenuPath(menu);
}

// ---- C4DOxShaders ----

C4DOxShaders* C4DOxShaders::GetInstance(bool build) { return Instance<C4DOxShaders>(build); }

// The order of the steps matters: later ones override or extend what earlier ones read, as with
// the menu path, classification, visibility and label. Fields such as commandId and hostId are
// reset before their read, so a value from an earlier pass does not linger.
void C4DOxShaders::ReadShaderMetadata(C4DOxShaderInfo* info, const OtNodeEntry* entry) {
  const std::string entryName = info->name;
  std::string menu;
  // A shader without menu metadata is filed under "undefined", so its path is not empty.
  info->SetMenuPath(ReadEntryMetaStr(entry, {"c4d_menu", "c4d.menu"}, menu) ? menu.c_str() : "undefined");

  std::string text;
  if (ReadEntryMetaStr(entry, {"c4d_classification", "c4d.classification"}, text))
    info->ParseClassification(text.c_str());

  info->label.clear();
  ReadEntryMetaStr(entry, {"c4d_label", "c4d.label", "label"}, info->label);
  info->useLabelAsAlias = false;
  ReadEntryMetaBool(entry, {"c4d_use_label_as_alias", "c4d.use_label_as_alias"}, info->useLabelAsAlias);
  info->commandId = 0;
  ReadEntryMetaInt(entry, {"c4d_command_id", "c4d.command_id"}, info->commandId);
  info->hostId = 0;
  ReadEntryMetaInt(entry, {"c4d_node_id", "c4d.node_id"}, info->hostId);
  info->visibleInEditor = true;
  ReadEntryMetaBool(entry, {"c4d_visible_in_editor", "c4d.visible_in_editor", "visible_in_editor"},
                    info->visibleInEditor);
  info->editorInsertMode = 2;
  ReadEntryMetaInt(entry, {"c4d_editor_insert_mode", "c4d.editor_insert_mode"}, info->editorInsertMode);

  info->defaultInputId = 0;
  std::string defaultInput = "passthrough";
  ReadEntryMetaStr(entry, {"c4d_default_input", "c4d.default_input"}, defaultInput);
  if (!defaultInput.empty()) info->defaultInputId = ParamIdHash(entryName + "." + defaultInput);

  info->outputType = OxNodeEntryGetOutputType(entry);
  info->deprecated = false;
  ReadEntryMetaBool(entry, {"deprecated"}, info->deprecated);
  // Replaces any menu path read above, so deprecated shaders gather in one place.
  if (info->deprecated) info->menuPath = "deprecated";

  std::string helpUrl;
  if (ReadEntryMetaStr(entry, {"c4d_helpURL", "c4d.helpURL"}, helpUrl) && !helpUrl.empty()) info->helpUrl = helpUrl;

  bool aovShader = false;
  ReadEntryMetaBool(entry, {"aov_shader"}, aovShader);
  // Adds its bit to those already parsed. It has to follow ParseClassification, which starts again
  // from 0.
  if (aovShader) info->classification |= SHADER_CLASS_AOV_SHADER;

  info->previewType = SHADER_PREVIEW_NONE;
  std::string previewType;
  // The matching index becomes the type, so "texture" gives 2; an unknown word leaves
  // SHADER_PREVIEW_NONE.
  if (ReadEntryMetaStr(entry, {"c4d_preview_type", "c4d.preview_type"}, previewType))
    for (int i = 0; i < static_cast<int>(std::size(kPreviewTypes)); ++i)
      if (previewType == kPreviewTypes[i]) info->previewType = i;

  std::string previewScene;
  if (ReadEntryMetaStr(entry, {"c4d_preview_scene", "c4d.preview_scene"}, previewScene) && !previewScene.empty())
    info->previewScene = previewScene;

  std::string dcc;
  // A shader meant for another host application is hidden even if its visibility metadata, read
  // above, asks for it to be shown.
  if (ReadEntryMetaStr(entry, {"dcc"}, dcc) && !dcc.empty() && dcc != "c4d") info->visibleInEditor = false;

  info->enablePresets = false;
  ReadEntryMetaBool(entry, {"c4d_enable_presets"}, info->enablePresets);

  // A trailing "*" marks shaders that do not run on the GPU.
  bool gpuSupport = true;
  ReadEntryMetaBool(entry, {"gpu_support"}, gpuSupport);
  if (!gpuSupport) info->label = std::string(info->GetDisplayName()) + "*";
  // Assigns a fixed label after the star step, so this entry ends with exactly one star whatever
  // its metadata says.
  if (entryName == EntryNames::kCryptomatte) info->label = "cryptomatte*";
}

void C4DOxShaders::Build() {
  std::lock_guard lock(mutex);
  BeginRendererSession(0, true, true, nullptr);
  OtNodeEntryIterator* iterator = OxUniverseGetNodeEntryIterator(OX_NODE_SHADER);
  while (!OxNodeEntryIteratorFinished(iterator)) {
    const OtNodeEntry* entry = OxNodeEntryIteratorGetNext(iterator);
    if (!entry) continue;
    auto info = std::make_unique<C4DOxShaderInfo>(OxNodeEntryGetName(entry).c_str());
    C4DOxShaderInfo* record = info.get();
    record->nodeType = OxNodeEntryGetType(entry);
    // The raw pointer is taken beforehand because info is empty once moved; record->id is used
    // since the order in which the arguments are evaluated is not fixed. The mutex is already held
    // here.
    StoreLocked(std::move(info), record->id);
    ReadShaderMetadata(record, entry);
  }
  OxNodeEntryIteratorDestroy(iterator);
  // Callbacks run after the renderer's own entries are stored and while the session is still open.
  // The choice list is updated last, when their records are in place too.
  RunBuildCallbacks();
  EndRendererSession();
  UpdateChoiceList();
}

// Records without a command id hold 0, so searching for 0 returns the first of those rather than
// null; pass a real command id.
C4DOxShaderInfo* C4DOxShaders::FindByCommandId(Int32 commandId) const {
  std::lock_guard lock(mutex);
  for (const auto& [key, info] : entries)
    if (info && static_cast<C4DOxShaderInfo*>(info.get())->commandId == commandId)
      return static_cast<C4DOxShaderInfo*>(info.get());
  return nullptr;
}

void C4DOxShaders::CollectShaders(Int32 mask, std::vector<C4DOxShaderInfo*>& shaders) const {
  std::lock_guard lock(mutex);
  for (const auto& [key, info] : entries) {
    auto* shader = static_cast<C4DOxShaderInfo*>(info.get());
    // Stricter than HasClassification: unclassified shaders never match, and generic ones only
    // when the mask itself holds the generic bit or another bit they share.
    if (shader && (shader->classification & mask) != 0) shaders.push_back(shader);
  }
}

void C4DOxShaders::CollectAtmosphereShaders(std::vector<C4DOxShaderInfo*>& shaders) const {
  CollectShaders(SHADER_CLASS_ATMOSPHERE, shaders);
}

void C4DOxShaders::CollectLightFilterShaders(std::vector<C4DOxShaderInfo*>& shaders) const {
  CollectShaders(SHADER_CLASS_LIGHT_FILTER, shaders);
}

void C4DOxShaders::CollectAovShaders(std::vector<C4DOxShaderInfo*>& shaders) const {
  CollectShaders(SHADER_CLASS_AOV_SHADER, shaders);
}

C4DOxShaderInfo* C4DOxShaders::PickShader(Int32 mask) {
  C4DOxShaders* registry = GetInstance(true);
  std::vector<C4DOxShaderInfo*> shaders;
  // The lock is held only within this call, so the registry is not blocked while the popup waits
  // for the user.
  registry->CollectShaders(mask, shaders);
  // The shaders arrive in id order, which means nothing to a user, hence the sort by name.
  std::stable_sort(shaders.begin(), shaders.end(),
                   [](const C4DOxShaderInfo* a, const C4DOxShaderInfo* b) { return a->name < b->name; });
  BaseContainer menu(-1);
  // The shader id doubles as the menu id, so the popup's result can go straight to Find.
  for (const C4DOxShaderInfo* shader : shaders) menu.SetString(shader->id, String(shader->name));
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, POPUP_EXECUTECOMMANDS);
  if (chosen == 0) return nullptr;
  return static_cast<C4DOxShaderInfo*>(registry->Find(chosen));
}
