/*
 * Holds the singletons of six registries and the parts in which operators, volumes and procedurals
 * differ from the common one. CreateInfo decides whether a renderer entry gets an info object, and
 * ReadMetadata then fills that object's additional fields. Cameras, filters and shapes need
 * nothing beyond their GetInstance here.
 */
#include "plugin/registry/C4DOxNodeRegistries.h"

#include <cstring>
#include <vector>

#include "plugin/util/logging/Logging.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/RendererIds.h"

C4DOxCameras* C4DOxCameras::GetInstance(bool build) { return Instance<C4DOxCameras>(build); }
C4DOxFilters* C4DOxFilters::GetInstance(bool build) { return Instance<C4DOxFilters>(build); }
C4DOxShapes* C4DOxShapes::GetInstance(bool build) { return Instance<C4DOxShapes>(build); }
C4DOxVolumes* C4DOxVolumes::GetInstance(bool build) { return Instance<C4DOxVolumes>(build); }
C4DOxProcedurals* C4DOxProcedurals::GetInstance(bool build) { return Instance<C4DOxProcedurals>(build); }
C4DOxOperators* C4DOxOperators::GetInstance(bool build) { return Instance<C4DOxOperators>(build); }

// ---- operators ----

Vector C4DOxOperators::GetNodeColor() { return Vector(240.0 / 255.0, 240.0 / 255.0, 180.0 / 255.0); }

NodeEntryInfo* C4DOxOperators::CreateInfo(const char* name) {
  auto* info = new C4DOxOperatorInfo(name);
  // If the entry can't be looked up, hasSelection keeps its default of true.
  if (const OtNodeEntry* entry = OxNodeEntryLookUp(OtString(name)))
    info->hasSelection = OxNodeEntryLookUpParameter(entry, OtString("selection")) != nullptr;
  return info;
}

// Does not call the base ReadMetadata, so an operator gets from its metadata just the fields read
// here.
void C4DOxOperators::ReadMetadata(NodeEntryInfo* base, const OtNodeEntry* entry) {
  auto* info = static_cast<C4DOxOperatorInfo*>(base);
  std::string menu;
  if (ReadEntryMetaStr(entry, {"c4d_menu", "c4d.menu"}, menu) && !menu.empty()) info->menu = menu;
  // Cleared first so that no earlier label survives; "label" is accepted besides the two
  // host-specific keys.
  info->label.clear();
  ReadEntryMetaStr(entry, {"c4d_label", "c4d.label", "label"}, info->label);
  info->visibleInEditor = true;
  ReadEntryMetaBool(entry, {"c4d_visible_in_editor", "c4d.visible_in_editor"}, info->visibleInEditor);
  info->editorInsertMode = 2;
  ReadEntryMetaInt(entry, {"c4d_editor_insert_mode", "c4d.editor_insert_mode"}, info->editorInsertMode);
}

// ---- volumes and procedurals ----

NodeEntryInfo* C4DOxVolumes::CreateInfo(const char* name) {
  // Voxel fields and simulation caches have objects of their own.
  if (!std::strcmp(name, EntryNames::kVolumeTfd) || !std::strcmp(name, EntryNames::kVolumeVoxelField)) return nullptr;
  return new C4DOxVolumeInfo(name);
}

NodeEntryInfo* C4DOxProcedurals::CreateInfo(const char* name) {
  // The generic procedural is the procedural object itself.
  if (!std::strcmp(name, EntryNames::kProcedural)) return nullptr;
  return new C4DOxProceduralInfo(name);
}

void C4DOxProcedurals::ReadMetadata(NodeEntryInfo* base, const OtNodeEntry* entry) {
  AbstractOxNodeEntries::ReadMetadata(base, entry);
  auto* info = static_cast<C4DOxProceduralInfo*>(base);
  // Emptied before the early return, so an entry without the metadata ends up with no trigger ids.
  info->triggerUpdateIds.clear();
  std::string text;
  if (!ReadEntryMetaStr(entry, {"c4d_proc_trigger_update", "c4d.proc_trigger_update"}, text) || text.empty()) return;
  const std::string entryName = OxNodeEntryGetName(entry).c_str();
  std::vector<std::string> pieces;
  SplitByChar(text.c_str(), ';', pieces);
  // For an entry "foo" with the text "a;b", the hashes of "foo.a" and "foo.b" are stored.
  // C4DOxParam::SetFullName hashes the same form, so the ids can be compared with a parameter's
  // hostId as long as the name is within the length cap.
  for (const std::string& piece : pieces) info->triggerUpdateIds.insert(ParamIdHash((entryName + "." + piece).c_str()));
}
