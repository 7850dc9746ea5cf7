/*
 * Assembles the plug-in's own module and hands it to the module manager. The module gets the
 * search path of the renderer plug-in folders, the metadata file, the translator factory and the
 * tag utilities, all relative to the folder the plug-in was loaded from. It is added last, so the
 * manager receives it fully set up.
 */
#include "plugin/translators/factory/BuiltinModule.h"

#include <string>

#include "c4d.h"
#include "plugin/procedural/ProceduralPreviewLoader.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/translators/instances/OstrelProceduralTranslator.h"
#include "plugin/translators/factory/BuiltinTranslatorFactory.h"
#include "plugin/translators/particles/C4DParticleGroupTranslator.h"
#include "plugin/translators/volumes/TFDTagTranslatorUtil.h"
#include "plugin/translators/volumes/VolumeTagTranslatorUtils.h"
#include "plugin/translators/volumes/XPExplosiaFxTagTranslatorUtil.h"
#include "plugin/translators/particles/XPTagTranslatorUtil.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/files/DirectoryListing.h"

void RegisterBuiltinModule() {
  // The procedural translator reaches the export function through this pointer, set here before
  // the module exists.
  SetProceduralTranslatorExport(&ExportProceduralPreviewNode);
  auto module = std::make_unique<Module>(maxon::String("main"));
  const Filename pluginFolder = GeGetPluginPath();
  const std::string root = FilenameToStdString(pluginFolder);

  // Each renderer plug-in folder that exists, followed by all its sub-folders.
  std::string searchPath;
  // Paths are joined by semicolons in this order, so "drivers" with a sub-folder "a", followed by
  // "shaders", gives "drivers;drivers/a;shaders", each as a full path. With none of the folders
  // present the path is empty.
  for (const char* name : {"drivers", "shaders", "procedurals"}) {
    const Filename folder = pluginFolder + Filename(name);
    if (!GeFExist(folder, true)) continue;
    const std::string path = FilenameToStdString(folder);
    if (!searchPath.empty()) searchPath += ';';
    searchPath += path;
    for (const std::string& subfolder : ListFoldersRecursive(path)) searchPath += ';' + subfolder;
  }
  module->SetPluginSearchPath(searchPath.c_str());
  module->AddMetadataFile((root + "/tamrik.mtd").c_str());
  // The factory ignores its last argument, so null is enough here.
  module->SetTranslatorFactory(BuiltinTranslatorFactory, nullptr);
  // The object tag asks these for its defaults.
  module->AddTagTranslatorUtil(GetParticleGroupTagTranslatorUtil());
  module->AddTagTranslatorUtil(GetVolumeLoaderTagTranslatorUtil());
  module->AddTagTranslatorUtil(GetVolumeObjectTagTranslatorUtil());
  module->AddTagTranslatorUtil(GetTFDTagTranslatorUtil());
  module->AddTagTranslatorUtil(GetXPTagTranslatorUtil());
  module->AddTagTranslatorUtil(GetXPExplosiaFxTagTranslatorUtil());
  // Ownership leaves this function with release(), which also empties the local pointer: further
  // setup has to come before this line.
  ModuleManager::GetInstance().Add(module.release());
}
