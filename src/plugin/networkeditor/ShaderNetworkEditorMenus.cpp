// The shader network editor's menus and the commands behind them: presets, textures, the
// write-texture and reference commands, and the conversion to a node material.
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <set>

#include "c4d_graphview.h"
#include "c4d_graphview_gui.h"
#include "plugin/dialog/OstrelNodeTreeGui.h"
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/presets/OstrelPresetDialog.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/shader/node/NodeEditorServices.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/files/ActivePathResolver.h"
#include "plugin/util/files/DirectoryListing.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/documents/MaterialQueries.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/CommandIds.h"
#include "plugin/util/ids/MaterialExportIds.h"

namespace {

// Popup entries are numbered from here up, which keeps them clear of 0, the popup's answer when
// nothing is picked.
constexpr Int32 kNodeChoiceBase = 900000;

// A node as the graph titles it: its name and its shader.
String NodeTitle(GvNode* node) {
  GvOperatorData* op = node->GetOperatorData();
  // Nodes without operator data fall back to their plain name.
  return op ? op->GetTitle(node) : node->GetName();
}
// First place of the nodes "Load textures..." makes, and the step between them.
constexpr Int32 kTexturesX = 250, kTexturesY = 200, kTexturesStepX = -50, kTexturesStepY = 20;

struct MenuRow {
  Int32 id;  // 0: a separator
  const char* text;
};

void AddMenu(const char* title, std::initializer_list<MenuRow> rows, GeDialog& dialog) {
  dialog.MenuSubBegin(String(title));
  for (const MenuRow& row : rows) {
    if (row.id == 0) dialog.MenuAddSeparator();
    else dialog.MenuAddString(row.id, String(row.text));
  }
  dialog.MenuSubEnd();
}

// Drops the folders and the last extension only: "maps/wood.v2.png" becomes "wood.v2".
String StemOf(const std::string& path) { return String(std::filesystem::path(path).stem().string().c_str()); }

// The path relative to the project of the network's document, where it lies inside it.
Filename ProjectRelative(GvNodeMaster* master, const Filename& file) {
  const std::shared_ptr<const PathResolver> resolver = ActivePathResolver::Get(master ? master->GetDocument() : nullptr);
  // Without a resolver for the document the path stays as it was given.
  return resolver ? resolver->MakeProjectRelativeFilename(file) : file;
}

}  // namespace

void OstrelShaderNetworkEditor::CreateMenus() {
  // Clears the existing menus first, so that calling this again replaces them and does not add a
  // second set. MenuFinished at the end completes the new set.
  MenuFlushAll();
  AddMenu("File",
          {{SHADER_EDITOR_MENU_IMPORT, "Import..."},
           {0, nullptr},
           {SHADER_EDITOR_MENU_EXPORT_OSC, "Export to OSC..."},
           {SHADER_EDITOR_MENU_EXPORT_SELECTED_OSC, "Export selected to OSC..."},
           {SHADER_EDITOR_MENU_EXPORT_MATERIALX, "Export to MaterialX..."},
           {SHADER_EDITOR_MENU_EXPORT_SELECTED_MATERIALX, "Export selected to MaterialX..."},
           {0, nullptr},
           {SHADER_EDITOR_MENU_CONVERT, "Convert to Node Material"},
           {SHADER_EDITOR_MENU_COPY_CONVERT, "Copy & convert to Node Material"}},
          *this);
  AddMenu("Edit",
          {{NODE_EDITOR_MENU_OPTIMIZE, "Optimize nodes"},
           {NODE_EDITOR_MENU_ALIGN, "Align nodes"},
           {SHADER_EDITOR_MENU_DELETE_UNUSED, "Delete unused shaders"},
           {SHADER_EDITOR_MENU_CREATE_REFERENCE, "Create reference"},
           {0, nullptr},
           {NODE_EDITOR_MENU_AUTO_OPTIMIZE, "Automatic node optimization"},
           {NODE_EDITOR_MENU_AUTO_CONNECT, "Auto connect after delete"},
           {SHADER_EDITOR_MENU_AUTO_FILE_BROWSER, "Auto open file browser when creating an image shader"}},
          *this);
  AddMenu("View",
          {{NODE_EDITOR_MENU_SHOW_ATTRIBUTES, "Show attributes"},
           {NODE_EDITOR_MENU_SHOW_NODE_LIST, "Show shader list"},
           {SHADER_EDITOR_MENU_DETACH_PREVIEW, "Detach material preview"}},
          *this);
  AddMenu("Preset",
          {{SHADER_EDITOR_MENU_LOAD_PRESET, "Load preset..."},
           {0, nullptr},
           {SHADER_EDITOR_MENU_SAVE_PRESET, "Save preset..."},
           {SHADER_EDITOR_MENU_SAVE_SELECTED_PRESET, "Save preset from selection..."},
           {0, nullptr},
           {SHADER_EDITOR_MENU_DELETE_PRESET, "Delete preset..."}},
          *this);
  AddMenu("Texture",
          {{SHADER_EDITOR_MENU_LOAD_TEXTURES, "Load textures..."},
           {SHADER_EDITOR_MENU_WRITE_TEXTURE, "Write texture..."},
           {0, nullptr},
           {SHADER_EDITOR_MENU_HISTOGRAM, "Show histogram"}},
          *this);
  MenuSubBegin(String("Help"));
  MenuAddString(NODE_EDITOR_MENU_INFO, String("Info..."));
  MenuAddString(NODE_EDITOR_MENU_USER_GUIDE, String("User Guide"));
  MenuSubEnd();
  MenuFinished();
}

// Handles the ids of this editor's own menus and then passes every id on, handled or not, to the
// base class, whose return value is the answer.
Bool OstrelShaderNetworkEditor::Command(Int32 id, const BaseContainer& msg) {
  switch (id) {
    case SHADER_EDITOR_MENU_AUTO_FILE_BROWSER:
      _autoOpenFileBrowser = !_autoOpenFileBrowser;
      // Sets the menu entry's check mark to the new state; the flag alone would not change what
      // the menu shows.
      MenuInitString(id, true, _autoOpenFileBrowser);
      break;
    case SHADER_EDITOR_MENU_DELETE_UNUSED: DeleteUnusedNodes(); break;
    case SHADER_EDITOR_MENU_WRITE_TEXTURE: CallCommand(kShaderEditorWriteTextureCommandId, 0); break;
    case SHADER_EDITOR_MENU_HISTOGRAM: ShowHistogram(); break;
    case SHADER_EDITOR_MENU_DETACH_PREVIEW: ToggleDetachedPreview(); break;
    case SHADER_EDITOR_PREVIEW_GUI: StoreMaterialPreview(); break;
    case SHADER_EDITOR_MENU_CREATE_REFERENCE: CallCommand(kShaderEditorCreateReferenceCommandId, 0); break;
    case SHADER_EDITOR_MENU_LOAD_TEXTURES: CallCommand(kShaderEditorLoadTexturesCommandId, 0); break;
    case SHADER_EDITOR_MENU_LOAD_PRESET: {
      OstrelPresetDialog dialog;
      dialog.OpenForMaterials(GetPresetManager(), kPresetDialogLoad);
      Int32 x = 0, y = 0;
      GraphCentre(x, y);
      LoadPreset(dialog.GetSelectedPresetId(), x, y);
      break;
    }
    case SHADER_EDITOR_MENU_SAVE_PRESET:
    // Both save commands share this code; the id decides below whether the whole material or just
    // the selected nodes are saved.
    case SHADER_EDITOR_MENU_SAVE_SELECTED_PRESET: {
      OstrelPresetDialog dialog;
      dialog.OpenForMaterials(GetPresetManager(), kPresetDialogSave);
      // The preset a confirmed name replaces goes once the new one is saved.
      const String replaced = dialog.GetSelectedPresetId();
      // SavePreset stands first in the condition, so a failed save leaves the replaced preset
      // untouched.
      if (SavePreset(dialog.GetEnteredName(), id == SHADER_EDITOR_MENU_SAVE_SELECTED_PRESET) && !replaced.IsEmpty()) {
        GetPresetManager()->DeletePreset(replaced);
        // SavePreset has already rebuilt the tree, but at that time the replaced preset was still
        // there, so the list is rebuilt once more after the deletion.
        if (OstrelNodeTreeGui* tree = GetNodeTreeGui()) tree->RebuildKeepOpen();
      }
      break;
    }
    case SHADER_EDITOR_MENU_DELETE_PRESET: {
      OstrelPresetDialog dialog;
      dialog.OpenForMaterials(GetPresetManager(), kPresetDialogDelete);
      const String identifier = dialog.GetSelectedPresetId();
      // An empty identifier means that no preset was chosen, and nothing is deleted; the tree is
      // rebuilt in either case.
      if (!identifier.IsEmpty()) GetPresetManager()->DeletePreset(identifier);
      if (OstrelNodeTreeGui* tree = GetNodeTreeGui()) tree->RebuildKeepOpen();
      break;
    }
    case SHADER_EDITOR_MENU_EXPORT_OSC: ExportMaterial(kMaterialExportOsc, false); break;
    case SHADER_EDITOR_MENU_EXPORT_SELECTED_OSC: ExportMaterial(kMaterialExportOsc, true); break;
    case SHADER_EDITOR_MENU_EXPORT_MATERIALX: ExportMaterial(kMaterialExportMaterialx, false); break;
    case SHADER_EDITOR_MENU_EXPORT_SELECTED_MATERIALX: ExportMaterial(kMaterialExportMaterialx, true); break;
    case SHADER_EDITOR_MENU_IMPORT: ImportMaterial(); break;
    case SHADER_EDITOR_MENU_CONVERT: ConvertToNodeMaterial(false); break;
    case SHADER_EDITOR_MENU_COPY_CONVERT: ConvertToNodeMaterial(true); break;
    default: break;
  }
  return OstrelNodeEditor::Command(id, msg);
}

void OstrelShaderNetworkEditor::GraphCentre(Int32& x, Int32& y) const {
  Int32 left = 0, top = 0, w = 0, h = 0;
  // Only the size is used, so the result is relative to the graph area's own corner: an area of
  // 800 by 600 gives 400, 300 wherever it lies in the dialog.
  GetItemDim(NODE_EDITOR_GRAPH_AREA, &left, &top, &w, &h);
  x = w / 2;
  y = h / 2;
}

void OstrelShaderNetworkEditor::NoticePosition(Int32& x, Int32& y) const {
  GraphCentre(x, y);
  DialogToScreen(x, y);
}

// ---- presets

void OstrelShaderNetworkEditor::CreateNodeFromPreset(const String& preset, Int32 x, Int32 y) {
  // Loads the preset into a temporary material, takes a snapshot of its graph and pastes that into
  // the edited network, so a preset that fails to load leaves the edited network as it was.
  GvNodeMaster* master = GetNodeMaster();
  if (!master || preset.IsEmpty()) return;
  // The preset goes into a scratch shader-network material first; its nodes are then pasted.
  BaseMaterial* loaded = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
  // Covers a failed allocation as well as a failed load; both are logged and end here, before any
  // undo step is opened.
  if (!loaded || !GetPresetManager()->ApplyMaterialPreset(loaded, preset)) {
    LogError("Failed to load material preset: %s", preset.GetUtf8().c_str());
    BaseMaterial::Free(loaded);
    return;
  }
  OstrelGvShaderNetwork snapshot;
  snapshot.Read(OstrelShaderNetwork::GetNodeMaster(loaded));
  // The preset's nodes arrive without its root connections.
  snapshot.rootConnections.clear();
  BaseMaterial* edited = GetEditedMaterial();
  BaseDocument* doc = edited ? edited->GetDocument() : nullptr;
  if (doc) {
    doc->StartUndo();
    // The undo entry must be added before the paste, since a change entry records the state the
    // material has at this moment.
    doc->AddUndo(UNDOTYPE_CHANGE, edited);
  }
  FindFreeNodePosition(x, y);
  std::vector<GvNode*> pasted;
  // If the snapshot holds no network nothing is pasted, but the undo step is still closed and the
  // selection gets an empty list.
  if (snapshot.master) OstrelShaderNetwork::PasteGvNodes(master, snapshot, true, x, y, pasted);
  if (doc) doc->EndUndo();
  // Freed only after the paste, because the snapshot was read from this material's network.
  BaseMaterial::Free(loaded);
  SelectNodes(pasted);
  EventAdd();
  SpecialEventAdd(EVMSG_GRAPHVIEW_CHANGED);
  Activate(NODE_EDITOR_GRAPH_AREA);
}

// Saves from a temporary material in both cases: a new one that receives the selected nodes, or a
// clone of the edited material. This method owns that material, so each exit after its allocation
// has to free it. False means that nothing was saved, also for an empty name or when there is no
// network.
Bool OstrelShaderNetworkEditor::SavePreset(const String& name, Bool selectionOnly) {
  if (!GetNodeMaster() || name.IsEmpty()) return false;
  BaseMaterial* material = nullptr;
  if (selectionOnly) {
    material = BaseMaterial::Alloc(kOstrelShaderNetworkMaterialId);
    if (!material) return false;
    material->SetName(String("preset"));
    GvNodeMaster* target = OstrelShaderNetwork::GetNodeMaster(material);
    if (!target) {
      BaseMaterial::Free(material);
      return false;
    }
    OstrelGvShaderNetwork selection;
    SnapshotSelectedNodes(selection);
    std::vector<GvNode*> pasted;
    OstrelShaderNetwork::PasteGvNodes(target, selection, false, 0, 0, pasted);
  } else if (BaseMaterial* edited = GetEditedMaterial()) {
    // The clone belongs to no document, so saving works on a copy and not on the material the user
    // is editing.
    material = static_cast<BaseMaterial*>(edited->GetClone(COPYFLAGS_NONE, nullptr));
  }
  // Reached with null when there is no edited material or cloning failed.
  if (!material) return false;
  // Filed below "Materials", where the load dialog and the node tree list material presets,
  // and named after the last part of the name; the preset manager tells the user of a failure.
  const Bool saved = GetPresetManager()->SaveMaterialPreset(material, name);
  if (OstrelNodeTreeGui* tree = GetNodeTreeGui()) tree->RebuildKeepOpen();
  BaseMaterial::Free(material);
  return saved;
}

// ---- textures

void OstrelShaderNetworkEditor::LoadTexture() {
  // Connects an image to an input in up to three questions: which node, which input, which file.
  // Backing out of one of them returns before the network is changed.
  GvNodeMaster* master = GetNodeMaster();
  if (!GetNodeGui() || !master || !GetOwner()) return;
  std::vector<GvNode*> candidates;
  OstrelShaderNetwork::CollectGvChildNodes(master, candidates, nullptr);
  // The selected nodes come first, by the same call WriteSelectedTexture uses; with no selection
  // all nodes of the network are offered.
  if (candidates.empty()) OstrelShaderNetwork::CollectGvNodes(master, candidates);
  if (candidates.empty()) return;
  GvNode* node = candidates.front();
  // A single candidate is taken without asking.
  if (candidates.size() > 1) {
    BaseContainer menu;
    for (size_t i = 0; i < candidates.size(); ++i)
      menu.SetString(kNodeChoiceBase + static_cast<Int32>(i), NodeTitle(candidates[i]));
    // Subtracting the base turns the answer into an index: 900002 becomes 2, the third node. A
    // dismissed popup gives 0, so the index is negative and the check below ends the command.
    const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu) - kNodeChoiceBase;
    if (chosen < 0 || chosen >= static_cast<Int32>(candidates.size())) return;
    node = candidates[chosen];
  }
  OstrelRequest request(OSTREL_REQUEST_INPUT_MENU);
  request.Data().SetBool(OSTREL_REQUEST_ARG1, false);
  request.Data().SetInt32(OSTREL_REQUEST_ARG2, ID_GV_VALUE_TYPE_4);
  request.Send(node);
  // The node's answer is a container that serves directly as the popup menu, so the id picked from
  // it is the input's port id. Without an answer there is nothing to connect.
  const BaseContainer* inputs = request.Data().GetContainerInstance(OSTREL_REQUEST_ANSWER1);
  if (!inputs) return;
  const Int32 port = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, *inputs);
  if (port == 0) return;
  Filename file;
  if (!FileSelect(file, FILESELECTTYPE_IMAGES, FILESELECT_LOAD, String("Select texture")) || file.GetString().IsEmpty())
    return;
  OstrelShaderNetwork::CreateGvImageShader(node, port, file);
  if (GvNodeGUI* gui = GetNodeGui()) gui->Redraw();
}

// Returns the images of a chosen folder, leaving out .tx files whose source image is there too. An
// empty result means cancelled or nothing usable; the user has been told by then, except after
// cancelling, so the caller can stay silent.
std::vector<std::string> OstrelShaderNetworkEditor::LoadTexturesFromFolder() {
  Filename folder;
  if (!FileSelect(folder, FILESELECTTYPE_ANYTHING, FILESELECT_DIRECTORY, String("Select folder")) ||
      folder.GetString().IsEmpty())
    return {};
  const std::vector<std::string> files = ListFiles(folder.GetString().GetUtf8(), false);
  if (files.empty()) {
    StatusSetText(String("[WARNING] The selected folder is empty"));
    MessageDialog(String("The selected folder is empty"));
    return {};
  }
  std::vector<std::string> kept;
  std::set<std::string> converted;  // the .tx files made from images that lie beside them
  for (const std::string& file : files) {
    if (!IsImageFile(file)) continue;
    kept.push_back(file);
    std::filesystem::path path(file);
    // Notes the name a converted copy would have, whether or not such a file exists. Only the
    // extension is swapped, so the text can be compared with the listed paths.
    if (path.extension() != kTxSuffix) converted.insert(path.replace_extension(kTxSuffix).string());
  }
  // Needs a second pass, because a .tx file may be listed before its source. From wood.png,
  // wood.tx and stone.tx, with all three counted as images, wood.png and stone.tx remain.
  kept.erase(std::remove_if(kept.begin(), kept.end(), [&converted](const std::string& file) { return converted.count(file) > 0; }),
             kept.end());
  // The removal cannot cause this: it drops a .tx file only if its source image was kept, so the
  // list is empty here only when no image was found.
  if (kept.empty()) {
    StatusSetText(String("[WARNING] The selected folder does not contain any textures"));
    MessageDialog(String("The selected folder does not contain any textures"));
  }
  return kept;
}

void OstrelShaderNetworkEditor::LoadTextures() {
  GvNodeMaster* master = GetNodeMaster();
  if (!master) return;
  const std::vector<std::string> files = LoadTexturesFromFolder();
  if (files.empty()) return;
  Int32 x = kTexturesX, y = kTexturesY;
  std::vector<GvNode*> created;
  for (const std::string& file : files) {
    // Runs for each file, so a new node's place takes account of those made just before it.
    FindFreeNodePosition(x, y);
    GvNode* node = OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelShaderNodeId, EntryIds::kImage, x, y, nullptr);
    // A node that cannot be made is skipped; its file is left out, and the next one starts from
    // the same place.
    if (!node) continue;
    node->SetName(StemOf(file));
    OstrelGvShaderNode(node).SetFilename(ShaderParamTable::image::FILENAME,
                                          ProjectRelative(master, Filename(String(file.c_str()))));
    created.push_back(node);
    // Each node starts 50 to the left of and 20 below the last one: after a node placed at 250,
    // 200 the search for the next begins at 200, 220.
    x += kTexturesStepX;
    y += kTexturesStepY;
  }
  if (GvNodeGUI* gui = GetNodeGui()) {
    // The first node starts a new selection and the later ones are added to it, so all the new
    // nodes end up selected together.
    for (size_t i = 0; i < created.size(); ++i) gui->SelectNode(created[i], i > 0);
    gui->Redraw();
  }
}

// ---- writing a texture

void OstrelShaderNetworkEditor::WriteSelectedTexture() {
  BaseMaterial* material = GetEditedMaterial();
  if (!material) return;
  std::vector<GvNode*> selected;
  OstrelShaderNetwork::CollectGvChildNodes(GetNodeMaster(), selected, nullptr);
  // Exactly one node must be selected; none and several each get their own warning, and nothing is
  // written.
  if (selected.empty()) {
    ShowWarningBox("Please select a shader!");
    return;
  }
  if (selected.size() > 1) {
    ShowWarningBox("Please select only one shader!");
    return;
  }
  Int32 x = 0, y = 0;
  NoticePosition(x, y);
  WriteTexture(material, x, y);
}

// ---- conversion

void OstrelShaderNetworkEditor::ConvertToNodeMaterial(Bool copy) {
  BaseMaterial* material = GetEditedMaterial();
  BaseDocument* doc = material ? material->GetDocument() : nullptr;
  if (!material || !doc) return;
  // The neighbours are noted before the command runs, because afterwards the material's own
  // pointer may no longer be valid; its place in the list is then the way to find the result.
  BaseMaterial* previous = material->GetPred();
  BaseMaterial* following = material->GetNext();
  // The command works on the selected materials, so this one is made the sole selection first.
  doc->SetActiveMaterial(material, SELECTION_NEW);
  CallCommand(copy ? kCopySelectedLegacyMaterialsCommandId : kConvertSelectedLegacyMaterialsCommandId, 0);
  // The conversion may have replaced the edited material: find it again before anything
  // else reads it.
  SyncWithActiveDocument();
  // With A, M, B in the list, converting M puts the new material after A, so A's successor is the
  // result. A material without a predecessor was the first one, and the result is then the
  // document's first.
  BaseMaterial* next = previous ? previous->GetNext() : doc->GetFirstMaterial();
  // A copy goes right after the material it was made from, which stays: the node editor is
  // for the copy, not for the material the user just copied.
  if (copy && next == material && material->GetNext() != following) next = material->GetNext();
  if (next) doc->SetActiveMaterial(next, SELECTION_NEW);
  OpenNodeEditor();
}
