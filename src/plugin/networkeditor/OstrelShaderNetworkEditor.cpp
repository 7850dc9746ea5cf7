/*
 * Keeps the editor window, the edited material, its preview gadget and the histogram panel in
 * step. Host events arrive in CoreMessage, which passes the selected material's node master to
 * OpenEditor or refreshes the preview and the histogram. SetNodeMaster is the hand-over point: the
 * histogram settings of the material being left are stored before the base switches, and those of
 * the next one are loaded after. _previewDetached is the user's choice, while _previewInDialog
 * tells which gadget is in use and follows the detached window's events. Window choices go to the
 * plug-in settings, histogram and preview state to the material's container.
 */
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "c4d_graphview.h"
#include "c4d_graphview_gui.h"
#include "plugin/customgui/OstrelMatPreviewCustomGui.h"
#include "plugin/networkeditor/OstrelShaderTreeGui.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/C4DShaderTable.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/util/ids/CommandIds.h"

namespace {

// Shortcuts listed in the help window: the three root connections, connect, assign texture,
// delete unused, write texture, histogram, create reference, node search, optimise, align,
// load textures.
constexpr Int32 kShortcutCommands[] = {
    kShaderEditorRootShaderCommandId,   kShaderEditorRootDisplacementCommandId, kShaderEditorRootViewportCommandId,
    kShaderEditorConnectCommandId,      kShaderEditorLoadTextureCommandId,      kShaderEditorDeleteUnusedCommandId,
    kShaderEditorWriteTextureCommandId, kShaderEditorHistogramCommandId,        kShaderEditorCreateReferenceCommandId,
    kShaderEditorNodeSearchCommandId,   kShaderEditorOptimizeCommandId,         kShaderEditorAlignCommandId,
    kShaderEditorLoadTexturesCommandId};
// The constructor allows these root ports. The histogram port is among them but is left out of
// IsRequiredRootPort, so a network may have it without needing it.
constexpr Int32 kRootPorts[] = {OSTREL_ROOT_PORT_SHADER, OSTREL_ROOT_PORT_DISPLACEMENT, OSTREL_ROOT_PORT_VIEWPORT,
                                SHADER_EDITOR_HISTOGRAM_PORT};
// The host's material events: a material's preview changed, the material selection changed.
// The preview gadgets: smallest docked size, the expanded layout mode, the window's size.
constexpr Int32 kDockedPreviewMinSize = 10;
constexpr Int32 kExpandedPreviewLayout = 2;
constexpr Int32 kPreviewWindowSize = 90;
constexpr Int32 kSubDialogFlags = 63;

// Hands out the owning pointer by reference, so that GetInstance can fill it and FreeInstance can
// empty it. Function-local statics are built on the first call and destroyed in reverse order of
// construction.
std::unique_ptr<OstrelShaderNetworkEditor>& EditorSlot() {
  // The editor leaves the node-editor registry when it goes: the registry is made first, so
  // that at exit it is destroyed after an editor the plug-in's end never freed.
  [[maybe_unused]] static const bool registryFirst = (GetNodeEditorRegistry(), true);
  static std::unique_ptr<OstrelShaderNetworkEditor> editor;
  return editor;
}

}  // namespace

// ---- life cycle

OstrelShaderNetworkEditor* OstrelShaderNetworkEditor::GetInstance() {
  // After FreeInstance the slot is empty again, so a later call here makes a second editor; code
  // that runs during shutdown should use GetExisting.
  auto& editor = EditorSlot();
  if (!editor) editor = std::make_unique<OstrelShaderNetworkEditor>();
  return editor.get();
}

OstrelShaderNetworkEditor* OstrelShaderNetworkEditor::GetExisting() { return EditorSlot().get(); }

void OstrelShaderNetworkEditor::FreeInstance() {
  auto& editor = EditorSlot();
  if (editor) {
    // The histogram's threads are joined before anything they read goes.
    editor->_histogramGui.StopThreads();
    // Both windows are closed while the object is still whole, so virtual calls made during
    // closing reach this class's overrides.
    if (editor->IsOpen()) editor->Close();
    if (editor->_previewDialog.IsOpen()) editor->_previewDialog.Close();
  }
  editor.reset();
}

OstrelShaderNetworkEditor::OstrelShaderNetworkEditor() {
  // The registry is given this raw pointer; the destructor's Remove is the other half and has to
  // stay paired with it.
  GetNodeEditorRegistry()->Add(this);
  for (Int32 port : kRootPorts) AddAllowedId(port);
}

OstrelShaderNetworkEditor::~OstrelShaderNetworkEditor() {
  GetNodeEditorRegistry()->Remove(this);
  // Repeats part of FreeInstance for an editor destroyed at process exit, where nothing but this
  // destructor runs.
  _histogramGui.StopThreads();
  if (_previewDialog.IsOpen()) _previewDialog.Close();
}

// ---- texts

String OstrelShaderNetworkEditor::GetTitle() const { return String("Ostrel Shader Network Editor"); }
String OstrelShaderNetworkEditor::GetEmptyText() const {
  return String("Please select an Ostrel Material to display.");
}
String OstrelShaderNetworkEditor::GetUserGuideUrl() const { return MaterialHelpUrl(); }

void OstrelShaderNetworkEditor::GetShortcutCommandIds(std::vector<Int32>& ids) const {
  // Appends to the list and leaves what the caller already has in it.
  ids.insert(ids.end(), std::begin(kShortcutCommands), std::end(kShortcutCommands));
}

std::unique_ptr<OstrelNodeTreeGui> OstrelShaderNetworkEditor::CreateNodeTreeGui() {
  return std::make_unique<OstrelShaderTreeGui>();
}

Bool OstrelShaderNetworkEditor::IsRequiredRootPort(Int32 id) const {
  return id == OSTREL_ROOT_PORT_SHADER || id == OSTREL_ROOT_PORT_DISPLACEMENT || id == OSTREL_ROOT_PORT_VIEWPORT;
}

Int32 OstrelShaderNetworkEditor::GetNodeDisplayMode(GvNode* node) const {
  if (!node) return 0;
  // Host-shader nodes share one operator id, so the shader type in the node's container picks the
  // table entry. Other nodes are looked up from the node itself.
  if (node->GetOperatorID() == ID_C4D_SHADER_GV_OPERATOR) {
    const C4DShaderEntry* entry =
        OstrelShaderNetwork::FindC4DShaderEntry(node->GetOpContainerInstance()->GetInt32(OSTREL_SHADER_NODE_TYPE));
    return entry ? entry->editorValue : 0;
  }
  const C4DOxShaderInfo* entry = OstrelShaderNetwork::GetGvNodeEntry(node);
  return entry ? entry->editorInsertMode : 0;
}

// ---- the edited material

BaseMaterial* OstrelShaderNetworkEditor::GetEditedMaterial() const {
  BaseList2D* owner = GetOwner();
  // The owner is known only as a BaseList2D, so its type is checked before the cast. Callers take
  // null as nothing to load, store or draw.
  return owner && owner->GetType() == kOstrelShaderNetworkMaterialId ? static_cast<BaseMaterial*>(owner) : nullptr;
}

void OstrelShaderNetworkEditor::AttachToDocument(BaseDocument* doc) {
  // No document, no active material and a material of another type all end in a null master, which
  // empties the editor instead of leaving the previous network on show.
  BaseMaterial* material = doc ? doc->GetActiveMaterial() : nullptr;
  SetNodeMaster(material && material->GetType() == kOstrelShaderNetworkMaterialId
                    ? OstrelShaderNetwork::GetNodeMaster(material)
                    : nullptr);
  RefreshMaterialPreview();
}

void OstrelShaderNetworkEditor::OnOwnerLost(BaseDocument* activeDocument) {
  // Done before the flag is tested: when SetNodeMaster goes on after losing its owner,
  // GetEditedMaterial gives null and StoreHistogramSettings writes nothing.
  ForgetOwner();
  // Lost while a new network is being set: that one is shown, not the active material's.
  if (_settingMaster) return;
  AttachToDocument(activeDocument);
  UpdateGadgets(true);
}

void OstrelShaderNetworkEditor::SetNodeMaster(GvNodeMaster* master) {
  // Finding the owner again can end in OnOwnerLost, whose AttachToDocument calls this method. The
  // flag stops that nested attach, so the master passed in is the one that gets set.
  if (!_settingMaster) {
    _settingMaster = true;
    // The material being left is found again first, so its histogram state goes to it.
    SyncWithActiveDocument();
    _settingMaster = false;
  }
  // The order counts: storing needs the old owner, loading and the shader update need the new one.
  // With a null master the load returns early and the panel keeps its settings and visibility.
  StoreHistogramSettings();
  OstrelNodeEditor::SetNodeMaster(master);
  LoadHistogramSettings();
  UpdateHistogramShader();
}

void OstrelShaderNetworkEditor::NotifyNetworkChanged(Int32 flags) {
  BaseList2D* owner = GetOwner();
  if (!owner) return;
  OstrelRequest request(OSTREL_REQUEST_NODE_CHANGED);
  request.Data().SetInt32(OSTREL_REQUEST_ARG1, flags);
  request.Data().SetBool(OSTREL_REQUEST_ARG2, true);  // the materials that reference it change too
  request.Send(owner);
}

// ---- window

Bool OstrelShaderNetworkEditor::InitValues() {
  OstrelNodeEditor::InitValues();
  RefreshMaterialPreview();
  return true;
}

Bool OstrelShaderNetworkEditor::AskClose() {
  OstrelNodeEditor::AskClose();
  // No preview is in use until a layout or the detached window offers one again.
  _dockedPreview = nullptr;
  _previewInDialog = false;
  // By the host's convention false lets the window close; true would keep it open.
  return false;
}

void OstrelShaderNetworkEditor::CreateNodeListGroup() {
  GroupBegin(SHADER_EDITOR_PREVIEW_GROUP, BFH_SCALEFIT, 1, 1, String(), 0);
  // Each layout makes a new gadget, so the pointer is replaced here. If creation fails it is null,
  // and RefreshMaterialPreview then does nothing.
  _dockedPreview = static_cast<iOstrelMatPreviewCustomGui*>(AddCustomGui(
      SHADER_EDITOR_PREVIEW_GUI, kOstrelMatPreviewCustomGui, String(), BFH_SCALEFIT, kDockedPreviewMinSize,
      kDockedPreviewMinSize, BaseContainer()));
  if (_dockedPreview) _dockedPreview->SetLayoutMode(kExpandedPreviewLayout);
  GroupEnd();
  OstrelNodeEditor::CreateNodeListGroup();
}

void OstrelShaderNetworkEditor::CreateAttributesArea() {
  GroupBegin(SHADER_EDITOR_HISTOGRAM_GROUP, BFH_SCALEFIT, 1, 1, String(), 0);
  // The placeholder must exist before the panel can be attached to it. The panel is a member, so
  // its settings outlive a rebuilt layout.
  AddSubDialog(*this, SHADER_EDITOR_HISTOGRAM_PANEL, kSubDialogFlags);
  AttachSubDialog(*this, &_histogramGui, SHADER_EDITOR_HISTOGRAM_PANEL);
  GroupEnd();
  OstrelNodeEditor::CreateAttributesArea();
}

// The group holds both the docked preview and the node list, so it stays while either shows: list
// hidden and preview docked gives true, list hidden and preview detached gives false.
Bool OstrelShaderNetworkEditor::IsNodeListGroupVisible() const { return IsNodeListVisible() || !_previewDetached; }

Bool OstrelShaderNetworkEditor::IsAttributesVisible() const {
  // The histogram panel sits inside this area, so showing it opens the area even when the
  // attributes themselves are switched off.
  return OstrelNodeEditor::IsAttributesVisible() || _histogramVisible;
}

void OstrelShaderNetworkEditor::UpdateGadgets(Bool relayout) {
  // The base is told not to lay out, so that the layout runs once, after the gadgets below have
  // been hidden or shown.
  OstrelNodeEditor::UpdateGadgets(false);
  HideElement(SHADER_EDITOR_PREVIEW_GUI, _previewDetached);
  HideElement(SHADER_EDITOR_HISTOGRAM_GROUP, !_histogramVisible);
  if (_previewDialog.IsOpen()) _previewDialog.SetPreviewHidden(GetNodeMaster() == nullptr);
  if (relayout) LayoutChanged(NODE_EDITOR_OUTER_GROUP);
}

void OstrelShaderNetworkEditor::UpdateMenuChecks() {
  OstrelNodeEditor::UpdateMenuChecks();
  // The second argument enables the entry, the third sets its check mark.
  MenuInitString(SHADER_EDITOR_MENU_AUTO_FILE_BROWSER, true, _autoOpenFileBrowser);
  MenuInitString(SHADER_EDITOR_MENU_DETACH_PREVIEW, true, _previewDetached);
  MenuInitString(SHADER_EDITOR_MENU_HISTOGRAM, true, _histogramVisible);
}

void OstrelShaderNetworkEditor::OnFirstOpen() {
  const BaseContainer* settings = GetPluginSettingsContainer(kShaderNetworkEditorId);
  // Missing settings, or settings without this entry, count as open, so a detached preview appears
  // unless it was recorded as closed.
  if (_previewDetached && (!settings || settings->GetBool(SHADER_EDITOR_SETTING_PREVIEW_OPEN, true)))
    OpenMaterialPreview();
}

void OstrelShaderNetworkEditor::OnReopen() { RefreshMaterialPreview(); }

void OstrelShaderNetworkEditor::SaveSettings() {
  OstrelNodeEditor::SaveSettings();
  if (BaseContainer* settings = GetPluginSettingsContainer(kShaderNetworkEditorId)) {
    settings->SetInt32(NODE_EDITOR_SETTING_VERSION, kTamrikDataLevel);
    settings->SetBool(SHADER_EDITOR_SETTING_AUTO_FILE_BROWSER, _autoOpenFileBrowser);
    settings->SetBool(SHADER_EDITOR_SETTING_PREVIEW_DETACHED, _previewDetached);
    // Records the window as it is at this moment for OnFirstOpen; a preview window closed before
    // this call is stored as not open.
    settings->SetBool(SHADER_EDITOR_SETTING_PREVIEW_OPEN, _previewDialog.IsOpen());
  }
  StoreHistogramSettings();
}

void OstrelShaderNetworkEditor::LoadSettings() {
  OstrelNodeEditor::LoadSettings();
  BaseContainer* settings = GetPluginSettingsContainer(kShaderNetworkEditorId);
  // Without a container the members keep their initial values, which equal the fallbacks below:
  // file browser on, preview docked.
  if (!settings) return;
  _autoOpenFileBrowser = settings->GetBool(SHADER_EDITOR_SETTING_AUTO_FILE_BROWSER, true);
  _previewDetached = settings->GetBool(SHADER_EDITOR_SETTING_PREVIEW_DETACHED, false);
}

void OstrelShaderNetworkEditor::ToggleDetachedPreview() {
  _previewDetached = !_previewDetached;
  if (!_previewDetached) {
    // Closed by the editor, the window sends no event: the docked gadget is in use again.
    if (_previewDialog.IsOpen()) _previewDialog.Close();
    _previewInDialog = false;
    RefreshMaterialPreview();
  } else {
    // _previewInDialog is not set here. The docked gadget stays the one in use until the window's
    // opened event reaches CoreMessage.
    OpenMaterialPreview();
  }
  UpdateGadgets(true);
}

// ---- material preview

void OstrelShaderNetworkEditor::OpenMaterialPreview() {
  _previewDialog.Open(DLG_TYPE::ASYNC, MAT_PREVIEW_DIALOG_ID, -1, -1, kPreviewWindowSize, kPreviewWindowSize);
}

Bool OstrelShaderNetworkEditor::RestoreMaterialPreview(void* layout) {
  return _previewDialog.RestoreLayout(MAT_PREVIEW_DIALOG_ID, 0, layout);
}

// While _previewInDialog is set and the window is closed, the result is null and not the docked
// gadget; the closed event is what switches back.
iOstrelMatPreviewCustomGui* OstrelShaderNetworkEditor::GetPreviewGui() const {
  // A pointer into a closed window is never handed out.
  if (_previewInDialog) return _previewDialog.IsOpen() ? _previewDialog.GetPreviewGui() : nullptr;
  return _dockedPreview;
}

void OstrelShaderNetworkEditor::RefreshMaterialPreview() {
  iOstrelMatPreviewCustomGui* gui = GetPreviewGui();
  if (!gui) return;
  const GeData current = gui->GetData();
  const auto* shown = static_cast<const OstrelMatPreviewData*>(current.GetCustomDataType(kOstrelMatPreviewDataType));
  if (!shown) return;
  // Starts from the gadget's own value, so a material without stored settings is shown with the
  // current ones.
  OstrelMatPreviewData value = *shown;
  BaseMaterial* material = GetEditedMaterial();
  value.material = material;
  if (material)
    if (const OstrelMatPreviewData* stored = GetMatPreviewData(material)) {
      // The copy overwrites the whole value, its material included, so the material is set again.
      value = *stored;
      value.material = material;
    }
  gui->SetData(GeData(kOstrelMatPreviewDataType, value));
  // A swatch of an unchanged material may be new all the same.
  gui->Redraw();
}

void OstrelShaderNetworkEditor::StoreMaterialPreview() {
  BaseMaterial* material = GetEditedMaterial();
  iOstrelMatPreviewCustomGui* gui = GetPreviewGui();
  // A material that holds no preview data yet is left alone; nothing is added to it.
  if (!material || !gui || !GetMatPreviewData(material)) return;
  OstrelMatPreviewData value = gui->GetValue();
  value.material = material;
  material->GetDataInstance()->SetData(kOstrelMatPreviewEntry, GeData(kOstrelMatPreviewDataType, value));
  // A copy asks for the new swatch: the stored value is replaced while it applies itself.
  value.ApplyToMaterial();
}

// ---- histogram state

GvNode* OstrelShaderNetworkEditor::GetHistogramNode() const {
  return _histogramVisible ? OstrelShaderNetwork::GetGvRootInputNode(GetNodeMaster(), SHADER_EDITOR_HISTOGRAM_PORT)
                           : nullptr;
}

void OstrelShaderNetworkEditor::ShowHistogram() {
  // Toggles, despite the name: a visible histogram is hidden by the same call.
  if (_histogramVisible) {
    _histogramVisible = false;
  } else {
    if (GvNodeMaster* master = GetNodeMaster()) OstrelShaderNetwork::GetGvRootPort(master, SHADER_EDITOR_HISTOGRAM_PORT, true);
    _histogramVisible = true;
  }
  if (BaseMaterial* material = GetEditedMaterial())
    material->GetDataInstance()->SetBool(SHADER_EDITOR_MATERIAL_HISTOGRAM_VISIBLE, _histogramVisible);
  // The shader is handed over only if a change was skipped while the panel was hidden. The editor
  // starts hidden and stale, so the first showing sets it; hiding and showing again with no change
  // between does not.
  if (_histogramVisible && _histogramStale) {
    _histogramGui.SetShader(OstrelShaderNetwork::GetGvRootInputNode(GetNodeMaster(), SHADER_EDITOR_HISTOGRAM_PORT));
    _histogramStale = false;
  }
  UpdateGadgets(true);
}

void OstrelShaderNetworkEditor::UpdateHistogramShader() {
  if (!_histogramVisible) {
    // A hidden panel gets no new shader; ShowHistogram catches up from this mark.
    _histogramStale = true;
    return;
  }
  _histogramGui.SetShader(OstrelShaderNetwork::GetGvRootInputNode(GetNodeMaster(), SHADER_EDITOR_HISTOGRAM_PORT));
  _histogramStale = false;
}

void OstrelShaderNetworkEditor::StoreHistogramSettings() {
  BaseMaterial* material = GetEditedMaterial();
  if (!material) return;
  BaseContainer* data = material->GetDataInstance();
  data->SetBool(SHADER_EDITOR_MATERIAL_HISTOGRAM_VISIBLE, _histogramVisible);
  _histogramGui.GetSettings().Write(*data);
}

void OstrelShaderNetworkEditor::LoadHistogramSettings() {
  BaseMaterial* material = GetEditedMaterial();
  if (!material) return;
  const BaseContainer* data = material->GetDataInstance();
  // Visibility belongs to the material: one that never stored the entry opens with the histogram
  // hidden, whatever the previous material showed.
  _histogramVisible = data->GetBool(SHADER_EDITOR_MATERIAL_HISTOGRAM_VISIBLE, false);
  _histogramGui.SetSettings(HistogramSettings::Read(*data));
}

// ---- events

Bool OstrelShaderNetworkEditor::CoreMessage(Int32 id, const BaseContainer& msg) {
  if (id == EVMSG_MATERIALPREVIEW) {
    // Brings the owner up to date first, since the comparison below relies on it.
    SyncWithActiveDocument();
    const auto named = static_cast<std::uintptr_t>(msg.GetInt64(BFM_CORE_PAR1));
    // The event's material is compared as a number and not dereferenced. Zero is ruled out because
    // it would equal a missing owner.
    if (named && named == reinterpret_cast<std::uintptr_t>(GetOwner())) RefreshMaterialPreview();
  } else if (id == EVMSG_MATERIALSELECTION) {
    BaseDocument* doc = GetActiveDocument();
    if (!doc) return true;
    BaseMaterial* material = doc->GetActiveMaterial();
    // Stays null when no shader-network material is active, and OpenEditor is then called with
    // null.
    GvNodeMaster* master = nullptr;
    if (material && material->GetType() == kOstrelShaderNetworkMaterialId) {
      OstrelRequest request(OSTREL_REQUEST_NODE_MASTER);
      request.Send(material);
      master = static_cast<GvNodeMaster*>(request.Data().GetLink(OSTREL_REQUEST_ANSWER1, material->GetDocument()));
    }
    OpenEditor(master, false);
  } else if (id == kShaderNetworkEditorId) {
    const Int64 code = msg.GetInt64(BFM_CORE_PAR1);
    const auto* element = static_cast<const BaseList2D*>(msg.GetVoid(BFM_CORE_PAR2));
    if (code == SHADER_EDITOR_EVENT_PREVIEW_SETTINGS) {
      SyncWithActiveDocument();
      // An event about another element ends here and does not reach the base. A null element
      // matches a missing owner, and the refresh then shows no material.
      if (element != GetOwner()) return true;
      RefreshMaterialPreview();
    } else if (code == SHADER_EDITOR_EVENT_SWATCH) {
      // A new swatch means the shading may have changed, so the histogram is given its shader
      // again, or marked stale while hidden.
      if (element && element == GetOwner()) UpdateHistogramShader();
    } else if (code == SHADER_EDITOR_EVENT_PREVIEW_OPENED) {
      // The flag is switched before the refresh, because GetPreviewGui uses it to choose the
      // gadget that gets filled.
      _previewInDialog = true;
      RefreshMaterialPreview();
    } else if (code == SHADER_EDITOR_EVENT_PREVIEW_CLOSED) {
      _previewInDialog = false;
      RefreshMaterialPreview();
    }
  }
  return OstrelNodeEditor::CoreMessage(id, msg);
}

// ---- selection snapshots

void OstrelShaderNetworkEditor::SnapshotSelectedNodes(OstrelGvShaderNetwork& snapshot) const {
  snapshot.Clear();
  GvNodeMaster* master = GetNodeMaster();
  if (!master) return;
  snapshot.master = master;
  OstrelShaderNetwork::CollectGvChildNodes(master, snapshot.nodes, nullptr);
  // The whole network is read and then filtered against the collected nodes, which gives the
  // connections in the order the network lists them.
  OstrelGvShaderNetwork all;
  all.Read(master);
  auto selected = [&snapshot](const GvNode* node) {
    return std::find(snapshot.nodes.begin(), snapshot.nodes.end(), node) != snapshot.nodes.end();
  };
  // Both ends must be selected. With A and B selected and C not, A to B is kept and A to C is
  // dropped. A root connection needs only its source, since its other end is the root.
  for (const OstrelGvConnection& connection : all.connections)
    if (selected(connection.source) && selected(connection.destination)) snapshot.connections.push_back(connection);
  for (const OstrelGvConnection& connection : all.rootConnections)
    if (selected(connection.source)) snapshot.rootConnections.push_back(connection);
}

void OstrelShaderNetworkEditor::SelectNodes(const std::vector<GvNode*>& nodes) {
  GvNodeGUI* gui = GetNodeGui();
  if (!gui) return;
  for (size_t i = 0; i < nodes.size(); ++i) {
    gui->OptimizeNode(nodes[i]);
    // The first node replaces the selection and the later ones add to it: three nodes pass false,
    // true, true. An empty list leaves the old selection as it was.
    gui->SelectNode(nodes[i], i > 0);
  }
}

void OstrelShaderNetworkEditor::ShowNewNode(GvNode* node) {
  GvNodeGUI* gui = GetNodeGui();
  if (!gui || !node) return;
  gui->SelectNode(node, false);
  gui->OptimizeNode(node);
  gui->Redraw();
}
