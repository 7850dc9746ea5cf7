/*
 * Keeps the plug-in's state in step with the host: it answers requests, reacts to document events
 * and passes edits on to a running interactive render. Message is the entry point and hands over
 * to AnswerRequest, OnRenderNotification and OnDocumentInfo. Read stores the file level by which
 * ConvertLoadedDocument later picks its upgrade steps. Viewport shaders leave their materials
 * before a save and return after it, held in strippedShaders_ in between. While trackingEnabled_
 * is off, insertions, undo and update requests leave the interactive render alone.
 */
#include "plugin/scenehook/OstrelSceneHook.h"

#include "plugin/shader/ShaderNetworkIds.h"
#include "plugin/util/logging/FormatHostString.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <functional>
#include <set>
#include <string>

#include "c4d_graphview.h"
#include "c4d_mograph.h"
#include "ox/ox.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/videopost/OstrelRenderer.h"
#include "plugin/imagers/LegacyDenoiserConversion.h"
#include "plugin/imagers/LegacyTextOverlay.h"
#include "plugin/networkeditor/OstrelShaderNetworkEditor.h"
#include "plugin/scenehook/SceneHookSeams.h"
#include "plugin/shadernodes/AovWriteCommands.h"
#include "plugin/tag/OstrelTag.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/registry/C4DOxColorManagers.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/render/IPRenderer.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/documents/OstrelRequest.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/customgui/conversion/NodeSpaceDataTypes.h"
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/shaders/SubstanceTextureCache.h"
#include "plugin/translators/framework/TranslationGraph.h"
#include "plugin/util/documents/Collections.h"
#include "plugin/util/documents/DocumentServices.h"
#include "plugin/util/documents/LightSettingIds.h"
#include "plugin/util/text/FileNames.h"
#include "plugin/util/files/FileUtils.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/ids/HostElementIds.h"
#include "plugin/util/ids/IprEvents.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/logging/NetClientLog.h"
#include "plugin/util/ids/PluginIds.h"
#include "plugin/util/ids/PluginSharedIds.h"
#include "plugin/util/documents/RenderSettingsQueries.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/ids/PluginMessages.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/util/ids/AovWriteEntries.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Document plug-in settings (sub-container 1029988 of the document settings).
enum : Int32 { kRequiredPluginsId = 1000, kPluginDataVersionId = 1001, kOldDocumentId = 1003 };
// The host situations in which a loaded document brings its own renderer search paths: the
// renderer session is reset and reads them.
constexpr Int32 kReloadVersionType = 11;
constexpr Int32 kReloadSystemQuery = 9;

// Host types and entries the hook reads.
enum : Int32 {
  kEmitterValueId = 34020,
  kShaderNetworkPreviewId = 203,
  kReferencedMaterialId = 200,
  kReferencedMaterialAltId = 201,
  kScatterEffectorsId = 2009,
};

// Gives null both when there is no renderer and when it is idle, so callers need a single test.
IPRenderer* ActiveIpr() {
  IPRenderer* ipr = IPRenderer::PeekInstance();
  return ipr && ipr->IsActive() ? ipr : nullptr;
}

BaseDocument* IprDocument(IPRenderer* ipr) {
  RenderContext* context = ipr ? ipr->GetContext() : nullptr;
  return context ? context->GetDocument() : nullptr;
}

std::string Utf8(const Filename& file) { return file.GetString().GetUtf8(); }

// Compares addresses only and never reads through doc, so it can be asked about a document that
// has already been closed.
bool IsDocumentInList(const BaseDocument* doc) {
  for (BaseDocument* d = GetFirstDocument(); d; d = d->GetNext())
    if (d == doc) return true;
  return false;
}

// The next material is read after f returns, so f must not remove or free the one it is given.
void ForEachMaterialOfType(BaseDocument* doc, Int32 type, const std::function<void(BaseMaterial*)>& f) {
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    if (material->GetType() == type) f(material);
}

// The axes turned a quarter about Y: x' = -z, y' = y, z' = x; the offset stays.
void RotateQuarterAboutY(BaseObject* op) {
  Matrix m = op->GetMg();
  // The old v1 is held because the next line overwrites it. Identity axes become v1 = (0, 0, -1)
  // and v3 = (1, 0, 0).
  const Vector x = m.v1;
  m.v1 = -m.v3;
  m.v3 = x;
  op->SetMg(m);
}

}  // namespace

// Walks the siblings in the loop and their children by recursion; a null start ends it with false.
// Both calls stand to the left of the ||, so they still run once changed is true and no render
// setting is passed over.
Bool FindRendererVideoPosts(RenderData* renderData) {
  Bool changed = false;
  for (; renderData; renderData = renderData->GetNext()) {
    if (renderData->GetDataInstance()->GetInt32(RDATA_RENDERENGINE) == kRendererVideoPostId)
      changed = OstrelRenderer::ApplyDefaultDenoiser(renderData) || changed;
    changed = FindRendererVideoPosts(renderData->GetDown()) || changed;
  }
  return changed;
}

Bool OstrelSceneHook::Register() {
  return RegisterSceneHookPlugin(kOstrelSceneHookId, GeLoadString(kOstrelSceneHookId), 0, &OstrelSceneHook::Alloc, 3000,
                                 kTamrikDataLevel);
}

OstrelSceneHook::OstrelSceneHook() { colorSettings_.mode = -1; }

OstrelSceneHook::~OstrelSceneHook() {
  // Shaders still held were taken out of materials for a write whose end never came: they
  // belong to no material any more.
  for (auto& [material, shaders] : strippedShaders_)
    for (BaseShader* shader : shaders) BaseShader::Free(shader);
}

// Holds the level until the load event, when ConvertLoadedDocument compares it with the last level
// that needs each upgrade.
Bool OstrelSceneHook::Read(GeListNode* node, HyperFile* hf, Int32 level) {
  SceneHookData::Read(node, hf, level);
  fileLevel_ = level;
  return true;
}

Bool OstrelSceneHook::Message(GeListNode* node, Int32 type, void* data) {
  switch (type) {
    case kSceneHookTrackingOff: trackingEnabled_ = false; break;
    case kSceneHookTrackingOn: trackingEnabled_ = true; break;
    case MSG_OSTREL_REQUEST:
      if (auto* request = static_cast<BaseContainer*>(data)) {
        const Int32 code = request->GetInt32(OSTREL_REQUEST_CODE);
        // The comma runs the call and then returns true, so the two port requests end here, while
        // the requests given to AnswerRequest also go on to the base class.
        if (code == kHookRequestNodePortQuery) return GetVColorPortValue(*request), true;
        if (code == kHookRequestNodePortUpdate) return SetVColorPortValue(*request), true;
        AnswerRequest(*request);
      }
      break;
    case MSG_MULTI_RENDERNOTIFICATION:
      if (data) OnRenderNotification(*static_cast<RenderNotificationData*>(data));
      break;
    case MSG_DOCUMENTINFO:
      // False means the event belongs to a document other than the one being rendered; the message
      // then counts as handled and the base class does not see it.
      if (data && !OnDocumentInfo(*static_cast<DocumentInfoData*>(data))) return true;
      break;
    default: break;
  }
  return SceneHookData::Message(node, type, data);
}

void OstrelSceneHook::AnswerRequest(BaseContainer& request) {
  switch (request.GetInt32(OSTREL_REQUEST_CODE)) {
    case kHookRequestTrackChangesTest: RunTrackChangesTest(); break;
    case kHookRequestIprUpdate: {
      IPRenderer* ipr = ActiveIpr();
      if (!trackingEnabled_ || !ipr) break;
      // Held to the end of the case, so the scan, the release of kept objects and the restart form
      // one step for other users of changeMutex_.
      std::lock_guard lock(changeMutex_);
      ScanSceneChanges();
      if (RenderContext* context = ipr->GetContext()) context->ReleaseKeptObjects();
      if (request.GetBool(OSTREL_REQUEST_ARG1))
        ipr->RestartIfChanged();
      else
        ipr->RestartWithChanges();
      break;
    }
    case kHookRequestConvertColor: {
      const ColorProfile* linear = ColorProfile::GetDefaultLinearRGB();
      const ColorProfile* srgb = ColorProfile::GetDefaultSRGB();
      // Only 1 selects linear; another value, or a missing argument read as 0, selects sRGB.
      // Arguments 1 and 0 thus convert from linear to sRGB, and two equal profiles return the
      // colour as it came.
      const ColorProfile* from = request.GetInt32(OSTREL_REQUEST_ARG2) == 1 ? linear : srgb;
      const ColorProfile* to = request.GetInt32(OSTREL_REQUEST_ARG3) == 1 ? linear : srgb;
      const Vector colour = request.GetVector(OSTREL_REQUEST_ARG1);
      request.SetVector(OSTREL_REQUEST_ANSWER1, from == to ? colour : ConvertColorProfiles(colour, from, to));
      break;
    }
    case kHookRequestBeginSession:
      // Joins the renderer session for the caller (scripts, other plug-ins); the session is
      // ended with the plug-in's session reset at the end.
      BeginRendererSession(0, true, true, nullptr);
      break;
    case kHookRequestVersion:
      request.SetString(OSTREL_REQUEST_ANSWER1, String(kTamrikVersion));
      request.SetString(OSTREL_REQUEST_ANSWER2, String(kOstrelVersion));
      // The plug-in's four version parts from 3000, the core's first three from 4000 and its
      // last as text after them.
      for (Int32 part = 0; part < 4; ++part) request.SetInt32(3000 + part, kTamrikVersionNumbers.parts[part]);
      for (Int32 part = 0; part < 3; ++part) request.SetInt32(4000 + part, kOstrelVersionNumbers.parts[part]);
      request.SetString(4003, String(std::to_string(kOstrelVersionNumbers.parts[3]).c_str()));
      break;
    default: break;
  }
}

// At the start of a render, each group in the copied document gets its emitter value stored under
// kXpGroupForcedEmitterId; at the end the entry is removed. The active document and notifications
// without the copy flag are left alone, so the user's own scene does not pick up the entry.
void OstrelSceneHook::OnRenderNotification(const RenderNotificationData& notification) {
  BaseDocument* doc = notification.doc;
  if (!(notification.flags & RENDERNOTIFICATION_FLAG_DOCUMENTCOPY) || !doc || doc == GetActiveDocument()) return;
  ObjectArray groups;
  CollectObjectsOfType(groups, kXpGroupId, true, doc);
  for (BaseObject* group : groups) {
    BaseContainer* data = group->GetDataInstance();
    if (notification.start) {
      // -1 is the default for a missing entry, so a group that already carries a forced value
      // keeps it.
      if (data->GetInt32(kXpGroupForcedEmitterId, -1) == -1)
        data->SetInt32(kXpGroupForcedEmitterId, data->GetInt32(kEmitterValueId));
    } else {
      data->RemoveData(kXpGroupForcedEmitterId);
    }
  }
}

// Returns false only when tracking is on, a render is active and an insertion, undo or redo comes
// from a document that is not the rendered one. Without an active render these events go on to the
// base class.
bool OstrelSceneHook::OnDocumentInfo(const DocumentInfoData& info) {
  BaseDocument* doc = info.doc;
  switch (info.type) {
    case MSG_DOCUMENTINFO_TYPE_SETACTIVE:
      if (doc) OnActivated(doc);
      break;
    case MSG_DOCUMENTINFO_TYPE_LOAD:
      if (doc) OnLoaded(doc);
      break;
    case MSG_DOCUMENTINFO_TYPE_SAVE_BEFORE:
      if (doc) {
        StampPluginSettingsVersion(doc);
        StripViewportShaders(doc);
      }
      break;
    case MSG_DOCUMENTINFO_TYPE_SAVE_AFTER:
      // A document with a generated name is not made the session's current one, but its shaders
      // are still put back below.
      if (doc && !IsGeneratedDocumentName(doc))
        RendererSessionState::Get(false).SetCurrentDocument(doc, Utf8(info.filename));
      if (doc) RestoreViewportShaders(doc);
      break;
    case MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_BEFORE:
      if (doc) StripViewportShaders(doc);
      break;
    case MSG_DOCUMENTINFO_TYPE_SAVEPROJECT_AFTER:
      if (doc) RestoreViewportShaders(doc);
      break;
    case MSG_DOCUMENTINFO_TYPE_OBJECT_INSERT: return OnElementInserted(doc, info.bl);
    case MSG_DOCUMENTINFO_TYPE_TAG_INSERT: {
      IPRenderer* ipr = ActiveIpr();
      if (!ipr || !trackingEnabled_) break;
      if (doc != IprDocument(ipr)) return false;
      if (info.bl) ipr->GetContext()->KeepLink(info.bl);
      break;
    }
    case MSG_DOCUMENTINFO_TYPE_MATERIAL_INSERT:
      if (doc && info.bl) OnMaterialInserted(doc, info.bl);
      break;
    case MSG_DOCUMENTINFO_TYPE_UNDO:
    case MSG_DOCUMENTINFO_TYPE_REDO: {
      IPRenderer* ipr = ActiveIpr();
      if (!ipr || !trackingEnabled_) break;
      if (doc != IprDocument(ipr)) return false;
      TranslationGraph& graph = ipr->GetGraph();
      for (size_t i = 0; i < graph.Size(); ++i) graph.At(i)->RefreshElement();
      AddNewObjectsToIpr(ipr);
      // Only undo asks for a full rescan; redo makes do with the refreshed translators and the
      // added objects.
      if (info.type == MSG_DOCUMENTINFO_TYPE_UNDO) fullRescanPending_ = true;
      break;
    }
    default: break;
  }
  return true;
}

void OstrelSceneHook::OnActivated(BaseDocument* doc) {
  // The render context can still point at a document that has left the host's list. That pointer
  // is cleared first, before later steps such as Stop work with the renderer.
  if (IPRenderer* ipr = IPRenderer::PeekInstance())
    if (RenderContext* context = ipr->GetContext())
      if (BaseDocument* iprDoc = context->GetDocument(); iprDoc && !IsDocumentInList(iprDoc)) context->SetDocument(nullptr);
  // The working directory is not moved to the document's folder: it belongs to the whole
  // process, so every file named relative to it (a bake's OBJ, an export, a driver's image,
  // from any thread) would land beside whichever document was activated last. Relative
  // paths of a document are resolved against its folder explicitly instead.
  RendererSessionState::Get(true);
  RequestRendererReload();
  if (C4DOxAovs* aovs = C4DOxAovs::GetInstance(true)) aovs->RebuildIndex(doc);
  SpecialEventAdd(kOstrelSceneHookId, kIprBothSelectors);
  if (IPRenderer* ipr = IPRenderer::PeekInstance()) ipr->Stop();
  SpecialEventAdd(kLightManagerId, kLightManagerRebuild);
  ClearProceduralCache();
  SubstanceTextureCache::GetInstance().Clear();
  if (C4DOxColorManagers* managers = C4DOxColorManagers::GetInstance(true)) managers->PostRefreshEvents();
  OstrelColorManager::ClearConfigCache();
  // Follows ClearConfigCache because the baselines read the document's colour manager and colour
  // settings.
  TakeBaselines(doc);
  if (!IsGeneratedDocumentName(doc))
    RendererSessionState::Get(false).SetCurrentDocument(doc, Utf8(doc->GetDocumentPath()));
}

// Replaces what was remembered of the previously active document, since a dirty count or video
// post pointer of one document says nothing about another. Without a renderer video post the
// pointer is null and its count 0.
void OstrelSceneHook::TakeBaselines(BaseDocument* doc) {
  documentDirty_ = doc->GetDirty(DIRTYFLAGS_DATA);
  rendererVideoPost_ = FindVideoPost(kRendererVideoPostId, doc);
  videoPostDirty_ = rendererVideoPost_ ? rendererVideoPost_->GetDirty(DIRTYFLAGS_DATA) : 0;
  alternateView_ = GetDocumentColorManager(doc)->GetAlternateView();
  GetDocumentColorSettings(doc, colorSettings_);
}

// The plug-in check may begin and end a renderer session of its own, so it is finished before the
// session state is reset. Either the version type or the system query is enough to cause that
// reset.
void OstrelSceneHook::OnLoaded(BaseDocument* doc) {
  CheckMissingPlugins(doc);
  UpdateShaderNetworkPreviews(doc);
  UpdateShaderNetworkReferenceLists(doc);
  if (GeGetVersionType() == kReloadVersionType || GeQuerySystem(kReloadSystemQuery) != 0) {
    RendererSessionState& state = RendererSessionState::Get(false);
    state.Reset();
    state.LoadSearchPaths(doc);
    C4DOxAovs::GetInstance(true);
  }
  ConvertLoadedDocument(doc);
}

// The first steps go by values stored in the scene's own elements, whatever the file level. The
// steps behind inRange go by the level that Read stored.
void OstrelSceneHook::ConvertLoadedDocument(BaseDocument* doc) {
  ObjectArray groups;
  CollectObjectsOfType(groups, kXpGroupId, true, doc);
  // A forced value that was saved with the file would make OnRenderNotification skip the group at
  // the next render, leaving it with an outdated emitter.
  for (BaseObject* group : groups) group->GetDataInstance()->RemoveData(kXpGroupForcedEmitterId);

  const Int32 orientedTypes[] = {kOstrelLightObjectId, kOstrelSkyObjectId, 0};
  ObjectArray oriented;
  CollectObjectsOfTypes(oriented, orientedTypes, true, doc);
  for (BaseObject* op : oriented) {
    BaseContainer* data = op->GetDataInstance();
    const GeData& version = data->GetData(LIGHT_UNROTATED_LEVEL);
    // An object without the marker yields a value of another type and is skipped, so only objects
    // that still carry an integer level are turned.
    if (version.GetType() != DA_LONG) continue;
    const Int32 level = version.GetInt32();
    if (level < 1 || level > LIGHT_LAST_UNROTATED_LEVEL) continue;
    RotateQuarterAboutY(op);
    // Removing the marker makes the turn happen once: when the document is saved and loaded again,
    // the object carries no level and stays as it is.
    data->RemoveData(LIGHT_UNROTATED_LEVEL);
  }

  ConvertLegacyDenoiserSettings(doc);

  const Int32 level = fileLevel_;
  // Levels below 1 lie in no range. Each limit is the last level that still needs the step: a file
  // of level 1000158 skips the displacement tags and the old-document flag, but has its null
  // children unmarked and its overlay converted.
  auto inRange = [level](Int32 last) { return level >= 1 && level <= last; };
  if (inRange(1000154)) AddDisplacementTags(doc);
  if (inRange(1000157))
    if (BaseContainer* settings = GetDocumentPluginSettings(doc, true)) settings->SetBool(kOldDocumentId, true);
  if (inRange(1000158)) {
    // Older operator objects left their null children marked as a generator's inputs.
    ObjectArray operators;
    CollectObjectsOfType(operators, kOstrelOperatorObjectId, true, doc);
    for (BaseObject* op : operators)
      for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
        if (child->GetType() == Onull && child->GetNBit(NBIT_GENERATOR_INPUT)) child->ChangeNBit(NBIT_GENERATOR_INPUT, false);
  }
  if (inRange(1000161)) ConvertLegacyOverlayVideoPost(doc);
}

// An empty list gives an empty text, which the caller takes as nothing to report. The heading ends
// in a line break and each name starts with one, so a blank line separates the heading from the
// names.
std::string OstrelSceneHook::MissingPluginsText(const std::vector<std::string>& missing) {
  if (missing.empty()) return {};
  std::string text = "Following Ostrel plugins used in this scene are missing:\n";
  for (const std::string& name : missing) text += "\n  " + name;
  return text;
}

// Compares the semicolon-separated list stored in the document with the files behind the
// renderer's node entries. A document without settings or without a list returns before a session
// is begun.
void OstrelSceneHook::CheckMissingPlugins(BaseDocument* doc) {
  BaseContainer* settings = GetDocumentPluginSettings(doc, false);
  if (!settings) return;
  const std::string required = settings->GetString(kRequiredPluginsId).GetUtf8();
  if (required.empty()) return;

  std::set<std::string> available;
  // The entries are read between the begin and the end of the session. The set holds its own
  // copies of the base names, so it stays valid afterwards, and several nodes from one file count
  // once.
  BeginRendererSession(0, true, true, nullptr);
  OtNodeEntryIterator* it = OxUniverseGetNodeEntryIterator(0xFFFF);
  while (!OxNodeEntryIteratorFinished(it))
    if (const char* file = OxNodeEntryGetFilename(OxNodeEntryIteratorGetNext(it))) available.insert(GetFileBaseName(file));
  OxNodeEntryIteratorDestroy(it);
  EndRendererSession();
  // Counted as present whatever the iteration found, so it is never reported missing.
  available.insert("common_shaders");

  std::vector<std::string> names;
  SplitByChar(required.c_str(), ';', names);
  std::vector<std::string> missing;
  for (const std::string& name : names)
    if (!available.count(name)) missing.push_back(name);
  const std::string text = MissingPluginsText(missing);
  if (text.empty()) return;
  // The names come from the document: never a format string.
  LogError("%s", text.c_str());
  ShowWarningBox("%s", text.c_str());
}

// Measures the average cost of ScanSceneChanges over 100 runs on the active interactive render,
// and does nothing without one.
void OstrelSceneHook::RunTrackChangesTest() {
  IPRenderer* ipr = ActiveIpr();
  if (!ipr) return;
  NetClientLog& log = GetNetClientLog();
  log.enabled = false;
  FormatHostString("Start testing track changes");
  std::clock_t total = 0;
  for (int i = 0; i < 100; ++i) {
    // Cleared before the clock is read, so no run inherits the changes of the one before and the
    // clearing itself is not timed.
    ipr->GetGraph().GetPendingChanges().Clear();
    const std::clock_t start = std::clock();
    ScanSceneChanges();
    total += std::clock() - start;
  }
  // At 1000 ticks a second, a total of 250 is 0.25 seconds for 100 scans, or 0.0025 for one.
  const float seconds = static_cast<float>(total) / CLOCKS_PER_SEC / 100.0f;
  FormatHostString("Average time: %f", seconds);
  FormatHostString("%s", "");
  log.enabled = true;
}

void OstrelSceneHook::StripViewportShaders(BaseDocument* doc) {
  // Shaders of an earlier strip that were never put back go back first, or a second write
  // before the restore would lose them.
  if (!strippedShaders_.empty()) RestoreViewportShaders(doc);
  ForEachMaterialOfType(doc, kOstrelShaderNetworkMaterialId, [this](BaseMaterial* material) {
    // The lookup creates an entry even for a material without viewport shaders. Such an empty list
    // does no harm, as the restore erases it like the others.
    std::vector<BaseShader*>& kept = strippedShaders_[material];
    for (BaseShader* shader = material->GetFirstShader(); shader;) {
      // Read before Remove, which unlinks the shader and would cut the walk short.
      BaseShader* next = shader->GetNext();
      if (shader->GetType() == kOstrelViewportShaderId) {
        // From here on the shader has no owner but strippedShaders_, until the restore puts it
        // back or frees it, or the destructor does.
        shader->Remove();
        kept.push_back(shader);
      }
      shader = next;
    }
  });
}

void OstrelSceneHook::RestoreViewportShaders(BaseDocument* doc) {
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext()) {
    // Materials are looked up by address while walking the document, so a key whose material has
    // been deleted is never read through.
    auto found = strippedShaders_.find(material);
    if (found == strippedShaders_.end()) continue;
    for (BaseShader* shader : found->second) material->InsertShader(shader);
    strippedShaders_.erase(found);
  }
  // The entries left belong to materials not found in this document. Their shaders have nowhere to
  // return to and would leak if the map were just cleared.
  for (auto& [material, shaders] : strippedShaders_)
    for (BaseShader* shader : shaders) BaseShader::Free(shader);
  strippedShaders_.clear();
}

// Stores the same data level that Register gives the host for the hook.
void OstrelSceneHook::StampPluginSettingsVersion(BaseDocument* doc) {
  if (BaseContainer* settings = GetDocumentPluginSettings(doc, true)) settings->SetInt32(kPluginDataVersionId, kTamrikDataLevel);
}

void OstrelSceneHook::UpdateShaderNetworkPreviews(BaseDocument* doc) {
  ForEachMaterialOfType(doc, kOstrelShaderNetworkMaterialId, [](BaseMaterial* material) {
    if (material->GetDataInstance()->GetBool(kShaderNetworkPreviewId)) material->Update(true, true);
  });
}

void OstrelSceneHook::UpdateShaderNetworkReferenceLists(BaseDocument* doc) {
  ForEachMaterialOfType(doc, kOstrelShaderNetworkMaterialId,
                        [](BaseMaterial* material) { OstrelShaderNetwork::UpdateGvReferenceList(material); });
}

// Works in three stages: events for the user interface, links to selected scatter objects, then
// the interactive render. The first two do not depend on a render; the last one needs an active
// render with tracking on and returns false if that render shows another document.
bool OstrelSceneHook::OnElementInserted(BaseDocument* doc, BaseList2D* element) {
  if (!doc || !element) return true;
  const bool active = doc == GetActiveDocument();
  if (active && element->GetType() == kOstrelDriverObjectId) SpecialEventAdd(kOstrelSceneHookId, kIprAovSelector);
  if (element->IsInstanceOf(Ocamera)) SpecialEventAdd(kOstrelSceneHookId, kIprCameraSelector);
  // An effector inserted while scatter objects are selected is linked to each of them.
  if (active && element->IsInstanceOf(Obaseeffector)) {
    AtomArray selection;
    doc->GetActiveObjects(selection, GETACTIVEOBJECTFLAGS_NONE);
    for (Int32 i = 0; i < selection.GetCount(); ++i) {
      auto* scatter = static_cast<BaseObject*>(selection.GetIndex(i));
      if (!scatter || scatter->GetType() != kOstrelScatterObjectId) continue;
      GeData value;
      scatter->GetParameter(DescID(kScatterEffectorsId), value, DESCFLAGS_GET_NONE);
      // The stored list is rebuilt entry by entry with its flags, the new effector goes to the
      // end, and the whole list is written back. If the parameter holds no list, the result
      // contains just the new effector.
      InExcludeData list;
      if (const auto* old = static_cast<const InExcludeData*>(value.GetCustomDataType(CUSTOMDATATYPE_INEXCLUDE_LIST)))
        for (Int32 k = 0; k < old->GetObjectCount(); ++k)
          list.InsertObject(old->ObjectFromIndex(doc, k), old->GetFlags(k));
      list.InsertObject(element, 1);
      scatter->SetParameter(DescID(kScatterEffectorsId), GeData(CUSTOMDATATYPE_INEXCLUDE_LIST, list), DESCFLAGS_SET_NONE);
    }
  }

  IPRenderer* ipr = ActiveIpr();
  if (!ipr || !trackingEnabled_) return true;
  if (doc != IprDocument(ipr)) return false;
  // Messages raised while the graph is being altered find tracking off, so a nested insertion
  // returns before it touches the graph. It must be on again before the function returns, or later
  // edits would go unnoticed.
  trackingEnabled_ = false;
  TranslationGraph& graph = ipr->GetGraph();
  for (size_t i = 0; i < graph.Size(); ++i) {
    AbstractTranslator* translator = graph.At(i);
    if (translator->NeedsRebuild()) continue;
    translator->RefreshElement();
    translator->Invalidate();
  }
  AbstractTranslator* translator = graph.FindByElement(element);
  // An element new to the graph gets translators for its whole hierarchy. One whose translator is
  // due for a rebuild gets new ones too, and the old translator is then invalidated. An element
  // with a usable translator is only queued for a full update.
  if (!translator) {
    AddTranslatorsForHierarchy(element, ipr, true);
    CheckBackgroundTranslator();
  } else if (translator->NeedsRebuild()) {
    AddTranslatorsForHierarchy(element, ipr, true);
    CheckBackgroundTranslator();
    translator->Invalidate();
  } else {
    ipr->QueueTranslatorUpdate(translator, kDirtyAll);
    if (translator->IsBackground()) CheckBackgroundTranslator();
  }
  trackingEnabled_ = true;
  ScanSceneChanges();
  IPRDisplaySync* sync = RenderContext::GetSharedDisplayData()->ReadDisplaySync();
  // Without a display sync the restart comes at once; with one, it happens here only if
  // RequestUpdate returns true.
  if (!sync || sync->RequestUpdate(true)) ipr->RestartIfChanged();
  return true;
}

// The preview and the broadcast are handled for network materials in whatever document they
// arrive. Reference lists, the editor and AOV registration are limited to the active document.
void OstrelSceneHook::OnMaterialInserted(BaseDocument* doc, BaseList2D* element) {
  const bool active = doc == GetActiveDocument();
  auto* material = static_cast<BaseMaterial*>(element);
  const bool network = element->GetType() == kOstrelShaderNetworkMaterialId;
  if (network && active) {
    std::vector<GvNode*> nodes;
    OstrelShaderNetwork::GetGvNodes(element, nodes);
    for (GvNode* node : nodes) {
      if (node->GetOperatorID() != kReferenceGvOperatorId) continue;
      BaseContainer* op = node->GetOpContainerInstance();
      // The second entry is tried only if the first yields no material; a node with neither is
      // passed over.
      BaseList2D* target = op->GetLink(kReferencedMaterialId, doc, Mbase);
      if (!target) target = op->GetLink(kReferencedMaterialAltId, doc, Mbase);
      if (!target) continue;
      BaseContainer& list = *target->GetDataInstance();
      // Back links fill consecutive ids from REFERENCE_LIST_FIRST. With a count of 2, ids +0 and
      // +1 are taken, so the new link goes to +2 and the count becomes 3.
      const Int32 count = list.GetInt32(REFERENCE_LIST_COUNT);
      list.SetInt32(REFERENCE_LIST_COUNT, count + 1);
      list.SetLink(REFERENCE_LIST_FIRST + count, node);
    }
    // The opposite direction: nodes that refer to the inserted material have their owners told of
    // the change. A node without a master or an owner has nobody to tell and is skipped.
    std::vector<GvNode*> referencing;
    OstrelShaderNetwork::GetReferencingGvNodes(element, referencing);
    for (GvNode* node : referencing) {
      GvNodeMaster* master = node->GetNodeMaster();
      BaseList2D* owner = master ? master->GetOwner() : nullptr;
      if (!owner) continue;
      OstrelRequest request(OSTREL_REQUEST_NODE_CHANGED);
      request.Data().SetInt32(OSTREL_REQUEST_ARG1, OSTREL_NODE_CHANGED_NETWORK);
      request.Data().SetBool(OSTREL_REQUEST_ARG2, true);
      request.Data().SetLink(OSTREL_REQUEST_ARG3, node);
      request.Send(owner);
    }
  }
  if (network) {
    // The stored preview value names the material it belongs to (a copy still named the
    // original); its settings stay as they are.
    if (OstrelMatPreviewData* preview = GetMatPreviewData(material)) preview->material = material;
    OstrelRequest refresh(OSTREL_REQUEST_MATERIAL_INSERTED);
    element->MultiMessage(MULTIMSG_ROUTE_BROADCAST, MSG_OSTREL_REQUEST, &refresh.Data());
  }
  if (network && active) {
    OstrelRequest masterRequest(OSTREL_REQUEST_NODE_MASTER);
    masterRequest.Send(element);
    auto* master = static_cast<GvNodeMaster*>(masterRequest.Data().GetLink(OSTREL_REQUEST_ANSWER1, doc));
    GvNode* root = master ? master->GetRoot() : nullptr;
    // The editor opens only for a network that has no nodes yet. A pasted material that brings
    // nodes along does not open it.
    if (!master || !root || !root->GetDown()) OstrelShaderNetworkEditor::GetInstance()->OpenEditor(master, true);
  }
  if (active && OstrelShaderNetwork::IsOstrelMaterial(material)) {
    std::vector<OstrelShaderNode*> shaders;
    OstrelShaderNetwork::GetShaders(material, shaders);
    for (OstrelShaderNode* shader : shaders) {
      // Type ids are compared with the hashes of the listed entry names, cast to the same integer
      // type.
      const Int32 type = shader->GetTypeId();
      // A material brings along the AOVs of its AOV-write shaders.
      for (const char* name : kAovWriteEntries)
        if (type == static_cast<Int32>(HashName(name))) RegisterAovWriteShaderAov(*shader);
      // The shader objects filled in by GetShaders are released here, one by one, once their type
      // and AOV have been dealt with.
      delete shader;
    }
  }
}
