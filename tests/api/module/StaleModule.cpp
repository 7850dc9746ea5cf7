// Two external modules that register with another version of the extension interface than the
// plug-in's: "OldFur" as a module built for an older one (ABI 0), "NextFur" as one built for a
// newer one (ABI 2). Neither asks whether it is compatible first, as a module of an interface
// without that check does. The plug-in refuses both; they report what they sent ("stale: ...").
#include "api/tamrik_lib.h"
#include "c4d.h"

MAXON_MODULE_ID("com.example.stale");

namespace {

// A registration as a module built with interface version `abi` writes it.
struct RegistrationOfVersion : tamrik_lib::ModuleInfo {
  RegistrationOfVersion(const char* moduleName, Int32 abi) : ModuleInfo(maxon::String(moduleName)) { _abiVersion = abi; }
};

void Register(const char* name, Int32 abi) {
  tamrik_lib::RegisterModule(RegistrationOfVersion(name, abi));
  ApplicationOutput("stale: sent @ with interface @", name, abi);
}

}  // namespace

Bool PluginStart() { return true; }

Bool PluginMessage(Int32 id, void*) {
  if (id != tamrik_lib::kModulesRegisterMessage) return false;
  Register("OldFur", 0);
  Register("NextFur", 2);
  return true;
}

void PluginEnd() {}
