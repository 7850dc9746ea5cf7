/*
 * Imports a material file either interactively or on request from other code. Both ways end in
 * ImportMaterials with a file and a material kind; they differ in where these come from and where
 * the result code goes. Execute takes the file from a dialog and reports a failure in a message
 * box, while ExecuteSubID reads a container in the document's settings and writes the code back
 * there.
 */
#include "plugin/export/OstrelMaterialImportCommand.h"
#include "c4d_registry.h"

#include <string>

#include "plugin/dialog/OstrelInfoDialog.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/export/MaterialImport.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {

constexpr const char* kImportTitle = "Import Ostrel Materials";

Int32 PreferredKind() { return OstrelShaderNetwork::PreferLegacyMaterials() ? 1 : 0; }

}  // namespace

// Returns false when the file dialog is cancelled as well as when the import fails.
Bool OstrelMaterialImportCommand::Execute(BaseDocument*, GeDialog*) {
  Filename file;
  if (!FileSelect(file, FILESELECTTYPE_ANYTHING, FILESELECT_LOAD, String(kImportTitle)) || file.IsEmpty()) return false;
  Int32 code = 0;
  {
    OstrelInfoDialog info(String("Importing materials..."), String(kImportTitle), false);
    // Opened asynchronously so that the import can run while the notice is showing; the enclosing
    // block ends its life before any warning box appears.
    info.Open(DLG_TYPE::ASYNC_POPUP, kProgressDialogId, -2, -2, 300, 70);
    code = ImportMaterials(file, PreferredKind());
    info.Close();
  }
  if (code == 0) return true;
  const std::string path = StringToStdString(file.GetString());
  // The path is an argument, never part of the format.
  ShowWarningBox("%s", ("Failed to import Ostrel Materials from " + path + "\n\n" +
                        (code == kImportUnknownFormat ? "Unknown file format. Accepted formats are: .osc and .mtlx"
                                                      : "Please check the console(Shift + F10) for more details."))
                           .c_str());
  return false;
}

Bool OstrelMaterialImportCommand::ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog*) {
  if (!doc) return false;
  if (subid != kMaterialImportRunSubId) return true;
  BaseContainer* settings = doc->GetSettingsInstance(DOCUMENTSETTINGS_DOCUMENT);
  if (!settings) return false;
  // The request is copied and taken out of the settings before the import, then stored again with
  // the result added. True therefore means only that the request was handled; whether the import
  // worked is told by entry 1000.
  BaseContainer request = settings->GetContainer(kMaterialImportCommandId);
  settings->RemoveData(kMaterialImportCommandId);
  const Int32 code = ImportMaterials(request.GetFilename(kMaterialImportFile),
                                     request.GetInt32(kMaterialImportKind, PreferredKind()));
  request.SetInt32(kMaterialImportResult, code);
  settings->SetContainer(kMaterialImportCommandId, request);
  return true;
}

bool RegisterMaterialImportCommand() {
  // Unlike the export command before it, the import has no icon.
  RegisterCommandRow({kMaterialImportCommandId, PLUGINFLAG_HIDEPLUGINMENU, nullptr}, nullptr,
                     HandToHost<OstrelMaterialImportCommand>());
  return true;
}
