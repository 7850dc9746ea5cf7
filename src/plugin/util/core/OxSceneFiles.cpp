/*
 * Writes and loads scene files through the core and reads the scene units stored in them. Writing
 * and loading each pack their options into a parameter map that lives just for the one core call,
 * and turn the core's bool into 0 or -1. A load can also listen to the core's error log while it
 * runs, because the load call itself returns only a flag. Reading units needs no universe, since
 * it goes through a metadata store.
 */
#include "plugin/util/core/OxSceneFiles.h"

#include <cstring>
#include <mutex>

#include "c4d_file.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/core/ValueConversions.h"

int WriteSceneFile(const OtUniverse* universe, const char* path, int mask, bool openProcedurals, bool binary) {
  if (!path || !*path) return 0;
  std::string fileName(path);
  // "shot" becomes "shot.osc", while "shot.osc.gz" is kept as it is.
  if (!EndsWith(path, kSceneSuffix, false) && !EndsWith(path, kCompressedSceneSuffix, false)) fileName += kSceneSuffix;
  OtParamValueMap* params = OxParamValueMap();
  OxParamValueMapSetInt(params, OtString("mask"), mask);
  OxParamValueMapSetBool(params, OtString("open_procs"), openProcedurals);
  OxParamValueMapSetBool(params, OtString("binary"), binary);
  const bool written = OxSceneWrite(universe, fileName.c_str(), params, nullptr);
  OxParamValueMapDestroy(params);
  return written ? 0 : -1;
}

namespace {

// The core's messages about a scene-file load while it runs (renders on other threads may
// speak meanwhile: only the load's own lines are kept).
struct LoadErrors {
  std::mutex mutex;
  std::string text;
  static void Keep(int, int, const char* message, OtParamValueMap*, void* self) {
    // The line as the core words it, without the time and level the log puts before it.
    const char* line = message ? std::strstr(message, "OxSceneLoad") : nullptr;
    if (!line) return;
    auto* errors = static_cast<LoadErrors*>(self);
    // Messages may arrive on several threads at once, so the append is guarded.
    const std::lock_guard lock(errors->mutex);
    if (!errors->text.empty()) errors->text += "; ";
    errors->text += line;
  }
};

}  // namespace

int LoadSceneFile(OtUniverse* universe, const char* path, int mask, std::string* error) {
  if (!path || !*path) return 0;
  OtParamValueMap* params = OxParamValueMap();
  OxParamValueMapSetInt(params, OtString("mask"), mask);
  LoadErrors errors;
  // The listener is handed the address of the local `errors`, so it must be deregistered before
  // this function returns.
  const unsigned listener = error ? OxMsgRegisterCallback(&LoadErrors::Keep, OX_LOG_ERRORS, &errors) : 0;
  const bool loaded = OxSceneLoad(universe, path, params);
  if (error) {
    OxMsgDeregisterCallback(listener);
    // A successful load leaves the caller's string untouched.
    if (!loaded) *error = errors.text;
  }
  OxParamValueMapDestroy(params);
  return loaded ? 0 : -1;
}

bool ReadSceneUnitsInMeters(const std::string& path, float& value, bool allowHostKey) {
  // Set before the checks, so every false return leaves 1.0.
  value = 1.0f;
  if (path.empty() || !GeFExist(StdStringToFilename(path))) return false;
  OtMetadataStore* store = OxMetadataStore();
  OxMetadataStoreLoadFromOSC(store, path.c_str());
  OtString text;
  // The first key found wins; one that is present but empty ends the search and gives false.
  const bool found = OxMetadataStoreGetStr(store, OtString("meters_per_unit"), &text) ||
                     OxMetadataStoreGetStr(store, OtString("scene_units_in_meters"), &text) ||
                     (allowHostKey && OxMetadataStoreGetStr(store, OtString("c4d_scene_units_in_meters"), &text));
  OxMetadataStoreDestroy(store);
  if (!found || text.empty()) return false;
  value = ParseFloatWithInfinity(text.c_str());
  return true;
}

float GetMetersPerUnit(const OtUniverse* universe) {
  return OxNodeGetFlt(OxUniverseGetOptions(universe), OtString(ParamNames::kMetersPerUnit));
}
