// Import and export of the edited network: the material (or its selected nodes) goes to an
// OSC or MaterialX file through the material export command; a file's shaders come into the
// network as one undo step.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "c4d_graphview.h"
#include "c4d_graphview_gui.h"
#include "plugin/dialog/OstrelInfoDialog.h"
#include "plugin/export/MaterialImport.h"
#include "plugin/export/OstrelMaterialExportCommand.h"
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {

constexpr Int32 kInfoWidth = 300, kInfoHeight = 70;
constexpr Int32 kDocumentSettingsKind = 2;
constexpr Int32 kExportListFirst = 100;
constexpr Int32 kImportFailed = 9;

// A host material this code allocated and frees on every way out.
struct MaterialDeleter {
  void operator()(BaseMaterial* material) const { BaseMaterial::Free(material); }
};
using OwnedMaterial = std::unique_ptr<BaseMaterial, MaterialDeleter>;

OwnedMaterial NewNetworkMaterial() { return OwnedMaterial(BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId)); }

// The progress window of a long operation, closed when the operation leaves its scope or
// before it shows a message.
class ProgressDialog {
public:
  ProgressDialog(const char* title, const char* text, Int32 x, Int32 y) : _dialog(String(text), String(title), false) {
    _dialog.Open(DLG_TYPE::ASYNC_POPUP, kProgressDialogId, x, y, kInfoWidth, kInfoHeight);
  }
  ~ProgressDialog() { Close(); }
  ProgressDialog(const ProgressDialog&) = delete;
  ProgressDialog& operator=(const ProgressDialog&) = delete;
  void Close() {
    if (_dialog.IsOpen()) _dialog.Close();
  }

private:
  OstrelInfoDialog _dialog;
};

}  // namespace

void OstrelShaderNetworkEditor::ExportMaterial(Int32 format, Bool selectionOnly) {
  BaseMaterial* edited = GetEditedMaterial();
  if (!edited) return;
  BaseMaterial* exported = edited;
  OwnedMaterial temporary;
  if (selectionOnly) {
    OstrelGvShaderNetwork selection;
    SnapshotSelectedNodes(selection);
    if (selection.nodes.empty()) {
      ShowWarningBox("Please select the shaders you want to export.");
      return;
    }
    temporary = NewNetworkMaterial();
    GvNodeMaster* target = temporary ? OstrelShaderNetwork::GetNodeMaster(temporary.get()) : nullptr;
    if (!target) return;
    // Named after the edited material: the file's material marks and any failure text would
    // otherwise carry a default name the user never gave.
    temporary->SetName(edited->GetName());
    std::vector<GvNode*> pasted;
    OstrelShaderNetwork::PasteGvNodes(target, selection, false, 0, 0, pasted);
    exported = temporary.get();
  }
  Filename file;
  if (!FileSelect(file, FILESELECTTYPE_ANYTHING, FILESELECT_SAVE, String("Select material file")) ||
      file.GetString().IsEmpty())
    return;

  Int32 x = 0, y = 0;
  NoticePosition(x, y);
  ProgressDialog progress("Export Ostrel Material", "Exporting material...", x, y);
  BaseContainer parameters;
  parameters.SetFilename(kMaterialExportFile, file);
  parameters.SetInt32(kMaterialExportFormat, format);
  parameters.SetInt32(kMaterialExportMtlxMode, kMaterialxMaterialsMode);
  BaseContainer list;
  list.SetLink(kExportListFirst, exported);
  parameters.SetContainer(kMaterialExportMaterials, list);
  Int32 result = 0;
  BaseDocument* doc = GetActiveDocument();
  if (BaseContainer* settings = doc ? doc->GetSettingsInstance(kDocumentSettingsKind) : nullptr) {
    settings->SetContainer(kMaterialExportCommandId, parameters);
    CallCommand(kMaterialExportCommandId, kMaterialExportRunSubId);
    const BaseContainer answer = settings->GetContainer(kMaterialExportCommandId);
    settings->RemoveData(kMaterialExportCommandId);
    result = answer.GetInt32(kMaterialExportResult, 0);
  }
  progress.Close();
  if (result == 0) {
    OstrelInfoDialog done(String("Ostrel Material exported successfully"), String("Export Ostrel Materials"), true);
    done.Open(DLG_TYPE::MODAL, kProgressDialogId, x, y, kInfoWidth, kInfoHeight);
  } else {
    ShowWarningBox("Failed to export %s\n\nPlease check the console (Shift + F10) for more details",
                   exported->GetName().GetUtf8().c_str());
  }
}

void OstrelShaderNetworkEditor::ImportMaterial() {
  BaseMaterial* edited = GetEditedMaterial();
  GvNodeMaster* master = GetNodeMaster();
  if (!edited || !master) return;
  Filename file;
  if (!FileSelect(file, FILESELECTTYPE_ANYTHING, FILESELECT_LOAD, String("Import Ostrel Material")) ||
      file.GetString().IsEmpty())
    return;
  Int32 cx = 0, cy = 0;
  NoticePosition(cx, cy);
  ProgressDialog progress("Import Ostrel Material", "Importing material...", cx, cy);
  OwnedMaterial temporary = NewNetworkMaterial();
  Int32 result = kImportFailed;
  const std::string path = file.GetString().GetUtf8();
  if (!std::filesystem::is_regular_file(path) && GetMaterialFileFormat(file) != MaterialFileFormat::Unknown) {
    // The reader takes a missing file for one without shaders.
    LogError("Failed to import Ostrel Materials: no file %s", path.c_str());
  } else if (temporary) {
    result = ImportShadersIntoMaterial(file, temporary.get());
  }
  if (result != 0) {
    progress.Close();
    ShowWarningBox("Failed to import Ostrel Materials from %s\n\n%s", file.GetString().GetUtf8().c_str(),
                   result == kImportUnknownFormat ? "Unknown file format. Accepted formats are: .osc and .mtlx"
                                                  : "Please check the console(Shift + F10) for more details.");
    return;
  }
  OstrelGvShaderNetwork imported;
  imported.Read(OstrelShaderNetwork::GetNodeMaster(temporary.get()));
  BaseDocument* doc = edited->GetDocument();
  if (doc) {
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE_CHANGE, edited);
  }
  Int32 x = 0, y = 0;
  FindFreeNodePosition(x, y);
  std::vector<GvNode*> pasted;
  if (imported.master) OstrelShaderNetwork::PasteGvNodes(master, imported, true, x, y, pasted);
  if (GvNodeGUI* gui = GetNodeGui()) {
    for (size_t i = 0; i < pasted.size(); ++i) {
      gui->OptimizeNode(pasted[i]);
      gui->SelectNode(pasted[i], i > 0);
    }
  }
  const OstrelGvShaderNetwork& now = ReadLastSnapshot();
  if (!pasted.empty()) OstrelShaderNetwork::LayoutGvNodes(now, pasted, nullptr, x, y);
  if (doc) doc->EndUndo();
  if (GvNodeGUI* gui = GetNodeGui()) gui->Redraw();
  // Besides the graph's redraw: without the event the interactive render and the swatches
  // would go on showing the network as it was before the import.
  EventAdd();
}
