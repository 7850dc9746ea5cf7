// The render settings' answers to host messages: buttons, reactions to edited values, the
// plug-in's requests, the render notification, material marking, and the default denoiser.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "c4d_bitmap.h"
#include "c4d_filerequest.h"
#include "plugin/objects/OstrelOperator.h"
#include "plugin/preferences/OstrelPreferences.h"
#include "plugin/presets/OstrelAssetBrowserPresetManager.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/dialog/DenoiseJob.h"
#include "plugin/dialog/LatestReleaseInfo.h"
#include "plugin/dialog/OstrelInfoDialog.h"
#include "plugin/dialog/OstrelDenoiserDialog.h"
#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/registry/C4DOxImagers.h"
#include "plugin/registry/C4DOxNodeRegistries.h"
#include "plugin/registry/C4DOxParamSet.h"
#include "plugin/registry/C4DOxShaders.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/parameters/TranslatorUtil.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/NodeEntrySelectorIds.h"
#include "plugin/util/files/FramePatterns.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/maths/Units.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginMessages.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/ids/HostElementIds.h"
#include "plugin/util/ids/RendererAovs.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The two sets of ids both start at 100 because they belong to separate popup menus and are never
// compared with each other. 101 here and 100 in the next set are ids of submenu containers, so the
// code that reads the chosen id has no branch of its own for them.
enum : Int32 { kDebugMenuCustom = 100, kDebugMenuPresets = 101 };
enum : Int32 { kOperatorMenuNew = 100, kOperatorMenuEdit = 101, kOperatorMenuUnlink = 102, kOperatorMenuDelete = 103 };

// Runs a command of the plug-in's own; one that this build does not register yet is named
// in the log, so that the button is not silently dead.
void RunOwnCommand(Int32 id, const char* what, Int32 subId = 0) {
  if (!FindPlugin(id, PLUGINTYPE_COMMAND)) {
    LogWarning("%s is not available in this build (command %d is not registered)", what, static_cast<int>(id));
    return;
  }
  CallCommand(id, subId);
}

// Returns the node's live container, not a copy: what a caller writes through it changes the
// settings at once and sends no parameter message. Null comes back for a null node, and callers
// that may be handed one test for it.
BaseContainer* SettingsOf(GeListNode* node) {
  return node ? static_cast<BaseList2D*>(node)->GetDataInstance() : nullptr;
}

std::string ToStd(const String& text) { return StringToStdString(text); }

// An empty prefix matches every text, so a caller for whom "no prefix" means "no match" has to
// test that itself, as OnDenoiseInputSet does. The casts to unsigned char are needed because
// std::tolower is undefined for negative values, which a plain char can hold in non-ASCII paths.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

void ClearReleaseNotice(GeListNode* node) {
  static_cast<BaseList2D*>(node)->SetParameter(DescID(RS_RELEASE_NOTICE), GeData(String()),
                                               DESCFLAGS_SET_DONTCHECKMINMAX);
  EventAdd();
}

// A material holding a renderer shader of the chosen classification (atmosphere, AOV shader)
// as its network's first node; null when nothing was chosen.
BaseMaterial* CreateShaderMaterial(GeListNode* node, Int32 classification) {
  BaseDocument* doc = node->GetDocument();
  // A node outside a document gets no picker: the shader stays null and the function leaves the
  // same way as when the user picks nothing.
  C4DOxShaderInfo* shader = doc ? C4DOxShaders::PickShader(classification) : nullptr;
  if (!shader) return nullptr;
  return OstrelShaderNetwork::CreateShaderNetworkMaterial(doc, String(shader->name.c_str()), shader->id, String());
}

// The names, the frame mode and the frames of the settings' denoise job.
DenoiseJob DenoiseJobFrames(const BaseContainer& c) {
  DenoiseJob job;
  job.inputPattern = c.GetFilename(RS_DENOISE_INPUT);
  job.outputPattern = c.GetFilename(RS_DENOISE_OUTPUT);
  job.rangeMode = c.GetInt32(RS_DENOISE_FRAME_MODE);
  job.firstFrame = c.GetInt32(RS_DENOISE_FIRST);
  job.lastFrame = c.GetInt32(RS_DENOISE_LAST);
  return job;
}

// The job of the output buttons: the names, the frame mode and the frames alone.
DenoiseJob ShortDenoiseJob(GeListNode* node) {
  DenoiseJob job = DenoiseJobFrames(*SettingsOf(node));
  // The job goes in by reference after its names and frames are filled in. Callers read the input
  // pattern and the first frame from the job after this call, not from the settings.
  BuildDenoiseJob(job, node->GetDocument());
  return job;
}

// The light AOVs of the denoise input: every layer of its first frame that is neither a
// denoiser feature nor the beauty or a helper layer.
void DetectLightAovs(GeListNode* node) {
  const DenoiseJob job = ShortDenoiseJob(node);
  // With no name for the first frame, the function leaves here and the light AOV setting keeps its
  // old text. The same holds for a file that cannot be read.
  const std::string first = InputPathAt(job, job.firstFrame);
  if (first.empty()) return;
  // The 1 by 1 size is a placeholder, needed just to get a bitmap that InitFromFile can load the
  // image into. From here on each way out has to free it.
  MultipassBitmap* image = MultipassBitmap::Alloc(1, 1, COLORMODE_RGBf);
  if (!image) return;
  if (image->InitFromFile(Filename(String(first.c_str()))) != IMAGERESULT_OK) {
    MultipassBitmap::Free(image);
    return;
  }
  // Names are compared whole and with case, unlike the suffixes below, which catch any layer that
  // ends in them. The set is static, so it is built on the first call and reused.
  static const std::set<std::string> kNotLightAovs = {AovNames::kBeauty, AovNames::kNormal, AovNames::kDepth,
                                                      AovNames::kDenoiseAlbedo, "Background", "Original Merged Image"};
  auto endsWith = [](const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  // Names are joined with one space and none in front: layers "key" and "fill" give "key fill". If
  // every layer is filtered out, the text stays empty and replaces whatever the setting held.
  std::string names;
  for (Int32 i = 0; i < image->GetLayerCount(); ++i) {
    const std::string name = image->GetLayerNum(i)->GetName().GetUtf8();
    if (endsWith(name, AovNames::kVarianceSuffix) || endsWith(name, AovNames::kDenoiserFeatureSuffix) ||
        kNotLightAovs.count(name))
      continue;
    names += (names.empty() ? "" : " ") + name;
  }
  MultipassBitmap::Free(image);
  static_cast<BaseList2D*>(node)->SetParameter(DescID(RS_DENOISE_LIGHT_AOVS), GeData(String(names.c_str())),
                                               DESCFLAGS_SET_NONE);
}

// Starts from the same names and frames as the output buttons, adds the filter values those
// buttons do not need, completes the job and hands it to a new window. The window gets a finished
// job, so settings edited after the press are not read by this function again.
void StartDenoise(GeListNode* node) {
  const BaseContainer* c = SettingsOf(node);
  DenoiseJob job = DenoiseJobFrames(*c);
  job.efValue = c->GetInt32(RS_DENOISE_TEMPORAL);
  job.vValue = c->GetFloat(RS_DENOISE_VARIANCE);
  job.srValue = c->GetInt32(RS_DENOISE_SEARCH_RADIUS);
  job.prValue = c->GetInt32(RS_DENOISE_PATCH_RADIUS);
  job.lText = c->GetString(RS_DENOISE_LIGHT_AOVS);
  job.feText = c->GetString(RS_DENOISE_FEATURE_AOVS);
  // -1 stands for all threads and overrides the number in the settings, which stays stored for
  // when the switch is turned off.
  job.tValue = c->GetBool(RS_DENOISE_ALL_THREADS) ? -1 : c->GetInt32(RS_DENOISE_THREADS);
  BuildDenoiseJob(job, node->GetDocument());
  // Tested after BuildDenoiseJob, on the job's own pattern. Without an input there is nothing to
  // run, so no window opens.
  if (job.inputPattern.GetString().IsEmpty()) return;
  // "All frames found on disk" and none found: the search's own line names the pattern alone;
  // this one says where it looked, before the window reports the missing image.
  if (job.rangeMode == kDenoiseFramesOnDisk && job.hasFramePattern && job.firstFrame < 0) {
    const std::string pattern = StringToStdString(job.inputPattern.GetString());
    BaseDocument* document = node->GetDocument();
    const std::string folder = !pattern.empty() && pattern.front() == '/'
                                   ? StringToStdString(Filename(String(pattern.c_str())).GetDirectory().GetString())
                               : document ? StringToStdString(document->GetDocumentPath().GetString()) + " (the document's folder)"
                                          : std::string("the current folder");
    LogError("The denoiser found no frame of %s in %s: render the frames first", pattern.c_str(), folder.c_str());
  }
  // Every press makes a new window; it deletes itself once the window is destroyed.
  OstrelDenoiserDialog* dialog = NewObjClear<OstrelDenoiserDialog>();
  if (!dialog) return;
  if (!dialog->Open(DLG_TYPE::ASYNC, kDenoiserDialogId, -1, -1, 0, 0, 0)) {
    // A window that never opened is never destroyed either, so the dialog's own clean-up would not
    // run and it has to be deleted here.
    DeleteObj(dialog);
    return;
  }
  dialog->Run(job);
}

// Takes whatever a link or list entry resolves to. Null and elements that are not materials are
// passed over, so callers need no checks of their own.
void MarkMaterial(BaseList2D* element) {
  if (element && element->IsInstanceOf(Mbase)) element->SetBit(BIT_MATMARK);
}

}  // namespace

// Sorts host messages to the handlers below. Handlers that read the data get it only after a null
// check, and the answer is true for every message, handled or not.
Bool OstrelRenderer::Message(GeListNode* node, Int32 type, void* data) {
  switch (type) {
    case MSG_DESCRIPTION_COMMAND:
      if (data) OnCommand(node, static_cast<const DescriptionCommand*>(data)->_descId[0].id);
      break;
    case MSG_DESCRIPTION_POSTSETPARAMETER: {
      const auto* posted = static_cast<const DescriptionPostSetValue*>(data);
      // The depth is tested before the first level is read, since an empty description id has no
      // level 0. Only that top-level id is passed on, so a change to a sub-element arrives as a
      // change to the whole parameter.
      if (posted && posted->descid && posted->descid->GetDepth() > 0) OnParameterSet(node, (*posted->descid)[0].id);
      break;
    }
    case MSG_REFRESH_DERIVED:
      UpdateSamplesSummary(node);
      UpdateShutterAngleText(node);
      break;
    case MSG_OSTREL_REQUEST:
      if (data) {
        // The request container carries both question and answer: the code is read from it and the
        // answer is written back into it. The colour manager is answered with a pointer to this
        // object's own member, so the asker must not free it or keep it beyond this object's life.
        auto* request = static_cast<BaseContainer*>(data);
        const Int32 code = request->GetInt32(OSTREL_REQUEST_CODE);
        if (code == kLatestReleaseCode) ClearReleaseNotice(node);
        else if (code == OSTREL_REQUEST_COLOR_MANAGER) request->SetVoid(OSTREL_REQUEST_ANSWER1, &colorManager_);
      }
      break;
    case MSG_MULTI_RENDERNOTIFICATION:
      if (data) OnRenderNotification(node, *static_cast<const RenderNotificationData*>(data));
      break;
    case MSG_MARK_MATERIALS:
      if (!data) MarkUsedMaterials(node);
      break;
    case MSG_COLLECT_FILES:
      if (data) CollectColorManagerFiles(node, static_cast<FileListRequest*>(data));
      break;
    default: break;
  }
  return true;
}

// Tells whether an edit touches colour management. The fixed ids are settled first because they
// apply to every kind; after that the answer depends on the selected kind, as only a custom entry
// brings parameters of its own.
bool OstrelRenderer::IsColorManagerSetting(const BaseContainer& settings, Int32 id) const {
  switch (id) {
    case kColorManagerKindId:
    case kDisplayViewId:
    case kAlternateViewId:
    case kOcioConfigId:
    case kOcioNarrowSpaceId:
    case kOcioLinearSpaceId:
    case kOcioRenderingSpaceId: return true;
    default: break;
  }
  // A parameter of the selected custom colour-manager entry.
  const Int32 kind = settings.GetInt32(kColorManagerKindId, EntryIds::kColorManagerDefault);
  if (!IsCustomColorManagerKind(kind)) return false;
  const String entry = C4DOxColorManagers::GetInstance(true)->GetEntryName(kind);
  if (entry.IsEmpty()) return false;
  const C4DOxParamSet* params = SharedTranslatorUtil()->GetEntryParameters(StringToStdString(entry).c_str());
  return params && params->GetParam(id) != nullptr;
}

// Runs after the new value has been stored, so the container already holds it. Follow-up values
// are mostly written straight into the container, which sends no message and so does not lead back
// here.
void OstrelRenderer::OnParameterSet(GeListNode* node, Int32 id) {
  BaseContainer* c = SettingsOf(node);
  if (!c) return;
  if (IsColorManagerSetting(*c, id)) {
    // The cached state is dropped before the refresh events go out; in the other order a listener
    // could still be served the old colour manager.
    colorManager_.Invalidate();
    C4DOxColorManagers::GetInstance(false)->PostRefreshEvents();
    // Just the kind and the configuration file lead to the spaces being applied again. Doing so
    // for an edit of a space itself would risk overwriting what the user has just chosen.
    if (id == kColorManagerKindId || id == kOcioConfigId) ApplyColorManagerSpaces(node);
    return;
  }
  switch (id) {
    case RS_TILE_COLUMNS:
      // Editing the columns makes the grid square, while editing the rows leaves the columns
      // alone. Setting columns to 4 gives 4 by 4; setting rows to 3 afterwards gives 4 by 3. For
      // another shape the columns therefore have to be set first.
      c->SetInt32(RS_TILE_ROWS, c->GetInt32(RS_TILE_COLUMNS));
      UpdateTileFramesText(node);
      break;
    case RS_TILE_ROWS: UpdateTileFramesText(node); break;
    case RS_MASK_BACKGROUND_FILE:
      // The switch is only ever turned on here. Choosing a file name without a frame pattern
      // leaves it as the user had it.
      if (HasFramePattern(ToStd(c->GetFilename(RS_MASK_BACKGROUND_FILE).GetString()))) c->SetBool(RS_MASK_SEQUENCE, true);
      break;
    case RS_SCENE_SCALE:
      c->SetFloat(RS_SCENE_SCALE_FACTOR, GetUnitScaleFactor(node->GetDocument(), c, RS_SCENE_SCALE));
      break;
    case RS_DENOISE_INPUT: OnDenoiseInputSet(node); break;
    case RS_DENOISE_OUTPUT:
    // Marks the stored denoise paths as out of date, because they depend on the output name and
    // the first frame; a new input does the same in OnDenoiseInputSet.
    case RS_DENOISE_FIRST: denoisePaths_.valid = false; break;
    default:
      if (id == ParamIds::kOptionsPluginSearchpath) RequestRendererReload();
      break;
  }
}

// Turns the chosen file into a sequence pattern, remembers the part before the frame number and
// derives the output name from it. The remembered prefix lets a later choice from the same
// sequence be recognised, so that an output name the user has edited is not replaced.
void OstrelRenderer::OnDenoiseInputSet(GeListNode* node) {
  BaseContainer* c = SettingsOf(node);
  const std::string input = ToStd(c->GetFilename(RS_DENOISE_INPUT).GetString());
  const std::string prefix = ToStd(c->GetFilename(RS_DENOISE_PREFIX).GetString());
  // Another frame of the sequence already chosen.
  if (!prefix.empty() && StartsWithIgnoringCase(input, prefix) && input.size() > prefix.size()) {
    const char next = input[prefix.size()];
    if (std::isdigit(static_cast<unsigned char>(next)) || next == '#') return;
  }
  // A name that already holds a pattern is kept as typed; otherwise its frame number is replaced
  // by hashes.
  const std::string pattern = HasFramePattern(input) ? input : ReplaceFrameNumberWithHashes(input);
  c->SetFilename(RS_DENOISE_INPUT, Filename(String(pattern.c_str())));
  const std::size_t hash = pattern.find('#');
  // The prefix ends before the first hash: "shot_####.exr" stores "shot_". Without a hash an empty
  // prefix is stored, which makes the next choice count as a new input.
  c->SetFilename(RS_DENOISE_PREFIX, Filename(String(hash == std::string::npos ? "" : pattern.substr(0, hash).c_str())));
  // Clearing the input clears the output too, rather than leaving a name made of the suffix alone.
  const Filename output =
      pattern.empty() ? Filename() : Filename(String(AddSuffixBeforeFramePattern(pattern, "denoised").c_str()));
  static_cast<BaseList2D*>(node)->SetParameter(DescID(RS_DENOISE_OUTPUT), GeData(output), DESCFLAGS_SET_NONE);
  denoisePaths_.valid = false;
}

// Handles one button press, identified by the top-level id that Message passes on. The denoise
// buttons build their job anew on each press, so they follow the current settings.
void OstrelRenderer::OnCommand(GeListNode* node, Int32 id) {
  switch (id) {
    case RS_STORE_RELEASE_VERSION: {
      BaseContainer* preferences = GetOstrelPreferences();
      if (!preferences) return;
      std::string version;
      LatestReleaseInfo::GetInstance().GetVersion(version);
      preferences->SetString(POSTREL_RELEASE_VERSION, String(version.c_str()));
      ClearReleaseNotice(node);
      break;
    }
    case RS_ADD_AOV_SHADER: {
      BaseMaterial* material = CreateShaderMaterial(node, SHADER_CLASS_AOV_SHADER);
      if (!material) return;
      BaseContainer* c = SettingsOf(node);
      const Int32 listId = OptionsSettingId(ParamNames::kAovShaders);
      // The list may not be in the container yet. It is created empty first, because the line
      // after this uses the result of GetCustomDataType without a check.
      if (!c->GetCustomDataType(listId, CUSTOMDATATYPE_INEXCLUDE_LIST))
        c->SetData(listId, GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, DEFAULTVALUE));
      static_cast<InExcludeData*>(c->GetCustomDataType(listId, CUSTOMDATATYPE_INEXCLUDE_LIST))->InsertObject(material, 0);
      EventAdd();
      break;
    }
    case RS_ADD_ATMOSPHERE:
      if (BaseMaterial* material = CreateShaderMaterial(node, SHADER_CLASS_ATMOSPHERE)) {
        SettingsOf(node)->SetLink(ParamIds::kOptionsAtmosphere, material);
        EventAdd();
      }
      break;
    case RS_OPERATOR_MENU: ShowOperatorMenu(node); break;
    case RS_DEBUG_MENU: ShowDebugShadingMenu(node); break;
    case RS_TILE_FRAME_RANGE: ApplyTileFrameRange(node); break;
    case RS_IMAGE_DISTRIBUTION: ShowImageDistribution(node); break;
    case RS_TEXTURE_HELP: GeOpenHTML(TexturesHelpUrl()); break;
    case RS_TEXTURE_MANAGER: RunOwnCommand(kTxManagerId, "The texture manager"); break;
    case RS_RELEASE_PAGE: {
      std::string version;
      LatestReleaseInfo::GetInstance().GetVersion(version);
      // The text comes off the network: only a plain version names a page.
      if (IsPlainVersionText(version)) GeOpenHTML(HelpPageUrl(version.c_str()));
      break;
    }
    case RS_RESET: SetDefaultSettings(node); break;
    case RS_DENOISE_DRIVER: RunOwnCommand(kDriverCommandId, "The driver command", kDenoiserDriverSubId); break;
    case RS_DENOISE_START: StartDenoise(node); break;
    case RS_DENOISE_SHOW_FOLDER: ShowOutputFolder(ShortDenoiseJob(node)); break;
    case RS_DENOISE_SHOW_IMAGES: ShowOutputsInPictureViewer(ShortDenoiseJob(node)); break;
    case RS_DENOISE_DETECT_AOVS: DetectLightAovs(node); break;
    default: break;
  }
}

// Builds the popup, waits for a choice and acts on it. Edit, Unlink and Delete have fixed ids; any
// other non-zero id is taken as an operator type from the New submenu, so the ids of those choices
// must stay clear of the fixed ones.
void OstrelRenderer::ShowOperatorMenu(GeListNode* node) {
  BaseDocument* doc = node->GetDocument();
  BaseContainer* c = SettingsOf(node);
  const Int32 linkId = ParamIds::kOptionsOperator;
  BaseObject* linked = doc ? static_cast<BaseObject*>(c->GetLink(linkId, doc)) : nullptr;
  BaseContainer menu;
  BaseContainer create;
  create.SetString(POPUP_SUBMENU_TITLE, String("New"));
  if (BaseContainer* choices = C4DOxOperators::GetInstance(true)->GetChoices()) {
    for (Int i = 0; i < choices->GetCount(); ++i)
      create.SetString(choices->GetIndexId(i), choices->GetString(choices->GetIndexId(i)));
  }
  menu.SetContainer(kOperatorMenuNew, create);
  // The mark is appended to the item text, so without a linked operator the three items are shown
  // greyed out. The branches for Edit and Delete test the link again before they use the pointer.
  const char* disabled = linked ? "" : POPUP_MARK_DISABLED;
  menu.SetString(kOperatorMenuEdit, String((std::string("Edit") + disabled).c_str()));
  menu.SetString(kOperatorMenuUnlink, String((std::string("Unlink") + disabled).c_str()));
  menu.SetString(kOperatorMenuDelete, String((std::string("Delete") + disabled).c_str()));
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, POPUP_EXECUTECOMMANDS);
  if (chosen == 0) return;
  if (chosen == kOperatorMenuEdit) {
    if (!linked) return;
    // RunOwnCommand passes no object along, so the operator is made the active object before the
    // editor is started.
    doc->SetActiveObject(linked, SELECTION_NEW);
    RunOwnCommand(kOperatorNetworkEditorId, "The operator network editor");
  } else if (chosen == kOperatorMenuUnlink) {
    c->SetLink(linkId, nullptr);
  } else if (chosen == kOperatorMenuDelete) {
    if (!linked) return;
    linked->Remove();
    BaseObject::Free(linked);
  } else {
    CallCommand(kOstrelOperatorObjectId);
    // CallCommand returns no object, so the new operator is fetched as the active object of the
    // active document. This has to follow the command directly, before anything else can change
    // the selection.
    BaseDocument* active = GetActiveDocument();
    BaseObject* created = active ? active->GetActiveObject() : nullptr;
    GvNodeMaster* master = created ? OstrelShaderNetwork::GetNodeMaster(created) : nullptr;
    // The chosen menu id is the operator type of the new node. The link is set and the editor
    // opened only once this node exists; if any step before it yields null, the settings keep
    // their earlier link.
    GvNode* root = master ? OstrelShaderNetwork::CreateGvShaderNode(master, kOstrelOperatorNodeId, chosen, 250, 200, nullptr)
                          : nullptr;
    if (root) {
      root->SetName(String("root"));
      OstrelShaderNetwork::ConnectToGvRoot(root, 0, kOperatorRootInputPort);
      c->SetLink(linkId, created);
      RunOwnCommand(kOperatorNetworkEditorId, "The operator network editor");
    }
  }
  EventAdd();
}

void OstrelRenderer::ShowDebugShadingMenu(GeListNode* node) {
  BaseContainer* c = SettingsOf(node);
  if (!c) return;
  OstrelAssetBrowserPresetManager* manager = GetPresetManager();
  std::vector<PresetMenuEntry> presets;
  manager->GetDebugPresets(presets);
  BaseContainer menu;
  menu.SetString(kDebugMenuCustom, String("custom"));
  BaseContainer debug;
  debug.SetString(POPUP_SUBMENU_TITLE, String("debug"));
  // The current preset is passed in with the list, and the ids the menu returns are looked up in
  // the same list below, so it must not change in between.
  FillPresetPopupMenu(manager, presets, debug, c->GetInt32(RS_DEBUG_PRESET), true);
  menu.SetContainer(kDebugMenuPresets, debug);
  const Int32 chosen = ShowPopupMenu(nullptr, MOUSEPOS, MOUSEPOS, menu, POPUP_EXECUTECOMMANDS);
  if (chosen == 0) return;
  if (chosen == kDebugMenuCustom) {
    // Mode and preset are kept in step: custom sets both to 0, a preset stores its id with mode 1.
    // Changing one without the other would leave a mode that does not match the preset.
    c->SetInt32(RS_DEBUG_MODE, 0);
    c->SetInt32(RS_DEBUG_PRESET, 0);
  } else if (chosen == kPresetMenuAssetBrowser) {
    manager->OpenAssetBrowser(String(kDebugPresetCategory), 1);
  } else {
    const auto preset = std::find_if(presets.begin(), presets.end(), [&](const PresetMenuEntry& e) { return e.id == chosen; });
    // An id that matches no preset clears the stored preset but leaves the mode and the label as
    // they were.
    if (preset == presets.end()) {
      c->SetInt32(RS_DEBUG_PRESET, 0);
    } else {
      c->SetInt32(RS_DEBUG_PRESET, chosen);
      c->SetInt32(RS_DEBUG_MODE, 1);
      c->SetString(RS_DEBUG_LABEL, String(("     Debug > " + preset->label).c_str()));
    }
  }
  // The branches above write straight into the container, so the change has to be announced by
  // hand for the host to notice it.
  static_cast<BaseList2D*>(node)->SetDirty(DIRTYFLAGS_DATA);
  EventAdd();
}

void OstrelRenderer::OnRenderNotification(GeListNode* node, const RenderNotificationData& notification) {
  // Local renders are ignored. For a network render the two output names are copied into the
  // settings at the start and removed at the end, so they exist there just for the length of the
  // render.
  if (!(notification.flags & RENDERNOTIFICATION_FLAG_NETWORK)) return;
  BaseContainer* c = SettingsOf(node);
  if (!c) return;
  if (notification.start && notification.render) {
    const BaseContainer renderData = notification.render->GetRenderData();
    c->SetFilename(RS_TEAM_RENDER_IMAGE, renderData.GetFilename(RDATA_PATH));
    c->SetFilename(RS_TEAM_RENDER_MULTIPASS, renderData.GetFilename(RDATA_MULTIPASS_FILENAME));
  } else if (!notification.start) {
    c->RemoveData(RS_TEAM_RENDER_IMAGE);
    c->RemoveData(RS_TEAM_RENDER_MULTIPASS);
  }
}

// Passes the request on for the selected colour manager's entry. A plain kind is turned away
// first, and missing settings count as the default kind; an entry without a name adds no files.
void OstrelRenderer::CollectColorManagerFiles(GeListNode* node, FileListRequest* request) {
  const BaseContainer* c = SettingsOf(node);
  const Int32 kind = c ? c->GetInt32(kColorManagerKindId, EntryIds::kColorManagerDefault) : EntryIds::kColorManagerDefault;
  if (IsPlainColorManagerKind(kind)) return;
  const String entry = C4DOxColorManagers::GetInstance(true)->GetEntryName(kind);
  if (!entry.IsEmpty())
    SharedTranslatorUtil()->CollectAssets(static_cast<BaseList2D*>(node), StringToStdString(entry).c_str(), request);
}

void OstrelRenderer::MarkUsedMaterials(GeListNode* node) {
  BaseContainer* c = SettingsOf(node);
  if (!c) return;
  BaseDocument* doc = node->GetDocument();
  const Int32 links[] = {ParamIds::kOptionsBackground, ParamIds::kOptionsAtmosphere,
                         OptionsSettingId(ParamNames::kShaderOverride)};
  for (const Int32 id : links)
    MarkMaterial(c->GetLink(id, doc));
  // The AOV shaders are kept in a list and not in a link, so they are walked separately. The list
  // is missing until a shader has been added or the setting stored, which is no error.
  const auto* shaders =
      static_cast<const InExcludeData*>(c->GetCustomDataType(OptionsSettingId(ParamNames::kAovShaders),
                                                             CUSTOMDATATYPE_INEXCLUDE_LIST));
  if (!shaders) return;
  for (Int32 i = 0; i < shaders->GetObjectCount(); ++i) MarkMaterial(shaders->ObjectFromIndex(doc, i));
}

// Returns true when the settings were marked in this call, whether or not an imager was added.
// False means nothing changed: no render data, no renderer in it, or settings that were marked
// before.
Bool OstrelRenderer::ApplyDefaultDenoiser(RenderData* renderData) {
  if (!renderData) return false;
  BaseVideoPost* videoPost = FindVideoPostInRenderData(kRendererVideoPostId, renderData);
  if (!videoPost) return false;
  BaseContainer* c = videoPost->GetDataInstance();
  if (c->GetBool(RS_DEFAULT_DENOISER_DONE)) return false;
  if (IsDefaultDenoiserEnabled()) {
    // The settings are offered the default denoiser once: an imager that cannot be made
    // (its plug-in missing) adds nothing, and the settings are marked all the same.
    BaseVideoPost* imager = BaseVideoPost::Alloc(kOstrelImagerVideoPostId);
    BaseShader* element = imager ? GetImagerShader(imager) : nullptr;
    if (element) {
      element->SetParameter(DescID(IMAGER_TYPE), GeData(EntryIds::kImagerDenoiserOidn), DESCFLAGS_SET_NONE);
      // Inserting hands the imager over to the render data, which is why it is freed only in the
      // other branch.
      renderData->InsertVideoPostLast(imager);
    } else {
      BaseVideoPost::Free(imager);
    }
  }
  // Set even when the default denoiser is switched off, so switching it on later does not add an
  // imager to settings that have already been through here.
  c->SetBool(RS_DEFAULT_DENOISER_DONE, true);
  return true;
}

// Fits the active document's time range to the tiles, one frame for each. It works on the active
// document and its active render settings, while the grid comes from the node.
void OstrelRenderer::ApplyTileFrameRange(GeListNode* node) {
  BaseContainer* c = SettingsOf(node);
  BaseDocument* doc = GetActiveDocument();
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  if (!c || !renderData) return;
  const Int32 fps = doc->GetFps();
  const Int32 first = doc->GetMinTime().GetFrame(fps);
  const Int32 count = c->GetInt32(RS_TILE_COLUMNS) * c->GetInt32(RS_TILE_ROWS);
  // The last frame is inclusive, hence the minus one: a start at frame 10 with 4 columns and 3
  // rows gives 12 tiles and ends at frame 21. BaseTime takes the frame as numerator and the rate
  // as denominator.
  doc->SetMaxTime(BaseTime(static_cast<Float64>(first + count - 1), static_cast<Float64>(fps)));
  doc->SetLoopMinTime(doc->GetMinTime());
  // Read back from the document, so it has to come after SetMaxTime; earlier it would copy the old
  // end.
  doc->SetLoopMaxTime(doc->GetMaxTime());
  renderData->GetDataInstance()->SetInt32(RDATA_FRAMESEQUENCE, RDATA_FRAMESEQUENCE_ALLFRAMES);
  // The time is moved to the first tile before the passes run, so that the scene is evaluated for
  // that frame.
  doc->SetTime(doc->GetMinTime());
  doc->ExecutePasses(nullptr, true, true, true, BUILDFLAGS_NONE);
}

// Lists the region of each tile twice, as readable lines and as a Python list. Tile k belongs to
// frame firstFrame + k, so 2 by 2 tiles from frame 10 give frames 10 to 13. With an empty image or
// grid both lists stay empty, though the heading still states columns times rows.
std::string OstrelRenderer::ImageDistributionText(Int32 width, Int32 height, Int32 columns, Int32 rows,
                                                  Int32 firstFrame) {
  const Int32 tiles = columns * rows;
  std::vector<RenderRegion> regions;
  if (width > 0 && height > 0 && tiles > 0) {
    for (Int32 k = 0; k < tiles; ++k) {
      RenderRegion region;
      ComputeTileRegion(width, height, columns, rows, k, region);
      regions.push_back(region);
    }
  }
  std::string text = "Number of frames: " + std::to_string(tiles) + "\n\n---------- text ----------\n\n";
  for (std::size_t k = 0; k < regions.size(); ++k)
    text += "Frame " + std::to_string(firstFrame + static_cast<Int32>(k)) + ": " + regions[k].ToString() + "\n";
  text += "\n---------- python ----------\n\n# list of slice coordinates: (x0, y0, x1, y1)\nslices = [\n";
  for (const RenderRegion& region : regions) {
    // Large enough for any values: four 32-bit numbers take at most 11 characters each, and with
    // the spaces, brackets, commas and line break the line stays below 60.
    char line[96];
    std::snprintf(line, sizeof line, "    (%d, %d, %d, %d),\n", region.xMin, region.yMin, region.xMax, region.yMax);
    text += line;
  }
  text += "]";
  return text;
}

void OstrelRenderer::ShowImageDistribution(GeListNode* node) {
  BaseContainer* c = SettingsOf(node);
  BaseDocument* doc = GetActiveDocument();
  RenderData* renderData = doc ? doc->GetActiveRenderData() : nullptr;
  if (!c || !renderData) return;
  const BaseContainer* data = renderData->GetDataInstance();
  const std::string text = ImageDistributionText(
      static_cast<Int32>(data->GetFloat(RDATA_XRES)), static_cast<Int32>(data->GetFloat(RDATA_YRES)),
      c->GetInt32(RS_TILE_COLUMNS), c->GetInt32(RS_TILE_ROWS), doc->GetMinTime().GetFrame(doc->GetFps()));
  // A local dialog is enough here, unlike the denoiser window, because a modal Open does not
  // return until the window is closed.
  OstrelInfoDialog dialog(String(text.c_str()), String("Image distribution"), false);
  dialog.Open(DLG_TYPE::MODAL_RESIZEABLE, kInfoDialogId, -1, -1, 550, 480);
}

void OstrelRenderer::ClearBoundaryInfo(BaseVideoPost*, VideoPostBoundaryInfo* info) {
  if (!info) return;
  info->left = info->top = info->right = info->bottom = 0;
}

// Accepts by default: an id that is not listed answers true, so anything to be refused has to be
// named here.
Bool OstrelRenderer::RenderEngineCheck(const BaseVideoPost*, Int32 id) const {
  switch (id) {
    case 3:
    case 4:
    case 5:
    case 7:
    case 8: return false;
    default: return true;
  }
}
