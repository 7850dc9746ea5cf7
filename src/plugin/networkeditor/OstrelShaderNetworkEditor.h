// The shader network editor: the node-graph editor window on the legacy network of a
// shader-network material. It follows the material selection of the active document, shows
// the material's preview (docked above the node list, or in the detached preview window),
// holds the histogram panel with its per-material settings, keeps its own window settings,
// offers the File, Edit, View, Preset, Texture and Help menus (import and export, presets,
// textures, references, the conversion to a node material), wires new nodes and connections
// as the renderer expects (displacement, image files, colour spaces, layers, AOVs) and takes
// drops of materials, objects, tags, vertex maps, images (files and URL lists) and OSL files.
// One editor per process (GetInstance); plug-in end frees it. Main thread only; the
// histogram's threads are joined whenever it stops sampling, the window closes or the editor
// goes.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "plugin/dialog/OstrelNodeEditor.h"
#include "plugin/networkeditor/OstrelHistogramGui.h"
#include "plugin/networkeditor/OstrelMatPreviewDialog.h"
#include "plugin/util/ids/PluginSharedIds.h"

class BaseMaterial;
class iOstrelMatPreviewCustomGui;
namespace maxon {
class Error;
}

enum : Int32 {
  SHADER_EDITOR_HISTOGRAM_PORT = 537908968,
};

// Gadgets the shader editor adds to the base window.
enum : Int32 {
  SHADER_EDITOR_PREVIEW_GROUP = 3001,
  SHADER_EDITOR_PREVIEW_GUI = 1003,
  SHADER_EDITOR_HISTOGRAM_GROUP = 1011,
  SHADER_EDITOR_HISTOGRAM_PANEL = 1010,
};

// Menu commands of the shader editor.
enum : Int32 {
  SHADER_EDITOR_MENU_DELETE_UNUSED = 2004,
  SHADER_EDITOR_MENU_AUTO_FILE_BROWSER = 2005,
  SHADER_EDITOR_MENU_WRITE_TEXTURE = 2006,
  SHADER_EDITOR_MENU_HISTOGRAM = 2007,
  SHADER_EDITOR_MENU_DETACH_PREVIEW = 2010,
  SHADER_EDITOR_MENU_CREATE_REFERENCE = 2011,
  SHADER_EDITOR_MENU_LOAD_PRESET = 2012,
  SHADER_EDITOR_MENU_SAVE_PRESET = 2013,
  SHADER_EDITOR_MENU_SAVE_SELECTED_PRESET = 2014,
  SHADER_EDITOR_MENU_DELETE_PRESET = 2015,
  SHADER_EDITOR_MENU_EXPORT_OSC = 2016,
  SHADER_EDITOR_MENU_EXPORT_SELECTED_OSC = 2017,
  SHADER_EDITOR_MENU_EXPORT_MATERIALX = 2018,
  SHADER_EDITOR_MENU_EXPORT_SELECTED_MATERIALX = 2019,
  SHADER_EDITOR_MENU_IMPORT = 2020,
  SHADER_EDITOR_MENU_LOAD_TEXTURES = 2021,
  SHADER_EDITOR_MENU_CONVERT = 2022,
  SHADER_EDITOR_MENU_COPY_CONVERT = 2023,
};

// Window settings of the shader editor (beside the base's) in the settings of 1033989.
enum : Int32 {
  SHADER_EDITOR_SETTING_AUTO_FILE_BROWSER = 12009,
  SHADER_EDITOR_SETTING_PREVIEW_DETACHED = 120016,
  SHADER_EDITOR_SETTING_PREVIEW_OPEN = 120017,
};

// Entries the editor keeps in the edited material's container.
enum : Int32 {
  SHADER_EDITOR_MATERIAL_HISTOGRAM_VISIBLE = 12010,
  SHADER_EDITOR_MATERIAL_HISTOGRAM_MODE = 12011,
  SHADER_EDITOR_MATERIAL_HISTOGRAM_WIDTH = 12012,
  SHADER_EDITOR_MATERIAL_HISTOGRAM_HEIGHT = 12013,
  SHADER_EDITOR_MATERIAL_HISTOGRAM_MARKERS = 12100,  // ten Int32 from here, -1 = none
  SHADER_EDITOR_MATERIAL_PREVIEW_SETTINGS = 521111222,
};

// Codes of the editor's special event (id 1033989; the second value names the element).
enum : Int32 {
  SHADER_EDITOR_EVENT_PREVIEW_SETTINGS = 1019,
  SHADER_EDITOR_EVENT_SWATCH = 1055,
  SHADER_EDITOR_EVENT_PREVIEW_OPENED = 1061,
  SHADER_EDITOR_EVENT_PREVIEW_CLOSED = 1062,
};

class OstrelShaderNetworkEditor : public OstrelNodeEditor {
public:
  // The single editor, made on first use.
  static OstrelShaderNetworkEditor* GetInstance();
  // The editor when one was made; null otherwise (nothing is made).
  static OstrelShaderNetworkEditor* GetExisting();
  // Destroys the editor, if any (plug-in end); harmless when there is none.
  static void FreeInstance();

  OstrelShaderNetworkEditor();
  ~OstrelShaderNetworkEditor() override;

  // ---- host dialog operations
  Bool InitValues() override;
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override;
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  // ---- the editor kind's operations, under the names the base and the operator editor share
  // (OnOwnerLost goes back to the active document, InitNewNode sets up a node the user made,
  // CreateNodeFromPreset loads a preset, AttachToDocument attaches to the active material,
  // OnFirstOpen and OnReopen follow the window's openings)
  void UpdateGadgets(Bool relayout) override;
  Int32 GetEditorId() const override { return kShaderNetworkEditorId; }
  String GetTitle() const override;
  String GetEmptyText() const override;
  String GetUserGuideUrl() const override;
  void GetShortcutCommandIds(std::vector<Int32>& ids) const override;
  void OnOwnerLost(BaseDocument* activeDocument) override;
  void InitNewNode(GvNode* node, const NodeTreeEntry& entry) override;
  Int32 GetRootChangeFlags(const OstrelGvShaderNetwork& now, const OstrelGvShaderNetwork& before) const override;
  void OnNodeAdded(GvNode* node) override;
  void OnConnectionAdded(const OstrelGvConnection& connection) override;
  void OnConnectionRemoved(const OstrelGvConnection& connection, Bool sourceExists, Bool destinationExists) override;
  void CreateNodeFromPreset(const String& preset, Int32 x, Int32 y) override;
  void AttachToDocument(BaseDocument* doc) override;
  void NotifyNetworkChanged(Int32 flags) override;
  void SetNodeMaster(GvNodeMaster* master) override;
  std::unique_ptr<OstrelNodeTreeGui> CreateNodeTreeGui() override;
  void UpdateMenuChecks() override;
  void CreateMenus() override;
  Bool IsNodeListGroupVisible() const override;
  Bool IsAttributesVisible() const override;
  // The docked preview above the node list; the histogram panel above the attributes.
  void CreateNodeListGroup() override;
  void CreateAttributesArea() override;
  void OnFirstOpen() override;
  void OnReopen() override;
  void SaveSettings() override;
  void LoadSettings() override;
  Bool IsRequiredRootPort(Int32 id) const override;
  // How the node shows in the graph: the value its host-shader table entry (a host-shader
  // node) or its renderer shader entry gives the editor; 0 when it has no entry.
  virtual Int32 GetNodeDisplayMode(GvNode* node) const;

  // ---- material preview
  // Opens the detached preview window (1039064); its layout restore.
  void OpenMaterialPreview();
  Bool RestoreMaterialPreview(void* layout);
  // Hands the edited material and its stored preview settings to the preview in use.
  void RefreshMaterialPreview();
  // Copies the preview's settings back into the edited material.
  void StoreMaterialPreview();
  // The preview in use: the docked gadget, or the detached window's while it is open; null
  // while neither exists.
  iOstrelMatPreviewCustomGui* GetPreviewGui() const;
  OstrelMatPreviewDialog& GetPreviewDialog() { return _previewDialog; }

  // ---- window state
  void ShowHistogram();
  void ToggleDetachedPreview();
  void UpdateHistogramShader();
  void StoreHistogramSettings();
  void LoadHistogramSettings();
  Bool IsHistogramVisible() const { return _histogramVisible; }
  Bool IsHistogramStale() const { return _histogramStale; }
  Bool IsPreviewDetached() const { return _previewDetached; }
  Bool IsAutoOpenFileBrowser() const { return _autoOpenFileBrowser; }
  // The node whose output the histogram analyses (fed into the histogram port); null when
  // none or while the histogram is hidden.
  GvNode* GetHistogramNode() const;
  HistogramSettings GetHistogramSettings() const { return _histogramGui.GetSettings(); }
  void SetHistogramSettings(const HistogramSettings& settings) { _histogramGui.SetSettings(settings); }
  OstrelHistogramGui& GetHistogramGui() { return _histogramGui; }
  // The edited material; null when nothing or something else is edited.
  BaseMaterial* GetEditedMaterial() const;

  // ---- menu operations
  void LoadPreset(const String& preset, Int32 x, Int32 y) { CreateNodeFromPreset(preset, x, y); }
  // Saves the whole material, or a material of the selected nodes, as the user material
  // preset of that name (below "Materials", where the preset lists look); false when nothing
  // was saved.
  Bool SavePreset(const String& name, Bool selectionOnly);
  void LoadTexture();
  void LoadTextures();
  void CreateReference();
  void WriteSelectedTexture();
  void ConvertToNodeMaterial(Bool copy);
  // Asks for a folder and lists its texture files (a .tx beside its source image is left
  // out); empty, with a message, when there are none, and when cancelled.
  static std::vector<std::string> LoadTexturesFromFolder();
  static void LogReferenceFailure(BaseList2D* material, const maxon::Error& error);

  // ---- import and export
  void ExportMaterial(Int32 format, Bool selectionOnly);
  void ImportMaterial();

  // ---- drops
  void CreateObjectShaderNode(BaseList2D* element, Int32 x, Int32 y);
  void CreateVertexMapNode(BaseList2D* element, Int32 x, Int32 y);
  void CreateImageNodeFromFile(const Filename& file, Int32 x, Int32 y, const String& name);
  void CreateOslNodeFromFile(const Filename& file, Int32 x, Int32 y);

  // Fills the snapshot with the selected nodes, the connections among them and their root
  // connections.
  void SnapshotSelectedNodes(OstrelGvShaderNetwork& snapshot) const;

private:
  Int32 HandleDrag(const BaseContainer& msg, BaseContainer& result);
  Int32 HandleElementDrop(const BaseContainer& msg, BaseContainer& result, AtomArray* elements, Bool dropped, Int32 x, Int32 y);
  // The drop position inside the graph area, moved to a free place.
  void GraphPosition(Int32& x, Int32& y) const;
  // Selects the node alone, updates and redraws it.
  void ShowNewNode(GvNode* node);
  void SelectNodes(const std::vector<GvNode*>& nodes);
  // Centre of the graph area in the window.
  void GraphCentre(Int32& x, Int32& y) const;
  // That centre on the screen, where the editor's notices open.
  void NoticePosition(Int32& x, Int32& y) const;

  // Destroyed in reverse: the histogram panel (its threads joined) before the preview window.
  OstrelMatPreviewDialog _previewDialog;
  OstrelHistogramGui _histogramGui;
  // Gadget 1003 of the window's current layout; null while the window has none.
  iOstrelMatPreviewCustomGui* _dockedPreview = nullptr;
  // The detached window's gadget is in use (its events 1061 and 1062 switch this).
  Bool _previewInDialog = false;
  Bool _autoOpenFileBrowser = true;
  Bool _histogramVisible = false;
  Bool _histogramStale = true;
  Bool _previewDetached = false;
  // Set while SetNodeMaster finds the material being left again; an owner lost then is
  // only forgotten.
  Bool _settingMaster = false;
};
