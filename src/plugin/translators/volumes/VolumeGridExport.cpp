/*
 * Gathers host volume objects, has the host save their grids as VDB data into a memory file, and
 * copies those bytes into an array on the renderer node. Grid names and volume references are
 * filled in the same pass, so both lists describe the same volumes in the same order. Velocity
 * settings are written by a separate function that does not look at the grids.
 */
#include "plugin/translators/volumes/VolumeGridExport.h"

#include <limits>
#include <string>

#include "c4d_basedocument.h"
#include "c4d_volume.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Siblings are walked by the loop and children by recursion, so the stack grows with the depth of
// the hierarchy, not with its width. The siblings of the start object are visited too.
void CollectVolumeObjects(BaseObject* object, std::vector<BaseObject*>& volumes) {
  for (BaseObject* current = object; current; current = current->GetNext()) {
    if (current->GetType() == Ovolume) volumes.push_back(current);
    CollectVolumeObjects(current->GetDown(), volumes);
  }
}

OtArray* StringArray(const std::vector<std::string>& names) {
  OtArray* array = OxArrayAllocate(static_cast<uint32_t>(names.size()), 1, OX_TYPE_STRING);
  for (size_t i = 0; i < names.size(); ++i) OxArraySetStr(array, static_cast<uint32_t>(i), OtString(names[i].c_str()));
  return array;
}

}  // namespace

void CollectCacheVolumes(BaseObject* object, std::vector<BaseObject*>& volumes) {
  if (BaseObject* cache = object ? object->GetCache() : nullptr) CollectVolumeObjects(cache, volumes);
}

// 4294967295 bytes still fit, 4294967296 do not.
bool FitsByteArray(Int64 size) {
  return size >= 0 && static_cast<UInt64>(size) <= std::numeric_limits<uint32_t>::max();
}

maxon::Error ExportInMemoryGrids(const std::vector<BaseObject*>& volumes, OtNode* node, RenderContext* context) {
  static const OtString kFileData("filedata");
  static const OtString kGrids(ParamNames::kGrids);
  (void)context;
  if (!node) return maxon::Error();
  std::vector<maxon::Volume> references;
  std::vector<std::string> names;
  for (BaseObject* object : volumes) {
    // The cast is unchecked, so callers must pass volume objects only; CollectVolumeObjects
    // ensures this with its type test.
    maxon::Volume volume = static_cast<VolumeObject*>(object)->GetVolume();
    if (!volume.IsValid()) continue;
    if (volume.GetGridName().IsEmpty()) volume.SetGridName(maxon::String("density"));
    names.push_back(volume.GetGridName().GetUtf8());
    // The move comes last because the name is read from the same volume just above.
    references.push_back(std::move(volume));
  }
  auto file = maxon::InMemoryFile::Create();
  if (!file) return maxon::Error(maxon::String("Out of memory"));
  const maxon::InMemoryFile& memory = *file.GetValue();
  maxon::Result<void> saved = maxon::SaveVolumesAsVDBFile(memory.GetUrl(), 1.0, references);
  if (!saved) return saved.GetError();
  const Int64 length = memory.GetLength();
  // The renderer array counts in 32 bits: larger data would be cut, so it is refused whole.
  if (!FitsByteArray(length))
    return maxon::Error(maxon::String(("VDB data of " + std::to_string(length) + " bytes is too large").c_str()));
  OtArray* bytes = OxArrayAllocate(static_cast<uint32_t>(length), 1, OX_TYPE_BYTE);
  void* target = OxArrayMap(bytes);
  maxon::Result<void> read = memory.Read(target, length);
  // The mapping is closed before the array is destroyed. The grid names stay as they were on this
  // path.
  if (!read) {
    OxArrayUnmap(bytes);
    OxArrayDestroy(bytes);
    OxNodeSetArray(node, kFileData, nullptr);
    return read.GetError();
  }
  OxArrayUnmap(bytes);
  OxNodeSetArray(node, kFileData, bytes);
  OxNodeSetArray(node, kGrids, names.empty() ? nullptr : StringArray(names));
  return maxon::Error();
}

void ExportVelocityGrids(OtNode* node, RenderContext* context, bool enabled) {
  static const OtString kVelocityGrids(ParamNames::kVelocityGrids);
  static const OtString kVelocityFps(ParamNames::kVelocityFps);
  if (!node) return;
  if (!enabled) {
    OxNodeSetArray(node, kVelocityGrids, nullptr);
    // The frame rate on the node is left as it was here; only the grid list is cleared.
    return;
  }
  OxNodeSetArray(node, kVelocityGrids, StringArray({"velocity"}));
  BaseDocument* doc = context ? context->GetDocument() : nullptr;
  OxNodeSetFlt(node, kVelocityFps, static_cast<float>(doc ? doc->GetFps() : 0));
}
