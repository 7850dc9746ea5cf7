// Start, message and end handlers called through the host entry point. `PluginStart` runs
// the start steps in their fixed order: the shared descriptions and icons, the shader
// category colours, the preferences page, the extension modules' turn, the built-in module,
// the reset of a renderer session state loaded before it, the node space, the user preset
// library, and the stored preference version, with the plug-in's classes, commands and
// libraries registered between them.
// `PluginMessage` dispatches the host's messages; `PluginEnd` destroys the interactive-render
// window, the interactive renderer and the dialogs, then resets the renderer session state
// and empties the font list.
#include "plugin/entry/Tamrik.h"
#include "plugin/aovs/OstrelLightManagerDialog.h"
#include "plugin/aovs/OstrelLightManagerDialogCommand.h"
#include "plugin/imagers/LegacyTextOverlay.h"

#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/customgui/ImgPreviewRegistry.h"
#include "plugin/customgui/OstrelMatPreviewWindow.h"

#include <ctime>
#include <string>

#include "c4d.h"
#include "c4d_particles.h"
#include "c4d_general.h"
#include "ox/ox.h"
#include "api/ModuleApi.h"
#include "api/tamrik_lib.h"
#include "plugin/translators/factory/BuiltinModule.h"
#include "plugin/entry/CommandLine.h"
#include "plugin/export/ImagerExport.h"
#include "plugin/bake/OstrelBakeGeoDialog.h"
#include "plugin/bake/OstrelBakeTextureDialog.h"
#include "plugin/bake/OstrelBakeTextureCommand.h"
#include "plugin/export/OstrelMaterialExportCommand.h"
#include "plugin/export/OstrelMaterialExportDialog.h"
#include "plugin/export/OstrelSceneExportCommand.h"
#include "plugin/export/OstrelSceneExportDialog.h"
#include "plugin/procedural/ProcShapeTreeDialog.h"
#include "plugin/procedural/ProceduralCache.h"
#include "plugin/entry/DefaultShortcuts.h"
#include "plugin/entry/OpenNodeHelp.h"
#include "plugin/iprwindow/IprWindowRegistration.h"
#include "plugin/iprwindow/OstrelIprWindow.h"
#include "plugin/objects/SkyViewport.h"
#include "plugin/entry/OstrelMessage.h"
#include "plugin/commands/CommandRegistrations.h"
#include "plugin/commands/PluginMenus.h"
#include "plugin/customgui/OstrelNodeEditorRootPort.h"
#include "plugin/datatypes/OstrelParamData.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/scenehook/OstrelSceneHook.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/PluginRegistration.h"
#include "plugin/entry/PluginRegistrations.h"
#include "plugin/entry/RendererReload.h"
#include "plugin/textures/OstrelTxManager.h"
#include "plugin/textures/TxJobManager.h"
#include "plugin/dialog/LatestReleaseInfo.h"
#include "plugin/aovs/OstrelAOVDialog.h"
#include "plugin/dialog/OstrelAboutDialog.h"
#include "plugin/dialog/OstrelNodeEditor.h"
#include "plugin/dialog/OstrelPreferencesPage.h"
#include "plugin/entry/GvHookRegistration.h"
#include "plugin/commands/OperatorEditorCommands.h"
#include "plugin/operator/editor/OstrelOperatorNetworkEditor.h"
#include "plugin/commands/ShaderNetworkEditorCommands.h"
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"
#include "plugin/networkeditor/OstrelWriteTextureDialog.h"
#include "plugin/entry/CustomGuiRegistrations.h"
#include "plugin/parameters/GVShaderTranslatorUtil.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/util/core/ModuleManager.h"
#include "plugin/registry/OstrelFonts.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/shader/node/NodeSystemObserverRegistry.h"
#include "plugin/shader/node/OstrelNodeSpace.h"
#include "plugin/shader/preview/OstrelShaderPreviewProvider.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/viewport/ViewportTextureCache.h"
#include "plugin/util/ids/DescriptionNames.h"
#include "plugin/util/ids/TagDescriptionIds.h"
#include "plugin/util/ids/IconIds.h"
#include "plugin/util/text/PreviewSceneNames.h"

// The plug-in's module, declared to the host once when the library is loaded.
MAXON_MODULE_ID("com.quandrel.tamrik");

bool PluginStarted = false;
bool PluginInitialized = false;

namespace {

// Shared descriptions; an id of 0 is the hash of the name.
struct DescriptionRow {
  const char* name;
  Int32 id;
};

constexpr DescriptionRow kSharedDescriptions[] = {
    {"oxtag_camera_common", 0},
    {"oxtag_light_common", 0},
    {"oxnode_light_common", 0},
    {DescriptionNames::kHairObjectTag, 0},
    {"oxparamassignment", 0},
    {"oxpoints", 0},
    {"ostrel_particlegroup_tag", kParticleGroupTagDescriptionId},
    {"ostrel_tfd_tag", kTfdTagDescriptionId},
    {"ostrel_xparticles_tag", kXParticlesTagDescriptionId},
    {"ostrel_xpexplosiafx_tag", kExplosiaFxTagDescriptionId},
    {"ostrel_subdivision_tag", kSubdivisionTagDescriptionId},
    {"ostrel_background_tag", kBackgroundTagDescriptionId},
    {"ostrel_mpreview", 1036486},
    {"ostrel_volume_loader_tag", kVolumeLoaderTagDescriptionId},
    {"ostrel_volume_object_tag", kVolumeObjectTagDescriptionId},
    {"oxnode_color_correct_inline", 0},
};
// Registered after the preferences page, whose description it builds on.
constexpr DescriptionRow kOptionsDescription = {DescriptionNames::kOptions, 0};

struct IconFileRow {
  const char* file;
  Int32 id;
};

constexpr IconFileRow kIconFiles[] = {
    {"solo_on.png", kIconLightSoloOn},       {"solo_off.png", kIconLightSoloOff},
    {"mute_on.png", kIconLightMuteOn},       {"mute_off.png", kIconLightMuteOff},
    {"solo_group_on.png", kIconGroupSoloOn}, {"solo_group_off.png", kIconGroupSoloOff},
    {"mute_group_on.png", kIconGroupMuteOn}, {"mute_group_off.png", kIconGroupMuteOff},
    {"look_through_on.png", kIconCameraOn},  {"look_through_off.png", kIconCameraOff},
};

constexpr const char* kHostName = "Cinema 4D";
constexpr const char* kDefaultDenoiserPayload = "TAMRIK.DEFAULT_DENOISER";

Filename IconFile(const char* file) { return GeGetPluginPath() + Filename("res") + Filename("icons") + Filename(file); }

void RegisterSharedDescription(const DescriptionRow& row) {
  RegisterDescription(row.id != 0 ? row.id : ParamIdHash(row.name), String(row.name), nullptr);
}

// ---- steps of PluginStart ------------------------------------------------------------------

void LogStartTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  ApplicationOutput("Tamrik started at @", text);
}

void ConfigureErrorReporting() {
  if (GeGetVersionType() != VERSIONTYPE_INTERACTIVE) OxErrorReportingSetEnabled(false);
}

void AddProductMetadata() {
  OxQMRAddProductMetadata("ADDIN_NAME", "tamrik");
  OxQMRAddProductMetadata("ADDIN_VERSION", kTamrikVersion);
  OxQMRAddProductMetadata("ADDIN_PARENT_NAME", kHostName);
  OxQMRAddProductMetadata("ADDIN_PARENT_VERSION", std::to_string(GetC4DVersion()));
}

void RegisterSharedDescriptions() {
  for (const DescriptionRow& row : kSharedDescriptions) RegisterSharedDescription(row);
}

void RegisterIconsFromFiles() {
  for (const IconFileRow& row : kIconFiles) RegisterIconFromFile(row.id, IconFile(row.file), 0, 0, -1, -1, 0);
}

void ResetLoadedRendererSession() {
  // Folders collected before "main" existed lack its plug-ins and metadata; the AOV
  // registry is rebuilt with them at once, on this (the main) thread.
  RendererSessionState& state = RendererSessionState::Get(false);
  if (!state.loaded) return;
  state.Reset();
  C4DOxAovs::GetInstance(true);
}

// The graph-view shader nodes describe themselves from these records: every entry the
// renderer knows is built once, at start.
void BuildGraphViewShaderEntries() {
  GVShaderTranslatorUtil* util = SharedGVShaderTranslatorUtil();
  if (util && !util->IsAllBuilt()) util->BuildAllEntries(*C4DOxNodeEntries::GetInstance(true));
}

// The node-material system and its two preview scenes; no failure stops the start.
void StartNodeSpace() {
  OstrelNodeSpace* nodeSpace = OstrelNodeSpace::GetInstance();
  nodeSpace->RegisterNodeSystem();
  nodeSpace->LoadPreviewScene(String(kDefaultMaterialPreviewScene), false);
  nodeSpace->LoadPreviewScene(String(kTexturePreviewScene), false);
}

// The user preset library exists before anything asks for presets.
void OpenUserPresetRepository() { GetPresetManager()->GetUserRepository(true); }

// The version that last ran, read before the user preset library opens; 0 without a
// preference container (the conversion then runs and nothing is stored).
Int32 ReadStoredPreferenceVersion() {
  const BaseContainer* preferences = GetOstrelPreferences();
  return preferences ? preferences->GetInt32(POSTREL_PLUGIN_VERSION) : 0;
}

// The version that last ran decides which upgrades of the user's files are due; then this
// version is recorded.
void StorePreferenceVersion(Int32 stored) {
  if (stored < kTextOverlayAndDenoiserLevel) ConvertTextOverlayPresets();
  if (BaseContainer* preferences = GetOstrelPreferences()) preferences->SetInt32(POSTREL_PLUGIN_VERSION, kTamrikDataLevel);
}

// ---- messages ----------------------------------------------------------------------------

bool InitializeSystem() {
  if (!g_resource.Init()) return false;
  PluginInitialized = true;
  RegisterCustomDataTypesAndGuis();
  return true;
}

void StartActivity() {
  PluginStarted = true;
  GetMatPreviewWindow();
  OstrelLightManagerDialog::GetInstance();
  // The particle code finds the Thinking Particles library through this cache from now on.
  if (!ThinkingParticlesLibraryCache()) CheckLib(ID_THINKINGPARTICLES, 0, &ThinkingParticlesLibraryCache());
  ReadCommandLineOverrides();
}

bool EndActivity() {
  if (!PluginInitialized) return true;
  GePluginMessage(tamrik_lib::kModulesEndMessage, nullptr);
  // Entry records hold parameter lists of the renderer plug-ins loaded now; the next
  // activity may load others.
  for (TranslatorUtil* util : AllTranslatorUtils()) util->ClearEntries();
  ModuleManager::GetInstance().Clear();
  // Copied nodes belong to documents of this activity: both editors let theirs go.
  for (const Int32 editorId : {Int32(kShaderNetworkEditorId), Int32(kOperatorNetworkEditorId)})
    if (OstrelNodeEditor* editor = GetNodeEditorRegistry()->FindEditor(editorId)) editor->FreeKeptElements();
  // The preferences may change before the next activity: drop the preference-driven colour
  // manager's temporary video post.
  OstrelPreferencesColorManager::Get().Invalidate();
  // The sky's viewport picture and sphere go; the next drawing loads them again.
  SkyViewportCache& sky = GetSkyViewportCache();
  sky.Clear();
  sky.path.clear();
  OstrelNodeSpace::GetInstance()->Free();
  // Node-material previews and observers of this activity go last.
  GetNodeSystemObserverRegistry().Clear();
  ShaderPreviewProviderSet::ReleaseAll();
  return false;
}

bool ShutDownThreads() {
  if (!PluginInitialized) return true;
  // An interactive renderer that was never made has nothing to stop: none is made for it.
  if (IPRenderer* ipr = IPRenderer::PeekInstance()) ipr->Stop(false);
  if (OstrelIprWindow* window = OstrelIprWindow::PeekInstance()) window->Shutdown(true);
  OtParamValueMap* values = OxParamValueMap();
  OxParamValueMapSetBool(values, "enabled", IsDefaultDenoiserEnabled());
  OxQMRSendPayload(kDefaultDenoiserPayload, values, 0);
  OxParamValueMapDestroy(values);
  return false;
}

void SetUpShortcutsAndAnalyticsDialog() {
  AddDefaultShortcuts();
  if (GeGetVersionType() == VERSIONTYPE_INTERACTIVE)
    OxQMRDisplayDialogWindow(1);
  else
    OxQMRDisableDialogWindow();
}

}  // namespace

bool PluginStart() {
  PluginStarted = true;
  LogStartTime();
  ConfigureErrorReporting();
  AddProductMetadata();
  PluginInitialized = true;

  RegisterSharedDescriptions();
  RegisterIconsFromFiles();
  ResetShaderCategoryColors();
  OstrelPreferences::Register();
  RegisterSharedDescription(kOptionsDescription);
  OstrelRenderer::Register();
  RegisterObjectTag();
  RegisterShaderNetworkMaterial();
  RegisterViewportShader();
  RegisterDriver();
  RegisterImagers();
  RegisterOperatorObject();
  RegisterAovObject();
  RegisterTPObject();
  RegisterLight();
  RegisterSkyObject();
  RegisterIprWindow();
  RegisterOstrelMessage();
  OstrelSceneHook::Register();
  RegisterMeshTags();
  RegisterProceduralObject();
  RegisterSceneExportCommand();
  RegisterSceneExportDialogCommand();
  RegisterAboutCommand();
  RegisterLightManagerCommand();
  RegisterVolumeObject();
  RegisterGeneralCommands();
  RegisterTxLoader();
  RegisterTxManagerCommand();
  RegisterMaskAndAovTags();
  RegisterBakeTextureDialogCommand();
  RegisterBakeTextureCommand();
  RegisterOslEditorCommand();
  RegisterMaterialExportDialogCommand();
  RegisterMaterialExportCommands();
  RegisterImagerExportCommands();
  RegisterBakeGeoDialogCommand();
  RegisterGvHook();
  RegisterShaderNetworkEditorCommands();
  RegisterOperatorEditorCommands();
  RegisterGvOperatorClassAndGroup();
  RegisterShaderGvNode();
  RegisterC4DShaderGvNode();
  RegisterOperatorGvNode();
  RegisterScatterObject();
  RegisterMaterialConverterCommands();
  RegisterShaderGvNodes();
  OstrelNodeSpace::RegisterCommands();
  RegisterPluginHelpDelegate(kOpenNodeHelpId, OpenNodeHelp);
  InstallModuleApiBase();
  InstallModuleApiTranslators();
  InstallModuleApiMaterials();

  // Other plug-ins register their translator modules with the extension libraries now; they
  // come before "main" in the module list.
  GePluginMessage(tamrik_lib::kModulesRegisterMessage, nullptr);
  RegisterBuiltinModule();
  ResetLoadedRendererSession();
  BuildGraphViewShaderEntries();
  StartNodeSpace();
  const Int32 storedVersion = ReadStoredPreferenceVersion();
  OpenUserPresetRepository();

  // Preferences stored by older versions hold text-overlay presets in an older form: they are
  // converted before this version is recorded.
  StorePreferenceVersion(storedVersion);
  return true;
}

bool PluginMessage(Int32 id, void* data) {
  switch (id) {
    case 0:
      return true;
    case C4DPL_INIT_SYS_MSG:
      return InitializeSystem();
    case C4DPL_STARTACTIVITY:
      StartActivity();
      return false;
    case C4DPL_ENDACTIVITY:
      return EndActivity();
    case C4DPL_COMMANDLINEARGS:
      return HandleCommandLineMessage(static_cast<C4DPL_CommandLineArgs*>(data));
    case C4DPL_SHUTDOWNTHREADS:
      return ShutDownThreads();
    case C4DPL_BUILDMENU:
      if (PluginStarted) BuildPluginMenus();
      return false;
    case kRendererReloadMessage:
      HandleRendererReloadRequest();
      return true;
    case kMaterialPreviewRenderMessage:
      if (auto* message = static_cast<MaterialPreviewRenderMessage*>(data); message && message->request)
        MaterialPreviewRenderer::RenderRequest(message->element, *message->request);
      return true;
    case kAnsweredWithOneMessage:
      if (data) *static_cast<Int32*>(data) = 1;
      return true;
    case kIprRenderingQueryMessage:
      // A query must not make the interactive renderer: without one, none is rendering.
      if (data) {
        const IPRenderer* ipr = IPRenderer::PeekInstance();
        *static_cast<bool*>(data) = ipr && ipr->IsRendering();
      }
      return true;
    case C4DPL_DEFAULTSHORTCUTS:
      SetUpShortcutsAndAnalyticsDialog();
      return false;
    default:
      return false;
  }
}

void PluginEnd() {
  // Ended: a later start of the module begins from nothing.
  PluginStarted = false;
  if (!PluginInitialized) return;
  PluginInitialized = false;
  RemoveGvHook();
  GetViewportTextureCache().Clear();
  // A release check still running would post to a plug-in that is gone.
  LatestReleaseInfo::GetInstance().WaitForCheck();
  OstrelIprWindow::DestroyInstance();
  IPRenderer::DestroyInstance();
  // Texture jobs end with the session they use.
  TxJobManager::Get().Shutdown();
  // Thumbnail loaders still reading are joined before the plug-in goes.
  ReleaseImgPreviewRegistry();
  ReleaseMatPreviewWindow();
  FreeAovDialog();
  OstrelLightManagerDialog::FreeInstance();
  // The editors leave the editor registry as they go, so the registry follows them (freed
  // first, it would be made again by their leaving and outlive the plug-in's end).
  OstrelShaderNetworkEditor::FreeInstance();
  FreeWriteTextureDialog();
  FreeOperatorNetworkEditor();
  FreeNodeEditorRegistry();
  // Export and bake threads use the renderer session: they are interrupted and joined before
  // it ends.
  FreeSceneExportDialog();
  EndBakeTextureWindow();
  // Previews hold host objects: freed while the host still runs, not at process exit.
  GetProceduralCache().Clear();
  FreeShapeTreeDialogs();
  // No thread reads the preference-driven colour manager's video posts any more.
  OstrelPreferencesColorManager::Get().FreeVideoPosts();
  // The preview scenes the start loaded are host documents: freed with the plug-in (the end of
  // activity frees them too) while the host still runs, and no preview reads them any more.
  OstrelNodeSpace::GetInstance()->Free();
  // The renderer session ends with the plug-in, also when callers left uses of it open (the
  // scene hook's session request begins one for the caller and never ends it).
  RendererSessionState& session = RendererSessionState::Get(false);
  while (session.useCount > 0) EndRendererSession();
  session.Reset();
  if (OstrelFonts* fonts = OstrelFonts::GetInstance(false)) fonts->Clear();
}
