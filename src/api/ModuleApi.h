// The plug-in's side of the extension interface: the three library tables installed for
// external modules, and the kept registration records of the modules.
//
// `PluginStart` installs the libraries (base, translators, materials, in this order) before
// it tells the other plug-ins to register; the tables stay installed until the process
// ends. A registration keeps a copy of the module's record at a fixed address for the rest
// of the process (the module's factory gets that address), and appends a module to the
// module list; late registrations are accepted and stand behind the built-in module.
#pragma once
#include "api/tamrik_lib.h"

bool InstallModuleApiBase();
bool InstallModuleApiTranslators();
bool InstallModuleApiMaterials();

// The translator library's registration: refuses other ABI versions with an error line.
void RegisterModuleRecord(const tamrik_lib::ModuleInfo* info);
// Number of registration records kept so far.
size_t KeptModuleRecordCount();
