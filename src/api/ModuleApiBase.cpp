// Library 1059525: interface and product versions, and the node-entry id of a name.
#include "api/ModuleApi.h"
#include "api/tamrik_lib_tables.h"
#include "plugin/entry/Tamrik.h"
#include "plugin/registry/AbstractOxNodeEntries.h"

namespace {

// Each output may be null on its own, so a caller can ask for just the parts it wants.
void WriteVersion(Int32* major, Int32* minor, Int32* patch, Int32* build, const VersionNumbers& version) {
  if (major) *major = version.parts[0];
  if (minor) *minor = version.parts[1];
  if (patch) *patch = version.parts[2];
  if (build) *build = version.parts[3];
}

Int32 ApiVersion() { return tamrik_lib::kApiVersion; }
Int32 AbiVersion() { return tamrik_lib::kAbiVersion; }

// The text is returned whether or not the caller passes places for the numbers.
const char* PluginVersion(Int32* major, Int32* minor, Int32* patch, Int32* build) {
  WriteVersion(major, minor, patch, build, kTamrikVersionNumbers);
  return kTamrikVersion;
}

const char* CoreVersion(Int32* major, Int32* minor, Int32* patch, Int32* build) {
  WriteVersion(major, minor, patch, build, kOstrelVersionNumbers);
  return kOstrelVersion;
}

// Null and empty text give 0 without reaching ParamIdHash, so a caller can read 0 as no name.
Int32 Hash(const maxon::String* text) {
  if (!text || text->IsEmpty()) return 0;
  return ParamIdHash(text->GetUtf8());
}

tamrik_lib::BaseLibraryTable g_baseLibrary;

}  // namespace

// The entries are filled before the table is handed over. It has static storage because the host
// is given its address, not a temporary one.
bool InstallModuleApiBase() {
  g_baseLibrary.GetApiVersion = ApiVersion;
  g_baseLibrary.GetAbiVersion = AbiVersion;
  g_baseLibrary.GetPluginVersion = PluginVersion;
  g_baseLibrary.GetCoreVersion = CoreVersion;
  g_baseLibrary.HashString = Hash;
  return InstallLibrary(tamrik_lib::kBaseLibraryId, &g_baseLibrary.header, 1, sizeof g_baseLibrary);
}
